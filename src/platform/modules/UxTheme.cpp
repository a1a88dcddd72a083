/*
 * Answers the UxTheme calls from the profile's theme settings and the look tables. OpenThemeData
 * matches a semicolon-separated class list against the theme's classes and returns a heap Theme as
 * the HTHEME, tracked in the shared State. Each drawing and query call first passes the handle
 * through live(), which also fails once theming is off or the class is dropped. It then draws or
 * answers from look::part for that class and the palette for the profile's colour name, and the
 * drawing calls append a ThemeCall for themeCalls(). Buffered painting keeps its buffers in a set
 * of its own, which the State reset does not touch.
 */
#include "platform/modules/UxTheme.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/desktop/Recorder.h"
#include "platform/modules/ThemeLook.h"
#include "platform/os/gdi/Bitmap.h"
#include "platform/os/gdi/Blit.h"
#include "platform/os/gdi/Brush.h"
#include "platform/os/gdi/Clip.h"
#include "platform/os/gdi/Dc.h"
#include "platform/os/gdi/DrawText.h"
#include "platform/os/gdi/Edge.h"
#include "platform/os/gdi/GdiObject.h"
#include "platform/os/gdi/Raster.h"
#include "platform/os/gdi/Region.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Module.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/SysColors.h"
#include "platform/os/user/Window.h"

namespace qv::modules {

namespace {

using qv::desktop::ModuleProfile;
using qv::desktop::profile;

// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER).
constexpr HRESULT E_INSUFFICIENT_BUFFER_HR = static_cast<HRESULT>(0x8007007Au);

// The object behind every HTHEME this file hands out; className is the upper-cased class that
// matched, window the HWND given to OpenThemeData, which may be null.
struct Theme {
  std::string className;  // upper case
  HWND window = nullptr;
};

// Shared by every call; themes is what makes a handle valid, windowThemes holds the newest handle
// opened for each window, and bufferedInits only counts BufferedPaintInit against
// BufferedPaintUnInit.
struct State {
  std::set<Theme*> themes;  // live handles
  std::vector<ThemeCall> calls;
  std::map<HWND, HTHEME> windowThemes;
  std::map<HWND, std::u16string> windowIdLists;  // SetWindowTheme's list; L"" switches theming off
  std::map<HWND, DWORD> dialogTexture;
  DWORD appProperties = STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT;
  bool themingDisabled = false;  // EnableTheming(FALSE)
  int bufferedInits = 0;
};

// The State is made on first use and is never destroyed. The reset hook deletes every open handle
// and then assigns a fresh State, so a handle held across a reset is no longer in themes and fails
// every check.
State& st() {
  static State* s = [] {
    auto* made = new State;
    qv::desktop::onReset([made] {
      for (Theme* t : made->themes) delete t;
      *made = State{};
    });
    return made;
  }();
  return *s;
}

std::string upper(std::string_view s) { return qv::os::ansiUpperCase(s); }

// Strips only spaces and tabs; a string of nothing but those gives the empty string, e.g. "
// button\t" gives "button".
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The loop runs while start <= size, so the piece after a final ';' is still visited; empty pieces
// are dropped. For example " button ; ;edit" gives {"BUTTON", "EDIT"}, and "" gives an empty
// vector.
std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string item = upper(trim(list.substr(start, end - start)));
    if (!item.empty()) out.push_back(item);
    start = end + 1;
  }
  return out;
}

// Both conditions must hold: the profile must ask for themed visuals, and EnableTheming(FALSE)
// must not have been called since the last setThemeProfile.
bool themeOn() { return profile().visualStyles == ModuleProfile::Themed && !st().themingDisabled; }

// The profile's class list is split again on each call, and kDefaultThemeClasses is used when that
// list is empty. Because splitList upper-cases, cls must already be upper case to match.
bool themeHasClass(const std::string& cls) {
  if (!themeOn()) return false;
  const std::string& list = profile().themeClasses;
  for (const std::string& c : splitList(list.empty() ? kDefaultThemeClasses : list))
    if (c == cls) return true;
  return false;
}

// The handle's theme when it answers for the theme in force, else nullptr.
Theme* live(HTHEME h) {
  // Membership in themes is checked before t is dereferenced, so a closed or foreign pointer is
  // rejected without being read.
  auto* t = static_cast<Theme*>(h);
  if (!t || !st().themes.count(t)) return nullptr;
  // An open handle also fails once theming is switched off or its class leaves the profile's list,
  // so every caller then returns E_HANDLE.
  return themeHasClass(t->className) ? t : nullptr;
}

const look::Palette& scheme() { return look::paletteNamed(profile().themeColorName); }

// State 0 stands for the part's common properties, which look as normal.
int drawnState(int state) { return state <= 0 ? 1 : state; }

look::PartColors colorsOf(const std::string& cls, int part, int state) {
  return look::part(cls, part).colors(drawnState(state), scheme());
}

// Parts drawn as fixed-size images (check boxes, radio buttons, arrows,
// grippers, the tree's and the explorer bar's buttons) have a true size;
// the others take the rectangle's.
std::optional<SIZE> fixedSize(const std::string& cls, int part) {
  // A zero size on both axes marks a part that takes whatever rectangle it is given.
  const SIZE s = look::part(cls, part).size;
  if (s.cx == 0 && s.cy == 0) return std::nullopt;
  return s;
}

MARGINS contentMargins(const std::string& cls, int part) { return look::part(cls, part).content; }

// Rounded push buttons, radio buttons and the explorer bar's group headers
// let the parent show through their corners.
bool partiallyTransparent(const std::string& cls, int part) { return look::part(cls, part).rounded; }

