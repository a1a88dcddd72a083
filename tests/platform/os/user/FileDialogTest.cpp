// The open and save dialogs as windows a person or a script answers.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "DesktopTest.h"
#include "Golden.h"
#include "ModalSteps.h"
#include "platform/desktop/Clock.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/Paths.h"
#include "platform/os/user/CommonDialogs.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/MessageWindow.h"
#include "platform/os/user/Screen.h"
#include "platform/os/user/Window.h"

using qv::desktop::Recorder;

namespace {

class FileDialogTest : public qvtest::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    writeFile("C/disc/icons/disc.ico", "ico");
    writeFile("C/disc/icons/star.ico", "ico");
    writeFile("C/disc/pages/index.html", "<html>");
    writeFile("C/disc/readme.txt", "text");
    writeFile("C/disc/logo.ico", "ico");
  }
  static HWND dialog() { return FindWindow("QvFileDialog", nullptr); }
  // The middle of the list's row on the screen.
  static POINT row(int i) {
    POINT origin{0, 0};
    ClientToScreen(dialog(), &origin);
    return {origin.x + 60, origin.y + 40 + i * 17 + 8};
  }
  static qvtest::Step doubleClick(int i) {
    return [i] {
      qv::os::injectClick(row(i));
      qv::os::injectClick(row(i));
    };
  }
  static POINT inDialog(int x, int y) {
    POINT origin{0, 0};
    ClientToScreen(dialog(), &origin);
    return {origin.x + x, origin.y + y};
  }
  // "Look in" itself, and the middle of a line of its dropped list.
  static POINT lookInField() { return inDialog(200, 18); }
  static POINT lookInLine(int i) { return inDialog(150, 30 + i * 17 + 8); }
  static qvtest::Step click(POINT (*where)()) {
    return [where] { qv::os::injectClick(where()); };
  }
  static qvtest::Step clickLine(int i) {
    return [i] { qv::os::injectClick(lookInLine(i)); };
  }
  // The drop-down's line of C: (after My Computer and the drives before it).
  static int lineOfC() { return 1 + (qv::os::driveRoot('A') ? 1 : 0) + (qv::os::driveRoot('B') ? 1 : 0); }
  static qvtest::Step type(const char* text) {
    return [text] {
      for (const char* c = text; *c; ++c) qv::os::injectChar(*c);
    };
  }
  // Runs the dialog on C:\disc; the path chosen, or "" for none.
  std::string run(bool save, DWORD flags, std::deque<qvtest::Step> steps, const char* name = "") {
    char file[MAX_PATH] = {};
    std::strcpy(file, name);
    const char filter[] = "Icons\0*.ico\0All files\0*.*\0";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = "C:\\disc";
    ofn.lpstrDefExt = "ico";
    ofn.Flags = flags;
    const BOOL ok = qvtest::runWithSteps([&] { return save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn); },
                                         std::move(steps));
    return ok ? std::string(file) : std::string();
  }
};

struct FileCase {
  const char* name;
  std::vector<qvtest::Step> steps;
  const char* result;
};

TEST_F(FileDialogTest, APersonOpensFoldersAndChoosesFiles) {
  using qvtest::keyStep;
  // The list: icons, pages (folders), logo.ico; Up: C:\, above it the drives.
  const FileCase cases[] = {
      {"a double click enters a folder, a typed name is chosen",
       {doubleClick(0), keyStep(VK_TAB), type("star"), keyStep(VK_RETURN)}, "C:\\disc\\icons\\star.ico"},
      {"a double click on a file chooses it", {doubleClick(2)}, "C:\\disc\\logo.ico"},
      {"a full path typed", {type("C:\\disc\\readme.txt"), keyStep(VK_RETURN)}, "C:\\disc\\readme.txt"},
      {"a folder typed is entered", {type("icons"), keyStep(VK_RETURN), type("disc.ico"), keyStep(VK_RETURN)},
       "C:\\disc\\icons\\disc.ico"},
      {"the list by keys", {keyStep(VK_TAB, true), keyStep(VK_DOWN), keyStep(VK_RETURN), keyStep(VK_DOWN),
                            keyStep(VK_RETURN)}, "C:\\disc\\icons\\disc.ico"},
      {"Escape cancels", {keyStep(VK_ESCAPE)}, ""},
      {"a missing file is refused and told", {type("missing"), keyStep(VK_RETURN), keyStep(VK_RETURN),
                                               keyStep(VK_ESCAPE)}, ""},
  };
  for (const FileCase& c : cases) {
    std::deque<qvtest::Step> steps(c.steps.begin(), c.steps.end());
    EXPECT_EQ(run(false, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, steps), c.result) << c.name;
  }
  EXPECT_EQ(Recorder::eventsOf("msgbox").size(), 1u);
  EXPECT_TRUE(Recorder::eventsOf("unanswered").empty());
}

