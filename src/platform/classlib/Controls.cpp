/*
 * Implements the control hierarchy on top of Win32 windows. TControl carries bounds, anchors,
 * text, colours, fonts, hints, actions and mouse handling, and is drawn on its parent's window.
 * TWinControl adds a lazily created window, lists of child controls, alignment, painting and
 * keyboard handling; TGraphicControl and TCustomControl paint through a TControlCanvas, and
 * THintWindow is a top-level pop-up. Messages go from controlWndProc, or from Perform, through
 * WindowProc to WndProc, then Dispatch picks a handler, and unhandled ones reach DefaultHandler,
 * which calls the window class's original procedure. The file-level state shared by all controls
 * is the HWND-to-control map, the control being created, the graphic control holding the capture,
 * the control under the pointer and the optional cursor resolver.
 */
#include "platform/classlib/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/classlib/ActnList.h"
#include "platform/classlib/DragManager.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "platform/os/gdi/Cursor.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/Module.h"
#include "platform/os/user/User.h"

namespace {

// The control whose window is being made: its window procedure binds the
// first message's window to it.
TWinControl* creationControl = nullptr;
// A graphic control that holds the capture through its parent's window.
TControl* captureControl = nullptr;
// The control last reported under the pointer by setMouseControl; it gets CM_MOUSELEAVE when
// another control takes its place, and both destructors clear it so it never points at a freed
// control.
TControl* mouseCtl = nullptr;
// Maps each live window to its control. CreateWindowHandle and controlWndProc add entries;
// DestroyWindowHandle and WM_NCDESTROY erase them. Being a function-local static, it exists on
// first use, whatever order statics are built in.
std::unordered_map<HWND, TWinControl*>& windowMap() {
  static std::unordered_map<HWND, TWinControl*> map;
  return map;
}

// Optional hook installed by setCursorResolver; while it tests true, cursorHandle hands every
// cursor to it instead of using the built-in mapping.
qv::classlib::CursorResolver& resolver() {
  static qv::classlib::CursorResolver r;
  return r;
}

// Sends leave to the old control before enter to the new one, and does nothing when the control is
// unchanged, so repeated moves over one control send no pairs.
void setMouseControl(TControl* Control) {
  if (Control == mouseCtl) return;
  TControl* old = mouseCtl;
  mouseCtl = Control;
  if (old) old->Perform(CM_MOUSELEAVE);
  // The old control's leave handler may itself have changed mouseCtl; enter is sent only if the
  // new control is still the current one.
  if (Control && Control == mouseCtl) Control->Perform(CM_MOUSEENTER);
}

// Packs each coordinate as a signed 16-bit word, so -5 is stored as 0xFFFB and reads back as -5
// when cast to SHORT; values outside the 16-bit range are cut to their low word.
LPARAM pointParam(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

bool isMouseMsg(UINT Msg) { return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST; }

}  // namespace

// Builds the shift state from the MK_ flags in a mouse message's WPARAM. Alt has no MK_ flag, so
// it is read from the live keyboard, where a negative GetKeyState means the key is down.
TShiftState KeysToShiftState(WORD Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// Bit 29 of a key message's LPARAM is the context code, set while Alt is held; Shift and Ctrl are
// not in the key data and come from the live keyboard state.
TShiftState KeyDataToShiftState(LONG KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (KeyData & 0x20000000) s.Include(ssAlt);
  return s;
}

// Returns nullptr for windows this library did not create or whose handle has already been
// destroyed.
TWinControl* FindControl(HWND Handle) {
  auto it = windowMap().find(Handle);
  return it == windowMap().end() ? nullptr : it->second;
}

// The OS capture belongs to a window. When a graphic child took it through that window, the child
// is reported instead, so MouseCapture is true for the graphic control and false for its parent.
TControl* GetCaptureControl() {
  TControl* result = FindControl(GetCapture());
  if (result && captureControl && captureControl->Parent() == result) result = captureControl;
  return result;
}

// Any earlier capture is released first, so passing nullptr just releases. A windowless control
// captures through its parent's window; one without a parent ends with no capture at all. Handle()
// creates the window if it is missing.
void SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  captureControl = nullptr;
  if (!Control) return;
  auto* win = dynamic_cast<TWinControl*>(Control);
  if (!win) {
    if (!Control->Parent()) return;
    captureControl = Control;
    win = Control->Parent();
  }
  SetCapture(win->Handle());
}

// Finds the library window under the screen point, then the child ControlAtPos reports at that
// point, falling back to the window control itself; over a foreign window the result is nullptr.
TControl* FindDragTarget(const POINT& Pos, bool AllowDisabled) {
  TWinControl* win = FindControl(WindowFromPoint(Pos));
  if (!win) return nullptr;
  TControl* child = win->ControlAtPos(win->ScreenToClient(Pos), AllowDisabled);
  return child ? child : win;
}

namespace qv::classlib {

// Replaces the hook used by cursorHandle; a resolver that tests false brings back the built-in
// mapping.
void setCursorResolver(CursorResolver Resolver) { resolver() = std::move(Resolver); }

// Without a resolver, crNone gives no cursor and each named cursor maps to a system cursor loaded
// with a null instance. Every other value, crDefault included, falls to the arrow.
HCURSOR cursorHandle(TCursor Cursor) {
  if (resolver()) return resolver()(Cursor);
  LPCSTR id = nullptr;
  switch (Cursor) {
    case crNone:
      return nullptr;
    case crArrow:
      id = IDC_ARROW;
      break;
    case crCross:
      id = IDC_CROSS;
      break;
    case crIBeam:
      id = IDC_IBEAM;
      break;
    case crSizeNESW:
      id = IDC_SIZENESW;
      break;
    case crSizeNS:
      id = IDC_SIZENS;
      break;
    case crSizeNWSE:
      id = IDC_SIZENWSE;
      break;
    case crSizeWE:
      id = IDC_SIZEWE;
      break;
    case crUpArrow:
      id = IDC_UPARROW;
      break;
    case crHourGlass:
      id = IDC_WAIT;
      break;
    case crNo:
      id = IDC_NO;
      break;
    case crAppStart:
      id = IDC_APPSTARTING;
      break;
    case crHelp:
      id = IDC_HELP;
      break;
    case crHandPoint:
      id = IDC_HAND;
      break;
    case crSizeAll:
      id = IDC_SIZEALL;
      break;
    default:
      id = IDC_ARROW;
      break;
  }
  return LoadCursor(nullptr, id);
}

TControl* mouseControl() { return mouseCtl; }

// The window procedure of every class registered by CreateWnd. The first messages of a new window
// arrive inside CreateWindowEx, before CreateWindowHandle has stored the handle, so the control in
// creationControl is bound to the window here. The field is then cleared so that a second window
// cannot be bound to the same control.
LRESULT controlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = FindControl(hwnd);
  if (!control && creationControl) {
    control = creationControl;
    creationControl = nullptr;
    control->FHandle = hwnd;
    windowMap()[hwnd] = control;
  }
  // Windows with no control, such as ones destroyed and unmapped, get plain default processing.
  if (!control) return DefWindowProc(hwnd, msg, wParam, lParam);
  // Result starts at zero; a handler that does not set it returns 0 to the system.
  TMessage m{msg, wParam, lParam, 0};
  // Exceptions must not cross the system callback, so they are handed to the application. The
  // message then returns whatever Result held when the exception was thrown.
  try {
    if (control->WindowProc)
      control->WindowProc(m);
    else
      control->WndProc(m);
  } catch (...) {
    if (Application) Application->HandleException(control);
  }
  return m.Result;
}

}  // namespace qv::classlib

// ---------------------------------------------------------------------------
void TSizeConstraints::SetMaxHeight(int Value) {
  // Zero means no limit. A positive maximum drags the minimum down with it, so the pair never
  // crosses: MinHeight 50 followed by SetMaxHeight(30) leaves both at 30, while SetMaxHeight(0)
  // leaves the minimum alone.
  if (Value == FMaxHeight) return;
  FMaxHeight = Value;
  if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
  Change();
}
void TSizeConstraints::SetMaxWidth(int Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = Value;
  if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
  Change();
}
// Raising the minimum above a positive maximum lifts the maximum too: with MaxHeight 60,
// SetMinHeight(80) leaves both at 80; with MaxHeight 0 the maximum stays unlimited.
void TSizeConstraints::SetMinHeight(int Value) {
  if (Value == FMinHeight) return;
  FMinHeight = Value;
  if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
  Change();
}
void TSizeConstraints::SetMinWidth(int Value) {
  if (Value == FMinWidth) return;
  FMinWidth = Value;
  if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
  Change();
}
// Copies all four limits as they are, without the setters' min/max adjustments, and applies them
// with a single Change instead of four.
void TSizeConstraints::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
    FMaxHeight = s->FMaxHeight;
    FMaxWidth = s->FMaxWidth;
    FMinHeight = s->FMinHeight;
    FMinWidth = s->FMinWidth;
    Change();
    return;
  }
  inherited::Assign(Source);
}
void TSizeConstraints::Change() {
  // The control applies the new limits to its current size.
  if (FControl && !FControl->ComponentState().Contains(csLoading))
    FControl->SetBounds(FControl->FLeft, FControl->FTop, FControl->FWidth, FControl->FHeight);
  // The event fires even while loading, when the control's bounds are left untouched.
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // The default WindowProc calls the virtual WndProc. Perform, controlWndProc and Broadcast all go
  // through WindowProc, so replacing it intercepts every message the control gets.
  WindowProc = [this](TMessage& Message) { WndProc(Message); };
  FFont = new TFont();
  // Editing the font directly means the control no longer follows its parent's font.
  FFont->OnChange = [this](TObject*) { fontChanged(); };
  FConstraints = new TSizeConstraints(this);
}