// A null theme records an empty class name, and a null rect leaves the call's rect at its default.
void record(const std::string& fn, const Theme* t, int part, int state, const RECT* r, std::string text = {}) {
  ThemeCall c;
  c.function = fn;
  c.className = t ? t->className : std::string();
  c.part = part;
  c.state = state;
  if (r) c.rect = *r;
  c.text = std::move(text);
  st().calls.push_back(std::move(c));
}

// Zero or negative width or height both count as empty.
bool emptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The DC's clip region is changed freely between SaveDC and RestoreDC, so the caller's DC comes
// back as it was. With both omit flags, the border is clipped away and then the inside too, so
// nothing is drawn.
void drawBackground(HDC dc, const Theme& t, int part, int state, const RECT& given, const RECT* clip, bool omitBorder,
                    bool omitContent) {
  // Coordinates beyond 2^29 are taken as 2^29, so that a part's
  // width and height cannot overflow; no device is that large.
  static constexpr LONG kLimit = 1 << 29;
  // For example, a left of -2^30 becomes -2^29, so right minus left is at most 2^30 and fits in a
  // LONG.
  auto lim = [](LONG v) { return std::clamp<LONG>(v, -kLimit, kLimit); };
  const RECT r{lim(given.left), lim(given.top), lim(given.right), lim(given.bottom)};
  const int saved = SaveDC(dc);
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  if (partiallyTransparent(t.className, part)) {
    // One pixel at each corner is kept out of the clip, so the rounded part leaves the parent's
    // pixels there.
    ExcludeClipRect(dc, r.left, r.top, r.left + 1, r.top + 1);
    ExcludeClipRect(dc, r.right - 1, r.top, r.right, r.top + 1);
    ExcludeClipRect(dc, r.left, r.bottom - 1, r.left + 1, r.bottom);
    ExcludeClipRect(dc, r.right - 1, r.bottom - 1, r.right, r.bottom);
  }
  // Without its border or its content the part is drawn whole and clipped.
  if (omitBorder) IntersectClipRect(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  if (omitContent) ExcludeClipRect(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  look::part(t.className, part).draw(dc, r, drawnState(state), scheme());
  RestoreDC(dc, saved);
}

// A negative count means the text runs to its terminating zero; otherwise exactly count units are
// taken. A null pointer gives an empty string.
std::u16string wideOf(LPCWSTR s, int count) {
  if (!s) return {};
  if (count < 0) return std::u16string(s);
  return std::u16string(s, static_cast<size_t>(count));
}

// Copies at most size - 1 units and always writes the terminator. For example, a six-unit value
// into a buffer of 4 gives its first three units and E_INSUFFICIENT_BUFFER_HR.
HRESULT copyWide(const std::u16string& value, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return E_INVALIDARG;
  const size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, value.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return n < value.size() ? E_INSUFFICIENT_BUFFER_HR : S_OK;
}

// A negative lfHeight asks GDI to match the character height, here 11 units, rather than the cell
// height.
LOGFONTW messageFont(bool bold) {
  LOGFONTW f{};
  f.lfHeight = -11;
  f.lfWeight = bold ? 700 : 400;
  f.lfCharSet = 1;  // DEFAULT_CHARSET
  const std::u16string face = u"Tahoma";
  std::memcpy(f.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(WCHAR));
  return f;
}

}  // namespace

const std::vector<ThemeCall>& themeCalls() { return st().calls; }
void clearThemeCalls() { st().calls.clear(); }

// Unlike live(), this needs only an open handle, so it still names the class after theming is
// switched off.
std::string themeClassOf(HTHEME theme) {
  auto* t = static_cast<Theme*>(theme);
  return t && st().themes.count(t) ? t->className : std::string();
}

// Setting a profile also undoes any earlier EnableTheming(FALSE), then notifies every window so
// themed windows open their data again.
void setThemeProfile(const ThemeProfile& theme) {
  auto& p = profile();
  p.visualStyles = theme.visualStyles;
  p.themesActive = theme.visualStyles == ModuleProfile::Themed;
  p.themeClasses = theme.classes;
  p.themeFileName = theme.fileName;
  p.themeColorName = theme.colorName;
  p.themeSizeName = theme.sizeName;
  st().themingDisabled = false;
  qv::os::broadcastThemeChanged();
}

// The module is available whenever the profile does not mark visual styles Absent. The lambda is
// stored, so that test is made each time availability is asked, not at registration.
void registerUxTheme() {
  using qv::os::StandInExport;
  std::vector<StandInExport> e = {
      StandInExport::of("CloseThemeData", &::CloseThemeData),
      StandInExport::of("DrawThemeBackground", &::DrawThemeBackground),
      StandInExport::of("DrawThemeBackgroundEx", &::DrawThemeBackgroundEx),
      StandInExport::of("DrawThemeEdge", &::DrawThemeEdge),
      StandInExport::of("DrawThemeIcon", &::DrawThemeIcon),
      StandInExport::of("DrawThemeParentBackground", &::DrawThemeParentBackground),
      StandInExport::of("DrawThemeText", &::DrawThemeText),
      StandInExport::of("EnableThemeDialogTexture", &::EnableThemeDialogTexture),
      StandInExport::of("EnableTheming", &::EnableTheming),
      StandInExport::of("GetCurrentThemeName", &::GetCurrentThemeName),
      StandInExport::of("GetThemeAppProperties", &::GetThemeAppProperties),
      StandInExport::of("GetThemeBackgroundContentRect", &::GetThemeBackgroundContentRect),
      StandInExport::of("GetThemeBackgroundExtent", &::GetThemeBackgroundExtent),
      StandInExport::of("GetThemeBackgroundRegion", &::GetThemeBackgroundRegion),
      StandInExport::of("GetThemeBool", &::GetThemeBool),
      StandInExport::of("GetThemeColor", &::GetThemeColor),
      StandInExport::of("GetThemeDocumentationProperty", &::GetThemeDocumentationProperty),
      StandInExport::of("GetThemeEnumValue", &::GetThemeEnumValue),
      StandInExport::of("GetThemeFilename", &::GetThemeFilename),
      StandInExport::of("GetThemeFont", &::GetThemeFont),
      StandInExport::of("GetThemeInt", &::GetThemeInt),
      StandInExport::of("GetThemeIntList", &::GetThemeIntList),
      StandInExport::of("GetThemeMargins", &::GetThemeMargins),
      StandInExport::of("GetThemeMetric", &::GetThemeMetric),
      StandInExport::of("GetThemePartSize", &::GetThemePartSize),
      StandInExport::of("GetThemePosition", &::GetThemePosition),
      StandInExport::of("GetThemePropertyOrigin", &::GetThemePropertyOrigin),
      StandInExport::of("GetThemeRect", &::GetThemeRect),
      StandInExport::of("GetThemeString", &::GetThemeString),
      StandInExport::of("GetThemeSysBool", &::GetThemeSysBool),
      StandInExport::of("GetThemeSysColor", &::GetThemeSysColor),
      StandInExport::of("GetThemeSysColorBrush", &::GetThemeSysColorBrush),
      StandInExport::of("GetThemeSysFont", &::GetThemeSysFont),
      StandInExport::of("GetThemeSysInt", &::GetThemeSysInt),
      StandInExport::of("GetThemeSysSize", &::GetThemeSysSize),
      StandInExport::of("GetThemeSysString", &::GetThemeSysString),
      StandInExport::of("GetThemeTextExtent", &::GetThemeTextExtent),
      StandInExport::of("GetThemeTextMetrics", &::GetThemeTextMetrics),
      StandInExport::of("GetWindowTheme", &::GetWindowTheme),
      StandInExport::of("HitTestThemeBackground", &::HitTestThemeBackground),
      StandInExport::of("IsAppThemed", &::IsAppThemed),
      StandInExport::of("IsThemeActive", &::IsThemeActive),
      StandInExport::of("IsThemeBackgroundPartiallyTransparent", &::IsThemeBackgroundPartiallyTransparent),
      StandInExport::of("IsThemeDialogTextureEnabled", &::IsThemeDialogTextureEnabled),
      StandInExport::of("IsThemePartDefined", &::IsThemePartDefined),
      StandInExport::of("OpenThemeData", &::OpenThemeData),
      StandInExport::of("SetThemeAppProperties", &::SetThemeAppProperties),
      StandInExport::of("SetWindowTheme", &::SetWindowTheme),
  };
  // The text and buffered-painting entry points came with version 6.
  if (profile().osMajor >= 6) {
    // These six exports exist only when the profile's osMajor is 6 or more, so under an older
    // profile a lookup of these names fails.
    e.push_back(StandInExport::of("DrawThemeTextEx", &::DrawThemeTextEx));
    e.push_back(StandInExport::of("BufferedPaintInit", &::BufferedPaintInit));
    e.push_back(StandInExport::of("BufferedPaintUnInit", &::BufferedPaintUnInit));
    e.push_back(StandInExport::of("BeginBufferedPaint", &::BeginBufferedPaint));
    e.push_back(StandInExport::of("EndBufferedPaint", &::EndBufferedPaint));
    e.push_back(StandInExport::of("BufferedPaintSetAlpha", &::BufferedPaintSetAlpha));
  }
  qv::os::StandInModule m;
  m.fileName = "UxTheme.dll";
  m.exports = std::move(e);
  m.available = [] { return profile().visualStyles != ModuleProfile::Absent; };
  qv::os::registerStandInModule(std::move(m));
  installFrameTheme();
}

namespace {
// Registration runs during static initialisation of this file, through the comma expression; its
// order relative to other files' statics is not specified by the language.
const bool kRegistered = (registerUxTheme(), true);
}

}  // namespace qv::modules

