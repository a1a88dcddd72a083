/*
 * Joins the layout engine (litehtml) to the page's document and to GDI. The page's source, each
 * element marked with its index in nodes_, is parsed; create_element maps each mark back to its
 * Element, and boxes_ keeps the engine box for each Element. The engine's container callbacks are
 * answered here: fonts, text measured and drawn in the ANSI code page, pictures, backgrounds,
 * borders, clips, media and system colours. The view's queries answer from the laid-out boxes: hit
 * tests, boxes, caret offsets, a text area's rows and the canvas background. layout() must run
 * before draw() and the queries; draw() sets drawDc_ only while the engine draws, so set_clip,
 * del_clip and get_client_rect act only then.
 */
#include "platform/browser/PageLayout.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/browser/BidiText.h"
#include "platform/browser/DefaultStyleSheet.h"
#include "platform/browser/LayoutBoxes.h"
#include "platform/browser/PresentationalHints.h"
#include "platform/browser/StyleSheetText.h"
#include "platform/browser/Url.h"
#include "platform/os/gdi/FontEngine.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/SysColors.h"

namespace qv::browser {

namespace {

litehtml::context& engineContext() {
  // One context for the whole program, loaded with the default style sheet on first use and never
  // freed; every layout shares it.
  static litehtml::context* ctx = [] {
    auto* c = new litehtml::context();
    c->load_master_stylesheet(defaultStyleSheet());
    return c;
  }();
  return *ctx;
}

// A face name without the blanks and quotes around it.
std::string unquoted(const std::string& s) {
  // Example: `  "Times New Roman" ` gives Times New Roman.
  size_t b = 0, e = s.size();
  while (b < e && (std::isspace(static_cast<unsigned char>(s[b])) || s[b] == '"' || s[b] == '\'')) ++b;
  while (e > b && (std::isspace(static_cast<unsigned char>(s[e - 1])) || s[e - 1] == '"' || s[e - 1] == '\'')) --e;
  return s.substr(b, e - b);
}

// The text faces of the platform's own installation, which the desktop's
// fonts stand in for: a family list goes on past a face not among them.
bool installedFace(const std::string& lowerName) {
  // The names are lowercase and compared whole, so callers pass a lowered name.
  static const char* const kFaces[] = {
      "arial",          "arial black",   "comic sans ms",        "courier",       "courier new",
      "fixedsys",       "franklin gothic medium", "georgia",     "impact",        "lucida console",
      "lucida sans unicode", "microsoft sans serif", "ms sans serif", "ms serif", "ms shell dlg",
      "palatino linotype", "system",     "tahoma",               "terminal",      "times new roman",
      "trebuchet ms",   "verdana"};
  for (const char* f : kFaces)
    if (lowerName == f) return true;
  return false;
}

// The face for a CSS family list: the first installed face or generic
// family, the generic families as the platform's browser fills them in,
// else the default face.
std::string firstFace(const std::string& families) {
  // Walks the comma-separated list in order. Example: "Helvetica, sans-serif" passes Helvetica,
  // not installed, and takes Arial for sans-serif. An installed name is cut to LF_FACESIZE - 1
  // bytes to fit LOGFONT's face buffer with its terminator. An empty list finds nothing and gives
  // the default face.
  size_t from = 0;
  // Runs while `from` is at most the size, so an empty entry after a trailing comma is still
  // looked at.
  while (from <= families.size()) {
    const size_t comma = families.find(',', from);
    const std::string face = unquoted(families.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    const std::string l = lowerAscii(face);
    if (l == "serif") return kDefaultFontFace;
    if (l == "sans-serif") return "Arial";
    if (l == "monospace") return "Courier New";
    if (l == "cursive" || l == "fantasy") return "Comic Sans MS";
    if (installedFace(l)) return face.substr(0, LF_FACESIZE - 1);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return kDefaultFontFace;
}

COLORREF colorOf(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }
// Saturated: boxes of absurd sizes must not wrap round to small ones.
LONG farEdge(int from, int size) {
  // Example: from 2e9 with a size of 1e9 gives INT_MAX, not a negative edge.
  const long long e = static_cast<long long>(from) + size;
  return static_cast<LONG>(std::clamp<long long>(e, INT_MIN, INT_MAX));
}
RECT toRect(const litehtml::position& p) { return RECT{p.x, p.y, farEdge(p.x, p.width), farEdge(p.y, p.height)}; }

// An empty or inverted rectangle paints nothing; a brush is made and deleted for each fill.
void fill(HDC dc, const RECT& r, COLORREF c) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// The darker shade that a border not of the button-face colour uses for its shadows.
COLORREF half(COLORREF c) { return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2); }

struct SystemColor {
  const char* name;
  int index;
};
// CSS system colour names, lowercase for resolve_color's lowered lookup, with the GetSysColor
// index for each.
constexpr SystemColor kSystemColors[] = {
    {"activeborder", COLOR_ACTIVEBORDER},       {"activecaption", COLOR_ACTIVECAPTION},
    {"appworkspace", COLOR_APPWORKSPACE},       {"background", COLOR_BACKGROUND},
    {"buttonface", COLOR_BTNFACE},              {"buttonhighlight", COLOR_BTNHIGHLIGHT},
    {"buttonshadow", COLOR_BTNSHADOW},          {"buttontext", COLOR_BTNTEXT},
    {"captiontext", COLOR_CAPTIONTEXT},         {"graytext", COLOR_GRAYTEXT},
    {"highlight", COLOR_HIGHLIGHT},             {"highlighttext", COLOR_HIGHLIGHTTEXT},
    {"inactiveborder", COLOR_INACTIVEBORDER},   {"inactivecaption", COLOR_INACTIVECAPTION},
    {"inactivecaptiontext", COLOR_INACTIVECAPTIONTEXT}, {"infobackground", COLOR_INFOBK},
    {"infotext", COLOR_INFOTEXT},               {"menu", COLOR_MENU},
    {"menutext", COLOR_MENUTEXT},               {"scrollbar", COLOR_SCROLLBAR},
    {"threeddarkshadow", COLOR_3DDKSHADOW},     {"threedface", COLOR_3DFACE},
    {"threedhighlight", COLOR_3DHIGHLIGHT},     {"threedlightshadow", COLOR_3DLIGHT},
    {"threedshadow", COLOR_3DSHADOW},           {"window", COLOR_WINDOW},
    {"windowframe", COLOR_WINDOWFRAME},         {"windowtext", COLOR_WINDOWTEXT},
};

// Upper and lower case of Windows-1252 letters as Unicode code points.
char32_t upperOf(char32_t c) {
  // Latin-1 letters: 0xE0 to 0xFE, all but 0xF7, map to 0xC0 to 0xDE, all but 0xD7; 0xFF has no
  // upper case here and stays.
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}
char32_t lowerOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

// The lead byte gives the length. A sequence cut short at the end, or a stray continuation byte,
// is read as one code point of that byte's value. Example: the bytes C3 A9 give (0x03 << 6) | 0x29
// = 0xE9.
std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + static_cast<size_t>(len) > s.size()) len = 1;
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += static_cast<size_t>(len);
  }
  return out;
}

