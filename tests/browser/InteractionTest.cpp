// What the mouse and the keys do on a page: links followed on a press and
// a release over them, check boxes, radio groups, labels, submit and reset
// buttons, typing into fields, and scrolling by the wheel, the scroll bar
// and the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageFixture.h"
#include "platform/os/gdi/Cursor.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/SysColors.h"
#include "platform/os/user/Clipboard.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Metrics.h"

namespace qvtest {
namespace {

using qv::browser::Element;
using qv::browser::PageView;

class InteractionTest : public PageTest {
 protected:
  // A view whose actions are written down as they happen.
  std::unique_ptr<PageView> watched(const std::string& page, bool scrollBars = false) {
    auto options = runtimeOptions();
    options.scrollBars = scrollBars;
    auto view = show(pagePath(page), options);
    PageView::Actions a;
    a.follow = [this](Element* link) { done.push_back("follow " + link->attribute("href")); };
    a.submit = [this](Element* form, Element* by, POINT) {
      done.push_back("submit " + form->name() + " by " + (by ? by->id() : std::string("enter")) + " " +
                     form->formQuery(by));
    };
    a.hover = [this](Element* link) { done.push_back("hover " + (link ? link->attribute("href") : std::string())); };
    view->setActions(std::move(a));
    return view;
  }
  void click(PageView& view, POINT pt) {
    view.mouseDown(pt);
    view.mouseUp(pt);
  }
  POINT centreOf(PageView& view, const char* id) {
    const auto box = view.boxOf(*view.document()->elementById(id));
    EXPECT_TRUE(box) << id;
    return box ? POINT{(box->left + box->right) / 2, (box->top + box->bottom) / 2} : POINT{0, 0};
  }
  // A key with Shift and Ctrl held as given, let go after it.
  static void press(PageView& view, UINT vk, bool shift = false, bool ctrl = false) {
    BYTE keys[256] = {};
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    view.key(vk);
    keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
  }
  enum Mod { None, Shift, Ctrl };
  struct Key {
    int in;  // a character, or a virtual key (negative) with Mod
    Mod mod;
  };
  static void type(PageView& view, const std::vector<Key>& input) {
    for (const Key& k : input) {
      if (k.in < 0)
        press(view, static_cast<UINT>(-k.in), k.mod == Shift, k.mod == Ctrl);
      else
        view.character(static_cast<char>(k.in));
    }
  }
  // How many pixels of the box show the highlight colour.
  static int highlighted(const qv::os::gdi::Image& picture, const RECT& box) {
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    const std::uint32_t want = (GetRValue(h) << 16) | (GetGValue(h) << 8) | GetBValue(h);
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) n += (picture.at(x, y) & 0xFFFFFFu) == want;
    return n;
  }
  std::vector<std::string> done;
};

TEST_F(InteractionTest, ALinkIsFollowedByAPressAndAReleaseOnIt) {
  auto view = watched("disc/index");
  const POINT about = centreOf(*view, "about"), gallery = centreOf(*view, "gallery");
  view->mouseMove(about);
  view->mouseMove(about);  // staying on it says nothing more
  view->mouseMove(POINT{5, 470});
  click(*view, about);
  // Pressed on one link, released on another: neither is followed.
  view->mouseDown(about);
  view->mouseUp(gallery);
  EXPECT_EQ(done, (std::vector<std::string>{"hover about.html", "hover ", "follow about.html"}));
  EXPECT_EQ(view->document()->activeElement()->id(), "about");
  EXPECT_EQ(view->cursorAt(about), IDC_HAND);
  EXPECT_EQ(view->cursorAt(POINT{5, 470}), IDC_ARROW);
}

TEST_F(InteractionTest, FormFieldsDoWhatThePlatformsControlsDo) {
  auto view = watched("form");
  auto* doc = view->document().get();
  // A label ticks its check box; a radio button clears the others of its group.
  click(*view, POINT{180, 200});
  EXPECT_TRUE(doc->elementById("news")->checked());
  click(*view, centreOf(*view, "dvd"));
  EXPECT_TRUE(doc->elementById("dvd")->checked());
  EXPECT_FALSE(doc->elementById("cd")->checked());
  // Typing goes to the field that has the focus, Backspace takes back.
  click(*view, centreOf(*view, "name"));
  EXPECT_EQ(view->cursorAt(centreOf(*view, "name")), IDC_IBEAM);
  for (char c : std::string("\b\bnn\xE4")) view->character(c);
  EXPECT_EQ(doc->elementById("name")->value(), "Ann\xC3\xA4");
  // A submit button sends the form with its own name and value; Enter in
  // a field sends it without.
  click(*view, centreOf(*view, "send"));
  click(*view, centreOf(*view, "pass"));
  view->character('\r');
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0],
            "submit order by send name=Ann%E4&pass=secret&edition=pro&extras=Clip+art&media=dvd&news=yes&"
            "notes=First+line%0D%0ASecond+line&send=Order&ref=disc");
  EXPECT_EQ(done[1].substr(0, 21), "submit order by enter");
  EXPECT_EQ(done[1].find("send=Order"), std::string::npos);
  // Reset brings back what the page said.
  click(*view, centreOf(*view, "reset"));
  EXPECT_EQ(doc->elementById("name")->value(), "Ada");
  EXPECT_TRUE(doc->elementById("cd")->checked());
  EXPECT_FALSE(doc->elementById("news")->checked());
  // The arrows choose in a list that has the focus.
  click(*view, centreOf(*view, "edition"));
  EXPECT_TRUE(view->key(VK_UP));
  EXPECT_EQ(doc->elementById("edition")->value(), "std");
}

