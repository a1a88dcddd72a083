// The frames of top-level windows in the theme: the window manager asks for
// each piece and draws it classic when the theme is off.
#include "platform/desktop/Profile.h"
#include "platform/modules/ThemeLook.h"
#include "platform/modules/UxTheme.h"
#include "platform/os/gdi/FrameControl.h"
#include "platform/os/user/NonClient.h"

namespace qv::modules {

namespace {

// Every hook below checks this first and returns false when the theme is off or programs have
// cleared STAP_ALLOW_NONCLIENT, so the window manager falls back to its classic drawing.
bool framesThemed() { return IsThemeActive() && (GetThemeAppProperties() & STAP_ALLOW_NONCLIENT); }

// The palette is looked up on every call from the profile's colour name, so a new colour scheme
// shows on the next paint with nothing cached here.
const look::Palette& scheme() { return look::paletteNamed(qv::desktop::profile().themeColorName); }

// The caption's states: 1 active, 2 inactive.
int captionState(bool active) { return active ? 1 : 2; }

// Draws the frame as four bands of the given width with WINDOW part 7, in the order left, right,
// bottom, top; the bands overlap at the corners. For r = {0,0,100,50} and width 4, left is
// {0,0,4,50} and top is {0,0,100,4}.
bool border(HDC dc, const RECT& r, int width, bool active) {
  if (!framesThemed()) return false;
  const look::Part& frame = look::part("WINDOW", 7);
  const RECT bands[4] = {{r.left, r.top, r.left + width, r.bottom},
                         {r.right - width, r.top, r.right, r.bottom},
                         {r.left, r.bottom - width, r.right, r.bottom},
                         {r.left, r.top, r.right, r.top + width}};
  for (const RECT& b : bands) frame.draw(dc, b, captionState(active), scheme());
  return true;
}

bool caption(HDC dc, const RECT& bar, bool active, bool tool) {
  if (!framesThemed()) return false;
  look::part("WINDOW", tool ? 2 : 1).draw(dc, bar, captionState(active), scheme());
  return true;
}

bool button(HDC dc, const RECT& r, UINT state, bool) {
  if (!framesThemed()) return false;
  int part = 18;  // close
  // Only the low byte of state names the button; any value not listed here, DFCS_CAPTIONCLOSE
  // included, keeps the close part 18.
  switch (state & 0xFFu) {
    case DFCS_CAPTIONMIN:
      part = 15;
      break;
    case DFCS_CAPTIONMAX:
      part = 17;
      break;
    case DFCS_CAPTIONRESTORE:
      part = 21;
      break;
    case DFCS_CAPTIONHELP:
      part = 23;
      break;
    default:
      break;
  }
  // The flags are tested in order inactive, pushed, hot, so DFCS_INACTIVE | DFCS_PUSHED gives
  // state 4 and no flag gives 1.
  const int look = (state & DFCS_INACTIVE) ? 4 : (state & DFCS_PUSHED) ? 3 : (state & DFCS_HOT) ? 2 : 1;
  look::part("WINDOW", part).draw(dc, r, look, scheme());
  return true;
}

// With the theme on, the caption text colour is the text colour of caption part 1 in the active or
// inactive state.
COLORREF textColor(bool active) {
  if (!framesThemed()) return qv::os::kClassicFrameColor;
  return look::part("WINDOW", 1).colors(captionState(active), scheme()).text;
}

// The four hooks must follow the order of FrameTheme's members, as aggregate initialisation
// assigns them in declaration order.
const qv::os::FrameTheme kFrameTheme{border, caption, button, textColor};

}  // namespace

// kFrameTheme is a namespace-scope object, so the pointer stays valid for the whole run.
void installFrameTheme() { qv::os::setFrameTheme(&kFrameTheme); }

}  // namespace qv::modules