// The content box of an engine element in the piece's coordinates. The
// engine places table cells, rows and row groups all from the table's
// corner, so the rows and groups between a cell and its table add nothing.
litehtml::position placement(const litehtml::element& e) {
  // Adds up the offsets of every ancestor but rows and row groups, each of which counts from the
  // box that holds it.
  litehtml::position pos = const_cast<litehtml::element&>(e).get_position();
  for (litehtml::element::ptr p = e.parent(); p; p = p->parent()) {
    switch (p->get_display()) {
      case litehtml::display_table_row:
      case litehtml::display_table_row_group:
      case litehtml::display_table_header_group:
      case litehtml::display_table_footer_group:
        continue;
      default:
        break;
    }
    const litehtml::position& at = p->get_position();
    pos.x += at.x;
    pos.y += at.y;
  }
  return pos;
}

bool isTablePart(litehtml::style_display d) {
  return d == litehtml::display_table_row || d == litehtml::display_table_row_group ||
         d == litehtml::display_table_header_group || d == litehtml::display_table_footer_group;
}

// An absurd page (a width of 1e9 pixels) lays out boxes whose far edges
// pass the range of int: the edges are compared in 64 bits.
bool inside(const litehtml::position& p, int x, int y) {
  return x >= p.x && x < static_cast<long long>(p.x) + p.width && y >= p.y &&
         y < static_cast<long long>(p.y) + p.height;
}

// The last box in drawing order, deepest first, that holds the point.
// `ox, oy` is where the element's position counts from, `bx, by` the
// content corner of the block that holds its lines.
void hitWalk(const litehtml::element& el, int ox, int oy, int bx, int by, int x, int y, int depth,
             const litehtml::element*& best) {
  // The depth limit ends a walk down a tree deeper than the page allows. Skipped and undisplayed
  // boxes, and all below them, take no hits.
  if (depth > kMaxDepth + 16 || el.skip() || el.get_display() == litehtml::display_none) return;
  // Children are walked after their parent and in order, so a deeper or later box that holds the
  // point replaces the one found before.
  if (!dynamic_cast<const litehtml::html_tag*>(&el)) return;  // text: its element answers
  const litehtml::style_display d = el.get_display();
  const litehtml::position& at = const_cast<litehtml::element&>(el).get_position();
  const int cx = ox + at.x, cy = oy + at.y;
  if (d == litehtml::display_inline) {
    litehtml::position::vector boxes;
    const_cast<litehtml::element&>(el).get_inline_boxes(boxes);
    // An inline element's line boxes count from the content corner of the block holding its lines.
    for (litehtml::position b : boxes) {
      b.x += bx;
      b.y += by;
      if (inside(b, x, y)) best = &el;
    }
  } else if (!isTablePart(d)) {
    // Blocks and cells are tested on their border box, the content box grown by padding and
    // border; rows and groups are not tested themselves.
    litehtml::position border(cx, cy, at.width, at.height);
    border += el.get_paddings();
    border += el.get_borders();
    if (inside(border, x, y)) best = &el;
  }
  const bool part = isTablePart(d);
  const int nox = part ? ox : cx, noy = part ? oy : cy;
  // A block or cell is the new origin for its children and holds their lines. An inline element or
  // a table part passes on both what it was given.
  const bool lines = d != litehtml::display_inline && !part;
  for (size_t i = 0; i < el.get_children_count(); ++i)
    if (auto k = el.get_child(static_cast<int>(i)))
      hitWalk(*k, nox, noy, lines ? cx : bx, lines ? cy : by, x, y, depth + 1, best);
}

}  // namespace

