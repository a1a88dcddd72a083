/*
 * Builds and serves a script-facing tree of a page. libxml2's HTML parser reads the text, and
 * parseInto copies its nodes into Element objects that the Document allocates in blocks and owns,
 * with upper-cased tag names and lower-cased attribute names. Element answers attribute, text,
 * form value, caret and form submission queries. Its changes call Document::touched, which bumps
 * the layout revision when layout may change and fires the changed callback. Document::make builds
 * the top page, then loads frames breadth-first under a shared count and a depth limit, each frame
 * a Document of its own. The lookups shown here walk the tree on every call.
 */
#include "platform/browser/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>

#include "platform/browser/HtmlInterfaces.h"
#include "platform/browser/Url.h"

namespace qv::browser {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Comparing sizes first skips lower-casing strings that cannot match.
bool equalsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && lower(a) == lower(b);
}
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Tags around which innerText starts new lines; they are upper-case because tag_ is stored that
// way.
bool isBlock(const std::string& tag) {
  static const char* const blocks[] = {"P",  "DIV", "H1", "H2", "H3",    "H4",       "H5",    "H6",  "LI", "UL",
                                       "OL", "TR",  "TABLE", "PRE", "BLOCKQUOTE", "ADDRESS", "CENTER", "DL", "DT",
                                       "DD", "FORM", "HR", "TITLE"};
  return std::find(std::begin(blocks), std::end(blocks), tag) != std::end(blocks);
}

