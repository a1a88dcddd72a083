/*
 * Builds the layout engine's element objects for the page's Elements and adjusts how the engine
 * styles, lays out and draws them. makeBox picks a class by tag: most tags get Node<T> around the
 * matching engine class, and images, form fields and frames get ReplacedBox subclasses. Node keeps
 * a link to its source Element and wraps the engine's overrides for styling, rendering,
 * positioning, selection and drawing, calling helpers from the other layout files before or after
 * the engine's own step. ReplacedBox sizes itself from CSS or its intrinsic() size and paints its
 * contents with GDI, clipped to the part that is visible. controlKind, buttonCaption and optionsOf
 * classify form elements for both the layout and the painting.
 */
#include "platform/browser/LayoutBoxes.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_script.h>
#include <litehtml/el_style.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/browser/CurrentColor.h"
#include "platform/browser/GeneratedContent.h"
#include "platform/browser/LayoutTableParts.h"
#include "platform/browser/LayoutTables.h"
#include "platform/browser/LayoutFlow.h"
#include "platform/browser/BidiText.h"
#include "platform/browser/LayoutBorders.h"
#include "platform/browser/LayoutPositioned.h"
#include "platform/browser/PageLayout.h"
#include "platform/browser/PageScrollBar.h"
#include "platform/browser/PresentationalHints.h"
#include "platform/browser/PseudoElements.h"
#include "platform/browser/SelectorMatch.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/SysColors.h"

namespace qv::browser {

namespace {

using litehtml::uint_ptr;

// Turns the engine's origin-and-size form into the edges that GDI uses.
RECT toRect(const litehtml::position& p) { return RECT{p.x, p.y, p.x + p.width, p.y + p.height}; }

// A picture's or field's CSS width in pixels of a line `width` wide. A page
// may ask for "100000%" or "1e9px"; the engine's own conversion to int then
// overflows, so the width is kept to far more than any screen holds.
int boxWidth(const litehtml::css_length& length, int width) {
  // Percentages are taken of `width`. For example, "50%" of an 800-pixel line is 400.
  const double v = length.units() == litehtml::css_units_percentage ? static_cast<double>(width) * length.val() / 100.0
                                                                     : static_cast<double>(length.val());
  // 1 << 24 is 16777216, so "1e9px" is clamped to that value.
  constexpr double kMost = 1 << 24;
  // Only NaN compares unequal to itself, and it gives width 0.
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -kMost, kMost));
}

