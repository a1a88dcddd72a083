/*
 * Draws the classic non-client frame of a window into a window DC: the border band chosen by
 * style, the caption bar with its small icon, buttons and text, then the static or client edge.
 * drawClassicFrame keeps one rectangle r that each piece shrinks from the outside in, so later
 * pieces land inside earlier ones. An optional FrameTheme, one pointer for the whole process set
 * by setFrameTheme, can take over the border, the caption bar, each button and the text colour of
 * top-level windows; any piece it declines is drawn classic at the same size.
 */
#include "platform/os/user/NonClient.h"

#include <algorithm>
#include <cstring>

#include "platform/desktop/Profile.h"
#include "platform/os/gdi/Brush.h"
#include "platform/os/gdi/Dc.h"
#include "platform/os/gdi/DrawText.h"
#include "platform/os/gdi/Edge.h"
#include "platform/os/gdi/Font.h"
#include "platform/os/gdi/FrameControl.h"
#include "platform/os/gdi/GdiObject.h"
#include "platform/os/gdi/Icon.h"
#include "platform/os/gdi/Raster.h"
#include "platform/os/gdi/Rect.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/SysColors.h"
#include "platform/os/user/UserState.h"
#include "platform/os/user/Window.h"

namespace qv::os {
namespace {

// The pointer lives in a function-local static, so it starts null, and setFrameTheme and themeFor
// share it.
const FrameTheme*& frameTheme() {
  static const FrameTheme* theme = nullptr;
  return theme;
}

// The theme lends its look to top-level windows only.
const FrameTheme* themeFor(const user::Wnd* w) { return (w->style & WS_CHILD) ? nullptr : frameTheme(); }

void fill(HDC dc, const RECT& r, COLORREF c) {
  if (IsRectEmpty(&r)) return;
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// A band of `width` pixels inside `r` on every side, then `r` shrinks by it.
void band(HDC dc, RECT& r, int width, COLORREF c) {
  // Uses a new brush for each ring; a width of 0 or less draws nothing and leaves r unchanged.
  for (int i = 0; i < width; ++i) {
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &r, b);
    DeleteObject(b);
    InflateRect(&r, -1, -1);
  }
}

COLORREF mix(COLORREF a, COLORREF b, int num, int den) {
  // Blends each channel as x + (y - x) * num / den in integers: from 0 to 255 with num 50 and den
  // 99 this gives 128.
  auto ch = [&](int x, int y) { return static_cast<BYTE>(x + (y - x) * num / den); };
  return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

void captionBackground(HDC dc, const RECT& r, bool active) {
  COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  BOOL gradient = FALSE;
  // Without gradient captions, or when the setting can't be read and gradient stays FALSE, the bar
  // is one flat colour.
  SystemParametersInfo(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
  if (!gradient) {
    fill(dc, r, from);
    return;
  }
  COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  // Neighbouring columns mostly share a colour (a caption is wider than the
  // colours' distance), so each run of one colour is filled at once.
  const int w = r.right - r.left;
  // den is w - 1 so that the last column gets exactly `to`; the max with 1 keeps a one-pixel bar
  // from dividing by zero.
  const int den = std::max(1, w - 1);
  for (int x = 0; x < w;) {
    const COLORREF c = mix(from, to, x, den);
    int end = x + 1;
    while (end < w && mix(from, to, end, den) == c) ++end;
    fill(dc, RECT{r.left + x, r.top, r.left + end, r.bottom}, c);
    x = end;
  }
}

HICON smallIcon(user::Wnd* w) {
  // Prefers the window's small icon, then the class's small icon, then the window's big icon, then
  // the class's big icon.
  if (w->iconSmall) return w->iconSmall;
  if (w->cls && w->cls->iconSmall) return w->cls->iconSmall;
  if (w->iconBig) return w->iconBig;
  return w->cls ? w->cls->icon : nullptr;
}

void captionText(HDC dc, user::Wnd* w, RECT r, bool active) {
  if (w->text.empty() || IsRectEmpty(&r)) return;
  LOGFONTA lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_BOLD;
  // The bold 11-pixel caption font is made on each call and deleted at the end; its face follows
  // the profile's OS major version.
  const char* face = qv::desktop::profile().osMajor >= 5 ? "Tahoma" : "MS Sans Serif";
  std::strncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) - 1);
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  const FrameTheme* theme = themeFor(w);
  COLORREF colour = theme ? theme->textColor(active) : kClassicFrameColor;
  // Either no theme or a theme answering kClassicFrameColor leads to the system caption text
  // colour.
  if (colour == kClassicFrameColor) colour = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
  COLORREF oldColour = SetTextColor(dc, colour);
  DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &r,
           DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// The caption buttons from the right; answers the left edge they leave.
int captionButtons(HDC dc, user::Wnd* w, const RECT& bar, bool active) {
  bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
  // Buttons are 2 pixels narrower and 4 shorter than the caption cells, and centred vertically in
  // the bar.
  int bw = (tool ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE)) - 2;
  int bh = (tool ? GetSystemMetrics(SM_CYSMSIZE) : GetSystemMetrics(SM_CYSIZE)) - 4;
  int top = bar.top + (bar.bottom - bar.top - bh) / 2;
  int right = bar.right - 2;
  // Draws one button at the current right edge, then moves that edge left past the button and
  // `gapAfter` more pixels.
  auto button = [&](UINT state, int gapAfter) {
    RECT b{right - bw, top, right, top + bh};
    const FrameTheme* theme = themeFor(w);
    if (!theme || !theme->button(dc, b, state, active)) DrawFrameControl(dc, &b, DFC_CAPTION, state);
    right = b.left - gapAfter;
  };
  // Without a system menu there are no caption buttons at all.
  if (!(w->style & WS_SYSMENU)) return right;
  bool noClose = w->cls && (w->cls->style & CS_NOCLOSE);
  // Close always comes first from the right; CS_NOCLOSE only greys it.
  button(DFCS_CAPTIONCLOSE | (noClose ? DFCS_INACTIVE : 0u), 2);
  // Maximize and minimize are drawn as a touching pair when either box style is set, with the
  // missing one greyed; help appears only when that pair is absent.
  if (!tool && (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
    UINT max = (w->style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
    button(max | ((w->style & WS_MAXIMIZEBOX) ? 0u : DFCS_INACTIVE), 0);
    UINT min = (w->style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN;
    button(min | ((w->style & WS_MINIMIZEBOX) ? 0u : DFCS_INACTIVE), 2);
  } else if (w->exStyle & WS_EX_CONTEXTHELP) {
    button(DFCS_CAPTIONHELP, 2);
  }
  return right;
}

}  // namespace

void setFrameTheme(const FrameTheme* theme) { frameTheme() = theme; }

void drawClassicFrame(HWND hwnd, HDC dc, bool active) {
  user::Wnd* w = user::find(hwnd);
  if (w == nullptr || dc == nullptr || w->isDesktop) return;
  // r starts in window coordinates, with its origin at the window's top-left, to match the window
  // DC.
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  DWORD style = w->style, ex = w->exStyle;
  const FrameTheme* theme = themeFor(w);
  const bool thick = (style & WS_THICKFRAME) != 0;
  // A theme border stands in for both the raised edge and the band, so r shrinks by the full
  // horizontal and vertical frame metrics.
  if ((thick || (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) && theme &&
      theme->border(dc, r, GetSystemMetrics(thick ? SM_CXFRAME : SM_CXDLGFRAME), active)) {
    InflateRect(&r, -GetSystemMetrics(thick ? SM_CXFRAME : SM_CXDLGFRAME),
                -GetSystemMetrics(thick ? SM_CYFRAME : SM_CYDLGFRAME));
  } else if (thick) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge takes two pixels of the frame width, and the band fills the rest.
    band(dc, r, GetSystemMetrics(SM_CXFRAME) - 2, GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    band(dc, r, GetSystemMetrics(SM_CXDLGFRAME) - 2, GetSysColor(COLOR_3DFACE));
  } else if (style & WS_BORDER) {
    band(dc, r, GetSystemMetrics(SM_CXBORDER), GetSysColor(COLOR_WINDOWFRAME));
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    bool tool = (ex & WS_EX_TOOLWINDOW) != 0;
    int h = tool ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    // The bar is one pixel shorter than the caption height; that last row becomes a face-coloured
    // line below the bar.
    RECT bar{r.left, r.top, r.right, r.top + h - 1};
    if (!theme || !theme->caption(dc, bar, active, tool)) captionBackground(dc, bar, active);
    fill(dc, RECT{r.left, bar.bottom, r.right, bar.bottom + 1}, GetSysColor(COLOR_3DFACE));
    int textLeft = bar.left + 2;
    if ((style & WS_SYSMENU) && !tool) {
      if (HICON icon = smallIcon(w)) {
        int size = GetSystemMetrics(SM_CXSMICON);
        DrawIconEx(dc, bar.left + 2, bar.top + (bar.bottom - bar.top - size) / 2, icon, size, size, 0, nullptr,
                   DI_NORMAL);
        textLeft = bar.left + 2 + size + 2;
      }
    }
    int buttonsLeft = captionButtons(dc, w, bar, active);
    // The caption text runs from just after the icon to two pixels short of the leftmost button,
    // and ends in an ellipsis when it doesn't fit.
    captionText(dc, w, RECT{textLeft, bar.top, buttonsLeft - 2, bar.bottom}, active);
    r.top += h;
  }
  // The menu bar's band belongs to the menu; the edges lie inside it.
  if (!(style & WS_CHILD) && w->id != 0) r.top += GetSystemMetrics(SM_CYMENU);
  // The static edge is drawn first, so with both styles the client edge lies inside it.
  if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

}  // namespace qv::os
