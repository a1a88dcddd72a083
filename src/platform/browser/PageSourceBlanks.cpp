// Blanks that cannot show are left out of what the engine reads: it makes
// a box of some 300 bytes of every blank character, so a page of blank runs
// would cost a hundred times its size while its model stays small.
#include "platform/browser/PageSourceBlanks.h"

#include <string>

#include "platform/browser/PageSource.h"
#include "platform/browser/PresentationalHints.h"

namespace qv::browser {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Whether a sheet or a declaration list may keep blanks: a "white-space"
// whose value begins with "pre", or an @import of sheets not looked at.
bool keepsBlanksIn(const std::string& css) {
  const std::string text = lowerAscii(css);
  if (text.find("@import") != std::string::npos) return true;
  for (size_t at = text.find("white-space"); at != std::string::npos; at = text.find("white-space", at + 1)) {
    size_t v = at + 11;
    while (v < text.size() && (isBlank(text[v]) || text[v] == ':')) ++v;
    if (text.compare(v, 3, "pre") == 0) return true;
  }
  return false;
}

}  // namespace

bool keepsBlanks(const std::string& tag) {
  return tag == "PRE" || tag == "XMP" || tag == "LISTING" || tag == "PLAINTEXT" || tag == "BUTTON";
}

bool inPreformatted(const Element& e) {
  for (const Element* p = &e; p; p = p->parent())
    if (keepsBlanks(p->tagName())) return true;
  return false;
}

std::string collapsedBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (isBlank(text[i]) && i + 1 < text.size() && isBlank(text[i + 1])) {
      while (i + 1 < text.size() && isBlank(text[i + 1])) ++i;
      out += ' ';
      continue;
    }
    out += text[i];
  }
  return out;
}

bool stylesKeepBlanks(const Document& doc, const std::function<std::string(const std::string& href)>& linkedSheet) {
  std::vector<const Element*> stack{doc.documentElement()};
  while (!stack.empty()) {
    const Element* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    const std::string& tag = e->tagName();
    if (tag == "STYLE") {
      for (const Element* k : e->childNodes())
        if (k->tagName().empty() && keepsBlanksIn(k->text())) return true;
      continue;
    }
    if (tag == "LINK" && lowerAscii(e->attribute("rel")).find("stylesheet") != std::string::npos &&
        e->hasAttribute("href") && keepsBlanksIn(linkedSheet(e->attribute("href"))))
      return true;
    if (e->hasAttribute("style") && keepsBlanksIn(e->attribute("style"))) return true;
    for (const Element* k : e->childNodes())
      if (!k->tagName().empty()) stack.push_back(k);
  }
  return false;
}

}  // namespace qv::browser
