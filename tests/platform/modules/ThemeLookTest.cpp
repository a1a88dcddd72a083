// The visual style's look as data: the glyphs are there (arrows, tick, dot,
// the thumb's gripper, the task pane's chevrons), the states the platform
// tells apart look different, checked differs from unchecked by its glyph,
// the three colour schemes draw what the library reports, and the sizes and
// colours callers read are the ones drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../os/gdi/GdiCanvas.h"
#include "DesktopTest.h"
#include "platform/desktop/Profile.h"
#include "platform/modules/UxTheme.h"
#include "platform/os/gdi/Image.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/Paint.h"
#include "platform/os/user/Screen.h"
#include "platform/os/user/SysColors.h"
#include "platform/os/user/Window.h"

using gditest::Canvas;
using qv::desktop::ModuleProfile;
using qv::desktop::profile;

namespace {

constexpr COLORREF kBack = RGB(1, 2, 3);

class ThemeLook : public qvtest::DesktopTest {
 protected:
  void SetUp() override {
    qvtest::DesktopTest::SetUp();
    scheme("NormalColor");
  }
  void TearDown() override {
    for (HTHEME t : opened) CloseThemeData(t);
    qvtest::DesktopTest::TearDown();
  }
  void scheme(const std::string& colorName) {
    qv::modules::ThemeProfile theme;
    theme.colorName = colorName;
    qv::modules::setThemeProfile(theme);
  }
  HTHEME open(const char16_t* cls) {
    HTHEME t = OpenThemeData(nullptr, cls);
    EXPECT_NE(t, nullptr);
    opened.push_back(t);
    return t;
  }
  // The part drawn alone in a w x h canvas, as its pixels.
  std::vector<COLORREF> draw(const char16_t* cls, int part, int state, int w, int h, int overPart = 0) {
    HTHEME t = open(cls);
    Canvas c(w, h, kBack);
    const RECT r{0, 0, w, h};
    EXPECT_EQ(DrawThemeBackground(t, c.dc(), part, state, &r, nullptr), S_OK);
    if (overPart) {
      EXPECT_EQ(DrawThemeBackground(t, c.dc(), overPart, state, &r, nullptr), S_OK);
    }
    std::vector<COLORREF> px;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px.push_back(c.at(x, y));
    return px;
  }
  COLORREF color(const char16_t* cls, int part, int state, int prop) {
    COLORREF c = 0;
    EXPECT_EQ(GetThemeColor(open(cls), part, state, prop, &c), S_OK);
    return c;
  }
  std::vector<HTHEME> opened;
};

int differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Pixels of one colour in each row (or column) of a w x h picture.
std::vector<int> profileOf(const std::vector<COLORREF>& px, int w, int h, COLORREF c, bool rows) {
  std::vector<int> counts(static_cast<size_t>(rows ? h : w), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[static_cast<size_t>(y * w + x)] == c) ++counts[static_cast<size_t>(rows ? y : x)];
  return counts;
}

// The first and last non-empty entries of a profile.
std::pair<int, int> ends(const std::vector<int>& counts) {
  int first = -1, last = -1;
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i]) {
      if (first < 0) first = counts[i];
      last = counts[i];
    }
  return {first, last};
}

// --- glyphs ---------------------------------------------------------------------

struct ArrowCase {
  const char16_t* cls;
  int part;
  int state;
  int w, h;
  char points;  // 'u', 'd', 'l', 'r'
};

TEST_F(ThemeLook, ArrowsPointWhereTheirStateSays) {
  const ArrowCase cases[] = {
      {u"Scrollbar", 1, 1, 17, 17, 'u'},  {u"Scrollbar", 1, 6, 17, 17, 'd'}, {u"Scrollbar", 1, 11, 17, 17, 'l'},
      {u"Scrollbar", 1, 13, 17, 17, 'r'}, {u"Spin", 1, 1, 15, 12, 'u'},      {u"Spin", 2, 1, 15, 12, 'd'},
      {u"Combobox", 1, 2, 17, 19, 'd'},   {u"Combobox", 1, 4, 17, 19, 'd'},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.part) + "/" + std::to_string(c.state) + " " + c.points);
    const COLORREF glyph = color(c.cls, c.part, c.state, TMT_TEXTCOLOR);
    const auto px = draw(c.cls, c.part, c.state, c.w, c.h);
    const bool across = c.points == 'u' || c.points == 'd';
    const auto [first, last] = ends(profileOf(px, c.w, c.h, glyph, across));
    // A chevron: narrow at its point, seven pixels across at its open end.
    ASSERT_GT(first, 0);
    if (c.points == 'u' || c.points == 'l') {
      EXPECT_LT(first, last);
    } else {
      EXPECT_GT(first, last);
    }
  }
}

