/*
 * Lays out, paints and drives a navigation bar made of groups and their item links. Three
 * view-info layers compute the geometry. TuiNavBarViewInfo holds one TuiNavBarGroupViewInfo per
 * shown group, and each of those holds one TuiNavBarLinkViewInfo per visible link; every colour,
 * font and picture is taken from a group's or item's style item when it assigns that value, and
 * otherwise from a default style. TuiNavBarPainter owns the view info. It rebuilds and relays it
 * out lazily from pending flags in Prepare, draws onto the bar's back buffer, and copies that
 * buffer to the window in Paint. TuiCustomNavBar owns the collections, timers, scroll bar adapter,
 * hint window and drag state, and it turns mouse, wheel and drag messages into state changes
 * followed by InvalidateAll. It also saves its layout to an INI store and loads it back through a
 * staged copy.
 */
#include "navbar/uiNavBar.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "lookandfeel/lkGeometry.h"
#include "lookandfeel/lkGraphics.h"
#include "navbar/uiNavBarConsts.h"
#include "navbar/uiNavBarGraphics.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/SysUtils.h"
#include "platform/os/gdi/Blit.h"
#include "platform/os/gdi/Clip.h"
#include "platform/os/gdi/Dc.h"
#include "platform/os/gdi/DrawText.h"
#include "platform/os/gdi/Font.h"
#include "platform/os/gdi/Rect.h"
#include "platform/os/gdi/Region.h"
#include "platform/os/kernel/Module.h"
#include "platform/os/gdi/Cursor.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/Paint.h"
#include "platform/os/user/ScrollInfo.h"
#include "platform/os/user/Window.h"

