/*
 * Rewrites CSS text in three stages. Tokenizer turns the text into CSS 2.1 core tokens: it drops
 * comments and the "<!--" and "-->" marks and decodes escapes. Sheet walks the tokens as
 * statements. It keeps a rule only when its selector passes validSelector, and keeps @import and
 * @media where they are allowed. declarations filters each rule body one declaration at a time,
 * and write prints the survivors back with single spaces. normalizeDeclarations skips the
 * statement level for a style attribute's body. Token positions travel as half-open ranges, and
 * matching and findOutside keep bracketed runs together so a stop character inside them is
 * ignored.
 */
#include "platform/browser/StyleSheetText.h"

#include <cctype>
#include <vector>

#include "platform/browser/PresentationalHints.h"
#include "platform/os/kernel/CodePage.h"

namespace qv::browser {

namespace {

struct Token {
  // BadString marks a string cut off by a line end. A Function's text is its name, with the '('
  // already consumed. Uri stands for a whole url(...) with its address decoded.
  enum Kind { Ident, AtKeyword, String, BadString, Hash, Number, Uri, Function, Space, Delim } kind;
  std::string text;  // decoded; a Number's digits; a Delim's character
  std::string unit;  // a Number's unit, "%" or ""
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isNameChar(unsigned char c) { return isNameStart(c) || std::isdigit(c) || c == '-'; }

class Tokenizer {
 public:
  explicit Tokenizer(const std::string& s) : s_(s) {}

  std::vector<Token> run() {
    std::vector<Token> out;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (isBlank(c)) {
        while (i_ < s_.size() && isBlank(s_[i_])) ++i_;
        // A run of blanks becomes one Space token. push also drops a Space right after another
        // Space, so blanks on both sides of a comment still leave one.
        push(out, {Token::Space, " ", {}});
      } else if (c == '/' && at(1) == '*') {
        const size_t close = s_.find("*/", i_ + 2);
        // An unclosed comment swallows the rest of the text.
        i_ = close == std::string::npos ? s_.size() : close + 2;
      } else if (c == '"' || c == '\'') {
        bool bad = false;
        std::string text = string(bad);
        out.push_back({bad ? Token::BadString : Token::String, text, {}});
      } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && std::isdigit(static_cast<unsigned char>(at(1))))) {
        out.push_back(number());
      } else if (c == '#' && startsName(1)) {
        ++i_;
        out.push_back({Token::Hash, name(), {}});
      } else if (c == '@' && startsIdent(1)) {
        ++i_;
        out.push_back({Token::AtKeyword, ident(), {}});
      } else if (startsIdent(0)) {
        std::string id = ident();
        // An identifier directly followed by '(' becomes a function. "url(" is read whole, so that
        // an unquoted address is not split into tokens.
        if (i_ < s_.size() && s_[i_] == '(') {
          ++i_;
          if (lowerAscii(id) == "url") {
            out.push_back(uri());
          } else {
            out.push_back({Token::Function, id, {}});
          }
        } else {
          out.push_back({Token::Ident, id, {}});
        }
      } else if (c == '<' && s_.compare(i_, 4, "<!--") == 0) {
        i_ += 4;
      } else if (c == '-' && s_.compare(i_, 3, "-->") == 0) {
        i_ += 3;
      } else {
        // Every other character, including braces, brackets, ':', ';' and '!', becomes a
        // one-character Delim. The later stages match on these.
        out.push_back({Token::Delim, std::string(1, c), {}});
        ++i_;
      }
    }
    return out;
  }

