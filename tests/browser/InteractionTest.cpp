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
#include "platform/os/user/Input.h"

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
