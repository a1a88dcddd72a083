/*
 * Walks the element tree once in document order, keeping CSS counters in per-name stacks and a
 * quote depth, and rewrites the text of the engine's ::before and ::after boxes. A small tokenizer
 * splits a content value into strings, words and functions. On each element the Walker applies
 * counter-reset, then counter-increment, then fills the box if it is a pseudo box, then visits the
 * children. An element's own counters are therefore already set when its ::before child is filled.
 * counterText turns a counter's value into text for a list-style-type, with roman, alphabetic and
 * fixed-marker forms.
 */
#include "platform/browser/GeneratedContent.h"

#include <litehtml/el_before_after.h>
#include <litehtml/el_space.h>
#include <litehtml/el_text.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/browser/PresentationalHints.h"
#include "platform/browser/PseudoElements.h"
#include "platform/os/kernel/CodePage.h"

namespace qv::browser {

namespace {

// CSS whitespace, the form feed included.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// One token of a content value: a string, a word (open-quote ...) or a
// function with its arguments as written.
struct Token {
  enum Kind { String, Word, Function } kind;
  std::string text;  // the string's characters, the word, the function's name
  // For a Function only: the raw text between its parentheses, with any quoted strings decoded and
  // rewrapped in double quotes by tokens().
  std::string args;
};

// A CSS string starting at s[i] (its quote), escapes decoded; i ends past it.
std::string readString(const std::string& s, size_t& i) {
  // s[i] must be the opening quote; only the same character closes the string, so the other quote
  // kind stays as plain text.
  const char quote = s[i++];
  std::string out;
  while (i < s.size() && s[i] != quote) {
    if (s[i] != '\\') {
      out += s[i++];
      continue;
    }
    ++i;
    if (i >= s.size()) break;
    if (s[i] == '\n') {  // an escaped line end continues the string
      ++i;
      continue;
    }
    // A hex escape takes up to six digits and swallows one following blank. For example, the
    // escape 41 followed by a space and B gives "AB". A code point of zero, or one above 0x10FFFF,
    // becomes U+FFFD.
    if (std::isxdigit(static_cast<unsigned char>(s[i]))) {
      size_t n = 0;
      char32_t cp = 0;
      while (n < 6 && i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) {
        cp = cp * 16 + static_cast<char32_t>(std::stoi(std::string(1, s[i]), nullptr, 16));
        ++i, ++n;
      }
      if (i < s.size() && isBlank(s[i])) ++i;
      qv::os::appendUtf8(out, cp == 0 || cp > 0x10FFFF ? 0xFFFD : cp);
      continue;
    }
    // Any other escaped character stands for itself, so an escaped quote does not end the string.
    out += s[i++];
  }
  // Steps past the closing quote; an unterminated string runs to the end of the value.
  if (i < s.size()) ++i;
  return out;
}

// Blanks separate tokens, and a word ends at a blank, a parenthesis or a quote; a word followed by
// '(' becomes a Function. Words and function names are lower-cased. For example, counter(item,
// upper-roman) ". " gives the Function counter with args "item, upper-roman", then the String ".
// ".
std::vector<Token> tokens(const std::string& value) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (isBlank(c)) {
      ++i;
    } else if (c == '"' || c == '\'') {
      out.push_back({Token::String, readString(value, i), {}});
    } else {
      std::string word;
      while (i < value.size() && !isBlank(value[i]) && value[i] != '(' && value[i] != '"' && value[i] != '\'')
        word += value[i++];
      if (i < value.size() && value[i] == '(') {
        std::string args;
        ++i;
        while (i < value.size() && value[i] != ')') {
          if (value[i] == '"' || value[i] == '\'') {
            // Quoted arguments are re-emitted in double quotes whatever quote they were written
            // with, so that splitArgs and unquote recognise them: attr('title') gets the args
            // "title" in double quotes.
            args += '"' + readString(value, i) + '"';
          } else {
            args += value[i++];
          }
        }
        // Steps past the closing parenthesis.
        ++i;
        out.push_back({Token::Function, lowerAscii(word), args});
      } else {
        out.push_back({Token::Word, lowerAscii(word), {}});
      }
    }
  }
  return out;
}

// Arguments split at commas, blanks around them gone; quoted ones keep quotes.
std::vector<std::string> splitArgs(const std::string& args) {
  // Starts with one empty argument, so empty args still yield one (empty) string. A comma inside
  // double quotes does not split: item, ". ", lower-alpha gives three arguments, the middle one
  // still quoted.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : args) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  for (auto& a : out) {
    size_t b = 0, e = a.size();
    while (b < e && isBlank(a[b])) ++b;
    while (e > b && isBlank(a[e - 1])) --e;
    a = a.substr(b, e - b);
  }
  return out;
}

std::string unquote(const std::string& s) {
  // Strips only double quotes, the only kind tokens() writes into args.
  return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
}

