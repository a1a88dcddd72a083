/*
 * A picture control that paints a picture and, at run time, cuts its parent window to the
 * picture's shape, turning every pixel of the colour at the picture's bottom-left corner into a
 * hole in the window. PictureChanged is the hub: the property setters, Loaded and the picture's
 * change notice all go through it. It sets the opaque style, invalidates, and then calls
 * applyWindowRegion. That method draws the graphic into a memory bitmap, has
 * CreateRegionFromBitmap turn it into a region, shifts it into window coordinates and merges it
 * with what the parent already shows, using a process-wide environment flag and FLastRegion, this
 * control's last part. A press and drag on the control moves the parent when FMovable is set.
 */
#include "runtime/ImageShape.h"

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/classlib/Classes.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/SysUtils.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/SysInfo.h"
#include "platform/os/user/User.h"

namespace {

// True only when the variable reads exactly "set"; a return of 8 or more means the value did not
// fit the buffer, so a longer value never matches.
bool regionAppliedInProcess() {
  char value[8] = {};
  DWORD n = GetEnvironmentVariable(qv::runtime::kImageShapeRegionVariable, value, sizeof value);
  return n > 0 && n < sizeof value && std::strcmp(value, "set") == 0;
}

// Once set, later applyWindowRegion calls merge with the parent's existing region instead of
// replacing it.
void markRegionApplied() { SetEnvironmentVariable(qv::runtime::kImageShapeRegionVariable, "set"); }

// Runs at static initialisation: registers the class for streaming and, on each desktop reset,
// deletes the variable so the next shape again replaces a window's region outright.
struct UnitStart {
  UnitStart() {
    RegisterClass(TImageShape::StaticClass());
    // A fresh desktop (a test starting afresh) is a process that has shaped
    // nothing yet.
    qv::desktop::onReset([] { SetEnvironmentVariable(qv::runtime::kImageShapeRegionVariable, nullptr); });
  }
} unitStart;

}  // namespace

