#include "platform/browser/LayoutTables.h"

#include "platform/browser/PageLayout.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv::browser {

namespace {

// A length in pixels, kept to far more than any screen holds, so that a
// page asking for "1e9px" cannot make the sums of widths wrap.
int pixels(litehtml::document& doc, litehtml::css_length length, int fontSize, int base = 0) {
  constexpr int kMost = 1 << 24;
  return std::clamp(doc.cvt_units(length, fontSize, base), 0, kMost);
}

// The caption's margin box, in the table's content coordinates.
litehtml::position marginBox(litehtml::element& caption) {
  litehtml::position box = caption.get_position();
  box += caption.get_paddings();
  box += caption.get_borders();
  box += caption.get_margins();
  return box;
}

bool below(const litehtml::element& caption) {
  const char* side = caption.get_style_property("caption-side", true, "top");
  return side && std::string(side) == "bottom";
}

// Whether the cell at column c of row r starts there, and is not the
// continuation of one spanning columns or rows.
bool startsAt(litehtml::table_grid& grid, int c, int r) {
  litehtml::table_cell* cell = grid.cell(c, r);
  if (!cell || !cell->el) return false;
  if (c > 0 && grid.cell(c - 1, r) && grid.cell(c - 1, r)->el == cell->el) return false;
  return !(r > 0 && grid.cell(c, r - 1) && grid.cell(c, r - 1)->el == cell->el);
}

}  // namespace

bool overflowsToViewport(const litehtml::element& box) {
  const litehtml::element::ptr parent = box.parent();
  if (!parent) return true;
  return box.is_body() && !parent->parent() && parent->get_overflow() == litehtml::overflow_visible;
}

litehtml::position tableBoxOf(const litehtml::table_grid& grid, litehtml::position at) {
  litehtml::position box = at;
  // Captions are laid out above or below the rows, inside the engine's
  // box of the table; the table box proper is what lies between them.
  int top = box.y, bottom = box.bottom();
  for (const litehtml::element::ptr& caption : const_cast<litehtml::table_grid&>(grid).captions()) {
    if (!caption) continue;
    litehtml::position m = marginBox(*caption);
    m.y += at.y;
    if (below(*caption))
      bottom = std::min(bottom, m.y);
    else
      top = std::max(top, m.bottom());
  }
  box.y = top;
  box.height = std::max(0, bottom - top);
  return box;
}


std::optional<int> firstBaseline(litehtml::element& box) {
  for (size_t i = 0; i < box.get_children_count(); ++i) {
    litehtml::element::ptr kid = box.get_child(static_cast<int>(i));
    if (!kid || !kid->is_visible() || kid->is_positioned() || kid->get_float() != litehtml::float_none) continue;
    const litehtml::position& at = kid->get_position();
    const litehtml::style_display d = kid->get_display();
    if (d == litehtml::display_inline_text) {
      if (kid->is_white_space()) continue;
      return at.y + at.height - kid->get_base_line();
    }
    if (kid->is_replaced() || d == litehtml::display_inline_block)
      return at.y + at.height + kid->get_paddings().bottom + kid->get_borders().bottom + kid->get_margins().bottom;
    if (std::optional<int> inner = firstBaseline(*kid)) return at.y + *inner;
  }
  return std::nullopt;
}

std::optional<int> tableBaseline(litehtml::table_grid& grid) {
  if (grid.rows_count() <= 0) return std::nullopt;
  std::optional<int> first;
  for (int c = 0; c < grid.cols_count(); ++c) {
    if (!startsAt(grid, c, 0)) continue;
    litehtml::element& cell = *grid.cell(c, 0)->el;
    const litehtml::position& at = cell.get_position();
    const std::optional<int> line = firstBaseline(cell);
    // A row without text has its baseline at the bottom of its first
    // cell's content box.
    const int y = at.y + cell.get_paddings().top + cell.get_borders().top + (line ? *line : at.height);
    if (line && cell.get_vertical_align() == litehtml::va_baseline) return y;
    if (!first) first = y;
  }
  return first;
}

