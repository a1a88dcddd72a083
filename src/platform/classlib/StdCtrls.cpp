/*
 * Implements the standard controls as self-painted controls that also answer the platform's own
 * control messages (EM_, BM_, CB_, LB_), so code written against those messages keeps working. The
 * helpers in the anonymous namespace select fonts and colours, fill backgrounds, and try themed
 * drawing before falling back to DrawFrameControl or DrawEdge. The list box and the combo box's
 * open list both use RowScroller for their rows and scroll bar. The combo's list is a separate
 * topmost popup window that holds the mouse capture until it closes. A push button with a
 * ModalResult passes it to its top-level form.
 */
#include "platform/classlib/StdCtrls.h"

#include <algorithm>
#include <cctype>

#include "platform/classlib/Themes.h"
#include "platform/classlib/TypInfo.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/User.h"

namespace {
// Converted to the ANSI code page once, during static initialisation of this unit.
const std::string kScrollBarRangeText = qv::os::ansi(u8"Eigenschaft Scrollbar außerhalb des zulässigen Bereichs");
}  // namespace

// The record points into kScrollBarRangeText. That string is defined earlier in this unit, so it
// is built first, and it is never changed afterwards.
const TResStringRec SScrollBarRange{65362, kScrollBarRangeText.c_str()};

namespace {

// A function-local static is built on first use, so it exists whenever it is reached. It stays
// empty until setModalResultSetter stores a setter.
qv::classlib::ModalResultSetter& modalResultSetter() {
  static qv::classlib::ModalResultSetter setter;
  return setter;
}

// Walks the Parent chain to its root. A control without a parent is its own top level only if it
// is a window control; a parentless graphic control gives null.
TWinControl* topLevelParent(TControl* Control) {
  TWinControl* p = Control->Parent();
  if (!p) return dynamic_cast<TWinControl*>(Control);
  while (p->Parent()) p = p->Parent();
  return p;
}

// Text of the control's font and colour on a transparent background.
void prepareText(HDC DC, TFont* Font, bool Enabled) {
  SelectObject(DC, Font->Handle());
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, Enabled ? ColorToRGB(Font->Color()) : GetSysColor(COLOR_GRAYTEXT));
}

// ColorToRGB resolves system colour values. A brush is created and deleted on each call.
void fill(HDC DC, const TRect& R, TColor Color) {
  HBRUSH b = CreateSolidBrush(ColorToRGB(Color));
  FillRect(DC, &R, b);
  DeleteObject(b);
}

// System colour brushes belong to the system, so nothing is deleted here.
void fillSys(HDC DC, const TRect& R, int Index) { FillRect(DC, &R, GetSysColorBrush(Index)); }

// The text box of a check box or radio button beside its 13-pixel mark.
constexpr int kMarkSize = 13;

// The mark is centred vertically: a client 17 high puts its top at 2. taRightJustify puts the mark
// on the left and the caption to its right; any other alignment puts the mark at the right edge.
// The caption box leaves a 4-pixel gap beside the mark.
void paintMarkAndCaption(TCustomControl* C, HDC DC, UINT MarkState, TAlignment Alignment, const std::string& Caption,
                         TFont* Font, bool Enabled) {
  TRect client = C->ClientRect();
  int top = (client.bottom - kMarkSize) / 2;
  bool left = Alignment == taRightJustify;
  TRect mark = left ? TRect{0, top, kMarkSize, top + kMarkSize}
                    : TRect{client.right - kMarkSize, top, client.right, top + kMarkSize};
  if (!Enabled) MarkState |= DFCS_INACTIVE;
  // The themed drawing is tried first. DrawFrameControl draws the mark only when the themed
  // drawing answers false.
  if (!qv::classlib::DrawThemedFrameControl(DC, mark, DFC_BUTTON, MarkState))
    DrawFrameControl(DC, &mark, DFC_BUTTON, MarkState);
  TRect text = left ? TRect{kMarkSize + 4, 0, client.right, client.bottom}
                    : TRect{0, 0, client.right - kMarkSize - 4, client.bottom};
  prepareText(DC, Font, Enabled);
  DrawText(DC, Caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (C->Focused()) {
    // The platform's dotted rectangle around the caption, a pixel wider on
    // each side, within the control.
    TRect focus = text;
    // DT_CALCRECT measures without drawing. The measured height is then centred as DT_VCENTER
    // centres the text: height 13 in a client 17 high gives top 2.
    DrawText(DC, Caption.c_str(), -1, &focus, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_CALCRECT);
    int height = focus.bottom - focus.top;
    focus.top = (client.bottom - height) / 2;
    focus.bottom = focus.top + height;
    --focus.left;
    ++focus.right;
    // Clipping to the client keeps the widened rectangle inside the control.
    IntersectRect(&focus, &focus, &client);
    DrawFocusRect(DC, &focus);
  }
}

}  // namespace

namespace qv::classlib {
// setModalResultSetter replaces any setter installed earlier. An empty setter makes Click fall
// back to the form's ModalResult property.
void setModalResultSetter(ModalResultSetter Setter) { modalResultSetter() = std::move(Setter); }

// Only the first single ampersand counts, and "&&" is a literal ampersand that is skipped. In
// "Save && &Quit", Q is the accelerator. The comparison ignores case against the key's low byte.
// The loop stops before the last character, so a trailing '&' names nothing.
bool isAccel(WORD Key, const std::string& Caption) {
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::toupper(static_cast<unsigned char>(Caption[i + 1])) == std::toupper(static_cast<int>(Key & 0xFF));
  }
  return false;
}

// Measures in a memory DC compatible with the screen, with the font selected and then deselected
// before the DC is deleted.
SIZE measureText(TFont* Font, const std::string& Text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  SIZE s{0, 0};
  GetTextExtentPoint32(dc, Text.c_str(), static_cast<int>(Text.size()), &s);
  // Empty text gets width 0 but the height of "M", so an empty caption still has a line height.
  if (Text.empty()) {
    GetTextExtentPoint32(dc, "M", 1, &s);
    s.cx = 0;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return s;
}
}  // namespace qv::classlib

// ---------------------------------------------------------------------------
TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // SetTransparent toggles csOpaque, so a new label starts out filling its background.
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csReplicatable);
  FWidth = 65;
  FHeight = 17;
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  // AdjustBounds does nothing unless AutoSize is on and loading is over, so the repaint is
  // requested separately.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  // Compared with Transparent() rather than a field, because the setting is kept only in the
  // control style.
  if (Value == Transparent()) return;
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  // The old control stops notifying this label before the pointer changes. Notification then
  // clears FFocusControl if the new control is freed, so the label never keeps a freed control.
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::WndProc(TMessage& Message) {
  // An accelerator match moves the focus to the associated control and marks the message handled.
  // If the label is disabled, has no focus control, hides accelerators, or the control can't take
  // focus, the message goes to the inherited handler.
  if (Message.Msg == CM_DIALOGCHAR && FFocusControl && Enabled() && FShowAccelChar &&
      qv::classlib::isAccel(static_cast<WORD>(Message.WParam), Caption()) && FFocusControl->CanFocus()) {
    FFocusControl->SetFocus();
    Message.Result = 1;
    return;
  }
  inherited::WndProc(Message);
}

// Shared by AdjustBounds and Paint, so the measured size and the drawn text wrap and align the
// same way.
UINT TCustomLabel::textFlags() const {
  UINT flags = FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
  flags |= DT_EXPANDTABS;
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  return flags;
}

