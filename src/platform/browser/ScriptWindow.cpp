/*
 * Builds one page's script realm and drives it. The window global, its dialogs, timers, location,
 * history, navigator and screen, and the objects for windows the page opens all hand their work to
 * the host's ScriptSite callbacks. Impl::run and Impl::call run code and route engine errors
 * through Impl::failed, which may stop the realm for good. A ScriptWindow is constructed, which
 * defines the window, then load runs the page's scripts, builds child windows for frames and
 * raises the body's load event. unload raises the unload event and stops the timers before the
 * window is destroyed. Timer ids come from one counter shared by every window in the process, and
 * each id also picks the slot in timerCode that holds that timer's code.
 */
#include "platform/browser/ScriptWindow.h"

#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Object.h>
#include <js/SourceText.h>

#include <algorithm>

#include "platform/browser/HtmlLoader.h"
#include "platform/browser/ScriptContext.h"
#include "platform/browser/ScriptDom.h"
#include "platform/browser/Url.h"
#include "platform/desktop/Profile.h"
#include "platform/os/user/Timer.h"

namespace qv::browser {
namespace {

using script::fromUtf8;
using script::implOf;
using script::toUtf8;

// The destructor clears reserved slot 0 of globals of this class. The default class ops let the
// standard classes resolve lazily on first use.
const JSClass kGlobalClass = {"Window", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr,
                              nullptr, nullptr};

// The page's timers are the control window's, numbered above the ids the
// control and its host use.
constexpr UINT_PTR kFirstTimer = 0x7A000000;
// ScriptWindow::isTimerId tests an id against this range, so the host can tell the page's timers
// from its own.
constexpr UINT_PTR kLastTimer = 0x7AFFFFFF;
// Shared by every page's window, so ids stay distinct across pages until the counter wraps back to
// kFirstTimer.
UINT_PTR nextTimer = kFirstTimer;

// A failed conversion returns false, so the engine's pending error propagates to the caller.
bool returnText(JSContext* cx, JS::CallArgs& args, const std::string& s) {
  JSString* str = fromUtf8(cx, s);
  if (!str) return false;
  args.rval().setString(str);
  return true;
}

// A missing or undefined argument gives an empty string rather than the text "undefined"; any
// other value goes through toUtf8.
std::string arg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
  return i < args.length() && !args[i].isUndefined() ? toUtf8(cx, args[i]) : std::string();
}

// ---- window ---------------------------------------------------------------

bool winAlert(JSContext* cx, unsigned argc, JS::Value* vp) {
  // The call always returns undefined. Without a realm or an alert callback it shows nothing.
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  auto* impl = implOf(cx);
  if (impl && impl->site().alert) {
    ScriptPause pause;
    impl->site().alert(arg(cx, args, 0));
  }
  return true;
}
// Answers false when the site has no confirm callback.
bool winConfirm(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* impl = implOf(cx);
  bool yes = false;
  if (impl && impl->site().confirm) {
    ScriptPause pause;
    yes = impl->site().confirm(arg(cx, args, 0));
  }
  args.rval().setBoolean(yes);
  return true;
}
bool winPrompt(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* impl = implOf(cx);
  std::optional<std::string> answer;
  if (impl && impl->site().prompt) {
    ScriptPause pause;
    // A missing default text is passed on as the string "undefined", not as an empty string.
    answer = impl->site().prompt(arg(cx, args, 0), args.length() > 1 ? arg(cx, args, 1) : "undefined");
  }
  // No answer, or no prompt callback, returns null to the script.
  if (!answer) {
    args.rval().setNull();
    return true;
  }
  return returnText(cx, args, *answer);
}
// ---- windows opened by window.open -----------------------------------------

// The window object's slots: the peer's index, its location object.
const JSClass kPeerClass = {"Window", JSCLASS_HAS_RESERVED_SLOTS(2), nullptr, nullptr, nullptr, nullptr};
// The location of an opened window; its slot is the peer's index.
const JSClass kPeerLocationClass = {"Location", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};

// Accepts only an object of exactly `cls` whose slot 0 holds an in-range index. The object winOpen
// returns for a window that is not ours has slot 0 unset, so it yields null and its methods do
// nothing.
ScriptPeer* peerOf(JSContext* cx, const JS::CallArgs& args, const JSClass* cls = &kPeerClass) {
  auto* impl = implOf(cx);
  if (!impl || !args.thisv().isObject()) return nullptr;
  JSObject* self = &args.thisv().toObject();
  if (JS::GetClass(self) != cls) return nullptr;
  const JS::Value& slot = JS::GetReservedSlot(self, 0);
  // A negative int32 cast to size_t becomes huge, so the bound check rejects it too.
  if (!slot.isInt32() || static_cast<std::size_t>(slot.toInt32()) >= impl->peers.size()) return nullptr;
  return &impl->peers[static_cast<std::size_t>(slot.toInt32())];
}
// The window is looked up on each call and dropped once it is no longer alive, so stale realms are
// not reached.
ScriptWindow* peerWindow(JSContext* cx, const JS::CallArgs& args) {
  ScriptPeer* peer = peerOf(cx, args);
  ScriptWindow* w = peer ? peer->window() : nullptr;
  return w && w->alive() ? w : nullptr;
}
bool peerClosed(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  ScriptPeer* peer = peerOf(cx, args);
  // An opened window without a closed callback reads as open.
  args.rval().setBoolean(peer && peer->closed && peer->closed());
  return true;
}
bool peerGetLocation(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setNull();
  if (args.thisv().isObject() && JS::GetClass(&args.thisv().toObject()) == &kPeerClass)
    args.rval().set(JS::GetReservedSlot(&args.thisv().toObject(), 1));
  // The value is wrapped into the caller's compartment, since the accessor may be reached from a
  // realm other than the one that made the object.
  return JS_WrapValue(cx, args.rval());
}
bool peerSetLocation(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  auto* impl = implOf(cx);
  ScriptPeer* peer = peerOf(cx, args);
  // The new address resolves against this page's URL, not against the opened window's.
  if (impl && peer && peer->navigate) peer->navigate(resolveUrl(impl->doc().url(), toUtf8(cx, args.get(0))));
  return true;
}
bool defineLocation(JSContext* cx, JS::HandleObject location);
// Reads the document property from the opened window's global on each access, so the value follows
// whichever page that window shows now.
bool peerDocument(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setNull();
  ScriptWindow* w = peerWindow(cx, args);
  if (!w) return true;
  JS::RootedObject g(cx, w->impl()->global);
  JS::RootedValue doc(cx);
  if (!JS_GetProperty(cx, g, "document", &doc)) return false;
  args.rval().set(doc);
  return JS_WrapValue(cx, args.rval());
}
bool peerClose(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  if (ScriptPeer* peer = peerOf(cx, args); peer && peer->close) peer->close();
  return true;
}
bool peerNothing(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}
const JSFunctionSpec kPeerMethods[] = {JS_FN("close", peerClose, 0, 0), JS_FN("focus", peerNothing, 0, 0),
                                       JS_FS_END};
const JSPropertySpec kPeerProps[] = {JS_PSG("document", peerDocument, JSPROP_ENUMERATE),
                                     JS_PSG("closed", peerClosed, JSPROP_ENUMERATE),
                                     JS_PSGS("location", peerGetLocation, peerSetLocation, JSPROP_ENUMERATE),
                                     JS_PS_END};

// An empty or missing URL opens about:blank; any other is resolved against the page's URL. The
// name and features go to the site unchanged.
bool winOpen(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* impl = implOf(cx);
  ScriptPeer peer;
  if (impl && impl->site().open) {
    const std::string url = arg(cx, args, 0);
    peer = impl->site().open(url.empty() ? std::string("about:blank") : resolveUrl(impl->doc().url(), url),
                             arg(cx, args, 1), arg(cx, args, 2));
  }
  // A window of a control of ours is reached through an object of its own,
  // as the page it shows changes under it; any other gets one whose
  // methods do nothing.
  JS::RootedObject w(cx, JS_NewObject(cx, &kPeerClass));
  // Each window object gets its own location object with the same members as the page's. placeOf
  // tells the two apart by class.
  JS::RootedObject location(cx, JS_NewObject(cx, &kPeerLocationClass));
  if (!w || !location || !defineLocation(cx, location)) return false;
  JS::SetReservedSlot(w, 1, JS::ObjectValue(*location));
  if (impl && peer.window) {
    // The index is the peer's position at push time. For example, the first window opened gives
    // slot 0 the value 0 on both objects.
    const auto index = JS::Int32Value(static_cast<int32_t>(impl->peers.size()));
    JS::SetReservedSlot(w, 0, index);
    JS::SetReservedSlot(location, 0, index);
    impl->peers.push_back(std::move(peer));
  }
  // The methods are defined even for a window that is not ours; peerOf then finds no peer, and
  // they do nothing.
  if (!JS_DefineFunctions(cx, w, kPeerMethods) || !JS_DefineProperties(cx, w, kPeerProps)) return false;
  args.rval().setObject(*w);
  return true;
}
// Runs `f` on the site, if there is a realm, and always returns undefined.
bool winSiteCall(JSContext* cx, unsigned argc, JS::Value* vp, const std::function<void(ScriptSite&)>& f) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  if (auto* impl = implOf(cx)) f(impl->site());
  return true;
}
bool winClose(JSContext* cx, unsigned argc, JS::Value* vp) {
  return winSiteCall(cx, argc, vp, [](ScriptSite& s) {
    if (s.close) s.close();
  });
}
bool winPrint(JSContext* cx, unsigned argc, JS::Value* vp) {
  return winSiteCall(cx, argc, vp, [](ScriptSite& s) {
    if (s.print) {
      ScriptPause pause;
      s.print();
    }
  });
}
bool winNothing(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

// The delay is argument 1. NaN and negative values fail `ms >= 0` and become 0. A first argument
// that is not an object is stored as its string and runs later as code. The code is kept in
// timerCode at slot id - kFirstTimer, which keeps it alive until the timer ends.
bool addTimer(JSContext* cx, unsigned argc, JS::Value* vp, bool repeat) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* impl = implOf(cx);
  if (!impl) return true;
  double ms = 0;
  if (args.length() > 1 && !JS::ToNumber(cx, args[1], &ms)) return false;
  if (!(ms >= 0)) ms = 0;
  const UINT_PTR id = nextTimer;
  nextTimer = nextTimer == kLastTimer ? kFirstTimer : nextTimer + 1;
  JS::RootedValue what(cx, args.get(0));
  if (!what.isObject()) {
    JSString* s = JS::ToString(cx, what);
    if (!s) return false;
    what.setString(s);
  }
  if (!JS_SetElement(cx, impl->timerCode, static_cast<uint32_t>(id - kFirstTimer), what)) return false;
  // The delay is clamped to INT_MAX, so setTimeout(f, 1e12) is stored with a period of 2147483647.
  const unsigned period = static_cast<unsigned>(std::min(ms, 2147483647.0));
  impl->timers[id] = {period, repeat};
  // The OS timer waits at least 10 ms, so a delay of 0 fires after 10. Without a timer window,
  // only the entry in `timers` is kept.
  if (impl->site().timerWindow) SetTimer(impl->site().timerWindow, id, std::max(period, 10u), nullptr);
  // Script ids start at 1, so a valid id is never falsy. The first timer, kFirstTimer, is returned
  // as 1.
  args.rval().setNumber(static_cast<double>(id - kFirstTimer + 1));
  return true;
}
bool winSetTimeout(JSContext* cx, unsigned argc, JS::Value* vp) { return addTimer(cx, argc, vp, false); }
bool winSetInterval(JSContext* cx, unsigned argc, JS::Value* vp) { return addTimer(cx, argc, vp, true); }
bool winClearTimer(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  auto* impl = implOf(cx);
  double n = 0;
  // Ids below 1, NaN and missing arguments are ignored. A fractional id is truncated, so 2.7 is
  // treated as 2.
  if (!impl || args.length() < 1 || !JS::ToNumber(cx, args[0], &n) || !(n >= 1)) return true;
  // Undoes addTimer's numbering: clearTimeout(3) clears kFirstTimer + 2.
  const UINT_PTR id = kFirstTimer + static_cast<UINT_PTR>(n) - 1;
  // The OS timer is killed only when the id was still in `timers`.
  if (impl->timers.erase(id) && impl->site().timerWindow) KillTimer(impl->site().timerWindow, id);
  return true;
}

