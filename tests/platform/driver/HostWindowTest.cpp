// The desktop on a host display, over the fake display: what the window
// shows after a window moves, the person's keys and characters as the
// desktop's input, focus loss as another program taking the foreground,
// closing the host window, and the one wait that another thread wakes.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "DesktopTest.h"
#include "platform/desktop/Clock.h"
#include "platform/display/FakeDisplay.h"
#include "platform/driver/HostWindow.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/gdi/Icon.h"
#include "platform/os/user/HostLink.h"
#include "platform/os/user/Screen.h"
#include "platform/os/user/User.h"

using qv::display::Event;
using qv::display::FakeDisplay;

namespace {

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// One list shared by every window of the test class. SetUp clears it, so each test starts empty.
std::vector<Seen>& seen() {
  static std::vector<Seen> s;
  return s;
}

// Records input, activation and close messages in arrival order. It paints its whole client area
// one solid colour so that pixels on the host display can be checked.
LRESULT recordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR: case WM_SYSCHAR:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MOUSEWHEEL: case WM_ACTIVATEAPP: case WM_NCACTIVATE: case WM_CLOSE:
      seen().push_back({msg, wp, lp});
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // RGB(200, 30, 40) appears on the display as 0xC81E28 in red, green, blue order, which is
      // the value the move test expects.
      HBRUSH b = CreateSolidBrush(RGB(200, 30, 40));
      FillRect(dc, &r, b);
      DeleteObject(b);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      break;
  }
  // Returning 0 for WM_CLOSE keeps DefWindowProc from destroying the window, so a close request
  // can be counted without the window disappearing.
  if (msg == WM_CLOSE) return 0;
  return DefWindowProc(hwnd, msg, wp, lp);
}

class HostWindowTest : public qvtest::DesktopTest {
 protected:
  void SetUp() override {
    qvtest::DesktopTest::SetUp();
    seen().clear();
    WNDCLASS wc{};
    // CS_DBLCLKS lets a second quick press arrive as WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "QvHostTest";
    // The class cursor is the I-beam, which the cursor test expects while the pointer is over the
    // window.
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    RegisterClass(&wc);
    win = CreateWindowEx(0, "QvHostTest", "Host", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                         nullptr, nullptr);
    SetFocus(win);
    fake = std::make_shared<FakeDisplay>();
    // The display opens at the screen's size with "qvtest" in the title. That is the title the
    // first test checks.
    ASSERT_TRUE(qv::desktop::startDisplay(fake, "qvtest"));
    qv::os::pumpMessages();
    // Messages from creating and activating the window are discarded, so each test sees only what
    // its own events cause.
    seen().clear();
  }
  void TearDown() override {
    // The display stops before the window is destroyed and before the base class tears down the
    // desktop.
    qv::desktop::stopDisplay();
    DestroyWindow(win);
    qvtest::DesktopTest::TearDown();
  }
  // Hands the queued host events to the desktop and lets the window take
  // what they became, as its message loop would.
  void feed() {
    // A wait of 0 takes the queued host events without blocking and turns them into messages for
    // this thread.
    qv::os::hostLinkOfThisThread()->wait(0);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // TranslateMessage runs as it would in a real message loop, so the tests see whatever
      // characters it adds from key messages.
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // Sends the changed parts of the composed screen to the fake display. The fake display records
  // each call's boxes in presents.
  void present() { qv::os::hostLinkOfThisThread()->present(); }
  std::vector<Seen> only(UINT msg) const {
    std::vector<Seen> r;
    for (const Seen& s : seen())
      if (s.msg == msg) r.push_back(s);
    return r;
  }
  // The host window's own events, which carry nothing but their kind.
  void queue(Event::Kind kind) {
    Event e;
    e.kind = kind;
    fake->queue(e);
  }
  // Symbol 0 stands for a key without a symbol, such as Enter or Ctrl.
  static Event key(bool down, unsigned usage, char32_t symbol = 0) {
    Event e;
    e.kind = down ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    e.usage = usage;
    e.symbol = symbol;
    return e;
  }
  static Event text(std::u32string t) {
    Event e;
    e.kind = Event::Kind::Text;
    e.text = std::move(t);
    return e;
  }
  static Event mouse(Event::Kind kind, int x, int y, qv::display::Button b = qv::display::Button::Left) {
    Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = b;
    return e;
  }
  // Whether the host window shows what the desktop composes.
  bool showsTheScreen() const {
    // Compares every composed pixel, ignoring the top byte, with the displayed pixel at index y *
    // width + x.
    qv::os::gdi::Image screen = qv::os::composeScreen();
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x)
        if ((screen.at(x, y) & 0xFFFFFF) !=
            fake->shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(fake->width) + static_cast<std::size_t>(x)])
          return false;
    return true;
  }

  HWND win = nullptr;
  std::shared_ptr<FakeDisplay> fake;
};

