#include "platform/browser/PseudoElements.h"

#include <litehtml/el_break.h>
#include <litehtml/el_space.h>
#include <litehtml/el_text.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/browser/GeneratedContent.h"
#include "platform/browser/PresentationalHints.h"

namespace qv::browser {

namespace {

using litehtml::element;

// A box of ours for a first letter or a first line. Blocks nested at the
// start of one another share their first letter and line: the box keeps
// the rules of each, outermost first, so that the innermost block's win.
class PseudoBox final : public litehtml::html_tag {
 public:
  enum Kind { Letter, Line, Marker };
  PseudoBox(const std::shared_ptr<litehtml::document>& doc, Kind kind) : html_tag(doc), kind(kind) {
    m_tag = "span";
  }

  void setRules(const element* owner, const std::vector<PseudoRules::Rule>& rules) {
    auto it = std::find_if(owners_.begin(), owners_.end(), [&](const auto& o) { return o.first == owner; });
    if (it != owners_.end()) {
      it->second = rules;
    } else {
      owners_.insert(owners_.begin(), {owner, rules});
    }
    m_style.clear();
    for (const auto& o : owners_)
      for (const auto& r : o.second) m_style.add(r.style.c_str(), r.baseUrl.c_str(), this);
    parse_styles(false);
  }

  const Kind kind;
  // What followed the first line when the block was last laid out, moved
  // out of the box to just after it, behind a line end.
  litehtml::elements_vector after;
  bool endsLine = false;  // the line end put after it

 private:
  std::vector<std::pair<const element*, std::vector<PseudoRules::Rule>>> owners_;
};

PseudoBox* pseudoBox(const element::ptr& el, PseudoBox::Kind kind) {
  auto* box = dynamic_cast<PseudoBox*>(el.get());
  return box && box->kind == kind ? box : nullptr;
}

bool outOfFlow(const element& el) {
  const litehtml::element_position at = el.get_element_position();
  return el.get_float() != litehtml::float_none || at == litehtml::element_position_absolute ||
         at == litehtml::element_position_fixed;
}

bool blockLevel(litehtml::style_display d) {
  return d == litehtml::display_block || d == litehtml::display_list_item || d == litehtml::display_table;
}

// Blocks that have a first line of their own.
bool blockContainer(const element& el) {
  const litehtml::style_display d = el.get_display();
  return d == litehtml::display_block || d == litehtml::display_list_item || d == litehtml::display_inline_block ||
         d == litehtml::display_table_cell || d == litehtml::display_table_caption;
}

// The block that holds the first line of `box`: itself, or the block
// its first line is in when it starts with one.
element* lineBlock(element& box) {
  for (size_t i = 0; i < box.get_children_count(); ++i) {
    const element::ptr k = box.get_child(static_cast<int>(i));
    if (!k || k->is_white_space() || k->get_display() == litehtml::display_none || outOfFlow(*k)) continue;
    const litehtml::style_display d = k->get_display();
    if (d == litehtml::display_block || d == litehtml::display_list_item) return lineBlock(*k);
    return d == litehtml::display_table ? nullptr : &box;
  }
  return nullptr;
}

// The text the first line of `box` starts with; `stop` is set when the
// line starts with something else (a picture, a line break, an inline
// block).
std::shared_ptr<litehtml::el_text> firstText(element& box, bool& stop) {
  for (size_t i = 0; i < box.get_children_count() && !stop; ++i) {
    const element::ptr k = box.get_child(static_cast<int>(i));
    if (!k || k->is_white_space() || pseudoBox(k, PseudoBox::Marker)) continue;
    if (auto text = std::dynamic_pointer_cast<litehtml::el_text>(k)) return text;
    const litehtml::style_display d = k->get_display();
    if (d == litehtml::display_none || outOfFlow(*k)) continue;
    if (k->is_replaced() || k->is_break() ||
        (d != litehtml::display_inline && d != litehtml::display_block && d != litehtml::display_list_item)) {
      stop = true;
      return nullptr;
    }
    if (auto text = firstText(*k, stop)) return text;
  }
  return nullptr;
}

// The code point at s[i] and its length in bytes.
std::pair<char32_t, size_t> codePoint(const std::string& s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (i + n > s.size()) return {c, 1};
  char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {cp, n};
}

// Punctuation that goes with a first letter: opening, closing, quoting and
// other punctuation, not dashes or symbols.
bool punctuation(char32_t c) {
  if (c < 0x80) {
    for (char p : std::string("!\"#%&'()*,./:;?@[\\]_{}"))
      if (c == static_cast<char32_t>(p)) return true;
    return false;
  }
  return c == 0xA1 || c == 0xA7 || c == 0xAB || c == 0xB6 || c == 0xB7 || c == 0xBB || c == 0xBF ||
         (c >= 0x2016 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E && c != 0x2044 && c != 0x2052) ||
         (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) || (c >= 0xFF01 && c <= 0xFF0F);
}

// The bytes of `s` that make its first letter with the punctuation before
// and after it; 0 when it holds no letter.
size_t letterLength(const std::string& s) {
  size_t i = 0;
  auto skipPunctuation = [&] {
    while (i < s.size()) {
      const auto [c, n] = codePoint(s, i);
      if (!punctuation(c)) break;
      i += n;
    }
  };
  skipPunctuation();
  if (i >= s.size()) return 0;
  i += codePoint(s, i).second;
  skipPunctuation();
  return i;
}

size_t indexIn(const litehtml::elements_vector& kids, const element* el) {
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i].get() == el) return i;
  return kids.size();
}