// Form encoding: letters, digits and *-._ are kept, a space becomes '+', and every other byte
// becomes % with two upper-case hex digits. For example, "a b/" gives a+b%2F, and each byte of a
// multibyte character is escaped on its own.
std::string urlEncodeBytes(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Turns each line end, CR, LF or CR LF, into one CR LF: "a\rb\nc\r\nd" becomes "a\r\nb\r\nc\r\nd".
std::string crlf(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// ---- Style ----------------------------------------------------------------

std::string Style::get(const std::string& cssName) const {
  // Names are stored lower-cased, so lookups ignore case; a missing property gives an empty
  // string.
  std::string n = lower(cssName);
  for (const auto& [k, v] : decls_)
    if (k == n) return v;
  return "";
}

// An empty value removes the declaration. An existing name keeps its place, and a new one is
// appended, so cssText lists names in the order they were first set.
void Style::set(const std::string& cssName, const std::string& value) {
  std::string n = lower(trim(cssName));
  auto it = std::find_if(decls_.begin(), decls_.end(), [&](const auto& d) { return d.first == n; });
  if (value.empty()) {
    if (it != decls_.end()) decls_.erase(it);
  } else if (it != decls_.end()) {
    it->second = value;
  } else {
    decls_.emplace_back(n, value);
  }
}

// Names come out upper-cased and declarations are joined by a space: color set to red gives
// "COLOR: red;".
std::string Style::cssText() const {
  std::string out;
  for (const auto& [k, v] : decls_) {
    if (!out.empty()) out += " ";
    out += upper(k) + ": " + v + ";";
  }
  return out;
}

// Replaces every declaration. The text is split at each ';' and each piece at its first ':', so a
// value may itself contain colons. The loop runs to i == size so that a last declaration without
// ';' is read. Pieces with no colon or no name are skipped, and empty values are dropped by set().
void Style::setCssText(const std::string& text) {
  decls_.clear();
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = text.find(';', i);
    if (end == std::string::npos) end = text.size();
    std::string decl = text.substr(i, end - i);
    size_t colon = decl.find(':');
    if (colon != std::string::npos) {
      std::string name = trim(decl.substr(0, colon)), value = trim(decl.substr(colon + 1));
      if (!name.empty()) set(name, value);
    }
    i = end + 1;
  }
}

// ---- Element --------------------------------------------------------------

std::vector<Element*> Element::children() const {
  // Element children only; text nodes are skipped.
  std::vector<Element*> out;
  for (Element* k : kids_)
    if (!k->isText()) out.push_back(k);
  return out;
}

// Pre-order, in document order, without this element. Children are pushed in reverse, so the first
// child is popped first.
std::vector<Element*> Element::descendants() const {
  std::vector<Element*> out;
  std::vector<const Element*> stack{this};
  while (!stack.empty()) {
    const Element* e = stack.back();
    stack.pop_back();
    if (e != this) out.push_back(const_cast<Element*>(e));
    for (auto it = e->kids_.rbegin(); it != e->kids_.rend(); ++it)
      if (!(*it)->isText()) stack.push_back(*it);
  }
  return out;
}

bool Element::hasAttribute(const std::string& name) const {
  std::string n = lower(name);
  return std::any_of(attrs_.begin(), attrs_.end(), [&](const auto& a) { return a.first == n; });
}

std::string Element::attribute(const std::string& name) const {
  std::string n = lower(name);
  for (const auto& [k, v] : attrs_)
    if (k == n) return v;
  return "";
}

// "classname" is stored as "class". A style attribute is re-parsed into style_, and setting
// checked to any value, even an empty one, marks the element checked. Every call counts as a
// layout change.
void Element::setAttribute(const std::string& name, const std::string& value) {
  std::string n = lower(name);
  if (n == "classname") n = "class";
  auto it = std::find_if(attrs_.begin(), attrs_.end(), [&](const auto& a) { return a.first == n; });
  if (it != attrs_.end())
    it->second = value;
  else
    attrs_.emplace_back(n, value);
  if (n == "style") style_.setCssText(value);
  if (n == "checked") checked_ = true;
  doc_->touched(true);
}

void Element::removeAttribute(const std::string& name) {
  std::string n = lower(name);
  std::erase_if(attrs_, [&](const auto& a) { return a.first == n; });
  // Removing style also clears the parsed declarations, so style_ and the attribute stay in step.
  if (n == "style") style_.setCssText("");
  doc_->touched(true);
}

// With bit 2 of flags set, the raw attribute text is returned. Without it, "value" on a form
// control gives the current value rather than the markup's, a missing attribute gives an empty
// string, and URL-valued attributes come back resolved against the document's URL.
std::string Element::getAttribute(const std::string& name, long flags) const {
  std::string n = lower(name);
  if (n == "classname") n = "class";
  if (n == "htmlfor") n = "for";
  if (!(flags & 2)) {
    if (n == "value" && isFormControl()) return value();
    if (!hasAttribute(n)) return "";
    if (n == "href" || n == "src" || n == "action" || n == "background" || n == "longdesc" || n == "usemap")
      return resolveUrl(doc_->url(), attribute(n));
  }
  return attribute(n);
}

// Walks the subtree with an explicit stack. A block pushes a closing marker, so it gets a line
// break both before and after its contents. Whitespace collapses to single spaces, never at a line
// start, except in text with a PRE or TEXTAREA ancestor, which is copied as it is. For example,
// two paragraphs holding "a  b" and "c" give "a b", a CR LF, then "c". Trailing blanks and line
// ends are trimmed.
std::string Element::innerText() const {
  std::string out;
  bool pendingSpace = false;
  auto lineBreak = [&] {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Adds at most one CR LF, and none at the very start, so nested blocks do not stack empty
    // lines.
    if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0)) out += "\r\n";
    pendingSpace = false;
  };
  // Each entry: node, and whether its end is to be handled (block close).
  std::vector<std::pair<const Element*, bool>> stack{{this, false}};
  while (!stack.empty()) {
    auto [e, closing] = stack.back();
    stack.pop_back();
    if (closing) {
      lineBreak();
      continue;
    }
    if (e->isText()) {
      bool pre = false;
      for (const Element* p = e->parent_; p; p = p->parent_)
        if (p->tag_ == "PRE" || p->tag_ == "TEXTAREA") pre = true;
      if (pre) {
        out += e->text_;
        continue;
      }
      for (char c : e->text_) {
        if (isSpace(c)) {
          pendingSpace = true;
        } else {
          if (pendingSpace && !out.empty() && out.back() != '\n') out += ' ';
          pendingSpace = false;
          out += c;
        }
      }
      continue;
    }
    // Scripts, styles, heads and nested titles add no text, but asking one of them directly still
    // reads its own contents.
    if (e->tag_ == "SCRIPT" || e->tag_ == "STYLE" || (e->tag_ == "TITLE" && e != this) || e->tag_ == "HEAD") {
      if (e != this) continue;
    }
    if (e->tag_ == "BR") {
      lineBreak();
      // A break at the very start still yields a line end, which lineBreak alone would not add to
      // empty text.
      if (out.empty()) out += "\r\n";
      continue;
    }
    if (e != this && isBlock(e->tag_)) {
      lineBreak();
      stack.push_back({e, true});
    }
    for (auto it = e->kids_.rbegin(); it != e->kids_.rend(); ++it) stack.push_back({*it, false});
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Writes style_ back into the style attribute after the declarations were edited directly. The
// attribute is rebuilt from cssText, not re-parsed, and an empty style removes it.
void Element::styleChanged() {
  std::string text = style_.cssText();
  auto it = std::find_if(attrs_.begin(), attrs_.end(), [](const auto& a) { return a.first == "style"; });
  if (text.empty()) {
    if (it != attrs_.end()) attrs_.erase(it);
  } else if (it != attrs_.end()) {
    it->second = text;
  } else {
    attrs_.emplace_back("style", text);
  }
  doc_->touched(true);
}

bool Element::isFormControl() const {
  return tag_ == "INPUT" || tag_ == "SELECT" || tag_ == "TEXTAREA" || tag_ == "BUTTON";
}

// A select gives select-one or select-multiple, a textarea gives textarea, and a button with no
// type gives submit. Any other element gives its trimmed, lower-cased type attribute, or text when
// that is empty.
std::string Element::type() const {
  if (tag_ == "SELECT") return hasAttribute("multiple") ? "select-multiple" : "select-one";
  if (tag_ == "TEXTAREA") return "textarea";
  std::string t = lower(trim(attribute("type")));
  if (tag_ == "BUTTON") return t.empty() ? "submit" : t;
  return t.empty() ? "text" : t;
}

namespace {
// A value attribute wins even when empty; otherwise the option's trimmed text.
std::string optionValue(const Element* o) { return o->hasAttribute("value") ? o->attribute("value") : trim(o->innerText()); }

// Every OPTION below the element, including those inside an optgroup, in document order.
std::vector<Element*> optionsOf(const Element* select) {
  std::vector<Element*> out;
  for (Element* e : select->descendants())
    if (e->tagName() == "OPTION") out.push_back(e);
  return out;
}
}  // namespace

std::string Element::value() const {
  // The first selected option wins. Failing that, a single-choice list not set by script reports
  // its first option, and a multiple list reports nothing.
  if (tag_ == "SELECT") {
    auto options = optionsOf(this);
    for (Element* o : options)
      if (o->selected_) return optionValue(o);
    if (!options.empty() && !hasAttribute("multiple") && !valueSet_) return optionValue(options.front());
    return "";
  }
  // A script-set value overrides the markup for every element but select.
  if (valueSet_) return value_;
  if (tag_ == "TEXTAREA") {
    std::string text;
    for (Element* k : kids_)
      if (k->isText()) text += k->text_;
    // A line break right after the start tag belongs to the markup.
    if (text.rfind("\r\n", 0) == 0)
      text.erase(0, 2);
    else if (!text.empty() && text[0] == '\n')
      text.erase(0, 1);
    return text;
  }
  // A checkbox or radio without a value attribute reports "on".
  if (tag_ == "INPUT" && (type() == "checkbox" || type() == "radio") && !hasAttribute("value")) return "on";
  if (tag_ == "OPTION") return optionValue(this);
  return attribute("value");
}

void Element::setValue(const std::string& v) {
  // Selects the first option whose value matches and deselects every other. With no match nothing
  // is selected, and as valueSet_ is now true, value() gives an empty string instead of the first
  // option.
  if (tag_ == "SELECT") {
    bool found = false;
    for (Element* o : optionsOf(this)) {
      o->selected_ = !found && optionValue(o) == v;
      found = found || o->selected_;
    }
    valueSet_ = true;
    doc_->touched(false);
    return;
  }
  value_ = v;
  valueSet_ = true;
  // npos puts the caret at the end, since atCharStart clamps it to the value's length. Value
  // changes pass false to touched, so the layout revision stays as it is.
  caret_ = std::string::npos;
  anchor_ = std::string::npos;
  doc_->touched(false);
}

// Clamps to the value's length, then steps back over UTF-8 continuation bytes (10xxxxxx). In "aé"
// (bytes 61 C3 A9), position 2 falls on A9 and moves to 1.
std::size_t Element::atCharStart(std::size_t at) const {
  const std::string v = value();
  at = std::min(at, v.size());
  // Never inside a character's UTF-8 bytes.
  while (at > 0 && at < v.size() && (static_cast<unsigned char>(v[at]) & 0xC0) == 0x80) --at;
  return at;
}

std::size_t Element::caret() const { return atCharStart(caret_); }

void Element::setCaret(std::size_t at) {
  caret_ = at;
  anchor_ = std::string::npos;
}

void Element::extendCaret(std::size_t at) {
  // The first extension anchors the selection at the current caret; later ones move only the
  // caret.
  if (anchor_ == std::string::npos) anchor_ = caret();
  caret_ = at;
}

// Positions are stored as given; the getters snap them to character starts when read.
void Element::select(std::size_t anchor, std::size_t at) {
  anchor_ = anchor;
  caret_ = at;
}

std::size_t Element::selectionStart() const {
  // With no anchor the selection is empty at the caret.
  return anchor_ == std::string::npos ? caret() : std::min(caret(), atCharStart(anchor_));
}

std::size_t Element::selectionEnd() const {
  return anchor_ == std::string::npos ? caret() : std::max(caret(), atCharStart(anchor_));
}

void Element::setChecked(bool c) {
  checked_ = c;
  doc_->touched(false);
}

// The nearest FORM ancestor, or null when there is none.
Element* Element::form() const {
  for (Element* p = parent_; p; p = p->parent_)
    if (p->tag_ == "FORM") return p;
  return nullptr;
}

std::vector<Element*> Element::formElements() const {
  std::vector<Element*> out;
  for (Element* e : descendants())
    if (e->isFormControl()) out.push_back(e);
  return out;
}

// Matches name or id ignoring case; the first control in document order wins.
Element* Element::formItem(const std::string& nameOrId) const {
  for (Element* e : formElements())
    if (equalsNoCase(e->name(), nameOrId) || equalsNoCase(e->id(), nameOrId)) return e;
  return nullptr;
}

// Without an action attribute the form submits to the document's own URL minus its fragment.
std::string Element::action() const {
  std::string a = attribute("action");
  return a.empty() ? stripFragment(doc_->url()) : resolveUrl(doc_->url(), a);
}

// Anything but post, in any case, means get.
std::string Element::method() const {
  std::string m = lower(trim(attribute("method")));
  return m == "post" ? "post" : "get";
}

// Builds the name=value&... query in document order. Names and values are converted to the page's
// charset and then encoded, and values get CR LF line ends. Controls that are disabled or unnamed
// are skipped. Only the submitter among the buttons is sent: an image submitter sends name.x and
// name.y from `at`. Unchecked checkboxes and radios, and file inputs, are left out. For example, a
// text field q holding "a b" and a checked box x with no value give q=a+b&x=on.
std::string Element::formQuery(const Element* submitter, POINT at) const {
  std::string query;
  const std::string& cs = doc_->charset();
  auto add = [&](const std::string& name, const std::string& value) {
    if (!query.empty()) query += '&';
    query += urlEncodeBytes(encodeForCharset(name, cs)) + "=" + urlEncodeBytes(encodeForCharset(crlf(value), cs));
  };
  for (Element* e : formElements()) {
    std::string name = e->name();
    if (name.empty() || e->hasAttribute("disabled")) continue;
    if (e == submitter) {
      if (e->type() == "image") {
        add(name + ".x", std::to_string(at.x));
        add(name + ".y", std::to_string(at.y));
      } else {
        // A BUTTON submitter sends its raw value attribute; others send getAttribute, which gives
        // a control's current value.
        add(name, e->tag_ == "BUTTON" ? e->attribute("value") : e->getAttribute("value"));
      }
      continue;
    }
    if (e->tag_ == "BUTTON") continue;
    if (e->tag_ == "INPUT") {
      std::string t = e->type();
      if (t == "submit" || t == "reset" || t == "button" || t == "image" || t == "file") continue;
      if ((t == "checkbox" || t == "radio") && !e->checked_) continue;
      add(name, e->value());
    } else if (e->tag_ == "SELECT") {
      auto options = optionsOf(e);
      bool any = false;
      for (Element* o : options)
        if (o->selected_) {
          add(name, optionValue(o));
          any = true;
          // A single-choice list sends only its first selected option; a multiple list sends every
          // selected one.
          if (!e->hasAttribute("multiple")) break;
        }
      // Mirrors value(): an unselected single-choice list not set by script sends its first
      // option.
      if (!any && !options.empty() && !e->hasAttribute("multiple") && !e->valueSet_) add(name, optionValue(options[0]));
    } else if (e->tag_ == "TEXTAREA") {
      add(name, e->value());
    }
  }
  return query;
}

std::string Element::submitUrl(const Element* submitter, POINT at) const {
  std::string base = stripFragment(action());
  size_t q = base.find('?');
  if (q != std::string::npos) base.resize(q);
  return base + "?" + formQuery(submitter, at);
}

// ---- Document -------------------------------------------------------------

Document::~Document() {
  // Releases the reference that setEvent took over.
  if (event_) event_->Release();
}

Element* Document::newNode(Element* parent) {
  // Nodes are made in blocks of an eighth of those made so far, up to
  // kMaxBlock: a page of half a million nodes is then freed a block at a
  // time, not a node at a time, and the room made but unused stays within
  // an eighth of the page (or a few nodes on a small one).
  constexpr size_t kMinBlock = 8, kMaxBlock = 4096;
  if (blockUsed_ == blockSize_) {
    // Element pointers stay valid while nodes are added, because each block stays where it was
    // allocated and only the list of blocks grows. Block sizes start at 8 (up to 64 nodes each
    // block gets 8), reach 100 once 800 nodes exist, and stop at 4096 from 32768 nodes on.
    blockSize_ = std::clamp(nodes_.size() / 8, kMinBlock, kMaxBlock);
    blocks_.push_back(std::make_unique<Element[]>(blockSize_));
    blockUsed_ = 0;
  }
  Element* e = &blocks_.back()[blockUsed_++];
  // nodes_ records creation order, which parseInto relies on to touch only the nodes it made.
  nodes_.push_back(e);
  e->doc_ = this;
  e->parent_ = parent;
  if (parent) parent->kids_.push_back(e);
  return e;
}

namespace {

// The parser's tree of a page, stopped as soon as it has more than
// kMaxPageNodes elements and text runs: a page of millions of tiny elements
// would otherwise take hundreds of megabytes before it could be refused.
struct CountingParse {
  // The parser's own handlers, kept so that each counted handler can forward to them and the tree
  // still gets built.
  startElementSAXFunc startElement = nullptr;
  charactersSAXFunc characters = nullptr;
  ignorableWhitespaceSAXFunc whitespace = nullptr;
  std::size_t nodes = 0;
};

void countNode(void* context) {
  auto* ctxt = static_cast<htmlParserCtxtPtr>(context);
  // The libxml2 context's _private points at the CountingParse that parsePage set up.
  auto* parse = static_cast<CountingParse*>(ctxt->_private);
  // Stopping stops the parse, but the handler still forwards the node that tipped the count;
  // parsePage throws the tree away afterwards.
  if (++parse->nodes > kMaxPageNodes) xmlStopParser(ctxt);
}

void countedStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
  countNode(context);
  auto* parse = static_cast<CountingParse*>(static_cast<htmlParserCtxtPtr>(context)->_private);
  parse->startElement(context, name, attributes);
}

void countedCharacters(void* context, const xmlChar* text, int length) {
  countNode(context);
  auto* parse = static_cast<CountingParse*>(static_cast<htmlParserCtxtPtr>(context)->_private);
  parse->characters(context, text, length);
}

void countedWhitespace(void* context, const xmlChar* text, int length) {
  countNode(context);
  auto* parse = static_cast<CountingParse*>(static_cast<htmlParserCtxtPtr>(context)->_private);
  // Forwards only when the parser had a whitespace handler to begin with.
  if (parse->whitespace) parse->whitespace(context, text, length);
}

// The page's tree, or none when it is empty or has too many nodes
// (`tooMany` set then).
htmlDocPtr parsePage(const std::string& utf8, bool& tooMany) {
  tooMany = false;
  // libxml2 takes an int length, so text past INT_MAX bytes is not parsed.
  const int size = static_cast<int>(std::min<size_t>(utf8.size(), INT_MAX));
  if (size <= 0) return nullptr;
  htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
  if (!ctxt) return nullptr;
  CountingParse parse;
  parse.startElement = ctxt->sax->startElement;
  parse.characters = ctxt->sax->characters;
  // Each replaced SAX handler is saved first, so the counting wraps the parser's tree-building
  // rather than replacing it.
  ctxt->sax->startElement = countedStartElement;
  parse.whitespace = ctxt->sax->ignorableWhitespace;
  ctxt->sax->characters = countedCharacters;
  ctxt->sax->ignorableWhitespace = countedWhitespace;
  ctxt->_private = &parse;
  // The text is always read as UTF-8, ignoring any encoding the page declares. Errors are
  // recovered from silently, and the parser makes no network access.
  htmlDocPtr doc = htmlCtxtReadMemory(ctxt, utf8.data(), size, nullptr, "UTF-8",
                                      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                          HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT);
  // Freeing the context leaves the document it built alive.
  htmlFreeParserCtxt(ctxt);
  // Over the limit, even a partly built tree is discarded, so callers see either the whole page or
  // nothing.
  if (parse.nodes > kMaxPageNodes) {
    tooMany = true;
    if (doc) xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
}

}  // namespace

bool Document::build(const std::string& utf8) {
  // The root HTML element exists before parsing, so the parser's own html element is merged into
  // it rather than nested under it.
  root_ = newNode(nullptr);
  root_->tag_ = "HTML";
  bool tooMany = false;
  parseInto(utf8, root_, nullptr, true, &tooMany);
  if (tooMany) return false;
  // A page with neither BODY nor FRAMESET gets an empty BODY appended to the root.
  if (!body()) {
    Element* b = newNode(root_);
    b->tag_ = "BODY";
  }
  return true;
}

std::vector<Element*> Document::parseInto(const std::string& utf8, Element* into, Element* before, bool whole,
                                          bool* tooMany) {
  static std::once_flag once;
  // libxml2's global setup runs once per process, even when pages are parsed on several threads.
  std::call_once(once, [] { xmlInitParser(); });
  // A fragment is parsed inside an open body, so that scripts and styles
  // it starts with stay where they were written instead of moving to a head.
  const std::string text = whole ? utf8 : "<html><body>" + utf8;
  bool over = false;
  htmlDocPtr doc = parsePage(text, over);
  if (tooMany) *tooMany = over;
  if (over) return {};
  // A whole page takes every top-level node of the parsed tree. Nodes other than elements, text
  // and CDATA, such as comments or a doctype, make no Element.
  xmlNode* top = doc ? xmlDocGetRootElement(doc) : nullptr;
  struct Item {
    xmlNode* node;
    Element* parent;
  };
  std::vector<Item> stack;
  std::vector<xmlNode*> tops;
  if (doc && whole) {
    // Any element outside <html> (libxml2 keeps it a sibling) goes under it.
    for (xmlNode* n = doc->children; n; n = n->next) tops.push_back(n);
  } else if (top) {
    // For a fragment only the children of the parser's body are copied, so the added html and body
    // wrappers never appear.
    xmlNode* body = top->children;
    while (body && !(body->type == XML_ELEMENT_NODE && body->name &&
                     lower(reinterpret_cast<const char*>(body->name)) == "body"))
      body = body->next;
    for (xmlNode* n = body ? body->children : nullptr; n; n = n->next) tops.push_back(n);
  }
  // Pushed in reverse so nodes are copied in document order, which keeps `added` and nodes_ in
  // that order.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) stack.push_back({*it, into});
  const size_t firstNew = nodes_.size();
  std::vector<Element*> added;  // the new top-level nodes, in order
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    xmlNode* n = item.node;
    Element* parent = item.parent;
    Element* e = nullptr;
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      // Empty text nodes make no Element.
      if (n->content && *n->content) {
        e = newNode(parent);
        e->text_ = reinterpret_cast<const char*>(n->content);
      }
    } else if (n->type == XML_ELEMENT_NODE) {
      // The page's html element maps onto root_. Its attributes merge into the root, keeping any
      // name the root already has.
      if (whole && n == top && n->name && lower(reinterpret_cast<const char*>(n->name)) == "html") {
        e = root_;
      } else {
        e = newNode(parent);
        e->tag_ = upper(n->name ? reinterpret_cast<const char*>(n->name) : "");
        // Source line numbers are kept only for whole pages; fragment elements keep the default.
        if (whole) e->line_ = static_cast<int>(xmlGetLineNo(n));
      }
      for (xmlAttr* a = n->properties; a; a = a->next) {
        if (!a->name) continue;
        xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
        std::string name = lower(reinterpret_cast<const char*>(a->name));
        // For a duplicated attribute name, the first value is kept.
        if (!e->hasAttribute(name)) e->attrs_.emplace_back(name, v ? reinterpret_cast<const char*>(v) : "");
        if (v) xmlFree(v);
      }
      std::vector<xmlNode*> kids;
      for (xmlNode* k = n->children; k; k = k->next) kids.push_back(k);
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, e});
    }
    if (e && parent == into && e != root_) added.push_back(e);
  }
  if (doc) xmlFreeDoc(doc);
  // New top-level nodes were appended; they belong before `before`.
  if (before && !added.empty()) {
    auto& kids = into->kids_;
    kids.erase(kids.end() - static_cast<std::ptrdiff_t>(added.size()), kids.end());
    kids.insert(std::find(kids.begin(), kids.end(), before), added.begin(), added.end());
  }

  // Initial form and style state from the markup.
  for (size_t i = firstNew; i < nodes_.size(); ++i) {
    Element* e = nodes_[i];
    if (e->isText()) continue;
    if (e->hasAttribute("style")) e->style_.setCssText(e->attribute("style"));
    if (e->tag_ == "INPUT") e->checked_ = e->hasAttribute("checked");
    if (e->tag_ == "OPTION") e->selected_ = e->hasAttribute("selected");
  }
  // A single-choice list keeps only its last selected option.
  for (size_t i = firstNew; i < nodes_.size(); ++i) {
    Element* sel = nodes_[i];
    if (sel->tag_ != "SELECT" || sel->hasAttribute("multiple")) continue;
    auto options = optionsOf(sel);
    bool seen = false;
    // Walking backwards, every selected option after the first selected one met is cleared, so
    // only the last in document order stays selected.
    for (auto it = options.rbegin(); it != options.rend(); ++it) {
      if ((*it)->selected_ && seen) (*it)->selected_ = false;
      seen = seen || (*it)->selected_;
    }
  }
  return added;
}

