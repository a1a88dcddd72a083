/*
 * Keeps image lists in memory behind HIMAGELIST handles, and wraps them in a component class. Each
 * list holds images of one size as 0x00RRGGBB pixels, each with a one-bit background mask. Bitmap
 * strips are cut into images using a mask bitmap or a key colour, and icons are converted pixel by
 * pixel. Drawing builds temporary bitmaps only for the part the clip lets show, then blits them
 * with GDI. TCustomImageList creates its handle lazily from its width, height and masked flag, and
 * drops it when those change. It reports changes to registered TChangeLink objects and OnChange,
 * and copies images between lists through imageListPixels.
 */
#include "platform/classlib/ImgList.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/os/gdi/Bitmap.h"
#include "platform/os/gdi/Blit.h"
#include "platform/os/gdi/Clip.h"
#include "platform/os/gdi/Dc.h"
#include "platform/os/gdi/GdiObject.h"
#include "platform/os/gdi/Icon.h"
#include "platform/os/user/SysColors.h"

namespace gdi = qv::os::gdi;

// ---------------------------------------------------------------------------
// HIMAGELIST.

namespace {

// The platform's list keeps its images at the screen's depth beside a
// monochrome mask: so does this one, the mask one bit a pixel.
struct ListImage {
  std::vector<std::uint32_t> pixels;  // cx * cy, 0x00RRGGBB
  std::vector<std::uint8_t> maskBits;  // bit i of the image's pixels in row order: 1 = background

  // The mask is rounded up to whole bytes, so 10 pixels take 2 bytes; every pixel starts black and
  // opaque.
  explicit ListImage(size_t count) : pixels(count, 0), maskBits((count + 7) / 8, 0) {}
  // Pixel i sits in byte i >> 3 at bit i & 7, so pixel 10 is bit 2 of byte 1.
  bool back(size_t i) const { return (maskBits[i >> 3] >> (i & 7)) & 1u; }
  void setBack(size_t i, bool value) {
    if (value)
      maskBits[i >> 3] = static_cast<std::uint8_t>(maskBits[i >> 3] | (1u << (i & 7)));
    else
      maskBits[i >> 3] = static_cast<std::uint8_t>(maskBits[i >> 3] & ~(1u << (i & 7)));
  }
};

// One list: every image has cx * cy pixels, and the mask bits are honoured only while ILC_MASK is
// in flags.
struct ImageList {
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  // The colour drawn behind background pixels when drawing is not transparent; CLR_NONE until set.
  COLORREF bk = CLR_NONE;
  std::vector<ListImage> images;
  bool masked() const { return (flags & ILC_MASK) != 0; }
};

// Handles are keys into this table, so a stale or foreign handle is refused
// instead of being followed.
std::unordered_map<HIMAGELIST, std::unique_ptr<ImageList>>& lists() {
  // The table owns every list, and the handle is the list's own address, so erasing the entry
  // frees the list.
  static std::unordered_map<HIMAGELIST, std::unique_ptr<ImageList>> table;
  return table;
}

ImageList* listOf(HIMAGELIST h) {
  auto it = lists().find(h);
  return it == lists().end() ? nullptr : it->second.get();
}

// The bitmap's pixels, 0x00RRGGBB top-down; false for a handle that is no bitmap.
bool readBitmap(HBITMAP bitmap, int& width, int& height, std::vector<std::uint32_t>& pixels, bool& mono) {
  // Only surfaces known to gdi count as bitmaps; any other handle yields false and leaves the
  // outputs untouched.
  gdi::Surface* s = gdi::surfaceOf(bitmap);
  if (!s) return false;
  width = s->width;
  height = s->height;
  mono = s->mono;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = &pixels[static_cast<size_t>(y) * width];
    gdi::readSurfaceRow(*s, y, row);
    // The top byte is cleared so that pixels compare equal to colours written as 0x00RRGGBB.
    for (int x = 0; x < width; ++x) row[x] &= 0xFFFFFFu;
  }
  return true;
}