// ---------------------------------------------------------------------------
HRGN CreateRegionFromBitmap(HDC source, const RECT& area, const RECT& dest) {
  RECT clip{};
  GetClipBox(source, &clip);
  // The key colour is the bottom-left pixel of the source's clip box.
  COLORREF key = GetPixel(source, clip.left, clip.bottom - 1);

  // The size comes from area, not from the source: the result spans area, and dest says where in
  // it the picture lands.
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  // A copy that would be the source pixel for pixel (the picture at its own
  // size) is the source itself: a large picture is not held twice more.
  const bool same = dest.left == 0 && dest.top == 0 && dest.right == width && dest.bottom == height &&
                    clip.left == 0 && clip.top == 0 && clip.right == width && clip.bottom == height;
  HDC copyDC = same ? source : CreateCompatibleDC(source);
  HBITMAP copyBitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  if (!same) {
    copyBitmap = CreateCompatibleBitmap(source, width > 0 ? width : 0, height > 0 ? height : 0);
    oldBitmap = SelectObject(copyDC, copyBitmap);
    // Shrinking must not blend the key colour into its neighbours.
    SetStretchBltMode(copyDC, COLORONCOLOR);
    // The source's clip box is stretched into dest; parts of the copy outside dest are cut away
    // later by the AND with dest.
    StretchBlt(copyDC, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source, clip.left,
               clip.top, clip.right - clip.left, clip.bottom - clip.top, SRCCOPY);
  }

  RECT copyClip{};
  // copyClip bounds the result: the copy bitmap's extent, or the source's own clip box when same.
  GetClipBox(copyDC, &copyClip);

  // The copy's pixels, read a band of rows at a time through a small
  // bitmap; GetPixel stays the way when that fails.
  constexpr int kBandRows = 64;
  // At least one row even for an empty area, at most 64: height 30 gives one band of 30 rows,
  // height 200 bands starting at 0, 64, 128 and 192.
  const int bandRows = std::max(1, std::min(height, kBandRows));
  HDC bandDC = CreateCompatibleDC(source);
  HBITMAP bandBitmap = CreateCompatibleBitmap(source, width > 0 ? width : 0, bandRows);
  HGDIOBJ oldBand = SelectObject(bandDC, bandBitmap);
  std::vector<std::uint32_t> pixels;
  int bandTop = -1;
  auto readBand = [&](int top) {
    bandTop = top;
    pixels.clear();
    const int rows = std::min(bandRows, height - top);
    // If the blit fails, pixels stays empty and isKey uses GetPixel on the copy for this band.
    if (!BitBlt(bandDC, 0, 0, width, rows, copyDC, 0, top, SRCCOPY)) return;
    // GetDIBits reads the band bitmap while it is out of its DC; it is selected back at the end of
    // the lambda.
    SelectObject(bandDC, oldBand);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // Every band is read as bandRows rows, even a short last one; rows past height hold stale
    // data, but y never reaches them.
    info.bmiHeader.biHeight = -bandRows;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(bandRows));
    // Anything short of all rows empties pixels, selecting the GetPixel path.
    if (GetDIBits(bandDC, bandBitmap, 0, static_cast<UINT>(bandRows), pixels.data(), &info, DIB_RGB_COLORS) !=
        bandRows)
      pixels.clear();
    oldBand = SelectObject(bandDC, bandBitmap);
  };
  // 32-bit BI_RGB pixels lie in memory as blue, green, red, spare, so read as a little-endian word
  // they are 0x00RRGGBB; the key is packed the same way and the spare byte masked off when
  // comparing.
  const std::uint32_t keyPixel = (static_cast<std::uint32_t>(GetRValue(key)) << 16) |
                                 (static_cast<std::uint32_t>(GetGValue(key)) << 8) | GetBValue(key);
  auto isKey = [&](int x, int y) {
    // A band is read only when y enters a new one: with 64-row bands, y = 130 loads the band
    // starting at row 128, and rows 131 to 191 reuse it.
    if (width > 0 && y / bandRows * bandRows != bandTop) readBand(y / bandRows * bandRows);
    if (pixels.empty()) return GetPixel(copyDC, x, y) == key;
    return (pixels[static_cast<std::size_t>(y - bandTop) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] &
            0xFFFFFFu) == keyPixel;
  };

  // The key-coloured runs, one-pixel-high rectangles row by row, make one
  // region in a single step rather than one union per run.
  std::vector<RECT> runs;
  // Each row is scanned left to right; a run of key pixels up to the first non-key x becomes one
  // rectangle, so a row key, key, other, key yields [0,2) and [3,4).
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      if (!isKey(x, y)) {
        ++x;
        continue;
      }
      int start = x;
      while (x < width && isKey(x, y)) ++x;
      runs.push_back(RECT{start, y, x, y + 1});
    }
  }
  // RGNDATA is a header directly followed by the rectangles, so the buffer is sized for both and
  // the runs copied in behind the header.
  std::vector<std::uint8_t> buffer(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(runs.size());
  data->rdh.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
  data->rdh.rcBound = RECT{0, 0, width, height};
  if (!runs.empty()) std::memcpy(buffer.data() + sizeof(RGNDATAHEADER), runs.data(), runs.size() * sizeof(RECT));
  HRGN transparent = ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);

  HRGN result = CreateRectRgnIndirect(&copyClip);
  HRGN destRegion = CreateRectRgnIndirect(&dest);
  // The shape is the copy's bounds cut to dest, then minus every key-coloured run; a null run
  // region is simply not subtracted.
  CombineRgn(result, result, destRegion, RGN_AND);
  if (transparent) CombineRgn(result, result, transparent, RGN_DIFF);

  DeleteObject(destRegion);
  if (transparent) DeleteObject(transparent);
  // Every GDI object made here is restored and freed; result is the only one handed to the caller.
  SelectObject(bandDC, oldBand);
  DeleteObject(bandBitmap);
  DeleteDC(bandDC);
  if (!same) {
    SelectObject(copyDC, oldBitmap);
    DeleteObject(copyBitmap);
    DeleteDC(copyDC);
  }
  return result;
}