namespace {

// The text height of a font on the screen.
int textHeight(TFont* AFont) { return GetFontItemHeight(AFont); }

// Left and top alignment add no flag because DT_LEFT and DT_TOP are DrawText's zero defaults.
// DT_VCENTER and DT_BOTTOM only take effect together with DT_SINGLELINE, which is always added.
UINT alignmentFlags(TuiBarStyleHAlignment AHorz, TuiBarStyleVAlignment AVert) {
  UINT flags = 0;
  switch (AHorz) {
    case haCenter: flags |= DT_CENTER; break;
    case haRight: flags |= DT_RIGHT; break;
    default: break;
  }
  switch (AVert) {
    case vaCenter: flags |= DT_VCENTER; break;
    case vaBottom: flags |= DT_BOTTOM; break;
    default: break;
  }
  // Every caption drawn with these flags stays on one line, and a caption too long for its box
  // ends in an ellipsis.
  return flags | DT_SINGLELINE | DT_END_ELLIPSIS;
}

// The short part of a hint: the text before the first "|".
std::string shortHint(const std::string& AHint) {
  // A hint with no bar is returned whole. For example, "Open|Opens the project" gives "Open", and
  // "|details" gives an empty short hint.
  const size_t bar = AHint.find('|');
  return bar == std::string::npos ? AHint : AHint.substr(0, bar);
}

// PtInRect leaves out the right and bottom edges. A rect {0,0,10,10} contains (9,9) but not
// (10,5), so neighbouring rects that share an edge never both hit.
bool contains(const TRect& R, const TPoint& P) { return PtInRect(&R, P) != 0; }

// The style that gives a value: the item's when it is assigned and its
// AssignedValues hold the value, else the default style.
TuiBaseNavBarStyle* styleFor(TuiNavBarStyleItem* AItem, TuiNavBarDefaultStyle* ADefault,
                             TuiBarStyleAssignedValue AValue) {
  // The item's style counts only for a value it has assigned. An item can therefore override just
  // the font while its colours still come from the default style; a null item always gives the
  // default.
  if (AItem && AItem->Style()->AssignedValues().Contains(AValue)) return AItem->Style();
  return ADefault;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helper-painter bases: nothing drawn.

void TuiBaseImagePainter::DrawImage(TCanvas*, TCustomImageList*, int, TRect, bool) const {}
// These base painter classes are what TuiNavBarPainter's ...PainterClass methods return. Drawing
// through them leaves the back buffer as the background and caption text drawn elsewhere left it.
void TuiBaseSelectionPainter::DrawSelection(TCanvas*, TRect, TColor, TuiNavBarDrawStates) const {}
void TuiBaseBackgroundPainter::DrawBackground(TCanvas*, TRect, TPicture*, bool, TColor, TColor, TColor, BYTE, BYTE,
                                              TuiBarStyleGradientMode) const {}
void TuiBaseGroupBackgroundPainter::DrawBackground(TCanvas*, TRect, TPicture*, TColor, TColor, BYTE, BYTE,
                                                   TuiBarStyleGradientMode) const {}
void TuiBaseGroupBorderPainter::DrawBorder(TCanvas*, TRect, TColor, bool) const {}
void TuiBaseSignPainter::DrawSign(TCanvas*, TRect, TColor, TColor, TColor, TuiNavBarDrawStates) const {}
void TuiBaseHintPainter::DrawHint(TCanvas*, TRect, const std::string&, TPicture*, TColor, TColor, BYTE, BYTE,
                                  TuiBarStyleGradientMode, TFont*) const {}
void TuiBaseButtonPainter::DrawButton(TCanvas*, TRect, TPicture*, TColor, TColor, BYTE, BYTE, TuiBarStyleGradientMode,
                                      TColor, TuiNavBarDrawStates) const {}
// The scroll-button painter receives a button painter class, so the look of a scroll button can
// follow the caption-button painter passed in by DrawTopScrollButton and DrawBottomButton.
void TuiBaseScrollButtonsPainter::DrawBottomButton(TCanvas*, TRect, TuiBaseButtonPainterClass, TColor, TColor, BYTE,
                                                   BYTE, TuiBarStyleGradientMode, TColor, TuiNavBarDrawStates) const {}
void TuiBaseScrollButtonsPainter::DrawTopButton(TCanvas*, TRect, TuiBaseButtonPainterClass, TColor, TColor, BYTE, BYTE,
                                                TuiBarStyleGradientMode, TColor, TuiNavBarDrawStates) const {}
void TuiBaseDropTargetLinkPainter::DrawDropTargetLink(TCanvas*, TPoint, TPoint, TPoint, TPoint, TPoint, TPoint,
                                                      TColor) const {}
void TuiBaseDropTargetGroupPainter::DrawDropTargetGroup(TCanvas*, TRect, TColor, TColor, BYTE, BYTE,
                                                        TuiBarStyleGradientMode) const {}

// A null list, an index of -1 (no image) and an index at or past Count all give false. DrawLink
// tests this before it asks for the image to be drawn.
bool IsNavBarImageAssigned(TCustomImageList* AImageList, int AIndex) {
  return AImageList && AIndex >= 0 && AIndex < AImageList->Count();
}

// ---------------------------------------------------------------------------
// TuiNavBarLinkViewInfo

TuiNavBarLinkViewInfo::TuiNavBarLinkViewInfo(TuiNavBarGroupViewInfo* AGroupInfo, TuiNavBarItemLink* ALink,
                                             bool AImageVisible, bool ACaptionVisible)
    : FGroupInfo(AGroupInfo),
      FControl(AGroupInfo->Control()),
      FPainter(AGroupInfo->OwnerPainter()),
      FLayout(AGroupInfo->Layout()),
      FLink(ALink),
      FItem(ALink ? ALink->Item() : nullptr),
      FTextFont(new TFont),
      FShowsImage(AImageVisible),
      FShowsText(ACaptionVisible) {}

// FTextFont is owned here. GetFont refills it on every call and returns it, so callers must not
// free it or keep it across calls.
TuiNavBarLinkViewInfo::~TuiNavBarLinkViewInfo() { delete FTextFont; }

// Image size follows the owning group, so all links of one group share one image size and one
// layout.
bool TuiNavBarLinkViewInfo::UsesSmallImages() const { return FGroupInfo->UsesSmallLinkImages(); }

// Fills Bounds, ImageBounds and TextBounds for a link whose top-left corner is (X,Y). There are
// three layouts: icon view (image only), small images (image left, caption right) and large images
// (image centred above a centred caption). The right edge W-1-X mirrors the left indent X inside
// the client width W.
void TuiNavBarLinkViewInfo::CalculateBounds(int X, int Y) {
  const int W = FLayout->ClientWidth();
  const int imageW = GetImageWidth(), imageH = GetImageHeight();
  // In icon view the text box is empty, so no caption is drawn and hit tests fall on the image or
  // the whole link bounds.
  if (FGroupInfo->IsIconView()) {
    ImageBounds.top = Y + FLayout->LinkImageVertOffset();
    ImageBounds.left = X + FLayout->LinkImageHorzOffset();
    ImageBounds.right = ImageBounds.left + imageW;
    ImageBounds.bottom = ImageBounds.top + imageH;
    Bounds = TRect{X, Y, ImageBounds.right + FLayout->LinkImageVertOffset(),
                   ImageBounds.bottom + FLayout->LinkImageHorzOffset()};
    TextBounds = TRect{0, 0, 0, 0};
    return;
  }
  // The caption is measured as the painter will draw it: on the back
  // buffer, in the link's font.
  TCanvas* canvas = FControl->BackBuffer()->Canvas();
  const std::string caption = FItem ? FItem->Caption() : std::string();
  // With DT_CALCRECT, DrawText draws nothing; it only sets the rect's extent to the size the text
  // needs. The font is set first so the size matches what DrawLinkCaption will draw later.
  const auto measure = [&](TRect& R) {
    canvas->SetFont(GetFont());
    RECT r = R;
    lkDrawText(canvas->Handle(), caption, r, GetDrawTextFlags() | DT_CALCRECT);
    return r;
  };
  if (UsesSmallImages()) {
    // Half of the small padding goes above the link and half below the taller of the image and the
    // caption.
    ImageBounds.top = Y + FLayout->SmallLinkPadding() / 2;
    ImageBounds.left = X + FLayout->LinkImageHorzOffset();
    ImageBounds.right = ImageBounds.left + imageW;
    ImageBounds.bottom = ImageBounds.top + imageH;
    const int h = GetCaptionHeight();
    // The caption is centred on the image's middle. Example: image 10..26 gives a middle of 18,
    // and a caption height of 17 gives text bounds 10..27.
    const int middle = (ImageBounds.top + ImageBounds.bottom) / 2;
    TextBounds = TRect{ImageBounds.right + FLayout->LinkImageHorzOffset(), middle - h / 2, W - 1 - X, middle - h / 2 + h};
    const TRect measured = measure(TextBounds);
    // The caption box shrinks to the measured width but never reaches past the link's right edge.
    // A longer caption is cut there and gets its ellipsis in DrawLinkCaption.
    TextBounds.right = std::min<LONG>(measured.right, W - 1 - X);
    Bounds = TRect{X, Y, W - 1 - X,
                   std::max(ImageBounds.bottom, TextBounds.bottom) + FLayout->SmallLinkPadding() / 2};
  } else {
    ImageBounds.top = Y + FLayout->LargeLinkPadding() / 2;
    // The large image is centred on the client width. Example: W 150 and an image 32 wide give a
    // left edge of 59.
    ImageBounds.left = W / 2 - FLayout->LargeImageWidth() / 2;
    ImageBounds.right = ImageBounds.left + imageW;
    ImageBounds.bottom = ImageBounds.top + imageH;
    // The text box starts as a single line the full width of the link under the image. Measuring
    // with DT_WORDBREAK may make it taller for a wrapped caption, and the following lines take the
    // measured size.
    TextBounds = TRect{X, ImageBounds.bottom + FLayout->LinkImageVertOffset(), W - 1 - X,
                       ImageBounds.bottom + FLayout->LinkImageVertOffset() + GetCaptionHeight()};
    const TRect measured = measure(TextBounds);
    const int width = measured.right - measured.left, height = measured.bottom - measured.top;
    // The measured text is centred between X and W-X. Example: X 4, W 150 and a width of 60 give a
    // left edge of 4 + (142-60)/2 = 45.
    TextBounds.left = X + (W - 2 * X - width) / 2;
    TextBounds.right = TextBounds.left + width;
    TextBounds.bottom = TextBounds.top + height;
    Bounds = TRect{X, Y, W - 1 - X, TextBounds.bottom + FLayout->LargeLinkPadding() / 2};
  }
}

// All three rects move together. Both the group's OffsetBounds and the scroll in StretchBounds
// rely on this.
void TuiNavBarLinkViewInfo::OffsetBounds(int DX, int DY) {
  OffsetRect(&Bounds, DX, DY);
  OffsetRect(&ImageBounds, DX, DY);
  OffsetRect(&TextBounds, DX, DY);
}

// Four pixels are added to the font's item height, both for the small layout's caption box and for
// the first line of the large layout.
int TuiNavBarLinkViewInfo::GetCaptionHeight() { return textHeight(GetFont()) + 4; }

// In the small layout the caption is one vertically centred line. In the large layout it may wrap
// and is centred under the image.
UINT TuiNavBarLinkViewInfo::GetDrawTextFlags() {
  return UsesSmallImages() ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK | DT_CENTER;
}

int TuiNavBarLinkViewInfo::GetImageHeight() {
  return UsesSmallImages() ? FLayout->SmallImageHeight() : FLayout->LargeImageHeight();
}

int TuiNavBarLinkViewInfo::GetImageWidth() {
  return UsesSmallImages() ? FLayout->SmallImageWidth() : FLayout->LargeImageWidth();
}

// Disabled wins over pressed, and pressed wins over hot-tracked; a selected link keeps its normal
// style item. A link without an item gives null, so GetFont falls back to the default style.
TuiNavBarStyleItem* TuiNavBarLinkViewInfo::GetStyleItem() {
  if (!FItem) return nullptr;
  const TuiNavBarDrawStates state = GetState();
  if (state.Contains(nbsDisabled)) return FItem->StyleDisabled();
  if (state.Contains(nbsPressed)) return FItem->StylePressed();
  if (state.Contains(nbsHotTracked)) return FItem->StyleHotTracked();
  return FItem->Style();
}

// The default style is chosen with the same priority as GetStyleItem, so an item's style and its
// fallback always belong to the same state.
TuiNavBarDefaultStyle* TuiNavBarLinkViewInfo::GetDefaultStyle() {
  TuiNavBarDefaultStyles* styles = FControl->DefaultStyles();
  const TuiNavBarDrawStates state = GetState();
  if (state.Contains(nbsDisabled)) return styles->ItemDisabled();
  if (state.Contains(nbsPressed)) return styles->ItemPressed();
  if (state.Contains(nbsHotTracked)) return styles->ItemHotTracked();
  return styles->Item();
}

// The font is copied into FTextFont on every call, so a state change between calls is picked up.
// The returned pointer belongs to this object.
TFont* TuiNavBarLinkViewInfo::GetFont() {
  TuiNavBarStyleItem* item = GetStyleItem();
  const bool own = item && item->Style()->AssignedValues().Contains(savFont);
  FTextFont->Assign(own ? item->Style()->Font() : GetDefaultStyle()->Font());
  return FTextFont;
}

TColor TuiNavBarLinkViewInfo::GetFontColor() { return GetFont()->Color(); }

// -1 without an item. IsNavBarImageAssigned then rejects the index, so DrawLinkImage never runs
// for an item-less link.
int TuiNavBarLinkViewInfo::GetImageIndex() {
  if (!FItem) return -1;
  return UsesSmallImages() ? FItem->SmallImageIndex() : FItem->LargeImageIndex();
}

TCustomImageList* TuiNavBarLinkViewInfo::GetImageList() {
  return UsesSmallImages() ? FControl->SmallImages() : FControl->LargeImages();
}

// The selection surrounds the image with 2 pixels on every side, not the whole link.
TRect TuiNavBarLinkViewInfo::GetSelectionRect() { return lkGrowRect(ImageBounds, 2, 2, 2, 2); }

// Pressed and hot-tracked are found by comparing this link with the bar's pointers, so at most one
// link in the bar has each of these states at a time. Selected comes from the link itself.
TuiNavBarDrawStates TuiNavBarLinkViewInfo::GetState() {
  TuiNavBarDrawStates state;
  if (FItem && !FItem->Enabled()) state.Include(nbsDisabled);
  if (FLink && FLink == FControl->PressedLink()) state.Include(nbsPressed);
  if (FLink && FLink->Selected()) state.Include(nbsSelected);
  if (FLink && FLink == FControl->HotTrackedLink()) state.Include(nbsHotTracked);
  return state;
}

// The image is drawn only when it lies strictly inside the link horizontally. In a bar too narrow
// for it, the image is skipped rather than drawn over the edge.
bool TuiNavBarLinkViewInfo::IsImageVisible() {
  return FShowsImage && ImageBounds.left > Bounds.left && ImageBounds.right < Bounds.right;
}

// ---------------------------------------------------------------------------
// TuiNavBarGroupViewInfo

TuiNavBarGroupViewInfo::TuiNavBarGroupViewInfo(TuiNavBarViewInfo* ALayout, TuiNavBarGroup* AGroup,
                                               bool AItemsVisible, bool ACaptionVisible)
    : FLayout(ALayout),
      FPainter(ALayout->OwnerPainter()),
      FControl(ALayout->Control()),
      FGroup(AGroup),
      FHeaderFont(new TFont),
      FShowsCaption(ACaptionVisible),
      FShowsItems(AItemsVisible) {
  // The links are built in the constructor, so FLayout, FControl and FGroup must already be set,
  // as the initialiser list does.
  CreateLinksInfo();
}

// The link infos are deleted before the header font. The links do not use that font.
TuiNavBarGroupViewInfo::~TuiNavBarGroupViewInfo() {
  ClearLinks();
  delete FHeaderFont;
}

// The group view info owns its link infos; nothing else deletes them.
void TuiNavBarGroupViewInfo::ClearLinks() {
  for (TuiNavBarLinkViewInfo* info : FLinkInfos) delete info;
  FLinkInfos.clear();
}

TuiNavBarLinkViewInfo* TuiNavBarGroupViewInfo::AddLinkViewInfo(TuiNavBarItemLink* ALink, bool AImageVisible,
                                                               bool ACaptionVisible) {
  // Link infos are created through the painter, so the painter decides which link view info type a
  // group holds.
  TuiNavBarLinkViewInfo* info = FPainter->CreateLinkViewInfo(this, ALink, AImageVisible, ACaptionVisible);
  FLinkInfos.push_back(info);
  return info;
}

void TuiNavBarGroupViewInfo::CreateLinksInfo() {
  ClearLinks();
  // A group whose items are hidden (in the base layout, every group but the active one) or whose
  // control replaces the links gets no link infos at all.
  if (!IsItemsVisible() || GetControl()) return;
  for (int i = 0; i < FGroup->LinkCount(); ++i) {
    TuiNavBarItemLink* link = FGroup->Links(i);
    // Links whose item is missing or hidden get no info. Link info positions can therefore differ
    // from the group's link indexes, which is why lookups go through FindLinkViewInfo.
    if (link->Item() && link->Item()->Visible()) AddLinkViewInfo(link, true, true);
  }
}

// Works in three passes, caption, links, client area. Each pass depends on HeaderBounds from the
// one before.
void TuiNavBarGroupViewInfo::CalculateBounds(int X, int Y) {
  // 1. The caption.
  const int W = FLayout->ClientWidth();
  // The header starts with zero height, from X to W-X, so it is inset from both sides by the same
  // amount.
  HeaderBounds = TRect{X, Y, W - X, Y};
  HeaderImageBounds = HeaderSignBounds = TRect{0, 0, 0, 0};
  // Where the view puts scroll buttons into captions, the header of the active group and the
  // header of the group right after it lose caption height + 2 pixels on the right to make room
  // for a button.
  if (FLayout->HasCaptionScrollButtons()) {
    TuiNavBarGroupViewInfo* active = FLayout->ActiveGroupViewInfo();
    const int index = FLayout->IndexOfGroupViewInfo(this);
    if (active && (active == this || index == FLayout->IndexOfGroupViewInfo(active) + 1))
      HeaderBounds.right -= GetCaptionHeight() + 2;
  }
  if (IsCaptionVisible()) {
    const int height = GetCaptionHeight();
    HeaderBounds.bottom = Y + height;
    // The text area is the header inset by 2 pixels on the left and right and by 1 pixel at the
    // top and bottom.
    HeaderTextBounds = lkGrowRect(HeaderBounds, -2, -1, -2, -1);
    if (FLayout->HasGroupCaptionImage()) {
      HeaderImageBounds.left = HeaderBounds.left + FLayout->GroupCaptionImageIndent();
      HeaderImageBounds.bottom = HeaderBounds.bottom;
      HeaderImageBounds.right = HeaderImageBounds.left + GetImageWidth();
      // The image starts on the header's bottom edge and grows upward by its own height.
      HeaderImageBounds.top = HeaderImageBounds.bottom - GetImageHeight();
      const int m = FLayout->ExtendCaptionForImage() ? FLayout->GroupCaptionHeightAddon() : 0;
      // An image that does not fit, with a margin m kept above and below it, makes room for
      // itself. Example with extending: header 10..30, image 32 high, m 4 gives a top of -2 and d
      // = 20; the header becomes 10..50 and the image is moved by 16 to 14..46, leaving 4 pixels
      // on each side.
      if (HeaderImageBounds.top - 2 * m < HeaderBounds.top) {
        const int d = HeaderBounds.top + 2 * m - HeaderImageBounds.top;
        HeaderBounds.bottom += d;
        HeaderTextBounds.bottom += d;
        // Without extending, the header's top moves by d as well, so the header is shifted down
        // rather than made taller.
        if (!FLayout->ExtendCaptionForImage()) {
          HeaderBounds.top += d;
          HeaderTextBounds.top += d;
        }
        OffsetRect(&HeaderImageBounds, 0, d - m);
      } else {
        // An image that fits is centred vertically. Example: header height 30 and image 16 move it
        // up by 15 - 8 = 7 from the bottom edge.
        OffsetRect(&HeaderImageBounds, 0, -(height / 2 - GetImageHeight() / 2));
      }
      HeaderTextBounds.left = HeaderImageBounds.right + FLayout->GroupCaptionTextIndent();
    }
    if (FLayout->HasGroupCaptionSign()) {
      const int size = FLayout->GroupCaptionSignSize();
      // The sign is centred vertically with a gap a, and the same gap separates it from the right
      // edge and from the text. Example: header height 24 and sign 9 give a = 7 and a sign top of
      // header top + 8.
      const int a = (lkGetRectHeight(HeaderBounds) - size) / 2;
      HeaderSignBounds.top = HeaderBounds.top + a + 1;
      HeaderSignBounds.bottom = HeaderSignBounds.top + size;
      HeaderSignBounds.right = HeaderBounds.right - a;
      HeaderSignBounds.left = HeaderSignBounds.right - size;
      HeaderTextBounds.right = HeaderSignBounds.left - a;
    }
  } else {
    // A hidden caption keeps a zero-height text box at the header top, so the hit tests and
    // painters that read HeaderTextBounds still get a defined rect.
    HeaderTextBounds = TRect{HeaderBounds.left, HeaderBounds.top, HeaderBounds.right, HeaderBounds.top};
  }

  // 2. The whole group and its links.
  Bounds = TRect{HeaderBounds.left, HeaderBounds.top, W - X, HeaderBounds.bottom};
  if (IsItemsVisible()) {
    if (TuiNavBarGroupControl* control = GetControl()) {
      // A group with a control reserves the control's original height plus the offset above and
      // below it, below the header.
      Bounds.bottom = HeaderBounds.bottom + control->OriginalHeight() + 2 * FLayout->GroupControlOffset();
    } else {
      // Links are stacked from LinksAreaMargin below the header and start at the group's left
      // indent X.
      int x = X, y = HeaderBounds.bottom + FLayout->LinksAreaMargin();
      const bool icons = IsIconView();
      for (size_t i = 0; i < FLinkInfos.size(); ++i) {
        TuiNavBarLinkViewInfo* link = FLinkInfos[i];
        link->CalculateBounds(x, y);
        if (icons) {
          // In icon view links flow left to right. A link that crosses the header's right edge is
          // laid out again at the start of a new row under it. The first link is never wrapped, so
          // a link wider than the bar stays in its row.
          if (link->Bounds.right > HeaderBounds.right && i > 0) {
            x = X;
            y = link->Bounds.bottom;
            link->CalculateBounds(x, y);
          }
          // The next icon starts right at this one's right edge.
          x = link->Bounds.right;
        } else {
          y = link->Bounds.bottom;
        }
      }
      // An empty group reserves the margin twice, above and below where links would be.
      const int last = FLinkInfos.empty() ? HeaderBounds.bottom + FLayout->LinksAreaMargin()
                                          : FLinkInfos.back()->Bounds.bottom;
      Bounds.bottom = last + FLayout->LinksAreaMargin();
    }
    // Only an expanded group asks the handler. The handler sees and may change the height below
    // the header, and the header's own height is added back afterwards.
    if (FGroup->Expanded() && FControl->OnCalcGroupClientHeight) {
      const int caption = lkGetRectHeight(HeaderBounds);
      int height = lkGetRectHeight(Bounds) - caption;
      FControl->OnCalcGroupClientHeight(FControl, this, height);
      Bounds.bottom = Bounds.top + caption + height;
    }
  }

  // 3. The items area.
  ClientBounds = TRect{HeaderBounds.left, HeaderBounds.bottom, Bounds.right, Bounds.bottom};
}

// Every rect and every link moves by the same amount, so hit tests and painting stay in step after
// the painter's layout shifts a group.
void TuiNavBarGroupViewInfo::OffsetBounds(int DX, int DY) {
  for (TRect* r : {&HeaderBounds, &HeaderImageBounds, &HeaderSignBounds, &HeaderTextBounds, &ClientBounds, &Bounds})
    OffsetRect(r, DX, DY);
  for (TuiNavBarLinkViewInfo* link : FLinkInfos) link->OffsetBounds(DX, DY);
}

// Grows the group and its client area by DX and DY. It then scrolls the links up by the summed
// heights of the links before the group's top visible link. Example: top index 2 with two links 20
// high moves every link up by 40; a hidden link before that index has no info and adds nothing.
void TuiNavBarGroupViewInfo::StretchBounds(int DX, int DY) {
  Bounds.right += DX;
  Bounds.bottom += DY;
  ClientBounds.right += DX;
  ClientBounds.bottom += DY;
  // The links above the top visible one scroll out of sight.
  int hidden = 0;
  const int top = FGroup->TopVisibleLinkIndex();
  for (int i = 0; i < top && i < FGroup->LinkCount(); ++i)
    if (TuiNavBarLinkViewInfo* link = FindLinkViewInfo(FGroup->Links(i))) hidden += lkGetRectHeight(link->Bounds);
  for (TuiNavBarLinkViewInfo* link : FLinkInfos) link->OffsetBounds(0, -hidden);
}

void TuiNavBarGroupViewInfo::UpdateGroupControl() {
  TuiNavBarGroupControl* control = FGroup->Control();
  // A group without a control has nothing to place.
  if (!control) return;
  // The control gets the client rect when the group's items show and it is to be shown. Otherwise
  // it is given the header rect with the flag false.
  if (IsItemsVisible() && FGroup->ShowControl())
    control->AdjustControl(GetControlRect(), true);
  else
    control->AdjustControl(HeaderBounds, false);
}

TRect TuiNavBarGroupViewInfo::GetControlRect() {
  const int offset = FLayout->GroupControlOffset();
  // The control sits inside the client area, inset by the group-control offset on every side.
  TRect r = lkGrowRect(ClientBounds, -offset, -offset, -offset, -offset);
  // With a caption the control starts right at the header's bottom, without the top inset.
  if (IsCaptionVisible()) r.top = HeaderBounds.bottom;
  return r;
}

// The caption height follows the caption font of the current state, so a hot or pressed style with
// a larger font changes the header height at the next layout.
int TuiNavBarGroupViewInfo::GetCaptionHeight() {
  return FLayout->GroupCaptionHeightAddon() + textHeight(GetCaptionFont());
}

UINT TuiNavBarGroupViewInfo::GetCaptionDrawTextFlags() {
  return alignmentFlags(GetCaptionHAlignment(), GetCaptionVAlignment());
}

int TuiNavBarGroupViewInfo::GetImageHeight() {
  return UsesSmallGroupImages() ? FLayout->SmallImageHeight() : FLayout->LargeImageHeight();
}

int TuiNavBarGroupViewInfo::GetImageWidth() {
  return UsesSmallGroupImages() ? FLayout->SmallImageWidth() : FLayout->LargeImageWidth();
}

// The group border takes the caption's second back colour, so the border matches the header
// gradient.
TColor TuiNavBarGroupViewInfo::GetBorderColor() { return GetCaptionBackColor2(); }

TuiBaseNavBarStyle* TuiNavBarGroupViewInfo::backgroundStyle(TuiBarStyleAssignedValue AValue) {
  // Each value is resolved on its own, so a group background item may set only some values and
  // inherit the rest from the GroupBackground default.
  return styleFor(FGroup->StyleBackground(), FControl->DefaultStyles()->GroupBackground(),
                                           AValue);
}

TPicture* TuiNavBarGroupViewInfo::GetBackgroundImage() { return backgroundStyle(savImage)->Image(); }
TColor TuiNavBarGroupViewInfo::GetBackgroundBackColor() { return backgroundStyle(savBackColor)->BackColor(); }
TColor TuiNavBarGroupViewInfo::GetBackgroundBackColor2() { return backgroundStyle(savBackColor2)->BackColor2(); }
BYTE TuiNavBarGroupViewInfo::GetBackgroundAlphaBlending() {
  return backgroundStyle(savAlphaBlending)->AlphaBlending();
}
BYTE TuiNavBarGroupViewInfo::GetBackgroundAlphaBlending2() {
  return backgroundStyle(savAlphaBlending2)->AlphaBlending2();
}
TuiBarStyleGradientMode TuiNavBarGroupViewInfo::GetBackgroundGradientMode() {
  return backgroundStyle(savGradientMode)->GradientMode();
}

TuiNavBarStyleItem* TuiNavBarGroupViewInfo::GetCaptionStyleItem() {
  const TuiNavBarDrawStates state = GetState();
  // An active group, or the special group, uses the Active trio of header styles. Within each trio
  // pressed beats hot-tracked.
  if (state.Contains(nbsActive) || state.Contains(nbsSpecial)) {
    if (state.Contains(nbsPressed)) return FGroup->StyleHeaderActivePressed();
    if (state.Contains(nbsHotTracked)) return FGroup->StyleHeaderActiveHotTracked();
    return FGroup->StyleHeaderActive();
  }
  if (state.Contains(nbsPressed)) return FGroup->StyleHeaderPressed();
  if (state.Contains(nbsHotTracked)) return FGroup->StyleHeaderHotTracked();
  return FGroup->StyleHeader();
}

TuiNavBarDefaultStyle* TuiNavBarGroupViewInfo::GetCaptionDefaultStyle() {
  TuiNavBarDefaultStyles* styles = FControl->DefaultStyles();
  const TuiNavBarDrawStates state = GetState();
  // Mirrors GetCaptionStyleItem state for state, so an item style and its fallback always belong
  // to the same state.
  if (state.Contains(nbsActive) || state.Contains(nbsSpecial)) {
    if (state.Contains(nbsPressed)) return styles->GroupHeaderActivePressed();
    if (state.Contains(nbsHotTracked)) return styles->GroupHeaderActiveHotTracked();
    return styles->GroupHeaderActive();
  }
  if (state.Contains(nbsPressed)) return styles->GroupHeaderPressed();
  if (state.Contains(nbsHotTracked)) return styles->GroupHeaderHotTracked();
  return styles->GroupHeader();
}

TuiBaseNavBarStyle* TuiNavBarGroupViewInfo::captionStyle(TuiBarStyleAssignedValue AValue) {
  return styleFor(GetCaptionStyleItem(), GetCaptionDefaultStyle(), AValue);
}

TPicture* TuiNavBarGroupViewInfo::GetCaptionImage() { return captionStyle(savImage)->Image(); }
// Captions pass clNone as the border colour to the button painter.
TColor TuiNavBarGroupViewInfo::GetCaptionBorderColor() { return clNone; }
TColor TuiNavBarGroupViewInfo::GetCaptionBackColor() { return captionStyle(savBackColor)->BackColor(); }
TColor TuiNavBarGroupViewInfo::GetCaptionBackColor2() { return captionStyle(savBackColor2)->BackColor2(); }
BYTE TuiNavBarGroupViewInfo::GetCaptionAlphaBlending() { return captionStyle(savAlphaBlending)->AlphaBlending(); }
BYTE TuiNavBarGroupViewInfo::GetCaptionAlphaBlending2() { return captionStyle(savAlphaBlending2)->AlphaBlending2(); }
TuiBarStyleGradientMode TuiNavBarGroupViewInfo::GetCaptionGradientMode() {
  return captionStyle(savGradientMode)->GradientMode();
}

// The resolved font is copied into FHeaderFont and that member is returned. The pointer stays
// owned here and is refilled on every call.
TFont* TuiNavBarGroupViewInfo::GetCaptionFont() {
  FHeaderFont->Assign(captionStyle(savFont)->Font());
  return FHeaderFont;
}

TColor TuiNavBarGroupViewInfo::GetCaptionFontColor() { return GetCaptionFont()->Color(); }
// The expand sign is drawn in the caption font's colour.
TColor TuiNavBarGroupViewInfo::GetCaptionSignColor() { return GetCaptionFontColor(); }
TuiBarStyleHAlignment TuiNavBarGroupViewInfo::GetCaptionHAlignment() {
  return captionStyle(savHAlignment)->HAlignment();
}
TuiBarStyleVAlignment TuiNavBarGroupViewInfo::GetCaptionVAlignment() {
  return captionStyle(savVAlignment)->VAlignment();
}

TuiBaseNavBarStyle* TuiNavBarGroupViewInfo::controlStyle(TuiBarStyleAssignedValue AValue) {
  // The control's own style item first, then the GroupControl default.
  return styleFor(FGroup->StyleControl(), FControl->DefaultStyles()->GroupControl(), AValue);
}

// A group control whose colours are not set shows the group background.
bool TuiNavBarGroupViewInfo::controlFallsBackToBackground() {
  // If either control colour is clNone, all five gradient values below come from the group
  // background, which keeps colour, alpha and gradient mode consistent with each other. The
  // default GroupControl style sets both colours to clNone, so by default a control shows the
  // group's background.
  return controlStyle(savBackColor)->BackColor() == clNone || controlStyle(savBackColor2)->BackColor2() == clNone;
}

// The image takes no part in the fallback; it always comes from the control style.
TPicture* TuiNavBarGroupViewInfo::GetControlImage() { return controlStyle(savImage)->Image(); }
TColor TuiNavBarGroupViewInfo::GetControlBackColor() {
  return controlFallsBackToBackground() ? GetBackgroundBackColor() : controlStyle(savBackColor)->BackColor();
}
TColor TuiNavBarGroupViewInfo::GetControlBackColor2() {
  return controlFallsBackToBackground() ? GetBackgroundBackColor2() : controlStyle(savBackColor2)->BackColor2();
}
BYTE TuiNavBarGroupViewInfo::GetControlAlphaBlending() {
  return controlFallsBackToBackground() ? GetBackgroundAlphaBlending()
                                        : controlStyle(savAlphaBlending)->AlphaBlending();
}
BYTE TuiNavBarGroupViewInfo::GetControlAlphaBlending2() {
  return controlFallsBackToBackground() ? GetBackgroundAlphaBlending2()
                                        : controlStyle(savAlphaBlending2)->AlphaBlending2();
}
TuiBarStyleGradientMode TuiNavBarGroupViewInfo::GetControlGradientMode() {
  return controlFallsBackToBackground() ? GetBackgroundGradientMode()
                                        : controlStyle(savGradientMode)->GradientMode();
}

int TuiNavBarGroupViewInfo::GetImageIndex() {
  return UsesSmallGroupImages() ? FGroup->SmallImageIndex() : FGroup->LargeImageIndex();
}

TCustomImageList* TuiNavBarGroupViewInfo::GetImageList() {
  return UsesSmallGroupImages() ? FControl->SmallImages() : FControl->LargeImages();
}

// Pressed and hot-tracked compare the group with the bar's pointers. Active needs a view that has
// an active group. Special also needs the view's support and ShowSpecialGroup.
TuiNavBarDrawStates TuiNavBarGroupViewInfo::GetState() {
  TuiNavBarDrawStates state;
  if (FGroup == FControl->PressedGroup()) state.Include(nbsPressed);
  if (FGroup == FControl->HotTrackedGroup()) state.Include(nbsHotTracked);
  if (FGroup->Expanded()) state.Include(nbsExpanded);
  const bool active = FGroup == FControl->GetActiveGroup();
  if (active && FLayout->HasActiveGroup()) state.Include(nbsActive);
  if (active && FLayout->HasSpecialGroup() && FControl->ShowSpecialGroup()) state.Include(nbsSpecial);
  return state;
}

// Needs three things: the view info was created with a caption, the bar shows captions, and either
// the group shows its caption or the view cannot hide captions.
bool TuiNavBarGroupViewInfo::IsCaptionVisible() {
  return FShowsCaption && FControl->ShowGroupCaptions() && (FGroup->ShowCaption() || !FLayout->CanHideGroupCaption());
}

// The layout decides which group's items show; in the base layout that is the active group only.
bool TuiNavBarGroupViewInfo::IsItemsVisible() { return FShowsItems && FLayout->GroupItemsVisible(FGroup); }

// Small images are used when the view forbids large ones or the group asks for small ones.
bool TuiNavBarGroupViewInfo::UsesSmallGroupImages() {
  return !FLayout->AllowLargeGroupImages() || FGroup->UseSmallImages();
}

bool TuiNavBarGroupViewInfo::UsesSmallLinkImages() {
  return !FLayout->AllowLargeLinkImages() || FGroup->LinksUseSmallImages();
}

bool TuiNavBarGroupViewInfo::IsIconView() { return FLayout->AllowIconView() && FGroup->ShowAsIconView(); }

// Null unless the group's ShowControl is set. A group with a control that it does not show is laid
// out with its links.
TuiNavBarGroupControl* TuiNavBarGroupViewInfo::GetControl() {
  return FGroup->ShowControl() ? FGroup->Control() : nullptr;
}

bool TuiNavBarGroupViewInfo::IsCaptionImageVisible() {
  if (!FLayout->HasGroupCaptionImage()) return false;
  // The image is drawn only when it lies fully inside the header.
  if (HeaderImageBounds.left < HeaderBounds.left || HeaderImageBounds.right > HeaderBounds.right) return false;
  // With a sign, the image must also end left of it, so the two never overlap in a narrow bar.
  return !FLayout->HasGroupCaptionSign() || HeaderImageBounds.right < HeaderSignBounds.left;
}

// The sign is drawn only when it lies fully within the header.
bool TuiNavBarGroupViewInfo::IsCaptionSignVisible() {
  return FLayout->HasGroupCaptionSign() && HeaderSignBounds.left >= HeaderBounds.left &&
         HeaderSignBounds.right <= HeaderBounds.right;
}

// Linear search. It gives null for a link whose item is hidden, because such a link has no info.
TuiNavBarLinkViewInfo* TuiNavBarGroupViewInfo::FindLinkViewInfo(TuiNavBarItemLink* ALink) {
  for (TuiNavBarLinkViewInfo* info : FLinkInfos)
    if (info->SourceLink() == ALink) return info;
  return nullptr;
}

int TuiNavBarGroupViewInfo::IndexOfLinkViewInfo(TuiNavBarLinkViewInfo* AInfo) const {
  const auto it = std::find(FLinkInfos.begin(), FLinkInfos.end(), AInfo);
  return it == FLinkInfos.end() ? -1 : static_cast<int>(it - FLinkInfos.begin());
}

// ---------------------------------------------------------------------------
// TuiNavBarViewInfo

TuiNavBarViewInfo::TuiNavBarViewInfo(TuiNavBarPainter* APainter)
    : FPainter(APainter), FControl(APainter->NavBar()), FPaneHeaderFont(new TFont) {
  // Resources are created once per view info and released in its destructor.
  CreateResources();
}

TuiNavBarViewInfo::~TuiNavBarViewInfo() {
  // Resources and the pane header font go first, then the group view infos, which delete their own
  // link infos.
  ReleaseResources();
  delete FPaneHeaderFont;
  ClearGroups();
}

TuiBaseNavBarStyle* TuiNavBarViewInfo::StyleFor(TuiNavBarStyleItem* AItem, TuiNavBarDefaultStyle* ADefault,
                                                TuiBarStyleAssignedValue AValue) {
  // Public access to the file's styleFor, so the value macros below and derived views resolve
  // styles the same way.
  return styleFor(AItem, ADefault, AValue);
}

// The index is the default style's number in the bar's default styles, the same numbering as the
// table in AssignDefaultStyle; for example 12 is the style filled by AssignDefaultHintStyle.
TuiNavBarDefaultStyle* TuiNavBarViewInfo::DefaultStyle(int AIndex) { return FControl->DefaultStyles()->Styles(AIndex); }

// In the base layout only the active group shows its items. CreateLinksInfo and IsItemsVisible
// both ask here.
bool TuiNavBarViewInfo::GroupItemsVisible(TuiNavBarGroup* AGroup) { return AGroup == FControl->GetActiveGroup(); }

TuiNavBarGroupViewInfo* TuiNavBarViewInfo::AddGroupViewInfo(TuiNavBarGroup* AGroup, bool AItemsVisible,
                                                            bool ACaptionVisible) {
  // Group infos are created through the painter, so the painter decides which group view info type
  // is used.
  TuiNavBarGroupViewInfo* info = FPainter->CreateGroupViewInfo(this, AGroup, AItemsVisible, ACaptionVisible);
  FGroupInfos.push_back(info);
  return info;
}

void TuiNavBarViewInfo::RemoveGroupViewInfo(TuiNavBarGroupViewInfo* AInfo) {
  const auto it = std::find(FGroupInfos.begin(), FGroupInfos.end(), AInfo);
  // A pointer not held here is ignored, not deleted.
  if (it == FGroupInfos.end()) return;
  FGroupInfos.erase(it);
  delete AInfo;
}

void TuiNavBarViewInfo::ClearGroups() {
  for (TuiNavBarGroupViewInfo* info : FGroupInfos) delete info;
  FGroupInfos.clear();
}

int TuiNavBarViewInfo::IndexOfGroupViewInfo(TuiNavBarGroupViewInfo* AInfo) const {
  const auto it = std::find(FGroupInfos.begin(), FGroupInfos.end(), AInfo);
  return it == FGroupInfos.end() ? -1 : static_cast<int>(it - FGroupInfos.begin());
}

TuiNavBarGroupViewInfo* TuiNavBarViewInfo::FindGroupViewInfo(TuiNavBarGroup* AGroup) const {
  for (TuiNavBarGroupViewInfo* info : FGroupInfos)
    if (info->SourceGroup() == AGroup) return info;
  return nullptr;
}

TuiNavBarLinkViewInfo* TuiNavBarViewInfo::FindLinkViewInfo(TuiNavBarItemLink* ALink) const {
  for (TuiNavBarGroupViewInfo* info : FGroupInfos)
    if (TuiNavBarLinkViewInfo* link = info->FindLinkViewInfo(ALink)) return link;
  return nullptr;
}

// Null when no group is active or the active group has no view info.
TuiNavBarGroupViewInfo* TuiNavBarViewInfo::ActiveGroupViewInfo() {
  TuiNavBarGroup* active = FControl->GetActiveGroup();
  return active ? FindGroupViewInfo(active) : nullptr;
}

void TuiNavBarViewInfo::CreateGroupsInfo() {
  ClearGroups();
  // With captions hidden only the active group gets a view info, so a single group fills the bar.
  if (!FControl->ShowGroupCaptions()) {
    if (TuiNavBarGroup* active = FControl->GetActiveGroup()) AddGroupViewInfo(active, true, true);
    return;
  }
  TuiNavBarGroups* groups = FControl->Groups();
  // One view info per visible group, in collection order. Whether items show is still decided per
  // group by IsItemsVisible.
  for (int i = 0; i < groups->Count(); ++i)
    if (groups->Items(i)->Visible()) AddGroupViewInfo(groups->Items(i), true, true);
}

void TuiNavBarViewInfo::ClearRects() {
  FUpButtonBounds = FDownButtonBounds = TRect{0, 0, 0, 0};
  FCurrentHintBounds = TRect{0, 0, 0, 0};
}

// Groups are stacked from the top with GroupsSpacing above the first and between each. Example:
// spacing 2 puts the first group at y 2 and the next at the first's bottom + 2.
void TuiNavBarViewInfo::CalculateBounds() {
  ClearRects();
  int y = GroupsSpacing();
  for (TuiNavBarGroupViewInfo* info : FGroupInfos) {
    info->CalculateBounds(GroupEdgeOffset(), y);
    y = info->Bounds.bottom + GroupsSpacing();
  }
}

// Every group with a control gets a placement. Groups that have a view info use their own, so a
// hidden group's control is not left where it was.
void TuiNavBarViewInfo::CalculateGroupControls() {
  TuiNavBarGroups* groups = FControl->Groups();
  for (int i = 0; i < groups->Count(); ++i) {
    TuiNavBarGroup* group = groups->Items(i);
    if (TuiNavBarGroupViewInfo* info = FindGroupViewInfo(group)) {
      info->UpdateGroupControl();
    } else if (TuiNavBarGroupControl* control = group->Control()) {
      // The bar's bounds moved to the origin give its client-sized rect; for example
      // {10,20,160,320} becomes {0,0,150,300}.
      TRect hidden = FControl->BoundsRect();
      OffsetRect(&hidden, -hidden.left, -hidden.top);
      control->AdjustControl(hidden, false);
    }
  }
}

TRect TuiNavBarViewInfo::CalculateTopScrollButtonRect() {
  TuiNavBarGroupViewInfo* active = ActiveGroupViewInfo();
  if (!active) return TRect{0, 0, 0, 0};
  TRect r = active->ClientBounds;
  // The top button sits at the right of the active group's client area.
  r.left = r.right - ScrollButtonWidth();
  r.bottom = r.top + ScrollButtonHeight();
  // It is moved ScrollButtonHorzOffset in from the right and ScrollButtonVertOffset down from the
  // top.
  OffsetRect(&r, -ScrollButtonHorzOffset(), ScrollButtonVertOffset());
  return r;
}

TRect TuiNavBarViewInfo::CalculateBottomScrollButtonRect() {
  TuiNavBarGroupViewInfo* active = ActiveGroupViewInfo();
  if (!active) return TRect{0, 0, 0, 0};
  TRect r = active->ClientBounds;
  r.left = r.right - ScrollButtonWidth();
  r.bottom = r.top + ScrollButtonHeight();
  OffsetRect(&r, -ScrollButtonHorzOffset(), -ScrollButtonVertOffset());
  // The bottom button is first moved up by the vertical offset, then down by the client height
  // minus the button height, so its bottom sits ScrollButtonVertOffset above the client bottom.
  OffsetRect(&r, 0, lkGetRectHeight(active->ClientBounds) - ScrollButtonHeight());
  return r;
}

void TuiNavBarViewInfo::CalculateScrollButtonsBounds() {
  // Both buttons are cleared first, so with no active group neither is shown or hit.
  FUpButtonBounds = FDownButtonBounds = TRect{0, 0, 0, 0};
  if (!ActiveGroupViewInfo()) return;
  FUpButtonBounds = CalculateTopScrollButtonRect();
  // A disabled button gets an empty rect. IsTopScrollButtonVisible is then false, so the button is
  // neither drawn nor hit-tested.
  if (TopScrollButtonState().Contains(nbsDisabled)) FUpButtonBounds = TRect{0, 0, 0, 0};
  FDownButtonBounds = CalculateBottomScrollButtonRect();
  if (BottomScrollButtonState().Contains(nbsDisabled)) FDownButtonBounds = TRect{0, 0, 0, 0};
}

TuiNavBarDrawStates TuiNavBarViewInfo::TopScrollButtonState() {
  TuiNavBarDrawStates state;
  if (FControl->TopScrollButtonPressed()) state.Include(nbsPressed);
  TuiNavBarGroup* active = FControl->GetActiveGroup();
  // Up is disabled with no active group, no links, or when the first link is already at the top.
  if (!active || active->LinkCount() == 0 || active->TopVisibleLinkIndex() <= 0) state.Include(nbsDisabled);
  // The hot test uses the stored rect while it has a width, and otherwise the rect the button
  // would have. A button cleared for being disabled is thus still tested where it would appear.
  if (contains(FUpButtonBounds.right > FUpButtonBounds.left ? FUpButtonBounds : CalculateTopScrollButtonRect(),
               FControl->HotPoint()))
    state.Include(nbsHotTracked);
  return state;
}

TuiNavBarDrawStates TuiNavBarViewInfo::BottomScrollButtonState() {
  TuiNavBarDrawStates state;
  if (FControl->BottomScrollButtonPressed()) state.Include(nbsPressed);
  TuiNavBarGroup* active = FControl->GetActiveGroup();
  TuiNavBarGroupViewInfo* info = ActiveGroupViewInfo();
  // A group without link objects has no last link to reach below it.
  const bool scrollable = active && info && info->LinkCount() > 0 &&
                          info->LinkInfos(info->LinkCount() - 1)->Bounds.bottom > info->Bounds.bottom &&
                          active->TopVisibleLinkIndex() < active->LinkCount() - 1;
  if (!scrollable) state.Include(nbsDisabled);
  if (contains(FDownButtonBounds.right > FDownButtonBounds.left ? FDownButtonBounds : CalculateBottomScrollButtonRect(),
               FControl->HotPoint()))
    state.Include(nbsHotTracked);
  return state;
}

bool TuiNavBarViewInfo::IsTopScrollButtonVisible() const {
  // A button counts as visible only with a non-empty rect. CalculateScrollButtonsBounds empties it
  // for a disabled button.
  return FUpButtonBounds.right > FUpButtonBounds.left && FUpButtonBounds.bottom > FUpButtonBounds.top;
}

bool TuiNavBarViewInfo::IsBottomScrollButtonVisible() const {
  return FDownButtonBounds.right > FDownButtonBounds.left && FDownButtonBounds.bottom > FDownButtonBounds.top;
}

bool TuiNavBarViewInfo::IsPtTopScrollButton(const TPoint& P) const {
  return IsTopScrollButtonVisible() && contains(FUpButtonBounds, P);
}

bool TuiNavBarViewInfo::IsPtBottomScrollButton(const TPoint& P) const {
  return IsBottomScrollButtonVisible() && contains(FDownButtonBounds, P);
}

// --- hit tests ------------------------------------------------------------------

TuiNavBarGroupViewInfo* TuiNavBarViewInfo::GetGroupViewInfoAtCaptionPos(const TPoint& P) {
  // The first group whose header holds P. Headers do not overlap, so at most one can match.
  for (TuiNavBarGroupViewInfo* info : FGroupInfos)
    if (contains(info->HeaderBounds, P)) return info;
  return nullptr;
}

TuiNavBarGroupViewInfo* TuiNavBarViewInfo::GetGroupViewInfoAtItemsPos(const TPoint& P) {
  for (TuiNavBarGroupViewInfo* info : FGroupInfos)
    if (contains(info->Bounds, P) && !contains(info->HeaderBounds, P)) return info;
  return nullptr;
}

TuiNavBarLinkViewInfo* TuiNavBarViewInfo::GetLinkViewInfoAtPos(const TPoint& P) {
  TuiNavBarGroupViewInfo* group = GetGroupViewInfoAtItemsPos(P);
  if (!group) return nullptr;
  // Link bounds are tested against P as laid out, so links scrolled out of sight can still match.
  for (int i = 0; i < group->LinkCount(); ++i)
    if (contains(group->LinkInfos(i)->Bounds, P)) return group->LinkInfos(i);
  return nullptr;
}

TuiNavBarLinkViewInfo* TuiNavBarViewInfo::GetLinkViewInfoAtSelectedPos(const TPoint& P) {
  // Scroll buttons are drawn over the links, so a point on a visible button hits no link.
  if (IsPtBottomScrollButton(P) || IsPtTopScrollButton(P)) return nullptr;
  TuiNavBarGroupViewInfo* group = GetGroupViewInfoAtItemsPos(P);
  if (!group) return nullptr;
  for (int i = 0; i < group->LinkCount(); ++i) {
    TuiNavBarLinkViewInfo* link = group->LinkInfos(i);
    // The view decides whether the whole link rect counts or only the image and caption.
    if (LinkHitByWholeRect()) {
      if (contains(link->Bounds, P)) return link;
      continue;
    }
    if (contains(link->ImageBounds, P)) return link;
    // The caption counts from the image on, so the gap between them hits.
    TRect caption = link->TextBounds;
    // In the small layout the caption area starts at the image's right; in the large layout it
    // starts at the image's bottom.
    if (group->UsesSmallLinkImages())
      caption.left = link->ImageBounds.right;
    else
      caption.top = link->ImageBounds.bottom;
    if (contains(caption, P)) return link;
  }
  return nullptr;
}

// Finds where a drop at P would go. ALinkAfter is the link that would follow the drop and
// ALinkBefore the one that would precede it. The result is the link index the drop would take in
// the group, or -1 over no group.
int TuiNavBarViewInfo::GetDropTargetInfo(const TPoint& P, TuiNavBarGroupViewInfo*& AGroupInfo,
                                         TuiNavBarLinkViewInfo*& ALinkAfter, TuiNavBarLinkViewInfo*& ALinkBefore) {
  AGroupInfo = nullptr;
  ALinkAfter = ALinkBefore = nullptr;
  AGroupInfo = GetGroupViewInfoAtItemsPos(P);
  bool byCaption = false;
  if (!AGroupInfo) {
    AGroupInfo = GetGroupViewInfoAtCaptionPos(P);
    byCaption = AGroupInfo != nullptr;
  }
  if (!AGroupInfo) return -1;
  // A drop on a caption goes to the start of the group, ahead of its first link.
  if (byCaption) {
    if (AGroupInfo->LinkCount() > 0) ALinkAfter = AGroupInfo->LinkInfos(0);
    return 0;
  }
  // Icon view splits links left and right instead of top and bottom.
  if (AGroupInfo->IsIconView()) return GetIconViewDropTargetInfo(P, AGroupInfo, ALinkAfter, ALinkBefore);
  const int count = AGroupInfo->LinkCount();
  TuiNavBarLinkViewInfo* under = nullptr;
  int at = -1;
  for (int i = 0; i < count && !under; ++i)
    if (contains(AGroupInfo->LinkInfos(i)->Bounds, P)) under = AGroupInfo->LinkInfos(i), at = i;
  if (under) {
    // The upper half of a link puts the drop before it. Example: link 40..60 and P.y 45 < 50 make
    // this link ALinkAfter and the previous link ALinkBefore.
    if (P.y < under->Bounds.top + lkGetRectHeight(under->Bounds) / 2) {
      ALinkAfter = under;
      if (at > 0) ALinkBefore = AGroupInfo->LinkInfos(at - 1);
    } else {
      ALinkBefore = under;
      if (at + 1 < count) ALinkAfter = AGroupInfo->LinkInfos(at + 1);
    }
  } else if (count > 0) {
    // Off every link, a point above the first link puts the drop at the start. Any other point
    // puts it after the last link.
    if (P.y < AGroupInfo->LinkInfos(0)->Bounds.top)
      ALinkAfter = AGroupInfo->LinkInfos(0);
    else
      ALinkBefore = AGroupInfo->LinkInfos(count - 1);
  }
  // With both neighbours the drop takes the following link's index in the group; with only a
  // preceding link, the end; otherwise 0. Example: links A, B, C and a drop between A and B gives
  // 1, below C gives 3.
  if (ALinkAfter && ALinkBefore) return ALinkAfter->SourceLink()->Index();
  if (ALinkBefore) return AGroupInfo->SourceGroup()->LinkCount();
  return 0;
}

// The same search as GetDropTargetInfo, for rows of icons: the halves of a link are left and
// right.
int TuiNavBarViewInfo::GetIconViewDropTargetInfo(const TPoint& P, TuiNavBarGroupViewInfo* AGroupInfo,
                                                 TuiNavBarLinkViewInfo*& ALinkAfter,
                                                 TuiNavBarLinkViewInfo*& ALinkBefore) {
  const int count = AGroupInfo->LinkCount();
  TuiNavBarLinkViewInfo* under = nullptr;
  int at = -1;
  for (int i = 0; i < count && !under; ++i)
    if (contains(AGroupInfo->LinkInfos(i)->Bounds, P)) under = AGroupInfo->LinkInfos(i), at = i;
  if (under) {
    // The left half of an icon puts the drop before it, the right half after it.
    if (P.x < under->Bounds.left + lkGetRectWidth(under->Bounds) / 2) {
      ALinkAfter = under;
      if (at > 0) ALinkBefore = AGroupInfo->LinkInfos(at - 1);
    } else {
      ALinkBefore = under;
      if (at + 1 < count) ALinkAfter = AGroupInfo->LinkInfos(at + 1);
    }
  } else if (count > 0) {
    // Above the first row the drop goes to the start; at or below the last link's bottom it goes
    // to the end.
    if (P.y < AGroupInfo->LinkInfos(0)->Bounds.top) {
      ALinkAfter = AGroupInfo->LinkInfos(0);
    } else if (AGroupInfo->LinkInfos(count - 1)->Bounds.bottom <= P.y) {
      ALinkBefore = AGroupInfo->LinkInfos(count - 1);
    } else {
      // In the point's row the pair around the point: the last link left of
      // it and the first one right of it.
      for (int i = 0; i < count; ++i) {
        TuiNavBarLinkViewInfo* link = AGroupInfo->LinkInfos(i);
        // Only links in the point's row are looked at. A link wholly left of P is replaced by
        // later ones; the first link not left of P ends the search.
        if (link->Bounds.top > P.y || link->Bounds.bottom <= P.y) continue;
        if (link->Bounds.right <= P.x) {
          ALinkBefore = link;
          ALinkAfter = i + 1 < count ? AGroupInfo->LinkInfos(i + 1) : nullptr;
        } else {
          ALinkAfter = link;
          ALinkBefore = i > 0 ? AGroupInfo->LinkInfos(i - 1) : nullptr;
          break;
        }
      }
    }
  }
  // The index is derived from the neighbours exactly as in GetDropTargetInfo.
  if (ALinkAfter && ALinkBefore) return ALinkAfter->SourceLink()->Index();
  if (ALinkBefore) return AGroupInfo->SourceGroup()->LinkCount();
  return 0;
}

TuiNavBarGroup* TuiNavBarViewInfo::GetGroupAtCaptionPos(const TPoint& P) {
  TuiNavBarGroupViewInfo* info = GetGroupViewInfoAtCaptionPos(P);
  // A group being destroyed is never handed out, so a hit test during teardown cannot return a
  // group that is being freed.
  if (!info || info->SourceGroup()->ComponentState().Contains(csDestroying)) return nullptr;
  return info->SourceGroup();
}

TuiNavBarGroup* TuiNavBarViewInfo::GetGroupAtItemsPos(const TPoint& P) {
  TuiNavBarGroupViewInfo* info = GetGroupViewInfoAtItemsPos(P);
  if (!info || info->SourceGroup()->ComponentState().Contains(csDestroying)) return nullptr;
  return info->SourceGroup();
}

TuiNavBarItemLink* TuiNavBarViewInfo::GetLinkAtSelectedPos(const TPoint& P) {
  TuiNavBarLinkViewInfo* info = GetLinkViewInfoAtSelectedPos(P);
  // A link without a group or an item is not handed out.
  if (!info || !info->SourceLink()->Group() || !info->SourceLink()->Item()) return nullptr;
  return info->SourceLink();
}

int TuiNavBarViewInfo::GetDropTargetLinks(const TPoint& P, TuiNavBarGroup*& AGroup, TuiNavBarItemLink*& ALinkAfter,
                                          TuiNavBarItemLink*& ALinkBefore) {
  TuiNavBarGroupViewInfo* group = nullptr;
  TuiNavBarLinkViewInfo *after = nullptr, *before = nullptr;
  const int index = GetDropTargetInfo(P, group, after, before);
  // No group is returned for a drop over nothing or over a group being destroyed, and the result
  // is then -1.
  AGroup = group && !group->SourceGroup()->ComponentState().Contains(csDestroying) ? group->SourceGroup() : nullptr;
  // A neighbour without a group or item is reported as null, but the index derived from it is
  // still returned.
  const auto usable = [](TuiNavBarLinkViewInfo* l) -> TuiNavBarItemLink* {
    return l && l->SourceLink()->Group() && l->SourceLink()->Item() ? l->SourceLink() : nullptr;
  };
  ALinkAfter = usable(after);
  ALinkBefore = usable(before);
  return AGroup ? index : -1;
}

// --- sizes ---------------------------------------------------------------------

int TuiNavBarViewInfo::SmallImageHeight() { return FControl->SmallImages() ? FControl->SmallImages()->Height() : 16; }
// Without an image list the default sizes are 16 for small images and 32 for large ones.
int TuiNavBarViewInfo::SmallImageWidth() { return FControl->SmallImages() ? FControl->SmallImages()->Width() : 16; }
int TuiNavBarViewInfo::LargeImageHeight() { return FControl->LargeImages() ? FControl->LargeImages()->Height() : 32; }
int TuiNavBarViewInfo::LargeImageWidth() { return FControl->LargeImages() ? FControl->LargeImages()->Width() : 32; }
int TuiNavBarViewInfo::ClientWidth() { return FControl->ClientWidth(); }
int TuiNavBarViewInfo::ClientHeight() { return FControl->ClientHeight(); }
int TuiNavBarViewInfo::GroupsSpacing() {
  // A spacing of 0 means the view's own default.
  return FControl->SpaceBetweenGroups() > 0 ? FControl->SpaceBetweenGroups() : DefaultGroupsSpacing();
}

UINT TuiNavBarViewInfo::NavigationPaneHeaderDrawTextFlags() {
  return alignmentFlags(NavigationPaneHeaderHAlignment(), NavigationPaneHeaderVAlignment());
}

void TuiNavBarViewInfo::ToggleGroup(TuiNavBarGroup* AGroup) {
  // Expanding or collapsing is left to the view's ExpandGroup and CollapseGroup.
  if (IsGroupExpanded(AGroup))
    CollapseGroup(AGroup);
  else
    ExpandGroup(AGroup);
}

// --- hints ----------------------------------------------------------------------

void TuiNavBarViewInfo::CalculateHint() {
  // The text is set before the rect is computed, because CalcGroupHintRect and CalcLinkHintRect
  // measure FCurrentHint. An empty text leaves an empty rect.
  FCurrentHint.clear();
  FCurrentHintBounds = TRect{0, 0, 0, 0};
  FCurrentHint = GetHintText();
  FCurrentHintBounds = CalculateHintRect();
}

std::string TuiNavBarViewInfo::GetHintText() {
  const TPoint p = FControl->HotPoint();
  // A group caption under the hot point wins over a link.
  if (TuiNavBarGroup* group = GetGroupAtCaptionPos(p)) return GetGroupHintText(group);
  if (TuiNavBarItemLink* link = GetLinkAtSelectedPos(p)) return GetLinkHintText(link);
  return "";
}

TRect TuiNavBarViewInfo::CalculateHintRect() {
  const TPoint p = FControl->HotPoint();
  if (TuiNavBarGroup* group = GetGroupAtCaptionPos(p)) return CalcGroupHintRect(group);
  if (TuiNavBarItemLink* link = GetLinkAtSelectedPos(p)) return CalcLinkHintRect(link);
  return TRect{0, 0, 0, 0};
}

std::string TuiNavBarViewInfo::GetGroupHintText(TuiNavBarGroup* AGroup) {
  std::string hint = AGroup->Hint();
  // The handler may rewrite the full hint before it is cut at its first bar.
  if (FControl->OnGetGroupHint) FControl->OnGetGroupHint(FControl, AGroup, hint);
  return shortHint(hint);
}

std::string TuiNavBarViewInfo::GetLinkHintText(TuiNavBarItemLink* ALink) {
  std::string hint = ALink->Item() ? ALink->Item()->Hint() : std::string();
  if (FControl->OnGetLinkHint) FControl->OnGetLinkHint(FControl, ALink, hint);
  return shortHint(hint);
}

namespace {

// The hint's text measured with word breaks on the hint window, as wide as
// the bar's client area, with a margin of 6.
TRect measureHint(TuiCustomNavBar* AControl, TFont* AFont, const std::string& AText) {
  TCanvas* canvas = AControl->HintWindow()->Canvas();
  canvas->SetFont(AFont);
  // Height 0 with the client width: DT_CALCRECT with DT_WORDBREAK gives the height the wrapped
  // lines need at that width.
  RECT r{0, 0, AControl->ClientWidth(), 0};
  lkDrawText(canvas->Handle(), AText, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  r.right += 6;
  r.bottom += 6;
  return r;
}

TRect atHotPoint(TuiCustomNavBar* AControl, TRect R) {
  const TPoint screen = AControl->ClientToScreen(AControl->HotPoint());
  // The hint appears 20 pixels right of the cursor, level with it. Example: hot point (30,40) on a
  // bar whose client origin is at screen (100,200) starts the rect at (150,240).
  OffsetRect(&R, screen.x + 20, screen.y);
  return R;
}

}  // namespace

TRect TuiNavBarViewInfo::MeasureHint(const std::string& AText) { return measureHint(FControl, HintFont(), AText); }
TRect TuiNavBarViewInfo::HintRectAtHotPoint(TRect R) { return atHotPoint(FControl, R); }

TRect TuiNavBarViewInfo::CalcGroupHintRect(TuiNavBarGroup* AGroup) {
  TRect r = measureHint(FControl, HintFont(), FCurrentHint);
  // The handler may change the measured size before the rect is placed at the cursor.
  if (FControl->OnCalcGroupHintRect) FControl->OnCalcGroupHintRect(FControl, AGroup, this, r);
  return atHotPoint(FControl, r);
}

TRect TuiNavBarViewInfo::CalcLinkHintRect(TuiNavBarItemLink* ALink) {
  TRect r = measureHint(FControl, HintFont(), FCurrentHint);
  if (FControl->OnCalcLinkHintRect) FControl->OnCalcLinkHintRect(FControl, ALink, this, r);
  return atHotPoint(FControl, r);
}

// --- style values ----------------------------------------------------------------

TuiBaseNavBarStyle* TuiNavBarViewInfo::buttonStyle(bool ATop, TuiBarStyleAssignedValue AValue) {
  // The top or bottom button chooses its own style item and default together, so both follow the
  // same pressed and hot state.
  return StyleFor(ATop ? TopScrollButtonStyleItem() : BottomScrollButtonStyleItem(),
                  ATop ? TopScrollButtonDefaultStyle() : BottomScrollButtonDefaultStyle(), AValue);
}

// A scroll button's style follows its own pressed flag and the hot point
// on it.
TuiNavBarStyleItem* TuiNavBarViewInfo::BottomScrollButtonStyleItem() {
  // Pressed wins over hot. The hot test uses the button's stored rect, which is empty while the
  // button is disabled.
  if (FControl->BottomScrollButtonPressed()) return FControl->StyleButtonPressed();
  if (contains(FDownButtonBounds, FControl->HotPoint())) return FControl->StyleButtonHotTracked();
  return FControl->StyleButton();
}

TuiNavBarDefaultStyle* TuiNavBarViewInfo::BottomScrollButtonDefaultStyle() {
  // The default style numbers mirror the item choice: 2 for pressed, 3 for hot-tracked and 1
  // otherwise, as filled by the button entries of AssignDefaultStyle's table.
  if (FControl->BottomScrollButtonPressed()) return DefaultStyle(2);
  if (contains(FDownButtonBounds, FControl->HotPoint())) return DefaultStyle(3);
  return DefaultStyle(1);
}

TuiNavBarStyleItem* TuiNavBarViewInfo::TopScrollButtonStyleItem() {
  if (FControl->TopScrollButtonPressed()) return FControl->StyleButtonPressed();
  if (contains(FUpButtonBounds, FControl->HotPoint())) return FControl->StyleButtonHotTracked();
  return FControl->StyleButton();
}

TuiNavBarDefaultStyle* TuiNavBarViewInfo::TopScrollButtonDefaultStyle() {
  if (FControl->TopScrollButtonPressed()) return DefaultStyle(2);
  if (contains(FUpButtonBounds, FControl->HotPoint())) return DefaultStyle(3);
  return DefaultStyle(1);
}

// Defines the six style getters of one scroll button; Top picks which button's item and default
// style they use.
#define UI_BUTTON_VALUES(Prefix, Top)                                                                          \
  TPicture* TuiNavBarViewInfo::Prefix##Image() { return buttonStyle(Top, savImage)->Image(); }                 \
  TColor TuiNavBarViewInfo::Prefix##BackColor() { return buttonStyle(Top, savBackColor)->BackColor(); }        \
  TColor TuiNavBarViewInfo::Prefix##BackColor2() { return buttonStyle(Top, savBackColor2)->BackColor2(); }     \
  BYTE TuiNavBarViewInfo::Prefix##AlphaBlending() { return buttonStyle(Top, savAlphaBlending)->AlphaBlending(); } \
  BYTE TuiNavBarViewInfo::Prefix##AlphaBlending2() {                                                           \
    return buttonStyle(Top, savAlphaBlending2)->AlphaBlending2();                                              \
  }                                                                                                            \
  TuiBarStyleGradientMode TuiNavBarViewInfo::Prefix##GradientMode() {                                          \
    return buttonStyle(Top, savGradientMode)->GradientMode();                                                  \
  }
// The bottom and top buttons get identical getters, differing only in the state they read.
UI_BUTTON_VALUES(BottomScrollButton, false)
UI_BUTTON_VALUES(TopScrollButton, true)
#undef UI_BUTTON_VALUES

// The gradient values of an element whose style item and default style
// do not depend on its state.
#define UI_GRADIENT_VALUES(Prefix, Item, Index)                                                                \
  TColor TuiNavBarViewInfo::Prefix##BackColor() {                                                              \
    return StyleFor(Item, DefaultStyle(Index), savBackColor)->BackColor();                                     \
  }                                                                                                            \
  TColor TuiNavBarViewInfo::Prefix##BackColor2() {                                                             \
    return StyleFor(Item, DefaultStyle(Index), savBackColor2)->BackColor2();                                   \
  }                                                                                                            \
  BYTE TuiNavBarViewInfo::Prefix##AlphaBlending() {                                                            \
    return StyleFor(Item, DefaultStyle(Index), savAlphaBlending)->AlphaBlending();                             \
  }                                                                                                            \
  BYTE TuiNavBarViewInfo::Prefix##AlphaBlending2() {                                                           \
    return StyleFor(Item, DefaultStyle(Index), savAlphaBlending2)->AlphaBlending2();                           \
  }                                                                                                            \
  TuiBarStyleGradientMode TuiNavBarViewInfo::Prefix##GradientMode() {                                          \
    return StyleFor(Item, DefaultStyle(Index), savGradientMode)->GradientMode();                               \
  }
