// A page's scripts: the window object of one shown document, with its
// document, elements, events and timers over the document model, run by the
// script engine (ScriptContext.h). What the scripts do beyond the page (a
// message box, a new window, the status bar, going back) they ask of the
// control that shows the page through a ScriptSite.
//
// - Loading: SCRIPT elements run in document order, inline or from their
//   src; what document.write gives while one runs is parsed in after it
//   (and its scripts run in their turn); then the body's onload.
// - Events raised at an element go up through its parents (on<type>
//   attributes, or functions a script set) until one sets cancelBubble;
//   a handler returning false, or event.returnValue = false, cancels the
//   default action.
// - Errors go to the site with line, character, code, message and address;
//   when the site says no more, the page's scripts stop for good.
// Text is UTF-8, as in the document model.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser/HtmlDocument.h"
#include "platform/os/Types.h"

namespace qv::browser {

struct ScriptError {
  long line = 0, character = 0, code = 0;
  std::string message, url;
};

class ScriptWindow;

// A window that a script opened in another control of the host's: the
// window that control shows now (nullptr while it loads or once it is
// gone), its close, whether it has been closed, its address and its
// navigation to another.
struct ScriptPeer {
  std::function<ScriptWindow*()> window;
  std::function<void()> close;
  std::function<bool()> closed;
  std::function<std::string()> url;
  std::function<void(const std::string& url)> navigate;
};

struct ScriptSite {
  // An empty peer when the new window is none of our controls.
  std::function<ScriptPeer(const std::string& url, const std::string& name, const std::string& features)> open;
  std::function<void()> close;
  std::function<void()> print;
  std::function<void(const std::string& text)> alert;
  std::function<bool(const std::string& text)> confirm;
  // nullopt: cancelled.
  std::function<std::optional<std::string>(const std::string& text, const std::string& value)> prompt;
  std::function<void(const std::string& text)> status;
  std::function<void(const std::string& url)> navigate;
  // A frame's own navigation (frame name, address); the frames' windows
  // navigate through it.
  std::function<void(const std::string& frame, const std::string& url)> navigateFrame;
  std::function<void(int delta)> historyGo;
  std::function<int()> historyLength;
  // false: the page's scripts stop.
  std::function<bool(const ScriptError& error)> error;
  // A script has run too long: true lets it go on.
  std::function<bool()> goOn;
  HWND timerWindow = nullptr;  // receives WM_TIMER for the page's timers
};

// An event raised at an element by the person's mouse or keys.
struct DomEvent {
  std::string type;  // "click", "mouseover", ...
  Element* target = nullptr;
  POINT client{0, 0};
  int button = 0;   // 1 left, 2 right, 4 middle
  int keyCode = 0;
  bool shift = false, ctrl = false, alt = false;
};

// The frames of a page get windows of their own, made and loaded after the
// page's scripts and before its onload; their parent and top are the
// page's window, and the page's frames list holds them.
class ScriptWindow {
 public:
  // A page opened by a script of `opener`'s sees that window as its opener
  // and shares its compartment, as a frame shares its page's.
  ScriptWindow(std::shared_ptr<Document> doc, ScriptSite site, ScriptWindow* parent = nullptr,
               ScriptWindow* opener = nullptr);
  ~ScriptWindow();
  ScriptWindow(const ScriptWindow&) = delete;
  ScriptWindow& operator=(const ScriptWindow&) = delete;

  const std::shared_ptr<Document>& document() const { return doc_; }
  // Whether the engine is there and the page's scripts have not been stopped.
  bool alive() const;

  void load();    // the scripts in order, then onload
  void unload();  // onunload; the timers stop
  // false: a handler cancelled the event's default action.
  bool dispatch(const DomEvent& event);
  // The code of a "javascript:" address; its result, when a string, is what
  // the page would show instead (returned, the page is not replaced).
  std::optional<std::string> runUrl(const std::string& url);
  // Runs code on the page as a script of its own (the driver's eval); the
  // result as text, nullopt on an error (reported as any other).
  std::optional<std::string> eval(const std::string& code);
  // A WM_TIMER of the site's window; false when the id is not the page's.
  bool timer(UINT_PTR id);
  static bool isTimerId(UINT_PTR id);
  // The window of this page or of one of its frames that shows `doc`.
  ScriptWindow* windowOf(const Document* doc);
  // After a frame navigated on its own: its window is made anew.
  void framesChanged();

  const std::string& status() const { return status_; }

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  void loadFrames();
  bool linkToParent();
  std::shared_ptr<Document> doc_;
  ScriptSite site_;
  ScriptWindow* parent_ = nullptr;
  std::vector<std::unique_ptr<ScriptWindow>> frames_;
  std::string status_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv::browser
