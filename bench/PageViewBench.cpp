// The browser control's page view: loading, laying out and painting the
// demo disc's start page, a page of 200 KB and one of 10 MB, and pages of
// 1 MB and 10 MB in the demo disc's own layout (a header, then one content wrapper), each beside
// a bare libxml2 parse of the same bytes and, for the disc layout, the
// layout engine's whole layout of the page, in the same run. A walk over
// the largest disc page times each step a person takes (the wheel,
// page-down, End, page-up, Home) with the control's work between messages
// in the gaps between them. After the runs it prints the figures with their
// aims: the first screen of the 1 MB page within 0.2 of the engine's whole
// layout of it, the worst scroll step of the walk under 5 ms, the peak of
// memory while a page loads, lays out and paints under 3 times libxml2's
// tree, freeing a page under 50 ms.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser/HtmlDocument.h"
#include "platform/browser/HtmlLoader.h"
#include "platform/browser/PageLayout.h"
#include "platform/browser/PageResources.h"
#include "platform/browser/PageView.h"
#include "platform/desktop/Clock.h"
#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/Paths.h"

// Every allocation of the process, counted: the live bytes and their peak.
namespace {
std::atomic<long long> gLive{0}, gPeak{0};
void counted(void* p) {
  if (!p) return;
  const long long now = gLive += static_cast<long long>(malloc_usable_size(p));
  long long peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}
void uncounted(void* p) {
  if (p) gLive -= static_cast<long long>(malloc_usable_size(p));
}
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  counted(p);
  return p;
}
void* calloc(size_t n, size_t size) {
  void* p = __libc_calloc(n, size);
  counted(p);
  return p;
}
void* realloc(void* old, size_t n) {
  const long long was = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
  void* p = __libc_realloc(old, n);
  // A failed growth keeps the old block; a size of 0 frees it.
  if (p || n == 0) gLive -= was;
  counted(p);
  return p;
}
void free(void* p) {
  uncounted(p);
  __libc_free(p);
}
void* memalign(size_t align, size_t n) {
  void* p = __libc_memalign(align, n);
  counted(p);
  return p;
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
  *out = memalign(align, n);
  return *out ? 0 : ENOMEM;
}
}

namespace {

using qv::browser::Document;
using qv::browser::PageView;

constexpr int kWidth = 640, kHeight = 480;
// A long page of 10 MB, well within the control's byte limit.
constexpr size_t kBigPage = std::min<size_t>(10u << 20, qv::browser::kMaxPageBytes - (64u << 10));

// A disc's catalogue page: sections with a heading, a paragraph, a list of
// links and a small table, repeated up to `bytes`.
std::string catalogue(size_t bytes) {
  static const char* const kWords[] = {"setup", "program", "manual", "picture", "folder", "disc",  "menu",
                                       "install", "read",   "start",  "version", "update", "driver", "help"};
  std::string html =
      "<html><head><title>Catalogue</title><style>h3 { color: #1f3f7f } td { border: 1px solid #ccc }</style>"
      "</head><body bgcolor=\"#ffffff\">\n";
  for (int section = 1; html.size() < bytes; ++section) {
    html += "<h3>Section " + std::to_string(section) + "</h3>\n<p>";
    for (int w = 0; w < 60; ++w) html += std::string(kWords[(section * 7 + w * 3) % 14]) + (w % 12 == 11 ? ".\n" : " ");
    html += "</p>\n<ul>";
    for (int i = 0; i < 4; ++i)
      html += "<li><a href=\"item" + std::to_string(section) + "_" + std::to_string(i) + ".html\">" +
              kWords[(section + i) % 14] + " " + std::to_string(i) + "</a></li>";
    html += "</ul>\n<table cellpadding=2><tr><td>Size</td><td align=right>" + std::to_string(section * 13 % 997) +
            " KB</td></tr></table>\n";
  }
  return html + "</body></html>\n";
}

// The same sections in the demo disc's layout: a header, then everything
// in one wrapper.
std::string discLayout(size_t bytes) {
  std::string html = catalogue(bytes);
  const size_t body = html.find("<body");
  const size_t open = html.find('>', body) + 1;
  html.insert(open, "<div id=\"head\"><img src=\"logo.gif\" width=\"300\" height=\"44\" alt=\"Disc\"></div>\n"
                    "<div id=\"page\">\n");
  html.insert(html.rfind("</body>"), "</div>\n");
  return html;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The thread's own time: on a machine shared with other work a step's worst
// wall time is mostly the waits of a thread put aside, not the step.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Fixture {
  std::string dir;
  std::map<std::string, std::string> files;  // name -> host path
  HDC dc = nullptr;

  Fixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    qv::desktop::resetDesktop();
    qv::desktop::profile().cDrive = dir + "/C";
    std::filesystem::create_directories(qv::desktop::profile().cDrive);
    qv::desktop::Clock::useVirtual(0);
    files["disc"] = std::string(QV_SOURCE_DIR) + "/examples/disc/index.html";
    files["200k"] = write("page200k.html", catalogue(200u << 10));
    files["big"] = write("pagebig.html", catalogue(kBigPage));
    files["disc1m"] = write("disc1m.html", discLayout(1u << 20));
    files["discbig"] = write("discbig.html", discLayout(kBigPage));
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateCompatibleBitmap(dc, kWidth, kHeight));
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

const RECT kAll{0, 0, kWidth, kHeight};

// The size of libxml2's tree of a page: what its parse leaves allocated.
long long libxmlTreeBytes(const std::string& html) {
  const long long before = gLive.load();
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                      HTML_PARSE_COMPACT);
  const long long tree = gLive.load() - before;
  xmlFreeDoc(doc);
  return tree;
}

