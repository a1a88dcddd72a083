/*
 * Runs a self-drawn modal folder browser: a title, a tree of drive rows with the selected folder's
 * path opened, and OK and Cancel, all at fixed client coordinates. One Browser lives on
 * runFolderBrowserWindow's stack, and the window procedure reaches it only through `current`, so
 * one browser runs at a time. Every selection change goes through select, which trims separators,
 * rebuilds the rows from the file system, scrolls the row into view and may call selectionChanged.
 * Clicks, keys, BFFM_SETSELECTIONA and scripted answers all feed select. finish sets `done`, which
 * ends the modal loop, and the selection is returned only when `ok` is set.
 */
#include "platform/os/user/FolderBrowserWindow.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Files.h"
#include "platform/os/kernel/Paths.h"
#include "platform/os/kernel/Shell.h"
#include "platform/os/user/CommonDialogs.h"
#include "platform/os/user/ModalLoop.h"
#include "platform/os/user/User.h"

namespace qv::os::user {
namespace {

// Visible rows are the tree's height less 4 pixels of border, divided by kRowHeight: (284 - 44 -
// 4) / 17 = 13 rows.
constexpr int kWidth = 300, kHeight = 330, kRowHeight = 17, kIndent = 16;
constexpr RECT kTitle{10, 8, 290, 40};
constexpr RECT kTree{10, 44, 290, 284};
constexpr RECT kOk{134, 296, 209, 319};
constexpr RECT kCancel{215, 296, 290, 319};

// `depth` times kIndent gives the row's x offset; `path` is what selection and comparisons use,
// `name` is what is drawn.
struct Row {
  std::string path, name;
  int depth = 0;
};

// `top` is the index of the first visible row; `done` ends the modal loop and `ok` decides whether
// the selection is returned.
struct Browser {
  FolderBrowserSpec* spec = nullptr;
  HFONT font = nullptr;
  std::string selection;
  std::vector<Row> rows;
  int top = 0;
  bool done = false, ok = false;
};

// Non-null only while runFolderBrowserWindow runs; a second call in that time returns nullopt at
// once.
Browser* current = nullptr;

// Each char goes through unsigned char before tolower, so bytes above 127 are not passed as
// negative values; every path comparison here folds case with it.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Names of the non-hidden directories directly under `folder`, without "." and "..", sorted
// case-insensitively; a folder that cannot be listed gives an empty list.
std::vector<std::string> subfolders(const std::string& folder) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA fd;
  // A drive row's path "C:" becomes the pattern "C:\*", which lists the drive's root.
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const std::string n = fd.cFileName;
    if (n != "." && n != ".." && (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
      out.push_back(n);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  return out;
}

// Whether `path` is `folder` or lies inside it.
bool within(const std::string& path, const std::string& folder) {
  // The separator test keeps a sibling with a longer name out: "c:\ab" is not within "c:\a",
  // because the character after the prefix is 'b', not a backslash.
  const std::string p = lower(path), f = lower(folder);
  return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '\\');
}

// Recurses only into the child that holds the selection, and into the selected folder itself since
// `within` is true on equality. With selection C:\A\B, C:'s folders get depth 1, A's depth 2 and
// B's depth 3.
void addLevel(Browser& b, const std::string& folder, int depth) {
  for (const std::string& n : subfolders(folder)) {
    const std::string path = folder + "\\" + n;
    b.rows.push_back({path, n, depth});
    if (within(b.selection, path)) addLevel(b, path, depth + 1);
  }
}

// The drives, the folders along the selection's path opened, and the
// selected folder's own folders.
void buildRows(Browser& b) {
  // Rows are rebuilt from scratch on every selection change, so each change lists the folders
  // again.
  b.rows.clear();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // Drive rows are "X:" with no backslash, which is why select trims no further than two
    // characters.
    if (!qv::os::driveRoot(letter)) continue;
    const std::string drive = std::string(1, letter) + ":";
    b.rows.push_back({drive, drive, 0});
    if (within(b.selection, drive)) addLevel(b, drive, 1);
  }
}

// Returns -1 when no row matches, for example when the selection is empty or is a hidden folder
// that subfolders leaves out.
int selectedRow(const Browser& b) {
  for (std::size_t i = 0; i < b.rows.size(); ++i)
    if (lower(b.rows[i].path) == lower(b.selection)) return static_cast<int>(i);
  return -1;
}

void select(HWND hwnd, Browser& b, const std::string& path, bool notify = true) {
  // Trailing separators are cut down to no fewer than two characters, so "C:\" becomes "C:" and
  // matches its drive row. The early return below compares case-sensitively, so a change only in
  // case still rebuilds.
  std::string p = path;
  while (p.size() > 2 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  if (p == b.selection) return;
  b.selection = p;
  buildRows(b);
  const int row = selectedRow(b);
  const int visible = (kTree.bottom - kTree.top - 4) / kRowHeight;
  // If the row is above the view, it becomes the top row; if it is below, it becomes the bottom
  // row. With 13 visible rows, top 0 and row 20, top becomes 8. A row of -1 leaves `top` as it is.
  if (row >= 0 && row < b.top) b.top = row;
  if (row >= b.top + visible) b.top = row - visible + 1;
  if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
  if (notify && b.spec->selectionChanged) b.spec->selectionChanged(b.selection);
}

void paint(HWND hwnd, Browser& b) {
  PAINTSTRUCT ps;
  HGDIOBJ old = nullptr;
  HDC dc = beginDialogPaint(hwnd, ps, b.font, old);
  RECT title = kTitle;
  DrawText(dc, b.spec->title.c_str(), -1, &title, DT_WORDBREAK | DT_NOPREFIX);
  RECT tree = kTree;
  DrawEdge(dc, &tree, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &tree, GetSysColorBrush(COLOR_WINDOW));
  const int visible = (kTree.bottom - kTree.top - 4) / kRowHeight;
  // Stops at the visible count or at the end of the rows, whichever comes first; BF_ADJUST has
  // already shrunk `tree` to the inside of its edge.
  for (int r = 0; r < visible && b.top + r < static_cast<int>(b.rows.size()); ++r) {
    const Row& row = b.rows[static_cast<std::size_t>(b.top + r)];
    const int x = tree.left + 2 + row.depth * kIndent, y = tree.top + r * kRowHeight;
    drawShellIcon(dc, x, y, true);
    RECT t{x + 20, y, tree.right - 2, y + kRowHeight};
    SIZE s{};
    GetTextExtentPoint32(dc, row.name.c_str(), static_cast<int>(row.name.size()), &s);
    const bool sel = lower(row.path) == lower(b.selection);
    // The highlight is the text's width plus 2 pixels on each side, cut off at the tree's inner
    // right edge.
    RECT hi{t.left - 2, y + 1, std::min<LONG>(t.left + s.cx + 2, t.right), y + kRowHeight - 1};
    if (sel) FillRect(dc, &hi, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawText(dc, row.name.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (sel) DrawFocusRect(dc, &hi);
  }
  const bool german = qv::desktop::profile().langId == 1031;
  // OK's last argument follows whether a selection exists, the same test finish applies.
  paintPushButton(dc, kOk, "OK", true, false, false, !b.selection.empty());
  paintPushButton(dc, kCancel, german ? "Abbrechen" : "Cancel", false, false, false, true);
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

// OK with an empty selection still ends the dialog, but as a cancel.
void finish(Browser& b, bool ok) {
  b.done = true;
  b.ok = ok && !b.selection.empty();
}

// Runs as the modal loop's answer hook. An answer that finishes the browser ends the while loop,
// so at most one answer is taken per call; an empty answer or "cancel" in any case cancels.
void takeAnswer(HWND hwnd, Browser& b) {
  while (!b.done) {
    auto answer = qv::desktop::Recorder::popAnswer("dialog");
    if (!answer) return;
    if (answer->empty() || lower(*answer) == "cancel") return finish(b, false);
    std::string path = *answer;
    // A path that starts with a drive colon or a slash is absolute; the empty answer has already
    // returned, so path[0] exists.
    const bool absolute = (path.size() >= 2 && path[1] == ':') || path[0] == '\\' || path[0] == '/';
    // A relative answer hangs off the selection: with selection "C:\Data" and answer "out", the
    // path is "C:\Data\out".
    if (!absolute && !b.selection.empty()) path = b.selection + "\\" + path;
    if (auto full = qv::os::fullWindowsPath(path)) path = *full;
    select(hwnd, b, path);
    finish(b, true);
  }
}

LRESULT browserProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Browser* b = current;
  if (!b) return DefWindowProc(hwnd, msg, wp, lp);
  // Coordinates are read as signed shorts, so points left of or above the client area stay
  // negative and fall outside every rectangle.
  const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  switch (msg) {
    case WM_PAINT: paint(hwnd, *b); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    // The callback's own choice is not reported back to it.
    case BFFM_SETSELECTIONA:
      // A non-zero wParam means lParam is a path string; zero means an item ID list, which
      // SHGetPathFromIDListA turns into a path.
      if (wp) {
        if (lp) select(hwnd, *b, reinterpret_cast<LPCSTR>(lp), false);
      } else {
        char buf[MAX_PATH + 1] = {};
        if (lp && SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lp), buf)) select(hwnd, *b, buf, false);
      }
      // TRUE is returned even when lParam is null or the conversion fails.
      return TRUE;
    case BFFM_SETSTATUSTEXTA:
    case BFFM_ENABLEOK: return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (PtInRect(&kTree, pt)) {
        // The row is found from y less the tree's top and its 2-pixel border: y = 80 with top 0
        // gives (80 - 44 - 2) / 17 = 2, the third row. A double click only selects, the same as a
        // single click.
        const int row = b->top + (pt.y - kTree.top - 2) / kRowHeight;
        if (row >= 0 && row < static_cast<int>(b->rows.size()))
          select(hwnd, *b, b->rows[static_cast<std::size_t>(row)].path);
      } else if (PtInRect(&kOk, pt)) {
        finish(*b, true);
      } else if (PtInRect(&kCancel, pt)) {
        finish(*b, false);
      }
      return 0;
    case WM_KEYDOWN: {
      // With no selected row (-1), Up does nothing and Down selects row 0.
      const int row = selectedRow(*b);
      const int n = static_cast<int>(b->rows.size());
      switch (wp) {
        case VK_UP:
          if (row > 0) select(hwnd, *b, b->rows[static_cast<std::size_t>(row - 1)].path);
          break;
        case VK_DOWN:
          if (row + 1 < n) select(hwnd, *b, b->rows[static_cast<std::size_t>(row + 1)].path);
          break;
        case VK_LEFT:
        case VK_BACK: {
          // Cuts the path at its last backslash; a drive such as "C:" has none, so Left stays on
          // it.
          const std::size_t slash = b->selection.find_last_of('\\');
          if (slash != std::string::npos) select(hwnd, *b, b->selection.substr(0, slash));
          break;
        }
        case VK_RETURN: finish(*b, true); break;
        case VK_ESCAPE: finish(*b, false); break;
        default: break;
      }
      return 0;
    }
    // Closing only marks the browser cancelled; DefWindowProc is not called, so the window is not
    // destroyed here.
    case WM_CLOSE: finish(*b, false); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

std::optional<std::string> runFolderBrowserWindow(FolderBrowserSpec& spec) {
  if (current) return std::nullopt;
  // CS_DBLCLKS makes a second click arrive as WM_LBUTTONDBLCLK, which the procedure handles like a
  // single click.
  registerSystemClass("QvFolderBrowser", &browserProc, CS_DBLCLKS);
  Browser b;
  b.spec = &spec;
  b.font = createMessageFont();
  // The start selection is trimmed the same way select trims, so selecting the same folder again
  // later is a no-op.
  b.selection = spec.selection;
  while (b.selection.size() > 2 && (b.selection.back() == '\\' || b.selection.back() == '/')) b.selection.pop_back();
  buildRows(b);
  HWND owner = dialogOwner(spec.owner);
  // Set before the window is created, so that messages sent during creation reach the Browser.
  current = &b;
  const bool german = qv::desktop::profile().langId == 1031;
  HWND hwnd = createDialogWindow("QvFolderBrowser", german ? "Ordner suchen" : "Browse for Folder", kWidth, kHeight,
                                 owner);
  if (!hwnd) {
    current = nullptr;
    DeleteObject(b.font);
    return std::nullopt;
  }
  // The owner is disabled before the callback hears of the browser.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  // The owner is re-enabled after the callback and the record, before the modal loop starts.
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  if (spec.initialized) spec.initialized(hwnd);
  qv::desktop::Recorder::record("folderdialog", {spec.title, b.selection});
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  // The loop runs until `done` is set, and it passes scripted answers in through takeAnswer.
  runModalWindow(hwnd, owner, "dialog", spec.title, [&b] { return b.done; }, [hwnd, &b] { takeAnswer(hwnd, b); });
  DeleteObject(b.font);
  current = nullptr;
  if (!b.ok) return std::nullopt;
  return b.selection;
}

}  // namespace qv::os::user
