// The clipboard's text: open, empty, set and get of CF_TEXT, the rules of
// holding it open, and the text kept for the desktop's other programs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "UserFixture.h"
#include "platform/desktop/Profile.h"
#include "platform/os/kernel/LastError.h"
#include "platform/os/kernel/Memory.h"
#include "platform/os/user/Clipboard.h"

namespace {

class ClipboardTest : public usertest::UserTest {
 protected:
  static HGLOBAL text(const char* s) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, std::strlen(s) + 1);
    std::memcpy(GlobalLock(mem), s, std::strlen(s) + 1);
    GlobalUnlock(mem);
    return mem;
  }
};

TEST_F(ClipboardTest, TextSetIsTextGotUntilEmptied) {
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // held until closed
  EXPECT_TRUE(EmptyClipboard());
  HGLOBAL mem = text("Gr\xFC\xDF" "e, Welt");
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), mem);
  EXPECT_EQ(SetClipboardData(2, text("x")), nullptr);  // only text
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(got))), "Gr\xFC\xDF" "e, Welt");
  GlobalUnlock(static_cast<HGLOBAL>(got));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

  // Closed, nothing is given or taken.
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(GetLastError(), 1418u);
  EXPECT_FALSE(EmptyClipboard());

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  CloseClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

// The text lies in the per-user folder, where another program of the same
// desktop (started from this one or after it) finds it.
TEST_F(ClipboardTest, TheTextIsKeptForTheDesktopsOtherPrograms) {
  ASSERT_TRUE(qv::os::setClipboardText("shared"));
  std::string kept;
  std::ifstream in(std::filesystem::path(qv::desktop::cDriveRoot()) / "Windows" / "clipboard.txt");
  std::getline(in, kept);
  EXPECT_EQ(kept, "shared");
  std::string got;
  ASSERT_TRUE(qv::os::clipboardText(got));
  EXPECT_EQ(got, "shared");
  // A program holding it open keeps others out.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(qv::os::setClipboardText("other"));
  CloseClipboard();
  ASSERT_TRUE(qv::os::clipboardText(got));
  EXPECT_EQ(got, "shared");
}

}  // namespace