// The BASE address is resolved against the document's, so a relative one works.
std::string baseUrlOf(const Document& doc) {
  // The first BASE with an address in the head; a page's body is not
  // searched, so that a big page does not cost a walk per slice.
  for (const Element* top : doc.documentElement()->children()) {
    if (top->tagName() != "HEAD") continue;
    for (const Element* e : top->children())
      if (e->tagName() == "BASE" && e->hasAttribute("href")) return resolveUrl(doc.url(), e->attribute("href"));
  }
  return doc.url();
}

// The GDI font with its metrics, read once when it is made, so that metrics() needs no DC.
struct PageLayout::Font {
  HFONT font = nullptr;
  TEXTMETRICA tm{};
};

const litehtml::css& PageLayout::defaultSheet() { return engineContext().master_css(); }

// Every engine document here is made with a PageLayout as its container, so the cast holds.
PageLayout* layoutOf(const litehtml::element& e) {
  auto doc = e.get_document();
  return doc ? static_cast<PageLayout*>(doc->container()) : nullptr;
}

// Walks up to the first box that links to an Element. Boxes the engine made itself answer for the
// nearest linked ancestor. `hold` keeps each parent alive while it is looked at.
Element* elementOfBox(const litehtml::element* box) {
  litehtml::element::ptr hold;
  for (const litehtml::element* p = box; p;) {
    if (auto* link = dynamic_cast<const NodeLink*>(p))
      if (link->source) return link->source;
    hold = p->parent();
    p = hold.get();
  }
  return nullptr;
}

PageLayout::PageLayout(PageResources& resources, const Document& doc, const PageSlice& slice,
                       const LayoutOptions& options, LayoutHost* host)
    : resources_(resources), doc_(doc), options_(options), host_(host) {
  baseUrl_ = baseUrlOf(doc);
  // pageSource fills nodes_ with the page's elements in source order; the marks in the source
  // index it. As the engine builds its elements from the source, create_element fills boxes_.
  const std::string source = pageSource(doc, slice, options.source, nodes_);
  engine_ = litehtml::document::createFromUTF8(source.c_str(), this, &engineContext());
}

PageLayout::~PageLayout() {
  // boxes_ holds bare pointers into the engine's elements, so it is emptied before they go. Giving
  // back the fonts uses the measuring DC of resources_, which must outlive the engine.
  boxes_.clear();
  engine_.reset();  // gives back its fonts through delete_font
}

int PageLayout::layout(int width, int viewportHeight) {
  // Both sizes are at least 1; media queries and get_client_rect read them. The page's height is
  // returned.
  width_ = std::max(1, width);
  viewportHeight_ = std::max(1, viewportHeight);
  if (engine_) engine_->render(width_);
  return height();
}

// 0 when the engine could not make a document.
int PageLayout::height() const { return engine_ ? engine_->height() : 0; }

