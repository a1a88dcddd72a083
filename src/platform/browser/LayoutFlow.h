// The normal flow where the layout engine lays it out otherwise than a
// browser: what our element classes change after the engine's own steps.
#pragma once

#include <litehtml/litehtml.h>

#include <optional>

namespace qv::browser {

// Once the engine has read an element's style: a length inherited is the
// parent's as computed, a border styled none has no width, and the pieces of a split inline (see SourceFlow.h) take their
// shape: an inline piece loses the edges that are not its own, a block
// piece becomes a block that only passes on what its children inherit
// (and its relative offset).
void settleFlowStyles(litehtml::html_tag& tag);

// Top and bottom margins and paddings in percent are of the containing
// block's width.
void verticalPercentages(litehtml::html_tag& tag, int parentWidth);

// What our elements keep of their last layout for their children: the
// width they were last given to lay themselves out in. A box moved below
// floats (see placeBesideFloats) keeps the way down as top margin until
// its parent has placed it: takeDrop takes it back and says how far.
struct FlowRoom {
  virtual ~FlowRoom() = default;
  virtual int takeDrop() = 0;
  int givenWidth = 0;
  int marginGrowth = 0;  // how much the top margin grew in the last layout
};

// Where a box goes that starts a block formatting context of its own (a
// table, a block that hides its overflow, a replaced block), laid out at
// (x, y) in the `maxWidth` its parent's floats leave it: when its margin
// box is wider than that room, the first place lower down where it fits
// beside the floats, or below them all; nullopt when it stays. A block of
// auto width always stays, kept to the room however wide its contents, and
// `width` (what it needs of its parent) with it.
struct FlowSpot {
  int x, y, width;
};
std::optional<FlowSpot> placeBesideFloats(litehtml::html_tag& box, int y, int maxWidth, int& width);

// A table cell's vertical alignment when it holds floats, which the engine
// leaves out of its contents' height; false when it holds none (the
// engine's own alignment is right then).
bool alignCellWithFloats(litehtml::html_tag& cell);

// A box whose top margin collapses with its first child's takes that
// margin as its own: the engine leaves it out when the child keeps its own
// children's margins apart (a border, a padding).
void takeFirstChildsMargin(litehtml::html_tag& box);

// The engine places a child by its top margin before laying it out, and
// the child's margin may grow then, as it takes its own first child's: by
// how much the child stands too low in its parent for it, having grown by
// `growth` (it is placed after its parent's other boxes).
int marginTakenTwice(litehtml::html_tag& parent, litehtml::element& child, int growth);

// Moves the parent's box of such a box down by `by`.
void moveBoxDown(litehtml::box& box, int by);

}  // namespace qv::browser
