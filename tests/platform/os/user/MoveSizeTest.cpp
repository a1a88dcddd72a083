// The move/size loop: a press on the caption moves the window, a press on a
// sizeable frame sizes it by that edge, within the tracking sizes, and
// Escape puts it back. The whole drag is queued before the loop runs, as a
// person's quick drag would be.
#include <functional>
#include <vector>

#include "UserFixture.h"
#include "platform/os/user/MoveSize.h"

using namespace usertest;

namespace {

class MoveSizeTest : public UserTest {
 protected:
  // A person's drag: each event comes when the program waits for the next,
  // so the loop has the capture by the time the mouse moves.
  void drag(POINT from, POINT to, bool escape = false) {
    std::vector<std::function<void()>> rest = {
        [=] { qv::os::injectMouse(WM_MOUSEMOVE, {(from.x + to.x) / 2, (from.y + to.y) / 2}); },
        [=] { qv::os::injectMouse(WM_MOUSEMOVE, to); },
    };
    if (escape) rest.push_back([] { qv::os::injectKey(VK_ESCAPE, true); });
    rest.push_back([=] { qv::os::injectMouse(WM_LBUTTONUP, to); });
    std::size_t next = 0;
    qv::os::setIdleHook([&] {
      if (next == rest.size()) return false;
      rest[next++]();
      return true;
    });
    qv::os::injectMouse(WM_MOUSEMOVE, from);
    qv::os::injectMouse(WM_LBUTTONDOWN, from);
    qv::os::pumpMessages();
    qv::os::setIdleHook(nullptr);
  }
  static RECT rectOf(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
  }
};

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(MoveSizeTest, TheCaptionMovesTheWindowWithTheMouse) {
  HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 400});
  qv::os::pumpMessages();
  log().clear();
  drag({200, 110}, {260, 170});
  EXPECT_TRUE((rectOf(w) == RECT{160, 160, 460, 460}));
  std::vector<UINT> loop;
  for (const Logged& l : log())
    if (l.hwnd == w && (l.msg == WM_ENTERSIZEMOVE || l.msg == WM_EXITSIZEMOVE)) loop.push_back(l.msg);
  EXPECT_EQ(loop, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  EXPECT_EQ(GetCapture(), nullptr);
  // The release ended the loop: no button is left down.
  EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
}

TEST_F(MoveSizeTest, TheFrameSizesBySideOrCornerDownToTheSmallestTrackingSize) {
  struct Case {
    POINT from, to;
    RECT want;
  };
  const int minX = GetSystemMetrics(SM_CXMINTRACK), minY = GetSystemMetrics(SM_CYMINTRACK);
  const Case cases[] = {
      {{398, 398}, {448, 428}, {100, 100, 450, 430}},        // bottom-right corner
      {{101, 250}, {51, 250}, {50, 100, 400, 400}},          // left side
      {{250, 101}, {250, 151}, {100, 150, 400, 400}},        // top side
      {{398, 250}, {0, 250}, {100, 100, 100 + minX, 400}},   // right side, past the left one
      {{250, 398}, {250, 0}, {100, 100, 400, 100 + minY}},   // bottom side, past the top
  };
  for (const Case& c : cases) {
    HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 400});
    qv::os::pumpMessages();
    drag(c.from, c.to);
    RECT r = rectOf(w);
    EXPECT_TRUE(r == c.want) << c.from.x << "," << c.from.y << " gave " << r.left << "," << r.top << "," << r.right
                             << "," << r.bottom;
    DestroyWindow(w);
  }
}

TEST_F(MoveSizeTest, EscapePutsTheWindowBack) {
  HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 400});
  qv::os::pumpMessages();
  drag({200, 110}, {300, 300}, true);
  EXPECT_TRUE((rectOf(w) == RECT{100, 100, 400, 400}));
}

TEST_F(MoveSizeTest, AFixedFrameAndAMaximisedWindowStayPut) {
  HWND fixed = make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {100, 100, 400, 400});
  qv::os::pumpMessages();
  drag({399, 399}, {450, 450});
  EXPECT_TRUE((rectOf(fixed) == RECT{100, 100, 400, 400}));
  EXPECT_EQ(qv::os::user::moveSizeCommand(fixed, HTBOTTOMRIGHT), 0u);
  EXPECT_EQ(qv::os::user::moveSizeCommand(fixed, HTCAPTION), static_cast<WPARAM>(SC_MOVE | HTCAPTION));
  ShowWindow(fixed, SW_MAXIMIZE);
  EXPECT_EQ(qv::os::user::moveSizeCommand(fixed, HTCAPTION), 0u);
}

}  // namespace