// SaveDC and RestoreDC enclose the draw, so clips left set are dropped and the DC comes back as it
// was given. clips_ counts the clips within this draw only.
void PageLayout::draw(HDC dc, int x, int y, const RECT& clip, POINT viewport) {
  if (!engine_) return;
  const int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  drawDc_ = dc;
  drawViewport_ = viewport;
  clips_ = 0;
  litehtml::position c(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  engine_->draw(reinterpret_cast<litehtml::uint_ptr>(dc), x, y, &c);
  drawDc_ = nullptr;
  clips_ = 0;
  RestoreDC(dc, saved);
}

// The point is in the layout's coordinates; nullptr when no box holds it.
Element* PageLayout::elementAt(int x, int y) const {
  if (!engine_ || !engine_->root()) return nullptr;
  const litehtml::element* best = nullptr;
  hitWalk(*engine_->root(), 0, 0, 0, 0, x, y, 0, best);
  return best ? elementOfBox(best) : nullptr;
}

// nullptr for an element without a box, or whose box, or any box above it, is skipped or not
// displayed. Every query about an Element's box goes through here.
const litehtml::element* PageLayout::boxElement(const Element& e) const {
  auto it = boxes_.find(&e);
  if (it == boxes_.end() || !it->second) return nullptr;
  const litehtml::element* b = it->second;
  if (b->skip() || b->get_display() == litehtml::display_none) return nullptr;
  for (auto p = b->parent(); p; p = p->parent())
    if (p->get_display() == litehtml::display_none) return nullptr;
  return b;
}

std::optional<RECT> PageLayout::boxOf(const Element& e) const {
  const litehtml::element* b = boxElement(e);
  if (!b) return std::nullopt;
  // An inline box's rectangle is the union of its line boxes, moved into the layout's coordinates;
  // other boxes give their border box.
  if (b->get_display() == litehtml::display_inline) {
    litehtml::position::vector boxes;
    const_cast<litehtml::element*>(b)->get_inline_boxes(boxes);
    if (boxes.empty()) return std::nullopt;
    // Line boxes count from the block that holds the lines.
    litehtml::element::ptr block = b->parent();
    while (block && block->get_display() == litehtml::display_inline) block = block->parent();
    if (block) {
      const litehtml::position origin = placement(*block);
      for (auto& p : boxes) {
        p.x += origin.x;
        p.y += origin.y;
      }
    }
    RECT out = toRect(boxes.front());
    for (const auto& p : boxes) {
      const RECT r = toRect(p);
      out.left = std::min(out.left, r.left);
      out.top = std::min(out.top, r.top);
      out.right = std::max(out.right, r.right);
      out.bottom = std::max(out.bottom, r.bottom);
    }
    return out;
  }
  litehtml::position p = placement(*b);
  p += b->get_paddings();
  p += b->get_borders();
  return toRect(p);
}

// Gives the byte offset whose prefix, measured in the field's font, ends nearest `x`. A password
// is measured as stars. Continuation bytes are skipped, so the caret never lands inside a
// character. With equal distances the earlier offset wins.
std::optional<std::size_t> PageLayout::caretAt(const Element& field, int x, int y) {
  const litehtml::element* b = boxElement(field);
  if (!b) return std::nullopt;
  const RECT c = toRect(placement(*b));
  const litehtml::uint_ptr font = const_cast<litehtml::element*>(b)->get_font();
  std::string value = field.value();
  if (field.type() == "password") value.assign(value.size(), '*');
  // As the field draws its text: a pixel (a text area two) inside its box,
  // a text area's lines from its first shown one.
  std::size_t from = 0, to = value.size();
  int left = c.left + 1 - field.scrollLeft();
  if (field.tagName() == "TEXTAREA") {
    left = c.left + 2;
    const int h = std::max(1, static_cast<int>(metrics(font).tmHeight));
    // The line under `y`, from the first line shown. Past the last line it stays on the last, as
    // the loop stops where no '\n' follows.
    int line = field.scrollLine() + std::max(0, (y - c.top - 1) / h);
    for (; line > 0; --line) {
      const std::size_t next = value.find('\n', from);
      if (next == std::string::npos) break;
      from = next + 1;
    }
    to = value.find('\n', from);
    if (to == std::string::npos) to = value.size();
    if (to > from && value[to - 1] == '\r') --to;
  }
  std::size_t best = from;
  int bestDistance = std::abs(x - left);
  for (std::size_t i = from + 1; i <= to; ++i) {
    if (i < to && (static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
    const int d = std::abs(x - (left + measure(value.substr(from, i - from), font)));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// Example: a content box 70 high in a font 16 high gives (70 - 2) / 16 = 4 rows; at least 1.
std::optional<int> PageLayout::textAreaRows(const Element& area) {
  const litehtml::element* b = boxElement(area);
  if (!b) return std::nullopt;
  const RECT c = toRect(placement(*b));
  const int line = std::max(1, static_cast<int>(metrics(const_cast<litehtml::element*>(b)->get_font()).tmHeight));
  return std::max(1, (c.bottom - c.top - 2) / line);
}

std::optional<RECT> PageLayout::contentBoxOf(const Element& e) const {
  const litehtml::element* b = boxElement(e);
  if (!b) return std::nullopt;
  return toRect(placement(*b));
}

// The root's background if it has a colour or picture, else the body's, else none. A picture's
// address is resolved against the sheet's base, or else the page's.
CanvasBackground PageLayout::canvas() const {
  CanvasBackground out;
  if (!engine_ || !engine_->root()) return out;
  const litehtml::background* bg = nullptr;
  auto usable = [](const litehtml::background* b) { return b && (b->m_color.alpha > 0 || !b->m_image.empty()); };
  litehtml::element::ptr root = engine_->root();
  if (usable(root->get_background(true))) {
    bg = root->get_background(true);
  } else if (const Element* body = doc_.body()) {
    // Found through the page, as a root laid out as a table holds its
    // body inside boxes of the engine's own.
    const litehtml::element* k = boxElement(*body);
    if (k && k->is_body()) bg = const_cast<litehtml::element*>(k)->get_background(true);
    if (!usable(bg)) bg = nullptr;
  }
  if (!bg) return out;
  if (bg->m_color.alpha > 0) {
    out.color = colorOf(bg->m_color);
    out.hasColor = true;
  }
  if (!bg->m_image.empty()) out.image = resolveUrl(bg->m_baseurl.empty() ? baseUrl_ : bg->m_baseurl, bg->m_image);
  out.repeat = bg->m_repeat;
  out.fixed = bg->m_attachment == litehtml::background_attachment_fixed;
  return out;
}

std::string PageLayout::resolve(const std::string& reference) const { return resolveUrl(baseUrl_, reference); }

// ---- fonts and text ---------------------------------------------------------

litehtml::uint_ptr PageLayout::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                           litehtml::font_style italic, unsigned int decoration,
                                           litehtml::font_metrics* fm) {
  LOGFONTA lf{};
  // A negative height asks GDI for the character height. Sizes are held to 1 to 1000 pixels and
  // weights to 100 to 900.
  lf.lfHeight = -std::clamp(size, 1, 1000);
  lf.lfWeight = std::clamp(weight, 100, 900);
  lf.lfItalic = italic == litehtml::fontStyleItalic;
  lf.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0;
  lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  const std::string face = firstFace(faceName ? faceName : "");
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  // The engine keeps the returned Font as its handle until delete_font frees it.
  auto* f = new Font;
  f->font = CreateFontIndirect(&lf);
  HDC dc = resources_.measureDc();
  SelectObject(dc, f->font);
  GetTextMetrics(dc, &f->tm);
  if (fm) {
    fm->ascent = f->tm.tmAscent;
    fm->descent = f->tm.tmDescent;
    fm->height = f->tm.tmHeight;
    // The x-height is the top of the realized 'x' glyph when it is known and above 0, else half
    // the ascent.
    int xHeight = f->tm.tmAscent / 2;
    if (auto realized = qv::os::gdi::realizedFontOf(dc)) {
      const auto& g = realized->glyph('x');
      if (g.top > 0) xHeight = g.top;
    }
    fm->x_height = xHeight;
    fm->draw_spaces = lf.lfItalic || decoration != 0;
  }
  return reinterpret_cast<litehtml::uint_ptr>(f);
}

void PageLayout::delete_font(litehtml::uint_ptr font) {
  auto* f = reinterpret_cast<Font*>(font);
  if (!f) return;
  HDC dc = resources_.measureDc();
  // A font still selected into the measuring DC is first swapped for a stock font, since GDI does
  // not delete a font selected into a DC.
  if (GetCurrentObject(dc, OBJ_FONT) == f->font) SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f->font);
  delete f;
}

// A null handle gives zeroed metrics; callers keep line heights at least 1.
const TEXTMETRICA& PageLayout::metrics(litehtml::uint_ptr font) const {
  static const TEXTMETRICA none{};
  auto* f = reinterpret_cast<Font*>(font);
  return f ? f->tm : none;
}

// Pixel width of the text in the ANSI code page, with direction marks taken out. The font is
// selected into the measuring DC only when it is not already there.
int PageLayout::measure(const std::string& utf8, litehtml::uint_ptr font) {
  auto* f = reinterpret_cast<Font*>(font);
  if (!f || utf8.empty()) return 0;
  HDC dc = resources_.measureDc();
  if (GetCurrentObject(dc, OBJ_FONT) != f->font) SelectObject(dc, f->font);
  const std::string ansi = qv::os::utf8ToAnsi(withoutDirectionMarks(utf8));
  SIZE sz{};
  GetTextExtentPoint32(dc, ansi.c_str(), static_cast<int>(ansi.size()), &sz);
  return sz.cx;
}

int PageLayout::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) {
  return text ? measure(text, font) : 0;
}

// Draws the text converted as measure() converts it, so widths and drawing agree.
void PageLayout::text(HDC dc, const std::string& utf8, litehtml::uint_ptr font, COLORREF color, int x, int y) {
  auto* f = reinterpret_cast<Font*>(font);
  if (!f || utf8.empty()) return;
  SelectObject(dc, f->font);
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  const std::string ansi = qv::os::utf8ToAnsi(withoutDirectionMarks(utf8));
  TextOut(dc, x, y, ansi.c_str(), static_cast<int>(ansi.size()));
}

void PageLayout::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* t, litehtml::uint_ptr font,
                           litehtml::web_color color, const litehtml::position& pos) {
  if (t) text(reinterpret_cast<HDC>(hdc), t, font, colorOf(color), pos.x, pos.y);
}

// At 96 pixels an inch: 12 points give 16 pixels.
int PageLayout::pt_to_px(int pt) const { return MulDiv(pt, 96, 72); }
int PageLayout::get_default_font_size() const { return kDefaultFontPixels; }
const litehtml::tchar_t* PageLayout::get_default_font_name() const { return kDefaultFontFace; }

// Works on code points, so each character changes whole. For capitalize, a letter starts a word
// after any character that is not a letter: "hello world" gives "Hello World". Any code point from
// 0x80 up counts as a letter.
void PageLayout::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  if (tt == litehtml::text_transform_none) return;
  std::u32string cps = decodeUtf8(text);
  bool start = true;
  for (char32_t& c : cps) {
    const bool letter = c >= 0x80 || std::isalnum(static_cast<int>(c));
    if (tt == litehtml::text_transform_uppercase) c = upperOf(c);
    if (tt == litehtml::text_transform_lowercase) c = lowerOf(c);
    if (tt == litehtml::text_transform_capitalize && start && letter) c = upperOf(c);
    start = !letter;
  }
  std::string out;
  for (char32_t c : cps) qv::os::appendUtf8(out, c);
  text = out;
}

