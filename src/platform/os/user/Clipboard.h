// The clipboard, for text: OpenClipboard, EmptyClipboard, SetClipboardData
// and GetClipboardData of CF_TEXT. The desktop's programs share it: the text
// lies in a file of the per-user C: folder, written whole on each change, so
// a program started by another (or after it) reads what that one copied.
#pragma once

#include <string>

#include "platform/os/Types.h"

#define CF_TEXT 1u

// The calling program holds the clipboard until CloseClipboard; a second
// open fails until then. `owner` may be null.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Clears the clipboard; it must be open.
BOOL EmptyClipboard();
// Takes CF_TEXT from global memory (the text up to its NUL), which then
// belongs to the clipboard; other formats fail. The clipboard must be open.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The CF_TEXT on the clipboard as global memory that the clipboard owns
// (valid until it is closed); null when there is none or it is not open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace qv::os {
// The text on the clipboard, and replacing it, in one step each (the
// clipboard is opened and closed around them); false when another holds it.
bool clipboardText(std::string& text);
bool setClipboardText(const std::string& text);
}  // namespace qv::os
