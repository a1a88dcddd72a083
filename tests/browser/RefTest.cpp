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

INSTANTIATE_TEST_SUITE_P(Pages, RefTest, ::testing::Values("clip", "counters", "font-fallback", "root-positioned", "root-sized", "sheet-errors",
                                                           "transparent-border"), [](const auto& info) {
  std::string n = info.param;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
});

}  // namespace
}  // namespace qvtest
