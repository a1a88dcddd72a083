// A border whose colour the page leaves out, or gives as "currentColor",
// takes the element's own colour, as CSS 2.1's initial border colour is;
// the engine draws it black.
#pragma once

#include <litehtml/litehtml.h>

namespace qv::browser {

// To be called once the element's styles are read.
void takeCurrentColor(litehtml::html_tag& box);

}  // namespace qv::browser
