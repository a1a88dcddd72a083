// Our FillRect, BitBlt, StretchBlt (2x and 0.5x), AlphaBlend with per-pixel
// alpha and GradientFill against pixman's fill, copy, nearest scaled blit,
// OVER composite and linear gradient, each on a 1024 x 768 32-bit surface.
// After the runs it prints our time over pixman's for each pair; the aim is
// to stay within 1.5. Then a loaded 8-bit picture of n x n pixels (a DIB
// section, as a bitmap file loads) drawn as it is, drawn stretched to twice
// its size, and drawn on.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/modules/Msimg32.h"
#include "platform/os/gdi/Gdi.h"

namespace {

// Times the library's GDI drawing calls against pixman's closest operations on surfaces of the
// same size, then times drawing with an 8-bit DIB section at three sizes. Each _Ours benchmark
// draws through an OurSurface, a memory DC with a bitmap selected into it; each _Pixman benchmark
// draws into a PixmanSurface, a pixman image over its own pixel vector. Setup stays outside the
// timed loop, and ClobberMemory after each call keeps the writes from being optimised away. main
// pairs the two benchmarks of each operation by name and passes each pair, with 1.5, to
// qvbench::runWithRatios.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Premultiplied pixels with every alpha, as icons and shadows have them.
std::vector<std::uint32_t> translucentPixels(int width, int height) {
  // The size_t cast comes before the multiply, so large sizes cannot overflow int.
  std::vector<std::uint32_t> px(static_cast<size_t>(width) * height);
  std::uint32_t seed = 1;
  for (std::uint32_t& p : px) {
    // A linear congruential step from a fixed seed, so every run and both libraries get the same
    // pixels.
    seed = seed * 1664525u + 1013904223u;
    // Alpha is the top byte of the state and c the byte below it, so each ranges over 0..255.
    std::uint32_t a = seed >> 24, c = (seed >> 8) & 0xFF;
    std::uint32_t v = c * a / 255;
    // Each channel is scaled by a/255, so no channel exceeds alpha, as premultiplied pixels
    // require; a=128 and c=255 give 0x80808000.
    p = (a << 24) | (v << 16) | (v << 8) | (255 - c) * a / 255;
  }
  return px;
}

// Owns the bitmap it is given. The destructor selects the old object back first, so the bitmap is
// no longer selected when it is deleted, and the DC is deleted last.
struct OurSurface {
  explicit OurSurface(int width = kWidth, int height = kHeight, const std::uint32_t* pixels = nullptr)
      : OurSurface(CreateBitmap(width, height, 1, 32, pixels)) {}
  explicit OurSurface(HBITMAP bitmap) : bmp(bitmap) { old = SelectObject(dc, bmp); }
  // This default initialiser runs before either constructor body, so the DC exists when
  // SelectObject uses it.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp;
  HGDIOBJ old;
  ~OurSurface() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

// pixman draws straight into bits, so the vector must outlive the image; the destructor body
// unrefs the image before the members are destroyed.
struct PixmanSurface {
  explicit PixmanSurface(int width = kWidth, int height = kHeight, const std::uint32_t* pixels = nullptr,
                         pixman_format_code_t format = PIXMAN_x8r8g8b8)
      : bits(static_cast<size_t>(width) * height) {
    if (pixels) std::copy(pixels, pixels + bits.size(), bits.begin());
    image = pixman_image_create_bits(format, width, height, bits.data(), width * 4);
  }
  ~PixmanSurface() { pixman_image_unref(image); }
  std::vector<std::uint32_t> bits;
  pixman_image_t* image;
};

void FillRect_Ours(benchmark::State& state) {
  OurSurface s;
  HBRUSH brush = CreateSolidBrush(RGB(12, 34, 56));
  RECT r{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    FillRect(s.dc, &r, brush);
    benchmark::ClobberMemory();
  }
  DeleteObject(brush);
}

void FillRect_Pixman(benchmark::State& state) {
  PixmanSurface s;
  // pixman colours have 16 bits per channel; multiplying by 257 repeats the byte, so 56 becomes
  // 0x3838.
  pixman_color_t colour{56 * 257, 34 * 257, 12 * 257, 0xFFFF};
  pixman_box32_t box{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    pixman_image_fill_boxes(PIXMAN_OP_SRC, s.image, &colour, 1, &box);
    benchmark::ClobberMemory();
  }
}

void BitBlt_Ours(benchmark::State& state) {
  OurSurface src, dst;
  for (auto _ : state) {
    BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}

void BitBlt_Pixman(benchmark::State& state) {
  PixmanSurface src, dst;
  for (auto _ : state) {
    // SRC with no mask is a plain copy.
    pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}

// The destination at the full size from a source `scale` times its size.
void stretchOurs(benchmark::State& state, double scale) {
  // scale is the source's size over the destination's: 0.5 gives a 512 x 384 source drawn at twice
  // its size, and 2 gives 2048 x 1536 drawn at half.
  const int w = static_cast<int>(kWidth * scale), h = static_cast<int>(kHeight * scale);
  std::vector<std::uint32_t> px = translucentPixels(w, h);
  OurSurface src(w, h, px.data()), dst;
  for (auto _ : state) {
    StretchBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, w, h, SRCCOPY);
    benchmark::ClobberMemory();
  }
}

void stretchPixman(benchmark::State& state, double scale) {
  const int w = static_cast<int>(kWidth * scale), h = static_cast<int>(kHeight * scale);
  std::vector<std::uint32_t> px = translucentPixels(w, h);
  PixmanSurface src(w, h, px.data()), dst;
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(1 / scale), pixman_double_to_fixed(1 / scale));
  pixman_image_set_transform(src.image, &t);
  // The nearest filter takes one source pixel for each destination pixel, with no blending.
  pixman_image_set_filter(src.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}

// "2x" passes 0.5 because the source is half the destination's size.
void StretchBlt2x_Ours(benchmark::State& state) { stretchOurs(state, 0.5); }
void StretchBlt2x_Pixman(benchmark::State& state) { stretchPixman(state, 0.5); }
void StretchBltHalf_Ours(benchmark::State& state) { stretchOurs(state, 2); }
void StretchBltHalf_Pixman(benchmark::State& state) { stretchPixman(state, 2); }

void AlphaBlend_Ours(benchmark::State& state) {
  std::vector<std::uint32_t> px = translucentPixels(kWidth, kHeight);
  OurSurface src(kWidth, kHeight, px.data()), dst;
  // A constant alpha of 255 adds no fading; AC_SRC_ALPHA blends with each pixel's own alpha, which
  // needs the premultiplied pixels that translucentPixels makes.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : state) {
    AlphaBlend(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, kWidth, kHeight, blend);
    benchmark::ClobberMemory();
  }
}

void AlphaBlend_Pixman(benchmark::State& state) {
  std::vector<std::uint32_t> px = translucentPixels(kWidth, kHeight);
  // Both images carry alpha so that OVER reads the source's; the destination starts zeroed.
  PixmanSurface src(kWidth, kHeight, px.data(), PIXMAN_a8r8g8b8), dst(kWidth, kHeight, nullptr, PIXMAN_a8r8g8b8);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}

void GradientFill_Ours(benchmark::State& state) {
  OurSurface dst;
  // Each channel is 16 bits with the colour in its high byte, and the rectangle spans the whole
  // surface horizontally.
  TRIVERTEX v[2] = {{0, 0, 0x1200, 0x3400, 0x5600, 0xFF00}, {kWidth, kHeight, 0xFE00, 0xDC00, 0xBA00, 0xFF00}};
  GRADIENT_RECT r{0, 1};
  for (auto _ : state) {
    GradientFill(dst.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
    benchmark::ClobberMemory();
  }
}

void GradientFill_Pixman(benchmark::State& state) {
  PixmanSurface dst;
  // The gradient runs along x from 0 to kWidth, with stops at 0 and 1 in fixed point and the same
  // colours as the GDI vertices.
  pixman_point_fixed_t from{0, 0}, to{pixman_int_to_fixed(kWidth), 0};
  pixman_gradient_stop_t stops[2] = {{0, {0x1200, 0x3400, 0x5600, 0xFF00}},
                                     {pixman_int_to_fixed(1), {0xFE00, 0xDC00, 0xBA00, 0xFF00}}};
  pixman_image_t* gradient = pixman_image_create_linear_gradient(&from, &to, stops, 2);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, gradient, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(gradient);
}

// An 8-bit section of n x n pixels over a ramp of colours, every index used.
HBITMAP picture8Bit(int n) {
  // The palette follows the header directly, laid out as a BITMAPINFO with 256 colours.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header = {sizeof(BITMAPINFOHEADER), n, n, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  // RGBQUAD holds blue, green, red: index i gives blue i, green i, red 255 - i.
  for (int i = 0; i < 256; ++i) info.colours[i] = {BYTE(i), BYTE(i), BYTE(255 - i), 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* b = static_cast<std::uint8_t*>(bits);
  // Writes n*n bytes; 8-bit rows pad to 4 bytes, so this fills the section only when n is a
  // multiple of 4, as 32, 256 and 1024 are. Since 7 is odd, i*7 mod 256 visits every index once in
  // each run of 256 pixels.
  for (size_t i = 0; i < static_cast<size_t>(n) * static_cast<size_t>(n); ++i) b[i] = static_cast<std::uint8_t>(i * 7);
  return bmp;
}

void Picture8Bit_Draw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The surface takes ownership of the section and deletes it.
  OurSurface src(picture8Bit(n));
  // The destination is 32-bit, so each drawn pixel is looked up in the palette.
  OurSurface dst(n, n);
  for (auto _ : state) {
    BitBlt(dst.dc, 0, 0, n, n, src.dc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}

void Picture8Bit_Stretch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  OurSurface src(picture8Bit(n));
  OurSurface dst(2 * n, 2 * n);
  for (auto _ : state) {
    StretchBlt(dst.dc, 0, 0, 2 * n, 2 * n, src.dc, 0, 0, n, n, SRCCOPY);
    benchmark::ClobberMemory();
  }
}

void Picture8Bit_DrawOn(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  OurSurface pic(picture8Bit(n));
  HBRUSH brush = CreateSolidBrush(RGB(128, 128, 127));
  // A centred square half the picture's side: n = 32 gives 8..24.
  RECT r{n / 4, n / 4, 3 * n / 4, 3 * n / 4};
  for (auto _ : state) {
    FillRect(pic.dc, &r, brush);
    benchmark::ClobberMemory();
  }
  DeleteObject(brush);
}

BENCHMARK(FillRect_Ours);
BENCHMARK(FillRect_Pixman);
BENCHMARK(BitBlt_Ours);
BENCHMARK(BitBlt_Pixman);
BENCHMARK(StretchBlt2x_Ours);
BENCHMARK(StretchBlt2x_Pixman);
BENCHMARK(StretchBltHalf_Ours);
BENCHMARK(StretchBltHalf_Pixman);
BENCHMARK(AlphaBlend_Ours);
BENCHMARK(AlphaBlend_Pixman);
BENCHMARK(GradientFill_Ours);
BENCHMARK(GradientFill_Pixman);
// Each Arg reaches the benchmark as state.range(0).
BENCHMARK(Picture8Bit_Draw)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(Picture8Bit_Stretch)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(Picture8Bit_DrawOn)->Arg(32)->Arg(256)->Arg(1024);

}  // namespace

int main(int argc, char** argv) {
  std::vector<qvbench::Pair> pairs;
  // The names built here must match the registered benchmark names; the Picture8Bit benchmarks
  // have no pixman counterpart and are left out.
  for (const char* op : {"FillRect", "BitBlt", "StretchBlt2x", "StretchBltHalf", "AlphaBlend", "GradientFill"})
    pairs.push_back({op, std::string(op) + "_Ours", std::string(op) + "_Pixman", 1.5});
  return qvbench::runWithRatios(argc, argv, std::move(pairs));
}
