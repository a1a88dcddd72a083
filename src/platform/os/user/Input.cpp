/*
 * Keeps the simulated mouse and keyboard state: the cursor position, two 256-entry key tables
 * (`async`, changed when input is injected, and `sync`, changed as the target thread takes input
 * from its queue), the cursor shape, clipping, capture and mouse tracking. injectMouse, injectKey
 * and injectChar build MSGs aimed by capture, hit test or focus, and queueInput appends them to
 * the target window's thread queue and wakes waiters. onInputTaken runs as a message leaves the
 * queue: it updates `sync`, activates windows on a click through WM_MOUSEACTIVATE and sends
 * WM_SETCURSOR. The exported functions serve the platform's cursor, capture and key-state calls
 * from the same state, and resetInput restores all of it.
 */
#include "platform/os/user/Input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/Clock.h"
#include "platform/desktop/Profile.h"
#include "platform/os/kernel/SysInfo.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/UserState.h"
#include "platform/os/user/Window.h"

using namespace qv::os::user;

namespace {

struct InputState {
  POINT cursor{-1, -1};  // placed in the screen's middle on first use
  // In each key byte, 0x80 means down and 0x01 is the toggle bit.
  BYTE async[256]{};
  BYTE sync[256]{};
  HCURSOR cursorShape = nullptr;
  // Set while a host link is attached; charForKey then leaves printable characters to the host's
  // text.
  bool hostLayout = false;
  // ShowCursor only counts up and down.
  int showCount = 0;
  bool clipped = false;
  RECT clip{};
  bool swapped = false;
  // The last button press, for double clicks.
  UINT lastDownMsg = 0;
  HWND lastDownWnd = nullptr;
  std::uint64_t lastDownTime = 0;
  POINT lastDownPt{};
  // TrackMouseEvent.
  HWND tracked = nullptr;
  // One window is tracked at a time; a new TrackMouseEvent call replaces it.
  DWORD trackFlags = 0;
};

// One instance for the process, never deleted.
InputState& in() {
  static InputState* s = new InputState;
  return *s;
}

POINT& cursor() {
  InputState& s = in();
  // (-1, -1) marks an unplaced cursor; on an 800 by 600 screen the first use puts it at (400,
  // 300).
  if (s.cursor.x == -1 && s.cursor.y == -1) {
    const auto& p = qv::desktop::profile();
    s.cursor = {p.screenWidth / 2, p.screenHeight / 2};
  }
  return s.cursor;
}

// Masking with 0xFF keeps any int a valid index into the 256-byte table.
bool down(const BYTE* st, int vk) { return (st[vk & 0xFF] & 0x80) != 0; }

void setKey(BYTE* st, int vk, bool isDown) {
  BYTE& b = st[vk & 0xFF];
  if (isDown) {
    if (!(b & 0x80)) b ^= 0x01;  // toggled on each fresh press
    b |= 0x80;
  } else {
    b &= static_cast<BYTE>(~0x80);
  }
  // Keeps the generic Shift, Ctrl and Alt in step with their left and right keys. Example: LSHIFT
  // down, RSHIFT down, LSHIFT up leaves VK_SHIFT down, because RSHIFT still is.
  auto generic = [&](int l, int r, int g) {
    if (vk == l || vk == r || vk == g) {
      // A side key sets the generic's down bit from both sides, keeping the generic's own toggle
      // bit.
      if (vk != g) st[g] = static_cast<BYTE>((st[g] & 0x01) | ((down(st, l) || down(st, r) || (isDown && vk == g)) ? 0x80 : 0));
      else {
        // Releasing the generic key clears both sides; pressing it with neither side down marks
        // the left side down.
        if (!isDown) {
          st[l] &= static_cast<BYTE>(~0x80);
          st[r] &= static_cast<BYTE>(~0x80);
        } else if (!down(st, l) && !down(st, r)) {
          st[l] |= 0x80;
        }
      }
    }
  };
  generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
  generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
  generic(VK_LMENU, VK_RMENU, VK_MENU);
}

// Builds the MK_ flags for a mouse message's wParam from one key table; Alt has no MK_ flag.
WPARAM buttonFlags(const BYTE* st) {
  WPARAM f = 0;
  if (down(st, VK_LBUTTON)) f |= MK_LBUTTON;
  if (down(st, VK_RBUTTON)) f |= MK_RBUTTON;
  if (down(st, VK_MBUTTON)) f |= MK_MBUTTON;
  if (down(st, VK_SHIFT)) f |= MK_SHIFT;
  if (down(st, VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

// Client-area presses only, without double clicks; used for double-click detection and for `async`
// button state.
bool isDownMsg(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }

int buttonVk(UINT m) {
  switch (m) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCLBUTTONDBLCLK: return VK_LBUTTON;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: case WM_NCRBUTTONUP: case WM_NCRBUTTONDBLCLK: return VK_RBUTTON;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONUP: case WM_NCMBUTTONDBLCLK: return VK_MBUTTON;
    default: return 0;
  }
}

// Double-click messages count as presses too, so `sync` shows the button down after one.
bool isPress(UINT m) {
  switch (m) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK: return true;
    default: return false;
  }
}

bool isMouseMsg(UINT m) { return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK); }

void queueInput(HWND target, const MSG& m, bool coalesce) {
  State& s = state();
  Wnd* w = find(target);
  // Input for a window that no longer exists is dropped.
  if (w == nullptr) return;
  {
    std::lock_guard<std::recursive_mutex> lock(s.m);
    // The message goes to the queue of the thread that owns the window.
    Queue& q = queue(w->thread);
    // A newer move replaces the queued one that nothing has followed yet.
    if (coalesce && !q.input.empty() && q.input.back().message == m.message && q.input.back().hwnd == m.hwnd)
      q.input.back() = m;
    else
      q.input.push_back(m);
  }
  // Waiters are woken after the lock is released.
  wake();
}

// Letters are found by their place in a keyboard row: 'E' is at index 2 of row1, so 0x10 + 2 =
// 0x12. A key not covered gives 0.
WORD scanCode(UINT vk) {
  static const char* row1 = "QWERTYUIOP";
  static const char* row2 = "ASDFGHJKL";
  static const char* row3 = "ZXCVBNM";
  if (vk >= 'A' && vk <= 'Z') {
    if (const char* p = std::strchr(row1, static_cast<int>(vk))) return static_cast<WORD>(0x10 + (p - row1));
    if (const char* p = std::strchr(row2, static_cast<int>(vk))) return static_cast<WORD>(0x1E + (p - row2));
    if (const char* p = std::strchr(row3, static_cast<int>(vk))) return static_cast<WORD>(0x2C + (p - row3));
  }
  if (vk >= '1' && vk <= '9') return static_cast<WORD>(0x02 + (vk - '1'));
  if (vk == '0') return 0x0B;
  if (vk >= VK_F1 && vk <= VK_F10) return static_cast<WORD>(0x3B + (vk - VK_F1));
  switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return 0x1D;
    case VK_SHIFT: case VK_LSHIFT: return 0x2A;
    case VK_RSHIFT: return 0x36;
    case VK_MENU: case VK_LMENU: case VK_RMENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    default: return 0;
  }
}

