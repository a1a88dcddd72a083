// The host display: the composed desktop shown 1:1 in one window on the
// person's own screen, and the person's mouse and keyboard coming back from
// that window. Nothing here knows the platform's types, so that another
// backend (XCB, a test's fake) can stand behind the same few calls: pixels
// are rows of 0x00RRGGBB, keys are USB HID usage ids (what a keyboard
// reports whatever the host's layout), characters are Unicode as the host's
// layout composed them (dead keys and AltGr already applied).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::display {

// A rectangle of pixels, right and bottom exclusive.
struct Box {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};

enum class Button { Left, Right, Middle };

enum class CursorShape {
  Arrow, IBeam, Wait, Cross, UpArrow, SizeNWSE, SizeNESW, SizeWE, SizeNS, SizeAll, No, Hand, AppStarting, Help,
  Hidden,
  Image,  // the picture given with it
};

// A cursor of its own (0xAARRGGBB rows, not premultiplied) with its hot spot.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint32_t> pixels;
};

struct Event {
  enum class Kind {
    MouseMove,
    ButtonDown,
    ButtonUp,
    Wheel,           // `wheel` notches, positive away from the person
    KeyDown,         // `usage`, `symbol`, `repeat` for the host's auto-repeat
    KeyUp,
    Text,            // `text`: what the last keys typed
    FocusGained,
    FocusLost,
    CloseRequested,  // the person closed the host window
    Exposed,         // the host lost the window's pixels: show all again
  };
  Kind kind = Kind::MouseMove;
  int x = 0;  // the pointer, in screen pixels
  int y = 0;
  Button button = Button::Left;
  int wheel = 0;
  unsigned usage = 0;
  char32_t symbol = 0;  // what the host's layout puts on the key (0: none)
  bool repeat = false;
  std::u32string text;
};

class HostDisplay {
 public:
  virtual ~HostDisplay() = default;
  // Opens the window, `width` x `height` pixels; false when the host has no
  // display to open it on.
  virtual bool open(const std::string& title, int width, int height) = 0;
  // Shows the boxes of `pixels` (the whole screen, `stride` pixels a row).
  virtual void present(const std::uint32_t* pixels, int stride, const std::vector<Box>& changed) = 0;
  // Blocks until the host has events, `timeoutMs` passed (negative: no
  // limit) or wake() was called, and answers the events in order.
  virtual std::vector<Event> wait(int timeoutMs) = 0;
  // Ends a wait now or the next one at once; callable from any thread.
  virtual void wake() = 0;
  virtual void setCursor(CursorShape shape, const CursorImage* image) = 0;
};

// The backend this build has for the person's display (SDL2), or null when
// it was built without one.
std::unique_ptr<HostDisplay> createHostDisplay();

}  // namespace qv::display
