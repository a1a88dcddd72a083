// The window of the open and save dialogs (GetOpenFileName and
// GetSaveFileName): "Look in" with the folder and Up (above a drive's root:
// the drives), the folder's folders and the files of the chosen type with
// their icons, the file name field, the type, OK and Cancel. "Look in" is a
// drop-down list of My Computer, the drives and, indented under the shown
// folder's drive, the folders down to it; choosing a line goes there. A
// person clicks or moves with the arrows in the list (a file's name goes
// into the name field) or types the start of a name, double clicks or
// presses Return to open a folder or choose a file, types a name, a
// relative or a full path (a folder is entered), Tab between the places,
// Escape to cancel. A script's "dialog" answer types
// its path into the name field and presses OK; "ok" presses OK on the name
// the dialog was opened with; "cancel" cancels.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/Types.h"

namespace qv::os::user {

struct FileDialogSpec {
  HWND owner = nullptr;
  std::string title;
  std::string folder;  // the folder shown first
  std::string name;    // the name in the field at the start
  std::vector<std::pair<std::string, std::string>> filters;  // description, "*.a;*.b"
  std::size_t filterIndex = 0;
  bool save = false;
  // Says whether the dialog takes a full path (it may ask or tell in a
  // message box); a refused one leaves the dialog open.
  std::function<bool(const std::string& path)> accept;
};

// The chosen full path, or nullopt when cancelled. `filterIndex` is updated
// to the type shown at the end.
std::optional<std::string> runFileDialogWindow(FileDialogSpec& spec);

}  // namespace qv::os::user
