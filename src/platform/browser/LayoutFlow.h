// The normal flow where the layout engine lays it out otherwise than a
// browser: what our element classes change after the engine's own steps.
#pragma once

#include <litehtml/litehtml.h>

#include <functional>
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

// What our elements keep of their last layout for their children and their
// parent: the width they were last given to lay themselves out in, how
// much their top margin grew in it, and how far they were moved down below
// floats (see placeBesideFloats), which they keep as top margin until their
// parent has placed them.
struct FlowRoom {
  virtual ~FlowRoom() = default;
  int givenWidth = 0;
  int marginGrowth = 0;
  int droppedBy = 0, droppedMargin = 0;
};

// An element's layout at (x, y) in maxWidth by `layOut` (the engine's),
// mended where the engine lays the flow out otherwise than a browser: a
// box too wide beside floats goes down, a parent takes its first child's
// margin. What layOut gives back: the width the parent needs for it.
int layOutInFlow(litehtml::html_tag& box, int x, int y, int maxWidth,
                 const std::function<int(int x, int y, int maxWidth)>& layOut);
// Before the parent places a child: a float too wide for what is left of
// the line its inline content has begun starts a new line, below it.
void beforePlacing(litehtml::html_tag& parent, const litehtml::element::ptr& child, int maxWidth);
// Once the parent has placed a child: the parent's box for a child moved
// down goes down with it, and a child whose margin the parent or the block
// before it already gave goes back up.
void afterPlacing(litehtml::html_tag& parent, litehtml::element& child);

// A table cell's vertical alignment when it holds floats, which the engine
// leaves out of its contents' height; false when it holds none (the
// engine's own alignment is right then).
bool alignCellWithFloats(litehtml::html_tag& cell);

}  // namespace qv::browser
