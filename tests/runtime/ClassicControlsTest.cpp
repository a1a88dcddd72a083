// The runtime carries no visual-style manifest: on a desktop with visual
// styles its standard controls stay classic, as the platform keeps them for
// a program without one.
#include <gtest/gtest.h>

#include "../platform/os/gdi/GdiCanvas.h"
#include "DesktopTest.h"
#include "platform/classlib/Themes.h"
#include "platform/desktop/Profile.h"
#include "platform/modules/UxTheme.h"
#include "platform/os/gdi/FrameControl.h"

namespace {

class ClassicControlsTest : public qvtest::DesktopTest {
 protected:
  void TearDown() override {
    qvtest::DesktopTest::TearDown();
    qv::modules::registerUxTheme();
  }
};

TEST_F(ClassicControlsTest, ThemedDesktopLeavesTheRuntimesControlsClassic) {
  qv::desktop::profile().visualStyles = qv::desktop::ModuleProfile::Themed;
  qv::desktop::profile().themesActive = true;
  qv::modules::registerUxTheme();
  ASSERT_TRUE(IsThemeActive());
  EXPECT_FALSE(qv::classlib::ProgramHasControlsManifest());
  EXPECT_FALSE(qv::classlib::ThemeServicesEnabled());
  gditest::Canvas c(40, 24, RGB(1, 2, 3));
  const RECT r{0, 0, 40, 24};
  EXPECT_FALSE(qv::classlib::DrawThemedPushButton(c.dc(), r, false, true, true, false));
  EXPECT_FALSE(qv::classlib::DrawThemedFrameControl(c.dc(), r, DFC_BUTTON, DFCS_BUTTONCHECK));
  EXPECT_EQ(c.at(20, 0), RGB(1, 2, 3));  // nothing drawn
}

}  // namespace
