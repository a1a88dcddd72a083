/*
 * Draws a page and drives it from the mouse and keyboard. The document is laid out in the slices
 * that planSlices plans, and only the slices that are wanted get a layout: those shown, those near
 * the view, and the few used most recently. Slices with no measured height get one estimated from
 * the pixels per item of the measured ones, so scroll positions and slice tops can move as slices
 * are measured. A FRAMESET body is cut into cells instead, each FRAME drawn by a child PageView
 * that shares its parent's resources. The root view holds the state for pressing, dragging,
 * selecting, hovering and the open select list for all of its frames, and calls the caller's
 * actions. Every entry point calls prepare() first, which replans when the document's layout
 * revision changes and lays out again when the inner size changes.
 */
#include "platform/browser/PageView.h"

#include <algorithm>
#include <cctype>

#include "platform/browser/ImageMap.h"
#include "platform/browser/LayoutBoxes.h"
#include "platform/browser/PageLayout.h"
#include "platform/browser/PageResources.h"
#include "platform/browser/PageSource.h"
#include "platform/browser/PresentationalHints.h"
#include "platform/browser/Url.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/SysColors.h"

namespace qv::browser {

namespace {

// inner() insets the bounds by this much on every side when border3d is set.
constexpr int kEdge = 2;        // the 3-D edge of a view
// The bar width used when borders are on; a set's border or framespacing attribute replaces it,
// even when borders are off.
constexpr int kFrameBar = 2;    // the bar between frames
// The deepest FRAMESET nesting that layoutFrames follows; a FRAMESET nested deeper becomes an
// empty cell.
constexpr int kMaxFrameSets = 8;

// Only "0", "no" and "false" count as off (trimmed, any case), so an absent attribute, read as an
// empty string, counts as on.
bool off(const std::string& v) {
  const std::string l = lowerAscii(trimBlanks(v));
  return l == "0" || l == "no" || l == "false";
}

// Takes a copy and moves it; this turns a layout's slice-relative box into view coordinates.
RECT offset(RECT r, int dx, int dy) {
  OffsetRect(&r, dx, dy);
  return r;
}

// Makes a brush for each fill and deletes it again, so no GDI object outlives the call.
void fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// One size of a frame set's rows or cols.
struct FrameSize {
  // The default, one share, is what an empty rows or cols spec becomes: a single track that takes
  // the whole length.
  enum Kind { Pixels, Percent, Share } kind = Share;
  int value = 1;
};

// Splits on commas, for example "100,20%,2*,*" gives 100 pixels, 20 percent, 2 shares and 1 share.
// Because the loop runs while pos <= size, a trailing comma adds one more item: "100," gives 100
// pixels and then 0 pixels. Only the first 100 items are read.
std::vector<FrameSize> frameSizes(const std::string& spec) {
  std::vector<FrameSize> out;
  if (trimBlanks(spec).empty()) return {FrameSize{}};
  size_t pos = 0;
  while (pos <= spec.size() && out.size() < 100) {
    size_t end = spec.find(',', pos);
    if (end == std::string::npos) end = spec.size();
    const std::string item = trimBlanks(spec.substr(pos, end - pos));
    FrameSize s;
    if (!item.empty() && item.back() == '*') {
      s.kind = FrameSize::Share;
      // A share is at least 1, so "0*" counts as one share, and so does a bare "*" when leadingInt
      // finds no number.
      s.value = std::max(1, leadingInt(item).value_or(1));
    } else if (!item.empty() && item.back() == '%') {
      s.kind = FrameSize::Percent;
      s.value = std::max(0, leadingInt(item).value_or(0));
    } else {
      s.kind = FrameSize::Pixels;
      s.value = std::max(0, leadingInt(item).value_or(0));
    }
    out.push_back(s);
    pos = end + 1;
  }
  return out;
}

// Pixels for each size out of `total`: pixels first, then percents, then
// the shares of what is left (the last frame takes any rest).
std::vector<int> shareOut(const std::vector<FrameSize>& sizes, int total) {
  // Worked example for total 500 with sizes 100px, 20%, 2* and *: the pixel track gets 100 and
  // left becomes 400. The percent wants 100, which fits in 400, so it gets 100. The remaining 300
  // is split 2:1 into 200 and 100.
  std::vector<int> px(sizes.size(), 0);
  total = std::max(0, total);
  long long fixed = 0, percent = 0, shares = 0;
  for (const FrameSize& s : sizes) {
    if (s.kind == FrameSize::Pixels) fixed += s.value;
    if (s.kind == FrameSize::Percent) percent += static_cast<long long>(total) * s.value / 100;
    if (s.kind == FrameSize::Share) shares += s.value;
  }
  long long left = total;
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i].kind == FrameSize::Pixels)
      px[i] = static_cast<int>(fixed > total ? static_cast<long long>(sizes[i].value) * total / fixed : sizes[i].value);
  for (int v : px) left -= v;
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i].kind == FrameSize::Percent) {
      const long long want = static_cast<long long>(total) * sizes[i].value / 100;
      // Percent tracks that ask for more than the pixel tracks leave are scaled down to what is
      // left, and get 0 when nothing is left.
      px[i] = static_cast<int>(percent > left ? (left > 0 ? want * left / percent : 0) : want);
    }
  left = total;
  for (int v : px) left -= v;
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i].kind == FrameSize::Share && shares > 0) px[i] = static_cast<int>(std::max(0LL, left) * sizes[i].value / shares);
  long long used = 0;
  for (int v : px) used += v;
  // Integer division can leave a rest, and the last track takes it whatever its kind. For example
  // three "*" in 100 give 33, 33 and 34.
  if (!px.empty() && used < total) px.back() += static_cast<int>(total - used);
  return px;
}

// The fields that get the I-beam cursor, a caret, typing and change-on-blur.
bool isTextField(const Element* e) {
  if (!e) return false;
  const std::string k = controlKind(*e);
  return k == "text" || k == "password" || k == "textarea";
}

std::string optionValue(const Element& o) { return o.value(); }

// A form back to what its page said.
void resetForm(Element& form) {
  for (Element* e : form.formElements()) {
    const std::string kind = controlKind(*e);
    if (kind == "checkbox" || kind == "radio") {
      e->setChecked(e->hasAttribute("checked"));
    } else if (kind == "text" || kind == "password" || kind == "hidden" || kind == "file") {
      e->setValue(e->attribute("value"));
    } else if (kind == "select" || kind == "listbox") {
      const auto options = optionsOf(*e);
      Element* chosen = nullptr;
      for (Element* o : options)
        if (o->hasAttribute("selected")) chosen = o;
      // A drop-down with no selected option falls back to its first option. A list box with none
      // gets an empty value.
      if (!chosen && kind == "select" && !options.empty()) chosen = options.front();
      e->setValue(chosen ? optionValue(*chosen) : std::string());
    } else if (kind == "textarea") {
      std::string text;
      for (Element* k : e->childNodes())
        if (k->tagName().empty()) text += k->text();
      // The text nodes are joined and one leading line break, CRLF or LF, is dropped before the
      // text becomes the value.
      if (text.rfind("\r\n", 0) == 0) text.erase(0, 2);
      else if (!text.empty() && text[0] == '\n') text.erase(0, 1);
      e->setValue(text);
    }
  }
}

