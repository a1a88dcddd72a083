/*
 * Runs the script prompt: a modal window with a label, the prompt text, OK and Cancel buttons and
 * a one-line edit field that the window draws and edits itself. runPromptWindow fills a Prompt on
 * its stack, lays it out, creates the window and stores the Prompt's address in GWLP_USERDATA,
 * where promptProc and its helpers find it. Keys, characters and clicks change the field and its
 * selection or call finish, which sets done and so ends runModalWindow's loop; recorded "msgbox"
 * answers go through takeAnswer instead. The outcome is recorded, and the field is returned only
 * on OK.
 */
#include "platform/os/user/PromptWindow.h"

#include <algorithm>
#include <cctype>

#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/ModalLoop.h"
#include "platform/os/user/User.h"

namespace qv::os::user {
namespace {

// The platform's prompt at 96 DPI: buttons of a message box down the right,
// the text beside them, the field the full width below.
constexpr int kMargin = 11;
constexpr int kWidth = 360;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kFieldHeight = 20;
constexpr int kLabelHeight = 16;

// State of one open prompt, kept on runPromptWindow's stack for the whole modal loop.
struct Prompt {
  std::string text;
  std::string field;
  // The edit field's selection runs between the anchor and the caret (bytes:
  // the field holds ANSI); the offered value starts all selected.
  size_t anchor = 0;
  size_t caret = 0;
  HFONT font = nullptr;
  RECT textRect{};
  RECT fieldRect{};
  RECT buttons[2]{};  // OK, Cancel
  // Index into buttons of the button held down with the mouse, or -1 for none.
  int pressed = -1;
  bool done = false;
  bool ok = false;
};

// Null until runPromptWindow sets the pointer, so messages sent during creation go to
// DefWindowProc.
Prompt* promptOf(HWND hwnd) { return reinterpret_cast<Prompt*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

void finish(HWND hwnd, Prompt& p, bool ok) {
  // Only the first outcome counts; a later Enter, Escape, click or answer changes nothing.
  if (p.done) return;
  p.done = true;
  p.ok = ok;
  InvalidateRect(hwnd, nullptr, FALSE);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void takeAnswer(HWND hwnd, Prompt& p) {
  // Stops at the first answer that finishes the prompt, so any further answers stay queued.
  while (!p.done) {
    auto answer = qv::desktop::Recorder::popAnswer("msgbox");
    if (!answer) return;
    const std::string a = lower(*answer);
    // Answers compare in lower case, so "Cancel" and "CANCEL" both cancel.
    if (a == "cancel") return finish(hwnd, p, false);
    // As a person would: the answer typed over the selected value, then OK.
    if (a != "ok") p.field = *answer;
    // After any answer other than cancel, the caret sits at the end with nothing selected when OK
    // is taken.
    p.anchor = p.caret = p.field.size();
    finish(hwnd, p, true);
  }
}

void paint(HWND hwnd, Prompt& p) {
  PAINTSTRUCT ps;
  HGDIOBJ old = nullptr;
  HDC dc = beginDialogPaint(hwnd, ps, p.font, old);
  RECT label{kMargin, kMargin, p.textRect.right, kMargin + kLabelHeight};
  DrawText(dc, "Script Prompt:", -1, &label, DT_SINGLELINE | DT_NOPREFIX);
  RECT text = p.textRect;
  DrawText(dc, p.text.c_str(), static_cast<int>(p.text.size()), &text, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  // OK is the default button while the field has the focus.
  paintPushButton(dc, p.buttons[0], "OK", true, false, p.pressed == 0, true);
  paintPushButton(dc, p.buttons[1], "Cancel", false, false, p.pressed == 1, true);

  RECT r = p.fieldRect;
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
  // Pixel x of byte offset `at` in the field, clamped to the field's right edge so the highlight
  // of a long value can't spill past it.
  const auto xAt = [&](size_t at) {
    SIZE s{};
    GetTextExtentPoint32(dc, p.field.c_str(), static_cast<int>(at), &s);
    return std::min<LONG>(t.left + s.cx, t.right);
  };
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawText(dc, p.field.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // A selection is shown by filling the highlight and drawing only the selected run over it in the
  // highlight text colour; without one, a one-pixel caret bar is drawn.
  const size_t from = std::min(p.anchor, p.caret), to = std::max(p.anchor, p.caret);
  if (from != to) {
    RECT hi{xAt(from), t.top + 1, xAt(to), t.bottom - 1};
    FillRect(dc, &hi, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    RECT run{hi.left, t.top, t.right, t.bottom};
    DrawText(dc, p.field.c_str() + from, static_cast<int>(to - from), &run,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  } else {
    const LONG x = std::min<LONG>(xAt(p.caret), t.right - 1);
    RECT bar{x, t.top + 2, x + 1, t.bottom - 2};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

void replaceSelection(HWND hwnd, Prompt& p, const std::string& with) {
  const size_t from = std::min(p.anchor, p.caret), to = std::max(p.anchor, p.caret);
  // With `with` empty this deletes the selection, and with nothing selected it inserts at the
  // caret; either way the caret ends just after the new text.
  p.field.replace(from, to - from, with);
  p.anchor = p.caret = from + with.size();
  InvalidateRect(hwnd, nullptr, FALSE);
}

// As the platform's edit field: an arrow without Shift collapses a selection
// to the side it points at; with Shift the caret moves and the anchor stays.
void moveCaret(HWND hwnd, Prompt& p, UINT vk, bool extend) {
  const size_t from = std::min(p.anchor, p.caret), to = std::max(p.anchor, p.caret);
  const bool selected = from != to;
  size_t next = p.caret;
  switch (vk) {
    // For example, with field "hello", anchor 1 and caret 4, Left without Shift puts both at 1;
    // with Shift the caret goes to 3 and the anchor stays at 1.
    case VK_LEFT: next = selected && !extend ? from : (p.caret > 0 ? p.caret - 1 : 0); break;
    case VK_RIGHT: next = selected && !extend ? to : std::min(p.caret + 1, p.field.size()); break;
    case VK_HOME: next = 0; break;
    // From promptProc only VK_END reaches this default.
    default: next = p.field.size(); break;
  }
  p.caret = next;
  if (!extend) p.anchor = next;
  InvalidateRect(hwnd, nullptr, FALSE);
}

int hitButton(const Prompt& p, LPARAM lp) {
  // The coordinates are read as signed shorts because, under capture, the mouse may be left of or
  // above the window.
  const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  for (int i = 0; i < 2; ++i)
    if (PtInRect(&p.buttons[i], pt)) return i;
  return -1;
}

LRESULT promptProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Prompt* p = promptOf(hwnd);
  if (!p) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: paint(hwnd, *p); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_RETURN: finish(hwnd, *p, true); return 0;
        case VK_ESCAPE: finish(hwnd, *p, false); return 0;
        case VK_BACK:
        case VK_DELETE:
          // With nothing selected they take the character before or after the caret.
          if (p->anchor == p->caret) {
            // For example, with "abc" and the caret at 3, Backspace sets the anchor to 2 and the
            // replacement leaves "ab" with the caret at 2; at either end of the field nothing is
            // selected and nothing is removed.
            if (wp == VK_BACK && p->caret > 0) p->anchor = p->caret - 1;
            if (wp == VK_DELETE && p->caret < p->field.size()) p->anchor = p->caret + 1;
          }
          replaceSelection(hwnd, *p, {});
          return 0;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
          moveCaret(hwnd, *p, static_cast<UINT>(wp), GetKeyState(VK_SHIFT) < 0);
          return 0;
        default: return 0;
      }
    case WM_CHAR: {
      const auto c = static_cast<unsigned char>(wp & 0xFF);
      if (c < 0x20) return 0;  // Return, Escape and Backspace come as keys
      // Each character is one byte that replaces the selection, so the first key typed over the
      // offered value, which starts all selected, clears it.
      replaceSelection(hwnd, *p, std::string(1, static_cast<char>(c)));
      return 0;
    }
    case WM_LBUTTONDOWN:
      // A press outside both buttons leaves pressed at -1 and takes no capture.
      p->pressed = hitButton(*p, lp);
      if (p->pressed >= 0) {
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (p->pressed >= 0) {
        const int pressed = p->pressed;
        p->pressed = -1;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        // The click counts only when the release is over the button where it started; index 0 is
        // OK.
        if (hitButton(*p, lp) == pressed) finish(hwnd, *p, pressed == 0);
      }
      return 0;
    // Closing the window cancels.
    case WM_CLOSE: finish(hwnd, *p, false); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

SIZE layOut(Prompt& p) {
  // Measures the prompt text on a screen DC with the prompt's font, wrapped to the column left of
  // the buttons.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, p.font);
  // With these constants textRight = 360 - 11 - 75 - 11 = 263, and the buttons' left edge is 360 -
  // 11 - 75 = 274.
  const int textRight = kWidth - kMargin - kButtonWidth - kMargin;
  RECT text{kMargin, kMargin + kLabelHeight, textRight, kMargin + kLabelHeight};
  DrawText(dc, p.text.c_str(), static_cast<int>(p.text.size()), &text,
           DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  p.textRect = {kMargin, kMargin + kLabelHeight, textRight, text.bottom};
  const int buttonLeft = kWidth - kMargin - kButtonWidth;
  p.buttons[0] = {buttonLeft, kMargin, buttonLeft + kButtonWidth, kMargin + kButtonHeight};
  p.buttons[1] = {buttonLeft, kMargin + kButtonHeight + 6, buttonLeft + kButtonWidth,
                  kMargin + 2 * kButtonHeight + 6};
  // The field goes 8 pixels below whichever is lower, the text or the Cancel button. With short
  // text the Cancel button ends at 63, so the field spans 71 to 91 and the client area is 360 by
  // 102.
  const int fieldTop = std::max<int>(p.textRect.bottom, p.buttons[1].bottom) + 8;
  p.fieldRect = {kMargin, fieldTop, kWidth - kMargin, fieldTop + kFieldHeight};
  return {kWidth, fieldTop + kFieldHeight + kMargin};
}

}  // namespace

std::optional<std::string> runPromptWindow(HWND owner, const std::string& text, const std::string& value) {
  registerSystemClass(kPromptWindowClass, &promptProc, CS_SAVEBITS);
  Prompt p;
  p.text = text;
  p.field = value;
  // The anchor stays 0 and the caret goes to the end, so the offered value starts all selected.
  p.caret = value.size();
  p.font = createMessageFont();
  const SIZE client = layOut(p);
  HWND root = dialogOwner(owner);
  HWND box = createDialogWindow(kPromptWindowClass, kPromptCaption, client.cx, client.cy, root, WS_EX_TOPMOST);
  // If the window can't be created, the font is freed and nothing is recorded.
  if (!box) {
    DeleteObject(p.font);
    return std::nullopt;
  }
  SetWindowLongPtr(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
  const ModalEnd end = runModalWindow(
      box, root, "msgbox", kPromptCaption, [&p] { return p.done; }, [box, &p] { takeAnswer(box, p); });
  DeleteObject(p.font);
  // Only a loop that ended Done with OK counts; an Unanswered or Quit end records Cancel.
  const bool ok = end == ModalEnd::Done && p.ok;
  // Records the text, the offered value, the button taken and the final field, with the field left
  // empty on Cancel.
  qv::desktop::Recorder::record("prompt", {text, value, ok ? "OK" : "Cancel", ok ? p.field : std::string()});
  if (!ok) return std::nullopt;
  return p.field;
}

}  // namespace qv::os::user