// A text field has an insertion point: a click puts it, the arrows, Home
// and End move it, typing, Backspace and Delete work there, and the focused
// field draws it.
TEST_F(InteractionTest, TheInsertionPointFollowsClicksAndKeys) {
  auto view = watched("form");
  Element* name = view->document()->elementById("name");
  const RECT box = *view->boxOf(*name);
  click(*view, POINT{box.left + 3, (box.top + box.bottom) / 2});
  struct Step {
    std::vector<int> input;  // a key (negative: a virtual key) or a character
    const char* value;
    size_t caret;
  };
  const Step steps[] = {
      {{'X'}, "XAda", 1},         {{-VK_END, 'Y'}, "XAdaY", 5}, {{-VK_HOME, -VK_RIGHT, -VK_DELETE}, "XdaY", 1},
      {{'\b'}, "daY", 0},         {{-VK_LEFT, '\b'}, "daY", 0}, {{-VK_END, -VK_LEFT, 0xE4}, "da\xC3\xA4Y", 4},
      {{-VK_RIGHT, -VK_LEFT, -VK_LEFT, -VK_DELETE}, "daY", 2},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.value);
    for (int in : st.input) {
      if (in < 0)
        EXPECT_TRUE(view->key(static_cast<UINT>(-in)));
      else
        view->character(static_cast<char>(in));
    }
    EXPECT_EQ(name->value(), st.value);
    EXPECT_EQ(name->caret(), st.caret);
  }
  // The caret is drawn where it is: moved to the end, the field's pixels
  // change only at the two places, both inside the field.
  EXPECT_TRUE(view->key(VK_HOME));
  view->character('A');
  view->character('\b');
  const qv::os::gdi::Image home = render(*view);
  EXPECT_TRUE(view->key(VK_END));
  const qv::os::gdi::Image end = render(*view);
  int changed = 0, leftmost = 1 << 30, rightmost = -1;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (home.at(x, y) != end.at(x, y)) {
        ++changed;
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
  EXPECT_GT(changed, 0);
  EXPECT_LT(leftmost, box.left + 5);
  EXPECT_GT(rightmost, leftmost + 10);
  EXPECT_LT(rightmost, box.right);
}

