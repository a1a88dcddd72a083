// The edit's editing beyond typing: the text scrolled sideways to keep the
// caret in the field, selection by the mouse (a drag, a double click, a
// Shift+click), the clipboard and one step of undo.
#include <algorithm>

#include "platform/classlib/StdCtrls.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/Clipboard.h"
#include "platform/os/user/User.h"

namespace {
// The text starts a pixel inside the 2-pixel sunken edge.
constexpr int kTextLeft = 3;

bool isWordChar(char c) { return c != ' ' && c != '\t'; }
}  // namespace

std::string TCustomEdit::shownText() const {
  std::string t = Text();
  if (FPasswordChar) t.assign(t.size(), FPasswordChar);
  return t;
}

int TCustomEdit::textX(int Pos) const {
  std::string t = shownText();
  Pos = std::clamp(Pos, 0, static_cast<int>(t.size()));
  return kTextLeft - FScrollX + qv::classlib::measureText(FFont, t.substr(0, static_cast<std::size_t>(Pos))).cx;
}

int TCustomEdit::charAt(int X) const {
  const int n = static_cast<int>(shownText().size());
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i <= n; ++i) {
    int d = std::abs(textX(i) - X);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int TCustomEdit::caretPos() const {
  return FSelLength > 0 && FAnchor > FSelStart ? FSelStart : FSelStart + FSelLength;
}

void TCustomEdit::scrollToCaret() {
  const int field = std::max(1, FWidth - 2 * kTextLeft);
  const std::string t = shownText();
  const int whole = qv::classlib::measureText(FFont, t).cx;
  const int caret = qv::classlib::measureText(FFont, t.substr(0, static_cast<std::size_t>(caretPos()))).cx;
  if (whole < field) {
    FScrollX = 0;
    return;
  }
  if (caret - FScrollX > field - 1) FScrollX = caret - field + 1;
  if (caret < FScrollX) FScrollX = caret;
  // No empty room right of the text while it is longer than the field.
  FScrollX = std::clamp(FScrollX, 0, std::max(0, whole - field + 1));
}

void TCustomEdit::selectTo(int Pos) {
  FSelStart = std::min(FAnchor, Pos);
  FSelLength = std::abs(Pos - FAnchor);
  clampSelection();
  Invalidate();
}

void TCustomEdit::WMMouseMove(TWMMouse& Message) {
  inherited::WMMouseMove(Message);
  if (FSelecting && MouseCapture()) selectTo(charAt(Message.XPos));
}

void TCustomEdit::WMLButtonUp(TWMMouse& Message) {
  FSelecting = false;
  if (MouseCapture()) SetMouseCapture(false);
  inherited::WMLButtonUp(Message);
}

void TCustomEdit::CopyToClipboard() {
  if (FPasswordChar || FSelLength == 0) return;
  qv::os::setClipboardText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (FPasswordChar || FSelLength == 0) return;
  if (FReadOnly) {
    MessageBeep(0);
    return;
  }
  CopyToClipboard();
  replaceSelection("");
}

void TCustomEdit::PasteFromClipboard() {
  std::string text;
  if (!qv::os::clipboardText(text)) return;
  if (FReadOnly) {
    MessageBeep(0);
    return;
  }
  // A one-line field takes the first line.
  text = text.substr(0, text.find_first_of("\r\n"));
  clampSelection();
  if (FMaxLength > 0) {
    int room = std::max(0, FMaxLength - (GetTextLen() - FSelLength));
    if (static_cast<int>(text.size()) > room) {
      text.resize(static_cast<std::size_t>(room));
      MessageBeep(0);
    }
  }
  replaceSelection(text);
}

void TCustomEdit::Undo() {
  if (!FCanUndo) return;
  std::string before = Text();
  int start = FSelStart, length = FSelLength;
  std::string restored = FUndoText;
  int restoredStart = FUndoSelStart, restoredLength = FUndoSelLength;
  SetText(restored);
  FSelStart = restoredStart;
  FSelLength = restoredLength;
  FAnchor = FSelStart;
  clampSelection();
  // The step undone becomes the one to undo: undoing again redoes.
  FUndoText = before;
  FUndoSelStart = start;
  FUndoSelLength = length;
  Invalidate();
}

bool TCustomEdit::editMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_COPY:
      CopyToClipboard();
      return true;
    case WM_CUT:
      CutToClipboard();
      return true;
    case WM_PASTE:
      PasteFromClipboard();
      return true;
    case WM_CLEAR:
      if (FSelLength > 0 && !FReadOnly) replaceSelection("");
      return true;
    case WM_UNDO:
    case EM_UNDO:
      Message.Result = FCanUndo ? TRUE : FALSE;
      Undo();
      return true;
    case EM_CANUNDO:
      Message.Result = FCanUndo ? TRUE : FALSE;
      return true;
    case EM_EMPTYUNDOBUFFER:
      FCanUndo = false;
      return true;
    case WM_LBUTTONDBLCLK: {
      // The word under the pointer, without the spaces around it.
      const std::string t = Text();
      int at = charAt(GET_X_LPARAM(Message.LParam));
      int from = at, to = at;
      while (from > 0 && isWordChar(t[static_cast<std::size_t>(from - 1)])) --from;
      while (to < static_cast<int>(t.size()) && isWordChar(t[static_cast<std::size_t>(to)])) ++to;
      FAnchor = from;
      selectTo(to);
      FSelecting = false;
      return false;  // the class library's double-click event follows
    }
    default:
      return false;
  }
}
