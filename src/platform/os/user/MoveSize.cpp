/*
 * Implements the platform's move and size loop. moveSizeCommand turns a hit-test code into the
 * WM_SYSCOMMAND value, and moveSizeLoop captures the mouse and runs its own GetMessage loop,
 * placing the window at its original rectangle shifted or stretched by the mouse's total movement
 * from `start`. The window gets WM_ENTERSIZEMOVE first, WM_MOVING or WM_SIZING at each step, and
 * WM_EXITSIZEMOVE once the loop ends.
 */
#include "platform/os/user/MoveSize.h"

#include <algorithm>

#include "platform/os/gdi/Rect.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Menu.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/UserState.h"
#include "platform/os/user/Window.h"

namespace qv::os::user {
namespace {

// Which edges an SC_SIZE edge code moves: left, top, right, bottom.
struct Edges {
  bool left, top, right, bottom;
};

// Any other code moves no edge, which moveSizeLoop takes as nothing to do.
Edges edgesOf(int wmsz) {
  switch (wmsz) {
    case WMSZ_LEFT: return {true, false, false, false};
    case WMSZ_RIGHT: return {false, false, true, false};
    case WMSZ_TOP: return {false, true, false, false};
    case WMSZ_TOPLEFT: return {true, true, false, false};
    case WMSZ_TOPRIGHT: return {false, true, true, false};
    case WMSZ_BOTTOM: return {false, false, false, true};
    case WMSZ_BOTTOMLEFT: return {true, false, false, true};
    case WMSZ_BOTTOMRIGHT: return {false, false, true, true};
    default: return {false, false, false, false};
  }
}

// The window's rectangle in its parent's client coordinates (the screen for
// a top-level window), as SetWindowPos takes it.
RECT placeOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  // Only a child's rectangle is mapped into the parent's client coordinates; an owned top-level
  // window keeps screen coordinates.
  if (HWND parent = GetParent(hwnd); parent && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void place(HWND hwnd, const RECT& r) {
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

WPARAM moveSizeCommand(HWND hwnd, int hit) {
  const LONG style = GetWindowLong(hwnd, GWL_STYLE);
  // A maximized or minimized window neither moves nor sizes.
  if (IsZoomed(hwnd) || IsIconic(hwnd)) return 0;
  if (hit == HTCAPTION) return SC_MOVE | HTCAPTION;
  // HTLEFT through HTBOTTOMRIGHT run in the same order as WMSZ_LEFT through WMSZ_BOTTOMRIGHT, so
  // the offset maps across: HTTOPLEFT (13) gives 13 - 10 + 1 = 4, WMSZ_TOPLEFT.
  if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && (style & WS_THICKFRAME))
    return SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + WMSZ_LEFT);
  return 0;
}

void moveSizeLoop(HWND hwnd, WPARAM command, POINT start) {
  // The low four bits carry the edge code, so they are masked off to tell SC_MOVE from SC_SIZE.
  const bool moving = (command & 0xFFF0) == SC_MOVE;
  const Edges edges = edgesOf(static_cast<int>(command & 0x0F));
  if (!moving && !edges.left && !edges.top && !edges.right && !edges.bottom) return;
  const RECT original = placeOf(hwnd);
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The track limits start at the system metrics, and the window may change them in its reply.
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  SetCapture(hwnd);
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  auto follow = [&](POINT p) {
    const int dx = p.x - start.x, dy = p.y - start.y;
    // Each step starts from the original rectangle plus the total delta, so steps don't build up
    // rounding, and a handler's change to r lasts only for that step.
    RECT r = original;
    if (moving) {
      OffsetRect(&r, dx, dy);
      SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
      // Each moved edge is clamped so the size stays within the track limits: with right = 500,
      // minimum 100 and maximum 800, left stays between -300 and 400.
      if (edges.left) r.left = std::clamp<LONG>(r.left + dx, r.right - mmi.ptMaxTrackSize.x, r.right - mmi.ptMinTrackSize.x);
      if (edges.right) r.right = std::clamp<LONG>(r.right + dx, r.left + mmi.ptMinTrackSize.x, r.left + mmi.ptMaxTrackSize.x);
      if (edges.top) r.top = std::clamp<LONG>(r.top + dy, r.bottom - mmi.ptMaxTrackSize.y, r.bottom - mmi.ptMinTrackSize.y);
      if (edges.bottom) r.bottom = std::clamp<LONG>(r.bottom + dy, r.top + mmi.ptMinTrackSize.y, r.top + mmi.ptMaxTrackSize.y);
      SendMessage(hwnd, WM_SIZING, command & 0x0F, reinterpret_cast<LPARAM>(&r));
    }
    place(hwnd, r);
  };
  MSG m;
  for (;;) {
    // Losing the capture, or the window itself, ends the loop.
    if (GetCapture() != hwnd || !IsWindow(hwnd)) break;
    const BOOL got = GetMessage(&m, nullptr, 0, 0);
    if (got <= 0) {
      // The quit request is for the loop outside.
      if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      follow(m.pt);
    } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      follow(m.pt);
      break;
    } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      if (m.wParam == VK_ESCAPE) {
        // Escape puts the window back at its original place; Enter keeps the current one.
        place(hwnd, original);
        break;
      }
      if (m.wParam == VK_RETURN) break;
    } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR ||
               (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)) {
      // The loop has the mouse and the keyboard to itself.
    } else {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace qv::os::user
