#include "platform/browser/ScriptContext.h"

#include <js/Initialization.h>
#include <js/Stack.h>

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The engine keeps its heap in memory it maps itself, which the leak
// checker does not search: what the engine allocates and reaches only from
// there would be reported as leaked at every check (the fuzz targets check
// after each input). Leaks of our own objects are still found.
#if defined(__SANITIZE_ADDRESS__)
#define QV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_LEAK_CHECKED 1
#endif
#endif
#ifdef QV_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libmozjs-102.so\n"; }
#endif

namespace qv::browser {
namespace {

std::mutex limitsMutex;
ScriptLimits currentLimits;

// Wakes the context's thread when a run's time is up. It lives as long as
// the process (a detached thread waiting on its condition), so that no
// exit order can leave it joinable.
struct Watchdog {
  std::mutex m;
  std::condition_variable cv;
  JSContext* cx = nullptr;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::atomic<bool> expired{false};
  bool quit = false;

  void arm(std::chrono::milliseconds after) {
    {
      std::lock_guard l(m);
      deadline = std::chrono::steady_clock::now() + after;
      expired = false;
    }
    cv.notify_one();
  }
  void disarm() {
    {
      std::lock_guard l(m);
      deadline.reset();
      expired = false;
    }
    cv.notify_one();
  }
  static void run(const std::shared_ptr<Watchdog>& self) {
    std::unique_lock l(self->m);
    while (!self->quit) {
      if (!self->deadline) {
        self->cv.wait(l);
      } else if (std::chrono::steady_clock::now() >= *self->deadline) {
        self->deadline.reset();
        self->expired = true;
        JS_RequestInterruptCallback(self->cx);
      } else {
        self->cv.wait_until(l, *self->deadline);
      }
    }
  }
};

struct ThreadContext {
  JSContext* cx = nullptr;
  int liveWindows = 0;  // holders of roots in the context (ScriptRoots)
  std::shared_ptr<Watchdog> dog;
  ScriptRun* current = nullptr;
  ~ThreadContext() {
    if (!cx) return;
    {
      std::lock_guard l(dog->m);
      dog->quit = true;
    }
    dog->cv.notify_one();
    // Pages still shown at exit keep their roots: only a context without
    // any is destroyed, the rest goes with the process.
    if (liveWindows == 0) JS_DestroyContext(cx);
  }
};
thread_local ThreadContext threadContext;

}  // namespace

bool scriptInterrupted(JSContext*) {
  ThreadContext& tc = threadContext;
  if (!tc.dog || !tc.dog->expired.exchange(false)) return true;
  ScriptRun* run = tc.current;
  if (!run) return true;
  if (run->goOn_ && run->goOn_()) {
    tc.dog->arm(scriptLimits().runTime);
    return true;
  }
  run->stopped_ = true;
  return false;
}

ScriptLimits scriptLimits() {
  std::lock_guard l(limitsMutex);
  return currentLimits;
}

void setScriptLimits(const ScriptLimits& limits) {
  std::lock_guard l(limitsMutex);
  currentLimits = limits;
}

JSContext* scriptContext() {
  ThreadContext& tc = threadContext;
  if (tc.cx) return tc.cx;
  static std::once_flag once;
  static bool initialised = false;
  std::call_once(once, [] {
    initialised = JS_Init();
    // The engine's helper threads must be stopped before its own statics
    // go at exit; contexts still alive then are left as they are.
    if (initialised) std::atexit([] { JS_ShutDown(); });
  });
  if (!initialised) return nullptr;
  const ScriptLimits limits = scriptLimits();
  JSContext* cx = JS_NewContext(static_cast<uint32_t>(limits.heapBytes));
  if (!cx) return nullptr;
  // Deep recursion fails with "too much recursion" well inside the stack of
  // any thread that shows pages.
  JS_SetNativeStackQuota(cx, 256 * 1024);
  JS_SetGCParameter(cx, JSGC_MAX_BYTES, static_cast<uint32_t>(limits.heapBytes));
  if (!JS::InitSelfHostedCode(cx)) {
    JS_DestroyContext(cx);
    return nullptr;
  }
  JS_AddInterruptCallback(cx, scriptInterrupted);
  tc.dog = std::make_shared<Watchdog>();
  tc.dog->cx = cx;
  std::thread([dog = tc.dog] { Watchdog::run(dog); }).detach();
  tc.cx = cx;
  return cx;
}

ScriptRun::ScriptRun(JSContext* cx, std::function<bool()> goOn)
    : cx_(cx), goOn_(std::move(goOn)), outer_(threadContext.current) {
  threadContext.current = this;
  if (!outer_ && threadContext.dog) threadContext.dog->arm(scriptLimits().runTime);
}

ScriptRun::~ScriptRun() {
  threadContext.current = outer_;
  if (!outer_ && threadContext.dog) threadContext.dog->disarm();
}

ScriptPause::ScriptPause() {
  if (threadContext.current && threadContext.dog) threadContext.dog->disarm();
}

ScriptPause::~ScriptPause() {
  if (threadContext.current && threadContext.dog) threadContext.dog->arm(scriptLimits().runTime);
}

ScriptRoots::ScriptRoots() { ++threadContext.liveWindows; }

ScriptRoots::~ScriptRoots() { --threadContext.liveWindows; }

}  // namespace qv::browser
