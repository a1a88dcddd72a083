/*
 * Joins a host display to the desktop. startDisplay opens a host window at the profile's screen
 * size, attaches a DisplayLink as the host link and shows the taskbar. The user library then
 * drives the link. present refreshes the taskbar, copies the changed parts of the live screen
 * surface (or the whole screen after an exposure) to the window, and mirrors the desktop's cursor
 * there. wait blocks in the display for up to the timeout and turns each host event into injected
 * mouse messages, keys, text, focus or a close. stopDisplay hides the taskbar and detaches the
 * link, leaving the program headless.
 */
#include "platform/driver/HostWindow.h"

#include <climits>
#include <cstdlib>

#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/display/HostDisplay.h"
#include "platform/driver/Driver.h"
#include "platform/driver/Taskbar.h"
#include "platform/os/gdi/Bitmap.h"
#include "platform/os/gdi/Cursor.h"
#include "platform/os/gdi/Rect.h"
#include "platform/os/gdi/Icon.h"
#include "platform/os/user/HostLink.h"
#include "platform/os/user/Screen.h"
#include "platform/os/user/User.h"

namespace qv::desktop {
namespace {

using qv::display::CursorShape;
using qv::display::Event;

// True only when the variable exists and is not empty, so a variable set to nothing counts as
// unset.
bool set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

struct StandardCursor {
  LPCSTR id;
  CursorShape shape;
};
// followCursor compares the current cursor with each of these in order and the first match wins,
// so IDC_SIZE and IDC_SIZEALL both become SizeAll.
const StandardCursor kStandardCursors[] = {
    {IDC_ARROW, CursorShape::Arrow},       {IDC_IBEAM, CursorShape::IBeam},       {IDC_WAIT, CursorShape::Wait},
    {IDC_CROSS, CursorShape::Cross},       {IDC_UPARROW, CursorShape::UpArrow},   {IDC_SIZE, CursorShape::SizeAll},
    {IDC_SIZENWSE, CursorShape::SizeNWSE}, {IDC_SIZENESW, CursorShape::SizeNESW}, {IDC_SIZEWE, CursorShape::SizeWE},
    {IDC_SIZENS, CursorShape::SizeNS},     {IDC_SIZEALL, CursorShape::SizeAll},   {IDC_NO, CursorShape::No},
    {IDC_HAND, CursorShape::Hand},         {IDC_APPSTARTING, CursorShape::AppStarting},
    {IDC_HELP, CursorShape::Help},
};

// A cursor of a module or file as the host shows it: its colour where its
// mask is clear, see-through where the mask is set over black; the mask's
// inverting pixels (set over a colour) have no host form and show black.
bool cursorImage(HCURSOR c, qv::display::CursorImage& out) {
  std::shared_ptr<const qv::os::gdi::IconData> d = qv::os::gdi::iconOf(c);
  if (!d || d->width <= 0 || d->height <= 0) return false;
  // n is computed in size_t so the product cannot overflow int, and colour data shorter than n is
  // refused rather than read past its end.
  const std::size_t n = static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->height);
  if (d->colour.size() < n) return false;
  out.width = d->width;
  out.height = d->height;
  out.hotX = d->hotX;
  out.hotY = d->hotY;
  out.pixels.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t p = d->colour[i];
    // Past the end of a shorter mask, pixels count as clear.
    bool masked = i < d->mask.size() && d->mask[i] != 0;
    // A cursor with alpha keeps its pixels as given. Otherwise a clear mask gives opaque colour, a
    // set mask over black gives 0 (fully transparent), and a set mask over any colour gives opaque
    // black. For example, mask set with p = 0x00FF0000 gives 0xFF000000.
    if (d->alpha) out.pixels[i] = p;
    else if (!masked) out.pixels[i] = 0xFF000000u | (p & 0xFFFFFF);
    else out.pixels[i] = (p & 0xFFFFFF) == 0 ? 0 : 0xFF000000u;
  }
  return true;
}

// Virtual key for GetAsyncKeyState; any button other than Left or Right is taken as the middle
// one.
int vkOf(qv::display::Button b) {
  return b == qv::display::Button::Left ? VK_LBUTTON : b == qv::display::Button::Right ? VK_RBUTTON : VK_MBUTTON;
}