std::map<std::string, double> gResults;

void LibXml2Parse(benchmark::State& state, const char* page) {
  const std::string html = Fixture::read(fixture().files[page]);
  for (auto _ : state) {
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET | HTML_PARSE_COMPACT);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}

// What the control does for a new page: load it, lay it out in the
// window, paint it once.
void LoadLayoutPaint(benchmark::State& state, const char* page) {
  Fixture& f = fixture();
  const std::string path = qv::os::toWindowsPath(f.files[page]);
  const std::string html = Fixture::read(f.files[page]);
  long long peak = 0;
  double firstScreen = 0, freeing = 0;
  for (auto _ : state) {
    const long long base = gLive.load();
    gPeak = base;
    const auto start = std::chrono::steady_clock::now();
    auto view = std::make_unique<PageView>(Document::load(path), qv::browser::ViewOptions{});
    view->setBounds(kAll);
    view->paint(f.dc, kAll);
    benchmark::DoNotOptimize(view->contentHeight());
    firstScreen = msSince(start);
    const auto freed = std::chrono::steady_clock::now();
    view.reset();
    freeing = msSince(freed);
    peak = gPeak.load() - base;
  }
  gResults[std::string("first screen ms, ") + page] = firstScreen;
  gResults[std::string("freeing ms, ") + page] = freeing;
  const long long tree = libxmlTreeBytes(html);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["libxml2_tree_MB"] = static_cast<double>(tree) / 1e6;
  state.counters["peak_over_tree"] = tree > 0 ? static_cast<double>(peak) / static_cast<double>(tree) : 0;
  gResults[std::string("peak over libxml2's tree, ") + page] = tree > 0 ? static_cast<double>(peak) / tree : 0;
  gResults[std::string("libxml2 tree KB, ") + page] = static_cast<double>(tree) / 1024;
}

// Where a page's peak goes, part by part, each measured from the live
// bytes before it: the document model (and the peak of its load, which
// holds libxml2's tree while the model is built), the engine's document
// (the page written out and read by the engine: its parse tree, then its
// element objects), the layout (with the pictures it decodes) and the
// paint. Fonts and the default style sheet are the process's, shared by all
// pages, and not in these figures.
void PageParts(benchmark::State& state, const char* page) {
  Fixture& f = fixture();
  const std::string path = qv::os::toWindowsPath(f.files[page]);
  struct Part {
    long long live = 0, peak = 0;
  } parts[4];
  auto measure = [](Part& part, auto&& step) {
    const long long before = gLive.load();
    gPeak = before;
    step();
    part = {gLive.load() - before, gPeak.load() - before};
  };
  for (auto _ : state) {
    std::shared_ptr<Document> doc;
    measure(parts[0], [&] { doc = Document::load(path); });
    qv::browser::PageResources resources;
    std::unique_ptr<qv::browser::PageLayout> layout;
    measure(parts[1], [&] {
      layout = std::make_unique<qv::browser::PageLayout>(resources, *doc, qv::browser::PageSlice{},
                                                         qv::browser::LayoutOptions{}, nullptr);
    });
    measure(parts[2], [&] { layout->layout(kWidth, kHeight); });
    measure(parts[3], [&] { layout->draw(f.dc, 0, 0, kAll, POINT{0, 0}); });
  }
  static const char* const kNames[] = {"model", "engine document", "layout", "paint"};
  for (int i = 0; i < 4; ++i) {
    gResults[std::string("KB live, ") + kNames[i] + ", " + page] = static_cast<double>(parts[i].live) / 1024;
    gResults[std::string("KB peak, ") + kNames[i] + ", " + page] = static_cast<double>(parts[i].peak) / 1024;
  }
}

