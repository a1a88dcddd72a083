#include "platform/browser/SourceFlow.h"

#include <string>

#include "platform/browser/PresentationalHints.h"

namespace qv::browser {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && isSpace(s[a])) ++a;
  while (b > a && isSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// The value the element's style attribute gives a property, lower case
// and without "!important"; "" when it gives none. The last one counts.
std::string ownStyle(const Element& e, const std::string& property) {
  const std::string style = lowerAscii(e.attribute("style"));
  std::string value;
  size_t at = 0;
  while (at < style.size()) {
    size_t end = style.find(';', at);
    if (end == std::string::npos) end = style.size();
    const std::string decl = style.substr(at, end - at);
    at = end + 1;
    const size_t colon = decl.find(':');
    if (colon == std::string::npos || trimmed(decl.substr(0, colon)) != property) continue;
    std::string v = decl.substr(colon + 1);
    if (const size_t bang = v.find('!'); bang != std::string::npos) v.resize(bang);
    value = trimmed(v);
  }
  return value;
}

bool tagIn(const std::string& tag, std::initializer_list<const char*> tags) {
  for (const char* t : tags)
    if (tag == t) return true;
  return false;
}

bool outOfFlow(const Element& e) {
  const std::string f = ownStyle(e, "float"), p = ownStyle(e, "position");
  return (!f.empty() && f != "none") || p == "absolute" || p == "fixed";
}

}  // namespace

bool inFlowBlock(const Element& e) {
  if (e.tagName().empty() || outOfFlow(e)) return false;
  const std::string d = ownStyle(e, "display");
  if (!d.empty()) return d == "block" || d == "list-item" || d == "table";
  return tagIn(e.tagName(), {"DIV", "P", "H1", "H2", "H3", "H4", "H5", "H6", "UL", "OL", "DL", "DD", "DT", "LI",
                             "BLOCKQUOTE", "PRE", "FORM", "HR", "ADDRESS", "CENTER", "TABLE", "FIELDSET", "MENU",
                             "DIR"});
}

bool plainInline(const Element& e) {
  if (e.tagName().empty() || outOfFlow(e)) return false;
  const std::string d = ownStyle(e, "display");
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
  return ownStyle(*parent, "white-space").rfind("pre", 0) != 0;
}

}  // namespace qv::browser