// A new brush is created and deleted for every fill.
void fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Only the color's red, green and blue are used.
COLORREF colorOf(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

// What a field of each kind needs beyond the default style sheet, given
// as hints so that a page's style sheet still changes it.
std::string kindStyle(const std::string& kind) {
  // The text is appended to the presentational hints in apply_stylesheet, so it sits under every
  // page style sheet.
  if (kind == "checkbox" || kind == "radio")
    return "border-width: 0; background-color: transparent; margin: 3px 3px 3px 4px; ";
  if (kind == "submit" || kind == "reset" || kind == "button")
    return "border-style: outset; background-color: buttonface; color: buttontext; ";
  if (kind == "image") return "border-width: 0; background-color: transparent; ";
  if (kind == "hidden") return "display: none; ";
  return "";
}

// The rectangle that `clip: rect(top, right, bottom, left)` leaves visible
// of an absolutely positioned box, whose parent's content corner is at
// (x, y): offsets from the top left corner of its border box, "auto" its
// edge. nullopt when the box shows whole.
std::optional<litehtml::position> clipOf(const litehtml::element& el, int x, int y) {
  // Only absolutely positioned and fixed boxes are clipped.
  const litehtml::element_position at = el.get_element_position();
  if (at != litehtml::element_position_absolute && at != litehtml::element_position_fixed) return std::nullopt;
  const char* value = el.get_style_property("clip", false, nullptr);
  if (!value) return std::nullopt;
  std::string v = lowerAscii(value);
  // Takes the text between "rect(" and the last `)`, turns commas into spaces, and requires
  // exactly four words. Anything else shows the box whole.
  const size_t open = v.find("rect("), close = v.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  v = v.substr(open + 5, close - open - 5);
  std::replace(v.begin(), v.end(), ',', ' ');
  std::istringstream words(v);
  std::vector<std::string> sides;
  for (std::string w; words >> w;) sides.push_back(w);
  if (sides.size() != 4) return std::nullopt;
  // m_pos is the content box, so adding the paddings and borders gives the border box that the
  // offsets count from.
  litehtml::position box = const_cast<litehtml::element&>(el).get_position();
  box.x += x;
  box.y += y;
  box += el.get_paddings();
  box += el.get_borders();
  auto doc = el.get_document();
  // "auto" puts top and left at 0, and right and bottom at the full width and height.
  const int autos[4] = {0, box.width, box.height, 0};
  int edge[4];
  for (int i = 0; i < 4; ++i) {
    if (sides[i] == "auto") {
      edge[i] = autos[i];
      continue;
    }
    litehtml::css_length len;
    len.fromString(sides[i]);
    edge[i] = doc ? doc->cvt_units(len, el.get_font_size()) : 0;
  }
  // For example, a 100×50 border box with rect(10px, auto, 40px, 5px) shows x + 5, y + 10, 95 wide
  // and 30 high. Edges that cross leave an empty rectangle.
  return litehtml::position(box.x + edge[3], box.y + edge[0], std::max(0, edge[1] - edge[3]),
                            std::max(0, edge[2] - edge[0]));
}

// A null tag is not a column.
bool isColumn(const char* tag) {
  const std::string t = lowerAscii(tag ? tag : "");
  return t == "col" || t == "colgroup";
}

template <class Base>
class Node : public Base, public NodeLink, public FlowRoom {
 public:
  // The source Element is kept for hints, controls and resources. The engine sees only Base.
  Node(const std::shared_ptr<litehtml::document>& doc, Element* e) : Base(doc) { source = e; }

  // The engine's table takes rows, groups and captions but drops its
  // columns, whose backgrounds and borders the page may style.
  bool appendChild(const litehtml::element::ptr& el) override {
    // Only when the engine refuses the child is a column appended through html_tag, bypassing
    // el_table's own filter.
    if (Base::appendChild(el)) return true;
    if constexpr (std::is_base_of_v<litehtml::el_table, Base>)
      if (el && isColumn(el->get_tagName())) return this->litehtml::html_tag::appendChild(el);
    return false;
  }

  // The engine loses the rows of header and footer groups: they are laid
  // out as row groups, a table's footers after its other parts.
  void parse_styles(bool isReparse = false) override {
    // The engine reads the style first. Each mend that follows then overwrites what the engine
    // derived from it.
    Base::parse_styles(isReparse);
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>) {
      mendBorderWidths(*this, this->m_css_borders, this->m_borders);
      if (startsRight(*this)) this->m_text_align = litehtml::text_align_right;
      inheritOffsets(*this, this->m_style, this->m_css_offsets);
      settleFlowStyles(*this);
      placeInsideMarker(*this);
      takeCurrentColor(*this);
    }
    // Runs for every base, but the pseudo rules were gathered in apply_stylesheet.
    applyPseudoRules(*this, pseudo_);
    // Before the engine mends tables, so that generated boxes shown as
    // table parts have their contents in their cells.
    if (!this->have_parent()) fillGeneratedContent(this->shared_from_this());
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>) {
      // The original display is saved in `d` before the group is converted, so the cell and table
      // checks below still see it.
      const litehtml::style_display d = this->m_display;
      if (d == litehtml::display_table_header_group || d == litehtml::display_table_footer_group)
        this->m_display = litehtml::display_table_row_group;
      // A cell has no margins (the engine gives it its element's).
      if (d == litehtml::display_table_cell) {
        this->m_css_margins = litehtml::css_margins();
        this->m_margins = litehtml::margins();
      }
      if (d != litehtml::display_table && d != litehtml::display_inline_table) return;
      if (!parts_) parts_ = std::make_unique<TableParts>();
      // A stable partition moves footer groups to the end and keeps the order of everything else.
      std::stable_partition(this->m_children.begin(), this->m_children.end(), [](const litehtml::element::ptr& k) {
        const char* display = k ? k->get_style_property("display", false, "") : "";
        return std::string(display ? display : "") != "table-footer-group";
      });
      // parts_ is created on the first parse and reused on reparses.
      parts_->collapse(*this);
    }
  }

  // The engine stretches the root element's box over the viewport at its
  // corner whatever its width, height and offsets; they are given back to
  // it once its contents are laid out at its width. Tables and cells are
  // mended where the engine's layout of them falls short (LayoutTables).
  int render(int x, int y, int maxWidth, bool secondPass = false) override {
    if constexpr (!std::is_base_of_v<litehtml::html_tag, Base>) {
      return Base::render(x, y, maxWidth, secondPass);
    } else {
      // Done once per box, on its first render.
      if (!captionsAdopted_) {
        captionsAdopted_ = true;
        adoptCaptions(this->m_children);
      }
      // Lets the flow helpers run the engine's own layout at any origin and width, possibly more
      // than once.
      const auto engine = [&](int atX, int atY, int room) { return Base::render(atX, atY, room, secondPass); };
      if (!pseudo_.line.empty()) joinFirstLine(*this);
      int width = layOutInFlow(*this, x, y, maxWidth, engine);
      // The first line's rules are applied by laying out once, splitting the first line off, and
      // laying out again only if a split was made.
      if (!pseudo_.line.empty() && splitFirstLine(*this)) width = layOutInFlow(*this, x, y, maxWidth, engine);
      if (!this->have_parent()) placeRoot();
      // The table mend can widen the box, and the extra width is added to what the engine
      // reported.
      if (this->m_grid) width += mendTable(*this, *this->m_grid, maxWidth);
      mendMadeTables(*this);
      // A cell reports at least the width that cellWidth gives it.
      if (this->get_display() == litehtml::display_table_cell) width = std::max(width, cellWidth(*this));
      return width;
    }
  }

  void calc_outlines(int parentWidth) override {
    Base::calc_outlines(parentWidth);
    // Runs after the engine's outlines, so its vertical percentages replace the engine's.
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>) verticalPercentages(*this, parentWidth);
  }

  void apply_vertical_align() override {
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>)
      if (this->get_display() == litehtml::display_table_cell && alignCellWithFloats(*this)) return;
    Base::apply_vertical_align();
  }

  int place_element(const litehtml::element::ptr& el, int maxWidth) override {
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>) beforePlacing(*this, el, maxWidth);
    // beforePlacing and afterPlacing bracket the engine's placement of each child.
    const int width = Base::place_element(el, maxWidth);
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>) afterPlacing(*this, *el);
    return width;
  }

  // The engine sits an inline table on the line by its bottom; its
  // baseline is that of its first row. Counted, as the engine counts it,
  // up from the bottom of the margin box.
  int get_base_line() override {
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>)
      if (this->m_grid && this->get_display() == litehtml::display_inline_table)
        if (const std::optional<int> line = tableBaseline(*this->m_grid))
          return this->m_pos.height + this->m_padding.bottom + this->m_borders.bottom + this->m_margins.bottom - *line;
    return Base::get_base_line();
  }

  // ... and stretches it again when it takes the page's size.
  void calc_document_size(litehtml::size& size, int x = 0, int y = 0) override {
    // The engine may overwrite m_pos while it computes the document size. The root's placed box is
    // restored afterwards when placeRoot gave it a size or place.
    const litehtml::position placed = this->m_pos;
    Base::calc_document_size(size, x, y);
    if (!rootPlaced_ || this->have_parent()) return;
    this->m_pos = placed;
    // The page then grows to hold the root's border box at its own place.
    size.width = std::max(size.width, x + placed.right() + this->m_padding.right + this->m_borders.right);
    size.height = std::max(size.height, y + placed.bottom() + this->m_padding.bottom + this->m_borders.bottom);
  }

  // The boxes this one lists as positioned are placed by CSS 2.1's rules
  // once the engine has sized them (LayoutPositioned.h).
  void render_positioned(litehtml::render_type rt = litehtml::render_all) override {
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>) {
      // The static places are recorded before the engine moves the boxes, since placePositioned
      // needs where they stood.
      const std::vector<StaticPlace> places = staticPlaces(this->m_positioned, rt);
      Base::render_positioned(rt);
      placePositioned(places, rt);
    } else {
      Base::render_positioned(rt);
    }
  }

  // A positioned box with z-index "auto" stacks nothing of its own.
  void add_positioned(const litehtml::element::ptr& el) override {
    // Repeats upward until an ancestor for which passesOn does not hold keeps the box.
    if (litehtml::element::ptr up = this->parent(); up && el && passesOn(*this, *el)) {
      up->add_positioned(el);
      return;
    }
    Base::add_positioned(el);
  }

  // The engine clips the contents of a block that hides its overflow but
  // not those of a table: they are clipped to its padding box here.
  void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip, litehtml::draw_flag flag,
                     int zindex) override {
    const litehtml::style_display d = this->get_display();
    auto doc = this->get_document();
    // A table with hidden overflow is clipped to its padding box, or to the box the grid gives,
    // unless overflowsToViewport holds for it.
    const bool clipped = doc && (d == litehtml::display_table || d == litehtml::display_inline_table) &&
                         this->get_overflow() == litehtml::overflow_hidden && !overflowsToViewport(*this);
    if (clipped) {
      litehtml::position box = this->m_pos;
      box.x += x;
      box.y += y;
      box += this->m_padding;
      if constexpr (std::is_base_of_v<litehtml::html_tag, Base>)
        if (this->m_grid) box = tableBoxOf(*this->m_grid, box);
      doc->container()->set_clip(box, litehtml::border_radiuses(), true, true);
    }
    PageLayout* layout = flag == litehtml::draw_inlines ? layoutOf(*this) : nullptr;
    // Inline content of non-inline boxes is reordered only when needsOrdering says so. The engine
    // draws first and the reversed pieces are drawn after it.
    if (layout && d != litehtml::display_inline && ordered()) {
      // The lines' pieces in their visual order while the engine draws
      // them (BidiText.h).
      OrderedLines lines(*this, clip, y + this->m_pos.y);
      Base::draw_children(hdc, x, y, clip, flag, zindex);
      lines.drawReversed(*layout, reinterpret_cast<HDC>(hdc), x + this->m_pos.x, y + this->m_pos.y);
    } else {
      Base::draw_children(hdc, x, y, clip, flag, zindex);
    }
    // Part borders are drawn in the block pass, after the children.
    if (parts_ && flag == litehtml::draw_block) parts_->drawBorders(*this, hdc, x, y, clip);
    // The clip is removed before the extra walk below, so boxes drawn there are not clipped by
    // this table.
    if (clipped) doc->container()->del_clip();
    // The engine's walk for a stacking level stops at positioned boxes;
    // those that make no stacking context hold boxes of this level too.
    if (flag == litehtml::draw_positioned && zindex != 0)
      for (size_t i = 0; i < this->get_children_count(); ++i)
        if (litehtml::element::ptr k = this->get_child(static_cast<int>(i)); k && passesOn(*k, zindex))
          k->draw_children(hdc, x + this->m_pos.x, y + this->m_pos.y, clip, flag, zindex);
  }

  // The engine knows no `clip`: the box and what it stacks are drawn
  // inside the rectangle.
  void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
    // The `clip` rectangle stays set until `c` is destroyed, so it covers the part backgrounds
    // drawn below.
    Clipped c(*this, x, y);
    {
      litehtml::table_grid* grid = nullptr;
      if constexpr (std::is_base_of_v<litehtml::html_tag, Base>) grid = this->m_grid.get();
      // The inner block ends the caption adjustment before the part backgrounds are drawn.
      CaptionsAboveForDrawing drawn(*this, grid);
      Base::draw(hdc, x, y, clip);
    }
    // The engine draws a table's cells but not its other parts.
    if (parts_) parts_->drawBackgrounds(*this, hdc, x, y, clip);
  }
  void draw_stacking_context(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                             bool withPositioned) override {
    // The same clip applies to the whole stacking context drawn from this box.
    Clipped c(*this, x, y);
    Base::draw_stacking_context(hdc, x, y, clip, withPositioned);
  }

  using Base::select;
  int select(const litehtml::css_element_selector& selector, bool applyPseudo = true) override {
    // selectElement tries its own matching and hands the remaining selector to the engine's
    // select.
    return selectElement(*this, selector, [this, applyPseudo](const litehtml::css_element_selector& rest) {
      return Base::select(rest, applyPseudo);
    });
  }

  void apply_stylesheet(const litehtml::css& sheet) override {
    // Applying the default sheet starts a new styling pass, so the pseudo rules from the previous
    // pass are cleared.
    if (&sheet == &PageLayout::defaultSheet()) pseudo_ = {};
    Base::apply_stylesheet(sheet);
    collectPseudoRules(*this, sheet, pseudo_);
    // Hints go on top of the default sheet and under everything after it.
    if (&sheet != &PageLayout::defaultSheet() || !source) return;
    PageLayout* layout = layoutOf(*this);
    if (!layout) return;
    // The attribute-derived style, plus the control's kind style. Only boxes based on html_tag
    // have an m_style to receive it.
    std::string hints = presentationalStyle(*source, layout->baseUrl(), layout->options().hints);
    hints += kindStyle(controlKind(*source));
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>)
      if (!hints.empty()) this->m_style.add(hints.c_str(), layout->baseUrl().c_str(), this);
  }

 private:
  bool ordered() {
    // Computed on first use and cached: -1 means not yet known, 1 means yes and 0 means no.
    if (ordering_ < 0) ordering_ = needsOrdering(*this) ? 1 : 0;
    return ordering_ == 1;
  }

  void placeRoot() {
    auto doc = this->get_document();
    if (!doc) return;
    litehtml::position client;
    doc->container()->get_client_rect(client);
    const int fontSize = this->get_font_size();
    auto length = [&](litehtml::css_length l, int of) { return doc->cvt_units(l, fontSize, of); };
    // The engine keeps its own width and height for the root; the page's
    // are read from the style.
    auto styled = [&](const char* name) {
      litehtml::css_length l;
      // A missing value reads as "auto", which stays predefined and leaves the engine's size in
      // place.
      l.fromString(this->get_style_property(name, false, "auto"), "auto");
      return l;
    };
    const litehtml::css_length width = styled("width"), height = styled("height");
    if (!width.is_predefined()) this->m_pos.width = length(width, client.width);
    if (!height.is_predefined()) this->m_pos.height = length(height, client.height);
    const litehtml::element_position at = this->get_element_position();
    // rootPlaced_ tells calc_document_size whether to restore this box.
    rootPlaced_ = !width.is_predefined() || !height.is_predefined() || at != litehtml::element_position_static;
    if (at == litehtml::element_position_static) return;
    const litehtml::css_offsets& o = this->m_css_offsets;
    const litehtml::margins& m = this->m_margins;
    const int outerWidth = this->m_pos.width + this->m_padding.width() + this->m_borders.width();
    const int outerHeight = this->m_pos.height + this->m_padding.height() + this->m_borders.height();
    // Where the border box's corner goes, counted from where it is.
    int dx = 0, dy = 0;
    if (at == litehtml::element_position_relative) {
      // For a relative root, left wins over right and top over bottom. For example, left 10px
      // gives dx = 10, and right 10px alone gives dx = -10.
      dx = !o.left.is_predefined() ? length(o.left, client.width) : !o.right.is_predefined() ? -length(o.right, client.width) : 0;
      dy = !o.top.is_predefined() ? length(o.top, client.height) : !o.bottom.is_predefined() ? -length(o.bottom, client.height) : 0;
    } else {
      const int left = this->m_pos.x - this->m_padding.left - this->m_borders.left;
      const int top = this->m_pos.y - this->m_padding.top - this->m_borders.top;
      // For absolute and fixed roots, offsets count in the client rectangle from the margin edge.
      // For example, left 20, margin 5 and a current border-box left of 8 give dx = 17.
      if (!o.left.is_predefined())
        dx = length(o.left, client.width) + m.left - left;
      else if (!o.right.is_predefined())
        dx = client.width - length(o.right, client.width) - m.right - outerWidth - left;
      if (!o.top.is_predefined())
        dy = length(o.top, client.height) + m.top - top;
      else if (!o.bottom.is_predefined())
        dy = client.height - length(o.bottom, client.height) - m.bottom - outerHeight - top;
    }
    this->m_pos.x += dx;
    this->m_pos.y += dy;
  }

  // Set in placeRoot and read in calc_document_size.
  bool rootPlaced_ = false;  // the root's own size or place given back
  std::unique_ptr<TableParts> parts_;  // a table's columns, rows and groups
  PseudoRules pseudo_;       // the rules for its first letter and line
  // A flag, so adoptCaptions runs once per box.
  bool captionsAdopted_ = false;  // captions beside loose cells taken in
  int ordering_ = -1;  // whether its lines need ordering, once known

  // Scoped clip: set only when clipOf gives a rectangle and there is a document, and removed in
  // the destructor only if it was set. It is not copyable, so the clip is removed exactly once.
  struct Clipped {
    Clipped(litehtml::element& el, int x, int y) : doc(el.get_document()) {
      const auto rect = clipOf(el, x, y);
      if (!rect || !doc) return;
      doc->container()->set_clip(*rect, litehtml::border_radiuses(), true, true);
      on = true;
    }
    ~Clipped() {
      if (on) doc->container()->del_clip();
    }
    Clipped(const Clipped&) = delete;
    Clipped& operator=(const Clipped&) = delete;
    std::shared_ptr<litehtml::document> doc;
    bool on = false;
  };
};

