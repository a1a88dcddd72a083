// Blocks inside inlines. The layout engine lays a block that sits inside
// an inline element out as if the inline were a block around it, and draws
// the inline's border as one line through it. The page source hands it the
// split instead: the inline comes out as several pieces of itself, inline
// pieces holding the runs of inline content and block pieces holding each
// block, so that the lines before and after a block are lines of their own
// and the inline's start edge (border, padding, margin) shows on its first
// piece only and its end edge on its last.
//
// Which elements are blocks and which inlines is read from the tag, the
// element's own style attribute and the rules of the page's style sheets
// that name one tag, one class or one id (FlowRules): the engine has not
// read the sheets yet. Floated and absolutely placed elements are out of
// the flow and split nothing.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/browser/HtmlDocument.h"

namespace qv::browser {

inline constexpr char kPieceMark[] = "data-qv-piece";

// The kinds of piece (the value of kPieceMark): the first inline piece
// ('s'), the last ('e'), one between ('m'), and a block piece ('b').
inline constexpr char kPieceStart = 's', kPieceEnd = 'e', kPieceMiddle = 'm', kPieceBlock = 'b';

// What the page's simple rules say of "display", "float" and "position":
// for each tag (lower case), class and id, the last value given.
struct FlowRules {
  using Values = std::unordered_map<std::string, std::string>;  // property -> value
  std::unordered_map<std::string, Values> byTag, byClass, byId;
};
FlowRules flowRules(const Document& doc);

// Whether an element is a block of the normal flow, and whether it is an
// inline element: both false for one the engine is left to decide on.
bool inFlowBlock(const Element& e, const FlowRules& rules);
bool plainInline(const Element& e, const FlowRules& rules);

// Whether a text node is blank and ends a table cell after an element,
// where it can only add width: the engine keeps it in the cell's
// shrink-to-fit width though it takes it off the line.
bool trailingBlank(const Element& text);

}  // namespace qv::browser
