/*
 * Loads test pages into a PageView, paints them offscreen and compares the result with approved
 * PNGs next to the pages. The usual path is pagePath, then show (load plus setBounds), then
 * render, then expectPicture. expectPicture uses differingPixels, and on any failure keepPicture
 * saves this run's picture for inspection.
 */
#include "PageFixture.h"

#include <unistd.h>

#include <filesystem>

#include "platform/os/gdi/Gdi.h"
#include "platform/os/gdi/Png.h"
#include "platform/os/kernel/Paths.h"
#include "platform/os/user/WindowDc.h"

namespace qvtest {

using qv::browser::PageView;
using qv::browser::ViewOptions;

std::string PageTest::pagesDir() { return std::string(QV_SOURCE_DIR) + "/tests/browser/pages/"; }

std::string PageTest::pagePath(const std::string& name) {
  // Names starting with "disc/" come from the examples tree: "disc/index" resolves to
  // QV_SOURCE_DIR/examples/disc/index.html. Other names come from the tests' pages directory.
  if (name.rfind("disc/", 0) == 0) return std::string(QV_SOURCE_DIR) + "/examples/" + name + ".html";
  return pagesDir() + name + ".html";
}

ViewOptions PageTest::runtimeOptions() {
  ViewOptions o;
  // Scroll bars and the 3D border are off by default; tests that need scroll bars set them back
  // on.
  o.scrollBars = false;
  o.border3d = false;
  return o;
}

std::shared_ptr<qv::browser::Document> PageTest::load(const std::string& hostPath) {
  return qv::browser::Document::load(hostPath);
}

std::unique_ptr<PageView> PageTest::show(const std::string& hostPath, const ViewOptions& options, int width,
                                         int height) {
  auto view = std::make_unique<PageView>(load(hostPath), options);
  // Bounds start at the origin, so render takes right and bottom as the picture's width and
  // height.
  view->setBounds(RECT{0, 0, width, height});
  return view;
}

qv::os::gdi::Image PageTest::render(PageView& view) {
  const RECT b = view.bounds();
  const int w = b.right, h = b.bottom;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen DC, because a fresh memory DC holds only a 1x1
  // monochrome bitmap.
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, w, h};
  // Anything the view leaves unpainted shows up as magenta.
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(mem, &all, magenta);
  DeleteObject(magenta);
  view.paint(mem, all);
  // The bitmap is deselected before its pixels are read and before it is deleted.
  SelectObject(mem, old);
  qv::os::gdi::Image out;
  qv::os::gdi::imageFromBitmap(bmp, out);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  // Alpha is forced opaque so saved PNGs show full colour.
  for (auto& p : out.pixels) p |= 0xFF000000u;
  out.hasAlpha = false;
  return out;
}

long PageTest::differingPixels(const qv::os::gdi::Image& a, const qv::os::gdi::Image& b, POINT* first) {
  long differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if ((a.at(x, y) & 0xFFFFFFu) != (b.at(x, y) & 0xFFFFFFu)) {
        // Only the first differing pixel is recorded, and only when first is not null.
        if (differing++ == 0 && first) *first = POINT{x, y};
      }
  return differing;
}

std::string PageTest::keepPicture(const qv::os::gdi::Image& picture, const std::string& name) {
  char self[4096] = {0};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // Pictures go to pages-actual two directories above the executable, or under the temp directory
  // if readlink fails.
  std::filesystem::path out = n > 0 ? std::filesystem::path(std::string(self, static_cast<size_t>(n))).parent_path().parent_path()
                                    : std::filesystem::temp_directory_path();
  out /= "pages-actual";
  std::filesystem::create_directories(out);
  const std::string actual = (out / (name + ".png")).string();
  qv::os::gdi::writeHostFile(actual, qv::os::gdi::encodePng(picture));
  return actual;
}

void PageTest::expectPicture(const qv::os::gdi::Image& picture, const std::string& name) {
  qv::os::gdi::Image golden;
  std::string why;
  const bool have = qv::os::gdi::loadImageFile(pagesDir() + name + ".png", golden, &why);
  long differing = 0;
  POINT first{-1, -1};
  // A missing or differently sized approved picture skips the comparison and falls through to a
  // failure.
  if (have && golden.width == picture.width && golden.height == picture.height) {
    differing = differingPixels(golden, picture, &first);
    if (differing == 0) return;
  }
  const std::string actual = keepPicture(picture, name);
  if (!have)
    ADD_FAILURE() << "no approved picture " << name << ".png (" << why << "); this run's picture: " << actual;
  else if (golden.width != picture.width || golden.height != picture.height)
    ADD_FAILURE() << name << ": the approved picture is " << golden.width << " x " << golden.height << ", this one "
                  << picture.width << " x " << picture.height << "; this run's picture: " << actual;
  else
    ADD_FAILURE() << name << ": " << differing << " pixels differ from the approved picture, the first at (" << first.x
                  << ", " << first.y << "); this run's picture: " << actual;
}

}  // namespace qvtest
