/*
 * Implements the extra controls. A timer is driven by WM_TIMER on its own hidden message-only
 * window. A panel paints nested bevel frames with frame3D. An image places and draws its picture
 * through pictureDestRect and paintPicture. There are bevel and shape painters, a notebook whose
 * pages are managed through a TStrings adapter, and a colour combo box filled from the registered
 * colour identifiers. Setters store the new value, then repaint, re-lay out or re-arm. While
 * csLoading is set, the notebook's page index and the colour box's selection and style are
 * recorded, and Loaded applies them.
 */
#include "platform/classlib/ExtCtrls.h"

#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Forms.h"
#include "platform/os/user/User.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/classlib/TypInfo.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr const char* kTimerClass = "TTimerWindow";
// Each TTimer has its own window, so one fixed timer id per window is enough.
constexpr UINT_PTR kTimerId = 1;
}  // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

// IsWindow guards against a handle whose window is already gone; the timer is killed before its
// window is destroyed.
TTimer::~TTimer() {
  if (FWindowHandle && IsWindow(FWindowHandle)) {
    KillTimer(FWindowHandle, kTimerId);
    DestroyWindow(FWindowHandle);
  }
}

// One static procedure serves every timer window and finds its TTimer through GWLP_USERDATA, which
// UpdateTimer sets. An exception from Timer is passed to Application->HandleException instead of
// leaving the window procedure.
LRESULT TTimer::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    // The user data is zero until SetWindowLongPtr runs after CreateWindowEx, so messages arriving
    // before that are ignored.
    auto* self = reinterpret_cast<TTimer*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (self) {
      try {
        self->Timer();
      } catch (...) {
        if (Application) Application->HandleException(self);
      }
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The running timer is always stopped first and re-armed only if Enabled, Interval and OnTimer all
// allow it. A change therefore restarts the count. The window is made on the first arming and kept
// afterwards, even when the timer is stopped.
void TTimer::UpdateTimer() {
  bool alive = FWindowHandle && IsWindow(FWindowHandle);
  if (alive && FArmed) KillTimer(FWindowHandle, kTimerId);
  FArmed = false;
  // For example, SetInterval(0) stops the timer and returns here, leaving the window alive with
  // FArmed false.
  if (!(FEnabled && FInterval != 0 && OnTimer)) return;
  if (!alive) {
    WNDCLASSA wc{};
    // The class is registered only once per process; later timers find it through GetClassInfo.
    if (!GetClassInfo(nullptr, kTimerClass, &wc)) {
      wc = WNDCLASSA{};
      wc.lpfnWndProc = &TTimer::WndProc;
      wc.lpszClassName = kTimerClass;
      RegisterClass(&wc);
    }
    // An HWND_MESSAGE parent gives a window that is never shown but still receives WM_TIMER.
    FWindowHandle = CreateWindowEx(0, kTimerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // If creation fails, the timer stays disarmed and the next UpdateTimer tries again.
    if (FWindowHandle == nullptr) return;
    SetWindowLongPtr(FWindowHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // SetTimer returns zero on failure; FArmed records whether the next UpdateTimer must call
  // KillTimer.
  FArmed = SetTimer(FWindowHandle, kTimerId, FInterval, nullptr) != 0;
}

void TTimer::SetEnabled(bool Value) {
  // Equal values return early, so reassigning the same value does not restart the count.
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(UINT Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

// Unlike the other setters, this one has no equality check: every assignment re-arms the timer.
void TTimer::SetOnTimer(TNotifyEvent Value) {
  OnTimer = std::move(Value);
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

// FEnabled and OnTimer are checked again when the message is handled. A WM_TIMER handled after
// disabling or clearing the handler therefore calls nothing.
void TTimer::Timer() {
  if (FEnabled && OnTimer) OnTimer(this);
}

// ---------------------------------------------------------------------------
namespace {

// A brush is made for each call and deleted after the fill; ColorToRGB also turns system colour
// constants into RGB values.
void fillColor(HDC DC, const TRect& R, TColor Color) {
  HBRUSH b = CreateSolidBrush(ColorToRGB(Color));
  FillRect(DC, &R, b);
  DeleteObject(b);
}

const TIdentMapEntry kBorderStyles[] = {{0, "bsNone"}, {1, "bsSingle"}};

bool identToBorderStyle(const std::string& Ident, int& Value) {
  // The count 2 must match the number of entries in kBorderStyles.
  return IdentToInt(Ident, Value, kBorderStyles, 2);
}
bool borderStyleToIdent(int Value, std::string& Ident) { return IntToIdent(Value, Ident, kBorderStyles, 2); }

// Runs during static initialisation, so that streaming can convert the identifiers bsNone and
// bsSingle for the integer type "TBorderStyle".
const bool kBorderStyleRegistered = [] {
  RegisterIntegerConsts(qv::classlib::namedIntegerType("TBorderStyle"), identToBorderStyle, borderStyleToIdent);
  return true;
}();

}  // namespace

// Each pass fills one one-pixel ring and shrinks Rect by 1 on every side, stopping early once Rect
// is empty. For {0,0,10,10} with Width 2: the right edge fills column 9 over rows 0..9 and the
// bottom edge fills row 9 over columns 0..9. The second ring is drawn in {1,1,9,9}, and Rect ends
// as {2,2,8,8}.
void qv::classlib::frame3D(HDC DC, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  for (int i = 0; i < Width; ++i) {
    if (Rect.right - Rect.left <= 0 || Rect.bottom - Rect.top <= 0) break;
    int l = Rect.left, t = Rect.top, r = Rect.right - 1, b = Rect.bottom - 1;
    fillColor(DC, {l, t, r, t + 1}, TopColor);
    fillColor(DC, {l, t, l + 1, b}, TopColor);
    fillColor(DC, {r, t, r + 1, b + 1}, BottomColor);
    fillColor(DC, {l, b, r + 1, b + 1}, BottomColor);
    InflateRect(&Rect, -1, -1);
  }
}

// The whole style set is replaced, not extended. The colour is set both on FColor and on the
// brush.
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable};
  FWidth = 185;
  FHeight = 41;
  FParentColor = false;
  FColor = clBtnFace;
  FBrush->SetColor(clBtnFace);
}

// Border geometry changes the client rect that AdjustClientRect computes, so children are
// re-aligned before the repaint.
void TCustomPanel::bordersChanged() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
  if (Value == FBevelInner) return;
  FBevelInner = Value;
  bordersChanged();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
  if (Value == FBevelOuter) return;
  FBevelOuter = Value;
  bordersChanged();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
  // Values below 1 are clamped, so SetBevelWidth(0) stores 1.
  if (Value < 1) Value = 1;
  if (Value == FBevelWidth) return;
  FBevelWidth = Value;
  bordersChanged();
}

void TCustomPanel::SetBorderWidth(int Value) {
  if (Value < 0) Value = 0;
  if (Value == FBorderWidth) return;
  FBorderWidth = Value;
  bordersChanged();
}

void TCustomPanel::SetBorderStyle(TPanelBorderStyle Value) {
  // The style is normalised to 0 or 1: 5 is stored as 1, and a later set to 1 counts as unchanged.
  Value = Value ? 1 : 0;
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // WS_EX_CLIENTEDGE is applied only in CreateParams, so the window must be recreated for the new
  // style to show.
  RecreateWnd();
  bordersChanged();
}

void TCustomPanel::SetParentBackground(bool Value) {
  if (Value == FParentBackground) return;
  FParentBackground = Value;
  Invalidate();
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FBorderStyle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// The inset is BorderWidth plus one BevelWidth for each bevel present, the same layers Paint
// draws. With BorderWidth 2, BevelWidth 3 and both bevels, each side shrinks by 8.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
  inherited::AdjustClientRect(Rect);
  int inset = FBorderWidth;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  InflateRect(&Rect, -inset, -inset);
}

// The caption is painted by Paint, so a text change needs a repaint.
void TCustomPanel::CMTextChanged(TMessage& Message) {
  inherited::CMTextChanged(Message);
  Invalidate();
}

// Layers are drawn from the outside in: outer bevel, a border ring in the panel colour, inner
// bevel, then the fill. Each frame3D call shrinks r, so the fill and the caption land inside the
// frames.
void TCustomPanel::Paint() {
  HDC dc = Canvas()->Handle();
  TRect r = ClientRect();
  // bvLowered puts the shadow on the top and left; bvRaised and bvSpace both get the raised
  // colours.
  auto colours = [](TPanelBevel Bevel, TColor& Top, TColor& Bottom) {
    Top = Bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    Bottom = Bevel == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  TColor top, bottom;
  if (FBevelOuter != bvNone) {
    colours(FBevelOuter, top, bottom);
    qv::classlib::frame3D(dc, r, top, bottom, FBevelWidth);
  }
  qv::classlib::frame3D(dc, r, FColor, FColor, FBorderWidth);
  if (FBevelInner != bvNone) {
    colours(FBevelInner, top, bottom);
    qv::classlib::frame3D(dc, r, top, bottom, FBevelWidth);
  }
  fillColor(dc, r, FColor);
  std::string text = Caption();
  if (text.empty()) return;
  SelectObject(dc, FFont->Handle());
  SetBkMode(dc, TRANSPARENT);
  // A disabled panel draws its caption in the system grey text colour.
  SetTextColor(dc, Enabled() ? ColorToRGB(FFont->Color()) : GetSysColor(COLOR_GRAYTEXT));
  // DT_VCENTER takes effect only together with DT_SINGLELINE; the caption is placed in r, the area
  // left inside the frames.
  UINT flags = DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE |
               (FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT);
  DrawText(dc, text.c_str(), -1, &r, flags);
}

// ---------------------------------------------------------------------------
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(new TPicture()) {
  FControlStyle.Include(csReplicatable);
  FWidth = 105;
  FHeight = 105;
  // pictureChanged runs on every change to the picture; the destructor clears this handler before
  // freeing the picture.
  FPicture->OnChange = [this](TObject*) { pictureChanged(); };
}

TImage::~TImage() {
  FPicture->OnChange = nullptr;
  delete FPicture;
}

// An empty picture first gets a bitmap of the control's size. The canvas change hook is installed
// only when the canvas has none. It repaints after drawing on the canvas, except while Paint
// itself is drawing (FDrawing).
TCanvas* TImage::Canvas() {
  if (!FPicture->Graphic()) {
    TBitmap bmp;
    bmp.SetSize(FWidth, FHeight);
    FPicture->SetGraphic(&bmp);
  }
  auto* bmp = dynamic_cast<TBitmap*>(FPicture->Graphic());
  if (!bmp) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  TCanvas* c = bmp->Canvas();
  if (!c->OnChange) c->OnChange = [this](TObject*) { if (!FDrawing) Invalidate(); };
  return c;
}

// AutoSize resizes only when the graphic has a positive width and height. Transparency is applied
// to every graphic except a metafile.
void TImage::pictureChanged() {
  TGraphic* g = FPicture->Graphic();
  if (FAutoSize && g && g->Width() > 0 && g->Height() > 0) SetBounds(FLeft, FTop, g->Width(), g->Height());
  if (g && !dynamic_cast<TMetafile*>(g)) g->SetTransparent(FTransparent);
  Invalidate();
}

void TImage::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  // Running pictureChanged means switching AutoSize on resizes to the picture at once.
  pictureChanged();
}

void TImage::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  Invalidate();
}

void TImage::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  Invalidate();
}

void TImage::SetProportional(bool Value) {
  if (Value == FProportional) return;
  FProportional = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  pictureChanged();
}

TRect TImage::DestRect() {
  return qv::classlib::pictureDestRect(FPicture->Width(), FPicture->Height(), ClientWidth(), ClientHeight(), FStretch,
                                       FProportional, FCenter);
}

void TImage::Paint() {
  // TGraphicControl::Canvas is named explicitly because TImage::Canvas returns the picture's
  // bitmap canvas, not the control's.
  qv::classlib::paintPicture(this, TGraphicControl::Canvas(), FPicture->Graphic(), DestRect(), FDrawing);
}

// ---------------------------------------------------------------------------
TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 50;
  FHeight = 50;
}

void TBevel::SetShape(TBevelShape Value) {
  if (Value == FShape) return;
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Invalidate();
}

// Style bsLowered swaps the colours: shadow on the top and left, highlight on the bottom and
// right. End points of w and h lie one past the last pixel, because LineTo does not draw its final
// point.
void TBevel::Paint() {
  TCanvas* c = Canvas();
  TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  auto line = [c](TColor Color, int X1, int Y1, int X2, int Y2) {
    c->Pen()->SetColor(Color);
    c->MoveTo(X1, Y1);
    c->LineTo(X2, Y2);
  };
  // Top and left edges in the first colour, bottom and right in the second,
  // as nested polylines.
  auto bevelRect = [&](TColor A, TColor B, int L, int T, int R, int Bt) {
    c->Pen()->SetColor(A);
    c->MoveTo(L, Bt);
    c->LineTo(L, T);
    c->LineTo(R, T);
    c->Pen()->SetColor(B);
    c->LineTo(R, Bt);
    // The bottom edge ends at L - 1 so that, with the end point left out, the pixel at column L is
    // still drawn.
    c->LineTo(L - 1, Bt);
  };
  int w = FWidth, h = FHeight;
  switch (FShape) {
    case bsBox:
      bevelRect(c1, c2, 0, 0, w - 1, h - 1);
      break;
    case bsFrame:
      // bsFrame draws two single-colour rectangles, the second offset by one pixel right and down,
      // giving a grooved frame.
      bevelRect(c1, c1, 0, 0, w - 2, h - 2);
      bevelRect(c2, c2, 1, 1, w - 1, h - 1);
      break;
    case bsTopLine:
      line(c1, 0, 0, w, 0);
      line(c2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(c1, 0, h - 2, w, h - 2);
      line(c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(c1, 0, 0, 0, h);
      line(c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(c1, w - 2, 0, w - 2, h);
      line(c2, w - 1, 0, w - 1, h);
      break;
    case bsSpacer:
      break;
  }
}

// ---------------------------------------------------------------------------
TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner), FBrush(new TBrush()), FPen(new TPen()) {
  FControlStyle.Include(csReplicatable);
  FWidth = 65;
  FHeight = 65;
  // Any change to the pen or the brush repaints the shape.
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() {
  delete FBrush;
  delete FPen;
}

void TShape::SetShape(TShapeType Value) {
  if (Value == FShape) return;
  FShape = Value;
  Invalidate();
}

// The figure is inset by half the pen width so that thick pens stay inside the control; pen widths
// 0 and 1 both give FWidth. For example, pen 1 on a 65 x 40 stCircle gives w 65 and h 40; since h
// < w, x moves by 12 and w becomes 40.
void TShape::Paint() {
  TCanvas* c = Canvas();
  c->SetPen(FPen);
  c->SetBrush(FBrush);
  int pw = FPen->Width();
  int x = pw / 2, y = pw / 2;
  int w = FWidth - pw + 1, h = FHeight - pw + 1;
  if (pw == 0) {
    --w;
    --h;
  }
  if (w < h && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) {
    y += (h - w) / 2;
    h = w;
  } else if (h < w && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) {
    x += (w - h) / 2;
    w = h;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare:
      c->Rectangle(x, y, x + w, y + h);
      break;
    case stRoundRect:
    case stRoundSquare: {
      // The corner ellipse is a quarter of the shorter side.
      int s = std::min(w, h) / 4;
      c->RoundRect(x, y, x + w, y + h, s, s);
      break;
    }
    case stEllipse:
    case stCircle:
      c->Ellipse(x, y, x + w, y + h);
      break;
  }
}

// ---------------------------------------------------------------------------
TPage::TPage(TComponent* AOwner) : TCustomControl(AOwner) {
  // Pages start hidden and client-aligned, so only the page SetPageIndex shows is visible, and it
  // fills the notebook.
  FControlStyle.Include(csAcceptsControls);
  FVisible = false;
  FAlign = alClient;
}

void TPage::Paint() {
  HDC dc = Canvas()->Handle();
  fillColor(dc, ClientRect(), FColor);
}

void TPage::ReadState(TReader* Reader) {
  // Reader->Parent() is the control the page is read into; adoptPage ignores a page already
  // listed.
  if (auto* notebook = dynamic_cast<TNotebook*>(Reader->Parent())) notebook->adoptPage(this);
  inherited::ReadState(Reader);
}

// The notebook's page names as a TStrings over its pages.
class TNotebook::TPageAccess : public TStrings {
 public:
  explicit TPageAccess(TNotebook* Notebook) : FNotebook(Notebook) {}
  // Deleting from the end keeps the indexes of the pages still to be deleted unchanged.
  void Clear() override {
    while (GetCount() > 0) Delete(GetCount() - 1);
  }
  void Delete(int Index) override {
    checkIndex(Index);
    FNotebook->deletePage(Index);
  }
  void Insert(int Index, const std::string& S) override {
    // Index may equal Count, which appends; checkIndex would reject that.
    if (Index < 0 || Index > GetCount()) throw EStringListError("List index out of bounds (%d)", {Index});
    FNotebook->insertPage(Index, S);
  }

 protected:
  std::string Get(int Index) const override {
    checkIndex(Index);
    return FNotebook->FPageList[static_cast<std::size_t>(Index)]->Caption();
  }
  int GetCount() const override { return static_cast<int>(FNotebook->FPageList.size()); }
  TObject* GetObject(int Index) const override {
    checkIndex(Index);
    return FNotebook->FPageList[static_cast<std::size_t>(Index)];
  }
  void Put(int Index, const std::string& S) override {
    checkIndex(Index);
    FNotebook->FPageList[static_cast<std::size_t>(Index)]->SetCaption(S);
  }
  void PutObject(int Index, TObject* AObject) override {
    (void)Index;
    (void)AObject;
  }

 private:
  void checkIndex(int Index) const {
    if (Index < 0 || Index >= GetCount()) throw EStringListError("List index out of bounds (%d)", {Index});
  }
  TNotebook* FNotebook;
};

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csClickEvents, csDoubleClicks, csOpaque};
  FWidth = 150;
  FHeight = 150;
  FAccess = new TPageAccess(this);
  // FPageIndex is still -1 here, so insertPage also selects this page.
  insertPage(0, "Default");
}

TNotebook::~TNotebook() {
  // The pages are children: the control tree frees them.
  delete FAccess;
}

TPage* TNotebook::Page(int Index) const {
  if (Index < 0 || Index >= PageCount()) return nullptr;
  return FPageList[static_cast<std::size_t>(Index)];
}

// The page is owned and parented by the notebook. If the shown page sits at or after Index,
// FPageIndex moves up with it. For example, with A,B showing 1, inserting at 0 gives index 2,
// still B. When nothing is shown yet, the new page is shown.
void TNotebook::insertPage(int Index, const std::string& Name) {
  auto* page = new TPage(this);
  page->SetCaption(Name);
  page->SetParent(this);
  FPageList.insert(FPageList.begin() + Index, page);
  if (FPageIndex >= Index && FPageIndex >= 0) ++FPageIndex;
  if (FPageIndex < 0) SetPageIndex(Index);
}

void TNotebook::adoptPage(TPage* Page) {
  if (std::find(FPageList.begin(), FPageList.end(), Page) != FPageList.end()) return;
  // If neither PageIndex nor a page has been read yet, the first page will be shown in Loaded.
  FPageList.push_back(Page);
  // A PageIndex read before the pages stays the one shown.
  if (FPendingIndex < 0 && FPageIndex < 0) FPendingIndex = 0;
}

void TNotebook::ReadState(TReader* Reader) {
  // Pages in the resource replace the default page; a resource that only
  // names its pages (Pages.Strings) makes them again.
  bool hasPages = false;
  if (const auto* node = Reader->CurrentNode())
    for (const auto& child : node->Children)
      if (SameText(child.ClassName, "TPage")) hasPages = true;
  // Clear runs before the base class reads the children, so the pages read next are appended to an
  // empty list.
  if (hasPages && !FPagesRead) FAccess->Clear();
  inherited::ReadState(Reader);
  if (hasPages) FPagesRead = true;
}

// When the shown page is deleted, FPageIndex is reset to -1 first. SetPageIndex then neither sees
// an unchanged value nor hides the freed page, and it shows the page now at that index or the last
// one. With A,B,C showing 2, deleting 2 shows B. Deleting the only page leaves -1.
void TNotebook::deletePage(int Index) {
  TPage* page = FPageList[static_cast<std::size_t>(Index)];
  FPageList.erase(FPageList.begin() + Index);
  delete page;
  if (FPageIndex == Index) {
    FPageIndex = -1;
    SetPageIndex(std::min(Index, PageCount() - 1));
  } else if (FPageIndex > Index) {
    --FPageIndex;
  }
}

void TNotebook::SetPageIndex(int Value) {
  // While loading, the value is only recorded, even an out-of-range one; Loaded applies it once
  // the pages exist.
  if (ComponentState().Contains(csLoading)) {
    FPendingIndex = Value;
    return;
  }
  if (Value < 0 || Value >= PageCount() || Value == FPageIndex) return;
  TPage* old = Page(FPageIndex);
  FPageIndex = Value;
  TPage* now = Page(Value);
  // The new page is shown before the old one is hidden; OnPageChanged fires only on a real change.
  now->BringToFront();
  now->SetVisible(true);
  if (old) old->SetVisible(false);
  if (OnPageChanged) OnPageChanged(this);
}

std::string TNotebook::ActivePage() const {
  TPage* p = Page(FPageIndex);
  return p ? p->Caption() : std::string();
}

// IndexOf gives -1 for an unknown name, which SetPageIndex ignores.
void TNotebook::SetActivePage(const std::string& Value) { SetPageIndex(FAccess->IndexOf(Value)); }

void TNotebook::Loaded() {
  inherited::Loaded();
  if (FPendingIndex >= 0) SetPageIndex(FPendingIndex);
  FPendingIndex = -1;
}

// ---------------------------------------------------------------------------
namespace {
// The first 16 identifiers that GetColorValues enumerates count as standard colours and the next 4
// as extended ones; system colours are recognised by a negative value.
constexpr int kStandardColors = 16;
constexpr int kExtendedColors = 4;
// Colours are kept in the Objects slots as pointer-sized integers and recovered by the reverse
// cast.
TObject* colorObject(TColor C) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(C)); }
TColor objectColor(TObject* O) { return static_cast<TColor>(reinterpret_cast<std::intptr_t>(O)); }
std::string prettyName(const std::string& Ident, bool Pretty) {
  // With Pretty, a leading "cl" is removed: "clRed" becomes "Red"; other names stay as they are.
  return Pretty && Ident.rfind("cl", 0) == 0 ? Ident.substr(2) : Ident;
}
}  // namespace

