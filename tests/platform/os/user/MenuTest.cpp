/*
 * Checks the platform's menus: the system menu's items in the profile's language and the
 * per-window copy behind it, popup menus built and edited by position and by command,
 * TrackPopupMenu answered by a script or worked as a window by injected keys and mouse, system
 * commands, and the look of an open submenu against a golden image. The fixture's items helper
 * turns a menu into (id, text) pairs that can be compared whole. sampleMenu and itemPoint give
 * each window-driven case the same menu and find its items on screen. Steps passed to runWithSteps
 * run while the modal menu loop is open, so menu windows are looked up when each step runs.
 */
#include "Golden.h"
#include "ModalSteps.h"
#include "UserFixture.h"
#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/MenuWindow.h"
#include "platform/os/user/Screen.h"

using namespace usertest;
using qv::desktop::Recorder;

namespace {

class MenuTest : public UserTest {
 protected:
  // A submenu item reads back as id (UINT)-1 and a separator as id 0 with empty text; texts longer
  // than 63 chars are cut short by the buffer.
  std::vector<std::pair<UINT, std::string>> items(HMENU m) {
    std::vector<std::pair<UINT, std::string>> r;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      char buf[64] = {};
      GetMenuString(m, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
      r.push_back({GetMenuItemID(m, i), buf});
    }
    return r;
  }
};

using Items = std::vector<std::pair<UINT, std::string>>;

// Under the default profile the items are German; the ANSI conversion keeps umlauts and ß in the
// code page the A-API returns.
TEST_F(MenuTest, SystemMenuHasTheStandardItemsInTheProfilesLanguage) {
  HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(items(sys), (Items{{SC_RESTORE, "&Wiederherstellen"},
                               {SC_MOVE, "&Verschieben"},
                               {SC_SIZE, qv::os::ansi(u8"&Größe ändern")},
                               {SC_MINIMIZE, "Mi&nimieren"},
                               {SC_MAXIMIZE, "Ma&ximieren"},
                               {0, ""},
                               {SC_CLOSE, qv::os::ansi(u8"&Schließen\tAlt+F4")}}));
  // A window shown at normal size has Restore greyed and Maximize enabled.
  EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // Position 5 is the separator between Maximize and Close.
  EXPECT_EQ(GetMenuState(sys, 5, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys);  // the same copy again

  // Dialog frames get the short menu; English profiles English texts.
  qv::desktop::profile().langId = 1033;
  // With WS_EX_DLGMODALFRAME the menu shrinks to Move, a separator and Close, in English now that
  // langId is 1033.
  HWND dlg = make(WS_POPUP | WS_CAPTION | WS_SYSMENU, {0, 0, 100, 100}, nullptr, WS_EX_DLGMODALFRAME);
  EXPECT_EQ(items(GetSystemMenu(dlg, FALSE)), (Items{{SC_MOVE, "&Move"}, {0, ""}, {SC_CLOSE, "&Close\tAlt+F4"}}));
}

TEST_F(MenuTest, AppendingToTheSystemMenuAndRevertingOrDestroyingDropsTheCopy) {
  HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  HMENU sys = GetSystemMenu(w, FALSE);
  EXPECT_TRUE(AppendMenu(sys, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenu(sys, MF_STRING, 1281, "&Info..."));
  // The 7 standard items plus the 2 appended give 9, and the new command sits at index 8.
  EXPECT_EQ(GetMenuItemCount(sys), 9);
  EXPECT_EQ(GetMenuItemID(sys, 8), 1281u);
  // Reverting returns null and destroys the copy, so the old handle is no longer a menu and the
  // next call builds a fresh 7-item copy.
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  HMENU fresh = GetSystemMenu(w, FALSE);
  EXPECT_EQ(GetMenuItemCount(fresh), 7);
  // Destroying the window also destroys its system-menu copy.
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(fresh));
}

TEST_F(MenuTest, ItemsCanBeInsertedChangedCheckedAndRemoved) {
  HMENU m = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 20, "Inner");
  AppendMenu(m, MF_STRING, 10, "One");
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
  InsertMenu(m, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 5, "Zero");
  // By command, the separator goes in before the item with ID 10, giving Zero, separator, One,
  // More.
  InsertMenu(m, 10, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
  EXPECT_EQ(items(m), (Items{{5, "Zero"}, {0, ""}, {10, "One"}, {static_cast<UINT>(-1), "More"}}));
  EXPECT_EQ(GetSubMenu(m, 3), sub);
  // The submenu item's state carries the submenu's item count (1) in its high byte, ORed with
  // MF_POPUP.
  EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION), (1u << 8) | MF_POPUP);
  EXPECT_EQ(GetMenuState(m, 5, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  // Commands are found in submenus too.
  EXPECT_EQ(CheckMenuItem(m, 20, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(m, 20, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(m, 5, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  // An unknown command gives -1 from both CheckMenuItem and GetMenuState.
  EXPECT_EQ(CheckMenuItem(m, 99, MF_BYCOMMAND), static_cast<DWORD>(-1));
  EXPECT_EQ(GetMenuState(m, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_TRUE(ModifyMenu(m, 10, MF_BYCOMMAND | MF_STRING, 11, "Eins"));
  EXPECT_EQ(items(m)[2], std::make_pair(11u, std::string("Eins")));

  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
  info.dwTypeData = const_cast<char*>("Two");
  info.wID = 12;
  info.fState = MFS_CHECKED;
  info.dwItemData = 77;
  // TRUE means by position, so Two goes in at index 1 and the menu becomes Zero, Two, separator,
  // Eins, More.
  EXPECT_TRUE(InsertMenuItem(m, 1, TRUE, &info));
  MENUITEMINFOA back{};
  back.cbSize = sizeof back;
  back.fMask = MIIM_STRING | MIIM_STATE | MIIM_DATA;
  // FALSE means by command (12). With no buffer given, cch reports the text's length without the
  // terminator.
  EXPECT_TRUE(GetMenuItemInfo(m, 12, FALSE, &back));
  EXPECT_EQ(back.cch, 3u);
  EXPECT_EQ(back.dwItemData, 77u);
  EXPECT_EQ(back.fState, static_cast<UINT>(MFS_CHECKED));

  // Position 4 is More; RemoveMenu only unhooks the submenu, while DeleteMenu below also destroys
  // it.
  EXPECT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));  // the submenu stays
  EXPECT_TRUE(IsMenu(sub));
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
  EXPECT_TRUE(DeleteMenu(m, GetMenuItemCount(m) - 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_EQ(GetMenuItemCount(m), -1);
  // A destroyed handle fails every call, and the reason is left in GetLastError.
  EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(MenuTest, TrackPopupMenuIsRecordedAndAnsweredByScript) {
  HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 10, "&Open");
  AppendMenu(m, MF_STRING | MF_GRAYED, 11, "&Print");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, 12, "E&xit\tAlt+X");
  struct Case {
    const char* answer;  // nullptr: none scripted
    int result;
  };
  // Answers are matched against item texts without their ampersand and without the tab's
  // accelerator part, with letter case ignored, or taken as an ID. A grey item, a cancel or no
  // answer each give 0.
  const Case cases[] = {{"Open", 10}, {"exit", 12}, {"12", 12}, {"Print", 0}, {"cancel", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    // Clearing first means no answer left over from an earlier case can be taken.
    Recorder::clearAnswers();
    if (c.answer) Recorder::pushAnswer("popupmenu", c.answer);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 40, 50, 0, w, nullptr), c.result) << (c.answer ? c.answer : "-");
  }
  auto ev = Recorder::eventsOf("popupmenu");
  ASSERT_EQ(ev.size(), 6u);
  // Each call is recorded with x, y and the item texts joined by '|', a separator written as '-';
  // all six calls are logged, the unanswered one included.
  EXPECT_EQ(ev[0].fields, (std::vector<std::string>{"40", "50", "&Open|&Print|-|E&xit\tAlt+X"}));
  EXPECT_EQ(names({WM_INITMENUPOPUP}, w).size(), 6u);

  // Without TPM_RETURNCMD the choice arrives as WM_COMMAND, or as
  // WM_SYSCOMMAND for the system menu.
  log().clear();
  Recorder::pushAnswer("popupmenu", "Open");
  // Without TPM_RETURNCMD the call returns TRUE and the choice is sent to w as a command instead.
  EXPECT_TRUE(TrackPopupMenu(m, 0, 0, 0, 0, w, nullptr));
  Recorder::pushAnswer("popupmenu", "Ma&ximieren");
  TrackPopupMenu(GetSystemMenu(w, FALSE), 0, 0, 0, 0, w, nullptr);
  // The pump runs before the log is checked, so the commands from both calls have reached w;
  // Maximize from the system menu then leaves w zoomed.
  qv::os::pumpMessages();
  EXPECT_EQ(names({WM_COMMAND, WM_SYSCOMMAND}, w), (std::vector<std::string>{"WM_COMMAND", "WM_SYSCOMMAND"}));
  EXPECT_TRUE(IsZoomed(w));
}

TEST_F(MenuTest, SystemCommandsMinimiseRestoreAndClose) {
  HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(w));
  SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(w));
  // Handlers may refuse the close; the default destroys the window.
  onMessage([](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) { return m == WM_CLOSE && (r = 0, true); });
  SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(w));
  onMessage(nullptr);
  SendMessage(w, WM_SYSCOMMAND, SC_CLOSE | 0x2, 0);  // the low four bits are the platform's own
  EXPECT_FALSE(IsWindow(w));
}

// A menu of each kind of item: a plain one, a checked one with its
// accelerator, a separator, a grey one, and a submenu with a radio item.
HMENU sampleMenu() {
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 20, "&Alpha");
  AppendMenu(sub, MF_STRING, 21, "&Beta");
  // Marks Beta (21) as the radio choice in the range 20..21.
  CheckMenuRadioItem(sub, 20, 21, 21, MF_BYCOMMAND);
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 10, "&Open");
  AppendMenu(m, MF_STRING | MF_CHECKED, 11, "&Save\tCtrl+S");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING | MF_GRAYED, 12, "&Disabled");
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");
  return m;
}

