// The parts of the default visual style: small drawing functions over a few
// shapes (rounded gradient faces, chevrons, the tick, the radio dot, the
// thumb's gripper lines) and the table that gives each class and part its
// function, colours and sizes. States follow the platform's numbering: 1
// normal, 2 hot, 3 pressed, 4 disabled, and for buttons 5 default; check
// boxes and radio buttons count 1 to 4 unchecked, 5 to 8 checked and 9 to
// 12 mixed; scroll arrows 1 to 4 up, 5 to 8 down, 9 to 12 left, 13 to 16
// right. State 0 (the part's common look) draws as normal.
#include <algorithm>
#include <array>
#include <map>

#include "platform/modules/ThemeLook.h"
#include "platform/os/gdi/Clip.h"
#include "platform/os/gdi/Edge.h"

namespace qv::modules::look {

namespace {

using qv::os::gdi::fillSolid;

// --- shapes ------------------------------------------------------------------

COLORREF mix(COLORREF a, COLORREF b, long long num, long long den) {
  // A zero or negative denominator returns a unchanged. Each channel moves num/den of the way from
  // a to b, truncated, and the arithmetic is done in long long. For example, mix(RGB(0,0,0),
  // RGB(255,255,255), 1, 2) gives 127 in each channel.
  if (den <= 0) return a;
  auto ch = [&](int x, int y) { return static_cast<BYTE>(x + (static_cast<long long>(y) - x) * num / den); };
  return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

void fill(HDC dc, LONG l, LONG t, LONG r, LONG b, COLORREF c) {
  // Empty or inverted rectangles and kNoColor draw nothing. A colour table can leave a colour out,
  // and the drawing that uses it is then skipped.
  if (r > l && b > t && c != kNoColor) fillSolid(dc, l, t, r, b, c);
}
void fill(HDC dc, const RECT& r, COLORREF c) { fill(dc, r.left, r.top, r.right, r.bottom, c); }
// A single pixel, skipped like any fill when its colour is kNoColor.
void dot(HDC dc, LONG x, LONG y, COLORREF c) { fill(dc, x, y, x + 1, y + 1, c); }

// A negative d grows the rectangle; a large d may invert it, and fill then draws nothing.
RECT inset(const RECT& r, LONG d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }
RECT centred(const RECT& r, LONG w, LONG h) {
  // Integer halving places an odd leftover pixel toward the bottom right. For example, a 17-wide
  // rectangle at 0 with w = 13 gives x = 2.
  const LONG x = r.left + (r.right - r.left - w) / 2, y = r.top + (r.bottom - r.top - h) / 2;
  return {x, y, x + w, y + h};
}
LONG width(const RECT& r) { return r.right - r.left; }
LONG height(const RECT& r) { return r.bottom - r.top; }

// Gradients fill only the rows or columns the DC can show, however large
// the rectangle.
void gradient(HDC dc, const RECT& r, COLORREF from, COLORREF to, bool vertical) {
  RECT box{0, 0, 0, 0};
  GetClipBox(dc, &box);
  const LONG first = std::max(vertical ? r.top : r.left, vertical ? box.top : box.left);
  const LONG end = std::min(vertical ? r.bottom : r.right, vertical ? box.bottom : box.right);
  // The first row gets from and the last row gets to, each step being i/(size - 1). For example, 5
  // rows mix 0/4, 1/4 up to 4/4. A single row uses span 1 and gets from.
  const long long span = std::max(1LL, static_cast<long long>(vertical ? height(r) : width(r)) - 1);
  for (LONG i = first; i < end; ++i) {
    // The mix position is counted from the rectangle's start, not the clip's, so a clipped
    // gradient has the same colours as an unclipped one.
    const COLORREF c = mix(from, to, i - (vertical ? r.top : r.left), span);
    if (vertical)
      fill(dc, r.left, i, r.right, i + 1, c);
    else
      fill(dc, i, r.top, i + 1, r.bottom, c);
  }
}
// gradientV varies by row (top to bottom) and gradientH by column (left to right).
void gradientV(HDC dc, const RECT& r, COLORREF a, COLORREF b) { gradient(dc, r, a, b, true); }
void gradientH(HDC dc, const RECT& r, COLORREF a, COLORREF b) { gradient(dc, r, a, b, false); }

// A one-pixel frame whose corner pixels are softened towards the inside,
// the way the theme's rounded images look; `corner` fills the outermost
// corner pixels (kNoColor leaves them to the parent).
void roundFrame(HDC dc, const RECT& r, COLORREF border, COLORREF inside, COLORREF corner) {
  // Under 2 pixels either way there are no corners to soften, so the whole rectangle takes the
  // border colour.
  if (width(r) < 2 || height(r) < 2) {
    fill(dc, r, border);
    return;
  }
  // The four edges stop one pixel short of each corner, leaving the outer corner pixels to corner.
  fill(dc, r.left + 1, r.top, r.right - 1, r.top + 1, border);
  fill(dc, r.left + 1, r.bottom - 1, r.right - 1, r.bottom, border);
  fill(dc, r.left, r.top + 1, r.left + 1, r.bottom - 1, border);
  fill(dc, r.right - 1, r.top + 1, r.right, r.bottom - 1, border);
  for (const POINT p :
       {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.left, r.bottom - 1}, POINT{r.right - 1, r.bottom - 1}})
    dot(dc, p.x, p.y, corner);
  // The inner corner pixels, halfway from border to inside, need at least 4 pixels each way to
  // fall inside the frame.
  if (inside == kNoColor || width(r) < 4 || height(r) < 4) return;
  const COLORREF soft = mix(border, inside, 1, 2);
  for (const POINT p : {POINT{r.left + 1, r.top + 1}, POINT{r.right - 2, r.top + 1}, POINT{r.left + 1, r.bottom - 2},
                        POINT{r.right - 2, r.bottom - 2}})
    dot(dc, p.x, p.y, soft);
}

// A square frame whose corner pixels take the border colour, unlike roundFrame.
void frame(HDC dc, const RECT& r, COLORREF c) {
  fill(dc, r.left, r.top, r.right, r.top + 1, c);
  fill(dc, r.left, r.bottom - 1, r.right, r.bottom, c);
  fill(dc, r.left, r.top, r.left + 1, r.bottom, c);
  fill(dc, r.right - 1, r.top, r.right, r.bottom, c);
}

// A two-pixel ring inside a face: light above, dark below, as the hot and
// default buttons show it.
void ring(HDC dc, const RECT& r, COLORREF light, COLORREF dark) {
  // A rectangle under 4 pixels either way gets no ring. The top and bottom rows stop a pixel short
  // of the sides. The row above the bottom is two thirds of the way to dark, and the side columns
  // are two pixels wide, shading from light to dark.
  if (width(r) < 4 || height(r) < 4) return;
  fill(dc, r.left + 1, r.top, r.right - 1, r.top + 1, light);
  fill(dc, r.left + 1, r.bottom - 1, r.right - 1, r.bottom, dark);
  fill(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, mix(light, dark, 2, 3));
  gradientV(dc, {r.left, r.top + 1, r.left + 2, r.bottom - 1}, light, dark);
  gradientV(dc, {r.right - 2, r.top + 1, r.right, r.bottom - 1}, light, dark);
}

enum Dir { kUp, kDown, kLeft, kRight };

// A chevron seven pixels across and two thick, its point towards `d`.
void chevron(HDC dc, LONG cx, LONG cy, Dir d, COLORREF c) {
  // Four steps i, each two pixels deep (t), put dots at ±i from the centre line. For kUp, i = 0
  // gives dots at along -2 and -1, and i = 3 gives along 1 and 2 at across ±3. That makes seven
  // columns by five rows, with the point two pixels before the centre toward d.
  for (LONG i = 0; i < 4; ++i)
    for (LONG t = 0; t < 2; ++t) {
      const LONG along = (d == kUp || d == kLeft) ? i + t - 2 : (3 - i) + t - 2;
      for (const LONG across : {-i, i}) {
        if (d == kUp || d == kDown)
          dot(dc, cx + across, cy + along, c);
        else
          dot(dc, cx + along, cy + across, c);
      }
    }
}

// A filled triangle of `n` rows, its point towards `d`.
void triangle(HDC dc, LONG cx, LONG cy, Dir d, LONG n, COLORREF c) {
  for (LONG i = 0; i < n; ++i) {
    // Row i is 2i + 1 pixels wide, and the point row sits n/2 from the centre toward d. For
    // example, n = 4 with kDown gives rows at cy+2 (1 pixel), cy+1 (3), cy (5) and cy-1 (7).
    const LONG along = (d == kUp || d == kLeft) ? i - n / 2 : n / 2 - i;
    if (d == kUp || d == kDown)
      fill(dc, cx - i, cy + along, cx + i + 1, cy + along + 1, c);
    else
      fill(dc, cx + along, cy - i, cx + along + 1, cy + i + 1, c);
  }
}

// The check box's tick, seven pixels wide and three thick, from (x, y).
void tick(HDC dc, LONG x, LONG y, COLORREF c, COLORREF light) {
  // kDrop gives each column's top offset, and each column is three pixels tall. The stroke falls
  // from column 0 to its lowest at column 2, which covers y+4 to y+6, then rises to column 6.
  static constexpr std::array<LONG, 7> kDrop{2, 3, 4, 3, 2, 1, 0};
  for (LONG i = 0; i < 7; ++i)
    fill(dc, x + i, y + kDrop[static_cast<size_t>(i)], x + i + 1, y + kDrop[static_cast<size_t>(i)] + 3, c);
  // The light pixel sits in the middle of the lowest column.
  if (light != kNoColor) dot(dc, x + 2, y + 5, light);
}

// Circles by rows: `n` across, with its outline one pixel thick.
bool inCircle(LONG x, LONG y, LONG n) {
  // Tests the centre of pixel (x, y) against a circle of diameter n in doubled coordinates, so no
  // fractions arise, with n/2 of slack for the rim. For example, with n = 13, (6, 0) gives 144 <=
  // 175 and is in, while (0, 0) gives 288 and is out. Any coordinate outside 0 to n-1 is out,
  // which the neighbour test in disc relies on.
  const LONG dx = 2 * x + 1 - n, dy = 2 * y + 1 - n;
  return dx * dx + dy * dy <= n * n + n / 2;
}
template <typename Inside>
void disc(HDC dc, const RECT& box, COLORREF border, Inside inside) {
  // The circle fills the top-left square of the box, its diameter the smaller side.
  const LONG n = std::min(width(box), height(box));
  for (LONG y = 0; y < n; ++y)
    for (LONG x = 0; x < n; ++x) {
      if (!inCircle(x, y, n)) continue;
      // A pixel is outline when any of its four neighbours lies outside the circle; every other
      // pixel takes inside(x, y, n) in box coordinates.
      const bool edge =
          !inCircle(x - 1, y, n) || !inCircle(x + 1, y, n) || !inCircle(x, y - 1, n) || !inCircle(x, y + 1, n);
      dot(dc, box.left + x, box.top + y, edge ? border : inside(x, y, n));
    }
}

// --- states ------------------------------------------------------------------

enum Look { kNormal, kHot, kPressed, kDisabled, kDefault };

// States outside 2 to 5, including 0 and negative states, look normal.
Look basic(int state) {
  switch (state) {
    case 2:
      return kHot;
    case 3:
      return kPressed;
    case 4:
      return kDisabled;
    case 5:
      return kDefault;
    default:
      return kNormal;
  }
}
// Check boxes, radio buttons and scroll arrows: four looks a group.
Look ofFour(int state) { return static_cast<Look>((std::max(state, 1) - 1) % 4); }
// Which group of four a state falls in: 0 for states 1 to 4, 1 for 5 to 8, and so on, with states
// below 1 counted as 1. For example, state 7 is group 1 with look (7-1) % 4 = 2, pressed.
int groupOfFour(int state) { return (std::max(state, 1) - 1) / 4; }

// --- push buttons, check boxes, radio buttons, group boxes ------------------

PartColors pushColors(int state, const Palette& p) {
  // Fields are in PartColors order: fill, gradient1, gradient2, border, text. Hot and default take
  // the normal colours; drawPush adds their rings.
  PartColors c;
  switch (basic(state)) {
    case kPressed:
      c = {p.pressedBottom, p.pressedTop, p.pressedBottom, p.buttonBorder, RGB(0, 0, 0)};
      break;
    case kDisabled:
      c = {p.disabledFace, p.disabledFace, p.disabledFace, p.disabledBorder, p.disabledText};
      break;
    default:
      c = {p.faceBottom, p.faceTop, p.faceBottom, p.buttonBorder, RGB(0, 0, 0)};
      break;
  }
  return c;
}

void drawPush(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = pushColors(state, p);
  // The face fills inside the frame. The frame is drawn last, so its softened corners mix with the
  // face's top colour.
  const RECT in = inset(r, 1);
  gradientV(dc, in, c.gradient1, c.gradient2);
  const Look look = basic(state);
  if (look == kNormal || look == kHot || look == kDefault) {
    // Normal, hot and default faces get a shaded bottom row with a half-shaded row above it;
    // pressed and disabled faces stay a plain gradient.
    fill(dc, in.left, in.bottom - 1, in.right, in.bottom, p.faceShade);
    fill(dc, in.left, in.bottom - 2, in.right, in.bottom - 1, mix(p.faceBottom, p.faceShade, 1, 2));
  }
  if (look == kHot) ring(dc, in, p.hotLight, p.hotDark);
  if (look == kDefault) ring(dc, in, p.defaultLight, p.defaultDark);
  roundFrame(dc, r, c.border, c.gradient1, kNoColor);
}

PartColors glyphColors(int state, const Palette& p) {
  // Looks repeat in each group of four, so checked and mixed states share the unchecked colours.
  // Hot uses the normal colours here and gets its glow in the drawing functions.
  switch (ofFour(state)) {
    case kPressed:
      return {p.glyphPressedBottom, p.glyphPressedTop, p.glyphPressedBottom, p.glyphBorder, RGB(0, 0, 0)};
    case kDisabled:
      return {p.disabledFace, p.disabledFace, p.disabledFace, p.disabledGlyph, p.disabledText};
    default:
      return {p.glyphBottom, p.glyphTop, p.glyphBottom, p.glyphBorder, RGB(0, 0, 0)};
  }
}

void drawCheck(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = glyphColors(state, p);
  // The box is always 13 by 13, centred in whatever rectangle is given, with a square frame.
  const RECT box = centred(r, 13, 13);
  frame(dc, box, c.border);
  const RECT in = inset(box, 1);
  gradientV(dc, in, c.gradient1, c.gradient2);
  const Look look = ofFour(state);
  // A hot box gets two inner frames, dark outside and light inside.
  if (look == kHot) {
    frame(dc, in, p.hotDark);
    frame(dc, inset(in, 1), p.hotLight);
  }
  const COLORREF mark = look == kDisabled ? p.disabledGlyph : p.tick;
  // Group 1 (states 5 to 8) draws the tick, group 2 (9 to 12) a solid 7-pixel square, and any
  // other group no mark.
  switch (groupOfFour(state)) {
    case 1:
      // A disabled tick has no light pixel.
      tick(dc, box.left + 3, box.top + 3, mark, look == kDisabled ? kNoColor : p.tickLight);
      break;
    case 2:
      fill(dc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3, mark);
      break;
    default:
      break;
  }
}

void drawRadio(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = glyphColors(state, p);
  const Look look = ofFour(state);
  const RECT box = centred(r, 13, 13);
  // The inside shades top to bottom by row. Within two pixels of the outline, a hot button is
  // light in the upper half and dark in the lower.
  disc(dc, box, c.border, [&](LONG x, LONG y, LONG n) {
    // The ring next to the outline glows when hot.
    const bool nearEdge =
        !inCircle(x - 2, y, n) || !inCircle(x + 2, y, n) || !inCircle(x, y - 2, n) || !inCircle(x, y + 2, n);
    if (look == kHot && nearEdge) return y < n / 2 ? p.hotLight : p.hotDark;
    return mix(c.gradient1, c.gradient2, y, n - 1);
  });
  // Only group 1 draws the dot: a 5-pixel disc outlined in the tick colour with a light inside, or
  // all in the disabled glyph colour.
  if (groupOfFour(state) == 1) {
    const COLORREF mark = look == kDisabled ? p.disabledGlyph : p.tick;
    disc(dc, centred(box, 5, 5), mark, [&](LONG, LONG, LONG) { return look == kDisabled ? mark : p.tickLight; });
  }
}

PartColors groupBoxColors(int state, const Palette& p) {
  // A group box has only a frame colour and a text colour, and state 2 switches the text to the
  // disabled colour.
  return {kNoColor, kNoColor, kNoColor, p.groupFrame, state == 2 ? p.disabledText : p.groupText};
}
void drawGroupBox(HDC dc, const RECT& r, int state, const Palette& p) {
  // The group box's corners are left to the parent and not softened.
  roundFrame(dc, r, groupBoxColors(state, p).border, kNoColor, kNoColor);
}

// --- scroll bars, spin buttons, combo box buttons ------------------------

PartColors arrowColors(int state, const Palette& p) {
  // The same four looks serve every arrow direction; disabled arrows take the track's colours.
  switch (ofFour(state)) {
    case kHot:
      return {p.arrowHotBottom, p.arrowHotTop, p.arrowHotBottom, p.arrowBorder, p.arrowGlyph};
    case kPressed:
      return {p.arrowPressedBottom, p.arrowPressedTop, p.arrowPressedBottom, p.arrowBorder, p.arrowGlyph};
    case kDisabled:
      return {p.trackDark, p.trackLight, p.trackDark, p.disabledBorder, p.disabledGlyph};
    default:
      return {p.arrowBottom, p.arrowTop, p.arrowBottom, p.arrowBorder, p.arrowGlyph};
  }
}

void arrowButton(HDC dc, const RECT& r, const PartColors& c, Dir d, const Palette& p) {
  gradientV(dc, inset(r, 1), c.gradient1, c.gradient2);
  // The corners mix border with track light so the button blends into the track.
  roundFrame(dc, r, c.border, c.gradient1, mix(c.border, p.trackLight, 1, 2));
  // The chevron, 7 by 5, is drawn only on a button at least 9 by 9.
  if (width(r) >= 9 && height(r) >= 9) chevron(dc, r.left + width(r) / 2, r.top + height(r) / 2, d, c.text);
}

void drawScrollArrow(HDC dc, const RECT& r, int state, const Palette& p) {
  static constexpr Dir kDirs[4] = {kUp, kDown, kLeft, kRight};
  // Groups past the fourth draw as right arrows.
  arrowButton(dc, r, arrowColors(state, p), kDirs[std::min(groupOfFour(state), 3)], p);
}
void drawSpinUp(HDC dc, const RECT& r, int state, const Palette& p) {
  // Spin buttons repeat the scroll arrow's looks in groups of four, with a fixed direction for
  // each part.
  arrowButton(dc, r, arrowColors(state, p), kUp, p);
}
void drawSpinDown(HDC dc, const RECT& r, int state, const Palette& p) {
  arrowButton(dc, r, arrowColors(state, p), kDown, p);
}
void drawSpinRight(HDC dc, const RECT& r, int state, const Palette& p) {
  arrowButton(dc, r, arrowColors(state, p), kRight, p);
}
void drawSpinLeft(HDC dc, const RECT& r, int state, const Palette& p) {
  arrowButton(dc, r, arrowColors(state, p), kLeft, p);
}

PartColors comboButtonColors(int state, const Palette& p) {
  PartColors c = arrowColors(state, p);
  c.border = p.editBorder;
  return c;
}
void drawComboButton(HDC dc, const RECT& r, int state, const Palette& p) {
  arrowButton(dc, r, arrowColors(state, p), kDown, p);
}

PartColors thumbColors(int state, const Palette& p) {
  // Uses the plain state numbers, not groups of four; the text colour is the grip's dark line.
  switch (basic(state)) {
    case kHot:
      return {p.thumbHotBottom, p.thumbHotTop, p.thumbHotBottom, p.thumbBorder, p.gripDark};
    case kPressed:
      return {p.thumbPressedBottom, p.thumbPressedTop, p.thumbPressedBottom, p.thumbBorder, p.gripDark};
    case kDisabled:
      return {p.trackDark, p.trackLight, p.trackDark, p.disabledGlyph, p.disabledGlyph};
    default:
      return {p.thumbBottom, p.thumbTop, p.thumbBottom, p.thumbBorder, p.gripDark};
  }
}

// The thumb's face runs across it: a vertical thumb shades from left to
// right.
void thumb(HDC dc, const RECT& r, int state, bool vertical, const Palette& p) {
  const PartColors c = thumbColors(state, p);
  const RECT in = inset(r, 1);
  gradient(dc, in, c.gradient1, c.gradient2, !vertical);
  // A light line inside the outline, as the theme's thumbs have.
  if (width(in) > 2 && height(in) > 2) {
    // The inner line is halfway from the face's first colour to white, along the top and left of
    // the inner face.
    fill(dc, in.left, in.top, in.right, in.top + 1, mix(c.gradient1, RGB(255, 255, 255), 1, 2));
    fill(dc, in.left, in.top, in.left + 1, in.bottom, mix(c.gradient1, RGB(255, 255, 255), 1, 2));
  }
  roundFrame(dc, r, c.border, c.gradient1, mix(c.border, p.trackLight, 1, 2));
}
void drawThumbH(HDC dc, const RECT& r, int state, const Palette& p) { thumb(dc, r, state, false, p); }
void drawThumbV(HDC dc, const RECT& r, int state, const Palette& p) { thumb(dc, r, state, true, p); }

// Four light and four dark lines, eight pixels long, in the middle of the
// thumb, when the thumb has room for them and a margin.
void gripper(HDC dc, const RECT& r, bool vertical, const Palette& p) {
  if (width(r) < 12 || height(r) < 12) return;
  const RECT g = centred(r, 8, 8);
  // Lines alternate every pixel, each light line followed by a dark one offset by a pixel along
  // it, so each pair looks raised. For a vertical thumb, rows 0, 2, 4 and 6 are light and 1, 3, 5
  // and 7 dark.
  for (LONG i = 0; i < 8; i += 2) {
    if (vertical) {
      fill(dc, g.left, g.top + i, g.right - 1, g.top + i + 1, p.gripLight);
      fill(dc, g.left + 1, g.top + i + 1, g.right, g.top + i + 2, p.gripDark);
    } else {
      fill(dc, g.left + i, g.top, g.left + i + 1, g.bottom - 1, p.gripLight);
      fill(dc, g.left + i + 1, g.top + 1, g.left + i + 2, g.bottom, p.gripDark);
    }
  }
}
// Four fields set: light as fill and first gradient, dark as second gradient and border; no text
// colour.
PartColors gripperColors(int, const Palette& p) { return {p.gripLight, p.gripLight, p.gripDark, p.gripDark}; }
void drawGripperH(HDC dc, const RECT& r, int, const Palette& p) { gripper(dc, r, false, p); }
void drawGripperV(HDC dc, const RECT& r, int, const Palette& p) { gripper(dc, r, true, p); }

// Only three fields are set, so border and text stay kNoColor; a normal track shades from
// trackDark to trackLight.
PartColors trackColors(int state, const Palette& p) {
  switch (basic(state)) {
    case kPressed:
      return {p.trackPressed, p.trackPressed, p.trackPressed};
    case kDisabled:
      return {p.trackLight, p.trackLight, p.trackLight};
    default:
      return {p.trackDark, p.trackDark, p.trackLight};
  }
}
// Horizontal tracks shade top to bottom and vertical ones left to right.
void drawTrackH(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = trackColors(state, p);
  gradientV(dc, r, c.gradient1, c.gradient2);
}
void drawTrackV(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = trackColors(state, p);
  gradientH(dc, r, c.gradient1, c.gradient2);
}

// Size grips: rows of raised dots falling to the bottom right corner, three
// in the lowest row.
void grip(HDC dc, const RECT& r, const Palette& p) {
  // Row 0 (the lowest) has three dots, row 1 two and row 2 one, each dot 4 pixels from the last,
  // stepping in from the bottom right. Each dot is a barLine 2-by-2 over a white one shifted a
  // pixel down and right.
  for (LONG row = 0; row < 3; ++row)
    for (LONG col = 0; col < 3 - row; ++col) {
      const LONG x = r.right - 4 - col * 4, y = r.bottom - 4 - row * 4;
      fill(dc, x + 1, y + 1, x + 3, y + 3, RGB(255, 255, 255));
      fill(dc, x, y, x + 2, y + 2, p.barLine);
    }
}
PartColors sizeBoxColors(int, const Palette& p) { return {p.trackDark, p.trackDark, p.trackDark, p.barLine}; }
// Only the dots are drawn; the background stays as the caller left it.
void drawSizeBox(HDC dc, const RECT& r, int, const Palette& p) { grip(dc, r, p); }

// --- headers, tabs, toolbars, rebar, status bar ---------------------------

PartColors headerColors(int state, const Palette& p) {
  // The second gradient colour is the bottom row's colour: the hot colour when hot, headerShade3
  // otherwise.
  switch (basic(state)) {
    case kHot:
      return {p.headerFace, p.headerFace, p.headerHot, p.headerDivider};
    case kPressed:
      return {p.headerPressed, p.headerPressed, p.headerPressed, p.headerDivider};
    default:
      return {p.headerFace, p.headerFace, p.headerShade3, p.headerDivider};
  }
}
void drawHeaderItem(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = headerColors(state, p);
  fill(dc, r, c.fill);
  const Look look = basic(state);
  if (look != kPressed) {
    // Three rows along the bottom. Normal items use shade1, shade2 and shade3. Hot items use a
    // half mix toward the hot colour, then the hot colour twice. Pressed items have none.
    const COLORREF rows[3] = {look == kHot ? mix(p.headerFace, p.headerHot, 1, 2) : p.headerShade1,
                              look == kHot ? c.gradient2 : p.headerShade2, c.gradient2};
    for (int i = 0; i < 3; ++i) fill(dc, r.left, r.bottom - 3 + i, r.right, r.bottom - 2 + i, rows[i]);
  }
  // The divider, a dark column and a white one at the right edge, spans from 3 pixels below the
  // top to 4 above the bottom and needs more than 8 rows.
  if (height(r) > 8) {
    fill(dc, r.right - 2, r.top + 3, r.right - 1, r.bottom - 4, c.border);
    fill(dc, r.right - 1, r.top + 3, r.right, r.bottom - 4, RGB(255, 255, 255));
  }
}
PartColors sortArrowColors(int, const Palette& p) { return {kNoColor, kNoColor, kNoColor, kNoColor, p.headerDivider}; }
void drawSortArrow(HDC dc, const RECT& r, int state, const Palette& p) {
  // State 2 points the arrow down and every other state up; the colour is the arrow glyph's, not
  // the reported one.
  triangle(dc, r.left + width(r) / 2, r.top + height(r) / 2, state == 2 ? kDown : kUp, 4, p.arrowGlyph);
}

PartColors tabColors(int state, const Palette& p) {
  switch (basic(state)) {
    case kPressed:  // selected
      // The selected tab shades from tabTop into the pane's top colour, so it runs into the pane
      // below.
      return {p.tabTop, p.tabTop, p.paneTop, p.tabBorder};
    case kDisabled:
      return {p.disabledFace, p.disabledFace, p.disabledFace, p.disabledBorder, p.disabledText};
    default:
      return {p.tabBottom, p.tabTop, p.tabBottom, p.tabBorder};
  }
}
void drawTab(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = tabColors(state, p);
  // The face starts a pixel in and runs to the bottom, so a tab has no bottom edge. The top row
  // stops 2 pixels short of each side, and the diagonal dots round the upper corners.
  gradientV(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom}, c.gradient1, c.gradient2);
  fill(dc, r.left + 2, r.top, r.right - 2, r.top + 1, c.border);
  dot(dc, r.left + 1, r.top + 1, c.border);
  dot(dc, r.right - 2, r.top + 1, c.border);
  fill(dc, r.left, r.top + 2, r.left + 1, r.bottom, c.border);
  fill(dc, r.right - 1, r.top + 2, r.right, r.bottom, c.border);
  const Look look = basic(state);
  // Hot and selected tabs get a stripe: the top row in the hot or selected colour, the two rows
  // below in the hot colour.
  if (look == kHot || look == kPressed) {
    const COLORREF top = look == kPressed ? p.tabSelectedStripe : p.tabHotStripe;
    fill(dc, r.left + 2, r.top, r.right - 2, r.top + 1, top);
    fill(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 3, p.tabHotStripe);
  }
}
PartColors paneColors(int, const Palette& p) { return {p.paneTop, p.paneTop, p.paneBottom, p.tabBorder}; }
// The framed area under the tabs; the body below is the same gradient without a frame.
void drawTabPane(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = paneColors(state, p);
  gradientV(dc, inset(r, 1), c.gradient1, c.gradient2);
  frame(dc, r, c.border);
}
void drawTabBody(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = paneColors(state, p);
  gradientV(dc, r, c.gradient1, c.gradient2);
}

PartColors toolColors(int state, const Palette& p) {
  // Plain state numbers: 2 hot, 3 and 6 pressed, 5 a light face with the pressed border, 4
  // disabled with a text colour only. Any other state, 1 among them, returns every colour as
  // kNoColor.
  switch (state) {
    case 2:
      return {p.toolHotBottom, p.toolHotTop, p.toolHotBottom, p.toolHotBorder};
    case 3:
    case 6:
      return {p.toolPressedBottom, p.toolPressedTop, p.toolPressedBottom, p.toolPressedBorder};
    case 5:
      return {p.toolHotTop, p.toolHotTop, p.faceBottom, p.toolPressedBorder};
    case 4:
      return {kNoColor, kNoColor, kNoColor, kNoColor, p.disabledText};
    default:
      return {};
  }
}
// Toolbar buttons show their parent when at rest or disabled.
void drawToolButton(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = toolColors(state, p);
  // No border means nothing is drawn, so the parent shows through.
  if (c.border == kNoColor) return;
  gradientV(dc, inset(r, 1), c.gradient1, c.gradient2);
  roundFrame(dc, r, c.border, c.gradient1, kNoColor);
}
void drawToolDropDown(HDC dc, const RECT& r, int state, const Palette& p) {
  drawToolButton(dc, r, state, p);
  // The drop-down triangle shows in every state; disabled ones use the disabled text colour.
  triangle(dc, r.left + width(r) / 2, r.top + height(r) / 2, kDown, 3, state == 4 ? p.disabledText : RGB(0, 0, 0));
}
PartColors separatorColors(int, const Palette& p) { return {kNoColor, kNoColor, kNoColor, p.barLine}; }
void drawSeparator(HDC dc, const RECT& r, int, const Palette& p) {
  // A dark column with a white one to its right, at the middle, 2 pixels in from each end.
  const LONG x = r.left + width(r) / 2 - 1;
  fill(dc, x, r.top + 2, x + 1, r.bottom - 2, p.barLine);
  fill(dc, x + 1, r.top + 2, x + 2, r.bottom - 2, RGB(255, 255, 255));
}
void drawSeparatorVert(HDC dc, const RECT& r, int, const Palette& p) {
  const LONG y = r.top + height(r) / 2 - 1;
  fill(dc, r.left + 2, y, r.right - 2, y + 1, p.barLine);
  fill(dc, r.left + 2, y + 1, r.right - 2, y + 2, RGB(255, 255, 255));
}

// Rebar grippers report these colours too, though they draw only dots.
PartColors barColors(int, const Palette& p) { return {p.barBottom, p.barTop, p.barBottom, p.barLine}; }
void drawBar(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = barColors(state, p);
  gradientV(dc, r, c.gradient1, c.gradient2);
  // A single barLine row closes the bar at the bottom.
  fill(dc, r.left, r.bottom - 1, r.right, r.bottom, c.border);
}
// The rebar's gripper: a column (or row) of raised dots.
void gripDots(HDC dc, const RECT& r, bool vertical, const Palette& p) {
  // With vertical false, the dots run down the middle column; with true, along the middle row.
  // They go every 4 pixels from 2 in to 3 before the end, each a barLine square over a white one,
  // as in the size grip.
  const LONG cx = r.left + width(r) / 2 - 1, cy = r.top + height(r) / 2 - 1;
  const LONG from = vertical ? r.left + 2 : r.top + 2, to = vertical ? r.right - 3 : r.bottom - 3;
  for (LONG i = from; i < to; i += 4) {
    const LONG x = vertical ? i : cx, y = vertical ? cy : i;
    fill(dc, x + 1, y + 1, x + 3, y + 3, RGB(255, 255, 255));
    fill(dc, x, y, x + 2, y + 2, p.barLine);
  }
}
void drawRebarGripper(HDC dc, const RECT& r, int, const Palette& p) { gripDots(dc, r, false, p); }
void drawRebarGripperVert(HDC dc, const RECT& r, int, const Palette& p) { gripDots(dc, r, true, p); }
void drawChevron(HDC dc, const RECT& r, int state, const Palette& p) {
  drawToolButton(dc, r, state, p);
  // Centred across, and no lower than 7 pixels from the top: two down chevrons 4 pixels apart over
  // the tool button's face.
  const LONG cx = r.left + width(r) / 2, cy = r.top + std::min<LONG>(height(r) / 2, 7);
  chevron(dc, cx, cy - 2, kDown, RGB(0, 0, 0));
  chevron(dc, cx, cy + 2, kDown, RGB(0, 0, 0));
}

PartColors statusColors(int, const Palette& p) { return {p.statusFace, p.statusFace, p.statusFace, p.barLine}; }
void drawStatusPane(HDC dc, const RECT& r, int, const Palette& p) {
  // Only a divider at the right edge is drawn; the pane's face is left to the caller.
  fill(dc, r.right - 2, r.top + 2, r.right - 1, r.bottom - 1, p.barLine);
  fill(dc, r.right - 1, r.top + 2, r.right, r.bottom - 1, RGB(255, 255, 255));
}
void drawStatusGripper(HDC dc, const RECT& r, int, const Palette& p) { grip(dc, r, p); }

// --- edits, list boxes, progress, tooltips, trackbars, tree glyphs --------

PartColors editColors(int state, const Palette& p) {
  // State 4 is disabled and sets a text colour; every other state is a white face with no text
  // colour.
  return state == 4
             ? PartColors{p.editDisabledFace, p.editDisabledFace, p.editDisabledFace, p.editBorder, p.disabledText}
             : PartColors{RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), p.editBorder};
}
void drawEdit(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = editColors(state, p);
  fill(dc, inset(r, 1), c.fill);
  frame(dc, r, c.border);
}

