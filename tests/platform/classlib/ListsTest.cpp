// Lists under the mouse, the wheel and the keys: a combo box's drop-down
// list (scroll bar past DropDownCount rows, the highlight following the
// keys, Return committing it, the mouse held so that a click outside closes
// it), list boxes and check list boxes with rows inside their edge, a scroll
// bar when the rows do not fit, and the selection following a drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BareForm.h"
#include "ControlInput.h"
#include "DesktopTest.h"
#include "platform/classlib/CheckLst.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

namespace {

class ListsTest : public qvtest::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    form = newBareForm(400, 400);
    combo = new TComboBox(form);
    combo->SetBounds(10, 10, 120, 21);
    combo->SetStyle(csDropDownList);
    combo->SetParent(form);
    for (int i = 0; i < 20; ++i) combo->Items()->Add("item " + std::to_string(i));
    combo->SetItemIndex(0);
    combo->OnChange = [this](TObject*) { changes.push_back(combo->ItemIndex()); };
    list = new TListBox(form);
    list->SetBounds(200, 10, 100, 84);  // five rows of 16 inside the edge
    list->SetParent(form);
    for (int i = 0; i < 12; ++i) list->Items()->Add("row " + std::to_string(i));
    form->OnClose = [this](TObject*, TCloseAction&) { closed = true; };
    form->Show();
    combo->SetFocus();
    pump();
  }
  void TearDown() override {
    delete form;
    DesktopTest::TearDown();
  }
  static void pump() { Application->ProcessMessages(); }
  static void press(const std::vector<UINT>& keys) { pressKeys(keys); }
  static void mouse(UINT msg, POINT p, WPARAM flags = 0) {
    qv::os::injectMouse(msg, p, flags);
    pump();
  }
  static void click(POINT p) {
    qv::os::injectClick(p);
    pump();
  }
  static POINT at(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen({x, y});
    return {p.x, p.y};
  }
  // The open list's window holds the mouse; its rows are ItemHeight high
  // inside a 1-pixel frame.
  static HWND dropList() { return GetCapture(); }
  POINT dropRow(int visibleRow) const {
    RECT r{};
    GetWindowRect(dropList(), &r);
    return {r.left + 20, r.top + 1 + visibleRow * combo->ItemHeight() + combo->ItemHeight() / 2};
  }
  static COLORREF screen(POINT p) {
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(nullptr, dc);
    return c;
  }

  TForm* form = nullptr;
  TComboBox* combo = nullptr;
  TListBox* list = nullptr;
  std::vector<int> changes;
  bool closed = false;
};

TEST_F(ListsTest, TheKeysMoveTheHighlightAndTheChoiceOfTheDropDown) {
  struct Case {
    std::vector<UINT> keys;
    bool dropped;
    int index;
  };
  const Case cases[] = {
      {{VK_MENU, VK_DOWN}, true, 0},  {{VK_DOWN}, true, 1},    {{VK_DOWN}, true, 2},  {{VK_END}, true, 19},
      {{VK_PRIOR}, true, 12},         {{VK_HOME}, true, 0},    {{VK_NEXT}, true, 7},  {{VK_RETURN}, false, 7},
      {{VK_F4}, true, 7},             {{VK_UP}, true, 6},      {{VK_F4}, false, 6},   {{VK_DOWN}, false, 7},
      {{VK_END}, false, 19},          {{VK_MENU, VK_UP}, true, 19}, {{VK_MENU, VK_UP}, false, 19},
      {{VK_F4}, true, 19},            {{VK_ESCAPE}, false, 19},
  };
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(step++);
    press(c.keys);
    EXPECT_EQ(combo->DroppedDown(), c.dropped);
    EXPECT_EQ(combo->ItemIndex(), c.index);
    if (c.dropped) {
      // The highlight is the chosen row, scrolled into the eight shown.
      RECT r{};
      GetWindowRect(dropList(), &r);
      EXPECT_EQ(r.bottom - r.top, 8 * combo->ItemHeight() + 2);
    }
  }
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 19, 12, 0, 7, 6, 7, 19}));
  // Return and Escape on the open list never reached the form's buttons.
  EXPECT_FALSE(closed);
}

TEST_F(ListsTest, TheHighlightedRowIsDrawnAndReturnCommitsIt) {
  press({VK_F4});
  // The mouse rests on the fifth row; the keys still move the highlight.
  mouse(WM_MOUSEMOVE, dropRow(4));
  press({VK_DOWN});
  press({VK_DOWN});
  EXPECT_EQ(screen(dropRow(6)), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(screen(dropRow(4)), GetSysColor(COLOR_HIGHLIGHT));
  press({VK_RETURN});
  EXPECT_EQ(combo->ItemIndex(), 6);
  EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ListsTest, TheMouseScrollsAndChoosesInTheDropDownAndAClickOutsideClosesIt) {
  click(at(combo, 60, 10));
  ASSERT_TRUE(combo->DroppedDown());
  ASSERT_NE(dropList(), nullptr);
  // The bar at the right: its down arrow scrolls a row, the wheel three.
  RECT r{};
  GetWindowRect(dropList(), &r);
  POINT downArrow{r.right - 9, r.bottom - 8};
  EXPECT_EQ(screen(POINT{r.right - 9, r.top + 8}), GetSysColor(COLOR_BTNTEXT));  // the up arrow's glyph
  click(downArrow);
  mouse(WM_MOUSEWHEEL, dropRow(0), static_cast<WPARAM>(MAKELONG(0, -WHEEL_DELTA)));
  EXPECT_TRUE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 0);
  click(dropRow(0));  // the first row shown is now item 4
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 4);
  EXPECT_EQ(GetCapture(), nullptr);

  click(at(combo, 60, 10));
  ASSERT_TRUE(combo->DroppedDown());
  click(at(list, 50, 50));  // outside: closes, nothing chosen, the list untouched
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 4);
  EXPECT_EQ(list->ItemIndex(), -1);
  // Closed, the wheel chooses the next item notch by notch.
  mouse(WM_MOUSEWHEEL, at(combo, 60, 10), static_cast<WPARAM>(MAKELONG(0, -2 * WHEEL_DELTA)));
  EXPECT_EQ(combo->ItemIndex(), 6);
}

