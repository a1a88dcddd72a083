// Style sheets as the layout engine gets them: what CSS 2.1's rules for
// parse errors keep, drop and close, in the plain form the engine reads.
#include <gtest/gtest.h>

#include "platform/browser/StyleSheetText.h"

namespace qvtest {
namespace {

using qv::browser::normalizeDeclarations;
using qv::browser::normalizeStyleSheet;

TEST(StyleSheetTextTest, KeepsDropsAndClosesAsCss21Does) {
  struct Case {
    const char* sheet;
    const char* engine;
  };
  const Case cases[] = {
      // plain rules in one form; comments anywhere, blanks and line ends as one space
      {"p{color:red}", "p { color: red; }\n"},
      {"#a\n>\np /* x */ , b\t{ margin : 0 1px }", "#a > p , b { margin: 0 1px; }\n"},
      {"p { content: \"/*\" } q { color: red }", "p { content: \"/*\"; }\nq { color: red; }\n"},
      // the end of the sheet closes a string, a block, a comment; a cut-off selector goes
      {"div { color: green", "div { color: green; }\n"},
      {"p { content: \"open", "p { content: \"open\"; }\n"},
      {"p { color: red } /* open", "p { color: red; }\n"},
      {"p { color: red } div", "p { color: red; }\n"},
      // escapes decoded in names and URLs; strings continued over a line end
      {"\\64\\69\\76 { \\63olor: g\\re\\45n }", "div { color: greEn; }\n"},
      {"a { background: \\55Rl(x.png) }", "a { background: url(x.png); }\n"},
      {"a { background: url( 'a b.png' ) }", "a { background: url(\"a b.png\"); }\n"},
      {"p[title=\"a\\\n b\"] { color: green }", "p[title=\"a b\"] { color: green; }\n"},
      // invalid selectors drop the whole rule
      {"body,,div { color: red } p { color: green }", "p { color: green; }\n"},
      {"[title~=], p { color: red }", ""},
      {"[title~=\"\"], p.x, [lang|=en] { color: green }", "[title~=\"\"], p.x, [lang|=en] { color: green; }\n"},
      {"p > { color: red } > p { color: red } p..x { color: red }", ""},
      {"a:first-child, p::before, li:lang(en) { color: green }",
       "a:first-child, p::before, li:lang(en) { color: green; }\n"},
      {"p; div { color: red } q { color: green }", "q { color: green; }\n"},
      // invalid declarations drop alone; "! important" with a blank counts
      {"p { height: 9a6px; width: 1in; height: -1px; margin: -1px }", "p { width: 1in; margin: -1px; }\n"},
      {"p { color: 'red'; color: #red; color: #0f0; background-color: #00ff00 }",
       "p { color: #0f0; background-color: #00ff00; }\n"},
      {"p { color: green ! important; ; : x; color; {x}; width: 1px }", "p { color: green !important; width: 1px; }\n"},
      // @import only before rules, as url(); @media read inside; other at-rules gone
      {"@charset \"x\"; @import \"a.css\" screen; p { color: red } @import url(b.css);",
       "@import url(a.css) screen;\np { color: red; }\n"},
      {"@media print { p { color: red } q,, { x: y } } @page { margin: 0 } @font-face { src: x }",
       "@media print {\np { color: red; }\n}\n"},
      {"<!-- p { color: red } -->", "p { color: red; }\n"},
      // border width keywords as widths, elsewhere left alone; nine font weights
      {"p { border: Medium solid orange; border-width: thin thick; outline: thin solid; font-size: medium }",
       "p { border: 3px solid orange; border-width: 1px 5px; outline: thin solid; font-size: medium; }\n"},
      {"p { font-weight: 9000; font-weight: 450; font-weight: bolder; font-weight: 900 }",
       "p { font-weight: bolder; font-weight: 900; }\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeStyleSheet(c.sheet), c.engine) << c.sheet;
}

TEST(StyleSheetTextTest, StyleAttributesAreReadAsDeclarations) {
  EXPECT_EQ(normalizeDeclarations("color : red;; width: -1px; border-top: thick dotted"),
            "color: red; border-top: 5px dotted; ");
  EXPECT_EQ(normalizeDeclarations("background: url('a;b.png'); {x}; height: 10px"),
            "background: url(a;b.png); height: 10px; ");
  EXPECT_EQ(normalizeDeclarations(""), "");
}

}  // namespace
}  // namespace qvtest
