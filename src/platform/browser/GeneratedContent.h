// What the layout engine leaves out of generated content: counters
// (counter-reset, counter-increment, counter() and counters() in content),
// quotes (open-quote, close-quote and the quotes property) and strings in
// single quotes or with escapes. The engine makes the ::before and ::after
// boxes from the style sheets; this pass walks its tree once in document
// order, keeps the counters and the quote depth as CSS 2.1 scopes them,
// and gives each such box the text its content stands for.
#pragma once

#include <litehtml/litehtml.h>

#include <string>

namespace qv::browser {

// Fills in the text of the ::before and ::after boxes below `root`, before
// the engine's first layout.
void fillGeneratedContent(const litehtml::element::ptr& root);

// A counter's value in a list-style-type ("decimal", "lower-roman", ...).
std::string counterText(long value, const std::string& style);

}  // namespace qv::browser