// Cuts a strip into images of the list's size: whole images only, at least
// one; pixels beyond the bitmap are black and opaque.
std::vector<ListImage> cut(const ImageList& list, HBITMAP image, HBITMAP mask, bool byColour, COLORREF colour) {
  std::vector<ListImage> out;
  // The image is read where it is, a row at a time: a large strip is not
  // held once more.
  gdi::Surface* source = gdi::surfaceOf(image);
  // A handle that is no bitmap gives an empty result, which callers report as failure.
  if (!source) return out;
  const int w = source->width, h = source->height;
  int mw = 0, mh = 0;
  bool maskMono = false;
  std::vector<std::uint32_t> maskPixels;
  // A mask is used only when not keying by colour; where the mask bitmap is smaller than the
  // strip, the extra pixels stay opaque.
  bool haveMask = !byColour && mask && readBitmap(mask, mw, mh, maskPixels, maskMono);
  // The key is put through the same pixel conversion as the surface, so it matches the values read
  // back from it.
  std::uint32_t key = gdi::pixelOf(colour & 0xFFFFFFu);
  // Partial images at the end are dropped: a strip 50 wide with cx 16 gives 3 images, and its last
  // 2 columns are lost. A strip 10 wide still gives 1 image, whose columns 10 to 15 stay black.
  int count = std::max(1, w / list.cx);
  for (int i = 0; i < count; ++i) out.emplace_back(static_cast<size_t>(list.cx) * list.cy);
  std::vector<std::uint32_t> row(static_cast<size_t>(w));
  // Rows past the strip's height are never read and stay zero; rows past cy are ignored.
  for (int y = 0; y < list.cy && y < h; ++y) {
    gdi::readSurfaceRow(*source, y, row.data());
    for (int i = 0; i < count; ++i) {
      ListImage& li = out[static_cast<size_t>(i)];
      for (int x = 0; x < list.cx && i * list.cx + x < w; ++x) {
        int sx = i * list.cx + x;
        std::uint32_t p = row[static_cast<size_t>(sx)] & 0xFFFFFFu;
        size_t at = static_cast<size_t>(y) * list.cx + x;
        bool back = false;
        if (byColour)
          back = p == key;
        else if (haveMask && sx < mw && y < mh)
          back = gdi::monoPixelOf(gdi::colorOf(maskPixels[static_cast<size_t>(y) * mw + sx])) != 0;
        // An unmasked list records no background, so every pixel is drawn as it is.
        if (!list.masked()) back = false;
        li.setBack(at, back);
        // Keyed-out pixels become black, so that a transparent draw, which ORs the image onto the
        // destination, leaves the destination there unchanged.
        li.pixels[at] = byColour && back ? 0 : p;
      }
    }
  }
  return out;
}