// Before detaching from its parent, the destructor drops every file-level and application-level
// reference to this control: the mouse control, the capture, the drag state and the application.
// After that no later message can reach the freed object.
TControl::~TControl() {
  Destroying();
  if (mouseCtl == this) mouseCtl = nullptr;
  if (captureControl == this) SetCaptureControl(nullptr);
  qv::classlib::DragAccess::controlGone(this);
  if (FParent) FParent->RemoveControl(this);
  if (Application) Application->controlGone(this);
  delete FActionLink;
  FActionLink = nullptr;
  delete FConstraints;
  // The font's change handler captures this; it is cleared before the font is deleted so that the
  // handler cannot call fontChanged on a half-destroyed control.
  FFont->OnChange = nullptr;
  delete FFont;
}

// Setting the current parent does nothing and setting itself throws. Otherwise the control leaves
// the old parent's lists before joining the new one, and anchor rules are taken again against the
// new parent's client size.
void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (static_cast<TControl*>(AParent) == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    UpdateAnchorRules();
  }
}

// OnCanResize may veto the change, which keeps the current size in both directions, or may adjust
// the requested size through its reference parameters. ConstrainedResize can change the limits for
// this call only. The maximum is applied before the minimum, so the minimum wins when they cross:
// with MinWidth 100 and MaxWidth 300, a request of 50 becomes 100 and one of 400 becomes 300.
void TControl::checkNewSize(int& NewWidth, int& NewHeight) {
  int w = NewWidth, h = NewHeight;
  if (!CanResize(w, h)) {
    NewWidth = FWidth;
    NewHeight = FHeight;
    return;
  }
  int minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
  int maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
  ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0 && w > maxW) w = maxW;
  if (minW > 0 && w < minW) w = minW;
  if (maxH > 0 && h > maxH) h = maxH;
  if (minH > 0 && h < minH) h = minH;
  NewWidth = w;
  NewHeight = h;
}

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
  bool result = true;
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, result);
  return result;
}

// The old area is invalidated with erasing before the fields change, so the parent repaints where
// the control was, and Invalidate then marks where it now is. Moves that keep the size still
// update anchor rules and alignment but skip OnResize, and so does loading.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  checkNewSize(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool sized = AWidth != FWidth || AHeight != FHeight;
  InvalidateControl(FVisible, false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  UpdateAnchorRules();
  RequestAlign();
  if (sized && !ComponentState().Contains(csLoading)) Resize();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// A windowless control has no border, so its client area is its whole size.
TRect TControl::ClientRect() { return {0, 0, FWidth, FHeight}; }

// Keeps the non-client part: width 200 with client right 180 and AWidth 300 gives width 320. For a
// windowless control the two are equal, so the size is set directly.
void TControl::SetClientSize(int AWidth, int AHeight) {
  TRect r = ClientRect();
  SetBounds(FLeft, FTop, FWidth - r.right + AWidth, FHeight - r.bottom + AHeight);
}

// Walks up the parent chain to the first window control, whose override reads the real screen
// position, adding each control's offset on the way; a control without a parent throws.
TPoint TControl::ClientOrigin() {
  if (!FParent) throw EInvalidOperation("Control '%s' has no parent window", {Name()});
  TPoint p = FParent->ClientOrigin();
  return {p.x + FLeft, p.y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& Point) {
  TPoint o = ClientOrigin();
  return {Point.x + o.x, Point.y + o.y};
}

TPoint TControl::ScreenToClient(const TPoint& Point) {
  TPoint o = ClientOrigin();
  return {Point.x - o.x, Point.y - o.y};
}

// The anchors an alignment implies: the edges it keeps the control at.
static TAnchors anchorAlign(TAlign Align) {
  switch (Align) {
    case alTop:
      return {akLeft, akTop, akRight};
    case alBottom:
      return {akLeft, akRight, akBottom};
    case alLeft:
      return {akLeft, akTop, akBottom};
    case alRight:
      return {akRight, akTop, akBottom};
    case alClient:
      return {akLeft, akTop, akRight, akBottom};
    // alNone and alCustom keep the default top-left anchors.
    default:
      return {akLeft, akTop};
  }
}

// The anchors are reset to those the alignment implies. Switching between a row alignment (top,
// bottom) and a column alignment (left, right) swaps width and height, so a 200x30 top bar becomes
// a 30x200 side bar. RequestAlign runs even when the value is unchanged, so setting the same
// alignment realigns.
void TControl::SetAlign(TAlign Value) {
  if (Value != FAlign) {
    TAlign old = FAlign;
    FAlign = Value;
    SetAnchors(anchorAlign(Value));
    // Turning between a row and a column alignment turns the control too.
    auto row = [](TAlign a) { return a == alTop || a == alBottom; };
    auto column = [](TAlign a) { return a == alLeft || a == alRight; };
    if (!ComponentState().Contains(csLoading) && ((row(old) && column(Value)) || (column(old) && row(Value))))
      SetBounds(FLeft, FTop, FHeight, FWidth);
  }
  RequestAlign();
}

// The anchors need to be written to the stream only when they differ from the set the alignment
// implies.
bool TControl::IsAnchorsStored() const { return !(FAnchors == anchorAlign(FAlign)); }

void TControl::SetAnchors(TAnchors Value) {
  if (Value == FAnchors) return;
  FAnchors = Value;
  UpdateAnchorRules();
}

// Skipped while doAlign moves the control, since FAnchorMove is set around that SetBounds, so
// alignment never overwrites its own reference. Default anchors clear FOriginalParentSize, which
// keeps the control out of doAlign's anchor pass.
void TControl::UpdateAnchorRules() {
  if (FAnchorMove || ComponentState().Contains(csLoading)) return;
  if (FAnchors == TAnchors{akLeft, akTop}) {
    FOriginalParentSize = {0, 0};
    return;
  }
  // Each axis stores what doAlign keeps fixed: the size when both edges are anchored, the near
  // edge when only the far one is, or the centre when neither is. Example: Left 10, Width 80,
  // anchored left and right in a 400-wide parent gives a rule of 80; at parent width 500 doAlign
  // sets the width to 500 - (400 - 80) = 180.
  if (FAnchors.Contains(akRight))
    FAnchorRules.x = FAnchors.Contains(akLeft) ? FWidth : FLeft;
  else
    FAnchorRules.x = FLeft + FWidth / 2;
  if (FAnchors.Contains(akBottom))
    FAnchorRules.y = FAnchors.Contains(akTop) ? FHeight : FTop;
  else
    FAnchorRules.y = FTop + FHeight / 2;
  // Without a parent the previous parent size is kept as it was.
  if (FParent) {
    TRect r = FParent->ClientRect();
    FOriginalParentSize = {r.right, r.bottom};
  }
}

// The parent realigns its children and passes this control to AlignControl, so doAlign sorts the
// others against this one's new place.
void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  RequestAlign();
}

void TControl::Show() { SetVisible(true); }

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

// The comparison reads the live window text when there is a window. With a window, the new text is
// written to it at once; FText is updated either way, so it is current after DestroyWnd.
void TControl::SetText(const std::string& Value) {
  if (Value == GetText()) return;
  FText = Value;
  if (auto* win = dynamic_cast<TWinControl*>(this); win && win->HandleAllocated())
    SetWindowText(win->FHandle, Value.c_str());
  Perform(CM_TEXTCHANGED);
}

int TControl::GetTextLen() const { return static_cast<int>(GetText().size()); }

// Copies at most BufSize - 1 characters and always ends with a terminator: "Hello" into a 4-byte
// buffer gives "Hel" and returns 3. A null buffer or a size of zero or less copies nothing and
// returns 0.
int TControl::GetTextBuf(char* Buffer, int BufSize) const {
  if (!Buffer || BufSize <= 0) return 0;
  std::string text = GetText();
  int n = std::min(static_cast<int>(text.size()), BufSize - 1);
  std::copy_n(text.data(), n, Buffer);
  Buffer[n] = '\0';
  return n;
}

void TControl::SetTextBuf(const char* Buffer) { SetText(Buffer ? Buffer : ""); }

// An explicit colour stops the control from following its parent's colour.
void TControl::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

// Skipped while reading, since the parent's value is not yet final; Loaded sends the message once
// reading is done.
void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::fontChanged() {
  FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED);
}

// The same value still goes through when the control was following its parent, because the call's
// real effect is then to detach it from the parent's setting.
void TControl::SetShowHint(bool Value) {
  if (Value == FShowHint && !FParentShowHint) return;
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
  if (Value == FParentShowHint) return;
  FParentShowHint = Value;
  if (FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED);
}

// A windowless control shows only when it and every ancestor up to a window control are visible,
// and that window is visible on screen.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

// Splits at the first bar: "Save|Save the file" gives "Save" here and "Save the file" from
// GetLongHint; without a bar both return the whole hint.
std::string TControl::GetShortHint(const std::string& Hint) {
  auto bar = Hint.find('|');
  return bar == std::string::npos ? Hint : Hint.substr(0, bar);
}

std::string TControl::GetLongHint(const std::string& Hint) {
  auto bar = Hint.find('|');
  return bar == std::string::npos ? Hint : Hint.substr(bar + 1);
}

// --- pop-up menu and action -------------------------------------------------
void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == FPopupMenu) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

// Untyped accessors for streaming: a component of the wrong type becomes nullptr through
// dynamic_cast and so clears the property.
TComponent* TControl::popupMenuRef() const { return FPopupMenu; }
void TControl::setPopupMenuRef(TComponent* Value) { SetPopupMenu(dynamic_cast<TPopupMenu*>(Value)); }
TComponent* TControl::actionRef() const { return Action(); }
void TControl::setActionRef(TComponent* Value) { SetAction(dynamic_cast<TBasicAction*>(Value)); }

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

