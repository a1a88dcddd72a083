/*
 * Maps a table's rows, row groups, columns, column groups and cells onto a grid of slots, then
 * settles collapsed borders and draws the backgrounds and borders of table parts itself.
 * `collapse` rebuilds the grid on each call and, when the table's border-collapse is "collapse",
 * resolves every cell edge among all the parts that meet there. It then writes half widths into
 * the engine's own border members and zeroes the table's padding and spacing, so the engine lays
 * the table out as separate borders with no spacing. `saved_` maps each element to the borders its
 * style gave and the ones written over them, so repeated calls still resolve from the styled
 * borders. `drawBackgrounds` and `drawBorders` read only the rows, columns, cells and resolved
 * sides that `build` and `collapse` last stored, so they need a prior call to `collapse`.
 */
#include "platform/browser/LayoutTableParts.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace qv::browser {

namespace {

using litehtml::element;

// The engine keeps a box's style in protected members; the parts of a
// table are changed from the table's box, so they are reached through the
// class that declares them.
struct Members : litehtml::html_tag {
  // `&Members::m_css_borders` names a member declared in html_tag, so the pointer has html_tag's
  // member type and applies to any html_tag; only the naming goes through the derived class, where
  // protected access is allowed.
  static litehtml::css_borders& borders(litehtml::html_tag& t) { return t.*(&Members::m_css_borders); }
  static litehtml::style_display& display(litehtml::html_tag& t) { return t.*(&Members::m_display); }
  static litehtml::css_length& width(litehtml::html_tag& t) { return t.*(&Members::m_css_width); }
  static litehtml::margins& widths(litehtml::html_tag& t) { return t.*(&Members::m_borders); }
  static litehtml::margins& paddingWidths(litehtml::html_tag& t) { return t.*(&Members::m_padding); }
  static litehtml::css_margins& padding(litehtml::html_tag& t) { return t.*(&Members::m_css_padding); }
  static litehtml::border_collapse& collapse(litehtml::html_tag& t) { return t.*(&Members::m_border_collapse); }
  static int& spacingX(litehtml::html_tag& t) { return t.*(&Members::m_border_spacing_x); }
  static int& spacingY(litehtml::html_tag& t) { return t.*(&Members::m_border_spacing_y); }
  static litehtml::css_length& cssSpacingX(litehtml::html_tag& t) { return t.*(&Members::m_css_border_spacing_x); }
  static litehtml::css_length& cssSpacingY(litehtml::html_tag& t) { return t.*(&Members::m_css_border_spacing_y); }
};

// Sides run clockwise, so `(which + 2) % 4` is the opposite side: kLeft (0) gives kRight (2), and
// kTop (1) gives kBottom (3).
enum { kLeft, kTop, kRight, kBottom };
// On a full tie the higher rank wins, so a cell beats a row, a row group, a column, a column group
// and the table, in that order.
enum { kTableRank, kColumnGroupRank, kColumnRank, kRowGroupRank, kRowRank, kCellRank };

// Any value past kRight, not only kBottom, falls to the bottom side.
litehtml::css_border& sideOf(litehtml::css_borders& b, int which) {
  switch (which) {
    case kLeft: return b.left;
    case kTop: return b.top;
    case kRight: return b.right;
    default: return b.bottom;
  }
}

// Compares everything the collapse writes (style, width value, units, auto-ness and all four
// colour channels), so `given` can tell the engine's re-read style from its own writes.
bool sameBorder(const litehtml::css_border& a, const litehtml::css_border& b) {
  return a.style == b.style && a.width.val() == b.width.val() && a.width.units() == b.width.units() &&
         a.width.is_predefined() == b.width.is_predefined() && a.color.red == b.color.red &&
         a.color.green == b.color.green && a.color.blue == b.color.blue && a.color.alpha == b.color.alpha;
}

bool sameBorders(const litehtml::css_borders& a, const litehtml::css_borders& b) {
  return sameBorder(a.left, b.left) && sameBorder(a.top, b.top) && sameBorder(a.right, b.right) &&
         sameBorder(a.bottom, b.bottom);
}

// How marked a style is, for ties between borders of one width.
int styleRank(litehtml::border_style s) {
  // Styles not listed, including none and hidden, rank 0 and so lose any tie of width to the
  // listed ones.
  switch (s) {
    case litehtml::border_style_double: return 8;
    case litehtml::border_style_solid: return 7;
    case litehtml::border_style_dashed: return 6;
    case litehtml::border_style_dotted: return 5;
    case litehtml::border_style_ridge: return 4;
    case litehtml::border_style_outset: return 3;
    case litehtml::border_style_groove: return 2;
    case litehtml::border_style_inset: return 1;
    default: return 0;
  }
}

// Whether `a` wins over `b` on a shared edge; on a full tie the one met
// first, nearer the top left, stays.
bool wins(const TableParts::Side& a, const TableParts::Side& b) {
  // A negative rank marks a side no part gave: it loses to any given side, and a given side never
  // loses to it.
  if (b.rank < 0) return a.rank >= 0;
  if (a.rank < 0) return false;
  // Hidden is checked before width: an earlier hidden side stays against anything, and a hidden
  // challenger beats any visible side, whatever its width.
  if (b.style == litehtml::border_style_hidden) return false;
  if (a.style == litehtml::border_style_hidden) return true;
  if (a.width != b.width) return a.width > b.width;
  if (styleRank(a.style) != styleRank(b.style)) return styleRank(a.style) > styleRank(b.style);
  return a.rank > b.rank;
}

// A column's own display, which the engine is not given.
litehtml::style_display columnDisplay(const element& el) {
  // Reads the declared property as it stands, so only these exact lower-case values count; a
  // missing or other value gives display_none, meaning "not a column".
  const char* d = el.get_style_property("display", false, "");
  const std::string display = d ? d : "";
  if (display == "table-column") return litehtml::display_table_column;
  if (display == "table-column-group") return litehtml::display_table_column_group;
  return litehtml::display_none;
}

bool isGroup(litehtml::style_display d) {
  return d == litehtml::display_table_row_group || d == litehtml::display_table_header_group ||
         d == litehtml::display_table_footer_group;
}

int attrCount(const element& el, const char* name) {
  const char* v = el.get_attr(name, nullptr);
  // A missing attribute counts 1, a non-number parses as 0 and is raised to 1, and "5000" is cut
  // to 1000, so spans always lie within 1 to 1000.
  const int n = v ? std::atoi(v) : 1;
  return std::clamp(n, 1, 1000);
}

litehtml::css_length pixels(int n) {
  litehtml::css_length l;
  l.set_value(static_cast<float>(n), litehtml::css_units_px);
  return l;
}

// Widens the content box by paddings and borders to the border box, then shifts it by the caller's
// origin.
litehtml::position borderBox(const element& el, int x, int y) {
  litehtml::position box = const_cast<element&>(el).get_position();
  box += el.get_paddings();
  box += el.get_borders();
  box.x += x;
  box.y += y;
  return box;
}

litehtml::position unite(const litehtml::position& a, const litehtml::position& b) {
  const int right = std::max(a.right(), b.right()), bottom = std::max(a.bottom(), b.bottom());
  litehtml::position u;
  u.x = std::min(a.x, b.x);
  u.y = std::min(a.y, b.y);
  u.width = right - u.x;
  u.height = bottom - u.y;
  return u;
}

// A part's background under the `shown` of its cells, its picture placed
// against the part's whole box, all its cells together.
void drawBackground(element& part, const std::vector<litehtml::position>& cells,
                    const std::vector<litehtml::position>& shown, litehtml::uint_ptr hdc) {
  // The `true` argument lets the part's background be read.
  const litehtml::background* bg = part.get_background(true);
  auto doc = part.get_document();
  if (!doc || !bg || cells.empty() || shown.empty()) return;
  // The union of all the part's cells is the box its picture is sized and placed against, so one
  // picture runs across its cells instead of starting again in each.
  litehtml::position all = cells.front();
  for (const auto& c : cells) all = unite(all, c);
  litehtml::background_paint paint;
  paint.color = bg->m_color;
  paint.image = bg->m_image;
  paint.baseurl = bg->m_baseurl;
  paint.repeat = bg->m_repeat;
  paint.attachment = bg->m_attachment;
  paint.is_root = false;
  paint.origin_box = paint.border_box = all;
  paint.image_size = litehtml::size();
  if (!bg->m_image.empty())
    doc->container()->get_image_size(bg->m_image.c_str(), bg->m_baseurl.c_str(), paint.image_size);
  // A percentage places the picture within the room left beside it: 50% with a union 300 wide and
  // a picture 100 wide puts it at all.x + 100. Other lengths are converted with the part's font
  // size.
  auto place = [&](const litehtml::css_length& l, int from, int room) {
    if (l.units() == litehtml::css_units_percentage)
      return from + static_cast<int>(static_cast<float>(room) * l.val() / 100.0f);
    litehtml::css_length v = l;
    return from + doc->cvt_units(v, part.get_font_size());
  };
  paint.position_x = place(bg->m_position.x, all.x, all.width - paint.image_size.width);
  paint.position_y = place(bg->m_position.y, all.y, all.height - paint.image_size.height);
  // Painting once per shown cell, clipped to it, keeps the part's background under its cells and
  // out of the gaps between them.
  for (const auto& c : shown) {
    paint.clip_box = c;
    doc->container()->draw_background(hdc, paint);
  }
}

}  // namespace