TCustomColorBox::TCustomColorBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  // The list style is set before populate so that the box is a drop-down list from the start.
  TCustomComboBox::SetStyle(csDropDownList);
  populate();
  SetSelected(clBlack);
}

int TCustomColorBox::indexOfColor(TColor Value) const {
  TStrings* items = Items();
  bool custom = FColorStyle.Contains(cbCustomColor);
  // Row 0 is skipped when "Custom..." exists, because its object is also clBlack and would match a
  // search for black.
  for (int i = custom ? 1 : 0; i < items->Count(); ++i)
    if (objectColor(items->Objects(i)) == Value) return i;
  return -1;
}

// Rebuilds the rows in this order: "Custom...", None, Default, then the chosen colour identifiers.
// The old extra row is dropped (FExtraIndex -1); SetSelected adds it again when the kept colour is
// no longer listed.
void TCustomColorBox::populate() {
  TColor keep = ItemIndex() >= 0 ? Selected() : FPendingSelected;
  // A colour kept as an extra item stays; a listed colour that the new style
  // drops leaves nothing selected.
  bool keepExtra = FExtraIndex >= 0 && (ItemIndex() < 0 || ItemIndex() == FExtraIndex);
  bool pretty = FColorStyle.Contains(cbPrettyNames);
  TStrings* items = Items();
  items->BeginUpdate();
  items->Clear();
  FExtraIndex = -1;
  if (FColorStyle.Contains(cbCustomColor)) items->AddObject("Custom...", colorObject(clBlack));
  if (FColorStyle.Contains(cbIncludeNone)) items->AddObject(pretty ? "None" : "clNone", colorObject(clNone));
  if (FColorStyle.Contains(cbIncludeDefault))
    items->AddObject(pretty ? "Default" : "clDefault", colorObject(clDefault));
  int index = 0;
  GetColorValues([&](const std::string& Ident) {
    // index counts every identifier, including ones IdentToColor rejects, so the standard and
    // extended ranges follow enumeration position. For example, i = 17 is taken under
    // cbExtendedColors.
    int i = index++;
    int value = 0;
    if (!IdentToColor(Ident, value)) return;
    bool take = (FColorStyle.Contains(cbStandardColors) && i < kStandardColors) ||
                (FColorStyle.Contains(cbExtendedColors) && i >= kStandardColors &&
                 i < kStandardColors + kExtendedColors) ||
                (FColorStyle.Contains(cbSystemColors) && value < 0);
    if (take) items->AddObject(prettyName(Ident, pretty), colorObject(value));
  });
  items->EndUpdate();
  if (keepExtra || indexOfColor(keep) >= 0 || ComponentState().Contains(csLoading))
    SetSelected(keep);
  else
    TCustomComboBox::SetItemIndex(-1);
}

