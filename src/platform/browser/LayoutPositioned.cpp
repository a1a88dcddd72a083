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

// A length of the box's style in pixels; `automatic` for "auto".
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

// One axis of CSS 2.1's rule for absolutely positioned boxes.
struct Axis {
  Length start, end, marginStart, marginEnd;
  // Where the flow would put the box's margin edge at its start, and the
  // end of the content box it would be put in.
  int staticStart = 0, staticEnd = 0;
  int size = 0;  // the box's used size, borders and paddings included
  int room = 0;  // the containing block's size
  // A size that was "auto" and already took up the room left between both
  // offsets, which leaves auto margins 0.
  bool stretchy = false;
  // Right to left: the containing block's direction (an over-constrained
  // box drops its start offset instead of its end) and the static
  // position's (a box with both offsets auto is put at its end).
  bool fromEnd = false, staticFromEnd = false;
};

// Where the box's border box starts, from the containing block's start.
int place(const Axis& a) {
  const int ms = a.marginStart.automatic ? 0 : a.marginStart.px, me = a.marginEnd.automatic ? 0 : a.marginEnd.px;
  if (a.start.automatic && a.end.automatic) return a.staticFromEnd ? a.staticEnd - me - a.size : a.staticStart + ms;
  if (a.start.automatic) return a.room - a.end.px - me - a.size;
  if (a.end.automatic || a.stretchy) return a.start.px + ms;
  const int free = a.room - a.start.px - a.end.px - a.size;
  if (a.marginStart.automatic && a.marginEnd.automatic)
    return a.start.px + (free >= 0 ? free / 2 : a.fromEnd ? free : 0);
  if (a.marginStart.automatic) return a.start.px + free - me;
  if (a.marginEnd.automatic || !a.fromEnd) return a.start.px + ms;
  return a.room - a.end.px - me - a.size;
}

bool zAuto(const litehtml::element& e) {
  const char* z = e.get_style_property("z-index", false, "auto");
  return !z || lowerAscii(z) == "auto";
}

bool rightToLeft(const litehtml::element* el) {
  const char* d = el ? el->get_style_property("direction", true, "ltr") : "ltr";
  return d && lowerAscii(d) == "rtl";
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

void placePositioned(const std::vector<StaticPlace>& places, litehtml::render_type rt) {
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
    // of its containing block's padding box, and stretches a box with a
    // width between both its offsets all the same: such a box is laid out
    // again at its width in pixels.
    const bool replaced = el.is_replaced();
    litehtml::css_length cssWidth = el.get_css_width();
    if (replaced) {
      // The engine stretches a replaced box between its offsets as it
      // would any box; its own size comes back (ReplacedBox::render).
      el.render(0, 0, block.width);
    } else if (!cssWidth.is_predefined()) {
      litehtml::css_length px;
      px.set_value(static_cast<float>(resolve(el, cssWidth, block.width).px), litehtml::css_units_px);
      el.set_css_width(px);
      el.render(0, 0, block.width);
      el.set_css_width(cssWidth);
      // Laying it out again put the boxes positioned inside it back in its flow.
      el.render_positioned(rt);
    }
    if (!replaced && !el.get_css_height().is_predefined())
      el.get_position().height = std::max(0, resolve(el, el.get_css_height(), block.height).px);
    const litehtml::css_offsets o = el.get_css_offsets();
    const litehtml::margins pad = el.get_paddings(), border = el.get_borders();
    litehtml::position& box = el.get_position();
    const int width = box.width + pad.width() + border.width(), height = box.height + pad.height() + border.height();
    const litehtml::element::ptr up = el.parent();
    Axis across{resolve(el, o.left, block.width), resolve(el, o.right, block.width),
                styled(el, "margin-left", block.width), styled(el, "margin-right", block.width)};
    across.staticStart = parent.x + s.x - block.x;
    across.staticEnd = parent.x + (up ? up->get_position().width : 0) - block.x;
    across.size = width;
    across.room = block.width;
    across.stretchy = !replaced && el.get_css_width().is_predefined();
    across.fromEnd = rightToLeft(holder ? holder.get() : doc->root().get());
    across.staticFromEnd = rightToLeft(up.get());
    // Margins in percentages are of the containing block's width, both ways.
    Axis down{resolve(el, o.top, block.height), resolve(el, o.bottom, block.height),
              styled(el, "margin-top", block.width), styled(el, "margin-bottom", block.width)};
    down.staticStart = parent.y + s.y - block.y;
    down.size = height;
    down.room = block.height;
    down.stretchy = !replaced && el.get_css_height().is_predefined();
    const int x = place(across), y = place(down);
    // A fixed box is drawn from the viewport's corner; the others from
    // their parent's content box.
    const bool fixed = el.get_element_position() == litehtml::element_position_fixed;
    box.x = block.x + x + border.left + pad.left - (fixed ? 0 : parent.x);
    box.y = block.y + y + border.top + pad.top - (fixed ? 0 : parent.y);
  }
}

}  // namespace qv::browser
