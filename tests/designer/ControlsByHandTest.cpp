// The designer's controls worked by hand, with mouse and keyboard input
// through the desktop's queue: every colour of the toolbar colour box chosen
// with the mouse (scrolling its list) and with the keys and saved as
// "toolbarcolor"; every row of the toolbar's check list ticked with the
// mouse; the Position page's fields looking enabled exactly when they are;
// Tab walking the Autorun page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DesignerFixture.h"
#include "platform/classlib/CheckLst.h"
#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

namespace {

class ControlsByHandTest : public qvtest::DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    writeProjectFile("autorun.inf", "[quorvel]\r\nstartpage=index.html\r\n");
  }
  int launchProject() { return launch("\"" + projectPath() + "\""); }
  static void pump() { Application->ProcessMessages(); }
  static void press(std::vector<UINT> keys) {
    for (UINT k : keys) qv::os::injectKey(k, true);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) qv::os::injectKey(*it, false);
    pump();
  }
  static POINT at(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen({x, y});
    return {p.x, p.y};
  }
  static void click(POINT p) {
    qv::os::injectClick(p);
    pump();
  }
  static void wheel(POINT p, int delta) {
    qv::os::injectMouse(WM_MOUSEWHEEL, p, static_cast<WPARAM>(MAKELONG(0, static_cast<short>(delta))));
    pump();
  }
  static COLORREF screen(POINT p) {
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(nullptr, dc);
    return c;
  }
  // What the saved project holds for the toolbar colour ("" when deleted).
  std::string savedToolbarColor(TQVDesigner* d) const {
    d->BtnSaveClick(d->BtnSave);
    TIniFile ini(projectPath());
    return ini.ReadString("quorvel", "toolbarcolor", "");
  }
  static std::string expectedSaved(TColor c) { return c == clNone ? "" : std::to_string(static_cast<int>(c)); }
  std::vector<std::string> everyColour(int& count, std::function<void(TColorBox*, int)> choose);
};

// Chooses every colour of the toolbar's colour box in turn with `choose`
// and saves; answers the colours whose choice or saved value went wrong.
std::vector<std::string> ControlsByHandTest::everyColour(int& count, std::function<void(TColorBox*, int)> choose) {
  std::vector<std::string> wrong;
  step([&, choose](TQVDesigner* d) {
    d->ToolbarAndButtonsNavBarItemClick(d);
    pump();
    TColorBox* box = d->ToolbarColorCOL;
    count = box->Items()->Count();
    // "Custom..." (the first row) last: it asks for a colour in the colour
    // dialog, and the colour answered joins the list as a row of its own.
    for (int k = 1; k <= count; ++k) {
      const int i = k % count;
      if (i == 0) qv::desktop::Recorder::pushAnswer("dialog", "#FF8040");
      choose(box, i);
      std::string saved = savedToolbarColor(d);
      const bool custom = i == 0;
      const TColor expected = custom ? static_cast<TColor>(0x4080FF) : box->Colors(i);
      if (box->DroppedDown() || (!custom && box->ItemIndex() != i) || saved != expectedSaved(expected))
        wrong.push_back(std::to_string(i) + " chose " + std::to_string(box->ItemIndex()) + " saved " + saved);
    }
  });
  launchProject();
  return wrong;
}

TEST_F(ControlsByHandTest, EveryToolbarColourIsChosenWithTheMouseAndSaved) {
  int count = 0;
  auto wrong = everyColour(count, [](TColorBox* box, int i) {
    click(at(box, box->Width() / 2, box->Height() / 2));
    HWND list = GetCapture();
    if (!box->DroppedDown() || !list) return;
    RECT r{};
    GetWindowRect(list, &r);
    POINT inList{r.left + 30, r.top + 5};
    // To the top, then three rows a notch down to the row's page.
    wheel(inList, 30 * WHEEL_DELTA);
    int notches = i / 3;
    wheel(inList, -notches * WHEEL_DELTA);
    const int h = box->ItemHeight();
    int top = std::min(notches * 3, box->Items()->Count() - 8);
    click(POINT{r.left + 30, r.top + 1 + (i - top) * h + h / 2});
  });
  EXPECT_EQ(count, 52);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first: " << wrong.front();
}

