/*
 * Exercises the message box from scripted answers, keys, clicks, an owner window, the shell's
 * replace question and approved screenshots. Answers are queued on the Recorder before the call,
 * and each call is then checked against the "msgbox", "beep", "unanswered" and "shellconfirm"
 * events it logs. The show helper opens a box together with a queue of steps; the tests use those
 * steps to inspect, click, type into or answer the box while it is still open. box() finds the
 * open box by its window class and yields null once it has closed.
 */
#include "platform/os/user/MessageBox.h"

#include <deque>
#include <functional>

#include "DesktopTest.h"
#include "Golden.h"
#include "ModalSteps.h"
#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Shell.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/MessageWindow.h"
#include "platform/os/user/Screen.h"
#include "platform/os/user/Window.h"

using qv::desktop::Recorder;

namespace {

// Helpers shared by the interaction tests and by the golden-picture fixture that derives from this
// class.
class MessageBoxTest : public qvtest::DesktopTest {
 protected:
  static int show(const std::function<int()>& open, std::deque<qvtest::Step> steps) {
    return qvtest::runWithSteps(open, std::move(steps));
  }
  // Any box open on the desktop is found, not only the one the current test opened, so every test
  // must leave none open.
  static HWND box() { return FindWindow(qv::os::user::kMessageWindowClass, nullptr); }
  static void key(UINT vk, bool shift = false, bool alt = false) { qvtest::pressKey(vk, shift, alt); }
  // The middle of the box's Nth button (from the left) on the screen.
  static POINT button(int n, int count) {
    RECT c;
    GetClientRect(box(), &c);
    POINT origin{0, 0};
    ClientToScreen(box(), &origin);
    // The layout assumes buttons 75 wide with 6 between them, all centred in one row; three
    // buttons take 3*75 + 2*6 = 237.
    const int row = count * 75 + (count - 1) * 6;
    const int left = (c.right - row) / 2;
    // Each button starts 81 further right, and +37 reaches its middle. With a client width of 400
    // and count 3, left is 81 and button 2 lies at x = 81 + 162 + 37 = 280. The row's middle is 22
    // above the client bottom.
    return {origin.x + left + n * 81 + 37, origin.y + c.bottom - 11 - 11};
  }
};

// One scripted call: the style, the answer queued for it, the return value expected and the button
// name logged.
struct BoxCase {
  UINT style;
  const char* scripted;  // nullptr: no answer
  int result;
  const char* logged;
};

TEST_F(MessageBoxTest, AnswersFromTheScriptOrTheDefaultButton) {
  const BoxCase cases[] = {
      {MB_OK, nullptr, IDOK, "OK"},
      {MB_OKCANCEL, "Cancel", IDCANCEL, "Cancel"},
      {MB_YESNO | MB_ICONQUESTION, "yes", IDYES, "Yes"},
      {MB_YESNO | MB_DEFBUTTON2, nullptr, IDNO, "No"},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, nullptr, IDCANCEL, "Cancel"},
      {MB_YESNOCANCEL, "No", IDNO, "No"},
      {MB_YESNOCANCEL, "&Nein", IDNO, "No"},  // the German label
      {MB_RETRYCANCEL, nullptr, IDRETRY, "Retry"},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, nullptr, IDIGNORE, "Ignore"},
      {MB_ABORTRETRYIGNORE, "Abort", IDABORT, "Abort"},
      // An answer the box has no button for leaves it open; with nobody
      // left to answer, its default button is pressed.
      {MB_YESNO, "OK", IDYES, "Yes"},
      // A default beyond the buttons falls back to the first.
      {MB_OK | MB_DEFBUTTON3, nullptr, IDOK, "OK"},
  };
  for (const BoxCase& c : cases) {
    Recorder::clearEvents();
    Recorder::clearAnswers();
    // Answers are cleared on each pass so a leftover from an earlier case cannot answer this box.
    if (c.scripted) Recorder::pushAnswer("msgbox", c.scripted);
    EXPECT_EQ(MessageBox(nullptr, "Text", "Title", c.style), c.result) << c.style;
    auto ev = Recorder::eventsOf("msgbox");
    ASSERT_EQ(ev.size(), 1u);
    // The logged fields are caption, text, the style as a decimal number and the English name of
    // the pressed button, even for the German answer "&Nein".
    EXPECT_EQ(ev[0].fields, (std::vector<std::string>{"Title", "Text", std::to_string(c.style), c.logged}));
    // What no script answered says so.
    const bool answered = c.scripted && std::string(c.scripted) != "OK";
    EXPECT_EQ(Recorder::eventsOf("unanswered").size(), answered ? 0u : 1u) << c.style;
    EXPECT_EQ(box(), nullptr);
  }
}

