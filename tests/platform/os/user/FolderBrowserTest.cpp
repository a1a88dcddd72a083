// The shell's folder browser as a window: a tree of drives and folders.
#include <gtest/gtest.h>

#include <deque>

#include "DesktopTest.h"
#include "Golden.h"
#include "ModalSteps.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Shell.h"
#include "platform/os/user/CommonDialogs.h"
#include "platform/os/user/Screen.h"
#include "platform/os/user/Window.h"

using qv::desktop::Recorder;

namespace {

// Puts two subfolders under C:\disc, buttons and then icons, each with one file, so one Down from
// the start selects buttons and a second Down selects icons.
class FolderBrowserTest : public qvtest::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    writeFile("C/disc/buttons/exit.bmp", "BM");
    writeFile("C/disc/icons/disc.ico", "ico");
  }
  // The folder chosen from C:\disc, or "" when cancelled.
  static std::string run(std::deque<qvtest::Step> steps) {
    // The A-variant takes char text, so the German UTF-8 title is converted to the ANSI code page;
    // keeping it in a named string keeps c_str() valid for the whole modal call.
    const std::string title = qv::os::ansi(u8"Geben Sie bitte den Ordner mit den Schaltflächen an");
    BROWSEINFOA bi{};
    bi.lpszTitle = title.c_str();
    // The tree's root is C:\disc; this item list is freed only after the dialog returns, and the
    // chosen list is freed once its path has been read.
    bi.pidlRoot = qv::os::itemListFromPath("C:\\disc");
    LPITEMIDLIST chosen = qvtest::runWithSteps([&] { return SHBrowseForFolderA(&bi); }, std::move(steps));
    ILFree(const_cast<LPITEMIDLIST>(bi.pidlRoot));
    // A null result means the browser was cancelled, which run reports as an empty string.
    if (!chosen) return {};
    char path[MAX_PATH] = {};
    SHGetPathFromIDListA(chosen, path);
    ILFree(chosen);
    return path;
  }
};

TEST_F(FolderBrowserTest, TheArrowsWalkTheTreeAndReturnChooses) {
  using qvtest::keyStep;
  EXPECT_EQ(run({keyStep(VK_DOWN), keyStep(VK_RETURN)}), "C:\\disc\\buttons");
  EXPECT_EQ(run({keyStep(VK_DOWN), keyStep(VK_DOWN), keyStep(VK_RETURN)}), "C:\\disc\\icons");
  // Left climbs above the root, and the path comes back as "C:" with no trailing backslash.
  EXPECT_EQ(run({keyStep(VK_LEFT), keyStep(VK_RETURN)}), "C:");
  EXPECT_EQ(run({keyStep(VK_ESCAPE)}), "");
  // A script's answer names the folder relative to the root, and it is taken without any keys
  // being pressed.
  EXPECT_EQ(run({[] { Recorder::pushAnswer("dialog", "icons"); }}), "C:\\disc\\icons");
  EXPECT_TRUE(Recorder::eventsOf("unanswered").empty());
}

TEST_F(FolderBrowserTest, TheBrowserLooksAsApproved) {
  run({[] {
         qv::os::gdi::Image shot;
         ASSERT_TRUE(qv::os::windowImage(FindWindow("QvFolderBrowser", nullptr), shot));
         qvtest::expectGolden(shot, "tests/platform/os/user/golden", "folderbrowser_de.png");
       },
       qvtest::keyStep(VK_ESCAPE)});
}

}  // namespace
