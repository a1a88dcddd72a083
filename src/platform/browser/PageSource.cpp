#include "platform/browser/PageSource.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/browser/PageSourceBlanks.h"
#include "platform/browser/SourceFlow.h"
#include "platform/browser/StyleSheetText.h"

namespace qv::browser {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool blank(const std::string& text) {
  for (char c : text)
    if (!isSpace(c)) return false;
  return true;
}

size_t wordsIn(const std::string& text) {
  size_t words = 0;
  bool inWord = false;
  for (char c : text) {
    const bool s = isSpace(c);
    if (!s && !inWord) ++words;
    inWord = !s;
  }
  return words;
}

bool isVoid(const std::string& tag) {
  static const char* const kVoid[] = {"AREA", "BASE",  "BASEFONT", "BGSOUND", "BR",    "COL",  "EMBED",
                                      "FRAME", "HR",   "IMG",      "INPUT",   "ISINDEX", "KEYGEN", "LINK",
                                      "META", "PARAM", "SOURCE",   "TRACK",   "WBR",   "SPACER"};
  for (const char* v : kVoid)
    if (tag == v) return true;
  return false;
}

// Whether the nearest sibling before an element, blank text aside, is a BR.
bool followsBreak(const Element& e) {
  const Element* parent = e.parent();
  if (!parent) return false;
  const auto& kids = parent->childNodes();
  auto it = std::find(kids.begin(), kids.end(), &e);
  while (it != kids.begin()) {
    --it;
    const Element* k = *it;
    if (k->tagName().empty()) {
      if (blank(k->text())) continue;
      return false;
    }
    return k->tagName() == "BR";
  }
  return false;
}

// Elements whose contents the engine never sees.
bool keepsContentsOut(const std::string& tag) {
  return tag == "SELECT" || tag == "TEXTAREA" || tag == "IFRAME" || tag == "SCRIPT" || tag == "NOFRAMES" ||
         tag == "OPTION" || tag == "OPTGROUP" || tag == "OBJECT" || tag == "APPLET" || tag == "FRAMESET";
}

bool isTablePart(const std::string& tag) {
  return tag == "TABLE" || tag == "TBODY" || tag == "THEAD" || tag == "TFOOT" || tag == "TR" || tag == "TD" ||
         tag == "TH" || tag == "CAPTION" || tag == "COLGROUP" || tag == "COL";
}

// Attributes that come as style hints instead.
bool presentational(const std::string& tag, const std::string& name) {
  static const char* const kAlways[] = {
      "bgcolor",    "background", "text",       "link",         "vlink",       "alink",        "align",
      "valign",     "width",      "height",     "border",       "cellpadding", "cellspacing",  "hspace",
      "vspace",     "nowrap",     "clear",      "noshade",      "bordercolor", "leftmargin",   "topmargin",
      "rightmargin", "bottommargin", "marginwidth", "marginheight", "frameborder", "face"};
  for (const char* a : kAlways)
    if (name == a) return true;
  if (name == "color" || name == "size") return tag == "FONT" || tag == "BASEFONT" || tag == "HR";
  if (name == "type") return tag == "OL" || tag == "UL" || tag == "LI";
  return name == kNodeMark || name == "list_index";
}

// The number of a list item: the list's start, counted on by the items
// before it, each value attribute setting the count anew.
long listNumber(const Element& item) {
  const Element* list = item.parent();
  long n = 1;
  if (list && list->tagName() == "OL" && list->hasAttribute("start"))
    n = std::strtol(list->attribute("start").c_str(), nullptr, 10);
  if (!list) return n;
  for (const Element* k : list->childNodes()) {
    if (k->tagName() != "LI") continue;
    if (k->hasAttribute("value")) n = std::strtol(k->attribute("value").c_str(), nullptr, 10);
    if (k == &item) return n;
    ++n;
  }
  return n;
}

bool validName(const std::string& name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != ':' && c != '.') return false;
  return true;
}

std::string lowerTag(const std::string& tag) {
  std::string out = tag;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return validName(out) ? out : "span";
}

void escapeText(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

void escapeAttribute(std::string& out, const std::string& value) {
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// A style sheet's text, which the parser takes raw: nothing in it may end
// the STYLE element early.
void rawStyleText(std::string& out, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') {
      out += "< /";
      ++i;
      continue;
    }
    out += text[i];
  }
}

