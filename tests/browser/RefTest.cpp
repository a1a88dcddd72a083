// Reference pages: each page of reftests/ and its "-ref" page, which gets
// the same picture by plainer means, must come out pixel for pixel the same
// in the page view.
#include <gtest/gtest.h>

#include "PageFixture.h"

namespace qvtest {
namespace {

class RefTest : public PageTest, public ::testing::WithParamInterface<const char*> {
 protected:
  qv::os::gdi::Image picture(const std::string& name) {
    auto view = show(std::string(QV_SOURCE_DIR) + "/tests/browser/reftests/" + name + ".html");
    return render(*view);
  }
};

TEST_P(RefTest, RendersAsItsReference) {
  const std::string name = GetParam();
  const qv::os::gdi::Image test = picture(name), ref = picture(name + "-ref");
  ASSERT_EQ(test.width, ref.width);
  ASSERT_EQ(test.height, ref.height);
  POINT first{};
  const long differing = differingPixels(test, ref, &first);
  if (differing == 0) return;
  ADD_FAILURE() << name << ": " << differing << " pixels differ from the reference, the first at (" << first.x
                << ", " << first.y << "); pictures: " << keepPicture(test, "ref-" + name) << " and "
                << keepPicture(ref, "ref-" + name + "-ref");
}

// A fixed box stays where the viewport puts it as the page scrolls, the
// viewport inside the view's 2-pixel sunken edge.
TEST_F(PageTest, AFixedBoxStaysInTheViewportAsThePageScrolls) {
  writeFile("site/fixed.html",
            "<html><body style='margin: 0'><div style='height: 3000px'></div>"
            "<div style='position: fixed; left: 50px; top: 40px; width: 20px; height: 20px; background: navy'></div>"
            "</body></html>");
  auto options = runtimeOptions();
  options.border3d = true;
  auto view = show(hostPath("site/fixed.html"), options);
  for (int y : {0, 300, 2000}) {
    view->scrollTo(y);
    const auto picture = render(*view);
    EXPECT_EQ(picture.at(52, 42) & 0xFFFFFFu, 0x000080u) << y;
    EXPECT_EQ(picture.at(71, 61) & 0xFFFFFFu, 0x000080u) << y;
    EXPECT_EQ(picture.at(72, 62) & 0xFFFFFFu, 0xFFFFFFu) << y;
    EXPECT_EQ(picture.at(51, 41) & 0xFFFFFFu, 0xFFFFFFu) << y;
  }
}

// Lines far down a page are ordered where the view shows them, as the
// plain lines of the same page in visual order.
TEST_F(PageTest, LinesInBothDirectionsAreOrderedWhereverThePageIsScrolled) {
  const std::string spacer = "<html><body style='margin: 0; font: 20px monospace'><div style='height: 2000px'></div>";
  writeFile("site/order.html", spacer +
                                   "<div>ab <bdo dir='rtl'>cd (e)</bdo></div><div dir='rtl'>fg &#x5D0;</div>"
                                   "<div>&#x5D0; + &#x5D1; hi</div></body></html>");
  writeFile("site/order-ref.html", spacer +
                                       "<div>ab (e) dc</div><div style='text-align: right'>? fg</div>"
                                       "<div>? + ? hi</div></body></html>");
  auto test = show(hostPath("site/order.html")), ref = show(hostPath("site/order-ref.html"));
  for (int y : {1900, 1990}) {
    test->scrollTo(y);
    ref->scrollTo(y);
    const auto a = render(*test), b = render(*ref);
    EXPECT_EQ(differingPixels(a, b), 0) << y << " " << keepPicture(a, "order-" + std::to_string(y)) << " "
                                        << keepPicture(b, "order-ref-" + std::to_string(y));
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, RefTest, ::testing::Values("beside-floats", "bidi", "block-in-inline", "clip", "collapsed-border-conflicts", "collapsed-borders", "counters", "current-color", "first-letter-line", "fixed", "fixed-cell-background", "float-after-text", "font-fallback", "generated-boxes", "inherited-lengths", "inside-markers", "margin-chain", "positioned", "root-positioned", "root-sized", "row-groups", "selectors", "sheet-errors", "stacking", "table-baselines", "table-body-overflow", "table-caption-overflow", "table-captions", "table-fixed", "table-groups", "table-overflow", "table-parts", "table-sizes",
                                                           "transparent-border"), [](const auto& info) {
  std::string n = info.param;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
});

}  // namespace
}  // namespace qvtest