TEST_F(HostWindowTest, OpensAtTheScreensSizeAndShowsAllOfItFirstThenOnlyWhatChanged) {
  EXPECT_EQ(fake->title, "Quorvel - qvtest");
  EXPECT_EQ(fake->width, 1024);
  EXPECT_EQ(fake->height, 768);
  // The first present sends one box covering the whole 1024 by 768 screen.
  present();
  ASSERT_EQ(fake->presents.size(), 1u);
  ASSERT_EQ(fake->presents[0].size(), 1u);
  EXPECT_EQ(fake->presents[0][0].x2, 1024);
  EXPECT_EQ(fake->presents[0][0].y2, 768);
  EXPECT_TRUE(showsTheScreen());

  // Nothing changed: nothing is shown again.
  present();
  EXPECT_EQ(fake->presents.size(), 1u);

  // A move shows again where the window was and where it is, nothing else.
  SetWindowPos(win, nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  qv::os::pumpMessages();
  present();
  ASSERT_EQ(fake->presents.size(), 2u);
  qv::os::gdi::RegionData want(100, 100, 300, 250);
  want.unite(qv::os::gdi::RegionData(400, 300, 600, 450));
  qv::os::gdi::RegionData got;
  // The boxes may split the area in any way, so they are united into one region before comparing.
  for (const qv::display::Box& b : fake->presents[1]) got.unite(qv::os::gdi::RegionData(b.x1, b.y1, b.x2, b.y2));
  EXPECT_TRUE(got == want);
  EXPECT_TRUE(showsTheScreen());
  // Pixel (405, 305) lies inside the moved window and shows its paint colour.
  EXPECT_EQ(fake->shown[305 * 1024 + 405], 0x00C81E28u);
}

TEST_F(HostWindowTest, ExposedShowsTheWholeScreenAgain) {
  present();
  // An Exposed event makes the next present send the whole screen again as one box, even though
  // nothing on it changed.
  queue(Event::Kind::Exposed);
  feed();
  present();
  ASSERT_EQ(fake->presents.size(), 2u);
  ASSERT_EQ(fake->presents[1].size(), 1u);
  EXPECT_EQ(fake->presents[1][0].x2 - fake->presents[1][0].x1, 1024);
}

TEST_F(HostWindowTest, KeysTakeTheirVirtualKeyFromTheLayoutAndTheirScanCodeFromThePlace) {
  struct Case {
    unsigned usage;
    char32_t symbol;
    UINT vk;
    WORD scan;
    bool extended;
  };
  // The virtual key follows the symbol the layout gives, while the scan code follows the physical
  // place. The same usage 0x1C gives 'Z' or 'Y' depending on its symbol, but always the scan code
  // 0x15.
  const Case cases[] = {
      {0x1C, U'z', 'Z', 0x15, false},          // German: Z where the US layout has Y
      {0x1D, U'y', 'Y', 0x2C, false},          // and Y where it has Z
      {0x1C, U'y', 'Y', 0x15, false},          // US
      {0x34, U'\u00E4', VK_OEM_7, 0x28, false},  // ä
      {0x2D, U'\u00DF', VK_OEM_4, 0x0C, false},  // ß
      {0x33, U'\u00F6', VK_OEM_3, 0x27, false},  // ö
      {0x64, U'<', VK_OEM_102, 0x56, false},
      {0x1E, U'1', '1', 0x02, false},
      {0x59, 0, VK_NUMPAD1, 0x4F, false},
      {0x58, 0, VK_RETURN, 0x1C, true},        // the keypad's Enter
      {0x28, 0, VK_RETURN, 0x1C, false},
      {0x50, 0, VK_LEFT, 0x4B, true},
      {0x4C, 0, VK_DELETE, 0x53, true},
      {0xE4, 0, VK_CONTROL, 0x1D, true},       // right Ctrl
      {0xE0, 0, VK_CONTROL, 0x1D, false},
      {0xE5, 0, VK_SHIFT, 0x36, false},
      {0x3E, 0, VK_F5, 0x3F, false},
      {0x44, 0, VK_F11, 0x57, false},
      {0x03, 0, 0, 0, false},                  // no key
  };
  for (const Case& c : cases) {
    // A usage with no key gives an all-zero HostKey.
    qv::os::HostKey k = qv::os::hostKeyOf(c.usage, c.symbol);
    EXPECT_EQ(k.vk, c.vk) << std::hex << c.usage;
    EXPECT_EQ(k.scan, c.scan) << std::hex << c.usage;
    EXPECT_EQ(k.extended, c.extended) << std::hex << c.usage;
  }
}

TEST_F(HostWindowTest, ALetterArrivesOnceAsTheLayoutTypedItWithItsKeyAround) {
  // German layout: the key at the US layout's Z types "y".
  fake->queue(key(true, 0x1D, U'y'));
  fake->queue(text(U"y"));
  fake->queue(key(false, 0x1D, U'y'));
  feed();
  ASSERT_EQ(seen().size(), 3u);
  EXPECT_EQ(seen()[0].msg, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(seen()[0].wParam, static_cast<WPARAM>('Y'));
  // Bits 16 to 23 of a key message's lParam hold the scan code. Here it is 0x2C, taken from the
  // place, while the virtual key 'Y' comes from the symbol.
  EXPECT_EQ((seen()[0].lParam >> 16) & 0xFF, 0x2C);
  EXPECT_EQ(seen()[1].msg, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(seen()[1].wParam, static_cast<WPARAM>('y'));
  EXPECT_EQ(seen()[2].msg, static_cast<UINT>(WM_KEYUP));
}

TEST_F(HostWindowTest, CharactersComeInTheAnsiCodePageAndThoseItLacksAreDropped) {
  // Five of the six characters exist in the ANSI code page and arrive as one WM_CHAR each. The
  // last one is missing from that code page and is dropped without leaving a gap.
  fake->queue(text(U"\u00E4\u00DF\u20AC\u00C4z\u2603"));
  feed();
  std::vector<WPARAM> chars;
  for (const Seen& s : only(WM_CHAR)) chars.push_back(s.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{0xE4, 0xDF, 0x80, 0xC4, 'z'}));
}

TEST_F(HostWindowTest, KeysThatTypeNoTextStillGiveTheirControlCharacters) {
  fake->queue(key(true, 0x28));  // Enter
  fake->queue(key(false, 0x28));
  fake->queue(key(true, 0x2A));  // Backspace
  fake->queue(key(false, 0x2A));
  fake->queue(key(true, 0xE0));  // Ctrl+A
  fake->queue(key(true, 0x04, U'a'));
  fake->queue(key(false, 0x04, U'a'));
  fake->queue(key(false, 0xE0));
  feed();
  std::vector<WPARAM> chars;
  for (const Seen& s : only(WM_CHAR)) chars.push_back(s.wParam);
  // With no text event, Enter gives '\r', Backspace gives 0x08 and Ctrl+A gives 0x01.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'\r', 0x08, 0x01}));
}

TEST_F(HostWindowTest, AltGrIsCtrlAndAltAsOnTheGermanLayout) {
  // The AltGr key goes down first and produces Ctrl and then Alt.
  fake->queue(key(true, 0xE6));
  fake->queue(key(true, 0x14, U'q'));
  fake->queue(text(U"@"));
  fake->queue(key(false, 0x14, U'q'));
  fake->queue(key(false, 0xE6));
  feed();
  ASSERT_GE(seen().size(), 2u);
  EXPECT_EQ(seen()[0].wParam, static_cast<WPARAM>(VK_CONTROL));
  EXPECT_EQ(seen()[1].wParam, static_cast<WPARAM>(VK_MENU));
  // Bit 24 of lParam marks the Alt as the extended, right-hand key.
  EXPECT_NE(seen()[1].lParam & (1 << 24), 0);
  std::vector<WPARAM> chars;
  for (const Seen& s : only(WM_CHAR)) chars.push_back(s.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'@'}));
  // Because Ctrl is held as well, '@' arrives as an ordinary WM_CHAR, not as a system character.
  EXPECT_TRUE(only(WM_SYSCHAR).empty());
  // After both releases, no modifier stays down in the asynchronous key state.
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
}