// The host link over one HostDisplay: the user library calls present and wait, and wake ends a
// wait. exposed_ carries an Exposed event from wait to the next present. cursor_ and shownOnce_
// keep followCursor from resending an unchanged cursor.
class DisplayLink : public qv::os::HostLink {
 public:
  explicit DisplayLink(std::shared_ptr<qv::display::HostDisplay> d) : display_(std::move(d)) {}

  void present() override {
    // The taskbar is brought up to date first, so its repaint is among the screen changes taken
    // next.
    refreshTaskbar();
    std::vector<RECT> changed = qv::os::takeScreenChanges();
    std::shared_ptr<qv::os::gdi::Surface> screen = qv::os::liveScreenSurface();
    if (!screen) return;
    std::vector<qv::display::Box> boxes;
    // After an exposure the host's copy is stale, so the whole screen is sent and the change list
    // is ignored. Otherwise there is one box per changed rectangle, in left, top, right, bottom
    // form.
    if (exposed_) boxes.push_back({0, 0, screen->width, screen->height});
    else
      for (const RECT& r : changed) boxes.push_back({r.left, r.top, r.right, r.bottom});
    exposed_ = false;
    // Nothing is sent when nothing changed, but the cursor is still followed.
    if (!boxes.empty()) display_->present(screen->bits, static_cast<int>(screen->stride), boxes);
    followCursor();
  }

  void wait(std::uint64_t timeoutMs) override {
    // UINT64_MAX means no limit and goes to the display as -1. Any other timeout is clamped to
    // INT_MAX milliseconds, so 5000000000 becomes 2147483647.
    int t = timeoutMs == UINT64_MAX ? -1 : static_cast<int>(std::min<std::uint64_t>(timeoutMs, INT_MAX));
    for (const Event& e : display_->wait(t)) handle(e);
  }

  void wake() override { display_->wake(); }

 private:
  void handle(const Event& e) {
    POINT pt{e.x, e.y};
    // The taskbar lies over every window and takes the mouse there, unless
    // a window holds the capture (a drag that passes over it); the release
    // of a button pressed on a window still goes to the desktop.
    const RECT bar = taskbarRect();
    // A ButtonUp whose button the desktop still sees as down began on a window, so it goes through
    // to that window even over the bar.
    const bool releaseOfWindowPress = e.kind == Event::Kind::ButtonUp && GetAsyncKeyState(vkOf(e.button)) < 0;
    if (GetCapture() == nullptr && PtInRect(&bar, pt) && !releaseOfWindowPress &&
        (e.kind == Event::Kind::MouseMove || e.kind == Event::Kind::ButtonDown || e.kind == Event::Kind::ButtonUp ||
         e.kind == Event::Kind::Wheel)) {
      // Only a left press acts on the bar's buttons. Moves, wheels and other presses over the bar
      // are swallowed there, with the arrow cursor set.
      if (e.kind == Event::Kind::ButtonDown && e.button == qv::display::Button::Left) taskbarPress(pt);
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return;
    }
    switch (e.kind) {
      case Event::Kind::MouseMove: qv::os::injectMouse(WM_MOUSEMOVE, pt); break;
      case Event::Kind::ButtonDown:
      case Event::Kind::ButtonUp: {
        bool down = e.kind == Event::Kind::ButtonDown;
        UINT msg = e.button == qv::display::Button::Left    ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                   : e.button == qv::display::Button::Right ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                                            : (down ? WM_MBUTTONDOWN : WM_MBUTTONUP);
        qv::os::injectMouse(msg, pt);
        break;
      }
      case Event::Kind::Wheel: {
        // Notches scale by WHEEL_DELTA and travel as a signed 16-bit value in the high word of
        // wParam. For example, -1 notch gives -120, which is 0xFF88 in the high word.
        const WORD delta = static_cast<WORD>(static_cast<short>(e.wheel * WHEEL_DELTA));
        qv::os::injectMouse(WM_MOUSEWHEEL, pt, static_cast<WPARAM>(delta) << 16);
        break;
      }
      case Event::Kind::KeyDown: qv::os::hostKey(e.usage, e.symbol, true); break;
      case Event::Kind::KeyUp: qv::os::hostKey(e.usage, e.symbol, false); break;
      case Event::Kind::Text: qv::os::hostText(e.text); break;
      case Event::Kind::FocusGained: qv::os::hostFocus(true); break;
      case Event::Kind::FocusLost: qv::os::hostFocus(false); break;
      case Event::Kind::CloseRequested:
        Recorder::record("display-close", {});
        // A program without a main window (a form shown on its own) has
        // the window in front closed.
        if (!closeMainWindow())
          if (HWND active = GetActiveWindow()) PostMessage(GetAncestor(active, GA_ROOT), WM_CLOSE, 0, 0);
        break;
      // Only marked here; the full repaint happens in the next present.
      case Event::Kind::Exposed: exposed_ = true; break;
    }
  }