std::shared_ptr<Document> Document::fromPage(LoadedPage page) {
  std::shared_ptr<Document> doc(new Document());
  doc->url_ = page.url;
  doc->charset_ = page.charset;
  // A page with too many nodes is dropped entirely and replaced by a generated failure page with
  // TooLarge status and the same URL; its charset is taken too.
  if (!doc->build(page.html)) {
    doc->nodes_.clear();
    doc->blocks_.clear();
    doc->blockSize_ = doc->blockUsed_ = 0;
    page = failedPage(doc->url_, LoadStatus::TooLarge, INET_E_DOWNLOAD_FAILURE);
    doc->charset_ = page.charset;
    doc->build(page.html);
  }
  // The stored page keeps its details but not its text, as the tree now holds the content.
  page.html.clear();
  doc->load_ = std::move(page);
  return doc;
}

std::shared_ptr<Document> Document::make(LoadedPage page, const LoadOptions& options) {
  std::shared_ptr<Document> doc = fromPage(std::move(page));
  // Frames load level by level: a page of many frames that nest (one that
  // frames itself a few dozen times grows by that factor at every level)
  // fills its outer frames before the frame budget runs out.
  int framesLeft = options.maxFrames;
  std::vector<std::pair<Document*, int>> pending{{doc.get(), 0}};
  // An index, not an iterator, because loadFrames appends to `pending` while it is read. Each
  // level's frames are loaded before any deeper level, and framesLeft is shared by them all.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const auto [d, depth] = pending[i];
    d->loadFrames(options, depth, framesLeft, pending);
  }
  return doc;
}