namespace {

// Rows grown each by its own amount, the rows below moved down, the cells
// stretched over their rows and aligned in them again, and the table's
// content box `table` grown by all.
void growRows(litehtml::table_grid& grid, const std::vector<int>& grow, litehtml::position& table) {
  const int rows = grid.rows_count(), cols = grid.cols_count();
  int shift = 0;
  for (int r = 0; r < rows; ++r) {
    const int more = std::max(0, grow[static_cast<size_t>(r)]);
    if (shift == 0 && more == 0) continue;
    litehtml::table_row& row = grid.row(r);
    row.top += shift;
    row.height += more;
    row.bottom += shift + more;
    if (row.el_row) {
      litehtml::position& at = row.el_row->get_position();
      at.y += shift;
      at.height += more;
    }
    for (int c = 0; c < cols; ++c) {
      if (!startsAt(grid, c, r)) continue;
      litehtml::table_cell* cell = grid.cell(c, r);
      litehtml::position& at = cell->el->get_position();
      at.y += shift;
      int extra = 0;
      for (int k = r; k < std::min(rows, r + std::max(1, cell->rowspan)); ++k)
        extra += std::max(0, grow[static_cast<size_t>(k)]);
      if (extra == 0) continue;
      at.height += extra;
      cell->el->apply_vertical_align();
    }
    shift += more;
  }
  table.height += shift;
}

// The k-th of n shares of a whole, the first ones a pixel larger until
// the whole is given out.
int shareOf(int whole, int n, int k) { return whole / n + (k < whole % n ? 1 : 0); }

// The spacing the engine left before each column and after the last.
std::vector<int> gapsOf(litehtml::table_grid& grid, const litehtml::position& box) {
  const int cols = grid.cols_count();
  std::vector<int> gap(static_cast<size_t>(cols) + 1, 0);
  gap[0] = std::max(0, grid.column(0).left);
  for (int c = 1; c < cols; ++c) gap[static_cast<size_t>(c)] = std::max(0, grid.column(c).left - grid.column(c - 1).right);
  gap[static_cast<size_t>(cols)] = std::max(0, box.width - grid.column(cols - 1).right);
  return gap;
}

// The columns set to `widths` with the engine's spacing `gap` around them
// and the table's content box `box` fitted to them; each cell across its
// columns, with `relayout` its content laid out again at a new width and a row
// grown by what its cells then need beyond it.
void placeColumns(litehtml::table_grid& grid, const std::vector<int>& widths, const std::vector<int>& gap,
                  bool relayout, litehtml::position& box) {
  const int cols = grid.cols_count();
  int x = 0;
  for (int c = 0; c < cols; ++c) {
    litehtml::table_column& col = grid.column(c);
    x += gap[static_cast<size_t>(c)];
    col.left = x;
    col.width = widths[static_cast<size_t>(c)];
    col.right = x + col.width;
    x = col.right;
  }
  box.width = x + gap[static_cast<size_t>(cols)];

  const int rows = grid.rows_count();
  std::vector<int> grow(static_cast<size_t>(rows), 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (!startsAt(grid, c, r)) continue;
      litehtml::table_cell* cell = grid.cell(c, r);
      const int last = std::clamp(c + cell->colspan - 1, c, cols - 1);
      litehtml::element& el = *cell->el;
      const litehtml::margins pad = el.get_paddings(), bord = el.get_borders();
      const int left = grid.column(c).left;
      const int right = grid.column(last).right;
      const int content = std::max(0, right - left - pad.left - pad.right - bord.left - bord.right);
      litehtml::position& at = el.get_position();
      const litehtml::position was = at;
      if (relayout && content != was.width) {
        el.render(0, 0, content + pad.left + pad.right + bord.left + bord.right);
        if (cell->rowspan <= 1) grow[static_cast<size_t>(r)] = std::max(grow[static_cast<size_t>(r)], at.height - was.height);
        at.y = was.y;
        at.height = was.height;
        el.apply_vertical_align();
      }
      at.x = left + bord.left + pad.left;
      at.width = content;
    }
  }
  growRows(grid, grow, box);
}