void TCustomLabel::AdjustBounds() {
  // Skipped while loading; Loaded calls it once the properties are all in.
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  std::string text = Caption();
  // An empty caption, or a lone '&' that prefix processing would show as nothing, is measured as a
  // space. The label then keeps a line height and a small width.
  if (text.empty() || (FShowAccelChar && text.size() == 1 && text[0] == '&')) text += ' ';
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FFont->Handle());
  // With word wrap, the current width is kept and DT_CALCRECT grows only the height. Otherwise a
  // zero width lets DrawText widen the rectangle to the text's line width.
  RECT r{0, 0, FWordWrap ? FWidth : 0, 0};
  DrawText(dc, text.c_str(), -1, &r, textFlags() | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  int left = FLeft;
  int width = r.right - r.left;
  // A right-justified, unwrapped label keeps its right edge: left 10 and width 65 shrinking to
  // width 40 gives left 35.
  if (FAlignment == taRightJustify && !FWordWrap) left += FWidth - width;
  SetBounds(left, FTop, width, r.bottom - r.top);
}

void TCustomLabel::Loaded() {
  inherited::Loaded();
  AdjustBounds();
}

void TCustomLabel::CMTextChanged(TMessage& Message) {
  inherited::CMTextChanged(Message);
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
  inherited::CMFontChanged(Message);
  AdjustBounds();
}

void TCustomLabel::Paint() {
  HDC dc = Canvas()->Handle();
  TRect r = ClientRect();
  if (!Transparent()) fill(dc, r, FColor);
  std::string text = Caption();
  UINT flags = textFlags();
  // Measures with the same flags used for drawing, then moves the top down. For text 13 high in a
  // client 40 high, tlBottom starts at 27 and the centred layout at 13.
  if (FLayout != tlTop) {
    RECT calc = r;
    SelectObject(dc, FFont->Handle());
    DrawText(dc, text.c_str(), -1, &calc, flags | DT_CALCRECT);
    int h = calc.bottom - calc.top;
    int off = FLayout == tlBottom ? r.bottom - h : (r.bottom - h) / 2;
    r.top = off;
  }
  prepareText(dc, FFont, Enabled());
  DrawText(dc, text.c_str(), -1, &r, flags);
}

// ---------------------------------------------------------------------------
TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner) {
  // The style set replaces the inherited one as a whole. csFixedHeight fixes the height at 21, and
  // the click and double-click styles are kept.
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  FWidth = 121;
  FHeight = 21;
  SetTabStop(true);
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
  FCursor = crIBeam;
}

void TCustomEdit::SetPasswordChar(char Value) {
  if (Value == FPasswordChar) return;
  FPasswordChar = Value;
  Invalidate();
}

// Keeps 0 ≤ SelStart ≤ length and SelStart + SelLength ≤ length. Length 5 with start 7 and length
// 3 becomes start 5 and length 0.
void TCustomEdit::clampSelection() {
  int len = GetTextLen();
  FSelStart = std::clamp(FSelStart, 0, len);
  FSelLength = std::clamp(FSelLength, 0, len - FSelStart);
}

void TCustomEdit::SetSelStart(int Value) {
  FSelStart = Value;
  FSelLength = 0;
  clampSelection();
  // Collapsing the selection also moves the anchor, so a following Shift+arrow extends from this
  // point.
  FAnchor = FSelStart;
  Invalidate();
}

// The start and the anchor stay where they are; only the length changes, clamped to the text.
void TCustomEdit::SetSelLength(int Value) {
  FSelLength = Value;
  clampSelection();
  Invalidate();
}

std::string TCustomEdit::SelText() const {
  std::string t = Text();
  int start = std::clamp(FSelStart, 0, static_cast<int>(t.size()));
  // The start is clamped against the current text. substr stops at the end of the text when the
  // length runs past it.
  return t.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(FSelLength));
}

void TCustomEdit::replaceSelection(const std::string& Value) {
  clampSelection();
  std::string t = Text();
  // Saves the whole text and selection before every edit, giving one level of undo that the next
  // edit replaces.
  FUndoText = t;
  FUndoSelStart = FSelStart;
  FUndoSelLength = FSelLength;
  FCanUndo = true;
  t.replace(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength), Value);
  // The caret goes after the inserted text. For "hello" with selection start 1 and length 3,
  // inserting "X" gives "hXo" with the caret at 2.
  FSelStart += static_cast<int>(Value.size());
  FSelLength = 0;
  FAnchor = FSelStart;
  SetText(t);
  // Clamped again against the text as stored after SetText.
  clampSelection();
  Invalidate();
}

void TCustomEdit::SetSelText(const std::string& Value) { replaceSelection(Value); }

void TCustomEdit::SelectAll() {
  FSelStart = 0;
  FAnchor = 0;
  FSelLength = GetTextLen();
  Invalidate();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
  inherited::CMTextChanged(Message);
  // With a window, the window's text change (WM_SETTEXT) reported it.
  if (!HandleAllocated()) Change();
  // Replacement text may be shorter than the old selection reached.
  clampSelection();
}

void TCustomEdit::WndProc(TMessage& Message) {
  // editMessage sees every message first; when it answers true, nothing else handles the message.
  if (editMessage(Message)) return;
  switch (Message.Msg) {
    case WM_SETTEXT:
      inherited::WndProc(Message);
      // WM_SETTEXT handling order: the inherited handler stores the text, then the selection is
      // clamped, a repaint is requested, and OnChange is raised.
      clampSelection();
      Invalidate();
      Change();
      return;
    case EM_GETSEL: {
      // Each parameter, when non-zero, points to a DWORD that receives the start or the end. The
      // result packs both: start 2 with length 3 gives low word 2 and high word 5.
      if (Message.WParam) *reinterpret_cast<DWORD*>(Message.WParam) = static_cast<DWORD>(FSelStart);
      if (Message.LParam) *reinterpret_cast<DWORD*>(Message.LParam) = static_cast<DWORD>(FSelStart + FSelLength);
      Message.Result = MAKELONG(FSelStart, FSelStart + FSelLength);
      return;
    }
    case EM_SETSEL: {
      int from = static_cast<int>(Message.WParam), to = static_cast<int>(Message.LParam);
      int len = GetTextLen();
      // A negative start deselects and puts the caret at the end. A negative end or an end past
      // the text means the end. Reversed ends are put in order: (5, 2) gives start 2 and length 3.
      if (from < 0) {
        FSelStart = len;
        FSelLength = 0;
      } else {
        if (to < 0 || to > len) to = len;
        if (from > len) from = len;
        FSelStart = std::min(from, to);
        FSelLength = std::abs(to - from);
      }
      Invalidate();
      return;
    }
    case EM_REPLACESEL:
      // A null text pointer counts as empty, which deletes the selection.
      replaceSelection(Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : "");
      return;
    case EM_LIMITTEXT:
      SetMaxLength(static_cast<int>(Message.WParam));
      return;
    case EM_SETREADONLY:
      FReadOnly = Message.WParam != 0;
      Message.Result = TRUE;
      return;
    case WM_GETDLGCODE:
      // Asking for characters and arrow keys keeps the dialog from using them for navigation. Tab
      // is not asked for, and WMChar ignores it anyway.
      Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
      return;
    case CM_ENTER:
      // Entered from the keyboard, the whole text is selected for retyping.
      if (!FControlState.Contains(csLButtonDown)) SelectAll();
      inherited::WndProc(Message);
      return;
    default:
      inherited::WndProc(Message);
  }
}

