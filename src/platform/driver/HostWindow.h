// The desktop on the person's own display: a program shows the composed
// stand-in desktop 1:1 in one host window, titled "Quorvel - " and the
// program's name, and the person's mouse and keyboard in that window become
// the desktop's input. It stands here, beside the driver, because it joins
// the host display (which knows no platform type) to the user library and
// the class library, as the driver joins a script to them.
//
// When it shows (QV_DISPLAY):
//   unset   when DISPLAY or WAYLAND_DISPLAY is set and no driver script
//           (QV_DRIVER) steers the program
//   1       also with a driver script (demonstrations, the display check)
//   0       never: the program stays headless
// A program that stays headless passes QV_DISPLAY=0 on to the programs it
// starts. In-process tests never call startDisplayFromEnvironment, so they
// stay headless and on the virtual clock, and the programs they start get
// QV_DISPLAY=0.
#pragma once

#include <memory>
#include <string>

namespace qv::display {
class HostDisplay;
}

namespace qv::desktop {

// Whether the environment asks for a host window (the rules above).
bool hostDisplayWanted();
// Opens the host window when the environment asks for one and the build
// has a backend, and makes the calling thread's wait for messages wait in
// it. False when the program stays headless (logged as "display-error"
// when a window was asked for but could not be opened).
bool startDisplayFromEnvironment(const std::string& program);
// The same over a given display (tests give a fake one).
bool startDisplay(std::shared_ptr<qv::display::HostDisplay> display, const std::string& program);
// Detaches the host display; the program is headless again.
void stopDisplay();
// Shows the screen on the host display now, as before the thread blocks
// (the taskbar brought up to date): for a program that saves a screenshot
// of what the display shows before it ever waits.
void showDisplayNow();

}  // namespace qv::desktop
