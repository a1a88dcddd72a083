/*
 * Reorders the inline text of a laid-out litehtml block for right-to-left display. collect gathers
 * each text piece with its block-relative position and embedding level, and orderLine resolves
 * neutral pieces and reverses runs on each line by mirroring their x positions. OrderedLines
 * writes the new x into the elements for as long as it lives. Pieces left on odd levels are hidden
 * from the engine with skip, so drawReversed can draw them with their characters reversed. The
 * destructor restores every x and skip flag, so drawing must happen while the object exists.
 */
#include "platform/browser/BidiText.h"

#include <algorithm>
#include <map>

#include "platform/browser/PageLayout.h"
#include "platform/browser/PresentationalHints.h"

namespace qv::browser {

namespace {

std::string styleOf(const litehtml::element& el, const char* name, bool inherited) {
  const char* v = el.get_style_property(name, inherited, nullptr);
  return v ? lowerAscii(v) : std::string();
}

// Decodes one UTF-8 code point at i and advances i past it; a stray continuation byte, or a
// sequence running past the end, counts as one byte. Example: C3 A9 gives len 2 and cp 0xC3 & 0x1F
// = 3, then (3 << 6) | 0x29 = 0xE9.
char32_t nextCodePoint(const std::string& s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (i + static_cast<size_t>(len) > s.size()) len = 1;
  char32_t cp = len == 1 ? c : c & (0x7F >> len);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
  i += static_cast<size_t>(len);
  return cp;
}

bool rightToLeft(char32_t c) {
  return c == 0x200F || (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}
bool leftToRight(char32_t c) {
  return c == 0x200E || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == 0xAA ||
         c == 0xB5 || c == 0xBA || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}
// The left-to-right and right-to-left marks, plus the embedding and override controls U+202A to
// U+202E.
bool directionMark(char32_t c) { return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E); }

// -1 right to left, 1 left to right, 0 neutral: by the first strong character.
int strongType(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    if (rightToLeft(c)) return -1;
    if (leftToRight(c)) return 1;
  }
  return 0;
}

// Unlike strongType, this also counts direction marks, so a text holding only a mark still asks
// for ordering.
bool hasRightToLeft(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    if (rightToLeft(c) || directionMark(c)) return true;
  }
  return false;
}

// The embedding level a unicode-bidi element opens above `level`.
int embedded(int level, bool rtl) {
  constexpr int kDeepest = 125;  // the algorithm's own bound: deeper ones are ignored
  // Right to left takes the next odd level, left to right the next even one. Examples: 0 rtl gives
  // 1, 1 rtl gives 3, 1 ltr gives 2, 2 ltr gives 4. Past 125 the level stays unchanged.
  const int next = rtl ? (level + 1) | 1 : (level + 2) & ~1;
  return next > kDeepest ? level : next;
}

using Piece = OrderedLines::Piece;

// The pieces of the inline contents of `el`, not those of the blocks,
// floats and positioned boxes inside it, which have lines of their own.
void collect(const litehtml::element::ptr& el, int dx, int dy, int level, int forced, std::vector<Piece>& out) {
  // Nested inlines pass down their own offset, so every piece's x and y are relative to the block
  // handed to the first call.
  for (size_t i = 0; i < el->get_children_count(); ++i) {
    litehtml::element::ptr k = el->get_child(static_cast<int>(i));
    if (!k) continue;
    const litehtml::position& p = k->get_position();
    const litehtml::style_display d = k->get_display();
    if (d == litehtml::display_inline_text) {
      if (k->skip()) continue;  // a blank the engine left off its lines
      Piece piece;
      piece.el = k;
      piece.x = dx + p.x;
      piece.y = dy + p.y;
      piece.width = p.width;
      piece.level = level;
      piece.forced = forced != 0;
      // Under bidi-override every piece takes the override's direction, whatever its text says.
      if (forced) {
        piece.type = forced;
      } else {
        std::string text;
        k->get_text(text);
        piece.type = strongType(text);
      }
      out.push_back(piece);
    } else if (d == litehtml::display_inline && k->get_float() == litehtml::float_none && !k->is_positioned()) {
      const std::string bidi = styleOf(*k, "unicode-bidi", false);
      int inner = level, innerForced = forced;
      if (bidi == "embed" || bidi == "bidi-override") {
        const bool rtl = styleOf(*k, "direction", true) == "rtl";
        inner = embedded(level, rtl);
        // An embed resets forced to 0, so inside an override it lets the texts decide again.
        innerForced = bidi == "bidi-override" ? (rtl ? -1 : 1) : 0;
      }
      collect(k, dx + p.x, dy + p.y, inner, innerForced, out);
    }
  }
}