// clearTimeout and clearInterval share one handler, because both kinds of timer live in the same
// table. The window-geometry and focus calls are accepted and do nothing.
const JSFunctionSpec kWindowMethods[] = {
    JS_FN("alert", winAlert, 1, 0),          JS_FN("confirm", winConfirm, 1, 0),
    JS_FN("prompt", winPrompt, 2, 0),        JS_FN("open", winOpen, 3, 0),
    JS_FN("close", winClose, 0, 0),          JS_FN("print", winPrint, 0, 0),
    JS_FN("setTimeout", winSetTimeout, 2, 0), JS_FN("setInterval", winSetInterval, 2, 0),
    JS_FN("clearTimeout", winClearTimer, 1, 0), JS_FN("clearInterval", winClearTimer, 1, 0),
    JS_FN("focus", winNothing, 0, 0),        JS_FN("blur", winNothing, 0, 0),
    JS_FN("scrollTo", winNothing, 2, 0),     JS_FN("scroll", winNothing, 2, 0),
    JS_FN("moveTo", winNothing, 2, 0),       JS_FN("resizeTo", winNothing, 2, 0),
    JS_FS_END};

// status and defaultStatus both use this getter and setStatus, so they read and write the same
// string.
bool getStatus(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* impl = implOf(cx);
  return returnText(cx, args, impl ? impl->status() : std::string());
}
// The host is told of each new status text as it is set.
bool setStatus(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  if (auto* impl = implOf(cx)) {
    impl->status() = toUtf8(cx, args.get(0));
    if (impl->site().status) impl->site().status(impl->status());
  }
  return true;
}
// Returns the same persistent object every time, so scripts can compare it and add properties to
// it.
bool getLocation(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* impl = implOf(cx);
  if (impl) args.rval().setObject(*impl->locationObject);
  return true;
}
// The address a location object stands for and how it navigates: the
// page's own, or that of a window the page opened (nothing once that
// window is none of ours).
struct Place {
  std::string url;
  std::function<void(const std::string&)> go;
};
// A location object of kPeerLocationClass stands for an opened window and yields nothing once its
// peer is gone or has no url callback. Any other `this` stands for the page itself.
Place placeOf(JSContext* cx, const JS::CallArgs& args) {
  auto* impl = implOf(cx);
  if (!impl) return {};
  if (args.thisv().isObject() && JS::GetClass(&args.thisv().toObject()) == &kPeerLocationClass) {
    ScriptPeer* peer = peerOf(cx, args, &kPeerLocationClass);
    if (!peer || !peer->url) return {};
    return {peer->url(), peer->navigate};
  }
  return {impl->doc().url(), impl->site().navigate};
}
// Serves as the href setter and as assign and replace, for the page's location and for opened
// windows' locations. The value always resolves against this page's URL.
bool setLocation(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  auto* impl = implOf(cx);
  const Place place = placeOf(cx, args);
  if (impl && place.go) place.go(resolveUrl(impl->doc().url(), toUtf8(cx, args.get(0))));
  return true;
}
bool getName(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* impl = implOf(cx);
  return returnText(cx, args, impl ? impl->doc().windowName() : std::string());
}