bool fixedLayout(const litehtml::element& table) {
  const litehtml::style_display d = table.get_display();
  return (d == litehtml::display_table || d == litehtml::display_inline_table) &&
         !table.get_css_width().is_predefined() &&
         std::string(table.get_style_property("table-layout", false, "auto")) == "fixed";
}

// How many tables of fixed layout hold this one. Each lays its cells out
// once more at their fixed widths, and with them every table inside; past
// a few such levels the inner ones keep the engine's layout of their
// contents and only move and size their cells, so that tables nested
// deep do not take time that doubles with each level.
int fixedAround(const litehtml::element& table) {
  int n = 0;
  for (litehtml::element::ptr p = table.parent(); p; p = p->parent())
    if (fixedLayout(*p)) ++n;
  return n;
}
constexpr int kRelaidDepth = 3;

// The columns spaced by the first row, `width` the table's CSS width.
void layoutFixedTable(litehtml::element& table, litehtml::table_grid& grid, int width) {
  const int cols = grid.cols_count();
  if (cols <= 0 || grid.rows_count() <= 0) return;
  litehtml::position& box = table.get_position();
  auto doc = table.get_document();
  if (!doc) return;

  const std::vector<int> gap = gapsOf(grid, box);
  int spacing = 0;
  for (int g : gap) spacing += g;

  // The table keeps the width it asks for, whatever its cells hold; the
  // engine's own width stands where it came out narrower (a border box).
  const int tableWidth = std::min(box.width, std::max(0, width));

  // Columns from the cells of the first row that give a width, a cell
  // across several columns shared out among them. A collapsed table
  // comes here with each cell holding its half of the borders it shares.
  std::vector<int> fixed(static_cast<size_t>(cols), -1);
  for (int c = 0; c < cols;) {
    litehtml::table_cell* cell = grid.cell(c, 0);
    const int span = cell && cell->el ? std::clamp(cell->colspan, 1, cols - c) : 1;
    if (cell && cell->el) {
      litehtml::css_length w = cell->el->get_css_width();
      if (!w.is_predefined()) {
        const litehtml::margins pad = cell->el->get_paddings(), bord = cell->el->get_borders();
        const int edges = pad.left + pad.right + bord.left + bord.right;
        const int total = pixels(*doc, w, cell->el->get_font_size(), tableWidth) + edges;
        for (int k = 0; k < span; ++k) fixed[static_cast<size_t>(c + k)] = shareOf(total, span, k);
      }
    }
    c += span;
  }
  int taken = 0, open = 0;
  for (int w : fixed) {
    if (w < 0)
      ++open;
    else
      taken += w;
  }
  // The other columns share what is left equally; with none left, the
  // extra goes to every column.
  const int room = std::max(0, tableWidth - spacing - taken);
  std::vector<int> widths(static_cast<size_t>(cols));
  const int sharers = open > 0 ? open : cols;
  for (int c = 0, k = 0; c < cols; ++c) {
    const bool shares = open > 0 ? fixed[static_cast<size_t>(c)] < 0 : true;
    int w = std::max(0, fixed[static_cast<size_t>(c)]);
    if (shares) {
      w += shareOf(room, sharers, k);
      ++k;
    }
    widths[static_cast<size_t>(c)] = w;
  }

  placeColumns(grid, widths, gap, fixedAround(table) < kRelaidDepth, box);
}