bool extendedKey(UINT vk) {
  switch (vk) {
    case VK_HOME: case VK_UP: case VK_PRIOR: case VK_LEFT: case VK_RIGHT: case VK_END: case VK_DOWN:
    case VK_NEXT: case VK_INSERT: case VK_DELETE: case VK_RCONTROL: case VK_RMENU: case VK_DIVIDE: return true;
    default: return false;
  }
}

// The characters of the platform's US layout.
int usLayoutChar(UINT vk, bool shift, bool ctrl, bool caps) {
  // Ctrl with a letter gives a control code: Ctrl+C gives 3. Otherwise Shift and Caps Lock cancel
  // each other, so both together give lower case.
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<int>(vk - 'A' + 1);
    return (shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') {
    // Ctrl with a digit, an OEM key or Tab gives no character (0).
    if (ctrl) return 0;
    static const char shifted[] = ")!@#$%^&*(";
    return shift ? shifted[vk - '0'] : static_cast<int>(vk);
  }
  // Keypad digits ignore Shift and Num Lock.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + (vk - VK_NUMPAD0));
  struct Oem { UINT vk; char plain, shifted; };
  static const Oem oem[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
                            {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                            {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},    {VK_OEM_5, '\\', '|'},
                            {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};
  for (const Oem& o : oem)
    if (o.vk == vk) return ctrl ? 0 : (shift ? o.shifted : o.plain);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return ctrl ? '\n' : '\r';
    case VK_BACK: return ctrl ? 0x7F : 0x08;
    case VK_TAB: return ctrl ? 0 : '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: return 0;
  }
}

}  // namespace

