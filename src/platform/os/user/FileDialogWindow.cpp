/*
 * A self-drawn modal Open/Save file dialog: one window whose procedure turns mouse and key
 * messages into changes of a single FileDialog state, reached through the file-level `current`
 * pointer, and repaints every control from that state at fixed client rectangles. Entering a
 * folder re-reads its listing and rebuilds the "Look in" chain. The listing holds folders then
 * type-matching files, each sorted case-insensitively, or the drive letters when the folder is
 * empty. OK either enters a typed folder or offers the path to the spec's accept check and ends
 * the modal loop. runFileDialogWindow prepares the state, sets `current` before the window exists
 * and clears it afterwards, so only one dialog runs at a time; recorded answers can drive the same
 * steps a person would.
 */
#include "platform/os/user/FileDialogWindow.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Files.h"
#include "platform/os/kernel/Paths.h"
#include "platform/os/kernel/SysInfo.h"
#include "platform/os/user/ModalLoop.h"
#include "platform/os/user/User.h"

namespace qv::os::user {
namespace {

// Client size in pixels; all the rectangles below are fixed client coordinates shared by painting
// and hit testing.
constexpr int kWidth = 430, kHeight = 300;
// Shared by the file list and the drop-down; the list shows (204 - 38 - 4) / 17 = 9 whole rows.
constexpr int kRowHeight = 17;
constexpr RECT kLookIn{80, 8, 380, 29};
constexpr RECT kUp{386, 7, 410, 30};
constexpr RECT kList{8, 38, 422, 204};
constexpr RECT kName{100, 214, 330, 235};
constexpr RECT kType{100, 244, 330, 265};
constexpr RECT kOk{340, 213, 422, 236};
constexpr RECT kCancel{340, 243, 422, 266};
constexpr int kDropButton = 16;   // the drop-down arrow inside "Look in"
constexpr int kLevelIndent = 10;  // each level of the drop-down's tree
constexpr int kDropRows = 9;      // rows the dropped list shows at most
// Letters typed into a list within this time make one prefix.
constexpr DWORD kTypeAheadMs = 1000;
// Focus places, in Tab order.
enum Place { kPlaceLookIn, kPlaceList, kPlaceName, kPlaceType, kPlaceOk, kPlaceCancel, kPlaces };

// A line of the file list; `folder` is set for subfolders and drive letters, which opening enters
// rather than accepts.
struct Entry {
  std::string name;
  bool folder = false;
};

// A line of the "Look in" drop-down: My Computer, the drives under it, and
// under the shown folder's drive the folders down to the shown one.
struct LookInItem {
  std::string label;
  std::string folder;  // what choosing it enters; empty: the drives
  int level = 0;
};

// The whole state of the open dialog, read by painting and changed by every handler below.
struct FileDialog {
  // Not owned; its filters are (label, patterns) pairs that `type` indexes.
  const FileDialogSpec* spec = nullptr;
  HFONT font = nullptr;
  std::string folder;  // empty: the drives
  std::vector<Entry> entries;
  // `selected` is -1 for no line; `top` is the index of the first visible row.
  int selected = -1, top = 0;
  std::string name;
  // Meaningful only while spec->filters is non-empty.
  std::size_t type = 0;
  int focus = kPlaceName;
  std::vector<LookInItem> lookIn;  // for the folder shown
  int lookInAt = 0;                // the shown folder's line
  bool dropped = false;
  // `dropHot` is the marked line of the dropped list, `dropTop` the first line it shows.
  int dropHot = 0, dropTop = 0;
  bool dropByPress = false;  // opened by a press that may end on a line
  std::string typed;         // the list's type-ahead prefix
  DWORD typedAt = 0;
  // `done` ends the modal loop; `ok` tells whether `chosen` holds the answer.
  bool done = false, ok = false;
  std::string chosen;
};

// The one open dialog, found here by dialogProc; non-null also makes a second runFileDialogWindow
// return at once.
FileDialog* current = nullptr;

// Goes through unsigned char so bytes above 127 are valid arguments to tolower.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Case-insensitive "*" and "?" matching of one pattern.
bool matches(const char* p, const char* s) {
  // An empty pattern matches only the end of the name; "*" first tries matching nothing, then
  // swallows one more character. Example: "*.txt" against "a.TXT" lets the star take "a", and
  // ".txt" then matches case-insensitively.
  if (*p == '\0') return *s == '\0';
  if (*p == '*') return matches(p + 1, s) || (*s && matches(p, s + 1));
  if (*s && (*p == '?' || std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*s))))
    return matches(p + 1, s + 1);
  return false;
}

