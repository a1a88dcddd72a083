// The platform's move/size loop: a press on a caption moves the window, a
// press on a sizeable window's frame sizes it by that edge or corner. The
// window follows the mouse (full-window dragging) until the button is
// released; Escape puts it back where it was. The loop runs its own
// GetMessage, so timers, paints and other threads' messages go on.
#pragma once

#include "platform/os/Types.h"

#define WM_SIZING 0x0214
#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8

namespace qv::os::user {

// The WM_SYSCOMMAND that a press at hit-test code `hit` starts (SC_MOVE |
// HTCAPTION, SC_SIZE | WMSZ_*), or 0 when the press starts no loop.
WPARAM moveSizeCommand(HWND hwnd, int hit);
// Runs the loop for SC_MOVE or SC_SIZE (`command`), the mouse at `start`
// on the screen.
void moveSizeLoop(HWND hwnd, WPARAM command, POINT start);

}  // namespace qv::os::user
