// Text in both directions for the layout engine's elements
// (LayoutBoxes.cpp). The engine lays every line out left to right and
// knows neither `direction` nor `unicode-bidi`:
// - a block whose direction is rtl starts its lines at the right unless
//   the page aligns them otherwise;
// - the pieces of text on each line of a block change places as the
//   Unicode bidirectional algorithm orders them, at the level of the
//   pieces the engine makes (words and the blanks between them): a piece is
//   right to left by its first strong character (Hebrew and Arabic letters
//   and RLM against Latin letters, digits and LRM), a neutral one takes the
//   direction of the pieces around it where they agree and the embedding's
//   otherwise; `unicode-bidi: embed` and `bidi-override` on inline elements
//   (and so BDO and the dir attribute) open embeddings, an override setting
//   the direction of all its pieces. A piece at a right-to-left level is
//   drawn with its characters reversed and its brackets mirrored;
// - the invisible direction marks and embedding characters take no room
//   and draw nothing.
#pragma once

#include <litehtml/litehtml.h>

#include <string>
#include <vector>

#include "platform/os/gdi/Gdi.h"

namespace qv::browser {

class PageLayout;

// Whether the lines of `el` start at the right.
bool startsRight(const litehtml::element& el);

// Whether the inline contents of the block `el` need ordering at all.
bool needsOrdering(const litehtml::element& el);

// The pieces of text of a block's lines in their visual order for as long
// as this lives; those to be drawn reversed are left to drawReversed().
class OrderedLines {
 public:
  // Only the lines that reach into `clip` (in the drawing's coordinates,
  // the block's content box at top `y`) are ordered, as only they are drawn.
  OrderedLines(litehtml::element& block, const litehtml::position* clip, int y);
  ~OrderedLines();
  OrderedLines(const OrderedLines&) = delete;
  OrderedLines& operator=(const OrderedLines&) = delete;

  // Draws the reversed pieces, the block's content box at (x, y).
  void drawReversed(PageLayout& layout, HDC dc, int x, int y) const;

  struct Piece {
    litehtml::element::ptr el;
    int x = 0, y = 0, width = 0;  // in the block's content coordinates
    int level = 0;
    bool forced = false;  // its direction set by an override
    int type = 0;         // -1 right to left, 1 left to right, 0 neutral
    int savedX = 0;
    bool reversed = false;
  };

 private:
  std::vector<Piece> pieces_;
};

// Text with its characters (code points) in the reverse order, its
// brackets mirrored.
std::string reversedText(const std::string& utf8);

// Text without the invisible direction marks and embedding characters.
std::string withoutDirectionMarks(const std::string& utf8);

}  // namespace qv::browser
