// The class library's theme services: whether this program's standard
// controls draw in the desktop's visual style, and their frames drawn in it.
//
// The platform themes a program's standard controls only when the program
// carries a manifest that asks for the common controls of version 6 (the
// visual-style manifest component's resource) and the desktop has visual
// styles on; without either they stay classic. The visual-styles library is
// loaded by name, as the class library does it on the platform, so a
// desktop without it simply draws classic.
//
// Each Draw function draws its element in the theme and answers true, or
// answers false and leaves it to the caller's classic drawing.
#pragma once

#include "platform/os/Types.h"

namespace qv::classlib {

// Visual styles on, the program allowed to theme its controls, and its
// manifest asking for the common controls of version 6.
bool ThemeServicesEnabled();

// Whether the program's own resources carry such a manifest.
bool ProgramHasControlsManifest();

// A push button: pressed, default (or focused), enabled, hot.
bool DrawThemedPushButton(HDC DC, const RECT& R, bool Pressed, bool Default, bool Enabled, bool Hot);

// The classic frame controls' elements in the theme: check boxes, radio
// buttons (DFC_BUTTON) and the combo box's button (DFC_SCROLL with
// DFCS_SCROLLCOMBOBOX), with their DFCS_ state flags.
bool DrawThemedFrameControl(HDC DC, const RECT& R, UINT Type, UINT State);

// The sunken field border of edits, combo and list boxes: the theme's one
// pixel frame on the field's colour; R moves inside it by two pixels, as the
// classic edge's BF_ADJUST does, so that what the control draws inside stays
// where it was.
bool DrawThemedFieldBorder(HDC DC, RECT& R, bool Enabled);

// The group box's frame.
bool DrawThemedGroupFrame(HDC DC, const RECT& R, bool Enabled);

// A tool button: nothing at rest, the theme's hot, pressed or checked face;
// Divider draws a separator instead.
bool DrawThemedToolButton(HDC DC, const RECT& R, bool Hot, bool Pressed, bool Checked, bool Enabled, bool Divider);

}  // namespace qv::classlib