  // The host's cursor takes the shape the desktop shows.
  void followCursor() {
    HCURSOR c = GetCursor();
    // The first call always sends, even when the cursor is null, since cursor_ starts as null and
    // would otherwise match a hidden cursor.
    if (c == cursor_ && shownOnce_) return;
    cursor_ = c;
    shownOnce_ = true;
    // SetCursor(NULL) hides the cursor on the platform.
    if (c == nullptr) {
      display_->setCursor(CursorShape::Hidden, nullptr);
      return;
    }
    // Standard cursors go to the host as named shapes and any other cursor as an image; one whose
    // image cannot be read shows as the arrow.
    for (const StandardCursor& s : kStandardCursors)
      if (LoadCursor(nullptr, s.id) == c) {
        display_->setCursor(s.shape, nullptr);
        return;
      }
    qv::display::CursorImage image;
    if (cursorImage(c, image)) display_->setCursor(CursorShape::Image, &image);
    else display_->setCursor(CursorShape::Arrow, nullptr);
  }

  std::shared_ptr<qv::display::HostDisplay> display_;
  bool exposed_ = false;
  HCURSOR cursor_ = nullptr;
  bool shownOnce_ = false;
};

}  // namespace

// QV_DISPLAY of exactly "0" or "1" decides outright. Any other value, or none, asks for a window
// only when an X or Wayland display is set and QV_DRIVER is not.
bool hostDisplayWanted() {
  const char* v = std::getenv("QV_DISPLAY");
  if (v != nullptr && std::string(v) == "0") return false;
  if (v != nullptr && std::string(v) == "1") return true;
  return (set("DISPLAY") || set("WAYLAND_DISPLAY")) && !set("QV_DRIVER");
}

bool startDisplayFromEnvironment(const std::string& program) {
  if (!hostDisplayWanted()) {
    // The programs a headless one starts (a steered designer's test run)
    // stay headless too.
    setenv("QV_DISPLAY", "0", 1);
    return false;
  }
  // A null display means the build has no backend; this is logged and the program stays headless.
  std::shared_ptr<qv::display::HostDisplay> display = qv::display::createHostDisplay();
  if (!display) {
    Recorder::record("display-error", {"this build has no display backend"});
    return false;
  }
  return startDisplay(std::move(display), program);
}

bool startDisplay(std::shared_ptr<qv::display::HostDisplay> display, const std::string& program) {
  const Profile& p = profile();
  // A null display and a failed open are logged alike. The window has the profile's screen size,
  // so the desktop shows one to one.
  if (!display || !display->open("Quorvel - " + program, p.screenWidth, p.screenHeight)) {
    Recorder::record("display-error", {"cannot open a window on the display"});
    return false;
  }
  // The link takes over the display from here; the taskbar is shown only once the window is open.
  qv::os::attachHostLink(std::make_shared<DisplayLink>(std::move(display)));
  showTaskbar();
  Recorder::record("display", {program});
  return true;
}

void showDisplayNow() {
  // On a thread without a host link nothing happens.
  if (auto link = qv::os::hostLinkOfThisThread()) link->present();
}

void stopDisplay() {
  // The taskbar goes first, putting the work area back, and then the link is detached.
  hideTaskbar();
  qv::os::attachHostLink(nullptr);
}

}  // namespace qv::desktop