namespace qv::os::user {

POINT cursorPos() { return cursor(); }

// Reads `sync`, the state as of the last message taken, not `async`.
int charForKey(UINT vk) {
  const BYTE* st = in().sync;
  bool shift = down(st, VK_SHIFT), ctrl = down(st, VK_CONTROL), alt = down(st, VK_MENU);
  bool caps = (st[VK_CAPITAL] & 0x01) != 0;
  // Ctrl and Alt together give no character here.
  if (ctrl && alt) return 0;
  if (in().hostLayout) {
    int c = usLayoutChar(vk, shift, ctrl, caps);
    // In host-layout mode only control characters (below 0x20, and 0x7F) come from this table;
    // printable text comes from the WM_CHARs hostText injects.
    return c < 0x20 || c == 0x7F ? c : 0;
  }
  return usLayoutChar(vk, shift, ctrl, caps);
}

// Returns false when the message should be dropped: its window is gone, activation ate the click,
// or the window was destroyed while handling it.
bool onInputTaken(MSG& m) {
  InputState& s = in();
  UINT msg = m.message;
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) setKey(s.sync, static_cast<int>(m.wParam), true);
  else if (msg == WM_KEYUP || msg == WM_SYSKEYUP) setKey(s.sync, static_cast<int>(m.wParam), false);
  // Keyboard messages stop here after updating `sync`.
  if (!isMouseMsg(msg)) return true;
  if (int vk = buttonVk(msg)) s.sync[vk] = isPress(msg) ? static_cast<BYTE>(s.sync[vk] | 0x80) : static_cast<BYTE>(s.sync[vk] & ~0x80);
  State& st = state();
  bool captured = st.capture != nullptr;
  bool client = msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
  // For non-client messages, wParam already holds the hit-test code.
  int hit = client ? HTCLIENT : static_cast<int>(m.wParam);
  bool eaten = false;
  Wnd* w = find(m.hwnd);
  if (w == nullptr) return false;
  // Activation on a click happens only without capture, for a top-level root that is not active
  // and lacks WS_EX_NOACTIVATE.
  if (isPress(msg) && !captured) {
    Wnd* root = rootOf(w);
    if (root && isTopLevel(root) && root->handle != st.active && !(root->exStyle & WS_EX_NOACTIVATE)) {
      LRESULT r = send(m.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root->handle), MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
      // IsWindow guards against a WM_MOUSEACTIVATE handler that destroyed the window.
      if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && IsWindow(root->handle)) {
        activate(root->handle, WA_CLICKACTIVE, true);
      }
      eaten = r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
    }
  }
  // WM_SETCURSOR is sent neither under capture nor for the wheel.
  if (!captured && IsWindow(m.hwnd) && msg != WM_MOUSEWHEEL)
    send(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
  return !eaten && IsWindow(m.hwnd);
}

// Clears every stored reference to the window, so a later window cannot match a stale handle in
// double-click or leave checks.
void onWindowGone(HWND hwnd) {
  InputState& s = in();
  if (s.lastDownWnd == hwnd) s.lastDownWnd = nullptr;
  if (s.tracked == hwnd) s.tracked = nullptr;
  if (state().capture == hwnd) state().capture = nullptr;
}

// The cursor goes back to its unplaced mark and is centred again on next use; capture lives in
// State and is not reset here.
void resetInput() { in() = InputState{}; }

}  // namespace qv::os::user