int TableParts::slot(int row, int col) const {
  // -1 means outside the grid or a slot no cell covers, so callers can test `>= 0` for a
  // neighbour.
  if (row < 0 || col < 0 || row >= static_cast<int>(slots_.size())) return -1;
  const auto& r = slots_[static_cast<size_t>(row)];
  return col < static_cast<int>(r.size()) ? r[static_cast<size_t>(col)] : -1;
}

void TableParts::addRow(element& row, element* group) {
  const int r = static_cast<int>(rows_.size());
  // firstCell and endCell start equal and endCell is set once the row's cells are added, so the
  // row's cells are the range [firstCell, endCell) of cells_.
  rows_.push_back(Row{&row, group, cells_.size(), cells_.size()});
  if (slots_.size() <= static_cast<size_t>(r)) slots_.resize(static_cast<size_t>(r) + 1);
  int c = 0;
  for (int i = 0; i < static_cast<int>(row.get_children_count()); ++i) {
    element::ptr k = row.get_child(i);
    if (!k || k->get_display() != litehtml::display_table_cell) continue;
    while (slot(r, c) >= 0) ++c;
    Cell cell;
    cell.el = k.get();
    cell.row = r;
    cell.col = c;
    cell.cols = attrCount(*k, "colspan");
    cell.rows = attrCount(*k, "rowspan");
    const int index = static_cast<int>(cells_.size());
    cells_.push_back(cell);
    for (int rr = r; rr < r + cell.rows; ++rr) {
      // A row span can reach rows not yet added, so the slot grid may grow past rows_ here; build
      // trims it afterwards.
      if (slots_.size() <= static_cast<size_t>(rr)) slots_.resize(static_cast<size_t>(rr) + 1);
      auto& line = slots_[static_cast<size_t>(rr)];
      // New slots are filled with -1, so columns a row leaves out stay empty.
      if (line.size() < static_cast<size_t>(c + cell.cols)) line.resize(static_cast<size_t>(c + cell.cols), -1);
      for (int cc = c; cc < c + cell.cols; ++cc) line[static_cast<size_t>(cc)] = index;
    }
    c += cell.cols;
  }
  rows_.back().endCell = cells_.size();
}