void wrapLetter(element& owner, const std::vector<PseudoRules::Rule>& rules) {
  bool stop = false;
  const std::shared_ptr<litehtml::el_text> text = firstText(owner, stop);
  if (!text) return;
  const element::ptr parent = text->parent();
  if (PseudoBox* box = pseudoBox(parent, PseudoBox::Letter)) {
    box->setRules(&owner, rules);
    return;
  }
  auto tag = std::dynamic_pointer_cast<litehtml::html_tag>(parent);
  std::string s;
  text->get_text(s);
  const size_t n = letterLength(s);
  if (!tag || n == 0) return;
  litehtml::elements_vector& kids = tag->children();
  const size_t at = indexIn(kids, text.get());
  if (at >= kids.size()) return;
  auto doc = owner.get_document();
  auto box = std::make_shared<PseudoBox>(doc, PseudoBox::Letter);
  auto letter = std::make_shared<litehtml::el_text>(s.substr(0, n).c_str(), doc);
  box->appendChild(letter);
  letter->parent(box);
  kids[at] = box;
  box->parent(parent);
  if (n < s.size()) {
    auto rest = std::make_shared<litehtml::el_text>(s.substr(n).c_str(), doc);
    rest->parent(parent);
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at) + 1, rest);
    rest->parse_styles(false);
  }
  box->setRules(&owner, rules);
}

void wrapLine(element& owner, const std::vector<PseudoRules::Rule>& rules) {
  element* block = lineBlock(owner);
  auto* tag = dynamic_cast<litehtml::html_tag*>(block);
  if (!tag) return;
  litehtml::elements_vector& kids = tag->children();
  size_t from = 0;
  while (from < kids.size() && kids[from]->is_white_space()) ++from;
  if (from >= kids.size()) return;
  if (PseudoBox* box = pseudoBox(kids[from], PseudoBox::Line)) {
    box->setRules(&owner, rules);
    return;
  }
  size_t to = from;
  while (to < kids.size() && (outOfFlow(*kids[to]) || !blockLevel(kids[to]->get_display()))) ++to;
  auto box = std::make_shared<PseudoBox>(owner.get_document(), PseudoBox::Line);
  for (size_t i = from; i < to; ++i) {
    box->appendChild(kids[i]);
    kids[i]->parent(box);
  }
  kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(from), kids.begin() + static_cast<std::ptrdiff_t>(to));
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(from), box);
  box->parent(block->shared_from_this());
  box->setRules(&owner, rules);
}

// The engine keeps a box's display and list style to itself.
struct Peek : litehtml::html_tag {
  static litehtml::style_display& display(litehtml::html_tag& box) { return box.*(&Peek::m_display); }
  static litehtml::list_style_type& listStyle(litehtml::html_tag& box) { return box.*(&Peek::m_list_style_type); }
};