TEST_F(HostWindowTest, MouseButtonsDoubleClicksAndTheWheelArriveWhereThePointerIs) {
  fake->queue(mouse(Event::Kind::MouseMove, 150, 130));
  fake->queue(mouse(Event::Kind::ButtonDown, 150, 130));
  fake->queue(mouse(Event::Kind::ButtonUp, 150, 130));
  fake->queue(mouse(Event::Kind::ButtonDown, 150, 130));
  fake->queue(mouse(Event::Kind::ButtonUp, 150, 130));
  fake->queue(mouse(Event::Kind::ButtonDown, 160, 140, qv::display::Button::Right));
  fake->queue(mouse(Event::Kind::ButtonUp, 160, 140, qv::display::Button::Right));
  Event wheel = mouse(Event::Kind::Wheel, 160, 140);
  wheel.wheel = -2;
  fake->queue(wheel);
  feed();
  std::vector<UINT> msgs;
  for (const Seen& s : seen()) msgs.push_back(s.msg);
  // The second press at the same spot arrives as a double click, followed by its own button up.
  EXPECT_EQ(msgs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN,
                                     WM_RBUTTONUP, WM_MOUSEWHEEL}));
  // Button messages use client coordinates: screen (150, 130) minus the window's origin (100, 100)
  // gives (50, 30).
  EXPECT_EQ(seen()[0].lParam, MAKELPARAM(50, 30));
  EXPECT_EQ(seen()[4].lParam, MAKELPARAM(60, 40));
  // Wheel steps are multiples of 120, so -2 steps give -240. The wheel message keeps screen
  // coordinates in lParam.
  EXPECT_EQ(static_cast<short>(HIWORD(seen()[6].wParam)), -240);
  EXPECT_EQ(seen()[6].lParam, MAKELPARAM(160, 140));
}

