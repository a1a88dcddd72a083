#include "platform/browser/LayoutFlow.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/browser/SourceFlow.h"

namespace qv::browser {

namespace {

// The engine's own fields of an element, reached through its members.
struct Fields : litehtml::html_tag {
  static auto display() { return &Fields::m_display; }
  static auto cssMargins() { return &Fields::m_css_margins; }
  static auto cssPadding() { return &Fields::m_css_padding; }
  static auto cssBorders() { return &Fields::m_css_borders; }
  static auto background() { return &Fields::m_bg; }
  static auto margins() { return &Fields::m_margins; }
  static auto padding() { return &Fields::m_padding; }
  static auto borders() { return &Fields::m_borders; }
  static auto boxes() { return &Fields::m_boxes; }
  static auto floatsLeft() { return &Fields::m_floats_left; }
  static auto floatsRight() { return &Fields::m_floats_right; }
  static auto verticalAlign() { return &Fields::m_vertical_align; }
  static auto cssWidth() { return &Fields::m_css_width; }
  static auto style() { return &Fields::m_style; }
};

litehtml::css_length zero() {
  litehtml::css_length l;
  l.set_value(0, litehtml::css_units_px);
  return l;
}

// Takes one side's margin, padding and border off.
void dropSide(litehtml::html_tag& tag, bool left) {
  litehtml::css_margins& cm = tag.*Fields::cssMargins();
  litehtml::css_margins& cp = tag.*Fields::cssPadding();
  litehtml::css_borders& cb = tag.*Fields::cssBorders();
  (left ? cm.left : cm.right) = zero();
  (left ? cp.left : cp.right) = zero();
  litehtml::css_border& b = left ? cb.left : cb.right;
  b.width = zero();
  b.style = litehtml::border_style_none;
  (left ? (tag.*Fields::margins()).left : (tag.*Fields::margins()).right) = 0;
  (left ? (tag.*Fields::padding()).left : (tag.*Fields::padding()).right) = 0;
  (left ? (tag.*Fields::borders()).left : (tag.*Fields::borders()).right) = 0;
}

}  // namespace

// What "inherit" gives is the parent's computed length: an em of the
// parent's font, where the engine takes the declared length again and
// counts its ems in the element's own font.
static void inheritLengths(litehtml::html_tag& tag) {
  auto* parent = dynamic_cast<litehtml::html_tag*>(tag.parent().get());
  if (!parent) return;
  const litehtml::style& own = tag.*Fields::style();
  auto fix = [&](const char* name, litehtml::css_length& mine, const litehtml::css_length& theirs) {
    const char* v = own.get_property(name);
    if (!v || std::string(v) != "inherit") return;
    mine = theirs;
    if (theirs.units() == litehtml::css_units_em)
      mine.set_value(theirs.val() * static_cast<float>(parent->get_font_size()), litehtml::css_units_px);
  };
  for (auto [set, prefix] : {std::pair{Fields::cssMargins(), "margin-"}, std::pair{Fields::cssPadding(), "padding-"}}) {
    litehtml::css_margins& mine = tag.*set;
    const litehtml::css_margins& theirs = (*parent).*set;
    fix((std::string(prefix) + "top").c_str(), mine.top, theirs.top);
    fix((std::string(prefix) + "right").c_str(), mine.right, theirs.right);
    fix((std::string(prefix) + "bottom").c_str(), mine.bottom, theirs.bottom);
    fix((std::string(prefix) + "left").c_str(), mine.left, theirs.left);
  }
}

void settleFlowStyles(litehtml::html_tag& tag) {
  inheritLengths(tag);
  // A border whose style is none or hidden is no border: the engine keeps
  // its width in the box all the same.
  litehtml::css_borders& cb = tag.*Fields::cssBorders();
  litehtml::margins& widths = tag.*Fields::borders();
  const std::pair<litehtml::css_border*, int*> sides[] = {
      {&cb.left, &widths.left}, {&cb.right, &widths.right}, {&cb.top, &widths.top}, {&cb.bottom, &widths.bottom}};
  for (auto [side, width] : sides)
    if (side->style == litehtml::border_style_none || side->style == litehtml::border_style_hidden) {
      side->width = zero();
      *width = 0;
    }

  const char* kind = tag.get_attr(kPieceMark);
  if (!kind || !*kind) return;
  if (*kind == kPieceBlock) {
    tag.*Fields::display() = litehtml::display_block;
    tag.*Fields::background() = litehtml::background();
    dropSide(tag, true);
    dropSide(tag, false);
    litehtml::css_margins& cm = tag.*Fields::cssMargins();
    litehtml::css_margins& cp = tag.*Fields::cssPadding();
    cm.top = cm.bottom = cp.top = cp.bottom = cb.top.width = cb.bottom.width = zero();
    cb.top.style = cb.bottom.style = litehtml::border_style_none;
    (tag.*Fields::margins()).top = (tag.*Fields::margins()).bottom = 0;
    (tag.*Fields::padding()).top = (tag.*Fields::padding()).bottom = 0;
    (tag.*Fields::borders()).top = (tag.*Fields::borders()).bottom = 0;
    return;
  }
  // The start edge is the left one in left-to-right text, the right one
  // in right-to-left.
  const char* dir = tag.get_style_property("direction", true, "ltr");
  const bool rtl = dir && std::string(dir) == "rtl";
  if (*kind != kPieceStart) dropSide(tag, !rtl);
  if (*kind != kPieceEnd) dropSide(tag, rtl);
}

namespace {

bool startsBlockContext(litehtml::html_tag& box) {
  if (box.get_float() != litehtml::float_none) return false;
  const litehtml::element_position at = box.get_element_position();
  if (at != litehtml::element_position_static && at != litehtml::element_position_relative) return false;
  const litehtml::style_display d = box.get_display();
  if (d == litehtml::display_table) return true;
  if (d != litehtml::display_block && d != litehtml::display_list_item) return false;
  return box.is_replaced() || box.get_overflow() != litehtml::overflow_visible;
}

// The width of the parent's content box as it lays out its children.
std::optional<int> contentWidth(litehtml::element& parent) {
  const auto* room = dynamic_cast<const FlowRoom*>(&parent);
  if (!room) return std::nullopt;
  litehtml::css_length own = parent.get_css_width();
  auto doc = parent.get_document();
  if (!own.is_predefined() && doc && parent.get_display() != litehtml::display_table_cell)
    return doc->cvt_units(own, parent.get_font_size(), room->givenWidth);
  return room->givenWidth - parent.content_margins_left() - parent.content_margins_right();
}

}  // namespace

// Where a box goes that starts a block formatting context of its own (a
// table, a block that hides its overflow, a replaced block), laid out at
// (x, y) in the `maxWidth` its parent's floats leave it: when its margin
// box is wider than that room, the first place lower down where it fits
// beside the floats, or below them all; nullopt when it stays. A block of
// auto width always stays, kept to the room however wide its contents, and
// `width` (what it needs of its parent) with it.
struct FlowSpot {
  int x, y, width;
};
static std::optional<FlowSpot> placeBesideFloats(litehtml::html_tag& box, int y, int maxWidth, int& width) {
  if (!startsBlockContext(box)) return std::nullopt;
  litehtml::element::ptr parent = box.parent();
  const std::optional<int> full = parent ? contentWidth(*parent) : std::nullopt;
  // Without floats beside it, a box too wide for its parent just sticks out.
  if (!full || maxWidth >= *full) return std::nullopt;
  // A block of auto width fits anywhere: what sticks out of it is hidden.
  if (box.get_display() != litehtml::display_table && !box.is_replaced() &&
      (box.*Fields::cssWidth()).is_predefined()) {
    const int room = maxWidth - box.content_margins_left() - box.content_margins_right();
    if (box.get_position().width > room) box.get_position().width = std::max(0, room);
    width = std::min(width, maxWidth);
    return std::nullopt;
  }
  if (box.width() <= maxWidth) return std::nullopt;
  const int top = parent->find_next_line_top(y, box.width(), *full);
  if (top <= y) return std::nullopt;
  int left = 0, right = *full;
  parent->get_line_left_right(top, *full, left, right);
  return FlowSpot{left, top, right - left};
}

bool alignCellWithFloats(litehtml::html_tag& cell) {
  const auto& left = cell.*Fields::floatsLeft();
  const auto& right = cell.*Fields::floatsRight();
  if (left.empty() && right.empty()) return false;
  auto& boxes = cell.*Fields::boxes();
  // A cell holds its floats: they count in the height of its contents and
  // move with them.
  int contents = boxes.empty() ? 0 : boxes.back()->bottom();
  for (const auto* side : {&left, &right})
    for (const litehtml::floated_box& f : *side) contents = std::max(contents, f.pos.bottom());
  const int room = cell.get_position().height - contents;
  int by = 0;
  if (room > 0 && cell.*Fields::verticalAlign() == litehtml::va_middle) by = room / 2;
  if (room > 0 && cell.*Fields::verticalAlign() == litehtml::va_bottom) by = room;
  if (by == 0) return true;
  for (auto& b : boxes) b->y_shift(by);
  for (const auto* side : {&left, &right})
    for (const litehtml::floated_box& f : *side)
      if (f.el && f.el->parent().get() == &cell) f.el->get_position().y += by;
  return true;
}

void verticalPercentages(litehtml::html_tag& tag, int parentWidth) {
  const litehtml::css_margins& cm = tag.*Fields::cssMargins();
  const litehtml::css_margins& cp = tag.*Fields::cssPadding();
  litehtml::margins& m = tag.*Fields::margins();
  litehtml::margins& p = tag.*Fields::padding();
  auto of = [&](const litehtml::css_length& l, int& out) {
    if (l.units() == litehtml::css_units_percentage && !l.is_predefined())
      out = static_cast<int>(static_cast<float>(parentWidth) * l.val() / 100.0f);
  };
  of(cm.top, m.top);
  of(cm.bottom, m.bottom);
  of(cp.top, p.top);
  of(cp.bottom, p.bottom);
}

// The engine places a child by its top margin before laying it out, and
// the child's margin may grow then, as it takes its own first child's: by
// how much the child stands too low in its parent for it, having grown by
// `growth` (it is placed after its parent's other boxes).
static int marginTakenTwice(litehtml::html_tag& parent, litehtml::element& child, int growth) {
  auto& boxes = parent.*Fields::boxes();
  if (growth <= 0 || boxes.empty()) return 0;
  // The first child gives its margin to this box too, which places itself
  // by it: the child goes back up to the top of the contents.
  if (boxes.size() == 1) return parent.collapse_top_margin() ? growth : 0;
  // After a block, the two margins collapse into the larger.
  const int before = boxes[boxes.size() - 2]->bottom_margin();
  const int now = child.margin_top(), then = now - growth;
  return std::max(0, std::max(before, then) - then + now - std::max(before, now));
}

// A box whose top margin collapses with its first child's takes that
// margin as its own: the engine leaves it out when the child keeps its own
// children's margins apart (a border, a padding).
static void takeFirstChildsMargin(litehtml::html_tag& box) {
  auto& boxes = box.*Fields::boxes();
  if (boxes.empty() || boxes.front()->get_type() != litehtml::box_block || !box.collapse_top_margin()) return;
  litehtml::elements_vector first;
  boxes.front()->get_elements(first);
  if (first.size() != 1) return;
  litehtml::margins& m = box.*Fields::margins();
  const int by = first.front()->margin_top() - m.top;
  if (by <= 0) return;
  m.top += by;
  box.get_position().y += by;
}

namespace {
struct BoxFields : litehtml::box {
  static auto top() { return &BoxFields::m_box_top; }
  static auto left() { return &BoxFields::m_box_left; }
  static auto right() { return &BoxFields::m_box_right; }
};
}  // namespace

// Moves a parent's box of a child down by `by`.
static void moveBoxDown(litehtml::box& box, int by) { box.*BoxFields::top() += by; }

namespace {

// Gives back the way down of a box moved below floats (if the engine has
// not worked its margins out anew since) and says how far it was.
int takeDrop(litehtml::html_tag& box, FlowRoom& room) {
  const int by = room.droppedBy;
  litehtml::margins& m = box.*Fields::margins();
  if (by && m.top == room.droppedMargin) m.top -= by;
  room.droppedBy = 0;
  return by;
}

}  // namespace

int layOutInFlow(litehtml::html_tag& box, int x, int y, int maxWidth,
                 const std::function<int(int x, int y, int maxWidth)>& layOut) {
  auto* room = dynamic_cast<FlowRoom*>(&box);
  if (!room) return layOut(x, y, maxWidth);
  room->givenWidth = maxWidth;
  takeDrop(box, *room);
  litehtml::margins& m = box.*Fields::margins();
  const int marginBefore = m.top;
  int width = layOut(x, y, maxWidth);
  takeFirstChildsMargin(box);
  room->marginGrowth = m.top - marginBefore;
  if (const auto spot = placeBesideFloats(box, y, maxWidth, width)) {
    room->givenWidth = spot->width;
    // The parent counts the width it needs from where it put the box.
    width = layOut(spot->x, spot->y, spot->width) + spot->x - x;
    // The way down is margin while the parent places the box, so that what
    // follows comes after it; then the parent's box for it moves.
    room->droppedBy = spot->y - y;
    room->droppedMargin = m.top += room->droppedBy;
  }
  return width;
}

void beforePlacing(litehtml::html_tag& parent, const litehtml::element::ptr& child, int maxWidth) {
  if (!child || child->get_float() == litehtml::float_none) return;
  auto& boxes = parent.*Fields::boxes();
  if (boxes.empty() || boxes.back()->get_type() != litehtml::box_line || boxes.back()->is_empty()) return;
  litehtml::box& line = *boxes.back();
  litehtml::elements_vector items;
  line.get_elements(items);
  if (items.empty()) return;
  // A blank at the line's end would go if the line ended there.
  int used = line.width();
  for (auto it = items.rbegin(); it != items.rend() && (*it)->is_white_space(); ++it) used -= (*it)->width();
  child->render(0, 0, maxWidth);
  if (child->width() <= line.*BoxFields::right() - line.*BoxFields::left() - used) return;
  // No room beside what the line holds: the float goes below the line, and
  // the line goes on after it.
  litehtml::line_context ctx{};
  parent.new_box(items.back(), maxWidth, ctx);
}

void afterPlacing(litehtml::html_tag& parent, litehtml::element& child) {
  auto* room = dynamic_cast<FlowRoom*>(&child);
  auto* tag = dynamic_cast<litehtml::html_tag*>(&child);
  auto& boxes = parent.*Fields::boxes();
  if (!room || !tag || boxes.empty()) return;
  if (const int by = takeDrop(*tag, *room)) moveBoxDown(*boxes.back(), by);
  if (const int up = marginTakenTwice(parent, child, room->marginGrowth)) {
    child.get_position().y -= up;
    moveBoxDown(*boxes.back(), -up);
  }
}

}  // namespace qv::browser
