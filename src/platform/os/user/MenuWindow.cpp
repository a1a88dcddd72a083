/*
 * Shows a pop-up menu and its cascading submenus as topmost windows, one per level, and runs its
 * own message loop until an item is chosen, the menu is dismissed, or a recorded "popupmenu"
 * answer arrives. trackPopupMenuWindows builds a Tracker on its stack and points the file-wide
 * `current` at it, so menuProc can find the Level behind each window. Mouse, key and character
 * messages go to onMouse, onKey and onChar. These move the hot item, open or close levels through
 * openSubmenu and closeLevelsAfter, and end tracking through choose or dismiss, which set done and
 * command. readItems lays out each level; paintItem draws it, and owner-drawn items are measured
 * and drawn by the owner.
 */
#include "platform/os/user/MenuWindow.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/ModalLoop.h"
#include "platform/os/user/User.h"

namespace qv::os::user {
namespace {

// The classic pop-up menu's metrics at 96 DPI: a three-pixel frame, items
// 17 pixels high, separators 9, the check column and the arrow column 16
// wide.
constexpr int kFrame = 3;
constexpr int kItemHeight = 17;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 16;
constexpr int kArrowColumn = 16;
// Added to the width only when at least one item has an accelerator.
constexpr int kAccelGap = 16;
// A private message posted to the top level's window when the recorder gets a "popupmenu" answer,
// so the loop wakes from WaitMessage and takes the answer.
constexpr UINT kAnswerWaiting = WM_USER + 0x7F1;

// A copy of one item, read when its level opens; rc is in the level window's client coordinates.
struct MenuItem {
  UINT type = 0, state = 0, id = 0;
  HMENU sub = nullptr;
  ULONG_PTR data = 0;
  std::string text, accel;
  RECT rc{};
  bool separator() const { return (type & MFT_SEPARATOR) != 0; }
  // MFS_GRAYED covers both the grayed and the disabled bit, so either one makes the item disabled.
  bool disabled() const { return (state & MFS_GRAYED) != 0; }
};

// hot is the index of the highlighted item, or -1 for none.
struct Level {
  HMENU menu = nullptr;
  HWND hwnd = nullptr;
  std::vector<MenuItem> items;
  int hot = -1;
};

// levels[0] is the first pop-up and back() is the deepest open submenu; command stays 0 when the
// menu is dismissed.
struct Tracker {
  HWND owner = nullptr;
  HFONT font = nullptr;
  std::vector<std::unique_ptr<Level>> levels;
  bool done = false;
  UINT command = 0;
};

// Set only while trackPopupMenuWindows runs, and cleared before its Tracker goes out of scope.
Tracker* current = nullptr;

// A menu glyph (check, bullet, arrow) in a colour: DrawFrameControl gives
// the mask, black on white.
void drawGlyph(HDC dc, const RECT& r, UINT kind, COLORREF colour) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT cell{0, 0, w, h};
  DrawFrameControl(mem, &cell, DFC_MENU, kind);
  // Only pure black mask pixels are copied, in the given colour, so the background already painted
  // under the glyph stays visible.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((GetPixel(mem, x, y) & 0xFFFFFF) == 0) SetPixelV(dc, r.left + x, r.top + y, colour);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void readItems(Tracker& t, Level& l) {
  const int n = GetMenuItemCount(l.menu);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, t.font);
  int width = 0;
  int textWidth = 0, accelWidth = 0;
  for (int i = 0; i < n; ++i) {
    char buffer[512] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    info.dwTypeData = buffer;
    // The buffer is zero-filled and cch leaves room for a terminator, so a missing text reads as
    // empty.
    info.cch = sizeof buffer - 1;
    // An item whose info cannot be read is left out, so the level can hold fewer items than
    // GetMenuItemCount reports.
    if (!GetMenuItemInfoA(l.menu, static_cast<UINT>(i), TRUE, &info)) continue;
    MenuItem item;
    item.type = info.fType;
    item.state = info.fState;
    item.id = info.wID;
    item.sub = info.hSubMenu;
    item.data = info.dwItemData;
    if (!item.separator() && !(item.type & MFT_OWNERDRAW)) {
      std::string text = buffer;
      // For example "&Open\tCtrl+O" gives the text "&Open" and the accelerator "Ctrl+O".
      if (std::size_t tab = text.find('\t'); tab != std::string::npos) {
        item.accel = text.substr(tab + 1);
        text.resize(tab);
      }
      item.text = text;
      RECT r{0, 0, 0, 0};
      DrawText(dc, item.text.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
      textWidth = std::max(textWidth, static_cast<int>(r.right));
      if (!item.accel.empty()) {
        SIZE s{};
        GetTextExtentPoint32(dc, item.accel.c_str(), static_cast<int>(item.accel.size()), &s);
        accelWidth = std::max(accelWidth, static_cast<int>(s.cx));
      }
    }
    l.items.push_back(item);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // For example, with textWidth 60 and accelWidth 40: 16 + 2 + 60 + 16 + 40 + 16 = 150. With no
  // accelerators it is 94.
  width = kCheckColumn + 2 + textWidth + (accelWidth ? kAccelGap + accelWidth : 0) + kArrowColumn;
  int y = kFrame;
  std::vector<int> heights;
  for (MenuItem& item : l.items) {
    int h = item.separator() ? kSeparatorHeight : kItemHeight;
    if (item.type & MFT_OWNERDRAW) {
      MEASUREITEMSTRUCT mis{ODT_MENU, 0, item.id, 0, 0, item.data};
      // The owner fills in the item's size; the height replaces the standard one.
      SendMessage(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      h = static_cast<int>(mis.itemHeight);
      // The platform adds the check column's width less one.
      width = std::max(width, static_cast<int>(mis.itemWidth) + GetSystemMetrics(SM_CXMENUCHECK) - 1);
    }
    // Items stack down from the frame, for example a separator at 3..12 and then an item at
    // 12..29. The right edge waits until every owner-drawn width is known.
    item.rc = {kFrame, y, 0, y + h};
    y += h;
  }
  // Every item shares one right edge, so highlights span the whole level.
  for (MenuItem& item : l.items) item.rc.right = kFrame + width;
}

SIZE levelSize(const Level& l) {
  int right = kFrame, bottom = kFrame;
  for (const MenuItem& item : l.items) {
    right = std::max(right, static_cast<int>(item.rc.right));
    bottom = std::max(bottom, static_cast<int>(item.rc.bottom));
  }
  // An empty menu still gets a window 3 + 16 + 16 + 3 = 41 wide and 6 high.
  if (l.items.empty()) right = kFrame + kCheckColumn + kArrowColumn;
  return {right + kFrame, bottom + kFrame};
}

void paintItem(Tracker& t, Level& l, std::size_t i, HDC dc) {
  MenuItem& item = l.items[i];
  // Separators are never drawn highlighted, even when hot points at one.
  const bool hot = static_cast<int>(i) == l.hot && !item.separator();
  if (item.type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = item.id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (hot ? ODS_SELECTED : 0) | ((item.state & MFS_CHECKED) ? ODS_CHECKED : 0) |
                    (item.disabled() ? ODS_GRAYED | ODS_DISABLED : 0);
    dis.hwndItem = reinterpret_cast<HWND>(l.menu);
    dis.hDC = dc;
    dis.rcItem = item.rc;
    dis.itemData = item.data;
    SendMessage(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  // Filling the item's whole rect first erases the old highlight when hot moves away.
  FillRect(dc, &item.rc, GetSysColorBrush(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (item.separator()) {
    RECT line = item.rc;
    // The etched line sits 4 pixels below the separator's top.
    line.top += kSeparatorHeight / 2;
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  const COLORREF text = item.disabled() ? GetSysColor(hot ? COLOR_GRAYTEXT : COLOR_BTNSHADOW)
                        : hot           ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                        : GetSysColor(COLOR_MENUTEXT);
  // A disabled item not under the highlight is embossed: white one pixel
  // down and right beneath the grey.
  const bool embossed = item.disabled() && !hot;
  // Draws the text, the right-aligned accelerator, the check and the submenu arrow in one colour,
  // shifted by offset. The text "&" stays a prefix, while DT_NOPREFIX shows the accelerator's "&"
  // literally.
  auto drawAll = [&](int offset, COLORREF c) {
    SetTextColor(dc, c);
    RECT r{item.rc.left + kCheckColumn + 2 + offset, item.rc.top + offset, item.rc.right - kArrowColumn + offset,
           item.rc.bottom + offset};
    DrawText(dc, item.text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!item.accel.empty()) DrawText(dc, item.accel.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (item.state & MFS_CHECKED) {
      RECT check{item.rc.left + offset, item.rc.top + offset, item.rc.left + kCheckColumn + offset,
                 item.rc.bottom + offset};
      drawGlyph(dc, check, (item.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK, c);
    }
    if (item.sub) {
      RECT arrow{item.rc.right - kArrowColumn + offset, item.rc.top + offset, item.rc.right + offset,
                 item.rc.bottom + offset};
      drawGlyph(dc, arrow, DFCS_MENUARROW, c);
    }
  };
  SetBkMode(dc, TRANSPARENT);
  // The white copy goes down first so the grey copy lands on top of it.
  if (embossed) drawAll(1, GetSysColor(COLOR_BTNHIGHLIGHT));
  drawAll(0, text);
}

Level* levelOf(Tracker& t, HWND hwnd) {
  for (auto& l : t.levels)
    if (l->hwnd == hwnd) return l.get();
  return nullptr;
}

LRESULT menuProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Outside tracking, or for a window that is no level, WM_PAINT only validates the window, so it
  // is not asked to paint again.
  Level* l = current ? levelOf(*current, hwnd) : nullptr;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (l) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        HGDIOBJ old = SelectObject(dc, current->font);
        for (std::size_t i = 0; i < l->items.size(); ++i) paintItem(*current, *l, i, dc);
        SelectObject(dc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    // WM_PAINT fills the whole client area itself, so erasing would only add flicker.
    case WM_ERASEBKGND: return 1;
    // Clicking a menu window leaves the owner active.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

void repaint(Level& l) {
  // No erase is asked for, and UpdateWindow paints at once rather than waiting for the loop to
  // dispatch WM_PAINT.
  InvalidateRect(l.hwnd, nullptr, FALSE);
  UpdateWindow(l.hwnd);
}

// Shows a level at a screen point; kept on the screen by opening towards
// the other side where it would not fit.
void openLevel(Tracker& t, HMENU menu, POINT at, UINT flags, int flipLeftOf) {
  auto l = std::make_unique<Level>();
  l->menu = menu;
  readItems(t, *l);
  const SIZE s = levelSize(*l);
  int x = at.x, y = at.y;
  // The alignment flags move the origin so that the point becomes the right, centre, bottom or
  // middle edge.
  if (flags & TPM_RIGHTALIGN) x -= s.cx;
  else if (flags & TPM_CENTERALIGN) x -= s.cx / 2;
  if (flags & TPM_BOTTOMALIGN) y -= s.cy;
  else if (flags & TPM_VCENTERALIGN) y -= s.cy / 2;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // For example, with a 1024-pixel screen, a 150-wide submenu that would start at 1000 and
  // flipLeftOf 803, the submenu opens at 653. A first level with -1 moves left by its own width
  // instead.
  if (x + s.cx > sw) x = flipLeftOf >= 0 ? flipLeftOf - s.cx : x - s.cx;
  // A level that is too tall is pushed up, but never above 0.
  if (y + s.cy > sh) y = std::max(0, sh - s.cy);
  x = std::max(0, x);
  y = std::max(0, y);
  l->hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuWindowClass, "", WS_POPUP, x, y, s.cx, s.cy,
                            t.owner, nullptr, nullptr, nullptr);
  Level* raw = l.get();
  // The Level is stored before the window is shown, so menuProc finds it when the first WM_PAINT
  // arrives.
  t.levels.push_back(std::move(l));
  SetWindowPos(raw->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(raw->hwnd);
}

// Destroys windows deepest first until keep levels remain; keep 0 closes all of them.
void closeLevelsAfter(Tracker& t, std::size_t keep) {
  while (t.levels.size() > keep) {
    DestroyWindow(t.levels.back()->hwnd);
    t.levels.pop_back();
  }
}

void setHot(Level& l, int index) {
  if (l.hot == index) return;
  l.hot = index;
  repaint(l);
}

// Opens the submenu of the level's hot item, as the next level.
void openSubmenu(Tracker& t, std::size_t levelIndex, bool selectFirst) {
  Level& l = *t.levels[levelIndex];
  if (l.hot < 0) return;
  const MenuItem& item = l.items[static_cast<std::size_t>(l.hot)];
  if (!item.sub || item.disabled()) return;
  // Hovering over the item whose submenu is already open at the next level leaves that submenu
  // alone instead of reopening it.
  if (t.levels.size() > levelIndex + 1 && t.levels[levelIndex + 1]->menu == item.sub) return;
  closeLevelsAfter(t, levelIndex + 1);
  // Sent before openLevel reads the items, so the owner can change the submenu first.
  SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.sub), MAKELPARAM(l.hot, 0));
  RECT window;
  GetWindowRect(l.hwnd, &window);
  // The submenu overlaps the parent's frame, and its first item lines up with the parent item. If
  // it does not fit, it flips to the parent's left edge plus the frame.
  openLevel(t, item.sub, {window.right - kFrame, window.top + item.rc.top - kFrame}, 0, window.left + kFrame);
  // When opened from the keyboard, the first item that is not a separator is highlighted.
  if (selectFirst) {
    Level& sub = *t.levels.back();
    for (std::size_t i = 0; i < sub.items.size(); ++i)
      if (!sub.items[i].separator()) {
        setHot(sub, static_cast<int>(i));
        break;
      }
  }
}

void choose(Tracker& t, const MenuItem& item) {
  // Separators, disabled items and items with submenus leave tracking running.
  if (item.separator() || item.disabled() || item.sub) return;
  t.done = true;
  t.command = item.id;
}

void dismiss(Tracker& t) {
  t.done = true;
  t.command = 0;
}

// The level and item under a screen point, deepest level first.
bool hit(Tracker& t, POINT screen, std::size_t& levelIndex, int& item) {
  // Deepest first, because a submenu can overlap its parent. item stays -1 for a point on a
  // level's frame.
  for (std::size_t k = t.levels.size(); k-- > 0;) {
    RECT window;
    GetWindowRect(t.levels[k]->hwnd, &window);
    if (!PtInRect(&window, screen)) continue;
    levelIndex = k;
    item = -1;
    POINT client{screen.x - window.left, screen.y - window.top};
    const auto& items = t.levels[k]->items;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (PtInRect(&items[i].rc, client)) item = static_cast<int>(i);
    return true;
  }
  return false;
}

void onMouse(Tracker& t, UINT msg, POINT screen) {
  std::size_t k = 0;
  int item = -1;
  const bool inside = hit(t, screen, k, item);
  if (!inside) {
    // Only a button press outside every level dismisses; moving the mouse outside is ignored.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) dismiss(t);
    return;
  }
  if (item < 0) return;
  Level& l = *t.levels[k];
  const MenuItem& it = l.items[static_cast<std::size_t>(item)];
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Hovering over a separator clears the highlight. Hovering over a plain item closes any
      // deeper levels.
      setHot(l, it.separator() ? -1 : item);
      if (it.sub) openSubmenu(t, k, false);
      else closeLevelsAfter(t, k + 1);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: choose(t, it); break;
    default: break;
  }
}

void moveHot(Level& l, int step) {
  const int n = static_cast<int>(l.items.size());
  if (n == 0) return;
  int i = l.hot;
  for (int tries = 0; tries < n; ++tries) {
    // Wraps around. For example, with 4 items, hot 3 and step 1 gives 0. With no hot item, down
    // starts at the first item and up at the last. If every item is a separator, nothing changes.
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (!l.items[static_cast<std::size_t>(i)].separator()) {
      setHot(l, i);
      return;
    }
  }
}

void press(Tracker& t, std::size_t k) {
  Level& l = *t.levels[k];
  if (l.hot < 0) return;
  const MenuItem& it = l.items[static_cast<std::size_t>(l.hot)];
  // Enter on an item with a submenu opens it with its first item highlighted; on other items it
  // chooses.
  if (it.sub) openSubmenu(t, k, true);
  else choose(t, it);
}

void onKey(Tracker& t, UINT vk) {
  // Keys act on the deepest open level.
  const std::size_t k = t.levels.size() - 1;
  Level& l = *t.levels[k];
  switch (vk) {
    case VK_DOWN: moveHot(l, 1); break;
    case VK_UP: moveHot(l, -1); break;
    case VK_RIGHT: openSubmenu(t, k, true); break;
    case VK_LEFT:
      // Left and Escape close only the deepest submenu. Escape on the first level dismisses the
      // whole menu.
      if (k > 0) closeLevelsAfter(t, k);
      break;
    case VK_RETURN: press(t, k); break;
    case VK_ESCAPE:
      if (k > 0) closeLevelsAfter(t, k);
      else dismiss(t);
      break;
    case VK_MENU:
    case VK_F10: dismiss(t); break;
    default: break;
  }
}

void onChar(Tracker& t, char ch) {
  const std::size_t k = t.levels.size() - 1;
  Level& l = *t.levels[k];
  const char want = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::vector<int> matches;
  for (std::size_t i = 0; i < l.items.size(); ++i)
    if (!l.items[i].separator() && mnemonicOf(l.items[i].text) == want) matches.push_back(static_cast<int>(i));
  if (matches.empty()) return;
  if (matches.size() == 1) {
    setHot(l, matches[0]);
    press(t, k);
    return;
  }
  // Several items share the letter: it moves the highlight among them.
  auto next = std::upper_bound(matches.begin(), matches.end(), l.hot);
  setHot(l, next == matches.end() ? matches.front() : *next);
}

}  // namespace

UINT trackPopupMenuWindows(HMENU menu, UINT flags, int x, int y, HWND owner,
                           const std::function<UINT(const std::string&)>& resolve) {
  // A second call while a menu is tracked returns 0 at once.
  if (current) return 0;  // one menu at a time, as the platform's menu mode
  registerSystemClass(kMenuWindowClass, &menuProc, CS_SAVEBITS | CS_DROPSHADOW);
  Tracker t;
  t.owner = owner;
  t.font = createMenuFont();
  // Set before openLevel, so the first level's paint can find its Level.
  current = &t;
  openLevel(t, menu, {x, y}, flags, -1);
  HWND top = t.levels.front()->hwnd;
  // With the capture, mouse messages anywhere come to the menu. Their client coordinates are
  // converted to screen points below.
  SetCapture(top);
  auto takeAnswer = [&] {
    if (t.done) return;
    if (auto answer = qv::desktop::Recorder::popAnswer("popupmenu")) {
      t.done = true;
      // The answer text is turned into a command by the caller's resolve.
      t.command = resolve(*answer);
    }
  };
  const int listener = qv::desktop::Recorder::addAnswerListener([top](const std::string& kind) {
    if (kind == "popupmenu") PostMessage(top, kAnswerWaiting, 0, 0);
  });
  // Takes an answer that was already waiting before the loop started.
  takeAnswer();
  MSG m;
  while (!t.done) {
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // WM_QUIT is posted again so that the outer message loop still sees it.
        PostQuitMessage(static_cast<int>(m.wParam));
        dismiss(t);
        break;
      }
      if (m.message == kAnswerWaiting) {
        takeAnswer();
      } else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
        // The short casts keep negative coordinates, which occur under capture above or left of
        // the window.
        POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
        ClientToScreen(m.hwnd, &p);
        onMouse(t, m.message, p);
      } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        // Handled before TranslateMessage, so the WM_CHAR it makes reaches onChar on a later pass.
        onKey(t, static_cast<UINT>(m.wParam));
        TranslateMessage(&m);
      } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
        onChar(t, static_cast<char>(m.wParam));
      } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
        // the menu has the keyboard
      } else {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
      continue;
    }
    // With the queue empty and nobodyToAnswer() true, the menu records "unanswered" and is
    // dismissed instead of waiting.
    if (nobodyToAnswer()) {
      qv::desktop::Recorder::record("unanswered", {"popupmenu"});
      dismiss(t);
      break;
    }
    WaitMessage();
  }
  // Cleanup comes before return: the listener is removed, the capture released if still held,
  // every level's window destroyed and the font deleted. current is cleared last.
  qv::desktop::Recorder::removeAnswerListener(listener);
  if (GetCapture() == top) ReleaseCapture();
  closeLevelsAfter(t, 0);
  DeleteObject(t.font);
  current = nullptr;
  return t.command;
}

}  // namespace qv::os::user