// A box whose contents are ours: its size comes from the page (CSS width
// and height, percentages of the line) or from what it shows.
class ReplacedBox : public Node<litehtml::html_tag> {
 public:
  using Node::Node;
  bool is_replaced() const override { return true; }
  // The line is as tall as the box's content height.
  int line_height() const override { return height(); }

  // Sizes itself instead of laying out children. CSS width and height win, and whatever is left
  // auto comes from intrinsic(). The return value is the width plus content_margins on both sides.
  int render(int x, int y, int max_width, bool) override {
    calc_outlines(max_width);
    m_pos.move_to(x, y);
    const litehtml::size natural = intrinsic();
    const bool autoW = m_css_width.is_predefined();
    int h = 0;
    const bool autoH = !get_predefined_height(h);
    int w = autoW ? natural.width : boxWidth(m_css_width, max_width);
    if (autoH) h = natural.height;
    // When only one dimension is given, the other follows the intrinsic ratio. For example, a
    // 200×100 picture with height 50 gets width 50 × 200 / 100 = 100. The product is taken in long
    // long.
    if (keepsRatio() && natural.width > 0 && natural.height > 0) {
      if (autoW && !autoH) w = static_cast<int>(static_cast<long long>(h) * natural.width / natural.height);
      if (autoH && !autoW) h = static_cast<int>(static_cast<long long>(w) * natural.height / natural.width);
    }
    // Negative sizes from CSS are floored at zero.
    m_pos.width = std::max(0, w);
    m_pos.height = std::max(0, h);
    calc_auto_margins(max_width);
    m_pos.x += content_margins_left();
    m_pos.y += content_margins_top();
    return m_pos.width + content_margins_left() + content_margins_right();
  }