// The control a LABEL stands for.
Element* labelled(Element& label) {
  // With a for attribute, only the element with that id counts, and only if it is a form control.
  // Descendants are not searched in that case.
  const std::string id = label.attribute("for");
  if (!id.empty()) {
    Element* e = label.document().elementById(id);
    return e && e->isFormControl() ? e : nullptr;
  }
  for (Element* e : label.descendants())
    if (e->isFormControl()) return e;
  return nullptr;
}

}  // namespace

// One slice of the page. Its layout can be dropped and rebuilt. top is its place in page
// coordinates, the sum of the heights above it. height is measured once laid out and estimated
// otherwise. used is a useClock_ stamp that decides which layout is dropped first.
struct PageView::Piece {
  PageSlice slice;
  std::unique_ptr<PageLayout> layout;
  int top = 0;
  int height = 0;
  bool measured = false;
  unsigned long long used = 0;
};

// One cell of a frame set, in view coordinates.
struct PageView::FrameCell {
  RECT rect{};
  const Element* element = nullptr;  // FRAME; nullptr for a cell left empty
};

// The layout calls drawFrame for a frame's box. The element's child view gets that box as its
// bounds before it paints, so the child's coordinates follow the box's position on each paint.
class PageView::Host final : public LayoutHost {
 public:
  explicit Host(PageView& view) : view_(view) {}
  void drawFrame(HDC dc, const Element& frame, const RECT& box, const RECT& clip) override {
    if (PageView* v = view_.frameView(frame)) {
      v->setBounds(box);
      v->paint(dc, clip);
    }
  }

 private:
  PageView& view_;
};

// A top-level view: no parent, its own resources, page scrolling, and margins of -1, which is also
// what frameView passes when a frame gives no margin attribute.
PageView::PageView(std::shared_ptr<Document> doc, const ViewOptions& options)
    : PageView(std::move(doc), options, nullptr, nullptr, Scrolling::Page, -1, -1) {}

// A child view shares its parent's resources. Only a view without given resources makes its own
// from the images and offline options.
PageView::PageView(std::shared_ptr<Document> doc, const ViewOptions& options, PageView* parent,
                   std::shared_ptr<PageResources> resources, Scrolling scrolling, int marginWidth, int marginHeight)
    : doc_(std::move(doc)),
      options_(options),
      parent_(parent),
      resources_(resources ? std::move(resources) : std::make_shared<PageResources>(options.images, options.offline)),
      host_(std::make_unique<Host>(*this)),
      scrolling_(scrolling),
      marginWidth_(marginWidth),
      marginHeight_(marginHeight) {}

PageView::~PageView() = default;

// Input state and actions live on the root, so that a press in one frame and a release in another
// meet in one place.
PageView& PageView::root() { return parent_ ? parent_->root() : *this; }

void PageView::setDocument(std::shared_ptr<Document> doc) {
  // The open select list belongs to the old document's controls, so it is closed on the root,
  // whichever frame changes.
  root().openSelect_ = nullptr;
  doc_ = std::move(doc);
  scrollTop_ = 0;
  // prepare compares revision_ with the document's layoutRevision; this value marks the layout
  // stale so the slices are planned again.
  revision_ = ~0u;
  pieces_.clear();
  cells_.clear();
  frameViews_.clear();
  pressed_ = {};
  pressedPart_ = ScrollPart::None;
  dragging_ = nullptr;
  hovered_ = nullptr;
  under_ = nullptr;
  // Only the root rebuilds its resources, since child views hold their parent's. A new set is made
  // only when the image or offline option no longer matches.
  if (!parent_ && (options_.images != resources_->loadsImages() || options_.offline != resources_->offline()))
    resources_ = std::make_shared<PageResources>(options_.images, options_.offline);
}

void PageView::setOptions(const ViewOptions& options) {
  // Only a change to images or offline needs new resources. Any change drops the slices and child
  // views, so they are built again with the new options.
  const bool loading = options.images != options_.images || options.offline != options_.offline;
  options_ = options;
  if (loading && !parent_) resources_ = std::make_shared<PageResources>(options_.images, options_.offline);
  revision_ = ~0u;
  pieces_.clear();
  frameViews_.clear();
}

void PageView::setBounds(const RECT& bounds) {
  // Only stores the rectangle. prepare notices the change by comparing the inner size with
  // layoutWidth_ and layoutHeight_.
  if (EqualRect(&bounds, &bounds_)) return;
  bounds_ = bounds;
}

bool PageView::isFrameset() const {
  const Element* body = doc_ ? doc_->body() : nullptr;
  return body && body->tagName() == "FRAMESET";
}

