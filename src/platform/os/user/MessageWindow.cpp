/*
 * Builds and runs the message box window. runMessageWindow registers the class, lays out the icon,
 * text and button rectangles from the spec and creates the window. It then attaches a stack-held
 * Box to the window's GWLP_USERDATA and hands the window to runModalWindow, with a predicate
 * reading Box::done. boxProc turns mouse, keyboard and mnemonic input into focus changes and
 * choose calls; takeAnswer does the same for scripted answers. The window reads the Box and the
 * spec through pointers, so both must outlive the modal loop. The result is the chosen index, the
 * focused index when unanswered, or -1.
 */
#include "platform/os/user/MessageWindow.h"

#include <algorithm>
#include <cctype>

#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/ModalLoop.h"
#include "platform/os/user/User.h"

namespace qv::os::user {
namespace {

// The platform's message box layout in pixels at 96 DPI: 75 x 23 buttons
// six apart, an 11-pixel margin, the text 12 pixels right of the 32-pixel
// icon and wrapped at five eighths of the screen's width.
constexpr int kMargin = 11;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kIconSize = 32;
constexpr int kIconTextGap = 12;
// Vertical space between the lower of text and icon and the top of the button row.
constexpr int kTextButtonGap = 14;

// Per-window state of one running box. done and result change only in choose; result stays -1
// until a closing button is chosen; pressed is -1 while nothing is held.
struct Box {
  const MessageWindowSpec* spec = nullptr;
  HFONT font = nullptr;
  RECT iconRect{};
  RECT textRect{};
  std::vector<RECT> buttonRects;
  std::size_t focus = 0;
  int pressed = -1;       // the button held down by the mouse or Space
  bool pressedIn = false; // the mouse is over the held button
  bool done = false;
  int result = -1;
};

// Lets answers match regardless of spaces, accelerators and case: "&Try Again" and "try again"
// both become "tryagain".
std::string squeeze(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '&') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Box* boxOf(HWND hwnd) { return reinterpret_cast<Box*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

void choose(HWND hwnd, Box& b, int index) {
  // Ignores any choice after the first, and any index out of range, which includes an escapeButton
  // of -1.
  if (b.done || index < 0 || static_cast<std::size_t>(index) >= b.buttonRects.size()) return;
  // A button with closes false, such as Help, does nothing here; the box stays open.
  if (!b.spec->buttons[static_cast<std::size_t>(index)].closes) return;
  b.done = true;
  b.result = index;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void moveFocus(HWND hwnd, Box& b, int step) {
  const int n = static_cast<int>(b.buttonRects.size());
  // Adding n keeps the dividend non-negative so the focus wraps: focus 0, step -1, three buttons
  // gives (0 - 1 + 3) % 3 = 2. runMessageWindow never runs with n at 0.
  b.focus = static_cast<std::size_t>((static_cast<int>(b.focus) + step + n) % n);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Takes the queued answers of the box's kind until one names a button.
void takeAnswer(HWND hwnd, Box& b) {
  // Keeps popping until a closing button is chosen or the queue is empty. An unmatched answer, or
  // one naming a non-closing button, lets the loop take the next.
  while (!b.done) {
    auto answer = qv::desktop::Recorder::popAnswer(b.spec->answerKind);
    if (!answer) return;
    const std::string want = squeeze(*answer);
    bool found = false;
    for (std::size_t i = 0; i < b.spec->buttons.size() && !found; ++i) {
      const MessageButton& button = b.spec->buttons[i];
      if (want == squeeze(button.name) || want == squeeze(button.label)) {
        // As a person would: the button takes the focus and is pressed.
        b.focus = i;
        choose(hwnd, b, static_cast<int>(i));
        found = true;
      }
    }
    if (!found) qv::desktop::Recorder::record("answer-unknown", {b.spec->caption, *answer});
  }
}

int hitButton(const Box& b, LPARAM lp) {
  // Coordinates are read as signed shorts, so a captured pointer left of or above the client area
  // gives negative values and misses every button.
  const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  for (std::size_t i = 0; i < b.buttonRects.size(); ++i)
    if (PtInRect(&b.buttonRects[i], pt)) return static_cast<int>(i);
  return -1;
}

void paintButton(HDC dc, const Box& b, std::size_t i) {
  const bool focused = i == b.focus;
  // A held button is drawn down only while the pointer is still over it.
  const bool down = b.pressed == static_cast<int>(i) && b.pressedIn;
  paintPushButton(dc, b.buttonRects[i], b.spec->buttons[i].label, focused, focused, down, true);
}

void paint(HWND hwnd, Box& b) {
  PAINTSTRUCT ps;
  HGDIOBJ old = nullptr;
  HDC dc = beginDialogPaint(hwnd, ps, b.font, old);
  if (b.spec->icon) DrawIcon(dc, b.iconRect.left, b.iconRect.top, b.spec->icon);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT text = b.textRect;
  // Uses the same flags that layOut measured with under DT_CALCRECT, so the text wraps exactly
  // into textRect.
  DrawText(dc, b.spec->text.c_str(), static_cast<int>(b.spec->text.size()), &text,
           DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  for (std::size_t i = 0; i < b.buttonRects.size(); ++i) paintButton(dc, b, i);
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

bool pressMnemonic(HWND hwnd, Box& b, WPARAM ch) {
  // Only the low byte of the character is lower-cased and compared; the first button whose label's
  // mnemonic matches is focused and chosen.
  const char want = static_cast<char>(std::tolower(static_cast<int>(ch & 0xFF)));
  for (std::size_t i = 0; i < b.spec->buttons.size(); ++i)
    if (mnemonicOf(b.spec->buttons[i].label) == want) {
      b.focus = i;
      choose(hwnd, b, static_cast<int>(i));
      return true;
    }
  return false;
}

LRESULT boxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Box* b = boxOf(hwnd);
  // Messages arriving before runMessageWindow attaches the Box, such as those during creation, get
  // default handling.
  if (!b) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: paint(hwnd, *b); return 0;
    // Reports the background as erased, leaving all drawing to WM_PAINT.
    case WM_ERASEBKGND: return 1;
    // Asks for every key, so Tab, Return and Escape reach WM_KEYDOWN here.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      switch (wp) {
        // GetKeyState is negative while Shift is held, which reverses Tab.
        case VK_TAB: moveFocus(hwnd, *b, GetKeyState(VK_SHIFT) < 0 ? -1 : 1); return 0;
        case VK_RIGHT:
        case VK_DOWN: moveFocus(hwnd, *b, 1); return 0;
        case VK_LEFT:
        case VK_UP: moveFocus(hwnd, *b, -1); return 0;
        case VK_RETURN: choose(hwnd, *b, static_cast<int>(b->focus)); return 0;
        case VK_ESCAPE: choose(hwnd, *b, b->spec->escapeButton); return 0;
        // Space only presses the focused button; the choice happens on key up.
        case VK_SPACE:
          b->pressed = static_cast<int>(b->focus);
          b->pressedIn = true;
          InvalidateRect(hwnd, nullptr, FALSE);
          return 0;
        default: return 0;
      }
    case WM_KEYUP:
      if (wp == VK_SPACE && b->pressed >= 0) {
        const int pressed = b->pressed;
        b->pressed = -1;
        // pressed is cleared before choose, so the button is drawn up on the repaint.
        choose(hwnd, *b, pressed);
      }
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      pressMnemonic(hwnd, *b, wp);
      return 0;
    case WM_LBUTTONDOWN: {
      const int hit = hitButton(*b, lp);
      if (hit < 0) return 0;
      b->pressed = hit;
      b->pressedIn = true;
      b->focus = static_cast<std::size_t>(hit);
      // Capture keeps mouse messages coming when the pointer leaves the box, so the release is
      // always seen.
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (b->pressed >= 0) {
        const bool in = hitButton(*b, lp) == b->pressed;
        // Repaints only when the pointer crosses the held button's edge.
        if (in != b->pressedIn) InvalidateRect(hwnd, nullptr, FALSE);
        b->pressedIn = in;
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->pressed >= 0) {
        const int pressed = b->pressed;
        const bool in = hitButton(*b, lp) == pressed;
        b->pressed = -1;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        // Releasing away from the held button cancels the press.
        if (in) choose(hwnd, *b, pressed);
      }
      return 0;
    // With no escape button, choose ignores -1 and the box stays open.
    case WM_CLOSE: choose(hwnd, *b, b->spec->escapeButton); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

// Lays the box out; answers its client size.
SIZE layOut(Box& b) {
  const MessageWindowSpec& s = *b.spec;
  // Measures with the screen's DC and the box font, before the window exists.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b.font);
  // Without an icon the text starts seven pixels further in than the margin.
  const int textLeft = s.icon ? kMargin + kIconSize + kIconTextGap : kMargin + 7;
  // E.g. a 1024-pixel screen with an icon: textLeft is 11 + 32 + 12 = 55, so text wraps at 640 -
  // 55 - 11 = 574 pixels.
  const int maxText = GetSystemMetrics(SM_CXSCREEN) * 5 / 8 - textLeft - kMargin;
  RECT text{0, 0, maxText, 0};
  DrawText(dc, s.text.c_str(), static_cast<int>(s.text.size()), &text,
           DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SIZE caption{};
  GetTextExtentPoint32(dc, s.caption.c_str(), static_cast<int>(s.caption.size()), &caption);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  const int textHeight = text.bottom - text.top;
  const int textWidth = text.right - text.left;
  const int iconHeight = s.icon ? kIconSize : 0;
  const int top = kMargin;
  // A text shorter than the icon stands at the icon's middle.
  const int textTop = textHeight < iconHeight ? top + (iconHeight - textHeight) / 2 : top;
  b.iconRect = {kMargin, top, kMargin + kIconSize, top + kIconSize};
  b.textRect = {textLeft, textTop, textLeft + textWidth, textTop + textHeight};
  const int n = static_cast<int>(s.buttons.size());
  // Three buttons need 3 * 75 + 2 * 6 = 237 pixels.
  const int rowWidth = n * kButtonWidth + (n - 1) * kButtonGap;
  const int buttonsTop = std::max(b.textRect.bottom, top + iconHeight) + kTextButtonGap;
  // Room for the caption text plus two caption-button widths.
  const int captionWidth = static_cast<int>(caption.cx) + GetSystemMetrics(SM_CXSIZE) * 2;
  const int width =
      std::max({b.textRect.right + kMargin, rowWidth + 2 * kMargin, captionWidth});
  // The button row is centred in whichever width won.
  const int rowLeft = (width - rowWidth) / 2;
  b.buttonRects.clear();
  for (int i = 0; i < n; ++i) {
    const int x = rowLeft + i * (kButtonWidth + kButtonGap);
    b.buttonRects.push_back({x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight});
  }
  return {width, buttonsTop + kButtonHeight + kMargin};
}

}  // namespace

int runMessageWindow(const MessageWindowSpec& spec) {
  // A spec without buttons answers -1 without creating a window.
  if (spec.buttons.empty()) return -1;
  registerSystemClass(kMessageWindowClass, &boxProc, CS_SAVEBITS);
  Box b;
  b.spec = &spec;
  b.font = createMessageFont();
  // Focus starts on the default button, or on the first when the default is out of range.
  b.focus = spec.defaultButton < spec.buttons.size() ? spec.defaultButton : 0;
  const SIZE client = layOut(b);
  HWND owner = dialogOwner(spec.owner);
  HWND box = createDialogWindow(kMessageWindowClass, spec.caption, client.cx, client.cy, owner, WS_EX_TOPMOST);
  // If creation fails, the font is freed and -1 is answered.
  if (!box) {
    DeleteObject(b.font);
    return -1;
  }
  SetWindowLongPtr(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
  // The close box works only where Escape does.
  if (spec.escapeButton < 0) EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // The loop ends on done, quit or no possible answer; the second callback pulls queued answers.
  const ModalEnd end = runModalWindow(
      box, owner, spec.answerKind, spec.caption, [&b] { return b.done; }, [box, &b] { takeAnswer(box, b); });
  DeleteObject(b.font);
  if (end == ModalEnd::Quit) return -1;
  // An unanswered box answers its focused button, which is the default unless the focus has moved.
  if (end == ModalEnd::Unanswered) return static_cast<int>(b.focus);
  return b.result;
}

}  // namespace qv::os::user