// Cells aligned on their baselines ('vertical-align: baseline', which the
// engine puts at the top): their contents moved down to the lowest first
// baseline of their row, the rows grown to hold them. `table` is the
// table's content box, which grows with them.
void alignCellBaselines(litehtml::table_grid& grid, litehtml::position& table) {
  const int rows = grid.rows_count(), cols = grid.cols_count();
  std::vector<int> grow(static_cast<size_t>(std::max(rows, 0)), 0);
  bool any = false;
  for (int r = 0; r < rows; ++r) {
    // Where each baseline-aligned cell's first line sits now, and how low
    // its contents reach.
    struct Line {
      litehtml::element* cell;
      int y, bottom;
    };
    std::vector<Line> lines;
    int lowest = 0;
    for (int c = 0; c < cols; ++c) {
      if (!startsAt(grid, c, r)) continue;
      litehtml::element& cell = *grid.cell(c, r)->el;
      if (cell.get_vertical_align() != litehtml::va_baseline || grid.cell(c, r)->rowspan > 1) continue;
      const std::optional<int> line = firstBaseline(cell);
      if (!line) continue;
      int bottom = 0;
      for (size_t i = 0; i < cell.get_children_count(); ++i)
        if (litehtml::element::ptr kid = cell.get_child(static_cast<int>(i)))
          if (kid->is_visible() && !kid->is_positioned()) bottom = std::max(bottom, kid->bottom());
      const int y = cell.get_position().y + *line;
      lines.push_back({&cell, y, bottom});
      lowest = std::max(lowest, y);
    }
    for (const Line& l : lines) {
      const int down = lowest - l.y;
      if (down <= 0) continue;
      any = true;
      for (size_t i = 0; i < l.cell->get_children_count(); ++i)
        if (litehtml::element::ptr kid = l.cell->get_child(static_cast<int>(i))) kid->get_position().y += down;
      grow[static_cast<size_t>(r)] = std::max(grow[static_cast<size_t>(r)], l.bottom + down - l.cell->get_position().height);
    }
  }
  if (any) growRows(grid, grow, table);
}

// A table at least as wide as its widest caption, the extra shared out
// among its columns.
void widenToCaptions(litehtml::element& table, litehtml::table_grid& grid, litehtml::position& box) {
  const int cols = grid.cols_count();
  if (cols <= 0) return;
  int widest = 0;
  for (const litehtml::element::ptr& caption : grid.captions())
    if (caption) widest = std::max(widest, caption->width());
  const litehtml::margins pad = table.get_paddings(), bord = table.get_borders();
  const int extra = widest - (box.width + pad.left + pad.right + bord.left + bord.right);
  if (extra <= 0) return;
  std::vector<int> widths(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) widths[static_cast<size_t>(c)] = grid.column(c).width + shareOf(extra, cols, c);
  placeColumns(grid, widths, gapsOf(grid, box), true, box);
}

// Captions with 'caption-side: bottom' below the rows (the engine puts
// every caption above them), the other captions and the rows moved up.
void placeBottomCaptions(litehtml::table_grid& grid, litehtml::position& box) {
  const litehtml::elements_vector& captions = grid.captions();
  if (std::none_of(captions.begin(), captions.end(), [](const litehtml::element::ptr& c) { return c && below(*c); }))
    return;
  const int rowsTop = grid.captions_height(), rowsHeight = box.height - rowsTop;
  auto stack = [](litehtml::element& caption, int& y) {
    caption.get_position().y += y - caption.top();
    y += caption.height();
  };
  int y = 0;
  for (const litehtml::element::ptr& c : captions)
    if (c && !below(*c)) stack(*c, y);
  const int shift = y - rowsTop;
  for (int r = 0; r < grid.rows_count(); ++r) {
    litehtml::table_row& row = grid.row(r);
    row.top += shift;
    row.bottom += shift;
    if (row.el_row) row.el_row->get_position().y += shift;
    for (int c = 0; c < grid.cols_count(); ++c)
      if (startsAt(grid, c, r)) grid.cell(c, r)->el->get_position().y += shift;
  }
  y += rowsHeight;
  for (const litehtml::element::ptr& c : captions)
    if (c && below(*c)) stack(*c, y);
}

}  // namespace

