// The insertion point of a page's text fields: where a click puts it, the
// keys that move it, and the character steps of UTF-8 text it moves by.
#include "platform/browser/HtmlDocument.h"
#include "platform/browser/LayoutBoxes.h"
#include "platform/browser/PageLayout.h"
#include "platform/browser/PageView.h"
#include "platform/os/user/Input.h"

namespace qv::browser {

namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t PageView::previousChar(const std::string& utf8, std::size_t at) {
  at = std::min(at, utf8.size());
  if (at == 0) return 0;
  --at;
  while (at > 0 && continuation(utf8[at])) --at;
  // A line break of a text area is one step.
  if (at > 0 && utf8[at] == '\n' && utf8[at - 1] == '\r') --at;
  return at;
}

std::size_t PageView::nextChar(const std::string& utf8, std::size_t at) {
  if (at >= utf8.size()) return utf8.size();
  if (utf8[at] == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n') return at + 2;
  ++at;
  while (at < utf8.size() && continuation(utf8[at])) ++at;
  return at;
}

void PageView::placeCaret(Element& field, POINT pt) {
  prepare();
  if (isFrameset()) return;
  PageLayout* layout = pieceLayout(pieceOf(field));
  if (!layout) return;
  const RECT vp = viewport();
  // The view's point in the layout's coordinates, as boxHere goes the other way.
  if (auto at = layout->caretAt(field, pt.x - vp.left)) field.setCaret(*at);
}

bool PageView::moveCaret(Element& field, UINT vk) {
  const std::string value = field.value();
  const std::size_t at = field.caret();
  std::size_t to = at;
  switch (vk) {
    case VK_LEFT:
      to = previousChar(value, at);
      break;
    case VK_RIGHT:
      to = nextChar(value, at);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = value.size();
      break;
    case VK_DELETE: {
      if (field.hasAttribute("disabled") || field.hasAttribute("readonly")) return true;
      std::string rest = value;
      rest.erase(at, nextChar(value, at) - at);
      field.setValue(rest);
      break;
    }
    default:
      return false;
  }
  field.setCaret(to);
  return true;
}

}  // namespace qv::browser