// The same with the element's picture.
#define UI_FIXED_VALUES(Prefix, Item, Index)                                                                   \
  TPicture* TuiNavBarViewInfo::Prefix##Image() { return StyleFor(Item, DefaultStyle(Index), savImage)->Image(); } \
  UI_GRADIENT_VALUES(Prefix, Item, Index)
UI_FIXED_VALUES(Background, FControl->StyleBackground(), 0)
UI_FIXED_VALUES(Hint, FControl->StyleHint(), 12)
UI_FIXED_VALUES(NavigationPaneHeader, FControl->StyleNavigationPaneHeader(), 19)
UI_FIXED_VALUES(OverflowPanel, nullptr, 6)
UI_GRADIENT_VALUES(DropTargetGroup, FControl->StyleDropTargetGroup(), 17)
#undef UI_FIXED_VALUES
#undef UI_GRADIENT_VALUES

TFont* TuiNavBarViewInfo::HintFont() { return StyleFor(FControl->StyleHint(), DefaultStyle(12), savFont)->Font(); }

// The drop line takes its colour from the back colour of the bar's drop-link style or default
// style 18.
TColor TuiNavBarViewInfo::DropTargetLinkColor() {
  return StyleFor(FControl->StyleDropTargetLink(), DefaultStyle(18), savBackColor)->BackColor();
}

TFont* TuiNavBarViewInfo::NavigationPaneHeaderFont() {
  // Copied into FPaneHeaderFont, which the view info owns and refills on each call.
  FPaneHeaderFont->Assign(StyleFor(FControl->StyleNavigationPaneHeader(), DefaultStyle(19), savFont)->Font());
  return FPaneHeaderFont;
}
TColor TuiNavBarViewInfo::NavigationPaneHeaderFontColor() { return NavigationPaneHeaderFont()->Color(); }
TuiBarStyleHAlignment TuiNavBarViewInfo::NavigationPaneHeaderHAlignment() {
  return StyleFor(FControl->StyleNavigationPaneHeader(), DefaultStyle(19), savHAlignment)->HAlignment();
}
TuiBarStyleVAlignment TuiNavBarViewInfo::NavigationPaneHeaderVAlignment() {
  return StyleFor(FControl->StyleNavigationPaneHeader(), DefaultStyle(19), savVAlignment)->VAlignment();
}
// The overflow panel has no style item of its own. Its font always comes from default style 6, the
// style its other values use too.
TFont* TuiNavBarViewInfo::OverflowPanelFont() { return DefaultStyle(6)->Font(); }
TColor TuiNavBarViewInfo::OverflowPanelFontColor() { return OverflowPanelFont()->Color(); }

// --- default styles ---------------------------------------------------------------

void TuiNavBarViewInfo::AssignDefaultBackgroundStyle(TuiBaseNavBarStyle* AStyle) {
  // Each default style is reset first, so no value of an earlier fill or another view stays
  // assigned.
  AStyle->ResetValues();
  backColors(AStyle, clAppWorkSpace);
}

void TuiNavBarViewInfo::AssignDefaultButtonStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  backColors(AStyle, clBtnFace);
}

void TuiNavBarViewInfo::AssignDefaultButtonPressedStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  // The pressed and hot button styles copy default style 1 as it is at the time of the call, so
  // they start from the plain button style.
  AStyle->Assign(DefaultStyle(1));
}

void TuiNavBarViewInfo::AssignDefaultButtonHotTrackedStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  AStyle->Assign(DefaultStyle(1));
}

void TuiNavBarViewInfo::AssignDefaultGroupControlStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  backColors(AStyle, clNone);
}

void TuiNavBarViewInfo::AssignDefaultGroupBackgroundStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  backColors(AStyle, clAppWorkSpace);
}

void TuiNavBarViewInfo::AssignDefaultGroupHeaderStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  backColors(AStyle, clBtnFace);
  // Group headers default to button text on the button face, centred.
  AStyle->Font()->SetColor(clBtnText);
  AStyle->SetHAlignment(haCenter);
}

void TuiNavBarViewInfo::AssignDefaultGroupHeaderActiveStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  // The active header copies the plain header defaults (6). The active hot and pressed ones copy
  // the active header (7).
  AStyle->Assign(DefaultStyle(6));
}

void TuiNavBarViewInfo::AssignDefaultGroupHeaderActiveHotTrackedStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  AStyle->Assign(DefaultStyle(7));
}

void TuiNavBarViewInfo::AssignDefaultGroupHeaderActivePressedStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  AStyle->Assign(DefaultStyle(7));
}

void TuiNavBarViewInfo::AssignDefaultGroupHeaderHotTrackedStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  AStyle->Assign(DefaultStyle(6));
}

void TuiNavBarViewInfo::AssignDefaultGroupHeaderPressedStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  AStyle->Assign(DefaultStyle(6));
}

void TuiNavBarViewInfo::AssignDefaultHintStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  backColors(AStyle, clInfoBk);
  AStyle->Font()->SetColor(clInfoText);
  AStyle->SetHAlignment(haCenter);
}

void TuiNavBarViewInfo::AssignDefaultItemStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  // Item captions default to the highlight colour and centred alignment.
  AStyle->Font()->SetColor(clBtnHighlight);
  AStyle->SetHAlignment(haCenter);
}

void TuiNavBarViewInfo::AssignDefaultItemDisabledStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  // The disabled item copies the item defaults (13) and only changes the font colour.
  AStyle->Assign(DefaultStyle(13));
  AStyle->Font()->SetColor(clBtnText);
}

void TuiNavBarViewInfo::AssignDefaultItemHotTrackedStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  AStyle->Assign(DefaultStyle(13));
}

void TuiNavBarViewInfo::AssignDefaultItemPressedStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  AStyle->Assign(DefaultStyle(13));
}

void TuiNavBarViewInfo::AssignDefaultDropTargetGroupStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  backColors(AStyle, clHighlight);
  // A drop target group is drawn in the highlight colour with both alpha values at 60.
  AStyle->SetAlphaBlending(60);
  AStyle->SetAlphaBlending2(60);
}

void TuiNavBarViewInfo::AssignDefaultDropTargetLinkStyle(TuiBaseNavBarStyle* AStyle) {
  AStyle->ResetValues();
  AStyle->SetBackColor(clBlack);
}

void TuiNavBarViewInfo::AssignDefaultNavigationPaneHeaderStyle(TuiBaseNavBarStyle* AStyle) {
  // The navigation pane header keeps nothing but the reset values.
  AStyle->ResetValues();
}

void TuiNavBarViewInfo::AssignDefaultStyle(int AIndex, TuiBaseNavBarStyle* AStyle) {
  using Assign = void (TuiNavBarViewInfo::*)(TuiBaseNavBarStyle*);
  // The table position is the default style index, so its order must match the numbers
  // DefaultStyle is given elsewhere in the file.
  static constexpr Assign kByIndex[TuiNavBarDefaultStyles::StyleCount] = {
      &TuiNavBarViewInfo::AssignDefaultBackgroundStyle,
      &TuiNavBarViewInfo::AssignDefaultButtonStyle,
      &TuiNavBarViewInfo::AssignDefaultButtonPressedStyle,
      &TuiNavBarViewInfo::AssignDefaultButtonHotTrackedStyle,
      &TuiNavBarViewInfo::AssignDefaultGroupBackgroundStyle,
      &TuiNavBarViewInfo::AssignDefaultGroupControlStyle,
      &TuiNavBarViewInfo::AssignDefaultGroupHeaderStyle,
      &TuiNavBarViewInfo::AssignDefaultGroupHeaderActiveStyle,
      &TuiNavBarViewInfo::AssignDefaultGroupHeaderActiveHotTrackedStyle,
      &TuiNavBarViewInfo::AssignDefaultGroupHeaderActivePressedStyle,
      &TuiNavBarViewInfo::AssignDefaultGroupHeaderHotTrackedStyle,
      &TuiNavBarViewInfo::AssignDefaultGroupHeaderPressedStyle,
      &TuiNavBarViewInfo::AssignDefaultHintStyle,
      &TuiNavBarViewInfo::AssignDefaultItemStyle,
      &TuiNavBarViewInfo::AssignDefaultItemDisabledStyle,
      &TuiNavBarViewInfo::AssignDefaultItemHotTrackedStyle,
      &TuiNavBarViewInfo::AssignDefaultItemPressedStyle,
      &TuiNavBarViewInfo::AssignDefaultDropTargetGroupStyle,
      &TuiNavBarViewInfo::AssignDefaultDropTargetLinkStyle,
      &TuiNavBarViewInfo::AssignDefaultNavigationPaneHeaderStyle,
  };
  // An index outside the table is ignored, leaving AStyle untouched.
  if (AIndex < 0 || AIndex >= TuiNavBarDefaultStyles::StyleCount) return;
  // A local copy of the member pointer: GCC 12 under UBSan miscompiles a
  // call through the array element itself.
  const Assign assign = kByIndex[AIndex];
  (this->*assign)(AStyle);
}

// ---------------------------------------------------------------------------
// TuiNavBarPainter

TuiNavBarPainter::TuiNavBarPainter(TuiCustomNavBar* ANavBar) : FNavBar(ANavBar) {}

void TuiNavBarPainter::AfterConstruction() {
  // The view info is created here rather than in the constructor. SetViewStyle calls this on a
  // painter it is given, and a second call keeps the existing view info.
  if (!FViewInfo) FViewInfo = CreateViewInfo();
}

// The painter owns its view info, so replacing the painter drops every group and link view info
// with it.
TuiNavBarPainter::~TuiNavBarPainter() { delete FViewInfo; }

TPersistent* TuiNavBarPainter::GetOwner() const { return FNavBar; }

// Painters create their view infos through these three methods, which return the base classes
// here.
TuiNavBarViewInfo* TuiNavBarPainter::CreateViewInfo() { return new TuiNavBarViewInfo(this); }

TuiNavBarGroupViewInfo* TuiNavBarPainter::CreateGroupViewInfo(TuiNavBarViewInfo* AViewInfo, TuiNavBarGroup* AGroup,
                                                              bool AItemsVisible, bool ACaptionVisible) {
  return new TuiNavBarGroupViewInfo(AViewInfo, AGroup, AItemsVisible, ACaptionVisible);
}

TuiNavBarLinkViewInfo* TuiNavBarPainter::CreateLinkViewInfo(TuiNavBarGroupViewInfo* AGroupInfo,
                                                            TuiNavBarItemLink* ALink, bool AImageVisible,
                                                            bool ACaptionVisible) {
  return new TuiNavBarLinkViewInfo(AGroupInfo, ALink, AImageVisible, ACaptionVisible);
}

// The base painter classes, whose drawing methods above do nothing.
TuiBaseBackgroundPainterClass TuiNavBarPainter::BackgroundPainterClass() { return TuiBaseBackgroundPainter::Class(); }
TuiBaseButtonPainterClass TuiNavBarPainter::ButtonPainterClass() { return TuiBaseButtonPainter::Class(); }
TuiBaseDropTargetGroupPainterClass TuiNavBarPainter::DropTargetGroupPainterClass() {
  return TuiBaseDropTargetGroupPainter::Class();
}
TuiBaseDropTargetLinkPainterClass TuiNavBarPainter::DropTargetLinkPainterClass() {
  return TuiBaseDropTargetLinkPainter::Class();
}
TuiBaseGroupBackgroundPainterClass TuiNavBarPainter::GroupBackgroundPainterClass() {
  return TuiBaseGroupBackgroundPainter::Class();
}
TuiBaseGroupBorderPainterClass TuiNavBarPainter::GroupBorderPainterClass() {
  return TuiBaseGroupBorderPainter::Class();
}
TuiBaseImagePainterClass TuiNavBarPainter::ImagePainterClass() { return TuiBaseImagePainter::Class(); }
TuiBaseScrollButtonsPainterClass TuiNavBarPainter::ScrollButtonsPainterClass() {
  return TuiBaseScrollButtonsPainter::Class();
}
TuiBaseSelectionPainterClass TuiNavBarPainter::SelectionPainterClass() { return TuiBaseSelectionPainter::Class(); }
TuiBaseSignPainterClass TuiNavBarPainter::SignPainterClass() { return TuiBaseSignPainter::Class(); }

// All drawing goes to the back buffer. Hints are drawn on the hint window's canvas.
TCanvas* TuiNavBarPainter::Canvas() const { return FNavBar->BackBuffer()->Canvas(); }
HDC TuiNavBarPainter::DC() const { return Canvas()->Handle(); }
TCanvas* TuiNavBarPainter::HintCanvas() const { return FNavBar->HintWindow()->Canvas(); }
HDC TuiNavBarPainter::HintDC() const { return HintCanvas()->Handle(); }

