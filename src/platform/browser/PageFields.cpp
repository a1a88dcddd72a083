// A page's fields by hand: the insertion point of text fields (where a click
// puts it, the keys that move it, the character steps of UTF-8 text it moves
// by) and the list a <select> opens on a click.
#include <algorithm>

#include "platform/browser/HtmlDocument.h"
#include "platform/browser/LayoutBoxes.h"
#include "platform/browser/PageLayout.h"
#include "platform/browser/PageScrollBar.h"
#include "platform/browser/PageView.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/Clipboard.h"
#include "platform/os/user/User.h"

namespace qv::browser {

namespace {
// A UTF-8 continuation byte has its top two bits 10; no caret step, word stop or selection end may
// fall on one.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

// Clamps `at` to the end, steps back one byte, then back over continuation bytes to the lead byte.
// Example: in "a" followed by the two bytes of "é", from 3 it goes to 2, a continuation byte, then
// stops at 1.
std::size_t PageView::previousChar(const std::string& utf8, std::size_t at) {
  at = std::min(at, utf8.size());
  if (at == 0) return 0;
  --at;
  while (at > 0 && continuation(utf8[at])) --at;
  // A line break of a text area is one step.
  if (at > 0 && utf8[at] == '\n' && utf8[at - 1] == '\r') --at;
  return at;
}

// From the end or past it gives the end. A CR LF pair is passed whole; otherwise one byte and then
// the continuation bytes after it, so from the lead byte of a two-byte character at 0 it gives 2.
std::size_t PageView::nextChar(const std::string& utf8, std::size_t at) {
  if (at >= utf8.size()) return utf8.size();
  if (utf8[at] == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n') return at + 2;
  ++at;
  while (at < utf8.size() && continuation(utf8[at])) ++at;
  return at;
}

// Maps the view's point into the layout by the offset between where the view shows the field and
// where the layout put it. Example: layout box left 100, view box left 40, click at x 50 gives x
// 110 in the layout. Nothing happens in a frameset or when either box is missing; `extend` picks
// extendCaret over setCaret.
void PageView::placeCaret(Element& field, POINT pt, bool extend) {
  prepare();
  if (isFrameset()) return;
  PageLayout* layout = pieceLayout(pieceOf(field));
  const auto inLayout = layout ? layout->boxOf(field) : std::nullopt;
  const auto inView = boxHere(field);
  if (!inLayout || !inView) return;
  // The view's point in the layout's coordinates.
  const int x = pt.x - (inView->left - inLayout->left), y = pt.y - (inView->top - inLayout->top);
  if (auto at = layout->caretAt(field, x, y)) extend ? field.extendCaret(*at) : field.setCaret(*at);
}

// Replaces the bytes [selectionStart, selectionEnd) with `with` and puts the caret after the new
// text. An empty selection inserts at that point, and an empty `with` deletes the selection.
void PageView::replaceSelection(Element& field, const std::string& with, Element::Undo::Kind kind) {
  std::string value = field.value();
  const std::size_t from = field.selectionStart(), to = field.selectionEnd();
  value.replace(from, to - from, with);
  editField(field, value, from + with.size(), kind);
}

// Every edit of a field goes through here, so the undo record always matches what the field holds
// right after the edit.
void PageView::editField(Element& field, const std::string& value, std::size_t caret, Element::Undo::Kind kind) {
  Element::Undo& u = field.undo();
  // A run of typing (or of Backspace) that goes on where the last left off
  // is taken back whole, as the platform's edit does.
  const bool goesOn = kind != Element::Undo::Other && u.kind == kind && u.after == field.value() &&
                      field.selectionStart() == field.selectionEnd() && field.caret() == u.afterCaret;
  // Only when a run does not go on is the value before this edit taken as the undo point. Within a
  // run, the value from before the run's first edit stays, so a single undo takes back all the
  // typing.
  if (!goesOn) {
    u.kind = kind;
    u.before = field.value();
  }
  // The value and caret after the edit let the next edit tell that it goes on from this one, and
  // let undoEdit tell that nothing else changed the field since.
  u.after = value;
  u.afterCaret = caret;
  field.setValue(value);
  field.setCaret(caret);
}

// Swaps back to the value before the last edit and turns the record around, so the next Ctrl+Z
// redoes.
void PageView::undoEdit(Element& field) {
  Element::Undo& u = field.undo();
  // A value set from elsewhere since (a script, a reset) leaves nothing to undo.
  if (u.kind == Element::Undo::None || u.after != field.value()) {
    u = {};
    return;
  }
  const std::string now = field.value(), back = u.before;
  // What comes back is chosen, as the platform's edit shows it; taking back
  // an insertion leaves the insertion point where it began.
  std::size_t from = 0;
  while (from < now.size() && from < back.size() && now[from] == back[from]) ++from;
  std::size_t same = 0;
  while (same < now.size() - from && same < back.size() - from && now[now.size() - 1 - same] == back[back.size() - 1 - same])
    ++same;
  // `from` is the length of the common prefix, `same` the length of the common suffix that does
  // not overlap it; the bytes between them in `back` are what comes back. Example: now "abXYcd",
  // back "abcd" gives from 2, same 2, to 2, a bare caret at 2. Now "abcd", back "abXYcd" gives
  // from 2, same 2, to 4, which selects "XY". Both ends are then widened out to whole UTF-8
  // characters.
  std::size_t to = back.size() - same;
  while (from > 0 && from < back.size() && continuation(back[from])) --from;
  while (to < back.size() && continuation(back[to])) ++to;
  // The step taken back becomes the one to undo: undoing again redoes.
  u.kind = Element::Undo::Other;
  u.before = now;
  u.after = back;
  u.afterCaret = to;
  field.setValue(back);
  field.select(from, to);
}

// Forward always moves at least one byte, then on to the next stop that is not inside a character,
// and is clamped to the end. Backward gives 0 from 0. Example: in "ab cd" forward from 0,
// positions 1 and 2 are no stops and 3 starts a word, so 3 comes back.
std::size_t PageView::wordStop(const std::string& value, std::size_t at, bool forward) {
  const auto blank = [&](std::size_t i) { return value[i] == ' ' || value[i] == '\t' || value[i] == '\r' || value[i] == '\n'; };
  // The stops are the starts of words and a text area's line ends and
  // starts; blanks alone part words, as in the platform's edit.
  const auto stop = [&](std::size_t i) {
    // The two ends are always stops, so both walks end. A '\r' at `i` marks a line's end, and a
    // '\n' just before `i` marks a line's start.
    if (i == 0 || i >= value.size()) return true;
    if (value[i] == '\r' || value[i - 1] == '\n') return true;
    return !blank(i) && blank(i - 1);
  };
  at = std::min(at, value.size());
  if (forward) {
    do ++at; while (at < value.size() && (!stop(at) || continuation(value[at])));
    return std::min(at, value.size());
  }
  if (at == 0) return 0;
  do --at; while (at > 0 && (!stop(at) || continuation(value[at])));
  return at;
}

// Gives the selected bytes of the value, the same range that replaceSelection replaces.
std::string PageView::selectedText(const Element& field) {
  // A password is not given away, as the platform's edit keeps it.
  if (field.tagName() == "INPUT" && field.type() == "password") return {};
  const std::size_t from = field.selectionStart(), to = field.selectionEnd();
  return field.value().substr(from, to - from);
}

void PageView::selectWord(Element& field) {
  const std::string value = field.value();
  const auto blank = [&](std::size_t i) { return value[i] == ' ' || value[i] == '\t' || value[i] == '\r' || value[i] == '\n'; };
  const std::size_t at = field.caret();
  // Returning on an empty value keeps `pick` below from indexing an empty string.
  if (value.empty()) return;
  // The run the click is in, a word with the blanks after it, as the
  // platform's edit takes it; on blanks, the blanks.
  std::size_t pick = at < value.size() ? at : at - 1;
  // A caret on the first blank after a word picks the word, not the blanks. A caret at the end of
  // the value picks its last byte.
  if (at > 0 && at < value.size() && blank(at) && !blank(at - 1)) pick = at - 1;
  const bool onBlank = blank(pick);
  // Both ends widen over bytes of the same kind as the pick, blank or not, and stop at a line
  // break. Example: "ab  cd" with the caret at 1 gives from 0 and to 2, then the two spaces after
  // the word make it [0,4).
  std::size_t from = pick, to = pick;
  while (from > 0 && blank(from - 1) == onBlank && value[from - 1] != '\n') --from;
  while (to < value.size() && blank(to) == onBlank && value[to] != '\r' && value[to] != '\n') ++to;
  if (!onBlank)
    while (to < value.size() && (value[to] == ' ' || value[to] == '\t')) ++to;
  field.select(from, to);
}

// Returns true for every key it handles, including when a locked field does nothing. The clipboard
// holds text in the ANSI code page, so text is converted each way. Ctrl+A and the word moves also
// work on a locked field.
bool PageView::fieldCommand(Element& field, UINT vk, bool ctrl, bool shift) {
  const bool locked = field.hasAttribute("disabled") || field.hasAttribute("readonly");
  const bool copy = ctrl && (vk == 'C' || vk == VK_INSERT);
  const bool cut = (ctrl && vk == 'X') || (shift && vk == VK_DELETE);
  const bool paste = (ctrl && vk == 'V') || (shift && vk == VK_INSERT);
  if (ctrl && vk == 'A') {
    field.select(0, field.value().size());
  } else if (ctrl && vk == 'Z') {
    if (!locked) undoEdit(field);
  } else if (ctrl && (vk == VK_LEFT || vk == VK_RIGHT)) {
    const std::size_t to = wordStop(field.value(), field.caret(), vk == VK_RIGHT);
    shift ? field.extendCaret(to) : field.setCaret(to);
  } else if (copy || cut) {
    const std::string text = selectedText(field);
    if (!text.empty()) {
      qv::os::setClipboardText(qv::os::utf8ToAnsi(text));
      if (cut && !locked) replaceSelection(field, "", Element::Undo::Other);
    }
  } else if (paste) {
    std::string text;
    // A locked field or an empty clipboard still takes the key, so the paste goes no further.
    if (locked || !qv::os::clipboardText(text)) return true;
    text = qv::os::ansiToUtf8(text);
    // A one-line field takes the first line of what is pasted.
    if (field.tagName() != "TEXTAREA") text = text.substr(0, text.find_first_of("\r\n"));
    // The room left by maxlength is counted in ANSI bytes of the value, less the selection that
    // the paste replaces, and what is pasted is then cut to that many characters. Example:
    // maxlength 10, value 8 bytes, selection 2 gives kept 6 and room 4, so "abcdefg" pastes as
    // "abcd". A negative maxlength is ignored.
    if (const auto max = leadingInt(field.attribute("maxlength")); max && *max >= 0) {
      const std::size_t kept = qv::os::utf8ToAnsi(field.value()).size() -
                               qv::os::utf8ToAnsi(selectedText(field)).size();
      const std::size_t room = kept >= static_cast<std::size_t>(*max) ? 0 : *max - kept;
      std::size_t end = 0;
      for (std::size_t n = 0; n < room && end < text.size(); ++n) end = nextChar(text, end);
      text.resize(end);
    }
    replaceSelection(field, text, Element::Undo::Other);
  } else {
    return false;
  }
  return true;
}

// Handles the arrows, Home, End and Delete; any other key returns false for the caller to handle.
// Home and End go to the ends of the whole value.
bool PageView::moveCaret(Element& field, UINT vk, bool extend) {
  const std::string value = field.value();
  const std::size_t at = field.caret();
  const std::size_t from = field.selectionStart(), to = field.selectionEnd();
  std::size_t next = at;
  switch (vk) {
    case VK_LEFT:
      // A selection collapses to the side the arrow points at.
      next = !extend && from != to ? from : previousChar(value, at);
      break;
    case VK_RIGHT:
      next = !extend && from != to ? to : nextChar(value, at);
      break;
    case VK_HOME:
      next = 0;
      break;
    case VK_END:
      next = value.size();
      break;
    case VK_DELETE: {
      if (field.hasAttribute("disabled") || field.hasAttribute("readonly")) return true;
      // The insertion point stays where it was for the undo to bring back.
      std::string rest = value;
      // With no selection, one character step after the caret goes, a CR LF pair whole; otherwise
      // the selection goes.
      rest.erase(from, (from == to ? nextChar(value, at) : to) - from);
      editField(field, rest, from, Element::Undo::Other);
      return true;
    }
    default:
      return false;
  }
  extend ? field.extendCaret(next) : field.setCaret(next);
  return true;
}

}  // namespace qv::browser

namespace qv::browser {

namespace {
// At most this many rows show at once, each this many pixels high; the list adds 2 pixels for its
// one-pixel frame.
constexpr int kSelectRows = 8;
constexpr int kSelectRowHeight = 16;

// The first selected option, or 0 when none is selected.
int selectedIndex(const std::vector<Element*>& options) {
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i]->selected()) return static_cast<int>(i);
  return 0;
}
}  // namespace

// When every option fits, the bar has no width at the frame's right edge, so the rows reach the
// frame and paintSelectList draws no bar. Otherwise it is a system-width bar inside the frame.
RECT PageView::selectBarRect() const {
  if (selectCount_ <= kSelectRows) return RECT{selectRect_.right - 1, 0, selectRect_.right - 1, 0};
  return RECT{selectRect_.right - 1 - GetSystemMetrics(SM_CXVSCROLL), selectRect_.top + 1, selectRect_.right - 1,
              selectRect_.bottom - 1};
}

// Sets the state that the other list methods share. selectMouseDown's row pick, selectKey and
// paintSelectList read *openSelect_, so they need an open list. No options means nothing opens.
void PageView::openSelectList(Element& select, const RECT& box) {
  const auto options = optionsOf(select);
  if (options.empty()) return;
  openSelect_ = &select;
  selectCount_ = static_cast<int>(options.size());
  const int rows = std::min(kSelectRows, selectCount_);
  // Example: 3 options give 3 rows, 3 * 16 + 2 = 50 pixels.
  const int height = rows * kSelectRowHeight + 2;
  selectRect_ = RECT{box.left, box.bottom, box.right, box.bottom + height};
  // A list that would leave the view opens above the field.
  if (selectRect_.bottom > bounds_.bottom && box.top - height >= bounds_.top)
    selectRect_ = RECT{box.left, box.top - height, box.right, box.top};
  // Scrolls so that the selected option is the last row shown. Example: 20 options with the 13th
  // (index 12) selected gives 12 - 8 + 1 = 5, rows 5 to 12. Index 2 clamps to 0, and index 19
  // gives 12, the most there is.
  selectTop_ = std::clamp(selectedIndex(options) - rows + 1, 0, selectCount_ - rows);
  invalidate();
}

void PageView::closeSelectList() {
  openSelect_ = nullptr;
  invalidate();
}

// Every press is taken while the list is open.
bool PageView::selectMouseDown(POINT pt) {
  if (!PtInRect(&selectRect_, pt)) {
    // The press that closes the list does nothing else.
    closeSelectList();
    return true;
  }
  const RECT bar = selectBarRect();
  if (PtInRect(&bar, pt)) {
    const int rows = std::min(kSelectRows, selectCount_);
    // The bar works in pixels: all options' height, one page of rows, and the top row's offset. A
    // press on the thumb or elsewhere in the bar does not scroll.
    const PageScrollBar sb(bar, selectCount_ * kSelectRowHeight, rows * kSelectRowHeight, selectTop_ * kSelectRowHeight);
    switch (sb.partAt(pt)) {
      case ScrollPart::LineUp: selectTop_ -= 1; break;
      case ScrollPart::LineDown: selectTop_ += 1; break;
      case ScrollPart::PageUp: selectTop_ -= rows; break;
      case ScrollPart::PageDown: selectTop_ += rows; break;
      default: break;
    }
    selectTop_ = std::clamp(selectTop_, 0, selectCount_ - rows);
    invalidate();
    return true;
  }
  // Rows count from one pixel inside the frame. Example: top 3 and a press 40 pixels below the
  // list's top give (40 - 1) / 16 = 2, row 5.
  const int row = selectTop_ + (pt.y - selectRect_.top - 1) / kSelectRowHeight;
  const auto options = optionsOf(*openSelect_);
  if (row >= 0 && row < static_cast<int>(options.size())) openSelect_->setValue(options[row]->value());
  closeSelectList();
  return true;
}

// Moves from the selected option and sets the field's value at once. Page Up and Page Down go rows
// - 1 steps, keeping one row in sight. The list then scrolls just enough to show it. Return,
// Escape and Tab only close the list, since the value is already set.
bool PageView::selectKey(UINT vk) {
  const auto options = optionsOf(*openSelect_);
  const int n = static_cast<int>(options.size());
  const int rows = std::min(kSelectRows, n);
  int at = selectedIndex(options);
  switch (vk) {
    case VK_UP: at -= 1; break;
    case VK_DOWN: at += 1; break;
    case VK_HOME: at = 0; break;
    case VK_END: at = n - 1; break;
    case VK_PRIOR: at -= rows - 1; break;
    case VK_NEXT: at += rows - 1; break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_TAB:
      closeSelectList();
      return true;
    default: return false;
  }
  at = std::clamp(at, 0, n - 1);
  openSelect_->setValue(options[at]->value());
  if (at < selectTop_) selectTop_ = at;
  if (at >= selectTop_ + rows) selectTop_ = at - rows + 1;
  invalidate();
  return true;
}

bool PageView::selectWheel(int delta) {
  const int rows = std::min(kSelectRows, selectCount_);
  // The integer division comes first, so a delta under one notch scrolls nothing. One notch up (a
  // positive WHEEL_DELTA) moves the top 3 rows up.
  selectTop_ = std::clamp(selectTop_ - delta / WHEEL_DELTA * 3, 0, selectCount_ - rows);
  invalidate();
  return true;
}

// Paints from selectTop_ down, at most kSelectRows rows. Each row ends at the bar's left edge, and
// the chosen option is drawn highlighted. The frame is drawn last so that it stays over the rows
// and the bar.
void PageView::paintSelectList(HDC dc) {
  const auto options = optionsOf(*openSelect_);
  const int chosen = selectedIndex(options);
  HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &selectRect_, window);
  DeleteObject(window);
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const RECT bar = selectBarRect();
  for (int i = selectTop_; i < static_cast<int>(options.size()) && i < selectTop_ + kSelectRows; ++i) {
    RECT row{selectRect_.left + 1, selectRect_.top + 1 + (i - selectTop_) * kSelectRowHeight, bar.left,
             selectRect_.top + 1 + (i - selectTop_ + 1) * kSelectRowHeight};
    if (i == chosen) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(i == chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text = row;
    text.left += 2;
    // The option's text is drawn in the ANSI code page, as everywhere on the page.
    const std::string shown = qv::os::utf8ToAnsi(options[i]->innerText());
    DrawText(dc, shown.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  if (bar.right > bar.left) {
    const int rows = std::min(kSelectRows, selectCount_);
    PageScrollBar(bar, selectCount_ * kSelectRowHeight, rows * kSelectRowHeight, selectTop_ * kSelectRowHeight)
        .paint(dc, false, ScrollPart::None);
  }
  FrameRect(dc, &selectRect_, GetSysColorBrush(COLOR_WINDOWFRAME));
}

}  // namespace qv::browser

namespace qv::browser {

namespace {
// The start of each line of a text area's value.
std::vector<std::size_t> lineStarts(const std::string& value) {
  // Always starts with 0 and adds one entry after each '\n', so the size is the number of lines. A
  // value ending in '\n' has an empty last line.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < value.size(); ++i)
    if (value[i] == '\n') starts.push_back(i + 1);
  return starts;
}

std::size_t lineEnd(const std::string& value, const std::vector<std::size_t>& starts, std::size_t line) {
  std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : value.size();
  if (end > starts[line] && value[end - 1] == '\r') --end;
  return end;
}

std::size_t lineOf(const std::vector<std::size_t>& starts, std::size_t at) {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
}
}  // namespace

// The stored top line may be out of range after an edit, so it is clamped to [0, lines - rows]
// before and after the move. Returns whether the view moved, and false when there is no layout.
bool PageView::scrollTextArea(Element& area, int lines) {
  prepare();
  if (isFrameset()) return false;
  PageLayout* layout = pieceLayout(pieceOf(area));
  const auto rows = layout ? layout->textAreaRows(area) : std::nullopt;
  if (!rows) return false;
  const int count = static_cast<int>(lineStarts(area.value()).size());
  const int top = std::clamp(area.scrollLine(), 0, std::max(0, count - *rows));
  const int to = std::clamp(top + lines, 0, std::max(0, count - *rows));
  area.setScrollLine(to);
  return to != top;
}

// The bar lies along the right of the content box, moved into the view's coordinates. Its `line`
// is the bar's pixels per text line, so the scroll bar can work in pixels. Example: a box 66 high
// with 4 rows gives (66 - 2) / 4 = 16.
std::optional<PageView::AreaBar> PageView::textAreaBar(Element& area) {
  prepare();
  if (isFrameset()) return std::nullopt;
  PageLayout* layout = pieceLayout(pieceOf(area));
  const auto box = layout ? layout->contentBoxOf(area) : std::nullopt;
  const auto inLayout = layout ? layout->boxOf(area) : std::nullopt;
  const auto inView = boxHere(area);
  const auto rows = layout ? layout->textAreaRows(area) : std::nullopt;
  if (!box || !inLayout || !inView || !rows) return std::nullopt;
  // The layout's box where the view shows it.
  const int dx = inView->left - inLayout->left, dy = inView->top - inLayout->top;
  AreaBar b;
  b.rect = RECT{box->right + dx - GetSystemMetrics(SM_CXVSCROLL), box->top + dy, box->right + dx, box->bottom + dy};
  b.rows = *rows;
  b.count = static_cast<int>(lineStarts(area.value()).size());
  b.line = std::max(1, (b.rect.bottom - b.rect.top - 2) / b.rows);
  b.top = std::clamp(area.scrollLine(), 0, std::max(0, b.count - b.rows));
  return b;
}

bool PageView::textAreaMouseDown(Element& area, POINT pt) {
  const auto b = textAreaBar(area);
  // A press outside the bar returns false, for the caller to treat as a click on the text.
  if (!b || !PtInRect(&b->rect, pt)) return false;
  const PageScrollBar bar(b->rect, b->count * b->line, b->rows * b->line, b->top * b->line);
  switch (bar.partAt(pt)) {
    case ScrollPart::LineUp: scrollTextArea(area, -1); break;
    case ScrollPart::LineDown: scrollTextArea(area, 1); break;
    case ScrollPart::PageUp: scrollTextArea(area, -b->rows); break;
    case ScrollPart::PageDown: scrollTextArea(area, b->rows); break;
    case ScrollPart::Thumb: {
      // The thumb follows the mouse until the button is let go.
      PageView& r = root();
      // The drag is kept in the root view, so that moves reaching any view find it. The offset
      // keeps the point where the thumb was grabbed under the mouse.
      r.thumbArea_ = &area;
      r.thumbView_ = this;
      r.dragOffset_ = pt.y - bar.thumb().top;
      break;
    }
    default: break;
  }
  return true;
}

// Needs a drag begun by textAreaMouseDown, since it reads the root's thumbArea_.
void PageView::dragTextAreaThumb(POINT pt) {
  PageView& r = root();
  Element& area = *r.thumbArea_;
  const auto b = textAreaBar(area);
  if (!b) return;
  const PageScrollBar bar(b->rect, b->count * b->line, b->rows * b->line, b->top * b->line);
  // To the nearest whole line.
  const int line = (bar.positionForThumb(pt.y - r.dragOffset_) + b->line / 2) / b->line;
  scrollTextArea(area, line - b->top);
}

// Up, Down, Page Up and Page Down keep the byte column, cut to the end of the target line. End
// stays on the caret's line. Home returns at once, without scrolling to the caret.
bool PageView::textAreaKey(Element& area, UINT vk, bool extend) {
  const auto put = [&](std::size_t to) { extend ? area.extendCaret(to) : area.setCaret(to); };
  const std::string value = area.value();
  const auto starts = lineStarts(value);
  const std::size_t at = area.caret();
  const std::size_t line = lineOf(starts, at);
  const std::size_t column = at - starts[line];
  prepare();
  PageLayout* layout = isFrameset() ? nullptr : pieceLayout(pieceOf(area));
  // A page is the rows shown less one, at least 1; with no layout it is 1. Example: 5 rows give 4.
  const int page = std::max(1, (layout ? layout->textAreaRows(area).value_or(0) : 0) - 1);
  long target = static_cast<long>(line);
  switch (vk) {
    case VK_UP: target -= 1; break;
    case VK_DOWN: target += 1; break;
    case VK_PRIOR: target -= page; break;
    case VK_NEXT: target += page; break;
    case VK_HOME: put(starts[line]); return true;
    case VK_END: put(lineEnd(value, starts, line)); break;
    default: return false;
  }
  if (vk != VK_END) {
    const std::size_t to = static_cast<std::size_t>(std::clamp<long>(target, 0, static_cast<long>(starts.size()) - 1));
    put(std::min(starts[to] + column, lineEnd(value, starts, to)));
  }
  keepCaretInView(area);
  return true;
}

// Scrolls only as far as needed: up to the caret's line when it is above the top, or so that it is
// the last row shown when it is below.
void PageView::keepCaretInView(Element& area) {
  prepare();
  PageLayout* layout = isFrameset() ? nullptr : pieceLayout(pieceOf(area));
  const int rows = layout ? layout->textAreaRows(area).value_or(0) : 0;
  if (rows <= 0) return;
  const int caretLine = static_cast<int>(lineOf(lineStarts(area.value()), area.caret()));
  const int top = area.scrollLine();
  if (caretLine < top) scrollTextArea(area, caretLine - top);
  if (caretLine >= top + rows) scrollTextArea(area, caretLine - top - rows + 1);
}

}  // namespace qv::browser
