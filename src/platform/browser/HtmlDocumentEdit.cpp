// The document model's tree changes: what a page's scripts do to it
// (appendChild, innerHTML, createElement, document.write).
#include <algorithm>

#include "platform/browser/HtmlDocument.h"

namespace qv::browser {
namespace {

bool isEmptyTag(const std::string& tag) {
  static const char* const kEmpty[] = {"AREA", "BASE", "BASEFONT", "BGSOUND", "BR", "COL", "EMBED", "FRAME",
                                       "HR",   "IMG",  "INPUT",    "LINK",    "META", "PARAM", "WBR"};
  return std::any_of(std::begin(kEmpty), std::end(kEmpty), [&](const char* t) { return tag == t; });
}

// Replaces &, < and > everywhere, and " only inside attribute values, byte by byte, so UTF-8
// sequences pass through unchanged: a"b<c gives a"b&lt;c as text and a&quot;b&lt;c as an
// attribute.
void escape(std::string& out, const std::string& text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: out += c;
    }
  }
}

std::string lowerTag(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void Element::insertBefore(Element* child, Element* before) {
  // A null node, the element itself or a node of another document is ignored, and the layout is
  // not touched.
  if (!child || child == this || child->doc_ != doc_) return;
  // A node cannot go into itself or into one of its own descendants.
  for (const Element* p = this; p; p = p->parent_)
    if (p == child) return;
  // Taken out of its old parent before the insertion point is found, so a move within the same
  // parent leaves it there once.
  if (child->parent_) std::erase(child->parent_->kids_, child);
  // A `before` that is not one of the children puts the node at the end.
  auto at = before ? std::find(kids_.begin(), kids_.end(), before) : kids_.end();
  kids_.insert(at, child);
  child->parent_ = this;
  doc_->touched(true);
}

void Element::removeChild(Element* child) {
  if (!child || child->parent_ != this) return;
  std::erase(kids_, child);
  child->parent_ = nullptr;
  // Only the removed node itself is checked; activeElement() then falls back to body().
  if (doc_->activeElement() == child) doc_->setActiveElement(nullptr);
  doc_->touched(true);
}

std::string Element::innerHtml() const {
  std::string out;
  struct Step {
    const Element* node;
    bool closing;
  };
  // Walks with its own stack, not recursion, so deep pages cannot overflow the call stack.
  // Children are pushed in reverse so the first pops first, and each closing step goes under its
  // children: for P holding "a" and B, the output is <p>a<b>…</b></p>.
  std::vector<Step> stack;
  for (auto it = kids_.rbegin(); it != kids_.rend(); ++it) stack.push_back({*it, false});
  while (!stack.empty()) {
    const Step s = stack.back();
    stack.pop_back();
    const Element& e = *s.node;
    if (s.closing) {
      out += "</" + lowerTag(e.tag_) + ">";
      continue;
    }
    if (e.isText()) {
      // Text inside SCRIPT or STYLE is written raw, without entities.
      const std::string& ptag = e.parent_ ? e.parent_->tag_ : std::string();
      if (ptag == "SCRIPT" || ptag == "STYLE")
        out += e.text_;
      else
        escape(out, e.text_, false);
      continue;
    }
    out += "<" + lowerTag(e.tag_);
    for (const auto& [k, v] : e.attrs_) {
      out += " " + k + "=\"";
      escape(out, v, true);
      out += '"';
    }
    out += '>';
    // Void tags get no end tag, and their children are not written.
    if (isEmptyTag(e.tag_)) continue;
    stack.push_back({&e, true});
    for (auto it = e.kids_.rbegin(); it != e.kids_.rend(); ++it) stack.push_back({*it, false});
  }
  return out;
}

void Element::setInnerHtml(const std::string& utf8) {
  // The old children lose their parent but remain owned by the document, so scripts may insert
  // them again.
  for (Element* k : kids_) k->parent_ = nullptr;
  kids_.clear();
  insertHtml(utf8, nullptr);
}

void Element::setInnerText(const std::string& utf8) {
  for (Element* k : kids_) k->parent_ = nullptr;
  kids_.clear();
  if (!utf8.empty()) appendChild(doc_->createTextNode(utf8));
  doc_->touched(true);
}

std::vector<Element*> Element::insertHtml(const std::string& utf8, Element* before) {
  // Parsed as a fragment; markup over the node limit adds nothing, and an empty list is returned.
  std::vector<Element*> added = doc_->parseInto(utf8, this, before, false);
  doc_->touched(true);
  return added;
}

Element* Document::createElement(const std::string& tag) {
  Element* e = newNode(nullptr);
  for (char c : tag) e->tag_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // An empty tag would make isText() true.
  if (e->tag_.empty()) e->tag_ = "SPAN";  // "" would make a text node
  return e;
}

Element* Document::createTextNode(const std::string& utf8) {
  Element* e = newNode(nullptr);
  e->text_ = utf8;
  return e;
}

}  // namespace qv::browser