void TCustomEdit::WMChar(TWMKey& Message) {
  // A true answer from DoKeyPress means an OnKeyPress handler consumed the character.
  if (DoKeyPress(Message)) return;
  char ch = static_cast<char>(Message.CharCode);
  auto uch = static_cast<unsigned char>(ch);
  if (ch == '\b') {
    if (FReadOnly) {
      MessageBeep(0);
      return;
    }
    clampSelection();
    // With no selection, Backspace selects the character before the caret and deletes it. At the
    // start of the text it does nothing.
    if (FSelLength == 0) {
      if (FSelStart == 0) return;
      --FSelStart;
      FSelLength = 1;
    }
    replaceSelection("");
    return;
  }
  switch (uch) {
    // Control characters 1, 3, 22, 24 and 26 are the codes WM_CHAR gives for these Ctrl+letter
    // keys.
    case 1:  // Ctrl+A
      SelectAll();
      return;
    case 3:  // Ctrl+C
      CopyToClipboard();
      return;
    case 22:  // Ctrl+V
      PasteFromClipboard();
      return;
    case 24:  // Ctrl+X
      CutToClipboard();
      return;
    case 26:  // Ctrl+Z
      Undo();
      return;
    default:
      break;
  }
  if (uch < 32) return;  // Return, Escape, Tab and control keys are the dialog's
  clampSelection();
  // Text that would be replaced doesn't count toward the limit. With MaxLength 5 and five
  // characters, two of them selected, typing is allowed; with nothing selected it beeps. MaxLength
  // 0 means no limit.
  bool full = FMaxLength > 0 && GetTextLen() - FSelLength >= FMaxLength;
  if (FReadOnly || full) {
    MessageBeep(0);
    return;
  }
  replaceSelection(std::string(1, ch));
}

void TCustomEdit::WMKeyDown(TWMKey& Message) {
  if (DoKeyDown(Message)) return;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  int len = GetTextLen();
  clampSelection();
  int caret = caretPos();
  auto move = [&](int to) {
    to = std::clamp(to, 0, len);
    if (shift) {
      // The first shifted move fixes the anchor at the caret, and later moves stretch the
      // selection between the anchor and the target. From caret 3, Shift+Left selects start 2 with
      // length 1.
      if (FSelLength == 0) FAnchor = caret;
      FSelStart = std::min(FAnchor, to);
      FSelLength = std::abs(to - FAnchor);
    } else {
      FSelStart = to;
      FSelLength = 0;
      FAnchor = to;
    }
    Invalidate();
  };
  switch (Message.CharCode) {
    case VK_LEFT:
      // Without Shift, an existing selection collapses to its left edge on Left and its right edge
      // on Right, with no further step.
      move(FSelLength && !shift ? FSelStart : caret - 1);
      return;
    case VK_RIGHT:
      move(FSelLength && !shift ? FSelStart + FSelLength : caret + 1);
      return;
    case VK_HOME:
      move(0);
      return;
    case VK_END:
      move(len);
      return;
    case VK_INSERT:
      // Ctrl+Insert copies and Shift+Insert pastes; plain Insert does nothing.
      if (GetKeyState(VK_CONTROL) < 0)
        CopyToClipboard();
      else if (shift)
        PasteFromClipboard();
      return;
    case VK_DELETE:
      if (shift) {
        CutToClipboard();
        return;
      }
      if (FReadOnly) {
        MessageBeep(0);
        return;
      }
      // With no selection, Delete selects the character after the caret and deletes it. At the end
      // of the text it does nothing.
      if (FSelLength == 0 && FSelStart < len) FSelLength = 1;
      if (FSelLength) replaceSelection("");
      return;
    default:
      inherited::WMKeyDown(Message);
  }
}

void TCustomEdit::WMLButtonDown(TWMMouse& Message) {
  if (CanFocus() && !Focused()) SetFocus();
  // charAt maps the pointer's x position to a character index within the text.
  int pos = charAt(Message.XPos);
  // Shift+click extends the selection from its anchor; a plain press sets
  // the anchor, and the selection follows the pointer until release.
  if (!(Message.Keys & MK_SHIFT)) FAnchor = pos;
  FSelecting = true;
  selectTo(pos);
  inherited::WMLButtonDown(Message);
  // Capturing after the inherited handler keeps mouse moves arriving while the pointer is outside
  // the field and the button is held.
  SetMouseCapture(true);
}