// ---- location and history ---------------------------------------------------

bool locHref(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  return returnText(cx, args, placeOf(cx, args).url);
}
bool locPart(JSContext* cx, unsigned argc, JS::Value* vp, int part) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const std::string url = placeOf(cx, args).url;
  const size_t hash = url.find('#');
  const std::string noHash = url.substr(0, hash);
  const size_t query = noHash.find('?');
  switch (part) {
    case 0: return returnText(cx, args, urlScheme(url) + ":");
    case 1: return returnText(cx, args, hash == std::string::npos ? "" : url.substr(hash));
    default: return returnText(cx, args, query == std::string::npos ? "" : noHash.substr(query));
  }
}
bool locProtocol(JSContext* cx, unsigned argc, JS::Value* vp) { return locPart(cx, argc, vp, 0); }
bool locHash(JSContext* cx, unsigned argc, JS::Value* vp) { return locPart(cx, argc, vp, 1); }
bool locSearch(JSContext* cx, unsigned argc, JS::Value* vp) { return locPart(cx, argc, vp, 2); }
bool locAssign(JSContext* cx, unsigned argc, JS::Value* vp) { return setLocation(cx, argc, vp); }
// Navigates to the current address. Nothing happens when the Place has no `go`.
bool locReload(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  const Place place = placeOf(cx, args);
  if (place.go) place.go(place.url);
  return true;
}

const JSPropertySpec kLocationProps[] = {JS_PSGS("href", locHref, setLocation, JSPROP_ENUMERATE),
                                         JS_PSG("protocol", locProtocol, JSPROP_ENUMERATE),
                                         JS_PSG("hash", locHash, JSPROP_ENUMERATE),
                                         JS_PSG("search", locSearch, JSPROP_ENUMERATE), JS_PS_END};
// replace behaves like assign here. toString gives href, so a location object can stand in string
// concatenation.
const JSFunctionSpec kLocationMethods[] = {JS_FN("assign", locAssign, 1, 0), JS_FN("replace", locAssign, 1, 0),
                                           JS_FN("reload", locReload, 0, 0), JS_FN("toString", locHref, 0, 0),
                                           JS_FS_END};
bool defineLocation(JSContext* cx, JS::HandleObject location) {
  return JS_DefineProperties(cx, location, kLocationProps) && JS_DefineFunctions(cx, location, kLocationMethods);
}

