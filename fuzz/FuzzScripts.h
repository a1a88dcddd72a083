// What the page targets do with a loaded page's scripts: run them as the
// control does at load (document.write included), then raise a click on
// every link and the submit of every form, under tight limits so that an
// endless loop or a greedy script costs an input a fraction of a second.
// Nothing reaches beyond the page: no boxes, windows, timers or navigation.
#pragma once

#include <chrono>
#include <memory>

#include "platform/browser/HtmlDocument.h"
#include "platform/browser/ScriptContext.h"
#include "platform/browser/ScriptWindow.h"

namespace qvfuzz {

inline void runScripts(const std::shared_ptr<qv::browser::Document>& doc) {
  static const bool limited = [] {
    qv::browser::ScriptLimits limits;
    limits.runTime = std::chrono::milliseconds(100);
    limits.heapBytes = 32u << 20;
    qv::browser::setScriptLimits(limits);
    return true;
  }();
  (void)limited;
  qv::browser::ScriptSite site;
  site.goOn = [] { return false; };  // the question's answer: stop
  qv::browser::ScriptWindow scripts(doc, site);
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

}  // namespace qvfuzz