PartColors progressColors(int, const Palette& p) {
  return {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), p.tabBorder};
}
void drawProgressBar(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = progressColors(state, p);
  fill(dc, inset(r, 1), c.fill);
  // White inside, with the outer corners halfway between border and white.
  roundFrame(dc, r, c.border, c.fill, mix(c.border, c.fill, 1, 2));
}
PartColors chunkColors(int, const Palette& p) { return {p.chunkBottom, p.chunkTop, p.chunkBottom}; }
void drawChunk(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = chunkColors(state, p);
  // Light in the middle, darker to the edges.
  const RECT top{r.left, r.top, r.right, r.top + height(r) / 2}, bottom{r.left, top.bottom, r.right, r.bottom};
  // The upper half runs from gradient2 to gradient1 and the lower half back again, so gradient1 is
  // the middle colour. A 10-row chunk splits 5 and 5.
  gradientV(dc, top, c.gradient2, c.gradient1);
  gradientV(dc, bottom, c.gradient1, c.gradient2);
}
void drawChunkVert(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = chunkColors(state, p);
  const RECT left{r.left, r.top, r.left + width(r) / 2, r.bottom}, right{left.right, r.top, r.right, r.bottom};
  // The same split across the width for vertical bars.
  gradientH(dc, left, c.gradient2, c.gradient1);
  gradientH(dc, right, c.gradient1, c.gradient2);
}