using namespace qv::modules;

// Only the null-list, unthemed and switched-off failures set a last-error code; each success
// allocates a new handle, even for a class already open.
HTHEME OpenThemeData(HWND hwnd, LPCWSTR classList) {
  State& s = st();
  if (!classList) {
    SetLastError(static_cast<DWORD>(E_POINTER));
    return nullptr;
  }
  // The count is checked before operator[], so this test never adds an entry. A window given an
  // empty list by SetWindowTheme gets no theme.
  if (!IsAppThemed() || (hwnd && s.windowIdLists.count(hwnd) && s.windowIdLists[hwnd].empty())) {
    SetLastError(static_cast<DWORD>(E_PROP_ID_UNSUPPORTED));
    return nullptr;
  }
  // The first listed class the theme has wins. For example, "Foo;Button" gives a BUTTON handle
  // when FOO is not among the theme's classes.
  for (const std::string& cls : splitList(qv::os::utf16ToAnsi(classList))) {
    if (!themeHasClass(cls)) continue;
    auto* t = new Theme{cls, hwnd};
    s.themes.insert(t);
    // A later open for the same window replaces the entry, so GetWindowTheme returns the newest
    // handle.
    if (hwnd) s.windowThemes[hwnd] = t;
    return t;
  }
  SetLastError(static_cast<DWORD>(E_PROP_ID_UNSUPPORTED));
  return nullptr;
}

HRESULT CloseThemeData(HTHEME theme) {
  State& s = st();
  auto* t = static_cast<Theme*>(theme);
  // erase returns 0 for a handle that is not open, so a second close of the same handle returns
  // E_HANDLE.
  if (!t || !s.themes.erase(t)) return E_HANDLE;
  for (auto it = s.windowThemes.begin(); it != s.windowThemes.end();)
    it = it->second == theme ? s.windowThemes.erase(it) : std::next(it);
  delete t;
  return S_OK;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!rect || !dc) return E_INVALIDARG;
  // The call is recorded even when the rectangle is empty; only the drawing is skipped.
  record("DrawThemeBackground", t, part, state, rect);
  if (!emptyRect(*rect)) drawBackground(dc, *t, part, state, *rect, clip, false, false);
  return S_OK;
}

