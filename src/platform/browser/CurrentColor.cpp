/*
 * Gives each drawn border side whose colour is left unset, or written as currentColor, the
 * element's computed text colour, writing straight into the engine's own border data for that
 * element.
 */
#include "platform/browser/CurrentColor.h"

#include <string>
#include <utility>

#include "platform/browser/PresentationalHints.h"

namespace qv::browser {

namespace {

struct Borders : litehtml::html_tag {
  // A pointer to member formed through this derived type can name the protected m_css_borders, and
  // applied to any html_tag it reaches that tag's borders.
  static litehtml::css_borders& of(litehtml::html_tag& box) { return box.*(&Borders::m_css_borders); }
};

}  // namespace

void takeCurrentColor(litehtml::html_tag& box) {
  litehtml::css_borders& borders = Borders::of(box);
  const std::pair<const char*, litehtml::css_border*> sides[] = {{"border-left-color", &borders.left},
                                                                 {"border-top-color", &borders.top},
                                                                 {"border-right-color", &borders.right},
                                                                 {"border-bottom-color", &borders.bottom}};
  bool any = false;
  litehtml::web_color color;
  for (const auto& [name, side] : sides) {
    // Sides with style none or hidden draw nothing, so their colour is left as it is.
    if (side->style == litehtml::border_style_none || side->style == litehtml::border_style_hidden) continue;
    const char* value = box.get_style_property(name, false, nullptr);
    if (value && lowerAscii(value) != "currentcolor") continue;
    // The colour is read at most once, with inheritance, and only when some side actually needs
    // it.
    if (!any) color = box.get_color("color", true);
    any = true;
    side->color = color;
  }
}

}  // namespace qv::browser
