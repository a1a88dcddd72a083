// The normal flow where the layout engine lays it out otherwise than a
// browser: what our element classes change after the engine's own steps.
#pragma once

#include <litehtml/litehtml.h>

namespace qv::browser {

// Once the engine has read an element's style: a border styled none has no
// width, and the pieces of a split inline (see InlineSplit.h) take their
// shape: an inline piece loses the edges that are not its own, a block
// piece becomes a block that only passes on what its children inherit
// (and its relative offset).
void settleFlowStyles(litehtml::html_tag& tag);

}  // namespace qv::browser
