// The colour dialog as a window a person or a script answers.
#include <gtest/gtest.h>

#include <deque>

#include "DesktopTest.h"
#include "Golden.h"
#include "ModalSteps.h"
#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/user/CommonDialogs.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Screen.h"
#include "platform/os/user/Window.h"

using qv::desktop::Recorder;

namespace {

class ColorDialogTest : public qvtest::DesktopTest {
 protected:
  static HWND dialog() { return FindWindow("QvColorDialog", nullptr); }
  // The middle of a swatch: basic colours 0..47, custom colours 48..63.
  static POINT swatch(int i) {
    POINT origin{0, 0};
    ClientToScreen(dialog(), &origin);
    const int k = i < 48 ? i : i - 48, top = i < 48 ? 24 : 178;
    return {origin.x + 6 + (k % 8) * 26 + 13, origin.y + top + (k / 8) * 22 + 11};
  }
  static POINT okButton() {
    POINT origin{0, 0};
    ClientToScreen(dialog(), &origin);
    return {origin.x + 40, origin.y + 292 - 18};
  }
  // Runs the dialog starting on `start` with the steps; the colour chosen,
  // or -1 for Cancel.
  long run(COLORREF start, std::deque<qvtest::Step> steps) {
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = start;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    const BOOL ok = qvtest::runWithSteps([&] { return ChooseColorA(&cc); }, std::move(steps));
    return ok ? static_cast<long>(cc.rgbResult) : -1;
  }
  COLORREF custom[16] = {RGB(1, 2, 3)};
};

struct ColourCase {
  const char* name;
  std::vector<qvtest::Step> steps;
  long result;
};

TEST_F(ColorDialogTest, APersonOrAScriptPicksAColourAndCancelKeepsIt) {
  using qvtest::keyStep;
  auto answer = [](const char* a) { return [=] { Recorder::pushAnswer("dialog", a); }; };
  const ColourCase cases[] = {
      {"Return takes the colour it opened on", {keyStep(VK_RETURN)}, RGB(255, 0, 0)},
      {"arrows move in the grid", {keyStep(VK_RIGHT), keyStep(VK_DOWN), keyStep(VK_RETURN)}, RGB(255, 128, 64)},
      {"Escape cancels", {keyStep(VK_DOWN), keyStep(VK_ESCAPE)}, -1},
      {"Tab to Cancel and Return", {keyStep(VK_TAB), keyStep(VK_TAB), keyStep(VK_TAB), keyStep(VK_RETURN)}, -1},
      {"a click on a swatch and OK", {[] { qv::os::injectClick(swatch(40)); }, [] { qv::os::injectClick(okButton()); }},
       RGB(0, 0, 0)},
      {"a double click on a custom colour", {[] {
                                               qv::os::injectClick(swatch(48));
                                               qv::os::injectClick(swatch(48));
                                             }},
       RGB(1, 2, 3)},
      {"a script's colour", {answer("#0000FF")}, RGB(0, 0, 255)},
      {"a script's colour as numbers", {answer("128,128,128")}, RGB(128, 128, 128)},
      {"a script's cancel", {answer("cancel")}, -1},
  };
  for (const ColourCase& c : cases) {
    std::deque<qvtest::Step> steps(c.steps.begin(), c.steps.end());
    EXPECT_EQ(run(RGB(255, 0, 0), steps), c.result) << c.name;
  }
  // A colour that no swatch has takes the first custom place.
  EXPECT_EQ(run(RGB(255, 0, 0), {answer("#123456")}), static_cast<long>(RGB(0x12, 0x34, 0x56)));
  EXPECT_EQ(custom[0], RGB(0x12, 0x34, 0x56));
  EXPECT_TRUE(Recorder::eventsOf("unanswered").empty());
  const auto logged = Recorder::eventsOf("colordialog");
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().fields, std::vector<std::string>{"#123456"});
}

TEST_F(ColorDialogTest, TheDialogLooksAsApproved) {
  run(RGB(0, 128, 128), {[] {
                           qv::os::gdi::Image shot;
                           ASSERT_TRUE(qv::os::windowImage(dialog(), shot));
                           qvtest::expectGolden(shot, "tests/platform/os/user/golden", "colordialog_de.png");
                         },
                         qvtest::keyStep(VK_ESCAPE)});
}

}  // namespace
