// What the page targets do with a loaded page's scripts: run them as the
// control does at load (document.write included), then raise a click on
// every link and the submit of every form, under tight limits so that an
// endless loop or a greedy script costs an input a fraction of a second.
// Nothing reaches beyond the page: no boxes, windows, timers or navigation.
#pragma once

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/browser/HtmlDocument.h"
#include "platform/browser/ScriptContext.h"
#include "platform/browser/ScriptWindow.h"

namespace qvfuzz {

inline void runIn(qv::browser::ScriptWindow& scripts, const std::shared_ptr<qv::browser::Document>& doc) {
  scripts.load();
  for (const char* type : {"click", "submit"})
    for (qv::browser::Element* e : type[0] == 'c' ? doc->links() : doc->forms()) {
      qv::browser::DomEvent event;
      event.type = type;
      event.target = e;
      if (!scripts.alive()) return;
      scripts.dispatch(event);
    }
  scripts.unload();
}

inline void runScripts(const std::shared_ptr<qv::browser::Document>& doc) {
  static const bool limited = [] {
    qv::browser::ScriptLimits limits;
    limits.runTime = std::chrono::milliseconds(100);
    limits.heapBytes = 128u << 20;
    qv::browser::setScriptLimits(limits);
    return true;
  }();
  (void)limited;
  qv::browser::ScriptSite site;
  site.goOn = [] { return false; };  // the question's answer: stop
  qv::browser::ScriptWindow scripts(doc, site);
  runIn(scripts, doc);
}

// Whether the page's bytes have anything for scripts: the window's cost
// (a realm, and libFuzzer's leak check of the engine's heap after the
// input) is spent only on those, so the targets keep their pace on the
// rest.
inline bool mentionsScripts(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"<script", "javascript:", "onload", "onclick", "onmouse", "onsubmit", "onkey",
                           "onchange", "onfocus", "onblur", "onunload"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace qvfuzz
