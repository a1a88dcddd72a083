// The keyboard in a form, through the application's loop: Tab and Shift+Tab
// in tab order, the arrows in a radio group, Return and Escape for the
// default and cancel buttons, Alt+letter accelerators, and the first tab
// stop focused when the form opens; and what the screen shows of the focus
// and the enabled state as they change.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "BareForm.h"
#include "ControlInput.h"
#include "DesktopTest.h"
#include "platform/classlib/Graphics.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

namespace {

class FormKeysTest : public qvtest::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    form = newBareForm(400, 300);
    name = add<TEdit>(form, "EditName", {10, 10, 120, 21});
    name->SetText("hello");
    auto* off = add<TEdit>(form, "EditOff", {10, 40, 120, 21});
    off->SetEnabled(false);
    auto* hidden = add<TEdit>(form, "EditHidden", {10, 70, 120, 21});
    hidden->SetVisible(false);
    group = add<TGroupBox>(form, "Group", {150, 10, 150, 100});
    radioA = add<TRadioButton>(group, "RadioA", {10, 20, 100, 17});
    radioB = add<TRadioButton>(group, "RadioB", {10, 40, 100, 17});
    radioC = add<TRadioButton>(group, "RadioC", {10, 60, 100, 17});
    radioB->SetChecked(true);
    tick = add<TCheckBox>(form, "Tick", {10, 120, 100, 17});
    tick->SetCaption("&Tick");
    auto* label = new TLabel(form);
    label->SetName("LabelName");
    label->SetCaption("&Name");
    label->SetFocusControl(name);
    label->SetParent(form);
    ok = add<TButton>(form, "OK", {10, 200, 75, 25});
    ok->SetCaption("&OK");
    ok->SetDefault(true);
    ok->OnClick = [this](TObject*) { clicks.push_back("OK"); };
    cancel = add<TButton>(form, "Cancel", {100, 200, 75, 25});
    cancel->SetCaption("Cancel");
    cancel->SetCancel(true);
    cancel->OnClick = [this](TObject*) { clicks.push_back("Cancel"); };
    form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    delete form;
    DesktopTest::TearDown();
  }
  template <class T>
  T* add(TWinControl* parent, const char* id, TRect r) {
    T* c = new T(form);
    c->SetName(id);
    c->SetBounds(r.left, r.top, r.right, r.bottom);
    c->SetParent(parent);
    return c;
  }
  static void press(const std::vector<UINT>& keys) { pressKeys(keys); }
  static std::string focused() {
    TWinControl* c = FindControl(GetFocus());
    return c ? c->Name() : std::string("(none)");
  }

  TForm* form = nullptr;
  TEdit* name = nullptr;
  TGroupBox* group = nullptr;
  TRadioButton *radioA = nullptr, *radioB = nullptr, *radioC = nullptr;
  TCheckBox* tick = nullptr;
  TButton *ok = nullptr, *cancel = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(FormKeysTest, FormOpensWithItsFirstTabStopFocusedAndTheTextSelected) {
  EXPECT_EQ(focused(), "EditName");
  EXPECT_EQ(name->SelStart(), 0);
  EXPECT_EQ(name->SelLength(), 5);
  // Typing then replaces the selected text.
  qv::os::injectChar('x');
  Application->ProcessMessages();
  EXPECT_EQ(name->Text(), "x");
}

TEST_F(FormKeysTest, TabWalksTheTabStopsSkippingDisabledHiddenAndUncheckedRadios) {
  std::vector<std::string> forward, backward;
  for (int i = 0; i < 5; ++i) {
    press({VK_TAB});
    forward.push_back(focused());
  }
  for (int i = 0; i < 5; ++i) {
    press({VK_SHIFT, VK_TAB});
    backward.push_back(focused());
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"RadioB", "Tick", "OK", "Cancel", "EditName"}));
  EXPECT_EQ(backward, (std::vector<std::string>{"Cancel", "OK", "Tick", "RadioB", "EditName"}));
  // Tab around leaves every check mark as it was.
  EXPECT_TRUE(radioB->Checked());
  EXPECT_FALSE(tick->Checked());
  EXPECT_TRUE(clicks.empty());
}

TEST_F(FormKeysTest, TabIntoAnEditSelectsItsTextAClickDoesNot) {
  name->SetSelStart(2);
  press({VK_SHIFT, VK_TAB});
  press({VK_TAB});
  EXPECT_EQ(focused(), "EditName");
  EXPECT_EQ(name->SelLength(), 5);
  press({VK_TAB});
  TPoint p = name->ClientToScreen({40, 10});
  qv::os::injectClick(p);
  Application->ProcessMessages();
  EXPECT_EQ(focused(), "EditName");
  EXPECT_EQ(name->SelLength(), 0);
}

TEST_F(FormKeysTest, ArrowsMoveTheCheckWithinTheRadioGroup) {
  struct Case {
    UINT key;
    const char* focus;
    bool a, b, c;
  };
  const Case cases[] = {
      {VK_DOWN, "RadioC", false, false, true},  {VK_DOWN, "RadioA", true, false, false},
      {VK_RIGHT, "RadioB", false, true, false}, {VK_UP, "RadioA", true, false, false},
      {VK_LEFT, "RadioC", false, false, true},
  };
  press({VK_TAB});
  ASSERT_EQ(focused(), "RadioB");
  for (const Case& c : cases) {
    press({c.key});
    SCOPED_TRACE(c.focus);
    EXPECT_EQ(focused(), c.focus);
    EXPECT_EQ(radioA->Checked(), c.a);
    EXPECT_EQ(radioB->Checked(), c.b);
    EXPECT_EQ(radioC->Checked(), c.c);
  }
  // The group is now entered at its new checked button.
  press({VK_TAB});
  press({VK_SHIFT, VK_TAB});
  EXPECT_EQ(focused(), "RadioC");
}

