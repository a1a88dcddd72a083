// Tables as the engine lays them out, mended where it falls short: the
// box that a table's overflow clips (its captions stand outside it),
// captions below the table, and the fixed table layout, which the engine
// does not know. The engine's element classes of ours (LayoutBoxes) call
// these with the table's grid, which only they may reach.
#pragma once

#include <litehtml/litehtml.h>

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