PartColors tipColors(int, const Palette&) {
  // The same colours in every scheme and state.
  return {RGB(255, 255, 225), RGB(255, 255, 225), RGB(255, 255, 225), RGB(0, 0, 0), RGB(0, 0, 0)};
}
void drawTip(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = tipColors(state, p);
  fill(dc, inset(r, 1), c.fill);
  frame(dc, r, c.border);
}
void drawBalloon(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = tipColors(state, p);
  fill(dc, inset(r, 1), c.fill);
  // Balloons differ from plain tips only in their softened corners.
  roundFrame(dc, r, c.border, c.fill, kNoColor);
}
void cross(HDC dc, const RECT& box, COLORREF c) {
  const LONG n = std::min(width(box), height(box));
  // Two diagonals, each two pixels wide per row, across the box's top-left square. With n = 7, row
  // 0 fills columns 0-1 and 5-6, and row 3 fills 3-4 and 2-3.
  for (LONG i = 0; i < n; ++i) {
    fill(dc, box.left + i, box.top + i, box.left + i + 2, box.top + i + 1, c);
    fill(dc, box.left + n - 2 - i, box.top + i, box.left + n - i, box.top + i + 1, c);
  }
}
void drawTipClose(HDC dc, const RECT& r, int state, const Palette& p) {
  // Uses the toolbar's colours, so at rest only the 7-pixel cross shows.
  drawToolButton(dc, r, state, p);
  cross(dc, centred(r, 7, 7), RGB(0, 0, 0));
}

