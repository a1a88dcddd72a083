// The designer carries the visual-style manifest: with visual styles on its
// standard controls draw in the theme, as the platform draws them for a
// program with that manifest, and without them classic; its navigation
// bar, given more open groups than it has room for, scrolls with the
// theme's arrows, thumb with its gripper and track.
#include <gtest/gtest.h>

#include <string>

#include "DesignerFixture.h"
#include "navbar/uiNavBar.h"
#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/classlib/Themes.h"
#include "platform/classlib/XPMan.h"
#include "platform/desktop/Profile.h"
#include "platform/modules/UxTheme.h"
#include "platform/os/gdi/Image.h"
#include "platform/os/gdi/Png.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Screen.h"
#include "platform/os/user/SysColors.h"

namespace {

using qv::desktop::ModuleProfile;
using qv::desktop::profile;

// The theme's colours the checks look for, read from the theme itself.
COLORREF themeColour(const char16_t* cls, int part, int state, int prop) {
  HTHEME t = OpenThemeData(nullptr, cls);
  COLORREF c = 0;
  EXPECT_EQ(GetThemeColor(t, part, state, prop, &c), S_OK);
  CloseThemeData(t);
  return c;
}

COLORREF pixel(const qv::os::gdi::Image& image, int x, int y) {
  const std::uint32_t p = image.at(x, y);
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

class ThemedDesignerTest : public qvtest::DesignerTest {
 protected:
  void TearDown() override {
    qvtest::DesignerTest::TearDown();
    qv::modules::registerUxTheme();
  }
  void styles(ModuleProfile visualStyles) {
    profile().visualStyles = visualStyles;
    profile().themesActive = visualStyles == ModuleProfile::Themed;
    profile().themeColorName = "NormalColor";
    qv::modules::registerUxTheme();
  }
  void openProject() {
    writeProjectFile("menu.inf", "[autorun]\r\nopen=qvlaunch.exe\r\n[quorvel]\r\nstartpage=index.html\r\n");
  }
  static qv::os::gdi::Image shot(TWinControl* c) {
    qv::os::gdi::Image image;
    c->Repaint();
    EXPECT_TRUE(qv::os::windowImage(c->Handle(), image));
    return image;
  }
};

TEST_F(ThemedDesignerTest, TheMainFormHoldsTheManifestComponentAndTheProgramTheManifest) {
  EXPECT_TRUE(qv::classlib::ProgramHasControlsManifest());
  int manifests = 0;
  step([&](TQVDesigner* d) {
    for (int i = 0; i < d->ComponentCount(); ++i) manifests += dynamic_cast<TXPManifest*>(d->Components(i)) != nullptr;
  });
  launch();
  EXPECT_EQ(manifests, 1);
}

struct Seen {
  COLORREF buttonTop = 0, editTop = 0, checkFrame = 0;
};

// The top edge of a push button and of an edit, and the check box's mark.
Seen look(TQVDesigner* d) {
  Seen s;
  qv::os::gdi::Image button, edit, check;
  d->AutorunOpenIconButton->Repaint();
  EXPECT_TRUE(qv::os::windowImage(d->AutorunOpenIconButton->Handle(), button));
  EXPECT_TRUE(qv::os::windowImage(d->AutorunFileEdit->Handle(), edit));
  EXPECT_TRUE(qv::os::windowImage(d->AutoMultiLanguageCB->Handle(), check));
  s.buttonTop = pixel(button, button.width / 2, 0);
  s.editTop = pixel(edit, edit.width / 2, 0);
  s.checkFrame = pixel(check, 6, (check.height - 13) / 2);
  return s;
}

TEST_F(ThemedDesignerTest, WithVisualStylesItsControlsDrawInTheTheme) {
  styles(ModuleProfile::Themed);
  openProject();
  Seen seen;
  step([&](TQVDesigner* d) { seen = look(d); });
  launch("\"" + projectPath("menu.inf") + "\"");
  styles(ModuleProfile::Themed);
  EXPECT_EQ(seen.buttonTop, themeColour(u"Button", 1, 1, TMT_BORDERCOLOR));
  EXPECT_EQ(seen.editTop, themeColour(u"Edit", 1, 1, TMT_BORDERCOLOR));
  EXPECT_EQ(seen.checkFrame, themeColour(u"Button", 3, 1, TMT_BORDERCOLOR));
}

// Tool buttons show nothing at rest and the theme's hot face under the
// mouse.
TEST_F(ThemedDesignerTest, ItsToolButtonsLightUpInTheThemeUnderTheMouse) {
  styles(ModuleProfile::Themed);
  COLORREF rest = 0, hot = 0;
  step([&](TQVDesigner* d) {
    TToolButton* b = d->BtnOpen;
    // The button's left edge, halfway down.
    const int x = b->Left(), y = b->Top() + b->Height() / 2;
    rest = pixel(shot(d->MainToolbar), x, y);
    qv::os::injectMouse(WM_MOUSEMOVE, d->MainToolbar->ClientToScreen(TPoint{x + b->Width() / 2, y}));
    qv::os::pumpMessages();
    hot = pixel(shot(d->MainToolbar), x, y);
  });
  launch();
  styles(ModuleProfile::Themed);
  EXPECT_EQ(hot, themeColour(u"Toolbar", 1, 2, TMT_BORDERCOLOR));
  EXPECT_NE(rest, hot);
}

class UnthemedDesignerTest : public ThemedDesignerTest, public ::testing::WithParamInterface<ModuleProfile> {};

TEST_P(UnthemedDesignerTest, ItsControlsStayClassic) {
  styles(GetParam());
  openProject();
  Seen seen;
  step([&](TQVDesigner* d) { seen = look(d); });
  launch("\"" + projectPath("menu.inf") + "\"");
  // The classic raised button's light top and the sunken field's shadow.
  EXPECT_EQ(seen.buttonTop, GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(seen.editTop, GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(seen.checkFrame, GetSysColor(COLOR_BTNSHADOW));
}

INSTANTIATE_TEST_SUITE_P(VisualStylesOffOrAbsent, UnthemedDesignerTest,
                         ::testing::Values(ModuleProfile::Classic, ModuleProfile::Absent));

// Three more open groups of four links than the designer has: the bar
// scrolls, and its scroll bar shows the theme's parts. The screen is left
// as designer-themed-scrolled.png in the build's test folder.
TEST_F(ThemedDesignerTest, ItsNavigationBarScrollsWithTheThemesScrollBar) {
  styles(ModuleProfile::Themed);
  openProject();
  bool visible = false;
  qv::os::gdi::Image bar;
  RECT scrollRect{};
  step([&](TQVDesigner* d) {
    TuiNavBar* nav = d->TaskNavBar;
    for (int g = 0; g < 3; ++g) {
      TuiNavBarGroup* group = nav->Groups()->Add();
      group->SetCaption("Gruppe " + std::to_string(g + 1));
      for (int l = 0; l < 4; ++l) {
        TuiNavBarItem* item = nav->Items()->Add();
        item->SetCaption("Verweis " + std::to_string(l + 1));
        item->SetSmallImageIndex(l);
        group->AddLink(item);
      }
    }
    qv::os::pumpMessages();
    nav->Repaint();
    qv::os::pumpMessages();
    TuiNavBarScrollBar* s = nav->ScrollBar();
    visible = s && s->Visible();
    if (!visible) return;
    TlkScrollBar* sb = s->ScrollBar();
    sb->Repaint();
    POINT origin{0, 0};
    MapWindowPoints(sb->Handle(), nav->Handle(), &origin, 1);
    scrollRect = {origin.x, origin.y, origin.x + sb->Width(), origin.y + sb->Height()};
    bar = shot(nav);
    const qv::os::gdi::Image screen = qv::os::composeScreen();
    const std::vector<std::uint8_t> png = qv::os::gdi::encodePng(screen);
    qv::os::gdi::writeHostFile(qvtest::testBin("designer-themed-scrolled.png"), png);
  });
  launch("\"" + projectPath("menu.inf") + "\"");
  ASSERT_TRUE(visible);
  styles(ModuleProfile::Themed);
  const COLORREF glyph = themeColour(u"Scrollbar", 1, 1, TMT_TEXTCOLOR);
  const COLORREF grip = themeColour(u"Scrollbar", 9, 1, TMT_BORDERCOLOR);
  const COLORREF track = themeColour(u"Scrollbar", 6, 1, TMT_GRADIENTCOLOR2);
  // Counted in the scroll bar's top 17 rows (the up arrow), the whole bar
  // (the gripper's dark lines) and its lower half (the track).
  int arrow = 0, gripper = 0, trackPixels = 0;
  const int mid = (scrollRect.top + scrollRect.bottom) / 2;
  for (int y = scrollRect.top; y < scrollRect.bottom; ++y)
    for (int x = scrollRect.left; x < scrollRect.right; ++x) {
      const COLORREF c = pixel(bar, x, y);
      if (y < scrollRect.top + 17 && c == glyph) ++arrow;
      if (c == grip) ++gripper;
      if (y > mid && c == track) ++trackPixels;
    }
  EXPECT_GE(arrow, 14) << "the up arrow's chevron";
  EXPECT_GE(gripper, 28) << "four gripper lines";
  EXPECT_GE(trackPixels, 10) << "the track below the thumb";
}

}  // namespace