// A page scrolled to its middle and painted there once.
std::unique_ptr<PageView> scrolledView(const char* page) {
  Fixture& f = fixture();
  auto view = std::make_unique<PageView>(Document::load(qv::os::toWindowsPath(f.files[page])),
                                         qv::browser::ViewOptions{});
  view->setBounds(kAll);
  view->scrollTo(view->contentHeight() / 2);
  view->paint(f.dc, kAll);
  return view;
}

// A repaint of the page scrolled to its middle, its slices there laid out.
void RepaintScrolled(benchmark::State& state, const char* page) {
  Fixture& f = fixture();
  auto view = scrolledView(page);
  for (auto _ : state) view->paint(f.dc, kAll);
  const auto start = std::chrono::steady_clock::now();
  constexpr int kRounds = 20;
  for (int i = 0; i < kRounds; ++i) view->paint(f.dc, kAll);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRounds;
  gResults[std::string("repaint ms, scrolled ") + page] = ms;
}

// One step of the wheel (3 lines) on the scrolled page: the scroll and the
// paint that follows it.
void WheelStep(benchmark::State& state, const char* page) {
  Fixture& f = fixture();
  auto view = scrolledView(page);
  int step = PageView::kLineStep * 3;
  for (auto _ : state) {
    if (!view->scrollBy(step)) step = -step;
    view->paint(f.dc, kAll);
  }
}

// A person's walk over the page: the wheel and page-down from the top, to
// the end and page-up from there, home and page-down again. Each step is a
// key or a notch and the paint after it; between steps the control gets
// the time a key's repeat leaves (kGap), in which it lays out ahead. The
// worst step of each kind and the longest piece of work between steps
// (which delays the next step if it comes early) are kept, in the thread's
// own time.
void ScrollWalk(benchmark::State& state, const char* page) {
  Fixture& f = fixture();
  constexpr double kGap = 30;
  enum Kind { Wheel, PageDown, End, PageUp, Home };
  static const char* const kNames[] = {"wheel", "page-down", "End", "page-up", "Home"};
  std::vector<Kind> walk;
  for (int i = 0; i < 20; ++i) walk.push_back(Wheel);
  for (int i = 0; i < 30; ++i) walk.push_back(PageDown);
  walk.push_back(End);
  for (int i = 0; i < 10; ++i) walk.push_back(PageUp);
  walk.push_back(Home);
  for (int i = 0; i < 10; ++i) walk.push_back(PageDown);
  double worst[5] = {}, sum[5] = {}, idleWorst = 0;
  int count[5] = {};
  for (auto _ : state) {
    auto view = std::make_unique<PageView>(Document::load(qv::os::toWindowsPath(f.files[page])),
                                           qv::browser::ViewOptions{});
    view->setBounds(kAll);
    view->paint(f.dc, kAll);
    const int pageStep = std::max(PageView::kLineStep, view->viewHeight() - PageView::kLineStep);
    for (Kind k : walk) {
      // The gap before the step: the control's work between messages.
      const auto gap = std::chrono::steady_clock::now();
      for (;;) {
        const double unit = threadMs();
        if (!view->layAhead()) break;
        idleWorst = std::max(idleWorst, threadMs() - unit);
        if (msSince(gap) > kGap) break;
      }
      const double start = threadMs();
      switch (k) {
        case Wheel: view->scrollBy(PageView::kLineStep * 3); break;
        case PageDown: view->scrollBy(pageStep); break;
        case End: view->scrollTo(view->contentHeight()); break;
        case PageUp: view->scrollBy(-pageStep); break;
        case Home: view->scrollTo(0); break;
      }
      view->paint(f.dc, kAll);
      const double ms = threadMs() - start;
      state.SetIterationTime(ms / 1000);
      worst[k] = std::max(worst[k], ms);
      sum[k] += ms;
      ++count[k];
    }
  }
  double all = 0;
  for (int k = 0; k < 5; ++k) {
    gResults[std::string("worst ") + kNames[k] + " ms, " + page] = worst[k];
    gResults[std::string("mean ") + kNames[k] + " ms, " + page] = count[k] ? sum[k] / count[k] : 0;
    all = std::max(all, worst[k]);
  }
  gResults[std::string("worst step ms, ") + page] = all;
  gResults[std::string("longest work between steps ms, ") + page] = idleWorst;
}