PartColors trackbarColors(int, const Palette& p) {
  return {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), p.tabBorder};
}
void drawTrackbarTrack(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = trackbarColors(state, p);
  fill(dc, inset(r, 1), c.fill);
  frame(dc, r, c.border);
}

PartColors treeGlyphColors(int, const Palette& p) {
  return {p.faceBottom, RGB(255, 255, 255), p.faceShade, p.editBorder, RGB(0, 0, 0)};
}
// The tree's box with its plus (closed, state 1) or minus (opened, 2).
void drawTreeGlyph(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = treeGlyphColors(state, p);
  const RECT box = centred(r, 9, 9);
  gradientV(dc, inset(box, 1), c.gradient1, c.gradient2);
  frame(dc, box, c.border);
  // A 5-pixel bar on the middle row of the 9-pixel box is always drawn; the vertical bar makes it
  // a plus in every state but 2.
  fill(dc, box.left + 2, box.top + 4, box.right - 2, box.top + 5, c.text);
  if (state != 2) fill(dc, box.left + 4, box.top + 2, box.left + 5, box.bottom - 2, c.text);
}

// --- window captions, frames and caption buttons ---------------------------

PartColors captionColors(int state, const Palette& p) {
  // State 1 or below is the active caption, with its middle colour as fill; any other state takes
  // the inactive colours, with the bottom one as fill.
  return state == 1 || state <= 0 ? PartColors{p.captionMiddle, p.captionTop, p.captionBottom, p.frame, p.captionText}
                                  : PartColors{p.captionInactiveBottom, p.captionInactiveTop, p.captionInactiveBottom,
                                               p.frame, p.captionText};
}
void drawCaption(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = captionColors(state, p);
  // The top quarter (at least one row) shades from the top colour into the fill, and the rest from
  // the fill to the bottom colour. A 24-row caption splits 6 and 18.
  const LONG third = r.top + std::max<LONG>(1, height(r) / 4);
  gradientV(dc, {r.left, r.top, r.right, third}, c.gradient1, c.fill);
  gradientV(dc, {r.left, third, r.right, r.bottom}, c.fill, c.gradient2);
  // Rounded upper corners.
  dot(dc, r.left, r.top, mix(c.gradient1, c.border, 1, 2));
  dot(dc, r.right - 1, r.top, mix(c.gradient1, c.border, 1, 2));
}
PartColors frameColors(int state, const Palette& p) {
  const PartColors caption = captionColors(state, p);
  // The frame takes the caption's lower colour for the same state.
  return {caption.gradient2, caption.gradient2, caption.gradient2, p.frame};
}
void drawFrame(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = frameColors(state, p);
  fill(dc, r, c.fill);
  frame(dc, r, c.border);
}