class Writer {
 public:
  Writer(const SourceOptions& options, std::vector<Element*>& nodes, FlowRules rules)
      : options_(options), nodes_(nodes), rules_(std::move(rules)) {}

  // A start tag with the mark; `extraStyle` goes after the element's own
  // style. A piece of a split inline carries its kind, at the offset given
  // back.
  size_t startTag(const Element& e, const std::string& extraStyle = {}, char piece = 0) {
    const std::string& tag = e.tagName();
    out_ += '<';
    out_ += lowerTag(tag);
    out_ += ' ';
    out_ += kNodeMark;
    out_ += "=\"" + std::to_string(nodes_.size()) + "\"";
    nodes_.push_back(const_cast<Element*>(&e));
    bool styled = false;
    for (const auto& [name, value] : e.attributes()) {
      if (!validName(name) || presentational(tag, name)) continue;
      out_ += ' ' + name + "=\"";
      if (name == "style") {
        escapeAttribute(out_, normalizeDeclarations(value));
        if (!extraStyle.empty()) escapeAttribute(out_, ";" + extraStyle);
        styled = true;
      } else {
        escapeAttribute(out_, value);
      }
      out_ += '"';
    }
    // The engine numbers list items by this attribute.
    if (tag == "LI") out_ += " list_index=\"" + std::to_string(number(e)) + "\"";
    if (!styled && !extraStyle.empty()) {
      out_ += " style=\"";
      escapeAttribute(out_, extraStyle);
      out_ += '"';
    }
    size_t pieceAt = std::string::npos;
    if (piece) {
      out_ += std::string(" ") + kPieceMark + "=\"";
      pieceAt = out_.size();
      out_ += piece;
      out_ += '"';
    }
    out_ += '>';
    return pieceAt;
  }
  void endTag(const Element& e) {
    if (isVoid(e.tagName())) return;
    out_ += "</" + lowerTag(e.tagName()) + ">";
  }

  // An element and everything in it, walked without recursion (pages of
  // thousands of unclosed tags nest as deep as they are long).
  void subtree(const Element& top, int depth, int tables, const std::string& topStyle = {}) {
    struct Step {
      const Element* node;
      int depth, tables;
      bool closing, written;
      bool preformatted = false;  // in an element that keeps its blanks
    };
    std::vector<Step> stack{{&top, depth, tables, false, false, options_.collapseBlanks && inPreformatted(top)}};
    while (!stack.empty()) {
      Step s = stack.back();
      stack.pop_back();
      const Element& e = *s.node;
      if (s.closing) {
        if (s.written) endTag(e);
        continue;
      }
      const std::string& tag = e.tagName();
      if (tag.empty()) {
        if (!trailingBlank(e)) escapeText(out_, options_.collapseBlanks && !s.preformatted ? collapsedBlanks(e.text()) : e.text());
        continue;
      }
      if (tag == "NOSCRIPT" && options_.scriptsEnabled) continue;
      int tablesHere = s.tables + (tag == "TABLE" ? 1 : 0);
      // Too deep for the engine: the tag goes, its contents stay.
      const bool write = s.depth < kMaxDepth && !(isTablePart(tag) && tablesHere > kMaxTables);
      // A line break right after another one makes an empty line.
      if (tag == "BR" && followsBreak(e)) out_ += "&nbsp;";
      if (write && (&e != &top || topStyle.empty()) && splitCalls_ < kMaxSplitNesting && plainInline(e, rules_) &&
          holdsBlock(e, 0)) {
        splitInline(e, s.depth, tablesHere);
        continue;
      }
      if (write) startTag(e, &e == &top ? topStyle : std::string());
      stack.push_back({&e, s.depth, tablesHere, true, write});
      if (keepsContentsOut(tag)) continue;
      if (tag == "STYLE") {
        std::string sheet;
        for (const Element* k : e.childNodes())
          if (k->tagName().empty()) sheet += k->text();
        rawStyleText(out_, normalizeStyleSheet(sheet));
        continue;
      }
      const auto& kids = e.childNodes();
      const bool pre = s.preformatted || keepsBlanks(tag);
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        stack.push_back({*it, s.depth + (write ? 1 : 0), tablesHere, false, false, pre});
    }
  }

  std::string& text() { return out_; }

