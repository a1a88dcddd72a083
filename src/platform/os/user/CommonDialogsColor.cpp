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
// Client size of the basic dialog. The full dialog widens it to kFullWidth and keeps the same
// height.
constexpr int kWidth = 222, kHeight = 292;
// The full dialog's right part: the spectrum (hue across, saturation up),
// the luminance bar with its arrow, the sample and the six fields.
constexpr int kFullWidth = 452;
constexpr int kSpecLeft = 232, kSpecTop = 8, kSpecSize = 180;
constexpr int kBarLeft = 420, kBarWidth = 10;
// H, L and S run 0..240, while RGB parts run 0..255. Hue stays below 240 because 240 wraps to 0.
constexpr int kHlsMax = 240, kRgbMax = 255;

// Focus places: 0 basic colours, 1 custom colours, 2 OK, 3 Cancel.
struct Dialog {
  // The caller's structure. Custom colours are read from it and written back to it while the
  // dialog runs.
  CHOOSECOLORA* cc = nullptr;
  HFONT font = nullptr;
  int selected = -1;  // 0..47 basic, 48..63 custom
  int focus = 0;
  bool done = false;
  bool ok = false;
  bool german = true;
  bool full = false;
  COLORREF colour = 0;
  int hue = 160, sat = 0, lum = 0;  // 0..240 each
  int field = -1;                   // the field being typed into: Hue, Sat, Lum, Red, Green, Blue
  std::string edit;
  // Set by enterField, so the first typed key replaces the shown value instead of appending to it.
  bool replaceEdit = false;  // a field entered by a click has its text selected
  // Slot that "Add to Custom Colors" writes next, cycling 0..15.
  int nextCustom = 0;
  // Nonzero only between a button press in the spectrum or bar and its release. While it is set,
  // mouse moves keep updating the colour.
  int tracking = 0;  // 1 spectrum, 2 bar while the button is held
};

// The window procedure gets its dialog through this pointer. ChooseColorA refuses to start while
// it is set, so only one colour dialog runs at a time.
Dialog* current = nullptr;

// Indexes 0..47 are basic colours and 48..63 the caller's custom colours. Without lpCustColors the
// custom swatches show white.
COLORREF colourAt(const Dialog& d, int i) {
  return i < 48 ? kBasic[i] : (d.cc->lpCustColors ? d.cc->lpCustColors[i - 48] : RGB(255, 255, 255));
}

// Eight cells per row. Index 9 is basic row 1, column 1, at x 32, y 46. Index 50 is custom row 0,
// column 2, at {58, 178, 84, 200}.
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