// A click on a <select> opens its list below it, with the chosen option
// highlighted; a row chooses and closes it, the keys move the choice, a
// press outside closes it without choosing.
TEST_F(InteractionTest, ASelectOpensItsListOnAClick) {
  auto view = watched("form");
  Element* edition = view->document()->elementById("edition");
  const RECT box = *view->boxOf(*edition);
  const POINT first{box.left + 10, box.bottom + 1 + 8}, second{box.left + 10, box.bottom + 1 + 16 + 8};
  const qv::os::gdi::Image closed = render(*view);
  click(*view, centreOf(*view, "edition"));
  qv::os::gdi::Image open = render(*view);
  const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
  const std::uint32_t highlight = (GetRValue(h) << 16) | (GetGValue(h) << 8) | GetBValue(h);
  EXPECT_EQ(open.at(second.x, second.y) & 0xFFFFFFu, highlight);  // Professional, the chosen one
  EXPECT_NE(open.at(first.x, first.y) & 0xFFFFFFu, highlight);
  EXPECT_NE(open.pixels, closed.pixels);
  click(*view, first);
  EXPECT_EQ(edition->value(), "std");
  EXPECT_NE(render(*view).pixels, open.pixels);  // closed, showing Standard
  // Open again: Down chooses, Escape closes; a press outside closes it only.
  click(*view, centreOf(*view, "edition"));
  EXPECT_TRUE(view->key(VK_DOWN));
  EXPECT_EQ(edition->value(), "pro");
  EXPECT_TRUE(view->key(VK_ESCAPE));
  click(*view, centreOf(*view, "edition"));
  click(*view, POINT{5, 470});
  EXPECT_EQ(edition->value(), "pro");
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(render(*view).pixels, closed.pixels);
}

// A text area of three rows holding six lines scrolls with the keys that
// move its insertion point, the wheel over it and its bar's arrows.
TEST_F(InteractionTest, ATextAreaScrollsWithItsKeysWheelAndBar) {
  auto view = watched("form");
  Element* notes = view->document()->elementById("notes");
  notes->setValue("l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6");
  const RECT box = *view->boxOf(*notes);
  // A click on the first line puts the insertion point there.
  click(*view, POINT{box.left + 10, box.top + 6});
  EXPECT_LE(notes->caret(), 2u);
  const qv::os::gdi::Image atTop = render(*view);
  struct Step {
    UINT key;
    int top;
    size_t caret;
  };
  // Each line is 4 bytes; three lines show.
  const Step steps[] = {{VK_HOME, 0, 0},  {VK_DOWN, 0, 4},   {VK_DOWN, 0, 8}, {VK_DOWN, 1, 12},
                        {VK_NEXT, 3, 20}, {VK_PRIOR, 3, 12}, {VK_UP, 2, 8},   {VK_END, 2, 10}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.key);
    EXPECT_TRUE(view->key(st.key));
    EXPECT_EQ(notes->scrollLine(), st.top);
    EXPECT_EQ(notes->caret(), st.caret);
  }
  EXPECT_NE(render(*view).pixels, atTop.pixels);
  const POINT inside{box.left + 10, (box.top + box.bottom) / 2};
  view->wheel(inside, -120);
  EXPECT_EQ(notes->scrollLine(), 3);  // the last page is full
  view->wheel(inside, 240);
  EXPECT_EQ(notes->scrollLine(), 0);
  // The bar's down arrow, at the bottom right inside the border.
  click(*view, POINT{box.right - 8, box.bottom - 6});
  EXPECT_EQ(notes->scrollLine(), 1);
  // The thumb dragged to the bottom of its track shows the last lines, and
  // back to the top the first; each line of the way scrolls one.
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  const POINT thumb{box.right - 8, box.top + 2 + arrow + 2};
  view->mouseDown(thumb);
  view->mouseMove(POINT{thumb.x, box.bottom});
  EXPECT_EQ(notes->scrollLine(), 3);
  view->mouseMove(POINT{thumb.x + 40, box.top - 40});
  EXPECT_EQ(notes->scrollLine(), 0);
  view->mouseUp(POINT{thumb.x + 40, box.top - 40});
  view->mouseMove(POINT{thumb.x, box.bottom});
  EXPECT_EQ(notes->scrollLine(), 0);  // let go
  click(*view, POINT{box.right - 8, box.bottom - 6});
  // Scrolled, a click on the first shown line lands on the second line.
  click(*view, POINT{box.left + 3, box.top + 6});
  EXPECT_EQ(notes->caret(), 4u);
  // Enter typed on the last line brings the new line into view.
  EXPECT_TRUE(view->key(VK_NEXT));
  EXPECT_TRUE(view->key(VK_NEXT));
  EXPECT_TRUE(view->key(VK_END));
  view->character('\r');
  EXPECT_EQ(notes->scrollLine(), 4);
  EXPECT_TRUE(done.empty());
}

