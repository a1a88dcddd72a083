// The control's side of the pages' scripts: what a script asks of the
// window that shows its page, and the boxes the control shows for scripts.
#include "platform/browser/WebBrowser.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/MessageBox.h"
#include "platform/os/user/PromptWindow.h"
#include "platform/os/user/Window.h"

namespace qv::browser {

using qv::com::ComPtr;
namespace {

// Caption of the box that offers to stop a script that runs too long.
constexpr char kScriptCaption[] = "Script";
// Used by confirm both when the host shows the message and in the system box it falls back to.
constexpr char kPageCaption[] = "Message from webpage";  // as alert's
constexpr char kTooLongText[] =
    "A script on this page is causing the browser to run slowly. If it continues to run, your computer may "
    "become unresponsive.\n\nDo you want to abort the script?";

}  // namespace

// Builds the ScriptSite callbacks that lead a page script's requests back into this control, then
// creates the ScriptWindow for doc_ and loads it. Without a page, or with scripts off in the view
// options, script_ stays nullptr.
void WebBrowser::startScripts() {
  if (!doc_ || !viewOptions().scripts) return;
  ScriptSite site;
  site.open = [this](const std::string& url, const std::string& name, const std::string& features) {
    return windowOpen(url, name, features);
  };
  site.close = [this] { windowClose(); };
  site.print = [this] { windowPrint(); };
  site.alert = [this](const std::string& text) { alert(text); };
  site.confirm = [this](const std::string& text) { return confirm(text); };
  site.prompt = [this](const std::string& text, const std::string& value) -> std::optional<std::string> {
    auto answer = qv::os::user::runPromptWindow(hwnd_, qv::os::utf8ToAnsi(text), qv::os::utf8ToAnsi(value));
    if (!answer) return std::nullopt;
    return qv::os::ansiToUtf8(*answer);
  };
  site.status = [this](const std::string& text) {
    statusText_ = text;
    fireStringEvent(DISPID_STATUSTEXTCHANGE, text);
  };
  site.navigate = [this](const std::string& url) { navigate(url, 0, {}, {}, {}); };
  site.navigateFrame = [this](const std::string& frame, const std::string& url) {
    navigate(url, 0, frame, {}, {}, -1, true);
  };
  site.historyGo = [this](int delta) {
    if (delta < 0 && history_.canGoBack()) {
      // Steps back by -delta but not past the first entry: from index 2 with delta -5, min(5, 2)
      // gives index 0. The entry is loaded with its post data and headers, and passing i marks a
      // move within history.
      const std::size_t i = history_.currentIndex() - std::min<std::size_t>(-delta, history_.currentIndex());
      const HistoryEntry e = history_.at(i);
      navigate(e.url, 0, {}, e.postData, e.headers, static_cast<long>(i));
    } else if (delta > 0 && history_.canGoForward()) {
      GoForward();
    }
  };
  site.historyLength = [this] { return static_cast<int>(history_.size()); };
  site.error = [this](const ScriptError& e) {
    return scriptError(e.line, e.character, e.code, e.message, e.url);
  };
  site.goOn = [this] { return !scriptTooLong(); };
  site.timerWindow = hwnd_;
  // A page opened by another control's script gets that control's script window as its opener;
  // when the opener is not one of ours it gets nullptr.
  WebBrowser* opener = opener_ ? webBrowserOf(opener_.get()) : nullptr;
  script_ = std::make_unique<ScriptWindow>(doc_, std::move(site), nullptr, opener ? opener->script_.get() : nullptr);
  // Keeps this document alive for the length of load, even if doc_ is replaced meanwhile.
  std::shared_ptr<Document> hold = doc_;
  script_->load();
}

void WebBrowser::stopScripts() {
  if (!script_) return;
  // The page's unload handlers still see it; nothing they start survives.
  std::unique_ptr<ScriptWindow> leaving = std::move(script_);
  leaving->unload();
}

bool WebBrowser::raise(const DomEvent& event) {
  // An event whose target lies in a document with no script window, or with no scripts running,
  // keeps its default action (true).
  ScriptWindow* window = script_ && event.target ? script_->windowOf(&event.target->document()) : nullptr;
  if (!window) return true;
  // keep and hold keep the control and its page alive for the dispatch, whatever the script's
  // callbacks do to the control.
  ComPtr<IDispatch> keep(self());
  std::shared_ptr<Document> hold = doc_;
  return window->dispatch(event);
}

void WebBrowser::runScriptUrl(const std::string& url, const std::string& frame) {
  if (!script_) return;
  ComPtr<IDispatch> keep(self());
  std::shared_ptr<Document> hold = doc_;
  // An empty frame name means the top page; otherwise the frame's document is found through the
  // document that owns the frame, and a name that matches no frame ends the call.
  std::shared_ptr<Document> owner = frame.empty() ? nullptr : frameOwner(frame);
  Document* shown = owner ? owner->frameDocument(frame) : doc_.get();
  ScriptWindow* window = shown ? script_->windowOf(shown) : nullptr;
  if (!window) return;
  std::shared_ptr<Document> page = window->document();
  // A result that is text replaces the page, as the platform shows it.
  if (auto text = window->runUrl(url)) {
    if (Element* body = page->body()) body->setInnerText(*text);
  }
}

std::optional<std::string> WebBrowser::evalScript(const std::string& code) {
  if (!script_) return std::nullopt;
  ComPtr<IDispatch> keep(self());
  std::shared_ptr<Document> hold = doc_;
  return script_->eval(code);
}

bool WebBrowser::confirm(const std::string& text) {
  // Starts as IDCANCEL, so a host that answers S_OK without writing a result counts as Cancel. Any
  // other answer than S_OK falls back to the system box, with the text in the ANSI code page.
  LRESULT result = IDCANCEL;
  if (host_.showMessage(hwnd_, text, kPageCaption, MB_OKCANCEL | MB_ICONQUESTION, &result) == S_OK)
    return result == IDOK;
  return MessageBox(hwnd_, qv::os::utf8ToAnsi(text).c_str(), kPageCaption, MB_OKCANCEL | MB_ICONQUESTION) ==
         IDOK;
}

bool WebBrowser::scriptTooLong() {
  // Yes means abort, so goOn in startScripts returns false and the script stops.
  return MessageBox(hwnd_, kTooLongText, kScriptCaption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool WebBrowser::scriptErrorBox(LONG line, LONG character, LONG code, const std::string& message,
                                const std::string& url) {
  // Yes continues, so true means the page's scripts keep running.
  const std::string text = "An error has occurred in the script on this page.\n\nLine: " + std::to_string(line) +
                           "\nChar: " + std::to_string(character) + "\nError: " + message +
                           "\nCode: " + std::to_string(code) + "\nURL: " + url +
                           "\n\nDo you want to continue running scripts on this page?";
  return MessageBox(hwnd_, qv::os::utf8ToAnsi(text).c_str(), "Script Error", MB_YESNO | MB_ICONWARNING) == IDYES;
}

}  // namespace qv::browser