  void get_content_size(litehtml::size& sz, int max_width) override {
    sz = intrinsic();
    // Only the width follows CSS here. The height stays the intrinsic one.
    if (!m_css_width.is_predefined()) sz.width = boxWidth(m_css_width, max_width);
  }

  void draw(uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
    litehtml::position pos = m_pos;
    pos.x += x;
    pos.y += y;
    litehtml::position outer = pos;
    outer += m_padding;
    outer += m_borders;
    // Nothing is drawn when the border box lies wholly outside the clip.
    if (clip && !outer.does_intersect(clip)) return;
    // The engine draws the background and borders, and paint draws the contents on top.
    html_tag::draw(hdc, x, y, clip);
    PageLayout* layout = layoutOf(*this);
    if (!layout || !source) return;
    RECT content = toRect(pos);
    RECT clipRect = clip ? toRect(*clip) : content;
    RECT visible{};
    // The painting is limited to the part of the content box inside the clip. The device context
    // is saved and restored so the narrowed clip region does not outlast this call.
    if (!IntersectRect(&visible, &content, &clipRect)) return;
    HDC dc = reinterpret_cast<HDC>(hdc);
    SaveDC(dc);
    IntersectClipRect(dc, visible.left, visible.top, visible.right, visible.bottom);
    paint(*layout, dc, content, visible);
    RestoreDC(dc, -1);
  }