void TCustomEdit::Paint() {
  HDC dc = Canvas()->Handle();
  TRect r = ClientRect();
  // BF_ADJUST shrinks r to the inside of the sunken edge, so the background fill stays inside the
  // border.
  if (!qv::classlib::DrawThemedFieldBorder(dc, r, Enabled())) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (Enabled() && !FReadOnly)
    fill(dc, r, FColor);
  else
    fillSys(dc, r, COLOR_BTNFACE);
  // scrollToCaret runs before any textX call, so the positions below use the current horizontal
  // scroll.
  scrollToCaret();
  std::string t = shownText();
  prepareText(dc, FFont, Enabled());
  TRect tr{r.left + 1, r.top, r.right - 1, r.bottom};
  // Clipping to the field's inner edge cuts off text scrolled past either side. RestoreDC undoes
  // the clip and the selected font and colours.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, tr.left, tr.top, tr.right, tr.bottom);
  // The text scrolled sideways: its start may lie left of the field.
  TRect line{textX(0), tr.top, std::max(tr.right, textX(static_cast<int>(t.size())) + 1), tr.bottom};
  DrawText(dc, t.c_str(), -1, &line, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  // The selection is drawn only while focused: the highlight box is filled, and the selected text
  // is drawn again over it in the highlight text colour. When focused with no selection, the caret
  // is a 1-pixel bar.
  if (FSelLength > 0 && Focused()) {
    std::string sel = t.substr(static_cast<std::size_t>(FSelStart), static_cast<std::size_t>(FSelLength));
    TRect hr{textX(FSelStart), tr.top + 1, textX(FSelStart + FSelLength), tr.bottom - 1};
    fillSys(dc, hr, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawText(dc, sel.c_str(), -1, &hr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  } else if (Focused()) {
    int x = textX(FSelStart);
    TRect caret{x, tr.top + 2, x + 1, tr.bottom - 2};
    fillSys(dc, caret, COLOR_WINDOWTEXT);
  }
  RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------------
TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FParentColor = false;
  FColor = clBtnFace;
  FBrush->SetColor(clBtnFace);
  SetTabStop(true);
}

void TButtonControl::paintCaption(TRect R, UINT Flags) {
  HDC dc = Canvas()->Handle();
  std::string text = Caption();
  if (!Enabled()) {
    // A disabled caption is drawn twice: first a highlight-coloured copy one pixel down and right,
    // then the grey text over it, which gives an embossed look.
    SelectObject(dc, FFont->Handle());
    SetBkMode(dc, TRANSPARENT);
    TRect shadow = R;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(dc, text.c_str(), -1, &shadow, Flags);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    prepareText(dc, FFont, true);
  }
  DrawText(dc, text.c_str(), -1, &R, Flags);
}

void TButtonControl::CMTextChanged(TMessage& Message) {
  inherited::CMTextChanged(Message);
  Invalidate();
}

void TButtonControl::CMEnabledChanged(TMessage& Message) {
  inherited::CMEnabledChanged(Message);
  Invalidate();
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  // csCaptureMouse keeps the release coming to the button when the pointer leaves it.
  FControlStyle = {csSetCaption, csDoubleClicks, csOpaque, csClickEvents, csCaptureMouse};
  FWidth = 75;
  FHeight = 25;
}

void TButton::SetDefault(bool Value) {
  if (Value == FDefault) return;
  FDefault = Value;
  Invalidate();
}

void TButton::Click() {
  // The form's modal result is set before the inherited Click runs OnClick. The installed setter
  // is preferred, then a published ModalResult property on the form. If neither exists, only the
  // click happens.
  if (FModalResult != 0) {
    TWinControl* form = topLevelParent(this);
    if (form) {
      if (auto& setter = modalResultSetter())
        setter(form, FModalResult);
      else if (IsPublishedProp(form, "ModalResult"))
        SetOrdProp(form, "ModalResult", FModalResult);
    }
  }
  inherited::Click();
}

void TButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDBLCLK:
      // The platform's push button takes the second press of a double
      // click as a press of its own: two quick clicks are two clicks.
      Message.Msg = WM_LBUTTONDOWN;
      break;
    case BM_CLICK:
      Click();
      return;
    case CM_DIALOGKEY:
      // Return reaches the active button (the focused one, else the
      // default one), Escape the cancel button.
      if (((Message.WParam == VK_RETURN && isActive()) || (Message.WParam == VK_ESCAPE && FCancel)) &&
          KeyDataToShiftState(static_cast<LONG>(Message.LParam)).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      // A matching accelerator clicks the button directly, without moving the focus to it.
      if (qv::classlib::isAccel(static_cast<WORD>(Message.WParam), Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    case CM_FOCUSCHANGED:
      // The default button's frame goes to a focused button and comes back.
      if (FDefault) Invalidate();
      break;
    case WM_GETDLGCODE:
      // The dialog code tells the dialog manager whether this is the default push button.
      Message.Result = FDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
      return;
    default:
      break;
  }
  inherited::WndProc(Message);
}

// When the focus is on any button in the same top-level window, only that button is active.
// Otherwise the default button is active. A form with a default OK and a focused Cancel therefore
// frames Cancel, not OK.
bool TButton::isActive() const {
  HWND focus = GetFocus();
  TWinControl* focused = focus ? FindControl(focus) : nullptr;
  if (dynamic_cast<TButton*>(focused) && topLevelParent(focused) == topLevelParent(const_cast<TButton*>(this)))
    return focused == this;
  return FDefault;
}

void TButton::WMKeyDown(TWMKey& Message) {
  if (DoKeyDown(Message)) return;
  // Space and Return click on key down. Other keys are not passed to the inherited handler.
  if (Message.CharCode == VK_SPACE || Message.CharCode == VK_RETURN) Click();
}

void TButton::WMLButtonDown(TWMMouse& Message) {
  if (CanFocus() && !Focused()) SetFocus();
  // FPressed drives the sunken face in Paint. Every button release clears it, even one outside the
  // button.
  FPressed = true;
  Invalidate();
  inherited::WMLButtonDown(Message);
}

void TButton::WMLButtonUp(TWMMouse& Message) {
  FPressed = false;
  Invalidate();
  inherited::WMLButtonUp(Message);
}

void TButton::Paint() {
  HDC dc = Canvas()->Handle();
  TRect r = ClientRect();
  bool framed = isActive();
  // The themed face has no black frame.
  if (!qv::classlib::DrawThemedPushButton(dc, r, FPressed, framed, Enabled(), false)) {
    // The fallback face draws a 1-pixel window-frame border, then draws the push button one pixel
    // inside it.
    if (framed) {
      HBRUSH b = GetSysColorBrush(COLOR_WINDOWFRAME);
      FrameRect(dc, &r, b);
      InflateRect(&r, -1, -1);
    }
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (FPressed ? DFCS_PUSHED : 0u));
  }
  TRect tr = r;
  // The caption moves one pixel down and right with the sunken face.
  if (FPressed) OffsetRect(&tr, 1, 1);
  paintCaption(tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Focused()) {
    TRect fr = r;
    // The focus rectangle sits 3 pixels inside the face, or inside the frame when one was drawn.
    InflateRect(&fr, -3, -3);
    DrawFocusRect(dc, &fr);
  }
}

// ---------------------------------------------------------------------------
TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  FWidth = 97;
  FHeight = 17;
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (Value == FState) return;
  FState = Value;
  Invalidate();
  // Click also fires for changes made in code, except while loading, so BM_SETCHECK raises OnClick
  // too.
  if (!ComponentState().Contains(csLoading)) Click();
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

// The cycle is unchecked, checked, then grayed when AllowGrayed is set, then unchecked again.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked:
      SetState(cbChecked);
      break;
    case cbChecked:
      SetState(FAllowGrayed ? cbGrayed : cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbUnchecked);
      break;
  }
}

void TCustomCheckBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case BM_GETCHECK:
      Message.Result = FState == cbChecked ? BST_CHECKED : FState == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
      return;
    case BM_SETCHECK:
      // Any value other than BST_CHECKED or BST_INDETERMINATE unchecks the box.
      SetState(Message.WParam == BST_CHECKED         ? cbChecked
               : Message.WParam == BST_INDETERMINATE ? cbGrayed
                                                     : cbUnchecked);
      return;
    case BM_CLICK:
      Toggle();
      return;
    case CM_DIALOGCHAR:
      if (qv::classlib::isAccel(static_cast<WORD>(Message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        // The box toggles only if the focus actually arrived, for example not when an OnEnter
        // handler moves it elsewhere.
        if (Focused()) Toggle();
        Message.Result = 1;
        return;
      }
      inherited::WndProc(Message);
      return;
    default:
      inherited::WndProc(Message);
  }
}

void TCustomCheckBox::WMChar(TWMKey& Message) {
  if (DoKeyPress(Message)) return;
  // Only Space toggles; other characters stop here.
  if (Message.CharCode == ' ') Toggle();
}

void TCustomCheckBox::WMLButtonUp(TWMMouse& Message) {
  bool wasCaptured = MouseCapture();
  inherited::WMLButtonUp(Message);
  TRect r = ClientRect();
  (void)wasCaptured;
  // A release outside the box does nothing, so dragging off the box before letting go cancels the
  // toggle.
  if (PtInRect(&r, Message.Pos())) {
    if (CanFocus() && !Focused()) SetFocus();
    Toggle();
  }
}

void TCustomCheckBox::Paint() {
  HDC dc = Canvas()->Handle();
  fill(dc, ClientRect(), FColor);
  UINT state = DFCS_BUTTONCHECK;
  if (FState == cbChecked) state |= DFCS_CHECKED;
  // The grayed look replaces the check style with a three-state checked mark.
  if (FState == cbGrayed) state = DFCS_BUTTON3STATE | DFCS_CHECKED;
  paintMarkAndCaption(this, dc, state, FAlignment, Caption(), FFont, Enabled());
}

// ---------------------------------------------------------------------------
TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks};
  // Only the checked button of a group is a tab stop: Tab enters the group
  // there (SetChecked keeps it so).
  SetTabStop(false);
  FWidth = 113;
  FHeight = 17;
}

void TRadioButton::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  SetTabStop(Value);
  Invalidate();
  // Unchecked siblings return at this point, before their own Click, so only the button being
  // checked reports the change.
  if (!Value) return;
  // Every radio button with the same parent forms one group. The parent's control list is walked
  // as a copy.
  if (FParent)
    for (TWinControl* sibling : std::vector<TWinControl*>(FParent->WinControls()))
      if (auto* radio = dynamic_cast<TRadioButton*>(sibling); radio && radio != this) radio->SetChecked(false);
  if (!ComponentState().Contains(csLoading)) Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TRadioButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case BM_GETCHECK:
      Message.Result = FChecked ? BST_CHECKED : BST_UNCHECKED;
      return;
    case BM_SETCHECK:
      // Any value other than BST_CHECKED unchecks the button.
      SetChecked(Message.WParam == BST_CHECKED);
      return;
    case BM_CLICK:
      SetChecked(true);
      return;
    case CM_DIALOGCHAR:
      if (qv::classlib::isAccel(static_cast<WORD>(Message.WParam), Caption()) && CanFocus()) {
        // A matching accelerator only moves the focus. The WM_SETFOCUS handling below then checks
        // the button.
        SetFocus();
        Message.Result = 1;
        return;
      }
      inherited::WndProc(Message);
      return;
    case WM_SETFOCUS:
      // The platform's radio button checks itself when the keyboard brings
      // the focus (Tab into its group, an arrow key, its accelerator).
      inherited::WndProc(Message);
      // A mouse press doesn't check the button here; the release checks it when it lands inside
      // the button. An already checked button is left alone.
      if (!FChecked && !FControlState.Contains(csLButtonDown) && !MouseCapture()) SetChecked(true);
      return;
    default:
      inherited::WndProc(Message);
  }
}

