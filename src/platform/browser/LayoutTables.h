// Tables as the engine lays them out, mended where it falls short: the
// box that a table's overflow clips (its captions stand outside it, and
// the root's and the body's overflow is the viewport's), the fixed table
// layout, which the engine does not know, cells' CSS widths, cells aligned
// on their baselines and inline tables on their first row's, tables as
// wide as their captions, captions below the rows, and captions beside
// loose cells gathered into the table made for them. Our element classes
// (LayoutBoxes) call these with the table's grid.
#pragma once

#include <litehtml/litehtml.h>

#include <optional>

namespace qv::browser {

// Whether a box's overflow is the viewport's rather than its own: the
// root element's, and the body's while the root's shows its overflow.
bool overflowsToViewport(const litehtml::element& box);

// The table box of a table whose padding box, captions included, the
// engine put at `at`: that box without the captions' margin boxes.
litehtml::position tableBoxOf(const litehtml::table_grid& grid, litehtml::position at);

// What the engine's layout of a table, just done within `maxWidth`, needs
// mended: the fixed table layout, which the engine does not know (the
// columns spaced by the widths that the first row gives, the rest shared
// out, the cells moved, laid out again at their widths and their rows
// grown to hold them); cells aligned on their baselines. Gives what the
// table's width grew by.
int mendTable(litehtml::element& table, litehtml::table_grid& grid, int maxWidth);

// The width a cell needs at least: its CSS width in pixels with its
// padding and borders, which the engine leaves out of its columns.
int cellWidth(litehtml::element& cell);

// The baseline of a box's first line of text, from the top of its content
// box: a word's baseline, or the bottom margin edge of an inline block or
// picture; none when the box holds no line.
std::optional<int> firstBaseline(litehtml::element& box);

// The baseline of a table's first row, from the top of its content box.
std::optional<int> tableBaseline(litehtml::table_grid& grid);

// A caption among a block's children next to a table that the engine made
// for the block's loose cells belongs to that table, as the cells do: it
// is moved into it. `children` are the block's.
void adoptCaptions(litehtml::elements_vector& children);

// The tables among a box's children that the engine made for loose cells,
// just laid out: their captions placed by their side.
void mendMadeTables(litehtml::element& box);

// While it lives, a table (with its grid, or nullptr for another box)
// reads as the engine expects it when it draws its background and
// borders, which it puts below all captions: the captions placed below the
// rows are left out of its box.
class CaptionsAboveForDrawing {
 public:
  CaptionsAboveForDrawing(litehtml::element& table, litehtml::table_grid* grid);
  ~CaptionsAboveForDrawing();
  CaptionsAboveForDrawing(const CaptionsAboveForDrawing&) = delete;
  CaptionsAboveForDrawing& operator=(const CaptionsAboveForDrawing&) = delete;

 private:
  litehtml::element& table_;
  litehtml::table_grid* grid_ = nullptr;
  int captions_ = 0, below_ = 0;
};

}  // namespace qv::browser