HRESULT DrawThemeBackgroundEx(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const DTBGOPTS* options) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!rect || !dc) return E_INVALIDARG;
  // With null options the flags are 0, so rcClip is read only when options exists and
  // DTBG_CLIPRECT is set.
  const DWORD flags = options ? options->dwFlags : 0;
  record("DrawThemeBackgroundEx", t, part, state, rect);
  if (!emptyRect(*rect))
    drawBackground(dc, *t, part, state, *rect, (flags & DTBG_CLIPRECT) ? &options->rcClip : nullptr,
                   (flags & DTBG_OMITBORDER) != 0, (flags & DTBG_OMITCONTENT) != 0);
  return S_OK;
}

HRESULT DrawThemeParentBackground(HWND hwnd, HDC dc, const RECT* rect) {
  if (!IsWindow(hwnd) || !dc) return E_INVALIDARG;
  // There is no theme handle here, so the record carries an empty class, part 0 and state 0.
  record("DrawThemeParentBackground", nullptr, 0, 0, rect);
  HWND parent = GetParent(hwnd);
  if (!parent) return S_OK;
  // The parent paints its client area as if the DC were its own: move the
  // origin by the child's offset in the parent.
  POINT off{0, 0};
  // Maps the child's (0,0) into the parent. A child at (30,20) in its parent moves the origin by
  // (-30,-20), so the parent's point (30,20) lands on the child's (0,0).
  MapWindowPoints(hwnd, parent, &off, 1);
  const int saved = SaveDC(dc);
  // The clip is set in the child's coordinates before the origin moves.
  if (rect) IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  POINT org;
  GetViewportOrgEx(dc, &org);
  SetViewportOrgEx(dc, org.x - off.x, org.y - off.y, nullptr);
  // Erase comes before the client paint, the same order the parent would use on its own window.
  SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SendMessage(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0x00000004 /* PRF_CLIENT */);
  RestoreDC(dc, saved);
  return S_OK;
}

HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count, DWORD textFlags,
                      DWORD textFlags2, const RECT* rect) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!dc || !rect || !text) return E_INVALIDARG;
  // The text is turned into the ANSI code page and drawn through DrawText, so the recorded text
  // matches what is drawn.
  std::string ansi = qv::os::utf16ToAnsi(wideOf(text, count));
  record("DrawThemeText", t, part, state, rect, ansi);
  const int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  const COLORREF own = colorsOf(t->className, part, state).text;
  // DTT_GRAYED takes precedence over the part's colour. A part without a text colour (kNoColor)
  // draws black.
  SetTextColor(dc, (textFlags2 & DTT_GRAYED) ? GetSysColor(COLOR_GRAYTEXT) : own == look::kNoColor ? RGB(0, 0, 0) : own);
  RECT r = *rect;
  // DT_CALCRECT is removed so the call always draws, and the rectangle is a copy, so the caller's
  // rect is left unchanged.
  DrawText(dc, ansi.c_str(), static_cast<int>(ansi.size()), &r, textFlags & ~DT_CALCRECT);
  RestoreDC(dc, saved);
  return S_OK;
}

HRESULT DrawThemeTextEx(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count, DWORD textFlags,
                        LPRECT rect, const DTTOPTS* options) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!dc || !rect || !text) return E_INVALIDARG;
  std::string ansi = qv::os::utf16ToAnsi(wideOf(text, count));
  record("DrawThemeTextEx", t, part, state, rect, ansi);
  const int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  // The colour comes only from the options, and is black without DTT_TEXTCOLOR; the part's own
  // colours are not consulted.
  SetTextColor(dc, options && (options->dwFlags & DTT_TEXTCOLOR) ? options->crText : RGB(0, 0, 0));
  // The caller's rect is passed as it is, so with DT_CALCRECT it is measured and written back
  // instead of drawn.
  DrawText(dc, ansi.c_str(), static_cast<int>(ansi.size()), rect, textFlags);
  RestoreDC(dc, saved);
  return S_OK;
}

HRESULT DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const RECT* destRect, UINT edge, UINT flags,
                      LPRECT contentRect) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!dc || !destRect) return E_INVALIDARG;
  record("DrawThemeEdge", t, part, state, destRect);
  RECT r = *destRect;
  // Drawn with plain DrawEdge, so the scheme's palette plays no part in the edge's colours.
  DrawEdge(dc, &r, edge, flags);
  // With BF_ADJUST the edge's inside, else the rectangle as given.
  if (contentRect) *contentRect = r;
  return S_OK;
}

HRESULT DrawThemeIcon(HTHEME theme, HDC, int part, int state, const RECT* rect, HIMAGELIST images, int) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!rect || !images) return E_INVALIDARG;
  record("DrawThemeIcon", t, part, state, rect);
  // Image lists belong to the common controls, which this layer does not
  // draw; the call is recorded for tests.
  return E_NOTIMPL;
}

// Shrinks the bounds by the part's content margins. With margins of 3 on each side, (0,0,75,23)
// gives (3,3,72,20).
HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC, int part, int, const RECT* bounds, LPRECT content) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!bounds || !content) return E_INVALIDARG;
  const MARGINS m = contentMargins(t->className, part);
  *content = {bounds->left + m.leftWidth, bounds->top + m.topHeight, bounds->right - m.rightWidth,
              bounds->bottom - m.bottomHeight};
  return S_OK;
}