 protected:
  virtual litehtml::size intrinsic() = 0;
  virtual bool keepsRatio() const { return false; }
  virtual void paint(PageLayout& layout, HDC dc, const RECT& content, const RECT& clip) = 0;

  litehtml::uint_ptr font() { return get_font(); }
  COLORREF textColor() { return colorOf(get_color("color", true)); }
};

// The platform's sign for a picture that did not come: a page with a red cross.
void brokenSign(HDC dc, int x, int y) {
  // A 16×16 white square with a grey frame and two red diagonals of eight one-pixel squares, from
  // (4,4) to (11,11) and from (11,4) to (4,11).
  fill(dc, RECT{x, y, x + 16, y + 16}, RGB(255, 255, 255));
  HBRUSH frame = CreateSolidBrush(RGB(128, 128, 128));
  RECT f{x, y, x + 16, y + 16};
  FrameRect(dc, &f, frame);
  DeleteObject(frame);
  for (int i = 0; i < 8; ++i) {
    fill(dc, RECT{x + 4 + i, y + 4 + i, x + 5 + i, y + 5 + i}, RGB(255, 0, 0));
    fill(dc, RECT{x + 11 - i, y + 4 + i, x + 12 - i, y + 5 + i}, RGB(255, 0, 0));
  }
}

class ImageBox final : public ReplacedBox {
 public:
  using ReplacedBox::ReplacedBox;

 protected:
  bool keepsRatio() const override { return true; }

  const PageImage* picture() {
    // Looked up once. A missing src or layout also caches null, so the placeholder is shown from
    // then on.
    if (!loaded_) {
      loaded_ = true;
      PageLayout* layout = layoutOf(*this);
      const std::string src = source->attribute("src");
      if (layout && !src.empty()) picture_ = layout->resources().image(layout->resolve(src));
    }
    return picture_;
  }

