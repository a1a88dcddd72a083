// A style sheet's text as the layout engine should read it. The engine's
// own parser reads sheets loosely: it keeps rules that CSS 2.1 drops (a
// selector list with an empty member, "[title~=]", declarations with
// unknown units, negative sizes or malformed colours), misses what CSS 2.1
// allows (escapes in names, "! important" with a blank, strings continued
// over a line end, @import with a plain string, whitespace and comments
// anywhere), and pairs comments across strings. This pass reads the sheet
// by the CSS 2.1 core grammar and its rules for parse errors and writes
// out what is left in the plain form the engine reads right:
// - comments gone; names and URLs with their escapes decoded;
// - a statement cut off at the end of the sheet closed as CSS 2.1 closes it;
// - @import only before the first rule, written url(...); @media kept with
//   its rules read the same way; other at-rules dropped, as the engine
//   knows none of them;
// - a rule whose selector is not valid dropped whole, a declaration that
//   is not valid dropped alone.
#pragma once

#include <string>

namespace qv::browser {

std::string normalizeStyleSheet(const std::string& sheet);
// The same for the declarations of a style attribute.
std::string normalizeDeclarations(const std::string& block);

}  // namespace qv::browser
