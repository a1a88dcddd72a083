/*
 * Keeps the scroll state of a column of equal-height rows inside a rectangle. layout stores the
 * area, the row height and the count, then re-clamps the top row. The other methods work out their
 * geometry from those values whenever they are called. When the rows don't all fit, the vertical
 * bar is a PageScrollBar rebuilt in pixels for each hit test or paint. Between a press and its
 * release, only the pressed part, the drag flag and the grab offset persist. Callers lay out
 * before asking for geometry, and send press, drag and release in that order for one mouse
 * gesture.
 */
#include "platform/classlib/RowScroller.h"

#include <algorithm>

#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

namespace qv::classlib {

using qv::browser::PageScrollBar;
using qv::browser::ScrollPart;

namespace {
// Rows scrolled per whole wheel notch.
constexpr int kWheelRows = 3;
}

void RowScroller::layout(const RECT& area, int rowHeight, int count) {
  area_ = area;
  // A row height of at least 1 keeps the division in pageRows and rowAt from dividing by zero. A
  // negative count is treated as an empty list.
  rowHeight_ = std::max(1, rowHeight);
  count_ = std::max(0, count);
  // Re-clamps the kept top row against the new count and page. For example, top 14 with a page of
  // 6 becomes top 4 when the count drops from 20 to 10.
  setTop(top_);
}

// Integer division drops a partly visible row: an area 100 high with rows of 16 gives 6. The floor
// of 1 also covers an area that is empty or shorter than a row.
int RowScroller::pageRows() const { return std::max(1, (area_.bottom - area_.top) / rowHeight_); }

bool RowScroller::setTop(int value) {
  // The highest top is count minus page, or 0 when everything fits. With 20 rows and a page of 6,
  // a request for 17 becomes 14.
  int clamped = std::clamp(value, 0, std::max(0, count_ - pageRows()));
  if (clamped == top_) return false;
  top_ = clamped;
  return true;
}

RECT RowScroller::barRect() const {
  // With no bar, the result is a zero-width rectangle at the right edge, so rowsRect spans the
  // whole area.
  if (!hasBar()) return RECT{area_.right, area_.top, area_.right, area_.bottom};
  return RECT{std::max(area_.left, area_.right - GetSystemMetrics(SM_CXVSCROLL)), area_.top, area_.right,
              area_.bottom};
}

RECT RowScroller::rowsRect() const { return RECT{area_.left, area_.top, barRect().left, area_.bottom}; }

// Rows above the top get negative offsets. For index 2 with top 5 and height 16, y lies 48 pixels
// above the rows' top.
RECT RowScroller::rowRect(int index) const {
  RECT rows = rowsRect();
  int y = rows.top + (index - top_) * rowHeight_;
  return RECT{rows.left, y, rows.right, y + rowHeight_};
}

int RowScroller::rowAt(POINT pt) const {
  RECT rows = rowsRect();
  if (pt.x < rows.left || pt.x >= rows.right || pt.y < rows.top || pt.y >= rows.bottom) return -1;
  // Not checked against count_, so callers compare the result with the row count themselves.
  return top_ + (pt.y - rows.top) / rowHeight_;
}

bool RowScroller::ensureVisible(int index) {
  if (index < 0 || index >= count_) return false;
  if (index < top_) return setTop(index);
  // Moves the top so that the row becomes the last one on the page. With a page of 6 and top 0,
  // row 9 gives top 4, showing rows 4 to 9.
  if (index >= top_ + pageRows()) return setTop(index - pageRows() + 1);
  return false;
}

bool RowScroller::wheel(int delta) {
  wheelRest_ += delta;
  // Division truncates toward zero, so a partial notch of either sign stays in wheelRest_. Two
  // deltas of 60 give 0 notches and then 1, which moves the top up 3 rows. A negative delta moves
  // the top down.
  int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ -= notches * WHEEL_DELTA;
  return notches != 0 && setTop(top_ - notches * kWheelRows);
}

PageScrollBar RowScroller::bar() const {
  // The bar works in pixels: its content is every row, its page is the rows that fit, and its
  // position is the top row times the row height.
  return PageScrollBar(barRect(), count_ * rowHeight_, pageRows() * rowHeight_, top_ * rowHeight_);
}

bool RowScroller::press(POINT pt) {
  RECT r = barRect();
  if (!hasBar() || !PtInRect(&r, pt)) return false;
  pressed_ = bar().partAt(pt);
  switch (pressed_) {
    case ScrollPart::LineUp:
      setTop(top_ - 1);
      break;
    case ScrollPart::LineDown:
      setTop(top_ + 1);
      break;
    case ScrollPart::PageUp:
      setTop(top_ - pageRows());
      break;
    case ScrollPart::PageDown:
      setTop(top_ + pageRows());
      break;
    case ScrollPart::Thumb:
      dragging_ = true;
      // Remembers where on the thumb the press landed, so the thumb keeps that point under the
      // pointer while dragging.
      grabOffset_ = pt.y - bar().thumb().top;
      break;
    case ScrollPart::None:
      break;
  }
  return true;
}

bool RowScroller::drag(POINT pt) {
  if (!dragging_) return false;
  // positionForThumb turns the thumb's top back into a pixel position. The nearest row is then
  // taken: position 40 with rows of 16 gives (40 + 8) / 16 = 3.
  int position = bar().positionForThumb(pt.y - grabOffset_);
  // The nearest row to the thumb's place.
  return setTop((position + rowHeight_ / 2) / rowHeight_);
}

void RowScroller::release() {
  dragging_ = false;
  pressed_ = ScrollPart::None;
}

void RowScroller::paintBar(HDC dc) const {
  // During a thumb drag no part is drawn pressed. A pressed arrow or track part is drawn pressed
  // until release.
  if (hasBar()) bar().paint(dc, false, pressed_ == ScrollPart::Thumb ? ScrollPart::None : pressed_);
}

}  // namespace qv::classlib