// The number of a list item: its value, or one more than the item
// before it, the first counting from its list's start.
long itemNumber(const element& item) {
  const element::ptr list = item.parent();
  long number = 0;
  if (const char* start = list ? list->get_attr("start") : nullptr) number = std::atol(start) - 1;
  for (size_t i = 0; list && i < list->get_children_count(); ++i) {
    const element::ptr k = list->get_child(static_cast<int>(i));
    if (!k || k->get_display() != litehtml::display_list_item) continue;
    const char* value = k->get_attr("value");
    number = value ? std::atol(value) : number + 1;
    if (k.get() == &item) break;
  }
  return number;
}

// The place of the first (or last) text in the lines of `el`, floats
// left out; nullopt when it holds no text.
std::optional<litehtml::position> textPlace(const element& el, bool last = false) {
  if (el.is_white_space() || outOfFlow(el)) return std::nullopt;
  if (dynamic_cast<const litehtml::el_text*>(&el)) return const_cast<element&>(el).get_placement();
  if (el.get_display() != litehtml::display_inline) return std::nullopt;
  const size_t n = el.get_children_count();
  for (size_t i = 0; i < n; ++i)
    if (const element::ptr k = el.get_child(static_cast<int>(last ? n - 1 - i : i)))
      if (auto place = textPlace(*k, last)) return place;
  return std::nullopt;
}

// The first-line box of `el` once laid out, and where it is among its
// block's children.
PseudoBox* lineBox(element& el, litehtml::html_tag*& block, size_t& at) {
  block = dynamic_cast<litehtml::html_tag*>(lineBlock(el));
  if (!block) return nullptr;
  const litehtml::elements_vector& kids = block->children();
  for (at = 0; at < kids.size() && kids[at]->is_white_space(); ++at) {
  }
  return at < kids.size() ? pseudoBox(kids[at], PseudoBox::Line) : nullptr;
}

// A forced line end, made as the default sheet makes a br.
element::ptr lineEnd(const std::shared_ptr<litehtml::document>& doc) {
  auto br = std::make_shared<litehtml::el_break>(doc);
  br->add_style("display: block", "");
  return br;
}

void restyle(const litehtml::elements_vector& moved, const element::ptr& parent) {
  for (const element::ptr& k : moved) {
    k->parent(parent);
    k->parse_styles(true);
  }
}

}  // namespace

void collectPseudoRules(element& el, const litehtml::css& sheet, PseudoRules& rules) {
  for (const litehtml::css_selector::ptr& sel : sheet.selectors()) {
    const auto& attrs = sel->m_right.m_attrs;
    const auto pseudo = std::find_if(attrs.begin(), attrs.end(), [](const litehtml::css_attribute_selector& a) {
      return (a.condition == litehtml::select_pseudo_class || a.condition == litehtml::select_pseudo_element) &&
             (a.val == "first-letter" || a.val == "first-line");
    });
    if (pseudo == attrs.end() || !sel->is_media_valid()) continue;
    litehtml::css_selector rest(*sel);
    rest.m_right.m_attrs.erase(rest.m_right.m_attrs.begin() + (pseudo - attrs.begin()));
    if (!(el.select(rest, true) & (litehtml::select_match | litehtml::select_match_pseudo_class))) continue;
    (pseudo->val == "first-letter" ? rules.letter : rules.line).push_back({sel->m_style, sel->m_baseurl});
  }
}

void applyPseudoRules(element& el, const PseudoRules& rules) {
  if ((rules.letter.empty() && rules.line.empty()) || !blockContainer(el)) return;
  if (!rules.line.empty()) wrapLine(el, rules.line);
  if (!rules.letter.empty()) wrapLetter(el, rules.letter);
}

void joinFirstLine(element& el) {
  litehtml::html_tag* block = nullptr;
  size_t at = 0;
  PseudoBox* box = lineBox(el, block, at);
  if (!box || box->after.empty()) return;
  litehtml::elements_vector& kids = block->children();
  const size_t n = std::min(box->after.size() + (box->endsLine ? 1 : 0), kids.size() - at - 1);
  kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(at) + 1,
             kids.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
  for (const element::ptr& k : box->after) box->children().push_back(k);
  restyle(box->after, kids[at]);
  box->after.clear();
}