// One line's pieces, in their logical order, given their levels and
// ordered: neutrals resolved, levels raised, runs reversed.
void orderLine(std::vector<Piece*>& line) {
  const size_t n = line.size();
  auto embeddingType = [](int level) { return level % 2 ? -1 : 1; };
  // Neutrals first, against the embedding levels as they stand: a neutral
  // takes the strong type before and after it in its level's run where
  // they agree (the embedding's at the run's ends), its embedding's
  // otherwise. One pass each way keeps long lines linear.
  std::vector<int> before(n), after(n), types(n);
  for (size_t i = 0; i < n; ++i) {
    // before[i] is the nearest strong type earlier in the same level run, or the run's embedding
    // type when i starts a run.
    const bool fresh = i == 0 || line[i - 1]->level != line[i]->level;
    const int last = fresh ? embeddingType(line[i]->level) : (line[i - 1]->type ? line[i - 1]->type : before[i - 1]);
    before[i] = last;
  }
  for (size_t i = n; i-- > 0;) {
    const bool fresh = i + 1 == n || line[i + 1]->level != line[i]->level;
    after[i] = fresh ? embeddingType(line[i]->level) : (line[i + 1]->type ? line[i + 1]->type : after[i + 1]);
  }
  for (size_t i = 0; i < n; ++i) {
    const Piece& p = *line[i];
    // Example on level 0: R, neutral, R gives before = after = -1, so the neutral becomes -1. With
    // L, neutral, R they disagree, so it takes level 0's type 1.
    types[i] = p.type != 0 || p.forced ? p.type
               : before[i] == after[i] ? before[i]
                                       : embeddingType(p.level);
  }
  for (size_t i = 0; i < n; ++i) {
    Piece& p = *line[i];
    if (p.forced) continue;
    // An even level holding right-to-left text, or an odd level holding left-to-right text, rises
    // by one. Forced pieces keep their level.
    if (p.level % 2 == 0 && types[i] < 0) p.level += 1;
    else if (p.level % 2 == 1 && types[i] > 0) p.level += 1;
  }
  int highest = 0, lowestOdd = 1 << 20;
  for (const Piece* p : line) {
    highest = std::max(highest, p->level);
    if (p->level % 2) lowestOdd = std::min(lowestOdd, p->level);
  }
  // Reversing a run of pieces mirrors their places within the room they
  // take together, so the gaps between them go along.
  std::vector<Piece*> visual = line;
  // Going from the highest level down to the lowest odd one, each maximal run at or above the
  // level is reversed. A level-2 run inside level 1 is therefore reversed twice and keeps its own
  // order.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < n;) {
      if (visual[i]->level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < n && visual[j]->level >= level) ++j;
      int left = visual[i]->x, right = visual[i]->x + visual[i]->width;
      for (size_t k = i; k < j; ++k) {
        left = std::min(left, visual[k]->x);
        right = std::max(right, visual[k]->x + visual[k]->width);
      }
      // Example: a piece at x 10 with width 5, in a run spanning 10 to 40, moves to 10 + 40 - 15 =
      // 35.
      for (size_t k = i; k < j; ++k) visual[k]->x = left + right - (visual[k]->x + visual[k]->width);
      std::reverse(visual.begin() + static_cast<std::ptrdiff_t>(i), visual.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
}

}  // namespace

bool startsRight(const litehtml::element& el) {
  return styleOf(el, "direction", true) == "rtl" && !el.get_style_property("text-align", true, nullptr);
}

bool needsOrdering(const litehtml::element& el) {
  if (styleOf(el, "direction", true) == "rtl") return true;
  for (size_t i = 0; i < el.get_children_count(); ++i) {
    litehtml::element::ptr k = el.get_child(static_cast<int>(i));
    if (!k) continue;
    const litehtml::style_display d = k->get_display();
    if (d == litehtml::display_inline_text) {
      std::string text;
      k->get_text(text);
      if (hasRightToLeft(text)) return true;
    } else if (d == litehtml::display_inline && k->get_float() == litehtml::float_none && !k->is_positioned()) {
      const std::string bidi = styleOf(*k, "unicode-bidi", false);
      if (bidi == "embed" || bidi == "bidi-override" || needsOrdering(*k)) return true;
    }
  }
  return false;
}