TControlActionLink* TControl::CreateActionLink() { return new TControlActionLink(this); }

// Passing nullptr deletes the link. The link is created on first use through the virtual
// CreateActionLink, so derived controls can supply their own link type.
void TControl::SetAction(TBasicAction* Value) {
  if (!Value) {
    delete FActionLink;
    FActionLink = nullptr;
    return;
  }
  if (!FActionLink) FActionLink = CreateActionLink();
  FActionLink->SetAction(Value);
  // While loading, CheckDefaults stops the action from overwriting values that the stream set.
  ActionChange(Value, ComponentState().Contains(csLoading));
  Value->FreeNotification(this);
}

// With CheckDefaults, a property is copied from the action only while it still holds its default:
// an empty caption or one equal to the name, enabled, an empty hint, visible. Without it, all four
// are copied. Actions that are not TCustomAction are ignored.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  if (!action) return;
  if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(action->Caption());
  if (!CheckDefaults || Enabled()) SetEnabled(action->Enabled());
  if (!CheckDefaults || FHint.empty()) SetHint(action->Hint());
  if (!CheckDefaults || Visible()) SetVisible(action->Visible());
}

void TControl::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
  if (FActionLink && AComponent == FActionLink->Action()) SetAction(nullptr);
}

void TControl::DoContextPopup(const TPoint& MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

// A non-zero Result means a graphic child already handled the menu. A position of (-1, -1) is the
// system's sign that the menu was asked for from the keyboard; OnContextPopup then gets (-1, -1),
// and the pop-up menu opens at the control's client origin.
void TControl::WMContextMenu(TMessage& Message) {
  if (Message.Result != 0) return;
  TPoint screen{static_cast<SHORT>(Message.LParamLo()), static_cast<SHORT>(Message.LParamHi())};
  bool fromKeyboard = screen.x == -1 && screen.y == -1;
  TPoint local = fromKeyboard ? TPoint{-1, -1} : ScreenToClient(screen);
  bool handled = false;
  DoContextPopup(local, handled);
  // Result 1 marks the menu as handled, which stops the window from passing it further.
  if (handled) {
    Message.Result = 1;
    return;
  }
  TPopupMenu* menu = GetPopupMenu();
  if (menu && menu->AutoPopup()) {
    if (fromKeyboard) screen = ClientToScreen({0, 0});
    menu->SetPopupComponent(this);
    menu->Popup(screen.x, screen.y);
    Message.Result = 1;
  }
}

// Marks the control's area in its parent's window for repainting, with the background erased
// unless this control or the parent is opaque. Nothing happens when it is hidden, has no parent
// window, or the parent is being destroyed.
void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
  if (FParent->ComponentState().Contains(csDestroying)) return;
  TRect r = BoundsRect();
  InvalidateRect(FParent->FHandle, &r, !(IsOpaque || FParent->FControlStyle.Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

// A windowless control has no window of its own, so it forces its parent's window to paint now.
void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// FControls order is both paint order, since PaintControls draws from the front so later entries
// paint on top, and hit order, since ControlAtPos searches from the back. Moving to the end
// therefore brings the control to the top.
void TControl::SetZOrder(bool TopMost) {
  if (!FParent) return;
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  if (TopMost)
    list.push_back(this);
  else
    list.insert(list.begin(), this);
  Invalidate();
}

// Delivers the message synchronously through WindowProc, without the system's message queue, and
// returns the Result the handlers left.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  // A key, a click or the pointer leaving takes the hint away; moves start
  // its pause.
  if (Application) {
    switch (Message.Msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONDBLCLK:
        Application->CancelHint();
        break;
      case CM_MOUSELEAVE:
        Application->HintMouseLeave(this);
        break;
      case WM_MOUSEMOVE:
        Application->HintMouseMessage(this, Message);
        break;
    }
  }
  // During a drag the keyboard steers the drag (Escape cancels it).
  if (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST && qv::classlib::DragAccess::keyMessage(Message))
    return;
  // Mouse messages pass through three steps before Dispatch: double clicks are turned into presses
  // for controls that do not want them, an automatic drag may start, and the left-button state is
  // tracked.
  if (isMouseMsg(Message.Msg)) {
    if (!FControlStyle.Contains(csDoubleClicks)) {
      switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
          // Each button's down, up and double-click messages are spaced alike, so subtracting the
          // left-button gap turns any double click into that button's press: WM_LBUTTONDBLCLK
          // becomes WM_LBUTTONDOWN and WM_RBUTTONDBLCLK becomes WM_RBUTTONDOWN.
          Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
          break;
      }
    }
    switch (Message.Msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // A left press on a dmAutomatic control starts a drag and goes no further, so the control
        // gets no OnMouseDown and no click from it.
        if (FDragMode == dmAutomatic) {
          BeginAutoDrag();
          return;
        }
        FControlState.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP:
        FControlState.Exclude(csLButtonDown);
        break;
    }
  }
  Dispatch(Message);
}

// Routes each known message to its handler. The mouse lambda wraps the raw message in a TWMMouse
// for the handler and copies its Result back; unknown messages go to DefaultHandler.
void TControl::Dispatch(TMessage& Message) {
  auto mouse = [&](void (TControl::*handler)(TWMMouse&)) {
    TWMMouse m(Message);
    (this->*handler)(m);
    Message.Result = m.Result;
  };
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
      mouse(&TControl::WMLButtonDown);
      break;
    case WM_LBUTTONDBLCLK:
      mouse(&TControl::WMLButtonDblClk);
      break;
    case WM_LBUTTONUP:
      mouse(&TControl::WMLButtonUp);
      break;
    case WM_RBUTTONDOWN:
      mouse(&TControl::WMRButtonDown);
      break;
    case WM_RBUTTONDBLCLK:
      mouse(&TControl::WMRButtonDblClk);
      break;
    case WM_RBUTTONUP:
      mouse(&TControl::WMRButtonUp);
      break;
    case WM_MBUTTONDOWN:
      mouse(&TControl::WMMButtonDown);
      break;
    case WM_MBUTTONDBLCLK:
      mouse(&TControl::WMMButtonDblClk);
      break;
    case WM_MBUTTONUP:
      mouse(&TControl::WMMButtonUp);
      break;
    case WM_MOUSEMOVE:
      mouse(&TControl::WMMouseMove);
      break;
    case WM_CANCELMODE:
      WMCancelMode(Message);
      break;
    case CM_MOUSEENTER:
      CMMouseEnter(Message);
      break;
    case CM_MOUSELEAVE:
      CMMouseLeave(Message);
      break;
    case CM_ENABLEDCHANGED:
      CMEnabledChanged(Message);
      break;
    case CM_VISIBLECHANGED:
      CMVisibleChanged(Message);
      break;
    case CM_TEXTCHANGED:
      CMTextChanged(Message);
      break;
    case CM_COLORCHANGED:
      CMColorChanged(Message);
      break;
    case CM_PARENTCOLORCHANGED:
      CMParentColorChanged(Message);
      break;
    case CM_FONTCHANGED:
      CMFontChanged(Message);
      break;
    case CM_PARENTFONTCHANGED:
      CMParentFontChanged(Message);
      break;
    case CM_SHOWHINTCHANGED:
      CMShowHintChanged(Message);
      break;
    case CM_PARENTSHOWHINTCHANGED:
      CMParentShowHintChanged(Message);
      break;
    case CM_SYSCOLORCHANGE:
      CMSysColorChange(Message);
      break;
    case CM_CURSORCHANGED:
      CMCursorChanged(Message);
      break;
    case CM_HITTEST:
      CMHitTest(Message);
      break;
    case CM_HINTSHOW:
      CMHintShow(Message);
      break;
    case WM_CONTEXTMENU:
      WMContextMenu(Message);
      break;
    case CM_DRAG:
      CMDrag(Message);
      break;
    default:
      DefaultHandler(Message);
      break;
  }
}

// A windowless control has no window procedure, so it answers the text messages itself. For
// WM_GETTEXT, WParam is the buffer size and LParam the buffer. WM_SETTEXT writes FText directly
// and sends no CM_TEXTCHANGED.
void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXTLENGTH:
      Message.Result = GetTextLen();
      break;
    case WM_GETTEXT:
      Message.Result = GetTextBuf(reinterpret_cast<char*>(Message.LParam), static_cast<int>(Message.WParam));
      break;
    case WM_SETTEXT:
      FText = Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : "";
      Message.Result = 1;
      break;
    default:
      break;
  }
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  if (Value == MouseCapture()) return;
  SetCaptureControl(Value ? this : nullptr);
}

// OnClick takes precedence over the action; the action runs only when there is no handler and the
// control is not being designed.
void TControl::Click() {
  if (OnClick)
    OnClick(this);
  else if (FActionLink && !ComponentState().Contains(csDesigning))
    FActionLink->Execute(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

// Shift is added to the state read from the message, which is how double clicks carry ssDouble;
// csNoStdEvents suppresses the event.
void TControl::doMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseDown(Button, KeysToShiftState(static_cast<WORD>(Message.Keys)) + Shift, Message.XPos, Message.YPos);
}

void TControl::doMouseUp(TWMMouse& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(Button, KeysToShiftState(static_cast<WORD>(Message.Keys)), Message.XPos, Message.YPos);
}

// csClicked records a press on this control, so that the matching release can produce Click.
void TControl::WMLButtonDown(TWMMouse& Message) {
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  doMouseDown(Message, mbLeft, {});
}

// DblClick fires on the second press. csClicked is not set here, so the release after a double
// click produces no second Click.
void TControl::WMLButtonDblClk(TWMMouse& Message) {
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  doMouseDown(Message, mbLeft, {ssDouble});
}

// Capture is released before Click runs. Click needs the release to be inside the client rect (the
// position is in this control's coordinates), so pressing and then moving off before release
// cancels it.
void TControl::WMLButtonUp(TWMMouse& Message) {
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    FControlState.Exclude(csClicked);
    TRect r = ClientRect();
    if (PtInRect(&r, Message.Pos())) Click();
  }
  doMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TWMMouse& Message) { doMouseDown(Message, mbRight, {}); }