TEST_F(MessageBoxTest, CaptionDefaultsToTheLocalisedErrorAndBadTypesFail) {
  // With the profile's default language the missing caption becomes "Fehler"; setting language
  // 1033 makes the next one "Error".
  MessageBox(nullptr, "x", nullptr, MB_OK);
  qv::desktop::profile().langId = 1033;
  MessageBoxEx(nullptr, "y", nullptr, MB_OK, 0);
  auto ev = Recorder::eventsOf("msgbox");
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].fields[0], "Fehler");
  EXPECT_EQ(ev[1].fields[0], "Error");
  // 0x0F sets a button type outside the known ones: the call returns 0 and logs no "msgbox" event,
  // so the count stays at 2.
  EXPECT_EQ(MessageBox(nullptr, "z", "t", 0x0F), 0);
  EXPECT_EQ(Recorder::eventsOf("msgbox").size(), 2u);
}

TEST_F(MessageBoxTest, BeepsAreRecordedAndABoxSoundsAsItsIcon) {
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(nullptr, "x", "t", MB_OK | MB_ICONQUESTION);
  auto ev = Recorder::eventsOf("beep");
  ASSERT_EQ(ev.size(), 2u);
  // 48 and 32 are the values of MB_ICONEXCLAMATION and MB_ICONQUESTION, so the box beeps with its
  // icon's value.
  EXPECT_EQ(ev[0].line(), "beep\t48");
  EXPECT_EQ(ev[1].line(), "beep\t32");
}

struct KeyCase {
  UINT style;
  std::vector<std::function<void()>> keys;
  int result;
};

TEST_F(MessageBoxTest, TheKeyboardMovesTheFocusAndPressesButtons) {
  // Each key becomes a step that runs while the box is open, pressed in order.
  auto k = [](UINT vk, bool shift = false, bool alt = false) { return qvtest::keyStep(vk, shift, alt); };
  const KeyCase cases[] = {
      {MB_YESNOCANCEL, {k(VK_RETURN)}, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {k(VK_RETURN)}, IDNO},
      {MB_YESNOCANCEL, {k(VK_TAB), k(VK_RETURN)}, IDNO},
      {MB_YESNOCANCEL, {k(VK_TAB, true), k(VK_RETURN)}, IDCANCEL},
      {MB_YESNOCANCEL, {k(VK_RIGHT), k(VK_RIGHT), k(VK_RIGHT), k(VK_SPACE)}, IDYES},
      {MB_YESNOCANCEL, {k(VK_ESCAPE)}, IDCANCEL},
      {MB_OK, {k(VK_ESCAPE)}, IDOK},
      // Yes/No has no way out but its buttons: Escape does nothing.
      {MB_YESNO | MB_DEFBUTTON2, {k(VK_ESCAPE), k(VK_LEFT), k(VK_RETURN)}, IDYES},
      // The underlined letters of the German buttons, with and without Alt.
      {MB_YESNOCANCEL, {k('N')}, IDNO},
      {MB_ABORTRETRYIGNORE, {k('I', false, true)}, IDIGNORE},
      {MB_ABORTRETRYIGNORE, {k('W')}, IDRETRY},
  };
  for (const KeyCase& c : cases) {
    Recorder::clearEvents();
    // The keys are copied into a deque because show takes its steps by value.
    std::deque<std::function<void()>> steps(c.keys.begin(), c.keys.end());
    EXPECT_EQ(show([&] { return MessageBox(nullptr, "Text", "Title", c.style); }, steps), c.result) << c.style;
    // Every case ends by a key, so no box may fall back to its default unanswered.
    EXPECT_TRUE(Recorder::eventsOf("unanswered").empty()) << c.style;
  }
}

TEST_F(MessageBoxTest, AClickPressesTheButtonUnderTheMouseAndLettingGoElsewhereDoesNot) {
  // Button 2 of 3 is the third from the left, Cancel.
  EXPECT_EQ(show([] { return MessageBox(nullptr, "Text", "Title", MB_YESNOCANCEL); },
                 {[] { qv::os::injectClick(button(2, 3)); }}),
            IDCANCEL);
  // Pressed on No, let go over Yes: nothing; then a click on No.
  EXPECT_EQ(show([] { return MessageBox(nullptr, "Text", "Title", MB_YESNOCANCEL); },
                 {[] { qv::os::injectMouse(WM_LBUTTONDOWN, button(1, 3)); },
                  [] { qv::os::injectMouse(WM_MOUSEMOVE, button(0, 3)); },
                  [] { qv::os::injectMouse(WM_LBUTTONUP, button(0, 3)); },
                  [] { qv::os::injectClick(button(1, 3)); }}),
            IDNO);
  EXPECT_TRUE(Recorder::eventsOf("unanswered").empty());
}

TEST_F(MessageBoxTest, TheBoxIsInFrontOfItsDisabledOwnerUntilAnswered) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "OwnerTest";
  RegisterClassExA(&wc);
  HWND owner = CreateWindowEx(0, "OwnerTest", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  SetActiveWindow(owner);
  // Checks are recorded in a flag inside the step, because the step runs while show has not yet
  // returned.
  bool seen = false;
  // An answer given while the box is open presses its button.
  EXPECT_EQ(show([&] { return MessageBox(owner, "Text", "Title", MB_YESNO); },
                 {[&] {
                   // While open, the box must be active, owned by the window, visible, and the
                   // owner must be disabled.
                   seen = box() && GetActiveWindow() == box() && !IsWindowEnabled(owner) &&
                          GetWindow(box(), GW_OWNER) == owner && IsWindowVisible(box());
                 },
                  [] { Recorder::pushAnswer("msgbox", "No"); }}),
            IDNO);
  EXPECT_TRUE(seen);
  // After the answer the owner is enabled again and gets the activation back.
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(box(), nullptr);
  DestroyWindow(owner);
}