HWND SetCapture(HWND hwnd) {
  State& s = state();
  HWND old = s.capture;
  // An invalid window leaves capture unchanged; null releases it.
  if (hwnd != nullptr && !IsWindow(hwnd)) return old;
  s.capture = hwnd;
  // Setting capture to the window that already holds it sends nothing; otherwise the old holder
  // hears of the change.
  if (old && old != hwnd && IsWindow(old)) send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

// Always returns TRUE, even when nothing had capture.
BOOL ReleaseCapture() {
  State& s = state();
  HWND old = s.capture;
  s.capture = nullptr;
  if (old && IsWindow(old)) send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return state().capture; }

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  *point = cursor();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  const auto& p = qv::desktop::profile();
  InputState& s = in();
  // Clamped first to the screen, then to the clip rectangle, whose right and bottom edges are
  // exclusive: on a 1024-wide screen, x = 5000 becomes 1023.
  x = std::clamp(x, 0, p.screenWidth - 1);
  y = std::clamp(y, 0, p.screenHeight - 1);
  if (s.clipped) {
    x = std::clamp<int>(x, s.clip.left, s.clip.right - 1);
    y = std::clamp<int>(y, s.clip.top, s.clip.bottom - 1);
  }
  POINT& c = cursor();
  // An unchanged position makes no mouse move.
  if (c.x == x && c.y == y) return TRUE;
  // Moving the cursor makes a mouse move for the window under it.
  qv::os::injectMouse(WM_MOUSEMOVE, POINT{x, y});
  return TRUE;
}

HCURSOR SetCursor(HCURSOR c) {
  HCURSOR old = in().cursorShape;
  in().cursorShape = c;
  return old;
}

HCURSOR GetCursor() { return in().cursorShape; }

// Only the counter changes; nothing reads it here to hide the cursor.
int ShowCursor(BOOL show) { return show ? ++in().showCount : --in().showCount; }

// A null rectangle removes clipping; a given one is stored as it is.
BOOL ClipCursor(const RECT* rect) {
  InputState& s = in();
  s.clipped = rect != nullptr;
  if (rect) s.clip = *rect;
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (rect == nullptr) return FALSE;
  const auto& p = qv::desktop::profile();
  *rect = in().clipped ? in().clip : RECT{0, 0, p.screenWidth, p.screenHeight};
  return TRUE;
}

SHORT GetKeyState(int vk) {
  BYTE b = in().sync[vk & 0xFF];
  // A down key sets 0xFF80, so the SHORT is negative; the toggle bit is the low bit. A toggled
  // Caps Lock that is up gives 1.
  return static_cast<SHORT>(((b & 0x80) ? 0xFF80 : 0) | (b & 0x01));
}

// Only the down bit is reported, from `async`.
SHORT GetAsyncKeyState(int vk) { return static_cast<SHORT>(down(in().async, vk) ? 0x8000 : 0); }

