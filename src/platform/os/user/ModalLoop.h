// What the modal windows of the window manager (message boxes, pop-up
// menus) share: their classes, their fonts, the underlined letter of a
// caption, and whether anybody is left to answer them.
#pragma once

#include <string>

#include "platform/os/user/Message.h"

namespace qv::os::user {

// The letter after a single "&", lower case; 0 when there is none.
char mnemonicOf(const std::string& caption);
// Registers a class of the window manager's own unless it is registered (a
// fresh desktop forgets the classes).
void registerSystemClass(const char* name, WNDPROC proc, UINT style);
// The message box's or the menu's font from the non-client metrics.
HFONT createMessageFont();
HFONT createMenuFont();
// Under the virtual clock an in-process test has nobody to answer a modal
// window once no script is running.
bool nobodyToAnswer();

}  // namespace qv::os::user