void TableParts::build(element& table) {
  rows_.clear();
  columns_.clear();
  cells_.clear();
  slots_.clear();
  for (int i = 0; i < static_cast<int>(table.get_children_count()); ++i) {
    element::ptr k = table.get_child(i);
    if (!k) continue;
    const litehtml::style_display d = k->get_display();
    // Rows sitting directly in the table have no group; rows of a group are added in order right
    // after the rows before it, so each group's cells stay contiguous in cells_.
    if (d == litehtml::display_table_row) addRow(*k, nullptr);
    if (isGroup(d))
      for (int j = 0; j < static_cast<int>(k->get_children_count()); ++j)
        if (element::ptr row = k->get_child(j); row && row->get_display() == litehtml::display_table_row)
          addRow(*row, k.get());
    const litehtml::style_display column = columnDisplay(*k);
    // The engine would lay columns out as empty rows; they take no room,
    // and their table draws them.
    if (auto* tag = dynamic_cast<litehtml::html_tag*>(k.get()); tag && column != litehtml::display_none)
      Members::display(*tag) = litehtml::display_none;
    if (column == litehtml::display_table_column) {
      for (int n = attrCount(*k, "span"); n > 0; --n) columns_.push_back(Column{k.get(), nullptr});
    } else if (column == litehtml::display_table_column_group) {
      bool any = false;
      for (int j = 0; j < static_cast<int>(k->get_children_count()); ++j)
        if (element::ptr col = k->get_child(j); col && columnDisplay(*col) == litehtml::display_table_column) {
          any = true;
          // Each col's span repeats the same column, with the group it sits in.
          for (int n = attrCount(*col, "span"); n > 0; --n) columns_.push_back(Column{col.get(), k.get()});
        }
      // A column group without col children stands for `span` columns of its own, with no column
      // element.
      if (!any)
        for (int n = attrCount(*k, "span"); n > 0; --n) columns_.push_back(Column{nullptr, k.get()});
    }
  }
  // A row span past the last row ends with it.
  slots_.resize(rows_.size());
  // A row span reaching past the table is cut: a rowspan of 5 on row 2 of 4 rows becomes 2.
  for (Cell& c : cells_) c.rows = std::min(c.rows, static_cast<int>(rows_.size()) - c.row);
  table_ = &table;
  // lastCol_ is the rightmost column reached by either the declared columns or any cell; it is -1
  // when the table has neither.
  lastCol_ = static_cast<int>(columns_.size()) - 1;
  for (const Cell& c : cells_) lastCol_ = std::max(lastCol_, c.col + c.cols - 1);
}