 private:
  char at(size_t ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  // A backslash before a line end, or at the end of the text, is not an escape.
  bool escapeAt(size_t ahead) const { return at(ahead) == '\\' && at(ahead + 1) != '\0' && at(ahead + 1) != '\n' && at(ahead + 1) != '\r' && at(ahead + 1) != '\f'; }
  bool startsName(size_t ahead) const { return isNameChar(static_cast<unsigned char>(at(ahead))) || escapeAt(ahead); }
  bool startsIdent(size_t ahead) const {
    // One leading '-' is allowed, so "-x" can start an identifier but "--" and "-1" cannot.
    if (at(ahead) == '-') ++ahead;
    return isNameStart(static_cast<unsigned char>(at(ahead))) || escapeAt(ahead);
  }
  static void push(std::vector<Token>& out, Token t) {
    if (t.kind == Token::Space && !out.empty() && out.back().kind == Token::Space) return;
    out.push_back(std::move(t));
  }

  // After the backslash: a hex code point (and one blank after it) or the character itself.
  void escape(std::string& out) {
    if (std::isxdigit(static_cast<unsigned char>(at(0)))) {
      char32_t cp = 0;
      // Reads up to six hex digits, so "\41 x" yields 'A' followed by "x" once the one blank is
      // consumed. A value of zero, or one beyond 0x10FFFF, becomes U+FFFD.
      for (int n = 0; n < 6 && std::isxdigit(static_cast<unsigned char>(at(0))); ++n, ++i_)
        cp = cp * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(s_[i_])) ? s_[i_] - '0'
                                                                                            : (s_[i_] | 0x20) - 'a' + 10);
      // A CRLF after the digits counts as one blank.
      if (at(0) == '\r' && at(1) == '\n') ++i_;
      if (isBlank(at(0))) ++i_;
      qv::os::appendUtf8(out, cp == 0 || cp > 0x10FFFF ? 0xFFFD : cp);
      return;
    }
    // Any other character stands for itself, so "\:" gives ":".
    out += s_[i_++];
  }

  // Does not check where a name may start. Callers test startsName or startsIdent before calling
  // it or ident().
  std::string name() {
    std::string out;
    while (i_ < s_.size()) {
      if (escapeAt(0)) {
        ++i_;
        escape(out);
      } else if (isNameChar(static_cast<unsigned char>(s_[i_]))) {
        out += s_[i_++];
      } else {
        break;
      }
    }
    return out;
  }
  std::string ident() { return name(); }

  std::string string(bool& bad) {
    const char quote = s_[i_++];
    std::string out;
    while (i_ < s_.size() && s_[i_] != quote) {
      const char c = s_[i_];
      // The line end is left in place and becomes a Space token. The BadString kind later makes
      // the declaration holding it drop.
      if (c == '\n' || c == '\r' || c == '\f') {  // a line end ends the string badly
        bad = true;
        return out;
      }
      if (c != '\\') {
        out += c;
        ++i_;
        continue;
      }
      ++i_;
      // A backslash before a line end adds nothing, with CRLF taken as one line end. A backslash
      // at the very end of the text also adds nothing.
      if (at(0) == '\r' && at(1) == '\n') {
        i_ += 2;
      } else if (at(0) == '\n' || at(0) == '\r' || at(0) == '\f') {
        ++i_;  // an escaped line end continues the string
      } else if (i_ < s_.size()) {
        escape(out);
      }
    }
    if (i_ >= s_.size()) {
      bad = false;  // the end of the sheet closes an open string
      return out;
    }
    // Consumes the closing quote.
    ++i_;
    return out;
  }

  // Only digits and at most one decimal point; a sign is a separate Delim token. "1.5em" gives
  // digits "1.5" and unit "em", and "10%" gives unit "%". In "1." the '.' is left for the next
  // token.
  Token number() {
    std::string digits;
    while (std::isdigit(static_cast<unsigned char>(at(0)))) digits += s_[i_++];
    if (at(0) == '.' && std::isdigit(static_cast<unsigned char>(at(1)))) {
      digits += s_[i_++];
      while (std::isdigit(static_cast<unsigned char>(at(0)))) digits += s_[i_++];
    }
    std::string unit;
    if (at(0) == '%') {
      unit = "%";
      ++i_;
    } else if (startsIdent(0)) {
      unit = ident();
    }
    return {Token::Number, digits, unit};
  }

  // After "url(": the address, quoted or not, up to its ")".
  Token uri() {
    while (isBlank(at(0))) ++i_;
    std::string address;
    if (at(0) == '"' || at(0) == '\'') {
      bool bad = false;
      address = string(bad);
      // A quoted address cut off by a line end gives a Function token named url instead of a Uri.
      if (bad) return {Token::Function, "url", {}};
    } else {
      // An unquoted address stops at a blank, a quote, '(' or ')'. Escapes in it are decoded.
      while (i_ < s_.size() && s_[i_] != ')' && !isBlank(s_[i_]) && s_[i_] != '"' && s_[i_] != '\'' && s_[i_] != '(') {
        if (s_[i_] == '\\') {
          ++i_;
          if (i_ < s_.size()) escape(address);
        } else {
          address += s_[i_++];
        }
      }
    }
    while (isBlank(at(0))) ++i_;
    // Anything other than blanks before the ')' also turns the token into a url Function.
    if (at(0) != ')' && i_ < s_.size()) return {Token::Function, "url", {}};
    // A url( still open at the end of the text is closed as if its ')' were there.
    if (i_ < s_.size()) ++i_;
    return {Token::Uri, address, {}};
  }

  // Holds a reference to the text, not a copy, so the text must outlive the tokenizer. Both entry
  // points only use it as a temporary.
  const std::string& s_;
  size_t i_ = 0;
};