TEST_F(FormKeysTest, ReturnAndEscapePressTheActiveAndTheCancelButton) {
  struct Case {
    const char* focus;
    UINT key;
    const char* pressed;
  };
  // Return presses the focused button, else the default one.
  const Case cases[] = {
      {"EditName", VK_RETURN, "OK"}, {"EditName", VK_ESCAPE, "Cancel"}, {"Tick", VK_RETURN, "OK"},
      {"Cancel", VK_RETURN, "Cancel"}, {"Cancel", VK_ESCAPE, "Cancel"}, {"OK", VK_ESCAPE, "Cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(c.key));
    static_cast<TWinControl*>(form->FindComponent(c.focus))->SetFocus();
    Application->ProcessMessages();
    clicks.clear();
    press({c.key});
    EXPECT_EQ(clicks, std::vector<std::string>{c.pressed});
    EXPECT_EQ(focused(), c.focus);
  }
  // A disabled default button leaves Return alone.
  ok->SetEnabled(false);
  name->SetFocus();
  clicks.clear();
  press({VK_RETURN});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(FormKeysTest, AltLetterReachesTheControlWithThatAccelerator) {
  press({VK_MENU, 'T'});
  EXPECT_EQ(focused(), "Tick");
  EXPECT_TRUE(tick->Checked());
  press({VK_MENU, 'N'});
  EXPECT_EQ(focused(), "EditName");
  press({VK_MENU, 'O'});
  EXPECT_EQ(clicks, std::vector<std::string>{"OK"});
  // A letter without an accelerator changes nothing; in a check box a plain
  // letter is an accelerator too, as in the platform's dialogs.
  press({VK_MENU, 'Q'});
  EXPECT_EQ(focused(), "EditName");
  EXPECT_TRUE(tick->Checked());
  tick->SetFocus();
  press({'T'});
  EXPECT_FALSE(tick->Checked());
}

TEST_F(FormKeysTest, KeysInADisabledOrEmptyFormGoNowhereHarmful) {
  // With every control disabled, Tab finds nothing and the focus stays.
  for (TWinControl* c : std::vector<TWinControl*>(form->WinControls())) c->SetEnabled(false);
  press({VK_TAB});
  press({VK_RETURN});
  EXPECT_TRUE(clicks.empty());
}

// What a control paints now, and what the screen shows where it is.
std::vector<COLORREF> painted(TWinControl* c) { return paintedPixels(c); }

std::vector<COLORREF> onScreen(TWinControl* c) {
  TPoint o = c->ClientToScreen({0, 0});
  HDC dc = GetDC(nullptr);
  std::vector<COLORREF> px;
  for (int y = 0; y < c->Height(); ++y)
    for (int x = 0; x < c->Width(); ++x) px.push_back(GetPixel(dc, o.x + x, o.y + y));
  ReleaseDC(nullptr, dc);
  return px;
}

// After each change the screen shows every control as it is now: one caret,
// one focus mark, the enabled look.
TEST_F(FormKeysTest, TheScreenFollowsFocusAndEnabledChanges) {
  TWinControl* shown[] = {name, radioB, tick, ok, cancel};
  auto* other = static_cast<TWinControl*>(form->FindComponent("EditOff"));
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"click into the edit", [&] {
         qv::os::injectClick(name->ClientToScreen({60, 10}));
       }},
      {"tab to the radio", [&] { press({VK_TAB}); }},
      {"tab to the check box", [&] { press({VK_TAB}); }},
      {"enable the other edit", [&] { other->SetEnabled(true); }},
      {"disable the edit", [&] { name->SetEnabled(false); }},
      {"tab to the button", [&] { press({VK_TAB}); }},
      {"enable the edit again", [&] { name->SetEnabled(true); }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    Application->ProcessMessages();
    for (TWinControl* c : shown) EXPECT_EQ(onScreen(c), painted(c)) << c->Name();
    EXPECT_EQ(onScreen(other), painted(other));
  }
}

// Check boxes and radio buttons draw the dotted rectangle around their
// caption while they hold the focus, and only then.
TEST_F(FormKeysTest, CheckBoxesAndRadioButtonsMarkTheirFocus) {
  for (TButtonControl* c : std::initializer_list<TButtonControl*>{tick, radioB}) {
    SCOPED_TRACE(c->Name());
    auto unfocused = painted(c);
    c->SetFocus();
    Application->ProcessMessages();
    auto focused = painted(c);
    ASSERT_NE(focused, unfocused);
    // The mark is in the caption's part, right of the 13-pixel box.
    int first = -1;
    for (std::size_t i = 0; i < focused.size(); ++i)
      if (focused[i] != unfocused[i] && first < 0) first = static_cast<int>(i);
    EXPECT_GE(first % c->Width(), 13 + 2);
    name->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(painted(c), unfocused);
  }
}

}  // namespace