litehtml::css_borders& TableParts::given(element& el) {
  auto* tag = dynamic_cast<litehtml::html_tag*>(&el);
  // A non-tag gets a shared empty set, reset on each call, so changes a caller makes to it never
  // carry over.
  static litehtml::css_borders none;
  if (!tag) return none = litehtml::css_borders();
  litehtml::css_borders& now = Members::borders(*tag);
  // On the first visit the current borders are both what the style gave and what was last written.
  auto [at, added] = saved_.try_emplace(&el, Saved{now, now});
  // A style read anew since the collapse replaces what was kept.
  if (!added && !sameBorders(now, at->second.made)) at->second.given = now;
  return at->second.given;
}

// Returns a side of the given rank and the part's style and colour; a null part leaves the default
// side, which loses to any given one.
TableParts::Side TableParts::side(element* el, int which, int rank) {
  Side s;
  if (!el) return s;
  const litehtml::css_border& b = sideOf(given(*el), which);
  s.rank = rank;
  s.style = b.style;
  s.color = b.color;
  // None and hidden return before any width is read, keeping the default width.
  if (b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden) return s;
  auto doc = el->get_document();
  litehtml::css_length w = b.width;
  // Lengths are converted with the part's own font size, and a negative result counts as 0.
  s.width = doc ? std::max(0, doc->cvt_units(w, el->get_font_size())) : 0;
  return s;
}