// The inverse of GetThemeBackgroundContentRect: the same margins are added, so the two calls
// round-trip a rectangle.
HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC, int part, int, const RECT* content, LPRECT extent) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!content || !extent) return E_INVALIDARG;
  const MARGINS m = contentMargins(t->className, part);
  *extent = {content->left - m.leftWidth, content->top - m.topHeight, content->right + m.rightWidth,
             content->bottom + m.bottomHeight};
  return S_OK;
}

HRESULT GetThemeBackgroundRegion(HTHEME theme, HDC, int part, int, const RECT* rect, HRGN* region) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!rect || !region) return E_INVALIDARG;
  // The caller owns the returned region.
  HRGN rgn = CreateRectRgnIndirect(rect);
  // The corners are cut only from a non-empty rectangle, and match the pixels drawBackground
  // leaves out.
  if (partiallyTransparent(t->className, part) && !emptyRect(*rect)) {
    const RECT corners[4] = {{rect->left, rect->top, rect->left + 1, rect->top + 1},
                             {rect->right - 1, rect->top, rect->right, rect->top + 1},
                             {rect->left, rect->bottom - 1, rect->left + 1, rect->bottom},
                             {rect->right - 1, rect->bottom - 1, rect->right, rect->bottom}};
    for (const RECT& c : corners) {
      HRGN cr = CreateRectRgnIndirect(&c);
      CombineRgn(rgn, rgn, cr, RGN_DIFF);
      DeleteObject(cr);
    }
  }
  *region = rgn;
  return S_OK;
}

HRESULT GetThemePartSize(HTHEME theme, HDC, int part, int, const RECT* rect, THEMESIZE kind, SIZE* size) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  // The range test relies on TS_MIN, TS_TRUE and TS_DRAW being declared in that order.
  if (!size || kind < TS_MIN || kind > TS_DRAW) return E_INVALIDARG;
  const auto fixed = fixedSize(t->className, part);
  switch (kind) {
    case TS_MIN:
      *size = fixed ? *fixed : SIZE{2, 2};  // sizable parts: just their border
      break;
    case TS_TRUE:
      *size = fixed ? *fixed : SIZE{16, 16};
      break;
    case TS_DRAW:
      if (!rect) {
        *size = fixed ? *fixed : SIZE{16, 16};
      } else if (fixed) {
        *size = {std::min<LONG>(fixed->cx, rect->right - rect->left), std::min<LONG>(fixed->cy, rect->bottom - rect->top)};
      } else {
        *size = {rect->right - rect->left, rect->bottom - rect->top};
      }
      break;
  }
  return S_OK;
}

HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int, int, LPCWSTR text, int count, DWORD textFlags,
                           const RECT* bounds, LPRECT extent) {
  if (!live(theme)) return E_HANDLE;
  if (!dc || !text || !extent) return E_INVALIDARG;
  const std::string ansi = qv::os::utf16ToAnsi(wideOf(text, count));
  RECT r = bounds ? *bounds : RECT{0, 0, 0, 0};
  // Without bounds there is no width to break the words at.
  if (!bounds) textFlags &= ~DT_WORDBREAK;
  // DT_CALCRECT measures without drawing and leaves the needed rectangle in r.
  DrawText(dc, ansi.c_str(), static_cast<int>(ansi.size()), &r, textFlags | DT_CALCRECT);
  *extent = r;
  return S_OK;
}

HRESULT GetThemeTextMetrics(HTHEME theme, HDC dc, int, int, TEXTMETRICW* metrics) {
  if (!live(theme)) return E_HANDLE;
  if (!dc || !metrics) return E_INVALIDARG;
  // The DC's metrics are read in their narrow form and copied field by field, so the character
  // fields hold the narrow values.
  TEXTMETRICA a{};
  if (!GetTextMetrics(dc, &a)) return E_FAIL;
  metrics->tmHeight = a.tmHeight;
  metrics->tmAscent = a.tmAscent;
  metrics->tmDescent = a.tmDescent;
  metrics->tmInternalLeading = a.tmInternalLeading;
  metrics->tmExternalLeading = a.tmExternalLeading;
  metrics->tmAveCharWidth = a.tmAveCharWidth;
  metrics->tmMaxCharWidth = a.tmMaxCharWidth;
  metrics->tmWeight = a.tmWeight;
  metrics->tmOverhang = a.tmOverhang;
  metrics->tmDigitizedAspectX = a.tmDigitizedAspectX;
  metrics->tmDigitizedAspectY = a.tmDigitizedAspectY;
  metrics->tmFirstChar = a.tmFirstChar;
  metrics->tmLastChar = a.tmLastChar;
  metrics->tmDefaultChar = a.tmDefaultChar;
  metrics->tmBreakChar = a.tmBreakChar;
  metrics->tmItalic = a.tmItalic;
  metrics->tmUnderlined = a.tmUnderlined;
  metrics->tmStruckOut = a.tmStruckOut;
  metrics->tmPitchAndFamily = a.tmPitchAndFamily;
  metrics->tmCharSet = a.tmCharSet;
  return S_OK;
}

HRESULT GetThemeColor(HTHEME theme, int part, int state, int prop, COLORREF* color) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!color) return E_INVALIDARG;
  const look::PartColors c = colorsOf(t->className, part, state);
  COLORREF value = look::kNoColor;
  // Several properties share one colour. A property the part leaves at kNoColor, or one not
  // listed, gives E_PROP_ID_UNSUPPORTED.
  switch (prop) {
    case TMT_COLOR:
    case TMT_FILLCOLOR:
    case TMT_EDGEFILLCOLOR:
      value = c.fill;
      break;
    case TMT_GRADIENTCOLOR1:
      value = c.gradient1;
      break;
    case TMT_GRADIENTCOLOR2:
    case TMT_EDGESHADOWCOLOR:
      value = c.gradient2;
      break;
    case TMT_BORDERCOLOR:
    case TMT_EDGEDKSHADOWCOLOR:
      value = c.border;
      break;
    case TMT_TEXTCOLOR:
      value = c.text;
      break;
    case TMT_EDGELIGHTCOLOR:
    case TMT_EDGEHIGHLIGHTCOLOR:
      // The light edge colours are white for every part and scheme.
      value = RGB(255, 255, 255);
      break;
    default:
      break;
  }
  if (value == look::kNoColor) return E_PROP_ID_UNSUPPORTED;
  *color = value;
  return S_OK;
}