// The layout engine alone: the whole page, already parsed into the
// document model, laid out by the engine in one piece.
void BareEngineLayout(benchmark::State& state, const char* page) {
  Fixture& f = fixture();
  auto doc = Document::load(qv::os::toWindowsPath(f.files[page]));
  qv::browser::PageResources resources;
  double ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    qv::browser::PageLayout layout(resources, *doc, qv::browser::PageSlice{}, {}, nullptr);
    benchmark::DoNotOptimize(layout.layout(kWidth, kHeight));
    ms = msSince(start);
  }
  gResults[std::string("bare engine whole layout ms, ") + page] = ms;
}

BENCHMARK_CAPTURE(LibXml2Parse, disc, "disc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadLayoutPaint, disc, "disc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageParts, disc, "disc")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibXml2Parse, page200k, "200k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadLayoutPaint, page200k, "200k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RepaintScrolled, page200k, "200k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibXml2Parse, pagebig, "big")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(LoadLayoutPaint, pagebig, "big")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RepaintScrolled, pagebig, "big")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WheelStep, pagebig, "big")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibXml2Parse, disc1m, "disc1m")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareEngineLayout, disc1m, "disc1m")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(LoadLayoutPaint, disc1m, "disc1m")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibXml2Parse, discbig, "discbig")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BareEngineLayout, discbig, "discbig")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(LoadLayoutPaint, discbig, "discbig")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(WheelStep, discbig, "discbig")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScrollWalk, discbig, "discbig")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n");
  for (const auto& [what, value] : gResults) std::printf("%-40s %8.2f\n", what.c_str(), value);
  const auto at = [](const char* what) { return gResults.count(what) ? gResults[what] : 0.0; };
  const double bare = at("bare engine whole layout ms, disc1m");
  std::printf("\naims:\n");
  std::printf("  first screen of the 1 MB disc page / engine's whole layout: %.2f (aim <= 0.2)\n",
              bare > 0 ? at("first screen ms, disc1m") / bare : 0.0);
  const double bigMb = static_cast<double>(kBigPage) / (1 << 20);
  std::printf("  worst scroll step of the walk at %.1f MB: %.2f ms (aim < 5 ms); wheel %.2f, page-down %.2f, End "
              "%.2f, page-up %.2f, Home %.2f; longest work between steps %.2f ms\n",
              bigMb, at("worst step ms, discbig"), at("worst wheel ms, discbig"), at("worst page-down ms, discbig"),
              at("worst End ms, discbig"), at("worst page-up ms, discbig"), at("worst Home ms, discbig"),
              at("longest work between steps ms, discbig"));
  std::printf("  peak over libxml2's tree: disc %.2f, 200 KB %.2f, 1 MB %.2f, %.1f MB %.2f (aim < 3)\n",
              at("peak over libxml2's tree, disc"), at("peak over libxml2's tree, 200k"),
              at("peak over libxml2's tree, disc1m"), bigMb, at("peak over libxml2's tree, discbig"));
  std::printf("  the disc page's parts, KB live (peak while made): model %.0f (%.0f), engine document %.0f (%.0f), "
              "layout with pictures %.0f (%.0f), paint %.0f (%.0f); libxml2's tree %.0f\n",
              at("KB live, model, disc"), at("KB peak, model, disc"), at("KB live, engine document, disc"),
              at("KB peak, engine document, disc"), at("KB live, layout, disc"), at("KB peak, layout, disc"),
              at("KB live, paint, disc"), at("KB peak, paint, disc"), at("libxml2 tree KB, disc"));
  std::printf("  freeing: 1 MB %.2f ms, %.1f MB %.2f ms (aim < 50 ms)\n", at("freeing ms, disc1m"), bigMb,
              at("freeing ms, discbig"));
  return 0;
}