// The border on one side of a cell: the strongest of the borders of every
// part that meets there, over the cell's whole edge.
TableParts::Side TableParts::resolve(const Cell& cell, int which) {
  // Top and bottom edges run along columns, left and right ones along rows, so `first` and `count`
  // walk the slots the cell covers along that edge.
  const bool across = which == kTop || which == kBottom;
  const int first = across ? cell.col : cell.row, count = across ? cell.cols : cell.rows;
  const int lastRow = static_cast<int>(rows_.size()) - 1;
  const int lastCol = lastCol_;
  auto column = [&](int c) { return c >= 0 && c < static_cast<int>(columns_.size()) ? columns_[static_cast<size_t>(c)] : Column{}; };
  auto groupStarts = [&](int r) { return r == 0 || rows_[static_cast<size_t>(r - 1)].group != rows_[static_cast<size_t>(r)].group; };
  auto groupEnds = [&](int r) { return r == lastRow || rows_[static_cast<size_t>(r + 1)].group != rows_[static_cast<size_t>(r)].group; };
  auto colGroupStarts = [&](int c) { return c == 0 || column(c - 1).group != column(c).group; };
  auto colGroupEnds = [&](int c) { return c >= lastCol || column(c + 1).group != column(c).group; };
  element* table = table_;

  Side best;
  auto offer = [&](const Side& s) {
    if (wins(s, best)) best = s;
  };
  Side widest;
  for (int i = first; i < first + count; ++i) {
    best = Side();
    // For a top or bottom edge, the row is the cell's first or last one and the column is the slot
    // being walked; for left and right, the reverse.
    const int r = across ? (which == kTop ? cell.row : cell.row + cell.rows - 1) : i;
    const int c = across ? i : (which == kLeft ? cell.col : cell.col + cell.cols - 1);
    const Row& row = rows_[static_cast<size_t>(r)];
    offer(side(cell.el, which, kCellRank));
    // The neighbour across the edge and what it belongs to.
    const int nr = which == kTop ? r - 1 : which == kBottom ? r + 1 : r;
    const int nc = which == kLeft ? c - 1 : which == kRight ? c + 1 : c;
    const int opposite = (which + 2) % 4;
    // The neighbour is looked up through the slot grid, so a spanning neighbour is found from any
    // slot it covers.
    if (const int n = slot(nr, nc); n >= 0) offer(side(cells_[static_cast<size_t>(n)].el, opposite, kCellRank));
    if (across) {
      offer(side(row.el, which, kRowRank));
      // A row group's edge borders count only where the group actually begins or ends at this row.
      if (which == kTop ? groupStarts(r) : groupEnds(r)) offer(side(row.group, which, kRowGroupRank));
      if (nr >= 0 && nr <= lastRow) {
        const Row& next = rows_[static_cast<size_t>(nr)];
        offer(side(next.el, opposite, kRowRank));
        if (which == kTop ? groupEnds(nr) : groupStarts(nr)) offer(side(next.group, opposite, kRowGroupRank));
      } else {
        offer(side(column(c).el, which, kColumnRank));
        offer(side(column(c).group, which, kColumnGroupRank));
        offer(side(table, which, kTableRank));
      }
    } else {
      offer(side(column(c).el, which, kColumnRank));
      if (which == kLeft ? colGroupStarts(c) : colGroupEnds(c)) offer(side(column(c).group, which, kColumnGroupRank));
      if (nc >= 0 && nc <= lastCol) {
        offer(side(column(nc).el, opposite, kColumnRank));
        if (which == kLeft ? colGroupEnds(nc) : colGroupStarts(nc))
          offer(side(column(nc).group, opposite, kColumnGroupRank));
      } else {
        // At the table's left or right edge the row, its row group and the table also meet the
        // cell.
        offer(side(row.el, which, kRowRank));
        offer(side(row.group, which, kRowGroupRank));
        offer(side(table, which, kTableRank));
      }
    }
    // A hidden winner suppresses the edge, so it takes no room.
    if (best.style == litehtml::border_style_hidden) best.width = 0;
    // Over a spanning edge the widest slot's winner stands for the whole edge: for a two-column
    // cell whose top slots resolve to widths 1 and 3, the top is 3. The first slot wins ties.
    if (i == first || best.width > widest.width) widest = best;
  }
  return widest;
}