OrderedLines::OrderedLines(litehtml::element& block, const litehtml::position* clip, int y) {
  // A right-to-left block starts its pieces at level 1, others at 0.
  const int base = styleOf(block, "direction", true) == "rtl" ? 1 : 0;
  collect(block.shared_from_this(), 0, 0, base, 0, pieces_);
  if (clip)
    pieces_.erase(std::remove_if(pieces_.begin(), pieces_.end(),
                                 [&](const Piece& p) {
                                   // A piece lying wholly above or below the clip, with the block
                                   // drawn at y, is dropped before any ordering.
                                   const int top = y + p.y, bottom = top + p.el->get_position().height;
                                   return bottom < clip->y || top > clip->bottom();
                                 }),
                  pieces_.end());
  // savedX is the element's own x, relative to its parent. The new place is therefore applied as a
  // difference from the piece's block-relative x.
  for (Piece& p : pieces_) p.savedX = p.el->get_position().x;
  std::map<int, std::vector<Piece*>> lines;  // a line is the pieces at one height
  // std::map keeps the lines sorted by their top; pieces keep their collection order within a
  // line.
  for (Piece& p : pieces_) lines[p.y].push_back(&p);
  for (auto& [top, line] : lines) {
    std::vector<int> logicalX;
    for (const Piece* p : line) logicalX.push_back(p->x);
    orderLine(line);
    for (size_t i = 0; i < line.size(); ++i) {
      Piece& p = *line[i];
      // Example: savedX 4, logical x 24 and ordered x 60 give an element x of 4 + 36 = 40.
      p.el->get_position().x = p.savedX + (p.x - logicalX[i]);
      // A reversed piece is skipped by the engine and drawn by drawReversed instead. Zero-width
      // pieces stay with the engine.
      if (p.level % 2 && p.width > 0) {
        p.reversed = true;
        p.el->skip(true);
      }
    }
  }
}

// Undoes the constructor's changes, so the elements lay out and draw as before.
OrderedLines::~OrderedLines() {
  for (Piece& p : pieces_) {
    p.el->get_position().x = p.savedX;
    if (p.reversed) p.el->skip(false);
  }
}

void OrderedLines::drawReversed(PageLayout& layout, HDC dc, int x, int y) const {
  for (const Piece& p : pieces_) {
    if (!p.reversed) continue;
    litehtml::element::ptr parent = p.el->parent();
    // A piece whose parent is not visible is not drawn, matching what the engine would do.
    if (parent && parent->get_visibility() != litehtml::visibility_visible) continue;
    std::string text;
    p.el->get_text(text);
    const litehtml::web_color c = p.el->get_color("color", true);
    // x and y place the block's origin, and each piece is drawn at its mirrored position.
    layout.text(dc, reversedText(text), p.el->get_font(), RGB(c.red, c.green, c.blue), x + p.x, y + p.y);
  }
}

std::string reversedText(const std::string& utf8) {
  // Each character is its lead byte and the continuation bytes after it.
  std::string out;
  out.reserve(utf8.size());
  // The loop walks backward from the end. start steps back over continuation bytes, which have the
  // form 10xxxxxx, to reach the character's lead byte.
  for (size_t end = utf8.size(); end > 0;) {
    size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
    if (end - start == 1) {
      static const std::string kPairs = "()[]{}<>";
      const size_t at = kPairs.find(utf8[start]);
      // A single-byte bracket is swapped for its partner, because index ^ 1 pairs ( with ), [ with
      // ], and so on. Example: "a(b" becomes "b)a".
      out += at == std::string::npos ? utf8[start] : kPairs[at ^ 1];
    } else {
      out.append(utf8, start, end - start);
    }
    end = start;
  }
  return out;
}

std::string withoutDirectionMarks(const std::string& utf8) {
  // Every direction mark encodes with the lead byte 0xE2, so a string without that byte is
  // returned unchanged.
  if (utf8.find('\xE2') == std::string::npos) return utf8;
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const size_t from = i;
    if (!directionMark(nextCodePoint(utf8, i))) out.append(utf8, from, i - from);
  }
  return out;
}

}  // namespace qv::browser