// ---------------------------------------------------------------------------
TImageShape::TImageShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPicture(new TPicture()), FLastRegion(CreateRectRgn(0, 0, 0, 0)) {
  FControlStyle.Include(csReplicatable);
  FWidth = 105;
  FHeight = 105;
  // Picture changes and load progress come back into this control through these lambdas, which
  // capture this; the destructor clears them.
  FPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
  FPicture->OnProgress = [this](TObject* Sender, TProgressStage Stage, BYTE PercentDone, bool RedrawNow,
                                const TRect& R, const std::string& Msg) {
    Progress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
  };
}

TImageShape::~TImageShape() {
  // The callbacks are cleared before the picture is deleted, so no notice raised while it is
  // deleted reaches this control mid-destruction.
  FPicture->OnChange = nullptr;
  FPicture->OnProgress = nullptr;
  delete FPicture;
  DeleteObject(FLastRegion);
}

void TImageShape::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  int w = FWidth, h = FHeight;
  // w and h start as the current size, so a side CanAutoSize leaves alone keeps its size; turning
  // AutoSize off changes nothing.
  if (FAutoSize && CanAutoSize(w, h)) SetBounds(FLeft, FTop, w, h);
}

void TImageShape::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  // Each setter goes through PictureChanged, so the opaque style, repaint and window shape follow
  // the new value.
  PictureChanged(this);
}

void TImageShape::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  PictureChanged(this);
}

void TImageShape::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  PictureChanged(this);
}

void TImageShape::SetProportional(bool Value) {
  if (Value == FProportional) return;
  FProportional = Value;
  PictureChanged(this);
}

bool TImageShape::CanAutoSize(int& NewWidth, int& NewHeight) {
  // At design time, with an empty picture, the size is left alone.
  if (ComponentState().Contains(csDesigning) && FPicture->Width() <= 0 && FPicture->Height() <= 0) return false;
  // A side that the alignment stretches is kept: alTop and alBottom keep the width, alLeft and
  // alRight the height, and any other alignment except alNone keeps both while still returning
  // true.
  if (FAlign == alNone || FAlign == alLeft || FAlign == alRight) NewWidth = FPicture->Width();
  if (FAlign == alNone || FAlign == alTop || FAlign == alBottom) NewHeight = FPicture->Height();
  return true;
}

TRect TImageShape::DestRect() {
  return qv::classlib::pictureDestRect(FPicture->Width(), FPicture->Height(), ClientWidth(), ClientHeight(), FStretch,
                                       FProportional, FCenter);
}

// FDrawing goes to paintPicture; PictureChanged skips Invalidate while it is set.
void TImageShape::Paint() { qv::classlib::paintPicture(this, Canvas(), FPicture->Graphic(), DestRect(), FDrawing); }

void TImageShape::Loaded() {
  inherited::Loaded();
  // A picture streamed with the form shapes the parent once the whole form
  // (its size and border) has been read.
  if (FPicture->Graphic()) PictureChanged(this);
}

void TImageShape::PictureChanged(TObject* Sender) {
  (void)Sender;
  // While loading, nothing is done; Loaded makes the call once everything has been read.
  if (ComponentState().Contains(csLoading)) return;
  TGraphic* g = FPicture->Graphic();
  if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0) SetBounds(FLeft, FTop, FPicture->Width(), FPicture->Height());
  if (g) {
    // Metafiles and icons keep their own transparency.
    if (!dynamic_cast<TMetafile*>(g) && !dynamic_cast<TIcon*>(g)) g->SetTransparent(FTransparent);
    // Only an untransparent graphic stretched without keeping proportions covers the whole client
    // area, so only then is the control marked opaque.
    if (!g->Transparent() && FStretch && !FProportional)
      FControlStyle.Include(csOpaque);
    else
      FControlStyle.Exclude(csOpaque);
  } else {
    FControlStyle.Exclude(csOpaque);
  }
  if (!FDrawing) Invalidate();
  // applyWindowRegion relies on g being non-null and non-empty.
  if (g && !g->Empty() && !ComponentState().Contains(csDesigning)) applyWindowRegion();
}