void TRadioButton::WMChar(TWMKey& Message) {
  if (DoKeyPress(Message)) return;
  if (Message.CharCode == ' ') SetChecked(true);
}

void TRadioButton::WMLButtonUp(TWMMouse& Message) {
  inherited::WMLButtonUp(Message);
  TRect r = ClientRect();
  // A release outside the button does nothing, so the check can be cancelled by dragging off the
  // button.
  if (PtInRect(&r, Message.Pos())) {
    if (CanFocus() && !Focused()) SetFocus();
    SetChecked(true);
  }
}

void TRadioButton::Paint() {
  HDC dc = Canvas()->Handle();
  fill(dc, ClientRect(), FColor);
  paintMarkAndCaption(this, dc, DFCS_BUTTONRADIO | (FChecked ? DFCS_CHECKED : 0u), FAlignment, Caption(), FFont,
                      Enabled());
}

// ---------------------------------------------------------------------------
TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  // csAcceptsControls lets the group box parent other controls; AdjustClientRect places them.
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
  FWidth = 185;
  FHeight = 105;
  FParentColor = false;
  FColor = clBtnFace;
  FBrush->SetColor(clBtnFace);
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  inherited::AdjustClientRect(Rect);
  // The child area starts below a caption line and is inset 1 pixel all round. With text 13 high
  // and an inherited top of 0, the top becomes 14 and the left 1.
  int h = qv::classlib::measureText(FFont, "0").cy;
  Rect.top += h;
  InflateRect(&Rect, -1, -1);
}

void TCustomGroupBox::CMTextChanged(TMessage& Message) {
  inherited::CMTextChanged(Message);
  Invalidate();
}