// Selection in a text field as the platform's edit makes it: Shift with the
// moving keys, the clipboard's keys, typing and the deleting keys in its place.
TEST_F(InteractionTest, KeysSelectAndEditATextFieldsText) {
  auto view = watched("form");
  Element* name = view->document()->elementById("name");
  const RECT box = *view->boxOf(*name);
  click(*view, POINT{box.left + 3, (box.top + box.bottom) / 2});
  ASSERT_TRUE(qv::os::setClipboardText("before"));
  struct Step {
    std::vector<Key> input;
    const char* value;
    size_t from, to;
  };
  const Step steps[] = {
      {{{-VK_END, Shift}}, "Ada", 0, 3},
      {{{'X', None}, {'y', None}, {'z', None}}, "Xyz", 3, 3},
      {{{-VK_LEFT, Shift}, {-VK_LEFT, Shift}}, "Xyz", 1, 3},
      {{{-VK_LEFT, None}}, "Xyz", 1, 1},  // collapses to the selection's start
      {{{-VK_RIGHT, Shift}, {-VK_DELETE, None}}, "Xz", 1, 1},
      {{{-'A', Ctrl}}, "Xz", 0, 2},
      {{{-'C', Ctrl}, {-VK_RIGHT, None}}, "Xz", 2, 2},  // to the selection's end
      {{{-'V', Ctrl}}, "XzXz", 4, 4},
      {{{-VK_HOME, Shift}, {-'X', Ctrl}}, "", 0, 0},
      {{{-'V', Ctrl}, {-VK_LEFT, Shift}, {'\b', None}}, "XzX", 3, 3},
      {{{-VK_HOME, None}, {-VK_END, Shift}, {0xE4, None}}, "\xC3\xA4", 2, 2},
      {{{-'C', Ctrl}}, "\xC3\xA4", 2, 2},  // nothing chosen leaves the clipboard
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.value);
    type(*view, st.input);
    EXPECT_EQ(name->value(), st.value);
    EXPECT_EQ(name->selectionStart(), st.from);
    EXPECT_EQ(name->selectionEnd(), st.to);
  }
  std::string clip;
  ASSERT_TRUE(qv::os::clipboardText(clip));
  EXPECT_EQ(clip, "XzXz");
  // The chosen text is drawn in the highlight colours, and only while chosen.
  name->setValue("hello world");
  EXPECT_EQ(highlighted(render(*view), box), 0);
  press(*view, 'A', false, true);
  const int all = highlighted(render(*view), box);
  EXPECT_GT(all, 0);
  press(*view, VK_HOME);
  press(*view, VK_RIGHT, true);
  const int one = highlighted(render(*view), box);
  EXPECT_GT(one, 0);
  EXPECT_LT(one * 4, all);
  // A password field's text is not copied.
  click(*view, centreOf(*view, "pass"));
  press(*view, 'A', false, true);
  press(*view, 'C', false, true);
  ASSERT_TRUE(qv::os::clipboardText(clip));
  EXPECT_EQ(clip, "XzXz");
  EXPECT_TRUE(done.empty());
}

