/*
 * Carries out BitBlt, StretchBlt and MaskBlt on device surfaces. transfer turns each call into a
 * Blit: a destination rectangle in surface coordinates, mirroring taken from negative extents, a
 * Source that converts between monochrome and colour, the brush's Paint and an optional mask. It
 * then takes one of three routes: no source (run over the destination alone), an unscaled copy
 * clipped to where the source exists (copyRows, or one-to-one maps), or a scaled copy whose xmap
 * and ymap give a source column and row for each destination pixel. run clips to the DC's visible
 * part and picks a per-pixel operation, with copyStretched as the fast path for plain scaled
 * copies.
 */
#include "platform/os/gdi/Blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/gdi/Bitmap.h"

namespace qv::os::gdi {
namespace {

// The colour bits of a pixel; every operation other than a direct copy masks with it, so it writes
// alpha 0.
constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// How a source pixel is translated when exactly one of source and destination is monochrome.
enum class Convert { None, MonoToColour, ColourToMono };

// How source pixels read for one blit.
struct Source {
  const Surface* surface = nullptr;
  Convert convert = Convert::None;
  std::uint32_t fore = 0;  // monochrome 0 bits on colour
  std::uint32_t back = 0;  // monochrome 1 bits on colour
  std::uint32_t key = 0;   // the colour that becomes 1 on monochrome
  // One-row cache for sources read through readSurfaceRow; lineY is the row it holds, -1 for none.
  // The members are mutable because row() is const.
  mutable std::vector<std::uint32_t> line;
  mutable int lineY = -1;

  // Row `y` of the source. A section with no shadow open is read a row at
  // a time from its bits, so drawing a large picture costs no copy of it.
  const std::uint32_t* row(int y) const {
    // A surface whose pixels are present (a plain surface or an open shadow) is read in place.
    if (surface->bits != nullptr) return surface->row(y);
    if (y != lineY) {
      line.resize(static_cast<size_t>(surface->width));
      readSurfaceRow(*surface, y, line.data());
      lineY = y;
    }
    return line.data();
  }

  std::uint32_t get(std::uint32_t v) const {
    switch (convert) {
      // Monochrome on colour: a pixel with any colour bit set (white) becomes back, black becomes
      // fore.
      case Convert::MonoToColour: return (v & kRgb) ? back : fore;
      // Colour on monochrome: pixels equal to the source DC's background colour become white and
      // all others black; alpha takes no part in the comparison.
      case Convert::ColourToMono: return (v & kRgb) == key ? kRgb : 0u;
      default: return v;
    }
  }
};

struct Blit {
  Dc* dst = nullptr;
  // Destination rectangle on the destination surface.
  int left = 0, top = 0, width = 0, height = 0;
  // Source column and row for each destination column and row; -1 where
  // the source has no pixel.
  std::vector<int> xmap, ymap;
  Source src;
  // The ROP3 code, taken from bits 16-23 of the raster operation; 0xCC is a plain source copy.
  std::uint8_t code = 0xCC;
  Paint paint;
  // MaskBlt: the mask's pixel for destination (left, top), and the code for
  // its 0 bits.
  const Surface* mask = nullptr;
  int maskX = 0, maskY = 0;
  std::uint8_t backCode = 0xCC;
};

// Stores op(pattern, source, destination, x, y) into every pixel of the clipped boxes. Empty maps
// mean there is no source, so index 0 stands in and srow is null, giving s = 0. A row or column
// mapped to -1 is left untouched, as is each pixel a transparent-background pattern does not
// cover.
template <class Op>
void runRows(const Blit& b, const pixman_box32_t* boxes, int n, Op op) {
  Surface& d = *b.dst->surface;
  const bool patterned = !b.paint.solid && ropUsesPattern(b.code);
  for (int i = 0; i < n; ++i)
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
      int sy = b.ymap.empty() ? 0 : b.ymap[static_cast<size_t>(y - b.top)];
      if (sy < 0) continue;
      const std::uint32_t* srow = b.src.surface != nullptr ? b.src.row(sy) : nullptr;
      std::uint32_t* drow = d.row(y);
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) {
        int sx = b.xmap.empty() ? 0 : b.xmap[static_cast<size_t>(x - b.left)];
        if (sx < 0 || (patterned && !b.paint.covers(x, y))) continue;
        std::uint32_t s = srow != nullptr ? b.src.get(srow[sx]) : 0u;
        // A solid brush gives one pixel everywhere; a patterned one is looked up per position.
        std::uint32_t p = patterned ? b.paint.at(x, y) : b.paint.pixel;
        drow[x] = op(p, s, drow[x], x, y);
      }
    }
}

