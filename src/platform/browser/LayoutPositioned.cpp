#include "platform/browser/LayoutPositioned.h"

#include <algorithm>

#include "platform/browser/PresentationalHints.h"

namespace qv::browser {

namespace {

bool outOfFlow(const litehtml::element& el) {
  const litehtml::element_position at = el.get_element_position();
  return at == litehtml::element_position_absolute || at == litehtml::element_position_fixed;
}

// The box whose padding box is the containing block of `el`, or nullptr
// for the initial containing block (and the viewport of a fixed box).
litehtml::element::ptr containingBox(const litehtml::element& el) {
  if (el.get_element_position() == litehtml::element_position_fixed) return nullptr;
  for (litehtml::element::ptr p = el.parent(); p; p = p->parent())
    if (p->get_element_position() != litehtml::element_position_static) return p;
  return nullptr;
}

// Where the content box of `from` lies in that of its ancestor `to` (in
// the page when `to` is nullptr).
litehtml::position originIn(litehtml::element::ptr from, const litehtml::element::ptr& to) {
  litehtml::position at;
  for (; from && from != to; from = from->parent()) {
    const litehtml::position& p = from->get_position();
    at.x += p.x;
    at.y += p.y;
  }
  return at;
}

// A length of the box's style, nullopt-like `automatic` for "auto".
struct Length {
  bool automatic = true;
  int px = 0;
};

Length resolve(const litehtml::element& el, litehtml::css_length l, int of) {
  if (l.is_predefined()) return {};
  auto doc = el.get_document();
  return {false, doc ? doc->cvt_units(l, el.get_font_size(), of) : 0};
}

Length styled(const litehtml::element& el, const char* name, int of) {
  litehtml::css_length l;
  l.fromString(el.get_style_property(name, false, "0"), "auto");
  return resolve(el, l, of);
}

// One axis of CSS 2.1's rule for absolutely positioned boxes: the start of
// the margin box's content edge from the containing block's start, given
// the box's used size. `stretchy` is a size that was "auto" and already
// took up the room left between both offsets, which leaves auto margins 0.
int place(Length start, Length end, Length marginStart, Length marginEnd, int staticStart, int size, int room,
          bool stretchy) {
  const int ms = marginStart.automatic ? 0 : marginStart.px, me = marginEnd.automatic ? 0 : marginEnd.px;
  if (start.automatic && end.automatic) return staticStart + ms;
  if (start.automatic) return room - end.px - me - size;
  if (end.automatic || stretchy) return start.px + ms;
  const int free = room - start.px - end.px - size;
  if (marginStart.automatic && marginEnd.automatic) return start.px + (free > 0 ? free / 2 : 0);
  if (marginStart.automatic) return start.px + free - me;
  return start.px + ms;
}

}  // namespace

std::vector<StaticPlace> staticPlaces(const litehtml::elements_vector& positioned, litehtml::render_type rt) {
  std::vector<StaticPlace> out;
  for (const litehtml::element::ptr& el : positioned) {
    if (!el || !outOfFlow(*el)) continue;
    const bool fixed = el->get_element_position() == litehtml::element_position_fixed;
    if ((fixed && rt == litehtml::render_no_fixed) || (!fixed && rt == litehtml::render_fixed_only)) continue;
    // The flow leaves the box with its margins, borders and paddings
    // counted twice from where its margin box starts.
    const litehtml::position& p = el->get_position();
    out.push_back({el, p.x - 2 * el->content_margins_left(), p.y - 2 * el->content_margins_top()});
  }
  return out;
}

namespace {

bool zAuto(const litehtml::element& e) {
  const char* z = e.get_style_property("z-index", false, "auto");
  return !z || lowerAscii(z) == "auto";
}

}  // namespace

bool passesOn(const litehtml::element& holder, int zindex) {
  return zindex != 0 && holder.have_parent() && holder.get_element_position() != litehtml::element_position_static &&
         zAuto(holder);
}

bool passesOn(const litehtml::element& holder, const litehtml::element& el) {
  return !zAuto(el) && passesOn(holder, el.get_zindex());
}

void inheritOffsets(const litehtml::element& el, const litehtml::style& declared, litehtml::css_offsets& offsets) {
  const litehtml::element::ptr parent = el.parent();
  auto doc = el.get_document();
  if (!parent || !doc) return;
  auto inherit = [&](const char* name, litehtml::css_length& side) {
    const char* value = declared.get_property(name);
    if (!value || lowerAscii(value) != "inherit") return;
    // The parent's value as computed: lengths with the parent's font,
    // percentages and "auto" as they are.
    litehtml::css_length given;
    given.fromString(parent->get_style_property(name, false, "auto"), "auto");
    if (!given.is_predefined() && given.units() != litehtml::css_units_percentage)
      given.set_value(static_cast<float>(doc->cvt_units(given, parent->get_font_size())), litehtml::css_units_px);
    side = given;
  };
  inherit("left", offsets.left);
  inherit("right", offsets.right);
  inherit("top", offsets.top);
  inherit("bottom", offsets.bottom);
}

void placePositioned(const std::vector<StaticPlace>& places) {
  for (const StaticPlace& s : places) {
    litehtml::element& el = *s.box;
    auto doc = el.get_document();
    if (!doc) continue;
    const litehtml::element::ptr holder = containingBox(el);
    // The containing block and the box's parent, in the holder's content
    // coordinates (the page's for the initial containing block).
    litehtml::position block;
    if (holder) {
      const litehtml::margins pad = holder->get_paddings();
      const litehtml::position& h = holder->get_position();
      block = litehtml::position(-pad.left, -pad.top, h.width + pad.width(), h.height + pad.height());
    } else {
      litehtml::position client;
      doc->container()->get_client_rect(client);
      block = litehtml::position(0, 0, client.width, client.height);
    }
    const litehtml::position parent = originIn(el.parent(), holder);
    // The engine takes percentages of the width of the box's parent instead
    // of its containing block's padding box: such a box is laid out again at
    // the width in pixels.
    const bool replaced = el.is_replaced();
    litehtml::css_length cssWidth = el.get_css_width();
    if (cssWidth.units() == litehtml::css_units_percentage) {
      litehtml::css_length px;
      px.set_value(static_cast<float>(resolve(el, cssWidth, block.width).px), litehtml::css_units_px);
      el.set_css_width(px);
      el.render(0, 0, block.width);
      el.set_css_width(cssWidth);
    }
    if (!replaced && !el.get_css_height().is_predefined())
      el.get_position().height = std::max(0, resolve(el, el.get_css_height(), block.height).px);
    const litehtml::css_offsets o = el.get_css_offsets();
    const litehtml::margins pad = el.get_paddings(), border = el.get_borders();
    litehtml::position& box = el.get_position();
    const int width = box.width + pad.width() + border.width(), height = box.height + pad.height() + border.height();
    // Margins in percentages are of the containing block's width, both ways.
    const int x = place(resolve(el, o.left, block.width), resolve(el, o.right, block.width),
                        styled(el, "margin-left", block.width), styled(el, "margin-right", block.width),
                        parent.x + s.x - block.x, width, block.width,
                        !replaced && el.get_css_width().is_predefined());
    const int y = place(resolve(el, o.top, block.height), resolve(el, o.bottom, block.height),
                        styled(el, "margin-top", block.width), styled(el, "margin-bottom", block.width),
                        parent.y + s.y - block.y, height, block.height,
                        !replaced && el.get_css_height().is_predefined());
    // A fixed box is drawn from the viewport's corner; the others from
    // their parent's content box.
    const bool fixed = el.get_element_position() == litehtml::element_position_fixed;
    box.x = block.x + x + border.left + pad.left - (fixed ? 0 : parent.x);
    box.y = block.y + y + border.top + pad.top - (fixed ? 0 : parent.y);
  }
}

}  // namespace qv::browser