// ---- drawing ----------------------------------------------------------------

void PageLayout::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  // A picture marker is drawn at its own size; without the picture, the marker's shape is drawn. A
  // square is filled; list styles other than square, circle and disc draw nothing.
  HDC dc = reinterpret_cast<HDC>(hdc);
  const RECT r = toRect(marker.pos);
  if (!marker.image.empty()) {
    if (const PageImage* img = resources_.image(resolveUrl(marker.baseurl ? marker.baseurl : baseUrl_, marker.image))) {
      RECT dest{r.left, r.top, r.left + img->image.width, r.top + img->image.height};
      RECT clip{};
      GetClipBox(dc, &clip);
      drawPicture(dc, *img, dest, clip);
      return;
    }
  }
  const COLORREF c = colorOf(marker.color);
  switch (marker.marker_type) {
    case litehtml::list_style_type_square:
      fill(dc, r, c);
      break;
    case litehtml::list_style_type_circle:
    case litehtml::list_style_type_disc: {
      // Round at any size: pixels whose centre lies within the circle (a
      // ring of one pixel for a circle).
      const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
      const double radius = std::min(r.right - r.left, r.bottom - r.top) / 2.0;
      const bool ring = marker.marker_type == litehtml::list_style_type_circle;
      // Only the pixels the clip lets through: a marker of a huge font
      // would otherwise be walked pixel by pixel, far outside the window.
      RECT clip{};
      GetClipBox(dc, &clip);
      RECT part{};
      if (!IntersectRect(&part, &r, &clip)) break;
      for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x) {
          const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
          // Example: an 8 by 8 marker has its centre at 4,4 and a radius of 4; a disc takes the
          // pixels with d2 up to 16, a ring those from 9 to 16.
          if (d2 <= radius * radius && (!ring || d2 >= (radius - 1) * (radius - 1))) SetPixelV(dc, x, y, c);
        }
      break;
    }
    default:
      break;
  }
}

