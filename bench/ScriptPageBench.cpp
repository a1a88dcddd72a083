// The demo disc's script page (examples/disc/menu.html) from load to its
// first paint as the control does it: with its scripts (a realm made, the
// scripts run with their document.write, onload) beside the same page with
// scripts off, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchDesktop.h"
#include "RatioReporter.h"
#include "platform/browser/HtmlDocument.h"
#include "platform/browser/PageView.h"
#include "platform/browser/ScriptWindow.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/Paths.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
const RECT kAll{0, 0, kWidth, kHeight};

struct Fixture {
  qvbench::DesktopFolder folder{"qvbench-script"};
  HDC dc = nullptr;
  std::string path = qv::os::toWindowsPath(std::string(QV_SOURCE_DIR) + "/examples/disc/menu.html");
  Fixture() {
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateCompatibleBitmap(dc, kWidth, kHeight));
  }
};
Fixture& fixture() {
  static Fixture f;
  return f;
}

void firstPaint(bool scripts) {
  Fixture& f = fixture();
  auto doc = qv::browser::Document::load(f.path);
  qv::browser::ViewOptions options;
  options.scripts = scripts;
  std::unique_ptr<qv::browser::ScriptWindow> window;
  if (scripts) {
    window = std::make_unique<qv::browser::ScriptWindow>(doc, qv::browser::ScriptSite{});
    window->load();
  }
  qv::browser::PageView view(doc, options);
  view.setBounds(kAll);
  view.paint(f.dc, kAll);
  benchmark::DoNotOptimize(view.contentHeight());
}

void ScriptPage(benchmark::State& state) {
  for (auto _ : state) firstPaint(true);
}
void PlainPage(benchmark::State& state) {
  for (auto _ : state) firstPaint(false);
}
BENCHMARK(PlainPage)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return qvbench::runWithRatios(argc, argv, {{"script page to first paint", "ScriptPage", "PlainPage", 2.0}});
}
