// The rows of a list (a list box, a combo box's drop-down list) in an area
// of a window: which rows show, the platform's vertical scroll bar at the
// area's right when they do not all fit, and what the mouse and the wheel do
// with it. Rows are whole rows of one height, counted from the top row.
#pragma once

#include "platform/browser/PageScrollBar.h"
#include "platform/os/Types.h"

namespace qv::classlib {

class RowScroller {
 public:
  // `area` is inside the list's border; `count` rows of `rowHeight`.
  void layout(const RECT& area, int rowHeight, int count);

  int top() const { return top_; }
  // Clamped so that the last page is full; answers whether it changed.
  bool setTop(int value);
  // Rows that fit wholly (at least one).
  int pageRows() const;
  bool hasBar() const { return count_ > pageRows(); }
  // Where the rows go: the area less the bar.
  RECT rowsRect() const;
  // The rectangle of row `index` (also when scrolled out of view).
  RECT rowRect(int index) const;
  // The row at a point of the rows' part, counted from the first row; -1
  // outside it (the bar, the border). May be `count` or more below the last.
  int rowAt(POINT pt) const;
  // Scrolls the least that shows row `index` whole.
  bool ensureVisible(int index);
  // The wheel: three rows a notch, partial notches summed.
  bool wheel(int delta);

  // The mouse on the bar: a press there answers true and is the bar's (an
  // arrow a row, the track a page, the thumb dragged until release).
  bool press(POINT pt);
  bool drag(POINT pt);
  void release();
  bool dragging() const { return dragging_; }
  // Whether a press on the bar lasts (until release).
  bool pressing() const { return pressed_ != qv::browser::ScrollPart::None || dragging_; }
  void paintBar(HDC dc) const;

 private:
  qv::browser::PageScrollBar bar() const;
  RECT barRect() const;

  RECT area_{0, 0, 0, 0};
  int rowHeight_ = 1;
  int count_ = 0;
  int top_ = 0;
  int wheelRest_ = 0;
  bool dragging_ = false;
  int grabOffset_ = 0;
  qv::browser::ScrollPart pressed_ = qv::browser::ScrollPart::None;
};

}  // namespace qv::classlib