void TControl::WMRButtonDblClk(TWMMouse& Message) { doMouseDown(Message, mbRight, {ssDouble}); }
// The default handling of the release asks for the context menu.
void TControl::WMRButtonUp(TWMMouse& Message) {
  doMouseUp(Message, mbRight);
  // The message is rebuilt for DefaultHandler; for a window control that reaches the class
  // procedure, whose default handling of a right-button release sends WM_CONTEXTMENU.
  TMessage m{Message.Msg, static_cast<WPARAM>(Message.Keys),
             MAKELPARAM(static_cast<WORD>(Message.XPos), static_cast<WORD>(Message.YPos)), 0};
  DefaultHandler(m);
  Message.Result = m.Result;
}
void TControl::WMMButtonDown(TWMMouse& Message) { doMouseDown(Message, mbMiddle, {}); }
void TControl::WMMButtonDblClk(TWMMouse& Message) { doMouseDown(Message, mbMiddle, {ssDouble}); }
void TControl::WMMButtonUp(TWMMouse& Message) { doMouseUp(Message, mbMiddle); }

void TControl::WMMouseMove(TWMMouse& Message) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseMove(KeysToShiftState(static_cast<WORD>(Message.Keys)), Message.XPos, Message.YPos);
}

// When the system cancels modes, any capture this control holds and any pending click are dropped,
// so a later release produces no Click.
void TControl::WMCancelMode(TMessage& Message) {
  (void)Message;
  if (MouseCapture()) {
    SetMouseCapture(false);
    FControlState.Exclude(csClicked);
  }
}

void TControl::CMEnabledChanged(TMessage& Message) {
  (void)Message;
  Invalidate();
}

// Showing or hiding always repaints the area; the background is left unerased only when the
// control is becoming visible and is opaque.
void TControl::CMVisibleChanged(TMessage& Message) {
  (void)Message;
  InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMColorChanged(TMessage& Message) {
  (void)Message;
  Invalidate();
}

// Only acts while the colour follows the parent. A non-zero WParam means LParam carries the
// colour; otherwise the parent's own colour is read. SetColor clears FParentColor, so the flag is
// set again afterwards.
void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor) return;
  if (Message.WParam != 0)
    SetColor(static_cast<TColor>(Message.LParam));
  else if (FParent)
    SetColor(FParent->FColor);
  FParentColor = true;
}

void TControl::CMFontChanged(TMessage& Message) {
  (void)Message;
  Invalidate();
}

// Same scheme as the colour, with LParam carrying a font pointer. SetFont edits the font, whose
// change handler clears FParentFont, so the flag is restored.
void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont) return;
  if (Message.WParam != 0)
    SetFont(reinterpret_cast<TFont*>(Message.LParam));
  else if (FParent)
    SetFont(FParent->FFont);
  FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage& Message) {
  (void)Message;
  if (!FParentShowHint || !FParent) return;
  SetShowHint(FParent->FShowHint);
  FParentShowHint = true;
}

// Catches up on what was deferred while reading: the action's defaults, the values inherited from
// the parent (skipped under csReading), and the anchor rules and alignment.
void TControl::Loaded() {
  inherited::Loaded();
  if (TBasicAction* action = Action()) ActionChange(action, true);
  if (FParent) {
    // Reading skipped what the parent hands down; take it now.
    Perform(CM_PARENTCOLORCHANGED);
    Perform(CM_PARENTFONTCHANGED);
    Perform(CM_PARENTSHOWHINTCHANGED);
  }
  UpdateAnchorRules();
  RequestAlign();
}

// BeginDrag, EndDrag, Dragging and CMDrag belong to the drag manager
// (DragManager.cpp).
void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

// Accept starts true only when there is an OnDragOver handler, so controls without one refuse
// every drop.
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

// ---------------------------------------------------------------------------
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  // The brush starts in the control's colour; WMEraseBkgnd fills the background with it.
  FBrush = new TBrush();
  FBrush->SetColor(FColor);
}

// The window is destroyed first, and the system takes the child windows with it. Children are then
// deleted, window controls first and then graphic ones, each taken off the back of its list.
TWinControl::~TWinControl() {
  Destroying();
  if (mouseCtl == this) mouseCtl = nullptr;
  if (FHandle) DestroyWindowHandle();
  // Children go with their parent.
  while (!FControls.empty() || !FWinControls.empty()) {
    TControl* child = !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
    if (auto* w = dynamic_cast<TWinControl*>(child)) {
      FWinControls.pop_back();
      FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    } else {
      FControls.pop_back();
    }
    // Clearing the parent before delete makes the child's destructor skip RemoveControl, so it
    // cannot change the lists this loop is draining.
    child->FParent = nullptr;
    delete child;
  }
  if (FParent) FParent->RemoveControl(this);
  delete FBrush;
}

// The window is created on first use, along with any missing parent windows.
HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

// Parents are created first because a child window needs its parent's handle as WndParent.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

// Only for controls without a parent control, to embed them in a foreign window. A live window is
// moved to the new parent; clearing the value destroys the window, as a child window cannot exist
// without one.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || Value == FParentWindow) return;
  FParentWindow = Value;
  if (FHandle) {
    if (Value)
      ::SetParent(FHandle, Value);
    else
      DestroyHandle();
  }
}

// Builds the default creation parameters that derived classes adjust. Containers clip their
// children and take part in dialog navigation. The window class is named after the control class,
// so each control class registers its own class.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (FVisible) Params.Style |= WS_VISIBLE;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WindowClass.lpfnWndProc = DefWindowProc;
  Params.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  Params.WindowClass.hInstance = GetModuleHandle(nullptr);
  Params.WinClassName = ClassName();
}

// Copies an existing class, looked up first as a system class and then in the module, so the
// window takes on a standard control's procedure, which CreateWnd keeps as FDefWndProc. The
// instance becomes this module's and CS_GLOBALCLASS is removed, so the class registered from it
// stays local. If neither lookup finds the class, the parameters stay unchanged.
void TWinControl::CreateSubClass(TCreateParams& Params, LPCSTR ControlClassName) {
  WNDCLASSA wc{};
  if (GetClassInfo(nullptr, ControlClassName, &wc) ||
      GetClassInfo(Params.WindowClass.hInstance, ControlClassName, &wc)) {
    HINSTANCE inst = Params.WindowClass.hInstance;
    Params.WindowClass = wc;
    Params.WindowClass.hInstance = inst;
    Params.WindowClass.style &= ~CS_GLOBALCLASS;
  }
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if ((params.Style & WS_CHILD) && !params.WndParent)
    throw EInvalidOperation("Control '%s' has no parent window", {Name()});
  // The class's own procedure is kept, since registration replaces it with controlWndProc;
  // DefaultHandler forwards unhandled messages to it.
  FDefWndProc = params.WindowClass.lpfnWndProc ? params.WindowClass.lpfnWndProc : DefWindowProc;
  WNDCLASSA existing{};
  HINSTANCE inst = params.WindowClass.hInstance;
  bool registered = GetClassInfo(inst, params.WinClassName.c_str(), &existing) != FALSE;
  // A class already registered under this name with another procedure is unregistered and
  // registered again, so every window of the class goes through controlWndProc.
  if (!registered || existing.lpfnWndProc != &qv::classlib::controlWndProc) {
    if (registered) UnregisterClass(params.WinClassName.c_str(), inst);
    WNDCLASSA wc = params.WindowClass;
    wc.lpfnWndProc = &qv::classlib::controlWndProc;
    wc.lpszClassName = params.WinClassName.c_str();
    if (!RegisterClass(&wc)) throw Exception("Error creating window class");
  }
  // Set just around CreateWindowEx so that controlWndProc can bind the messages sent during
  // creation, and cleared on every path, including failure.
  creationControl = this;
  try {
    CreateWindowHandle(params);
  } catch (...) {
    creationControl = nullptr;
    throw;
  }
  creationControl = nullptr;
  if (!FHandle) throw Exception("Error creating window");
  // The control's font is applied at once, so standard controls draw with it from the first paint.
  if (FFont) SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), 0);
}

// Records the handle in the field and the map, as controlWndProc already did on the first message;
// when creation fails nothing is recorded and CreateWnd throws.
void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  HWND h = CreateWindowEx(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style, Params.X,
                          Params.Y, Params.Width, Params.Height, Params.WndParent, nullptr,
                          Params.WindowClass.hInstance, Params.Param);
  if (h) {
    FHandle = h;
    windowMap()[h] = this;
  }
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  // csCreating marks the control while its window is built, so createChildHandles does not create
  // it again if it is reached while its creation is still running.
  FControlState.Include(csCreating);
  try {
    CreateWnd();
  } catch (...) {
    FControlState.Exclude(csCreating);
    throw;
  }
  FControlState.Exclude(csCreating);
  // Once the window exists, children are aligned to its real client area and visible child windows
  // are created.
  Realign();
  createChildHandles();
  FShowing = Showing();
}

