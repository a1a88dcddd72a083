// The look of the platform's default visual style as the visual-styles
// stand-in (UxTheme) draws it: one table row per class and part, each with
// a small drawing function, the part's colours in a state, its image size
// and content margins. The drawing and every metric the library answers
// read the same row, so what a caller asks and what it sees agree.
//
// Three colour schemes, named as the platform names them ("NormalColor"
// blue, "HomeStead" olive, "Metallic" silver), share the shapes and differ
// only in their palette.
#pragma once

#include <string>

#include "platform/modules/UxTheme.h"
#include "platform/os/Types.h"

namespace qv::modules::look {

enum class Scheme { Blue, Olive, Silver };

// The scheme of a colour name, ignoring case; an unknown name is the blue
// one, as the theme's default colour set is.
Scheme schemeNamed(const std::string& colorName);

// Colours a scheme gives its parts. Neutral faces (push buttons, tracks,
// tabs) are common to the schemes in hue; borders, glyphs, thumbs, captions
// and the task pane carry the scheme's colour.
struct Palette {
  // Push buttons, check boxes and radio buttons.
  COLORREF buttonBorder, faceTop, faceBottom, faceShade, pressedTop, pressedBottom;
  COLORREF hotLight, hotDark, defaultLight, defaultDark;
  COLORREF disabledBorder, disabledFace, disabledText, disabledGlyph;
  COLORREF glyphBorder, glyphTop, glyphBottom, glyphPressedTop, glyphPressedBottom, tick, tickLight;
  COLORREF groupFrame, groupText;
  // Scroll bars.
  COLORREF arrowTop, arrowBottom, arrowHotTop, arrowHotBottom, arrowPressedTop, arrowPressedBottom, arrowBorder;
  COLORREF arrowGlyph, thumbTop, thumbBottom, thumbHotTop, thumbHotBottom, thumbPressedTop, thumbPressedBottom;
  COLORREF thumbBorder, gripLight, gripDark, trackLight, trackDark, trackPressed;
  // Headers, tabs, toolbars, rebar, status bar, edits, progress.
  COLORREF headerFace, headerShade1, headerShade2, headerShade3, headerHot, headerPressed, headerDivider;
  COLORREF tabBorder, tabTop, tabBottom, tabHotStripe, tabSelectedStripe, paneTop, paneBottom;
  COLORREF toolHotTop, toolHotBottom, toolHotBorder, toolPressedTop, toolPressedBottom, toolPressedBorder;
  COLORREF barTop, barBottom, barLine, statusFace, editBorder, editDisabledFace, chunkTop, chunkBottom;
  // Window captions and frames.
  COLORREF captionTop, captionMiddle, captionBottom, captionInactiveTop, captionInactiveBottom, captionText;
  COLORREF frame, closeTop, closeBottom, captionButtonTop, captionButtonBottom;
  // The explorer bar (the shell's task pane).
  COLORREF paneBackTop, paneBackBottom, groupBack, groupBorder, headTop, headBottom, headText, headHotText;
  COLORREF specialHeadTop, specialHeadBottom, specialHeadText, specialBack, signBorder, signGlyph, signHotGlyph;
  COLORREF specialSignTop, specialSignBottom;
};

const Palette& palette(Scheme scheme);
inline const Palette& paletteNamed(const std::string& colorName) { return palette(schemeNamed(colorName)); }

// A colour property the part has not: the library answers
// E_PROP_ID_UNSUPPORTED for it.
inline constexpr COLORREF kNoColor = 0xFFFFFFFFu;

struct PartColors {
  COLORREF fill = kNoColor;
  COLORREF gradient1 = kNoColor;
  COLORREF gradient2 = kNoColor;
  COLORREF border = kNoColor;
  COLORREF text = kNoColor;
};

struct Part {
  const char* className;  // upper case
  int part;
  // Draws the part in a state into the rectangle (clipping is the caller's).
  void (*draw)(HDC dc, const RECT& r, int state, const Palette& p);
  PartColors (*colors)(int state, const Palette& p);
  SIZE size;        // the image's true size; {0, 0}: sized to the rectangle
  MARGINS content;  // the content rectangle's margins
  bool rounded;     // its corner pixels show the parent (partially transparent)
};

// The row of a class's part; classes and parts without one of their own
// share a plain bordered gradient in the scheme's colours.
const Part& part(const std::string& className, int partId);

// Number of parts the theme defines for a class.
int partCount(const std::string& className);

}  // namespace qv::modules::look