// A Delim's text always holds exactly one character.
bool isDelim(const Token& t, char c) { return t.kind == Token::Delim && t.text[0] == c; }

// The tokens [from, to) written out, blanks as one space.
std::string write(const std::vector<Token>& t, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    const Token& k = t[i];
    switch (k.kind) {
      case Token::Ident: out += k.text; break;
      case Token::AtKeyword: out += "@" + k.text; break;
      case Token::String:
      case Token::BadString:
        out += '"';
        for (char c : k.text) {
          // Strings are always written in double quotes, with quotes and backslashes escaped. A
          // newline can only get into a string through an escape, and it is written as "\a " so
          // the string stays on one line.
          if (c == '"' || c == '\\') out += '\\';
          if (c == '\n') {
            out += "\\a ";
            continue;
          }
          out += c;
        }
        out += '"';
        break;
      case Token::Hash: out += "#" + k.text; break;
      case Token::Number: out += k.text + k.unit; break;
      case Token::Uri:
        // An address holding blanks, brackets or quotes is quoted so it reads back as one url.
        out += k.text.find_first_of(" \t\n()\"'") == std::string::npos ? "url(" + k.text + ")"
                                                                       : "url(\"" + k.text + "\")";
        break;
      case Token::Function: out += k.text + "("; break;
      case Token::Space: out += ' '; break;
      case Token::Delim: out += k.text; break;
    }
  }
  // Trims the spaces that a leading or trailing Space token leaves.
  size_t b = 0, e = out.size();
  while (b < e && out[b] == ' ') ++b;
  while (e > b && out[e - 1] == ' ') --e;
  return out.substr(b, e - b);
}

// The end of a block or bracket opened at `open` (the index past its
// closing token), or t.size() when the sheet ends first.
size_t matching(const std::vector<Token>& t, size_t open) {
  // A stack of the closers still expected; a Function pushes ')'. Only a closer matching the top
  // is popped, so a stray one is passed over: in "(a]b)" the block ends at the ')'.
  std::vector<char> want;
  for (size_t i = open; i < t.size(); ++i) {
    const Token& k = t[i];
    if (k.kind == Token::Function) {
      want.push_back(')');
    } else if (k.kind == Token::Delim) {
      const char c = k.text[0];
      if (c == '{') want.push_back('}');
      if (c == '(') want.push_back(')');
      if (c == '[') want.push_back(']');
      if (!want.empty() && c == want.back()) {
        want.pop_back();
        if (want.empty()) return i + 1;
      }
    }
  }
  return t.size();
}

// The first token at [from, to) that is one of `stops` outside any bracket.
size_t findOutside(const std::vector<Token>& t, size_t from, size_t to, const char* stops) {
  for (size_t i = from; i < to; ++i) {
    const Token& k = t[i];
    // Stops are tested before brackets, so a '{' passed as a stop is found rather than skipped as
    // an opening bracket.
    if (k.kind == Token::Delim && std::string(stops).find(k.text[0]) != std::string::npos) return i;
    if (k.kind == Token::Function || isDelim(k, '(') || isDelim(k, '[') || isDelim(k, '{')) {
      // Jumps to the bracket's closing token, and the loop's increment moves past it. An unclosed
      // bracket runs to the end, and `to` is returned.
      i = matching(t, i) - 1;
    }
  }
  return to;
}

