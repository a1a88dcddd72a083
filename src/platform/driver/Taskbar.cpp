/*
 * Keeps one taskbar for the program in a Bar that bar() creates on first use. showTaskbar takes
 * the room at the bottom of the work area, reserving it if there is none. It then lists the
 * switchable windows and registers paint as the screen overlay for the bar's rectangle.
 * refreshTaskbar rebuilds that list before each present and marks the overlay changed only when it
 * differs. taskbarPress turns a click on a button into a restore, minimise or activation, and
 * hideTaskbar restores the work area and resets the state. Until showTaskbar has run, the other
 * functions do nothing or return an empty rectangle or false.
 */
#include "platform/driver/Taskbar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/desktop/Profile.h"
#include "platform/os/gdi/Bitmap.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/gdi/Rect.h"
#include "platform/os/user/Screen.h"
#include "platform/os/user/User.h"

namespace qv::desktop {
namespace {

// The bar's height is used only when the work area leaves no room at the bottom. Buttons are 160
// by 22 with 3 pixels between them.
constexpr int kHeight = 30;
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 22;

struct Button {
  HWND hwnd = nullptr;
  std::string caption;
  bool active = false;
  // Compares handle, caption and active flag, so refreshTaskbar repaints when any of the three
  // changes.
  bool operator==(const Button& o) const { return hwnd == o.hwnd && caption == o.caption && active == o.active; }
};

struct Bar {
  bool shown = false;
  RECT rect{};
  // The work area before showTaskbar changed it; hideTaskbar puts it back.
  RECT workBefore{};
  std::vector<Button> buttons;
};

Bar& bar() {
  // Allocated once and never destroyed, so the bar stays valid during exit.
  static auto* b = new Bar;
  return *b;
}

bool wantsButton(HWND h) {
  if (!IsWindowVisible(h)) return false;
  const LONG style = GetWindowLong(h, GWL_STYLE), ex = GetWindowLong(h, GWL_EXSTYLE);
  // A window needs a full caption or the app-window style, is skipped as a tool window unless also
  // an app window, and is skipped with a visible owner unless an app window.
  if ((style & WS_CAPTION) != WS_CAPTION && !(ex & WS_EX_APPWINDOW)) return false;
  if ((ex & WS_EX_TOOLWINDOW) && !(ex & WS_EX_APPWINDOW)) return false;
  HWND owner = GetWindow(h, GW_OWNER);
  if (owner && IsWindowVisible(owner) && !(ex & WS_EX_APPWINDOW)) return false;
  return GetWindowTextLength(h) > 0;
}

// EnumWindows callback: lp is the vector being filled, and returning TRUE keeps the enumeration
// going over every top-level window.
BOOL collect(HWND h, LPARAM lp) {
  if (!wantsButton(h)) return TRUE;
  Button b;
  b.hwnd = h;
  // One extra character for the terminating NUL that GetWindowText writes; the string is then cut
  // to the count it returned, which may be shorter if the title changed.
  b.caption.resize(static_cast<std::size_t>(GetWindowTextLength(h)) + 1);
  b.caption.resize(static_cast<std::size_t>(GetWindowText(h, b.caption.data(), static_cast<int>(b.caption.size()))));
  // A minimised window never shows as pressed, so a click on it restores it rather than minimising
  // it.
  b.active = (GetForegroundWindow() == h || GetActiveWindow() == h) && !IsIconic(h);
  reinterpret_cast<std::vector<Button>*>(lp)->push_back(std::move(b));
  return TRUE;
}

std::vector<Button> currentButtons() {
  std::vector<Button> now;
  EnumWindows(&collect, reinterpret_cast<LPARAM>(&now));
  // Oldest first, as the shell adds buttons at the end: the z-order is
  // newest first for windows that never changed places, so the handle order
  // is the stable one.
  std::sort(now.begin(), now.end(), [](const Button& a, const Button& b) { return a.hwnd < b.hwnd; });
  return now;
}

RECT buttonRect(std::size_t i) {
  const RECT& r = bar().rect;
  // Button i starts 2 pixels in, and each button takes 163. For example, i = 2 gives x = left +
  // 328, 4 pixels below the bar's top.
  int x = r.left + 2 + static_cast<int>(i) * (kButtonWidth + 3);
  return {x, r.top + 4, x + kButtonWidth, r.top + 4 + kButtonHeight};
}

// Draws the bar into a bitmap of its size and copies it onto the screen.
void paint(qv::os::gdi::Surface& screen, const RECT& where) {
  const int w = where.right - where.left, h = where.bottom - where.top;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
  bmi.bmiHeader.biWidth = w;
  // A negative height makes the DIB top-down, so row y of bits is row y of the bar, as the copy
  // loop below reads it.
  bmi.bmiHeader.biHeight = -h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // If the DIB cannot be made, the bar is simply not drawn this time.
  if (!bmp || !bits) {
    DeleteDC(dc);
    return;
  }
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  RECT top{0, 1, w, 2};
  FillRect(dc, &top, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  top = {0, 0, w, 1};
  FillRect(dc, &top, GetSysColorBrush(COLOR_3DLIGHT));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (std::size_t i = 0; i < bar().buttons.size(); ++i) {
    const Button& b = bar().buttons[i];
    RECT r = buttonRect(i);
    OffsetRect(&r, -where.left, -where.top);
    // The first button that would run past the bar's right edge, and every one after it, is not
    // drawn.
    if (r.right > w) break;
    DrawEdge(dc, &r, b.active ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    RECT text{r.left + 6, r.top + 2, r.right - 4, r.bottom - 2};
    // A pressed button's text moves one pixel down and right.
    if (b.active) OffsetRect(&text, 1, 1);
    DrawText(dc, b.caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBmp);
  const auto* from = static_cast<const std::uint32_t*>(bits);
  // The copy is clipped to the screen. The top byte is dropped, so the screen gets 0x00RRGGBB.
  for (int y = 0; y < h && where.top + y < screen.height; ++y)
    for (int x = 0; x < w && where.left + x < screen.width; ++x)
      screen.row(where.top + y)[where.left + x] = from[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] & 0xFFFFFF;
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace

void showTaskbar() {
  Bar& b = bar();
  if (b.shown) return;
  const Profile& p = profile();
  b.shown = true;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &b.workBefore, 0);
  // The desktop's work area already leaves room for the shell's taskbar
  // when its profile says so; the bar fills that room.
  const int room = p.screenHeight - b.workBefore.bottom;
  // For example, a 600-high screen whose work area ends at 570 gives room 30 and a bar from 570 to
  // 600. With no room the bar is kHeight high and the work area is cut to end at its top.
  b.rect = {0, p.screenHeight - (room > 0 ? room : kHeight), p.screenWidth, p.screenHeight};
  if (room <= 0) {
    RECT work = b.workBefore;
    work.bottom = b.rect.top;
    SystemParametersInfo(SPI_SETWORKAREA, 0, &work, 0);
  }
  b.buttons = currentButtons();
  qv::os::setScreenOverlay(b.rect, &paint);
}

void hideTaskbar() {
  Bar& b = bar();
  if (!b.shown) return;
  // The work area is restored before the reset below forgets workBefore.
  SystemParametersInfo(SPI_SETWORKAREA, 0, &b.workBefore, 0);
  qv::os::setScreenOverlay({}, nullptr);
  b = Bar{};
}

RECT taskbarRect() { return bar().shown ? bar().rect : RECT{}; }

void refreshTaskbar() {
  Bar& b = bar();
  if (!b.shown) return;
  std::vector<Button> now = currentButtons();
  // An unchanged list leaves the overlay alone, so present sends nothing for the bar.
  if (now == b.buttons) return;
  b.buttons = std::move(now);
  qv::os::screenOverlayChanged();
}

bool taskbarPress(POINT screen) {
  Bar& b = bar();
  // Any press inside the bar counts as taken, even one between buttons or on a window that has
  // gone.
  if (!b.shown || !PtInRect(&b.rect, screen)) return false;
  for (std::size_t i = 0; i < b.buttons.size(); ++i) {
    RECT r = buttonRect(i);
    if (!PtInRect(&r, screen)) continue;
    HWND h = b.buttons[i].hwnd;
    // A window destroyed since the last refresh gets no command.
    if (!IsWindow(h)) break;
    // What the shell does with its buttons: the window's own system commands.
    if (IsIconic(h)) {
      PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
      SetForegroundWindow(h);
    } else if (b.buttons[i].active) {
      PostMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else {
      SetForegroundWindow(h);
    }
    break;
  }
  return true;
}

}  // namespace qv::desktop
