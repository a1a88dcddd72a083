/*
 * Loads and caches a control's pictures and style sheets by address, and draws pictures into a
 * device context. image() fetches bytes through loadPage, decodes them and charges their pixels
 * against one budget shared by the control. An opaque picture becomes a GDI bitmap and its pixel
 * copy is dropped. Each address is fetched once, and a failure is cached as a null entry.
 * drawPicture() blits bitmaps directly and blends transparent pictures over the target a band at a
 * time.
 */
#include "platform/browser/PageResources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/browser/HtmlLoader.h"
#include "platform/os/gdi/Gdi.h"

namespace qv::browser {

namespace {

constexpr long kResourceTimeoutMs = 15000;
// The pixels of one band of a transparent picture drawn (16 KB).
constexpr int kBlendBandPixels = 4096;

// The charset a style sheet names in its first rule: @charset "name";
std::string cssCharset(const std::string& bytes) {
  static const char kRule[] = "@charset \"";
  // The rule counts only at byte 0, so leading blanks or a BOM mean no name is found here.
  if (bytes.compare(0, sizeof kRule - 1, kRule) != 0) return "";
  const size_t end = bytes.find('"', sizeof kRule - 1);
  // The closing quote must lie by byte 64, so names over 54 characters are refused. For `@charset
  // "utf-8";` the quote is at 15 and substr(10, 5) gives "utf-8".
  if (end == std::string::npos || end > 64) return "";
  return bytes.substr(sizeof kRule - 1, end - (sizeof kRule - 1));
}

}  // namespace

PageResources::PageResources(bool loadImages, bool offline) : loadImages_(loadImages), offline_(offline) {
  measure_ = CreateCompatibleDC(nullptr);
  measureBitmap_ = CreateCompatibleBitmap(measure_, 1, 1);
  // The 1x1 bitmap gives the measuring DC a surface; the bitmap it replaced is kept so it can be
  // selected back before the DC is deleted.
  if (measure_ && measureBitmap_) oldBitmap_ = SelectObject(measure_, measureBitmap_);
}

PageResources::~PageResources() {
  for (auto& [url, img] : images_)
    if (img && img->bitmap) DeleteObject(img->bitmap);
  if (measure_) {
    // The original bitmap is put back first so that measureBitmap_ is no longer selected when it
    // is deleted after the DC.
    if (oldBitmap_) SelectObject(measure_, oldBitmap_);
    DeleteDC(measure_);
  }
  if (measureBitmap_) DeleteObject(measureBitmap_);
}

const PageImage* PageResources::image(const std::string& url) {
  if (!loadImages_ || url.empty()) return nullptr;
  auto it = images_.find(url);
  if (it != images_.end()) return it->second.get();
  std::unique_ptr<PageImage> img;
  LoadRequest request{url, {}, {}, kResourceTimeoutMs, true, offline_};
  LoadedPage bytes = loadPage(request);
  if (!bytes.errorPage && !bytes.html.empty()) {
    auto decoded = std::make_unique<PageImage>();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.html.data());
    if (qv::os::gdi::decodeImage(data, bytes.html.size(), decoded->image) && decoded->image.width > 0 &&
        decoded->image.height > 0) {
      const long long px = static_cast<long long>(decoded->image.width) * decoded->image.height;
      // A picture's pixels stay charged even after its pixel copy is dropped. The budget is
      // 50,331,648 pixels, so four 4000x3000 pictures (12,000,000 each) fit and a fifth is
      // missing.
      if (pixels_ + px <= kPixelBudget) {
        pixels_ += px;
        // Pictures with alpha keep only their pixels for blending. If bitmap creation fails, the
        // pixels are kept too and drawPicture blends them.
        if (!decoded->image.hasAlpha) decoded->bitmap = qv::os::gdi::createBitmapFromImage(decoded->image);
        // An opaque picture is drawn from its bitmap alone: its pixels are
        // not kept twice.
        if (decoded->bitmap) std::vector<std::uint32_t>().swap(decoded->image.pixels);
        img = std::move(decoded);
      }
    }
  }
  const PageImage* out = img.get();
  // A null entry is stored as well, so a missing picture is not fetched again. The returned
  // pointer stays valid because the map owns the object through unique_ptr.
  images_.emplace(url, std::move(img));
  return out;
}