// Asks for the picture early so that it is fetched; the result is not kept.
void PageLayout::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
  if (src && *src) resources_.image(resolveUrl(baseurl && *baseurl ? baseurl : baseUrl_, src));
}

// 0 by 0 when there is no address or no picture.
void PageLayout::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) {
  sz = makeSize(0, 0);
  if (!src || !*src) return;
  if (const PageImage* img = resources_.image(resolveUrl(baseurl && *baseurl ? baseurl : baseUrl_, src)))
    sz = makeSize(img->image.width, img->image.height);
}

void PageLayout::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  // The canvas (the root's background) is the view's to paint.
  if (bg.is_root) return;
  HDC dc = reinterpret_cast<HDC>(hdc);
  const RECT box = toRect(bg.clip_box);
  if (bg.color.alpha > 0) fill(dc, box, colorOf(bg.color));
  if (bg.image.empty()) return;
  const PageImage* img = resources_.image(resolveUrl(bg.baseurl.empty() ? baseUrl_ : bg.baseurl, bg.image));
  if (!img) return;
  RECT paintClip{};
  if (GetClipBox(dc, &paintClip) == ERROR) return;
  RECT area{};
  if (!IntersectRect(&area, &box, &paintClip)) return;
  const int w = bg.image_size.width > 0 ? bg.image_size.width : img->image.width;
  const int h = bg.image_size.height > 0 ? bg.image_size.height : img->image.height;
  if (w <= 0 || h <= 0) return;
  const bool rx = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
  const bool ry = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
  // The first tile at or before `from`, on the grid of `size` from `origin`. Example: origin 10,
  // from 35, size 20 gives 30; origin 50, from 35 also gives 30.
  auto firstTile = [](int origin, int from, int size) {
    const int d = origin - from;
    return d > 0 ? origin - ((d + size - 1) / size) * size : origin + ((-d) / size) * size;
  };
  int px = bg.position_x, py = bg.position_y;
  // The engine's position counts from the origin box, so it is moved to the viewport's corner.
  if (bg.attachment == litehtml::background_attachment_fixed) {
    // A fixed picture is placed against the viewport, not its box.
    litehtml::position view;
    get_client_rect(view);
    px += view.x - bg.origin_box.x;
    py += view.y - bg.origin_box.y;
  }
  const int x0 = rx ? firstTile(px, area.left, w) : px;
  const int y0 = ry ? firstTile(py, area.top, h) : py;
  // A picture that does not repeat on an axis is drawn once there, since the end is one past the
  // start. Every tile is clipped to the box and the paint clip.
  const int x1 = rx ? area.right : x0 + 1;
  const int y1 = ry ? area.bottom : y0 + 1;
  for (int y = y0; y < y1; y += h)
    for (int x = x0; x < x1; x += w) drawPicture(dc, *img, RECT{x, y, x + w, y + h}, area);
}