void TableParts::collapse(element& table) {
  auto* tag = dynamic_cast<litehtml::html_tag*>(&table);
  if (!tag) return;
  build(table);
  const char* model = table.get_style_property("border-collapse", true, "separate");
  // The value is inherited and compared exactly; any other model goes back to the separate case
  // and forgets the saved borders.
  const bool collapsing = model && std::string(model) == "collapse";
  if (!collapsing) {
    collapsed_ = false;
    saved_.clear();
    return;
  }
  collapsed_ = true;
  // Every edge is resolved before any border is written, so all resolutions read the styled
  // borders, not this pass's halves.
  for (Cell& c : cells_)
    for (int which = kLeft; which <= kBottom; ++which) c.sides[which] = resolve(c, which);

  // The halves: the part before an edge (above, to the left) takes the
  // smaller; the table's border is the outer half of its widest edge.
  int outer[4] = {0, 0, 0, 0};
  const int lastRow = static_cast<int>(rows_.size()) - 1, lastCol = lastCol_;
  // `given` is called first so the styled borders are saved before they are replaced. The borders
  // written are solid but fully transparent: the engine makes room for them but paints nothing,
  // and drawBorders paints the resolved ones.
  auto apply = [&](element& el, const int widths[4]) {
    auto* t = dynamic_cast<litehtml::html_tag*>(&el);
    if (!t) return;
    given(el);
    litehtml::css_borders& b = Members::borders(*t);
    for (int which = kLeft; which <= kBottom; ++which) {
      litehtml::css_border& s = sideOf(b, which);
      s.width = pixels(widths[which]);
      s.style = widths[which] > 0 ? litehtml::border_style_solid : litehtml::border_style_none;
      s.color = litehtml::web_color(0, 0, 0, 0);
    }
    // Recording what was written lets `given` notice when the engine reads the style anew.
    saved_[&el].made = b;
    litehtml::margins& m = Members::widths(*t);
    m.left = widths[kLeft];
    m.top = widths[kTop];
    m.right = widths[kRight];
    m.bottom = widths[kBottom];
  };
  for (const Cell& c : cells_) {
    int half[4];
    for (int which = kLeft; which <= kBottom; ++which) {
      const int w = c.sides[which].width;
      const bool atEdge = which == kLeft ? c.col == 0 : which == kTop ? c.row == 0
                          : which == kRight ? c.col + c.cols - 1 >= lastCol : c.row + c.rows - 1 >= lastRow;
      const bool before = which == kRight || which == kBottom;
      // A shared edge of width 5 gives 2 to the cell to its left or above and 3 to the cell to its
      // right or below. On the table's edge the cell keeps 3 and the table's outer half is 2.
      half[which] = atEdge ? w - w / 2 : before ? w / 2 : w - w / 2;
      // The table's border on each side is the largest outer half along that side.
      if (atEdge) outer[which] = std::max(outer[which], w / 2);
    }
    apply(*c.el, half);
  }
  // Rows, groups and columns lend their borders to the cells' edges.
  const int none[4] = {0, 0, 0, 0};
  for (const Row& r : rows_) {
    // Group borders are zeroed once per row of the group, which changes nothing after the first
    // time.
    apply(*r.el, none);
    if (r.group) apply(*r.group, none);
  }
  for (const Column& c : columns_) {
    if (c.el) apply(*c.el, none);
    if (c.group) apply(*c.group, none);
  }
  if (cells_.empty()) {
    // A table without cells keeps its own borders, halved.
    for (int which = kLeft; which <= kBottom; ++which) outer[which] = side(&table, which, kTableRank).width / 2;
  }
  apply(table, outer);
  // A table's width holds its cells with the inner halves of its edges;
  // the engine's holds its borders too, which are the outer halves.
  litehtml::css_length& width = Members::width(*tag);
  // A fixed width in length units grows by the outer halves: 200px with outer halves of 1 on the
  // left and 2 on the right becomes 203px. Auto and percentage widths are left alone.
  if (auto doc = table.get_document(); doc && !width.is_predefined() && width.units() != litehtml::css_units_percentage)
    width = pixels(doc->cvt_units(width, table.get_font_size()) + outer[kLeft] + outer[kRight]);
  // The padding of a table with collapsing borders goes unused.
  litehtml::css_margins& padding = Members::padding(*tag);
  padding.left = padding.right = padding.top = padding.bottom = pixels(0);
  Members::paddingWidths(*tag) = litehtml::margins();
  // The engine lays the table out in its separate model with no spacing, so cells sit edge to edge
  // and their half borders meet.
  Members::collapse(*tag) = litehtml::border_collapse_separate;
  Members::spacingX(*tag) = Members::spacingY(*tag) = 0;
  Members::cssSpacingX(*tag) = Members::cssSpacingY(*tag) = pixels(0);
}

