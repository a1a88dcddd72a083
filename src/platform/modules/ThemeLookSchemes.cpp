// The three colour schemes of the default visual style. The olive and silver
// palettes start from the blue one and change what carries the scheme's
// colour; the neutral faces stay as they are.
#include "platform/modules/ThemeLook.h"
#include "platform/os/kernel/CodePage.h"

namespace qv::modules::look {

namespace {

// Starts from Palette{} and sets the blue scheme's colours group by group. olive() and silver()
// begin from a copy of this, so any colour they do not overwrite is the one set here.
Palette blue() {
  Palette p{};
  p.buttonBorder = RGB(0, 60, 116);
  p.faceTop = RGB(255, 255, 255);
  p.faceBottom = RGB(236, 235, 230);
  p.faceShade = RGB(214, 208, 197);
  p.pressedTop = RGB(209, 204, 193);
  p.pressedBottom = RGB(239, 238, 234);
  p.hotLight = RGB(255, 240, 207);
  p.hotDark = RGB(248, 179, 48);
  p.defaultLight = RGB(206, 231, 255);
  p.defaultDark = RGB(105, 130, 238);
  p.disabledBorder = RGB(201, 199, 186);
  p.disabledFace = RGB(245, 244, 234);
  p.disabledText = RGB(161, 161, 146);
  p.disabledGlyph = RGB(202, 200, 187);
  p.glyphBorder = RGB(28, 81, 128);
  p.glyphTop = RGB(220, 220, 215);
  p.glyphBottom = RGB(255, 255, 255);
  p.glyphPressedTop = RGB(176, 176, 167);
  p.glyphPressedBottom = RGB(231, 231, 224);
  p.tick = RGB(33, 161, 33);
  p.tickLight = RGB(97, 211, 97);
  p.groupFrame = RGB(172, 168, 153);
  p.groupText = RGB(0, 70, 213);

  // Scroll bar arrows, thumbs, grips and track. Both other schemes replace every field of this
  // group except trackPressed, which stays as set here.
  p.arrowTop = RGB(203, 218, 252);
  p.arrowBottom = RGB(180, 201, 250);
  p.arrowHotTop = RGB(221, 233, 255);
  p.arrowHotBottom = RGB(198, 216, 253);
  p.arrowPressedTop = RGB(152, 178, 244);
  p.arrowPressedBottom = RGB(170, 195, 250);
  p.arrowBorder = RGB(163, 186, 233);
  p.arrowGlyph = RGB(77, 97, 133);
  p.thumbTop = RGB(201, 216, 252);
  p.thumbBottom = RGB(184, 204, 251);
  p.thumbHotTop = RGB(218, 230, 255);
  p.thumbHotBottom = RGB(201, 219, 255);
  p.thumbPressedTop = RGB(165, 190, 246);
  p.thumbPressedBottom = RGB(150, 178, 242);
  p.thumbBorder = RGB(148, 174, 232);
  p.gripLight = RGB(238, 244, 254);
  p.gripDark = RGB(140, 176, 248);
  p.trackLight = RGB(254, 254, 251);
  p.trackDark = RGB(243, 241, 236);
  p.trackPressed = RGB(190, 187, 174);

  // Header, tab, tool button, bar, status, edit and progress colours. The other schemes set only
  // editBorder and the chunk pair here, and olive also sets tabSelectedStripe, so the rest are
  // shared by all three.
  p.headerFace = RGB(235, 234, 219);
  p.headerShade1 = RGB(226, 222, 205);
  p.headerShade2 = RGB(214, 210, 194);
  p.headerShade3 = RGB(203, 199, 184);
  p.headerHot = RGB(248, 169, 0);
  p.headerPressed = RGB(222, 223, 216);
  p.headerDivider = RGB(199, 197, 178);
  p.tabBorder = RGB(145, 155, 156);
  p.tabTop = RGB(255, 255, 255);
  p.tabBottom = RGB(236, 235, 230);
  p.tabHotStripe = RGB(255, 200, 60);
  p.tabSelectedStripe = RGB(230, 139, 44);
  p.paneTop = RGB(252, 252, 254);
  p.paneBottom = RGB(244, 243, 238);
  p.toolHotTop = RGB(255, 255, 255);
  p.toolHotBottom = RGB(231, 229, 220);
  p.toolHotBorder = RGB(206, 206, 195);
  p.toolPressedTop = RGB(221, 220, 212);
  p.toolPressedBottom = RGB(240, 239, 233);
  p.toolPressedBorder = RGB(158, 158, 143);
  p.barTop = RGB(250, 249, 244);
  p.barBottom = RGB(229, 226, 211);
  p.barLine = RGB(192, 189, 172);
  p.statusFace = RGB(236, 233, 216);
  p.editBorder = RGB(127, 157, 185);
  p.editDisabledFace = RGB(235, 235, 228);
  p.chunkTop = RGB(142, 230, 142);
  p.chunkBottom = RGB(41, 176, 41);

  // Caption, frame and caption-button colours. olive() leaves captionText white, while silver()
  // sets it to black because its caption colours are near white. Neither replaces the close-button
  // pair.
  p.captionTop = RGB(61, 149, 255);
  p.captionMiddle = RGB(0, 88, 238);
  p.captionBottom = RGB(0, 68, 207);
  p.captionInactiveTop = RGB(157, 185, 235);
  p.captionInactiveBottom = RGB(122, 150, 223);
  p.captionText = RGB(255, 255, 255);
  p.frame = RGB(0, 84, 227);
  p.closeTop = RGB(232, 122, 90);
  p.closeBottom = RGB(200, 55, 20);
  p.captionButtonTop = RGB(104, 160, 252);
  p.captionButtonBottom = RGB(19, 94, 232);

  // Pane backgrounds, group headers and the special header with its signs. Both other schemes
  // replace every field here except groupBorder and specialHeadText, which stay white in all
  // three.
  p.paneBackTop = RGB(123, 162, 231);
  p.paneBackBottom = RGB(99, 117, 214);
  p.groupBack = RGB(214, 223, 247);
  p.groupBorder = RGB(255, 255, 255);
  p.headTop = RGB(255, 255, 255);
  p.headBottom = RGB(198, 211, 247);
  p.headText = RGB(33, 93, 198);
  p.headHotText = RGB(66, 142, 255);
  p.specialHeadTop = RGB(0, 73, 181);
  p.specialHeadBottom = RGB(41, 99, 206);
  p.specialHeadText = RGB(255, 255, 255);
  p.specialBack = RGB(239, 243, 255);
  p.signBorder = RGB(178, 193, 235);
  p.signGlyph = RGB(33, 93, 198);
  p.signHotGlyph = RGB(66, 142, 255);
  p.specialSignTop = RGB(58, 116, 216);
  p.specialSignBottom = RGB(24, 80, 185);
  return p;
}

// Copies blue and replaces the button border, default-button, glyph border, group text, scroll
// bar, edit, chunk, caption, frame and pane colours. Faces, hot, disabled, header and tool colours
// keep blue's values.
Palette olive() {
  // A colour added to blue() reaches this scheme unchanged unless a line below sets it.
  Palette p = blue();
  p.buttonBorder = RGB(55, 98, 6);
  p.defaultLight = RGB(194, 209, 143);
  p.defaultDark = RGB(177, 203, 128);
  p.glyphBorder = RGB(85, 107, 47);
  p.tick = RGB(33, 161, 33);
  p.groupText = RGB(55, 98, 6);

  p.arrowTop = RGB(226, 234, 196);
  p.arrowBottom = RGB(200, 213, 160);
  p.arrowHotTop = RGB(238, 244, 214);
  p.arrowHotBottom = RGB(216, 228, 182);
  p.arrowPressedTop = RGB(176, 192, 130);
  p.arrowPressedBottom = RGB(194, 208, 152);
  p.arrowBorder = RGB(186, 198, 150);
  p.arrowGlyph = RGB(92, 108, 60);
  p.thumbTop = RGB(221, 231, 188);
  p.thumbBottom = RGB(197, 211, 156);
  p.thumbHotTop = RGB(234, 242, 208);
  p.thumbHotBottom = RGB(212, 225, 176);
  p.thumbPressedTop = RGB(180, 196, 136);
  p.thumbPressedBottom = RGB(166, 184, 120);
  p.thumbBorder = RGB(164, 180, 118);
  p.gripLight = RGB(247, 249, 239);
  p.gripDark = RGB(152, 171, 106);
  p.trackLight = RGB(252, 252, 246);
  p.trackDark = RGB(243, 243, 230);

  p.tabSelectedStripe = RGB(230, 139, 44);
  p.editBorder = RGB(164, 185, 127);
  p.chunkTop = RGB(194, 222, 142);
  p.chunkBottom = RGB(120, 160, 60);

  p.captionTop = RGB(187, 203, 148);
  p.captionMiddle = RGB(148, 172, 108);
  p.captionBottom = RGB(122, 146, 84);
  p.captionInactiveTop = RGB(220, 226, 196);
  p.captionInactiveBottom = RGB(195, 203, 168);
  p.frame = RGB(142, 162, 104);
  p.captionButtonTop = RGB(200, 214, 160);
  p.captionButtonBottom = RGB(130, 154, 88);

  p.paneBackTop = RGB(204, 217, 173);
  p.paneBackBottom = RGB(165, 189, 132);
  p.groupBack = RGB(246, 246, 236);
  p.headTop = RGB(255, 252, 236);
  p.headBottom = RGB(224, 231, 184);
  p.headText = RGB(86, 102, 45);
  p.headHotText = RGB(114, 146, 29);
  p.specialHeadTop = RGB(119, 140, 64);
  p.specialHeadBottom = RGB(150, 168, 103);
  p.specialBack = RGB(246, 246, 236);
  p.signBorder = RGB(198, 208, 162);
  p.signGlyph = RGB(86, 102, 45);
  p.signHotGlyph = RGB(114, 146, 29);
  p.specialSignTop = RGB(150, 170, 96);
  p.specialSignBottom = RGB(112, 132, 60);
  return p;
}

// Copies blue like olive() does and replaces the same groups of fields, except that it also sets
// captionText and leaves tick and tabSelectedStripe as blue has them.
Palette silver() {
  Palette p = blue();
  p.buttonBorder = RGB(21, 66, 139);
  p.defaultLight = RGB(212, 212, 224);
  p.defaultDark = RGB(158, 158, 184);
  p.glyphBorder = RGB(28, 81, 128);
  p.groupText = RGB(7, 70, 213);

  p.arrowTop = RGB(248, 248, 252);
  p.arrowBottom = RGB(216, 217, 228);
  p.arrowHotTop = RGB(255, 255, 255);
  p.arrowHotBottom = RGB(230, 231, 240);
  p.arrowPressedTop = RGB(190, 191, 206);
  p.arrowPressedBottom = RGB(206, 207, 220);
  p.arrowBorder = RGB(168, 170, 186);
  p.arrowGlyph = RGB(77, 77, 90);
  p.thumbTop = RGB(246, 246, 251);
  p.thumbBottom = RGB(206, 207, 220);
  p.thumbHotTop = RGB(255, 255, 255);
  p.thumbHotBottom = RGB(222, 223, 234);
  p.thumbPressedTop = RGB(196, 197, 212);
  p.thumbPressedBottom = RGB(182, 183, 200);
  p.thumbBorder = RGB(158, 160, 178);
  p.gripLight = RGB(255, 255, 255);
  p.gripDark = RGB(150, 152, 170);
  p.trackLight = RGB(252, 252, 252);
  p.trackDark = RGB(240, 240, 243);

  p.editBorder = RGB(165, 172, 178);
  p.chunkTop = RGB(142, 230, 142);
  p.chunkBottom = RGB(41, 176, 41);

  p.captionTop = RGB(250, 250, 252);
  p.captionMiddle = RGB(214, 214, 226);
  p.captionBottom = RGB(182, 182, 200);
  p.captionInactiveTop = RGB(246, 246, 248);
  p.captionInactiveBottom = RGB(222, 222, 230);
  p.captionText = RGB(0, 0, 0);
  p.frame = RGB(170, 170, 190);
  p.captionButtonTop = RGB(250, 250, 252);
  p.captionButtonBottom = RGB(190, 190, 206);

  p.paneBackTop = RGB(196, 200, 212);
  p.paneBackBottom = RGB(177, 179, 200);
  p.groupBack = RGB(240, 241, 245);
  p.headTop = RGB(255, 255, 255);
  p.headBottom = RGB(214, 215, 224);
  p.headText = RGB(63, 61, 61);
  p.headHotText = RGB(126, 124, 124);
  p.specialHeadTop = RGB(119, 119, 146);
  p.specialHeadBottom = RGB(180, 182, 199);
  p.specialBack = RGB(240, 241, 245);
  p.signBorder = RGB(190, 192, 206);
  p.signGlyph = RGB(63, 61, 61);
  p.signHotGlyph = RGB(126, 124, 124);
  p.specialSignTop = RGB(160, 160, 184);
  p.specialSignBottom = RGB(110, 110, 136);
  return p;
}

}  // namespace

// Matches the name without regard to case: "homestead" upper-cases to "HOMESTEAD" and gives Olive,
// "Metallic" gives Silver, and any other name gives Blue.
Scheme schemeNamed(const std::string& colorName) {
  const std::string name = qv::os::ansiUpperCase(colorName);
  if (name == "HOMESTEAD") return Scheme::Olive;
  if (name == "METALLIC") return Scheme::Silver;
  return Scheme::Blue;
}

// Builds all three palettes on the first call as function-local statics, which C++11 initialises
// once even with concurrent callers. The returned references stay valid for the rest of the
// program.
const Palette& palette(Scheme scheme) {
  static const Palette kBlue = blue(), kOlive = olive(), kSilver = silver();
  switch (scheme) {
    case Scheme::Olive:
      return kOlive;
    case Scheme::Silver:
      return kSilver;
    // Blue, and any Scheme value other than Olive or Silver, gets the blue palette.
    default:
      return kBlue;
  }
}

}  // namespace qv::modules::look
