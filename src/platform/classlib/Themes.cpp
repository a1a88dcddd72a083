/*
 * Draws standard control elements in the desktop's visual style, and answers false so that callers
 * draw classic instead. Each public Draw function maps its flags to a theme class name, a part and
 * a state number, and passes them to drawPart. drawPart checks the program's manifest first, then
 * loads the visual-styles library afresh through VisualStyles for that one drawing.
 * ThemeServicesEnabled runs the same two checks without drawing, and nothing is kept between
 * calls.
 */
#include "platform/classlib/Themes.h"

#include <string_view>

#include "platform/os/gdi/FrameControl.h"
#include "platform/os/gdi/Rect.h"
#include "platform/os/kernel/Module.h"
#include "platform/os/kernel/Resource.h"

namespace qv::classlib {

namespace {

using HTHEME = HANDLE;
using OpenThemeDataFn = HTHEME (*)(HWND, LPCWSTR);
using CloseThemeDataFn = HRESULT (*)(HTHEME);
using DrawThemeBackgroundFn = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
using QueryFn = BOOL (*)();

// The visual-styles library for one drawing, loaded by name and let go
// after: a desktop whose visual styles come and go is asked afresh each
// time, and a desktop without the library draws classic.
class VisualStyles {
 public:
  // Each entry point is looked up on its own and stays null when missing, so on() answers false
  // and a library lacking any one of them draws classic.
  VisualStyles() : module_(LoadLibrary("uxtheme.dll")) {
    if (!module_) return;
    open_ = qv::os::procAs<OpenThemeDataFn>(GetProcAddress(module_, "OpenThemeData"));
    close_ = qv::os::procAs<CloseThemeDataFn>(GetProcAddress(module_, "CloseThemeData"));
    draw_ = qv::os::procAs<DrawThemeBackgroundFn>(GetProcAddress(module_, "DrawThemeBackground"));
    isActive_ = qv::os::procAs<QueryFn>(GetProcAddress(module_, "IsThemeActive"));
    isAppThemed_ = qv::os::procAs<QueryFn>(GetProcAddress(module_, "IsAppThemed"));
  }
  ~VisualStyles() {
    if (module_) FreeLibrary(module_);
  }
  VisualStyles(const VisualStyles&) = delete;
  VisualStyles& operator=(const VisualStyles&) = delete;

  // Order matters here: the two queries run only after all five pointers are known to be loaded,
  // and both must answer true.
  bool on() const { return open_ && close_ && draw_ && isActive_ && isAppThemed_ && isActive_() && isAppThemed_(); }
  // Callers must have seen on() answer true, since open_ and draw_ are called unchecked; the theme
  // handle is closed whether or not the drawing succeeded.
  bool draw(LPCWSTR classList, HDC dc, int part, int state, const RECT& r) const {
    HTHEME theme = open_(nullptr, classList);
    if (!theme) return false;
    const bool drawn = SUCCEEDED(draw_(theme, dc, part, state, &r, nullptr));
    close_(theme);
    return drawn;
  }

 private:
  HMODULE module_;
  OpenThemeDataFn open_ = nullptr;
  CloseThemeDataFn close_ = nullptr;
  DrawThemeBackgroundFn draw_ = nullptr;
  QueryFn isActive_ = nullptr;
  QueryFn isAppThemed_ = nullptr;
};

// Draws one part when the program's controls are themed.
bool drawPart(LPCWSTR classList, HDC dc, int part, int state, const RECT& r) {
  // Checking the manifest first means a program without one never loads the library at all.
  if (!ProgramHasControlsManifest()) return false;
  VisualStyles styles;
  return styles.on() && styles.draw(classList, dc, part, state, r);
}

// The theme's states: normal 1, hot 2, pressed 3, disabled 4.
int basicState(bool enabled, bool pressed, bool hot) { return !enabled ? 4 : pressed ? 3 : hot ? 2 : 1; }

}  // namespace

bool ProgramHasControlsManifest() {
  // The manifest a program carries for its own process has resource id 1.
  HMODULE program = GetModuleHandle(nullptr);
  HRSRC res = FindResource(program, MAKEINTRESOURCE(1), RT_MANIFEST);
  if (!res) return false;
  const auto* data = static_cast<const char*>(LockResource(LoadResource(program, res)));
  if (!data) return false;
  const std::string_view text(data, SizeofResource(program, res));
  const size_t assembly = text.find("Microsoft.Windows.Common-Controls");
  return assembly != std::string_view::npos && text.find("version=\"6.", assembly) != std::string_view::npos;
}

bool ThemeServicesEnabled() {
  if (!ProgramHasControlsManifest()) return false;
  return VisualStyles().on();
}

bool DrawThemedPushButton(HDC DC, const RECT& R, bool Pressed, bool Default, bool Enabled, bool Hot) {
  int state = basicState(Enabled, Pressed, Hot);
  // Only the at-rest state 1 becomes 5 for a default button; pressed, hot and disabled keep their
  // numbers.
  if (state == 1 && Default) state = 5;
  return drawPart(u"Button", DC, 1, state, R);
}

bool DrawThemedFrameControl(HDC DC, const RECT& R, UINT Type, UINT State) {
  const bool enabled = !(State & DFCS_INACTIVE), pressed = (State & DFCS_PUSHED) != 0, hot = (State & DFCS_HOT) != 0;
  const int look = basicState(enabled, pressed, hot);
  // The low five bits of State pick the element kind; the checked, pushed, hot and inactive flags
  // are read separately.
  const UINT kind = State & 0x1Fu;
  if (Type == DFC_SCROLL && kind == DFCS_SCROLLCOMBOBOX) return drawPart(u"Combobox", DC, 1, look, R);
  if (Type != DFC_BUTTON) return false;
  // Check boxes and radio buttons count four states unchecked, four checked
  // and (check boxes) four mixed.
  const bool checked = (State & DFCS_CHECKED) != 0;
  // Example: a checked, enabled, hot radio button has look 2 and is drawn with state 2 + 4 = 6; a
  // disabled, checked three-state box gets 4 + 8 = 12.
  if (kind == DFCS_BUTTONRADIO) return drawPart(u"Button", DC, 2, look + (checked ? 4 : 0), R);
  if (kind == DFCS_BUTTONCHECK) return drawPart(u"Button", DC, 3, look + (checked ? 4 : 0), R);
  if (kind == DFCS_BUTTON3STATE) return drawPart(u"Button", DC, 3, look + (checked ? 8 : 0), R);
  return false;
}

bool DrawThemedFieldBorder(HDC DC, RECT& R, bool Enabled) {
  if (!drawPart(u"Edit", DC, 1, Enabled ? 1 : 4, R)) return false;
  // R shrinks only after a themed draw, so a rect of 0,0,100,20 becomes 2,2,98,18; on false R is
  // left for the classic edge to adjust.
  InflateRect(&R, -2, -2);
  return true;
}

bool DrawThemedGroupFrame(HDC DC, const RECT& R, bool Enabled) {
  return drawPart(u"Button", DC, 4, Enabled ? 1 : 2, R);
}

bool DrawThemedToolButton(HDC DC, const RECT& R, bool Hot, bool Pressed, bool Checked, bool Enabled, bool Divider) {
  if (Divider) return drawPart(u"Toolbar", DC, 5, 1, R);
  int state = basicState(Enabled, Pressed, Hot);
  // A checked, enabled button takes state 5, or 6 when hot, whatever Pressed says; a disabled
  // checked one keeps state 4.
  if (Checked && Enabled) state = Hot ? 6 : 5;
  return drawPart(u"Toolbar", DC, 1, state, R);
}

}  // namespace qv::classlib