TEST_F(ListsTest, AShortListHasNoBarAndAltF4ClosesTheWindowNotTheList) {
  combo->Items()->Clear();
  for (const char* s : {"one", "two", "three"}) combo->Items()->Add(s);
  press({VK_F4});
  ASSERT_TRUE(combo->DroppedDown());
  RECT r{};
  GetWindowRect(dropList(), &r);
  EXPECT_EQ(r.bottom - r.top, 3 * combo->ItemHeight() + 2);
  EXPECT_EQ(screen(POINT{r.right - 9, r.top + 8}), GetSysColor(COLOR_WINDOW));
  press({VK_MENU, VK_F4});
  EXPECT_TRUE(closed);
  EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ListsTest, ListRowsSitInsideTheEdgeBesideABarAndFollowTheWheelAndADrag) {
  list->SetFocus();
  pump();
  // Both sides of the row edge: the first row's last pixel and the second's first.
  struct Hit {
    int y, row;
  };
  for (Hit h : {Hit{1, -1}, Hit{2, 0}, Hit{17, 0}, Hit{18, 1}, Hit{81, 4}, Hit{82, -1}})
    EXPECT_EQ(list->ItemAtPos({20, h.y}, true), h.row) << h.y;
  EXPECT_EQ(list->ItemAtPos({100 - 2 - 16, 20}, true), -1);  // on the bar
  click(at(list, 20, 17));
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(screen(at(list, 20, 17)), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(screen(at(list, 20, 18)), GetSysColor(COLOR_HIGHLIGHT));

  mouse(WM_MOUSEWHEEL, at(list, 20, 20), static_cast<WPARAM>(MAKELONG(0, -WHEEL_DELTA)));
  EXPECT_EQ(list->TopIndex(), 3);
  mouse(WM_MOUSEWHEEL, at(list, 20, 20), static_cast<WPARAM>(MAKELONG(0, -4 * WHEEL_DELTA)));
  EXPECT_EQ(list->TopIndex(), 7);  // the last page is full
  mouse(WM_MOUSEWHEEL, at(list, 20, 20), static_cast<WPARAM>(MAKELONG(0, 3 * WHEEL_DELTA)));
  EXPECT_EQ(list->TopIndex(), 0);

  // A drag selects the row under the pointer, and past the bottom it scrolls.
  mouse(WM_LBUTTONDOWN, at(list, 20, 10));
  mouse(WM_MOUSEMOVE, at(list, 20, 40), MK_LBUTTON);
  EXPECT_EQ(list->ItemIndex(), 2);
  mouse(WM_MOUSEMOVE, at(list, 20, 120), MK_LBUTTON);
  mouse(WM_MOUSEMOVE, at(list, 20, 121), MK_LBUTTON);
  EXPECT_EQ(list->ItemIndex(), 6);
  EXPECT_EQ(list->TopIndex(), 2);
  mouse(WM_LBUTTONUP, at(list, 20, 121));
  mouse(WM_MOUSEMOVE, at(list, 20, 20));
  EXPECT_EQ(list->ItemIndex(), 6);

  // The thumb dragged to the bottom shows the last page.
  list->SetTopIndex(0);
  pump();
  mouse(WM_LBUTTONDOWN, at(list, 100 - 2 - 8, 2 + 16 + 3));
  mouse(WM_MOUSEMOVE, at(list, 100 - 2 - 8, 200), MK_LBUTTON);
  mouse(WM_LBUTTONUP, at(list, 100 - 2 - 8, 200));
  EXPECT_EQ(list->TopIndex(), 7);
  EXPECT_EQ(list->ItemIndex(), 6);
}

TEST_F(ListsTest, EveryRowOfACheckListTallerThanItsBoxCanBeTicked) {
  auto* checks = new TCheckListBox(form);
  checks->SetBounds(10, 200, 150, 84);
  checks->SetParent(form);
  for (int i = 0; i < 7; ++i) checks->Items()->Add("row " + std::to_string(i));
  pump();
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    if (i == 5) mouse(WM_MOUSEWHEEL, at(checks, 50, 40), static_cast<WPARAM>(MAKELONG(0, -WHEEL_DELTA)));
    TRect r = checks->ItemRect(i);
    click(at(checks, r.left + 7, (r.top + r.bottom) / 2));  // on the box
    EXPECT_TRUE(checks->Checked(i));
  }
  EXPECT_EQ(checks->TopIndex(), 2);
}

}  // namespace
