#include "platform/browser/LayoutFlow.h"

#include <string>
#include <utility>

#include "platform/browser/InlineSplit.h"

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

void settleFlowStyles(litehtml::html_tag& tag) {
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

}  // namespace qv::browser