BOOL GetKeyboardState(BYTE* state256) {
  if (state256 == nullptr) return FALSE;
  std::memcpy(state256, in().sync, 256);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* state256) {
  if (state256 == nullptr) return FALSE;
  std::memcpy(in().sync, state256, 256);
  return TRUE;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
  switch (mapType) {
    case 0: return scanCode(code);  // virtual key to scan code
    case 1:                         // scan code to virtual key
      // Returns the lowest key whose scan code matches, so 0x1D gives VK_CONTROL rather than a
      // side-specific key.
      for (UINT vk = 1; vk < 256; ++vk)
        if (scanCode(vk) == code && vk != VK_LSHIFT && vk != VK_LCONTROL && vk != VK_LMENU) return vk;
      return 0;
    case 2: {  // virtual key to unshifted character
      // Letters and digits map to themselves, space to ' ', anything else to 0.
      if (code >= 'A' && code <= 'Z') return code;
      if (code >= '0' && code <= '9') return code;
      if (code == VK_SPACE) return ' ';
      return 0;
    }
    default: return 0;
  }
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t) {
  if (t == nullptr || t->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  InputState& s = in();
  // A query reports the tracked window and its flags, or 0 flags when none is tracked.
  if (t->dwFlags & TME_QUERY) {
    t->hwndTrack = s.tracked;
    t->dwFlags = s.tracked ? s.trackFlags : 0;
    return TRUE;
  }
  if (t->dwFlags & TME_CANCEL) {
    // A cancel clears tracking only for the window that holds it.
    if (s.tracked == t->hwndTrack) s.tracked = nullptr;
    return TRUE;
  }
  if (!IsWindow(t->hwndTrack)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  int hit = HTNOWHERE;
  HWND under = hitTest(cursor(), &hit);
  bool nc = (t->dwFlags & TME_NONCLIENT) != 0;
  // With TME_NONCLIENT, "inside" means the non-client area of the window; otherwise its client
  // area.
  if (under != t->hwndTrack || (nc ? hit == HTCLIENT : hit != HTCLIENT)) {
    // Already outside: the leave comes at once.
    if (t->dwFlags & TME_LEAVE) PostMessage(t->hwndTrack, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  // Tracking starts only when the cursor is already inside; the leave is posted later by
  // injectMouse.
  s.tracked = t->hwndTrack;
  s.trackFlags = t->dwFlags;
  return TRUE;
}

// Only stores the flag and returns the previous one; injectMouse does not read it.
BOOL SwapMouseButton(BOOL swap) {
  BOOL old = in().swapped;
  in().swapped = swap != FALSE;
  return old;
}

// Takes mouse messages with PM_REMOVE and does not wait, so a queue that runs dry returns FALSE,
// and the messages it reads are consumed.
BOOL DragDetect(HWND hwnd, POINT point) {
  // The press that started the drag is already taken; what follows is in
  // the queue: a move beyond the drag rectangle before the release is a drag.
  int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  POINT start = point;
  ClientToScreen(hwnd, &start);
  MSG m;
  while (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    if (m.message == WM_LBUTTONUP) return FALSE;
    // A drag needs a move strictly beyond SM_CXDRAG or SM_CYDRAG from the start point, measured in
    // screen coordinates.
    if (m.message == WM_MOUSEMOVE && (std::abs(m.pt.x - start.x) > cx || std::abs(m.pt.y - start.y) > cy)) return TRUE;
  }
  return FALSE;
}

namespace qv::os {

// Returns the window that gets the message, or null when it is dropped.
HWND injectMouse(UINT message, POINT screen, WPARAM keyFlags) {
  ensureDesktop();
  InputState& s = in();
  State& st = state();
  // The cursor follows every injected event, including the wheel and dropped ones.
  cursor() = screen;
  if (int vk = buttonVk(message)) setKey(s.async, vk, isDownMsg(message));
  // Shift and Ctrl from keyFlags are set in `async` only while this message is built and are
  // cleared before returning.
  if (keyFlags & MK_SHIFT) s.async[VK_SHIFT] |= 0x80;
  if (keyFlags & MK_CONTROL) s.async[VK_CONTROL] |= 0x80;
  std::uint64_t now = qv::desktop::Clock::now();

  if (message == WM_MOUSEWHEEL) {
    // The wheel goes to the focus window, or to the active one, not to the window under the
    // cursor; keyFlags' high word is the delta.
    HWND target = st.focus ? st.focus : st.active;
    if (target == nullptr) return nullptr;
    MSG m{target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(buttonFlags(s.async) | (keyFlags & 0xFFFF)), HIWORD(keyFlags)),
          MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)), static_cast<DWORD>(::GetTickCount()), screen};
    queueInput(target, m, false);
    return target;
  }

  int hit = HTCLIENT;
  // Capture wins over the hit test, and captured input always counts as client area.
  HWND target = st.capture;
  if (target == nullptr) target = user::hitTest(screen, &hit);
  Wnd* w = find(target);
  if (w == nullptr) return nullptr;
  // Mouse input never reaches a disabled top-level window.
  if (!st.capture && (rootOf(w)->style & WS_DISABLED)) {
    // A press on a disabled window only gets WM_SETCURSOR with HTERROR; the message is dropped.
    if (isDownMsg(message)) send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(message)));
    return nullptr;
  }
  bool client = st.capture != nullptr || hit == HTCLIENT;
  UINT msg = message;
  if (isDownMsg(message)) {
    int dx = std::abs(screen.x - s.lastDownPt.x), dy = std::abs(screen.y - s.lastDownPt.y);
    // A double click needs the same message, the same window, a gap within the double-click time,
    // and a position within half the SM_CXDOUBLECLK and SM_CYDOUBLECLK box each way.
    bool dbl = s.lastDownMsg == message && s.lastDownWnd == target && now - s.lastDownTime <= GetDoubleClickTime() &&
               dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 && dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // Non-client presses always allow double clicks; client presses only when the window class has
    // CS_DBLCLKS.
    bool classWants = !client || (w->cls && (w->cls->style & CS_DBLCLKS));
    if (dbl && classWants) {
      // Adding 2 turns a button-down into its double click (WM_LBUTTONDOWN to WM_LBUTTONDBLCLK),
      // and clearing lastDownMsg makes a third click start a new pair.
      msg = message + 2;
      s.lastDownMsg = 0;
    } else {
      s.lastDownMsg = message;
      s.lastDownWnd = target;
      s.lastDownTime = now;
      s.lastDownPt = screen;
    }
  }
  // Leaving a tracked window.
  if (s.tracked && (s.tracked != target || ((s.trackFlags & TME_NONCLIENT) ? client : !client))) {
    // The leave is posted when the target changes or the cursor crosses between client and
    // non-client against the tracked kind.
    PostMessage(s.tracked, (s.trackFlags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    s.tracked = nullptr;
  }
  MSG m{target, msg, 0, 0, static_cast<DWORD>(::GetTickCount()), screen};
  if (client) {
    POINT o = clientOrigin(w);
    // Negative client coordinates wrap in WORD; receivers read them back as signed shorts.
    m.lParam = MAKELPARAM(static_cast<WORD>(screen.x - o.x), static_cast<WORD>(screen.y - o.y));
    m.wParam = buttonFlags(s.async) | (keyFlags & (MK_SHIFT | MK_CONTROL));
  } else {
    // The offset from WM_MOUSEMOVE carries over to the non-client range, so WM_LBUTTONDOWN becomes
    // WM_NCLBUTTONDOWN; wParam holds the hit code, lParam screen coordinates.
    m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
  }
  // Only moves are merged with a queued move.
  queueInput(target, m, m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE);
  if (keyFlags & MK_SHIFT) s.async[VK_SHIFT] &= static_cast<BYTE>(~0x80);
  if (keyFlags & MK_CONTROL) s.async[VK_CONTROL] &= static_cast<BYTE>(~0x80);
  return target;
}

// The move comes first so that tracking and the hit target follow the new position; the down's
// target is returned.
HWND injectClick(POINT screen, bool right) {
  HWND h = injectMouse(WM_MOUSEMOVE, screen);
  h = injectMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, screen);
  injectMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, screen);
  return h;
}

