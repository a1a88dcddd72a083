// The keyboard's walk through a form and the focus of windowed controls: the
// tab order, the dialog keys and accelerators the application's loop hands
// to the form, and what a control does when the focus comes or goes.
#include <algorithm>

#include "platform/classlib/Controls.h"
#include "platform/classlib/Forms.h"
#include "platform/os/user/User.h"

namespace {

// Climbs Parent() until it is null and returns that outermost windowed control, which receives the
// dialog keys and accelerators.
TWinControl* topParent(TWinControl* Control) {
  while (Control->Parent()) Control = Control->Parent();
  return Control;
}

// Maps a key to the WM_GETDLGCODE bit a control sets to keep it. 0 means the key is no dialog key,
// so reflectedKey leaves it to the control.
LRESULT dialogCodeMask(WORD Key) {
  switch (Key) {
    case VK_TAB:
      return DLGC_WANTTAB;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      return DLGC_WANTARROWS;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL:
      return DLGC_WANTALLKEYS;
    default:
      return 0;
  }
}

}  // namespace

// Depth first: each control in FTabList is followed by its own tab list, so a container's controls
// come right after the container.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  for (TWinControl* control : FTabList) {
    List.push_back(control);
    control->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int count = static_cast<int>(list.size());
  auto found = std::find(list.begin(), list.end(), CurControl);
  // If CurControl is not in the list, the start is set so that the first step wraps onto an end.
  // For example, going forward with 4 entries, start is 3 and the first candidate is index 0.
  int start = found != list.end() ? static_cast<int>(found - list.begin()) : (GoForward ? count - 1 : 0);
  int i = start;
  // Visits each entry once; when CurControl was found it is checked last, so it comes back only if
  // no other control qualifies.
  do {
    i = GoForward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* candidate = list[static_cast<std::size_t>(i)];
    if (candidate->CanFocus() && (!CheckTabStop || candidate->TabStop()) &&
        (!CheckParent || candidate->Parent() == this))
      return candidate;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // CheckParent is the inverse of CheckTabStop: a walk that ignores tab stops stays among this
  // control's direct children.
  if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) next->SetFocus();
}

// True means the key was consumed as a dialog key or accelerator by the outermost parent. False
// leaves it to the control, and is always the result while designing.
bool TWinControl::reflectedKey(const TMessage& Message) {
  if (ComponentState().Contains(csDesigning)) return false;
  const WORD key = LOWORD(Message.WParam);
  switch (Message.Msg) {
    case CN_KEYDOWN: {
      const LRESULT mask = dialogCodeMask(key);
      // The control can claim a special key through CM_WANTSPECIALKEY before its dialog code is
      // asked.
      if (mask == 0 || Perform(CM_WANTSPECIALKEY, key, 0) != 0) return false;
      if ((Perform(WM_GETDLGCODE, 0, 0) & mask) != 0) return false;
      return topParent(this)->Perform(CM_DIALOGKEY, key, Message.LParam) != 0;
    }
    case CN_CHAR:
      if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) != 0) return false;
      return topParent(this)->Perform(CM_DIALOGCHAR, key, Message.LParam) != 0;
    case CN_SYSCHAR:
      // Alt+letter: the accelerators of the form's controls before the menu.
      if (key == VK_SPACE) return false;
      return topParent(this)->Perform(CM_DIALOGCHAR, key, Message.LParam) != 0;
    default:
      return false;
  }
}

void TWinControl::focusChanged(TMessage& Message) {
  // Default handling runs first, so the focus has already moved when the form is told and the
  // control repaints.
  DefaultHandler(Message);
  if (Message.Msg == WM_SETFOCUS) {
    TCustomForm* form = qv::classlib::GetParentForm(this);
    // The form learns which control gained the focus through LParam; a form receiving the focus
    // itself is not notified.
    if (form && form != this) form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
  }
  // Controls of ours draw their caret and focus mark from Focused().
  if (FParent && dynamic_cast<TCustomControl*>(this)) Invalidate();
}