void TCustomColorBox::SetStyle(TColorBoxStyle Value) {
  if (Value == FColorStyle) return;
  FColorStyle = Value;
  // During loading, the list is rebuilt once in Loaded instead.
  if (!ComponentState().Contains(csLoading)) populate();
}

TColor TCustomColorBox::Colors(int Index) const { return objectColor(Items()->Objects(Index)); }

TColor TCustomColorBox::Selected() const {
  // With nothing selected, or while loading, the recorded colour is returned, so Selected gives
  // back what was last set.
  if (ComponentState().Contains(csLoading) || ItemIndex() < 0) return FPendingSelected;
  return Colors(ItemIndex());
}

void TCustomColorBox::SetSelected(TColor Value) {
  // The colour is recorded even while loading, so that Loaded can apply it.
  FPendingSelected = Value;
  if (ComponentState().Contains(csLoading)) return;
  int i = indexOfColor(Value);
  if (i < 0) {
    // Keep the colour as one extra item after "Custom..." (or first),
    // replacing the one kept before.
    TStrings* items = Items();
    // With "Custom..." the extra row goes at index 1 and the rows after it move down by one. The
    // old extra row is deleted first, and the range check skips a stale index.
    int at = FColorStyle.Contains(cbCustomColor) ? 1 : 0;
    if (FExtraIndex >= 0 && FExtraIndex < items->Count()) items->Delete(FExtraIndex);
    items->InsertObject(at, ColorToString(Value), colorObject(Value));
    FExtraIndex = at;
    i = at;
  }
  TCustomComboBox::SetItemIndex(i);
}