// Owns the bitmap it is given: it selects it into a memory DC and deletes it at destruction. The
// old object is selected back first, because GDI cannot delete a bitmap while it is still
// selected.
class BitmapDC {
 public:
  explicit BitmapDC(HBITMAP bitmap) : bitmap_(bitmap), dc_(CreateCompatibleDC(nullptr)) {
    if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  ~BitmapDC() {
    if (old_) SelectObject(dc_, old_);
    if (dc_) DeleteDC(dc_);
    if (bitmap_) DeleteObject(bitmap_);
  }
  BitmapDC(const BitmapDC&) = delete;
  BitmapDC& operator=(const BitmapDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HBITMAP bitmap_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// The part of the rectangle (x, y, w, h) that the DC's clip lets show, in
// its logical coordinates; false when nothing of it shows. A picture is
// drawn only there, so that a large image costs no full-size temporaries.
bool visiblePart(HDC dc, int x, int y, int w, int h, RECT& part) {
  // For example, (10, 10, 16, 16) gives part (10, 10, 26, 26); with a clip box of (0, 0, 20, 100)
  // it shrinks to (10, 10, 20, 26).
  part = {x, y, x + w, y + h};
  RECT box{};
  int kind = GetClipBox(dc, &box);
  if (kind == NULLREGION) return false;
  // When the clip box cannot be read, the whole rectangle is kept. The min and max calls allow for
  // a box with swapped edges.
  if (kind != ERROR) {
    part.left = std::max(part.left, std::min(box.left, box.right));
    part.top = std::max(part.top, std::min(box.top, box.bottom));
    part.right = std::min(part.right, std::max(box.left, box.right));
    part.bottom = std::min(part.bottom, std::max(box.top, box.bottom));
  }
  return part.left < part.right && part.top < part.bottom;
}

// Mixes each channel by integer percent, rounding down: black blended 25% with 0xFF0000 gives red
// (0*75 + 255*25) / 100 = 63.
std::uint32_t blend(std::uint32_t p, std::uint32_t q, int percentOfQ) {
  auto ch = [&](int shift) {
    int a = static_cast<int>((p >> shift) & 0xFF), b = static_cast<int>((q >> shift) & 0xFF);
    return static_cast<std::uint32_t>((a * (100 - percentOfQ) + b * percentOfQ) / 100) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  (void)initial;
  (void)grow;
  // Sizes outside 1..kMaxImageSide are refused, so that cx * cy stays within what gdi can
  // allocate.
  if (cx < 1 || cy < 1 || cx > gdi::kMaxImageSide || cy > gdi::kMaxImageSide) return nullptr;
  auto list = std::make_unique<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  // The handle is the list's address, so it is unique for as long as the list lives.
  auto h = reinterpret_cast<HIMAGELIST>(list.get());
  lists().emplace(h, std::move(list));
  return h;
}

// An unknown or already destroyed handle erases nothing and gives FALSE.
BOOL ImageList_Destroy(HIMAGELIST list) { return lists().erase(list) ? TRUE : FALSE; }

int ImageList_GetImageCount(HIMAGELIST list) {
  ImageList* l = listOf(list);
  // -1 tells an unknown handle apart from an empty list.
  return l ? static_cast<int>(l->images.size()) : -1;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  ImageList* l = listOf(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy) {
  ImageList* l = listOf(list);
  if (!l || cx < 1 || cy < 1 || cx > gdi::kMaxImageSide || cy > gdi::kMaxImageSide) return FALSE;
  l->cx = cx;
  l->cy = cy;
  // The stored images have the old size, so they are all dropped rather than kept with a wrong
  // pixel count.
  l->images.clear();
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  ImageList* l = listOf(list);
  if (!l) return -1;
  // Returns the index of the first new image; a strip may add several at once.
  std::vector<ListImage> added = cut(*l, image, mask, false, 0);
  // cut returns nothing only when the image is no bitmap.
  if (added.empty()) return -1;
  int first = static_cast<int>(l->images.size());
  for (auto& i : added) l->images.push_back(std::move(i));
  return first;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour) {
  ImageList* l = listOf(list);
  if (!l) return -1;
  // No mask bitmap here: background is every pixel equal to maskColour.
  std::vector<ListImage> added = cut(*l, image, nullptr, true, maskColour);
  if (added.empty()) return -1;
  int first = static_cast<int>(l->images.size());
  for (auto& i : added) l->images.push_back(std::move(i));
  return first;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  ImageList* l = listOf(list);
  auto data = icon ? gdi::iconOf(icon) : nullptr;
  // Index -1 appends; any other index must name an existing image.
  if (!l || !data || index < -1 || index >= static_cast<int>(l->images.size())) return -1;
  // An icon of another size is scaled to the list's size first, so the loop below can map pixel i
  // straight across.
  gdi::IconData d = data->width == l->cx && data->height == l->cy ? *data : gdi::scaledIcon(*data, l->cx, l->cy);
  ListImage li(static_cast<size_t>(l->cx) * l->cy);
  for (size_t i = 0; i < li.pixels.size(); ++i) {
    std::uint32_t c = i < d.colour.size() ? d.colour[i] : 0;
    // With alpha, a pixel under half opacity (top byte below 128) is background; without alpha,
    // the icon's own mask decides, and pixels beyond it are opaque.
    bool back = d.alpha ? (c >> 24) < 128 : (i < d.mask.size() && d.mask[i]);
    if (!l->masked()) back = false;
    li.setBack(i, back);
    li.pixels[i] = back ? 0 : (c & 0xFFFFFFu);
  }
  if (index == -1) {
    l->images.push_back(std::move(li));
    return static_cast<int>(l->images.size()) - 1;
  }
  l->images[static_cast<size_t>(index)] = std::move(li);
  return index;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
  ImageList* l = listOf(list);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
  // The bitmap is cut like a strip, but only the first image is kept, so a wider bitmap replaces
  // just one entry.
  std::vector<ListImage> added = cut(*l, image, mask, false, 0);
  if (added.empty()) return FALSE;
  l->images[static_cast<size_t>(index)] = std::move(added.front());
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  ImageList* l = listOf(list);
  // Index -1 removes every image.
  if (!l || index < -1 || index >= static_cast<int>(l->images.size())) return FALSE;
  if (index == -1)
    l->images.clear();
  else
    l->images.erase(l->images.begin() + index);
  return TRUE;
}

// Returns the previous colour; CLR_NONE for an unknown handle.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour) {
  ImageList* l = listOf(list);
  if (!l) return CLR_NONE;
  COLORREF old = l->bk;
  l->bk = colour;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  ImageList* l = listOf(list);
  return l ? l->bk : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int width, int height, COLORREF background,
                      COLORREF foreground, UINT style) {
  ImageList* l = listOf(list);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size()) || !dc) return FALSE;
  const ListImage& li = l->images[static_cast<size_t>(index)];
  // Width or height 0 means the list's full size; larger values are capped at it.
  int w = width > 0 ? std::min(width, l->cx) : l->cx;
  int h = height > 0 ? std::min(height, l->cy) : l->cy;
  if (background == CLR_DEFAULT) background = l->bk;
  // Background is transparent for masked lists only: when asked by style, or when no background
  // colour is set.
  bool transparent = l->masked() && ((style & ILD_TRANSPARENT) || background == CLR_NONE);

  RECT part;
  // Nothing visible is still success; nothing is drawn.
  if (!visiblePart(dc, x, y, w, h, part)) return TRUE;
  // The offset of the visible part inside the image, used to read only those pixels.
  const int ox = part.left - x, oy = part.top - y;
  w = part.right - part.left;
  h = part.bottom - part.top;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
  std::vector<std::uint8_t> mask(pixels.size());
  int percent = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
  // A foreground of CLR_NONE turns blending off; CLR_DEFAULT blends with the system highlight
  // colour.
  if (foreground == CLR_NONE) percent = 0;
  COLORREF blendColour = foreground == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : foreground;
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      size_t from = static_cast<size_t>(oy + yy) * l->cx + ox + xx, to = static_cast<size_t>(yy) * w + xx;
      bool back = l->masked() && li.back(from);
      std::uint32_t p = li.pixels[from];
      // Only foreground pixels are blended; background pixels take the background colour, or 0
      // when transparent.
      if (percent && !back) p = blend(p, gdi::pixelOf(blendColour), percent);
      if (back) p = transparent ? 0 : gdi::pixelOf(background & 0xFFFFFFu);
      pixels[to] = p;
      mask[to] = back ? 1 : 0;
    }

  x = part.left;
  y = part.top;
  // Black text and white background make the monochrome mask blit as black for image pixels and
  // white for background pixels.
  COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF bk = SetBkColor(dc, RGB(255, 255, 255));
  if (style & ILD_MASK) {
    BitmapDC m(gdi::createMonoBitmapFromMask(w, h, mask.data()));
    BitBlt(dc, x, y, w, h, m.dc(), 0, 0, SRCCOPY);
  } else if (transparent) {
    BitmapDC m(gdi::createMonoBitmapFromMask(w, h, mask.data()));
    BitmapDC i(gdi::createBitmapFromPixels(w, h, pixels.data()));
    BitBlt(dc, x, y, w, h, m.dc(), 0, 0, SRCAND);
    BitBlt(dc, x, y, w, h, i.dc(), 0, 0, SRCPAINT);
  } else {
    BitmapDC i(gdi::createBitmapFromPixels(w, h, pixels.data()));
    BitBlt(dc, x, y, w, h, i.dc(), 0, 0, SRCCOPY);
  }
  // The DC's colours are put back, so callers see no change beyond the drawn pixels.
  SetTextColor(dc, text);
  SetBkColor(dc, bk);
  return TRUE;
}

bool qv::classlib::imageListPixels(HIMAGELIST list, int index, std::vector<std::uint32_t>& pixels,
                                   std::vector<std::uint8_t>& mask) {
  // A rectangle of the largest allowed size is clamped to the whole image below.
  return imageListPixels(list, index, RECT{0, 0, gdi::kMaxImageSide, gdi::kMaxImageSide}, pixels, mask);
}

bool qv::classlib::imageListPixels(HIMAGELIST list, int index, RECT part, std::vector<std::uint32_t>& pixels,
                                   std::vector<std::uint8_t>& mask) {
  ImageList* l = listOf(list);
  if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return false;
  const ListImage& li = l->images[static_cast<size_t>(index)];
  // The rectangle is clamped into the image, with right not less than left and bottom not less
  // than top. So (-5, 0, 20, 16) on a 16 by 16 image becomes (0, 0, 16, 16), and an outside
  // rectangle gives empty output with true.
  part.left = std::clamp<LONG>(part.left, 0, l->cx);
  part.right = std::clamp<LONG>(part.right, part.left, l->cx);
  part.top = std::clamp<LONG>(part.top, 0, l->cy);
  part.bottom = std::clamp<LONG>(part.bottom, part.top, l->cy);
  const int w = part.right - part.left, h = part.bottom - part.top;
  pixels.resize(static_cast<size_t>(w) * h);
  mask.resize(pixels.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t from = static_cast<size_t>(part.top + y) * l->cx + part.left + x, to = static_cast<size_t>(y) * w + x;
      pixels[to] = li.pixels[from];
      // The mask is copied even for an unmasked list, whose stored bits are all zero.
      mask[to] = li.back(from) ? 1 : 0;
    }
  return true;
}

// ---------------------------------------------------------------------------
// TChangeLink and TCustomImageList.

TChangeLink::~TChangeLink() {
  // The link removes itself, so its list never calls a destroyed link.
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (OnChange) OnChange(FSender);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(int AWidth, int AHeight) : TComponent(nullptr) {
  FWidth = AWidth;
  FHeight = AHeight;
}

TCustomImageList::~TCustomImageList() {
  // The links outlive the list, so their senders are cleared and they will not unregister from a
  // freed list later.
  for (TChangeLink* link : FClients) link->SetSender(nullptr);
  FClients.clear();
  freeHandle();
}

void TCustomImageList::createHandle() {
  // The handle is created lazily, once, from the current width, height and masked flag.
  if (FHandle) return;
  FHandle = ImageList_Create(FWidth, FHeight, ILC_COLORDDB | (FMasked ? ILC_MASK : 0u), FAllocBy, FAllocBy);
  // ImageList_Create refuses sizes outside 1..kMaxImageSide.
  if (!FHandle) throw EInvalidOperation("Invalid image size");
  ImageList_SetBkColor(FHandle, FBkColor == clNone ? CLR_NONE : ColorToRGB(FBkColor));
}

void TCustomImageList::freeHandle() {
  // A shared handle belongs to someone else, so it is only forgotten, never destroyed.
  if (FHandle && !FShareImages) ImageList_Destroy(FHandle);
  FHandle = nullptr;
}

HIMAGELIST TCustomImageList::Handle() {
  createHandle();
  return FHandle;
}

void TCustomImageList::SetHandle(HIMAGELIST Value) {
  // Adopting a handle releases the old one and takes the new one's size, so FWidth and FHeight
  // match its images.
  if (Value == FHandle) return;
  freeHandle();
  FHandle = Value;
  int cx = 0, cy = 0;
  if (FHandle && ImageList_GetIconSize(FHandle, &cx, &cy)) {
    FWidth = cx;
    FHeight = cy;
  }
  Change();
}

void TCustomImageList::SetWidth(int Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  // Dropping the handle discards every image; the next Handle() call creates an empty list at the
  // new size.
  freeHandle();
  Change();
}

void TCustomImageList::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  freeHandle();
  Change();
}

void TCustomImageList::SetMasked(bool Value) {
  if (Value == FMasked) return;
  FMasked = Value;
  freeHandle();
  Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
  if (Value == FBkColor) return;
  FBkColor = Value;
  // The background can change in place, so existing images are kept.
  if (FHandle) ImageList_SetBkColor(FHandle, Value == clNone ? CLR_NONE : ColorToRGB(Value));
  Change();
}

void TCustomImageList::SetBlendColor(TColor Value) {
  if (Value == FBlendColor) return;
  FBlendColor = Value;
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  if (Value == FDrawingStyle) return;
  FDrawingStyle = Value;
  Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
  if (Value == FImageType) return;
  FImageType = Value;
  Change();
}

// Asks without creating a handle, so a list that was never used counts 0.
int TCustomImageList::Count() { return FHandle ? ImageList_GetImageCount(FHandle) : 0; }

void TCustomImageList::checkIndex(int Index) {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->Empty()) return -1;
  int result = ImageList_Add(Handle(), Image->Handle(), Mask ? Mask->Handle() : nullptr);
  Change();
  return result;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image || Image->Empty()) return -1;
  // Keying by colour applies only to a masked list with a real colour; otherwise the bitmap is
  // added unmasked.
  int result = FMasked && MaskColor != clNone
                   ? ImageList_AddMasked(Handle(), Image->Handle(), ColorToRGB(MaskColor))
                   : ImageList_Add(Handle(), Image->Handle(), nullptr);
  Change();
  return result;
}