 private:
  // Whether an inline element holds a block of the flow, in it or in an
  // inline in it.
  bool holdsBlock(const Element& e, int nesting) {
    if (nesting > kMaxSplitNesting) return false;
    if (auto it = holdsBlock_.find(&e); it != holdsBlock_.end()) return it->second;
    bool holds = false;
    for (const Element* k : e.childNodes())
      if (inFlowBlock(*k, rules_) || (plainInline(*k, rules_) && holdsBlock(*k, nesting + 1))) {
        holds = true;
        break;
      }
    holdsBlock_[&e] = holds;
    return holds;
  }

  // An inline that holds blocks, written as its pieces (see SourceFlow.h):
  // the runs of inline content in inline pieces of it and of every split
  // inline around it, each block in block pieces of them all.
  void splitInline(const Element& e, int depth, int tables) {
    ++splitCalls_;
    split_.push_back({&e, {}});
    openPiece(split_.back());
    for (const Element* k : e.childNodes()) {
      const int inner = depth + 1;
      if (plainInline(*k, rules_) && holdsBlock(*k, 0)) {
        splitInline(*k, inner, tables);
      } else if (inFlowBlock(*k, rules_)) {
        for (auto it = split_.rbegin(); it != split_.rend(); ++it) endTag(*it->element);
        for (const Piece& p : split_) startTag(*p.element, {}, kPieceBlock);
        // A block is a world of its own: what splits in it splits there.
        std::vector<Piece> around = std::move(split_);
        split_.clear();
        subtree(*k, depth + static_cast<int>(around.size()), tables);
        split_ = std::move(around);
        for (auto it = split_.rbegin(); it != split_.rend(); ++it) endTag(*it->element);
        for (Piece& p : split_) openPiece(p);
      } else {
        subtree(*k, inner, tables);
      }
    }
    endTag(e);
    // Only now is it known which inline piece was the last.
    const std::vector<size_t>& at = split_.back().kinds;
    for (size_t i = 0; i < at.size(); ++i) out_[at[i]] = i == 0 ? kPieceStart : i + 1 == at.size() ? kPieceEnd : kPieceMiddle;
    split_.pop_back();
    --splitCalls_;
  }
  struct Piece {
    const Element* element;
    std::vector<size_t> kinds;  // where each inline piece's kind was written
  };
  void openPiece(Piece& p) { p.kinds.push_back(startTag(*p.element, {}, kPieceMiddle)); }
  static constexpr int kMaxSplitNesting = 32;
  std::vector<Piece> split_;
  int splitCalls_ = 0;
  std::unordered_map<const Element*, bool> holdsBlock_;

  // List numbers, counted on from the item before in the same list.
  long number(const Element& item) {
    auto it = counters_.find(item.parent());
    long n;
    if (it == counters_.end())
      n = listNumber(item);
    else
      n = item.hasAttribute("value") ? std::strtol(item.attribute("value").c_str(), nullptr, 10) : it->second + 1;
    counters_[item.parent()] = n;
    return n;
  }
  std::unordered_map<const Element*, long> counters_;
  const SourceOptions& options_;
  std::vector<Element*>& nodes_;
  FlowRules rules_;
  std::string out_;
};

// The element that holds the bulk of the body: down from the body through
// the element that holds most of its parent, as long as what lies beside it
// is small (a header, a navigation column, a footer). A table row is not
// cut into its cells, nor is an element whose contents the engine never sees.
const Element* flowRootOf(const Element& body, size_t sliceItems) {
  const Element* root = &body;
  size_t rootItems = countItems(body);
  for (int depth = 0; depth < 16; ++depth) {
    const Element* big = nullptr;
    size_t bigItems = 0;
    for (const Element* k : root->childNodes()) {
      const size_t n = k->tagName().empty() ? 2 * wordsIn(k->text()) : countItems(*k);
      if (!k->tagName().empty() && n > bigItems) big = k, bigItems = n;
    }
    // Beside a cell, what is hidden is laid out again in every slice.
    const size_t besideLimit = root->tagName() == "TR" ? sliceItems / 2 : 4 * sliceItems;
    if (!big || keepsContentsOut(big->tagName()) || isVoid(big->tagName()) || big->childNodes().empty() ||
        rootItems - bigItems > besideLimit)
      break;
    root = big;
    rootItems = bigItems;
  }
  while (root != &body && root->tagName() == "TR") root = root->parent();
  return root;
}