// True when any ';'-separated pattern of the current filter matches, after stripping leading
// spaces; with no filters every file is shown.
bool matchesType(const FileDialog& d, const std::string& name) {
  if (d.spec->filters.empty()) return true;
  const std::string& patterns = d.spec->filters[d.type].second;
  std::size_t start = 0;
  // The <= lets the last piece after the final ';' (or the whole string without one) be tried.
  // Example: "*.bmp; *.png" gives "*.bmp", then " *.png" trimmed to "*.png".
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(start, end - start);
    p.erase(0, p.find_first_not_of(' '));
    if (p == "*.*" || matches(p.c_str(), name.c_str())) return true;
    start = end + 1;
  }
  return false;
}

// Selection and scroll are reset because old indexes mean nothing in the new listing.
void readFolder(FileDialog& d) {
  d.entries.clear();
  d.selected = -1;
  d.top = 0;
  // The drives view: one folder entry such as "C:" per letter driveRoot reports.
  if (d.folder.empty()) {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      if (qv::os::driveRoot(letter)) d.entries.push_back({std::string(1, letter) + ":", true});
    return;
  }
  std::vector<Entry> folders, files;
  WIN32_FIND_DATAA fd;
  // A folder that cannot be listed leaves the list empty without any message.
  HANDLE h = FindFirstFileA((d.folder + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string n = fd.cFileName;
      if (n == "." || n == "..") continue;
      // Hidden items are skipped; folders are never filtered by type.
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) folders.push_back({n, true});
      else if (matchesType(d, n)) files.push_back({n, false});
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  // Sorting on lower-cased names keeps case from splitting the order; folders come before files.
  auto byName = [](const Entry& a, const Entry& b) { return lower(a.name) < lower(b.name); };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  d.entries = folders;
  d.entries.insert(d.entries.end(), files.begin(), files.end());
}

// The German text, converted to the ANSI code page, when the profile's language id is 1031;
// otherwise the English one.
std::string label(const char* en, const char8_t* de) {
  return qv::desktop::profile().langId == 1031 ? qv::os::ansi(de) : std::string(en);
}

// Lines are My Computer at level 0, each present drive at level 1, and under the drive that
// matches the folder's first letter its path pieces from level 2 down; lookInAt ends on the
// deepest line added, or stays 0 in the drives view.
void buildLookIn(FileDialog& d) {
  d.lookIn.clear();
  d.lookIn.push_back({label("My Computer", u8"Arbeitsplatz"), std::string(), 0});
  d.lookInAt = 0;
  const char shownDrive = d.folder.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(d.folder[0])));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!qv::os::driveRoot(letter)) continue;
    const std::string drive = std::string(1, letter) + ":";
    d.lookIn.push_back({drive, drive, 1});
    if (letter != shownDrive) continue;
    d.lookInAt = static_cast<int>(d.lookIn.size()) - 1;
    // The folders from the root down to the shown one, each a level deeper.
    std::size_t at = 2;
    int level = 2;
    while (at < d.folder.size()) {
      const std::size_t start = at + 1;
      std::size_t end = d.folder.find_first_of("\\/", start);
      if (end == std::string::npos) end = d.folder.size();
      // Doubled separators give empty pieces, which get no line.
      if (end > start) {
        d.lookIn.push_back({d.folder.substr(start, end - start), d.folder.substr(0, end), level++});
        d.lookInAt = static_cast<int>(d.lookIn.size()) - 1;
      }
      at = end;
    }
  }
}