// Up twice from C:\disc shows the drives; C: and its folders are opened
// again by double clicks.
TEST_F(FileDialogTest, UpLeadsToTheDrives) {
  const int rowOfC = (qv::os::driveRoot('A') ? 1 : 0) + (qv::os::driveRoot('B') ? 1 : 0);
  auto clickUp = [] {
    POINT origin{0, 0};
    ClientToScreen(dialog(), &origin);
    qv::os::injectClick(POINT{origin.x + 398, origin.y + 18});
  };
  EXPECT_EQ(run(false, 0, {clickUp, clickUp, doubleClick(rowOfC), doubleClick(0), doubleClick(2)}),
            "C:\\disc\\logo.ico");
}

TEST_F(FileDialogTest, SavingOverAFileAsksFirst) {
  using qvtest::keyStep;
  // No leaves the dialog open; Yes replaces.
  EXPECT_EQ(run(true, OFN_OVERWRITEPROMPT, {type("logo"), keyStep(VK_RETURN), keyStep('N'), keyStep(VK_RETURN),
                                            keyStep('J')}),
            "C:\\disc\\logo.ico");
  EXPECT_EQ(Recorder::eventsOf("msgbox").size(), 2u);
  // A script types the name and presses OK.
  EXPECT_EQ(run(true, OFN_OVERWRITEPROMPT, {[] { Recorder::pushAnswer("dialog", "new"); }}), "C:\\disc\\new.ico");
}

TEST_F(FileDialogTest, TheDialogsLookAsApproved) {
  run(false, 0, {[] {
                   qv::os::gdi::Image shot;
                   ASSERT_TRUE(qv::os::windowImage(dialog(), shot));
                   qvtest::expectGolden(shot, "tests/platform/os/user/golden", "opendialog_de.png");
                 },
                 qvtest::keyStep(VK_ESCAPE)});
  // Dropped from a subfolder: the drives, the path's folders indented.
  run(false, 0, {doubleClick(0), click(lookInField),
                 [] {
                   qv::os::gdi::Image shot;
                   ASSERT_TRUE(qv::os::windowImage(dialog(), shot));
                   qvtest::expectGolden(shot, "tests/platform/os/user/golden", "opendialog_lookin_de.png");
                 },
                 qvtest::keyStep(VK_ESCAPE), qvtest::keyStep(VK_ESCAPE)});
  run(true, OFN_OVERWRITEPROMPT,
      {type("logo"), qvtest::keyStep(VK_RETURN),
       [] {
         RECT r;
         GetWindowRect(dialog(), &r);
         const qv::os::gdi::Image screen = qv::os::composeScreen();
         qv::os::gdi::Image shot;
         ASSERT_TRUE(shot.allocate(r.right - r.left, r.bottom - r.top));
         for (int y = 0; y < shot.height; ++y)
           for (int x = 0; x < shot.width; ++x) shot.at(x, y) = screen.at(r.left + x, r.top + y);
         qvtest::expectGolden(shot, "tests/platform/os/user/golden", "savedialog_overwrite_de.png");
       },
       qvtest::keyStep(VK_ESCAPE), qvtest::keyStep(VK_ESCAPE)});
}