void TImageShape::applyWindowRegion() {
  // Only a window can take a shape.
  TWinControl* parent = Parent();
  if (!parent) return;
  TGraphic* g = FPicture->Graphic();

  HDC screen = GetDC(nullptr);
  HDC memDC = CreateCompatibleDC(screen);
  // The bitmap is the picture's size, so the key colour is the picture's own bottom-left pixel.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, g->Width(), g->Height());
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(memDC, bitmap);
  HRGN region = nullptr;
  try {
    TCanvas canvas;
    canvas.SetHandle(memDC);
    canvas.Draw(0, 0, g);
    canvas.SetHandle(nullptr);
    // The canvas lets go of the DC before the region is read from the finished bitmap; area is the
    // client size and dest the picture's place in it, both in client coordinates.
    region = CreateRegionFromBitmap(memDC, ClientRect(), DestRect());
  } catch (...) {
    SelectObject(memDC, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memDC);
    throw;
  }
  SelectObject(memDC, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memDC);

  // From the control's client coordinates to the parent's window
  // coordinates: the frame is taken as equal on the left, right and bottom,
  // the caption making up the rest at the top.
  HWND wnd = parent->Handle();
  RECT windowRect{}, clientRect{};
  GetWindowRect(wnd, &windowRect);
  GetClientRect(wnd, &clientRect);
  int windowWidth = windowRect.right - windowRect.left, windowHeight = windowRect.bottom - windowRect.top;
  int border = (windowWidth - clientRect.right) / 2;
  int dx = border + FLeft;
  // Example: a 216 by 239 window with a 200 by 200 client area gives border 8, dx = 8 + FLeft and
  // dy = 39 - 8 + FTop = 31 + FTop.
  int dy = (windowHeight - clientRect.bottom) - border + FTop;
  OffsetRgn(region, dx, dy);

  // The flag is per process, not per window: the first shape applied in the process replaces the
  // window's region, and every later one merges.
  if (!regionAppliedInProcess()) {
    // FLastRegion keeps a copy because region itself passes to the window.
    CombineRgn(FLastRegion, region, nullptr, RGN_COPY);
    markRegionApplied();
  } else {
    // What the parent shows of other shapes stays; this control's own last
    // part is replaced by the new one.
    HRGN rest = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(wnd, rest);
    // This control's previous part comes out before the new one is added, so a changed picture
    // leaves none of its old area behind.
    CombineRgn(rest, rest, FLastRegion, RGN_DIFF);
    CombineRgn(FLastRegion, region, nullptr, RGN_COPY);
    CombineRgn(region, rest, region, RGN_OR);
    DeleteObject(rest);
  }
  // The window owns the region from here on.
  SetWindowRgn(wnd, region, TRUE);
}

void TImageShape::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  FDragging = true;
  // Screen coordinates rather than X and Y, because the parent moves under the cursor and client
  // positions would shift with it.
  GetCursorPos(&FLastPos);
}

void TImageShape::MouseMove(TShiftState Shift, int X, int Y) {
  inherited::MouseMove(Shift, X, Y);
  if (FDragging && FMovable && Parent()) {
    TPoint pos{};
    GetCursorPos(&pos);
    TWinControl* parent = Parent();
    // The parent moves by the cursor's screen travel since the last move; FLastPos then catches
    // up, so each move applies only its own step.
    parent->SetBounds(parent->Left() + pos.x - FLastPos.x, parent->Top() + pos.y - FLastPos.y, parent->Width(),
                      parent->Height());
    FLastPos = pos;
  }
}

void TImageShape::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  FDragging = false;
}

void TImageShape::Progress(TObject* Sender, TProgressStage Stage, BYTE PercentDone, bool RedrawNow, const TRect& R,
                           const std::string& Msg) {
  // A partial picture is repainted only when the loader asks and incremental display is on; the
  // handler hears every notice either way.
  if (RedrawNow && FIncrementalDisplay) Repaint();
  if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}