TEST_F(HostWindowTest, LosingTheFocusIsAnotherProgramTakingTheForegroundWithNoKeyLeftDown) {
  ASSERT_EQ(GetActiveWindow(), win);
  // Alt is pressed here and its release never arrives, to test that losing focus clears it.
  fake->queue(key(true, 0xE2));  // Alt of Alt+Tab, whose release goes to the other program
  feed();
  ASSERT_NE(GetKeyState(VK_MENU) & 0x8000, 0);
  seen().clear();
  queue(Event::Kind::FocusLost);
  feed();
  // Losing focus leaves this desktop with no active or foreground window. It also releases the
  // held Alt in both the asynchronous and the thread key state.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
  EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
  ASSERT_EQ(only(WM_NCACTIVATE).size(), 1u);
  EXPECT_EQ(only(WM_NCACTIVATE)[0].wParam, static_cast<WPARAM>(FALSE));
  ASSERT_EQ(only(WM_ACTIVATEAPP).size(), 1u);
  EXPECT_EQ(only(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(FALSE));

  seen().clear();
  // Regaining focus makes the window active again and sends one WM_ACTIVATEAPP with TRUE.
  queue(Event::Kind::FocusGained);
  feed();
  EXPECT_EQ(GetActiveWindow(), win);
  ASSERT_EQ(only(WM_ACTIVATEAPP).size(), 1u);
  EXPECT_EQ(only(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(HostWindowTest, ClosingTheHostWindowAsksTheMainWindowToClose) {
  // The host's close request reaches the window as exactly one WM_CLOSE.
  queue(Event::Kind::CloseRequested);
  feed();
  EXPECT_EQ(only(WM_CLOSE).size(), 1u);
}

TEST_F(HostWindowTest, TheHostCursorFollowsTheDesktopsCursor) {
  // The pointer is moved over the window, so after present the host shows the class's I-beam
  // cursor.
  fake->queue(mouse(Event::Kind::MouseMove, 150, 130));
  feed();
  present();
  EXPECT_EQ(fake->cursor, qv::display::CursorShape::IBeam);
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  present();
  EXPECT_EQ(fake->cursor, qv::display::CursorShape::Hand);
  // A null cursor hides the host cursor.
  SetCursor(nullptr);
  present();
  EXPECT_EQ(fake->cursor, qv::display::CursorShape::Hidden);

  // A cursor of the program's own (the navigation bar's) goes as a picture:
  // its colour where the mask is clear, see-through where it is set.
  qv::os::gdi::IconData own;
  own.icon = false;
  own.width = 2;
  own.height = 2;
  own.hotX = 1;
  own.hotY = 0;
  // The first and third pixels have a clear mask and show their colour. The second and fourth are
  // masked and become transparent.
  own.colour = {0x00FF0000, 0, 0x000000FF, 0};
  own.mask = {0, 1, 0, 1};
  SetCursor(qv::os::gdi::addIcon(own));
  present();
  EXPECT_EQ(fake->cursor, qv::display::CursorShape::Image);
  EXPECT_EQ(fake->cursorImage.hotX, 1);
  // Shown pixels get a fully opaque top byte, so 0x00FF0000 becomes 0xFFFF0000, and masked pixels
  // become 0.
  EXPECT_EQ(fake->cursorImage.pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0, 0xFF0000FF, 0}));
}

TEST_F(HostWindowTest, TheWaitBlocksWithoutATimeOutUntilAnotherThreadPosts) {
  // The real clock is used, so the wait below truly blocks instead of timing out at once.
  qv::desktop::Clock::useReal();
  std::thread poster([this] {
    // The thread posts only after the fake display reports that a blocking wait has started, so
    // GetMessage must wake from within that wait.
    fake->awaitBlockingWait();
    PostMessage(win, WM_USER + 7, 0, 0);
  });
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  poster.join();
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 7));
  // Exactly one wait took place, with -1 as its timeout.
  EXPECT_EQ(fake->blockingWaits, (std::vector<int>{-1}));
  // The screen was shown before the thread blocked.
  EXPECT_FALSE(fake->presents.empty());
}

}  // namespace