// The close button's cross is white in every scheme; the others' glyphs
// take the caption text's colour, dark on the silver caption.
PartColors captionButtonColors(int state, const Palette& p, bool close) {
  const COLORREF top = close ? p.closeTop : p.captionButtonTop, bottom = close ? p.closeBottom : p.captionButtonBottom;
  const COLORREF glyph = close ? RGB(255, 255, 255) : p.captionText;
  // Hot lightens the gradient toward white. Pressed swaps top and bottom and darkens them.
  // Disabled washes the face, border and glyph toward white or the face. Every other state keeps
  // the plain colours with a white border.
  switch (basic(state)) {
    case kHot:
      return {top, mix(top, RGB(255, 255, 255), 1, 3), mix(bottom, RGB(255, 255, 255), 1, 4), RGB(255, 255, 255),
              glyph};
    case kPressed:
      return {bottom, mix(bottom, RGB(0, 0, 0), 1, 4), mix(top, RGB(0, 0, 0), 1, 5), RGB(255, 255, 255), glyph};
    case kDisabled:
      return {top, mix(top, RGB(255, 255, 255), 1, 2), mix(bottom, RGB(255, 255, 255), 1, 2),
              mix(RGB(255, 255, 255), bottom, 1, 3), mix(glyph, bottom, 1, 2)};
    default:
      return {top, top, bottom, RGB(255, 255, 255), glyph};
  }
}
PartColors closeColors(int state, const Palette& p) { return captionButtonColors(state, p, true); }
PartColors otherButtonColors(int state, const Palette& p) { return captionButtonColors(state, p, false); }

