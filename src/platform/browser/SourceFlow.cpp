/*
 * Decides, before the engine has read any style sheet, which elements are in-flow blocks, which
 * are plain inlines, and which blank text nodes trail a table cell. flowRules reads each STYLE
 * element's text after normalizeStyleSheet. It collects the display, float, position and
 * white-space values of rules whose selector is a single tag, class or id. ownStyle resolves one
 * property for one element: its style attribute first, then the id, class and tag rules.
 * inFlowBlock and plainInline first exclude floated and absolutely or fixed placed elements. They
 * then trust a given display value, or else fall back to fixed tag lists.
 */
#include "platform/browser/SourceFlow.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

#include "platform/browser/PresentationalHints.h"
#include "platform/browser/StyleSheetText.h"

namespace qv::browser {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The flow properties a list of declarations gives, lower case and
// without "!important"; the last one of each counts.
void readDeclarations(const std::string& text, FlowRules::Values& out) {
  // The whole text is lower-cased, values included, so "Display: BLOCK" is stored as
  // display=block. Later comparisons with "block" or "absolute" therefore need no case folding.
  const std::string style = lowerAscii(text);
  size_t at = 0;
  while (at < style.size()) {
    size_t end = style.find(';', at);
    if (end == std::string::npos) end = style.size();
    const std::string decl = style.substr(at, end - at);
    at = end + 1;
    const size_t colon = decl.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = trimBlanks(decl.substr(0, colon));
    if (name != "display" && name != "float" && name != "position" && name != "white-space") continue;
    std::string v = decl.substr(colon + 1);
    // Everything from the first '!' onward is cut, so "block !important" keeps "block". Importance
    // is not weighed against other sources.
    if (const size_t bang = v.find('!'); bang != std::string::npos) v.resize(bang);
    out[name] = trimBlanks(v);
  }
}

// The value a property has for an element: its style attribute's, else
// the simple rules' for its id, its classes, its tag; "" when none gives it.
std::string ownStyle(const Element& e, const std::string& property, const FlowRules* rules = nullptr) {
  FlowRules::Values own;
  readDeclarations(e.attribute("style"), own);
  if (auto it = own.find(property); it != own.end()) return it->second;
  if (!rules) return "";
  auto look = [&](const std::unordered_map<std::string, FlowRules::Values>& map, const std::string& key) {
    auto at = map.find(key);
    if (at == map.end()) return std::string();
    auto v = at->second.find(property);
    return v == at->second.end() ? std::string() : v->second;
  };
  // Precedence here is fixed rather than by specificity or order: style attribute, then id, then
  // class, then tag. Among several classes, the last one in the attribute that gives a value wins,
  // so class="a b" with both set takes b's value.
  if (std::string v = look(rules->byId, e.id()); !e.id().empty() && !v.empty()) return v;
  std::string byClass;
  std::istringstream classes(e.attribute("class"));
  for (std::string c; classes >> c;)
    if (std::string v = look(rules->byClass, c); !v.empty()) byClass = v;
  if (!byClass.empty()) return byClass;
  return look(rules->byTag, lowerAscii(e.tagName()));
}

bool tagIn(const std::string& tag, std::initializer_list<const char*> tags) {
  for (const char* t : tags)
    if (tag == t) return true;
  return false;
}

bool outOfFlow(const Element& e, const FlowRules& rules) {
  const std::string f = ownStyle(e, "float", &rules), p = ownStyle(e, "position", &rules);
  return (!f.empty() && f != "none") || p == "absolute" || p == "fixed";
}

bool simpleName(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

}  // namespace

FlowRules flowRules(const Document& doc) {
  FlowRules rules;
  const Element* root = doc.documentElement();
  if (!root) return rules;
  for (const Element* e : root->descendants()) {
    if (e->tagName() != "STYLE") continue;
    std::string sheet;
    for (const Element* k : e->childNodes())
      if (k->tagName().empty()) sheet += k->text();
    // Normalizing first removes comments, escapes and invalid rules, so a plain brace scan is
    // enough below.
    sheet = normalizeStyleSheet(sheet);
    size_t at = 0;
    while (at < sheet.size()) {
      const size_t open = sheet.find('{', at);
      if (open == std::string::npos) break;
      const std::string selectors = trimBlanks(sheet.substr(at, open - at));
      int depth = 1;
      size_t i = open + 1;
      // Counts nested braces so that an @media block is skipped as one unit. The end is its
      // closing brace, or the end of the sheet when the braces do not balance.
      for (; i < sheet.size() && depth > 0; ++i) depth += sheet[i] == '{' ? 1 : sheet[i] == '}' ? -1 : 0;
      const size_t end = depth == 0 ? i - 1 : i;
      at = i;
      // Rules inside at-rules (media, ...) are left to the engine.
      if (selectors.empty() || selectors[0] == '@') continue;
      FlowRules::Values values;
      readDeclarations(sheet.substr(open + 1, end - open - 1), values);
      if (values.empty()) continue;
      std::istringstream list(selectors);
      for (std::string one; std::getline(list, one, ',');) {
        one = trimBlanks(one);
        if (one.empty()) continue;
        // Each comma-separated selector is filed by its first character: "#main" goes to byId as
        // "main" and "DIV" goes to byTag as "div". Compound selectors such as "div p" or "a.x"
        // fail simpleName and are ignored.
        auto& map = one[0] == '#' ? rules.byId : one[0] == '.' ? rules.byClass : rules.byTag;
        const std::string name = one[0] == '#' || one[0] == '.' ? one.substr(1) : lowerAscii(one);
        if (!simpleName(name)) continue;
        // A later rule overwrites an earlier value for the same property, so the last one in
        // document order is kept.
        for (const auto& [k, v] : values) map[name][k] = v;
      }
    }
  }
  return rules;
}

bool inFlowBlock(const Element& e, const FlowRules& rules) {
  // Text nodes have an empty tag name, so they are never blocks.
  if (e.tagName().empty() || outOfFlow(e, rules)) return false;
  const std::string d = ownStyle(e, "display", &rules);
  // Any other given display value, such as inline, none or table-cell, makes the element not a
  // block, even when it is a DIV.
  if (!d.empty()) return d == "block" || d == "list-item" || d == "table";
  return tagIn(e.tagName(), {"DIV", "P", "H1", "H2", "H3", "H4", "H5", "H6", "UL", "OL", "DL", "DD", "DT", "LI",
                             "BLOCKQUOTE", "PRE", "FORM", "HR", "ADDRESS", "CENTER", "TABLE", "FIELDSET", "MENU",
                             "DIR"});
}

bool plainInline(const Element& e, const FlowRules& rules) {
  if (e.tagName().empty() || outOfFlow(e, rules)) return false;
  const std::string d = ownStyle(e, "display", &rules);
  // A display value other than "inline", including "inline-block", makes the element not a plain
  // inline whatever its tag.
  if (!d.empty()) return d == "inline";
  return tagIn(e.tagName(), {"SPAN", "A", "B", "I", "U", "S", "EM", "STRONG", "FONT", "SMALL", "BIG", "SUB", "SUP",
                             "CODE", "TT", "KBD", "VAR", "CITE", "ABBR", "ACRONYM", "DFN", "LABEL", "STRIKE", "INS",
                             "DEL", "NOBR", "SAMP"});
}

bool trailingBlank(const Element& text) {
  const Element* parent = text.parent();
  if (!text.tagName().empty() || !parent || !tagIn(parent->tagName(), {"TD", "TH"})) return false;
  const auto& kids = parent->childNodes();
  // Alone, it may stand between generated contents.
  if (kids.size() < 2 || kids.back() != &text || kids[kids.size() - 2]->tagName().empty()) return false;
  for (char c : text.text())
    if (!isSpace(c)) return false;
  // Only the cell's own style attribute is consulted here, with no sheet rules. Any white-space
  // value starting with "pre" (pre, pre-wrap, pre-line) keeps the blank.
  return ownStyle(*parent, "white-space").rfind("pre", 0) != 0;
}

}  // namespace qv::browser