TEST_F(ThemeLook, CheckedDiffersFromUncheckedByTheGlyphAlone) {
  struct GlyphCase {
    int part;
    int unchecked, checked;
    int x, y;  // a pixel of the tick or the dot
  } cases[] = {
      {3, 1, 5, 3, 6}, {3, 2, 6, 3, 6}, {3, 3, 7, 3, 6}, {3, 4, 8, 3, 6},  // check box
      {2, 1, 5, 6, 6}, {2, 2, 6, 6, 6}, {2, 3, 7, 6, 6}, {2, 4, 8, 6, 6},  // radio button
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.part) + "/" + std::to_string(c.checked));
    const auto off = draw(u"Button", c.part, c.unchecked, 13, 13);
    const auto on = draw(u"Button", c.part, c.checked, 13, 13);
    const size_t at = static_cast<size_t>(c.y * 13 + c.x);
    EXPECT_NE(off[at], on[at]);
    // The outline stays as it was: only the inside changes.
    for (int i = 0; i < 13; ++i) {
      EXPECT_EQ(off[static_cast<size_t>(6 * 13 + i)] == kBack, on[static_cast<size_t>(6 * 13 + i)] == kBack);
      EXPECT_EQ(off[static_cast<size_t>(i)], on[static_cast<size_t>(i)]) << "top row " << i;
    }
    EXPECT_GE(differing(off, on), c.part == 3 ? 20 : 15);
    EXPECT_LE(differing(off, on), 30);
  }
  // The mixed check box has a square, not the tick.
  const auto mixed = draw(u"Button", 3, 9, 13, 13), ticked = draw(u"Button", 3, 5, 13, 13);
  EXPECT_NE(mixed[6 * 13 + 6], draw(u"Button", 3, 1, 13, 13)[6 * 13 + 6]);
  EXPECT_NE(mixed, ticked);
}

TEST_F(ThemeLook, TheThumbCarriesItsGripperWhenItHasRoomForIt) {
  for (const bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    const int thumbPart = vertical ? 3 : 2, gripPart = vertical ? 9 : 8;
    const int w = vertical ? 17 : 40, h = vertical ? 40 : 17;
    const auto plain = draw(u"Scrollbar", thumbPart, 1, w, h);
    const auto gripped = draw(u"Scrollbar", thumbPart, 1, w, h, gripPart);
    const COLORREF dark = color(u"Scrollbar", gripPart, 1, TMT_BORDERCOLOR);
    // Four dark lines across the middle, each seven or eight long.
    const auto lines = profileOf(gripped, w, h, dark, vertical);
    int count = 0;
    for (int n : lines) count += n >= 7;
    EXPECT_EQ(count, 4);
    EXPECT_GE(differing(plain, gripped), 56);
    // Nothing of the gripper beyond its middle eight pixels.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (vertical ? (y < 14 || y > 26) : (x < 14 || x > 26)) {
          EXPECT_EQ(plain[static_cast<size_t>(y * w + x)], gripped[static_cast<size_t>(y * w + x)]);
        }
  }
  // A thumb too short for it has none.
  EXPECT_EQ(draw(u"Scrollbar", 3, 1, 17, 11), draw(u"Scrollbar", 3, 1, 17, 11, 9));
}

TEST_F(ThemeLook, TheTaskPanesButtonsChevronsPointToWhereTheGroupGoes) {
  for (const int part : {6, 7, 10, 11}) {
    SCOPED_TRACE(part);
    const COLORREF glyph = color(u"ExplorerBar", part, 1, TMT_TEXTCOLOR);
    const auto px = draw(u"ExplorerBar", part, 1, 22, 22);
    const auto rows = profileOf(px, 22, 22, glyph, true);
    const auto [first, last] = ends(rows);
    ASSERT_GT(first, 0);
    // Collapse (6, 10) points up, expand (7, 11) down.
    if (part == 6 || part == 10) {
      EXPECT_LT(first, last);
    } else {
      EXPECT_GT(first, last);
    }
  }
}

// --- states ---------------------------------------------------------------------

