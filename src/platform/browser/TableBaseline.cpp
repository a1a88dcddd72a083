/*
 * Finds an inline table's baseline from its first cell and re-expresses it as a distance up from
 * the table's bottom margin edge, the measure the engine's own baseline accessor uses.
 */
#include "platform/browser/TableBaseline.h"

namespace qv::browser {

namespace {

// Depth-first search for the first table cell. It descends only through rows and row groups, and
// at most two levels below the table, so a cell reached through table, group and row is still
// found.
litehtml::element::ptr firstCell(const litehtml::element& el, int depth) {
  for (size_t i = 0; i < el.get_children_count(); ++i) {
    const litehtml::element::ptr k = el.get_child(static_cast<int>(i));
    if (!k) continue;
    const litehtml::style_display d = k->get_display();
    if (d == litehtml::display_table_cell) return k;
    if (depth < 2 && (d == litehtml::display_table_row || d == litehtml::display_table_row_group ||
                      d == litehtml::display_table_header_group || d == litehtml::display_table_footer_group))
      if (auto cell = firstCell(*k, depth + 1)) return cell;
  }
  return nullptr;
}

}  // namespace

std::optional<int> inlineTableBaseline(litehtml::element& table) {
  if (table.get_display() != litehtml::display_inline_table) return std::nullopt;
  const litehtml::element::ptr cell = firstCell(table, 0);
  if (!cell) return std::nullopt;
  // Cells are placed against the table's content box.
  const litehtml::position& c = cell->get_position();
  // Example: a cell box ending at 40, with bottom padding 2 and border 1, ends at 43; a cell
  // baseline of 5 up from that edge puts the row baseline at 38.
  const int cellBottom = c.bottom() + cell->get_paddings().bottom + cell->get_borders().bottom;
  const int baseline = cellBottom - cell->get_base_line();
  const litehtml::position& t = table.get_position();
  // The table's bottom margin edge in the same content-box coordinates: its height plus bottom
  // padding, border and margin, say 50 + 2 + 1 + 4 = 57, giving 57 - 38 = 19.
  const int bottom = t.height + table.get_paddings().bottom + table.get_borders().bottom + table.get_margins().bottom;
  return bottom - baseline;
}

}  // namespace qv::browser