RECT PageView::inner() const {
  RECT r = bounds_;
  if (options_.border3d) InflateRect(&r, -kEdge, -kEdge);
  // Clamped so that a view smaller than its edges has zero width or height, never a negative one.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

RECT PageView::scrollBarRect() {
  const RECT in = inner();
  // The system scroll bar width at the right of the inner area, but never reaching left of it.
  return RECT{std::max<LONG>(in.left, in.right - GetSystemMetrics(SM_CXVSCROLL)), in.top, in.right, in.bottom};
}

RECT PageView::viewport() {
  RECT r = inner();
  // The scroll bar only narrows the viewport, so its height is always the inner height that
  // viewHeight returns.
  if (barShown_) r.right = scrollBarRect().left;
  return r;
}

int PageView::viewHeight() const {
  const RECT in = inner();
  return in.bottom - in.top;
}

// ---- layout -----------------------------------------------------------------

void PageView::planPieces() {
  // Replanning drops every slice with its layout. A frame set plans no slices; layoutFrames cuts
  // it into cells instead.
  pieces_.clear();
  if (!doc_ || isFrameset()) return;
  const std::string base = baseUrlOf(*doc_);
  // Blanks are collapsed only when no style can keep them. Linked sheets are resolved against the
  // base URL, and a sheet that cannot be had counts as empty text.
  collapseBlanks_ = !stylesKeepBlanks(*doc_, [&](const std::string& href) {
    return resources_->styleSheet(resolveUrl(base, href), doc_->charset()).value_or("");
  });
  // Read once per plan and passed to each slice by pointer, since reading them walks the whole
  // page.
  flowRules_ = flowRules(*doc_);
  // Slices start unmeasured and with no layout; placePieces gives them estimated heights when the
  // view is next laid out.
  for (const PageSlice& s : planSlices(*doc_, kSliceItems, kWholeItems)) {
    Piece p;
    p.slice = s;
    pieces_.push_back(std::move(p));
  }
}

PageLayout* PageView::pieceLayout(size_t index) {
  if (index >= pieces_.size()) return nullptr;
  Piece& p = pieces_[index];
  // The stamp is taken even when the layout already exists, so that slices in use are not dropped
  // first.
  p.used = ++useClock_;
  if (p.layout) return p.layout.get();
  LayoutOptions lo;
  lo.source.scriptsEnabled = options_.scripts;
  lo.source.collapseBlanks = collapseBlanks_;
  lo.source.flowRules = &flowRules_;
  lo.hints.scriptsEnabled = options_.scripts;
  lo.hints.frameMarginWidth = marginWidth_;
  lo.hints.frameMarginHeight = marginHeight_;
  // Built lazily. What this slice measures can move the tops of the slices below it and change the
  // estimates of those not yet measured.
  p.layout = std::make_unique<PageLayout>(*resources_, *doc_, p.slice, lo, host_.get());
  const RECT vp = viewport();
  // What the view shows keeps its place on the screen when a slice above it
  // turns out higher or lower than estimated, and when the estimates of the
  // others change with what this one measures: the view stays at its offset
  // into the slice at its top, or at the page's end when it was there.
  const int vh = vp.bottom - vp.top;
  // The view counts as being at the end only when it has been scrolled at all. A page that fits
  // keeps scrollTop_ at 0.
  const bool atEnd = scrollTop_ > 0 && scrollTop_ >= pieces_.back().top + pieces_.back().height - vh;
  size_t anchor = 0;
  while (anchor + 1 < pieces_.size() && scrollTop_ >= pieces_[anchor].top + pieces_[anchor].height) ++anchor;
  const int into = scrollTop_ - pieces_[anchor].top;
  // The width is the viewport's, so the scroll bar's width is already taken out.
  p.height = p.layout->layout(vp.right - vp.left, vh);
  p.measured = true;
  long long items = 0, height = 0;
  for (const Piece& q : pieces_)
    if (q.measured) {
      items += static_cast<long long>(q.slice.items);
      height += q.height;
    }
  // The average over measured slices only. For example 4000 items in 2000 px and 6000 items in
  // 4000 px give 0.6 px per item, so an unmeasured slice of 5000 items is estimated at 3000 px.
  if (items > 0) pixelsPerItem_ = static_cast<double>(height) / static_cast<double>(items);
  placePieces();
  if (pieces_.size() > 1)
    scrollTop_ = std::max(0, atEnd ? pieces_.back().top + pieces_.back().height - vh : pieces_[anchor].top + into);
  // Only a few slices stay laid out: the ones used longest ago go.
  size_t kept = 0;
  for (const Piece& q : pieces_) kept += q.layout ? 1 : 0;
  // Oldest first by stamp. The slice just laid out is never dropped, and the loop stops when no
  // other layout is left to drop.
  while (kept > kKeptSlices) {
    Piece* oldest = nullptr;
    for (Piece& q : pieces_)
      if (q.layout && &q != &p && (!oldest || q.used < oldest->used)) oldest = &q;
    if (!oldest) break;
    oldest->layout.reset();
    --kept;
  }
  return p.layout.get();
}

void PageView::placePieces() {
  int top = 0;
  for (Piece& p : pieces_) {
    // The estimate is at least 1 px, so each slice has some extent for the visibility and hit
    // tests that compare tops and heights.
    if (!p.measured) p.height = std::max(1, static_cast<int>(static_cast<double>(p.slice.items) * pixelsPerItem_));
    p.top = top;
    top += p.height;
  }
}

void PageView::relayout() {
  // Every layout is dropped and all heights are estimated again from the last pixelsPerItem_, so
  // the scroll position keeps its scale until slices are measured anew.
  for (Piece& p : pieces_) {
    p.layout.reset();
    p.measured = false;
  }
  placePieces();
}

void PageView::prepare() {
  if (!doc_) return;
  const RECT in = inner();
  const int w = in.right - in.left, h = in.bottom - in.top;
  const bool stale = revision_ != doc_->layoutRevision();
  // Nothing to do while the document's revision and the inner size are both unchanged.
  if (!stale && w == layoutWidth_ && h == layoutHeight_) return;
  // Only a new revision plans the slices again. A size change keeps the plan, and relayout below
  // drops the layouts.
  if (stale) planPieces();
  revision_ = doc_->layoutRevision();
  layoutWidth_ = w;
  layoutHeight_ = h;
  if (isFrameset()) {
    layoutFrames();
    return;
  }
  // Whether the scroll bar is there decides the width the page gets.
  const Element* body = doc_->body();
  // A body scroll="no" hides the bar only in Page mode; frames follow their own scrolling
  // attribute.
  const bool bodyNo = body && lowerAscii(trimBlanks(body->attribute("scroll"))) == "no";
  switch (scrolling_) {
    case Scrolling::Page: barShown_ = options_.scrollBars && !bodyNo; break;
    case Scrolling::Always: barShown_ = true; break;
    case Scrolling::Never: barShown_ = false; break;
    case Scrolling::Auto: {
      barShown_ = false;
      // Auto lays a single slice out without the bar to see whether it overflows. A page of
      // several slices is taken to need the bar without measuring.
      relayout();
      if (pieces_.size() == 1) {
        pieceLayout(0);
        barShown_ = pieces_[0].height > h;
      } else {
        barShown_ = true;
      }
      break;
    }
  }
  // Done again after Auto's trial, since the bar changes the width that the trial layout used.
  relayout();
  // Clamps the old position to the new content height and repaints if it moved.
  scrollTo(scrollTop_);
}

size_t PageView::sliceCount() const { return pieces_.size(); }

size_t PageView::laidOutSlices() const {
  size_t n = 0;
  for (const Piece& p : pieces_) n += p.layout ? 1 : 0;
  return n;
}

// Lays out at most one slice per call and returns true when it did one, so a caller can repeat it
// while idle until false.
bool PageView::layAhead() {
  prepare();
  if (pieces_.size() <= 1 || isFrameset()) return false;
  const int vh = viewHeight(), top = scrollTop_;
  const int end = pieces_.back().top + pieces_.back().height;
  // Nearest first: what the next steps down, up, to the end and home show.
  struct Span {
    int from, to;
    bool upwards;
  };
  // For example with vh 500, top 2000 and end 9000, the spans are [2000,3500), [1500,2000) scanned
  // upwards so the nearest comes first, [8500,9000) and [0,500).
  const Span spans[] = {{top, top + 3 * vh, false}, {top - vh, top, true}, {end - vh, end, false}, {0, vh, false}};
  std::vector<size_t> wanted;
  for (const Span& s : spans)
    for (size_t k = 0; k < pieces_.size(); ++k) {
      const size_t i = s.upwards ? pieces_.size() - 1 - k : k;
      const Piece& p = pieces_[i];
      if (p.top + p.height > s.from && p.top < s.to && std::find(wanted.begin(), wanted.end(), i) == wanted.end())
        wanted.push_back(i);
    }
  const auto next = std::find_if(wanted.begin(), wanted.end(), [&](size_t i) { return !pieces_[i].layout; });
  if (next == wanted.end()) return false;
  // Room for it among the kept slices, made by one that is not wanted, so
  // that laying ahead never drops what it has just laid out.
  if (laidOutSlices() >= kKeptSlices) {
    Piece* oldest = nullptr;
    for (size_t i = 0; i < pieces_.size(); ++i)
      if (pieces_[i].layout && std::find(wanted.begin(), wanted.end(), i) == wanted.end() &&
          (!oldest || pieces_[i].used < oldest->used))
        oldest = &pieces_[i];
    if (!oldest) return false;
    oldest->layout.reset();
  }
  pieceLayout(*next);
  // Measured, the slice may move the view's place and, with the page's
  // height, the scroll bar's thumb.
  if (scrollTop_ != top || (barShown_ && pieces_.back().top + pieces_.back().height != end)) invalidate();
  return true;
}

int PageView::contentHeight() {
  prepare();
  if (pieces_.empty()) return 0;
  // A single slice is laid out for its exact height. With several, the height is the sum of
  // measured and estimated heights, which can change as slices are measured.
  if (pieces_.size() == 1) pieceLayout(0);
  return pieces_.back().top + pieces_.back().height;
}

bool PageView::hasScrollBar() {
  prepare();
  return barShown_ && !isFrameset();
}

bool PageView::scrollTo(int y) {
  prepare();
  const int vh = viewHeight();
  int content = 0;
  if (!pieces_.empty()) {
    if (pieces_.size() == 1) pieceLayout(0);
    content = pieces_.back().top + pieces_.back().height;
  }
  // Clamped to the last screen. For example content 3000, view 500 and y 4000 give 2500. It
  // returns false when nothing moved, which lets the wheel pass to the enclosing frame.
  const int target = std::clamp(y, 0, std::max(0, content - vh));
  if (target == scrollTop_) return false;
  scrollTop_ = target;
  invalidate();
  return true;
}

size_t PageView::pieceOf(const Element& e) const {
  // Finds the slice holding an element through the flow root's child that holds it and the [first,
  // last) ranges of the plan. With one slice, that slice is the answer.
  if (pieces_.size() <= 1) return 0;
  const Element* root = pieces_.front().slice.flowRoot;
  const Element* child = &e;
  while (child && child->parent() != root) child = child->parent();
  if (!child) {
    // Beside the way down to the flow root: what comes before it is in
    // the first slice, what comes after it in the last.
    for (const Element* a = &e; a && a->parent(); a = a->parent()) {
      const Element* next = root;
      while (next && next->parent() != a->parent()) next = next->parent();
      if (!next) continue;
      const auto& kids = a->parent()->childNodes();
      return std::find(kids.begin(), kids.end(), a) > std::find(kids.begin(), kids.end(), next) ? pieces_.size() - 1
                                                                                                 : 0;
    }
    return 0;
  }
  const auto& kids = root->childNodes();
  const size_t index = static_cast<size_t>(std::find(kids.begin(), kids.end(), child) - kids.begin());
  for (size_t i = 0; i < pieces_.size(); ++i)
    if (index >= pieces_[i].slice.first && index < pieces_[i].slice.last) return i;
  // A child outside every planned range goes to the first slice.
  return 0;
}

// ---- frames -----------------------------------------------------------------

void PageView::layoutFrames() {
  // Called only when isFrameset() holds, so the body is a FRAMESET. Each set's rectangle is cut
  // into rows times cols cells, filled row by row with its FRAME and FRAMESET children in order.
  // Cells without a child stay empty, and children beyond the cells are not used.
  cells_.clear();
  frameBars_.clear();
  struct Todo {
    const Element* set;
    RECT rect;
    bool borders;
    int depth;
  };
  const Element* top = doc_->body();
  // An absent frameborder counts as on (see off), so the top set has borders by default.
  std::vector<Todo> todo{{top, inner(), !off(top->attribute("frameborder")), 0}};
  while (!todo.empty()) {
    const Todo t = todo.back();
    todo.pop_back();
    const Element& fs = *t.set;
    // A set's own frameborder wins; otherwise it takes the setting of the set around it.
    const bool borders = fs.hasAttribute("frameborder") ? !off(fs.attribute("frameborder")) : t.borders;
    int bar = borders ? kFrameBar : 0;
    // framespacing is read after border, so it wins when both are given. Either value sets the bar
    // width even when borders are off.
    if (auto b = fs.hasAttribute("border") ? leadingInt(fs.attribute("border")) : std::nullopt) bar = std::max(0, *b);
    if (auto b = fs.hasAttribute("framespacing") ? leadingInt(fs.attribute("framespacing")) : std::nullopt)
      bar = std::max(0, *b);
    const auto rows = frameSizes(fs.attribute("rows")), cols = frameSizes(fs.attribute("cols"));
    const int w = t.rect.right - t.rect.left, h = t.rect.bottom - t.rect.top;
    // The bars between tracks are taken out first. For example height 600, rows "*,*" and bar 2
    // share 598 into 299 and 299.
    const auto heights = shareOut(rows, h - bar * static_cast<int>(rows.size() - 1));
    const auto widths = shareOut(cols, w - bar * static_cast<int>(cols.size() - 1));
    std::vector<const Element*> kids;
    for (const Element* k : fs.children())
      if (k->tagName() == "FRAME" || k->tagName() == "FRAMESET") kids.push_back(k);
    size_t next = 0;
    int y = t.rect.top;
    for (size_t r = 0; r < rows.size(); ++r) {
      int x = t.rect.left;
      for (size_t c = 0; c < cols.size(); ++c) {
        const RECT cell{x, y, x + widths[c], y + heights[r]};
        const Element* k = next < kids.size() ? kids[next++] : nullptr;
        // Nested sets are handled later from the stack, in their cell. Past kMaxFrameSets, a
        // FRAMESET becomes an empty cell because only FRAME elements are kept.
        if (k && k->tagName() == "FRAMESET" && t.depth < kMaxFrameSets)
          todo.push_back({k, cell, borders, t.depth + 1});
        else
          cells_.push_back({cell, k && k->tagName() == "FRAME" ? k : nullptr});
        x += widths[c];
        if (c + 1 < cols.size()) {
          frameBars_.push_back(RECT{x, y, x + bar, y + heights[r]});
          x += bar;
        }
      }
      y += heights[r];
      if (r + 1 < rows.size()) {
        frameBars_.push_back(RECT{t.rect.left, y, t.rect.right, y + bar});
        y += bar;
      }
    }
  }
  // The child views get their bounds now, so that hit tests before the next paint find them in
  // place.
  for (const FrameCell& cell : cells_)
    if (cell.element)
      if (PageView* v = frameView(*cell.element)) v->setBounds(cell.rect);
}

PageView* PageView::frameView(const Element& frameElement) {
  if (!doc_) return nullptr;
  const Frame* frame = nullptr;
  // The document's frame record for this element. Without one, or before its document is there,
  // there is no view.
  for (const Frame& f : doc_->frames())
    if (f.element == &frameElement) frame = &f;
  if (!frame || !frame->document) return nullptr;
  auto it = frameViews_.find(&frameElement);
  if (it != frameViews_.end()) {
    // A cached view follows a frame whose document has been replaced, resetting its state through
    // setDocument.
    if (it->second->document() != frame->document) it->second->setDocument(frame->document);
    return it->second.get();
  }
  const std::string s = lowerAscii(trimBlanks(frameElement.attribute("scrolling")));
  // "no" never shows a bar, "yes" always does, and anything else, or nothing, decides by the
  // content.
  const Scrolling scrolling = s == "no" ? Scrolling::Never : s == "yes" ? Scrolling::Always : Scrolling::Auto;
  ViewOptions o = options_;
  if (frameElement.tagName() == "FRAME") {
    // A FRAME takes its set's frameborder unless it has its own. An IFRAME gets no 3-D edge from
    // here.
    bool borders = !off(frameElement.parent() ? frameElement.parent()->attribute("frameborder") : std::string());
    if (frameElement.hasAttribute("frameborder")) borders = !off(frameElement.attribute("frameborder"));
    o.border3d = borders;
  } else {
    o.border3d = false;
  }
  // -1 stands for an absent margin attribute, as in the top-level constructor.
  const int mw = leadingInt(frameElement.attribute("marginwidth")).value_or(-1);
  const int mh = leadingInt(frameElement.attribute("marginheight")).value_or(-1);
  auto view = std::unique_ptr<PageView>(new PageView(frame->document, o, this, resources_, scrolling, mw, mh));
  PageView* out = view.get();
  frameViews_.emplace(&frameElement, std::move(view));
  return out;
}

// ---- painting ---------------------------------------------------------------

void PageView::paintCanvas(HDC dc, const RECT& area) {
  // The background comes from the first slice that has a layout. Without a color the system window
  // color shows.
  CanvasBackground canvas;
  for (size_t i = 0; i < pieces_.size(); ++i)
    if (pieces_[i].layout) {
      canvas = pieces_[i].layout->canvas();
      break;
    }
  fill(dc, area, canvas.hasColor ? canvas.color : GetSysColor(COLOR_WINDOW));
  if (canvas.image.empty()) return;
  const PageImage* img = resources_->image(canvas.image);
  if (!img) return;
  const RECT vp = viewport();
  const int w = img->image.width, h = img->image.height;
  // The image's origin is the viewport's corner. A fixed background stays there, and any other
  // scrolls with the page.
  const int ox = vp.left, oy = canvas.fixed ? vp.top : vp.top - scrollTop_;
  const bool rx = canvas.repeat == litehtml::background_repeat_repeat || canvas.repeat == litehtml::background_repeat_repeat_x;
  const bool ry = canvas.repeat == litehtml::background_repeat_repeat || canvas.repeat == litehtml::background_repeat_repeat_y;
  // The first tile starts at the last tile edge at or before the area's left. For example ox 10, w
  // 32 and area.left 100 give 74. For area.left 5, the division truncates to 0 and the start
  // becomes -22.
  const int x0 = rx ? ox + ((area.left - ox) / w) * w - (area.left < ox ? w : 0) : ox;
  const int y0 = ry ? oy + ((area.top - oy) / h) * h - (area.top < oy ? h : 0) : oy;
  // A direction that does not repeat runs the loop once, at the origin.
  for (int y = y0; y < (ry ? area.bottom : y0 + 1); y += h)
    for (int x = x0; x < (rx ? area.right : x0 + 1); x += w) drawPicture(dc, *img, RECT{x, y, x + w, y + h}, area);
}

void PageView::paintFrameset(HDC dc, const RECT& dirty) {
  for (const RECT& bar : frameBars_) {
    RECT r{};
    // Only the part of a bar inside the dirty area is filled.
    if (IntersectRect(&r, &bar, &dirty)) fill(dc, r, GetSysColor(COLOR_3DFACE));
  }
  for (const FrameCell& cell : cells_) {
    RECT r{};
    if (!IntersectRect(&r, &cell.rect, &dirty)) continue;
    PageView* v = cell.element ? frameView(*cell.element) : nullptr;
    if (v) {
      v->setBounds(cell.rect);
      // The child gets the whole dirty rectangle and clips it to its own bounds itself.
      v->paint(dc, dirty);
    } else {
      // A cell with no FRAME, or whose frame has no document yet, is filled with the window color.
      fill(dc, r, GetSysColor(COLOR_WINDOW));
    }
  }
}

void PageView::paint(HDC dc, const RECT& dirty) {
  prepare();
  RECT area{};
  if (!IntersectRect(&area, &bounds_, &dirty)) return;
  // The outer SaveDC is undone by the RestoreDC at the end, so the clip set here ends with this
  // paint.
  SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  if (!doc_) {
    fill(dc, area, GetSysColor(COLOR_WINDOW));
  } else if (isFrameset()) {
    paintFrameset(dc, area);
  } else {
    const RECT vp = viewport();
    const int vh = vp.bottom - vp.top;
    // Lay out what comes into view first: estimates may move slices.
    for (int round = 0; round < 64; ++round) {
      bool changed = false;
      for (size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& p = pieces_[i];
        if (p.top + p.height > scrollTop_ && p.top < scrollTop_ + vh && !p.layout) {
          pieceLayout(i);
          changed = true;
          break;
        }
      }
      // The slices at the end may turn out lower than estimated: the view
      // keeps to the page's new end instead of showing past it.
      const int end = pieces_.empty() ? 0 : std::max(0, pieces_.back().top + pieces_.back().height - vh);
      // When measured slices make the page shorter, the view moves up to the new last screen.
      if (scrollTop_ > end) {
        scrollTop_ = end;
        changed = true;
      }
      if (!changed) break;
    }
    RECT clip{};
    if (IntersectRect(&clip, &vp, &area)) {
      SaveDC(dc);
      IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
      paintCanvas(dc, clip);
      for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece& p = pieces_[i];
        // A page in one piece is drawn whatever its height: positioned
        // boxes lie outside the flow that the height measures.
        if (pieces_.size() > 1 && (p.top + p.height <= scrollTop_ || p.top >= scrollTop_ + vh)) continue;
        if (PageLayout* layout = pieceLayout(i))
          layout->draw(dc, vp.left, vp.top + p.top - scrollTop_, clip, POINT{vp.left, vp.top});
      }
      drawFocus(dc, clip);
      RestoreDC(dc, -1);
    }
    if (barShown_) {
      RECT bar = scrollBarRect(), r{};
      if (IntersectRect(&r, &bar, &area)) {
        // The pressed part shows only when the root's drag belongs to this view.
        const PageScrollBar sb(bar, contentHeight(), vh, scrollTop_);
        sb.paint(dc, options_.flatScrollBar, root().dragging_ == this ? root().pressedPart_ : ScrollPart::None);
      }
    }
  }
  if (options_.border3d) {
    RECT edge = bounds_;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  }
  // Only the root draws the open select list. It comes last so that it lies above the page and all
  // frames.
  if (openSelect_ && !parent_) paintSelectList(dc);
  RestoreDC(dc, -1);
}