// As the class library's colour box does, "Custom..." asks for a colour
// only when it is taken from the open list or confirmed with Return;
// reached by the arrow keys it is just a row, so walking the rows opens no
// dialog.
bool TCustomColorBox::chooseFromList(int Index) {
  // Only row 0 under cbCustomColor is handled here; every other row returns false.
  if (!FColorStyle.Contains(cbCustomColor) || Index != 0) return false;
  // The row selected when the list opened; the dialog starts from its colour and Cancel returns to
  // it.
  const int before = ItemIndexAtDropDown();
  TColorDialog dialog(nullptr);
  dialog.SetColor(before >= 0 ? Colors(before) : Selected());
  // Cancel keeps the colour the box had when its list opened.
  if (!dialog.Execute()) {
    if (before >= 0 && before != ItemIndex()) choose(before);
    Invalidate();
    return true;
  }
  // A colour the list lacks is added as the extra row by SetSelected.
  SetSelected(dialog.Color());
  if (OnSelect) Change();
  Select();
  return true;
}

void TCustomColorBox::SetDefaultColorColor(TColor Value) {
  if (Value == FDefaultColorColor) return;
  FDefaultColorColor = Value;
  Invalidate();
}

void TCustomColorBox::SetNoneColorColor(TColor Value) {
  if (Value == FNoneColorColor) return;
  FNoneColorColor = Value;
  Invalidate();
}