int mendTable(litehtml::element& table, litehtml::table_grid& grid, int maxWidth) {
  litehtml::position& box = table.get_position();
  const int was = box.width;
  auto doc = table.get_document();
  if (!doc) return 0;
  litehtml::css_length width = table.get_css_width();
  if (grid.cols_count() <= 0) {
    // A table without cells still takes the size it asks for.
    litehtml::css_length height = table.get_css_height();
    if (!width.is_predefined()) box.width = std::max(box.width, pixels(*doc, width, table.get_font_size(), maxWidth));
    if (!height.is_predefined() && height.units() != litehtml::css_units_percentage)
      box.height = std::max(box.height, pixels(*doc, height, table.get_font_size()));
    return box.width - was;
  }
  if (fixedLayout(table))
    layoutFixedTable(table, grid, pixels(*doc, width, table.get_font_size(), maxWidth));
  widenToCaptions(table, grid, box);
  alignCellBaselines(grid, box);
  placeBottomCaptions(grid, box);
  return box.width - was;
}

int cellWidth(litehtml::element& cell) {
  litehtml::css_length width = cell.get_css_width();
  auto doc = cell.get_document();
  if (!doc || width.is_predefined() || width.units() == litehtml::css_units_percentage) return 0;
  const litehtml::margins pad = cell.get_paddings(), bord = cell.get_borders();
  return pixels(*doc, width, cell.get_font_size()) + pad.left + pad.right + bord.left + bord.right;
}

void adoptCaptions(litehtml::elements_vector& children) {
  auto blank = [](const litehtml::element::ptr& k) { return !k || k->is_white_space(); };
  // A table of the engine's own is one that no element of the page made.
  auto madeTable = [](const litehtml::element::ptr& k) {
    return k && !dynamic_cast<NodeLink*>(k.get()) &&
           (k->get_display() == litehtml::display_table || k->get_display() == litehtml::display_inline_table);
  };
  for (size_t i = 0; i < children.size();) {
    const litehtml::element::ptr caption = children[i];
    if (!caption || caption->get_display() != litehtml::display_table_caption) {
      ++i;
      continue;
    }
    litehtml::element::ptr table;
    for (size_t j = i + 1; j < children.size() && !table; ++j) {
      if (madeTable(children[j])) table = children[j];
      if (!blank(children[j])) break;
    }
    for (size_t j = i; j-- > 0 && !table;) {
      if (madeTable(children[j])) table = children[j];
      if (!blank(children[j])) break;
    }
    if (!table) {
      ++i;
      continue;
    }
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    table->appendChild(caption);
    // The engine gathers a table's parts when the tree is made.
    table->init();
  }
}

namespace {

// The grid of a table that none of our element classes made: a member
// pointer taken through a class of the engine's own hierarchy reaches it.
struct GridOf : litehtml::html_tag {
  static litehtml::table_grid* of(litehtml::html_tag& table) { return (table.*(&GridOf::m_grid)).get(); }
};

}  // namespace

void mendMadeTables(litehtml::element& box) {
  for (size_t i = 0; i < box.get_children_count(); ++i) {
    litehtml::element::ptr k = box.get_child(static_cast<int>(i));
    if (!k || dynamic_cast<NodeLink*>(k.get())) continue;
    const litehtml::style_display d = k->get_display();
    if (d != litehtml::display_table && d != litehtml::display_inline_table) continue;
    auto* table = dynamic_cast<litehtml::html_tag*>(k.get());
    if (litehtml::table_grid* grid = table ? GridOf::of(*table) : nullptr) placeBottomCaptions(*grid, k->get_position());
  }
}

CaptionsAboveForDrawing::CaptionsAboveForDrawing(litehtml::element& table, litehtml::table_grid* grid) : table_(table) {
  if (!grid) return;
  int above = 0;
  for (const litehtml::element::ptr& c : grid->captions())
    if (c) (below(*c) ? below_ : above) += c->height();
  if (below_ == 0) return;
  grid_ = grid;
  captions_ = grid->captions_height();
  grid->captions_height(above);
  table.get_position().height -= below_;
}

CaptionsAboveForDrawing::~CaptionsAboveForDrawing() {
  if (!grid_) return;
  grid_->captions_height(captions_);
  table_.get_position().height += below_;
}

}  // namespace qv::browser