void PageView::drawFocus(HDC dc, const RECT& clip) {
  Element* active = doc_->activeElement();
  // Only a focused link with an href gets a focus rectangle.
  if (!active || active->tagName() != "A" || !active->hasAttribute("href")) return;
  if (auto r = boxHere(*active)) {
    RECT f{};
    // The whole box is drawn once any of it meets the clip; the clip region set in paint limits
    // what shows.
    if (IntersectRect(&f, &*r, &clip)) DrawFocusRect(dc, &*r);
  }
}

// ---- hit testing --------------------------------------------------------------

std::optional<RECT> PageView::boxHere(const Element& e) {
  // Gives an element's box in view coordinates. It lays out the element's slice if needed, which
  // can drop another slice's layout. In a frame set only FRAME cells have boxes.
  prepare();
  if (isFrameset()) {
    for (const FrameCell& cell : cells_)
      if (cell.element == &e) return cell.rect;
    return std::nullopt;
  }
  const size_t i = pieceOf(e);
  PageLayout* layout = pieceLayout(i);
  if (!layout) return std::nullopt;
  const auto r = layout->boxOf(e);
  if (!r) return std::nullopt;
  const RECT vp = viewport();
  return offset(*r, vp.left, vp.top + pieces_[i].top - scrollTop_);
}