void Document::loadFrames(const LoadOptions& options, int depth, int& framesLeft,
                          std::vector<std::pair<Document*, int>>& next) {
  // Each FRAME and IFRAME, in document order, gets a Frame named by its name attribute, or by its
  // id when the name is empty.
  for (Element* e : all()) {
    if (e->tag_ != "FRAME" && e->tag_ != "IFRAME") continue;
    Frame f;
    f.element = e;
    f.name = e->name().empty() ? e->id() : e->name();
    std::string src = e->attribute("src");
    LoadedPage page;
    // An empty src, a frame deeper than frameDepth, or an exhausted budget gives a blank page that
    // uses up none of the budget. With frameDepth 2, frames of the top page (depth 1) and of its
    // frames (depth 2) load, and frames at depth 3 are blank.
    if (trim(src).empty() || depth + 1 > options.frameDepth || framesLeft <= 0) {
      page = loadPage("about:blank");
    } else {
      --framesLeft;
      LoadRequest request{resolveUrl(url_, src), {}, {}, options.timeoutMs};
      request.offline = options.offline;
      page = loadPage(request);
    }
    f.document = fromPage(std::move(page));
    f.document->windowName_ = f.name;
    // The new document is queued one level deeper, so make() loads its frames in a later round.
    next.emplace_back(f.document.get(), depth + 1);
    frames_.push_back(std::move(f));
  }
}