bool splitFirstLine(element& el) {
  litehtml::html_tag* block = nullptr;
  size_t at = 0;
  PseudoBox* box = lineBox(el, block, at);
  if (!box) return false;
  litehtml::elements_vector& inner = box->children();
  std::optional<litehtml::position> first;
  size_t split = inner.size();
  for (size_t i = 0; i < inner.size() && split == inner.size(); ++i) {
    const auto place = textPlace(*inner[i]);
    if (!place) continue;
    if (!first) first = place;
    else if (place->y >= first->bottom()) split = i;
  }
  if (split == inner.size()) return false;
  box->after.assign(inner.begin() + static_cast<std::ptrdiff_t>(split), inner.end());
  inner.erase(inner.begin() + static_cast<std::ptrdiff_t>(split), inner.end());
  // The first line ends where the words laid out in its style ran out,
  // whatever room they leave once they are gone; unless an inline element
  // that the line end cuts is left in the box.
  std::optional<litehtml::position> end;
  for (size_t i = inner.size(); i > 0 && !end; --i) end = textPlace(*inner[i - 1], true);
  litehtml::elements_vector moved;
  box->endsLine = !end || end->y < first->bottom();
  if (box->endsLine) moved.push_back(lineEnd(el.get_document()));
  moved.insert(moved.end(), box->after.begin(), box->after.end());
  litehtml::elements_vector& kids = block->children();
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at) + 1, moved.begin(), moved.end());
  restyle(moved, block->shared_from_this());
  return true;
}

void setGeneratedText(litehtml::html_tag& box, const std::string& text,
                      const std::vector<litehtml::element::ptr>& pictures) {
  const std::string ws = lowerAscii(box.get_style_property("white-space", true, "normal"));
  const bool keepSpaces = ws == "pre" || ws == "pre-wrap";
  const bool keepBreaks = keepSpaces || ws == "pre-line";
  const bool wraps = ws != "pre" && ws != "nowrap";
  box.clearRecursive();
  auto doc = box.get_document();
  auto add = [&](litehtml::element::ptr piece) {
    box.appendChild(piece);
    piece->parse_styles();
  };
  std::string run;
  auto flush = [&] {
    if (!run.empty()) add(std::make_shared<litehtml::el_text>(run.c_str(), doc));
    run.clear();
  };
  size_t nextPicture = 0;
  for (const char c : text) {
    if (c == kPicture) {
      flush();
      if (nextPicture < pictures.size()) add(pictures[nextPicture++]);
    } else if (c == '\n' && keepBreaks) {
      flush();
      add(lineEnd(doc));
    } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      run += c;
    } else if (!wraps && (keepSpaces || (!run.empty() && run.back() != ' '))) {
      run += ' ';
    } else if (wraps || run.empty()) {
      flush();
      add(std::make_shared<litehtml::el_space>(" ", doc));
    }
  }
  flush();
}

void keepOutOfTableGroups(litehtml::html_tag& box) {
  litehtml::style_display& d = Peek::display(box);
  if (d == litehtml::display_table_header_group || d == litehtml::display_table_footer_group)
    d = litehtml::display_table_row_group;
}

void placeInsideMarker(litehtml::html_tag& item) {
  if (item.get_display() != litehtml::display_list_item) return;
  const std::string position = lowerAscii(item.get_style_property("list-style-position", true, "outside"));
  const std::string type = lowerAscii(item.get_style_property("list-style-type", true, "disc"));
  if (position != "inside" || type == "none" || type == "disc" || type == "circle" || type == "square") return;
  Peek::listStyle(item) = litehtml::list_style_type_none;
  auto doc = item.get_document();
  auto marker = std::make_shared<PseudoBox>(doc, PseudoBox::Marker);
  litehtml::elements_vector& kids = item.children();
  if (!kids.empty() && pseudoBox(kids.front(), PseudoBox::Marker)) {
    kids.front()->clearRecursive();
    marker = std::static_pointer_cast<PseudoBox>(kids.front());
  } else {
    kids.insert(kids.begin(), marker);
    marker->parent(item.shared_from_this());
  }
  for (auto piece : std::initializer_list<element::ptr>{
           std::make_shared<litehtml::el_text>((counterText(itemNumber(item), type) + ".").c_str(), doc),
           std::make_shared<litehtml::el_space>(" ", doc)}) {
    marker->appendChild(piece);
    piece->parent(marker);
  }
  marker->parse_styles(false);
}

}  // namespace qv::browser