std::optional<RECT> PageView::boxOf(const Element& e) {
  if (!doc_) return std::nullopt;
  // An element of another document is looked for through the frame views, depth first, and the
  // first match is returned.
  if (&e.document() == doc_.get()) return boxHere(e);
  prepare();
  for (const Frame& f : doc_->frames()) {
    PageView* v = frameView(*f.element);
    if (!v) continue;
    if (!isFrameset()) {
      // Where the inline frame sits now.
      const size_t i = pieceOf(*f.element);
      PageLayout* layout = pieceLayout(i);
      const auto box = layout ? layout->contentBoxOf(*f.element) : std::nullopt;
      if (!box) continue;
      const RECT vp = viewport();
      v->setBounds(offset(*box, vp.left, vp.top + pieces_[i].top - scrollTop_));
    }
    if (auto r = v->boxOf(e)) return r;
  }
  return std::nullopt;
}

PageHit PageView::hitPage(POINT pt) {
  PageHit hit;
  hit.view = this;
  const RECT vp = viewport();
  if (!PtInRect(&vp, pt) || pieces_.empty()) return hit;
  const int y = pt.y - vp.top + scrollTop_, x = pt.x - vp.left;
  size_t i = 0;
  while (i + 1 < pieces_.size() && y >= pieces_[i].top + pieces_[i].height) ++i;
  PageLayout* layout = pieceLayout(i);
  if (!layout) return hit;
  Element* e = layout->elementAt(x, y - pieces_[i].top);
  if (!e) return hit;
  const int dx = vp.left, dy = vp.top + pieces_[i].top - scrollTop_;
  if (e->tagName() == "IFRAME") {
    if (auto box = layout->contentBoxOf(*e)) {
      const RECT r = offset(*box, dx, dy);
      // Only a point inside the frame's content box, not its border, goes to the child view, whose
      // hit test then answers.
      if (PtInRect(&r, pt))
        if (PageView* v = frameView(*e)) {
          v->setBounds(r);
          return v->hitTest(pt);
        }
    }
  }
  if (e->tagName() == "IMG" && e->hasAttribute("usemap")) {
    if (Element* map = mapOf(*e)) {
      if (auto box = layout->contentBoxOf(*e)) {
        const RECT r = offset(*box, dx, dy);
        // The AREA is found by the point relative to the image's content box. An AREA without href
        // is the hit element but no link.
        Element* area = areaAt(*map, POINT{pt.x - r.left, pt.y - r.top});
        if (area) {
          hit.element = area;
          hit.link = area->hasAttribute("href") ? area : nullptr;
          return hit;
        }
      }
    }
  }
  hit.element = e;
  // Walking up from the element gives the innermost link, and the innermost control, or a LABEL's
  // control when the label comes first.
  for (Element* p = e; p; p = p->parent()) {
    const std::string& tag = p->tagName();
    if (!hit.link && tag == "A" && p->hasAttribute("href")) hit.link = p;
    if (!hit.control && p->isFormControl()) hit.control = p;
    if (!hit.control && tag == "LABEL") hit.control = labelled(*p);
  }
  if (hit.control && controlKind(*hit.control) == "image")
    if (auto box = layout->contentBoxOf(*hit.control)) hit.at = POINT{pt.x - (box->left + dx), pt.y - (box->top + dy)};
  return hit;
}