void TuiNavBarPainter::InvalidateViewInfo(TuiNavBarChangeType AType) {
  // doRecreate sets all three flags and doRecalc sets layout and repaint. Any other change type
  // only asks for a repaint.
  if (AType == doRecreate) FRebuildPending = true;
  if (AType == doRecreate || AType == doRecalc) FRelayoutPending = true;
  FRepaintPending = true;
}

void TuiNavBarPainter::Prepare() {
  // While the bar is locked nothing is built, and what was asked for waits
  // for the end of the lock.
  if (FNavBar->Locked()) return;
  TBitmap* buffer = FNavBar->BackBuffer();
  // A buffer with no size yet gets the client size. SetBounds grows it later.
  if (buffer->Width() == 0) buffer->SetWidth(FNavBar->ClientWidth());
  if (buffer->Height() == 0) buffer->SetHeight(FNavBar->ClientHeight());
  // The flags are taken before the work, so that a change the work itself
  // causes is done at the next paint rather than lost.
  const bool rebuild = FRebuildPending, relayout = FRelayoutPending, repaint = FRepaintPending;
  FRebuildPending = FRelayoutPending = FRepaintPending = false;
  // Rebuilding comes before layout and layout before drawing, since the layout needs the group
  // infos and drawing needs the bounds.
  if (rebuild) FViewInfo->CreateGroupsInfo();
  if (relayout) FViewInfo->CalculateBounds();
  if (repaint) DrawNavBarControl();
}

void TuiNavBarPainter::Paint() {
  // When nothing is pending, Prepare draws nothing and the buffer from the last drawing is copied
  // again.
  Prepare();
  TBitmap* buffer = FNavBar->BackBuffer();
  BitBlt(FNavBar->Canvas()->Handle(), 0, 0, FViewInfo->ClientWidth(), FViewInfo->ClientHeight(),
         buffer->Canvas()->Handle(), 0, 0, SRCCOPY);
  // The scroll buttons exclude their rects from the buffer's clip region while drawing. Resetting
  // it here lets the next drawing cover the whole buffer.
  SelectClipRgn(buffer->Canvas()->Handle(), nullptr);
}

void TuiNavBarPainter::InvalidateScrollButtons() {
  // Nothing to invalidate before the window exists.
  if (!FNavBar->HandleAllocated()) return;
  // Only the button rects are invalidated, so pressing or hovering a button does not repaint the
  // whole bar.
  if (FViewInfo->IsTopScrollButtonVisible()) InvalidateRect(FNavBar->Handle(), &FViewInfo->UpButtonBounds(), TRUE);
  if (FViewInfo->IsBottomScrollButtonVisible())
    InvalidateRect(FNavBar->Handle(), &FViewInfo->DownButtonBounds(), TRUE);
}

void TuiNavBarPainter::DrawNavBarControl() {
  bool handled = false;
  // The handler may draw the background itself and set handled.
  if (FNavBar->OnCustomDrawBackground) FNavBar->OnCustomDrawBackground(FNavBar, Canvas(), FViewInfo, handled);
  if (!handled) DrawBackground();
  for (int i = 0; i < FViewInfo->GroupCount(); ++i) {
    TuiNavBarGroupViewInfo* group = FViewInfo->GroupInfos(i);
    // Groups outside the DC's clip region are skipped.
    if (RectVisible(DC(), &group->Bounds)) DrawGroup(group);
  }
  // Scroll buttons come after the groups so they lie over the links. Drop marks come last and stay
  // off the button areas, which the buttons exclude from the clip.
  DrawScrollButtons();
  DrawDropTargetGroupSelection();
  DrawDropTargetLinkSelection();
}

void TuiNavBarPainter::DrawBackground() {
  const TRect client{0, 0, FViewInfo->ClientWidth(), FViewInfo->ClientHeight()};
  // The whole client area gets the bar's background, with the bar's Color passed along with the
  // style values.
  BackgroundPainterClass()->DrawBackground(Canvas(), client, FViewInfo->BackgroundImage(), true, FNavBar->Color(),
                                           FViewInfo->BackgroundBackColor(), FViewInfo->BackgroundBackColor2(),
                                           FViewInfo->BackgroundAlphaBlending(), FViewInfo->BackgroundAlphaBlending2(),
                                           FViewInfo->BackgroundGradientMode());
}

void TuiNavBarPainter::DrawGroup(TuiNavBarGroupViewInfo* AGroupInfo) {
  bool handled = false;
  if (FNavBar->OnCustomDrawGroupClientBackground)
    FNavBar->OnCustomDrawGroupClientBackground(FNavBar, Canvas(), AGroupInfo, handled);
  if (!handled) {
    DrawGroupBackground(AGroupInfo);
    // The border is drawn only for an expanded group.
    if (FViewInfo->IsGroupExpanded(AGroupInfo->SourceGroup())) DrawGroupBorder(AGroupInfo);
  }
  // A group with a shown control leaves its client area to the control.
  if (!AGroupInfo->GetControl()) {
    handled = false;
    if (FNavBar->OnCustomDrawGroupClientForeground)
      FNavBar->OnCustomDrawGroupClientForeground(FNavBar, Canvas(), AGroupInfo, handled);
    if (!handled) DrawGroupItems(AGroupInfo);
  }
  // The caption is drawn last, over anything the client area drew.
  if (AGroupInfo->IsCaptionVisible()) {
    handled = false;
    if (FNavBar->OnCustomDrawGroupCaption) FNavBar->OnCustomDrawGroupCaption(FNavBar, Canvas(), AGroupInfo, handled);
    if (!handled) DrawGroupCaption(AGroupInfo);
  }
}

void TuiNavBarPainter::DrawGroupBackground(TuiNavBarGroupViewInfo* AGroupInfo) {
  GroupBackgroundPainterClass()->DrawBackground(
      Canvas(), AGroupInfo->ClientBounds, AGroupInfo->GetBackgroundImage(), AGroupInfo->GetBackgroundBackColor(),
      AGroupInfo->GetBackgroundBackColor2(), AGroupInfo->GetBackgroundAlphaBlending(),
      AGroupInfo->GetBackgroundAlphaBlending2(), AGroupInfo->GetBackgroundGradientMode());
}

void TuiNavBarPainter::DrawGroupBorder(TuiNavBarGroupViewInfo* AGroupInfo) {
  GroupBorderPainterClass()->DrawBorder(Canvas(), AGroupInfo->ClientBounds, AGroupInfo->GetBorderColor(),
                                        AGroupInfo->IsCaptionVisible());
}

void TuiNavBarPainter::DrawGroupCaption(TuiNavBarGroupViewInfo* AGroupInfo) {
  // The button face first, then the text, image and sign on top of it.
  DrawGroupCaptionButton(AGroupInfo);
  DrawGroupCaptionText(AGroupInfo);
  if (AGroupInfo->IsCaptionImageVisible()) DrawGroupCaptionImage(AGroupInfo);
  // The sign appears only when it fits and the group shows an expand button.
  if (AGroupInfo->IsCaptionSignVisible() && AGroupInfo->SourceGroup()->ShowExpandButton())
    DrawGroupCaptionSign(AGroupInfo);
}

void TuiNavBarPainter::DrawGroupCaptionButton(TuiNavBarGroupViewInfo* AGroupInfo) {
  ButtonPainterClass()->DrawButton(Canvas(), AGroupInfo->HeaderBounds, AGroupInfo->GetCaptionImage(),
                                   AGroupInfo->GetCaptionBackColor(), AGroupInfo->GetCaptionBackColor2(),
                                   AGroupInfo->GetCaptionAlphaBlending(), AGroupInfo->GetCaptionAlphaBlending2(),
                                   AGroupInfo->GetCaptionGradientMode(), AGroupInfo->GetCaptionBorderColor(),
                                   AGroupInfo->GetState());
}

void TuiNavBarPainter::DrawGroupCaptionText(TuiNavBarGroupViewInfo* AGroupInfo) {
  TCanvas* canvas = Canvas();
  // A clear brush keeps the text from painting its own background over the caption gradient. Solid
  // is restored for the later drawing.
  canvas->Brush()->SetStyle(bsClear);
  canvas->SetFont(AGroupInfo->GetCaptionFont());
  canvas->Font()->SetColor(AGroupInfo->GetCaptionFontColor());
  RECT r = AGroupInfo->HeaderTextBounds;
  lkDrawText(canvas->Handle(), AGroupInfo->SourceGroup()->Caption(), r, AGroupInfo->GetCaptionDrawTextFlags());
  canvas->Brush()->SetStyle(bsSolid);
}

void TuiNavBarPainter::DrawGroupCaptionImage(TuiNavBarGroupViewInfo* AGroupInfo) {
  ImagePainterClass()->DrawImage(Canvas(), AGroupInfo->GetImageList(), AGroupInfo->GetImageIndex(),
                                 AGroupInfo->HeaderImageBounds, true);
}

void TuiNavBarPainter::DrawGroupCaptionSign(TuiNavBarGroupViewInfo* AGroupInfo) {
  SignPainterClass()->DrawSign(Canvas(), AGroupInfo->HeaderSignBounds, AGroupInfo->GetCaptionSignColor(),
                               AGroupInfo->GetCaptionBackColor(), AGroupInfo->GetCaptionBackColor2(),
                               AGroupInfo->GetState());
}

void TuiNavBarPainter::DrawGroupControl(TCanvas* ACanvas, const TRect& ARect, TuiNavBarGroupViewInfo* AGroupInfo) {
  // Used by DrawGroupControlBackground with a control's own canvas and client rect, so a control
  // shows the group's control style.
  GroupBackgroundPainterClass()->DrawBackground(
      ACanvas, ARect, AGroupInfo->GetControlImage(), AGroupInfo->GetControlBackColor(),
      AGroupInfo->GetControlBackColor2(), AGroupInfo->GetControlAlphaBlending(), AGroupInfo->GetControlAlphaBlending2(),
      AGroupInfo->GetControlGradientMode());
}

void TuiNavBarPainter::DrawGroupItems(TuiNavBarGroupViewInfo* AGroupInfo) {
  const TRect& items = AGroupInfo->ClientBounds;
  for (int i = 0; i < AGroupInfo->LinkCount(); ++i) {
    TuiNavBarLinkViewInfo* link = AGroupInfo->LinkInfos(i);
    // Links whose top lies outside the client area are skipped, such as those scrolled out above
    // it.
    if (link->Bounds.top < items.top || link->Bounds.top > items.bottom) continue;
    // A link crossing the client bottom has the part below cut off. Example: client bottom 200 and
    // a link 190..210 exclude 200..210.
    if (link->Bounds.bottom > items.bottom)
      ExcludeClipRect(DC(), link->Bounds.left, items.bottom, link->Bounds.right, link->Bounds.bottom);
    DrawLink(link);
    // The clip is reset after each link, so one link's exclusion never hides another.
    SelectClipRgn(DC(), nullptr);
  }
}

void TuiNavBarPainter::DrawLink(TuiNavBarLinkViewInfo* ALinkInfo) {
  bool handled = false;
  // The handler may take over a link's whole drawing.
  if (FNavBar->OnCustomDrawLink) FNavBar->OnCustomDrawLink(FNavBar, Canvas(), ALinkInfo, handled);
  if (handled) return;
  DrawLinkSelection(ALinkInfo);
  // The image is drawn only when the list has the index and the image lies inside the link.
  if (IsNavBarImageAssigned(ALinkInfo->GetImageList(), ALinkInfo->GetImageIndex()) && ALinkInfo->IsImageVisible())
    DrawLinkImage(ALinkInfo);
  DrawLinkCaption(ALinkInfo);
}

void TuiNavBarPainter::DrawLinkCaption(TuiNavBarLinkViewInfo* ALinkInfo) {
  // A link without an item has no caption to draw.
  if (!ALinkInfo->SourceItem()) return;
  TRect r = ALinkInfo->TextBounds;
  // The text box is cut to the link's horizontal extent. The ellipsis flag then shortens a caption
  // that does not fit.
  r.left = std::max(r.left, ALinkInfo->Bounds.left);
  r.right = std::min(r.right, ALinkInfo->Bounds.right);
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(bsClear);
  canvas->SetFont(ALinkInfo->GetFont());
  canvas->Font()->SetColor(ALinkInfo->GetFontColor());
  RECT text = r;
  lkDrawText(canvas->Handle(), ALinkInfo->SourceItem()->Caption(), text,
             ALinkInfo->GetDrawTextFlags() | DT_END_ELLIPSIS);
  canvas->Brush()->SetStyle(bsSolid);
}

void TuiNavBarPainter::DrawLinkImage(TuiNavBarLinkViewInfo* ALinkInfo) {
  // Called only after IsNavBarImageAssigned passed, which needs an index that GetImageIndex gives
  // only with an item, so SourceItem is non-null here.
  ImagePainterClass()->DrawImage(Canvas(), ALinkInfo->GetImageList(), ALinkInfo->GetImageIndex(),
                                 ALinkInfo->ImageBounds, ALinkInfo->SourceItem()->Enabled());
}

void TuiNavBarPainter::DrawLinkSelection(TuiNavBarLinkViewInfo* ALinkInfo) {
  // Disabled and item-less links get no selection.
  if (!ALinkInfo->SourceItem() || !ALinkInfo->SourceItem()->Enabled()) return;
  // The painter receives the group's background colour to draw against.
  SelectionPainterClass()->DrawSelection(Canvas(), ALinkInfo->GetSelectionRect(),
                                         ALinkInfo->OwnerGroupInfo()->GetBackgroundBackColor(), ALinkInfo->GetState());
}

void TuiNavBarPainter::DrawScrollButtons() {
  // Each button is drawn only while its rect is non-empty, that is while it is enabled. A handler
  // may draw it instead.
  if (FViewInfo->IsTopScrollButtonVisible()) {
    bool handled = false;
    if (FNavBar->OnCustomDrawTopScrollButton) FNavBar->OnCustomDrawTopScrollButton(FNavBar, Canvas(), FViewInfo, handled);
    if (!handled) DrawTopScrollButton();
  }
  if (FViewInfo->IsBottomScrollButtonVisible()) {
    bool handled = false;
    if (FNavBar->OnCustomDrawBottomScrollButton)
      FNavBar->OnCustomDrawBottomScrollButton(FNavBar, Canvas(), FViewInfo, handled);
    if (!handled) DrawBottomScrollButton();
  }
}

void TuiNavBarPainter::DrawTopScrollButton() {
  const TRect r = FViewInfo->UpButtonBounds();
  ScrollButtonsPainterClass()->DrawTopButton(
      Canvas(), r, ButtonPainterClass(), FViewInfo->TopScrollButtonBackColor(), FViewInfo->TopScrollButtonBackColor2(),
      FViewInfo->TopScrollButtonAlphaBlending(), FViewInfo->TopScrollButtonAlphaBlending2(),
      FViewInfo->TopScrollButtonGradientMode(), FViewInfo->ButtonBorderColor(), FViewInfo->TopScrollButtonState());
  // The button's rect is excluded from the clip right after drawing, so the drop marks drawn later
  // leave it alone until Paint resets the clip.
  ExcludeClipRect(DC(), r.left, r.top, r.right, r.bottom);
}

void TuiNavBarPainter::DrawBottomScrollButton() {
  const TRect r = FViewInfo->DownButtonBounds();
  ScrollButtonsPainterClass()->DrawBottomButton(
      Canvas(), r, ButtonPainterClass(), FViewInfo->BottomScrollButtonBackColor(),
      FViewInfo->BottomScrollButtonBackColor2(), FViewInfo->BottomScrollButtonAlphaBlending(),
      FViewInfo->BottomScrollButtonAlphaBlending2(), FViewInfo->BottomScrollButtonGradientMode(),
      FViewInfo->ButtonBorderColor(), FViewInfo->BottomScrollButtonState());
  ExcludeClipRect(DC(), r.left, r.top, r.right, r.bottom);
}

namespace {

// A bar shows drop marks only for its own drag: the target of a drag is
// computed on the bar it started from.
bool dragsHere(TuiCustomNavBar* ANavBar) {
  TuiNavBarDragObject* drag = navBarDragObject();
  // IsDragging is already true between StartDragging and the creation of the drag object, when
  // there is no object to compare.
  return ANavBar->IsDragging() && (!drag || drag->SourceControl() == ANavBar);
}

}  // namespace

void TuiNavBarPainter::DrawDropTargetGroupSelection() {
  // Only for this bar's own group drag, and only when group drops are allowed.
  if (!dragsHere(FNavBar) || !FNavBar->DraggedGroup() || !FNavBar->DragDropFlags().Contains(fAllowDropGroup))
    return;
  const TPoint p = FNavBar->HotPoint();
  TuiNavBarGroupViewInfo* target = FViewInfo->GetGroupViewInfoAtCaptionPos(p);
  // The target group is found by its caption first, then by its items area.
  if (!target) target = FViewInfo->GetGroupViewInfoAtItemsPos(p);
  // The dragged group itself gets no mark.
  if (!target || target->SourceGroup() == FNavBar->DraggedGroup()) return;
  DropTargetGroupPainterClass()->DrawDropTargetGroup(
      Canvas(), target->HeaderBounds, FViewInfo->DropTargetGroupBackColor(), FViewInfo->DropTargetGroupBackColor2(),
      FViewInfo->DropTargetGroupAlphaBlending(), FViewInfo->DropTargetGroupAlphaBlending2(),
      FViewInfo->DropTargetGroupGradientMode());
}

void TuiNavBarPainter::DrawDropTargetLinkSelection() {
  // Link or item drags only, and only when link drops are allowed.
  if (!dragsHere(FNavBar) || (!FNavBar->DraggedLink() && !FNavBar->DraggedItem()) ||
      !FNavBar->DragDropFlags().Contains(fAllowDropLink))
    return;
  TuiNavBarGroupViewInfo* group = nullptr;
  TuiNavBarLinkViewInfo *after = nullptr, *before = nullptr;
  FViewInfo->GetDropTargetInfo(FNavBar->HotPoint(), group, after, before);
  // No mark without a target group or without a link on either side. An empty group gives neither
  // neighbour.
  if (!group || (!after && !before)) return;
  // A copy may land next to its source; a move there would move nothing.
  TuiNavBarItemLink* dragged = FNavBar->DraggedItem() ? nullptr : FNavBar->DraggedLink();
  if (dragged && ((after && after->SourceLink() == dragged) || (before && before->SourceLink() == dragged))) return;
  const bool icons = group->IsIconView();
  TPoint p1, p2;
  if (before) {
    // After the preceding link, the mark runs along its bottom edge in a list and its right edge
    // in icon view. Before the following link it runs along the top edge, or the left edge for
    // icons.
    p1 = icons ? TPoint{before->Bounds.right, before->Bounds.top} : TPoint{before->Bounds.left, before->Bounds.bottom};
    p2 = TPoint{before->Bounds.right, before->Bounds.bottom};
  } else {
    p1 = TPoint{after->Bounds.left, after->Bounds.top};
    p2 = icons ? TPoint{after->Bounds.left, after->Bounds.bottom} : TPoint{after->Bounds.right, after->Bounds.top};
  }
  // A point on the items area's right or bottom edge still marks its last
  // row or column.
  const TRect& items = group->ClientBounds;
  const auto inside = [&](const TPoint& p) {
    return p.x >= items.left && p.x <= items.right && p.y >= items.top && p.y <= items.bottom;
  };
  // A mark is drawn only when both ends lie within the client area, so links scrolled out of sight
  // get none.
  if (!inside(p1) || !inside(p2)) return;
  const TColor color = FViewInfo->DropTargetLinkColor();
  if (icons) {
    // In icon view the mark is the straight line p1 to p2, each point passed three times.
    DropTargetLinkPainterClass()->DrawDropTargetLink(Canvas(), p1, p1, p1, p2, p2, p2, color);
    return;
  }
  // In a list the mark is a line from a to d, indented on both sides, with end ticks b-c and e-f.
  // The ticks reach up by h/2 when a link lies above and down by h/2 when one lies below.
  const int h = FViewInfo->DropTargetMarkHeight(), indent = FViewInfo->DropTargetMarkIndent();
  const int w = lkGetRectWidth(group->Bounds);
  const int x0 = p1.x, y = p1.y;
  const TPoint a{x0 + indent, y};
  const TPoint b{x0, before ? y - h / 2 : y};
  const TPoint c{x0, after ? y + h / 2 : y};
  // Example: h 6, x0 10, y 100, width 150, indent 4 give a (14,100), d (155,100), b (10,97), c
  // (10,103), e (159,97) and f (159,103) when links lie on both sides.
  const TPoint d{a.x + w - 2 * indent - 1, y};
  const TPoint e{b.x + w - 1, b.y};
  const TPoint f{c.x + w - 1, c.y};
  DropTargetLinkPainterClass()->DrawDropTargetLink(Canvas(), a, b, c, d, e, f, color);
}

void TuiNavBarPainter::DrawHintWindow() {
  // A hot group wins over a hot link, matching GetHintText.
  if (FNavBar->HotTrackedGroup())
    DrawGroupHintWindow();
  else if (FNavBar->HotTrackedLink())
    DrawLinkHintWindow();
}

namespace {

void drawStandardHint(TuiNavBarViewInfo* AViewInfo, TCanvas* ACanvas, const std::string& AHint, const TRect& R) {
  // The standard hint uses the fixed hint painter class and the hint style values, whatever the
  // view.
  TuiNavBarHintPainter::Class()->DrawHint(ACanvas, R, AHint, AViewInfo->HintImage(), AViewInfo->HintBackColor(),
                                          AViewInfo->HintBackColor2(), AViewInfo->HintAlphaBlending(),
                                          AViewInfo->HintAlphaBlending2(), AViewInfo->HintGradientMode(),
                                          AViewInfo->HintFont());
}

}  // namespace

void TuiNavBarPainter::DrawStandardHint(const std::string& AHint, const TRect& R) {
  drawStandardHint(FViewInfo, HintCanvas(), AHint, R);
}

void TuiNavBarPainter::DrawGroupHintWindow() {
  TuiNavBarHintWindow* hint = FNavBar->HintWindow();
  const TRect r = hint->ClientRect();
  bool handled = false;
  // The handler gets the hint canvas, the group, the current hint text and the hint window's
  // client rect, and may draw the hint itself.
  if (FNavBar->OnCustomDrawGroupHint)
    FNavBar->OnCustomDrawGroupHint(FNavBar, HintCanvas(), FNavBar->HotTrackedGroup(), FViewInfo->CurrentHint(), r,
                                   handled);
  if (!handled) drawStandardHint(FViewInfo, HintCanvas(), FViewInfo->CurrentHint(), r);
}

void TuiNavBarPainter::DrawLinkHintWindow() {
  TuiNavBarHintWindow* hint = FNavBar->HintWindow();
  const TRect r = hint->ClientRect();
  bool handled = false;
  if (FNavBar->OnCustomDrawLinkHint)
    FNavBar->OnCustomDrawLinkHint(FNavBar, HintCanvas(), FNavBar->HotTrackedLink(), FViewInfo->CurrentHint(), r,
                                  handled);
  if (!handled) drawStandardHint(FViewInfo, HintCanvas(), FViewInfo->CurrentHint(), r);
}

// ---------------------------------------------------------------------------
// TuiNavBarScrollBar

TuiNavBarScrollBar::TuiNavBarScrollBar(TuiCustomNavBar* AParent, TScrollBarKind AKind)
    : FParent(AParent), FScrollBar(new TlkScrollBar(nullptr)), FKind(AKind) {
  // The wrapped scroll bar control is hidden at design time. Its scroll events go to Scroll, and
  // Reset leaves it hidden.
  FScrollBar->SetKind(AKind);
  FScrollBar->SetControlStyle(FScrollBar->ControlStyle() + TControlStyle{csNoDesignVisible});
  FScrollBar->OnScroll = [this](TObject* Sender, TScrollCode ACode, int& APos) { Scroll(Sender, ACode, APos); };
  FScrollBar->SetParent(AParent);
  Reset();
}

TuiNavBarScrollBar::~TuiNavBarScrollBar() { delete FScrollBar; }

void TuiNavBarScrollBar::Reset() {
  // Reset restores the range 0..100, no page, position 0, and hides the control.
  FMin = 0;
  FMax = 100;
  FPage = 0;
  FPosition = 0;
  FTrackPos = 0;
  FScrollBar->SetVisible(false);
  FVisible = false;
}

void TuiNavBarScrollBar::SetScrollParams(int AMin, int AMax, bool ARedraw, int APage, int APosition) {
  // An inverted range, or a page larger than the maximum, throws before anything changes.
  if (AMax < AMin || AMax < APage) throw EInvalidOperation(LoadResString(&SScrollBarRange));
  int position = APosition;
  if (position < AMin) position = AMin;
  // The position is clamped to min..max-page. Example: min 0, max 100, page 30: 90 becomes 70 and
  // -5 becomes 0.
  if (position > AMax - APage) position = AMax - APage;
  // Against the bar's client area, which leaves the scroll bar out while
  // it shows.
  const TRect client = FParent->ClientRect();
  const int width = Width();
  // The control is placed on every call, even without a value change, so it follows the bar's
  // size. Vertically it fills the client height at the right; horizontally it fills the client
  // width below.
  if (FKind == sbVertical)
    FScrollBar->SetBounds(client.right, client.top, width, client.bottom - client.top);
  else
    FScrollBar->SetBounds(client.left, client.bottom, client.right - client.left, GetSystemMetrics(SM_CYHSCROLL));
  // Unchanged values do not touch the control.
  if (AMin == FMin && AMax == FMax && APage == FPage && position == FPosition) return;
  FMin = AMin;
  FMax = AMax;
  FPage = APage;
  FPosition = position;
  FScrollBar->SetScrollParams(AMin, AMax, APage, position, ARedraw);
  // A page step scrolls by one page.
  LargeChange = APage;
}

// Setting the position goes through the same clamping and placement as SetScrollParams.
void TuiNavBarScrollBar::SetPosition(int Value) { SetScrollParams(FMin, FMax, true, FPage, Value); }

void TuiNavBarScrollBar::SetVisible(bool Value) {
  // The control's visibility changes only on a real change. ClientRect reads Visible to know
  // whether to leave room for it.
  if (FVisible == Value) return;
  FVisible = Value;
  FScrollBar->SetVisible(Value);
}

int TuiNavBarScrollBar::Width() const { return GetSystemMetrics(SM_CXVSCROLL); }
int TuiNavBarScrollBar::Height() const { return FParent->ClientHeight(); }

void TuiNavBarScrollBar::Scroll(TObject*, TScrollCode AScrollCode, int& AScrollPos) {
  int position = FPosition;
  switch (AScrollCode) {
    // Line steps move by SmallChange, page steps by LargeChange, which SetScrollParams keeps equal
    // to the page. Top and bottom jump to the ends; track and position codes take the control's
    // own position.
    case scLineUp: position -= SmallChange; break;
    case scLineDown: position += SmallChange; break;
    case scPageUp: position -= LargeChange; break;
    case scPageDown: position += LargeChange; break;
    case scTop: position = FMin; break;
    case scBottom: position = FMax; break;
    case scPosition:
    case scTrack: position = AScrollPos; break;
    default: break;
  }
  // The adapter keeps the one true position; the scroll bar control gets it
  // from here, clamped.
  SetPosition(position);
  // The handler sees the requested, unclamped position.
  AScrollPos = position;
  if (OnScroll) OnScroll(this, AScrollCode, AScrollPos);
  // Whatever the handler writes is replaced by the clamped stored position. Example: position 70
  // of max 100 and page 30 with a page down requests 100 and ends at 70.
  AScrollPos = FPosition;
}

// ---------------------------------------------------------------------------
// TuiNavBarHintWindow

TuiNavBarHintWindow::TuiNavBarHintWindow(TComponent* AOwner) : TCustomControl(AOwner) {}

void TuiNavBarHintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // A popup with a tool-window frame. CS_SAVEBITS has the system keep the pixels under it, so
  // hiding it needs no repaint of what it covered.
  Params.Style = WS_POPUP;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.ExStyle |= WS_EX_TOOLWINDOW;
  // Drop shadows came with XP.
  if (IsXPOrLater()) Params.WindowClass.style |= CS_DROPSHADOW;
}

