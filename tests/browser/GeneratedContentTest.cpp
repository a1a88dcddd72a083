// Counter values in each list style, both sides of where a style stops
// having its own digits.
#include <gtest/gtest.h>

#include "platform/browser/GeneratedContent.h"

namespace qvtest {
namespace {

// Each case checks counterText for one value and style, including the values where a style gives
// up its own digits.
TEST(CounterTextTest, ValuesInEachStyle) {
  struct Case {
    long value;
    const char* style;
    const char* text;
  };
  // Roman stops at 0 and at 4000, alpha at 0, falling back to decimal; alpha has no zero digit, so
  // 27 is AA, 702 = 26 x 26 + 26 is zz and 703 is aaa; an unknown style is decimal.
  const Case cases[] = {
      {7, "decimal", "7"},           {-3, "decimal", "-3"},           {7, "unknown-style", "7"},
      {7, "decimal-leading-zero", "07"}, {10, "decimal-leading-zero", "10"}, {-1, "decimal-leading-zero", "-1"},
      {1994, "upper-roman", "MCMXCIV"}, {4, "lower-roman", "iv"},     {0, "lower-roman", "0"},
      {4000, "upper-roman", "4000"},  {1, "lower-alpha", "a"},         {26, "lower-latin", "z"},
      {27, "upper-alpha", "AA"},      {702, "lower-alpha", "zz"},      {703, "lower-alpha", "aaa"},
      {0, "upper-alpha", "0"},        {18, "lower-greek", "\xCF\x83"}, {5, "none", ""},
      {5, "disc", "\xE2\x80\xA2"},
  };
  // The value and style are streamed so that a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(qv::browser::counterText(c.value, c.style), c.text) << c.value << " " << c.style;
}

}  // namespace
}  // namespace qvtest