std::string edgeStyle(bool first, bool last) {
  std::string s = "height:auto!important;min-height:0!important;";
  if (!first) s += "margin-top:0!important;padding-top:0!important;border-top-width:0!important;";
  if (!last) s += "margin-bottom:0!important;padding-bottom:0!important;border-bottom-width:0!important;";
  return s;
}

}  // namespace

size_t countItems(const Element& top) {
  size_t items = 0;
  std::vector<const Element*> stack{&top};
  while (!stack.empty()) {
    const Element* e = stack.back();
    stack.pop_back();
    if (e->tagName().empty()) {
      items += 2 * wordsIn(e->text());
      continue;
    }
    ++items;
    if (keepsContentsOut(e->tagName()) || e->tagName() == "STYLE") continue;
    for (const Element* k : e->childNodes()) stack.push_back(k);
  }
  return items;
}

std::vector<PageSlice> planSlices(const Document& doc, size_t sliceItems, size_t wholeItems) {
  const Element* body = doc.body();
  PageSlice whole;
  whole.items = body ? countItems(*body) : 0;
  if (!body || whole.items <= wholeItems || sliceItems == 0) return {whole};
  const Element* root = flowRootOf(*body, sliceItems);
  const auto& kids = root->childNodes();
  std::vector<PageSlice> out;
  PageSlice cur;
  cur.flowRoot = root;
  for (size_t i = 0; i < kids.size(); ++i) {
    cur.items += countItems(*kids[i]);
    cur.last = i + 1;
    if (cur.items >= sliceItems) {
      out.push_back(cur);
      cur = PageSlice{root, i + 1, i + 1, 0};
    }
  }
  if (cur.last > cur.first || out.empty()) out.push_back(cur);
  for (size_t k = 0; k < out.size(); ++k) {
    out[k].isFirst = k == 0;
    out[k].isLast = k + 1 == out.size();
  }
  return out;
}

std::string pageSource(const Document& doc, const PageSlice& slice, const SourceOptions& options,
                       std::vector<Element*>& nodes) {
  nodes.clear();
  Writer w(options, nodes, options.flowRules ? *options.flowRules : flowRules(doc));
  const Element* html = doc.documentElement();
  const Element* body = doc.body();
  if (!slice.flowRoot || !body) {
    w.subtree(*html, 0, 0);
    return std::move(w.text());
  }
  // The elements from the root down to the flow root, then the slice. What
  // lies beside the way down comes before it in the first slice and after
  // it in the last; beside a table cell it comes in every slice, hidden in
  // all but those, so that the columns keep their widths.
  std::vector<const Element*> chain;
  for (const Element* p = slice.flowRoot; p && p != html; p = p->parent()) chain.insert(chain.begin(), p);
  w.startTag(*html);
  for (const Element* k : html->childNodes())
    if (k->tagName() == "HEAD") w.subtree(*k, 1, 0);
  const std::string edges = edgeStyle(slice.isFirst, slice.isLast);
  int depth = 1, tables = 0;
  auto beside = [&](const Element* c, bool before, bool shown) {
    const Element* next = *(std::find(chain.begin(), chain.end(), c) + 1);
    const bool inRow = c->tagName() == "TR", inTable = c->tagName() == "TABLE";
    if (!shown && !inRow && !inTable) return;
    const auto& kids = c->childNodes();
    const auto at = std::find(kids.begin(), kids.end(), next);
    for (auto it = before ? kids.begin() : at + 1; it != (before ? at : kids.end()); ++it) {
      // A table's columns hold no content but draw under the rows of every slice.
      const bool column = (*it)->tagName() == "COL" || (*it)->tagName() == "COLGROUP";
      if (!shown && inTable && !column) continue;
      w.subtree(**it, depth, tables, shown || column ? std::string() : "visibility:hidden!important");
    }
  };
  for (const Element* c : chain) {
    w.startTag(*c, edges);
    ++depth;
    if (c->tagName() == "TABLE") ++tables;
    if (c != slice.flowRoot) beside(c, true, slice.isFirst);
  }
  const auto& kids = slice.flowRoot->childNodes();
  for (size_t i = slice.first; i < slice.last && i < kids.size(); ++i) w.subtree(*kids[i], depth, tables);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (*it != slice.flowRoot) beside(*it, false, slice.isLast);
    w.endTag(**it);
    --depth;
  }
  w.endTag(*html);
  return std::move(w.text());
}

}  // namespace qv::browser