// Ctrl+Left/Right go by words, Ctrl+Shift chooses by words; in a text area
// the ends of lines are stops as well.
TEST_F(InteractionTest, CtrlArrowsMoveAndChooseByWords) {
  auto view = watched("form");
  Element* name = view->document()->elementById("name");
  Element* notes = view->document()->elementById("notes");
  name->setValue("one  tw\xC3\xA4\tthree");  // "two" with a two-byte letter
  notes->setValue("ab cd\r\n  ef");
  struct Step {
    const char* field;
    size_t from;  // the insertion point before
    UINT key;
    bool shift;
    size_t selFrom, selTo;
  };
  const Step steps[] = {
      {"name", 0, VK_RIGHT, false, 5, 5},    // over the word and the blanks after it
      {"name", 5, VK_RIGHT, false, 10, 10},  // the tab parts words
      {"name", 10, VK_RIGHT, false, 15, 15}, // the last word ends at the text's end
      {"name", 15, VK_RIGHT, false, 15, 15},
      {"name", 15, VK_LEFT, false, 10, 10},
      {"name", 7, VK_LEFT, false, 5, 5},     // from inside a word to its start
      {"name", 4, VK_LEFT, false, 0, 0},     // from the blanks to the word before
      {"name", 0, VK_LEFT, false, 0, 0},
      {"name", 2, VK_RIGHT, true, 2, 5},     // Shift chooses from where it was
      {"name", 12, VK_LEFT, true, 10, 12},
      {"notes", 3, VK_RIGHT, false, 5, 5},   // the line's end
      {"notes", 5, VK_RIGHT, false, 7, 7},   // the next line's start, blanks and all
      {"notes", 7, VK_RIGHT, false, 9, 9},
      {"notes", 9, VK_LEFT, false, 7, 7},
      {"notes", 7, VK_LEFT, false, 5, 5},
      {"notes", 5, VK_LEFT, false, 3, 3},
      {"notes", 0, VK_RIGHT, true, 0, 3},
  };
  for (const Step& st : steps) {
    Element* field = view->document()->elementById(st.field);
    SCOPED_TRACE(std::string(st.field) + " from " + std::to_string(st.from));
    click(*view, centreOf(*view, st.field));
    field->setCaret(st.from);
    press(*view, st.key, st.shift, true);
    EXPECT_EQ(field->selectionStart(), st.selFrom);
    EXPECT_EQ(field->selectionEnd(), st.selTo);
    EXPECT_EQ(field->caret(), st.key == VK_LEFT ? st.selFrom : st.selTo);
  }
  EXPECT_EQ(name->value(), "one  tw\xC3\xA4\tthree");
  // A word move keeps a text area's insertion point in view.
  notes->setValue("a\r\nb\r\nc\r\nd\r\ne");
  click(*view, centreOf(*view, "notes"));
  notes->setCaret(0);
  for (int i = 0; i < 10; ++i) press(*view, VK_RIGHT, false, true);
  EXPECT_EQ(notes->caret(), notes->value().size());
  EXPECT_EQ(notes->scrollLine(), 2);
}

// Ctrl+Z takes back the last edit, a run of typing or of Backspace whole,
// and a second Ctrl+Z puts it back; the field shows what it holds.
TEST_F(InteractionTest, CtrlZTakesBackTheLastEditAndThenRedoesIt) {
  auto view = watched("form");
  Element* name = view->document()->elementById("name");
  const RECT box = *view->boxOf(*name);
  click(*view, POINT{box.left + 3, (box.top + box.bottom) / 2});
  ASSERT_TRUE(qv::os::setClipboardText("pasted"));
  struct Step {
    const char* what;
    std::vector<Key> input;
    const char* value;
    size_t from, to;
  };
  const Step steps[] = {
      {"nothing to undo yet", {{-'Z', Ctrl}}, "Ada", 0, 0},
      {"typing over a selection", {{-VK_END, Shift}, {'X', None}, {'y', None}, {'z', None}}, "Xyz", 3, 3},
      {"the run of typing goes whole, the selection comes back", {{-'Z', Ctrl}}, "Ada", 0, 3},
      {"again redoes, what comes back chosen", {{-'Z', Ctrl}}, "Xyz", 0, 3},
      {"a run of Backspace", {{-VK_END, None}, {'\b', None}, {'\b', None}}, "X", 1, 1},
      {"comes back whole", {{-'Z', Ctrl}}, "Xyz", 1, 3},
      {"typing after a move is a step of its own", {{-VK_END, None}, {'1', None}, {-VK_HOME, None}, {'0', None}},
       "0Xyz1", 1, 1},
      {"only the last step goes", {{-'Z', Ctrl}}, "Xyz1", 0, 0},
      {"a paste", {{-VK_END, None}, {-'V', Ctrl}}, "Xyz1pasted", 10, 10},
      {"a paste undone", {{-'Z', Ctrl}}, "Xyz1", 4, 4},
      {"Delete", {{-VK_HOME, None}, {-VK_DELETE, None}}, "yz1", 0, 0},
      {"Delete undone", {{-'Z', Ctrl}}, "Xyz1", 0, 1},
      {"a cut", {{-VK_END, Shift}, {-'X', Ctrl}}, "", 0, 0},
      {"a cut undone", {{-'Z', Ctrl}}, "Xyz1", 0, 4},
      {"a word move leaves the step: again redoes the cut", {{-VK_RIGHT, Ctrl}, {-'Z', Ctrl}}, "", 0, 0},
      {"a two-byte letter over another", {{0xE4, None}, {-'A', Ctrl}, {0xF6, None}}, "\xC3\xB6", 2, 2},
      {"the whole letter comes back chosen", {{-'Z', Ctrl}}, "\xC3\xA4", 0, 2},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    type(*view, st.input);
    EXPECT_EQ(name->value(), st.value);
    EXPECT_EQ(name->selectionStart(), st.from);
    EXPECT_EQ(name->selectionEnd(), st.to);
  }
  // What the field shows after an undo is what it showed before the edit.
  name->setValue("hello");
  const qv::os::gdi::Image before = render(*view);
  view->character('!');
  EXPECT_NE(render(*view).pixels, before.pixels);
  press(*view, 'Z', false, true);
  EXPECT_EQ(name->value(), "hello");
  EXPECT_EQ(render(*view).pixels, before.pixels);
  // A value set from elsewhere since leaves nothing to undo.
  view->character('!');
  name->setValue("set");
  press(*view, 'Z', false, true);
  EXPECT_EQ(name->value(), "set");
  // A read-only field's value stays.
  name->setValue("kept");
  view->character('?');
  name->setAttribute("readonly", "");
  press(*view, 'Z', false, true);
  EXPECT_EQ(name->value(), "kept?");
  EXPECT_TRUE(done.empty());
}