// The shell's question before it replaces a file is a box of its own: No
// keeps the file, Escape cancels the copy, Yes (its default) replaces.
TEST_F(MessageBoxTest, TheShellAsksInABoxBeforeItReplacesAFile) {
  writeFile("C/in/tool.txt", "new");
  writeFile("C/out/tool.txt", "old");
  auto copy = [] {
    // The shell reads lists ended by two nulls: the appended '\0' gives one and c_str() adds the
    // other.
    const std::string from = std::string("C:\\in\\tool.txt") + '\0', to = std::string("C:\\out") + '\0';
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    return SHFileOperationA(&op);
  };
  std::string shownText;
  // The first run reads the box's caption and then answers it with N, the German No.
  EXPECT_EQ(show(copy, {[&] {
                          char text[64] = {};
                          GetWindowText(box(), text, sizeof text);
                          shownText = text;
                        },
                        qvtest::keyStep('N')}),
            0);
  EXPECT_EQ(shownText, qv::os::ansi(u8"Ersetzen von Dateien bestätigen"));
  EXPECT_EQ(readFile(hostPath("C/out/tool.txt")), "old");
  // Escape cancels the whole copy, and the call returns ERROR_CANCELLED cast to int.
  EXPECT_EQ(show(copy, {qvtest::keyStep(VK_ESCAPE)}), static_cast<int>(ERROR_CANCELLED));
  EXPECT_EQ(readFile(hostPath("C/out/tool.txt")), "old");
  EXPECT_EQ(show(copy, {qvtest::keyStep(VK_RETURN)}), 0);
  EXPECT_EQ(readFile(hostPath("C/out/tool.txt")), "new");
  std::vector<std::string> answers;
  // The last field of each confirmation event holds the answer given, one event per run.
  for (const auto& e : Recorder::eventsOf("shellconfirm")) answers.push_back(e.fields.back());
  EXPECT_EQ(answers, (std::vector<std::string>{"no", "cancel", "yes"}));
}

// --- golden pictures -----------------------------------------------------------------

struct GoldenCase {
  const char* name;
  WORD lang;
  UINT style;
  const char8_t* caption;
  const char8_t* text;
};

// The golden cases reuse the helpers of MessageBoxTest, taking one GoldenCase as their parameter.
class MessageBoxGolden : public MessageBoxTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(MessageBoxGolden, TheBoxLooksAsApproved) {
  const GoldenCase& g = GetParam();
  // The language must be set before the box opens, because it picks the button labels shown in the
  // picture.
  qv::desktop::profile().langId = g.lang;
  // Captions and texts are written in UTF-8 and converted with qv::os::ansi before reaching the
  // ANSI call.
  const std::string caption = qv::os::ansi(g.caption), text = qv::os::ansi(g.text);
  // The first step takes the picture of the open box, and the second presses Return so that show
  // can return.
  show([&] { return MessageBox(nullptr, text.c_str(), caption.c_str(), g.style); },
       {[&] {
          qv::os::gdi::Image shot;
          ASSERT_TRUE(qv::os::windowImage(box(), shot));
          qvtest::expectGolden(shot, "tests/platform/os/user/golden", std::string("msgbox_") + g.name + ".png");
        },
        [] { key(VK_RETURN); }});
}

// Each case's name becomes both the test's suffix and the golden file name msgbox_<name>.png.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxGolden,
    ::testing::Values(
        GoldenCase{"error_ok_de", 1031, MB_OK | MB_ICONHAND, u8"Fehler",
                   u8"Die Konfigurations-Datei \"D:\\autorun.inf\" kann nicht gefunden werden."},
        GoldenCase{"question_yesnocancel_de", 1031, MB_YESNOCANCEL | MB_ICONQUESTION, u8"Quorvel Designer",
                   u8"Das Projekt wurde geändert. Sollen die Änderungen gespeichert werden?"},
        GoldenCase{"warning_okcancel_en", 1033, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, u8"Warning",
                   u8"The file already exists."},
        GoldenCase{"information_abortretryignore_en", 1033, MB_ABORTRETRYIGNORE | MB_ICONASTERISK,
                   u8"Information",
                   u8"A long message wraps at the width the platform gives a box, so that it reads as lines of a "
                   u8"paragraph and not as one line across the whole screen: the box grows in height instead.\r\n\r\n"
                   u8"A second paragraph after an empty line."},
        GoldenCase{"none_retrycancel_de", 1031, MB_RETRYCANCEL, u8"Drucken", u8"Kein Drucker."},
        GoldenCase{"question_yesno_en", 1033, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, u8"Confirm",
                   u8"Replace the file?"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
