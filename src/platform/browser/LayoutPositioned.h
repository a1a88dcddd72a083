// The places of absolutely and fixed positioned boxes, for the layout
// engine's elements (LayoutBoxes.cpp). The engine sizes and places such
// boxes by other rules than CSS 2.1's: percentage offsets against the box's
// own outer width instead of its containing block's padding box, the margin
// counted twice on a box left at its static position, a fixed box with auto
// offsets put at the viewport's corner instead of where it would stand in
// the flow, percentage widths and heights against the wrong box, a replaced
// box or one with a width stretched between both offsets, right-to-left
// containing blocks taken as left to right, and a box with z-index "auto"
// taken for a stacking context. Around the engine's own placing, each box's
// static position is taken first and its place worked out again afterwards
// from its size, offsets, margins and containing block.
#pragma once

#include <litehtml/litehtml.h>

#include <vector>

namespace qv::browser {

// A positioned box and where the flow put it (its margin edge's corner in
// its parent's content coordinates).
struct StaticPlace {
  litehtml::element::ptr box;
  int x = 0, y = 0;
};

// Taken before the engine places the boxes it lists.
std::vector<StaticPlace> staticPlaces(const litehtml::elements_vector& positioned, litehtml::render_type rt);

// Each box placed again once the engine has sized it (for the boxes of
// `rt`, as the engine was asked).
void placePositioned(const std::vector<StaticPlace>& places, litehtml::render_type rt);

// Whether a positioned box `holder` passes the positioned box `el` on to
// its own holder: one with z-index "auto" makes no stacking context, so a
// box inside it with a z-index of its own is stacked (and so listed, which
// is how the engine stacks) with its holder's holder. Those at level 0
// stay, as the engine draws that level of a holder whatever it lists.
bool passesOn(const litehtml::element& holder, const litehtml::element& el);
// Whether `holder` passes on boxes at the stacking level `zindex`.
bool passesOn(const litehtml::element& holder, int zindex);

// Offsets declared "inherit" take the parent's computed ones, its lengths
// in pixels: the engine takes the parent's declared lengths and computes
// them with the element's own font. Called once the engine has read the
// element's style.
void inheritOffsets(const litehtml::element& el, const litehtml::style& declared, litehtml::css_offsets& offsets);

}  // namespace qv::browser