TEST_F(ControlsByHandTest, EveryToolbarColourIsChosenWithTheKeysAndSaved) {
  int count = 0;
  auto wrong = everyColour(count, [](TColorBox* box, int i) {
    if (!box->Focused()) box->SetFocus();
    // Closed from the top, or in the open list and committed with Return.
    const bool open = i % 2 == 1;
    if (open) press({VK_MENU, VK_DOWN});
    press({VK_HOME});
    for (int k = 0; k < i; ++k) press({VK_DOWN});
    // Return takes the row; "Custom..." asks for its colour only then.
    if (open || i == 0) press({VK_RETURN});
  });
  EXPECT_EQ(count, 52);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first: " << wrong.front();
}

TEST_F(ControlsByHandTest, EveryToolbarRowIsTickedWithTheMouse) {
  std::vector<bool> ticked;
  int top = -1;
  step([&](TQVDesigner* d) {
    d->ToolbarAndButtonsNavBarItemClick(d);
    pump();
    TCheckListBox* list = d->ToolbarButtonList;
    for (int i = 0; i < list->Count(); ++i) list->SetChecked(i, false);
    for (int i = 0; i < list->Count(); ++i) {
      TRect r = list->ItemRect(i);
      if (r.bottom > list->ClientHeight() - 2) {
        wheel(at(list, 40, 20), -WHEEL_DELTA);
        r = list->ItemRect(i);
      }
      click(at(list, r.left + 7, (r.top + r.bottom) / 2));
    }
    for (int i = 0; i < list->Count(); ++i) ticked.push_back(list->Checked(i));
    top = list->TopIndex();
  });
  launchProject();
  EXPECT_EQ(ticked, std::vector<bool>(7, true));
  EXPECT_GT(top, 0);
}

TEST_F(ControlsByHandTest, PositionFieldsLookEnabledExactlyWhenTheyAre) {
  std::vector<std::string> wrong;
  step([&](TQVDesigner* d) {
    d->Notebook->SetActivePage("Position");
    pump();
    TEdit* fields[] = {d->PositionAbsoluteXEdit, d->PositionAbsoluteYEdit, d->SizeXEdit, d->SizeYEdit};
    auto check = [&](const char* when) {
      for (TEdit* e : fields) {
        COLORREF inside = screen(at(e, e->Width() - 6, e->Height() / 2));
        COLORREF want = GetSysColor(e->Enabled() ? COLOR_WINDOW : COLOR_BTNFACE);
        if (inside != want) wrong.push_back(std::string(when) + " " + e->Name());
      }
    };
    check("at first");
    TRadioButton* radios[] = {d->PositionAbsolute, d->SizeFullscreen, d->PositionCentered, d->SizeWindow};
    for (TRadioButton* r : radios) {
      click(at(r, 6, r->Height() / 2));
      check(r->Name().c_str());
    }
  });
  launchProject();
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first: " << wrong.front();
}

TEST_F(ControlsByHandTest, TabWalksTheAutorunPageInOrder) {
  std::vector<std::string> order;
  step([&](TQVDesigner* d) {
    d->Notebook->SetActivePage("Autorun");
    d->AutorunFileEdit->SetFocus();
    pump();
    for (int i = 0; i < 8; ++i) {
      TWinControl* c = FindControl(GetFocus());
      order.push_back(c ? c->Name() : "(none)");
      press({VK_TAB});
    }
  });
  launchProject();
  // Top to bottom, left to right; the taskbar caption's edit is disabled
  // until its check box is ticked, and the browse buttons are speed buttons.
  EXPECT_EQ(order, (std::vector<std::string>{"AutorunFileEdit", "AutorunOpenIconButton", "RemoveIconButton",
                                             "AutorunHtmlFileEdit", "AutoMultiLanguageCB", "AutorunCaptionEdit",
                                             "TaskbarButtonCaptionCB", "AutorunFileEdit"}));
}

}  // namespace