// "Look in" drops a tree of My Computer, the drives, and the folders down
// to the shown one; choosing a line goes there, by mouse or by keys as in a
// drop-down list box; the focus stays on it. Each case ends by typing a name
// relative to where it went, so a wrong folder is refused and the dialog
// cancelled.
TEST_F(FileDialogTest, LookInDropsTheFoldersAboveAndTheDrives) {
  using qvtest::keyStep;
  const int c = lineOfC();
  const qvtest::Step toLookIn[] = {keyStep(VK_TAB, true), keyStep(VK_TAB, true)};
  const qvtest::Step toName[] = {keyStep(VK_TAB), keyStep(VK_TAB)};
  const FileCase cases[] = {
      {"a click drops it, a click on a line goes there",
       {click(lookInField), clickLine(c), toName[0], toName[1], type("disc\\logo.ico"), keyStep(VK_RETURN)}, "C:\\disc\\logo.ico"},
      {"a press dragged to a line and released there",
       {[] { qv::os::injectMouse(WM_LBUTTONDOWN, lookInField()); },
        [c] { qv::os::injectMouse(WM_MOUSEMOVE, lookInLine(c)); },
        [c] { qv::os::injectMouse(WM_LBUTTONUP, lookInLine(c)); }, toName[0], toName[1], type("disc\\logo.ico"), keyStep(VK_RETURN)},
       "C:\\disc\\logo.ico"},
      {"from a subfolder, the folder above it",
       {doubleClick(0), click(lookInField), clickLine(c + 1), toName[0], toName[1], type("logo.ico"), keyStep(VK_RETURN)},
       "C:\\disc\\logo.ico"},
      {"Alt+Down drops, Up marks the drive, Return goes there",
       {toLookIn[0], toLookIn[1], keyStep(VK_DOWN, false, true), keyStep(VK_UP), keyStep(VK_RETURN), toName[0],
        toName[1], type("disc\\logo.ico"), keyStep(VK_RETURN)},
       "C:\\disc\\logo.ico"},
      {"closed, Up goes to the line above at once",
       {toLookIn[0], toLookIn[1], keyStep(VK_UP), toName[0], toName[1], type("disc\\logo.ico"), keyStep(VK_RETURN)},
       "C:\\disc\\logo.ico"},
      {"a letter goes to the line starting with it",
       {toLookIn[0], toLookIn[1], type("c"), toName[0], toName[1], type("disc\\logo.ico"), keyStep(VK_RETURN)},
       "C:\\disc\\logo.ico"},
      {"F4 drops, Escape closes it unchanged and leaves the dialog open",
       {toLookIn[0], toLookIn[1], keyStep(VK_F4), keyStep(VK_UP), keyStep(VK_ESCAPE), toName[0], toName[1],
        type("logo.ico"), keyStep(VK_RETURN)},
       "C:\\disc\\logo.ico"},
      {"a click outside only closes it",
       {click(lookInField), [] { qv::os::injectClick(inDialog(380, 254)); }, toName[0], toName[1], type("logo.ico"),
        keyStep(VK_RETURN)},
       "C:\\disc\\logo.ico"},
      {"My Computer shows the drives", {toLookIn[0], toLookIn[1], keyStep(VK_HOME), toName[0], toName[1],
                                        type("C:"), keyStep(VK_RETURN), type("disc\\logo.ico"), keyStep(VK_RETURN)},
       "C:\\disc\\logo.ico"},
  };
  for (const FileCase& fc : cases) {
    std::deque<qvtest::Step> steps(fc.steps.begin(), fc.steps.end());
    EXPECT_EQ(run(false, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, steps), fc.result) << fc.name;
  }
  EXPECT_TRUE(Recorder::eventsOf("msgbox").empty());
  EXPECT_TRUE(Recorder::eventsOf("unanswered").empty());
}

// Letters typed in the file list select the next name starting with them;
// letters more than a second apart start again, the same letter again
// steps on. Return then chooses the selected file.
TEST_F(FileDialogTest, TypingInTheListSelectsTheNameStartingWithIt) {
  using qvtest::keyStep;
  writeFile("C/disc/icons/dot.ico", "ico");
  writeFile("C/disc/icons/sun.ico", "ico");
  auto pause = [](unsigned ms) -> qvtest::Step { return [ms] { qv::desktop::Clock::advance(ms); }; };
  // icons holds disc.ico, dot.ico, star.ico, sun.ico.
  const FileCase cases[] = {
      {"one letter", {type("s")}, "star.ico"},
      {"letters typed together", {type("su")}, "sun.ico"},
      {"a second between them still together", {type("s"), pause(1000), type("u")}, "sun.ico"},
      {"longer apart, the second letter alone (no name)", {type("s"), pause(1001), type("u")}, "star.ico"},
      {"the same letter again steps on", {type("dd")}, "dot.ico"},
      {"past the last, round to the first", {type("s"), pause(2000), type("s"), pause(2000), type("s")}, "star.ico"},
  };
  for (const FileCase& fc : cases) {
    std::deque<qvtest::Step> steps{doubleClick(0)};
    steps.insert(steps.end(), fc.steps.begin(), fc.steps.end());
    steps.push_back(keyStep(VK_RETURN));
    EXPECT_EQ(run(false, OFN_FILEMUSTEXIST, steps), std::string("C:\\disc\\icons\\") + fc.result) << fc.name;
  }
}

}  // namespace
