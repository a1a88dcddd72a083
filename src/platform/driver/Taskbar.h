// A small taskbar along the bottom of the desktop shown on a host display,
// as the platform's shell shows one: a button for each window a person
// switches between (visible, captioned, not a tool window, no visible
// owner), pressed for the active one. A click on a button brings a
// minimised window back, activates another one, and minimises the active
// one. It is drawn over every window and takes the clicks on it, in the
// room the desktop's work area leaves at the bottom (made when there is none). Headless programs have none, so their screenshots
// stay as they were.
#pragma once

#include "platform/os/Types.h"

namespace qv::desktop {

// Puts the taskbar on the screen.
void showTaskbar();
void hideTaskbar();
// The taskbar's rectangle on the screen (empty when it is not shown).
RECT taskbarRect();
// Brings the taskbar up to date with the windows; called before the
// screen is shown.
void refreshTaskbar();
// A mouse press at a screen point: true when the taskbar took it.
bool taskbarPress(POINT screen);

}  // namespace qv::desktop