  litehtml::size intrinsic() override {
    if (const PageImage* p = picture()) return makeSize(p->image.width, p->image.height);
    // The placeholder holds the sign and the alt text.
    litehtml::size sz = makeSize(28, 30);
    PageLayout* layout = layoutOf(*this);
    const std::string alt = source->attribute("alt");
    // The placeholder is 28×30, widened to 24 plus the alt text's width. For example, alt text 60
    // pixels wide gives 84.
    if (layout && !alt.empty()) sz.width = std::max(sz.width, 24 + layout->measure(alt, font()));
    return sz;
  }

  void paint(PageLayout& layout, HDC dc, const RECT& content, const RECT& clip) override {
    if (const PageImage* p = picture()) {
      drawPicture(dc, *p, content, clip);
      return;
    }
    RECT edge = content;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    brokenSign(dc, content.left + 2, content.top + 2);
    const std::string alt = source->attribute("alt");
    // The alt text starts to the right of the sign, which is drawn at offset 2 and is 16 wide.
    if (!alt.empty()) layout.text(dc, alt, font(), textColor(), content.left + 22, content.top + 3);
  }

 private:
  bool loaded_ = false;
  const PageImage* picture_ = nullptr;
};

std::string optionText(const Element& option) { return option.innerText(); }

class ControlBox final : public ReplacedBox {
 public:
  // The kind is fixed when the box is made and chooses both its size and how it is painted.
  ControlBox(const std::shared_ptr<litehtml::document>& doc, Element* e) : ReplacedBox(doc, e), kind_(controlKind(*e)) {}

 protected:
  litehtml::size intrinsic() override {
    PageLayout* layout = layoutOf(*this);
    if (!layout) return {};
    const TEXTMETRICA& tm = layout->metrics(font());
    const int line = tm.tmHeight;
    const int scroll = GetSystemMetrics(SM_CXVSCROLL);
    // Checkboxes and radios are a fixed 13×13. Every other kind is sized from the font's metrics.
    if (kind_ == "checkbox" || kind_ == "radio") return makeSize(13, 13);
    if (kind_ == "submit" || kind_ == "reset" || kind_ == "button")
      return makeSize(layout->measure(buttonCaption(*source), font()) + 12, line + 2);
    if (kind_ == "select" || kind_ == "listbox") {
      int widest = 0;
      const auto options = optionsOf(*source);
      for (Element* o : options) widest = std::max(widest, layout->measure(optionText(*o), font()));
      if (kind_ == "select") return makeSize(widest + 4 + scroll, line + 2);
      const int rows = positive("size", 4);
      // A list box is `size` rows high (4 by default) and has room for a scroll bar only when
      // there are more options than rows.
      return makeSize(widest + 4 + (static_cast<int>(options.size()) > rows ? scroll : 0), rows * line + 2);
    }
    if (kind_ == "textarea") {
      const int cols = positive("cols", 20), rows = positive("rows", 2);
      // For example, 20 columns at an average character width of 7 and a 16-pixel scroll bar give
      // 158. Two rows of a 16-pixel line give 34.
      return makeSize(cols * tm.tmAveCharWidth + 2 + scroll, rows * line + 2);
    }
    const int chars = positive("size", 20);
    int w = chars * tm.tmAveCharWidth + 2;
    // A file field adds the Browse button's width plus a 4-pixel gap.
    if (kind_ == "file") w += layout->measure("Browse...", font()) + 12 + 4;
    return makeSize(w, line + 2);
  }