void TableParts::drawBackgrounds(element& table, litehtml::uint_ptr hdc, int x, int y,
                                 const litehtml::position* clip) const {
  // With no cells no part has anything to paint under.
  if (cells_.empty()) return;
  const litehtml::position& at = table.get_position();
  // Cell boxes are taken in the table's coordinates, so the table's own offset is added to the
  // caller's origin.
  x += at.x;
  y += at.y;
  // A part whose cells run from `from` to `to` in the table's order; its
  // cells are those of them that `holds`. A long table's parts cost only
  // when they have a background, and draw only the cells in sight.
  auto draw = [&](element* part, size_t from, size_t to, auto holds) {
    if (!part) return;
    const litehtml::background* bg = part->get_background(true);
    // A fully transparent colour with no picture would paint nothing, so the cells are not walked.
    if (!bg || (bg->m_color.alpha == 0 && bg->m_image.empty())) return;
    std::vector<litehtml::position> all, shown;
    for (size_t i = from; i < to; ++i) {
      if (!holds(cells_[i])) continue;
      const litehtml::position box = borderBox(*cells_[i].el, x, y);
      // The whole union is only needed to place a picture; a plain colour is painted from the
      // shown cells alone.
      if (!bg->m_image.empty()) all.push_back(box);
      if (!clip || box.does_intersect(clip)) shown.push_back(box);
    }
    if (all.empty()) all = shown;
    drawBackground(*part, all, shown, hdc);
  };
  auto inColumns = [](size_t from, size_t to) {
    // A spanning cell belongs to the column it starts in, not to every column it covers.
    return [from, to](const Cell& c) { return static_cast<size_t>(c.col) >= from && static_cast<size_t>(c.col) < to; };
  };
  // Layers are painted from the bottom up: column groups, then columns, then row groups, then
  // rows. Each run of neighbouring columns with the same group is one part; a run with no group
  // paints nothing.
  for (size_t i = 0; i < columns_.size();) {
    size_t end = i;
    while (end < columns_.size() && columns_[end].group == columns_[i].group) ++end;
    draw(columns_[i].group, 0, cells_.size(), inColumns(i, end));
    i = end;
  }
  for (size_t i = 0; i < columns_.size();) {
    size_t end = i;
    while (end < columns_.size() && columns_[end].el == columns_[i].el) ++end;
    draw(columns_[i].el, 0, cells_.size(), inColumns(i, end));
    i = end;
  }
  // The cells stand in the order of their rows.
  auto any = [](const Cell&) { return true; };
  for (size_t i = 0; i < rows_.size();) {
    size_t end = i;
    while (end < rows_.size() && rows_[end].group == rows_[i].group) ++end;
    // A group's rows are neighbours in rows_, so its cells run from its first row's firstCell to
    // its last row's endCell.
    draw(rows_[i].group, rows_[i].firstCell, rows_[end - 1].endCell, any);
    i = end;
  }
  for (const Row& r : rows_) draw(r.el, r.firstCell, r.endCell, any);
}

void TableParts::drawBorders(element& table, litehtml::uint_ptr hdc, int x, int y,
                             const litehtml::position* clip) const {
  // Separate borders are left for the engine to draw.
  if (!collapsed_) return;
  auto doc = table.get_document();
  if (!doc) return;
  const litehtml::position& at = table.get_position();
  x += at.x;
  y += at.y;
  for (const Cell& c : cells_) {
    litehtml::position box = borderBox(*c.el, x, y);
    // These are the inner halves that collapse wrote into the cell; the resolved widths minus
    // these are the outer halves.
    const litehtml::margins inner = c.el->get_borders();
    // The border box holds the inner halves; the outer halves lie beyond.
    const int out[4] = {c.sides[kLeft].width - inner.left, c.sides[kTop].width - inner.top,
                        c.sides[kRight].width - inner.right, c.sides[kBottom].width - inner.bottom};
    // A resolved left side of 5 with an inner half of 3 moves the box 2 to the left, so each side
    // is drawn whole, centred on its edge.
    box.x -= out[kLeft];
    box.y -= out[kTop];
    box.width += out[kLeft] + out[kRight];
    box.height += out[kTop] + out[kBottom];
    // Cells whose widened box lies outside the clip are skipped.
    if (clip && !box.does_intersect(clip)) continue;
    litehtml::borders b;
    litehtml::border* sides[4] = {&b.left, &b.top, &b.right, &b.bottom};
    for (int which = kLeft; which <= kBottom; ++which) {
      const Side& s = c.sides[which];
      sides[which]->width = s.width;
      // A side of width 0, such as a hidden one, is drawn as none.
      sides[which]->style = s.width > 0 ? s.style : litehtml::border_style_none;
      sides[which]->color = s.color;
    }
    doc->container()->draw_borders(hdc, b, box, false);
  }
}

}  // namespace qv::browser