// Accepts type, universal, class, id, attribute and pseudo selectors, joined by blanks or by '>',
// '+' or '~', in a comma list. Any other token kind rejects the whole rule. "a, , b" fails at the
// second comma, "a > > b" fails at the second '>', and "a >" fails at the end.
bool validSelector(const std::vector<Token>& t, size_t from, size_t to) {
  bool empty = true;       // nothing since the last comma
  bool combinator = true;  // a combinator (or the start) just before
  for (size_t i = from; i < to; ++i) {
    const Token& k = t[i];
    switch (k.kind) {
      case Token::Space:
        continue;
      case Token::Ident:
      case Token::Hash:
        empty = combinator = false;
        continue;
      case Token::Delim:
        break;
      default:
        return false;
    }
    const char c = k.text[0];
    if (c == ',') {
      if (empty) return false;
      empty = combinator = true;
    } else if (c == '>' || c == '+' || c == '~') {
      if (combinator) return false;
      combinator = true;
    } else if (c == '*') {
      empty = combinator = false;
    } else if (c == '.') {
      if (i + 1 >= to || t[i + 1].kind != Token::Ident) return false;
      ++i;
      empty = combinator = false;
    } else if (c == ':') {
      // "::" is accepted like ':'. A functional pseudo such as ":lang(en)" is skipped whole
      // without looking inside, and it fails when its ')' lies past the selector's end.
      if (i + 1 < to && isDelim(t[i + 1], ':')) ++i;
      if (i + 1 >= to) return false;
      if (t[i + 1].kind == Token::Function) {
        i = matching(t, i + 1) - 1;
        if (i >= to) return false;
      } else if (t[i + 1].kind != Token::Ident) {
        return false;
      } else {
        ++i;
      }
      empty = combinator = false;
    } else if (c == '[') {
      // [name], [name=value], [name~=value], [name|=value]: value an identifier or a string
      size_t j = i + 1;
      auto skip = [&] {
        while (j < to && t[j].kind == Token::Space) ++j;
      };
      skip();
      if (j >= to || t[j].kind != Token::Ident) return false;
      ++j;
      skip();
      // The operators are read as a Delim pair, so "[title~=]" fails below: after '=' there must
      // be an identifier or a string.
      if (j < to && (isDelim(t[j], '~') || isDelim(t[j], '|'))) ++j;
      if (j < to && isDelim(t[j], '=')) {
        ++j;
        skip();
        if (j >= to || (t[j].kind != Token::Ident && t[j].kind != Token::String)) return false;
        ++j;
        skip();
      } else if (j < to && !isDelim(t[j], ']')) {
        return false;
      }
      if (j >= to || !isDelim(t[j], ']')) return false;
      i = j;
      empty = combinator = false;
    } else {
      return false;
    }
  }
  return !empty && !combinator;
}

// Unit names are compared without case; "" is the unit of a plain number.
bool knownUnit(const std::string& unit) {
  static const char* const kUnits[] = {"",   "%",  "px", "em",   "ex", "in", "cm", "mm", "pt",
                                       "pc", "deg", "rad", "grad", "ms", "s",  "hz", "khz"};
  const std::string u = lowerAscii(unit);
  for (const char* k : kUnits)
    if (u == k) return true;
  return false;
}

// Properties in which a minus directly before a number drops the declaration.
bool nonNegative(const std::string& property) {
  static const char* const kNames[] = {"width",          "height",           "min-width",         "min-height",
                                       "max-width",      "max-height",       "padding",           "padding-top",
                                       "padding-right",  "padding-bottom",   "padding-left",      "border-width",
                                       "border-top-width", "border-right-width", "border-bottom-width",
                                       "border-left-width", "font-size",     "line-height"};
  for (const char* k : kNames)
    if (property == k) return true;
  return false;
}

// The layout engine reads no width keyword of a border, and takes it for
// the colour in a shorthand: they are written as the widths they stand for.
void borderWidthKeywords(std::vector<Token>& value) {
  static const struct {
    const char* keyword;
    const char* px;
  } kWidths[] = {{"thin", "1"}, {"medium", "3"}, {"thick", "5"}};
  for (Token& k : value) {
    if (k.kind != Token::Ident) continue;
    const std::string word = lowerAscii(k.text);
    for (const auto& w : kWidths)
      if (word == w.keyword) k = {Token::Number, w.px, "px"};
  }
}

// The engine reads any number as a weight; CSS 2.1 has nine.
bool validFontWeight(const std::string& v) {
  // Compared with the lower-cased written value, so "Bold" passes but "550" and "bold bold" drop.
  static const char* const kWeights[] = {"normal", "bold", "bolder", "lighter", "inherit", "100", "200",
                                         "300",    "400",  "500",    "600",     "700",     "800", "900"};
  for (const char* k : kWeights)
    if (v == k) return true;
  return false;
}