void TWinControl::createChildHandles() {
  // Iterates a copy because creating a child runs handlers that may change FWinControls. Hidden
  // children get their windows later, from updateShowing.
  for (TWinControl* child : std::vector<TWinControl*>(FWinControls))
    if (child->FVisible && !child->FHandle && !child->FControlState.Contains(csCreating)) child->CreateHandle();
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // Child windows are destroyed first, depth first, so each can save its text before the system
  // destroys it with the parent.
  for (TWinControl* child : FWinControls) child->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // The text lives in the window while there is one; keep it.
  FText = GetText();
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  // csDestroyingHandle marks the control while DestroyWindow runs. Leave tracking belonged to the
  // destroyed window, so it is reset.
  FControlState.Include(csDestroyingHandle);
  HWND h = FHandle;
  if (h) DestroyWindow(h);
  if (h) windowMap().erase(h);
  FHandle = nullptr;
  FTrackingLeave = false;
  FControlState.Exclude(csDestroyingHandle);
}

// Destroys and rebuilds the window with fresh parameters, restoring focus and, for a shown
// top-level window, visibility. A child is rebuilt only if its parent still has a window;
// otherwise it waits for HandleNeeded.
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  bool wasFocused = Focused();
  // A child's new window is visible by its style; a shown top-level window
  // must be shown again, or recreating it (a class style change) hides it.
  const bool shownTopLevel = !FParent && IsWindowVisible(FHandle);
  DestroyHandle();
  if (FParent ? FParent->HandleAllocated() : true) HandleNeeded();
  if (shownTopLevel && FHandle) ShowWindow(FHandle, SW_SHOWNA);
  if (wasFocused && FHandle) ::SetFocus(FHandle);
}

// Reads the live window text. The buffer has room for the terminator, and the string is cut to the
// count actually copied, so a failed read gives an empty string.
std::string TWinControl::GetText() const {
  if (!FHandle) return FText;
  int n = GetWindowTextLength(FHandle);
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  int got = GetWindowText(FHandle, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(std::max(got, 0)));
  return s;
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// Used by streaming to attach a read control; only window controls can be parents, so any other
// component is ignored.
void TControl::SetParentComponent(TComponent* Value) {
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

// Only controls owned by Root are written here; controls owned by another component are written by
// that owner.
void TWinControl::GetChildren(const qv::classlib::TGetChildProc& Proc, TComponent* Root) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Owner() == Root) Proc(c);
  }
  // The root also writes what it owns that no control holds.
  TComponent::GetChildren(Proc, Root);
}

// Graphic controls come first, then window controls: with 2 graphic and 3 window children, index 3
// is FWinControls[1]. Indexes outside 0..ControlCount()-1 throw.
TControl* TWinControl::Controls(int Index) const {
  int n = static_cast<int>(FControls.size());
  if (Index < 0 || Index >= ControlCount()) throw EListError("List index out of bounds (%d)", {Index});
  return Index < n ? FControls[Index] : FWinControls[Index - n];
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->FParent == this) return;
  // ValidateContainer may throw, before any list or notification has changed.
  AControl->ValidateContainer(this);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FWinControls.push_back(w);
    FTabList.push_back(w);
  } else {
    FControls.push_back(AControl);
  }
  AControl->FParent = this;
  // Unless reading, the child takes the parent's colour, hint setting and font, and is put in
  // place at once. A visible window child gets its window now if the parent has one; a graphic
  // child only needs its area repainted.
  if (!AControl->ComponentState().Contains(csReading)) {
    AControl->Perform(CM_PARENTCOLORCHANGED);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED);
    AControl->Perform(CM_PARENTFONTCHANGED);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
      if (FHandle && w->FVisible) w->HandleNeeded();
    } else if (FHandle) {
      AControl->Invalidate();
    }
    AlignControl(AControl);
  }
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

// A window child's window is a child of this window, so it is destroyed before the control leaves.
// While the parent itself is being destroyed, notifications and realignment are skipped.
void TWinControl::RemoveControl(TControl* AControl) {
  if (!AControl || AControl->FParent != this) return;
  bool dying = ComponentState().Contains(csDestroying);
  if (!dying) Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    w->DestroyHandle();
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), w), FWinControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
  } else {
    AControl->InvalidateControl(AControl->FVisible, false);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  }
  AControl->FParent = nullptr;
  if (!dying) {
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    Realign();
  }
}

// Walks up from Control, so it is true for this control itself and for any descendant.
bool TWinControl::ContainsControl(TControl* Control) const {
  for (TControl* c = Control; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

// Pos is in this control's client coordinates. Each list is searched from the back, which is the
// top of the z order; window children are searched before graphic ones, since their windows cover
// whatever is painted on the parent. A control whose CM_HITTEST returns 0 is passed through.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  auto hit = [&](TControl* c) {
    TPoint p{Pos.x - c->FLeft, Pos.y - c->FTop};
    TRect r = c->ClientRect();
    return PtInRect(&r, p) && c->FVisible && (c->Enabled() || AllowDisabled) &&
           c->Perform(CM_HITTEST, 0, pointParam(p.x, p.y)) != 0;
  };
  if (AllowWinControls)
    for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
      if (hit(*it)) return *it;
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}

// Compares names case-insensitively and looks only at direct children.
TControl* TWinControl::FindChildControl(const std::string& ControlName) const {
  for (int i = 0; i < ControlCount(); ++i)
    if (SameText(Controls(i)->Name(), ControlName)) return Controls(i);
  return nullptr;
}

// The same message goes to each child in turn and stops at the first that sets a non-zero Result,
// which the caller sees; this is how a dialog key is claimed by one control.
void TWinControl::Broadcast(TMessage& Message) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    if (child->WindowProc)
      child->WindowProc(Message);
    else
      child->WndProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  Broadcast(m);
}

// Nested counter: realignments requested while it is above zero are remembered in
// csAlignmentNeeded and run when the last EnableAlign brings it back to zero.
void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  if (--FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// Without a window nothing happens, as CreateHandle realigns once the window exists; while
// disabled or loading, the request is only flagged.
void TWinControl::AlignControl(TControl* AControl) {
  if (!FHandle || ComponentState().Contains(csDestroying)) return;
  if (FAlignLevel != 0 || ComponentState().Contains(csLoading)) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  // Aligning is disabled during the pass, so each child's SetBounds, which requests alignment
  // again, only sets the flag. The level is lowered by hand rather than through EnableAlign, and
  // the flag is cleared, so those requests do not start a second pass.
  DisableAlign();
  try {
    TRect r = ClientRect();
    AlignControls(AControl, r);
  } catch (...) {
    FControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
    throw;
  }
  FControlState.Exclude(csAlignmentNeeded);
  --FAlignLevel;
}

// The passes run in a fixed order (anchors, top, bottom, left, right, client, custom), each
// shrinking Rect for those that follow. In a 400x300 client, a 30-high top bar gets
// (0,0)-(400,30), a 100-wide left panel gets (0,30)-(100,300), and a client control fills
// (100,30)-(400,300).
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  AdjustClientRect(Rect);
  for (TAlign a : {alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom}) doAlign(a, AControl, Rect);
}

void TWinControl::doAlign(TAlign AAlign, TControl* AControl, TRect& Rect) {
  // Hidden controls take part only at design time.
  auto takesPart = [&](TControl* c) {
    if (c->FAlign != AAlign || !(c->FVisible || c->ComponentState().Contains(csDesigning))) return false;
    // Anchored controls take part in the first pass only when they moved
    // away from the default anchors and know their parent's old size.
    if (AAlign == alNone)
      return !(c->FAnchors == TAnchors{akLeft, akTop}) &&
             (c->FOriginalParentSize.x != 0 || c->FOriginalParentSize.y != 0);
    return true;
  };
  // The sort order: top controls by ascending top, left ones by ascending left, and for bottom and
  // right the one whose far edge lies farthest out comes first, so it is placed nearest that edge.
  auto insertBefore = [&](TControl* c1, TControl* c2) {
    switch (AAlign) {
      case alTop:
        return c1->FTop < c2->FTop;
      case alBottom:
        return c1->FTop + c1->FHeight >= c2->FTop + c2->FHeight;
      case alLeft:
        return c1->FLeft < c2->FLeft;
      case alRight:
        return c1->FLeft + c1->FWidth >= c2->FLeft + c2->FWidth;
      case alCustom:
        return CustomAlignInsertBefore(c1, c2);
      default:
        return false;
    }
  };
  std::vector<TControl*> list;
  // The control that asked for alignment is seeded first, so the others are sorted against its new
  // place; with alTop, a control with an equal top goes after it.
  if (AControl && AControl->FParent == this && takesPart(AControl)) list.push_back(AControl);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c == AControl || !takesPart(c)) continue;
    std::size_t j = 0;
    while (j < list.size() && !insertBefore(c, list[j])) ++j;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
  }
  TRect parentClient = ClientRect();
  for (TControl* c : list) {
    int newLeft = Rect.left, newTop = Rect.top;
    int newWidth = Rect.right - Rect.left, newHeight = Rect.bottom - Rect.top;
    switch (AAlign) {
      case alNone: {
        newLeft = c->FLeft;
        newTop = c->FTop;
        newWidth = c->FWidth;
        newHeight = c->FHeight;
        TAnchors an = c->FAnchors;
        TPoint orig = c->FOriginalParentSize;
        int pw = parentClient.right, ph = parentClient.bottom;
        // Anchors act only once a parent size was recorded. Right-only anchoring keeps the
        // distance to the right edge: a rule of 10 with an old width of 400 gives a left of 110 in
        // a 500-wide parent.
        if (orig.x != 0) {
          if (an.Contains(akRight)) {
            if (an.Contains(akLeft))
              newWidth = pw - (orig.x - c->FAnchorRules.x);
            else
              newLeft = c->FAnchorRules.x + (pw - orig.x);
          } else if (!an.Contains(akLeft)) {
            // Neither edge anchored keeps the centre at the same fraction of the width: a centre
            // of 50 out of 400 becomes 100 out of 800, and the left is that minus half the width.
            newLeft = MulDiv(c->FAnchorRules.x, pw, orig.x) - newWidth / 2;
          }
        }
        if (orig.y != 0) {
          if (an.Contains(akBottom)) {
            if (an.Contains(akTop))
              newHeight = ph - (orig.y - c->FAnchorRules.y);
            else
              newTop = c->FAnchorRules.y + (ph - orig.y);
          } else if (!an.Contains(akTop)) {
            newTop = MulDiv(c->FAnchorRules.y, ph, orig.y) - newHeight / 2;
          }
        }
        break;
      }
      // Edge alignments keep the control's own depth and take the rest of the size from Rect.
      // Bottom and right controls are placed at the new edge of Rect after it is shrunk.
      case alTop:
        newHeight = c->FHeight;
        Rect.top += newHeight;
        break;
      case alBottom:
        newHeight = c->FHeight;
        Rect.bottom -= newHeight;
        newTop = Rect.bottom;
        break;
      case alLeft:
        newWidth = c->FWidth;
        Rect.left += newWidth;
        break;
      case alRight:
        newWidth = c->FWidth;
        Rect.right -= newWidth;
        newLeft = Rect.right;
        break;
      case alCustom:
        newLeft = c->FLeft;
        newTop = c->FTop;
        newWidth = c->FWidth;
        newHeight = c->FHeight;
        CustomAlignPosition(c, newLeft, newTop, newWidth, newHeight, Rect);
        break;
      default:
        break;
    }
    // FAnchorMove makes UpdateAnchorRules ignore this move, so the anchor reference stays the one
    // taken before aligning; it is reset even if SetBounds throws.
    c->FAnchorMove = true;
    try {
      c->SetBounds(newLeft, newTop, newWidth, newHeight);
    } catch (...) {
      c->FAnchorMove = false;
      throw;
    }
    c->FAnchorMove = false;
    // A control that did not take the size it was given (constraints) hands
    // the rest back to those that follow.
    if (c->FWidth != newWidth || c->FHeight != newHeight) {
      switch (AAlign) {
        case alTop:
          Rect.top -= newHeight - c->FHeight;
          break;
        case alBottom:
          Rect.bottom += newHeight - c->FHeight;
          break;
        case alLeft:
          Rect.left -= newWidth - c->FWidth;
          break;
        case alRight:
          Rect.right += newWidth - c->FWidth;
          break;
        default:
          break;
      }
    }
  }
}

