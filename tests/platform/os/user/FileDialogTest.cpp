// The open and save dialogs as windows a person or a script answers.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "DesktopTest.h"
#include "Golden.h"
#include "ModalSteps.h"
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

}  // namespace