std::shared_ptr<Document> Document::load(const std::string& urlOrPath, const LoadOptions& options) {
  // A URL or path becomes a request carrying the timeout and the offline flag.
  LoadRequest request{urlOrPath, {}, {}, options.timeoutMs};
  request.offline = options.offline;
  return load(request, options);
}

std::shared_ptr<Document> Document::load(const LoadRequest& request, const LoadOptions& options) {
  return make(loadPage(request), options);
}

std::shared_ptr<Document> Document::fromHtml(const std::string& utf8, const std::string& url,
                                             const std::string& charset, const LoadOptions& options) {
  LoadedPage page;
  // The URL is normalised and the text run through decodePage as UTF-8. The charset is kept as
  // given, and it is the one forms later encode in.
  page.url = normalizeUrl(url);
  page.charset = charset;
  page.html = decodePage(utf8, "utf-8");
  return make(std::move(page), options);
}

std::string Document::title() const {
  // Only the first TITLE counts: its direct text children are joined, trimmed, and every
  // whitespace run becomes one space. For example, "  My\n  Page " gives "My Page".
  for (Element* e : elementsByTagName("TITLE")) {
    std::string text;
    for (Element* k : e->kids_)
      if (k->isText()) text += k->text_;
    std::string out;
    bool space = false;
    for (char c : trim(text)) {
      if (isSpace(c)) {
        space = true;
      } else {
        if (space) out += ' ';
        space = false;
        out += c;
      }
    }
    return out;
  }
  return "";
}

