/*
 * A list box that draws a check box before each item and keeps each item's check state and
 * disabled flag in two vectors that run parallel to the items. itemsChanged keeps both vectors at
 * the item count. A left click inside the check column, or the space key on the selected item,
 * toggles that item and then raises OnClickCheck. DrawItem paints the box in the first
 * kCheckColumn pixels of the row and hands the rest of the row to the base class.
 */
#include "platform/classlib/CheckLst.h"

#include "platform/os/gdi/Gdi.h"
#include "platform/os/user/User.h"

namespace {
constexpr int kCheckWidth = 13;
// The check box's column: the box and a gap before the text.
constexpr int kCheckColumn = kCheckWidth + 4;
}  // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TCheckListBox::itemsChanged() {
  TCustomListBox::itemsChanged();
  std::size_t n = static_cast<std::size_t>(Count());
  // Growing appends unchecked, enabled entries; shrinking drops entries from the end.
  FStates.resize(n, cbUnchecked);
  FDisabled.resize(n, false);
}

void TCheckListBox::check(int Index) const {
  // Throws EListError for any index outside 0..Count()-1; State, SetState, ItemEnabled and
  // SetItemEnabled call it before touching the vectors.
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (%d)", {Index});
}

TCheckBoxState TCheckListBox::State(int Index) const {
  check(Index);
  return FStates[static_cast<std::size_t>(Index)];
}

void TCheckListBox::SetState(int Index, TCheckBoxState Value) {
  check(Index);
  FStates[static_cast<std::size_t>(Index)] = Value;
  Invalidate();
}

bool TCheckListBox::ItemEnabled(int Index) const {
  check(Index);
  return !FDisabled[static_cast<std::size_t>(Index)];
}

void TCheckListBox::SetItemEnabled(int Index, bool Value) {
  check(Index);
  FDisabled[static_cast<std::size_t>(Index)] = !Value;
  Invalidate();
}

void TCheckListBox::ClickCheck() {
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::toggle(int Index) {
  // An index out of range (such as -1 from WMChar when nothing is selected) or a disabled item is
  // ignored, and then no OnClickCheck is raised.
  if (Index < 0 || Index >= Count() || FDisabled[static_cast<std::size_t>(Index)]) return;
  TCheckBoxState& s = FStates[static_cast<std::size_t>(Index)];
  // The cycle is unchecked, checked, grayed (only with FAllowGrayed), then unchecked again.
  switch (s) {
    case cbUnchecked:
      s = cbChecked;
      break;
    case cbChecked:
      s = FAllowGrayed ? cbGrayed : cbUnchecked;
      break;
    case cbGrayed:
      s = cbUnchecked;
      break;
  }
  Invalidate();
  ClickCheck();
}

void TCheckListBox::WMLButtonDown(TWMMouse& Message) {
  int i = ItemAtPos(Message.Pos(), true);
  int boxLeft = i >= 0 ? ItemRect(i).left : 0;
  TCustomListBox::WMLButtonDown(Message);
  // The toggle happens only when the click's x lies within kCheckColumn pixels of the item's left
  // edge: for an item at left 0, x from 0 to 16.
  if (i >= 0 && Message.XPos >= boxLeft && Message.XPos < boxLeft + kCheckColumn) toggle(i);
}

void TCheckListBox::WMChar(TWMKey& Message) {
  // A key that a KeyPress handler takes stops here, so neither the toggle nor the base handling
  // runs.
  if (DoKeyPress(Message)) return;
  if (Message.CharCode == ' ') {
    toggle(ItemIndex());
    return;
  }
  TCustomListBox::WMChar(Message);
}

void TCheckListBox::DrawItem(HDC DC, int Index, TRect R) {
  // Centres the 13-pixel box in the row: a row from 0 to 17 gives a top of 2.
  int top = R.top + (R.bottom - R.top - kCheckWidth) / 2;
  TRect box{R.left + 1, top, R.left + 1 + kCheckWidth, top + kCheckWidth};
  TRect back{R.left, R.top, R.left + kCheckColumn, R.bottom};
  FillRect(DC, &back, GetSysColorBrush(COLOR_WINDOW));
  UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
  TCheckBoxState s = FStates[static_cast<std::size_t>(Index)];
  if (s == cbChecked) state |= DFCS_CHECKED;
  // A grayed item replaces all the flags with the three-state form, so it is drawn checked in the
  // grayed style.
  if (s == cbGrayed) state = DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_FLAT;
  if (FDisabled[static_cast<std::size_t>(Index)] || !Enabled()) state |= DFCS_INACTIVE;
  DrawFrameControl(DC, &box, DFC_BUTTON, state);
  R.left += kCheckColumn;
  TCustomListBox::DrawItem(DC, Index, R);
}
