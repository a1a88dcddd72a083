// An inline table sits on its line at its first row's baseline: the text
// of its first row ends on the pixel row where the text beside it ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PageFixture.h"

namespace qvtest {
namespace {

// The lowest pixel row that holds colour `c`, or -1.
int lowestRowOf(const qv::os::gdi::Image& p, uint32_t c) {
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x)
      if ((p.at(x, y) & 0xFFFFFFu) == c) return y;
  return -1;
}

TEST_F(PageTest, AnInlineTableSitsOnItsFirstRowsBaseline) {
  const struct {
    const char* name;
    const char* rows;
  } cases[] = {
      {"one row", "<tr><td style='padding: 6px'>xx</td></tr>"},
      {"rows after it", "<tr><td style='padding: 6px'>xx</td></tr><tr><td style='height: 80px; color: black'>x</td></tr>"},
      {"a border and spacing", "<tr><td style='border: 5px solid black; padding: 3px'>xx</td><td style='color: black'>x</td></tr>"},
  };
  for (const auto& c : cases) {
    writeFile("site/inline-table.html",
              "<html><body style='margin: 0; font: 16px serif'><div style='color: #ff0000'>xxx "
              "<table style='display: inline-table; color: #0000ff; border-spacing: 4px'>" +
                  std::string(c.rows) + "</table> xxx</div></body></html>");
    auto view = show(hostPath("site/inline-table.html"));
    const auto picture = render(*view);
    const int beside = lowestRowOf(picture, 0xFF0000u);
    EXPECT_GT(beside, 0) << c.name;
    EXPECT_EQ(lowestRowOf(picture, 0x0000FFu), beside) << c.name;
  }
}

}  // namespace
}  // namespace qvtest