void TCustomColorBox::Loaded() {
  // The recorded colour is saved before the base Loaded runs. populate and SetSelected then apply
  // it, now that csLoading is clear.
  TColor keep = FPendingSelected;
  inherited::Loaded();
  populate();
  SetSelected(keep);
}

// The swatch is a square one row high minus 2, framed in black and filled inside. For a 16-pixel
// row it spans left+1 to left+15, is filled in 12 x 12, and the text starts at left+18. Rows
// holding clNone or clDefault show their substitute colours.
void TCustomColorBox::DrawItem(HDC DC, int Index, TRect R, bool Selected) {
  if (Selected) FillRect(DC, &R, GetSysColorBrush(COLOR_HIGHLIGHT));
  if (Index < 0 || Index >= Items()->Count()) return;
  TColor c = Colors(Index);
  if (c == clNone) c = FNoneColorColor;
  if (c == clDefault) c = FDefaultColorColor;
  int h = R.bottom - R.top;
  TRect swatch{R.left + 1, R.top + 1, R.left + 1 + h - 2, R.bottom - 1};
  FrameRect(DC, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  InflateRect(&swatch, -1, -1);
  fillColor(DC, swatch, c);
  SelectObject(DC, FFont->Handle());
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, Selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ColorToRGB(FFont->Color()));
  TRect text{R.left + h + 2, R.top, R.right, R.bottom};
  std::string s = Items()->Strings(Index);
  // DT_NOPREFIX draws "&" literally instead of as an underline marker.
  DrawText(DC, s.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

namespace qv::classlib {
// Scales when Stretch is set, or when Proportional is set and the picture exceeds the client area;
// smaller pictures under Proportional alone keep their size. A 200 x 100 picture in 150 x 150,
// proportional: aspect 2, so 150 x 75, centred at offset (0,37). A 100 x 300 picture gives 50 x
// 150. A picture with a zero side fills the client area.
TRect pictureDestRect(int PictureWidth, int PictureHeight, int ClientWidth, int ClientHeight, bool Stretch,
                      bool Proportional, bool Center) {
  int w = PictureWidth, h = PictureHeight;
  const int cw = ClientWidth, ch = ClientHeight;
  if (Stretch || (Proportional && (w > cw || h > ch))) {
    if (Proportional && w > 0 && h > 0) {
      double aspect = static_cast<double>(w) / h;
      if (w > h) {
        w = cw;
        h = static_cast<int>(cw / aspect);
        if (h > ch) {
          h = ch;
          w = static_cast<int>(ch * aspect);
        }
      } else {
        h = ch;
        w = static_cast<int>(ch * aspect);
        if (w > cw) {
          w = cw;
          h = static_cast<int>(cw / aspect);
        }
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r{0, 0, w, h};
  if (Center) OffsetRect(&r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

// The dashed outline is drawn at design time even for an empty graphic. Drawing is cleared before
// an exception is rethrown, so that the image's canvas hook does not keep skipping repaints.
void paintPicture(TGraphicControl* Control, TCanvas* Canvas, TGraphic* Graphic, const TRect& Dest, bool& Drawing) {
  if (Control->ComponentState().Contains(csDesigning)) {
    Canvas->Pen()->SetStyle(psDash);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Rectangle(0, 0, Control->Width(), Control->Height());
  }
  if (!Graphic || Graphic->Empty()) return;
  Drawing = true;
  try {
    Canvas->StretchDraw(Dest, Graphic);
  } catch (...) {
    Drawing = false;
    throw;
  }
  Drawing = false;
}
}  // namespace qv::classlib
