// What the modal windows of the window manager (message boxes, pop-up
// menus) share: their classes, their fonts, the underlined letter of a
// caption, and whether anybody is left to answer them.
#pragma once

#include <functional>
#include <string>

#include "platform/os/user/Message.h"
#include "platform/os/user/Paint.h"

namespace qv::os::user {

// The letter after a single "&", lower case; 0 when there is none.
char mnemonicOf(const std::string& caption);
// Registers a class of the window manager's own unless it is registered (a
// fresh desktop forgets the classes).
void registerSystemClass(const char* name, WNDPROC proc, UINT style);
// The message box's or the menu's font from the non-client metrics.
HFONT createMessageFont();
HFONT createMenuFont();
// A classic push button: the default one in a black frame, the focused one
// with a dotted rectangle, a pressed one flat and its caption moved one
// pixel, a disabled one with an embossed grey caption.
void paintPushButton(HDC dc, RECT r, const std::string& label, bool isDefault, bool focused, bool down,
                     bool enabled);
// Under the virtual clock an in-process test has nobody to answer a modal
// window once no script is running.
bool nobodyToAnswer();

// The window a dialog for `owner` belongs to: its top-level window, or none
// when there is no such window.
HWND dialogOwner(HWND owner);

// A dialog window of the given client size, centred on the screen, owned by
// `owner`'s top-level window, hidden until runModalWindow shows it.
HWND createDialogWindow(const char* className, const std::string& caption, int clientWidth, int clientHeight,
                        HWND owner, DWORD extraExStyle = 0);
// BeginPaint with the dialog face filled, `font` selected (the old one in
// `oldFont`), transparent text in the button text colour.
HDC beginDialogPaint(HWND hwnd, PAINTSTRUCT& ps, HFONT font, HGDIOBJ& oldFont);

// The shell's small icon of a folder or of a file (a page), 16 x 16.
void drawShellIcon(HDC dc, int x, int y, bool folder);

// How a modal window's loop ended.
enum class ModalEnd { Done, Unanswered, Quit };
// Shows `window` (made hidden, owned by `owner`) as a modal window: the owner
// is disabled, the window active with the focus, until `done()` holds.
// Answers of `answerKind` queued before or while it is open go to
// `takeAnswer`. A window nobody can answer records "unanswered" with
// `caption` and ends; the thread's quit message ends it and is posted again.
// Afterwards the window is destroyed, the owner enabled and active again,
// and the focus back where it was.
ModalEnd runModalWindow(HWND window, HWND owner, const std::string& answerKind, const std::string& caption,
                        const std::function<bool()>& done, const std::function<void()>& takeAnswer);

}  // namespace qv::os::user
