// The colour dialog of the common dialogs (CommonDialogs.h).
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/CommonDialogs.h"
#include "platform/os/user/MessageWindow.h"
#include "platform/os/user/ModalLoop.h"
#include "platform/os/user/User.h"

namespace {

using namespace qv::os::user;

// The platform's 48 basic colours, row by row.
constexpr COLORREF kBasic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),  RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),    RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),  RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),    RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),  RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),    RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),   RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),    RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};

// Layout in pixels: swatch cells 26 x 22 in rows of eight.
constexpr int kCellW = 26, kCellH = 22, kGridLeft = 6, kBasicTop = 24, kCustomTop = 178;
constexpr int kWidth = 222, kHeight = 292;

// Focus places: 0 basic colours, 1 custom colours, 2 OK, 3 Cancel.
struct Dialog {
  CHOOSECOLORA* cc = nullptr;
  HFONT font = nullptr;
  int selected = -1;  // 0..47 basic, 48..63 custom
  int focus = 0;
  bool done = false;
  bool ok = false;
  bool german = true;
};

Dialog* current = nullptr;

COLORREF colourAt(const Dialog& d, int i) {
  return i < 48 ? kBasic[i] : (d.cc->lpCustColors ? d.cc->lpCustColors[i - 48] : RGB(255, 255, 255));
}

RECT cellRect(int i) {
  const int top = i < 48 ? kBasicTop : kCustomTop;
  const int k = i < 48 ? i : i - 48;
  const int x = kGridLeft + (k % 8) * kCellW, y = top + (k / 8) * kCellH;
  return {x, y, x + kCellW, y + kCellH};
}

RECT okRect() { return {6, kHeight - 30, 81, kHeight - 7}; }
RECT cancelRect() { return {87, kHeight - 30, 162, kHeight - 7}; }
RECT defineRect() { return {6, kHeight - 60, kWidth - 6, kHeight - 37}; }

std::string text(const Dialog& d, const char* en, const char8_t* de) { return d.german ? qv::os::ansi(de) : en; }

