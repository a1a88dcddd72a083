// The objects a page's scripts see (window, document, elements, styles,
// events) as engine objects over the document model, and the state of one
// page's script realm that they share. Only the script units include this.
#pragma once

#include <jsapi.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/browser/ScriptContext.h"
#include "platform/browser/ScriptWindow.h"

namespace qv::browser {

struct ScriptWindow::Impl {
  ScriptRoots roots;  // first made, last gone: the roots below die before it
  struct Timer {
    unsigned ms = 0;
    bool repeat = false;
  };
  ScriptWindow* owner = nullptr;
  JSContext* cx = nullptr;
  JS::PersistentRootedObject global, elementProto, styleProto, wrappers, documentObject, locationObject, timerCode;
  std::unordered_map<const Element*, uint32_t> wrapperIndex;
  std::map<UINT_PTR, Timer> timers;
  std::set<const Element*> ranScripts;
  std::vector<ScriptPeer> peers;  // the windows window.open gave, by their objects' slot
  bool dead = false;     // stopped by the site or the question: no script runs again
  bool exhausted = false;  // a script ran out of memory
  bool loading = false;  // document.write goes in after the running script
  std::string written;   // document.write's text not parsed in yet
  int depth = 0;         // scripts running (events raised by scripts nest)

  Document& doc() const { return *owner->doc_; }
  ScriptSite& site() const { return owner->site_; }
  std::string& status() const { return owner->status_; }
  // Compiles and runs code; errors go to the site. nullopt on an error.
  std::optional<std::string> run(const std::string& code, const std::string& url, unsigned line, bool wantText);
  // Calls a function (or compiles an event attribute) with `thisObj`;
  // false when it failed; *result gets its value.
  bool call(JS::HandleObject thisObj, JS::HandleValue fn, const JS::HandleValueArray& args,
            JS::MutableHandleValue result);
  // An error or stop left by the engine: reported, or the page's scripts
  // stopped.
  void failed(const std::string& url);
  // document.write's text after the running script, parsed in.
  void flushWritten(Element* after);
  // Named forms and pictures as properties of the document object.
  void nameElements();
};

namespace script {

ScriptWindow::Impl* implOf(JSContext* cx);
std::string toUtf8(JSContext* cx, JS::HandleValue v);
JSString* fromUtf8(JSContext* cx, const std::string& s);
// The element's engine object, the same each time; null for nullptr.
JSObject* wrap(JSContext* cx, Element* e);
Element* unwrap(JSContext* cx, JS::HandleValue v);
// Prototypes and the document object, on a new global.
bool defineDom(ScriptWindow::Impl& impl);
// The "on<type>" handler of an element: a function a script set, else its
// attribute compiled; undefined when none.
bool handlerOf(JSContext* cx, JS::HandleObject wrapper, Element* e, const std::string& type,
               JS::MutableHandleValue out);
// "a b" -> an array of the elements, with each one's name or id as a
// property too (document.images, document.forms, ...).
JSObject* collection(JSContext* cx, const std::vector<Element*>& items);

}  // namespace script
}  // namespace qv::browser
