// Conditions of a selector that the layout engine reads otherwise than
// CSS 2.1 does, matched here: "[a~=v]" (the engine looks for v anywhere
// in the value, not for a whole word of it), "[a|=v]" (the engine looks
// for a prefix, not for v or v followed by "-") and ":lang(c)" (the engine
// compares c with the reader's language, not with the element's).
#pragma once

#include <litehtml/litehtml.h>

#include <functional>

namespace qv::browser {

// The engine's select() result for `el` and `selector`: `rest` matches
// what is left of the selector once these conditions are taken out, and
// is called with the selector itself when it holds none of them.
int selectElement(const litehtml::element& el, const litehtml::css_element_selector& selector,
                  const std::function<int(const litehtml::css_element_selector&)>& rest);

}  // namespace qv::browser