template <bool kClose>
void captionButton(HDC dc, const RECT& r, int state, const Palette& p, void (*glyph)(HDC, const RECT&, COLORREF)) {
  const PartColors c = captionButtonColors(state, p, kClose);
  gradientV(dc, inset(r, 1), c.gradient1, c.gradient2);
  roundFrame(dc, r, c.border, c.gradient1, kNoColor);
  // The glyph box is half the button's shorter side, never under 5; a 21 by 21 button gives a
  // 10-pixel box.
  const LONG n = std::max<LONG>(5, std::min(width(r), height(r)) / 2);
  glyph(dc, centred(r, n, n), c.text);
}
void glyphClose(HDC dc, const RECT& box, COLORREF c) { cross(dc, box, c); }
void glyphMin(HDC dc, const RECT& box, COLORREF c) {
  // A bar three rows high along the bottom, a little over half the box wide.
  fill(dc, box.left, box.bottom - 3, box.left + width(box) / 2 + 1, box.bottom, c);
}
void glyphMax(HDC dc, const RECT& box, COLORREF c) {
  // An outline with a two-row band along its top.
  frame(dc, box, c);
  fill(dc, box.left, box.top, box.right, box.top + 2, c);
}
void glyphRestore(HDC dc, const RECT& box, COLORREF c) {
  // Two such outlines, each inset by a third of the box width on opposite sides, overlapping.
  const LONG d = width(box) / 3;
  glyphMax(dc, {box.left + d, box.top, box.right, box.bottom - d}, c);
  glyphMax(dc, {box.left, box.top + d, box.right - d, box.bottom}, c);
}
void glyphHelp(HDC dc, const RECT& box, COLORREF c) {
  const LONG cx = box.left + width(box) / 2;
  fill(dc, cx - 2, box.top, cx + 2, box.top + 2, c);
  fill(dc, cx + 1, box.top + 1, cx + 3, box.top + 4, c);
  fill(dc, cx - 1, box.top + 4, cx + 1, box.bottom - 3, c);
  fill(dc, cx - 1, box.bottom - 2, cx + 1, box.bottom, c);
}
void drawCloseButton(HDC dc, const RECT& r, int state, const Palette& p) {
  // The close button takes the scheme's close colours and a white cross; the other buttons use the
  // caption button colours.
  captionButton<true>(dc, r, state, p, glyphClose);
}
void drawMinButton(HDC dc, const RECT& r, int state, const Palette& p) {
  captionButton<false>(dc, r, state, p, glyphMin);
}
void drawMaxButton(HDC dc, const RECT& r, int state, const Palette& p) {
  captionButton<false>(dc, r, state, p, glyphMax);
}
void drawRestoreButton(HDC dc, const RECT& r, int state, const Palette& p) {
  captionButton<false>(dc, r, state, p, glyphRestore);
}
void drawHelpButton(HDC dc, const RECT& r, int state, const Palette& p) {
  captionButton<false>(dc, r, state, p, glyphHelp);
}

// --- the explorer bar ---------------------------------------------------------

PartColors paneBackColors(int, const Palette& p) { return {kNoColor, p.paneBackTop, p.paneBackBottom}; }
void drawPaneBack(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = paneBackColors(state, p);
  // Gradients ignore the fill, which this part leaves as kNoColor.
  gradientV(dc, r, c.gradient1, c.gradient2);
}
PartColors groupBackColors(int, const Palette& p) {
  return {p.groupBack, kNoColor, kNoColor, p.groupBorder, p.headText};
}
PartColors specialBackColors(int, const Palette& p) {
  return {p.specialBack, kNoColor, kNoColor, p.groupBorder, p.headText};
}
void drawGroupBack(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = groupBackColors(state, p);
  // A solid fill with a square one-pixel border.
  fill(dc, r, c.fill);
  frame(dc, r, c.border);
}
void drawSpecialBack(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = specialBackColors(state, p);
  fill(dc, r, c.fill);
  frame(dc, r, c.border);
}
PartColors headColors(int state, const Palette& p) {
  // State 2 is hot and switches to the hot text colour.
  return {kNoColor, p.headTop, p.headBottom, p.groupBorder, state == 2 ? p.headHotText : p.headText};
}
PartColors specialHeadColors(int state, const Palette& p) {
  // The hot special text mixes a third of the way toward the hot sign glyph colour.
  return {kNoColor, p.specialHeadTop, p.specialHeadBottom, p.groupBorder,
          state == 2 ? mix(p.specialHeadText, p.signHotGlyph, 1, 3) : p.specialHeadText};
}
void drawHead(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = headColors(state, p);
  // Heads shade left to right.
  gradientH(dc, r, c.gradient1, c.gradient2);
}
void drawSpecialHead(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = specialHeadColors(state, p);
  gradientH(dc, r, c.gradient1, c.gradient2);
}