int TCustomImageList::AddIcon(TIcon* Image) {
  if (!Image || Image->Empty()) return -1;
  // ImageList_AddIcon is called with the icon's handle; its result is returned as it is.
  int result = ImageList_AddIcon(Handle(), Image->Handle());
  Change();
  return result;
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  if (!Image || !ImageList_Replace(Handle(), Index, Image->Handle(), Mask ? Mask->Handle() : nullptr))
    throw EInvalidOperation("Unable to Replace Image");
  Change();
}

void TCustomImageList::ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor) {
  if (!NewImage || Index < 0 || Index >= Count()) throw EInvalidOperation("Unable to Replace Image");
  // Through a scratch list, so that the masked colour rule is the same as AddMasked's.
  HIMAGELIST scratch = ImageList_Create(FWidth, FHeight, ILC_COLORDDB | ILC_MASK, 1, 1);
  // The scratch list is new, so a successful add must put the image at index 0.
  bool ok = scratch && ImageList_AddMasked(scratch, NewImage->Handle(), ColorToRGB(MaskColor)) == 0;
  if (ok) {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> mask;
    qv::classlib::imageListPixels(scratch, 0, pixels, mask);
    // The scratch image comes back as pixels and a mask, then goes into bitmaps, because
    // ImageList_Replace takes bitmaps only.
    HBITMAP image = gdi::createBitmapFromPixels(FWidth, FHeight, pixels.data());
    HBITMAP maskBitmap = gdi::createMonoBitmapFromMask(FWidth, FHeight, mask.data());
    ok = ImageList_Replace(Handle(), Index, image, maskBitmap);
    DeleteObject(image);
    DeleteObject(maskBitmap);
  }
  // The scratch list is destroyed on every path before any exception is thrown.
  ImageList_Destroy(scratch);
  if (!ok) throw EInvalidOperation("Unable to Replace Image");
  Change();
}

