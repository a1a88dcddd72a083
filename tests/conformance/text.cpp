// DrawText's ellipses, compared as the text they leave (DT_MODIFYSTRING)
// rather than as pixels, since the two sides draw from different fonts: the
// rectangle is as wide as the expected result in the font at hand, so the
// cut falls at the same character on both sides when the rules agree.
#include <cstring>
#include <string>

#include "Conformance.h"

namespace {

void ellipsis(const std::string& name, const char* text, const char* fitTo, UINT format) {
  conf::begin(name);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE fit{0, 0};
  GetTextExtentPoint32(dc, fitTo, static_cast<int>(std::strlen(fitTo)), &fit);
  char buffer[128] = {};
  std::strcpy(buffer, text);
  RECT r{0, 0, fit.cx, 40};
  DrawText(dc, buffer, -1, &r, format | DT_MODIFYSTRING | DT_NOPREFIX);
  conf::text("shown", buffer);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

}  // namespace

void conf::run() {
  const char* quick = "The quick brown fox";
  ellipsis("word ellipsis cuts the word that does not fit", quick, "The quick bro...",
           DT_SINGLELINE | DT_WORD_ELLIPSIS);
  ellipsis("end ellipsis cuts the same", quick, "The quick bro...", DT_SINGLELINE | DT_END_ELLIPSIS);
  ellipsis("word ellipsis in the first word", "Donaudampfschiff", "Donau...", DT_SINGLELINE | DT_WORD_ELLIPSIS);
  ellipsis("word ellipsis that fits", "The quick", "The quick", DT_SINGLELINE | DT_WORD_ELLIPSIS);
}