// No background erase; Paint draws the whole window.
void TuiNavBarHintWindow::WMEraseBkgnd(TWMEraseBkgnd& Message) { Message.Result = 1; }

void TuiNavBarHintWindow::WndProc(TMessage& Message) {
  // The mouse passes through to what lies below.
  if (Message.Msg == WM_NCHITTEST) {
    // HTTRANSPARENT sends mouse messages on to the window beneath, so the hint never takes clicks
    // or hover from the bar.
    Message.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::WndProc(Message);
}

void TuiNavBarHintWindow::Paint() {
  // Owned by a nav bar, the hint is drawn by that bar's painter, which chooses the group or link
  // hint.
  if (auto* bar = dynamic_cast<TuiCustomNavBar*>(Owner())) {
    bar->GetPainter()->DrawHintWindow();
    return;
  }
  TCustomControl::Paint();
}

void TuiNavBarHintWindow::ShowHint(const TRect& ARect, const std::string& AText) {
  SetCaption(AText);
  SetBoundsRect(ARect);
  // Kept on the work area: its right and bottom edges, not the desktop's
  // width and height, bound it.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // The work area leaves out the taskbar. The full screen is kept if the query fails.
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  int left = ARect.left, top = ARect.top;
  const int w = Width(), h = Height();
  // Overflow past the right or bottom is pulled back first. The left and top checks then win, so a
  // hint larger than the work area stays at its top-left. Example: work bottom 1040, hint top 1000
  // and height 60 give a top of 980.
  if (top + h > work.bottom) top = work.bottom - h;
  if (left + w > work.right) left = work.right - w;
  if (left < work.left) left = work.left;
  if (top < work.top) top = work.top;
  // The hint is shown topmost without activation, so focus stays where it was.
  SetWindowPos(Handle(), HWND_TOPMOST, left, top, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  // Painted at once rather than at the next idle paint.
  Invalidate();
  Update();
}

// ---------------------------------------------------------------------------
// TuiCustomNavBar

TuiCustomNavBar::TuiCustomNavBar(TComponent* AOwner) : TCustomPanel(AOwner), FBackBuffer(new TBitmap) {
  FScrollBar = new TuiNavBarScrollBar(this, sbVertical);
  FScrollBar->OnScroll = [this](TObject* Sender, TScrollCode ACode, int& APos) { scrollBarScroll(Sender, ACode, APos); };
  // Each timer is created disabled with its interval and calls the given member on a tick. The bar
  // owns it as a component, and the destructor frees it explicitly.
  const auto timer = [this](UINT AInterval, void (TuiCustomNavBar::*ATick)(TObject*)) {
    auto* t = new TlkTimer(this);
    t->SetEnabled(false);
    t->SetInterval(AInterval);
    t->SetOnTimer([this, ATick](TObject* Sender) { (this->*ATick)(Sender); });
    return t;
  };
  // A dragged item held over a caption opens that group after 300 ms. A held scroll button repeats
  // every 300 ms. The hint interval is replaced by the view's HintInterval before each start.
  FActivateGroupTimer = timer(300, &TuiCustomNavBar::activateGroupTimerTick);
  FScrollTimer = timer(300, &TuiCustomNavBar::scrollTimerTick);
  FHintTimer = timer(1000, &TuiCustomNavBar::hintTimerTick);
  // Changes of every collection and style end in InvalidateAll through the handlers below.
  FGroups = new TuiNavBarGroups(this, GetGroupClass());
  FGroups->OnChange = [this](TObject* S, TlkComponentCollectionItem* I, TlkCollectionChangeAction A) {
    GroupsChanged(S, I, A);
  };
  FGroups->OnLinksChange = [this](TObject* S, TuiNavBarItemLink* L) { LinksChanged(S, L); };
  FItems = new TuiNavBarItems(this, GetItemClass());
  FItems->OnChange = [this](TObject* S, TlkComponentCollectionItem* I, TlkCollectionChangeAction A) {
    ItemsChanged(S, I, A);
  };
  FStyles = new TuiNavBarStyles(this);
  FStyles->OnChange = [this](TObject* S, TlkComponentCollectionItem* I, TlkCollectionChangeAction A) {
    StylesChanged(S, I, A);
  };
  FDefaultStyles = new TuiNavBarDefaultStyles(this);
  FDefaultStyles->OnChange = [this](TObject* S, TuiNavBarChangeType T) { DefaultStylesChanged(S, T); };
  FLargeChangeLink = new TChangeLink;
  FLargeChangeLink->OnChange = [this](TObject* S) { imagesChanged(S); };
  FSmallChangeLink = new TChangeLink;
  FSmallChangeLink->OnChange = [this](TObject* S) { imagesChanged(S); };
  FThemeNotificator = new TuiThemeChangedNotificator;
  FThemeNotificator->OnNotify = [this] { themeChanged(); };
  FHintWindow = new TuiNavBarHintWindow(this);

  // A plain panel that takes no child controls at design time and has no caption of its own.
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  TControlStyle style = ControlStyle();
  style.Exclude(csAcceptsControls);
  style.Exclude(csSetCaption);
  style.Include(csActionClient);
  SetControlStyle(style);
  SetDragCursor(nbDragCursor);
  // Default size 150 by 300.
  SetBounds(Left(), Top(), 150, 300);
  // The default styles are filled for the view in use.
  FDefaultStyles->AssignDefaultValues(false);
}

TuiCustomNavBar::~TuiCustomNavBar() {
  // Destroying comes first, so destroying() is true from here on and the change handlers and
  // InvalidateAll do nothing while members go.
  Destroying();
  HideHint();
  // The hint and any drag are ended while the timers and windows they touch still exist.
  endDragOnDestroy();
  delete FActivateGroupTimer;
  // Each member is nulled after deletion, because HideHint, EndDragging, SetBounds and ClientRect
  // test these pointers before use.
  FActivateGroupTimer = nullptr;
  delete FScrollTimer;
  FScrollTimer = nullptr;
  delete FHintTimer;
  FHintTimer = nullptr;
  delete FScrollBar;
  FScrollBar = nullptr;
  delete FThemeNotificator;
  FThemeNotificator = nullptr;
  delete FHintWindow;
  FHintWindow = nullptr;
  // The image lists are let go through their setters before the change links those setters use are
  // freed.
  SetLargeImages(nullptr);
  SetSmallImages(nullptr);
  delete FLargeChangeLink;
  delete FSmallChangeLink;
  FLargeChangeLink = FSmallChangeLink = nullptr;
  delete FStyles;
  FStyles = nullptr;
  delete FItems;
  FItems = nullptr;
  delete FGroups;
  FGroups = nullptr;
  delete FDefaultStyles;
  FDefaultStyles = nullptr;
  delete FPainter;
  FPainter = nullptr;
  delete FBackBuffer;
  FBackBuffer = nullptr;
}

// --- painter and invalidation ---------------------------------------------------

TuiNavBarPainter* TuiCustomNavBar::CreatePainter() {
  // The id is looked up, not used as a position: views need not be
  // registered in order or without gaps.
  TuiNavBarViewsFactory* views = uiNavBarViewsFactory();
  if (views && views->IndexOfID(FView) >= 0) return views->GetPainterClass(FView)->Create(this);
  // With no registry, or an unregistered id, the base painter is used.
  return TuiNavBarPainter::PainterClass()->Create(this);
}

TuiNavBarPainter* TuiCustomNavBar::GetPainter() {
  // The painter is created on first use. Even callers during construction or loading get one.
  if (!FPainter) FPainter = CreatePainter();
  return FPainter;
}

// Unlike GetPainter, this never creates a painter and gives null before one exists.
TuiNavBarViewInfo* TuiCustomNavBar::GetViewInfo() { return FPainter ? FPainter->ViewInfo() : nullptr; }

void TuiCustomNavBar::InvalidateAll(TuiNavBarChangeType AType) {
  // Nothing is invalidated while the bar is being destroyed.
  if (destroying()) return;
  GetPainter()->InvalidateViewInfo(AType);
  if (HandleAllocated()) {
    // A full rebuild also invalidates child windows, so group controls repaint with the new
    // layout.
    if (AType == doRecreate) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    TCustomPanel::Invalidate();
  }
}

void TuiCustomNavBar::Invalidate() {
  // A plain invalidate asks only for a repaint of the existing layout.
  if (!destroying()) GetPainter()->InvalidateViewInfo(doRedraw);
  TCustomPanel::Invalidate();
}

void TuiCustomNavBar::InvalidateScrollButtons() {
  if (destroying()) return;
  GetPainter()->InvalidateViewInfo(doRedraw);
  // Only the scroll buttons' window rects are invalidated.
  GetPainter()->InvalidateScrollButtons();
}

void TuiCustomNavBar::SetLocked(bool Value) {
  if (Value == Locked()) return;
  // The lock is a flag, not a count: two locks and one unlock leave the bar unlocked. Unlocking
  // rebuilds everything that waited.
  FLockCount = Value ? 1 : 0;
  if (!Value) InvalidateAll(doRecreate);
}

void TuiCustomNavBar::Paint() { GetPainter()->Paint(); }

// No erase, since the painter copies the whole client area from the back buffer.
void TuiCustomNavBar::WMEraseBkgnd(TWMEraseBkgnd& Message) { Message.Result = 1; }

TRect TuiCustomNavBar::ClientRect() {
  TRect r = TCustomPanel::ClientRect();
  // While the scroll bar shows, it is left out of the client rect, so layout and hit tests never
  // reach under it.
  if (FScrollBar && FScrollBar->Visible()) r.right -= GetSystemMetrics(SM_CXVSCROLL);
  return r;
}

void TuiCustomNavBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const bool changed = ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height();
  TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Nothing more is done when the bounds did not change, there is no window yet, the bar is being
  // destroyed or the buffer is gone.
  if (!changed || !HandleAllocated() || destroying() || !FBackBuffer) return;
  // The back buffer only grows, with room to spare, so that dragging a
  // splitter does not reallocate it at every step.
  const int w = ClientWidth(), h = ClientHeight();
  // Example: a buffer 150 wide and a client 200 wide make the buffer 210; a later client of 205
  // leaves it at 210.
  if (w >= FBackBuffer->Width()) FBackBuffer->SetWidth(w + 10);
  if (h >= FBackBuffer->Height()) FBackBuffer->SetHeight(h + 10);
  // The view decides how much a resize must redo.
  InvalidateAll(GetPainter()->ViewInfo()->ResizeChangeType());
}

void TuiCustomNavBar::CreateParams(TCreateParams& Params) {
  TCustomPanel::CreateParams(Params);
  // Child windows such as group controls are clipped out of the bar's own painting.
  Params.Style |= WS_CLIPCHILDREN;
}

void TuiCustomNavBar::CreateWnd() {
  TCustomPanel::CreateWnd();
  // A new window starts with a hidden, reset scroll bar and a full rebuild.
  FScrollBar->Reset();
  InvalidateAll(doRecreate);
}

// Zero while the scroll bar is hidden, whatever its last position.
int TuiCustomNavBar::ScrollPosition() const { return FScrollBar && FScrollBar->Visible() ? FScrollBar->Position() : 0; }

// --- views ----------------------------------------------------------------------

void TuiCustomNavBar::SetView(int Value) {
  if (Value == FView) return;
  // Clamped to the highest registered id rather than to count - 1: the two
  // agree once views 0 to 13 are all there, and a registry that holds only
  // some views still reaches the ones it holds.
  TuiNavBarViewsFactory* views = uiNavBarViewsFactory();
  int highest = 0;
  // With no registry the highest id is 0, so every view becomes 0. Example: highest 14 turns 20
  // into 14 and -3 into 0.
  for (int i = 0, n = views ? views->GetCount() : 0; i < n; ++i) highest = std::max(highest, views->Items(i)->ID);
  FView = std::max(0, std::min(Value, highest));
  // FPainter is null between deletion and creation, so nothing can reach the freed painter.
  delete FPainter;
  FPainter = nullptr;
  FPainter = CreatePainter();
  // The new view decides again whether to show the scroll bar.
  FScrollBar->SetVisible(false);
  // While loading, the default styles are not refilled for the new view.
  if (!loading()) {
    FDefaultStyles->AssignDefaultValues(false);
    InvalidateAll(doRecalc);
  }
  // Always followed by a full rebuild.
  InvalidateAll(doRecreate);
  UpdateScrollBarLookAndFeel();
}

void TuiCustomNavBar::SetViewStyle(TuiNavBarPainter* Value) {
  // No painter means view 0.
  if (!Value) {
    SetView(0);
    return;
  }
  if (Value == FPainter) return;
  // The given painter is completed and owned by the bar from here on. The old one is deleted
  // after, so passing the current painter returns above before anything is freed.
  Value->AfterConstruction();
  delete FPainter;
  FPainter = Value;
  if (!loading()) FDefaultStyles->AssignDefaultValues(false);
  InvalidateAll(doRecreate);
}

void TuiCustomNavBar::UpdateScrollBarLookAndFeel() {
  TlkLookAndFeel* lf = FScrollBar->ScrollBar()->LookAndFeel();
  // Views 6, 7, 10 and 11 use the native style and return early. The others pick a look-and-feel
  // kind and turn the native style off. View 14 makes the painter's own look and feel the master
  // when it has one.
  switch (FView) {
    case 6:
    case 7:
    case 10:
    case 11: lf->SetNativeStyle(true); return;
    case 0: lf->SetKind(lfStandard); break;
    case 1:
    case 2:
    case 3:
    case 4: lf->SetKind(lfFlat); break;
    case 8:
    case 9: lf->SetKind(lfUltraFlat); break;
    case 12:
    case 13: lf->SetKind(lfOffice11); break;
    case 14:
      if (TlkLookAndFeel* own = GetPainter()->GetLookAndFeel()) lf->SetMaster(own);
      break;
    default: break;
  }
  lf->SetNativeStyle(false);
}

void TuiCustomNavBar::AssignViewDefaultStyle(int AIndex, TuiBaseNavBarStyle* AStyle) {
  // Fills AStyle with the current view's default for that index, through the table in
  // AssignDefaultStyle.
  GetPainter()->ViewInfo()->AssignDefaultStyle(AIndex, AStyle);
}

void TuiCustomNavBar::DrawGroupControlBackground(TuiNavBarGroup* AGroup, TCanvas* ACanvas) {
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  TuiNavBarGroupViewInfo* group = info->FindGroupViewInfo(AGroup);
  // Nothing is drawn for a group without a view info or without a control.
  if (!group || !AGroup->Control()) return;
  GetPainter()->DrawGroupControl(ACanvas, AGroup->Control()->ClientRect(), group);
}

// --- properties -------------------------------------------------------------------

void TuiCustomNavBar::SetAllowSelectLinks(bool Value) {
  if (Value == FAllowSelectLinks) return;
  FAllowSelectLinks = Value;
  // Turning selection off clears every group's selected link.
  if (!Value)
    for (int i = 0; i < FGroups->Count(); ++i) FGroups->Items(i)->SetSelectedLinkIndex(-1);
  InvalidateAll(doRedraw);
}

void TuiCustomNavBar::SetEachGroupHasSelectedLink(bool Value) {
  if (Value == FEachGroupHasSelectedLink) return;
  FEachGroupHasSelectedLink = Value;
  // Turning this off clears every group's selected link as well.
  if (!Value)
    for (int i = 0; i < FGroups->Count(); ++i) FGroups->Items(i)->SetSelectedLinkIndex(-1);
  InvalidateAll(doRedraw);
}

void TuiCustomNavBar::SetLargeImages(TCustomImageList* Value) {
  // lkSetImageList swaps the list and its change link. Changes in either list end in
  // imagesChanged.
  lkSetImageList(Value, FLargeImages, FLargeChangeLink, this);
}

void TuiCustomNavBar::SetSmallImages(TCustomImageList* Value) {
  lkSetImageList(Value, FSmallImages, FSmallChangeLink, this);
}

// Any change in an image list rebuilds everything, since image sizes drive the layout.
void TuiCustomNavBar::imagesChanged(TObject*) { InvalidateAll(doRecreate); }

void TuiCustomNavBar::SetNavigationPaneMaxVisibleGroups(int Value) {
  // -1 means no limit, and anything lower is raised to -1. Example: -5 becomes -1.
  Value = std::max(-1, Value);
  if (Value == FNavigationPaneMaxVisibleGroups) return;
  FNavigationPaneMaxVisibleGroups = Value;
  InvalidateAll(doRecreate);
}

void TuiCustomNavBar::SetNavigationPaneOverflowPanelUseSmallImages(bool Value) {
  if (Value == FNavigationPaneOverflowPanelUseSmallImages) return;
  FNavigationPaneOverflowPanelUseSmallImages = Value;
  InvalidateAll(doRecreate);
}

void TuiCustomNavBar::SetShowGroupCaptions(bool Value) {
  if (Value == FShowGroupCaptions) return;
  FShowGroupCaptions = Value;
  InvalidateAll(doRecreate);
}

void TuiCustomNavBar::SetShowSpecialGroup(bool Value) {
  if (Value == FShowSpecialGroup) return;
  FShowSpecialGroup = Value;
  InvalidateAll(doRecreate);
}

void TuiCustomNavBar::SetSpaceBetweenGroups(int Value) {
  // Negative values become 0, and 0 makes GroupsSpacing use the view's default.
  Value = std::max(0, Value);
  if (Value == FSpaceBetweenGroups) return;
  FSpaceBetweenGroups = Value;
  InvalidateAll(doRecalc);
}

void TuiCustomNavBar::SetStyleItem(int AIndex, TuiNavBarStyleItem* Value) {
  // An index outside the control styles, or the item already held, changes nothing.
  if (AIndex < 0 || AIndex >= ControlStyleCount || FControlStyles[AIndex] == Value) return;
  if (FControlStyles[AIndex]) FControlStyles[AIndex]->RemoveFreeNotification(this);
  FControlStyles[AIndex] = Value;
  // A free notification makes Notification clear the slot when the style item is freed.
  if (Value) Value->FreeNotification(this);
  InvalidateAll(doRecreate);
}

// --- active group -------------------------------------------------------------------

TuiNavBarGroup* TuiCustomNavBar::GetActiveGroup() {
  // No groups, or no collection yet during construction or teardown, gives null.
  if (!FGroups || FGroups->Count() == 0) return nullptr;
  // A stored group is returned only while it is visible.
  if (FActiveGroup && FActiveGroup->Visible()) return FActiveGroup;
  for (int i = 0; i < FGroups->Count(); ++i) {
    TuiNavBarGroup* group = FGroups->Items(i);
    if (!group->Visible()) continue;
    // The first visible group is stored only when none is stored. A stored hidden group stays
    // stored and is active again once visible. Example: A hidden and stored, B visible, gives B
    // without changing the store.
    if (!FActiveGroup) FActiveGroup = group;
    return group;
  }
  return nullptr;
}

void TuiCustomNavBar::SetActiveGroup(TuiNavBarGroup* Value) {
  if (Value == FActiveGroup) return;
  bool allow = true;
  // Events are raised only when canRaiseEvents allows. The handler may refuse by clearing allow.
  if (canRaiseEvents() && OnActiveGroupChanging) OnActiveGroupChanging(this, Value, allow);
  // A group that is going away cannot stay active, whatever the handler
  // said.
  if (!allow && !(FActiveGroup && FActiveGroup->ComponentState().Contains(csDestroying))) return;
  // The new group is set before the rebuild and the changed event, so both see it.
  FActiveGroup = Value;
  InvalidateAll(doRecreate);
  if (canRaiseEvents()) DoActiveGroupChanged();
}

void TuiCustomNavBar::DoActiveGroupChanged() {
  if (OnActiveGroupChanged) OnActiveGroupChanged(this);
}

int TuiCustomNavBar::ActiveGroupIndex() {
  TuiNavBarGroup* group = GetActiveGroup();
  return group ? group->Index() : -1;
}

void TuiCustomNavBar::SetActiveGroupIndex(int Value) {
  // While loading, the index is kept and applied in Loaded, when the groups have been read.
  if (loading()) {
    FLoadedActiveGroupIndex = Value;
    FLoadedActiveGroupIndexSet = true;
    return;
  }
  // An index out of range is ignored.
  if (Value >= 0 && Value < FGroups->Count()) SetActiveGroup(FGroups->Items(Value));
}

// --- collections ----------------------------------------------------------------------

void TuiCustomNavBar::GroupsChanged(TObject*, TlkComponentCollectionItem* AItem, TlkCollectionChangeAction AAction) {
  if (destroying()) return;
  // Removing or extracting a group clears every reference to it before anything repaints.
  if (AAction == caItemRemoving || AAction == caItemExtracted) forget(AItem);
  const bool oneItem = AAction == caItemChanged && AItem;
  // A change in one group only needs a relayout when the navigation pane has no group limit. Every
  // other change rebuilds.
  InvalidateAll(FNavigationPaneMaxVisibleGroups == -1 && oneItem ? doRecalc : doRecreate);
}

void TuiCustomNavBar::ItemsChanged(TObject*, TlkComponentCollectionItem* AItem, TlkCollectionChangeAction AAction) {
  if (destroying()) return;
  // A change in one item relayouts; additions, removals and the rest rebuild.
  InvalidateAll(AAction == caItemChanged && AItem ? doRecalc : doRecreate);
}

void TuiCustomNavBar::StylesChanged(TObject*, TlkComponentCollectionItem*, TlkCollectionChangeAction) {
  if (destroying()) return;
  InvalidateAll(doRecreate);
}

void TuiCustomNavBar::DefaultStylesChanged(TObject*, TuiNavBarChangeType) {
  if (destroying()) return;
  InvalidateAll(doRecreate);
}

// A changed link clears the hot, pressed and source references to it.
void TuiCustomNavBar::LinksChanged(TObject*, TuiNavBarItemLink* ALink) { forgetLink(ALink); }

void TuiCustomNavBar::forgetLink(TuiNavBarItemLink* ALink) {
  if (!ALink) return;
  // This bar's hot, pressed and source references to the link are cleared.
  if (FHotTrackedLink == ALink) FHotTrackedLink = nullptr;
  if (FPressedLink == ALink) FPressedLink = nullptr;
  if (FSourceLink == ALink) FSourceLink = nullptr;
  // Only this bar's drag object is told. A drag from another bar keeps its own references.
  if (TuiNavBarDragObject* drag = navBarDragObject(); drag && drag->SourceControl() == this) drag->ForgetLink(ALink);
}

// Every reference to a component that goes: hot, pressed, the source of a
// press, the drag-over target, the active group (which may not stay, see
// SetActiveGroup), the image lists and the style items.
void TuiCustomNavBar::forget(TComponent* AComponent) {
  // Losing the hot group also hides its hint.
  if (AComponent == FHotTrackedGroup) {
    FHotTrackedGroup = nullptr;
    HideHint();
  }
  if (AComponent == FPressedGroup) FPressedGroup = nullptr;
  if (AComponent == FSourceGroup) FSourceGroup = nullptr;
  // A drag-over target that goes also stops the timer that would expand it.
  if (AComponent == FDragOverTargetGroup) {
    FDragOverTargetGroup = nullptr;
    if (FActivateGroupTimer) FActivateGroupTimer->SetEnabled(false);
  }
  // A group takes its links with it, so each of its links is forgotten too.
  if (auto* group = dynamic_cast<TuiNavBarGroup*>(AComponent))
    for (int i = 0; i < group->LinkCount(); ++i) forgetLink(group->Links(i));
  if (auto* item = dynamic_cast<TuiNavBarItem*>(AComponent)) {
    // A going item is forgotten through every hot, pressed or source link that points at it. The
    // loop runs over copies of the pointers taken at its start.
    for (TuiNavBarItemLink* link : {FHotTrackedLink, FPressedLink, FSourceLink})
      if (link && link->Item() == item) forgetLink(link);
  }
  if (TuiNavBarDragObject* drag = navBarDragObject(); drag && drag->SourceControl() == this)
    drag->Forget(AComponent);
  // The active group is cleared through SetActiveGroup, with its events.
  if (AComponent == FActiveGroup) SetActiveGroup(nullptr);
}

void TuiCustomNavBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  // Only removals matter here.
  if (Operation != opRemove) return;
  forget(AComponent);
  if (AComponent == FLargeImages) SetLargeImages(nullptr);
  if (AComponent == FSmallImages) SetSmallImages(nullptr);
  // A freed style item is cleared from every control style slot that holds it.
  for (int i = 0; i < ControlStyleCount; ++i)
    if (FControlStyles[i] == AComponent) SetStyleItem(i, nullptr);
}

void TuiCustomNavBar::GetChildren(const qv::classlib::TGetChildProc& Proc, TComponent* Root) {
  // Groups and items are all streamed. Styles and group controls only when Root owns them.
  for (int i = 0; i < FGroups->Count(); ++i) Proc(FGroups->Items(i));
  for (int i = 0; i < FItems->Count(); ++i) Proc(FItems->Items(i));
  for (int i = 0; i < FStyles->Count(); ++i)
    if (FStyles->Items(i)->Owner() == Root) Proc(FStyles->Items(i));
  for (int i = 0; i < FGroups->Count(); ++i)
    if (TuiNavBarGroupControl* control = FGroups->Items(i)->Control(); control && control->Owner() == Root)
      Proc(control);
}

void TuiCustomNavBar::SetName(const std::string& NewName) {
  const std::string old = Name();
  TCustomPanel::SetName(NewName);
  // Children are renamed only at design time and only when the bar had a name, since every name
  // starts with an empty one.
  if (!ComponentState().Contains(csDesigning) || old.empty()) return;
  const auto rename = [&](TComponent* c) {
    // Only names that start with the old bar name are changed. Example: bar "NavBar1" renamed
    // "Side" turns "NavBar1Group1" into "SideGroup1".
    if (c->Name().rfind(old, 0) != 0) return;
    // A name that clashes raises EComponentError, which is caught, so that child keeps its old
    // name and the others are still renamed.
    try {
      c->SetName(Name() + c->Name().substr(old.size()));
    } catch (const EComponentError&) {
    }
  };
  for (int i = 0; i < FGroups->Count(); ++i) rename(FGroups->Items(i));
  for (int i = 0; i < FItems->Count(); ++i) rename(FItems->Items(i));
  for (int i = 0; i < FStyles->Count(); ++i) rename(FStyles->Items(i));
}

void TuiCustomNavBar::InitiateAction() {
  TCustomPanel::InitiateAction();
  // Each group refreshes from its action.
  for (int i = 0; i < FGroups->Count(); ++i) FGroups->Items(i)->RefreshAction();
}

void TuiCustomNavBar::Loaded() {
  TCustomPanel::Loaded();
  // The stored index is applied straight to FActiveGroup, without SetActiveGroup's events.
  if (FLoadedActiveGroupIndexSet && FLoadedActiveGroupIndex >= 0 && FLoadedActiveGroupIndex < FGroups->Count())
    FActiveGroup = FGroups->Items(FLoadedActiveGroupIndex);
  FLoadedActiveGroupIndexSet = false;
  // The default styles are refilled once loading is done.
  FDefaultStyles->AssignDefaultValues(true);
  InvalidateAll(doRecreate);
}

// --- hit tests ------------------------------------------------------------------------

TuiNavBarGroup* TuiCustomNavBar::GetGroupAtCaptionPos(const TPoint& P) { return GetPainter()->ViewInfo()->GetGroupAtCaptionPos(P); }
// The hit tests all go through the painter's view info, creating the painter if there is none.
TuiNavBarGroup* TuiCustomNavBar::GetGroupAtItemsPos(const TPoint& P) { return GetPainter()->ViewInfo()->GetGroupAtItemsPos(P); }
TuiNavBarItemLink* TuiCustomNavBar::GetLinkAtSelectedPos(const TPoint& P) {
  return GetPainter()->ViewInfo()->GetLinkAtSelectedPos(P);
}
bool TuiCustomNavBar::IsPtTopScrollButton(const TPoint& P) { return GetPainter()->ViewInfo()->IsPtTopScrollButton(P); }
bool TuiCustomNavBar::IsPtBottomScrollButton(const TPoint& P) {
  return GetPainter()->ViewInfo()->IsPtBottomScrollButton(P);
}
bool TuiCustomNavBar::IsPtNavigationPaneSplitter(const TPoint& P) {
  return GetPainter()->ViewInfo()->IsPtNavigationPaneSplitter(P);
}
bool TuiCustomNavBar::IsPtNavigationPaneOverflowPanel(const TPoint& P) {
  return GetPainter()->ViewInfo()->IsPtNavigationPaneOverflowPanel(P);
}