// back and forward pass a fixed step; go (fixed 0) reads its argument. NaN (n != n), go(0) and
// go() with no argument do nothing. Fractions truncate toward zero: go(-1.5) steps -1.
bool historyStep(JSContext* cx, unsigned argc, JS::Value* vp, int fixed) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  auto* impl = implOf(cx);
  double n = fixed;
  if (!fixed && args.length() > 0 && !JS::ToNumber(cx, args[0], &n)) return false;
  if (impl && impl->site().historyGo && n == n && n != 0) impl->site().historyGo(static_cast<int>(n));
  return true;
}
bool histBack(JSContext* cx, unsigned argc, JS::Value* vp) { return historyStep(cx, argc, vp, -1); }
bool histForward(JSContext* cx, unsigned argc, JS::Value* vp) { return historyStep(cx, argc, vp, 1); }
bool histGo(JSContext* cx, unsigned argc, JS::Value* vp) { return historyStep(cx, argc, vp, 0); }
bool histLength(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* impl = implOf(cx);
  // Without a historyLength callback the length is 0.
  args.rval().setInt32(impl && impl->site().historyLength ? impl->site().historyLength() : 0);
  return true;
}
const JSFunctionSpec kHistoryMethods[] = {JS_FN("back", histBack, 0, 0), JS_FN("forward", histForward, 0, 0),
                                          JS_FN("go", histGo, 1, 0), JS_FS_END};
const JSPropertySpec kHistoryProps[] = {JS_PSG("length", histLength, JSPROP_ENUMERATE), JS_PS_END};

bool defineText(JSContext* cx, JS::HandleObject o, const char* name, const std::string& value) {
  JS::RootedString s(cx, fromUtf8(cx, value));
  return s && JS_DefineProperty(cx, o, name, s, JSPROP_ENUMERATE);
}

// navigator and screen, from the desktop's profile.
bool defineSystemObjects(JSContext* cx, JS::HandleObject global) {
  const auto& p = qv::desktop::profile();
  const std::string& bv = p.browserVersion;
  const size_t dot = bv.find('.');
  const std::string major = bv.substr(0, dot);
  const std::string minor = dot == std::string::npos ? "0" : bv.substr(dot + 1, 1);
  const std::string appVersion = "4.0 (compatible; Browser Control " + std::to_string(std::atoi(major.c_str())) +
                                 "." + minor + "; Windows NT " + std::to_string(p.osMajor) + "." +
                                 std::to_string(p.osMinor) + ")";
  // userAgent repeats appVersion behind the code name, so the two cannot disagree.
  JS::RootedObject nav(cx, JS_NewPlainObject(cx));
  if (!nav || !defineText(cx, nav, "appName", "Browser Control") || !defineText(cx, nav, "appVersion", appVersion) ||
      !defineText(cx, nav, "appCodeName", "Compatible") ||
      !defineText(cx, nav, "userAgent", "Compatible/" + appVersion) || !defineText(cx, nav, "platform", "Win32") ||
      !JS_DefineProperty(cx, nav, "cookieEnabled", true, JSPROP_ENUMERATE) ||
      !JS_DefineFunction(cx, nav, "javaEnabled", winNothing, 0, 0) ||
      !JS_DefineProperty(cx, global, "navigator", nav, JSPROP_ENUMERATE))
    return false;
  JS::RootedObject screen(cx, JS_NewPlainObject(cx));
  return screen && JS_DefineProperty(cx, screen, "width", p.screenWidth, JSPROP_ENUMERATE) &&
         JS_DefineProperty(cx, screen, "height", p.screenHeight, JSPROP_ENUMERATE) &&
         JS_DefineProperty(cx, screen, "availWidth", p.screenWidth, JSPROP_ENUMERATE) &&
         JS_DefineProperty(cx, screen, "availHeight", p.screenHeight - 28, JSPROP_ENUMERATE) &&
         JS_DefineProperty(cx, screen, "colorDepth", p.bitsPerPixel, JSPROP_ENUMERATE) &&
         JS_DefineProperty(cx, global, "screen", screen, JSPROP_ENUMERATE);
}

// Each failure returns false with the engine's error pending; the constructor then clears it and
// marks the realm dead. window, self, top and parent all start as the global itself, and opener
// starts as null. None is permanent, so the constructor and linkToParent can redefine them for
// opened and framed windows.
bool defineWindow(ScriptWindow::Impl& impl) {
  JSContext* cx = impl.cx;
  JS::RootedObject g(cx, impl.global);
  // The standard classes come when a script first names one (the global's
  // class resolves them): a page's window costs little until it is used.
  if (!JS_DefineFunctions(cx, g, kWindowMethods) || !script::defineDom(impl))
    return false;
  // A plain object rather than kPeerLocationClass, so placeOf treats it as the page's own
  // location.
  impl.locationObject = JS_NewPlainObject(cx);
  // Holds each pending timer's function or code text, indexed by id - kFirstTimer, under a
  // persistent root.
  impl.timerCode = JS::NewArrayObject(cx, 0);
  JS::RootedObject history(cx, JS_NewPlainObject(cx));
  JS::RootedObject external(cx, JS_NewPlainObject(cx));
  JS::RootedObject frames(cx, JS::NewArrayObject(cx, 0));
  if (!impl.locationObject || !impl.timerCode || !history || !external || !frames) return false;
  JS::RootedObject location(cx, impl.locationObject);
  if (!defineLocation(cx, location) || !JS_DefineProperties(cx, history, kHistoryProps) || !JS_DefineFunctions(cx, history, kHistoryMethods) ||
      !JS_DefineProperty(cx, g, "history", history, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "external", external, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "frames", frames, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "location", getLocation, setLocation, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "status", getStatus, setStatus, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "defaultStatus", getStatus, setStatus, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "name", getName, nullptr, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "opener", JS::NullHandleValue, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "event", JS::NullHandleValue, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "closed", false, JSPROP_ENUMERATE))
    return false;
  for (const char* self : {"window", "self", "top", "parent"})
    if (!JS_DefineProperty(cx, g, self, g, JSPROP_ENUMERATE)) return false;
  if (!defineSystemObjects(cx, g)) return false;
  // The constructors old pages preload pictures and fill lists with.
  static const char kPrelude[] =
      "function Image(w, h) { var i = document.createElement('img');"
      " if (w) i.width = w; if (h) i.height = h; return i; }\n"
      "function Option(t, v, d, s) { var o = document.createElement('option'); o.text = t || '';"
      " if (v !== undefined) o.setAttribute('value', v); if (s || d) o.setAttribute('selected', ''); return o; }";
  // The prelude has static storage, so the engine may borrow its text. sizeof - 1 leaves out the
  // terminating NUL.
  JS::CompileOptions options(cx);
  JS::SourceText<mozilla::Utf8Unit> source;
  JS::RootedValue ignored(cx);
  return source.init(cx, kPrelude, sizeof kPrelude - 1, JS::SourceOwnership::Borrowed) &&
         JS::Evaluate(cx, options, source, &ignored);
}