Element* Document::body() const {
  // The first BODY or FRAMESET among the root's element children.
  for (Element* e : root_->children())
    if (e->tag_ == "BODY" || e->tag_ == "FRAMESET") return e;
  return nullptr;
}

std::vector<Element*> Document::all() const {
  // The root first, then every element below it in document order; text nodes are left out.
  std::vector<Element*> out{root_};
  auto rest = root_->descendants();
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

std::vector<Element*> Document::elementsByName(const std::string& name) const {
  std::vector<Element*> out;
  // Name or id, matched case-sensitively.
  for (Element* e : all())
    if (e->name() == name || e->id() == name) out.push_back(e);
  return out;
}

Element* Document::elementById(const std::string& id) const {
  // Every id in the document is tried before any name.
  for (Element* e : all())
    if (e->id() == id) return e;
  // The platform's old browser falls back to names here too.
  for (Element* e : all())
    if (e->name() == id) return e;
  return nullptr;
}

std::vector<Element*> Document::elementsByTagName(const std::string& tag) const {
  // Tags are compared upper-cased, and "*" matches every element.
  std::string t = upper(tag);
  std::vector<Element*> out;
  for (Element* e : all())
    if (t == "*" || e->tag_ == t) out.push_back(e);
  return out;
}

std::vector<Element*> Document::forms() const { return elementsByTagName("FORM"); }

std::vector<Element*> Document::links() const {
  std::vector<Element*> out;
  for (Element* e : all())
    if ((e->tag_ == "A" || e->tag_ == "AREA") && e->hasAttribute("href")) out.push_back(e);
  return out;
}

std::vector<Element*> Document::anchors() const {
  std::vector<Element*> out;
  for (Element* e : all())
    if (e->tag_ == "A" && e->hasAttribute("name")) out.push_back(e);
  return out;
}

std::vector<Element*> Document::images() const { return elementsByTagName("IMG"); }

Document* Document::frameDocument(const std::string& name) const {
  // Only this document's direct frames, with names matched ignoring case.
  for (const Frame& f : frames_)
    if (equalsNoCase(f.name, name)) return f.document.get();
  return nullptr;
}

bool Document::setFrameDocument(const std::string& name, std::shared_ptr<Document> doc) {
  for (Frame& f : frames_)
    if (equalsNoCase(f.name, name)) {
      // Replacing a frame's document counts as a layout change.
      f.document = std::move(doc);
      touched(true);
      return true;
    }
  return false;
}

void Document::touched(bool layout) {
  // Every change reaches the changed callback; only those passing true bump the layout revision.
  if (layout) ++layoutRevision_;
  if (changed) changed();
}

// A link matches when the text occurs in its raw href, its resolved href or its inner text. This
// document's links are searched first, then each frame in turn, depth-first.
Element* Document::findLink(const std::string& text) const {
  for (Element* e : links())
    if (e->attribute("href").find(text) != std::string::npos ||
        e->getAttribute("href").find(text) != std::string::npos || e->innerText().find(text) != std::string::npos)
      return e;
  for (const Frame& f : frames_)
    if (Element* e = f.document->findLink(text)) return e;
  return nullptr;
}

Element* Document::formByName(const std::string& name) const {
  for (Element* e : forms())
    if (e->name() == name || e->id() == name) return e;
  return nullptr;
}

bool Document::setField(const std::string& name, const std::string& value) {
  // Sets the first form control whose name or id matches, skipping other elements. For a checkbox
  // or radio, an empty value, "0", "false" or "off" (in any case) unchecks and anything else
  // checks; other controls take the text as their value. Frames are tried only when this document
  // has no match.
  for (Element* e : elementsByName(name)) {
    if (!e->isFormControl()) continue;
    std::string t = e->type();
    if (t == "checkbox" || t == "radio") {
      std::string v = lower(value);
      e->setChecked(!(v.empty() || v == "0" || v == "false" || v == "off"));
    } else {
      e->setValue(value);
    }
    return true;
  }
  for (Frame& f : frames_)
    if (f.document->setField(name, value)) return true;
  return false;
}

qv::com::ComPtr<IHTMLEventObj> Document::event() const { return qv::com::ComPtr<IHTMLEventObj>(event_); }

// Releases the old event, then takes over the new one's reference with detach, which the
// destructor releases in turn.
void Document::setEvent(qv::com::ComPtr<IHTMLEventObj> e) {
  if (event_) event_->Release();
  event_ = e.detach();
}

}  // namespace qv::browser