// The position in the parent's tab list, or -1 with no parent or when the control is not in the
// list.
int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Out-of-range values put the control last: with 4 entries, SetTabOrder(10) and SetTabOrder(-1)
// both move it to 3.
void TWinControl::SetTabOrder(int Value) {
  if (!FParent) return;
  auto& list = FParent->FTabList;
  int cur = TabOrder();
  int count = static_cast<int>(list.size());
  if (cur < 0 || count < 2) return;
  if (Value < 0 || Value >= count) Value = count - 1;
  if (Value == cur) return;
  list.erase(list.begin() + cur);
  list.insert(list.begin() + Value, this);
}

// A live window's style is changed in place, so dialog navigation sees the change without
// recreating the window.
void TWinControl::SetTabStop(bool Value) {
  if (Value == FTabStop) return;
  FTabStop = Value;
  if (FHandle) {
    LONG style = GetWindowLong(FHandle, GWL_STYLE);
    SetWindowLong(FHandle, GWL_STYLE, Value ? (style | WS_TABSTOP) : (style & ~static_cast<LONG>(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED);
}

// Focus needs this control and every ancestor to be visible and enabled.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

// Throws rather than fail silently, and creates the window if it does not exist yet.
void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

// Uses the real window state, which is false while any ancestor window is hidden.
bool TWinControl::Showing() const { return FHandle && IsWindowVisible(FHandle); }

// Showing a control whose parent has a window, or which has a foreign parent window, creates its
// window on demand. The window is shown without being activated. CM_SHOWINGCHANGED is sent only
// when the on-screen state actually changes.
void TWinControl::updateShowing() {
  if (FVisible && !FHandle && (FParent ? FParent->HandleAllocated() : FParentWindow != nullptr)) HandleNeeded();
  if (FHandle) ShowWindow(FHandle, FVisible ? SW_SHOWNA : SW_HIDE);
  bool showing = Showing();
  if (showing != FShowing) {
    FShowing = showing;
    Perform(CM_SHOWINGCHANGED);
  }
}

// Unlike the windowless version, this invalidates nothing, since moving the window repaints it.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  checkNewSize(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // With a window, WM_SIZE realigns and resizes; the window's own place may
  // differ from the fields only while it is being set here.
  if (FHandle) SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateAnchorRules();
  RequestAlign();
  // With a window, the WM_SIZE that SetWindowPos sends calls Resize, so it is called here only
  // when there is no window.
  if (!FHandle && sized && !ComponentState().Contains(csLoading)) Resize();
}

// With a window, the client area excludes borders and scroll bars; without one, it is the whole
// size.
TRect TWinControl::ClientRect() {
  if (!FHandle) return {0, 0, FWidth, FHeight};
  TRect r{};
  ::GetClientRect(FHandle, &r);
  return r;
}

// The screen position of the client area's top-left corner; the window is created if needed.
TPoint TWinControl::ClientOrigin() {
  POINT p{0, 0};
  ::ClientToScreen(Handle(), &p);
  return p;
}

// Reads the bounds back from the window: a child window's are in its parent's client coordinates,
// a top-level window's in screen coordinates.
void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  RECT r{};
  GetWindowRect(FHandle, &r);
  HWND parent = ::GetParent(FHandle);
  if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(parent, &tl);
    ::ScreenToClient(parent, &br);
    r = {tl.x, tl.y, br.x, br.y};
  }
  FLeft = r.left;
  FTop = r.top;
  FWidth = r.right - r.left;
  FHeight = r.bottom - r.top;
  UpdateAnchorRules();
}

// The whole window is repainted; the background is erased unless the control is opaque.
void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// A top-level window only changes its place in the system's z order. A child also moves in
// FWinControls, which sets its hit-testing order in ControlAtPos.
void TWinControl::SetZOrder(bool TopMost) {
  if (!FParent) {
    if (FHandle)
      SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  auto& list = FParent->FWinControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  if (TopMost)
    list.push_back(this);
  else
    list.insert(list.begin(), this);
  if (FHandle)
    SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::Loaded() {
  inherited::Loaded();
  Realign();
}

// The control under the pointer is the capture holder if there is one; otherwise the topmost child
// at the point, disabled ones included, or this control. Leave tracking is requested once per
// entry, and WMMouseLeave resets FTrackingLeave.
void TWinControl::trackMouse(const TMessage& Message) {
  TControl* target = GetCaptureControl();
  if (!target) {
    TWMMouse m(Message);
    target = ControlAtPos(m.Pos(), true);
    if (!target) target = this;
  }
  if (!FTrackingLeave && FHandle) {
    TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, FHandle, 0};
    FTrackingLeave = TrackMouseEvent(&t) != FALSE;
  }
  setMouseControl(target);
}

// While this window holds the capture, only a graphic child holding it through this window gets
// mouse messages; otherwise the child at the point gets them. The position is moved into the
// child's coordinates. Returning false leaves the message to this control.
bool TWinControl::isControlMouseMsg(TMessage& Message) {
  TControl* control = nullptr;
  TWMMouse m(Message);
  if (FHandle && GetCapture() == FHandle) {
    if (captureControl && captureControl->FParent == this) control = captureControl;
  } else {
    control = ControlAtPos(m.Pos(), false);
  }
  if (!control) return false;
  Message.Result =
      control->Perform(Message.Msg, Message.WParam, pointParam(m.XPos - control->FLeft, m.YPos - control->FTop));
  return true;
}

void TWinControl::WndProc(TMessage& Message) {
  // Our controls draw the enabled state themselves, so their face changes
  // with it, as the platform's controls redraw on WM_ENABLE, whoever enabled
  // the window.
  if (Message.Msg == WM_ENABLE && FHandle && dynamic_cast<TCustomControl*>(this)) Invalidate();
  if (isMouseMsg(Message.Msg)) {
    if (Message.Msg == WM_MOUSEMOVE) trackMouse(Message);
    if (isControlMouseMsg(Message)) {
      // When the child leaves Result at 0, the window's default procedure still sees the message
      // with the window's coordinates; for a right-button release that produces the WM_CONTEXTMENU
      // which WMContextMenu hands back to the child.
      if (Message.Result == 0 && FHandle) DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
      return;
    }
  }
  inherited::WndProc(Message);
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The application's loop reflects every key message to the control
    // before dispatching it. The class library's own key handling (the
    // form's key preview, KeyDown and the rest) happens on the dispatched
    // message; the reflected copy is taken (1) only for the form's dialog
    // keys and accelerators. Controls that hold windows of others (OLE
    // controls) take keys here.
    case CN_KEYDOWN:
    case CN_KEYUP:
    case CN_CHAR:
    case CN_DEADCHAR:
    case CN_SYSKEYDOWN:
    case CN_SYSKEYUP:
    case CN_SYSCHAR:
    case CN_SYSDEADCHAR:
      Message.Result = reflectedKey(Message) ? 1 : 0;
      return;
    // Dialog keys are offered to each child until one claims them.
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      Broadcast(Message);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focusChanged(Message);
      return;
    // Messages with typed wrappers are converted, handled, and their Result copied back.
    case WM_PAINT: {
      TWMPaint m(Message);
      WMPaint(m);
      Message.Result = m.Result;
      return;
    }
    case WM_ERASEBKGND: {
      TWMEraseBkgnd m(Message);
      WMEraseBkgnd(m);
      Message.Result = m.Result;
      return;
    }
    case WM_SETCURSOR: {
      TWMSetCursor m(Message);
      WMSetCursor(m);
      Message.Result = m.Result;
      return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR: {
      TWMKey m(Message);
      if (Message.Msg == WM_CHAR)
        WMChar(m);
      else if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN)
        WMKeyDown(m);
      else
        WMKeyUp(m);
      Message.Result = m.Result;
      return;
    }
    case WM_SIZE:
      WMSize(Message);
      return;
    case WM_MOVE:
      WMMove(Message);
      return;
    case WM_SYSCOLORCHANGE:
      WMSysColorChange(Message);
      return;
    case WM_MOUSELEAVE:
      WMMouseLeave(Message);
      return;
    case WM_NCDESTROY:
      WMNCDestroy(Message);
      return;
    case CM_SHOWINGCHANGED:
      CMShowingChanged(Message);
      return;
    case CM_CONTROLCHANGE:
      CMControlChange(Message);
      return;
    case CM_CONTROLLISTCHANGE:
      CMControlListChange(Message);
      return;
    default:
      inherited::Dispatch(Message);
      return;
  }
}