std::string roman(long v, bool upper) {
  // Values outside 1 to 3999 fall back to decimal.
  if (v <= 0 || v >= 4000) return std::to_string(v);
  static const std::pair<int, const char*> kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                        {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                        {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                        {1, "i"}};
  std::string out;
  // Greedy subtraction down the table. For example, 1994 takes m, cm, xc and iv, which gives
  // mcmxciv.
  for (const auto& [n, d] : kDigits)
    while (v >= n) out += d, v -= n;
  if (upper)
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Bijective numbering in an alphabet: a..z, aa, ab ...
std::string alphabetic(long v, const std::u32string& letters) {
  if (v <= 0) return std::to_string(v);
  const long count = static_cast<long>(letters.size());
  std::u32string digits;
  while (v > 0) {
    // Decrementing before each digit leaves no zero digit. With 26 letters, 28 becomes 27, giving
    // b with 1 left; that becomes 0, giving a. The result is "ab", just as 1 is "a", 26 is "z" and
    // 27 is "aa".
    --v;
    digits.insert(digits.begin(), letters[static_cast<size_t>(v % count)]);
    v /= count;
  }
  std::string out;
  for (char32_t c : digits) qv::os::appendUtf8(out, c);
  return out;
}

// An element's space-separated "name [integer]" pairs.
std::vector<std::pair<std::string, long>> counterPairs(const char* value, long byDefault) {
  std::vector<std::pair<std::string, long>> out;
  if (!value) return out;
  std::vector<std::string> words;
  std::string w;
  for (const char* p = value;; ++p) {
    if (!*p || isBlank(*p)) {
      if (!w.empty()) words.push_back(w), w.clear();
      if (!*p) break;
    } else {
      w += *p;
    }
  }
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string name = words[i];
    // "none" or "inherit" anywhere in the list cancels the whole list, including pairs already
    // read.
    if (name == "none" || name == "inherit") return {};
    long n = byDefault;
    if (i + 1 < words.size()) {
      char* end = nullptr;
      const long v = std::strtol(words[i + 1].c_str(), &end, 10);
      if (end && !*end) n = v, ++i;
    }
    out.emplace_back(name, n);
  }
  return out;
}

// counters_ and depth_ persist across the whole walk, so each box sees the state left by
// everything before it in document order.
class Walker {
 public:
  void walk(const litehtml::element::ptr& el) {
    // A display:none subtree is skipped whole: its counters, increments and quotes never count.
    if (!el || el->get_display() == litehtml::display_none) return;
    auto* tag = dynamic_cast<litehtml::html_tag*>(el.get());
    if (!tag) return;
    const auto* parent = el->parent().get();
    for (const auto& [name, n] : counterPairs(el->get_style_property("counter-reset", false, nullptr), 0))
      reset(name, n, parent);
    for (const auto& [name, n] : counterPairs(el->get_style_property("counter-increment", false, nullptr), 1)) {
      // Incrementing a counter with no instance first creates one at 0, scoped to the parent. For
      // example, li { counter-increment: item } without any reset gives the first li 1; its later
      // siblings find that instance and give 2, 3 and so on.
      if (counters_[name].empty()) reset(name, 0, parent);
      counters_[name].back().value += n;
    }
    // Only the engine's pseudo boxes get text; any other element only updates counters.
    if (dynamic_cast<litehtml::el_before_after_base*>(el.get())) fill(*tag);
    // The engine's pseudo boxes are children too: the list is copied, as
    // filling one replaces its own children, not the element's.
    const litehtml::elements_vector kids = tag->children();
    for (const auto& k : kids) walk(k);
    // The counters that this element's children opened end with it.
    for (auto& [name, stack] : counters_)
      while (!stack.empty() && stack.back().scope == el.get()) stack.pop_back();
  }

 private:
  struct Instance {
    long value;
    const litehtml::element* scope;  // the parent of the element that reset it
  };

  // A reset from a deeper element pushes a new instance above the outer ones, which is what lets
  // counters() list every level.
  void reset(const std::string& name, long value, const litehtml::element* scope) {
    auto& stack = counters_[name];
    // A reset on a later sibling replaces the earlier sibling's counter.
    if (!stack.empty() && stack.back().scope == scope) stack.pop_back();
    stack.push_back({value, scope});
  }

  std::string quote(const litehtml::element& el, bool open) {
    // quotes is read with inheritance. A given value other than none supplies its strings as open
    // and close pairs. A value of none leaves no marks, so the depth still changes but nothing is
    // written. An unset value uses two built-in pairs.
    const char* value = el.get_style_property("quotes", true, nullptr);
    std::vector<std::string> marks;
    if (value && lowerAscii(value) != "none") {
      for (const Token& t : tokens(value))
        if (t.kind == Token::String) marks.push_back(t.text);
    } else if (!value) {
      marks = {"\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x98", "\xE2\x80\x99"};
    }
    const size_t pairs = marks.size() / 2;
    if (open) {
      const size_t level = depth_++;
      // Depths beyond the given pairs reuse the last pair. With four marks, pairs is 2, so a third
      // nested open-quote (level 2) takes min(2, 1) = 1, which is marks[2].
      return pairs ? marks[2 * std::min(level, pairs - 1)] : "";
    }
    // A close-quote at depth 0 writes nothing and leaves the depth at 0.
    if (depth_ == 0) return "";
    const size_t level = --depth_;
    return pairs ? marks[2 * std::min(level, pairs - 1) + 1] : "";
  }

  void fill(litehtml::html_tag& box) {
    // content is read from the pseudo box itself, without inheritance; a box without it is left
    // alone.
    const char* value = box.get_style_property("content", false, nullptr);
    if (!value) return;
    const std::string content = value;
    // The engine's own text stands where it reads the value right: double
    // quoted strings and attr() alone.
    const bool ours = content.find('\'') != std::string::npos || content.find('\\') != std::string::npos ||
                      lowerAscii(content).find("counter") != std::string::npos ||
                      lowerAscii(content).find("quote") != std::string::npos;
    // This runs for every box with a content value, including the ones left to the engine's own
    // text.
    keepOutOfTableGroups(box);
    if (!ours) return;
    // attr() reads attributes of the element the pseudo box belongs to, its parent, not of the
    // box.
    const litehtml::element::ptr owner = box.parent();
    // The engine's pictures for url() keep their places among the text.
    std::vector<litehtml::element::ptr> pictures;
    for (size_t i = 0; i < box.get_children_count(); ++i)
      if (auto k = box.get_child(static_cast<int>(i)); k && !dynamic_cast<litehtml::el_text*>(k.get()))
        pictures.push_back(k);
    std::string text;
    for (const Token& t : tokens(content)) {
      if (t.kind == Token::String) {
        text += t.text;
      } else if (t.kind == Token::Word) {
        // Only the current box's quotes property decides the marks, but the depth is shared with
        // every box before it.
        if (t.text == "open-quote" || t.text == "close-quote") text += quote(box, t.text == "open-quote");
        // no-open-quote and no-close-quote move the depth without writing any mark.
        if (t.text == "no-open-quote") ++depth_;
        if (t.text == "no-close-quote" && depth_ > 0) --depth_;
      } else if (t.text == "url") {
        // Each url() leaves kPicture in the text, matched in order with the kept picture children
        // handed to setGeneratedText.
        text += kPicture;
      } else if (t.text == "attr") {
        // The first argument, unquoted, names the attribute; a missing attribute or owner adds
        // nothing.
        if (owner)
          if (const char* a = owner->get_attr(unquote(splitArgs(t.args)[0]).c_str(), nullptr)) text += a;
      } else if (t.text == "counter" || t.text == "counters") {
        const std::vector<std::string> args = splitArgs(t.args);
        const bool all = t.text == "counters";
        // The style is the second argument of counter() and the third of counters(), decimal when
        // absent. For example, counters(item, ".", upper-roman) splits into item, the quoted ".",
        // and upper-roman.
        const std::string style = args.size() > (all ? 2u : 1u) ? lowerAscii(args[all ? 2 : 1]) : "decimal";
        const std::string separator = all && args.size() > 1 ? unquote(args[1]) : "";
        // operator[] makes an empty stack for a name never seen, so an unknown counter prints as 0
        // in the chosen style.
        const auto& stack = counters_[args[0]];
        if (stack.empty()) {
          text += counterText(0, style);
        } else if (!all) {
          text += counterText(stack.back().value, style);
        } else {
          // counters() joins every open instance from outermost to innermost. A stack holding 1
          // then 3, with separator ".", gives "1.3".
          for (size_t i = 0; i < stack.size(); ++i) text += (i ? separator : "") + counterText(stack[i].value, style);
        }
      }
    }
    setGeneratedText(box, text, pictures);
  }

  std::map<std::string, std::vector<Instance>> counters_;
  size_t depth_ = 0;
};

}  // namespace