// The engine's wording of the errors pages make most, in the platform's.
std::string platformMessage(const JSErrorReport* r, const std::string& m) {
  auto has = [&](const char* part) { return m.find(part) != std::string::npos; };
  auto endsWith = [&](const std::string& tail) {
    return m.size() > tail.size() && m.compare(m.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (r && r->exnType == JSEXN_SYNTAXERR) {
    if (has("unterminated string") || has("literal not terminated")) return "Unterminated string constant";
    if (has("missing ; ")) return "Expected ';'";
    if (has("missing ) ")) return "Expected ')'";
    if (has("missing } ")) return "Expected '}'";
    return "Syntax error";
  }
  // 15 is the length of " is not defined", so "foo is not defined" becomes "'foo' is undefined".
  if (endsWith(" is not defined")) return "'" + m.substr(0, m.size() - 15) + "' is undefined";
  if (has(" is not a function") || has(" is not a constructor"))
    return "Object doesn't support this property or method";
  // endsWith needs at least one character before the tail, so a message made of a bare tail falls
  // through unchanged.
  for (const char* tail : {" is null", " is undefined"}) {
    if (!endsWith(tail)) continue;
    std::string name = m.substr(0, m.size() - std::string(tail).size());
    // "can't access property "x", NAME is null"
    if (const size_t comma = name.rfind(", "); comma != std::string::npos) name = name.substr(comma + 2);
    return "'" + name + "' is null or not an object";
  }
  return m;
}

// language and type are joined and lowercased, then tested for excluded words.
// type="text/vbscript" is skipped. A script with neither attribute runs.
bool isScriptLanguage(const Element& e) {
  std::string lang = e.attribute("language") + e.attribute("type");
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lang.find("vbs") == std::string::npos && lang.find("template") == std::string::npos &&
         lang.find("json") == std::string::npos;
}

}  // namespace

// ---- The realm ----------------------------------------------------------------

std::optional<std::string> ScriptWindow::Impl::run(const std::string& code, const std::string& url, unsigned line,
                                                   bool wantText) {
  // A dead realm runs nothing and answers nullopt, the same as an error.
  if (dead) return std::nullopt;
  JSAutoRealm inRealm(cx, global);
  // A stop reported by the guard marks the realm dead below, so no script runs again. depth counts
  // nested runs while a script raises events.
  ScriptRun runGuard(cx, site().goOn);
  ++depth;
  JS::CompileOptions options(cx);
  // The file and starting line make the engine's error lines count in the page.
  options.setFileAndLine(url.c_str(), line);
  JS::SourceText<mozilla::Utf8Unit> source;
  JS::RootedValue result(cx);
  const bool ok = source.init(cx, code.data(), code.size(), JS::SourceOwnership::Borrowed) &&
                  JS::Evaluate(cx, options, source, &result);
  --depth;
  if (!ok) {
    if (runGuard.stopped()) dead = true;
    failed(url);
    return std::nullopt;
  }
  // An undefined result and a run that does not want text both give an empty string, so nullopt
  // means only an error or a dead realm.
  if (!wantText || result.isUndefined()) return std::string();
  return toUtf8(cx, result);
}

// Enters no realm and does not check `dead`; callers in this file enter the global's realm first.
// A failure is reported against the page's URL.
bool ScriptWindow::Impl::call(JS::HandleObject thisObj, JS::HandleValue fn, const JS::HandleValueArray& args,
                              JS::MutableHandleValue result) {
  ScriptRun runGuard(cx, site().goOn);
  ++depth;
  const bool ok = JS_CallFunctionValue(cx, thisObj, fn, args, result);
  --depth;
  if (!ok) {
    if (runGuard.stopped()) dead = true;
    failed(doc().url());
  }
  return ok;
}

void ScriptWindow::Impl::failed(const std::string& url) {
  // With no exception pending, the engine stopped the script without one, so there is nothing to
  // report.
  if (!JS_IsExceptionPending(cx)) return;  // stopped at the question
  JS::ExceptionStack stack(cx);
  if (!JS::StealPendingExceptionStack(cx, &stack)) return;
  JS::ErrorReportBuilder report(cx);
  // Building the report with side effects may run script code, such as a thrown object's toString.
  // If building fails, the exception is dropped unreported.
  if (!report.init(cx, stack, JS::ErrorReportBuilder::WithSideEffects)) {
    JS_ClearPendingException(cx);
    return;
  }
  ScriptError e;
  e.url = url;
  // The engine's full text is used only when the report has no message of its own.
  e.message = report.toStringResult().c_str();
  if (const JSErrorReport* r = report.report()) {
    e.line = static_cast<long>(r->lineno);
    // The engine counts a syntax error's column from 0, a run-time error's
    // from 1; the platform counts from 1.
    e.character = static_cast<long>(r->column) + (r->exnType == JSEXN_SYNTAXERR ? 1 : 0);
    if (r->filename && *r->filename) e.url = r->filename;
    if (r->message()) e.message = platformMessage(r, r->message().c_str());
  }
  // What the engine throws when its heap is full reads as the platform's.
  if (e.message == "uncaught exception: out of memory") {
    e.message = "out of memory";
    exhausted = true;
  }
  JS_ClearPendingException(cx);
  // The error callback returns false to stop the page's scripts, which marks the realm dead.
  if (site().error && !site().error(e)) dead = true;
}

// `written` is emptied before the HTML goes in, so text written while it is being inserted is kept
// for the next flush instead of being lost or inserted twice.
void ScriptWindow::Impl::flushWritten(Element* after) {
  if (written.empty()) return;
  std::string text;
  text.swap(written);
  if (after && after->parent()) {
    const auto& kids = after->parent()->childNodes();
    auto it = std::find(kids.begin(), kids.end(), after);
    // The text goes just after `after`: with children [A, S, B] and after = S, it goes before B.
    // When S is the last child, it is appended.
    Element* before = (it != kids.end() && it + 1 != kids.end()) ? *(it + 1) : nullptr;
    after->parent()->insertHtml(text, before);
  } else if (Element* body = doc().body()) {
    // Written after the page loaded: the page is replaced by the text.
    body->setInnerHtml(text);
  }
}

// ---- ScriptWindow ----------------------------------------------------------

ScriptWindow::ScriptWindow(std::shared_ptr<Document> doc, ScriptSite site, ScriptWindow* parent,
                           ScriptWindow* opener)
    : doc_(std::move(doc)), site_(std::move(site)), parent_(parent), impl_(std::make_unique<Impl>()) {
  // If no context or global can be made, the window is left dead, and every later entry point does
  // nothing.
  impl_->owner = this;
  impl_->cx = scriptContext();
  JSContext* cx = impl_->cx;
  if (!cx) {
    impl_->dead = true;
    return;
  }
  // The persistent roots need the context before anything is stored in them. The header's
  // ScriptRoots member makes sure they are released before the roots it owns.
  impl_->global.init(cx);
  impl_->elementProto.init(cx);
  impl_->styleProto.init(cx);
  impl_->wrappers.init(cx);
  impl_->documentObject.init(cx);
  impl_->locationObject.init(cx);
  impl_->timerCode.init(cx);
  JS::RealmOptions options;
  // A frame shares its page's compartment, so that the page's scripts and
  // the frame's reach each other's objects directly.
  const bool framed = parent_ && parent_->alive();
  // A frame takes its parent's compartment, and an opened window takes its opener's; a dead parent
  // or opener gives a fresh compartment. A frame is never also given an opener.
  const bool opened = !framed && opener && opener->alive();
  if (framed) options.creationOptions().setExistingCompartment(parent_->impl_->global.get());
  else if (opened) options.creationOptions().setExistingCompartment(opener->impl_->global.get());
  impl_->global = JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
  if (!impl_->global) {
    JS_ClearPendingException(cx);
    impl_->dead = true;
    return;
  }
  // defineWindow and linkToParent need the new global's realm entered. Any failure leaves the
  // window dead with the error cleared.
  JSAutoRealm inRealm(cx, impl_->global);
  JS::RootedObject self(cx, impl_->global);
  JS::RootedObject openerGlobal(cx, opened ? opener->impl_->global.get() : nullptr);
  if (!defineWindow(*impl_) || (framed && !linkToParent()) ||
      (opened && !JS_DefineProperty(cx, self, "opener", openerGlobal, JSPROP_ENUMERATE))) {
    JS_ClearPendingException(cx);
    impl_->dead = true;
  }
}

// parent is the direct parent's global. top is the global of the highest ancestor still alive,
// found by walking up until a parent is missing or dead.
bool ScriptWindow::linkToParent() {
  JSContext* cx = impl_->cx;
  JS::RootedObject g(cx, impl_->global), up(cx, parent_->impl_->global);
  const ScriptWindow* topmost = parent_;
  while (topmost->parent_ && topmost->parent_->alive()) topmost = topmost->parent_;
  JS::RootedObject top(cx, topmost->impl_->global);
  if (!JS_DefineProperty(cx, g, "parent", up, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, g, "top", top, JSPROP_ENUMERATE))
    return false;
  // In the page's frames list, by number and by name.
  JS::RootedValue list(cx);
  if (!JS_GetProperty(cx, up, "frames", &list) || !list.isObject()) return false;
  JS::RootedObject frames(cx, &list.toObject());
  uint32_t n = 0;
  // The frame goes at the end of the parent's list, so the list follows the order in which frames
  // load.
  if (!JS::GetArrayLength(cx, frames, &n) || !JS_SetElement(cx, frames, n, g)) return false;
  const std::string& name = doc_->windowName();
  if (name.empty()) return true;
  // A frame named as one of the window's own members ("top") leaves it be.
  bool taken = false;
  if (!JS_DefineProperty(cx, frames, name.c_str(), g, JSPROP_ENUMERATE) ||
      !JS_HasOwnProperty(cx, up, name.c_str(), &taken))
    return false;
  // A frame named "menu" becomes frames.menu and window.menu on the parent. A name the parent's
  // global already owns, such as "top", appears only in the frames list.
  return taken || JS_DefineProperty(cx, up, name.c_str(), g, JSPROP_ENUMERATE);
}

void ScriptWindow::loadFrames() {
  for (const Frame& f : doc_->frames()) {
    if (!f.document) continue;
    // An unnamed frame document takes the frame's name, which linkToParent uses for the named
    // properties.
    if (f.document->windowName().empty()) f.document->setWindowName(f.name);
    ScriptSite site = site_;
    const std::string name = f.name;
    auto navigateFrame = site_.navigateFrame;
    // The frame's location changes go to the host as navigateFrame(name, url), not through the
    // page's navigate.
    site.navigate = [navigateFrame, name](const std::string& url) {
      if (navigateFrame) navigateFrame(name, url);
    };
    frames_.push_back(std::make_unique<ScriptWindow>(f.document, std::move(site), this));
    // Each frame loads at once, so its nested frames load before the next sibling frame.
    frames_.back()->load();
  }
}

// Searches this window first, then each frame's tree depth-first; null when no window shows `doc`.
ScriptWindow* ScriptWindow::windowOf(const Document* doc) {
  if (doc == doc_.get()) return this;
  for (auto& f : frames_)
    if (ScriptWindow* w = f->windowOf(doc)) return w;
  return nullptr;
}

void ScriptWindow::framesChanged() {
  bool same = frames_.size() == doc_->frames().size();
  // Frames match only when the documents are the same objects, in the same order.
  for (size_t i = 0; same && i < frames_.size(); ++i) same = frames_[i]->doc_ == doc_->frames()[i].document;
  if (!same) {
    // Any difference rebuilds all the frames: the old ones are unloaded, the parent's frames list
    // is replaced with an empty array, and loadFrames fills it again.
    for (auto& f : frames_) f->unload();
    frames_.clear();
    if (alive()) {
      // The frames list is built again from the frames there are now.
      JSAutoRealm inRealm(impl_->cx, impl_->global);
      JS::RootedObject g(impl_->cx, impl_->global);
      JS::RootedObject list(impl_->cx, JS::NewArrayObject(impl_->cx, 0));
      if (!list || !JS_DefineProperty(impl_->cx, g, "frames", list, JSPROP_ENUMERATE))
        JS_ClearPendingException(impl_->cx);
    }
    loadFrames();
  }
  // Every current frame, newly built ones included, checks its own frames in turn.
  for (auto& f : frames_) f->framesChanged();
}

ScriptWindow::~ScriptWindow() {
  // Only OS timers are killed here. The roots holding their code go with the Impl.
  for (const auto& [id, t] : impl_->timers)
    if (site_.timerWindow) KillTimer(site_.timerWindow, id);
  if (impl_->cx && impl_->global) {
    JSAutoRealm inRealm(impl_->cx, impl_->global);
    JS::SetReservedSlot(impl_->global, 0, JS::UndefinedValue());  // the realm's window is gone
  }
  // Resetting the roots first lets JS_GC reclaim this realm's objects.
  if (impl_->exhausted) {
    // A page that filled the heap leaves it full until a collection: the
    // next page must not start at the ceiling.
    impl_->global.reset();
    impl_->elementProto.reset();
    impl_->styleProto.reset();
    impl_->wrappers.reset();
    impl_->documentObject.reset();
    impl_->locationObject.reset();
    impl_->timerCode.reset();
    JS_GC(impl_->cx);
  }
}

bool ScriptWindow::alive() const { return !impl_->dead; }

// While `loading` is true, document.write text waits in `written` until the running script ends.
void ScriptWindow::load() {
  if (impl_->dead) return;
  impl_->loading = true;
  // Scripts may write scripts: the page is walked again after each one.
  for (bool more = true; more && !impl_->dead;) {
    more = false;
    for (Element* e : doc_->elementsByTagName("SCRIPT")) {
      // A script is marked before it runs, so each element is tried once, even when it is skipped,
      // fails or cannot be loaded.
      if (!impl_->ranScripts.insert(e).second) continue;
      if (!isScriptLanguage(*e)) continue;
      std::string code, url = doc_->url();
      if (e->hasAttribute("src")) {
        // The src attribute is passed to loadPage as it stands, and errors name that address. A
        // script whose load gives an error page is skipped and does not restart the walk.
        url = e->getAttribute("src");
        LoadedPage page = loadPage(url);
        if (page.errorPage) continue;
        code = std::move(page.html);
      } else {
        for (Element* k : e->childNodes()) code += k->text();
      }
      // Lines count in the page, as the platform reports them.
      impl_->run(code, url, e->hasAttribute("src") ? 1u : static_cast<unsigned>(std::max(1, e->sourceLine())), false);
      // Written text lands right after the script, so any script it contains comes later in
      // document order and runs on a later pass.
      impl_->flushWritten(e);
      more = true;
      // The walk starts again from the top, because the run may have changed the element list
      // being iterated.
      break;
    }
    if (!impl_->dead) {
      JSAutoRealm inRealm(impl_->cx, impl_->global);
      // Runs after each pass, including the last one, so forms and pictures added by written text
      // are named too.
      impl_->nameElements();
    }
  }
  impl_->loading = false;
  impl_->written.clear();
  // Frames load after all of the page's scripts, and the body's load event comes after the frames
  // have loaded.
  loadFrames();
  if (Element* body = doc_->body()) {
    DomEvent onload;
    onload.type = "load";
    onload.target = body;
    dispatch(onload);
  }
}

void ScriptWindow::unload() {
  // Frames get their unload events before the page gets its own.
  for (auto& f : frames_) f->unload();
  if (Element* body = doc_->body()) {
    DomEvent e;
    e.type = "unload";
    e.target = body;
    dispatch(e);
  }
  // The timer entries go too, so a late timer message for this page finds no entry.
  for (const auto& [id, t] : impl_->timers)
    if (site_.timerWindow) KillTimer(site_.timerWindow, id);
  impl_->timers.clear();
}

// Answers false only when a handler or the event cancelled it; a dead realm, a missing target or a
// failure to build the event all count as not cancelled.
bool ScriptWindow::dispatch(const DomEvent& event) {
  if (impl_->dead || !event.target) return true;
  JSContext* cx = impl_->cx;
  JSAutoRealm inRealm(cx, impl_->global);
  JS::RootedObject ev(cx, JS_NewPlainObject(cx));
  if (!ev) {
    JS_ClearPendingException(cx);
    return true;
  }
  JS::RootedObject target(cx, script::wrap(cx, event.target));
  JS::RootedString type(cx, fromUtf8(cx, event.type));
  if (!target || !type || !JS_DefineProperty(cx, ev, "type", type, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "srcElement", target, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "target", target, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "clientX", event.client.x, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "clientY", event.client.y, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "button", event.button, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "keyCode", event.keyCode, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "shiftKey", event.shift, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "ctrlKey", event.ctrl, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "altKey", event.alt, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "cancelBubble", false, JSPROP_ENUMERATE) ||
      !JS_DefineProperty(cx, ev, "returnValue", JS::UndefinedHandleValue, JSPROP_ENUMERATE)) {
    JS_ClearPendingException(cx);
    return true;
  }
  JS::RootedObject g(cx, impl_->global);
  JS::RootedValue outer(cx);
  JS::RootedValue evValue(cx, JS::ObjectValue(*ev));
  // The previous window.event is saved and put back at the end, so an event raised inside a
  // handler leaves the outer handler's event in place.
  if (!JS_GetProperty(cx, g, "event", &outer) || !JS_SetProperty(cx, g, "event", evValue)) {
    JS_ClearPendingException(cx);
    return true;
  }
  bool cancelled = false;
  // Load and unload are the body's (and the window's) alone.
  const bool bubbles = event.type != "load" && event.type != "unload" && event.type != "focus" &&
                       event.type != "blur" && event.type != "change";
  const bool windowEvent = event.type == "load" || event.type == "unload";
  // A bubbling event visits the target, then each ancestor: a click on an IMG inside an A runs the
  // IMG's handler, then the A's, and so on upward. A non-bubbling event visits only the target. A
  // failed handler lookup is reported and the walk moves on.
  for (Element* e = event.target; e && !impl_->dead; e = bubbles ? e->parent() : nullptr) {
    JS::RootedObject wrapper(cx, script::wrap(cx, e));
    JS::RootedValue handler(cx);
    if (!wrapper || !script::handlerOf(cx, wrapper, e, event.type, &handler)) {
      impl_->failed(doc_->url());
      continue;
    }
    // window.onload = f stands for the body's onload.
    if (handler.isUndefined() && windowEvent && !script::handlerOf(cx, g, nullptr, event.type, &handler)) {
      impl_->failed(doc_->url());
      continue;
    }
    if (handler.isUndefined()) continue;
    JS::RootedValue result(cx);
    JS::RootedValueArray<1> args(cx);
    args[0].setObject(*ev);
    // The handler is called with `this` set to the element, including when the handler came from
    // the window. Returning exactly false cancels the event.
    if (impl_->call(wrapper, handler, args, &result) && result.isBoolean() && !result.toBoolean()) cancelled = true;
    // Text the handler wrote goes in now, before any outer handler runs.
    impl_->flushWritten(nullptr);
    JS::RootedValue stop(cx);
    if (!JS_GetProperty(cx, ev, "cancelBubble", &stop)) JS_ClearPendingException(cx);
    // cancelBubble is read again after each handler, so a handler can stop the walk by setting it
    // to any truthy value.
    if (JS::ToBoolean(stop)) break;
  }
  JS::RootedValue rv(cx);
  // returnValue = false also cancels the event, just as a handler returning false does.
  if (JS_GetProperty(cx, ev, "returnValue", &rv) && rv.isBoolean() && !rv.toBoolean()) cancelled = true;
  JS_ClearPendingException(cx);
  if (!JS_SetProperty(cx, g, "event", outer)) JS_ClearPendingException(cx);
  return !cancelled;
}

std::optional<std::string> ScriptWindow::runUrl(const std::string& url) {
  const size_t colon = url.find(':');
  // For "javascript:alert(1)" the code is "alert(1)", taken after the first colon and then
  // percent-decoded, so "%20" becomes a space. A URL with no colon is taken whole.
  std::string code = colon == std::string::npos ? url : url.substr(colon + 1);
  code = percentDecode(code);
  auto result = impl_->run(code, doc_->url(), 1, true);
  impl_->flushWritten(nullptr);
  // An error and an empty or undefined result both give nullopt, so only a result with text is
  // returned.
  if (!result || result->empty()) return std::nullopt;
  return result;
}

std::optional<std::string> ScriptWindow::eval(const std::string& code) {
  // Unlike runUrl, an undefined result comes back as an empty string; nullopt means an error or a
  // dead realm.
  auto result = impl_->run(code, doc_->url(), 1, true);
  impl_->flushWritten(nullptr);
  return result;
}

bool ScriptWindow::isTimerId(UINT_PTR id) { return id >= kFirstTimer && id <= kLastTimer; }

bool ScriptWindow::timer(UINT_PTR id) {
  auto it = impl_->timers.find(id);
  // An id not in `timers` (cleared, belonging to another page, or already fired once) is reported
  // as not handled.
  if (it == impl_->timers.end()) return false;
  const bool repeat = it->second.repeat;
  // A one-shot timer is removed and its OS timer killed before the code runs, so the callback may
  // set or clear timers freely.
  if (!repeat) {
    impl_->timers.erase(it);
    if (site_.timerWindow) KillTimer(site_.timerWindow, id);
  }
  // A dead realm still counts the id as handled but runs nothing.
  if (impl_->dead) return true;
  JSContext* cx = impl_->cx;
  JSAutoRealm inRealm(cx, impl_->global);
  JS::RootedValue what(cx);
  const uint32_t slot = static_cast<uint32_t>(id - kFirstTimer);
  if (!JS_GetElement(cx, impl_->timerCode, slot, &what)) {
    JS_ClearPendingException(cx);
    return true;
  }
  // Only a one-shot timer frees its slot in timerCode; an interval keeps its code for the next
  // tick.
  if (!repeat && !JS_DeleteElement(cx, impl_->timerCode, slot)) JS_ClearPendingException(cx);
  if (what.isObject()) {
    JS::RootedObject g(cx, impl_->global);
    JS::RootedValue result(cx);
    impl_->call(g, what, JS::HandleValueArray::empty(), &result);
  } else if (what.isString()) {
    JS::RootedValue code(cx, what);
    impl_->run(toUtf8(cx, code), doc_->url(), 1, false);
  }
  impl_->flushWritten(nullptr);
  return true;
}

}  // namespace qv::browser