// One declaration [from, to): "name: value", or "" when CSS 2.1 drops it.
std::string declaration(const std::vector<Token>& t, size_t from, size_t to) {
  while (from < to && t[from].kind == Token::Space) ++from;
  // A declaration must start with an identifier followed by ':', so "color red" and ": red" both
  // give "".
  if (from >= to || t[from].kind != Token::Ident) return {};
  const std::string name = lowerAscii(t[from].text);
  size_t i = from + 1;
  while (i < to && t[i].kind == Token::Space) ++i;
  if (i >= to || !isDelim(t[i], ':')) return {};
  size_t valueFrom = i + 1, valueTo = to;
  while (valueTo > valueFrom && t[valueTo - 1].kind == Token::Space) --valueTo;
  // "! important", blanks allowed between
  bool important = false;
  // With "red ! important", the end steps back over "important" and the blank to the '!'. The
  // value then ends before the '!', and the blank left over is trimmed by write.
  if (valueTo > valueFrom && t[valueTo - 1].kind == Token::Ident && lowerAscii(t[valueTo - 1].text) == "important") {
    size_t j = valueTo - 1;
    while (j > valueFrom && t[j - 1].kind == Token::Space) --j;
    if (j > valueFrom && isDelim(t[j - 1], '!')) {
      important = true;
      valueTo = j - 1;
    }
  }
  // Matches "color" and every property ending in "-color", such as "border-top-color".
  const bool colour = name == "color" || (name.size() > 6 && name.compare(name.size() - 6, 6, "-color") == 0);
  bool any = false;
  for (size_t j = valueFrom; j < valueTo; ++j) {
    const Token& k = t[j];
    if (k.kind != Token::Space) any = true;
    if (k.kind == Token::BadString || k.kind == Token::AtKeyword) return {};
    // Any '!' still in the value is not a valid important mark, so "red !foo" drops the
    // declaration.
    if (k.kind == Token::Delim && (k.text[0] == '{' || k.text[0] == '}' || k.text[0] == '!')) return {};
    if (k.kind == Token::Number && !knownUnit(k.unit)) return {};
    if (k.kind == Token::Hash) {  // only colours are written with a hash
      // A hash in any property must be 3 or 6 hex digits: "#fff" passes, while "#abcd" and "#ggg"
      // drop the declaration.
      bool hex = k.text.size() == 3 || k.text.size() == 6;
      for (char c : k.text) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
      if (!hex) return {};
    }
    if (k.kind == Token::String && colour) return {};
    // The tokenizer reads "-5px" as a '-' Delim and a Number, so "width: -5px" drops while
    // "margin: -5px" stays.
    if (isDelim(k, '-') && j + 1 < valueTo && t[j + 1].kind == Token::Number && nonNegative(name)) return {};
  }
  // A value of nothing but blanks drops the declaration.
  if (!any) return {};
  if (name == "font-weight" && !validFontWeight(lowerAscii(write(t, valueFrom, valueTo)))) return {};
  std::vector<Token> value(t.begin() + static_cast<std::ptrdiff_t>(valueFrom), t.begin() + static_cast<std::ptrdiff_t>(valueTo));
  if (name.compare(0, 6, "border") == 0) borderWidthKeywords(value);
  // The output form is "name: value" with the name lower-cased, plus " !important" when it was
  // given.
  return name + ": " + write(value, 0, value.size()) + (important ? " !important" : "");
}

// The declarations of a block's body [from, to), each ended by "; ".
std::string declarations(const std::vector<Token>& t, size_t from, size_t to) {
  std::string body;
  for (size_t d = from; d < to;) {
    // Each declaration ends at a ';' outside brackets, or at the end of the range. Invalid ones
    // drop one at a time, so "a: 1; b; c: 2" gives "a: 1; c: 2; ".
    const size_t semi = findOutside(t, d, to, ";");
    const std::string decl = declaration(t, d, semi);
    if (!decl.empty()) body += decl + "; ";
    d = semi + 1;
  }
  return body;
}

class Sheet {
 public:
  explicit Sheet(const std::vector<Token>& t) : t_(t) {}

