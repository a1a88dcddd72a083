// What the page's source writer (PageSource.cpp) asks about blanks: which
// elements keep theirs, and a text with its runs of blanks made one.
#pragma once

#include <string>

#include "platform/browser/HtmlDocument.h"

namespace qv::browser {

// PRE, XMP, LISTING, PLAINTEXT and BUTTON (white-space: pre in the default
// style sheet).
bool keepsBlanks(const std::string& tag);
// Whether an element or one above it keeps its blanks.
bool inPreformatted(const Element& e);
// Each run of two or more blanks (space, tab, line feed, carriage return,
// form feed) as one space.
std::string collapsedBlanks(const std::string& text);

}  // namespace qv::browser
