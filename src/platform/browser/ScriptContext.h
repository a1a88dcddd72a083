// The pages' script engine (SpiderMonkey): one context for each thread
// that runs pages, made on first use, with the limits every page's scripts
// run under. Scripts run on the thread of the control that shows the page,
// as the platform's do.
//
// - Memory: the context's heap has a ceiling; a script that reaches it
//   fails with "out of memory" and the page goes on without it.
// - Time: a script that runs longer than the limit (without coming back to
//   the message loop) is interrupted by a watchdog thread; the question
//   given to ScriptRun decides whether it goes on for another period or
//   stops. It is asked on the script's own thread, at a point where the
//   engine is consistent.
#pragma once

#include <jsapi.h>

#include <chrono>
#include <cstddef>
#include <functional>

namespace qv::browser {

struct ScriptLimits {
  std::chrono::milliseconds runTime{5000};  // before the question
  std::size_t heapBytes = 64u << 20;
};
// The limits of contexts made from now on (runTime applies at once).
ScriptLimits scriptLimits();
void setScriptLimits(const ScriptLimits& limits);

// This thread's context, made on first use.
JSContext* scriptContext();

// A script entered from outside (a page loading, an event, a timer); nested
// entries (a script that raises an event) share the outermost one's clock.
// `goOn` is asked when the time runs out: true gives the script another
// period, false stops it (its evaluation fails without an exception).
class ScriptRun {
 public:
  ScriptRun(JSContext* cx, std::function<bool()> goOn);
  ~ScriptRun();
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
  // Whether the run was stopped at the question.
  bool stopped() const { return stopped_; }

 private:
  friend bool scriptInterrupted(JSContext* cx);
  JSContext* cx_;
  std::function<bool()> goOn_;
  ScriptRun* outer_;
  bool stopped_ = false;
};

// Held by whatever keeps roots in this thread's context (a page's window):
// the context is destroyed with its thread only when none is left.
class ScriptRoots {
 public:
  ScriptRoots();
  ~ScriptRoots();
  ScriptRoots(const ScriptRoots&) = delete;
  ScriptRoots& operator=(const ScriptRoots&) = delete;
};

// While a script waits for a person (alert, confirm, prompt, a dialog) its
// time stands still.
class ScriptPause {
 public:
  ScriptPause();
  ~ScriptPause();
  ScriptPause(const ScriptPause&) = delete;
  ScriptPause& operator=(const ScriptPause&) = delete;
};

}  // namespace qv::browser