// Takes its scan code and extended flag from this file's tables.
void injectKey(UINT vk, bool isDown) { injectKey(vk, isDown, scanCode(vk), extendedKey(vk)); }

void useHostKeyboardLayout(bool on) { in().hostLayout = on; }

void releaseHeldKeys() {
  InputState& s = in();
  for (int vk = 0; vk < 256; ++vk) {
    // Mouse buttons keep their state, and the toggle bits stay, so Caps Lock stays as it was.
    if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) continue;
    s.async[vk] &= static_cast<BYTE>(~0x80);
    s.sync[vk] &= static_cast<BYTE>(~0x80);
  }
}

void injectKey(UINT vk, bool isDown, WORD scan, bool extended) {
  ensureDesktop();
  InputState& s = in();
  State& st = state();
  // Read before setKey, so bit 30 of lParam marks an auto-repeat.
  bool wasDown = down(s.async, static_cast<int>(vk));
  setKey(s.async, static_cast<int>(vk), isDown);
  // The Alt key's own release counts as Alt, so it arrives as WM_SYSKEYUP.
  bool alt = down(s.async, VK_MENU) || ((vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU) && !isDown);
  bool ctrl = down(s.async, VK_CONTROL);
  HWND target = st.focus ? st.focus : st.active;
  if (target == nullptr) return;
  // Ctrl with Alt (AltGr) is not a system key; with no focus window, keys go to the active window
  // as system keys.
  bool sys = (alt && !ctrl) || vk == VK_F10 || st.focus == nullptr;
  UINT msg = isDown ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1 and the scan code in bits 16 to 23; then extended (24), context (29), previous
  // state (30) and transition (31).
  LPARAM lp = 1 | (static_cast<LPARAM>(scan) << 16);
  if (extended) lp |= 1L << 24;
  if (alt && !ctrl) lp |= 1L << 29;
  if (wasDown) lp |= 1L << 30;
  if (!isDown) lp |= static_cast<LPARAM>(1UL << 31);
  MSG m{target, msg, static_cast<WPARAM>(vk), lp, static_cast<DWORD>(::GetTickCount()), cursor()};
  queueInput(target, m, false);
}

// Sends one WM_CHAR with a repeat count of 1 and leaves both key tables unchanged.
void injectChar(char ch) {
  State& st = state();
  HWND target = st.focus ? st.focus : st.active;
  if (target == nullptr) return;
  MSG m{target, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 1, static_cast<DWORD>(::GetTickCount()),
        cursor()};
  queueInput(target, m, false);
}

}  // namespace qv::os
