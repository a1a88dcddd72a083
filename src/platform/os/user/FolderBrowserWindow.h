// The window of the shell's folder browser (SHBrowseForFolder): its title
// text above a tree of the drives, with the folders along the selected
// folder's path opened and the selected folder's own folders below it, OK
// and Cancel. A person selects with a click or the arrow keys (Left goes
// to the parent), Return is OK, Escape Cancel. The browser's callback may
// set the selection with BFFM_SETSELECTION. A script's "dialog" answer
// selects its folder (a relative one from the selected folder) and presses
// OK; "cancel" cancels.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/os/Types.h"

namespace qv::os::user {

struct FolderBrowserSpec {
  HWND owner = nullptr;
  std::string title;
  std::string selection;  // the folder selected at the start
  // Called with the browser's window once it exists, and as the selection
  // changes.
  std::function<void(HWND)> initialized;
  std::function<void(const std::string&)> selectionChanged;
};

// The chosen folder, or nullopt when cancelled.
std::optional<std::string> runFolderBrowserWindow(FolderBrowserSpec& spec);

}  // namespace qv::os::user