void paint(HWND hwnd, Dialog& d) {
  PAINTSTRUCT ps;
  HGDIOBJ old = nullptr;
  HDC dc = beginDialogPaint(hwnd, ps, d.font, old);
  RECT basicLabel{6, 6, kWidth, kBasicTop};
  const std::string basic = text(d, "&Basic colors:", u8"&Grundfarben:");
  DrawText(dc, basic.c_str(), -1, &basicLabel, DT_SINGLELINE | DT_VCENTER);
  RECT customLabel{6, kCustomTop - 18, kWidth, kCustomTop};
  const std::string custom = text(d, "&Custom colors:", u8"&Benutzerdefinierte Farben:");
  DrawText(dc, custom.c_str(), -1, &customLabel, DT_SINGLELINE | DT_VCENTER);
  for (int i = 0; i < 64; ++i) {
    RECT cell = cellRect(i);
    RECT swatch{cell.left + 4, cell.top + 4, cell.right - 4, cell.bottom - 4};
    if (i == d.selected) {
      // The chosen colour in a black frame, the focus inside the cell.
      RECT frame = swatch;
      InflateRect(&frame, 2, 2);
      HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
      FrameRect(dc, &frame, black);
      DeleteObject(black);
      if ((d.focus == 0 && i < 48) || (d.focus == 1 && i >= 48)) {
        RECT focus = cell;
        DrawFocusRect(dc, &focus);
      }
    }
    RECT edge = swatch;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    HBRUSH fill = CreateSolidBrush(colourAt(d, i));
    FillRect(dc, &edge, fill);
    DeleteObject(fill);
  }
  paintPushButton(dc, defineRect(), text(d, "&Define Custom Colors >>", u8"&Farben definieren >>"), false, false,
                  false, false);
  paintPushButton(dc, okRect(), "OK", d.focus != 3, d.focus == 2, false, true);
  paintPushButton(dc, cancelRect(), text(d, "Cancel", u8"Abbrechen"), d.focus == 3, d.focus == 3, false, true);
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

void finish(HWND hwnd, Dialog& d, bool ok) {
  d.done = true;
  d.ok = ok;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void select(HWND hwnd, Dialog& d, int i) {
  d.selected = i;
  d.focus = i < 48 ? 0 : 1;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves the selection within its grid by columns and rows.
void moveSelection(HWND hwnd, Dialog& d, int dx, int dy) {
  const bool inCustom = d.focus == 1;
  const int base = inCustom ? 48 : 0, rows = inCustom ? 2 : 6;
  int k = d.selected >= base && d.selected < base + rows * 8 ? d.selected - base : 0;
  int col = (k % 8 + dx + 8) % 8, row = (k / 8 + dy + rows) % rows;
  select(hwnd, d, base + row * 8 + col);
}

bool parseColour(const std::string& s, COLORREF& out) {
  unsigned r = 0, g = 0, b = 0;
  if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) {
    out = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    return true;
  }
  char extra = 0;
  if (std::sscanf(s.c_str(), "%u,%u,%u%c", &r, &g, &b, &extra) == 3 && r < 256 && g < 256 && b < 256) {
    out = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    return true;
  }
  return false;
}

// A script's answer, given as a person would: the colour's swatch is
// clicked (a colour not among the swatches takes the first custom place),
// then OK; or Cancel.
void takeAnswer(HWND hwnd, Dialog& d) {
  while (!d.done) {
    auto answer = qv::desktop::Recorder::popAnswer("dialog");
    if (!answer) return;
    std::string a = *answer;
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (a == "cancel") return finish(hwnd, d, false);
    if (a == "ok") return finish(hwnd, d, d.selected >= 0);
    COLORREF c = 0;
    if (!parseColour(a, c)) {
      qv::desktop::Recorder::record("answer-unknown", {"colordialog", *answer});
      continue;
    }
    int found = -1;
    for (int i = 0; i < 64 && found < 0; ++i)
      if (colourAt(d, i) == c) found = i;
    if (found < 0 && d.cc->lpCustColors) {
      d.cc->lpCustColors[0] = c;
      found = 48;
    }
    if (found >= 0) select(hwnd, d, found);
    finish(hwnd, d, found >= 0);
  }
}

int hitCell(LPARAM lp) {
  const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  for (int i = 0; i < 64; ++i) {
    RECT r = cellRect(i);
    if (PtInRect(&r, pt)) return i;
  }
  return -1;
}

LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Dialog* d = current;
  if (!d) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: paint(hwnd, *d); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDBLCLK:
      if (hitCell(lp) >= 0) {
        finish(hwnd, *d, true);
        return 0;
      }
      // Elsewhere the second click of a double click is a click.
      [[fallthrough]];
    case WM_LBUTTONDOWN: {
      const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      const RECT ok = okRect(), cancel = cancelRect();
      if (const int cell = hitCell(lp); cell >= 0) select(hwnd, *d, cell);
      else if (PtInRect(&ok, pt)) finish(hwnd, *d, true);
      else if (PtInRect(&cancel, pt)) finish(hwnd, *d, false);
      return 0;
    }
    case WM_KEYDOWN:
      switch (wp) {
        case VK_TAB:
          d->focus = (d->focus + (GetKeyState(VK_SHIFT) < 0 ? 3 : 1)) % 4;
          InvalidateRect(hwnd, nullptr, FALSE);
          return 0;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
          if (d->focus < 2)
            moveSelection(hwnd, *d, wp == VK_LEFT ? -1 : wp == VK_RIGHT ? 1 : 0, wp == VK_UP ? -1 : wp == VK_DOWN ? 1 : 0);
          return 0;
        case VK_RETURN: finish(hwnd, *d, d->focus != 3); return 0;
        case VK_SPACE:
          if (d->focus >= 2) finish(hwnd, *d, d->focus == 2);
          return 0;
        case VK_ESCAPE: finish(hwnd, *d, false); return 0;
        default: return 0;
      }
    case WM_CHAR:
    case WM_SYSCHAR: {
      const char c = static_cast<char>(std::tolower(static_cast<int>(wp & 0xFF)));
      if (c == mnemonicOf(text(*d, "&Basic colors:", u8"&Grundfarben:"))) d->focus = 0;
      else if (c == mnemonicOf(text(*d, "&Custom colors:", u8"&Benutzerdefinierte Farben:"))) d->focus = 1;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_CLOSE: finish(hwnd, *d, false); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

std::string hex(COLORREF c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

}  // namespace

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA) || current) return FALSE;
  registerSystemClass("QvColorDialog", &dialogProc, CS_DBLCLKS);
  Dialog d;
  d.cc = cc;
  d.german = qv::desktop::profile().langId == 1031;
  d.font = createMessageFont();
  if (cc->Flags & CC_RGBINIT)
    for (int i = 0; i < 64 && d.selected < 0; ++i)
      if (colourAt(d, i) == (cc->rgbResult & 0xFFFFFF)) d.selected = i;
  if (d.selected < 0) d.selected = 0;
  d.focus = d.selected < 48 ? 0 : 1;
  HWND owner = cc->hwndOwner && IsWindow(cc->hwndOwner) ? GetAncestor(cc->hwndOwner, GA_ROOT) : nullptr;
  current = &d;
  const std::string caption = d.german ? "Farbe" : "Color";
  HWND hwnd = createDialogWindow("QvColorDialog", caption, kWidth, kHeight, owner);
  if (!hwnd) {
    current = nullptr;
    DeleteObject(d.font);
    return FALSE;
  }
  runModalWindow(hwnd, owner, "dialog", caption, [&d] { return d.done; }, [hwnd, &d] { takeAnswer(hwnd, d); });
  DeleteObject(d.font);
  current = nullptr;
  const bool ok = d.done && d.ok && d.selected >= 0;
  if (ok) cc->rgbResult = colourAt(d, d.selected);
  qv::desktop::Recorder::record("colordialog", {ok ? hex(cc->rgbResult) : "cancel"});
  return ok ? TRUE : FALSE;
}