// A stretched plain copy: each destination row is gathered from its source
// row once, and a row that shows the same source row again is a copy of the
// one above it where every pixel of the row has a source.
void copyStretched(const Blit& b, const pixman_box32_t* boxes, int n) {
  Surface& d = *b.dst->surface;
  for (int i = 0; i < n; ++i) {
    const int x1 = boxes[i].x1, x2 = boxes[i].x2;
    const int* xm = b.xmap.data() + (x1 - b.left);
    // whole: every column of this box has a source pixel, which allows the unconditional gather
    // and the copy of the row above.
    const bool whole = std::all_of(xm, xm + (x2 - x1), [](int sx) { return sx >= 0; });
    int lastSource = -1;
    const std::uint32_t* lastRow = nullptr;
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
      const int sy = b.ymap[static_cast<size_t>(y - b.top)];
      if (sy < 0) continue;
      std::uint32_t* drow = d.row(y);
      // The previous row written came from the same source row, so its span [x1, x2) already holds
      // what this row needs. A 2x vertical stretch therefore gathers each source row once and
      // copies it for the second destination row.
      if (whole && sy == lastSource && lastRow != nullptr) {
        std::memcpy(drow + x1, lastRow + x1, static_cast<size_t>(x2 - x1) * 4);
      } else {
        const std::uint32_t* srow = b.src.row(sy);
        if (whole) {
          std::uint32_t* out = drow + x1;
          const int count = x2 - x1;
          int x = 0;
          // Four pixels per step, then the remainder one at a time.
          for (; x + 4 <= count; x += 4) {
            const std::uint32_t p0 = srow[xm[x]], p1 = srow[xm[x + 1]], p2 = srow[xm[x + 2]], p3 = srow[xm[x + 3]];
            out[x] = p0;
            out[x + 1] = p1;
            out[x + 2] = p2;
            out[x + 3] = p3;
          }
          for (; x < count; ++x) out[x] = srow[xm[x]];
        } else {
          // Some columns have no source: only the mapped ones are written.
          for (int x = 0; x < x2 - x1; ++x)
            if (xm[x] >= 0) drow[x1 + x] = srow[xm[x]];
        }
      }
      lastSource = sy;
      lastRow = drow;
    }
  }
}