void PageLayout::paintSide(HDC dc, int side, const litehtml::border& b, const RECT& o, const int wd[4]) {
  // wd: left, top, right, bottom widths. Each side is drawn as rows of
  // one pixel, shortened at both ends along the mitre of the corners.
  const int w = wd[side];
  // A transparent border keeps its width in the layout and shows nothing.
  if (w <= 0 || b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden ||
      b.color.alpha == 0)
    return;
  const COLORREF base = colorOf(b.color);
  // A border of the button-face colour takes the system's 3D colours. Any other colour shades to
  // half for the shadows and keeps itself for the highlights.
  const bool threeD = base == GetSysColor(COLOR_3DFACE);
  const bool topLeft = side == 0 || side == 1;
  auto shade = [&](int index) -> COLORREF {
    if (threeD) return GetSysColor(index);
    return index == COLOR_3DSHADOW || index == COLOR_3DDKSHADOW ? half(base) : base;
  };
  // The colour of the row `i` rows in from the outside.
  auto rowColor = [&](int i) -> COLORREF {
    // The outer half of the rows; with a width of 3, (3 + 1) / 2 makes rows 0 and 1 outer and row
    // 2 inner.
    const bool outer = w == 1 || i < (w + 1) / 2;
    switch (b.style) {
      case litehtml::border_style_inset:
        if (w == 1) return shade(topLeft ? COLOR_3DSHADOW : COLOR_3DLIGHT);
        return shade(topLeft ? (outer ? COLOR_3DSHADOW : COLOR_3DDKSHADOW) : (outer ? COLOR_3DHIGHLIGHT : COLOR_3DLIGHT));
      case litehtml::border_style_outset:
        if (w == 1) return shade(topLeft ? COLOR_3DLIGHT : COLOR_3DSHADOW);
        return shade(topLeft ? (outer ? COLOR_3DLIGHT : COLOR_3DHIGHLIGHT) : (outer ? COLOR_3DDKSHADOW : COLOR_3DSHADOW));
      case litehtml::border_style_groove:
        return shade(topLeft == outer ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT);
      case litehtml::border_style_ridge:
        return shade(topLeft == outer ? COLOR_3DHIGHLIGHT : COLOR_3DSHADOW);
      default:
        return base;
    }
  };
  // A double border leaves out its middle third: with a width of 6, rows 2 and 3 are left out.
  const bool doubled = b.style == litehtml::border_style_double && w >= 3;
  const bool dotted = b.style == litehtml::border_style_dotted, dashed = b.style == litehtml::border_style_dashed;
  const bool across = side == 1 || side == 3;
  // Only the rows and dots the clip lets through are drawn: a border a
  // million pixels wide, or dots along a box of that length, must not be
  // walked one by one outside the window. Edges are taken in 64 bits, as
  // boxes of such sizes lie near the ends of the coordinate range.
  RECT clip{};
  if (GetClipBox(dc, &clip) == ERROR) return;
  // Rows [first, last) from the outside in; the right and bottom sides count
  // from their far edges.
  const long long firstRow[4] = {static_cast<long long>(clip.left) - o.left, static_cast<long long>(clip.top) - o.top,
                                 static_cast<long long>(o.right) - clip.right,
                                 static_cast<long long>(o.bottom) - clip.bottom};
  const long long lastRow[4] = {
      static_cast<long long>(clip.right) - o.left, static_cast<long long>(clip.bottom) - o.top,
      static_cast<long long>(o.right) - clip.left, static_cast<long long>(o.bottom) - clip.top};
  const long long first = std::max<long long>(firstRow[side], 0), last = std::min<long long>(lastRow[side], w);
  const long long lo = across ? clip.left : clip.top, hi = across ? clip.right : clip.bottom;
  auto coord = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
  for (long long i = first; i < last; ++i) {
    if (doubled && i >= w / 3 && i < w - w / 3) continue;
    const COLORREF c = rowColor(static_cast<int>(i));
    // The row's extent along the side, shortened along the mitres.
    long long a, z;
    RECT row{};
    if (across) {
      // Row `i` is shortened at each end by the next side's width times i / w. Example: a top
      // border 4 wide with a left border 2 wide starts its row 2 at o.left + 1.
      a = o.left + static_cast<long long>(wd[0]) * i / w;
      z = o.right - static_cast<long long>(wd[2]) * i / w;
      const int y = coord(side == 1 ? o.top + i : o.bottom - 1 - i);
      row = RECT{coord(a), y, coord(z), y + 1};
    } else {
      a = o.top + static_cast<long long>(wd[1]) * i / w;
      z = o.bottom - static_cast<long long>(wd[3]) * i / w;
      const int x = coord(side == 0 ? o.left + i : o.right - 1 - i);
      row = RECT{x, coord(a), x + 1, coord(z)};
    }
    if (!dotted && !dashed) {
      fill(dc, row, c);
      continue;
    }
    // Dots as squares of the border's width, dashes three times as long,
    // from the first that reaches into the clip to the last that starts in it.
    const long long on = dotted ? w : 3LL * w, period = on + (dotted ? w : 2LL * w);
    // Aligned to the period from the row's start, so dots outside the clip are not walked.
    // Example: start 0, clip from 25, period 8 gives 24.
    const long long start = lo > a ? a + (lo - a) / period * period : a;
    for (long long p = start; p < std::min(z, hi); p += period) {
      const int from = coord(p), to = coord(std::min(z, p + on));
      fill(dc, across ? RECT{from, row.top, to, row.bottom} : RECT{row.left, from, row.right, to}, c);
    }
  }
}

