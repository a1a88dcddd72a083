// The parts of a table that the engine lays out without boxes of their own:
// columns and column groups, rows and row groups. Their backgrounds are
// drawn under the cells they hold, and in the collapsing border model the
// borders of all the parts meet in one border per cell edge, half of it
// inside the cell and the outer halves in the table's border.
#pragma once

#include <litehtml/litehtml.h>

#include <unordered_map>
#include <vector>

namespace qv::browser {

class TableParts {
 public:
  // Before the engine lays out `table`: in the collapsing model, every
  // part's border widths become the halves of the collapsed borders and the
  // table lays them out as separated borders without spacing.
  void collapse(litehtml::element& table);
  // The backgrounds of the column groups, columns, row groups and rows, in
  // that order, over the table's own and under its cells'. (x, y) is where
  // the table's parent puts its children; only what meets `clip` is drawn.
  void drawBackgrounds(litehtml::element& table, litehtml::uint_ptr hdc, int x, int y,
                       const litehtml::position* clip) const;
  // The collapsed borders, over the cells' backgrounds.
  void drawBorders(litehtml::element& table, litehtml::uint_ptr hdc, int x, int y,
                   const litehtml::position* clip) const;

  // A collapsed border: the widest, then the most marked style, then the
  // part nearest the cell wins.
  struct Side {
    int width = 0;
    litehtml::border_style style = litehtml::border_style_none;
    litehtml::web_color color;
    int rank = -1;  // the part it comes from: table 0 ... cell 5
  };

  // A part's borders as its style gives them, and as they were made for the
  // collapsed layout, by which a new style is told from ours.
  struct Saved {
    litehtml::css_borders given, made;
  };

 private:
  struct Cell {
    litehtml::element* el = nullptr;
    int row = 0, col = 0, rows = 1, cols = 1;
    Side sides[4];  // left, top, right, bottom
  };
  struct Row {
    litehtml::element* el = nullptr;
    litehtml::element* group = nullptr;
    size_t firstCell = 0, endCell = 0;  // the cells that start in it
  };
  struct Column {
    litehtml::element* el = nullptr;
    litehtml::element* group = nullptr;
  };

  void build(litehtml::element& table);
  void addRow(litehtml::element& row, litehtml::element* group);
  litehtml::css_borders& given(litehtml::element& el);
  Side side(litehtml::element* el, int which, int rank);
  Side resolve(const Cell& cell, int which);
  int slot(int row, int col) const;

  std::vector<Row> rows_;
  std::vector<Column> columns_;
  std::vector<Cell> cells_;
  std::vector<std::vector<int>> slots_;  // the cell at each row and column, or -1
  std::unordered_map<const litehtml::element*, Saved> saved_;
  litehtml::element* table_ = nullptr;
  int lastCol_ = -1;
  bool collapsed_ = false;
};

}  // namespace qv::browser
