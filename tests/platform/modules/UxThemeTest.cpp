// The visual-styles stand-in: present per profile, themes by class list,
// deterministic drawing with its recorded calls, the values callers read,
// and the theme switch reaching hidden windows.
#include <gtest/gtest.h>

#include <vector>

#include "../os/gdi/GdiCanvas.h"
#include "DesktopTest.h"
#include "platform/desktop/Profile.h"
#include "platform/modules/UxTheme.h"
#include "platform/os/gdi/DrawText.h"
#include "platform/os/kernel/Module.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Window.h"

using gditest::Canvas;
using qv::desktop::ModuleProfile;
using qv::desktop::profile;

namespace {

// Fixture for the module's API tests; each test calls themed() before anything else, since the
// shared profile decides whether the library loads, whether a theme is active and which classes
// OpenThemeData can open.
class UxTheme : public qvtest::DesktopTest {
 protected:
  // Switches the profile to Themed and sets its class list. As the class-list cases show, an empty
  // list lets Button, ExplorerBar, Globals and Tab open, while "Button;ExplorerBar" leaves Tab
  // unopenable.
  void themed(const std::string& classes = {}) {
    profile().visualStyles = ModuleProfile::Themed;
    profile().themeClasses = classes;
  }
};

// Expected outcome per profile: loads is whether LoadLibrary returns a module, active is whether
// IsThemeActive, IsAppThemed and OpenThemeData all report a theme; name becomes the instantiated
// test's suffix.
struct PresenceCase {
  const char* name;
  ModuleProfile styles;
  bool loads;
  bool active;
};

class UxThemePresence : public UxTheme, public ::testing::WithParamInterface<PresenceCase> {};

// Calls through pointers from GetProcAddress instead of the linked functions, so the exports of
// the loaded module itself are what gets checked.
TEST_P(UxThemePresence, FollowsTheProfileThroughTheBoundEntryPoints) {
  const PresenceCase& c = GetParam();
  profile().visualStyles = c.styles;
  HMODULE lib = LoadLibrary("uxtheme.dll");
  ASSERT_EQ(lib != nullptr, c.loads);
  // Absent profile: there is no module to resolve entry points from, so the remaining checks would
  // only fail on the null handle.
  if (!lib) return;
  auto isActive = qv::os::procAs<BOOL (*)()>(GetProcAddress(lib, "IsThemeActive"));
  auto isAppThemed = qv::os::procAs<BOOL (*)()>(GetProcAddress(lib, "IsAppThemed"));
  auto open = qv::os::procAs<HTHEME (*)(HWND, LPCWSTR)>(GetProcAddress(lib, "OpenThemeData"));
  ASSERT_TRUE(isActive && isAppThemed && open);
  // BOOL may carry any nonzero value for true, so it is reduced to bool before comparing.
  EXPECT_EQ(isActive() != FALSE, c.active);
  EXPECT_EQ(isAppThemed() != FALSE, c.active);
  HTHEME t = open(nullptr, u"Button");
  EXPECT_EQ(t != nullptr, c.active);
  // Classic yields a null handle, which must not be closed.
  if (t) CloseThemeData(t);
  FreeLibrary(lib);
}

// The name lambda turns each case into a readable suffix such as ".../Classic" instead of a
// numeric index.
INSTANTIATE_TEST_SUITE_P(Profiles, UxThemePresence,
                         ::testing::Values(PresenceCase{"Absent", ModuleProfile::Absent, false, false},
                                           PresenceCase{"Classic", ModuleProfile::Classic, true, false},
                                           PresenceCase{"Themed", ModuleProfile::Themed, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under the default export table the version 6 calls are missing. The test switches osMajor to 6
// and re-registers to see them, then restores osMajor 5 and registers again so later tests get the
// original export table back.
TEST_F(UxTheme, ExportsTheVersion6EntryPointsOnlyOnVersion6) {
  themed();
  HMODULE lib = LoadLibrary("UxTheme.dll");
  for (const char* name : {"GetThemePartSize", "GetThemeSysFont", "GetThemeIntList", "GetThemePropertyOrigin",
                           "EnableTheming", "DrawThemeBackgroundEx", "GetThemeSysColorBrush"})
    EXPECT_NE(GetProcAddress(lib, name), nullptr) << name;
  EXPECT_EQ(GetProcAddress(lib, "DrawThemeTextEx"), nullptr);
  EXPECT_EQ(GetProcAddress(lib, "BufferedPaintInit"), nullptr);
  FreeLibrary(lib);

  profile().osMajor = 6;
  // The exports are rebuilt only on registration; changing osMajor alone would leave the earlier
  // table in place.
  qv::modules::registerUxTheme();
  lib = LoadLibrary("UxTheme.dll");
  EXPECT_NE(GetProcAddress(lib, "DrawThemeTextEx"), nullptr);
  EXPECT_NE(GetProcAddress(lib, "BufferedPaintSetAlpha"), nullptr);
  FreeLibrary(lib);
  profile().osMajor = 5;
  qv::modules::registerUxTheme();
}

// themeClasses is the profile's restriction, classList the semicolon list handed to OpenThemeData,
// and opened the upper-case class name themeClassOf should report.
struct OpenCase {
  const char* themeClasses;
  const char16_t* classList;
  const char* opened;  // "" for NULL
};

class OpenByClassList : public UxTheme, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenByClassList, TakesTheFirstClassTheThemeHas) {
  const OpenCase& c = GetParam();
  themed(c.themeClasses);
  HTHEME t = OpenThemeData(nullptr, c.classList);
  EXPECT_EQ(qv::modules::themeClassOf(t), c.opened);
  // An empty expected name stands for a null handle, so only a nonempty name expects a handle.
  EXPECT_EQ(t != nullptr, *c.opened != '\0');
  if (t) {
    EXPECT_EQ(CloseThemeData(t), S_OK);
  }
}

// Traces: "NoSuchClass;Tab" skips the unknown entry and opens TAB. " Tab ; explorerBar" under the
// restricted theme skips Tab, ignores the spaces and the case, and opens EXPLORERBAR. An empty
// list opens nothing.
INSTANTIATE_TEST_SUITE_P(Lists, OpenByClassList,
                         ::testing::Values(OpenCase{"", u"Button", "BUTTON"},
                                           OpenCase{"", u"explorerbar", "EXPLORERBAR"},
                                           OpenCase{"", u"Globals", "GLOBALS"},
                                           OpenCase{"", u"NoSuchClass;Tab", "TAB"},
                                           OpenCase{"", u"NoSuchClass", ""},
                                           OpenCase{"", u"", ""},
                                           OpenCase{"Button;ExplorerBar", u" Tab ; explorerBar", "EXPLORERBAR"},
                                           OpenCase{"Button;ExplorerBar", u"Tab", ""}));

TEST_F(UxTheme, DrawThemeBackgroundFillsAGradientInsideABorderAndRecordsTheCall) {
  themed();
  HTHEME t = OpenThemeData(nullptr, u"Tab");
  ASSERT_NE(t, nullptr);
  // The tab control's pane: a frame around a vertical gradient.
  COLORREF top = 0, end = 0, border = 0;
  ASSERT_EQ(GetThemeColor(t, 9, 1, TMT_GRADIENTCOLOR1, &top), S_OK);
  ASSERT_EQ(GetThemeColor(t, 9, 1, TMT_GRADIENTCOLOR2, &end), S_OK);
  ASSERT_EQ(GetThemeColor(t, 9, 1, TMT_BORDERCOLOR, &border), S_OK);
  // Without two distinct gradient ends, the in-between check further down could not tell the rows
  // apart.
  ASSERT_NE(top, end);

  Canvas c(8, 8, RGB(1, 2, 3));
  // Right and bottom are exclusive, so the border runs through (1,1) and (6,5). That leaves inner
  // rows 2 to 4: row 2 carries the top colour, row 4 the end colour and row 3 a blend. (0,0) and
  // (7,6) lie outside and keep the background.
  const RECT r{1, 1, 7, 6};
  // Clearing first lets the recorded list be checked for exactly this one call.
  qv::modules::clearThemeCalls();
  ASSERT_EQ(DrawThemeBackground(t, c.dc(), 9, 1, &r, nullptr), S_OK);
  EXPECT_EQ(c.at(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(c.at(7, 6), RGB(1, 2, 3));
  EXPECT_EQ(c.at(1, 1), border);
  EXPECT_EQ(c.at(6, 5), border);
  EXPECT_EQ(c.at(2, 2), top);  // first row inside the border
  EXPECT_EQ(c.at(5, 4), end);  // last row inside the border
  EXPECT_NE(c.at(3, 3), top);  // in between
  EXPECT_NE(c.at(3, 3), end);

  ASSERT_EQ(qv::modules::themeCalls().size(), 1u);
  const auto& call = qv::modules::themeCalls()[0];
  EXPECT_EQ(call.function, "DrawThemeBackground");
  EXPECT_EQ(call.className, "TAB");
  EXPECT_EQ(call.part, 9);
  EXPECT_EQ(call.state, 1);
  EXPECT_EQ(call.rect.left, 1);
  EXPECT_EQ(call.rect.bottom, 6);

  // A rectangle far taller than the DC costs only the rows it shows.
  Canvas tall(4, 4);
  // About 2^31 rows tall. Column 0 is still border, and the interior pixel must have been painted
  // rather than left white.
  const RECT huge{0, -0x40000000, 4, 0x40000000};
  ASSERT_EQ(DrawThemeBackground(t, tall.dc(), 9, 1, &huge, nullptr), S_OK);
  EXPECT_EQ(tall.at(0, 2), border);
  EXPECT_NE(tall.at(2, 2), RGB(255, 255, 255));

  // The clip rectangle limits the drawing.
  Canvas clipped(8, 8, RGB(1, 2, 3));
  // Clip covers columns 0 to 2 only: (2,2) inside the rectangle gets the top colour, while (3,2),
  // also inside it, stays background.
  const RECT clip{0, 0, 3, 8};
  ASSERT_EQ(DrawThemeBackground(t, clipped.dc(), 9, 1, &r, &clip), S_OK);
  EXPECT_EQ(clipped.at(2, 2), top);
  EXPECT_EQ(clipped.at(3, 2), RGB(1, 2, 3));
  CloseThemeData(t);
}

TEST_F(UxTheme, RoundedPartsLeaveTheirCornersToTheParent) {
  themed();
  HTHEME t = OpenThemeData(nullptr, u"Button");
  // Button part 1 has rounded corners; part 5 fills its whole rectangle.
  ASSERT_TRUE(IsThemeBackgroundPartiallyTransparent(t, 1, 1));
  EXPECT_FALSE(IsThemeBackgroundPartiallyTransparent(t, 5, 1));
  Canvas c(6, 6, RGB(9, 9, 9));
  const RECT r{0, 0, 6, 6};
  ASSERT_EQ(DrawThemeBackground(t, c.dc(), 1, 1, &r, nullptr), S_OK);
  // The rounding removes one pixel at each corner: (0,0) and (5,5) keep the parent's colour, but
  // (1,0) next to it is painted.
  EXPECT_EQ(c.at(0, 0), RGB(9, 9, 9));
  EXPECT_EQ(c.at(5, 5), RGB(9, 9, 9));
  EXPECT_NE(c.at(1, 0), RGB(9, 9, 9));

  HRGN rgn = nullptr;
  // The region matches the drawing, leaving out the same corner pixels; the caller owns it and
  // deletes it.
  ASSERT_EQ(GetThemeBackgroundRegion(t, c.dc(), 1, 1, &r, &rgn), S_OK);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_FALSE(PtInRegion(rgn, 5, 0));
  EXPECT_TRUE(PtInRegion(rgn, 1, 0));
  DeleteObject(rgn);
  CloseThemeData(t);
}

TEST_F(UxTheme, SizesAndContentRectangles) {
  themed();
  HTHEME button = OpenThemeData(nullptr, u"Button");
  HTHEME tab = OpenThemeData(nullptr, u"Tab");
  const RECT box{0, 0, 10, 8};
  struct SizeCase {
    HTHEME theme;
    int part;
    const RECT* rect;
    THEMESIZE kind;
    LONG cx, cy;
  } cases[] = {
      {button, 3, nullptr, TS_TRUE, 13, 13},  // check box
      {button, 3, nullptr, TS_MIN, 13, 13},
      {button, 3, &box, TS_DRAW, 10, 8},      // cut to the rectangle
      {tab, 1, nullptr, TS_MIN, 2, 2},        // sizable: just the border
      {tab, 1, &box, TS_DRAW, 10, 8},
  };
  for (const SizeCase& c : cases) {
    // Seeded with -1 so a call that reports S_OK without writing the size still fails.
    SIZE s{-1, -1};
    ASSERT_EQ(GetThemePartSize(c.theme, nullptr, c.part, 1, c.rect, c.kind, &s), S_OK);
    EXPECT_EQ(s.cx, c.cx) << c.part << " " << c.kind;
    EXPECT_EQ(s.cy, c.cy) << c.part << " " << c.kind;
  }
  SIZE s;
  // 7 is outside the THEMESIZE values, so the call rejects it.
  EXPECT_EQ(GetThemePartSize(button, nullptr, 1, 1, nullptr, static_cast<THEMESIZE>(7), &s), E_INVALIDARG);

  const RECT bounds{0, 0, 100, 100};
  RECT content, extent;
  // Button part 1 keeps three pixels on each side shown: 100x100 gives left 3 and bottom 97.
  // GetThemeBackgroundExtent inverts this back to 0 and 100.
  ASSERT_EQ(GetThemeBackgroundContentRect(button, nullptr, 1, 1, &bounds, &content), S_OK);
  EXPECT_EQ(content.left, 3);
  EXPECT_EQ(content.bottom, 97);
  ASSERT_EQ(GetThemeBackgroundExtent(button, nullptr, 1, 1, &content, &extent), S_OK);
  EXPECT_EQ(extent.left, 0);
  EXPECT_EQ(extent.bottom, 100);
  // Every part's content rectangle is its content margins inside.
  MARGINS m;
  // The tab is checked against its own reported margins rather than fixed numbers.
  ASSERT_EQ(GetThemeMargins(tab, nullptr, 1, 1, TMT_CONTENTMARGINS, nullptr, &m), S_OK);
  ASSERT_EQ(GetThemeBackgroundContentRect(tab, nullptr, 1, 1, &bounds, &content), S_OK);
  EXPECT_EQ(content.left, m.leftWidth);
  EXPECT_EQ(content.bottom, 100 - m.bottomHeight);

  COLORREF colour;
  EXPECT_EQ(GetThemeColor(button, 1, 1, TMT_TEXTCOLOR, &colour), S_OK);
  EXPECT_EQ(colour, RGB(0, 0, 0));
  // An unknown property id and a null handle fail with different codes.
  EXPECT_EQ(GetThemeColor(button, 1, 1, 9999, &colour), E_PROP_ID_UNSUPPORTED);
  EXPECT_EQ(GetThemeColor(nullptr, 1, 1, TMT_TEXTCOLOR, &colour), E_HANDLE);
  CloseThemeData(button);
  CloseThemeData(tab);
}

TEST_F(UxTheme, CurrentThemeNamesComeFromTheProfile) {
  themed();
  profile().themeColorName = "Metallic";
  // Colour comes from themeColorName, size is always NormalSize here, and the file path ends in
  // Luna.msstyles.
  WCHAR file[MAX_PATH], colour[64], size[64];
  ASSERT_EQ(GetCurrentThemeName(file, MAX_PATH, colour, 64, size, 64), S_OK);
  EXPECT_EQ(std::u16string(colour), u"Metallic");
  EXPECT_EQ(std::u16string(size), u"NormalSize");
  const std::u16string path(file);
  EXPECT_EQ(path.substr(path.rfind(u'\\') + 1), u"Luna.msstyles");

  WCHAR small[4];
  // A buffer of 4 is too short for "Metallic": the call fails but still leaves the first three
  // characters and a terminator.
  EXPECT_TRUE(FAILED(GetCurrentThemeName(nullptr, 0, small, 4, nullptr, 0)));
  EXPECT_EQ(std::u16string(small), u"Met");

  profile().visualStyles = ModuleProfile::Classic;
  EXPECT_TRUE(FAILED(GetCurrentThemeName(file, MAX_PATH, colour, 64, size, 64)));
}

// Function-local static, so recordingProc, a plain window procedure with no context, can log.
// Tests clear it before counting.
std::vector<UINT>& seen() {
  static std::vector<UINT> s;
  return s;
}

LRESULT recordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_THEMECHANGED) seen().push_back(msg);
  return DefWindowProc(hwnd, msg, wp, lp);
}

TEST_F(UxTheme, SwitchingTheThemeReachesHiddenWindowsAndRetargetsOpenHandles) {
  themed();
  WNDCLASSA wc{};
  wc.lpfnWndProc = recordingProc;
  wc.lpszClassName = "ThemeListener";
  ASSERT_NE(RegisterClass(&wc), 0);
  // No WS_VISIBLE: the theme switch must reach windows that are not shown.
  HWND hidden = CreateWindowEx(0, "ThemeListener", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  ASSERT_FALSE(IsWindowVisible(hidden));

  // Opening with a window ties the handle to it, as GetWindowTheme confirms.
  HTHEME t = OpenThemeData(hidden, u"Button");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(GetWindowTheme(hidden), t);
  // Cleared after opening so only the switches below are counted.
  seen().clear();

  qv::modules::ThemeProfile other;
  // Button is missing from this theme, so the still-valid handle draws E_HANDLE until a theme with
  // Button returns.
  other.classes = "Tab";
  other.colorName = "Homestead";
  qv::modules::setThemeProfile(other);
  EXPECT_EQ(seen().size(), 1u);
  // The handle stays a handle but its class is gone from the new theme.
  Canvas c(4, 4);
  const RECT r{0, 0, 4, 4};
  EXPECT_EQ(DrawThemeBackground(t, c.dc(), 1, 1, &r, nullptr), E_HANDLE);
  WCHAR colour[32];
  ASSERT_EQ(GetCurrentThemeName(nullptr, 0, colour, 32, nullptr, 0), S_OK);
  EXPECT_EQ(std::u16string(colour), u"Homestead");

  // The default profile brings Button back and the same handle draws again, showing handles are
  // retargeted and not reopened.
  qv::modules::setThemeProfile({});
  EXPECT_EQ(seen().size(), 2u);
  EXPECT_EQ(DrawThemeBackground(t, c.dc(), 1, 1, &r, nullptr), S_OK);

  qv::modules::ThemeProfile classic;
  classic.visualStyles = ModuleProfile::Classic;
  qv::modules::setThemeProfile(classic);
  EXPECT_EQ(seen().size(), 3u);
  EXPECT_FALSE(IsThemeActive());
  EXPECT_EQ(DrawThemeBackground(t, c.dc(), 1, 1, &r, nullptr), E_HANDLE);
  // Close still succeeds on the inactive theme's handle; the second close finds it gone.
  EXPECT_EQ(CloseThemeData(t), S_OK);
  EXPECT_EQ(CloseThemeData(t), E_HANDLE);
  DestroyWindow(hidden);
}

TEST_F(UxTheme, WindowsAndTheApplicationCanOptOut) {
  themed();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "OptOut";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "OptOut", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // An empty class list opts this one window out; opening without a window still works.
  ASSERT_EQ(SetWindowTheme(w, nullptr, u""), S_OK);
  EXPECT_EQ(OpenThemeData(w, u"Button"), nullptr);
  HTHEME t = OpenThemeData(nullptr, u"Button");
  EXPECT_NE(t, nullptr);
  CloseThemeData(t);

  // Dropping STAP_ALLOW_CONTROLS makes the application unthemed while the theme itself stays
  // active, so OpenThemeData returns null.
  SetThemeAppProperties(STAP_ALLOW_NONCLIENT);
  EXPECT_FALSE(IsAppThemed());
  EXPECT_TRUE(IsThemeActive());
  EXPECT_EQ(OpenThemeData(nullptr, u"Button"), nullptr);
  DestroyWindow(w);
}

TEST_F(UxTheme, DrawThemeTextUsesTheThemeTextColourAndIsRecorded) {
  themed();
  HTHEME t = OpenThemeData(nullptr, u"Button");
  Canvas c(40, 20);
  const RECT r{0, 0, 40, 20};
  qv::modules::clearThemeCalls();
  // Length -1 means the text is null-terminated. Button text is black, as
  // SizesAndContentRectangles reads, so any black pixel shows the theme colour was used.
  ASSERT_EQ(DrawThemeText(t, c.dc(), 1, 1, u"Ab", -1, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, &r), S_OK);
  bool black = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) black = black || c.at(x, y) == RGB(0, 0, 0);
  EXPECT_TRUE(black);
  ASSERT_EQ(qv::modules::themeCalls().size(), 1u);
  EXPECT_EQ(qv::modules::themeCalls()[0].text, "Ab");
  CloseThemeData(t);
}

// The parent paints a marker at its own (11, 6), which is (1, 1) of a child
// placed at (10, 5).
LRESULT markingParent(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // For WM_ERASEBKGND, wParam is the DC to paint; returning 1 reports the background as erased.
  if (msg == WM_ERASEBKGND) {
    SetPixel(reinterpret_cast<HDC>(wp), 11, 6, RGB(255, 0, 0));
    return 1;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

TEST_F(UxTheme, DrawThemeParentBackgroundLetsTheParentPaintAtTheChildsOffset) {
  themed();
  WNDCLASSA wc{};
  wc.lpfnWndProc = markingParent;
  wc.lpszClassName = "MarkingParent";
  RegisterClass(&wc);
  WNDCLASSA child{};
  child.lpfnWndProc = DefWindowProc;
  child.lpszClassName = "PlainChild";
  RegisterClass(&child);
  HWND parent = CreateWindowEx(0, "MarkingParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr, nullptr);
  HWND kid = CreateWindowEx(0, "PlainChild", "", WS_CHILD | WS_VISIBLE, 10, 5, 20, 20, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(kid, nullptr);
  Canvas canvas(20, 20);  // stands in for the child's DC
  HDC dc = canvas.dc();
  const RECT r{0, 0, 20, 20};
  // The child sits at (10,5) in its parent, so the parent's marker at (11,6) must land at (1,1) of
  // the child's DC.
  ASSERT_EQ(DrawThemeParentBackground(kid, dc, &r), S_OK);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
  POINT org;
  GetViewportOrgEx(dc, &org);
  EXPECT_EQ(org.x, 0);  // the child's DC is as it was
  // Without a window there is no parent to ask.
  EXPECT_EQ(DrawThemeParentBackground(nullptr, dc, &r), E_INVALIDARG);
  // Destroying the parent also destroys its child.
  DestroyWindow(parent);
}

}  // namespace
