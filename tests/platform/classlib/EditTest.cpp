// An edit worked by hand: the clipboard keys and messages, undo, selection
// by dragging, by double click and by Shift+click, and a text longer than
// the field scrolled sideways so that the caret stays in view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BareForm.h"
#include "ControlInput.h"
#include "DesktopTest.h"
#include "platform/classlib/Graphics.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

namespace {

class EditTest : public qvtest::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    form = newBareForm(300, 100);
    edit = new TEdit(form);
    edit->SetBounds(10, 10, 120, 21);
    edit->SetParent(form);
    form->Show();
    edit->SetFocus();
    pump();
  }
  void TearDown() override {
    delete form;
    DesktopTest::TearDown();
  }
  static void pump() { Application->ProcessMessages(); }
  static void press(const std::vector<UINT>& keys) { pressKeys(keys); }
  static std::string clipboard() {
    std::string s;
    return qv::os::clipboardText(s) ? s : "(none)";
  }
  POINT at(int x) const {
    TPoint p = edit->ClientToScreen({x, 10});
    return {p.x, p.y};
  }
  // The client x where character boundary `i` of the edit's text is drawn.
  int xOf(int i) const {
    return 3 + qv::classlib::measureText(edit->Font(), edit->Text().substr(0, static_cast<std::size_t>(i))).cx;
  }
  std::string state() const {
    return edit->Text() + " [" + std::to_string(edit->SelStart()) + "," + std::to_string(edit->SelLength()) + "]";
  }

  TForm* form = nullptr;
  TEdit* edit = nullptr;
};

TEST_F(EditTest, ClipboardKeysAndUndo) {
  struct Case {
    std::vector<UINT> keys;
    const char* after;
    const char* clip;
  };
  // From "hello world" with "world" selected.
  const Case cases[] = {
      {{VK_CONTROL, 'C'}, "hello world [6,5]", "world"},
      {{VK_CONTROL, 'X'}, "hello  [6,0]", "world"},
      {{VK_CONTROL, 'Z'}, "hello world [6,5]", "world"},  // undo brings it back
      {{VK_CONTROL, 'Z'}, "hello  [6,0]", "world"},       // and again redoes
      {{VK_CONTROL, 'V'}, "hello world [11,0]", "world"},
      {{VK_CONTROL, 'A'}, "hello world [0,11]", "world"},
      {{VK_CONTROL, VK_INSERT}, "hello world [0,11]", "hello world"},
      {{VK_HOME}, "hello world [0,0]", "hello world"},
      {{VK_SHIFT, VK_INSERT}, "hello worldhello world [11,0]", "hello world"},
      {{VK_SHIFT, VK_LEFT}, "hello worldhello world [10,1]", "hello world"},
      {{VK_SHIFT, VK_DELETE}, "hello worlhello world [10,0]", "d"},
  };
  edit->SetText("hello world");
  edit->SetSelStart(6);
  edit->SetSelLength(5);
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(step++);
    press(c.keys);
    EXPECT_EQ(state(), c.after);
    EXPECT_EQ(clipboard(), c.clip);
  }
}

TEST_F(EditTest, TheCopyMessagesAndWhatARefusingEditLeaves) {
  edit->SetText("abc");
  edit->SelectAll();
  SendMessage(edit->Handle(), WM_COPY, 0, 0);
  EXPECT_EQ(clipboard(), "abc");
  SendMessage(edit->Handle(), WM_CUT, 0, 0);
  EXPECT_EQ(state(), " [0,0]");
  qv::os::setClipboardText("line one\r\nline two");
  SendMessage(edit->Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(state(), "line one [8,0]");  // a one-line field takes the first line
  EXPECT_EQ(SendMessage(edit->Handle(), EM_CANUNDO, 0, 0), TRUE);

  // A password is never copied; a read-only edit keeps its text; the
  // length limit cuts a paste.
  edit->SetPasswordChar('*');
  edit->SelectAll();
  SendMessage(edit->Handle(), WM_COPY, 0, 0);
  SendMessage(edit->Handle(), WM_CUT, 0, 0);
  EXPECT_EQ(clipboard(), "line one\r\nline two");
  EXPECT_EQ(edit->Text(), "line one");
  edit->SetPasswordChar(0);
  edit->SetReadOnly(true);
  SendMessage(edit->Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(edit->Text(), "line one");
  edit->SetReadOnly(false);
  edit->SetMaxLength(10);
  edit->SetSelStart(8);
  SendMessage(edit->Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(edit->Text(), "line oneli");
}

TEST_F(EditTest, TheMouseSelectsByDragDoubleClickAndShiftClick) {
  edit->SetText("open the door");
  // A drag from inside "open" to inside "door", and back past the start.
  qv::os::injectMouse(WM_LBUTTONDOWN, at(xOf(2)));
  qv::os::injectMouse(WM_MOUSEMOVE, at(xOf(9)));
  pump();
  EXPECT_EQ(state(), "open the door [2,7]");
  qv::os::injectMouse(WM_MOUSEMOVE, at(-20));
  qv::os::injectMouse(WM_LBUTTONUP, at(-20));
  pump();
  EXPECT_EQ(state(), "open the door [0,2]");
  // Moves after the release select nothing more.
  qv::os::injectMouse(WM_MOUSEMOVE, at(xOf(6)));
  pump();
  EXPECT_EQ(state(), "open the door [0,2]");

  // A double click selects the word under it.
  qv::os::injectClick(at(xOf(6)));
  qv::os::injectClick(at(xOf(6)));
  pump();
  EXPECT_EQ(edit->SelText(), "the");

  // Shift+click extends from where the last click put the caret.
  qv::os::injectClick(at(xOf(4)));
  pump();
  qv::os::injectKey(VK_SHIFT, true);
  qv::os::injectClick(at(xOf(13)));
  qv::os::injectKey(VK_SHIFT, false);
  pump();
  EXPECT_EQ(state(), "open the door [4,9]");
}

// The caret stays in the field: the text scrolls sideways as it moves.
TEST_F(EditTest, ALongTextScrollsToKeepTheCaretInTheField) {
  auto caretColumn = [this]() {
    const std::vector<COLORREF> px = paintedPixels(edit);
    const int w = edit->Width();
    // The caret: a column dark from 4 to the height less 4, within the field.
    for (int x = 0; x < w; ++x) {
      bool dark = true;
      for (int y = 4; y < edit->Height() - 4 && dark; ++y)
        dark = px[static_cast<std::size_t>(y * w + x)] == GetSysColor(COLOR_WINDOWTEXT);
      if (dark) return x;
    }
    return -1;
  };
  edit->SetText("C:\\Programme\\Quorvel\\Beispiele\\eine recht lange Seite.html");
  struct Case {
    UINT key;
    int low, high;  // where the caret may be
  };
  const Case cases[] = {{VK_END, 100, 117}, {VK_LEFT, 95, 117}, {VK_HOME, 3, 4}, {VK_RIGHT, 4, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    press({c.key});
    int x = caretColumn();
    EXPECT_GE(x, c.low);
    EXPECT_LE(x, c.high);
  }
  // Typing at the end keeps the new characters in view.
  press({VK_END});
  qv::os::injectChar('x');
  pump();
  int x = caretColumn();
  EXPECT_GE(x, 100);
  EXPECT_LE(x, 117);
  // A click lands on the character drawn under it, scrolled or not.
  press({VK_END});
  TPoint p = edit->ClientToScreen({x - 1, 10});
  qv::os::injectClick({p.x, p.y});
  pump();
  EXPECT_GE(edit->SelStart(), static_cast<int>(edit->Text().size()) - 1);
}

}  // namespace