  void paint(PageLayout& layout, HDC dc, const RECT& c, const RECT&) override {
    const bool disabled = source->hasAttribute("disabled");
    const COLORREF text = disabled ? GetSysColor(COLOR_GRAYTEXT) : textColor();
    const TEXTMETRICA& tm = layout.metrics(font());
    // Text is centered vertically in the content box.
    const int ty = c.top + (c.bottom - c.top - tm.tmHeight) / 2;
    if (kind_ == "checkbox" || kind_ == "radio") {
      RECT r = c;
      UINT state = (kind_ == "checkbox" ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO) | (source->checked() ? DFCS_CHECKED : 0) |
                   (disabled ? DFCS_INACTIVE : 0);
      DrawFrameControl(dc, &r, DFC_BUTTON, state);
      return;
    }
    if (kind_ == "submit" || kind_ == "reset" || kind_ == "button") {
      const std::string caption = buttonCaption(*source);
      const int w = layout.measure(caption, font());
      layout.text(dc, caption, font(), text, c.left + (c.right - c.left - w) / 2, ty);
      return;
    }
    if (kind_ == "select") {
      std::string shown;
      // The loop keeps the last selected option. With none selected, the first option is shown.
      for (Element* o : optionsOf(*source))
        if (o->selected()) shown = optionText(*o);
      if (shown.empty()) {
        const auto options = optionsOf(*source);
        if (!options.empty()) shown = optionText(*options.front());
      }
      const int arrow = GetSystemMetrics(SM_CXVSCROLL);
      layout.text(dc, shown, font(), text, c.left + 2, ty);
      RECT button{c.right - arrow, c.top, c.right, c.bottom};
      DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (disabled ? DFCS_INACTIVE : 0));
      return;
    }
    if (kind_ == "listbox") {
      int y = c.top + 1;
      for (Element* o : optionsOf(*source)) {
        // Options that would start below the box are not drawn.
        if (y >= c.bottom) break;
        COLORREF color = text;
        if (o->selected()) {
          fill(dc, RECT{c.left + 1, y, c.right - 1, y + tm.tmHeight}, GetSysColor(COLOR_HIGHLIGHT));
          color = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        layout.text(dc, optionText(*o), font(), color, c.left + 2, y);
        y += tm.tmHeight;
      }
      return;
    }
    if (kind_ == "textarea") {
      const int scroll = GetSystemMetrics(SM_CXVSCROLL);
      RECT bar{c.right - scroll, c.top, c.right, c.bottom};
      const std::string value = source->value();
      std::vector<std::pair<size_t, size_t>> lines;  // start and end of each line
      // Splits on LF and leaves a CR before it out of the shown text. An empty value still gives
      // one empty line.
      for (size_t pos = 0;;) {
        size_t end = value.find('\n', pos);
        if (end == std::string::npos) end = value.size();
        size_t shownEnd = end > pos && value[end - 1] == '\r' ? end - 1 : end;
        lines.emplace_back(pos, shownEnd);
        if (end >= value.size()) break;
        pos = end + 1;
      }
      const int h = std::max(1, static_cast<int>(tm.tmHeight));
      // Whole rows that fit inside the 1-pixel inner border, at least one.
      const int rows = std::max(1, (c.bottom - c.top - 2) / h);
      const int count = static_cast<int>(lines.size());
      // The scroll position is clamped so that the last page stays full. For example, 10 lines and
      // 4 rows allow tops 0 through 6.
      const int top = std::clamp(source->scrollLine(), 0, std::max(0, count - rows));
      if (count > rows)
        PageScrollBar(bar, count * h, rows * h, top * h).paint(dc, false, ScrollPart::None);
      else
        paintIdleScrollBar(dc, bar);
      const bool focused = source->document().activeElement() == source && !disabled;
      const size_t caret = source->caret();
      for (int i = top; i < count && i < top + rows; ++i) {
        const int y = c.top + 1 + (i - top) * h;
        const auto [from, to] = lines[static_cast<size_t>(i)];
        layout.text(dc, value.substr(from, to - from), font(), text, c.left + 2, y);
        if (focused) {
          // The selection's part of this line, its line break as a blank.
          const size_t s0 = std::max(from, source->selectionStart()), s1 = std::min(to, source->selectionEnd());
          // When the selection runs past this line's end into the next, the line break is shown as
          // a highlighted space.
          const bool breakChosen = source->selectionEnd() > to && source->selectionStart() <= to && to < value.size();
          if (s0 < s1 || breakChosen) {
            const int x0 = c.left + 2 + layout.measure(value.substr(from, std::min(s0, to) - from), font());
            const int x1 = c.left + 2 + layout.measure(value.substr(from, std::max(s0, s1) - from), font()) +
                           (breakChosen ? layout.measure(" ", font()) : 0);
            fill(dc, RECT{x0, y, x1, y + h}, GetSysColor(COLOR_HIGHLIGHT));
            if (s0 < s1) layout.text(dc, value.substr(s0, s1 - s0), font(), GetSysColor(COLOR_HIGHLIGHTTEXT), x0, y);
          }
        }
        const bool last = i + 1 == count;
        // The caret is drawn on the line whose range holds it. An offset equal to the next line's
        // start is drawn there rather than at this line's end.
        if (focused && caret >= from && (caret <= to || (last && caret <= value.size())) &&
            (last || caret < lines[static_cast<size_t>(i) + 1].first)) {
          const int x = c.left + 2 + layout.measure(value.substr(from, std::min(caret, to) - from), font());
          fill(dc, RECT{x, y, x + 1, y + h}, text);
        }
      }
      return;
    }
    // Text, password and file fields.
    std::string value = source->value();
    // One asterisk per byte of the value.
    if (kind_ == "password") value = std::string(value.size(), '*');
    RECT field = c;
    if (kind_ == "file") {
      const int bw = layout.measure("Browse...", font()) + 12;
      RECT button{c.right - bw, c.top - 2, c.right + 2, c.bottom + 2};
      field.right = button.left - 4;
      fill(dc, button, GetSysColor(COLOR_BTNFACE));
      RECT edge = button;
      DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
      layout.text(dc, "Browse...", font(), GetSysColor(COLOR_BTNTEXT), button.left + 6 + 2, ty);
    }
    const bool focused = source->document().activeElement() == source && !disabled && kind_ != "file";
    // The text slides sideways to keep the insertion point inside the field,
    // by no more than it must, and never past its end while it fits. The
    // offset is kept in the field, where a click finds it.
    const int room = field.right - field.left - 2;
    const int caretX = layout.measure(value.substr(0, source->caret()), font());
    int scroll = source->scrollLeft();
    // The scroll moves only as far as needed to keep the caret in view. For example, with a room
    // of 100, a caret at 150 and a scroll of 0, it becomes 51.
    if (focused) scroll = std::max(std::min(scroll, caretX), caretX - room + 1);
    // The scroll is then kept between 0 and the text's overflow, so text that fits never scrolls.
    scroll = std::clamp(scroll, 0, std::max(0, layout.measure(value, font()) - room + 1));
    if (kind_ == "file") scroll = 0;
    // The offset is stored on the element so that a click can map its x back to a character.
    source->setScrollLeft(scroll);
    const int left = field.left + 1 - scroll;
    // The text is clipped to the field, which leaves out the Browse button of a file field.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, field.left, field.top, field.right, field.bottom);
    layout.text(dc, value, font(), text, left, ty);
    if (focused && source->selectionStart() < source->selectionEnd()) {
      const size_t s0 = source->selectionStart(), s1 = source->selectionEnd();
      const int x0 = left + layout.measure(value.substr(0, s0), font());
      const int x1 = left + layout.measure(value.substr(0, s1), font());
      fill(dc, RECT{x0, ty, x1, ty + tm.tmHeight}, GetSysColor(COLOR_HIGHLIGHT));
      layout.text(dc, value.substr(s0, s1 - s0), font(), GetSysColor(COLOR_HIGHLIGHTTEXT), x0, ty);
    }
    if (focused) {
      // The insertion point of the focused field.
      const int x = left + caretX;
      fill(dc, RECT{x, ty, x + 1, ty + tm.tmHeight}, text);
    }
    RestoreDC(dc, saved);
  }