PageHit PageView::hitTest(POINT pt) {
  prepare();
  // A point outside the bounds gives a hit with no view, which mouse handlers treat as nothing.
  if (!PtInRect(&bounds_, pt)) return {};
  if (isFrameset()) {
    for (const FrameCell& cell : cells_)
      if (PtInRect(&cell.rect, pt) && cell.element)
        if (PageView* v = frameView(*cell.element)) {
          v->setBounds(cell.rect);
          return v->hitTest(pt);
        }
    PageHit h;
    h.view = this;
    return h;
  }
  // The scroll bar is tested before the page under it.
  if (barShown_) {
    const RECT bar = scrollBarRect();
    if (PtInRect(&bar, pt)) {
      PageHit h;
      h.view = this;
      h.part = PageScrollBar(bar, contentHeight(), viewHeight(), scrollTop_).partAt(pt);
      return h;
    }
  }
  return hitPage(pt);
}

LPCSTR PageView::cursorAt(POINT pt) {
  const PageHit hit = hitTest(pt);
  if (hit.link) return IDC_HAND;
  if (isTextField(hit.control)) return IDC_IBEAM;
  return IDC_ARROW;
}

// ---- input ------------------------------------------------------------------

void PageView::invalidate() {
  // Child views report through the root's callback, since only the root's actions are set.
  PageView& r = root();
  if (r.actions_.invalidate) r.actions_.invalidate();
}

void PageView::mouseDown(POINT pt) {
  // An open select list gets the press first. When it takes the press, nothing is remembered as
  // pressed.
  if (root().openSelect_ && root().selectMouseDown(pt)) {
    root().pressed_ = {};
    return;
  }
  PageHit hit = hitTest(pt);
  PageView& r = root();
  r.pressed_ = hit;
  r.pressedPart_ = hit.part;
  r.dragging_ = nullptr;
  r.selecting_ = nullptr;
  r.thumbArea_ = nullptr;
  if (!hit.view) return;
  PageView* v = hit.view;
  const int vh = v->viewHeight();
  switch (hit.part) {
    case ScrollPart::LineUp: v->scrollBy(-kLineStep); break;
    case ScrollPart::LineDown: v->scrollBy(kLineStep); break;
    // A page step is the view height less one line, but never less than one line.
    case ScrollPart::PageUp: v->scrollBy(-std::max(kLineStep, vh - kLineStep)); break;
    case ScrollPart::PageDown: v->scrollBy(std::max(kLineStep, vh - kLineStep)); break;
    case ScrollPart::Thumb: {
      const RECT thumb = PageScrollBar(v->scrollBarRect(), v->contentHeight(), vh, v->scrollTop_).thumb();
      // Where in the thumb the press fell, so that dragging moves the thumb without a jump.
      r.dragOffset_ = pt.y - thumb.top;
      break;
    }
    case ScrollPart::None: break;
  }
  // A press on the bar starts a drag and does not reach the page's handlers or focus.
  if (hit.part != ScrollPart::None) {
    r.dragging_ = v;
    invalidate();
    return;
  }
  raise("mousedown", hit.element, pt);
  // The press gives the focus: to the field, the link, else the page.
  Element* focus = hit.control ? hit.control : hit.link;
  Element* was = v->doc_->activeElement();
  v->doc_->setActiveElement(focus);
  if (was != v->doc_->activeElement()) {
    // A text field changed while it had the focus reports it as it loses it.
    if (isTextField(was) && was->value() != r.focusValue_) raise("change", was, pt);
    raise("blur", was, pt);
    r.focusValue_ = isTextField(focus) ? focus->value() : std::string();
    raise("focus", focus, pt);
  }
  // When textAreaMouseDown takes the press, no caret is placed and no selection drag starts.
  if (focus && controlKind(*focus) == "textarea" && v->textAreaMouseDown(*focus, pt)) {
    invalidate();
    return;
  }
  if (focus && isTextField(focus)) {
    // Shift extends the selection from the caret. Otherwise a new caret is placed and the drag in
    // mouseMove extends it.
    v->placeCaret(*focus, pt, GetKeyState(VK_SHIFT) < 0);
    r.selecting_ = focus;
    r.selectingView_ = v;
  }
  if (focus && controlKind(*focus) == "select" && !focus->hasAttribute("disabled"))
    if (auto box = v->boxHere(*focus)) r.openSelectList(*focus, *box);
  invalidate();
}