// The group's round button with a double chevron: up to collapse, down to
// expand.
PartColors signColors(int state, const Palette& p) {
  // Pressed swaps the white and headBottom ends of the gradient and shares the hot glyph colour.
  switch (basic(state)) {
    case kHot:
      return {RGB(255, 255, 255), RGB(255, 255, 255), p.headBottom, p.signBorder, p.signHotGlyph};
    case kPressed:
      return {p.headBottom, p.headBottom, RGB(255, 255, 255), p.signBorder, p.signHotGlyph};
    default:
      return {RGB(255, 255, 255), RGB(255, 255, 255), p.headBottom, p.signBorder, p.signGlyph};
  }
}
PartColors specialSignColors(int state, const Palette& p) {
  // Pressed swaps the sign's top and bottom colours. Hot moves both ends a quarter toward white
  // and makes the glyph white. Otherwise the glyph is a sixth of the way from white toward the top
  // colour.
  const bool hot = basic(state) == kHot, pressed = basic(state) == kPressed;
  const COLORREF top = pressed ? p.specialSignBottom : p.specialSignTop;
  const COLORREF bottom = pressed ? p.specialSignTop : p.specialSignBottom;
  return {top, hot ? mix(top, RGB(255, 255, 255), 1, 4) : top, hot ? mix(bottom, RGB(255, 255, 255), 1, 4) : bottom,
          mix(p.specialSignTop, RGB(255, 255, 255), 1, 2),
          hot ? RGB(255, 255, 255) : mix(RGB(255, 255, 255), top, 1, 6)};
}
void sign(HDC dc, const RECT& r, const PartColors& c, Dir d) {
  // A 17-pixel disc centred in the rectangle, leaving a margin inside the table's 22 by 22 size.
  const RECT box = centred(r, 17, 17);
  disc(dc, box, c.border, [&](LONG, LONG y, LONG n) { return mix(c.gradient1, c.gradient2, y, n - 1); });
  const LONG cx = box.left + 8, cy = box.top + 8;
  // Two chevrons 4 pixels apart about the disc's centre at (8, 8).
  chevron(dc, cx, cy - 2, d, c.text);
  chevron(dc, cx, cy + 2, d, c.text);
}
void drawCollapse(HDC dc, const RECT& r, int state, const Palette& p) { sign(dc, r, signColors(state, p), kUp); }
void drawExpand(HDC dc, const RECT& r, int state, const Palette& p) { sign(dc, r, signColors(state, p), kDown); }
void drawSpecialCollapse(HDC dc, const RECT& r, int state, const Palette& p) {
  sign(dc, r, specialSignColors(state, p), kUp);
}
void drawSpecialExpand(HDC dc, const RECT& r, int state, const Palette& p) {
  sign(dc, r, specialSignColors(state, p), kDown);
}
PartColors headerButtonColors(int state, const Palette& p) {
  // At rest there is no face, only a white glyph; any other state gets a framed face lightened a
  // third toward white.
  return basic(state) == kNormal ? PartColors{kNoColor, kNoColor, kNoColor, kNoColor, RGB(255, 255, 255)}
                                 : PartColors{p.paneBackTop, mix(p.paneBackTop, RGB(255, 255, 255), 1, 3),
                                              p.paneBackTop, RGB(255, 255, 255), RGB(255, 255, 255)};
}
void headerButton(HDC dc, const RECT& r, int state, const Palette& p, void (*glyph)(HDC, const RECT&, COLORREF)) {
  const PartColors c = headerButtonColors(state, p);
  if (c.border != kNoColor) {
    gradientV(dc, inset(r, 1), c.gradient1, c.gradient2);
    roundFrame(dc, r, c.border, c.gradient1, kNoColor);
  }
  // The glyph always gets an 8-pixel box in the middle.
  glyph(dc, centred(r, 8, 8), c.text);
}
void glyphPin(HDC dc, const RECT& box, COLORREF c) {
  frame(dc, {box.left + 2, box.top, box.right - 1, box.top + 5}, c);
  fill(dc, box.left, box.top + 5, box.right, box.top + 6, c);
  fill(dc, box.left + 4, box.top + 6, box.left + 5, box.bottom, c);
}
// A 4-row triangle pointing down, centred on the 8-pixel box.
void glyphMenu(HDC dc, const RECT& box, COLORREF c) { triangle(dc, box.left + 4, box.top + 4, kDown, 4, c); }
void drawHeaderClose(HDC dc, const RECT& r, int state, const Palette& p) { headerButton(dc, r, state, p, glyphClose); }
void drawHeaderPin(HDC dc, const RECT& r, int state, const Palette& p) { headerButton(dc, r, state, p, glyphPin); }
void drawBarMenu(HDC dc, const RECT& r, int state, const Palette& p) { headerButton(dc, r, state, p, glyphMenu); }

// --- everything else ------------------------------------------------------------

PartColors plainColors(int state, const Palette& p) {
  // Disabled uses the disabled colours; any other state a face gradient framed in the tab border.
  return basic(state) == kDisabled
             ? PartColors{p.disabledFace, p.disabledFace, p.disabledFace, p.disabledBorder, p.disabledText}
             : PartColors{p.faceBottom, p.faceTop, p.faceBottom, p.tabBorder};
}
void drawPlain(HDC dc, const RECT& r, int state, const Palette& p) {
  const PartColors c = plainColors(state, p);
  // The fallback drawing for every class and part without a row of its own.
  gradientV(dc, inset(r, 1), c.gradient1, c.gradient2);
  frame(dc, r, c.border);
}
// Draws nothing; the row still reports its colours and margins.
void drawNothing(HDC, const RECT&, int, const Palette&) {}

// Size {0, 0} marks a part sized to the rectangle it is drawn in.
constexpr SIZE kSized{0, 0};
// One-pixel content margins on every side.
constexpr MARGINS kBorder{1, 1, 1, 1};