HRESULT GetThemeInt(HTHEME theme, int part, int, int prop, int* value) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!value) return E_INVALIDARG;
  // Border size and image count are 1 for every part, and the corner size is 1 pixel only for
  // parts with cut corners.
  switch (prop) {
    case TMT_BORDERSIZE:
    case TMT_IMAGECOUNT:
      *value = 1;
      return S_OK;
    case TMT_ROUNDCORNERWIDTH:
    case TMT_ROUNDCORNERHEIGHT:
      *value = partiallyTransparent(t->className, part) ? 1 : 0;
      return S_OK;
    default:
      return E_PROP_ID_UNSUPPORTED;
  }
}

HRESULT GetThemeMetric(HTHEME theme, HDC, int part, int state, int prop, int* value) {
  // The DC is ignored, so metrics equal the plain integer properties.
  return GetThemeInt(theme, part, state, prop, value);
}

// Only the arguments are checked; no part has an integer list.
HRESULT GetThemeIntList(HTHEME theme, int, int, int, INTLIST* list) {
  if (!live(theme)) return E_HANDLE;
  if (!list) return E_INVALIDARG;
  return E_PROP_ID_UNSUPPORTED;
}

HRESULT GetThemeBool(HTHEME theme, int part, int, int prop, BOOL* value) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!value) return E_INVALIDARG;
  switch (prop) {
    case TMT_TRANSPARENT:
      *value = partiallyTransparent(t->className, part) ? TRUE : FALSE;
      return S_OK;
    case TMT_BORDERONLY:
      *value = FALSE;
      return S_OK;
    default:
      return E_PROP_ID_UNSUPPORTED;
  }
}

HRESULT GetThemeRect(HTHEME theme, int, int, int, LPRECT rect) {
  if (!live(theme)) return E_HANDLE;
  return rect ? E_PROP_ID_UNSUPPORTED : E_INVALIDARG;
}

HRESULT GetThemePosition(HTHEME theme, int, int, int, POINT* point) {
  if (!live(theme)) return E_HANDLE;
  return point ? E_PROP_ID_UNSUPPORTED : E_INVALIDARG;
}

HRESULT GetThemeMargins(HTHEME theme, HDC, int part, int, int prop, const RECT*, MARGINS* margins) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!margins) return E_INVALIDARG;
  switch (prop) {
    case TMT_CONTENTMARGINS:
      *margins = contentMargins(t->className, part);
      return S_OK;
    case TMT_SIZINGMARGINS:
      *margins = {1, 1, 1, 1};
      return S_OK;
    case TMT_CAPTIONMARGINS:
      *margins = {0, 0, 0, 0};
      return S_OK;
    default:
      return E_PROP_ID_UNSUPPORTED;
  }
}

// Only TMT_FONT is answered: the bold message font for the explorer bar, the regular one for every
// other class.
HRESULT GetThemeFont(HTHEME theme, HDC, int, int, int prop, LOGFONTW* font) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!font) return E_INVALIDARG;
  if (prop != TMT_FONT) return E_PROP_ID_UNSUPPORTED;
  *font = messageFont(t->className == "EXPLORERBAR");
  return S_OK;
}

HRESULT GetThemeString(HTHEME theme, int, int, int, LPWSTR buffer, int size) {
  if (!live(theme)) return E_HANDLE;
  return buffer && size > 0 ? E_PROP_ID_UNSUPPORTED : E_INVALIDARG;
}

HRESULT GetThemeFilename(HTHEME theme, int, int, int, LPWSTR buffer, int size) {
  if (!live(theme)) return E_HANDLE;
  return buffer && size > 0 ? E_PROP_ID_UNSUPPORTED : E_INVALIDARG;
}

HRESULT GetThemeEnumValue(HTHEME theme, int, int, int prop, int* value) {
  if (!live(theme)) return E_HANDLE;
  if (!value) return E_INVALIDARG;
  // Every part reports a border-fill background with a vertical gradient.
  if (prop == TMT_BGTYPE) *value = BT_BORDERFILL;
  else if (prop == TMT_FILLTYPE) *value = FT_VERTGRADIENT;
  else return E_PROP_ID_UNSUPPORTED;
  return S_OK;
}

HRESULT GetThemePropertyOrigin(HTHEME theme, int part, int state, int prop, PROPERTYORIGIN* origin) {
  if (!live(theme)) return E_HANDLE;
  if (!origin) return E_INVALIDARG;
  COLORREF c;
  int i;
  BOOL b;
  MARGINS m;
  // The getters are tried in order, and || stops at the first that answers. Fonts are not tried,
  // so TMT_FONT reports PO_NOTFOUND.
  const bool known = GetThemeColor(theme, part, state, prop, &c) == S_OK || GetThemeInt(theme, part, state, prop, &i) == S_OK ||
                     GetThemeBool(theme, part, state, prop, &b) == S_OK ||
                     GetThemeMargins(theme, nullptr, part, state, prop, nullptr, &m) == S_OK ||
                     GetThemeEnumValue(theme, part, state, prop, &i) == S_OK;
  *origin = known ? PO_STATE : PO_NOTFOUND;
  return S_OK;
}