int TuiCustomNavBar::GetVisibleGroupCount() {
  int count = 0;
  // Hidden groups are not counted.
  for (int i = 0; i < FGroups->Count(); ++i)
    if (FGroups->Items(i)->Visible()) ++count;
  return count;
}

int TuiCustomNavBar::GetHiddenGroupCount() {
  // Zero while loading or without a limit.
  if (loading() || FNavigationPaneMaxVisibleGroups == -1) return 0;
  // Example: 7 visible groups and a limit of 5 leave 2 groups hidden.
  return std::max(0, GetVisibleGroupCount() - FNavigationPaneMaxVisibleGroups);
}

// --- navigation pane ------------------------------------------------------------------

void TuiCustomNavBar::DoSplitterMouseDown() { FSplitterDragging = true; }

void TuiCustomNavBar::DoSplitterDrag() {
  if (!FShowGroupCaptions) return;
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  const int visible = GetVisibleGroupCount(), hidden = GetHiddenGroupCount();
  // Dragging the splitter up shows one more group button. Dragging it down shows one fewer.
  if (hidden > 0 && info->IsSplitterDraggedUp(FHotPoint)) {
    // Back to no limit once every visible group has its button again.
    const int more = FNavigationPaneMaxVisibleGroups + 1;
    SetNavigationPaneMaxVisibleGroups(more == visible ? -1 : more);
  } else if (hidden < visible && info->IsSplitterDraggedDown(FHotPoint)) {
    const int limit = FNavigationPaneMaxVisibleGroups;
    // Example: 5 visible groups and no limit give 4. A limit of 4 gives 3.
    SetNavigationPaneMaxVisibleGroups(limit == -1 || visible < limit ? visible - 1 : limit - 1);
  }
}

void TuiCustomNavBar::DoSplitterMouseUp() { FSplitterDragging = false; }

void TuiCustomNavBar::DoOverflowPanelMouseDown() {
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  // The press records which overflow item is under it, or -1.
  FPressedOverflowItemIndex = info->GetNavigationPaneOverflowPanelItemIndexAtPos(FDownPoint);
  // Off the items, a press on the sign marks the sign pressed.
  if (FPressedOverflowItemIndex == -1 && info->IsPtNavigationPaneOverflowPanelSign(FDownPoint))
    FOverflowSignPressed = true;
  InvalidateAll(doRedraw);
}

void TuiCustomNavBar::DoOverflowPanelMouseMove() {
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  const int index = info->GetNavigationPaneOverflowPanelItemIndexAtPos(FHotPoint);
  // A new hot item hides the old hint and starts the timer for a new one.
  if (index != FHotTrackedOverflowItemIndex) {
    HideHint();
    FHotTrackedOverflowItemIndex = index;
    StartOverflowPanelHint();
    InvalidateAll(doRedraw);
  }
  const bool onSign = info->IsPtNavigationPaneOverflowPanelSign(FHotPoint);
  // Entering or leaving the sign does the same.
  if (onSign != FOverflowSignHotTracked) {
    HideHint();
    FOverflowSignHotTracked = onSign;
    StartOverflowPanelHint();
    InvalidateAll(doRedraw);
  }
}

void TuiCustomNavBar::DoOverflowPanelMouseUp() {
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  const int index = info->GetNavigationPaneOverflowPanelItemIndexAtPos(FHotPoint);
  // An item is clicked only when it is both pressed and released on. Releasing on another item
  // does nothing.
  if (index != -1 && index == FPressedOverflowItemIndex) {
    if (TuiNavBarGroup* group = info->GetNavigationPaneOverflowPanelGroupAtPos(FHotPoint)) SetActiveGroup(group);
    // The group change's handlers may have freed the bar.
    if (destroying()) return;
  } else if (FOverflowSignPressed && info->IsPtNavigationPaneOverflowPanelSign(FHotPoint)) {
    FOverflowSignPressed = false;
    FOverflowSignHotTracked = true;
    InvalidateAll(doRedraw);
    const TPoint at = ClientToScreen(FHotPoint);
    info->ShowPopupMenu(at.x, at.y);
    if (destroying()) return;
  }
  // The press is over whatever the release hit.
  FPressedOverflowItemIndex = -1;
  FOverflowSignPressed = false;
  FOverflowSignHotTracked = false;
  InvalidateAll(doRedraw);
}

// --- mouse ------------------------------------------------------------------------------

void TuiCustomNavBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  HideHint();
  // A press takes the focus when the bar can have it.
  if (CanFocus()) SetFocus();
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  FDownShift = Shift;
  const TPoint p{X, Y};
  // Any other button only clears the hot states.
  if (Button != mbLeft) {
    if (FHotTrackedGroup || FHotTrackedLink || FHotTrackedOverflowItemIndex != -1) {
      FHotTrackedGroup = nullptr;
      FHotTrackedLink = nullptr;
      FHotTrackedOverflowItemIndex = -1;
      InvalidateAll(doRedraw);
    }
    return;
  }
  // The press point is kept for the 3-pixel drag test in MouseMove and for the overflow panel.
  FDownPoint = p;
  // A press always starts afresh: nothing of an earlier one is clicked.
  FSourceGroup = nullptr;
  FSourceLink = nullptr;
  // Scroll buttons come first, since they lie over the links; then the splitter, then the overflow
  // panel. Only after those are the captions and links tested.
  if (IsPtTopScrollButton(p)) {
    DoTopScrollButtonDown();
  } else if (IsPtBottomScrollButton(p)) {
    DoBottomScrollButtonDown();
  } else if (IsPtNavigationPaneSplitter(p)) {
    DoSplitterMouseDown();
  } else if (IsPtNavigationPaneOverflowPanel(p)) {
    DoOverflowPanelMouseDown();
  } else {
    // A point hits either a caption or an items area, since the items test leaves the header out,
    // so at most one of these two fires.
    if (TuiNavBarGroup* group = GetGroupAtCaptionPos(p)) DoGroupMouseDown(group);
    if (TuiNavBarItemLink* link = GetLinkAtSelectedPos(p)) DoLinkMouseDown(link);
  }
}

void TuiCustomNavBar::DoGroupMouseDown(TuiNavBarGroup* AGroup) {
  // The group becomes both the source of a possible drag and the pressed one.
  FSourceGroup = AGroup;
  FPressedGroup = AGroup;
  if (OnGroupPress) OnGroupPress(this, AGroup);
  InvalidateAll(doRecalc);
}

void TuiCustomNavBar::DoLinkMouseDown(TuiNavBarItemLink* ALink) {
  // The link becomes the source even when disabled. MouseMove refuses to drag it and DoLinkMouseUp
  // ignores it.
  FSourceLink = ALink;
  // When the group already has a selected link, a relayout is asked for before the press is
  // handled.
  if (TuiNavBarGroup* group = ALink->Group(); group && group->SelectedLink()) InvalidateAll(doRecalc);
  if (!ALink->Item() || !ALink->Item()->Enabled()) return;
  // Only an enabled link with an item is pressed and raises OnLinkPress.
  FPressedLink = ALink;
  if (OnLinkPress) OnLinkPress(this, ALink);
  InvalidateAll(doRecalc);
}

void TuiCustomNavBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // During a drag the release belongs to the drag machinery.
  if (IsDragging()) return;
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  FDownShift = TShiftState{};
  if (Button != mbLeft) return;
  const TPoint p{X, Y};
  FDownPoint = p;
  // A release ends the splitter drag first. Scroll buttons and the overflow panel are then matched
  // by position or by their pressed flags, so a release off a pressed button still releases it.
  if (FSplitterDragging) {
    DoSplitterMouseUp();
  } else if (IsPtTopScrollButton(p) || FTopScrollButtonPressed) {
    DoTopScrollButtonUp();
  } else if (IsPtBottomScrollButton(p) || FBottomScrollButtonPressed) {
    DoBottomScrollButtonUp();
  } else if (IsPtNavigationPaneOverflowPanel(p) || FPressedOverflowItemIndex != -1 || FOverflowSignPressed) {
    DoOverflowPanelMouseUp();
  } else {
    FTopScrollButtonPressed = FBottomScrollButtonPressed = false;
    // Released outside the bar, a press clicks nothing: the user backed
    // out of it.
    const TRect client = ClientRect();
    // Inside the client area the source group or link gets its click.
    if (PtInRect(&client, p)) {
      if (FSourceGroup) DoGroupMouseUp(FSourceGroup);
      if (FSourceLink) DoLinkMouseUp(FSourceLink);
    } else if (FPressedGroup || FPressedLink) {
      // Outside, only the pressed look is dropped.
      FPressedGroup = nullptr;
      FPressedLink = nullptr;
      InvalidateAll(doRecalc);
    }
  }
  // What was pressed is released whatever the release hit, so that no
  // later move drags it.
  FSourceGroup = nullptr;
  FSourceLink = nullptr;
}

void TuiCustomNavBar::DoGroupMouseUp(TuiNavBarGroup* AGroup) {
  FSourceGroup = nullptr;
  // The handlers may free the group (or the bar): the toggle and the
  // redraw work only on what is still there. A handler is called through a
  // copy, which outlives its owner freeing itself.
  if (const TNotifyEvent handler = AGroup->OnClick)
    handler(AGroup);
  else if (const TuiNavBarGroupEvent groupClick = OnGroupClick)
    groupClick(this, AGroup);
  // The handler may have destroyed the bar; nothing of it is touched after that.
  if (destroying()) return;
  bool stillThere = false;
  // The group is toggled only while it is still in the collection, since the handler may have
  // freed it.
  for (int i = 0; i < FGroups->Count() && !stillThere; ++i) stillThere = FGroups->Items(i) == AGroup;
  if (stillThere) GetPainter()->ViewInfo()->ToggleGroup(AGroup);
  FPressedGroup = nullptr;
  InvalidateAll(doRecalc);
}

void TuiCustomNavBar::DoLinkMouseUp(TuiNavBarItemLink* ALink) {
  FSourceLink = nullptr;
  TuiNavBarItem* item = ALink->Item();
  // A disabled or item-less link is not clicked.
  if (!item || !item->Enabled()) return;
  // The link and its group are read before the click: the click may free
  // them (a page handler closing the project, say).
  TuiNavBarGroup* group = ALink->Group();
  const int pressedIndex = FPressedLink ? FPressedLink->Index() : -1;
  // Selection happens only when the link was pressed and selection is allowed. Both are read
  // before the handlers run.
  const bool select = FPressedLink && FAllowSelectLinks;
  // Only one of these runs: the item's OnClick, else its action, else the bar's OnLinkClick.
  if (const TNotifyEvent handler = item->OnClick)
    handler(item);
  else if (TBasicAction* action = item->Action())
    action->Execute();
  else if (const TuiNavBarLinkEvent linkClick = OnLinkClick)
    linkClick(this, ALink);
  if (destroying()) return;
  bool groupThere = false;
  for (int i = 0; group && i < FGroups->Count() && !groupThere; ++i) groupThere = FGroups->Items(i) == group;
  // The link is selected only when its group still exists and the stored index is within its
  // links. The index is the pressed link's, read before the click.
  if (select && groupThere && pressedIndex >= 0 && pressedIndex < group->LinkCount())
    group->SetSelectedLinkIndex(pressedIndex);
  FPressedLink = nullptr;
  InvalidateAll(doRecalc);
}

void TuiCustomNavBar::MouseMove(TShiftState Shift, int X, int Y) {
  // The hot point is stored first. Every hit test, hint and scroll tick reads it.
  FHotPoint = TPoint{X, Y};
  TuiNavBarPainter* painter = GetPainter();
  // No hit tests run against a view info that is not valid.
  if (!painter->IsViewInfoValid()) return;
  TuiNavBarViewInfo* info = painter->ViewInfo();
  // Moving may change the buttons' hot look, so they are repainted.
  if (info->IsTopScrollButtonVisible() || info->IsBottomScrollButtonVisible()) InvalidateScrollButtons();
  if (FSplitterDragging) {
    DoSplitterDrag();
    return;
  }
  // A drag needs a button still down on its source.
  const bool leftDown = Shift.Contains(ssLeft);
  const bool draggable = leftDown && ((FDragDropFlags.Contains(fAllowDragGroup) && FSourceGroup) ||
                                      (FDragDropFlags.Contains(fAllowDragLink) && FSourceLink && FSourceLink->Item() &&
                                       FSourceLink->Item()->Enabled()));
  // A drag starts once the move reaches more than 3 pixels from the press in either direction.
  // Example: a press at (10,10) and a move to (14,11) start it.
  if (draggable && (std::abs(X - FDownPoint.x) > 3 || std::abs(Y - FDownPoint.y) > 3)) {
    StartDragging();
    return;
  }
  TCustomPanel::MouseMove(Shift, X, Y);
  // While the button that was pressed is still held, hot tracking stays as it was, so the pressed
  // item keeps its look.
  if ((FDownShift.Contains(ssLeft) && Shift.Contains(ssLeft)) ||
      (FDownShift.Contains(ssRight) && Shift.Contains(ssRight)) ||
      (FDownShift.Contains(ssMiddle) && Shift.Contains(ssMiddle)))
    return;
  const TPoint p{X, Y};
  // Link and group hot tracking change only when the item under the point changes.
  TuiNavBarItemLink* link = GetLinkAtSelectedPos(p);
  if (link != FHotTrackedLink) DoLinkHotTrack(link);
  TuiNavBarGroup* group = GetGroupAtCaptionPos(p);
  if (group != FHotTrackedGroup) DoGroupHotTrack(group);
  if (IsPtNavigationPaneOverflowPanel(p) || FHotTrackedOverflowItemIndex != -1 || FOverflowSignHotTracked)
    DoOverflowPanelMouseMove();
}

void TuiCustomNavBar::DoGroupHotTrack(TuiNavBarGroup* AGroup) {
  // Any hint shown is hidden and a new one is timed for the new group.
  HideHint();
  // A relayout is asked for both when a group loses hot tracking and when one gains it.
  if (FHotTrackedGroup) InvalidateAll(doRecalc);
  FHotTrackedGroup = AGroup;
  StartGroupHint();
  if (FHotTrackedGroup) InvalidateAll(doRecalc);
  if (OnGroupHotTrack) OnGroupHotTrack(this, AGroup);
}

void TuiCustomNavBar::DoLinkHotTrack(TuiNavBarItemLink* ALink) {
  HideHint();
  if (FHotTrackedLink) InvalidateAll(doRecalc);
  FHotTrackedLink = ALink;
  StartLinkHint();
  if (FHotTrackedLink) InvalidateAll(doRecalc);
  if (OnLinkHotTrack) OnLinkHotTrack(this, ALink);
}

void TuiCustomNavBar::CMMouseEnter(TCMMouseEnter& Message) {
  TCustomPanel::CMMouseEnter(Message);
  if (OnMouseEnter) OnMouseEnter(this);
  InvalidateAll(doRedraw);
}

void TuiCustomNavBar::CMMouseLeave(TCMMouseLeave& Message) {
  TCustomPanel::CMMouseLeave(Message);
  HideHint();
  // (-1,-1) is a point no hit test matches.
  FHotPoint = TPoint{-1, -1};
  FPressedGroup = nullptr;
  FPressedLink = nullptr;
  FHotTrackedGroup = nullptr;
  FHotTrackedLink = nullptr;
  FHotTrackedOverflowItemIndex = -1;
  FOverflowSignHotTracked = false;
  // A drag that leaves the bar recomputes its target from the cleared hot point.
  if (TuiNavBarDragObject* drag = navBarDragObject()) drag->UpdateTarget();
  if (OnMouseLeave) OnMouseLeave(this);
  InvalidateAll(doRecalc);
}

// --- scroll buttons -------------------------------------------------------------------

void TuiCustomNavBar::DoTopScrollButtonDown() {
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  // A disabled button ignores presses.
  if (info->TopScrollButtonState().Contains(nbsDisabled)) return;
  FBottomScrollButtonPressed = false;
  FTopScrollButtonPressed = true;
  FScrollTimer->SetEnabled(true);
  // The first step happens at once; the timer repeats it while the button is held.
  if (TuiNavBarGroup* group = GetActiveGroup()) group->SetTopVisibleLinkIndex(group->TopVisibleLinkIndex() - 1);
  InvalidateScrollButtons();
}

void TuiCustomNavBar::DoBottomScrollButtonDown() {
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  if (info->BottomScrollButtonState().Contains(nbsDisabled)) return;
  FTopScrollButtonPressed = false;
  FBottomScrollButtonPressed = true;
  FScrollTimer->SetEnabled(true);
  if (TuiNavBarGroup* group = GetActiveGroup()) group->SetTopVisibleLinkIndex(group->TopVisibleLinkIndex() + 1);
  InvalidateScrollButtons();
}

void TuiCustomNavBar::DoTopScrollButtonUp() {
  FTopScrollButtonPressed = false;
  FScrollTimer->SetEnabled(false);
  InvalidateScrollButtons();
}

void TuiCustomNavBar::DoBottomScrollButtonUp() {
  FBottomScrollButtonPressed = false;
  FScrollTimer->SetEnabled(false);
  InvalidateScrollButtons();
}

void TuiCustomNavBar::scrollTimerTick(TObject*) {
  // The pressed flags follow whether the hot point is still on a button. Moving off both stops the
  // repeat for good. DragOver also starts this timer, so hovering a button while dragging scrolls.
  FTopScrollButtonPressed = IsPtTopScrollButton(FHotPoint);
  FBottomScrollButtonPressed = IsPtBottomScrollButton(FHotPoint);
  if (!FTopScrollButtonPressed && !FBottomScrollButtonPressed) {
    FScrollTimer->SetEnabled(false);
    return;
  }
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  TuiNavBarGroup* group = GetActiveGroup();
  // Without an active group there is nothing to scroll.
  if (!group) return;
  if (FTopScrollButtonPressed && !info->TopScrollButtonState().Contains(nbsDisabled))
    group->SetTopVisibleLinkIndex(group->TopVisibleLinkIndex() - 1);
  if (FBottomScrollButtonPressed && !info->BottomScrollButtonState().Contains(nbsDisabled))
    group->SetTopVisibleLinkIndex(group->TopVisibleLinkIndex() + 1);
}

void TuiCustomNavBar::activateGroupTimerTick(TObject*) {
  // The timer fires once per start.
  FActivateGroupTimer->SetEnabled(false);
  // The group is expanded only when the cursor is still on the caption that started the timer.
  if (FDragOverTargetGroup && GetGroupAtCaptionPos(FHotPoint) == FDragOverTargetGroup)
    GetPainter()->ViewInfo()->ExpandGroup(FDragOverTargetGroup);
}

void TuiCustomNavBar::scrollBarScroll(TObject*, TScrollCode, int&) {
  // The view reads the adapter's clamped position; the one from the event
  // is not needed.
  InvalidateAll(doRecalc);
  // The window is updated at once, so the links follow the thumb while it is dragged.
  if (HandleAllocated()) UpdateWindow(Handle());
}

// --- hints ------------------------------------------------------------------------------

void TuiCustomNavBar::startHintTimer() {
  // No hint while the application is inactive.
  if (!Application || !Application->Active()) return;
  FHintTimer->SetInterval(GetPainter()->ViewInfo()->HintInterval());
  FHintTimer->SetEnabled(true);
}

void TuiCustomNavBar::StartGroupHint() {
  if (!IsDragging() && FShowGroupsHint && FHotTrackedGroup) startHintTimer();
}

void TuiCustomNavBar::StartLinkHint() {
  if (!IsDragging() && FShowLinksHint && FHotTrackedLink) startHintTimer();
}

void TuiCustomNavBar::StartOverflowPanelHint() {
  if (!IsDragging() && FShowNavigationPaneOverflowPanelHints &&
      (FHotTrackedOverflowItemIndex != -1 || FOverflowSignHotTracked))
    startHintTimer();
}

void TuiCustomNavBar::HideHint() {
  // HideHint works even during construction or teardown, because each member is tested first.
  if (FHintTimer) FHintTimer->SetEnabled(false);
  if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->Handle()))
    ShowWindow(FHintWindow->Handle(), SW_HIDE);
  FHintShown = false;
}

void TuiCustomNavBar::hintTimerTick(TObject*) {
  FHintTimer->SetEnabled(false);
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  info->CalculateHint();
  // An empty hint shows no window.
  if (info->CurrentHint().empty()) return;
  FHintWindow->ShowHint(info->CurrentHintBounds(), info->CurrentHint());
  FHintShown = true;
}

// --- messages ---------------------------------------------------------------------------