void PageLayout::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                              const litehtml::position& pos, bool) {
  HDC dc = reinterpret_cast<HDC>(hdc);
  const RECT o = toRect(pos);
  auto width = [](const litehtml::border& b) {
    return b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden ? 0 : std::max(0, b.width);
  };
  // A side of style none or hidden, or of a negative width, counts as 0, so the corners next to it
  // are not mitred.
  const int wd[4] = {width(borders.left), width(borders.top), width(borders.right), width(borders.bottom)};
  paintSide(dc, 1, borders.top, o, wd);
  paintSide(dc, 3, borders.bottom, o, wd);
  paintSide(dc, 0, borders.left, o, wd);
  paintSide(dc, 2, borders.right, o, wd);
}

void PageLayout::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                          bool valid_y) {
  if (!drawDc_) return;
  // Each clip saves the DC and is counted, so del_clip undoes only clips made in this draw. An
  // unbounded axis reaches ±2^20 pixels.
  SaveDC(drawDc_);
  ++clips_;
  constexpr int kFar = 1 << 20;
  IntersectClipRect(drawDc_, valid_x ? pos.x : -kFar, valid_y ? pos.y : -kFar, valid_x ? pos.right() : kFar,
                    valid_y ? pos.bottom() : kFar);
}

void PageLayout::del_clip() {
  // A del_clip without a set_clip in this draw does nothing.
  if (!drawDc_ || clips_ == 0) return;
  RestoreDC(drawDc_, -1);
  --clips_;
}

void PageLayout::get_client_rect(litehtml::position& client) const {
  // While drawing, the engine draws fixed boxes from this corner.
  client = drawDc_ ? litehtml::position(drawViewport_.x, drawViewport_.y, width_, viewportHeight_)
                   : litehtml::position(0, 0, width_, viewportHeight_);
}

// ---- the page's things ------------------------------------------------------

void PageLayout::set_base_url(const litehtml::tchar_t* base) {
  // An empty base is ignored; a relative one is resolved against the document's address.
  if (base && *base) baseUrl_ = resolveUrl(doc_.url(), base);
}

void PageLayout::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
  const std::string address = resolveUrl(baseurl.empty() ? baseUrl_ : baseurl, url);
  // The sheet's own address becomes its base, so that its imports and addresses resolve against
  // it. A sheet that cannot be had comes in empty.
  baseurl = address;
  // A sheet that imports itself, or sheets that import each other, would
  // never end: each sheet comes once per page, and only so many at all.
  if (!imported_.insert(address).second || imported_.size() > kMaxStyleSheets) {
    text.clear();
    return;
  }
  text = normalizeStyleSheet(resources_.styleSheet(address, doc_.charset()).value_or(""));
}

std::shared_ptr<litehtml::element> PageLayout::create_element(const litehtml::tchar_t* tag,
                                                              const litehtml::string_map& attributes,
                                                              const std::shared_ptr<litehtml::document>& doc) {
  // Only elements marked with a valid index into nodes_ get a box made here; for any other,
  // nullptr leaves the engine to make its own. The mark must be all digits.
  auto mark = attributes.find(kNodeMark);
  if (mark == attributes.end() || !tag) return nullptr;
  char* end = nullptr;
  const unsigned long index = std::strtoul(mark->second.c_str(), &end, 10);
  if (!end || *end || index >= nodes_.size()) return nullptr;
  Element* e = nodes_[index];
  std::shared_ptr<litehtml::element> box = makeBox(tag, e, doc);
  if (box) boxes_[e] = box.get();
  return box;
}

void PageLayout::get_media_features(litehtml::media_features& media) const {
  // The screen's size comes from the system; colour is given as 8 bits, 256 colours at 96 dots an
  // inch.
  media.type = litehtml::media_type_screen;
  media.width = width_;
  media.height = viewportHeight_;
  media.device_width = GetSystemMetrics(SM_CXSCREEN);
  media.device_height = GetSystemMetrics(SM_CYSCREEN);
  media.color = 8;
  media.color_index = 256;
  media.monochrome = 0;
  media.resolution = 96;
}

void PageLayout::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "en";
  culture = "";
}

litehtml::tstring PageLayout::resolve_color(const litehtml::tstring& color) const {
  // A system colour name, in any case, becomes its current colour in hex: RGB(192,192,192) gives
  // "#c0c0c0". Any other name gives an empty string.
  const std::string name = lowerAscii(color);
  for (const SystemColor& s : kSystemColors)
    if (name == s.name) {
      const COLORREF c = GetSysColor(s.index);
      char buf[8];
      std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
      return buf;
    }
  return {};
}

}  // namespace qv::browser