// These three ignore the handle and return the system colours and metrics.
COLORREF GetThemeSysColor(HTHEME, int colorId) { return GetSysColor(colorId); }
HBRUSH GetThemeSysColorBrush(HTHEME, int colorId) { return GetSysColorBrush(colorId); }
int GetThemeSysSize(HTHEME, int sizeId) { return GetSystemMetrics(sizeId); }
BOOL GetThemeSysBool(HTHEME theme, int boolId) {
  // A handle must still be live; without one, the theme merely has to be on. Only TMT_FLATMENUS is
  // ever TRUE.
  return (theme ? live(theme) != nullptr : themeOn()) && boolId == TMT_FLATMENUS ? TRUE : FALSE;
}

HRESULT GetThemeSysFont(HTHEME theme, int fontId, LOGFONTW* font) {
  // A null handle is allowed and gives the same fonts.
  if (theme && !live(theme)) return E_HANDLE;
  if (!font) return E_INVALIDARG;
  // Ids outside the caption-to-icon-title range are rejected as arguments, not as unsupported
  // properties.
  if (fontId < TMT_CAPTIONFONT || fontId > TMT_ICONTITLEFONT) return E_INVALIDARG;
  *font = messageFont(fontId == TMT_CAPTIONFONT);
  return S_OK;
}

HRESULT GetThemeSysInt(HTHEME theme, int intId, int* value) {
  if (theme && !live(theme)) return E_HANDLE;
  if (!value) return E_INVALIDARG;
  if (intId != TMT_MINCOLORDEPTH) return E_PROP_ID_UNSUPPORTED;
  *value = 16;
  return S_OK;
}

HRESULT GetThemeSysString(HTHEME theme, int, LPWSTR buffer, int size) {
  if (theme && !live(theme)) return E_HANDLE;
  return buffer && size > 0 ? E_PROP_ID_UNSUPPORTED : E_INVALIDARG;
}

BOOL IsThemePartDefined(HTHEME theme, int part, int) {
  Theme* t = live(theme);
  // Parts are numbered from 1 up to the class's part count. For a dead handle, or one whose class
  // has left the theme, this is FALSE.
  return t && part >= 1 && part <= look::partCount(t->className) ? TRUE : FALSE;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int) {
  Theme* t = live(theme);
  return t && partiallyTransparent(t->className, part) ? TRUE : FALSE;
}

HRESULT HitTestThemeBackground(HTHEME theme, HDC, int part, int, DWORD, const RECT* rect, HRGN region, POINT test,
                               WORD* hitCode) {
  Theme* t = live(theme);
  if (!t) return E_HANDLE;
  if (!rect || !hitCode) return E_INVALIDARG;
  // The rectangle is half-open: right and bottom are outside.
  bool inside = test.x >= rect->left && test.x < rect->right && test.y >= rect->top && test.y < rect->bottom;
  if (inside && region) inside = PtInRegion(region, test.x, test.y) != FALSE;
  // A region, when given, decides alone. Without one, a part with cut corners misses at the four
  // corner pixels: in (0,0,10,10), (0,0) and (9,9) miss, while (0,5) hits.
  if (inside && !region && partiallyTransparent(t->className, part)) {
    const bool edgeX = test.x == rect->left || test.x == rect->right - 1;
    const bool edgeY = test.y == rect->top || test.y == rect->bottom - 1;
    inside = !(edgeX && edgeY);
  }
  *hitCode = inside ? HTCLIENT : HTNOWHERE;
  return S_OK;
}

BOOL IsThemeActive() { return themeOn() ? TRUE : FALSE; }

// SetThemeAppProperties without STAP_ALLOW_CONTROLS makes this FALSE, and with it every
// OpenThemeData fails.
BOOL IsAppThemed() { return themeOn() && (st().appProperties & STAP_ALLOW_CONTROLS) ? TRUE : FALSE; }

HTHEME GetWindowTheme(HWND hwnd) {
  // This returns whatever was last opened for the window, without checking that theming is still
  // on.
  auto it = st().windowThemes.find(hwnd);
  return it == st().windowThemes.end() ? nullptr : it->second;
}

HRESULT SetWindowTheme(HWND hwnd, LPCWSTR, LPCWSTR subIdList) {
  if (!IsWindow(hwnd)) return E_HANDLE;
  // An empty list switches theming off for the window, and a null one removes the entry; the
  // second argument is not used.
  if (subIdList) st().windowIdLists[hwnd] = subIdList;
  else st().windowIdLists.erase(hwnd);
  // The window re-opens its theme data on the notice.
  SendMessage(hwnd, WM_THEMECHANGED, 0, 0);
  return S_OK;
}

HRESULT EnableThemeDialogTexture(HWND hwnd, DWORD flags) {
  if (!IsWindow(hwnd)) return E_HANDLE;
  // ETDT_DISABLE wins over any other flag and stores 0, so IsThemeDialogTextureEnabled then
  // reports FALSE.
  if (flags & ETDT_DISABLE) st().dialogTexture[hwnd] = 0;
  else st().dialogTexture[hwnd] = flags;
  return S_OK;
}

BOOL IsThemeDialogTextureEnabled(HWND hwnd) {
  auto it = st().dialogTexture.find(hwnd);
  return it != st().dialogTexture.end() && (it->second & ETDT_ENABLE) ? TRUE : FALSE;
}

DWORD GetThemeAppProperties() { return st().appProperties; }
void SetThemeAppProperties(DWORD flags) { st().appProperties = flags; }