namespace {

// Keys, activation, commands, clicks, the wheel and non-client moves all hide a shown hint. Moves
// in the client area do not.
bool hidesHint(UINT AMsg) {
  switch (AMsg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case CM_ACTIVATE:
    case CM_DEACTIVATE:
    case CM_APPKEYDOWN:
    case CM_APPSYSCOMMAND:
    case WM_COMMAND:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_NCMOUSEMOVE:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TuiCustomNavBar::WndProc(TMessage& Message) {
  // The hint is hidden before the message is handled, so a click or key never acts with a hint
  // covering the bar.
  if (FHintShown && hidesHint(Message.Msg)) HideHint();
  switch (Message.Msg) {
    case WM_MOUSEWHEEL:
      if (handleWheel(Message)) return;
      break;
    case WM_VSCROLL: {
      TCustomPanel::WndProc(Message);
      // The signed 16-bit position from the high word, passed with the scroll code from the low
      // word.
      int position = static_cast<SHORT>(HIWORD(Message.WParam));
      FScrollBar->Scroll(this, static_cast<TScrollCode>(LOWORD(Message.WParam)), position);
      return;
    }
    case WM_CREATE:
      // A new window rebuilds the layout once the base class has created it.
      TCustomPanel::WndProc(Message);
      InvalidateAll(doRecreate);
      return;
    case WM_CAPTURECHANGED:
      // Whoever took the mouse away, the splitter has no button holding it
      // any more: a later move must not go on resizing the pane.
      if (FSplitterDragging) DoSplitterMouseUp();
      break;
    default:
      break;
  }
  TCustomPanel::WndProc(Message);
}

bool TuiCustomNavBar::handleWheel(TMessage& Message) {
  // A wheel the scroll bar control hands back must not come round again.
  if (FInWheel) return false;
  // The cursor in LParam is in signed screen coordinates, which are negative on monitors left of
  // or above the primary one.
  const TPoint cursor{static_cast<SHORT>(LOWORD(Message.LParam)), static_cast<SHORT>(HIWORD(Message.LParam))};
  RECT window{};
  GetWindowRect(Handle(), &window);
  // The wheel is taken only over the bar and only while its scroll bar shows.
  if (!PtInRect(&window, cursor) || !FScrollBar->Visible()) return false;
  HWND under = WindowFromPoint(cursor);
  // A child window under the cursor, such as a group control, gets the wheel first when it has a
  // vertical range to scroll.
  if (under && under != Handle() && under != FScrollBar->ScrollBar()->Handle()) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    // Scrollable means a page larger than 0 and a range reaching past it. Example: range 0..99
    // with page 100 gives nMax 99 < 100, so the bar scrolls instead.
    if (GetScrollInfo(under, SB_VERT, &si) && si.nPage > 0 && si.nMax >= static_cast<int>(si.nPage)) {
      FInWheel = true;
      const LRESULT answer = SendMessage(under, WM_MOUSEWHEEL, Message.WParam, Message.LParam);
      FInWheel = false;
      Message.Result = answer;
      // The wheel counts as handled only when the child returned 1. Otherwise the message goes on
      // to the base class.
      return answer == 1;
    }
  }
  const short delta = static_cast<short>(HIWORD(Message.WParam));
  const bool ctrl = (LOWORD(Message.WParam) & MK_CONTROL) != 0;
  // Turning the wheel away from the user scrolls up. Ctrl turns line steps into page steps.
  const TScrollCode code = delta > 0 ? (ctrl ? scPageUp : scLineUp) : (ctrl ? scPageDown : scLineDown);
  int position = FScrollBar->Position();
  // FInWheel guards against a wheel message the scroll bar control hands back during Scroll.
  FInWheel = true;
  FScrollBar->Scroll(this, code, position);
  FInWheel = false;
  Message.Result = 1;
  return true;
}

void TuiCustomNavBar::WMSetCursor(TWMSetCursor& Message) {
  TCursor cursor = crDefault;
  bool choose = true;
  // The splitter cursor wins while dragging or over the splitter. Then come the hot overflow item
  // or sign and a hot group, and finally a hot enabled link.
  if (FShowGroupCaptions && (FSplitterDragging || IsPtNavigationPaneSplitter(FHotPoint)))
    cursor = crVSplit;
  else if (FHotTrackedOverflowItemIndex != -1 || FOverflowSignHotTracked)
    cursor = FHotTrackedGroupCursor;
  else if (FHotTrackedGroup)
    cursor = FHotTrackedGroupCursor;
  else if (FHotTrackedLink && FHotTrackedLink->Item() && FHotTrackedLink->Item()->Enabled())
    cursor = FHotTrackedLinkCursor;
  else
    choose = false;
  // The cursor is set only over the client area; everything else goes to the base class.
  if (choose && Message.HitTest == HTCLIENT) {
    ::SetCursor(qv::classlib::cursorHandle(cursor));
    Message.Result = 1;
    return;
  }
  TCustomPanel::WMSetCursor(Message);
}

void TuiCustomNavBar::CMSysColorChange(TMessage& Message) {
  TCustomPanel::CMSysColorChange(Message);
  // A system colour change refreshes the view's resources and only repaints.
  GetPainter()->ViewInfo()->RefreshResources();
  InvalidateAll(doRedraw);
}

void TuiCustomNavBar::themeChanged() {
  // A theme change refreshes the resources and rebuilds, since sizes may change.
  GetPainter()->ViewInfo()->RefreshResources();
  InvalidateAll(doRecreate);
}

// ---------------------------------------------------------------------------
// Drag and drop.

namespace {

TuiNavBarDragObject*& dragObjectRef() {
  // One drag object for the whole process, shared by every bar. ownsDrag compares its source
  // control with a bar.
  static TuiNavBarDragObject* object = nullptr;
  return object;
}

}  // namespace

TuiNavBarDragObject* navBarDragObject() { return dragObjectRef(); }

void TuiNavBarDragObject::clearTarget() {
  FTargetGroup = nullptr;
  FTargetLinkBefore = FTargetLinkAfter = nullptr;
  FTargetLinkIndex = -1;
}

void TuiNavBarDragObject::UpdateTarget() {
  // The target is recomputed from scratch on every call, so a stale target never survives a move.
  clearTarget();
  const TPoint p = FSourceControl->HotPoint();
  // A link or item drag targets a position between links. A group drag targets a group by caption
  // or by items area.
  if (FLink || FItem) {
    FTargetLinkIndex =
        FSourceControl->GetPainter()->ViewInfo()->GetDropTargetLinks(p, FTargetGroup, FTargetLinkAfter, FTargetLinkBefore);
  } else if (FGroup) {
    FTargetGroup = FSourceControl->GetGroupAtCaptionPos(p);
    if (!FTargetGroup) FTargetGroup = FSourceControl->GetGroupAtItemsPos(p);
  }
}

void TuiNavBarDragObject::ForgetLink(TuiNavBarItemLink* ALink) {
  if (!ALink) return;
  // A freed dragged link is cleared so the drop handlers never see it.
  if (FLink == ALink) FLink = nullptr;
  // The drop position was counted with the link: it is found again on the
  // next move.
  if (FTargetLinkBefore == ALink || FTargetLinkAfter == ALink) clearTarget();
}

void TuiNavBarDragObject::Forget(TComponent* AComponent) {
  // The dragged group and item, and a target group that goes, are cleared.
  if (AComponent == FGroup) FGroup = nullptr;
  if (AComponent == FTargetGroup) clearTarget();
  if (AComponent == FItem) FItem = nullptr;
  // A going group takes its links; a going item takes every link that points at it.
  if (auto* group = dynamic_cast<TuiNavBarGroup*>(AComponent))
    for (int i = 0; i < group->LinkCount(); ++i) ForgetLink(group->Links(i));
  if (auto* item = dynamic_cast<TuiNavBarItem*>(AComponent))
    for (TuiNavBarItemLink* link : {FLink, FTargetLinkBefore, FTargetLinkAfter})
      if (link && link->Item() == item) ForgetLink(link);
}

TCursor TuiDragObject::GetDragCursor(bool Accepted, int X, int Y) {
  // Over a bar that accepts, the copy cursor shows when the drag carries an item (an item drag, or
  // a link with Ctrl held).
  if (auto* bar = dynamic_cast<TuiCustomNavBar*>(DragTarget()); bar && Accepted)
    return bar->DraggedItem() ? bar->DragCopyCursor() : bar->DragCursor();
  return TDragControlObject::GetDragCursor(Accepted, X, Y);
}

bool TuiCustomNavBar::ownsDrag() const {
  TuiNavBarDragObject* drag = navBarDragObject();
  return drag && drag->SourceControl() == this;
}

// True from StartDragging on, before DoStartDrag has made the object, and on every bar while any
// bar's drag object exists.
bool TuiCustomNavBar::IsDragging() const { return navBarDragObject() || FDragStarted; }

namespace {

// A value of the drag in progress, or what stands for it when none runs.
template <typename T>
T fromDrag(T (TuiNavBarDragObject::*AGetter)() const, T ANone) {
  TuiNavBarDragObject* drag = navBarDragObject();
  // Without a drag the fallback value stands for the one a drag would give.
  return drag ? (drag->*AGetter)() : ANone;
}

}  // namespace

// With no drag, the source of the press stands in for the dragged group or link.
TuiNavBarGroup* TuiCustomNavBar::DraggedGroup() const { return fromDrag(&TuiNavBarDragObject::Group, FSourceGroup); }
TuiNavBarItemLink* TuiCustomNavBar::DraggedLink() const { return fromDrag(&TuiNavBarDragObject::Link, FSourceLink); }

TuiNavBarItem* TuiCustomNavBar::DraggedItem() const {
  TuiNavBarDragObject* drag = navBarDragObject();
  if (!drag) return nullptr;
  // An item drag always copies.
  if (drag->Item()) return drag->Item();
  // A link dragged with Ctrl held copies its item. GetKeyState gives a negative value while the
  // key is down.
  if (drag->Link() && GetKeyState(VK_CONTROL) < 0) return drag->Link()->Item();
  return nullptr;
}

TuiNavBarGroup* TuiCustomNavBar::TargetGroup() const {
  return fromDrag<TuiNavBarGroup*>(&TuiNavBarDragObject::TargetGroup, nullptr);
}
int TuiCustomNavBar::TargetLinkIndex() const { return fromDrag(&TuiNavBarDragObject::TargetLinkIndex, -1); }
TuiNavBarItemLink* TuiCustomNavBar::TargetLinkBefore() const {
  return fromDrag<TuiNavBarItemLink*>(&TuiNavBarDragObject::TargetLinkBefore, nullptr);
}
TuiNavBarItemLink* TuiCustomNavBar::TargetLinkAfter() const {
  return fromDrag<TuiNavBarItemLink*>(&TuiNavBarDragObject::TargetLinkAfter, nullptr);
}

void TuiCustomNavBar::StartDragging() {
  FDownShift = TShiftState{};
  // The down shift is cleared so hot tracking resumes once the drag is over.
  FDragStarted = true;
  SetDragMode(dmAutomatic);
  // BeginDrag(true) starts at once; the 3-pixel threshold was already checked in MouseMove.
  BeginDrag(true);
}

void TuiCustomNavBar::DoStartDrag(TDragObject*& DragObject) {
  // The shared object is created only when none exists, with the pressed link and group as source.
  if (!navBarDragObject()) dragObjectRef() = new TuiNavBarDragObject(this, nullptr, FSourceLink, FSourceGroup);
  // Any earlier drag object of this bar is freed before the new one replaces it.
  delete FDragObject;
  FDragObject = new TuiDragObject(this);
  DragObject = FDragObject;
  // Hot tracking and hints end as the drag starts.
  DoLinkHotTrack(nullptr);
  DoGroupHotTrack(nullptr);
  if (OnStartDrag && canRaiseEvents()) OnStartDrag(this, DragObject);
}

// A drag over the bar shows nothing pressed.
void TuiCustomNavBar::dropPressedLook() {
  if (FPressedGroup) {
    FPressedGroup = nullptr;
    InvalidateAll(doRecalc);
  }
  if (FPressedLink) {
    FPressedLink = nullptr;
    InvalidateAll(doRecalc);
  }
}

void TuiCustomNavBar::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Refused unless a case below accepts. OnDragOver, called last, may still change the answer.
  Accept = false;
  if (destroying()) return;
  FHotPoint = TPoint{X, Y};
  // Nothing shows pressed or held while dragging over the bar.
  FTopScrollButtonPressed = FBottomScrollButtonPressed = false;
  dropPressedLook();
  TuiNavBarViewInfo* info = GetPainter()->ViewInfo();
  if (info->IsTopScrollButtonVisible() || info->IsBottomScrollButtonVisible()) InvalidateScrollButtons();
  // A drag from another bar is not ours to place: its target is counted on
  // the bar it came from.
  if (ownsDrag()) {
    // The target is computed on this bar before the dragged value is looked at.
    navBarDragObject()->UpdateTarget();
    // A copy is tried before a move, and a move before a group drag. Each needs its drop flag.
    if (TuiNavBarItem* item = DraggedItem(); item && FDragDropFlags.Contains(fAllowDropLink))
      DoItemDragOver(item, Accept);
    else if (TuiNavBarItemLink* link = DraggedLink(); link && FDragDropFlags.Contains(fAllowDropLink))
      DoLinkDragOver(link, Accept);
    else if (TuiNavBarGroup* group = DraggedGroup(); group && FDragDropFlags.Contains(fAllowDropGroup))
      DoGroupDragOver(group, Accept);
  }
  if (OnDragOver && canRaiseEvents()) OnDragOver(this, Source, X, Y, State, Accept);
}

// Over a scroll button the active group scrolls; over a caption the group
// opens when the cursor stays. Answers whether the drop position is to be
// looked at.
bool TuiCustomNavBar::dragOverButtonsAndCaptions() {
  // Over a scroll button the repeat timer runs and no drop position is looked at.
  if (IsPtTopScrollButton(FHotPoint) || IsPtBottomScrollButton(FHotPoint)) {
    FScrollTimer->SetEnabled(true);
    return false;
  }
  if (TuiNavBarGroup* group = GetGroupAtCaptionPos(FHotPoint)) {
    // The timer is switched off and on again on every move over a caption, and the target group
    // follows the caption under the cursor.
    FActivateGroupTimer->SetEnabled(false);
    FDragOverTargetGroup = group;
    FActivateGroupTimer->SetEnabled(true);
  }
  return true;
}

void TuiCustomNavBar::DoLinkDragOver(TuiNavBarItemLink* ALink, bool& AAccept) {
  // Accepted while over a scroll button, so the drag can pass over it.
  AAccept = true;
  if (!dragOverButtonsAndCaptions()) return;
  // Accepted only with a target group and when the link would not land next to itself.
  AAccept = TargetGroup() && ALink != TargetLinkBefore() && ALink != TargetLinkAfter();
  InvalidateAll(doRedraw);
}

void TuiCustomNavBar::DoItemDragOver(TuiNavBarItem* AItem, bool& AAccept) {
  (void)AItem;
  AAccept = true;
  if (!dragOverButtonsAndCaptions()) return;
  // A copied item may land anywhere in a target group, next to its own link too.
  AAccept = TargetGroup() != nullptr;
  InvalidateAll(doRedraw);
}

void TuiCustomNavBar::DoGroupDragOver(TuiNavBarGroup* AGroup, bool& AAccept) {
  // A group may be dropped on any group but itself.
  AAccept = TargetGroup() && TargetGroup() != AGroup;
  InvalidateAll(doRedraw);
}

void TuiCustomNavBar::DragDrop(TObject* Source, int X, int Y) {
  // The pressed look goes first, then the hot states are set to the drop point.
  dropPressedLook();
  FHotPoint = TPoint{X, Y};
  FHotTrackedLink = GetLinkAtSelectedPos(FHotPoint);
  FHotTrackedGroup = GetGroupAtCaptionPos(FHotPoint);
  if (ownsDrag()) {
    // The target is computed again at the drop point, not taken from the last move.
    navBarDragObject()->UpdateTarget();
    if (TuiNavBarItem* item = DraggedItem(); item && FDragDropFlags.Contains(fAllowDropLink))
      DoItemDragDrop(item);
    else if (TuiNavBarItemLink* link = DraggedLink(); link && FDragDropFlags.Contains(fAllowDropLink))
      DoLinkDragDrop(link);
    else if (TuiNavBarGroup* group = DraggedGroup(); group && FDragDropFlags.Contains(fAllowDropGroup))
      DoGroupDragDrop(group);
  }
  if (OnDragDrop && canRaiseEvents()) OnDragDrop(this, Source, X, Y);
  // The drag ends whatever the drop did.
  EndDragging();
}

void TuiCustomNavBar::DoGroupDragDrop(TuiNavBarGroup* AGroup) {
  // The dragged group moves to the target's index; a drop beside no group does nothing.
  if (TuiNavBarGroup* target = TargetGroup()) AGroup->SetIndex(target->Index());
}

void TuiCustomNavBar::DoLinkDragDrop(TuiNavBarItemLink* ALink) {
  int index = TargetLinkIndex();
  TuiNavBarGroup* target = TargetGroup();
  TuiNavBarGroup* group = ALink->Group();
  // Nothing moves without a target index, a target group or the link's own group.
  if (index < 0 || !target || !group) return;
  // Within one group, moving a link down removes it before the target, so the index drops by one.
  // Example: A,B,C,D with A dropped between C and D gives index 3, then 2, and the order becomes
  // B,C,A,D.
  if (target == group && ALink->Index() < index) --index;
  if (target != group) {
    // Across groups the source group loses its selection. A new link for the same item is put at
    // the index, and the old link is removed.
    group->SetSelectedLinkIndex(-1);
    TuiNavBarItemLink* moved = target->AddLink(ALink->Item());
    moved->SetIndex(index);
    group->RemoveLink(ALink->Index());
    ALink = moved;
    // What the drop handler reads as the dragged link is the one now in the
    // target group, not the one just freed.
    navBarDragObject()->SetLink(moved);
  }
  // The index is set again on whichever link is now in the target group.
  ALink->SetIndex(index);
  InvalidateAll(doRecreate);
}

void TuiCustomNavBar::DoItemDragDrop(TuiNavBarItem* AItem) {
  TuiNavBarGroup* target = TargetGroup();
  if (!target) return;
  const int index = TargetLinkIndex();
  // A copy adds a new link for the item to the target group.
  TuiNavBarItemLink* link = target->AddLink(AItem);
  // With no target index the new link stays where AddLink put it.
  if (index >= 0) link->SetIndex(index);
  InvalidateAll(doRecreate);
}

void TuiCustomNavBar::DoEndDrag(TObject* Target, int X, int Y) {
  // OnEndDrag runs before the drag object is freed.
  if (OnEndDrag && canRaiseEvents()) OnEndDrag(this, Target, X, Y);
  // Called from this very object's Finished, which touches nothing after.
  TuiDragObject* object = FDragObject;
  // The member is cleared before deletion, so nothing reaches the object being freed.
  FDragObject = nullptr;
  delete object;
  EndDragging();
}

void TuiCustomNavBar::EndDragging() {
  // Only the bar that owns the shared drag object frees it.
  if (ownsDrag()) {
    delete dragObjectRef();
    dragObjectRef() = nullptr;
  }
  FDragStarted = false;
  SetDragMode(dmManual);
  FSourceGroup = nullptr;
  FSourceLink = nullptr;
  // Nothing opens or scrolls once the drag is over, cancelled or dropped.
  if (FActivateGroupTimer) FActivateGroupTimer->SetEnabled(false);
  // The button that began the drag is held on no scroll button.
  if (FScrollTimer) FScrollTimer->SetEnabled(false);
  // The pressed states and the drag-over target are cleared with the timers.
  FTopScrollButtonPressed = FBottomScrollButtonPressed = false;
  FDragOverTargetGroup = nullptr;
  InvalidateAll(doRedraw);
}

void TuiCustomNavBar::endDragOnDestroy() {
  // The drag manager lets go of the bar as of a control that is gone: it
  // asks it nothing more (its window may be gone with its form's).
  if (Dragging() || qv::classlib::activeDragObject() == FDragObject) qv::classlib::DragAccess::controlGone(this);
  if (ownsDrag()) {
    delete dragObjectRef();
    dragObjectRef() = nullptr;
  }
  delete FDragObject;
  FDragObject = nullptr;
}

// ---------------------------------------------------------------------------
// The unit.

namespace {

// The handles are kept so shutDown can free them.
HCURSOR LoadedCursors[3] = {nullptr, nullptr, nullptr};

void startUp() {
  // Registers the two bar classes by name.
  RegisterClasses({TuiNavBar::StaticClass(), TuiCustomNavBar::StaticClass()});
  static const char* const kNames[3] = {"uiNavBarDragCursor", "uiNavBarDragCopyCursor", "uiNavBarLinksCursor"};
  static const TCursor kIds[3] = {nbDragCursor, nbDragCopyCursor, nbLinksCursor};
  // The cursors are loaded from the program's own module.
  HINSTANCE program = GetModuleHandle(nullptr);
  for (int i = 0; i < 3; ++i) {
    LoadedCursors[i] = LoadCursor(program, kNames[i]);
    // Each one found is installed under its bar cursor id. A missing resource leaves that id as
    // the screen has it.
    if (LoadedCursors[i] && Screen) Screen->SetCursors(kIds[i], LoadedCursors[i]);
  }
}

void shutDown() {
  // Every loaded cursor is freed and its slot cleared.
  for (HCURSOR& cursor : LoadedCursors) {
    if (cursor) DestroyCursor(cursor);
    cursor = nullptr;
  }
}

// The units this one depends on.
const qv::classlib::TUnitInfo* const kUses[] = {&uiNavBarCollnsUnit, &uiNavBarViewsFactUnit, &uiNavBarGraphicsUnit,
                                                &lkLookAndFeelsUnit, &lkControlsUnit};

}  // namespace

// The unit's name, its dependencies and its start and stop functions.
const qv::classlib::TUnitInfo uiNavBarUnit{"uiNavBar", kUses, &startUp, &shutDown};

// ---------------------------------------------------------------------------
// Layout storage.
//
// A load reads the whole layout into a staged copy first and checks it
// there; only a layout that reads in full is applied to the bar, so a
// damaged store leaves the bar as it was.

namespace {

// The section holding the layout's counts and bar-wide values.
constexpr const char* kLayoutSection = "Layout";
// The control's style properties in the order a layout writes them.
constexpr int kControlStyleOrder[TuiCustomNavBar::ControlStyleCount] = {0, 4, 5, 6, 2, 3, 1, 7};
// The group styles a layout keeps: Background, Header, HeaderActive,
// HeaderHotTracked and HeaderPressed.
constexpr int kStoredGroupStyles[] = {0, 2, 3, 6, 7};

// Example: "Background" gives the key "BackgroundStyleIndex".
std::string styleIndexKey(const char* AStyleName) { return std::string(AStyleName) + "StyleIndex"; }

// A value holding a carriage return or a line feed cannot stay on one INI line.
bool hasLineBreak(const std::string& S) { return S.find_first_of("\r\n") != std::string::npos; }

// Every layout error is raised with a resource message and its arguments.
[[noreturn]] void layoutError(const TResStringRec& AMessage, std::initializer_list<TVarRec> Args) {
  throw EuiNavBarLayoutError(lkLoadResString(&AMessage), Args);
}

// The number n of a name that is APrefix + n + ASuffix in any case, n
// written as the layout writes numbers (decimal, no leading zeros).
std::optional<int> numberIn(const std::string& AName, const std::string& APrefix, const std::string& ASuffix) {
  const std::string name = LowerCase(AName);
  // The name must be longer than prefix and suffix together, so at least one digit is left.
  if (name.size() <= APrefix.size() + ASuffix.size()) return std::nullopt;
  if (name.compare(0, APrefix.size(), LowerCase(APrefix)) != 0) return std::nullopt;
  if (name.compare(name.size() - ASuffix.size(), ASuffix.size(), LowerCase(ASuffix)) != 0) return std::nullopt;
  const std::string digits = name.substr(APrefix.size(), name.size() - APrefix.size() - ASuffix.size());
  // At most 9 digits keeps stoi within int. Example: "Link12ItemIndex" gives 12, "Link0ItemIndex"
  // gives 0, and "Link012ItemIndex" gives none.
  if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(digits);
}

// The sections a layout is made of: "Layout" and "Style", "Item" and
// "Group" with a number.
bool isLayoutSection(const std::string& AName) {
  // Example: "Group3" and "style0" match, "Groups" does not.
  return SameText(AName, kLayoutSection) || numberIn(AName, "Style", "") || numberIn(AName, "Item", "") ||
         numberIn(AName, "Group", "");
}

std::string toHex(const std::string& ABytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(ABytes.size() * 2);
  for (unsigned char c : ABytes) {
    // Two uppercase digits per byte, high half first. Example: byte 200 becomes "C8".
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

bool fromHex(const std::string& AText, std::string& ABytes) {
  // Odd-length text or any character that is not a hex digit fails, in either case.
  if (AText.size() % 2 != 0) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  ABytes.clear();
  ABytes.reserve(AText.size() / 2);
  for (std::size_t i = 0; i < AText.size(); i += 2) {
    const int hi = digit(AText[i]), lo = digit(AText[i + 1]);
    // Bytes already added stay in ABytes when a later digit fails.
    if (hi < 0 || lo < 0) return false;
    ABytes += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// The picture of a style as the layout stores it: its class name and its
// stream as hexadecimal text; none for an empty picture.
bool storedPicture(TuiNavBarStyle* AStyle, std::string& AClassName, std::string& AHex) {
  // Only an assigned, non-empty picture is stored.
  if (!AStyle->AssignedValues().Contains(savImage)) return false;
  TGraphic* graphic = AStyle->Image()->Graphic();
  if (!graphic || graphic->Empty()) return false;
  TStringStream stream;
  // The graphic's own stream format is stored together with its class name, so loading can create
  // the same class.
  graphic->SaveToStream(&stream);
  AClassName = graphic->ClassName();
  AHex = toHex(stream.DataString());
  return true;
}

// One section of the store, its key names read once.
class LayoutSection {
 public:
  // The key names are read once and lowercased, so Has matches keys case-insensitively without
  // asking the store again.
  LayoutSection(TCustomIniFile* AStorage, std::string ASection) : FStorage(AStorage), FSection(std::move(ASection)) {
    TStringList keys;
    FStorage->ReadSection(FSection, &keys);
    for (int i = 0; i < keys.Count(); ++i) FKeys.push_back(LowerCase(keys.Strings(i)));
  }
  const std::string& Name() const { return FSection; }
  const std::vector<std::string>& Keys() const { return FKeys; }
  bool Has(const std::string& AKey) const {
    return std::find(FKeys.begin(), FKeys.end(), LowerCase(AKey)) != FKeys.end();
  }
  // Reports the key and section that held the bad value.
  [[noreturn]] void Bad(const std::string& AKey) const { layoutError(suiLayoutBadValue, {AKey, FSection}); }

  // A text; one holding a line break is no text an INI line gave.
  std::optional<std::string> Str(const std::string& AKey) const {
    if (!Has(AKey)) return std::nullopt;
    std::string value = FStorage->ReadString(FSection, AKey, "");
    // Such text is taken as damage to the store.
    if (hasLineBreak(value)) Bad(AKey);
    return value;
  }
  // A number as the store reads numbers: text that is none leaves the
  // value as it is, as the store's default would.
  std::optional<int> Int(const std::string& AKey) const {
    if (!Has(AKey)) return std::nullopt;
    const int value = FStorage->ReadInteger(FSection, AKey, 0);
    // The value is read twice with the defaults 0 and 1. A real number gives the same value both
    // times, while text that is no number gives the two defaults. Example: "12" reads 12 and 12,
    // "abc" reads 0 and 1, so none.
    if (value != FStorage->ReadInteger(FSection, AKey, 1)) return std::nullopt;
    return value;
  }
  // A number of a fixed range (an enumeration, a byte).
  std::optional<int> Ranged(const std::string& AKey, int ALow, int AHigh) const {
    std::optional<int> value = Int(AKey);
    // A missing or non-numeric value gives none; only a number out of range is damage.
    if (value && (*value < ALow || *value > AHigh)) Bad(AKey);
    return value;
  }
  std::optional<bool> Bool(const std::string& AKey) const {
    if (!Has(AKey)) return std::nullopt;
    const bool value = FStorage->ReadBool(FSection, AKey, false);
    // The same two-default test as Int, for booleans.
    if (value != FStorage->ReadBool(FSection, AKey, true)) return std::nullopt;
    return value;
  }
  // A count of at most AMost things.
  std::optional<int> Count(const std::string& AKey, int AMost) const {
    if (!Has(AKey)) return std::nullopt;
    std::optional<int> value = Int(AKey);
    // Unlike Int, a count that is no number is damage, as is one below 0 or above AMost.
    if (!value || *value < 0 || *value > AMost) layoutError(suiLayoutBadCount, {AKey, FSection});
    return value;
  }
  // The index of one of AStyleCount styles (text that is no number reads
  // as 0, the first style).
  std::optional<int> StyleIndex(const std::string& AKey, int AStyleCount) const {
    if (!Has(AKey)) return std::nullopt;
    // Non-numeric text gives the default 0 here, the first style.
    const int value = FStorage->ReadInteger(FSection, AKey, 0);
    // The index must fall inside the styles of the layout being loaded, or inside the bar's own
    // styles when no styles are loaded.
    if (value < 0 || value >= AStyleCount) layoutError(suiLayoutBadStyleIndex, {AKey, FSection});
    return value;
  }

 private:
  TCustomIniFile* FStorage;
  std::string FSection;
  std::vector<std::string> FKeys;
};

// One stored style, read fully before anything changes. Absent values stay empty and are not
// applied.
struct StagedStyle {
  std::optional<int> BackColor, BackColor2, AlphaBlending, AlphaBlending2;
  std::optional<int> FontCharset, FontColor, FontHeight, FontPitch, FontSize;
  std::optional<std::string> FontName;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  std::optional<int> GradientMode, HAlignment, VAlignment, Tag;
  // The picture read from the store, owned here until it is applied.
  std::unique_ptr<TGraphic> Image;
  // The values the stored style assigns, whatever a new style holds.
  TuiBarStyleAssignedValues Assigned;
};

// What groups and items share: the section, the bar's item it is for (none:
// a new one) and the name that identifies it.
struct StagedCustomItem {
  // The section the values came from, used in error messages.
  std::string Section;
  // Set by matchStored. Null means the apply step creates a new group or item.
  TuiNavBarCustomItem* Target = nullptr;
  std::string Name;
  std::optional<std::string> Caption, Hint;
  std::optional<int> LargeImageIndex, SmallImageIndex, Tag;
  std::optional<bool> Visible;
};

struct StagedItem : StagedCustomItem {
  std::optional<bool> Enabled;
  std::optional<int> Styles[TuiNavBarItem::ItemStyleCount];
};

// A link names a stored item (its section's number) when the layout holds
// items, or else an item of the bar.
struct StagedLink {
  // A stored item index when the layout holds items, else -1, with BarItem naming an existing
  // item.
  int StoredItem = -1;
  TuiNavBarItem* BarItem = nullptr;
};

struct StagedGroup : StagedCustomItem {
  std::optional<bool> Expanded, LinksUseSmallImages, ShowAsIconView, ShowExpandButton, UseSmallImages;
  std::optional<int> SelectedLinkIndex, TopVisibleLinkIndex;
  // Set when LinkCount was present. Only then are the group's links replaced.
  bool HasLinks = false;
  std::vector<StagedLink> Links;
  std::optional<int> Styles[TuiNavBarGroup::GroupStyleCount];
  TuiNavBarGroupControl* Control = nullptr;
  std::optional<bool> ShowControl;
};

struct StagedLayout {
  std::optional<int> View;
  // Each Has flag tells whether its count key was present. Without one, that part of the bar is
  // left as it is.
  bool HasStyles = false;
  std::vector<StagedStyle> Styles;
  bool HasItems = false;
  std::vector<StagedItem> Items;
  bool HasGroups = false;
  std::vector<StagedGroup> Groups;
  std::optional<int> ActiveGroup, MaxVisibleGroups;
  std::optional<int> ControlStyles[TuiCustomNavBar::ControlStyleCount];
};

// A stored picture: skipped (none) when its class is no picture class;
// hexadecimal text that is cut or bytes its class cannot read are damage.
std::unique_ptr<TGraphic> readPicture(const LayoutSection& R) {
  std::optional<std::string> hex = R.Str("Image");
  if (!hex) return nullptr;
  const std::string className = R.Str("ImageClass").value_or("");
  // The class is looked up among the registered classes by its stored name.
  TPersistentClass graphicClass = className.empty() ? nullptr : GetClass(className);
  if (!graphicClass || !graphicClass->InheritsFrom(TGraphic::StaticClass())) return nullptr;
  // The object is owned by the unique_ptr until the end, so every error below frees it.
  std::unique_ptr<TObject> object(graphicClass->Create(nullptr));
  auto* graphic = dynamic_cast<TGraphic*>(object.get());
  if (!graphic) return nullptr;
  std::string bytes;
  // Empty text, or text that is not whole hex, is damage.
  if (!fromHex(*hex, bytes) || bytes.empty()) layoutError(suiLayoutBadPicture, {R.Name()});
  try {
    TStringStream stream(bytes);
    graphic->LoadFromStream(&stream);
  } catch (const std::exception&) {
    layoutError(suiLayoutBadPicture, {R.Name()});
  }
  // A stream its class read without error but left empty is damage too.
  if (graphic->Empty()) layoutError(suiLayoutBadPicture, {R.Name()});
  // Ownership moves to the returned pointer.
  object.release();
  return std::unique_ptr<TGraphic>(graphic);
}

StagedStyle readStyle(TCustomIniFile* AStorage, const std::string& ASection) {
  const LayoutSection R(AStorage, ASection);
  StagedStyle s;
  // A value that was present sets its assigned bit, so only the values the layout held count as
  // assigned when the style is applied.
  auto assigned = [&s](const auto& AValue, TuiBarStyleAssignedValue ABit) {
    if (AValue) s.Assigned.Include(ABit);
  };
  assigned(s.BackColor = R.Int("BackColor"), savBackColor);
  assigned(s.BackColor2 = R.Int("BackColor2"), savBackColor2);
  assigned(s.AlphaBlending = R.Ranged("AlphaBlending", 0, 255), savAlphaBlending);
  assigned(s.AlphaBlending2 = R.Ranged("AlphaBlending2", 0, 255), savAlphaBlending2);
  s.FontCharset = R.Ranged("FontCharset", 0, 255);
  s.FontColor = R.Int("FontColor");
  s.FontHeight = R.Int("FontHeight");
  s.FontName = R.Str("FontName");
  s.FontPitch = R.Ranged("FontPitch", fpDefault, fpFixed);
  s.FontSize = R.Int("FontSize");
  const std::optional<bool> bold = R.Bool("FontStyleBold"), italic = R.Bool("FontStyleItalic"),
                            underline = R.Bool("FontStyleUnderline"), strikeOut = R.Bool("FontStyleStrikeOut");
  s.Bold = bold.value_or(false);
  s.Italic = italic.value_or(false);
  s.Underline = underline.value_or(false);
  s.StrikeOut = strikeOut.value_or(false);
  // Any font key at all makes the whole font assigned.
  if (s.FontCharset || s.FontColor || s.FontHeight || s.FontName || s.FontPitch || s.FontSize || bold || italic ||
      underline || strikeOut)
    s.Assigned.Include(savFont);
  assigned(s.GradientMode = R.Ranged("GradientMode", gmHorizontal, gmBackwardDiagonal), savGradientMode);
  // A skipped picture, one of no picture class, leaves the image unassigned.
  assigned(s.Image = readPicture(R), savImage);
  assigned(s.HAlignment = R.Ranged("HAlignment", haLeft, haRight), savHAlignment);
  assigned(s.VAlignment = R.Ranged("VAlignment", vaTop, vaBottom), savVAlignment);
  // The tag is read but sets no assigned bit.
  s.Tag = R.Int("Tag");
  return s;
}

void readCustomItem(const LayoutSection& R, StagedCustomItem& s) {
  s.Section = R.Name();
  s.Caption = R.Str("Caption");
  s.Hint = R.Str("Hint");
  s.LargeImageIndex = R.Int("LargeImageIndex");
  // A missing name reads as empty, which matchStored skips in its name pass.
  s.Name = R.Str("Name").value_or("");
  s.SmallImageIndex = R.Int("SmallImageIndex");
  s.Tag = R.Int("Tag");
  s.Visible = R.Bool("Visible");
}

// The bar's item each stored one is for: the item of its name, else the
// first item of its caption that no other stored one took, else none (a new
// one). Two stored ones of one name are damage.
template <class TStaged>
void matchStored(std::vector<TStaged>& AStaged, TuiNavBarCustomItems* ACollection) {
  std::vector<TuiNavBarCustomItem*> taken;
  auto isTaken = [&taken](TuiNavBarCustomItem* AItem) {
    return std::find(taken.begin(), taken.end(), AItem) != taken.end();
  };
  for (std::size_t i = 0; i < AStaged.size(); ++i) {
    TStaged& s = AStaged[i];
    // Names come first: an empty name is matched by caption in the second pass.
    if (s.Name.empty()) continue;
    // A name used twice, in any case, is damage.
    for (std::size_t j = 0; j < i; ++j)
      if (SameText(AStaged[j].Name, s.Name)) layoutError(suiLayoutDuplicateName, {s.Section, s.Name, AStaged[j].Section});
    // The first bar item of the same name, in any case, is taken.
    for (int k = 0; k < ACollection->Count() && !s.Target; ++k)
      if (SameText(ACollection->Items(k)->Name(), s.Name)) s.Target = ACollection->Items(k);
    if (s.Target) taken.push_back(s.Target);
  }
  for (TStaged& s : AStaged) {
    // Only stored entries still unmatched and having a non-empty caption are matched by caption.
    if (s.Target || !s.Caption || s.Caption->empty()) continue;
    for (int k = 0; k < ACollection->Count() && !s.Target; ++k) {
      TuiNavBarCustomItem* item = ACollection->Items(k);
      // Captions are compared exactly, and each bar item goes to one stored entry at most.
      // Example: two stored "Mail" entries take the first two unmatched "Mail" items.
      if (item->Caption() == *s.Caption && !isTaken(item)) s.Target = item;
    }
    if (s.Target) taken.push_back(s.Target);
  }
}

// The sections "APrefix"0 to n - 1 for the count in AKey; each must be there.
std::vector<std::string> countedSections(const LayoutSection& ALayout, const std::string& AKey,
                                         const std::string& APrefix, const std::vector<std::string>& ASections,
                                         bool& AHas) {
  std::vector<std::string> names;
  // The count may not exceed the number of sections in the store. Example: ItemCount 9 in a store
  // of 6 sections is damage.
  const std::optional<int> count = ALayout.Count(AKey, static_cast<int>(ASections.size()));
  AHas = count.has_value();
  for (int n = 0; n < count.value_or(0); ++n) {
    const std::string name = APrefix + std::to_string(n);
    // Sections are compared in lowercase, the way LoadFromIniFile collected their names.
    if (std::find(ASections.begin(), ASections.end(), LowerCase(name)) == ASections.end())
      layoutError(suiLayoutSectionMissing, {name});
    names.push_back(name);
  }
  return names;
}

}  // namespace

void TuiCustomNavBar::writeLayout(TCustomIniFile* AStorage, bool AStoreStyles) {
  // Everything that could fail is checked before the store changes.
  auto checkText = [](const std::string& AValue, const char* AKey, TComponent* AOwner) {
    // A caption or hint with a line break refuses the whole write before the store changes.
    if (hasLineBreak(AValue)) layoutError(suiLayoutLineBreak, {AKey, AOwner->Name()});
  };
  for (int i = 0; i < FItems->Count(); ++i) {
    checkText(FItems->Items(i)->Caption(), "Caption", FItems->Items(i));
    checkText(FItems->Items(i)->Hint(), "Hint", FItems->Items(i));
  }
  for (int i = 0; i < FGroups->Count(); ++i) {
    checkText(FGroups->Items(i)->Caption(), "Caption", FGroups->Items(i));
    checkText(FGroups->Items(i)->Hint(), "Hint", FGroups->Items(i));
  }
  std::vector<std::string> pictureClasses, pictures;
  // One picture entry per style, empty where a style has none, so the entries line up with style
  // indexes.
  if (AStoreStyles)
    for (int i = 0; i < FStyles->Count(); ++i) {
      TuiNavBarStyle* style = FStyles->Items(i)->Style();
      if (style->AssignedValues().Contains(savFont)) checkText(style->Font()->Name(), "FontName", FStyles->Items(i));
      std::string className, hex;
      storedPicture(style, className, hex);
      pictureClasses.push_back(className);
      pictures.push_back(hex);
    }
  // A store may cut long values (a file reads through a 2048-byte buffer):
  // a picture that would not read back whole is refused here, with a probe
  // key in the layout's own section that goes again at once.
  {
    // Whether the layout section existed decides how the probe is removed.
    const bool hadLayout = AStorage->SectionExists(kLayoutSection);
    std::string refused;
    for (std::size_t i = 0; i < pictures.size() && refused.empty(); ++i) {
      if (pictures[i].empty()) continue;
      AStorage->WriteString(kLayoutSection, "ImageProbe", pictures[i]);
      // The first picture that reads back changed refuses the write, naming its style section.
      if (AStorage->ReadString(kLayoutSection, "ImageProbe", "") != pictures[i]) refused = "Style" + std::to_string(i);
    }
    // The probe is removed only when some picture was written. A layout section created only for
    // the probe is erased whole.
    if (std::any_of(pictures.begin(), pictures.end(), [](const std::string& s) { return !s.empty(); })) {
      if (hadLayout)
        AStorage->DeleteKey(kLayoutSection, "ImageProbe");
      else
        AStorage->EraseSection(kLayoutSection);
    }
    if (!refused.empty()) layoutError(suiLayoutPictureTooLong, {refused});
  }

  // Every earlier layout section goes first, so no stale Group5 stays behind when fewer groups are
  // written.
  TStringList sections;
  AStorage->ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i)
    if (isLayoutSection(sections.Strings(i))) AStorage->EraseSection(sections.Strings(i));

  // Style indexes are written only when styles are stored and there are any.
  const bool styleIndexes = AStoreStyles && FStyles->Count() > 0;
  auto writeStyleIndex = [&](const std::string& ASection, const std::string& AKey, TuiNavBarStyleItem* AStyle) {
    // Only styles of this bar's collection get an index; styles from elsewhere could not be found
    // again.
    if (styleIndexes && AStyle && AStyle->Collection() == FStyles) AStorage->WriteInteger(ASection, AKey, AStyle->Index());
  };
  auto writeTag = [AStorage](const std::string& ASection, TComponent* AComponent) {
    // Tags are written as int.
    AStorage->WriteInteger(ASection, "Tag", static_cast<int>(AComponent->Tag()));
  };

  // The view id is written first.
  AStorage->WriteInteger(kLayoutSection, "View", FView);
  // Without styles, no StyleCount is written, so loading leaves the bar's styles as they are.
  if (AStoreStyles) {
    AStorage->WriteInteger(kLayoutSection, "StyleCount", FStyles->Count());
    for (int i = 0; i < FStyles->Count(); ++i) {
      const std::string section = "Style" + std::to_string(i);
      TuiNavBarStyle* style = FStyles->Items(i)->Style();
      const TuiBarStyleAssignedValues assigned = style->AssignedValues();
      if (assigned.Contains(savBackColor)) AStorage->WriteInteger(section, "BackColor", style->BackColor());
      if (assigned.Contains(savBackColor2)) AStorage->WriteInteger(section, "BackColor2", style->BackColor2());
      if (assigned.Contains(savAlphaBlending)) AStorage->WriteInteger(section, "AlphaBlending", style->AlphaBlending());
      if (assigned.Contains(savAlphaBlending2))
        AStorage->WriteInteger(section, "AlphaBlending2", style->AlphaBlending2());
      if (assigned.Contains(savFont)) {
        TFont* font = style->Font();
        AStorage->WriteInteger(section, "FontCharset", font->Charset());
        AStorage->WriteInteger(section, "FontColor", font->Color());
        AStorage->WriteInteger(section, "FontHeight", font->Height());
        AStorage->WriteString(section, "FontName", font->Name());
        AStorage->WriteInteger(section, "FontPitch", font->Pitch());
        AStorage->WriteInteger(section, "FontSize", font->Size());
        AStorage->WriteBool(section, "FontStyleBold", font->Style().Contains(fsBold));
        AStorage->WriteBool(section, "FontStyleItalic", font->Style().Contains(fsItalic));
        AStorage->WriteBool(section, "FontStyleUnderline", font->Style().Contains(fsUnderline));
        AStorage->WriteBool(section, "FontStyleStrikeOut", font->Style().Contains(fsStrikeOut));
      }
      if (assigned.Contains(savGradientMode)) AStorage->WriteInteger(section, "GradientMode", style->GradientMode());
      // The picture class and stream checked above are written only for styles that have one.
      if (!pictures[static_cast<std::size_t>(i)].empty()) {
        AStorage->WriteString(section, "ImageClass", pictureClasses[static_cast<std::size_t>(i)]);
        AStorage->WriteString(section, "Image", pictures[static_cast<std::size_t>(i)]);
      }
      if (assigned.Contains(savHAlignment)) AStorage->WriteInteger(section, "HAlignment", style->HAlignment());
      if (assigned.Contains(savVAlignment)) AStorage->WriteInteger(section, "VAlignment", style->VAlignment());
      writeTag(section, FStyles->Items(i));
    }
  }

  // The item count comes before the item sections.
  AStorage->WriteInteger(kLayoutSection, "ItemCount", FItems->Count());
  for (int i = 0; i < FItems->Count(); ++i) {
    const std::string section = "Item" + std::to_string(i);
    TuiNavBarItem* item = FItems->Items(i);
    AStorage->WriteString(section, "Caption", item->Caption());
    AStorage->WriteBool(section, "Enabled", item->Enabled());
    AStorage->WriteString(section, "Hint", item->Hint());
    AStorage->WriteInteger(section, "LargeImageIndex", item->LargeImageIndex());
    AStorage->WriteString(section, "Name", item->Name());
    AStorage->WriteInteger(section, "SmallImageIndex", item->SmallImageIndex());
    // Each item style slot is written under its style name.
    for (int s = 0; s < TuiNavBarItem::ItemStyleCount; ++s)
      writeStyleIndex(section, styleIndexKey(TuiNavBarItem::StyleNames[s]), item->ItemStyle(s));
    writeTag(section, item);
    AStorage->WriteBool(section, "Visible", item->Visible());
  }

  AStorage->WriteInteger(kLayoutSection, "GroupCount", FGroups->Count());
  for (int i = 0; i < FGroups->Count(); ++i) {
    const std::string section = "Group" + std::to_string(i);
    TuiNavBarGroup* group = FGroups->Items(i);
    AStorage->WriteString(section, "Caption", group->Caption());
    AStorage->WriteBool(section, "Expanded", group->Expanded());
    AStorage->WriteString(section, "Hint", group->Hint());
    AStorage->WriteInteger(section, "LargeImageIndex", group->LargeImageIndex());
    // LinkCount covers every link, but only links whose item is in this bar's collection write a
    // key, so the Link keys may have gaps.
    AStorage->WriteInteger(section, "LinkCount", group->LinkCount());
    for (int k = 0; k < group->LinkCount(); ++k) {
      TuiNavBarItem* item = group->Links(k)->Item();
      if (item && item->Collection() == FItems)
        AStorage->WriteInteger(section, "Link" + std::to_string(k) + "ItemIndex", item->Index());
    }
    AStorage->WriteBool(section, "LinksUseSmallImages", group->LinksUseSmallImages());
    AStorage->WriteString(section, "Name", group->Name());
    AStorage->WriteInteger(section, "SelectedLinkIndex", group->SelectedLinkIndex());
    AStorage->WriteBool(section, "ShowControl", group->ShowControl());
    AStorage->WriteBool(section, "ShowAsIconView", group->ShowAsIconView());
    AStorage->WriteBool(section, "ShowExpandButton", group->ShowExpandButton());
    AStorage->WriteInteger(section, "SmallImageIndex", group->SmallImageIndex());
    for (int s : kStoredGroupStyles)
      writeStyleIndex(section, styleIndexKey(TuiNavBarGroup::StyleNames[s]), group->GroupStyle(s));
    writeTag(section, group);
    AStorage->WriteInteger(section, "TopVisibleLinkIndex", group->TopVisibleLinkIndex());
    AStorage->WriteBool(section, "UseSmallImages", group->UseSmallImages());
    AStorage->WriteBool(section, "Visible", group->Visible());
    // The control name is written only for groups that use a control.
    AStorage->WriteBool(section, "UseControl", group->UseControl());
    if (group->UseControl()) {
      AStorage->WriteBool(section, "ShowControl", group->ShowControl());
      if (group->Control()) AStorage->WriteString(section, "ControlName", group->Control()->Name());
    }
  }

  // The bar's own style slots, in kControlStyleOrder.
  for (int s : kControlStyleOrder) writeStyleIndex(kLayoutSection, styleIndexKey(StyleNames[s]), FControlStyles[s]);
  // ActiveGroupIndex writes -1 when no group is active.
  AStorage->WriteInteger(kLayoutSection, "ActiveGroup", ActiveGroupIndex());
  AStorage->WriteInteger(kLayoutSection, "NavigationPaneMaxVisibleGroups", FNavigationPaneMaxVisibleGroups);
}

void TuiCustomNavBar::LoadFromIniFile(TCustomIniFile* AStorage, bool ALoadStyles) {
  // --- read and check everything
  StagedLayout L;
  std::vector<std::string> sections;
  {
    TStringList names;
    AStorage->ReadSections(&names);
    for (int i = 0; i < names.Count(); ++i) sections.push_back(LowerCase(names.Strings(i)));
  }
  // A store without the layout section is no layout.
  if (std::find(sections.begin(), sections.end(), LowerCase(kLayoutSection)) == sections.end())
    layoutError(suiLayoutNotFound, {});
  const LayoutSection layout(AStorage, kLayoutSection);
  // The view is only read here. It is set only after everything has read without damage.
  L.View = layout.Int("View");

  // Styles are read only when asked for and when StyleCount is present.
  if (ALoadStyles)
    for (const std::string& section : countedSections(layout, "StyleCount", "Style", sections, L.HasStyles))
      L.Styles.push_back(readStyle(AStorage, section));
  // Style indexes are checked against the stored styles when there are any, else against the bar's
  // current styles.
  const int styleCount = L.HasStyles ? static_cast<int>(L.Styles.size()) : FStyles->Count();
  const bool styleIndexes = ALoadStyles && styleCount > 0;

  for (const std::string& section : countedSections(layout, "ItemCount", "Item", sections, L.HasItems)) {
    const LayoutSection R(AStorage, section);
    StagedItem& s = L.Items.emplace_back();
    readCustomItem(R, s);
    s.Enabled = R.Bool("Enabled");
    // Item style indexes are read only when styles are loaded and any exist.
    if (styleIndexes)
      for (int i = 0; i < TuiNavBarItem::ItemStyleCount; ++i)
        s.Styles[i] = R.StyleIndex(styleIndexKey(TuiNavBarItem::StyleNames[i]), styleCount);
  }
  // Items are matched to the bar's items once all of them have been read.
  matchStored(L.Items, FItems);

  // Each control may be claimed by one stored group only.
  std::vector<TuiNavBarGroupControl*> controlsTaken;
  for (const std::string& section : countedSections(layout, "GroupCount", "Group", sections, L.HasGroups)) {
    const LayoutSection R(AStorage, section);
    StagedGroup& s = L.Groups.emplace_back();
    readCustomItem(R, s);
    s.Expanded = R.Bool("Expanded");
    if (std::optional<int> count = R.Count("LinkCount", std::numeric_limits<int>::max())) {
      s.HasLinks = true;
      // Only the link keys there are: a link without an item wrote none.
      std::vector<std::pair<int, std::string>> keys;
      for (const std::string& key : R.Keys())
        if (std::optional<int> k = numberIn(key, "Link", "ItemIndex"); k && *k < *count) keys.emplace_back(*k, key);
      // Sorting by the parsed number keeps links in link order. Example: Link10 comes after Link2,
      // which a text sort would not give.
      std::sort(keys.begin(), keys.end());
      for (const auto& [k, key] : keys) {
        const std::optional<int> index = R.Int(key);
        // A non-numeric or negative item index skips that link.
        if (!index || *index < 0) continue;
        // With stored items, indexes refer to them. Otherwise they refer to the bar's own items,
        // and an index out of range skips the link.
        if (L.HasItems) {
          if (*index < static_cast<int>(L.Items.size())) s.Links.push_back({*index, nullptr});
        } else if (*index < FItems->Count()) {
          s.Links.push_back({-1, FItems->Items(*index)});
        }
      }
    }
    s.LinksUseSmallImages = R.Bool("LinksUseSmallImages");
    s.SelectedLinkIndex = R.Int("SelectedLinkIndex");
    s.ShowAsIconView = R.Bool("ShowAsIconView");
    s.ShowExpandButton = R.Bool("ShowExpandButton");
    if (styleIndexes)
      for (int i : kStoredGroupStyles) s.Styles[i] = R.StyleIndex(styleIndexKey(TuiNavBarGroup::StyleNames[i]), styleCount);
    s.TopVisibleLinkIndex = R.Int("TopVisibleLinkIndex");
    s.UseSmallImages = R.Bool("UseSmallImages");
    // A control is looked up by name in the owner only when the group used one.
    if (R.Bool("UseControl").value_or(false) && Owner()) {
      const std::string name = R.Str("ControlName").value_or("");
      auto* control = name.empty() ? nullptr : dynamic_cast<TuiNavBarGroupControl*>(Owner()->FindComponent(name));
      // The control must be a child of this bar and not already taken by an earlier stored group.
      if (control && control->Parent() == this &&
          std::find(controlsTaken.begin(), controlsTaken.end(), control) == controlsTaken.end()) {
        s.Control = control;
        s.ShowControl = R.Bool("ShowControl");
        controlsTaken.push_back(control);
      }
    }
  }
  // Groups are matched by name and then by caption, like the items.
  matchStored(L.Groups, FGroups);

  L.ActiveGroup = layout.Int("ActiveGroup");
  L.MaxVisibleGroups = layout.Int("NavigationPaneMaxVisibleGroups");
  // Control style indexes are read for every slot.
  if (styleIndexes)
    for (int i = 0; i < ControlStyleCount; ++i) L.ControlStyles[i] = layout.StyleIndex(styleIndexKey(StyleNames[i]), styleCount);

  // --- apply
  if (L.View) SetView(*L.View);

  // Maps a stored style index to the style item used when applying.
  std::vector<TuiNavBarStyleItem*> styles;
  if (L.HasStyles) {
    // Loaded styles replace every existing style.
    FStyles->FreeAllItems();
    for (StagedStyle& s : L.Styles) {
      TuiNavBarStyleItem* item = FStyles->Add();
      TuiNavBarStyle* style = item->Style();
      if (s.BackColor) style->SetBackColor(*s.BackColor);
      if (s.BackColor2) style->SetBackColor2(*s.BackColor2);
      if (s.AlphaBlending) style->SetAlphaBlending(static_cast<BYTE>(*s.AlphaBlending));
      if (s.AlphaBlending2) style->SetAlphaBlending2(static_cast<BYTE>(*s.AlphaBlending2));
      // Only font values that were stored are set.
      TFont* font = style->Font();
      if (s.FontCharset) font->SetCharset(static_cast<TFontCharset>(*s.FontCharset));
      if (s.FontColor) font->SetColor(*s.FontColor);
      if (s.FontHeight) font->SetHeight(*s.FontHeight);
      if (s.FontName) font->SetName(*s.FontName);
      if (s.FontPitch) font->SetPitch(static_cast<TFontPitch>(*s.FontPitch));
      if (s.FontSize) font->SetSize(*s.FontSize);
      // A stored False leaves the font's own bit as it is.
      TFontStyles fontStyle = font->Style();
      if (s.Bold) fontStyle.Include(fsBold);
      if (s.Italic) fontStyle.Include(fsItalic);
      if (s.Underline) fontStyle.Include(fsUnderline);
      if (s.StrikeOut) fontStyle.Include(fsStrikeOut);
      font->SetStyle(fontStyle);
      if (s.GradientMode) style->SetGradientMode(static_cast<TuiBarStyleGradientMode>(*s.GradientMode));
      // The stored picture is handed to the style's picture.
      if (s.Image) style->Image()->SetGraphic(s.Image.get());
      if (s.HAlignment) style->SetHAlignment(static_cast<TuiBarStyleHAlignment>(*s.HAlignment));
      if (s.VAlignment) style->SetVAlignment(static_cast<TuiBarStyleVAlignment>(*s.VAlignment));
      if (s.Tag) item->SetTag(*s.Tag);
      // A setter given the value the style holds already sets no bit.
      style->SetAssignedValues(s.Assigned);
      styles.push_back(item);
    }
  } else {
    // Without stored styles, indexes refer to the bar's current styles in order.
    for (int i = 0; i < FStyles->Count(); ++i) styles.push_back(FStyles->Items(i));
  }
  // Indexes were range-checked while reading, so this never reads past the vector.
  auto styleAt = [&styles](const std::optional<int>& AIndex) { return styles[static_cast<std::size_t>(*AIndex)]; };

  // A new item or group takes its stored name when that is free.
  auto applyCustomItem = [](TuiNavBarCustomItem* AItem, const StagedCustomItem& s, bool ANew) {
    // Only a new item takes the stored name, and only when the name is a valid identifier and free
    // in the owner.
    if (ANew && IsValidIdent(s.Name) && !SameText(AItem->Name(), s.Name) &&
        (!AItem->Owner() || !AItem->Owner()->FindComponent(s.Name)))
      AItem->SetName(s.Name);
    if (s.Caption) AItem->SetCaption(*s.Caption);
  };

  // The apply-time item for each stored item, in stored order, for resolving links.
  std::vector<TuiNavBarItem*> storedItems;
  for (StagedItem& s : L.Items) {
    auto* item = static_cast<TuiNavBarItem*>(s.Target);
    // An unmatched stored item becomes a new one.
    if (!item) item = FItems->Add();
    applyCustomItem(item, s, !s.Target);
    if (s.Enabled) item->SetEnabled(*s.Enabled);
    if (s.Hint) item->SetHint(*s.Hint);
    if (s.LargeImageIndex) item->SetLargeImageIndex(*s.LargeImageIndex);
    if (s.SmallImageIndex) item->SetSmallImageIndex(*s.SmallImageIndex);
    for (int i = 0; i < TuiNavBarItem::ItemStyleCount; ++i)
      if (s.Styles[i]) item->SetItemStyle(i, styleAt(s.Styles[i]));
    if (s.Tag) item->SetTag(*s.Tag);
    if (s.Visible) item->SetVisible(*s.Visible);
    storedItems.push_back(item);
  }

  // The groups change only when GroupCount was present.
  if (L.HasGroups) {
    std::vector<TuiNavBarGroupControl*> keptAside;
    for (int i = 0; i < FGroups->Count(); ++i) {
      TuiNavBarGroup* group = FGroups->Items(i);
      // Every used control is detached first, so stored groups can claim them by name.
      if (group->UseControl() && group->Control()) {
        keptAside.push_back(group->Control());
        group->DetachControl();
      }
    }
    for (std::size_t n = 0; n < L.Groups.size(); ++n) {
      StagedGroup& s = L.Groups[n];
      auto* group = static_cast<TuiNavBarGroup*>(s.Target);
      if (!group) group = FGroups->Add();
      applyCustomItem(group, s, !s.Target);
      if (s.Expanded) group->SetExpanded(*s.Expanded);
      if (s.Hint) group->SetHint(*s.Hint);
      if (s.LargeImageIndex) group->SetLargeImageIndex(*s.LargeImageIndex);
      if (s.LinksUseSmallImages) group->SetLinksUseSmallImages(*s.LinksUseSmallImages);
      if (s.HasLinks) {
        // Links are replaced only when LinkCount was present; otherwise the group keeps its links.
        group->ClearLinks();
        for (const StagedLink& link : s.Links)
          group->AddLink(link.StoredItem >= 0 ? storedItems[static_cast<std::size_t>(link.StoredItem)] : link.BarItem);
      }
      if (s.SelectedLinkIndex) group->SetSelectedLinkIndex(*s.SelectedLinkIndex);
      if (s.ShowAsIconView) group->SetShowAsIconView(*s.ShowAsIconView);
      if (s.ShowExpandButton) group->SetShowExpandButton(*s.ShowExpandButton);
      if (s.SmallImageIndex) group->SetSmallImageIndex(*s.SmallImageIndex);
      for (int i : kStoredGroupStyles)
        if (s.Styles[i]) group->SetGroupStyle(i, styleAt(s.Styles[i]));
      if (s.Tag) group->SetTag(*s.Tag);
      if (s.TopVisibleLinkIndex) group->SetTopVisibleLinkIndex(*s.TopVisibleLinkIndex);
      if (s.UseSmallImages) group->SetUseSmallImages(*s.UseSmallImages);
      if (s.Visible) group->SetVisible(*s.Visible);
      // A claimed control is attached and marked used.
      if (s.Control) {
        group->AttachControl(s.Control);
        group->SetUseControl(true);
        if (s.ShowControl) group->SetShowControl(*s.ShowControl);
      }
      // Each stored group moves to its stored position, so groups the layout lacks end up after
      // them.
      group->SetIndex(static_cast<int>(n));
    }
    // Detached controls that no stored group took are deleted.
    for (TuiNavBarGroupControl* control : keptAside)
      if (!control->Group()) delete control;
    // A group whose control went no longer uses one.
    for (int i = 0; i < FGroups->Count(); ++i)
      if (FGroups->Items(i)->UseControl() && !FGroups->Items(i)->Control()) FGroups->Items(i)->SetUseControl(false);
  }

  // An active index out of range is ignored. A valid one goes through SetActiveGroup and its
  // events.
  if (L.ActiveGroup && *L.ActiveGroup >= 0 && *L.ActiveGroup < FGroups->Count()) SetActiveGroupIndex(*L.ActiveGroup);
  if (L.MaxVisibleGroups) SetNavigationPaneMaxVisibleGroups(*L.MaxVisibleGroups);
  // Each control style slot the layout named is set to its style.
  for (int i = 0; i < ControlStyleCount; ++i)
    if (L.ControlStyles[i]) SetStyleItem(i, styleAt(L.ControlStyles[i]));
}
