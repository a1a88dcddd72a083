// Where chosen elements of the test pages are laid out, without pictures:
// their border boxes in the view at 640 x 480 (left, top, width, height),
// as the approved pictures of PicturesTest show them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <utility>

#include "PageFixture.h"
#include "Sanitizer.h"

namespace qvtest {
namespace {

struct Box {
  const char* page;
  const char* id;
  long left, top, width, height;
};

constexpr Box kBoxes[] = {
    // The demo disc's start page: a table of links in two columns.
    {"disc/index", "about", 35, 159, 111, 15},
    {"disc/index", "gallery", 334, 159, 107, 15},
    {"disc/index", "close", 334, 209, 115, 15},
    {"disc/index", "foot", 18, 260, 604, 20},
    // Body margins of 15 and 10 pixels; a 100% table between them.
    {"tables", "outer", 10, 15, 620, 304},
    {"tables", "banner", 10, 15, 620, 40},
    // width="140" on the navigation cell, the rest for the main cell.
    {"tables", "nav", 10, 55, 140, 264},
    {"tables", "main", 150, 55, 480, 264},
    // align="center" in the main cell (its caption on top).
    {"tables", "grid", 272, 55, 236, 168},
    // cellspacing 2, cellpadding 3, border 1: the first body cell.
    {"tables", "c11", 275, 106, 86, 27},
    // rowspan="2" covers two rows and the spacing between them.
    {"tables", "span", 275, 164, 86, 56},
    {"tables", "bordered", 150, 274, 249, 45},
    // Centred pictures at their own sizes; border="1" adds a pixel a side.
    {"pictures", "logo", 240, 15, 160, 48},
    {"pictures", "photo", 204, 135, 162, 122},
    {"pictures", "badge", 371, 221, 64, 64},
    // align="left" with hspace="6".
    {"pictures", "left", 16, 301, 96, 28},
    // A picture in a link gets a 2-pixel border.
    {"pictures", "linked", 270, 374, 100, 32},
    // A missing picture keeps the size the page gives it.
    {"pictures", "missing", 540, 426, 90, 30},
    {"imagemap", "shapes", 10, 51, 300, 100},
    {"imagemap", "text-link", 80, 171, 147, 19},
    // Fields as the platform's controls: 2-pixel edges, size="24" characters.
    {"form", "name", 107, 20, 198, 21},
    {"form", "pass", 107, 48, 166, 21},
    {"form", "edition", 107, 76, 95, 21},
    {"form", "extras", 107, 103, 59, 51},
    {"form", "cd", 111, 165, 13, 13},
    {"form", "notes", 107, 214, 262, 51},
    {"form", "send", 107, 272, 48, 21},
    {"form", "help", 215, 272, 42, 21},
    {"frame-main", "inline", 10, 95, 264, 84},
    // Sections of the long page follow each other 190 pixels apart.
    {"long", "s1", 10, 80, 620, 22},
    {"long", "s2", 10, 270, 620, 22},
    {"long", "s40", 10, 7490, 620, 22},
    {"long", "end", 10, 7677, 620, 19},
};

class LayoutTest : public PageTest {};

TEST_F(LayoutTest, ChosenElementsHaveTheirBoxes) {
  for (const Box& b : kBoxes) {
    auto view = show(pagePath(b.page));
    qv::browser::Element* e = view->document()->elementById(b.id);
    ASSERT_TRUE(e) << b.page << " #" << b.id;
    const auto box = view->boxOf(*e);
    ASSERT_TRUE(box) << b.page << " #" << b.id;
    EXPECT_EQ((std::vector<long>{box->left, box->top, box->right - box->left, box->bottom - box->top}),
              (std::vector<long>{b.left, b.top, b.width, b.height}))
        << b.page << " #" << b.id;
  }
}

TEST_F(LayoutTest, HiddenElementsHaveNoBox) {
  // Areas of a map, hidden fields and the head show nothing of their own.
  auto view = show(pagePath("imagemap"));
  EXPECT_FALSE(view->boxOf(*view->document()->elementById("square")));
  auto form = show(pagePath("form"));
  for (qv::browser::Element* e : form->document()->elementsByTagName("INPUT"))
    if (e->type() == "hidden") {
      EXPECT_FALSE(form->boxOf(*e));
    }
  EXPECT_FALSE(form->boxOf(*form->document()->elementsByTagName("TITLE").front()));
}

TEST_F(LayoutTest, AChangeThroughTheObjectModelIsLaidOutAgain) {
  auto view = show(pagePath("tables"));
  qv::browser::Element* nav = view->document()->elementById("nav");
  ASSERT_EQ(view->boxOf(*nav)->right - view->boxOf(*nav)->left, 140);
  nav->setAttribute("width", "200");
  EXPECT_EQ(view->boxOf(*nav)->right - view->boxOf(*nav)->left, 200);
  nav->style().set("display", "none");
  nav->styleChanged();
  EXPECT_FALSE(view->boxOf(*nav));
}

// The sections of a long catalogue page, "s1" to "s<count>", each with a
// link "l<n>".
std::string catalogueSections(int count) {
  std::string sections;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    sections += "<h3 id=\"s" + n + "\">Section " + n + "</h3><p>Words of the section, enough of them to fill a line "
                "of the window and to wrap onto a second line, as on a long catalogue page of a disc.</p>"
                "<ul><li><a id=\"l" + n + "\" href=\"item" + n + ".html\">Item " + n + "</a></li></ul>\n";
  }
  return sections;
}

// A long page in each of the layouts that disc pages have: straight under
// the body, in a wrapper under a header, in the long cell of a layout
// table beside a navigation column, and as a long list.
TEST_F(LayoutTest, ABigPageIsLaidOutInSlicesOnlyWhereItIsSeen) {
  const std::string sections = catalogueSections(400);
  std::string list = "<ul id=\"list\">";
  for (int i = 1; i <= 600; ++i) {
    const std::string n = std::to_string(i);
    list += "<li><h3 id=\"s" + n + "\">Heading " + n + "</h3>Words of the item, enough of them to fill a line of the "
            "window and to wrap onto a second line. <a id=\"l" + n + "\" href=\"item" + n + ".html\">Item " + n +
            "</a></li>\n";
  }
  list += "</ul>";
  struct Layout {
    const char* name;
    std::string body;
    const char* last;  // the id of the page's last section
  };
  const Layout layouts[] = {
      {"body", sections, "s400"},
      {"wrapper", "<div id=\"head\"><h1 id=\"top\" style=\"height: 3000px\">Disc</h1></div><div id=\"page\"><div>" + sections +
                      "</div></div><div id=\"foot\">Made with Quorvel</div>",
       "s400"},
      {"table", "<table width=\"100%\"><tr><td id=\"nav\" width=\"140\" valign=\"top\"><a href=\"a.html\">Home</a>"
                "<br><a href=\"b.html\">Files</a></td><td id=\"main\" valign=\"top\">" + sections +
                "</td></tr></table>",
       "s400"},
      {"list", list, "s600"},
  };
  for (const auto& [name, body, lastId] : layouts) {
    SCOPED_TRACE(name);
    writeFile("site/big.html", "<html><body>" + body + "</body></html>");
    auto options = runtimeOptions();
    options.scrollBars = true;
    auto view = show(hostPath("site/big.html"), options);
    (void)render(*view);
    EXPECT_GT(view->sliceCount(), 3u);
    EXPECT_EQ(view->laidOutSlices(), 1u);
    // Sections follow each other down the page across the slices, in
    // one column: a cell beside them keeps its width.
    int last = -1;
    std::optional<LONG> left;
    for (int i = 1; i <= 400; i += 19) {
      const auto box = view->boxOf(*view->document()->elementById("s" + std::to_string(i)));
      ASSERT_TRUE(box) << i;
      EXPECT_GT(box->top, last) << i;
      if (!left) left = box->left;
      EXPECT_EQ(box->left, *left) << i;
      last = box->bottom;
      EXPECT_LE(view->laidOutSlices(), qv::browser::PageView::kKeptSlices);
    }
    // At the end the page's last section shows, however the slices on the
    // way turned out against their estimates.
    view->scrollTo(view->contentHeight());
    (void)render(*view);
    const auto end = view->boxOf(*view->document()->elementById(lastId));
    ASSERT_TRUE(end);
    EXPECT_GE(end->top, 0);
    EXPECT_LT(end->bottom, kHeight);
    // Far down, the point over a link is the link.
    ASSERT_TRUE(view->scrollToFragment("s352"));
    const auto link = view->boxOf(*view->document()->elementById("l352"));
    ASSERT_TRUE(link);
    const auto hit = view->hitTest(POINT{(link->left + link->right) / 2, (link->top + link->bottom) / 2});
    ASSERT_TRUE(hit.link);
    EXPECT_EQ(hit.link->id(), "l352");
  }
}

// A long table is laid out in slices of its rows; its columns' backgrounds
// reach the rows of every slice.
TEST_F(LayoutTest, AColumnBackgroundReachesTheRowsOfEverySlice) {
  std::string rows;
  for (int i = 1; i <= 3000; ++i)
    rows += "<tr><td id=\"r" + std::to_string(i) + "\">Row " + std::to_string(i) + "</td><td>of the table</td></tr>";
  writeFile("site/rows.html", "<html><body><table><col style=\"background: #00ff00\"><col><tbody>" + rows +
                                  "</tbody></table></body></html>");
  auto view = show(hostPath("site/rows.html"), runtimeOptions());
  (void)render(*view);
  ASSERT_GT(view->sliceCount(), 3u);
  for (const char* id : {"r1", "r2990"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(view->scrollToFragment(id));
    const auto picture = render(*view);
    const auto cell = view->boxOf(*view->document()->elementById(id));
    ASSERT_TRUE(cell);
    // The cell's corner, inside its padding, beside its text.
    EXPECT_EQ(picture.at(cell->left + 1, cell->top + 1) & 0xFFFFFFu, 0x00FF00u);
  }
}

// Between a person's steps the view lays out the slices that the next steps
// show (a screen up, two down, the page's first and last screens), so that
// the steps themselves lay out nothing; while it measures slices above the
// view, what the view shows stays where it is.
TEST_F(LayoutTest, ABigPageIsLaidOutAheadOfTheStepsBetweenThem) {
  writeFile("site/big.html", "<html><body><div id=\"head\"><h1>Disc</h1></div><div id=\"page\">" +
                                 catalogueSections(1500) + "<p id=\"foot\">The end.</p></div></body></html>");
  auto view = show(hostPath("site/big.html"));
  // The page's very end shows at the view's bottom after End, whether the
  // slices there were laid out ahead or only by the step itself.
  const auto expectEnd = [&] {
    const auto foot = view->boxOf(*view->document()->elementById("foot"));
    ASSERT_TRUE(foot);
    EXPECT_GT(foot->top, kHeight / 2);
    EXPECT_LE(foot->bottom, kHeight);
  };
  view->scrollTo(view->contentHeight());
  (void)render(*view);
  expectEnd();
  view = show(hostPath("site/big.html"));
  ASSERT_TRUE(view->scrollToFragment("s700"));
  const auto shown = render(*view);
  ASSERT_EQ(view->laidOutSlices(), 1u);
  // Lays ahead until done; the slices it keeps stay within the view's count.
  const auto layAhead = [&] {
    int rounds = 0;
    while (view->layAhead()) ASSERT_LT(++rounds, 100);
    EXPECT_LE(view->laidOutSlices(), qv::browser::PageView::kKeptSlices);
  };
  layAhead();
  EXPECT_GT(view->laidOutSlices(), 3u);
  EXPECT_EQ(differingPixels(render(*view), shown), 0);
  const int page = view->viewHeight() - qv::browser::PageView::kLineStep;
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"wheel", [&] { view->scrollBy(3 * qv::browser::PageView::kLineStep); }},
      {"page-down", [&] { view->scrollBy(page); }},
      {"page-down again", [&] { view->scrollBy(page); }},
      {"page-up", [&] { view->scrollBy(-page); }},
      {"End", [&] { view->scrollTo(view->contentHeight()); }},
      {"Home", [&] { view->scrollTo(0); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    const size_t before = view->laidOutSlices();
    const int top = view->scrollTop();
    step();
    (void)render(*view);
    EXPECT_NE(view->scrollTop(), top);
    EXPECT_EQ(view->laidOutSlices(), before);
    if (std::string(name) == "End") expectEnd();
    if (std::string(name) != "Home") layAhead();
  }
  // The walk ended at the top: the page's own first screen.
  EXPECT_EQ(view->scrollTop(), 0);
  const auto head = view->boxOf(*view->document()->elementById("s1"));
  ASSERT_TRUE(head);
  EXPECT_LT(head->bottom, kHeight);
}

// Runs of blanks cost the engine a box each: where they cannot show they go
// as one, so a page of 4 MB of blank runs stays within a bound its model
// sets (it took some 1.2 GB), while preformatted text, by its element or by
// the page's style, keeps every blank.
TEST_F(LayoutTest, RunsOfBlanksCostOnlyWhereTheyShow) {
  writeFile("site/blanks.html",
            "<html><head><style>.kept { white-space: pre }</style></head><body>"
            "<p><span id=\"normal\">a        b</span></p>"
            "<pre><span id=\"pre\">a        b</span></pre>"
            "<div class=\"kept\"><span id=\"styled\">a        b</span></div></body></html>");
  auto view = show(hostPath("site/blanks.html"));
  (void)render(*view);
  const auto width = [&](const char* id) {
    const auto box = view->boxOf(*view->document()->elementById(id));
    return box ? box->right - box->left : 0;
  };
  EXPECT_GT(width("normal"), 0);
  EXPECT_GT(width("pre"), 2 * width("normal"));
  EXPECT_GT(width("styled"), 2 * width("normal"));

  std::string page = "<html><body><p>";
  while (page.size() < (4u << 20)) page += "word" + std::string(4000, ' ') + "\n" + std::string(4000, '\t');
  writeFile("site/blank-runs.html", page + "</p></body></html>");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto big = show(hostPath("site/blank-runs.html"));
    const int height = big->contentHeight();
    (void)render(*big);
    _exit(height > 0 ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(usage.ru_maxrss, qvtest::memoryBoundKb(200L << 10)) << "KB";
}

}  // namespace
}  // namespace qvtest