namespace {

TEST_F(HostWindowTest, TheTaskbarShowsAButtonPerWindowAndBringsAMinimisedOneBack) {
  // It fills the room that the desktop's work area leaves for it.
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The screen is 768 rows high and the work area ends at row 738, so the taskbar takes rows 738
  // to 767.
  EXPECT_EQ(work.bottom, 738);
  HWND editor = CreateWindowEx(0, "QvHostTest", "Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(editor);
  qv::os::pumpMessages();
  present();
  EXPECT_TRUE(showsTheScreen());
  const std::uint32_t face = GetSysColor(COLOR_BTNFACE);
  // GetSysColor gives red in the low byte, while the display keeps red in the high byte, so red
  // and blue are swapped before comparing.
  const std::uint32_t facePixel = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
  // Pixel row 760 is inside the taskbar, and row 737 is the last row of the desktop above it.
  EXPECT_EQ(fake->shown[760 * 1024 + 600], facePixel);  // the bar beyond the buttons
  EXPECT_NE(fake->shown[737 * 1024 + 600], facePixel);  // the desktop above it
  bool text = false;  // the button's caption
  // Any black pixel along row 753, between x 8 and 59, is taken as the caption drawn on the
  // editor's button.
  for (int x = 8; x < 60; ++x) text = text || fake->shown[753 * 1024 + x] == 0;
  EXPECT_TRUE(text);

  ShowWindow(editor, SW_MINIMIZE);
  qv::os::pumpMessages();
  present();
  // The press and release at (60, 753) land on the minimised editor's button, which restores and
  // activates it.
  fake->queue(mouse(Event::Kind::ButtonDown, 60, 753));
  fake->queue(mouse(Event::Kind::ButtonUp, 60, 753));
  feed();
  EXPECT_FALSE(IsIconic(editor));
  EXPECT_EQ(GetActiveWindow(), editor);
  // The press went to the taskbar, not to a window under it.
  EXPECT_TRUE(only(WM_LBUTTONDOWN).empty());

  // A press on a window released over the taskbar leaves no button down.
  fake->queue(mouse(Event::Kind::ButtonDown, 400, 300));
  fake->queue(mouse(Event::Kind::ButtonUp, 400, 753));
  feed();
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

  // The active window's button minimises it.
  present();
  // A press alone on the active window's button minimises it, with no release needed.
  fake->queue(mouse(Event::Kind::ButtonDown, 60, 753));
  feed();
  EXPECT_TRUE(IsIconic(editor));
  DestroyWindow(editor);
}

}  // namespace