 private:
  int positive(const char* attr, int fallback) const {
    auto n = leadingInt(source->attribute(attr));
    // A missing or non-positive value gives the fallback, and values above 1000 are capped.
    return n && *n > 0 ? std::min(*n, 1000) : fallback;
  }

  // A text area's scroll bar while its text fits: arrows and an empty track.
  static void paintIdleScrollBar(HDC dc, const RECT& bar) {
    const int w = bar.right - bar.left;
    HBRUSH track = GetSysColorBrush(COLOR_SCROLLBAR);
    FillRect(dc, &bar, track);
    // The arrow boxes are squares as wide as the bar and are kept inside it when the bar is short.
    RECT up{bar.left, bar.top, bar.right, std::min<LONG>(bar.bottom, bar.top + w)};
    RECT down{bar.left, std::max<LONG>(bar.top, bar.bottom - w), bar.right, bar.bottom};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE);
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE);
  }

  std::string kind_;
};

class FrameBox final : public ReplacedBox {
 public:
  using ReplacedBox::ReplacedBox;

 protected:
  // A frame with no size of its own is 300×150, and its contents are drawn by the host.
  litehtml::size intrinsic() override { return makeSize(300, 150); }
  void paint(PageLayout& layout, HDC dc, const RECT& content, const RECT& clip) override {
    if (LayoutHost* host = layout.host()) host->drawFrame(dc, *source, content, clip);
  }
};

template <class T>
std::shared_ptr<litehtml::element> make(const std::shared_ptr<litehtml::document>& doc, Element* e) {
  return std::make_shared<Node<T>>(doc, e);
}

}  // namespace

std::string controlKind(const Element& e) {
  const std::string& tag = e.tagName();
  // Tag names are compared in upper case here. A select with `multiple` or a size above 1 is drawn
  // as a list box.
  if (tag == "SELECT")
    return e.hasAttribute("multiple") || leadingInt(e.attribute("size")).value_or(1) > 1 ? "listbox" : "select";
  if (tag == "TEXTAREA") return "textarea";
  if (tag != "INPUT") return "";
  const std::string t = e.type();
  static const char* const kKinds[] = {"password", "checkbox", "radio", "submit", "reset",
                                       "button",   "file",     "image", "hidden"};
  for (const char* k : kKinds)
    if (t == k) return k;
  // Any input type not in the list, including a missing one, is a text field. Tags that are not
  // form fields give "".
  return "text";
}

std::string buttonCaption(const Element& e) {
  // A value attribute is used even when it is empty. Only submit and reset have default captions.
  if (e.hasAttribute("value")) return e.attribute("value");
  const std::string kind = controlKind(e);
  if (kind == "submit") return "Submit Query";
  if (kind == "reset") return "Reset";
  return "";
}

std::shared_ptr<litehtml::element> makeBox(const std::string& tag, Element* e,
                                           const std::shared_ptr<litehtml::document>& doc) {
  using namespace litehtml;
  // Tags arrive here in lower case, unlike Element::tagName.
  if (tag == "img") return std::make_shared<ImageBox>(doc, e);
  if (tag == "input") {
    const std::string kind = controlKind(*e);
    if (kind == "image") return std::make_shared<ImageBox>(doc, e);
    // A hidden input gets a plain box, which its kind style then hides.
    if (kind == "hidden") return make<html_tag>(doc, e);
    return std::make_shared<ControlBox>(doc, e);
  }
  if (tag == "select" || tag == "textarea") return std::make_shared<ControlBox>(doc, e);
  if (tag == "iframe") return std::make_shared<FrameBox>(doc, e);
  if (tag == "br") return make<el_break>(doc, e);
  if (tag == "p") return make<el_para>(doc, e);
  if (tag == "table") return make<el_table>(doc, e);
  if (tag == "td" || tag == "th") return make<el_td>(doc, e);
  if (tag == "tr") return make<el_tr>(doc, e);
  if (tag == "link") return make<el_link>(doc, e);
  if (tag == "title") return make<el_title>(doc, e);
  if (tag == "a") return make<el_anchor>(doc, e);
  if (tag == "style") return make<el_style>(doc, e);
  if (tag == "base") return make<el_base>(doc, e);
  if (tag == "body") return make<el_body>(doc, e);
  if (tag == "div") return make<el_div>(doc, e);
  if (tag == "script") return make<el_script>(doc, e);
  if (tag == "font") return make<el_font>(doc, e);
  // Any other tag becomes a generic engine element wrapped in Node.
  return make<html_tag>(doc, e);
}

std::vector<Element*> optionsOf(const Element& select) {
  std::vector<Element*> out;
  // Searches all descendants, so options inside groups are included, in the order that
  // descendants() gives.
  for (Element* e : select.descendants())
    if (e->tagName() == "OPTION") out.push_back(e);
  return out;
}

}  // namespace qv::browser