void TCustomGroupBox::Paint() {
  HDC dc = Canvas()->Handle();
  TRect client = ClientRect();
  fill(dc, client, FColor);
  int h = qv::classlib::measureText(FFont, "0").cy;
  // Starting the frame at half the text height makes the caption line cross its top edge: 6 for
  // text 13 high.
  TRect frame{0, h / 2, client.right, client.bottom};
  if (!qv::classlib::DrawThemedGroupFrame(dc, frame, Enabled())) DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::string text = Caption();
  if (text.empty()) return;
  SIZE s = qv::classlib::measureText(FFont, text);
  // The caption box starts 8 pixels in and is two pixels wider than the text. It is filled with
  // the background to break the frame line behind the caption.
  TRect tr{8, 0, 8 + s.cx + 2, h};
  fill(dc, tr, FColor);
  prepareText(dc, FFont, Enabled());
  tr.left += 1;
  DrawText(dc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

// ---------------------------------------------------------------------------
namespace {
// Registered on the first drop and reused for every combo box after that.
constexpr const char* kDropClass = "QvComboDropList";
// Width of the drop button at the box's right edge.
constexpr int kComboButton = 17;
}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(new TStringList()) {
  FControlStyle = {csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight};
  FWidth = 145;
  FHeight = 21;
  SetTabStop(true);
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
  // Any change to the items checks the item index and repaints.
  FItems->OnChange = [this](TObject* Sender) { itemsChanged(Sender); };
}

TCustomComboBox::~TCustomComboBox() {
  // A list still open when the box is destroyed is destroyed with it.
  if (FDropWindow && IsWindow(FDropWindow)) DestroyWindow(FDropWindow);
  FDropWindow = nullptr;
  // Unhooked before the delete so that clearing the list can't call back into a box being
  // destroyed.
  FItems->OnChange = nullptr;
  delete FItems;
}

void TCustomComboBox::itemsChanged(TObject* Sender) {
  (void)Sender;
  // An index past the shortened list drops to -1. An index still in range is kept even if its item
  // changed.
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  Invalidate();
}

void TCustomComboBox::Loaded() {
  inherited::Loaded();
  // SetItemIndex saves the value while loading and applies it only once loading ends, with the
  // items in place.
  if (FPendingIndex >= 0) SetItemIndex(FPendingIndex);
  FPendingIndex = -1;
}

void TCustomComboBox::SetItemIndex(int Value) {
  if (ComponentState().Contains(csLoading)) {
    FPendingIndex = Value;
    return;
  }
  // Any value out of range, including below -1, means no item.
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  // The edit part shows the item; no change event, as for CB_SETCURSEL.
  std::string text = Value >= 0 ? FItems->Strings(Value) : std::string();
  // A drop-down list has no text of its own because GetText reads the chosen item. Only the
  // editable styles copy the item's text.
  if (FStyle != csDropDownList && text != GetText()) {
    FText = text;
    if (HandleAllocated()) SetWindowText(FHandle, text.c_str());
  }
  Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  // Switching to a drop-down list discards any typed text.
  if (FStyle == csDropDownList) FText.clear();
  Invalidate();
}

std::string TCustomComboBox::GetText() const {
  if (FStyle == csDropDownList)
    return FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->Strings(FItemIndex) : std::string();
  return inherited::GetText();
}

bool TCustomComboBox::Sorted() const { return FItems->Sorted(); }
void TCustomComboBox::SetSorted(bool Value) { FItems->SetSorted(Value); }

// The height of "Wg" in the font plus 3 pixels: text 13 high gives rows 16 high.
int TCustomComboBox::ItemHeight() const { return qv::classlib::measureText(FFont, "Wg").cy + 3; }

void TCustomComboBox::Clear() {
  FItems->Clear();
  FItemIndex = -1;
  SetText("");
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  // OnSelect is preferred; without it, a choice falls back to OnChange.
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TCustomComboBox::choose(int Index) {
  if (Index < 0 || Index >= FItems->Count()) return;
  SetItemIndex(Index);
  // The class library reports a choice as OnChange and OnSelect.
  if (OnSelect) Change();
  Select();
}

// Answers false here, so the callers below go on to choose the row themselves.
bool TCustomComboBox::chooseFromList(int) { return false; }

void TCustomComboBox::DestroyWnd() {
  SetDroppedDown(false);
  // The typed text is copied into FText before the window goes, so it survives the window being
  // recreated.
  if (FStyle != csDropDownList) FText = GetText();
  inherited::DestroyWnd();
}

LRESULT TCustomComboBox::dropWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The pointer is stored just after CreateWindowEx. Any message that arrives before that gets
  // default handling.
  auto* self = reinterpret_cast<TCustomComboBox*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      self->paintDropList(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Coordinates are in the list's client area. Under capture, presses outside the list arrive
      // too, with coordinates that may be negative.
      return self->dropMouse(msg, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam);
    case WM_MOUSEWHEEL:
      self->wheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the mouse to another window (a menu, a message box) closes it.
      if (reinterpret_cast<HWND>(lParam) != hwnd) self->SetDroppedDown(false);
      return 0;
    case WM_MOUSEACTIVATE:
      // Clicking the list doesn't activate it, so the form stays active and the box keeps the
      // focus.
      return MA_NOACTIVATE;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT TCustomComboBox::dropMouse(UINT msg, POINT pt, WPARAM wParam) {
  (void)wParam;
  RECT client{};
  GetClientRect(FDropWindow, &client);
  const bool inside = PtInRect(&client, pt) != FALSE;
  const int row = FDropRows.rowAt(pt);
  // rowAt can answer past the last item, so a row counts only if it is a real item.
  const bool onRow = row >= 0 && row < FItems->Count();
  switch (msg) {
    case WM_MOUSEMOVE:
      if (FDropRows.dragging()) {
        if (FDropRows.drag(pt)) InvalidateRect(FDropWindow, nullptr, FALSE);
      } else if (onRow && row != FDropHot) {
        FDropHot = row;
        InvalidateRect(FDropWindow, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The list holds the mouse: a press anywhere outside it closes it.
      if (!inside) {
        SetDroppedDown(false);
      } else if (FDropRows.press(pt)) {
        InvalidateRect(FDropWindow, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      // The release that ends a press on the bar, or one beside the rows
      // (the end of the click that opened the list), leaves it open.
      if (FDropRows.pressing()) {
        FDropRows.release();
        InvalidateRect(FDropWindow, nullptr, FALSE);
      } else if (onRow) {
        SetDroppedDown(false);
        if (!chooseFromList(row)) choose(row);
      }
      return 0;
    default:
      // Right and middle presses outside the list close it; inside it they do nothing.
      if (!inside) SetDroppedDown(false);
      return 0;
  }
}

void TCustomComboBox::paintDropList(HDC DC) {
  RECT client{};
  GetClientRect(FDropWindow, &client);
  fill(DC, client, FColor);
  for (int i = FDropRows.top(); i < FItems->Count(); ++i) {
    RECT r = FDropRows.rowRect(i);
    // Rows are drawn from the top row until one starts below the rows' area. The hot row is drawn
    // selected.
    if (r.top >= FDropRows.rowsRect().bottom) break;
    DrawItem(DC, i, TRect{r.left, r.top, r.right, r.bottom}, i == FDropHot);
  }
  FDropRows.paintBar(DC);
  // A 1-pixel frame fills the border left by the layout's inset rectangle.
  FrameRect(DC, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
}

void TCustomComboBox::moveTo(int Index) {
  int n = FItems->Count();
  // With no items there is nothing to move to.
  if (n == 0) return;
  Index = std::clamp(Index, 0, n - 1);
  if (DroppedDown()) {
    FDropHot = Index;
    FDropRows.ensureVisible(Index);
    InvalidateRect(FDropWindow, nullptr, FALSE);
  }
  // The platform's list changes the choice as the highlight moves.
  if (Index != FItemIndex) choose(Index);
}

void TCustomComboBox::wheel(int Delta) {
  if (DroppedDown()) {
    // While the list is open, the wheel only scrolls the rows; the choice stays the same.
    if (FDropRows.wheel(Delta)) InvalidateRect(FDropWindow, nullptr, FALSE);
    return;
  }
  // Closed, each notch chooses the next or the previous item.
  FWheelRest += Delta;
  int notches = FWheelRest / WHEEL_DELTA;
  FWheelRest -= notches * WHEEL_DELTA;
  // Positive deltas move to earlier items. With no choice, counting starts from 0: one notch
  // toward the user (delta −120) gives moveTo(1).
  if (notches != 0) moveTo((FItemIndex < 0 ? 0 : FItemIndex) - notches);
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  if (Value == DroppedDown()) return;
  if (!Value) {
    // The handle is taken out of FDropWindow before ReleaseCapture, whose WM_CAPTURECHANGED comes
    // back to this method through dropWndProc.
    HWND h = FDropWindow;
    FDropWindow = nullptr;
    if (h && GetCapture() == h) ReleaseCapture();
    if (h && IsWindow(h)) DestroyWindow(h);
    Invalidate();
    if (OnCloseUp) OnCloseUp(this);
    return;
  }
  // OnDropDown runs before the list is sized, so a handler that fills Items changes the rows
  // shown.
  if (OnDropDown) OnDropDown(this);
  WNDCLASSA wc{};
  if (!GetClassInfo(nullptr, kDropClass, &wc)) {
    wc = WNDCLASSA{};
    wc.lpfnWndProc = &TCustomComboBox::dropWndProc;
    wc.lpszClassName = kDropClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
  }
  // Shows up to DropDownCount rows, and at least one so an empty list shows a blank row. Eight
  // rows 16 high give a window 130 high, with 2 pixels for the frame.
  int rows = std::max(1, std::min(FDropDownCount, FItems->Count()));
  int height = rows * ItemHeight() + 2;
  TPoint origin = ClientToScreen(TPoint{0, FHeight});
  // A list that would leave the screen opens above the box.
  if (origin.y + height > GetSystemMetrics(SM_CYSCREEN)) origin.y = ClientToScreen(TPoint{0, 0}).y - height;
  FDropHot = FItemIndex;
  FDropIndex = FItemIndex;
  // A fresh scroller drops the scroll position of the last opening. Its rows sit inside the
  // 1-pixel frame. ensureVisible leaves the top at 0 when nothing is chosen.
  FDropRows = qv::classlib::RowScroller();
  FDropRows.layout(RECT{1, 1, FWidth - 1, height - 1}, ItemHeight(), FItems->Count());
  FDropRows.ensureVisible(FItemIndex);
  // A topmost tool window without activation, owned by the box's window when it has one.
  FDropWindow = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kDropClass, "", WS_POPUP, origin.x, origin.y, FWidth,
                               height, HandleAllocated() ? FHandle : nullptr, nullptr, nullptr, nullptr);
  // If the window can't be created, the box stays closed.
  if (!FDropWindow) return;
  SetWindowLongPtr(FDropWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ShowWindow(FDropWindow, SW_SHOWNOACTIVATE);
  // Holding the capture gives the list every mouse message, which is how a press outside closes
  // it.
  SetCapture(FDropWindow);
  Invalidate();
}

void TCustomComboBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CB_GETCOUNT:
      Message.Result = FItems->Count();
      return;
    case CB_GETCURSEL:
      Message.Result = FItemIndex;
      return;
    case CB_SETCURSEL:
      SetItemIndex(static_cast<int>(Message.WParam));
      // Answers the index actually set, which is -1 after an out-of-range request.
      Message.Result = FItemIndex;
      return;
    case CB_SHOWDROPDOWN:
      SetDroppedDown(Message.WParam != 0);
      Message.Result = TRUE;
      return;
    case CB_GETDROPPEDSTATE:
      Message.Result = DroppedDown();
      return;
    case WM_KILLFOCUS:
      // Losing focus closes the list, and then the message goes on to the inherited handler.
      SetDroppedDown(false);
      break;
    case WM_MOUSEWHEEL:
      wheel(GET_WHEEL_DELTA_WPARAM(Message.WParam));
      Message.Result = 0;
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case CM_WANTSPECIALKEY:
      // An open list takes Return and Escape for itself.
      Message.Result = DroppedDown() && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) ? 1 : 0;
      return;
    default:
      break;
  }
  inherited::WndProc(Message);
}

void TCustomComboBox::WMKeyDown(TWMKey& Message) {
  if (DoKeyDown(Message)) return;
  // Bit 29 of the key data is set when Alt is held with the key.
  const bool alt = (Message.KeyData & (1 << 29)) != 0;
  // A page step keeps one row of the last page in view, as the platform's list.
  const int page = std::max(1, (DroppedDown() ? FDropRows.pageRows() : FDropDownCount) - 1);
  // Open, keys move from the highlighted row; closed, from the chosen item.
  const int at = DroppedDown() ? FDropHot : FItemIndex;
  switch (Message.CharCode) {
    case VK_DOWN:
    case VK_UP:
      if (alt) {
        SetDroppedDown(!DroppedDown());
        return;
      }
      // Alt+Up and Alt+Down open or close the list. Plain Up and Down join Left and Right below.
      [[fallthrough]];
    case VK_RIGHT:
    case VK_LEFT:
      if (alt) break;
      // With nothing chosen, both directions land on the first item.
      moveTo(Message.CharCode == VK_DOWN || Message.CharCode == VK_RIGHT ? at + 1 : (at < 0 ? 0 : at - 1));
      return;
    case VK_HOME:
      moveTo(0);
      return;
    case VK_END:
      moveTo(FItems->Count() - 1);
      return;
    case VK_NEXT:
      moveTo(at + page);
      return;
    case VK_PRIOR:
      moveTo(at - page);
      return;
    case VK_F4:
      if (alt) break;  // Alt+F4 closes the window
      SetDroppedDown(!DroppedDown());
      return;
    case VK_ESCAPE:
      SetDroppedDown(false);
      return;
    case VK_RETURN:
      if (DroppedDown()) {
        int hot = FDropHot;
        SetDroppedDown(false);
        // The list closes first, then the highlighted row is chosen if chooseFromList declines it
        // and it differs from the current choice.
        if (hot >= 0 && !chooseFromList(hot) && hot != FItemIndex) choose(hot);
      } else if (FItemIndex >= 0) {
        // Return on a closed box with a choice records it as the dropped index and offers it to
        // chooseFromList.
        FDropIndex = FItemIndex;
        chooseFromList(FItemIndex);
      }
      return;
    default:
      break;
  }
  inherited::WMKeyDown(Message);
}

void TCustomComboBox::WMChar(TWMKey& Message) {
  if (DoKeyPress(Message)) return;
  char ch = static_cast<char>(Message.CharCode);
  // Control characters other than Backspace are ignored.
  if (static_cast<unsigned char>(ch) < 32 && ch != '\b') return;
  if (FStyle == csDropDownList) {
    // A letter chooses the next item that starts with it.
    int n = FItems->Count();
    for (int k = 1; k <= n; ++k) {
      // The search starts after the current item and wraps around. With Apple, Avocado and Banana
      // and Apple chosen, 'a' picks Avocado, and pressing it again picks Apple. With nothing
      // chosen, the first item is tried first.
      int i = (FItemIndex + k + n) % n;
      const std::string s = FItems->Strings(i);
      if (!s.empty() && std::toupper(static_cast<unsigned char>(s[0])) == std::toupper(static_cast<unsigned char>(ch))) {
        choose(i);
        return;
      }
    }
    return;
  }
  // Editable styles have no caret: typing appends and Backspace removes the last character.
  std::string t = GetText();
  if (ch == '\b') {
    if (t.empty()) return;
    t.pop_back();
  } else {
    t += ch;
  }
  // The choice follows only an exact item match, else -1. This path raises OnChange but never
  // OnSelect.
  FItemIndex = FItems->IndexOf(t);
  FText = t;
  if (HandleAllocated()) SetWindowText(FHandle, t.c_str());
  Invalidate();
  Change();
}

void TCustomComboBox::WMLButtonDown(TWMMouse& Message) {
  if (CanFocus() && !Focused()) SetFocus();
  // The drop button counts from 2 pixels before its edge: in a box 145 wide, x at or past 126.
  bool onButton = Message.XPos >= FWidth - kComboButton - 2;
  inherited::WMLButtonDown(Message);
  // After the press's own capture: the open list takes the mouse.
  if (FStyle == csDropDownList || onButton) {
    if (MouseCapture()) SetMouseCapture(false);
    SetDroppedDown(!DroppedDown());
  }
}

void TCustomComboBox::DrawItem(HDC DC, int Index, TRect R, bool Selected) {
  // Only a selected row gets a background; other rows show what was painted beneath.
  if (Selected) fillSys(DC, R, COLOR_HIGHLIGHT);
  SelectObject(DC, FFont->Handle());
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, Selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ColorToRGB(FFont->Color()));
  // Index -1 draws an empty field.
  std::string s = Index >= 0 && Index < FItems->Count() ? FItems->Strings(Index) : std::string();
  R.left += 2;
  DrawText(DC, s.c_str(), -1, &R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

void TCustomComboBox::Paint() {
  HDC dc = Canvas()->Handle();
  TRect r = ClientRect();
  if (!qv::classlib::DrawThemedFieldBorder(dc, r, Enabled())) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (Enabled())
    fill(dc, r, FColor);
  else
    fillSys(dc, r, COLOR_BTNFACE);
  TRect button{r.right - kComboButton, r.top, r.right, r.bottom};
  // Pushed while open; inactive when disabled.
  const UINT buttonState = DFCS_SCROLLCOMBOBOX | (DroppedDown() ? DFCS_PUSHED : 0u) | (Enabled() ? 0u : DFCS_INACTIVE);
  if (!qv::classlib::DrawThemedFrameControl(dc, button, DFC_SCROLL, buttonState))
    DrawFrameControl(dc, &button, DFC_SCROLL, buttonState & ~DFCS_INACTIVE);
  TRect field{r.left + 1, r.top + 1, button.left - 1, r.bottom - 1};
  if (FStyle == csDropDownList) {
    // The chosen item looks selected while the box has focus and the list is closed.
    DrawItem(dc, FItemIndex, field, Focused() && !DroppedDown());
  } else {
    prepareText(dc, FFont, Enabled());
    std::string t = GetText();
    field.left += 1;
    DrawText(dc, t.c_str(), -1, &field, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  }
}

// ---------------------------------------------------------------------------
TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(new TStringList()) {
  FControlStyle = {csSetCaption, csDoubleClicks, csOpaque};
  FWidth = 121;
  FHeight = 97;
  SetTabStop(true);
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
  FItems->OnChange = [this](TObject*) { itemsChanged(); };
}

TCustomListBox::~TCustomListBox() {
  FItems->OnChange = nullptr;
  delete FItems;
}

void TCustomListBox::itemsChanged() {
  int n = FItems->Count();
  // The selection flags track the item count. New items start unselected, and flags of removed
  // items are dropped from the end.
  FSelection.resize(static_cast<std::size_t>(n), false);
  if (FItemIndex >= n) FItemIndex = -1;
  Invalidate();
}

void TCustomListBox::SetItemIndex(int Value) {
  if (Value < -1 || Value >= Count()) Value = -1;
  FItemIndex = Value;
  // A single-select list keeps exactly one selected flag, at the item index. A multi-select list
  // leaves its flags alone.
  if (!FMultiSelect) {
    std::fill(FSelection.begin(), FSelection.end(), false);
    if (Value >= 0) FSelection[static_cast<std::size_t>(Value)] = true;
  }
  // Scroll the item into view.
  if (Value >= 0) rows().ensureVisible(Value);
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool Value) {
  if (Value == FMultiSelect) return;
  FMultiSelect = Value;
  std::fill(FSelection.begin(), FSelection.end(), false);
  // Switching to single-select keeps only the item index selected.
  if (!Value && FItemIndex >= 0) FSelection[static_cast<std::size_t>(FItemIndex)] = true;
  Invalidate();
}

bool TCustomListBox::Selected(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (%d)", {Index});
  return FSelection[static_cast<std::size_t>(Index)];
}

void TCustomListBox::SetSelected(int Index, bool Value) {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (%d)", {Index});
  if (!FMultiSelect) {
    // Selecting sets the item index. Deselecting the current item clears it, and deselecting any
    // other item changes nothing.
    SetItemIndex(Value ? Index : (FItemIndex == Index ? -1 : FItemIndex));
    return;
  }
  FSelection[static_cast<std::size_t>(Index)] = Value;
  Invalidate();
}

int TCustomListBox::SelCount() const {
  // A single-select list answers -1 rather than a count.
  if (!FMultiSelect) return -1;
  return static_cast<int>(std::count(FSelection.begin(), FSelection.end(), true));
}

void TCustomListBox::SetTopIndex(int Value) {
  if (rows().setTop(Value)) Invalidate();
}

int TCustomListBox::ItemHeight() const { return FItemHeight > 0 ? FItemHeight : 16; }

qv::classlib::RowScroller& TCustomListBox::rows() const {
  // Laid out again on every call, from the client less the edge metrics, so size, font and count
  // changes apply at once. The top row carries over and is re-clamped.
  TRect client = const_cast<TCustomListBox*>(this)->ClientRect();
  InflateRect(&client, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  FRows.layout(client, ItemHeight(), Count());
  return FRows;
}

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
  int i = rows().rowAt(Pos);
  if (i >= 0 && i < Count()) return i;
  // With Existing false, a point below the items or outside the rows answers Count, one past the
  // last item.
  return Existing ? -1 : Count();
}

TRect TCustomListBox::ItemRect(int Index) const {
  RECT r = rows().rowRect(Index);
  return {r.left, r.top, r.right, r.bottom};
}

void TCustomListBox::Clear() {
  FItems->Clear();
  FItemIndex = -1;
}

void TCustomListBox::userSelect(int Index, TShiftState Shift) {
  if (Index < 0 || Index >= Count()) return;
  if (FMultiSelect) {
    // Extended selection without Ctrl replaces the selection. Plain multi-select, or Ctrl, toggles
    // the item.
    if (FExtendedSelect && !Shift.Contains(ssCtrl)) {
      std::fill(FSelection.begin(), FSelection.end(), false);
      FSelection[static_cast<std::size_t>(Index)] = true;
    } else {
      FSelection[static_cast<std::size_t>(Index)] = !FSelection[static_cast<std::size_t>(Index)];
    }
    FItemIndex = Index;
    Invalidate();
  } else {
    SetItemIndex(Index);
  }
  // Click fires for every user selection, including a repeat of the current item.
  Click();
}

void TCustomListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case LB_GETCOUNT:
      Message.Result = Count();
      return;
    case LB_GETCURSEL:
      Message.Result = FItemIndex;
      return;
    case LB_SETCURSEL:
      SetItemIndex(static_cast<int>(Message.WParam));
      Message.Result = FItemIndex;
      return;
    case LB_GETTOPINDEX:
      Message.Result = TopIndex();
      return;
    case WM_MOUSEWHEEL:
      // Scrolls the rows only; the selection stays the same.
      if (rows().wheel(GET_WHEEL_DELTA_WPARAM(Message.WParam))) Invalidate();
      Message.Result = 0;
      return;
    case LB_SETTOPINDEX:
      SetTopIndex(static_cast<int>(Message.WParam));
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    default:
      inherited::WndProc(Message);
  }
}

void TCustomListBox::WMLButtonDown(TWMMouse& Message) {
  if (CanFocus() && !Focused()) SetFocus();
  // The list holds the mouse while the button is down: the bar's thumb
  // drags, and the selection follows the pointer over the rows, unless the
  // press starts a drag (OnMouseDown), which takes the mouse for itself.
  SetMouseCapture(true);
  // A press on the bar is handled by the scroller. Any other press selects the item under the
  // pointer.
  if (rows().press(Message.Pos())) {
    Invalidate();
  } else {
    int i = ItemAtPos(Message.Pos(), true);
    if (i >= 0) userSelect(i, KeysToShiftState(static_cast<WORD>(Message.Keys)));
    // Only a single-select list lets the selection follow the pointer while the button is held.
    FSelecting = !FMultiSelect;
  }
  inherited::WMLButtonDown(Message);
  // An OnMouseDown that started a drag has taken the capture, so selecting and the bar press end
  // here.
  if (!MouseCapture()) {
    FSelecting = false;
    rows().release();
  }
}

void TCustomListBox::WMMouseMove(TWMMouse& Message) {
  inherited::WMMouseMove(Message);
  if (rows().dragging()) {
    if (rows().drag(Message.Pos())) Invalidate();
    return;
  }
  if (!FSelecting || Count() == 0) return;
  // Above or below the rows the list scrolls a row toward the pointer.
  RECT area = rows().rowsRect();
  int i;
  if (Message.YPos < area.top)
    i = std::max(0, rows().top() - 1);
  else if (Message.YPos >= area.bottom)
    i = std::min(Count() - 1, rows().top() + rows().pageRows());
  else
    i = std::min(Count() - 1, rows().top() + (Message.YPos - area.top) / ItemHeight());
  if (i != FItemIndex) userSelect(i, {});
}

void TCustomListBox::WMLButtonUp(TWMMouse& Message) {
  FSelecting = false;
  if (rows().pressing()) {
    rows().release();
    Invalidate();
  }
  SetMouseCapture(false);
  inherited::WMLButtonUp(Message);
}

void TCustomListBox::WMKeyDown(TWMKey& Message) {
  if (DoKeyDown(Message)) return;
  int n = Count();
  if (n == 0) return;
  // A page step keeps one row of the last page in view: a page of 6 steps 5.
  int visible = std::max(1, rows().pageRows() - 1);
  int to = FItemIndex;
  switch (Message.CharCode) {
    case VK_DOWN:
      to = FItemIndex + 1;
      break;
    case VK_UP:
      to = FItemIndex - 1;
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = n - 1;
      break;
    case VK_NEXT:
      to = FItemIndex + visible;
      break;
    case VK_PRIOR:
      to = FItemIndex - visible;
      break;
    default:
      inherited::WMKeyDown(Message);
      return;
  }
  to = std::clamp(to, 0, n - 1);
  if (to != FItemIndex) {
    userSelect(to, {});
    // After userSelect, SetItemIndex scrolls the new item into view. In a multi-select list,
    // userSelect has already toggled or replaced that item's flag.
    SetItemIndex(FMultiSelect ? FItemIndex : to);
  }
}

void TCustomListBox::DrawItem(HDC DC, int Index, TRect R) {
  // Indexes FSelection without a check; callers pass only existing items.
  bool sel = FSelection[static_cast<std::size_t>(Index)];
  if (sel) fillSys(DC, R, COLOR_HIGHLIGHT);
  SelectObject(DC, FFont->Handle());
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : Enabled() ? ColorToRGB(FFont->Color())
                                                                    : GetSysColor(COLOR_GRAYTEXT));
  std::string s = FItems->Strings(Index);
  R.left += 2;
  DrawText(DC, s.c_str(), -1, &R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

void TCustomListBox::Paint() {
  HDC dc = Canvas()->Handle();
  TRect r = ClientRect();
  if (!qv::classlib::DrawThemedFieldBorder(dc, r, Enabled())) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  fill(dc, r, FColor);
  qv::classlib::RowScroller& list = rows();
  RECT area = list.rowsRect();
  int saved = SaveDC(dc);
  // Clipping to the rows' area stops a partly visible last row from drawing over the border or the
  // bar.
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  for (int i = list.top(); i < Count(); ++i) {
    TRect ir = ItemRect(i);
    if (ir.top >= area.bottom) break;
    DrawItem(dc, i, ir);
    if (i == FItemIndex && Focused()) DrawFocusRect(dc, &ir);
  }
  RestoreDC(dc, saved);
  // The bar is painted after RestoreDC, because it lies outside the rows' clip.
  list.paintBar(dc);
}