HRESULT GetCurrentThemeName(LPWSTR fileName, int fileNameSize, LPWSTR colorName, int colorNameSize, LPWSTR sizeName,
                            int sizeNameSize) {
  // Nothing is written while theming is off.
  if (!themeOn()) return E_PROP_ID_UNSUPPORTED;
  const auto& p = profile();
  // The file name comes as a full path in the theme folder.
  const std::string file = "C:\\WINDOWS\\Resources\\Themes\\" + p.themeFileName.substr(0, p.themeFileName.rfind('.')) +
                           "\\" + p.themeFileName;
  struct Out {
    LPWSTR buffer;
    int size;
    const std::string& value;
  } outs[] = {{fileName, fileNameSize, file}, {colorName, colorNameSize, p.themeColorName}, {sizeName, sizeNameSize, p.themeSizeName}};
  HRESULT hr = S_OK;
  // Null buffers are skipped. A failing buffer does not stop the others being filled, and the last
  // failure is the one returned.
  for (const Out& o : outs) {
    if (!o.buffer) continue;
    const HRESULT one = copyWide(qv::os::ansiToUtf16(o.value), o.buffer, o.size);
    if (FAILED(one)) hr = one;
  }
  return hr;
}

HRESULT GetThemeDocumentationProperty(LPCWSTR themeName, LPCWSTR propertyName, LPWSTR value, int size) {
  if (!themeName || !propertyName || !value || size <= 0) return E_INVALIDARG;
  const std::string prop = qv::os::ansiUpperCase(qv::os::utf16ToAnsi(propertyName));
  // The property name is compared in upper case, so "displayname" also matches.
  if (prop != "DISPLAYNAME") return E_PROP_ID_UNSUPPORTED;
  std::string name = qv::os::utf16ToAnsi(themeName);
  // Both separators count, so "dir\\sub/Name.ext" keeps "Name.ext", and the next line cuts it to
  // "Name".
  name = name.substr(name.find_last_of("\\/") == std::string::npos ? 0 : name.find_last_of("\\/") + 1);
  return copyWide(qv::os::ansiToUtf16(name.substr(0, name.rfind('.'))), value, size);
}

HRESULT EnableTheming(BOOL enable) {
  const bool was = themeOn();
  st().themingDisabled = !enable;
  // The notice goes out only when the switch changes what themeOn() reports. For example,
  // disabling while the profile is unthemed sends nothing.
  if (was != themeOn()) qv::os::broadcastThemeChanged();
  return S_OK;
}

namespace {
// One buffered paint: the memory DC and bitmap drawn into, the target and rect they are copied
// back to, and the bitmap they replaced in the memory DC.
struct PaintBuffer {
  HDC target;
  RECT rect;
  HDC memory;
  HBITMAP bitmap;
  HGDIOBJ old;
};
// These buffers live outside State, so a reset does not clear them.
std::set<PaintBuffer*>& paintBuffers() {
  static std::set<PaintBuffer*> b;
  return b;
}
}  // namespace

// Only counted; BeginBufferedPaint does not require a prior init.
HRESULT BufferedPaintInit() {
  ++st().bufferedInits;
  return S_OK;
}

HRESULT BufferedPaintUnInit() {
  if (st().bufferedInits > 0) --st().bufferedInits;
  return S_OK;
}

HPAINTBUFFER BeginBufferedPaint(HDC target, const RECT* rect, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC* paintDc) {
  if (!target || !rect || !paintDc || emptyRect(*rect)) return nullptr;
  auto* b = new PaintBuffer{target, *rect, CreateCompatibleDC(target), nullptr, nullptr};
  // The bitmap covers just the rectangle. Setting the window origin to its top-left lets the
  // caller draw in target coordinates: for (100,50,200,80), a 100x30 bitmap whose pixel (0,0) is
  // the point (100,50).
  b->bitmap = CreateCompatibleBitmap(target, rect->right - rect->left, rect->bottom - rect->top);
  b->old = SelectObject(b->memory, b->bitmap);
  SetWindowOrgEx(b->memory, rect->left, rect->top, nullptr);
  paintBuffers().insert(b);
  *paintDc = b->memory;
  return reinterpret_cast<HPAINTBUFFER>(b);
}

HRESULT EndBufferedPaint(HPAINTBUFFER buffer, BOOL updateTarget) {
  auto* b = reinterpret_cast<PaintBuffer*>(buffer);
  // A handle not in the set, ended twice or never begun, gives E_HANDLE before it is read.
  if (!paintBuffers().erase(b)) return E_HANDLE;
  if (updateTarget)
    BitBlt(b->target, b->rect.left, b->rect.top, b->rect.right - b->rect.left, b->rect.bottom - b->rect.top, b->memory,
           b->rect.left, b->rect.top, SRCCOPY);
  // The old bitmap is put back before the delete, since GDI does not delete a bitmap still
  // selected into a DC.
  SelectObject(b->memory, b->old);
  DeleteObject(b->bitmap);
  DeleteDC(b->memory);
  delete b;
  return S_OK;
}

HRESULT BufferedPaintSetAlpha(HPAINTBUFFER buffer, const RECT* rect, BYTE alpha) {
  auto* b = reinterpret_cast<PaintBuffer*>(buffer);
  if (!paintBuffers().count(b)) return E_HANDLE;
  qv::os::gdi::Surface* s = qv::os::gdi::surfaceOf(b->bitmap);
  if (!s) return E_FAIL;
  // A null rect means the whole buffer. The rectangle is in target coordinates and is cut to the
  // buffer before rows and columns are offset to the bitmap.
  RECT r = rect ? *rect : b->rect;
  qv::os::gdi::SurfaceUse use(s);
  for (int y = std::max<LONG>(r.top, b->rect.top); y < std::min<LONG>(r.bottom, b->rect.bottom); ++y)
    for (int x = std::max<LONG>(r.left, b->rect.left); x < std::min<LONG>(r.right, b->rect.right); ++x) {
      std::uint32_t& p = s->row(y - b->rect.top)[x - b->rect.left];
      // Only the top byte is replaced, so each pixel keeps its colour and takes the given alpha.
      p = (p & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
    }
  return S_OK;
}