TEST_F(ThemeLook, TheStatesThePlatformTellsApartLookDifferent) {
  struct StatesCase {
    const char16_t* cls;
    int part;
    std::vector<int> states;
    int w, h;
  } cases[] = {
      {u"Button", 1, {1, 2, 3, 4, 5}, 40, 23}, {u"Button", 3, {1, 2, 3, 4}, 13, 13},
      {u"Button", 2, {5, 6, 7, 8}, 13, 13},    {u"Scrollbar", 1, {1, 2, 3, 4}, 17, 17},
      {u"Scrollbar", 3, {1, 2, 3, 4}, 17, 30}, {u"Scrollbar", 6, {1, 3}, 17, 30},
      {u"Header", 1, {1, 2, 3}, 40, 20},       {u"Tab", 1, {1, 2, 3, 4}, 40, 20},
      {u"Toolbar", 1, {1, 2, 3, 5}, 24, 22},   {u"Combobox", 1, {1, 2, 3, 4}, 17, 19},
      {u"Window", 18, {1, 2, 3, 4}, 21, 21},   {u"Window", 1, {1, 2}, 40, 24},
      {u"ExplorerBar", 6, {1, 2, 3}, 22, 22},  {u"Edit", 1, {1, 4}, 30, 21},
  };
  for (const StatesCase& c : cases) {
    std::vector<std::vector<COLORREF>> pictures;
    for (int s : c.states) pictures.push_back(draw(c.cls, c.part, s, c.w, c.h));
    for (size_t i = 0; i < pictures.size(); ++i)
      for (size_t j = i + 1; j < pictures.size(); ++j)
        EXPECT_NE(pictures[i], pictures[j]) << c.part << ": states " << c.states[i] << " and " << c.states[j];
  }
}

TEST_F(ThemeLook, RestingToolbarButtonsShowTheirParentAndState0DrawsAsNormal) {
  const auto rest = draw(u"Toolbar", 1, 1, 24, 22);
  for (COLORREF c : rest) ASSERT_EQ(c, kBack);
  EXPECT_EQ(draw(u"Scrollbar", 3, 0, 17, 30), draw(u"Scrollbar", 3, 1, 17, 30));
}

// --- schemes ----------------------------------------------------------------------

struct SchemeCase {
  const char* colorName;
  // What the scheme's colour does to a pixel: blue, olive green or grey.
  bool (*looks)(COLORREF);
};

bool bluish(COLORREF c) { return GetBValue(c) > GetRValue(c) + 20 && GetBValue(c) >= GetGValue(c); }
bool olive(COLORREF c) { return GetGValue(c) > GetBValue(c) + 20 && GetRValue(c) > GetBValue(c); }
bool grey(COLORREF c) {
  return std::abs(GetRValue(c) - GetGValue(c)) < 12 && GetBValue(c) >= GetRValue(c) && GetBValue(c) - GetRValue(c) < 40;
}

TEST_F(ThemeLook, TheReportedSchemeIsTheOneDrawn) {
  const SchemeCase cases[] = {{"NormalColor", bluish}, {"HomeStead", olive}, {"Metallic", grey}};
  for (const SchemeCase& c : cases) {
    SCOPED_TRACE(c.colorName);
    scheme(c.colorName);
    WCHAR colour[64] = {};
    ASSERT_EQ(GetCurrentThemeName(nullptr, 0, colour, 64, nullptr, 0), S_OK);
    EXPECT_EQ(std::u16string(colour), std::u16string(qv::os::ansiToUtf16(c.colorName)));
    // The thumb's middle, the caption, the task pane's sheet, the arrow's
    // face: drawn in the scheme, and answering what is drawn.
    const auto thumb = draw(u"Scrollbar", 3, 1, 17, 30);
    EXPECT_TRUE(c.looks(thumb[5 * 17 + 8])) << std::hex << thumb[5 * 17 + 8];
    const auto caption = draw(u"Window", 1, 1, 40, 24);
    EXPECT_TRUE(c.looks(caption[12 * 40 + 20])) << std::hex << caption[12 * 40 + 20];
    const auto pane = draw(u"ExplorerBar", 1, 1, 20, 30);
    EXPECT_EQ(pane[0], color(u"ExplorerBar", 1, 1, TMT_GRADIENTCOLOR1));
    EXPECT_EQ(pane[29 * 20], color(u"ExplorerBar", 1, 1, TMT_GRADIENTCOLOR2));
    EXPECT_TRUE(c.looks(pane[15 * 20])) << std::hex << pane[15 * 20];
    const auto arrow = draw(u"Scrollbar", 1, 1, 17, 17);
    EXPECT_EQ(arrow[0 * 17 + 8], color(u"Scrollbar", 1, 1, TMT_BORDERCOLOR));
    EXPECT_EQ(arrow[1 * 17 + 8], color(u"Scrollbar", 1, 1, TMT_GRADIENTCOLOR1));
  }
}

