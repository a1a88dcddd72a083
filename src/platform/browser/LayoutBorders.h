// Border widths as CSS 2.1 gives them, for the layout engine's elements
// (LayoutBoxes.cpp). The engine reads "thin", "medium" and "thick" as no
// width at all, and leaves a side whose style is set but whose width is not
// without a border, where its initial width is "medium"; a side whose
// style is "none" keeps the width an earlier rule gave it.
#pragma once

#include <litehtml/litehtml.h>

namespace qv::browser {

// Called once the engine has read the element's style: each side's width
// from its declared value, in the page's own and the used geometry.
void mendBorderWidths(const litehtml::element& el, litehtml::css_borders& declared, litehtml::margins& used);

}  // namespace qv::browser
