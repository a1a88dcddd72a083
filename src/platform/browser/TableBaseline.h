// The baseline of an inline table, which CSS 2.1 puts at its first row's
// baseline; the engine puts it at the table's bottom edge.
#pragma once

#include <litehtml/litehtml.h>

#include <optional>

namespace qv::browser {

// The distance from the bottom margin edge of a laid out inline table to
// its first row's baseline, as the engine's get_base_line() counts; nullopt
// for other boxes or a table without cells.
std::optional<int> inlineTableBaseline(litehtml::element& table);

}  // namespace qv::browser
