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
  // A point of the dialog's client area on the screen.
  static POINT at(int x, int y) {
    POINT p{x, y};
    ClientToScreen(dialog(), &p);
    return p;
  }
  static qvtest::Step click(int x, int y) {
    return [=] { qv::os::injectClick(at(x, y)); };
  }
  // The spectrum's and the bar's pixel columns and rows, 0..179.
  static qvtest::Step spectrum(int x, int y) { return click(232 + x, 8 + y); }
  static qvtest::Step bar(int y) { return click(425, 8 + y); }
  // A click into a field (Hue, Sat, Lum, Red, Green, Blue) and the text typed.
  static qvtest::Step type(int field, const char* text) {
    return [=] {
      qv::os::injectClick(at((field < 3 ? 334 : 408) + 15, 196 + (field % 3) * 20 + 9));
      for (const char* c = text; *c; ++c) qv::os::injectChar(*c);
    };
  }
  static int clientWidth() {
    RECT r{};
    GetClientRect(dialog(), &r);
    return r.right;
  }
  long run(COLORREF start, std::deque<qvtest::Step> steps, DWORD flags = 0) {
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = start;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | flags;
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
  // A colour that no swatch has is typed into the full dialog, the custom
  // row left alone; where the full dialog is barred it takes the first
  // custom place.
  EXPECT_EQ(run(RGB(255, 0, 0), {answer("#123456")}), static_cast<long>(RGB(0x12, 0x34, 0x56)));
  EXPECT_EQ(custom[0], RGB(1, 2, 3));
  EXPECT_TRUE(Recorder::eventsOf("unanswered").empty());
  const auto logged = Recorder::eventsOf("colordialog");
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().fields, std::vector<std::string>{"#123456"});
  EXPECT_EQ(run(RGB(255, 0, 0), {answer("#123456")}, CC_PREVENTFULLOPEN), static_cast<long>(RGB(0x12, 0x34, 0x56)));
  EXPECT_EQ(custom[0], RGB(0x12, 0x34, 0x56));
}

TEST_F(ColorDialogTest, TheFullDialogsSpectrumBarAndFieldsMakeTheColour) {
  using qvtest::keyStep;
  // Every case opens full on pure red: hue 0, saturation 240, luminance 120.
  const ColourCase cases[] = {
      {"the spectrum's top at hue 160 is blue", {spectrum(120, 0), keyStep(VK_RETURN)}, RGB(0, 0, 255)},
      {"the spectrum's bottom is grey", {spectrum(60, 179), keyStep(VK_RETURN)}, RGB(127, 127, 127)},
      {"the bar's top is white", {bar(0), keyStep(VK_RETURN)}, RGB(255, 255, 255)},
      {"the bar's bottom is black", {bar(179), keyStep(VK_RETURN)}, RGB(0, 0, 0)},
      {"the bar after the spectrum keeps the hue", {spectrum(120, 0), bar(45), keyStep(VK_RETURN)},
       RGB(128, 128, 255)},
      {"Hue 80 is green", {type(0, "80"), keyStep(VK_RETURN)}, RGB(0, 255, 0)},
      {"Lum 60 darkens", {type(2, "60"), keyStep(VK_RETURN)}, RGB(128, 0, 0)},
      {"Sat 0 is grey", {type(1, "0"), keyStep(VK_RETURN)}, RGB(127, 127, 127)},
      {"Red, Green and Blue typed", {type(3, "18"), type(4, "52"), type(5, "86"), keyStep(VK_RETURN)},
       RGB(18, 52, 86)},
      {"a number past the range is held at 255", {type(4, "300"), keyStep(VK_RETURN)}, RGB(255, 255, 0)},
      {"Backspace takes a digit back", {type(3, "12\b"), keyStep(VK_RETURN)}, RGB(1, 0, 0)},
      {"letters are refused", {type(5, "x7"), keyStep(VK_RETURN)}, RGB(255, 0, 7)},
      {"a swatch after the fields wins", {type(3, "18"), [] { qv::os::injectClick(swatch(40)); }, keyStep(VK_RETURN)},
       RGB(0, 0, 0)},
      {"Cancel after typing keeps nothing", {type(3, "18"), keyStep(VK_ESCAPE)}, -1},
  };
  for (const ColourCase& c : cases) {
    std::deque<qvtest::Step> steps(c.steps.begin(), c.steps.end());
    EXPECT_EQ(run(RGB(255, 0, 0), steps, CC_FULLOPEN), c.result) << c.name;
  }
}

TEST_F(ColorDialogTest, DefineOpensTheFullDialogUnlessBarredAndAddFillsTheCustomRow) {
  int narrow = 0, wide = 0;
  // "Define" widens the dialog; a click in the spectrum then picks blue and
  // "Add" puts it into the custom row's first place.
  EXPECT_EQ(run(RGB(255, 0, 0), {[&] { narrow = clientWidth(); }, click(100, 292 - 48),
                                 [&] { wide = clientWidth(); }, spectrum(120, 0), click(300, 292 - 18),
                                 qvtest::keyStep(VK_RETURN)}),
            static_cast<long>(RGB(0, 0, 255)));
  EXPECT_EQ(narrow, 222);
  EXPECT_EQ(wide, 452);
  EXPECT_EQ(custom[0], RGB(0, 0, 255));
  // Barred, the button does nothing and there is no spectrum to click.
  EXPECT_EQ(run(RGB(255, 0, 0), {click(100, 292 - 48), [&] { wide = clientWidth(); }, qvtest::keyStep(VK_RETURN)},
                CC_PREVENTFULLOPEN | CC_FULLOPEN),
            static_cast<long>(RGB(255, 0, 0)));
  EXPECT_EQ(wide, 222);
  // With CC_RGBINIT a colour no swatch has is where the full dialog starts.
  EXPECT_EQ(run(RGB(18, 52, 86), {qvtest::keyStep(VK_RETURN)}, CC_FULLOPEN), static_cast<long>(RGB(18, 52, 86)));
}

TEST_F(ColorDialogTest, TheDialogLooksAsApproved) {
  run(RGB(0, 128, 128), {[] {
                           qv::os::gdi::Image shot;
                           ASSERT_TRUE(qv::os::windowImage(dialog(), shot));
                           qvtest::expectGolden(shot, "tests/platform/os/user/golden", "colordialog_de.png");
                         },
                         qvtest::keyStep(VK_ESCAPE)});
}

TEST_F(ColorDialogTest, TheFullDialogLooksAsApproved) {
  run(RGB(0, 128, 128), {[] {
                           qv::os::gdi::Image shot;
                           ASSERT_TRUE(qv::os::windowImage(dialog(), shot));
                           qvtest::expectGolden(shot, "tests/platform/os/user/golden", "colordialog_full_de.png");
                         },
                         qvtest::keyStep(VK_ESCAPE)},
      CC_FULLOPEN);
}

}  // namespace