// Looked up by exact class name and part number, so callers must pass names in upper case as
// written here. Part numbers with no row, such as WINDOW 13 and 14, fall back to kPlain.
const Part kParts[] = {
    {"BUTTON", 1, drawPush, pushColors, kSized, {3, 3, 3, 3}, true},
    {"BUTTON", 2, drawRadio, glyphColors, {13, 13}, kBorder, true},
    {"BUTTON", 3, drawCheck, glyphColors, {13, 13}, kBorder, false},
    {"BUTTON", 4, drawGroupBox, groupBoxColors, kSized, {4, 4, 4, 4}, false},
    {"BUTTON", 5, drawPush, pushColors, kSized, {3, 3, 3, 3}, false},
    {"SCROLLBAR", 1, drawScrollArrow, arrowColors, {17, 17}, kBorder, false},
    {"SCROLLBAR", 2, drawThumbH, thumbColors, kSized, {2, 2, 2, 2}, false},
    {"SCROLLBAR", 3, drawThumbV, thumbColors, kSized, {2, 2, 2, 2}, false},
    {"SCROLLBAR", 4, drawTrackH, trackColors, kSized, {0, 0, 0, 0}, false},
    {"SCROLLBAR", 5, drawTrackH, trackColors, kSized, {0, 0, 0, 0}, false},
    {"SCROLLBAR", 6, drawTrackV, trackColors, kSized, {0, 0, 0, 0}, false},
    {"SCROLLBAR", 7, drawTrackV, trackColors, kSized, {0, 0, 0, 0}, false},
    {"SCROLLBAR", 8, drawGripperH, gripperColors, {8, 8}, {0, 0, 0, 0}, false},
    {"SCROLLBAR", 9, drawGripperV, gripperColors, {8, 8}, {0, 0, 0, 0}, false},
    {"SCROLLBAR", 10, drawSizeBox, sizeBoxColors, {17, 17}, {0, 0, 0, 0}, false},
    {"SPIN", 1, drawSpinUp, arrowColors, kSized, kBorder, false},
    {"SPIN", 2, drawSpinDown, arrowColors, kSized, kBorder, false},
    {"SPIN", 3, drawSpinRight, arrowColors, kSized, kBorder, false},
    {"SPIN", 4, drawSpinLeft, arrowColors, kSized, kBorder, false},
    {"COMBOBOX", 1, drawComboButton, comboButtonColors, kSized, {2, 2, 2, 2}, false},
    {"EDIT", 1, drawEdit, editColors, kSized, {2, 2, 2, 2}, false},
    {"LISTBOX", 1, drawEdit, editColors, kSized, {2, 2, 2, 2}, false},
    {"HEADER", 1, drawHeaderItem, headerColors, kSized, {3, 3, 3, 3}, false},
    {"HEADER", 2, drawHeaderItem, headerColors, kSized, {3, 3, 3, 3}, false},
    {"HEADER", 3, drawHeaderItem, headerColors, kSized, {3, 3, 3, 3}, false},
    {"HEADER", 4, drawSortArrow, sortArrowColors, {9, 5}, {0, 0, 0, 0}, false},
    {"TAB", 1, drawTab, tabColors, kSized, {4, 4, 3, 3}, false},
    {"TAB", 2, drawTab, tabColors, kSized, {4, 4, 3, 3}, false},
    {"TAB", 3, drawTab, tabColors, kSized, {4, 4, 3, 3}, false},
    {"TAB", 4, drawTab, tabColors, kSized, {4, 4, 3, 3}, false},
    {"TAB", 5, drawTab, tabColors, kSized, {4, 4, 3, 3}, false},
    {"TAB", 6, drawTab, tabColors, kSized, {4, 4, 3, 3}, false},
    {"TAB", 7, drawTab, tabColors, kSized, {4, 4, 3, 3}, false},
    {"TAB", 8, drawTab, tabColors, kSized, {4, 4, 3, 3}, false},
    {"TAB", 9, drawTabPane, paneColors, kSized, kBorder, false},
    {"TAB", 10, drawTabBody, paneColors, kSized, {0, 0, 0, 0}, false},
    {"TOOLBAR", 1, drawToolButton, toolColors, kSized, {3, 3, 3, 3}, false},
    {"TOOLBAR", 2, drawToolDropDown, toolColors, kSized, {3, 3, 3, 3}, false},
    {"TOOLBAR", 3, drawToolButton, toolColors, kSized, {3, 3, 3, 3}, false},
    {"TOOLBAR", 4, drawToolDropDown, toolColors, kSized, {3, 3, 3, 3}, false},
    {"TOOLBAR", 5, drawSeparator, separatorColors, {6, 6}, {0, 0, 0, 0}, false},
    {"TOOLBAR", 6, drawSeparatorVert, separatorColors, {6, 6}, {0, 0, 0, 0}, false},
    {"REBAR", 1, drawRebarGripper, barColors, {5, 5}, {0, 0, 0, 0}, false},
    {"REBAR", 2, drawRebarGripperVert, barColors, {5, 5}, {0, 0, 0, 0}, false},
    {"REBAR", 3, drawBar, barColors, kSized, {0, 0, 0, 0}, false},
    {"REBAR", 4, drawChevron, toolColors, kSized, kBorder, false},
    {"REBAR", 5, drawChevron, toolColors, kSized, kBorder, false},
    {"REBAR", 6, drawBar, barColors, kSized, {0, 0, 0, 0}, false},
    {"STATUS", 1, drawStatusPane, statusColors, kSized, kBorder, false},
    {"STATUS", 2, drawStatusPane, statusColors, kSized, kBorder, false},
    {"STATUS", 3, drawStatusGripper, statusColors, {13, 13}, {0, 0, 0, 0}, false},
    {"PROGRESS", 1, drawProgressBar, progressColors, kSized, {3, 3, 3, 3}, false},
    {"PROGRESS", 2, drawProgressBar, progressColors, kSized, {3, 3, 3, 3}, false},
    {"PROGRESS", 3, drawChunk, chunkColors, kSized, {0, 0, 0, 0}, false},
    {"PROGRESS", 4, drawChunkVert, chunkColors, kSized, {0, 0, 0, 0}, false},
    {"TOOLTIP", 1, drawTip, tipColors, kSized, {4, 4, 4, 4}, false},
    {"TOOLTIP", 2, drawTip, tipColors, kSized, {4, 4, 4, 4}, false},
    {"TOOLTIP", 3, drawBalloon, tipColors, kSized, {6, 6, 6, 6}, false},
    {"TOOLTIP", 4, drawBalloon, tipColors, kSized, {6, 6, 6, 6}, false},
    {"TOOLTIP", 5, drawTipClose, toolColors, {12, 12}, kBorder, false},
    {"TRACKBAR", 1, drawTrackbarTrack, trackbarColors, kSized, kBorder, false},
    {"TRACKBAR", 2, drawTrackbarTrack, trackbarColors, kSized, kBorder, false},
    {"TREEVIEW", 1, drawNothing, editColors, kSized, kBorder, false},
    {"TREEVIEW", 2, drawTreeGlyph, treeGlyphColors, {9, 9}, kBorder, false},
    {"WINDOW", 1, drawCaption, captionColors, kSized, {4, 4, 4, 4}, false},
    {"WINDOW", 2, drawCaption, captionColors, kSized, {3, 3, 3, 3}, false},
    {"WINDOW", 3, drawCaption, captionColors, kSized, {4, 4, 4, 4}, false},
    {"WINDOW", 4, drawCaption, captionColors, kSized, {3, 3, 3, 3}, false},
    {"WINDOW", 5, drawCaption, captionColors, kSized, {4, 4, 4, 4}, false},
    {"WINDOW", 6, drawCaption, captionColors, kSized, {3, 3, 3, 3}, false},
    {"WINDOW", 7, drawFrame, frameColors, kSized, {0, 0, 0, 0}, false},
    {"WINDOW", 8, drawFrame, frameColors, kSized, {0, 0, 0, 0}, false},
    {"WINDOW", 9, drawFrame, frameColors, kSized, {0, 0, 0, 0}, false},
    {"WINDOW", 10, drawFrame, frameColors, kSized, {0, 0, 0, 0}, false},
    {"WINDOW", 11, drawFrame, frameColors, kSized, {0, 0, 0, 0}, false},
    {"WINDOW", 12, drawFrame, frameColors, kSized, {0, 0, 0, 0}, false},
    {"WINDOW", 15, drawMinButton, otherButtonColors, kSized, kBorder, false},
    {"WINDOW", 16, drawMinButton, otherButtonColors, kSized, kBorder, false},
    {"WINDOW", 17, drawMaxButton, otherButtonColors, kSized, kBorder, false},
    {"WINDOW", 18, drawCloseButton, closeColors, kSized, kBorder, false},
    {"WINDOW", 19, drawCloseButton, closeColors, kSized, kBorder, false},
    {"WINDOW", 20, drawCloseButton, closeColors, kSized, kBorder, false},
    {"WINDOW", 21, drawRestoreButton, otherButtonColors, kSized, kBorder, false},
    {"WINDOW", 22, drawRestoreButton, otherButtonColors, kSized, kBorder, false},
    {"WINDOW", 23, drawHelpButton, otherButtonColors, kSized, kBorder, false},
    {"WINDOW", 24, drawHelpButton, otherButtonColors, kSized, kBorder, false},
    {"EXPLORERBAR", 1, drawPaneBack, paneBackColors, kSized, {0, 0, 0, 0}, false},
    {"EXPLORERBAR", 2, drawHeaderClose, headerButtonColors, {16, 16}, kBorder, false},
    {"EXPLORERBAR", 3, drawHeaderPin, headerButtonColors, {16, 16}, kBorder, false},
    {"EXPLORERBAR", 4, drawBarMenu, headerButtonColors, {16, 16}, kBorder, false},
    {"EXPLORERBAR", 5, drawGroupBack, groupBackColors, kSized, kBorder, false},
    {"EXPLORERBAR", 6, drawCollapse, signColors, {22, 22}, {0, 0, 0, 0}, false},
    {"EXPLORERBAR", 7, drawExpand, signColors, {22, 22}, {0, 0, 0, 0}, false},
    {"EXPLORERBAR", 8, drawHead, headColors, kSized, {1, 1, 1, 1}, true},
    {"EXPLORERBAR", 9, drawSpecialBack, specialBackColors, kSized, kBorder, false},
    {"EXPLORERBAR", 10, drawSpecialCollapse, specialSignColors, {22, 22}, {0, 0, 0, 0}, false},
    {"EXPLORERBAR", 11, drawSpecialExpand, specialSignColors, {22, 22}, {0, 0, 0, 0}, false},
    {"EXPLORERBAR", 12, drawSpecialHead, specialHeadColors, kSized, {1, 1, 1, 1}, true},
};

// The fallback row: empty class, part 0, plain bordered gradient sized to the rectangle.
const Part kPlain{"", 0, drawPlain, plainColors, kSized, kBorder, false};

}  // namespace

const Part& part(const std::string& className, int partId) {
  // Built once on the first call. Keys copy the class names, and values point into kParts, a
  // static table that lives for the whole program; a pair listed twice would keep its later row.
  static const std::map<std::pair<std::string, int>, const Part*> index = [] {
    std::map<std::pair<std::string, int>, const Part*> m;
    for (const Part& p : kParts) m[{p.className, p.part}] = &p;
    return m;
  }();
  const auto it = index.find({className, partId});
  // An unknown class or part gets kPlain rather than a failure.
  return it == index.end() ? kPlain : *it->second;
}

int partCount(const std::string& className) {
  // Kept apart from kParts: a class may count more parts than it has rows (WINDOW counts 38), and
  // classes with no rows at all, such as MENU, still report a count.
  static const std::map<std::string, int> counts = {
      {"BUTTON", 5},     {"SCROLLBAR", 10}, {"EXPLORERBAR", 12}, {"TOOLBAR", 7},  {"REBAR", 6},       {"HEADER", 3},
      {"TAB", 10},       {"WINDOW", 38},    {"EDIT", 1},         {"COMBOBOX", 1}, {"PROGRESS", 4},    {"TREEVIEW", 3},
      {"LISTVIEW", 5},   {"STATUS", 3},     {"SPIN", 4},         {"TASKBAND", 3}, {"GLOBALS", 1},     {"PAGE", 4},
      {"TOOLTIP", 4},    {"TRACKBAR", 9},   {"MENU", 5},         {"CLOCK", 1},    {"STARTPANEL", 13}, {"TASKBAR", 8},
      {"TRAYNOTIFY", 2}, {"LISTBOX", 1}};
  const auto it = counts.find(className);
  // A class not listed reports 8 parts.
  return it == counts.end() ? 8 : it->second;
}

}  // namespace qv::modules::look
