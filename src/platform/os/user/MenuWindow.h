// The windows of a pop-up menu while it is tracked: one window per open
// level (the menu, each submenu opened from it), drawn in the classic look
// (raised frame, highlighted item, check marks and bullets, grey disabled
// items, accelerator texts, submenu arrows) and owner-drawn items through
// WM_MEASUREITEM / WM_DRAWITEM to the owner.
//
// A person moves the highlight with the mouse (a submenu opens as its item
// is reached) and the arrow keys, opens a submenu with Right or Return,
// closes it with Left or Escape, chooses with a click, Return or an item's
// underlined letter; a click outside every level, Escape at the first level
// and Alt dismiss the menu. A script's "popupmenu" answer, queued before or
// while the menu is open, chooses the item it names (or dismisses it).
// A menu nobody can answer any more (the virtual clock of an in-process
// test with no script running) is dismissed and records "unanswered".
#pragma once

#include <functional>
#include <string>

#include "platform/os/Types.h"

namespace qv::os::user {

inline constexpr const char* kMenuWindowClass = "#32768";

// Answers the command chosen, 0 when the menu was dismissed. `resolve` turns
// a script's answer into a command (0: dismiss).
UINT trackPopupMenuWindows(HMENU menu, UINT flags, int x, int y, HWND owner,
                           const std::function<UINT(const std::string&)>& resolve);

}  // namespace qv::os::user