void run(const Blit& b) {
  RegionData part = b.dst->visiblePart(b.left, b.top, b.left + b.width, b.top + b.height);
  int n = 0;
  const pixman_box32_t* boxes = part.boxes(n);
  // A plain copy with no mask or conversion and with both maps goes through copyStretched. It is
  // reached from the stretched route, because the identity route builds maps only when copyRows
  // has declined, which excludes this case.
  if (b.code == 0xCC && b.mask == nullptr && b.src.convert == Convert::None && b.src.surface != nullptr &&
      !b.xmap.empty() && !b.ymap.empty()) {
    copyStretched(b, boxes, n);
    return;
  }
  if (b.mask != nullptr) {
    // A mask pixel with any colour bit set takes the foreground code; black takes backCode (bits
    // 24-31 of rop4). A direct copy keeps alpha as in the unmasked case, while every other result
    // writes alpha 0.
    runRows(b, boxes, n, [&](std::uint32_t p, std::uint32_t s, std::uint32_t d, int x, int y) {
      bool fore = (b.mask->row(y - b.top + b.maskY)[x - b.left + b.maskX] & kRgb) != 0;
      std::uint8_t c = fore ? b.code : b.backCode;
      if (c == 0xCC && b.src.convert == Convert::None) return s;
      return rop3(c, p, s, d) & kRgb;
    });
    return;
  }
  bool direct = b.src.convert == Convert::None;
  auto go = [&](auto op) { runRows(b, boxes, n, op); };
  // Common codes get their own lambdas: 0x88 SRCAND, 0xEE SRCPAINT, 0x66 SRCINVERT, 0x44 SRCERASE,
  // 0x33 NOTSRCCOPY and 0xC0 MERGECOPY. Any other code goes through rop3.
  switch (b.code) {
    // A plain copy keeps all 32 bits; every other operation writes alpha 0.
    case 0xCC:
      if (direct) go([](std::uint32_t, std::uint32_t s, std::uint32_t, int, int) { return s; });
      else go([](std::uint32_t, std::uint32_t s, std::uint32_t, int, int) { return s & kRgb; });
      break;
    case 0x88: go([](std::uint32_t, std::uint32_t s, std::uint32_t d, int, int) { return s & d & kRgb; }); break;
    case 0xEE: go([](std::uint32_t, std::uint32_t s, std::uint32_t d, int, int) { return (s | d) & kRgb; }); break;
    case 0x66: go([](std::uint32_t, std::uint32_t s, std::uint32_t d, int, int) { return (s ^ d) & kRgb; }); break;
    case 0x44: go([](std::uint32_t, std::uint32_t s, std::uint32_t d, int, int) { return s & ~d & kRgb; }); break;
    case 0x33: go([](std::uint32_t, std::uint32_t s, std::uint32_t, int, int) { return ~s & kRgb; }); break;
    case 0xC0: go([](std::uint32_t p, std::uint32_t s, std::uint32_t, int, int) { return p & s & kRgb; }); break;
    default: {
      std::uint8_t c = b.code;
      go([c](std::uint32_t p, std::uint32_t s, std::uint32_t d, int, int) { return rop3(c, p, s, d) & kRgb; });
    }
  }
}

// Plain copies between surfaces of one kind go row by row.
bool copyRows(const Blit& b, int offX, int offY) {
  // Returning false sends the caller to one-to-one maps and run. Source column and row are the
  // destination's plus offX and offY; transfer has already cut the rectangle to the source, so
  // every index falls inside it.
  if (b.code != 0xCC || b.src.convert != Convert::None || b.mask != nullptr) return false;
  RegionData part = b.dst->visiblePart(b.left, b.top, b.left + b.width, b.top + b.height);
  int n = 0;
  const pixman_box32_t* boxes = part.boxes(n);
  Surface& d = *b.dst->surface;
  for (int i = 0; i < n; ++i)
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y)
      std::memmove(d.row(y) + boxes[i].x1, b.src.row(y + offY) + boxes[i].x1 + offX,
                   static_cast<size_t>(boxes[i].x2 - boxes[i].x1) * 4);
  return true;
}

// Source positions for destination pixels [from, to) of `count`.
std::vector<int> axisMap(int count, int srcStart, int srcCount, bool mirror, int limit, int from, int to) {
  // Position i is measured within the whole destination extent `count`. Example: count 4, srcStart
  // 10, srcCount 2 maps i = 0..3 to 10, 10, 11, 11, and mirrored to 11, 11, 10, 10. Positions
  // outside [0, limit) of the source surface become -1. The product is taken in long long so that
  // large extents do not overflow int.
  std::vector<int> map;
  map.reserve(static_cast<size_t>(to - from));
  for (int i = from; i < to; ++i) {
    // A mirrored axis counts i from the far end.
    long long j = mirror ? count - 1 - i : i;
    // Each destination pixel takes the source pixel its left edge falls in.
    long long s = srcStart + j * srcCount / count;
    map.push_back((s >= 0 && s < limit) ? static_cast<int>(s) : -1);
  }
  return map;
}