void PageView::mouseMove(POINT pt) {
  PageView& r = root();
  // A drag in progress comes first, in this order: a text area's thumb, a text selection, then the
  // view's scroll thumb. Only without one is the point hit tested for hovering.
  if (r.thumbArea_) {
    r.thumbView_->dragTextAreaThumb(pt);
    invalidate();
    return;
  }
  if (r.selecting_) {
    r.selectingView_->placeCaret(*r.selecting_, pt, true);
    if (controlKind(*r.selecting_) == "textarea") r.selectingView_->keepCaretInView(*r.selecting_);
    invalidate();
    return;
  }
  if (r.dragging_ && r.pressedPart_ == ScrollPart::Thumb) {
    PageView* v = r.dragging_;
    const PageScrollBar sb(v->scrollBarRect(), v->contentHeight(), v->viewHeight(), v->scrollTop_);
    // The thumb's new top, less the press offset, becomes a scroll position.
    v->scrollTo(sb.positionForThumb(pt.y - r.dragOffset_));
    return;
  }
  const PageHit hit = hitTest(pt);
  if (hit.link != r.hovered_) {
    r.hovered_ = hit.link;
    if (r.actions_.hover) r.actions_.hover(hit.link);
  }
  // After the link's own status text, so that a handler's text stays.
  if (hit.element != r.under_) {
    Element* was = r.under_;
    r.under_ = hit.element;
    if (was) raise("mouseout", was, pt);
    if (hit.element) raise("mouseover", hit.element, pt);
  }
}

bool PageView::raise(const char* type, Element* target, POINT pt, int keyCode) {
  PageView& r = root();
  // Without a target or an event handler the default action goes ahead, so true means not
  // cancelled. A handler that returns false cancels it.
  if (!target || !r.actions_.event) return true;
  DomEvent e;
  e.type = type;
  e.target = target;
  e.client = pt;
  // A mouse event reports button 1; a key event with a nonzero code reports button 0.
  e.button = keyCode ? 0 : 1;
  e.keyCode = keyCode;
  return r.actions_.event(e);
}

void PageView::mouseUp(POINT pt) {
  PageView& r = root();
  const PageHit down = r.pressed_;
  const bool wasScrolling = r.dragging_ != nullptr;
  // Every press state is cleared before anything else, so a handler that throws or returns early
  // leaves no drag behind.
  r.pressed_ = {};
  r.dragging_ = nullptr;
  r.selecting_ = nullptr;
  r.thumbArea_ = nullptr;
  r.pressedPart_ = ScrollPart::None;
  if (wasScrolling) {
    invalidate();
    return;
  }
  const PageHit hit = hitTest(pt);
  if (!hit.view) return;
  raise("mouseup", hit.element, pt);
  // A click needs the press and the release on the same element, link or control.
  const bool sameTarget = hit.element == down.element || (hit.link && hit.link == down.link) ||
                          (hit.control && hit.control == down.control);
  // A check box is ticked before its click handler runs, which sees the new
  // state and can take the tick back.
  if (sameTarget && hit.control && hit.control == down.control && controlKind(*hit.control) == "checkbox" &&
      !hit.control->hasAttribute("disabled")) {
    hit.control->setChecked(!hit.control->checked());
    if (raise("click", hit.element, pt))
      raise("change", hit.control, pt);
    else
      hit.control->setChecked(!hit.control->checked());
    invalidate();
    return;
  }
  // A cancelled click stops the control's action and the link's follow.
  if (sameTarget && !raise("click", hit.element, pt)) return;
  if (hit.control && hit.control == down.control) {
    activate(hit);
    return;
  }
  // A link is followed only when it was both pressed and released.
  if (hit.link && hit.link == down.link && r.actions_.follow) r.actions_.follow(hit.link);
}

void PageView::doubleClick(POINT pt) {
  // The first press already placed the caret in a field; the double click then selects the word
  // around it.
  mouseDown(pt);
  PageView& r = root();
  if (!r.selecting_) return;
  selectWord(*r.selecting_);
  // The word stays chosen while the button is held.
  r.selecting_ = nullptr;
  invalidate();
}

std::optional<std::string> PageView::fieldSelection() {
  PageView& v = focusedView();
  Element* active = v.doc_ ? v.doc_->activeElement() : nullptr;
  if (!isTextField(active)) return std::nullopt;
  return selectedText(*active);
}

void PageView::activate(const PageHit& hit) {
  Element* c = hit.control;
  const std::string kind = controlKind(*c);
  // A disabled control does nothing.
  if (c->hasAttribute("disabled")) return;
  PageView& r = root();
  Element* form = c->form();
  if (kind == "checkbox") {
    c->setChecked(!c->checked());
  } else if (kind == "radio") {
    // One of the group: the buttons of that name in the same form.
    const std::vector<Element*> group = form ? form->formElements() : c->document().all();
    for (Element* o : group)
      if (o != c && controlKind(*o) == "radio" && o->name() == c->name() && !c->name().empty()) o->setChecked(false);
    c->setChecked(true);
  } else if (kind == "submit" || kind == "image" || (c->tagName() == "BUTTON" && c->type() == "submit")) {
    // Submit passes the form, the button and, for an image input, the click point.
    if (form && r.actions_.submit) r.actions_.submit(form, c, hit.at);
  } else if (kind == "reset" || (c->tagName() == "BUTTON" && c->type() == "reset")) {
    if (form) resetForm(*form);
  }
  invalidate();
}

void PageView::wheel(POINT pt, int delta) {
  if (root().openSelect_ && root().selectWheel(delta)) return;
  PageHit hit = hitTest(pt);
  // A text area under the pointer scrolls first and keeps the wheel when it can move.
  if (hit.control && hit.view && controlKind(*hit.control) == "textarea" &&
      hit.view->scrollTextArea(*hit.control, -delta * 3 / 120)) {
    invalidate();
    return;
  }
  PageView* v = hit.view ? hit.view : this;
  // 120 per notch gives 3 lines, with the sign turned so that a positive delta scrolls up. For
  // example delta 120 gives -3 lines.
  const int lines = -delta * 3 / 120;
  // A frame that cannot scroll further hands the wheel to the page around it.
  while (v && !v->scrollBy(lines * kLineStep)) v = v->parent_;
}