// The middle of a menu window's item on the screen.
POINT itemPoint(int level, int item) {
  std::vector<HWND> windows;
  // Walking from the top window downwards and inserting each at the front puts the lowest menu
  // window at level 0 and a submenu above it at level 1.
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(h, cls, sizeof cls);
    if (std::string(cls) == qv::os::user::kMenuWindowClass && IsWindowVisible(h)) windows.insert(windows.begin(), h);
  }
  RECT r{};
  // A level with no window leaves r at zero, so the point is taken from the screen's origin.
  if (static_cast<size_t>(level) < windows.size()) GetWindowRect(windows[static_cast<size_t>(level)], &r);
  // Items are 17 high, separators 9, below a 3-pixel frame.
  const int tops[] = {3, 20, 37, 46, 63};
  return {r.left + 30, r.top + tops[item] + 8};
}

struct MenuCase {
  const char* name;
  std::vector<qvtest::Step> steps;
  UINT result;
};

TEST_F(MenuTest, APopupMenuIsAWindowOperatedByKeysAndMouse) {
  HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  using qvtest::keyStep;
  auto move = [](int level, int item) { return [=] { qv::os::injectMouse(WM_MOUSEMOVE, itemPoint(level, item)); }; };
  auto click = [](int level, int item) { return [=] { qv::os::injectClick(itemPoint(level, item)); }; };
  // For example, three Ups from no selection go to More, then Disabled, then skip the separator to
  // Save (11). Keys can land on the grey item, but Return there chooses nothing.
  const MenuCase cases[] = {
      {"Return on the first", {keyStep(VK_DOWN), keyStep(VK_RETURN)}, 10},
      {"the separator is skipped", {keyStep(VK_UP), keyStep(VK_UP), keyStep(VK_UP), keyStep(VK_RETURN)}, 11},
      {"a grey item is not chosen", {keyStep(VK_UP), keyStep(VK_UP), keyStep(VK_RETURN), keyStep(VK_ESCAPE)}, 0},
      {"a letter opens the submenu", {keyStep('M'), keyStep(VK_RETURN)}, 20},
      {"Right opens, Down moves", {keyStep(VK_UP), keyStep(VK_RIGHT), keyStep(VK_DOWN), keyStep(VK_RETURN)}, 21},
      // Left back to More; Up to the grey item, which Return does not choose.
      {"Left closes the submenu", {keyStep('M'), keyStep(VK_LEFT), keyStep(VK_UP), keyStep(VK_RETURN), keyStep(VK_ESCAPE)}, 0},
      {"Escape dismisses", {keyStep(VK_ESCAPE)}, 0},
      {"a letter chooses", {keyStep('S')}, 11},
      {"a click chooses", {move(0, 1), click(0, 0)}, 10},
      {"hovering opens the submenu", {move(0, 4), click(1, 1)}, 21},
      {"a click on the grey item does nothing", {click(0, 3), click(0, 1)}, 11},
      {"a click outside dismisses", {[] { qv::os::injectClick(POINT{900, 700}); }}, 0},
  };
  for (const MenuCase& c : cases) {
    // Each case gets a fresh menu, destroyed afterwards, so no selection or state carries over
    // from the case before.
    HMENU m = sampleMenu();
    std::deque<qvtest::Step> steps(c.steps.begin(), c.steps.end());
    EXPECT_EQ(static_cast<UINT>(qvtest::runWithSteps(
                  [&] { return TrackPopupMenu(m, TPM_RETURNCMD, 40, 50, 0, w, nullptr); }, steps)),
              c.result)
        << c.name;
    DestroyMenu(m);
  }
  EXPECT_TRUE(Recorder::eventsOf("unanswered").empty());
  // Every menu window has closed by the time each TrackPopupMenu call returns.
  EXPECT_EQ(FindWindow(qv::os::user::kMenuWindowClass, nullptr), nullptr);
}