// With a window, unhandled messages go to the class's original procedure, so a subclassed standard
// control keeps its behaviour; without one, the windowless text handling applies.
void TWinControl::DefaultHandler(TMessage& Message) {
  if (!FHandle) {
    inherited::DefaultHandler(Message);
    return;
  }
  Message.Result =
      CallWindowProc(FDefWndProc ? FDefWndProc : DefWindowProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::PaintWindow(HDC DC) {
  // A window of our own class has nothing to paint by default; a subclassed
  // standard control paints through its own window procedure.
  if (FDefWndProc == nullptr || FDefWndProc == DefWindowProc) return;
  TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
  DefaultHandler(m);
}

// Paints graphic children from First onward; when First is not in the list, all are painted. Each
// child draws at (0,0), because the window origin is shifted to its place and the clip cut to its
// size, and SaveDC/RestoreDC undo both for the next child. Children outside the clip region are
// skipped.
void TWinControl::PaintControls(HDC DC, TControl* First) {
  std::size_t i = 0;
  if (First) {
    auto it = std::find(FControls.begin(), FControls.end(), First);
    if (it != FControls.end()) i = static_cast<std::size_t>(it - FControls.begin());
  }
  for (; i < FControls.size(); ++i) {
    TControl* c = FControls[i];
    if (!(c->FVisible || c->ComponentState().Contains(csDesigning))) continue;
    TRect r = c->BoundsRect();
    if (!RectVisible(DC, &r)) continue;
    // csPaintCopy passes down for one paint only and is cleared on the child afterwards.
    if (FControlState.Contains(csPaintCopy)) c->FControlState.Include(csPaintCopy);
    int saved = SaveDC(DC);
    OffsetWindowOrgEx(DC, -c->FLeft, -c->FTop, nullptr);
    IntersectClipRect(DC, 0, 0, c->FWidth, c->FHeight);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, saved);
    c->FControlState.Exclude(csPaintCopy);
  }
}

// Uses the DC carried by the message, from double buffering or a parent, or else starts a paint
// cycle and ends it afterwards. Opaque graphic children are cut from the clip so the window does
// not paint under them; if they cover everything, PaintWindow is skipped. The children are painted
// last, on top.
void TWinControl::PaintHandler(TWMPaint& Message) {
  HDC dc = Message.DC;
  PAINTSTRUCT ps{};
  if (!dc) dc = BeginPaint(FHandle, &ps);
  if (dc) {
    if (FControls.empty()) {
      PaintWindow(dc);
    } else {
      int saved = SaveDC(dc);
      int clip = SIMPLEREGION;
      for (TControl* c : FControls) {
        if ((c->FVisible || c->ComponentState().Contains(csDesigning)) && c->FControlStyle.Contains(csOpaque)) {
          clip = ExcludeClipRect(dc, c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight);
          if (clip == NULLREGION) break;
        }
      }
      if (clip != NULLREGION) PaintWindow(dc);
      RestoreDC(dc, saved);
    }
    PaintControls(dc, nullptr);
  }
  if (!Message.DC) EndPaint(FHandle, &ps);
}

void TWinControl::WMPaint(TWMPaint& Message) {
  // A window without graphic children and not custom-painted lets its default procedure paint;
  // everything else goes through PaintHandler.
  if (!FDoubleBuffered || Message.DC) {
    if (!FControlState.Contains(csCustomPaint) && FControls.empty()) {
      TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(Message.DC), 0, 0};
      DefaultHandler(m);
      Message.Result = m.Result;
    } else {
      PaintHandler(Message);
    }
    return;
  }
  // Double buffering: erase and paint into a memory bitmap of the client
  // area, then copy it to the window in one go.
  TRect client = ClientRect();
  // An empty client area still needs a begin/end pair to validate the update region, or WM_PAINT
  // would keep coming.
  if (client.right <= 0 || client.bottom <= 0) {
    PAINTSTRUCT ps{};
    BeginPaint(FHandle, &ps);
    EndPaint(FHandle, &ps);
    return;
  }
  // The bitmap is made compatible with the screen, since a memory DC created from nullptr starts
  // with a 1x1 monochrome bitmap, and a bitmap compatible with it would be monochrome.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  HDC memDC = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(memDC, bitmap);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(FHandle, &ps);
  // Both parameters are the memory DC, which is the sign WMEraseBkgnd uses to let this erase
  // through.
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memDC), reinterpret_cast<LPARAM>(memDC));
  Message.DC = memDC;
  // The recursive call carries a DC, so it takes the direct path and draws into the bitmap.
  WMPaint(Message);
  Message.DC = nullptr;
  if (dc) BitBlt(dc, 0, 0, client.right, client.bottom, memDC, 0, 0, SRCCOPY);
  EndPaint(FHandle, &ps);
  SelectObject(memDC, oldBitmap);
  DeleteDC(memDC);
  DeleteObject(bitmap);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  // A double-buffered control erases only into its memory bitmap, where
  // the message's two parameters are the same DC.
  if (!FDoubleBuffered || reinterpret_cast<LPARAM>(Message.DC) == Message.Unused) {
    TRect r = ClientRect();
    FillRect(Message.DC, &r, FBrush->Handle());
  }
  // Result 1 tells the system the background is handled in every case, so a double-buffered window
  // is never erased on screen, which would flicker.
  Message.Result = 1;
}