// Shared body of the three blits. It returns FALSE for a missing destination DC, for a source that
// is needed but missing or has no surface, and for an unusable mask. A destination without a
// surface, an empty extent or a rectangle that shows nothing returns TRUE without drawing.
BOOL transfer(HDC hdst, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY, int srcWidth,
              int srcHeight, DWORD rop, bool stretch, HBITMAP maskBitmap, int maskX, int maskY, DWORD rop4) {
  Dc* dst = dcOf(hdst);
  if (dst == nullptr) return FALSE;
  std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  std::uint8_t backCode = static_cast<std::uint8_t>((rop4 >> 24) & 0xFF);
  // The source DC is looked up only if either code reads the source; otherwise hsrc is ignored.
  bool needSource = ropUsesSource(code) || (maskBitmap != nullptr && ropUsesSource(backCode));
  Dc* src = needSource ? dcOf(hsrc) : nullptr;
  if (needSource && (src == nullptr || !src->surface)) return FALSE;
  if (!dst->surface) return TRUE;

  Blit b;
  b.dst = dst;
  b.code = code;
  b.backCode = backCode;
  if (ropUsesPattern(code) || (maskBitmap != nullptr && ropUsesPattern(backCode)))
    b.paint = paintOf(*dst, dst->state.brush);
  width = clampCoord(width), height = clampCoord(height);
  srcWidth = clampCoord(srcWidth), srcHeight = clampCoord(srcHeight);
  bool mirrorX = false, mirrorY = false;
  POINT d0 = dst->toDevice(POINT{x, y});
  // Negative extents are normalised: the rectangle moves to its other corner and the axis is
  // mirrored. A negative source extent toggles mirroring again, so negative extents on both sides
  // cancel out.
  if (width < 0) {
    d0.x += width;
    width = -width;
    mirrorX = !mirrorX;
  }
  if (height < 0) {
    d0.y += height;
    height = -height;
    mirrorY = !mirrorY;
  }
  if (width == 0 || height == 0) return TRUE;
  // b.left and b.top include the DC's origin; they are the coordinates that visiblePart and the
  // surface rows use.
  b.left = d0.x + dst->origin.x;
  b.top = d0.y + dst->origin.y;
  b.width = width;
  b.height = height;

  Surface* srcSurface = nullptr;
  std::shared_ptr<Surface> temp;
  POINT s0{0, 0};
  if (src != nullptr) {
    s0 = src->toDevice(POINT{srcX, srcY});
    // BitBlt and MaskBlt copy one to one, so the source extent is the destination's.
    if (!stretch) {
      srcWidth = width;
      srcHeight = height;
    }
    if (srcWidth < 0) {
      s0.x += srcWidth;
      srcWidth = -srcWidth;
      mirrorX = !mirrorX;
    }
    if (srcHeight < 0) {
      s0.y += srcHeight;
      srcHeight = -srcHeight;
      mirrorY = !mirrorY;
    }
    if (srcWidth == 0 || srcHeight == 0) return TRUE;
    s0.x += src->origin.x;
    s0.y += src->origin.y;
    srcSurface = src->surface.get();
    b.src.surface = srcSurface;
    bool monoSrc = srcSurface->mono, monoDst = dst->surface->mono;
    if (monoSrc && !monoDst) {
      b.src.convert = Convert::MonoToColour;
      b.src.fore = pixelOf(dst->state.textColor);
      b.src.back = pixelOf(dst->state.bkColor);
    } else if (!monoSrc && monoDst) {
      b.src.convert = Convert::ColourToMono;
      // The key comes from the source DC's background colour, while fore and back come from the
      // destination DC's text and background colours.
      b.src.key = pixelOf(src->state.bkColor);
    }
  }

  Surface* maskSurface = nullptr;
  if (maskBitmap != nullptr) {
    maskSurface = surfaceOf(maskBitmap);
    // The mask must be monochrome and must cover the whole destination extent starting at (maskX,
    // maskY).
    if (maskSurface == nullptr || !maskSurface->mono || maskX < 0 || maskY < 0 ||
        maskX + width > maskSurface->width || maskY + height > maskSurface->height)
      return FALSE;
    b.mask = maskSurface;
    b.maskX = maskX;
    b.maskY = maskY;
  }

  // A section is read from its bits (Source::row); other surfaces may need
  // bringing up to date first.
  SurfaceUse readSource(
      src != nullptr && srcSurface != dst->surface.get() && !srcSurface->readBitsRow ? srcSurface : nullptr, false);
  // The source and mask uses are read-only. The destination's write use marks it written, so a
  // shadowed destination is pushed back when the outermost use ends. A source that shares the
  // destination's surface is covered by that write use.
  SurfaceUse readMask(maskSurface, false);
  SurfaceUse write(dst->surface.get());
  if (srcSurface != nullptr && srcSurface == dst->surface.get()) {
    // Source and destination share pixels: read from a copy of the source.
    int l = std::max(0, s0.x), t = std::max(0, s0.y);
    int r = std::min(srcSurface->width, s0.x + srcWidth), btm = std::min(srcSurface->height, s0.y + srcHeight);
    if (l >= r || t >= btm) return TRUE;
    temp = makeSurface(r - l, btm - t, srcSurface->mono);
    for (int row = t; row < btm; ++row)
      std::memcpy(temp->row(row - t), srcSurface->row(row) + l, static_cast<size_t>(r - l) * 4);
    // s0 becomes relative to the copy. With s0.x 20 and srcWidth 30 on a 40-wide surface, columns
    // 20..39 are copied and s0.x becomes 0. With s0.x -5 the copy starts at column 0 and s0.x
    // stays -5.
    s0.x -= l;
    s0.y -= t;
    srcSurface = temp.get();
    b.src.surface = srcSurface;
  }

  bool identity = srcSurface != nullptr && !mirrorX && !mirrorY && srcWidth == width && srcHeight == height;
  if (srcSurface == nullptr) {
    run(b);
  } else if (identity) {
    // Only where the source has pixels.
    int offX = s0.x - b.left, offY = s0.y - b.top;
    // offX and offY turn destination coordinates into source coordinates, and the rectangle is cut
    // to where the source exists. With b.left 10 and s0.x -3, offX is -13 and l is 13, so
    // destination columns 10..12 are skipped; the mask offset moves by the same amount.
    int l = std::max(b.left, -offX), t = std::max(b.top, -offY);
    int r = std::min(b.left + b.width, srcSurface->width - offX);
    int btm = std::min(b.top + b.height, srcSurface->height - offY);
    if (l >= r || t >= btm) return TRUE;
    b.maskX += l - b.left;
    b.maskY += t - b.top;
    b.left = l;
    b.top = t;
    b.width = r - l;
    b.height = btm - t;
    // Other operations, conversions and masks get one-to-one maps and go through run.
    if (!copyRows(b, offX, offY)) {
      b.xmap.resize(static_cast<size_t>(b.width));
      b.ymap.resize(static_cast<size_t>(b.height));
      for (int i = 0; i < b.width; ++i) b.xmap[static_cast<size_t>(i)] = l + offX + i;
      for (int i = 0; i < b.height; ++i) b.ymap[static_cast<size_t>(i)] = t + offY + i;
      run(b);
    }
  } else {
    // Maps only for the columns and rows that can show.
    const pixman_box32_t* e = pixman_region32_extents(dst->drawable());
    // Maps are built only over the drawable extents, so a large stretch costs only the columns and
    // rows that can show. axisMap still measures positions against the full destination extent, so
    // the mapping is unchanged.
    int l = std::max(b.left, e->x1), r = std::min(b.left + b.width, e->x2);
    int t = std::max(b.top, e->y1), btm = std::min(b.top + b.height, e->y2);
    if (l >= r || t >= btm) return TRUE;
    b.xmap = axisMap(b.width, s0.x, srcWidth, mirrorX, srcSurface->width, l - b.left, r - b.left);
    b.ymap = axisMap(b.height, s0.y, srcHeight, mirrorY, srcSurface->height, t - b.top, btm - b.top);
    b.left = l;
    b.top = t;
    b.width = r - l;
    b.height = btm - t;
    run(b);
  }
  return TRUE;
}

}  // namespace
}  // namespace qv::os::gdi

using namespace qv::os::gdi;

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  // The source extent equals the destination's, and there is no mask.
  return transfer(dst, x, y, width, height, src, srcX, srcY, width, height, rop, false, nullptr, 0, 0, 0);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  return transfer(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop, true, nullptr, 0, 0, 0);
}

BOOL MaskBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, HBITMAP mask, int maskX,
             int maskY, DWORD rop4) {
  // Without a mask, the low 24 bits act as an ordinary raster operation.
  if (mask == nullptr) return BitBlt(dst, x, y, width, height, src, srcX, srcY, rop4 & 0x00FFFFFFu);
  // Negative extents are refused here, whereas BitBlt mirrors them.
  if (width < 0 || height < 0) return FALSE;
  return transfer(dst, x, y, width, height, src, srcX, srcY, width, height, rop4 & 0x00FFFFFFu, false, mask, maskX,
                  maskY, rop4);
}