// none gives empty text, and disc, circle and square map to fixed marker strings whatever the
// value. decimal-leading-zero pads only 0 to 9: 7 gives 07, while 12 and -3 stay as they are.
// Unknown names, decimal included, fall through to plain decimal.
std::string counterText(long value, const std::string& style) {
  if (style == "none") return "";
  if (style == "disc") return "\xE2\x80\xA2";
  if (style == "circle") return "\xE2\x97\xA6";
  if (style == "square") return "\xE2\x96\xAA";
  if (style == "decimal-leading-zero")
    return value >= 0 && value < 10 ? "0" + std::to_string(value) : std::to_string(value);
  if (style == "lower-roman" || style == "upper-roman") return roman(value, style == "upper-roman");
  if (style == "lower-alpha" || style == "lower-latin") return alphabetic(value, U"abcdefghijklmnopqrstuvwxyz");
  if (style == "upper-alpha" || style == "upper-latin") return alphabetic(value, U"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  if (style == "lower-greek") return alphabetic(value, U"\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8\u03B9\u03BA\u03BB\u03BC\u03BD\u03BE\u03BF\u03C0\u03C1\u03C3\u03C4\u03C5\u03C6\u03C7\u03C8\u03C9");
  return std::to_string(value);
}

void fillGeneratedContent(const litehtml::element::ptr& root) {
  // A fresh Walker per call, so counters and quote depth start empty for every root.
  Walker w;
  w.walk(root);
}

}  // namespace qv::browser