void TCustomImageList::Delete(int Index) {
  checkIndex(Index);
  ImageList_Remove(FHandle, Index);
  Change();
}

void TCustomImageList::Clear() {
  if (FHandle) ImageList_RemoveAll(FHandle);
  Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  if (!FHandle || !Canvas) return;
  // ADrawingStyle indexes this table directly, so the style values must keep this order.
  static const UINT styles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
  UINT style = styles[ADrawingStyle];
  if (AImageType == itMask) style |= ILD_MASK;
  DoDraw(Index, Canvas, X, Y, style, Enabled);
}

void TCustomImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled) {
  auto rgb = [](TColor c) -> COLORREF {
    if (c == clNone) return CLR_NONE;
    if (c == clDefault) return CLR_DEFAULT;
    return ColorToRGB(c);
  };
  // An enabled image is drawn with the list's colours, mapping clNone and clDefault to the list
  // API's special values.
  if (Enabled) {
    ImageList_DrawEx(FHandle, Index, Canvas->Handle(), X, Y, 0, 0, rgb(FBkColor), rgb(FBlendColor), Style);
    return;
  }
  constexpr DWORD kRopDSPDxax = 0x00E20746u;
  HDC dc = Canvas->Handle();
  // White text and a black background turn the picture's black bits into all ones for the blit
  // below; both colours are restored after the passes.
  COLORREF text = SetTextColor(dc, RGB(255, 255, 255));
  COLORREF bk = ::SetBkColor(dc, RGB(0, 0, 0));
  const struct {
    int offset;
    int sysColor;
  } passes[] = {{1, COLOR_BTNHIGHLIGHT}, {0, COLOR_BTNSHADOW}};
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> mask;
  for (const auto& pass : passes) {
    // Each pass reads only the part of the image that shows.
    const int x = X + pass.offset, y = Y + pass.offset;
    RECT part;
    if (!visiblePart(dc, x, y, FWidth, FHeight, part)) continue;
    const RECT inImage{part.left - x, part.top - y, part.right - x, part.bottom - y};
    // An index the list lacks stops both passes.
    if (!qv::classlib::imageListPixels(FHandle, Index, inImage, pixels, mask)) break;
    const int w = part.right - part.left, h = part.bottom - part.top;
    if (pixels.size() != static_cast<size_t>(w) * h) continue;  // a handle of another size taken over
    // The monochrome picture of the image: white where the background shows
    // or the image is white, black for everything else.
    std::vector<std::uint8_t> mono(mask.size());
    // Background pixels count as white only in a masked list, so an unmasked list's picture comes
    // from its white pixels alone.
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = (mask[i] && FMasked) || pixels[i] == 0xFFFFFFu ? 1 : 0;
    BitmapDC src(gdi::createMonoBitmapFromMask(w, h, mono.data()));
    // "S ? P : D" with black bits expanded to all ones: the brush paints where
    // the picture is black.
    HBRUSH brush = CreateSolidBrush(GetSysColor(pass.sysColor));
    HGDIOBJ old = SelectObject(dc, brush);
    BitBlt(dc, part.left, part.top, w, h, src.dc(), 0, 0, kRopDSPDxax);
    SelectObject(dc, old);
    DeleteObject(brush);
  }
  SetTextColor(dc, text);
  ::SetBkColor(dc, bk);
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
  // Fails without a handle rather than creating one, because an empty list has no index to fetch.
  if (!Image || !FHandle || Index < 0 || Index >= Count()) return false;
  Image->SetHeight(FHeight);
  Image->SetWidth(FWidth);
  // The bitmap is sized first, so the image is drawn into a canvas of its exact size, in the
  // default style, enabled.
  Draw(Image->Canvas(), 0, 0, Index);
  return true;
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value) return;
  // The sender is set even for a link already registered; the list holds no duplicates.
  Value->SetSender(this);
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  auto it = std::find(FClients.begin(), FClients.end(), Value);
  if (it == FClients.end()) return;
  (*it)->SetSender(nullptr);
  FClients.erase(it);
}

