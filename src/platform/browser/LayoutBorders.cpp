#include "platform/browser/LayoutBorders.h"

#include <string>

#include "platform/browser/PresentationalHints.h"

namespace qv::browser {

namespace {

// The width of a side in pixels, or -1 where the engine's own reading holds.
int keywordWidth(const char* value) {
  if (!value) return 3;  // the initial "medium"
  const std::string v = lowerAscii(value);
  if (v == "thin") return 1;
  if (v == "medium") return 3;
  if (v == "thick") return 5;
  return -1;
}

void mendSide(const litehtml::element& el, const char* name, litehtml::css_border& declared, int& used) {
  // A side without a style has no width, whatever width a shorthand that
  // named none of them left from another rule.
  const bool none = declared.style == litehtml::border_style_none || declared.style == litehtml::border_style_hidden;
  const int px = none ? 0 : keywordWidth(el.get_style_property(name, false, nullptr));
  if (px < 0) return;
  declared.width.set_value(static_cast<float>(px), litehtml::css_units_px);
  used = px;
}

}  // namespace

void mendBorderWidths(const litehtml::element& el, litehtml::css_borders& declared, litehtml::margins& used) {
  mendSide(el, "border-left-width", declared.left, used.left);
  mendSide(el, "border-right-width", declared.right, used.right);
  mendSide(el, "border-top-width", declared.top, used.top);
  mendSide(el, "border-bottom-width", declared.bottom, used.bottom);
}

}  // namespace qv::browser