// The platform's colour model, every part counted 0..240.
void toHls(COLORREF c, int& h, int& l, int& sat) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  // The added kRgbMax rounds to nearest. For pure red, RGB(255,0,0): l = 61455 / 510 = 120, sat =
  // 240 and hue = bd - gd = 40 - 40 = 0.
  l = ((mx + mn) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  if (mx == mn) {
    // Greys have no hue; the platform shows them at 160.
    sat = 0;
    h = 160;
    return;
  }
  const int sum = mx + mn, span = mx - mn;
  sat = l <= kHlsMax / 2 ? (span * kHlsMax + sum / 2) / sum
                         : (span * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
  // Each distance from the maximum is scaled to sixths of the hue circle (40 units), rounding by
  // adding span / 2.
  const int rd = ((mx - r) * (kHlsMax / 6) + span / 2) / span;
  const int gd = ((mx - g) * (kHlsMax / 6) + span / 2) / span;
  const int bd = ((mx - b) * (kHlsMax / 6) + span / 2) / span;
  h = r == mx ? bd - gd : g == mx ? kHlsMax / 3 + rd - bd : 2 * kHlsMax / 3 + gd - rd;
  // Negative values, as for magenta-leaning reds, are wrapped into 0..239.
  h = (h % kHlsMax + kHlsMax) % kHlsMax;
}

// Piecewise ramp over the hue circle. The result rises from n1 to n2 over the first 40 units,
// holds n2 until 120, falls back to n1 by 160, and stays at n1 after that. Adding 20 rounds each
// division by 40.
int hueToComponent(int n1, int n2, int h) {
  h = (h % kHlsMax + kHlsMax) % kHlsMax;
  if (h < kHlsMax / 6) return n1 + ((n2 - n1) * h + kHlsMax / 12) / (kHlsMax / 6);
  if (h < kHlsMax / 2) return n2;
  if (h < 2 * kHlsMax / 3) return n1 + ((n2 - n1) * (2 * kHlsMax / 3 - h) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

COLORREF fromHls(int h, int l, int sat) {
  if (sat == 0) {
    // Greys come straight from luminance: l 240 gives 255, and l 120 gives 127.
    const BYTE v = static_cast<BYTE>(l * kRgbMax / kHlsMax);
    return RGB(v, v, v);
  }
  // For hue 0, lum 120, sat 240: m2 = 57720 / 240 = 240 and m1 = 0. Red then samples hue 80
  // (giving 255), green hue 0 (giving 0), and blue hue 160 (giving 0), which is RGB(255,0,0)
  // again.
  const int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax
                                  : l + sat - (l * sat + kHlsMax / 2) / kHlsMax;
  const int m1 = 2 * l - m2;
  auto part = [&](int hh) {
    return static_cast<BYTE>(std::clamp((hueToComponent(m1, m2, hh) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, 255));
  };
  return RGB(part(h + kHlsMax / 3), part(h), part(h - kHlsMax / 3));
}

RECT spectrumRect() { return {kSpecLeft, kSpecTop, kSpecLeft + kSpecSize, kSpecTop + kSpecSize}; }
RECT barRect() { return {kBarLeft, kSpecTop, kBarLeft + kBarWidth, kSpecTop + kSpecSize}; }
RECT sampleRect() { return {kSpecLeft, 196, kSpecLeft + 60, 236}; }
// Hue, Sat and Lum sit in the column at x 334, and Red, Green and Blue at x 408. The rows are at y
// 196, 216 and 236.
RECT fieldRect(int i) {
  const int x = i < 3 ? 334 : 408, y = 196 + (i % 3) * 20;
  return {x, y, x + 30, y + 18};
}
RECT addRect() { return {kSpecLeft, kHeight - 30, kFullWidth - 6, kHeight - 7}; }

int fieldValue(const Dialog& d, int i) {
  switch (i) {
    case 0: return d.hue;
    case 1: return d.sat;
    case 2: return d.lum;
    case 3: return GetRValue(d.colour);
    case 4: return GetGValue(d.colour);
    default: return GetBValue(d.colour);
  }
}

// Keeps HLS in step with the RGB value. The top byte is masked off so that colour comparisons and
// later output use only 24 bits.
void setColour(Dialog& d, COLORREF c) {
  d.colour = c & 0xFFFFFF;
  toHls(d.colour, d.hue, d.lum, d.sat);
}

// The clamps bring values from dragging or typing into range before the colour is rebuilt, so hue
// never reaches 240.
void setHls(Dialog& d, int h, int l, int sat) {
  d.hue = std::clamp(h, 0, kHlsMax - 1);
  d.lum = std::clamp(l, 0, kHlsMax);
  d.sat = std::clamp(sat, 0, kHlsMax);
  d.colour = fromHls(d.hue, d.lum, d.sat);
}

// A field's typed value takes effect at once, held to the field's range.
void applyField(Dialog& d) {
  if (d.field < 0) return;
  // An empty field, for example after deleting every digit, counts as 0.
  int v = d.edit.empty() ? 0 : std::atoi(d.edit.c_str());
  // Hue is capped at 239, Sat and Lum at 240, and Red, Green and Blue at 255. Typing 300 into Red
  // gives 255, and the field's text is rewritten to show it.
  const int max = d.field == 0 ? kHlsMax - 1 : d.field < 3 ? kHlsMax : kRgbMax;
  if (v > max) {
    v = max;
    d.edit = std::to_string(v);
  }
  const BYTE b = static_cast<BYTE>(v);
  switch (d.field) {
    case 0: setHls(d, v, d.lum, d.sat); break;
    case 1: setHls(d, d.hue, d.lum, v); break;
    case 2: setHls(d, d.hue, v, d.sat); break;
    case 3: setColour(d, RGB(b, GetGValue(d.colour), GetBValue(d.colour))); break;
    case 4: setColour(d, RGB(GetRValue(d.colour), b, GetBValue(d.colour))); break;
    default: setColour(d, RGB(GetRValue(d.colour), GetGValue(d.colour), b)); break;
  }
}

// Nothing is erased beforehand, since WM_ERASEBKGND is swallowed, so every area here is repainted
// completely, including the arrow column and each field's background.
void paintFull(HDC dc, const Dialog& d) {
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const RECT spec = spectrumRect();
  for (int y = 0; y < kSpecSize; ++y) {
    // The top row has saturation 240 and the bottom row (y 179) has 0. Columns map to hue x * 240
    // / 180, so the rightmost column is hue 238. All of it is drawn at luminance 120.
    const int s = kHlsMax - y * kHlsMax / (kSpecSize - 1);
    for (int x = 0; x < kSpecSize; ++x)
      SetPixelV(dc, spec.left + x, spec.top + y, fromHls(x * kHlsMax / kSpecSize, kHlsMax / 2, s));
  }
  RECT specEdge = spec;
  InflateRect(&specEdge, 2, 2);
  DrawEdge(dc, &specEdge, EDGE_SUNKEN, BF_RECT);
  // The cross hair: four strokes around the point, a gap in the middle.
  const int cx = spec.left + d.hue * kSpecSize / kHlsMax;
  // Default grey (hue 160, sat 0) puts the cross at x 352, y 187, the spectrum's bottom row.
  const int cy = spec.top + (kHlsMax - d.sat) * (kSpecSize - 1) / kHlsMax;
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  const RECT strokes[4] = {{cx - 10, cy - 1, cx - 3, cy + 2},
                           {cx + 4, cy - 1, cx + 11, cy + 2},
                           {cx - 1, cy - 10, cx + 2, cy - 3},
                           {cx - 1, cy + 4, cx + 2, cy + 11}};
  // The clip keeps cross hair strokes near an edge from drawing over the sunken border or outside
  // the spectrum.
  HRGN clip = CreateRectRgn(spec.left, spec.top, spec.right, spec.bottom);
  SelectClipRgn(dc, clip);
  for (const RECT& r : strokes) FillRect(dc, &r, black);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  const RECT bar = barRect();
  for (int y = 0; y < kSpecSize; ++y) {
    RECT line{bar.left, bar.top + y, bar.right, bar.top + y + 1};
    // Each bar row uses the current hue and saturation, with luminance running from 240 at the top
    // to 0 at the bottom.
    HBRUSH b = CreateSolidBrush(fromHls(d.hue, kHlsMax - y * kHlsMax / (kSpecSize - 1), d.sat));
    FillRect(dc, &line, b);
    DeleteObject(b);
  }
  RECT barEdge = bar;
  InflateRect(&barEdge, 2, 2);
  DrawEdge(dc, &barEdge, EDGE_SUNKEN, BF_RECT);
  // The arrow beside the bar points at the luminance.
  const int ay = bar.top + (kHlsMax - d.lum) * (kSpecSize - 1) / kHlsMax;
  const POINT arrow[3] = {{bar.right + 3, ay}, {bar.right + 9, ay - 6}, {bar.right + 9, ay + 6}};
  // The whole arrow column is cleared first, so the arrow's earlier position does not remain on
  // screen.
  RECT arrowArea{bar.right + 3, bar.top - 8, kFullWidth, bar.bottom + 8};
  FillRect(dc, &arrowArea, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldBrush = SelectObject(dc, black);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Polygon(dc, arrow, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  // On a true-colour desktop the solid colour is the colour itself.
  RECT sample = sampleRect();
  DrawEdge(dc, &sample, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  HBRUSH fill = CreateSolidBrush(d.colour);
  FillRect(dc, &sample, fill);
  DeleteObject(fill);
  RECT sampleLabel{kSpecLeft, 238, kSpecLeft + 64, 256};
  const std::string solid = text(d, "Color|S&olid", u8"Farbe|&Basis");
  DrawText(dc, solid.c_str(), -1, &sampleLabel, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  const char* enLabels[6] = {"Hu&e:", "&Sat:", "&Lum:", "&Red:", "&Green:", "Bl&ue:"};
  const char8_t* deLabels[6] = {u8"Farb&t.:", u8"&S\u00e4tt.:", u8"&Hell.:", u8"&Rot:", u8"&Gr\u00fcn:", u8"Bla&u:"};
  for (int i = 0; i < 6; ++i) {
    const RECT f = fieldRect(i);
    RECT label{f.left - (i < 3 ? 36 : 38), f.top, f.left - 2, f.bottom};
    const std::string l = text(d, enLabels[i], deLabels[i]);
    DrawText(dc, l.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    RECT edit = f;
    DrawEdge(dc, &edit, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &edit, GetSysColorBrush(COLOR_WINDOW));
    // The field being edited shows the typed text; the other fields show the current value.
    const std::string v = i == d.field ? d.edit : std::to_string(fieldValue(d, i));
    RECT inner{edit.left + 2, edit.top, edit.right - 2, edit.bottom};
    if (i == d.field && d.replaceEdit) {
      // A field entered by a click shows its text selected.
      SIZE size{};
      GetTextExtentPoint32(dc, v.c_str(), static_cast<int>(v.size()), &size);
      RECT sel{inner.left, inner.top + 1, inner.left + size.cx, inner.bottom - 1};
      FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      DrawText(dc, v.c_str(), -1, &inner, DT_SINGLELINE | DT_VCENTER);
    } else {
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      DrawText(dc, v.c_str(), -1, &inner, DT_SINGLELINE | DT_VCENTER);
      if (i == d.field) {
        SIZE size{};
        GetTextExtentPoint32(dc, v.c_str(), static_cast<int>(v.size()), &size);
        RECT caret{inner.left + size.cx, inner.top + 2, inner.left + size.cx + 1, inner.bottom - 2};
        FillRect(dc, &caret, black);
      }
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  }
  DeleteObject(black);
  paintPushButton(dc, addRect(), text(d, "&Add to Custom Colors", u8"Farben &hinzuf\u00fcgen"), false, false,
                  false, true);
}

// Draws both swatch grids, then the Define button, then the full part when it is open, and finally
// OK and Cancel.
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
      // The focus rectangle is drawn only when the focused grid is the one holding the selection.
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
  // The last argument is true only while the dialog is not yet full and CC_PREVENTFULLOPEN is
  // clear.
  paintPushButton(dc, defineRect(), text(d, "&Define Custom Colors >>", u8"&Farben definieren >>"), false, false,
                  false, !d.full && !(d.cc->Flags & CC_PREVENTFULLOPEN));
  if (d.full) paintFull(dc, d);
  paintPushButton(dc, okRect(), "OK", d.focus != 3, d.focus == 2, false, true);
  paintPushButton(dc, cancelRect(), text(d, "Cancel", u8"Abbrechen"), d.focus == 3, d.focus == 3, false, true);
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

// Only sets flags and repaints. The modal loop in ChooseColorA sees done and ends.
void finish(HWND hwnd, Dialog& d, bool ok) {
  d.done = true;
  d.ok = ok;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Picking a swatch leaves any field edit and moves keyboard focus to that swatch's grid.
void select(HWND hwnd, Dialog& d, int i) {
  d.selected = i;
  setColour(d, colourAt(d, i));
  d.field = -1;
  d.focus = i < 48 ? 0 : 1;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves the selection within its grid by columns and rows.
void moveSelection(HWND hwnd, Dialog& d, int dx, int dy) {
  const bool inCustom = d.focus == 1;
  const int base = inCustom ? 48 : 0, rows = inCustom ? 2 : 6;
  // When no swatch in the focused grid is selected, the move starts from its first cell.
  int k = d.selected >= base && d.selected < base + rows * 8 ? d.selected - base : 0;
  // Moves wrap within a row or column rather than on to the next. From custom index 55 (k 7),
  // Right goes to column 0 of the same row, which is index 48.
  int col = (k % 8 + dx + 8) % 8, row = (k / 8 + dy + rows) % rows;
  select(hwnd, d, base + row * 8 + col);
}

// Answers are lower-cased before they reach this function, so "#ff8000" and "255,128,0" both give
// RGB(255,128,0).
bool parseColour(const std::string& s, COLORREF& out) {
  unsigned r = 0, g = 0, b = 0;
  if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) {
    out = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    return true;
  }
  char extra = 0;
  // The trailing %c makes extra text give a count of 4, so such answers are rejected. Parts over
  // 255 are also rejected.
  if (std::sscanf(s.c_str(), "%u,%u,%u%c", &r, &g, &b, &extra) == 3 && r < 256 && g < 256 && b < 256) {
    out = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    return true;
  }
  return false;
}

void openFull(HWND hwnd, Dialog& d);
void enterField(HWND hwnd, Dialog& d, int i);
void typeIntoField(HWND hwnd, Dialog& d, char c);

// A script's answer, given as a person would: the colour's swatch is
// clicked, or a colour not among the swatches typed into the full dialog
// (the first custom place where the full dialog is barred), then OK; or
// Cancel.
void takeAnswer(HWND hwnd, Dialog& d) {
  // Consumes queued answers until one ends the dialog. An unrecognised answer is recorded and
  // skipped, and an empty queue leaves the dialog open.
  while (!d.done) {
    auto answer = qv::desktop::Recorder::popAnswer("dialog");
    if (!answer) return;
    std::string a = *answer;
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (a == "cancel") return finish(hwnd, d, false);
    if (a == "ok") return finish(hwnd, d, true);
    COLORREF c = 0;
    if (!parseColour(a, c)) {
      qv::desktop::Recorder::record("answer-unknown", {"colordialog", *answer});
      continue;
    }
    int found = -1;
    // The first matching swatch wins, with basic colours searched before custom ones.
    for (int i = 0; i < 64 && found < 0; ++i)
      if (colourAt(d, i) == c) found = i;
    if (found >= 0) {
      select(hwnd, d, found);
      return finish(hwnd, d, true);
    }
    if (!(d.cc->Flags & CC_PREVENTFULLOPEN)) {
      // Typed into Red, Green and Blue of the full dialog.
      openFull(hwnd, d);
      const BYTE parts[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
      for (int i = 0; i < 3; ++i) {
        enterField(hwnd, d, 3 + i);
        for (char ch : std::to_string(parts[i])) typeIntoField(hwnd, d, ch);
      }
      return finish(hwnd, d, true);
    }
    if (d.cc->lpCustColors) {
      d.cc->lpCustColors[0] = c;
      select(hwnd, d, 48);
    }
    // With the full dialog barred and no custom colours, the answer cancels the dialog.
    finish(hwnd, d, d.cc->lpCustColors != nullptr);
  }
}

// The dialog widens to the right; its left edge stays where it was.
void openFull(HWND hwnd, Dialog& d) {
  // Also ignored when the dialog is already full or CC_PREVENTFULLOPEN is set, so every caller can
  // invoke it unconditionally.
  if (d.full || (d.cc->Flags & CC_PREVENTFULLOPEN)) return;
  d.full = true;
  RECT w{};
  GetWindowRect(hwnd, &w);
  // The window grows by kFullWidth - kWidth = 230 pixels, and SWP_NOMOVE keeps its position.
  SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left + kFullWidth - kWidth, w.bottom - w.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void addToCustom(HWND hwnd, Dialog& d) {
  if (!d.cc->lpCustColors) return;
  // The slot is not the selected custom swatch. The 17th add overwrites slot 0.
  d.cc->lpCustColors[d.nextCustom] = d.colour;
  d.nextCustom = (d.nextCustom + 1) % 16;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void typeIntoField(HWND hwnd, Dialog& d, char c) {
  if (d.field < 0) return;
  // The first key after entering a field starts a fresh value, because the text entered by the
  // click counts as selected.
  if (d.replaceEdit) d.edit.clear();
  d.replaceEdit = false;
  if (c == '\b') {
    if (!d.edit.empty()) d.edit.pop_back();
  } else if (c >= '0' && c <= '9' && d.edit.size() < 3) {
    d.edit += c;
  } else {
    MessageBeep(0);
    return;
  }
  applyField(d);
  // A typed value detaches the colour from any swatch, so no swatch stays framed.
  d.selected = -1;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Loads the field with its current value. The value changes only once a key is typed.
void enterField(HWND hwnd, Dialog& d, int i) {
  d.field = i;
  d.edit = std::to_string(fieldValue(d, i));
  d.replaceEdit = true;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// A click or drag in the spectrum picks hue and saturation, in the bar the
// luminance.
void track(HWND hwnd, Dialog& d, POINT pt) {
  const RECT spec = spectrumRect();
  if (d.tracking == 1) {
    const int x = std::clamp<int>(pt.x - spec.left, 0, kSpecSize - 1);
    const int y = std::clamp<int>(pt.y - spec.top, 0, kSpecSize - 1);
    // The same mapping that paintFull uses to draw the spectrum, so a click lands on the colour
    // shown under it.
    setHls(d, x * kHlsMax / kSpecSize, d.lum, kHlsMax - y * kHlsMax / (kSpecSize - 1));
  } else if (d.tracking == 2) {
    const int y = std::clamp<int>(pt.y - spec.top, 0, kSpecSize - 1);
    setHls(d, d.hue, kHlsMax - y * kHlsMax / (kSpecSize - 1), d.sat);
  }
  d.field = -1;
  d.selected = -1;
  InvalidateRect(hwnd, nullptr, FALSE);
}

int hitCell(LPARAM lp) {
  // Casting to short keeps coordinates left of or above the client area negative, so they miss
  // every cell.
  const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  for (int i = 0; i < 64; ++i) {
    RECT r = cellRect(i);
    if (PtInRect(&r, pt)) return i;
  }
  return -1;
}

LRESULT dialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages that arrive before current is set, such as during window creation, go to
  // DefWindowProc.
  Dialog* d = current;
  if (!d) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: paint(hwnd, *d); return 0;
    case WM_ERASEBKGND: return 1;
    // The first click of the double click has already selected the cell, so the second click only
    // confirms with OK. The class is registered with CS_DBLCLKS so this message is sent.
    case WM_LBUTTONDBLCLK:
      if (hitCell(lp) >= 0) {
        finish(hwnd, *d, true);
        return 0;
      }
      // Elsewhere the second click of a double click is a click.
      [[fallthrough]];
    case WM_LBUTTONDOWN: {
      const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      const RECT ok = okRect(), cancel = cancelRect(), define = defineRect();
      RECT spec = spectrumRect(), bar = barRect(), add = addRect();
      // The bar's hit area is 3 pixels taller at each end and includes the arrow column, which
      // makes the extremes easier to reach.
      InflateRect(&bar, 0, 3);
      bar.right += 10;  // the arrow's column is part of the bar
      // Tests run in order: cells, OK, Cancel, Define, then the full part. The fields are tested
      // last and only when no other area was hit.
      if (const int cell = hitCell(lp); cell >= 0) select(hwnd, *d, cell);
      else if (PtInRect(&ok, pt)) finish(hwnd, *d, true);
      else if (PtInRect(&cancel, pt)) finish(hwnd, *d, false);
      else if (PtInRect(&define, pt)) openFull(hwnd, *d);
      else if (d->full && PtInRect(&add, pt)) addToCustom(hwnd, *d);
      else if (d->full && (PtInRect(&spec, pt) || PtInRect(&bar, pt))) {
        d->tracking = PtInRect(&spec, pt) ? 1 : 2;
        SetCapture(hwnd);
        track(hwnd, *d, pt);
      } else if (d->full) {
        for (int i = 0; i < 6; ++i)
          if (RECT f = fieldRect(i); PtInRect(&f, pt)) enterField(hwnd, *d, i);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (d->tracking) track(hwnd, *d, {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
      return 0;
    case WM_LBUTTONUP:
      if (d->tracking) {
        d->tracking = 0;
        ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_TAB:
          d->field = -1;
          // Four focus places in a cycle. Shift+Tab adds 3, which steps back one place, so from
          // Basic (0) it goes to Cancel (3).
          d->focus = (d->focus + (GetKeyState(VK_SHIFT) < 0 ? 3 : 1)) % 4;
          InvalidateRect(hwnd, nullptr, FALSE);
          return 0;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
          // Arrows act only when a swatch grid has focus.
          if (d->focus < 2)
            moveSelection(hwnd, *d, wp == VK_LEFT ? -1 : wp == VK_RIGHT ? 1 : 0, wp == VK_UP ? -1 : wp == VK_DOWN ? 1 : 0);
          return 0;
        case VK_RETURN: finish(hwnd, *d, d->focus != 3); return 0;
        case VK_SPACE:
          // Space presses OK or Cancel when one of them has focus; on the grids it does nothing.
          if (d->focus >= 2) finish(hwnd, *d, d->focus == 2);
          return 0;
        case VK_ESCAPE: finish(hwnd, *d, false); return 0;
        default: return 0;
      }
    case WM_CHAR:
    case WM_SYSCHAR: {
      // Lowered, so that mnemonics match case-insensitively. Typed characters are only checked
      // against digits.
      const char c = static_cast<char>(std::tolower(static_cast<int>(wp & 0xFF)));
      // While a field is active, plain characters go to the field, while Alt combinations
      // (WM_SYSCHAR) still reach the mnemonics.
      if (msg == WM_CHAR && d->field >= 0) {
        typeIntoField(hwnd, *d, c);
        return 0;
      }
      if (c == mnemonicOf(text(*d, "&Define Custom Colors >>", u8"&Farben definieren >>"))) openFull(hwnd, *d);
      else if (d->full && c == mnemonicOf(text(*d, "&Add to Custom Colors", u8"Farben &hinzuf\u00fcgen")))
        addToCustom(hwnd, *d);
      else if (c == mnemonicOf(text(*d, "&Basic colors:", u8"&Grundfarben:"))) d->focus = 0;
      else if (c == mnemonicOf(text(*d, "&Custom colors:", u8"&Benutzerdefinierte Farben:"))) d->focus = 1;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    // Asks for every key, so Tab, Return and Escape reach WM_KEYDOWN here.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_CLOSE: finish(hwnd, *d, false); return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

std::string hex(COLORREF c) {
  // Eight bytes hold '#', six hex digits and the NUL.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buf;
}

}  // namespace

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
  // Rejects a null structure, a wrong lStructSize, or a call made while another colour dialog is
  // running.
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA) || current) return FALSE;
  registerSystemClass("QvColorDialog", &dialogProc, CS_DBLCLKS);
  Dialog d;
  d.cc = cc;
  d.german = qv::desktop::profile().langId == 1031;
  d.font = createMessageFont();
  // With CC_RGBINIT the start colour selects the first matching swatch. When it matches none,
  // nothing is selected and the colour itself is kept.
  if (cc->Flags & CC_RGBINIT)
    for (int i = 0; i < 64 && d.selected < 0; ++i)
      if (colourAt(d, i) == (cc->rgbResult & 0xFFFFFF)) d.selected = i;
  if (cc->Flags & CC_RGBINIT) setColour(d, cc->rgbResult);
  else d.selected = 0;
  // Without CC_RGBINIT the dialog starts on the first basic colour.
  if (d.selected >= 0) setColour(d, colourAt(d, d.selected));
  d.focus = d.selected >= 48 ? 1 : 0;
  d.full = (cc->Flags & CC_FULLOPEN) && !(cc->Flags & CC_PREVENTFULLOPEN);
  HWND owner = dialogOwner(cc->hwndOwner);
  // Set before the window is created so that its first messages already find the dialog. It is
  // cleared on every exit path.
  current = &d;
  const std::string caption = d.german ? "Farbe" : "Color";
  HWND hwnd = createDialogWindow("QvColorDialog", caption, d.full ? kFullWidth : kWidth, kHeight, owner);
  if (!hwnd) {
    current = nullptr;
    DeleteObject(d.font);
    return FALSE;
  }
  // The first lambda tells the loop when the dialog is finished. The second lets takeAnswer act on
  // script answers while the window is open.
  runModalWindow(hwnd, owner, "dialog", caption, [&d] { return d.done; }, [hwnd, &d] { takeAnswer(hwnd, d); });
  DeleteObject(d.font);
  current = nullptr;
  // rgbResult changes only on OK. The recording shows the chosen colour as "#RRGGBB", or "cancel".
  const bool ok = d.done && d.ok;
  if (ok) cc->rgbResult = d.colour;
  qv::desktop::Recorder::record("colordialog", {ok ? hex(cc->rgbResult) : "cancel"});
  return ok ? TRUE : FALSE;
}