// The view that has the focus: down through the frames that hold it.
PageView& PageView::focusedView() {
  PageView* v = this;
  // Follows an active FRAME or IFRAME into its child view, at most 16 levels deep.
  for (int depth = 0; depth < 16; ++depth) {
    Element* active = v->doc_ ? v->doc_->activeElement() : nullptr;
    if (!active || (active->tagName() != "FRAME" && active->tagName() != "IFRAME")) break;
    PageView* inner = v->frameView(*active);
    if (!inner) break;
    v = inner;
  }
  return *v;
}

bool PageView::key(UINT vk) {
  // An open select list takes the key first.
  if (root().openSelect_ && root().selectKey(vk)) return true;
  PageView* v = &focusedView();
  Element* active = v->doc_ ? v->doc_->activeElement() : nullptr;
  // A cancelled keydown counts as handled, so no default scrolling or editing follows.
  if (!raise("keydown", active, {0, 0}, static_cast<int>(vk))) return true;
  const std::string kind = active ? controlKind(*active) : std::string();
  if (kind == "select" || kind == "listbox") {
    if (vk == VK_UP || vk == VK_DOWN) {
      const auto options = optionsOf(*active);
      if (options.empty()) return true;
      size_t at = 0;
      for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->selected()) at = i;
      const size_t next = vk == VK_UP ? (at > 0 ? at - 1 : 0) : std::min(options.size() - 1, at + 1);
      active->setValue(optionValue(*options[next]));
      // At the first or last option the value stays put, and change fires only when the option
      // moved.
      if (next != at) raise("change", active, {0, 0});
      invalidate();
      return true;
    }
  }
  const bool button = kind == "submit" || kind == "reset" || kind == "button" || kind == "image" ||
                      (active && active->tagName() == "BUTTON");
  // Space toggles check boxes and radios, and presses buttons as Enter does, through the same path
  // as a click.
  if (((kind == "checkbox" || kind == "radio") && vk == VK_SPACE) || (button && (vk == VK_SPACE || vk == VK_RETURN))) {
    PageHit h;
    h.view = v;
    h.control = active;
    activate(h);
    return true;
  }
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  // The field's commands are tried first, then text-area keys, then caret moves. The first that
  // takes the key ends the search.
  if (isTextField(active) && fieldCommand(*active, vk, ctrl, shift)) {
    if (kind == "textarea") v->keepCaretInView(*active);
    invalidate();
    return true;
  }
  if (kind == "textarea" && v->textAreaKey(*active, vk, shift)) {
    invalidate();
    return true;
  }
  if (isTextField(active) && moveCaret(*active, vk, shift)) {
    invalidate();
    return true;
  }
  // Other keys in a text field do not scroll the page. Up and Down are still reported as handled,
  // while Page Up and Page Down fall through to scroll.
  if (isTextField(active) && vk != VK_PRIOR && vk != VK_NEXT) return vk == VK_UP || vk == VK_DOWN;
  const int page = std::max(kLineStep, v->viewHeight() - kLineStep);
  switch (vk) {
    case VK_UP: return v->scrollBy(-kLineStep), true;
    case VK_DOWN: return v->scrollBy(kLineStep), true;
    case VK_PRIOR: return v->scrollBy(-page), true;
    case VK_NEXT:
    case VK_SPACE: return v->scrollBy(page), true;
    case VK_HOME: return v->scrollTo(0), true;
    // The content height is clamped by scrollTo to the last screen.
    case VK_END: return v->scrollTo(v->contentHeight()), true;
    default: return false;
  }
}

bool PageView::character(char ansi) {
  PageView* v = &focusedView();
  Element* field = v->doc_ ? v->doc_->activeElement() : nullptr;
  if (!raise("keypress", field, {0, 0}, static_cast<unsigned char>(ansi))) return true;
  // A disabled or read-only field takes no characters, and neither does anything that is not a
  // text field.
  if (!isTextField(field) || field->hasAttribute("disabled") || field->hasAttribute("readonly")) return false;
  const std::string control = controlKind(*field);
  const unsigned char c = static_cast<unsigned char>(ansi);
  std::string value = field->value();
  // Typing, Backspace and Enter take the selection's place.
  std::size_t from = field->selectionStart();
  const std::size_t to = field->selectionEnd();
  const bool chosen = from != to;
  std::string with;
  auto kind = Element::Undo::Typing;
  if (c == '\b') {
    // One character back, however many bytes it takes.
    if (!chosen) from = previousChar(value, to);
    if (from == to) return true;
    kind = chosen ? Element::Undo::Other : Element::Undo::Erasing;
  } else if (c == '\r') {
    if (control != "textarea") {
      // Enter in a single-line field submits its form with no button and inserts nothing. A text
      // area gets a CRLF.
      if (Element* form = field->form(); form && root().actions_.submit) root().actions_.submit(form, nullptr, POINT{0, 0});
      return true;
    }
    with = "\r\n";
  } else if (c >= 0x20 && c != 0x7F) {
    const auto max = leadingInt(field->attribute("maxlength"));
    // maxlength counts ANSI bytes of the text outside the selection. For example maxlength 5 and
    // "abcde" with nothing selected gives kept 5, so the key is ignored. With "cd" selected, kept
    // is 3 and the key replaces the selection.
    const std::size_t kept = qv::os::utf8ToAnsi(value).size() - qv::os::utf8ToAnsi(selectedText(*field)).size();
    if (!max || *max < 0 || kept < static_cast<size_t>(*max))
      with = qv::os::ansiToUtf8(std::string(1, ansi));
    else if (!chosen)
      return true;
  } else {
    return false;
  }
  // Offsets are in the value's UTF-8 bytes. The caret lands after the inserted text.
  value.replace(from, to - from, with);
  editField(*field, value, from + with.size(), kind);
  if (control == "textarea") v->keepCaretInView(*field);
  invalidate();
  return true;
}

bool PageView::scrollToFragment(const std::string& fragment) {
  // The fragment is percent-decoded and a leading '#' is dropped.
  std::string name = percentDecode(fragment);
  if (!name.empty() && name[0] == '#') name.erase(0, 1);
  if (name.empty() || !doc_) return false;
  Element* target = nullptr;
  for (Element* a : doc_->anchors())
    if (a->name() == name) target = target ? target : a;
  if (!target)
    for (Element* e : doc_->all())
      if (e->id() == name) {
        target = e;
        break;
      }
  if (!target) return false;
  const auto box = boxHere(*target);
  if (!box) return false;
  const RECT vp = viewport();
  // Scrolls so the target's box top meets the viewport's top, clamped by scrollTo. It returns
  // false when the view is already there.
  return scrollTo(scrollTop_ + box->top - vp.top);
}

}  // namespace qv::browser