TEST_F(ThemeLook, TheGroupHeadsGiveTheirGradientAndNoFill) {
  // The task pane's group heads shade across, so they have the gradient
  // pair and no single fill; the sheets below them have a fill.
  COLORREF c;
  HTHEME t = open(u"ExplorerBar");
  EXPECT_EQ(GetThemeColor(t, 8, 0, TMT_FILLCOLOR, &c), E_PROP_ID_UNSUPPORTED);
  EXPECT_EQ(GetThemeColor(t, 5, 0, TMT_FILLCOLOR, &c), S_OK);
  const auto head = draw(u"ExplorerBar", 8, 1, 40, 20);
  EXPECT_EQ(head[10 * 40], color(u"ExplorerBar", 8, 1, TMT_GRADIENTCOLOR1));
  EXPECT_EQ(head[10 * 40 + 39], color(u"ExplorerBar", 8, 1, TMT_GRADIENTCOLOR2));
  EXPECT_EQ(head[0], kBack);  // a rounded corner
}

// --- metrics ----------------------------------------------------------------------

TEST_F(ThemeLook, ImagePartsDrawAtTheirTrueSizeInTheMiddleOfTheRectangle) {
  struct SizeCase {
    const char16_t* cls;
    int part;
  } cases[] = {{u"Button", 2}, {u"Button", 3}, {u"Treeview", 2}};
  for (const SizeCase& c : cases) {
    SIZE s{};
    ASSERT_EQ(GetThemePartSize(open(c.cls), nullptr, c.part, 1, nullptr, TS_TRUE, &s), S_OK);
    const int w = s.cx + 10, h = s.cy + 8;
    const auto px = draw(c.cls, c.part, 1, w, h);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[static_cast<size_t>(y * w + x)] != kBack) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_EQ(right - left + 1, s.cx) << c.part;
    EXPECT_EQ(bottom - top + 1, s.cy) << c.part;
    EXPECT_EQ(left, 5) << c.part;
    EXPECT_EQ(top, 4) << c.part;
  }
}

}  // namespace

// --- window frames ------------------------------------------------------------------

namespace {

struct FrameSeen {
  COLORREF caption, border;
};

// A top-level window's caption (a few pixels in from its left, halfway
// down the bar) and its left border, as the screen shows them.
FrameSeen frameOf() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "FrameProbe";
  RegisterClass(&wc);  // once a test; later calls find it there
  HWND w = CreateWindowEx(0, "FrameProbe", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 120, nullptr,
                          nullptr, nullptr, nullptr);
  EXPECT_NE(w, nullptr);
  qv::os::pumpMessages();
  RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  qv::os::gdi::Image image;
  EXPECT_TRUE(qv::os::windowImage(w, image));
  auto at = [&](int x, int y) {
    const std::uint32_t p = image.at(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const FrameSeen seen{at(frame + 40, frame + GetSystemMetrics(SM_CYCAPTION) / 2), at(1, 60)};
  DestroyWindow(w);
  return seen;
}

}  // namespace

TEST_F(ThemeLook, TopLevelFramesTakeTheThemesCaptionWhileItIsActive) {
  const COLORREF frameFill = color(u"Window", 7, 1, TMT_FILLCOLOR);
  const FrameSeen themed = frameOf();
  EXPECT_TRUE(bluish(themed.caption)) << std::hex << themed.caption;
  EXPECT_NE(themed.caption, GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(themed.border, frameFill);

  // Programs that keep their frames classic, and the classic theme.
  SetThemeAppProperties(STAP_ALLOW_CONTROLS);
  const FrameSeen optedOut = frameOf();
  SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT);
  qv::modules::ThemeProfile classic;
  classic.visualStyles = ModuleProfile::Classic;
  qv::modules::setThemeProfile(classic);
  const FrameSeen off = frameOf();
  for (const FrameSeen& s : {optedOut, off}) {
    EXPECT_NE(s.caption, themed.caption);
    EXPECT_NE(s.border, frameFill);
  }
}
