// Tables as the engine lays them out, mended where it falls short: the
// box that a table's overflow clips (its captions stand outside it),
// captions below the table, and the fixed table layout, which the engine
// does not know. The engine's element classes of ours (LayoutBoxes) call
// these with the table's grid, which only they may reach.
#pragma once

#include <litehtml/litehtml.h>

#include <optional>

namespace qv::browser {

// The table box of a table whose padding box, captions included, the
// engine put at `at`: that box without the captions' margin boxes.
litehtml::position tableBoxOf(const litehtml::table_grid& grid, litehtml::position at);

}  // namespace qv::browser

namespace qv::browser {

// The fixed table layout of a table the engine laid out by its automatic
// one, when the table asks for it and has a width: its columns re-spaced
// by the widths its first row gives, the rest shared out, and its cells
// moved and widened to match. `width` is the table's CSS width in pixels.
void layoutFixedTable(litehtml::element& table, litehtml::table_grid& grid, int width);

}  // namespace qv::browser

namespace qv::browser {

// The baseline of a box's first line of text, from the top of its content
// box: a word's baseline, or the bottom margin edge of an inline block or
// picture; none when the box holds no line.
std::optional<int> firstBaseline(litehtml::element& box);

// Cells aligned on their baselines ('vertical-align: baseline', which the
// engine puts at the top): their contents moved down to the lowest first
// baseline of their row, the rows grown to hold them. `table` is the
// table's content box, which grows with them.
void alignCellBaselines(litehtml::table_grid& grid, litehtml::position& table);

// The baseline of a table's first row, from the top of its content box.
std::optional<int> tableBaseline(litehtml::table_grid& grid);

}  // namespace qv::browser