std::optional<std::string> PageResources::styleSheet(const std::string& url, const std::string& pageCharset) {
  auto it = sheets_.find(url);
  // A cached nullopt is returned too, so a failed sheet is not fetched again.
  if (it != sheets_.end()) return it->second;
  std::optional<std::string> text;
  LoadedPage bytes = loadPage(LoadRequest{url, {}, {}, kResourceTimeoutMs, true, offline_});
  if (!bytes.errorPage) {
    std::string charset = cssCharset(bytes.html);
    if (charset.empty()) charset = charsetOfContentType(bytes.contentType);
    if (charset.empty()) charset = pageCharset;
    text = decodePage(bytes.html, charset);
  }
  sheets_.emplace(url, text);
  return text;
}

void drawPicture(HDC dc, const PageImage& picture, const RECT& dest, const RECT& clip) {
  const qv::os::gdi::Image& img = picture.image;
  const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  if (dw <= 0 || dh <= 0 || img.width <= 0 || img.height <= 0) return;
  RECT area{};
  if (!IntersectRect(&area, &dest, &clip)) return;
  if (picture.bitmap) {
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, picture.bitmap);
    SaveDC(dc);
    // SaveDC/RestoreDC undo this clip, so the caller's clip region is left unchanged.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    if (dw == img.width && dh == img.height) {
      BitBlt(dc, dest.left, dest.top, dw, dh, src, 0, 0, SRCCOPY);
    } else {
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchBlt(dc, dest.left, dest.top, dw, dh, src, 0, 0, img.width, img.height, SRCCOPY);
    }
    RestoreDC(dc, -1);
    SelectObject(src, old);
    DeleteDC(src);
    return;
  }
  // Transparency: what is under the picture is read, blended with the
  // picture's pixels (the nearest one for a scaled picture) and put back,
  // a band of rows at a time, so that a picture costs a band's copy while it
  // is drawn, not a copy of all it covers.
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  // For an area 1000 wide, a band is 4 rows; wider than 4096 gives 0, clamped to 1; never more
  // rows than the area has.
  const int bandRows = std::clamp(kBlendBandPixels / aw, 1, ah);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = aw;
  // A negative height makes the section top-down, so row y of px is row y of the band.
  bmi.bmiHeader.biHeight = -bandRows;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section || !bits) {
    if (section) DeleteObject(section);
    return;
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, section);
  auto* px = static_cast<std::uint32_t*>(bits);
  for (int band = 0; band < ah; band += bandRows) {
    const int rows = std::min(bandRows, ah - band);
    BitBlt(mem, 0, 0, aw, rows, dc, area.left, area.top + band, SRCCOPY);
    // Pending GDI work must finish before the CPU reads the section's bits.
    GdiFlush();
    for (int y = 0; y < rows; ++y) {
      // Nearest source row: with dh 200 and a picture 100 high, dest row 51 maps to source row 25.
      const int sy = static_cast<int>(static_cast<long long>(area.top + band - dest.top + y) * img.height / dh);
      for (int x = 0; x < aw; ++x) {
        const int sx = static_cast<int>(static_cast<long long>(area.left - dest.left + x) * img.width / dw);
        const std::uint32_t s = img.at(std::clamp(sx, 0, img.width - 1), std::clamp(sy, 0, img.height - 1));
        const std::uint32_t a = s >> 24;
        if (a == 0) continue;
        std::uint32_t& d = px[static_cast<size_t>(y) * aw + x];
        if (a == 255) {
          d = s & 0x00FFFFFFu;
          continue;
        }
        auto mix = [&](int shift) {
          const std::uint32_t sc = (s >> shift) & 0xFF, dc2 = (d >> shift) & 0xFF;
          // Rounded blend per channel: source 200 over 100 at alpha 128 gives (25600 + 12700 +
          // 127) / 255 = 150.
          return ((sc * a + dc2 * (255 - a) + 127) / 255) << shift;
        };
        d = mix(16) | mix(8) | mix(0);
      }
    }
    BitBlt(dc, area.left, area.top + band, aw, rows, mem, 0, 0, SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(section);
}

}  // namespace qv::browser