// An answer given while the menu is open chooses its item; the menu with
// its submenu open as it shows.
TEST_F(MenuTest, TheMenuWithItsSubmenuOpenLooksAsApprovedAndTakesAnAnswer) {
  HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 300, 200});
  HMENU m = sampleMenu();
  EXPECT_EQ(qvtest::runWithSteps(
                [&] { return TrackPopupMenu(m, TPM_RETURNCMD, 40, 50, 0, w, nullptr); },
                {[] { qv::os::injectMouse(WM_MOUSEMOVE, itemPoint(0, 4)); },
                 [] { qv::os::injectMouse(WM_MOUSEMOVE, itemPoint(1, 1)); },
                 [] {
                   const qv::os::gdi::Image screen = qv::os::composeScreen();
                   qv::os::gdi::Image shot;
                   // The 200x110 shot starts at (35,45), just above and left of the menu's origin
                   // at (40,50), wide enough to take in the open submenu.
                   ASSERT_TRUE(shot.allocate(200, 110));
                   for (int y = 0; y < shot.height; ++y)
                     for (int x = 0; x < shot.width; ++x) shot.at(x, y) = screen.at(35 + x, 45 + y);
                   qvtest::expectGolden(shot, "tests/platform/os/user/golden", "menu_submenu_open.png");
                 },
                 [] { Recorder::pushAnswer("popupmenu", "Alpha"); }}),
            20);
  DestroyMenu(m);
}

}  // namespace
