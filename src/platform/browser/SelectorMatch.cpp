/*
 * Matches three kinds of selector condition against the element itself: "[a~=v]", "[a|=v]" and
 * ":lang(c)". All other conditions go to the engine. selectElement scans the simple selector's
 * attribute conditions. When none of them is one of these three, it hands the selector to `rest`
 * unchanged. Otherwise it checks each such condition here and stops at the first one that fails.
 * If all pass, it calls `rest` with a selector that keeps only the tag and the conditions it did
 * not handle.
 */
#include "platform/browser/SelectorMatch.h"

#include <string>

#include "platform/browser/PresentationalHints.h"

namespace qv::browser {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool isLang(const litehtml::css_attribute_selector& a) {
  return a.condition == litehtml::select_pseudo_class && a.val.compare(0, 5, "lang(") == 0;
}

// Only these two of the engine's conditions can come from a sheet: ours
// drops "*=", "^=" and "$=", which CSS 2.1 does not know.
bool isOwn(const litehtml::css_attribute_selector& a) {
  return a.condition == litehtml::select_contain_str || a.condition == litehtml::select_start_str || isLang(a);
}

// Splits the value at blanks and compares each whole run with the word, so "a bc" holds "bc" but
// not "b". An empty word never matches, even in an empty value.
bool hasWord(const std::string& value, const std::string& word) {
  if (word.empty()) return false;
  for (size_t i = 0; i < value.size();) {
    while (i < value.size() && isBlank(value[i])) ++i;
    size_t end = i;
    while (end < value.size() && !isBlank(value[end])) ++end;
    if (end > i && value.compare(i, end - i, word) == 0) return true;
    i = end;
  }
  return false;
}

// "v" or "v-..."
bool isCodeOrSubcode(const std::string& value, const std::string& code) {
  // With code "en", the values "en" and "en-us" match but "eng" does not, because the character
  // after the prefix must be '-'.
  return value.compare(0, code.size(), code) == 0 &&
         (value.size() == code.size() || value[code.size()] == '-');
}

// The language of an element: its own lang attribute or its nearest
// ancestor's.
std::string languageOf(const litehtml::element& el) {
  for (const litehtml::element* e = &el; e; e = e->parent().get()) {
    if (const char* lang = e->get_attr("lang")) return lang;
    if (const char* lang = e->get_attr("xml:lang")) return lang;
  }
  return {};
}

bool matches(const litehtml::element& el, const litehtml::css_attribute_selector& a) {
  if (isLang(a)) {
    const size_t close = a.val.find(')');
    // The code is the text after "lang(" up to the first ')', lower-cased and trimmed, so "lang(
    // EN )" gives "en". Case is ignored on both sides of the comparison.
    std::string code = lowerAscii(a.val.substr(5, close == std::string::npos ? std::string::npos : close - 5));
    while (!code.empty() && isBlank(code.back())) code.pop_back();
    while (!code.empty() && isBlank(code.front())) code.erase(0, 1);
    return !code.empty() && isCodeOrSubcode(lowerAscii(languageOf(el)), code);
  }
  const char* attribute = el.get_attr(a.attribute.c_str());
  if (!attribute) return false;
  const std::string value = attribute;
  if (a.condition == litehtml::select_contain_str) return hasWord(value, a.val);
  return isCodeOrSubcode(value, a.val);
}

}  // namespace

int selectElement(const litehtml::element& el, const litehtml::css_element_selector& selector,
                  const std::function<int(const litehtml::css_element_selector&)>& rest) {
  bool any = false;
  for (const auto& a : selector.m_attrs) any = any || isOwn(a);
  if (!any) return rest(selector);
  // Only the tag and the conditions not handled here are carried over into the selector given to
  // `rest`.
  litehtml::css_element_selector others;
  others.m_tag = selector.m_tag;
  for (const auto& a : selector.m_attrs) {
    if (!isOwn(a)) {
      others.m_attrs.push_back(a);
    } else if (!matches(el, a)) {
      // A failed condition answers at once, and `rest` is not called.
      return litehtml::select_no_match;
    }
  }
  return rest(others);
}

}  // namespace qv::browser
