// The first letter and the first line of a block, which the layout engine
// does not know: a sheet's rules for "E:first-letter" and "E:first-line"
// are gathered while the engine applies the sheet to E, and once E's
// styles are read its first letter (with the punctuation around it), or
// the inline content of its first line, is moved into a box of its own
// that carries those rules, inside the element that holds the text, so
// that it inherits from there as the pseudo-element does.
//
// The first line's box holds the block's leading inline content while the
// block is laid out; what of it comes to lie past the first line is then
// moved out of it and the block laid out again. An inline element that
// the line end cuts stays whole in the box.
#pragma once

#include <litehtml/litehtml.h>

#include <string>
#include <vector>

namespace qv::browser {

struct PseudoRules {
  struct Rule {
    std::string style, baseUrl;
  };
  std::vector<Rule> letter, line;
};

// Adds the rules of `sheet` for the first letter and line of `el`.
void collectPseudoRules(litehtml::element& el, const litehtml::css& sheet, PseudoRules& rules);

// Puts the first letter and line of `el` into boxes of their own; to be
// called once the styles of `el` and of all it holds are read.
void applyPseudoRules(litehtml::element& el, const PseudoRules& rules);

// Before `el` is laid out: its first-line box takes back what followed
// the first line when it was last laid out.
void joinFirstLine(litehtml::element& el);
// After: what of its first-line box went past the first line is moved out
// of it, and true returned, for `el` to be laid out again.
bool splitFirstLine(litehtml::element& el);

// Where generated content's text holds the next of its pictures.
constexpr char kPicture = '\x01';

// Gives a ::before or ::after box its text, split as the engine splits
// text into words and blanks, with its white-space as CSS 2.1 reads it: a
// line end ("\A") breaks the line where white-space keeps line ends, and
// text that may not wrap is one piece, as the engine wraps inline text
// wherever its block lets it.
void setGeneratedText(litehtml::html_tag& box, const std::string& text,
                      const std::vector<litehtml::element::ptr>& pictures);

// A list item's marker placed inside, which the engine draws where an
// outside one goes, is put at the start of its first line as text.
void placeInsideMarker(litehtml::html_tag& item);

// A ::before or ::after box shown as a table's header or footer group is
// a row group, which the engine knows outside a table.
void keepOutOfTableGroups(litehtml::html_tag& box);

}  // namespace qv::browser