// Fields are read from the window first, so children are aligned in the new client area before
// OnResize runs.
void TWinControl::WMSize(TMessage& Message) {
  UpdateBounds();
  DefaultHandler(Message);
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

// A graphic child under the point gets the first chance, then this control's own pop-up menu. If
// neither handles it, the default procedure passes the message on to the parent window.
void TWinControl::WMContextMenu(TMessage& Message) {
  if (Message.Result != 0) return;
  TPoint screen{static_cast<SHORT>(Message.LParamLo()), static_cast<SHORT>(Message.LParamHi())};
  if (!(screen.x == -1 && screen.y == -1)) {
    TControl* child = ControlAtPos(ScreenToClient(screen), false);
    if (child) {
      Message.Result = child->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
      if (Message.Result != 0) return;
    }
  }
  inherited::WMContextMenu(Message);
  if (Message.Result == 0) DefaultHandler(Message);
}

void TWinControl::WMMove(TMessage& Message) {
  UpdateBounds();
  DefaultHandler(Message);
}

// Only this window's own client area is handled. The screen cursor wins, then the cursor of the
// child under the pointer (ignored at design time), then this control's. If all are crDefault, the
// default procedure sets the class cursor.
void TWinControl::WMSetCursor(TWMSetCursor& Message) {
  if (Message.CursorWnd == FHandle && Message.HitTest == HTCLIENT) {
    TCursor cursor = crDefault;
    POINT p{};
    GetCursorPos(&p);
    ::ScreenToClient(FHandle, &p);
    // A screen cursor (an hourglass while busy) wins over the controls'.
    if (Screen) cursor = Screen->Cursor();
    TControl* control = ControlAtPos(p, false);
    if (cursor == crDefault && control && !control->ComponentState().Contains(csDesigning)) cursor = control->FCursor;
    if (cursor == crDefault) cursor = FCursor;
    if (cursor != crDefault) {
      ::SetCursor(qv::classlib::cursorHandle(cursor));
      Message.Result = 1;
      return;
    }
  }
  // The message is rebuilt with the hit-test code in the low word and the mouse message in the
  // high word, the layout the system uses.
  TMessage m{Message.Msg, reinterpret_cast<WPARAM>(Message.CursorWnd),
             MAKELPARAM(static_cast<WORD>(Message.HitTest), Message.MouseMsg), 0};
  DefaultHandler(m);
  Message.Result = m.Result;
}

// The system colour change goes first to this control and, through CMSysColorChange, on to its
// children.
void TWinControl::WMSysColorChange(TMessage& Message) {
  Perform(CM_SYSCOLORCHANGE);
  DefaultHandler(Message);
}

void TWinControl::CMSysColorChange(TMessage& Message) {
  // Brushes of system colours keep the old value in their handle.
  FBrush->SetColor(clNone);
  FBrush->SetColor(FColor);
  Broadcast(Message);
}

// The system's leave message for this window clears the mouse control when it is this window or
// one of its graphic children; child windows track their own leave.
void TWinControl::WMMouseLeave(TMessage& Message) {
  FTrackingLeave = false;
  if (mouseCtl == this || (mouseCtl && mouseCtl->FParent == this && !dynamic_cast<TWinControl*>(mouseCtl)))
    setMouseControl(nullptr);
  DefaultHandler(Message);
}

// The last message a window gets, including when the system or a parent destroys it. The map entry
// is erased after default processing, so messages sent during it still reach the control.
void TWinControl::WMNCDestroy(TMessage& Message) {
  DefaultHandler(Message);
  if (FHandle) windowMap().erase(FHandle);
  FHandle = nullptr;
  FTrackingLeave = false;
}

// A handler that sets Key to zero swallows the key, and true stops default processing; a changed
// key is passed on to default processing.
bool TWinControl::DoKeyDown(TWMKey& Message) {
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  WORD key = Message.CharCode;
  KeyDown(key, KeyDataToShiftState(Message.KeyData));
  Message.CharCode = key;
  return key == 0;
}

// The character passes through as one byte; a handler setting it to zero swallows it.
bool TWinControl::DoKeyPress(TWMKey& Message) {
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  char ch = static_cast<char>(Message.CharCode);
  KeyPress(ch);
  Message.CharCode = static_cast<BYTE>(ch);
  return ch == 0;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  WORD key = Message.CharCode;
  KeyUp(key, KeyDataToShiftState(Message.KeyData));
  Message.CharCode = key;
  return key == 0;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::WMKeyDown(TWMKey& Message) {
  if (DoKeyDown(Message)) return;
  // The message is rebuilt with the key as the handler left it, so a remapped key reaches the
  // default procedure.
  TMessage m{Message.Msg, Message.CharCode, Message.KeyData, 0};
  DefaultHandler(m);
  Message.Result = m.Result;
}

void TWinControl::WMKeyUp(TWMKey& Message) {
  if (DoKeyUp(Message)) return;
  TMessage m{Message.Msg, Message.CharCode, Message.KeyData, 0};
  DefaultHandler(m);
  Message.Result = m.Result;
}

void TWinControl::WMChar(TWMKey& Message) {
  if (DoKeyPress(Message)) return;
  TMessage m{Message.Msg, Message.CharCode, Message.KeyData, 0};
  DefaultHandler(m);
  Message.Result = m.Result;
}

// EnableWindow sends WM_ENABLE, which WndProc turns into a repaint for custom controls. At design
// time the window stays enabled.
void TWinControl::CMEnabledChanged(TMessage& Message) {
  (void)Message;
  if (FHandle && !ComponentState().Contains(csDesigning)) EnableWindow(FHandle, FEnabled);
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
  (void)Message;
  if (!ComponentState().Contains(csDesigning)) updateShowing();
}

void TWinControl::CMShowingChanged(TMessage& Message) { (void)Message; }

// The erase brush follows the colour, and children that follow the parent re-read it, since
// NotifyControls sends WParam 0.
void TWinControl::CMColorChanged(TMessage& Message) {
  inherited::CMColorChanged(Message);
  FBrush->SetColor(FColor);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

// The window font is updated for standard controls, then children that follow the parent's font
// pick it up.
void TWinControl::CMFontChanged(TMessage& Message) {
  inherited::CMFontChanged(Message);
  if (FHandle) SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), 0);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage& Message) {
  inherited::CMShowHintChanged(Message);
  NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMTextChanged(TMessage& Message) { inherited::CMTextChanged(Message); }

// ---------------------------------------------------------------------------
TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Value) {
  if (Value == FControl) return;
  FreeHandle();
  FControl = Value;
}

// The field is cleared before the DC is released, so a re-entrant call returns at once, and the
// canvas drops the handle before the DC goes back to the system.
void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  HDC dc = FDeviceContext;
  FDeviceContext = nullptr;
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, dc);
  FWindowHandle = nullptr;
}

// A window control gets a DC of its own window. A windowless control borrows its parent's, with
// the origin moved to its place and the clip cut to its size, so drawing at (0,0) lands on it.
// Without a parent there is no DC. FreeHandle returns the DC to the cache.
void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  FreeHandle();
  if (auto* win = dynamic_cast<TWinControl*>(FControl)) {
    FWindowHandle = win->Handle();
    FDeviceContext = GetDCEx(FWindowHandle, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  } else {
    TWinControl* parent = FControl->Parent();
    if (!parent) return;
    FWindowHandle = parent->Handle();
    FDeviceContext = GetDCEx(FWindowHandle, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    if (FDeviceContext) {
      SetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
      IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
    }
  }
  if (FDeviceContext) SetHandle(FDeviceContext);
}

// ---------------------------------------------------------------------------
TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  auto* canvas = new TControlCanvas();
  canvas->SetControl(this);
  FCanvas = canvas;
}

TGraphicControl::~TGraphicControl() { delete FCanvas; }

void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    TWMPaint m(Message);
    WMPaint(m);
    Message.Result = m.Result;
    return;
  }
  inherited::Dispatch(Message);
}

// Paints only with a DC supplied by the parent's PaintControls; a plain WM_PAINT without one does
// nothing. The canvas is locked, and the DC is detached after Paint even if Paint throws.
void TGraphicControl::WMPaint(TWMPaint& Message) {
  if (!Message.DC || ComponentState().Contains(csDestroying)) return;
  auto* canvas = static_cast<TControlCanvas*>(FCanvas);
  canvas->FreeHandle();
  canvas->Lock();
  canvas->SetHandle(Message.DC);
  try {
    Paint();
  } catch (...) {
    canvas->SetHandle(nullptr);
    canvas->Unlock();
    throw;
  }
  canvas->SetHandle(nullptr);
  canvas->Unlock();
}

// ---------------------------------------------------------------------------
TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  auto* canvas = new TControlCanvas();
  canvas->SetControl(this);
  FCanvas = canvas;
}

TCustomControl::~TCustomControl() {
  delete FCanvas;
  FCanvas = nullptr;
}

// Lends DC to the canvas for one call of Paint, with the same locking and cleanup on exceptions as
// graphic controls use.
void TControlCanvas::PaintOn(HDC DC, const std::function<void()>& Paint) {
  FreeHandle();
  Lock();
  SetHandle(DC);
  try {
    Paint();
  } catch (...) {
    SetHandle(nullptr);
    Unlock();
    throw;
  }
  SetHandle(nullptr);
  Unlock();
}

void TCustomControl::PaintWindow(HDC DC) {
  static_cast<TControlCanvas*>(FCanvas)->PaintOn(DC, [this] { Paint(); });
}

// csCustomPaint sends painting through PaintHandler, so Paint runs even when there are no graphic
// children.
void TCustomControl::WMPaint(TWMPaint& Message) {
  FControlState.Include(csCustomPaint);
  inherited::WMPaint(Message);
  FControlState.Exclude(csCustomPaint);
}

// ---------------------------------------------------------------------------
THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  // Starts hidden in the hint colours; ActivateHint shows it.
  FVisible = false;
  SetColor(clInfoBk);
  if (Screen) Font()->Assign(Screen->HintFont());
  Canvas()->Font()->Assign(Font());
}

void THintWindow::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // A top-level pop-up with no owner: the tool-window style keeps it off the taskbar, and topmost
  // keeps it above other windows. CS_SAVEBITS keeps what lies behind it, so hiding it needs no
  // repaint underneath.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WndParent = nullptr;
  Params.WindowClass.style |= CS_SAVEBITS;
}

void THintWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_NCHITTEST) {
    // Reports itself transparent to hit testing, so clicks and moves over the hint go to the
    // window beneath.
    Message.Result = HTTRANSPARENT;
    return;
  }
  inherited::WndProc(Message);
}

// DT_CALCRECT measures the wrapped text at width MaxWidth without drawing. Text measured at 120x16
// gives a 126x20 rectangle; the margins match the inset Paint uses.
TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) {
  (void)AData;
  Canvas()->Font()->Assign(Font());
  RECT r{0, 0, MaxWidth, 0};
  DrawText(Canvas()->Handle(), AHint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // The border and a margin around the text.
  return {0, 0, r.right + 6, r.bottom + 4};
}

// The rectangle is moved, never resized. On a 1920-wide screen, a hint from 1850 to 1950 moves
// left by 30 to 1820..1920. The left and top checks run last, so a hint larger than the screen
// lines up with the left and top edges.
void THintWindow::ActivateHint(const TRect& Rect, const std::string& AHint) {
  SetCaption(AHint);
  TRect r = Rect;
  // Kept on the screen: moved left or up rather than cut off.
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  if (r.right > screenW) OffsetRect(&r, screenW - r.right, 0);
  if (r.left < 0) OffsetRect(&r, -r.left, 0);
  if (r.bottom > screenH) OffsetRect(&r, 0, screenH - r.bottom);
  if (r.top < 0) OffsetRect(&r, 0, -r.top);
  SetBoundsRect(r);
  // Shown topmost without being activated, so focus stays where it was.
  SetWindowPos(Handle(), HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

// Only hides the window; the handle is kept for the next hint.
void THintWindow::ReleaseHandle() {
  if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
}

bool THintWindow::IsHintShowing() { return HandleAllocated() && IsWindowVisible(FHandle); }

// Fills with the control's colour and draws a one-pixel black frame with the brush. The text is
// drawn transparently, inset by the same 3 and 2 pixels that CalcHintRect added.
void THintWindow::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  c->Brush()->SetColor(clBlack);
  c->FrameRect(r);
  c->Font()->Assign(Font());
  c->Font()->SetColor(clInfoText);
  SetBkMode(c->Handle(), TRANSPARENT);
  RECT t{r.left + 3, r.top + 2, r.right - 3, r.bottom - 2};
  std::string text = Caption();
  DrawText(c->Handle(), text.c_str(), -1, &t, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}