  // `top` is false inside @media, where @import is never kept. Stray ';' and '}' tokens between
  // statements are skipped.
  void statements(size_t from, size_t to, bool top, std::string& out) {
    size_t i = from;
    while (i < to) {
      const Token& k = t_[i];
      if (k.kind == Token::Space || isDelim(k, ';') || isDelim(k, '}')) {
        ++i;
        continue;
      }
      if (k.kind == Token::AtKeyword) {
        i = atRule(i, to, top, out);
        continue;
      }
      // A selector runs to the first '{' or ';' outside brackets. If neither comes before the end,
      // the rest is dropped.
      const size_t open = findOutside(t_, i, to, "{;");
      if (open >= to) break;  // a selector that the sheet cuts off
      if (isDelim(t_[open], ';')) {  // no block: CSS 2.1 reads on to the next block and drops it
        // In "a; b { c: d } e { ... }", reading resumes after the block of b, so that block is
        // dropped together with the selector cut off at the ';'.
        const size_t brace = findOutside(t_, open, to, "{");
        i = brace >= to ? to : std::min(to, matching(t_, brace));
        rules_ = true;
        continue;
      }
      // A block whose '}' never comes runs to the end of the range, which is how a rule cut off at
      // the end of the sheet is closed.
      const size_t close = std::min(to, matching(t_, open));
      rules_ = true;
      if (validSelector(t_, i, open)) {
        // Leaves out the closing '}' when there is one, so a block cut off by the end still keeps
        // all its declarations.
        const size_t end = close > open + 1 && close <= to && isDelim(t_[close - 1], '}') ? close - 1 : close;
        out += write(t_, i, open) + " { " + declarations(t_, open + 1, end) + "}\n";
      }
      i = close;
    }
  }

 private:
  // An at-rule ends at the end of its block, or just past its ';'. The index returned is where
  // statements resumes.
  size_t atRule(size_t at, size_t to, bool top, std::string& out) {
    const std::string name = lowerAscii(t_[at].text);
    const size_t stop = findOutside(t_, at + 1, to, "{;");
    const bool block = stop < to && isDelim(t_[stop], '{');
    const size_t end = block ? std::min(to, matching(t_, stop)) : std::min(to, stop + 1);
    // @import is kept only at the top level, before any rule or other at-rule, and only without a
    // block. @charset does not count against it. An @import whose first token is neither a string
    // nor a url is dropped.
    if (name == "import" && top && !rules_ && !block) {
      size_t j = at + 1;
      while (j < stop && t_[j].kind == Token::Space) ++j;
      if (j < stop && (t_[j].kind == Token::String || t_[j].kind == Token::Uri)) {
        // Whatever follows the address up to the ';' is kept as the media list.
        const std::string media = write(t_, j + 1, stop);
        Token address = t_[j];
        // Changing the kind makes write print the address as url(...), quoted when needed.
        address.kind = Token::Uri;
        out += "@import " + write({address}, 0, 1) + (media.empty() ? "" : " " + media) + ";\n";
      }
    } else if (name == "media" && block) {
      rules_ = true;
      std::string inner;
      // The @media prelude is written as read. Its body gets the same statement pass with `top`
      // false, so rules inside are checked as at the top level and a nested @import drops.
      const size_t innerEnd = end > stop + 1 && isDelim(t_[end - 1], '}') ? end - 1 : end;
      statements(stop + 1, innerEnd, false, inner);
      out += "@media " + write(t_, at + 1, stop) + " {\n" + inner + "}\n";
    } else if (name != "charset") {
      rules_ = true;
    }
    return end;
  }

  // Held by reference; the token vector must outlive the Sheet.
  const std::vector<Token>& t_;
  bool rules_ = false;  // a rule or other at-rule seen: @import no longer counts
};

}  // namespace

std::string normalizeDeclarations(const std::string& block) {
  // A style attribute's body has no selector and no braces, so it goes straight to the declaration
  // filter. The result is a series of "name: value; " entries, or "" when none survive.
  const std::vector<Token> tokens = Tokenizer(block).run();
  return declarations(tokens, 0, tokens.size());
}

std::string normalizeStyleSheet(const std::string& sheet) {
  const std::vector<Token> tokens = Tokenizer(sheet).run();
  std::string out;
  // Only the outermost call has `top` set, which lets an @import at the start of the sheet be
  // kept.
  Sheet(tokens).statements(0, tokens.size(), true, out);
  return out;
}

}  // namespace qv::browser