// Where a list of names goes when `prefix` is typed: the next name from
// `from` (wrapping) that starts with it, case-insensitively; -1 for none.
// A first letter looks from the line after the selected one, a longer
// prefix from the selected one itself, so typing on refines the choice.
template <class NameOf>
int startingWith(int count, int selected, const std::string& prefix, NameOf nameOf) {
  if (count <= 0 || prefix.empty()) return -1;
  const int from = prefix.size() == 1 ? selected + 1 : std::max(selected, 0);
  for (int k = 0; k < count; ++k) {
    // The double modulo wraps `from` back into range. Example: count 5, selected 4, one letter:
    // from is 5, so the search starts at 0.
    const int i = ((from + k) % count + count) % count;
    const std::string& n = nameOf(i);
    // Compares only the first prefix.size() characters, ignoring ASCII case.
    if (n.size() >= prefix.size() && strncasecmp(n.c_str(), prefix.c_str(), prefix.size()) == 0) return i;
  }
  return -1;
}

// Trailing separators are trimmed but "X:\" is kept at three characters, then cut to "C:" so drive
// roots match drive entries and "Look in" folders. Example: "C:\Docs\\" becomes "C:\Docs", and
// "C:\" becomes "C:".
void enter(HWND hwnd, FileDialog& d, const std::string& folder) {
  std::string f = folder;
  while (f.size() > 3 && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  if (f.size() == 3 && f[1] == ':') f.pop_back();  // "C:\" shows as "C:"
  d.folder = f;
  readFolder(d);
  buildLookIn(d);
  // A new folder closes the drop-down and drops any type-ahead prefix meant for the old list.
  d.dropped = false;
  d.typed.clear();
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Cuts at the last separator: "C:\Docs" goes to "C:", and "C:" has none, so it goes to the drives
// view; in the drives view nothing happens.
void up(HWND hwnd, FileDialog& d) {
  if (d.folder.empty()) return;
  const std::size_t slash = d.folder.find_last_of("\\/");
  enter(hwnd, d, slash == std::string::npos ? std::string() : d.folder.substr(0, slash));
}

// False both for files and for paths whose attributes cannot be read.
bool isFolderPath(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// OK on the name field: a folder (or drive) is entered, a name is offered
// to the caller's check, which may refuse it (the dialog stays open).
void accept(HWND hwnd, FileDialog& d) {
  std::string n = d.name;
  if (n.empty()) {
    // With an empty name, OK only enters a selected folder; otherwise it does nothing.
    if (d.selected >= 0 && d.entries[static_cast<std::size_t>(d.selected)].folder) {
      const std::string& e = d.entries[static_cast<std::size_t>(d.selected)].name;
      enter(hwnd, d, d.folder.empty() ? e : d.folder + "\\" + e);
    }
    return;
  }
  // A drive colon or leading separator marks an absolute name; others are joined to the shown
  // folder, except in the drives view, where the name is used as typed.
  const bool absolute = (n.size() >= 2 && n[1] == ':') || n[0] == '\\' || n[0] == '/';
  std::string path = absolute || d.folder.empty() ? n : d.folder + "\\" + n;
  // The path stays as joined when fullWindowsPath yields nothing.
  if (auto full = qv::os::fullWindowsPath(path)) path = *full;
  // A typed folder is entered and the field cleared; the dialog stays open.
  if (isFolderPath(path)) {
    d.name.clear();
    enter(hwnd, d, path);
    return;
  }
  // A refusal by the caller's check keeps the dialog open with the name as typed.
  if (d.spec->accept && !d.spec->accept(path)) return;
  d.chosen = path;
  d.ok = true;
  d.done = true;
}

void cancel(FileDialog& d) {
  d.ok = false;
  d.done = true;
}

void ensureVisible(FileDialog& d) {
  // Keeps the selected row within [top, top + 9); with nothing selected top would go to -1 and is
  // clamped to 0.
  const int rows = (kList.bottom - kList.top - 4) / kRowHeight;
  if (d.selected < d.top) d.top = d.selected;
  if (d.selected >= d.top + rows) d.top = d.selected - rows + 1;
  d.top = std::max(0, d.top);
}

void selectEntry(HWND hwnd, FileDialog& d, int i) {
  // Out-of-range indexes are ignored; a file copies its name into the field, while a folder leaves
  // the field alone.
  if (i < 0 || i >= static_cast<int>(d.entries.size())) return;
  d.selected = i;
  if (!d.entries[static_cast<std::size_t>(i)].folder) d.name = d.entries[static_cast<std::size_t>(i)].name;
  ensureVisible(d);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// A double click or Return on a line: a folder is entered; a file's name goes into the field and
// is accepted as if OK were pressed.
void openEntry(HWND hwnd, FileDialog& d, int i) {
  if (i < 0 || i >= static_cast<int>(d.entries.size())) return;
  const Entry& e = d.entries[static_cast<std::size_t>(i)];
  if (e.folder) {
    enter(hwnd, d, d.folder.empty() ? e.name : d.folder + "\\" + e.name);
    return;
  }
  d.name = e.name;
  accept(hwnd, d);
}

// BF_ADJUST shrinks r to the inside of the edge. With `caret` the text gets a one-pixel bar after
// it (the name field); focused without it, the text is highlighted like a selected line (the type
// field).
void drawField(HDC dc, RECT r, const std::string& text, bool focused, bool caret) {
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  RECT t{r.left + 3, r.top, r.right - 3, r.bottom};
  if (focused && !caret) {
    SIZE s{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
    RECT hi{t.left - 1, t.top + 2, std::min<LONG>(t.left + s.cx + 1, t.right), t.bottom - 2};
    FillRect(dc, &hi, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  }
  DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (focused && caret) {
    SIZE s{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
    RECT bar{t.left + s.cx, t.top + 3, t.left + s.cx + 1, t.bottom - 3};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

// Just below the "Look in" box, as tall as min(lines, 9) rows plus 2 for the frame. Example: 4
// lines give 29 to 29 + 68 + 2 = 99.
RECT dropRect(const FileDialog& d) {
  const int rows = std::min(static_cast<int>(d.lookIn.size()), kDropRows);
  return {kLookIn.left, kLookIn.bottom, kLookIn.right, kLookIn.bottom + rows * kRowHeight + 2};
}

// A drive: a grey box with its light; My Computer is drawn the same.
void drawDriveIcon(HDC dc, int x, int y) {
  // The old pen and brush are selected back before the new ones are deleted, since a GDI object
  // selected into a DC must not be deleted.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
  HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  Rectangle(dc, x + 1, y + 5, x + 15, y + 12);
  RECT light{x + 11, y + 8, x + 13, y + 9};
  FillRect(dc, &light, GetSysColorBrush(COLOR_HIGHLIGHT));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// One line of "Look in": its icon and label at its level; `hot` fills the
// label in the highlight colour.
void drawLookInItem(HDC dc, const LookInItem& item, int x, int y, int right, bool hot) {
  // Folders at level 2 and deeper get the folder icon; My Computer and drives get the drive box.
  if (item.level >= 2) drawShellIcon(dc, x, y, true);
  else drawDriveIcon(dc, x, y);
  RECT t{x + 20, y, right, y + kRowHeight};
  SIZE s{};
  GetTextExtentPoint32(dc, item.label.c_str(), static_cast<int>(item.label.size()), &s);
  // The highlight covers only the label's text width, capped at `right`.
  RECT hi{t.left - 2, y + 1, std::min<LONG>(t.left + s.cx + 2, t.right), y + kRowHeight - 1};
  if (hot) FillRect(dc, &hi, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawText(dc, item.label.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (hot) DrawFocusRect(dc, &hi);
}

// The closed drop-down shows the shown folder's line without its indent;
// the dropped one lies over the file list, framed, the hot line marked.
void paintLookIn(HDC dc, const FileDialog& d) {
  RECT r = kLookIn;
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  RECT button{r.right - kDropButton, r.top, r.right, r.bottom};
  DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (d.dropped ? DFCS_PUSHED | DFCS_FLAT : 0));
  // The closed box is hot only while "Look in" has focus and is not dropped.
  drawLookInItem(dc, d.lookIn[static_cast<std::size_t>(d.lookInAt)], r.left + 2, r.top,
                 button.left - 2, d.focus == kPlaceLookIn && !d.dropped);
  // paint calls this last, so the dropped list is drawn over the file list and fields.
  if (!d.dropped) return;
  RECT drop = dropRect(d);
  FrameRect(dc, &drop, GetSysColorBrush(COLOR_WINDOWFRAME));
  InflateRect(&drop, -1, -1);
  FillRect(dc, &drop, GetSysColorBrush(COLOR_WINDOW));
  // At most 9 lines from dropTop, each indented 10 pixels per level.
  for (int row = 0; row < kDropRows && d.dropTop + row < static_cast<int>(d.lookIn.size()); ++row) {
    const int i = d.dropTop + row;
    const LookInItem& item = d.lookIn[static_cast<std::size_t>(i)];
    drawLookInItem(dc, item, drop.left + 2 + item.level * kLevelIndent, drop.top + row * kRowHeight, drop.right - 2,
                   i == d.dropHot);
  }
}

void paint(HWND hwnd, FileDialog& d) {
  PAINTSTRUCT ps;
  HGDIOBJ old = nullptr;
  HDC dc = beginDialogPaint(hwnd, ps, d.font, old);
  RECT l{8, kLookIn.top, kLookIn.left, kLookIn.bottom};
  const std::string lookIn = label("Look &in:", u8"&Suchen in:");
  DrawText(dc, lookIn.c_str(), -1, &l, DT_SINGLELINE | DT_VCENTER);
  // The Up button is drawn disabled in the drives view, where up() does nothing.
  paintPushButton(dc, kUp, "", false, false, false, !d.folder.empty());
  RECT arrow{kUp.left + 4, kUp.top + 3, kUp.right - 4, kUp.bottom - 3};
  DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLUP | DFCS_FLAT | (d.folder.empty() ? DFCS_INACTIVE : 0));
  RECT list = kList;
  DrawEdge(dc, &list, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &list, GetSysColorBrush(COLOR_WINDOW));
  const int rows = (kList.bottom - kList.top - 4) / kRowHeight;
  for (int r = 0; r < rows && d.top + r < static_cast<int>(d.entries.size()); ++r) {
    const int i = d.top + r;
    const Entry& e = d.entries[static_cast<std::size_t>(i)];
    const int y = list.top + r * kRowHeight;
    drawShellIcon(dc, list.left + 2, y, e.folder);
    RECT t{list.left + 22, y, list.right - 2, y + kRowHeight};
    SIZE s{};
    GetTextExtentPoint32(dc, e.name.c_str(), static_cast<int>(e.name.size()), &s);
    RECT hi{t.left - 2, y + 1, std::min<LONG>(t.left + s.cx + 2, t.right), y + kRowHeight - 1};
    const bool sel = i == d.selected;
    // The selected line uses the highlight colour while the list has focus, button-face grey
    // otherwise.
    if (sel) FillRect(dc, &hi, GetSysColorBrush(d.focus == kPlaceList ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(sel && d.focus == kPlaceList ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawText(dc, e.name.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (sel && d.focus == kPlaceList) DrawFocusRect(dc, &hi);
  }
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT nl{8, kName.top, kName.left, kName.bottom};
  const std::string nameLabel = label("File &name:", u8"Datei&name:");
  DrawText(dc, nameLabel.c_str(), -1, &nl, DT_SINGLELINE | DT_VCENTER);
  drawField(dc, kName, d.name, d.focus == kPlaceName, true);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT tl{8, kType.top, kType.left, kType.bottom};
  const std::string typeLabel = label("Files of &type:", u8"Datei&typ:");
  DrawText(dc, typeLabel.c_str(), -1, &tl, DT_SINGLELINE | DT_VCENTER);
  // Empty when the spec gives no filters, since `type` then indexes nothing.
  drawField(dc, kType, d.spec->filters.empty() ? std::string() : d.spec->filters[d.type].first, d.focus == kPlaceType,
            false);
  const std::string okText = d.spec->save ? label("&Save", u8"&Speichern") : label("&Open", u8"Ö&ffnen");
  // OK is drawn as the default button unless Cancel has focus.
  paintPushButton(dc, kOk, okText, d.focus != kPlaceCancel, d.focus == kPlaceOk, false, true);
  paintPushButton(dc, kCancel, label("Cancel", u8"Abbrechen"), d.focus == kPlaceCancel, d.focus == kPlaceCancel,
                  false, true);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  paintLookIn(dc, d);
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

int hitRow(const FileDialog& d, POINT pt) {
  if (!PtInRect(&kList, pt)) return -1;
  // The 2 pixels are the list's border. Example: top 0 and y 60 give (60 - 38 - 2) / 17 = row 1;
  // points below the last entry give -1.
  const int i = d.top + (pt.y - kList.top - 2) / kRowHeight;
  return i < static_cast<int>(d.entries.size()) ? i : -1;
}

int hitDrop(const FileDialog& d, POINT pt) {
  const RECT drop = dropRect(d);
  // Lines start one pixel below the frame's top.
  if (!PtInRect(&drop, pt) || pt.y < drop.top + 1) return -1;
  const int i = d.dropTop + (pt.y - drop.top - 1) / kRowHeight;
  return i < static_cast<int>(d.lookIn.size()) ? i : -1;
}

void showDropHot(FileDialog& d, int i) {
  // lookIn always holds the My Computer line, so the upper bound is never below 0; dropTop then
  // scrolls the marked line into the 9 shown.
  d.dropHot = std::clamp(i, 0, static_cast<int>(d.lookIn.size()) - 1);
  if (d.dropHot < d.dropTop) d.dropTop = d.dropHot;
  if (d.dropHot >= d.dropTop + kDropRows) d.dropTop = d.dropHot - kDropRows + 1;
}

void openDrop(FileDialog& d) {
  d.dropped = true;
  d.dropTop = 0;
  // Opening marks the shown folder's line and scrolls it into view.
  showDropHot(d, d.lookInAt);
}

// Choosing a line of "Look in" goes there; the shown folder's own line
// leaves the list as it is.
void chooseLookIn(HWND hwnd, FileDialog& d, int i) {
  // The list closes first in every case; -1 only closes it, and the shown line keeps the listing
  // and selection.
  d.dropped = false;
  d.dropByPress = false;
  if (i >= 0 && i < static_cast<int>(d.lookIn.size()) && i != d.lookInAt)
    enter(hwnd, d, d.lookIn[static_cast<std::size_t>(i)].folder);
}

// The keys of the drop-down list box: while dropped the arrows, Home and End
// move the marked line, Return, F4 and Alt+arrow choose it, Escape and Tab
// close it unchanged; closed, the arrows, Home and End go to the line at
// once and F4 or Alt+arrow drop it. Answers whether the key was taken.
bool lookInKey(HWND hwnd, FileDialog& d, WPARAM key, bool alt) {
  // Page keys move 8 lines, so one line of the old page stays in sight.
  const int last = static_cast<int>(d.lookIn.size()) - 1;
  const int from = d.dropped ? d.dropHot : d.lookInAt;
  int to = -1;
  switch (key) {
    case VK_UP: to = from - 1; break;
    case VK_DOWN: to = from + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = last; break;
    case VK_PRIOR: to = from - (kDropRows - 1); break;
    case VK_NEXT: to = from + (kDropRows - 1); break;
    default: break;
  }
  // F4 or Alt+Up/Down opens or closes the list.
  const bool toggle = key == VK_F4 || (alt && (key == VK_UP || key == VK_DOWN));
  if (d.dropped) {
    if (toggle || key == VK_RETURN) chooseLookIn(hwnd, d, d.dropHot);
    else if (key == VK_ESCAPE || key == VK_TAB) d.dropped = false;
    else if (to >= 0 || key == VK_UP || key == VK_PRIOR) showDropHot(d, to);
    InvalidateRect(hwnd, nullptr, FALSE);
    // Taking the key keeps the focus handling in dialogProc from acting on it while the list is
    // dropped.
    return key != VK_TAB;  // Tab goes on to the next place
  }
  // Closed, the keys belong to "Look in" only while it has focus.
  if (d.focus != kPlaceLookIn) return false;
  if (toggle) openDrop(d);
  else if (key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END || key == VK_PRIOR || key == VK_NEXT)
    chooseLookIn(hwnd, d, std::clamp(to, 0, last));
  else return false;
  InvalidateRect(hwnd, nullptr, FALSE);
  return true;
}

// A letter typed in a list: in "Look in" the next line starting with it;
// in the file list the next name starting with the letters typed within a
// second of each other (the same letter again steps through the names
// that start with it).
void typeAhead(HWND hwnd, FileDialog& d, char c) {
  // "Look in" matches one letter at a time, with no timer.
  if (d.dropped || d.focus == kPlaceLookIn) {
    auto labelOf = [&d](int i) -> const std::string& { return d.lookIn[static_cast<std::size_t>(i)].label; };
    const int i = startingWith(static_cast<int>(d.lookIn.size()), d.dropped ? d.dropHot : d.lookInAt,
                               std::string(1, c), labelOf);
    if (i < 0) return;
    if (d.dropped) showDropHot(d, i);
    else chooseLookIn(hwnd, d, i);
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  const DWORD now = GetTickCount();
  // Unsigned subtraction stays right across GetTickCount wrapping; a gap over 1000 ms starts a new
  // prefix.
  if (now - d.typedAt > kTypeAheadMs) d.typed.clear();
  d.typedAt = now;
  d.typed += c;
  auto nameOf = [&d](int i) -> const std::string& { return d.entries[static_cast<std::size_t>(i)].name; };
  const int count = static_cast<int>(d.entries.size());
  int i = startingWith(count, d.selected, d.typed, nameOf);
  // When the prefix is one letter repeated and nothing starts with it, e.g. "ss", the single "s"
  // searches from after the selected line, stepping through the names starting with s.
  if (i < 0 && d.typed.find_first_not_of(d.typed[0]) == std::string::npos)
    i = startingWith(count, d.selected, d.typed.substr(0, 1), nameOf);
  if (i >= 0) selectEntry(hwnd, d, i);
}

void takeAnswer(HWND hwnd, FileDialog& d) {
  // Recorded answers under "dialog" are applied until the dialog is done or none remain; a refused
  // name goes on to the next answer.
  while (!d.done) {
    auto answer = qv::desktop::Recorder::popAnswer("dialog");
    if (!answer) return;
    const std::string a = lower(*answer);
    if (a.empty() || a == "cancel") return cancel(d);
    // As a person would: the name typed into the field (or left as it
    // was opened with, for "ok"), then OK.
    if (a != "ok") d.name = *answer;
    else if (d.name.empty()) continue;
    accept(hwnd, d);
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  FileDialog* d = current;
  if (!d) return DefWindowProc(hwnd, msg, wp, lp);
  // Signed 16-bit coordinates from lp, meaningful only for mouse messages.
  const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  // A dropped "Look in" takes the mouse: a line chosen, a press elsewhere
  // only closes it.
  if (d->dropped && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_LBUTTONUP)) {
    const int hit = hitDrop(*d, pt);
    if (msg != WM_LBUTTONUP) chooseLookIn(hwnd, *d, hit);
    else if (d->dropByPress && hit >= 0) chooseLookIn(hwnd, *d, hit);
    else d->dropByPress = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
  }
  switch (msg) {
    case WM_PAINT: paint(hwnd, *d); return 0;
    case WM_MOUSEMOVE:
      // Hovering moves the marked line only while dropped and over a line.
      if (const int hit = d->dropped ? hitDrop(*d, pt) : -1; hit >= 0 && hit != d->dropHot) {
        d->dropHot = hit;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+key combinations arrive as WM_SYSKEYDOWN.
      if (lookInKey(hwnd, *d, wp, true)) return 0;
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_ERASEBKGND: return 1;
    // Asks for every key, including Tab and Return, to reach WM_KEYDOWN.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_LBUTTONDBLCLK:
      if (const int row = hitRow(*d, pt); row >= 0) {
        openEntry(hwnd, *d, row);
        return 0;
      }
      // Elsewhere the second click of a double click is a click.
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (const int row = hitRow(*d, pt); row >= 0) {
        d->focus = kPlaceList;
        selectEntry(hwnd, *d, row);
      } else if (PtInRect(&kLookIn, pt)) {
        d->focus = kPlaceLookIn;
        openDrop(*d);
        d->dropByPress = true;
      } else if (PtInRect(&kUp, pt)) {
        up(hwnd, *d);
      } else if (PtInRect(&kName, pt)) {
        d->focus = kPlaceName;
      } else if (PtInRect(&kType, pt) && !d->spec->filters.empty()) {
        d->focus = kPlaceType;
        // Each click steps to the next filter, wrapping, and re-reads the folder so the list
        // follows it.
        d->type = (d->type + 1) % d->spec->filters.size();
        readFolder(*d);
      } else if (PtInRect(&kOk, pt)) {
        accept(hwnd, *d);
      } else if (PtInRect(&kCancel, pt)) {
        cancel(*d);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (lookInKey(hwnd, *d, wp, false)) return 0;
      switch (wp) {
        case VK_TAB:
          // Shift+Tab adds 5 modulo 6, one place back. Example: the name field (2) goes to (2 + 5)
          // % 6 = 1, the list.
          d->focus = (d->focus + (GetKeyState(VK_SHIFT) < 0 ? kPlaces - 1 : 1)) % kPlaces;
          break;
        case VK_UP:
        case VK_DOWN:
          if (d->focus == kPlaceList) {
            selectEntry(hwnd, *d, std::max(0, d->selected + (wp == VK_UP ? -1 : 1)));
          } else if (d->focus == kPlaceType && !d->spec->filters.empty()) {
            const std::size_t n = d->spec->filters.size();
            // Adding n - 1 steps back without taking the size_t index below zero.
            d->type = (d->type + (wp == VK_UP ? n - 1 : 1)) % n;
            readFolder(*d);
          }
          break;
        case VK_BACK:
          if (d->focus == kPlaceList) up(hwnd, *d);
          else if (d->focus == kPlaceName && !d->name.empty()) d->name.pop_back();
          break;
        case VK_RETURN:
          if (d->focus == kPlaceCancel) cancel(*d);
          else if (d->focus == kPlaceList && d->selected >= 0) openEntry(hwnd, *d, d->selected);
          else accept(hwnd, *d);
          break;
        case VK_ESCAPE: cancel(*d); break;
        // Other keys are ignored without a repaint.
        default: return 0;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CHAR:
      // Control characters are handled as keys in WM_KEYDOWN, not typed.
      if (static_cast<unsigned char>(wp) < ' ') return 0;
      if (d->focus == kPlaceName) {
        d->name += static_cast<char>(wp);
        InvalidateRect(hwnd, nullptr, FALSE);
      } else if (wp != ' ' && (d->focus == kPlaceList || d->focus == kPlaceLookIn || d->dropped)) {
        typeAhead(hwnd, *d, static_cast<char>(wp));
      }
      return 0;
    // Closing the window counts as Cancel.
    case WM_CLOSE: cancel(*d); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

// nullopt when a dialog is already open, the window cannot be made, or the user cancels; otherwise
// the accepted full path.
std::optional<std::string> runFileDialogWindow(FileDialogSpec& spec) {
  if (current) return std::nullopt;
  registerSystemClass("QvFileDialog", &dialogProc, CS_DBLCLKS);
  FileDialog d;
  d.spec = &spec;
  d.font = createMessageFont();
  d.name = spec.name;
  // An out-of-range filterIndex falls back to the first filter.
  d.type = spec.filterIndex < spec.filters.size() ? spec.filterIndex : 0;
  // The listing is read before the window exists, so the first paint has it.
  enter(nullptr, d, spec.folder);
  HWND owner = dialogOwner(spec.owner);
  // Set before creation so messages sent while the window is made already reach this state.
  current = &d;
  HWND hwnd = createDialogWindow("QvFileDialog", spec.title, kWidth, kHeight, owner);
  if (!hwnd) {
    current = nullptr;
    DeleteObject(d.font);
    return std::nullopt;
  }
  // Runs until `done`; the second callback applies recorded answers for this dialog.
  runModalWindow(hwnd, owner, "dialog", spec.title, [&d] { return d.done; }, [hwnd, &d] { takeAnswer(hwnd, d); });
  DeleteObject(d.font);
  current = nullptr;
  // The filter in use is written back even on cancel, so the next call can start on it.
  spec.filterIndex = d.type;
  if (!d.ok) return std::nullopt;
  return d.chosen;
}

}  // namespace qv::os::user
