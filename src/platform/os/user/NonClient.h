// The classic non-client frame: borders by style, the caption bar with its
// small icon, text and buttons, and the client edge, all in the sizes that
// GetSystemMetrics and AdjustWindowRectEx give so that the client area is
// left untouched where GetClientRect puts it.
#pragma once

#include "platform/os/Types.h"

namespace qv::os {

// Draws the frame of `hwnd` on a DC whose origin is the window's top-left
// corner (GetWindowDC); `active` picks the active caption colours.
void drawClassicFrame(HWND hwnd, HDC windowDC, bool active);

// The look that the visual-styles library lends the frames of top-level
// windows while a theme is active, as it hooks the platform's window
// manager. Each piece draws in the theme and answers true, or answers false
// to leave that piece classic; the frame keeps the classic sizes, so client
// areas stay where GetClientRect puts them.
struct FrameTheme {
  // The sizing or dialog border band of `width` pixels inside `r`.
  bool (*border)(HDC dc, const RECT& r, int width, bool active);
  // The caption bar (tool windows have the small one).
  bool (*caption)(HDC dc, const RECT& bar, bool active, bool tool);
  // A caption button: DFCS_CAPTIONCLOSE, MIN, MAX, RESTORE or HELP with
  // DFCS_INACTIVE, DFCS_PUSHED or DFCS_HOT.
  bool (*button)(HDC dc, const RECT& r, UINT state, bool active);
  // The caption text's colour, or kClassicFrameColor.
  COLORREF (*textColor)(bool active);
};
inline constexpr COLORREF kClassicFrameColor = 0xFFFFFFFFu;
// nullptr takes the look away; the pointer must stay valid while set.
void setFrameTheme(const FrameTheme* theme);

}  // namespace qv::os