// The mouse selects: a drag, Shift with a click, a double click on a word.
TEST_F(InteractionTest, TheMouseSelectsInTextFieldsAndAreas) {
  auto view = watched("form");
  Element* name = view->document()->elementById("name");
  name->setValue("hello world");
  const RECT box = *view->boxOf(*name);
  const int y = (box.top + box.bottom) / 2;
  // The insertion point after "hello" lies some pixels in: found by a click.
  view->mouseDown(POINT{box.left + 2, y});
  for (int x = box.left + 2; x < box.right - 2 && name->caret() < 5; ++x) view->mouseMove(POINT{x, y});
  view->mouseUp(POINT{box.left + 40, y});
  EXPECT_EQ(name->selectionStart(), 0u);
  EXPECT_EQ(name->selectionEnd(), 5u);
  // Released, the mouse moving no longer selects.
  view->mouseMove(POINT{box.right - 3, y});
  EXPECT_EQ(name->selectionEnd(), 5u);
  struct Case {
    const char* what;
    int x;  // from the field's left, or (negative) its right
    bool doubleClick, shift;
    size_t from, to;
  };
  const Case cases[] = {
      {"a double click on the first word takes its blank", 10, true, false, 0, 6},
      {"a double click on the last word", 60, true, false, 6, 11},
      {"a click puts the insertion point", 3, false, false, 0, 0},
      {"Shift with a click selects to it", -3, false, true, 0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POINT at{c.x < 0 ? box.right + c.x : box.left + c.x, y};
    BYTE keys[256] = {};
    keys[VK_SHIFT] = c.shift ? 0x80 : 0;
    SetKeyboardState(keys);
    if (c.doubleClick) {
      click(*view, at);
      view->doubleClick(at);
      view->mouseUp(at);
    } else {
      click(*view, at);
    }
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(name->selectionStart(), c.from);
    EXPECT_EQ(name->selectionEnd(), c.to);
  }
  // In a text area a drag runs over lines, and typing takes its place.
  Element* notes = view->document()->elementById("notes");
  notes->setValue("one\r\ntwo\r\nthree");
  const RECT area = *view->boxOf(*notes);
  const qv::os::gdi::Image before = render(*view);
  view->mouseDown(POINT{area.left + 3, area.top + 6});
  view->mouseMove(POINT{area.left + 200, area.top + 6 + 13});
  view->mouseUp(POINT{area.left + 200, area.top + 6 + 13});
  EXPECT_EQ(notes->selectionStart(), 0u);
  EXPECT_EQ(notes->selectionEnd(), 8u);
  EXPECT_GT(highlighted(render(*view), area), highlighted(before, area));
  press(*view, VK_DOWN, true);  // the same column a line down
  EXPECT_EQ(notes->selectionEnd(), 13u);
  view->character('!');
  EXPECT_EQ(notes->value(), "!ee");
  EXPECT_TRUE(done.empty());
}

// A one-line field whose text is longer than itself slides it sideways to
// keep the insertion point in view: what shows is what a click lands on.
TEST_F(InteractionTest, ALongTextSlidesSidewaysWithTheInsertionPoint) {
  auto view = watched("form");
  Element* name = view->document()->elementById("name");
  const std::string text = "The quick brown fox jumps over the lazy dog, again and again";
  name->setValue(text);
  const RECT box = *view->boxOf(*name);
  const POINT leftEdge{box.left + 3, (box.top + box.bottom) / 2}, rightEdge{box.right - 4, leftEdge.y};
  click(*view, leftEdge);
  const qv::os::gdi::Image atHome = render(*view);
  struct Case {
    UINT key;
    bool endShown;  // a click at the right edge lands at the text's end
  };
  const Case cases[] = {{VK_END, true}, {VK_HOME, false}, {VK_END, true}, {VK_LEFT, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    press(*view, c.key);
    const size_t at = name->caret();
    const qv::os::gdi::Image shown = render(*view);
    EXPECT_EQ(shown.pixels == atHome.pixels, !c.endShown && at == 0);
    click(*view, rightEdge);
    EXPECT_EQ(name->caret() >= text.size() - 1, c.endShown) << name->caret();
    click(*view, leftEdge);
    if (c.endShown) {
      EXPECT_GT(name->caret(), 20u);
    }
    name->setCaret(at);
  }
  // Emptied and typed again, the field shows its text from its left edge.
  press(*view, VK_END);
  render(*view);
  press(*view, 'A', false, true);
  view->character('\b');
  view->character('a');
  const qv::os::gdi::Image retyped = render(*view);
  name->setValue("a");
  EXPECT_EQ(render(*view).pixels, retyped.pixels);
  EXPECT_TRUE(done.empty());
}

TEST_F(InteractionTest, TheWheelTheScrollBarAndTheKeysScroll) {
  auto view = watched("long", true);
  const int line = PageView::kLineStep, page = 480 - line;
  view->wheel(POINT{300, 200}, -120);
  EXPECT_EQ(view->scrollTop(), 3 * line);
  view->wheel(POINT{300, 200}, 240);
  EXPECT_EQ(view->scrollTop(), 0);
  const int bar = 640 - 8;
  click(*view, POINT{bar, 475});  // the down arrow
  EXPECT_EQ(view->scrollTop(), line);
  click(*view, POINT{bar, 300});  // the track under the thumb
  EXPECT_EQ(view->scrollTop(), line + page);
  EXPECT_TRUE(view->key(VK_HOME));
  EXPECT_EQ(view->scrollTop(), 0);
  EXPECT_TRUE(view->key(VK_END));
  EXPECT_EQ(view->scrollTop(), view->contentHeight() - 480);
  // Dragging the thumb from the bottom to the top of its track.
  const int before = view->scrollTop();
  view->mouseDown(POINT{bar, 470 - 16});
  view->mouseMove(POINT{bar, 0});
  view->mouseUp(POINT{bar, 0});
  EXPECT_LT(view->scrollTop(), before);
  EXPECT_EQ(view->scrollTop(), 0);
  // A link to a name in the page brings it to the top.
  EXPECT_TRUE(view->scrollToFragment("s3"));
  EXPECT_EQ(view->boxOf(*view->document()->elementById("s3"))->top, 0);
  // Without a scroll bar (the runtime's way) the wheel still scrolls.
  auto bare = watched("long", false);
  bare->wheel(POINT{300, 200}, -120);
  EXPECT_EQ(bare->scrollTop(), 3 * line);
  EXPECT_FALSE(bare->hasScrollBar());
}

}  // namespace
}  // namespace qvtest