void TCustomImageList::Change() {
  // A copy: a link's handler may unregister it.
  std::vector<TChangeLink*> clients = FClients;
  for (TChangeLink* link : clients)
    if (std::find(FClients.begin(), FClients.end(), link) != FClients.end()) link->Change();
  if (OnChange) OnChange(this);
}

void TCustomImageList::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TCustomImageList*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  // The old handle goes first; a shared one is only forgotten.
  freeHandle();
  FWidth = other->FWidth;
  FHeight = other->FHeight;
  FMasked = other->FMasked;
  FBkColor = other->FBkColor;
  FBlendColor = other->FBlendColor;
  FDrawingStyle = other->FDrawingStyle;
  FImageType = other->FImageType;
  if (other->FHandle) {
    createHandle();
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> mask;
    // Images are copied one by one until imageListPixels fails past the last index. Each goes
    // through temporary bitmaps, which are deleted after the add.
    for (int i = 0; qv::classlib::imageListPixels(other->FHandle, i, pixels, mask); ++i) {
      HBITMAP image = gdi::createBitmapFromPixels(FWidth, FHeight, pixels.data());
      HBITMAP maskBitmap = gdi::createMonoBitmapFromMask(FWidth, FHeight, mask.data());
      ImageList_Add(FHandle, image, maskBitmap);
      DeleteObject(image);
      DeleteObject(maskBitmap);
    }
  }
  Change();
}
