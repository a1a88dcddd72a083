/*
 * Implements an embeddable browser control: a window-backed object that answers the browser
 * automation interface, a late-bound member table, OLE embedding calls and a connection point for
 * browser events. Navigation has two phases. navigate() fires BeforeNavigate2, stores a Pending
 * with a fresh serial and posts a message to the control's own window; handleMessage then calls
 * completeNavigation, which loads, shows, updates history and fires completion events, and gives
 * up whenever the serial has moved on. Frame navigations swap one named frame's document inside
 * the current page instead. A process-wide list of live controls serves lookups such as
 * frontBrowser, and user input reaches a PageView whose actions call back into link, form and
 * hover handling.
 */
#include "platform/browser/WebBrowser.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "platform/browser/HtmlDispatch.h"
#include "platform/browser/Url.h"
#include "platform/com/Ole.h"
#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Gdi.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Module.h"
#include "platform/os/kernel/ResFile.h"
#include "platform/os/kernel/Shell.h"
#include "platform/os/kernel/Version.h"
#include "platform/os/user/Clipboard.h"
#include "platform/os/user/HtmlHelp.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Message.h"
#include "platform/os/user/MessageBox.h"
#include "platform/os/user/Paint.h"
#include "platform/os/user/SysColors.h"
#include "platform/os/user/Timer.h"
#include "platform/os/user/Window.h"

// Asks an object whether it is one of our controls.
// {6A1F0C35-2E7B-4C58-9E0D-51B4A7C3D902}
inline constexpr IID IID_QvWebBrowserSelf = {0x6A1F0C35, 0x2E7B, 0x4C58, {0x9E, 0x0D, 0x51, 0xB4, 0xA7, 0xC3, 0xD9, 0x02}};

namespace qv::browser {

using qv::com::ComPtr;
using qv::com::Variant;

namespace {

constexpr char kWindowClass[] = "QvBrowserView";
// Private message posted to the control's own window; its wParam carries the serial of the
// navigation that completeNavigation should finish.
constexpr UINT kNavigateMessage = WM_APP + 0x3B1;
// The timer by which a long page is laid out ahead between messages (a
// timer's message comes only when no other waits).
constexpr UINT_PTR kLayAheadTimer = 0x51560001;
constexpr char kMessageCaption[] = "Message from webpage";
// What the browser opens for F1 when its host shows no help of its own.
constexpr char kOwnHelpFile[] = "iexplore.chm";

// Routes every message of a view window to the control stored in the window's user data. The
// constructor sets that pointer only after CreateWindowEx returns, and the destructor clears it
// before DestroyWindow, so messages outside that span get default handling.
LRESULT viewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* wb = reinterpret_cast<WebBrowser*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (wb) return wb->handleMessage(msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// CS_DBLCLKS is needed for the window to receive WM_LBUTTONDBLCLK, which handleMessage passes to
// the view. This runs in every constructor, and later registrations simply fail.
void registerViewClass() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = viewProc;
  wc.lpszClassName = kWindowClass;
  RegisterClass(&wc);  // fails harmlessly when it is registered already
}

std::string lower(std::string s) {
  // The unsigned char cast keeps bytes above 127 from reaching tolower as negative values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whether `bytes` hold a whole item id list: items of at least their own
// size field, up to the empty item that ends the list.
bool holdsItemList(const std::string& bytes) {
  // Walks the size fields. Example: bytes {4,0,'a','b',0,0} read size 4 at offset 0, move to
  // offset 4 and find the zero terminator, so the result is true. A size below 2 is rejected, so
  // the walk always moves forward, and bytes that end before a terminator give false.
  std::size_t pos = 0;
  while (pos + sizeof(USHORT) <= bytes.size()) {
    USHORT cb;
    std::memcpy(&cb, bytes.data() + pos, sizeof cb);
    if (cb == 0) return true;
    if (cb < sizeof(USHORT)) return false;
    pos += cb;
  }
  return false;
}

// The text of an automation argument: a string, or a byte array holding an
// item id list (a host's NavigateToPidl) or else a path (NUL-terminated, ANSI).
std::string urlOfVariant(const Variant& v) {
  // Strings pass through as UTF-8. Byte arrays are copied out whole through SafeArrayAccessData;
  // if the bounds cannot be read, lo 0 and hi -1 give a length of zero.
  const VARIANT& raw = v.raw();
  if (raw.vt == VT_BSTR) return bstrToUtf8(raw.bstrVal);
  if (raw.vt == (VT_ARRAY | VT_UI1) && raw.parray) {
    void* data = nullptr;
    std::string bytes;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(raw.parray, 1, &lo);
    SafeArrayGetUBound(raw.parray, 1, &hi);
    if (SUCCEEDED(SafeArrayAccessData(raw.parray, &data))) {
      bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(hi - lo + 1));
      SafeArrayUnaccessData(raw.parray);
    }
    // The bytes are first tried as a shell item list with a file system path. When that fails,
    // they are read as an ANSI path up to the first NUL.
    char path[MAX_PATH];
    if (holdsItemList(bytes) && SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(bytes.data()), path))
      return qv::os::ansiToUtf8(path);
    bytes = bytes.substr(0, bytes.find('\0'));
    return qv::os::ansiToUtf8(bytes);
  }
  // Empty, null and missing arguments give an empty URL, which navigateFromVariants refuses with
  // E_INVALIDARG. Other types go through the Variant's string conversion.
  if (raw.vt == VT_EMPTY || raw.vt == VT_NULL || raw.vt == VT_ERROR) return {};
  return qv::os::ansiToUtf8(v.toString().value_or(""));
}

// Post data as raw bytes. A byte array is copied whole, NULs included, and a string becomes its
// ANSI bytes. Any other type means no post data.
std::string bytesOfVariant(const Variant& v) {
  const VARIANT& raw = v.raw();
  if (raw.vt == (VT_ARRAY | VT_UI1) && raw.parray) {
    void* data = nullptr;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(raw.parray, 1, &lo);
    SafeArrayGetUBound(raw.parray, 1, &hi);
    std::string bytes;
    if (SUCCEEDED(SafeArrayAccessData(raw.parray, &data))) {
      bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(hi - lo + 1));
      SafeArrayUnaccessData(raw.parray);
    }
    return bytes;
  }
  if (raw.vt == VT_BSTR) return qv::com::bstrToAnsi(raw.bstrVal);
  return {};
}

std::string textOfVariant(const Variant& v) {
  const VARIANT& raw = v.raw();
  // Missing or null arguments read as empty text rather than as a converted "null" string.
  if (raw.vt == VT_EMPTY || raw.vt == VT_NULL || raw.vt == VT_ERROR) return {};
  if (raw.vt == VT_BSTR) return bstrToUtf8(raw.bstrVal);
  return qv::os::ansiToUtf8(v.toString().value_or(""));
}

// Follows a by-reference VARIANT to its value through VariantCopyInd, so callers see Flags, target
// and the rest by value. A null pointer gives an empty Variant.
Variant deref(VARIANT* p) {
  Variant out;
  if (p) VariantCopyInd(out.put(), p);
  return out;
}

// The header and footer of a print request: a string, or a safe array of
// variants (header, footer), directly or by reference.
std::pair<std::string, std::string> printTexts(VARIANT* in) {
  // Arrays passed by reference are reached through pparray, and plain arrays through parray. Any
  // other value is read as the header alone, with an empty footer.
  if (!in) return {};
  SAFEARRAY* sa = nullptr;
  if (in->vt == (VT_ARRAY | VT_BYREF | VT_VARIANT) || in->vt == (VT_ARRAY | VT_BYREF)) {
    sa = in->pparray ? *in->pparray : nullptr;
  } else if ((in->vt & VT_ARRAY) && !(in->vt & VT_BYREF)) {
    sa = in->parray;
  } else {
    const Variant v = deref(in);
    return {textOfVariant(v), {}};
  }
  std::pair<std::string, std::string> out;
  if (!sa) return out;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(sa, 1, &lo);
  SafeArrayGetUBound(sa, 1, &hi);
  VARTYPE vt = VT_EMPTY;
  SafeArrayGetVartype(sa, &vt);
  // Only the first two elements count. With bounds 0..3, element 0 becomes the header, element 1
  // the footer, and the loop stops at 2. Elements of a type other than VARIANT or BSTR leave empty
  // text.
  for (LONG i = lo; i <= hi && i < lo + 2; ++i) {
    std::string text;
    if (vt == VT_VARIANT) {
      Variant item;
      SafeArrayGetElement(sa, &i, item.put());
      text = textOfVariant(item);
    } else if (vt == VT_BSTR) {
      BSTR b = nullptr;
      SafeArrayGetElement(sa, &i, &b);
      text = bstrToUtf8(b);
      SysFreeString(b);
    }
    (i == lo ? out.first : out.second) = text;
  }
  return out;
}

// window.open features: "width=300,height=200,left=10,top=20,resizable=no".
std::map<std::string, std::string> parseFeatures(const std::string& features) {
  // Splits on commas and then on the first '='. Keys and values are trimmed of spaces and tabs and
  // lower-cased, and a key with no '=' reads as "yes". Example: " Width = 300,resizable" gives
  // width=300 and resizable=yes. Empty items are skipped, a repeated key keeps its last value, and
  // the loop runs to pos == size so that a final item is read.
  std::map<std::string, std::string> out;
  std::size_t pos = 0;
  while (pos <= features.size()) {
    std::size_t end = features.find(',', pos);
    if (end == std::string::npos) end = features.size();
    std::string item = features.substr(pos, end - pos);
    const std::size_t eq = item.find('=');
    auto trim = [](std::string s) {
      s.erase(0, s.find_first_not_of(" \t"));
      s.erase(s.find_last_not_of(" \t") + 1);
      return lower(s);
    };
    const std::string key = trim(item.substr(0, eq));
    if (!key.empty()) out[key] = eq == std::string::npos ? "yes" : trim(item.substr(eq + 1));
    pos = end + 1;
  }
  return out;
}

// Only these exact values turn a feature on; parseFeatures has already lower-cased them, so "YES"
// counts too.
bool featureOn(const std::string& v) { return v == "yes" || v == "1" || v == "true"; }

// The frame element (FRAME or IFRAME) of `top`, at any depth, that shows `doc`.
bool frameChain(Document& top, const Document* doc, std::vector<std::pair<Document*, Element*>>& chain) {
  // On success, chain holds (document, frame element) pairs from top down to the frame showing
  // doc. On failure, each push has been popped, so chain is left as it was. When doc is top
  // itself, the result is false, since only frames are compared.
  for (const Frame& f : top.frames()) {
    if (!f.document) continue;
    chain.emplace_back(&top, f.element);
    if (f.document.get() == doc || frameChain(*f.document, doc, chain)) return true;
    chain.pop_back();
  }
  return false;
}

// Post-order collection of every frame document below doc, excluding doc itself. The order lets
// DocumentComplete fire innermost first.
void collectFrames(const std::shared_ptr<Document>& doc, std::vector<std::shared_ptr<Document>>& out) {
  for (const Frame& f : doc->frames()) {
    if (!f.document) continue;
    collectFrames(f.document, out);  // a frame's own frames complete before it
    out.push_back(f.document);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The DWebBrowserEvents2 connection point.

class EventPoint final : public qv::com::ComObject<IConnectionPoint> {
 public:
  // Keeps a raw pointer to its control, which the control's destructor clears through ownerGone,
  // because callers may hold the connection point longer than the control lives.
  explicit EventPoint(WebBrowser* owner) : owner_(owner) {}
  void ownerGone() { owner_ = nullptr; }
  // Returns a copy, so that sinks can Advise or Unadvise while fire() walks the list.
  std::vector<ComPtr<IDispatch>> sinks() const {
    std::vector<ComPtr<IDispatch>> out;
    for (const auto& s : sinks_) out.push_back(s.second);
    return out;
  }

  HRESULT GetConnectionInterface(IID* pIID) override {
    if (!pIID) return E_POINTER;
    *pIID = DIID_DWebBrowserEvents2;
    return S_OK;
  }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** pp) override {
    if (!pp) return E_POINTER;
    *pp = owner_;
    if (!owner_) return E_UNEXPECTED;
    owner_->AddRef();
    return S_OK;
  }
  // Cookies start at 1 and only grow, so an unadvised cookie is never reused. The sink is kept as
  // a dispatch pointer because events are delivered through Invoke.
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    ComPtr<IDispatch> d;
    // A sink answers the event interface, which is a dispatch interface.
    if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, d.putVoid())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, d.putVoid())))
      return CONNECT_E_CANNOTCONNECT;
    *cookie = ++next_;
    sinks_.emplace_back(*cookie, d);
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    // An unknown or already removed cookie answers CONNECT_E_NOCONNECTION.
    auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.first == cookie; });
    if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
    sinks_.erase(it);
    return S_OK;
  }
  HRESULT EnumConnections(IEnumConnections** pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }

 private:
  WebBrowser* owner_;
  std::vector<std::pair<DWORD, ComPtr<IDispatch>>> sinks_;
  DWORD next_ = 0;
};

// ---------------------------------------------------------------------------

void registerBrowserModule() {
  qv::os::VersionInfo info;
  const std::string text = qv::desktop::profile().browserVersion;
  WORD parts[4] = {0, 0, 0, 0};
  std::size_t pos = 0;
  for (int i = 0; i < 4 && pos <= text.size(); ++i) {
    parts[i] = static_cast<WORD>(std::strtoul(text.c_str() + pos, nullptr, 10));
    const std::size_t dot = text.find('.', pos);
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  std::memcpy(info.fileVersion, parts, sizeof parts);
  std::memcpy(info.productVersion, parts, sizeof parts);
  info.fileType = VFT_DLL;
  info.tables = {{"040904B0",
                  {{"FileDescription", "Web browser control library"},
                   {"FileVersion", text},
                   {"InternalName", "SHDOCVW"},
                   {"OriginalFilename", "SHDOCVW.DLL"},
                   {"ProductVersion", text}}}};
  info.translations = {{0x0409, 0x04B0}};
  qv::os::StandInModule m;
  m.fileName = "shdocvw.dll";
  m.resources = qv::os::writeResContainer({qv::os::ResEntry{qv::os::ResId::id(16), qv::os::ResId::id(VS_VERSION_INFO),
                                                            0x0409, 0x0030, 0, 0, 0,
                                                            qv::os::buildVersionResource(info), {}}});
  qv::os::registerStandInModule(std::move(m));
}

namespace {
// Programs ask for the library's version before they create a control, so
// it is there from start-up in every program that links the control.
const bool kModuleRegistered = (registerBrowserModule(), true);
}  // namespace

// Naming kModuleRegistered makes every program that creates a control also use the start-up
// registration. The call on the next line registers the module again before the object is made.
ComPtr<IWebBrowser2> createWebBrowser() {
  (void)kModuleRegistered;
  registerBrowserModule();
  ComPtr<WebBrowser> wb = qv::com::makeObject<WebBrowser>();
  return ComPtr<IWebBrowser2>(wb.get());
}

namespace {
// A function-local static, so the list exists even when a static initializer elsewhere creates a
// control first. It holds raw pointers: constructors add one, destructors remove it, and no
// references are kept.
std::vector<WebBrowser*>& live() {
  static std::vector<WebBrowser*> list;
  return list;
}
}  // namespace

std::vector<WebBrowser*> liveBrowsers() { return live(); }

// Walks the live controls newest first. It returns the newest whose root window is the foreground
// window, or else the newest visible one, or null when none has a visible window.
WebBrowser* frontBrowser() {
  WebBrowser* visible = nullptr;
  const HWND foreground = GetForegroundWindow();
  for (auto it = live().rbegin(); it != live().rend(); ++it) {
    HWND w = (*it)->window();
    if (!w || !IsWindow(w) || !IsWindowVisible(w)) continue;
    if (foreground && GetAncestor(w, GA_ROOT) == foreground) return *it;
    if (!visible) visible = *it;
  }
  return visible;
}

// Recognises this module's controls by a private interface id that only queryOther answers. The
// reference is released at once, so the raw pointer returned stays valid only while the caller
// holds its own reference, as openNewWindow does with target.
WebBrowser* webBrowserOf(IUnknown* object) {
  if (!object) return nullptr;
  IWebBrowser2* p = nullptr;
  if (FAILED(object->QueryInterface(IID_QvWebBrowserSelf, reinterpret_cast<void**>(&p))) || !p) return nullptr;
  auto* wb = static_cast<WebBrowser*>(p);
  p->Release();
  return wb;
}

// The control joins the live list before anything else. Its window starts as a hidden, parentless
// popup at rect_, which DoVerb later turns into a child of the host's window.
WebBrowser::WebBrowser() {
  live().push_back(this);
  events_ = ComPtr<EventPoint>(new EventPoint(this));
  registerViewClass();
  hwnd_ = CreateWindowEx(0, kWindowClass, "", WS_POPUP | WS_CLIPCHILDREN, rect_.left, rect_.top,
                         rect_.right - rect_.left, rect_.bottom - rect_.top, nullptr, nullptr, nullptr, nullptr);
  if (hwnd_) SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  buildMembers();
}

// Teardown order matters. The control leaves the live list, the event point forgets it, and the
// document's command handler and change callbacks, which capture this, are cleared. The user data
// is cleared before DestroyWindow, so messages sent during destruction get default handling.
WebBrowser::~WebBrowser() {
  live().erase(std::remove(live().begin(), live().end(), this), live().end());
  events_->ownerGone();
  if (doc_) doc_->commandHandler = nullptr;  // the document may outlive the control
  watch(doc_.get(), false);
  if (hwnd_ && IsWindow(hwnd_)) {
    SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void* WebBrowser::queryOther(REFIID riid) {
  // Returns the IWebBrowser2 base, which webBrowserOf casts back to WebBrowser.
  if (riid == IID_QvWebBrowserSelf) return static_cast<IWebBrowser2*>(this);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Members by name, for late-bound callers.

void WebBrowser::buildMembers() {
  using qv::com::DispatchArgs;
  // A missing optional argument becomes an empty Variant, which navigateFromVariants reads as
  // absent.
  auto arg = [](const DispatchArgs& a, UINT i) { return i < a.count() ? a.value(i) : Variant(); };
  // Registers a boolean property by getter and setter member pointers. A null setter leaves the
  // property read-only.
  auto boolProp = [this](DISPID id, const char* name, HRESULT (WebBrowser::*get)(VARIANT_BOOL*),
                         HRESULT (WebBrowser::*put)(VARIANT_BOOL)) {
    members().property(
        name, id,
        [this, get](VARIANT* r) {
          VARIANT_BOOL b = VARIANT_FALSE;
          const HRESULT hr = (this->*get)(&b);
          if (r) *r = Variant(b != VARIANT_FALSE).detach();
          return hr;
        },
        put ? qv::com::DispatchSetter([this, put](const DispatchArgs& a) {
          return (this->*put)(a.boolean(0) ? VARIANT_TRUE : VARIANT_FALSE);
        })
            : qv::com::DispatchSetter());
  };
  // Registers a LONG property; unlike boolProp, it always has a setter.
  auto longProp = [this](DISPID id, const char* name, HRESULT (WebBrowser::*get)(LONG*),
                         HRESULT (WebBrowser::*put)(LONG)) {
    members().property(
        name, id,
        [this, get](VARIANT* r) {
          LONG v = 0;
          const HRESULT hr = (this->*get)(&v);
          if (r) *r = Variant(v).detach();
          return hr;
        },
        [this, put](const DispatchArgs& a) { return (this->*put)(a.int32(0)); });
  };
  // The getter's BSTR is handed to the result VARIANT, which owns it from then on. When the caller
  // wants no result, it is freed here instead.
  auto bstrProp = [this](DISPID id, const char* name, HRESULT (WebBrowser::*get)(BSTR*)) {
    members().property(name, id, [this, get](VARIANT* r) {
      BSTR b = nullptr;
      const HRESULT hr = (this->*get)(&b);
      if (r) {
        VariantInit(r);
        r->vt = VT_BSTR;
        r->bstrVal = b;
      } else {
        SysFreeString(b);
      }
      return hr;
    });
  };
  // Same ownership rule for an interface pointer: the getter's reference goes into the result, or
  // is released when there is none.
  auto dispProp = [this](DISPID id, const char* name, HRESULT (WebBrowser::*get)(IDispatch**)) {
    members().property(name, id, [this, get](VARIANT* r) {
      IDispatch* d = nullptr;
      const HRESULT hr = (this->*get)(&d);
      if (r) {
        VariantInit(r);
        r->vt = VT_DISPATCH;
        r->pdispVal = d;
      } else if (d) {
        d->Release();
      }
      return hr;
    });
  };

  // Navigate and Navigate2 share one path, so late-bound callers of either reach
  // navigateFromVariants with up to five arguments.
  members()
      .method("GoBack", DISPID_WB_GOBACK, [this](const DispatchArgs&, VARIANT*) { return GoBack(); })
      .method("GoForward", DISPID_WB_GOFORWARD, [this](const DispatchArgs&, VARIANT*) { return GoForward(); })
      .method("Navigate", DISPID_WB_NAVIGATE,
              [this, arg](const DispatchArgs& a, VARIANT*) {
                return navigateFromVariants(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4));
              },
              1, 5)
      .method("Navigate2", DISPID_WB_NAVIGATE2,
              [this, arg](const DispatchArgs& a, VARIANT*) {
                return navigateFromVariants(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4));
              },
              1, 5)
      .method("Refresh", DISPID_WB_REFRESH, [this](const DispatchArgs&, VARIANT*) { return Refresh(); }, 0, 0)
      .method("Refresh2", DISPID_WB_REFRESH2,
              [this, arg](const DispatchArgs& a, VARIANT*) {
                Variant level = arg(a, 0);
                return Refresh2(level.get());
              },
              0, 1)
      .method("Stop", DISPID_WB_STOP, [this](const DispatchArgs&, VARIANT*) { return Stop(); }, 0, 0)
      .method("ExecWB", DISPID_WB_EXECWB,
              [this](const DispatchArgs& a, VARIANT* r) {
                // The optional third argument is wrapped only when present; otherwise ExecWB gets
                // an empty Variant.
                Variant in = a.count() > 2 ? Variant(a[2]) : Variant();
                return ExecWB(static_cast<OLECMDID>(a.int32(0)), static_cast<OLECMDEXECOPT>(a.int32(1)), in.get(), r);
              },
              2, 4)
      .method("QueryStatusWB", DISPID_WB_QUERYSTATUSWB,
              [this](const DispatchArgs& a, VARIANT* r) {
                // The command's flags come back as a LONG, zero when QueryStatusWB does not
                // support the command.
                OLECMDF f{};
                const HRESULT hr = QueryStatusWB(static_cast<OLECMDID>(a.int32(0)), &f);
                if (r) *r = Variant(static_cast<LONG>(f)).detach();
                return hr;
              },
              1, 1);
  dispProp(DISPID_WB_APPLICATION, "Application", &WebBrowser::get_Application);
  dispProp(DISPID_WB_PARENT, "Parent", &WebBrowser::get_Parent);
  dispProp(DISPID_WB_CONTAINER, "Container", &WebBrowser::get_Container);
  dispProp(DISPID_WB_DOCUMENT, "Document", &WebBrowser::get_Document);
  bstrProp(DISPID_WB_TYPE, "Type", &WebBrowser::get_Type);
  bstrProp(DISPID_WB_LOCATIONNAME, "LocationName", &WebBrowser::get_LocationName);
  bstrProp(DISPID_WB_LOCATIONURL, "LocationURL", &WebBrowser::get_LocationURL);
  bstrProp(DISPID_VALUE, "Name", &WebBrowser::get_Name);
  longProp(DISPID_WB_LEFT, "Left", &WebBrowser::get_Left, &WebBrowser::put_Left);
  longProp(DISPID_WB_TOP, "Top", &WebBrowser::get_Top, &WebBrowser::put_Top);
  longProp(DISPID_WB_WIDTH, "Width", &WebBrowser::get_Width, &WebBrowser::put_Width);
  longProp(DISPID_WB_HEIGHT, "Height", &WebBrowser::get_Height, &WebBrowser::put_Height);
  boolProp(DISPID_WB_BUSY, "Busy", &WebBrowser::get_Busy, nullptr);
  boolProp(DISPID_WB_TOPLEVELCONTAINER, "TopLevelContainer", &WebBrowser::get_TopLevelContainer, nullptr);
  boolProp(DISPID_WB_VISIBLE, "Visible", &WebBrowser::get_Visible, &WebBrowser::put_Visible);
  boolProp(DISPID_WB_STATUSBAR, "StatusBar", &WebBrowser::get_StatusBar, &WebBrowser::put_StatusBar);
  boolProp(DISPID_WB_MENUBAR, "MenuBar", &WebBrowser::get_MenuBar, &WebBrowser::put_MenuBar);
  boolProp(DISPID_WB_FULLSCREEN, "FullScreen", &WebBrowser::get_FullScreen, &WebBrowser::put_FullScreen);
  boolProp(DISPID_WB_OFFLINE, "Offline", &WebBrowser::get_Offline, &WebBrowser::put_Offline);
  boolProp(DISPID_WB_SILENT, "Silent", &WebBrowser::get_Silent, &WebBrowser::put_Silent);
  boolProp(DISPID_WB_REGISTERASBROWSER, "RegisterAsBrowser", &WebBrowser::get_RegisterAsBrowser,
           &WebBrowser::put_RegisterAsBrowser);
  boolProp(DISPID_WB_REGISTERASDROPTARGET, "RegisterAsDropTarget", &WebBrowser::get_RegisterAsDropTarget,
           &WebBrowser::put_RegisterAsDropTarget);
  boolProp(DISPID_WB_ADDRESSBAR, "AddressBar", &WebBrowser::get_AddressBar, &WebBrowser::put_AddressBar);
  boolProp(DISPID_WB_RESIZABLE, "Resizable", &WebBrowser::get_Resizable, &WebBrowser::put_Resizable);
  members().property(
      "ToolBar", DISPID_WB_TOOLBAR,
      [this](VARIANT* r) {
        if (r) *r = Variant(static_cast<LONG>(toolBar_)).detach();
        return S_OK;
      },
      [this](const DispatchArgs& a) { return put_ToolBar(a.int32(0)); });
  members().property("ReadyState", DISPID_WB_READYSTATE, [this](VARIANT* r) {
    if (r) *r = Variant(static_cast<LONG>(readyState_)).detach();
    return S_OK;
  });
  members().property(
      "StatusText", DISPID_WB_STATUSTEXT,
      [this](VARIANT* r) {
        if (r) *r = Variant(qv::os::utf8ToUtf16(statusText_)).detach();
        return S_OK;
      },
      [this](const DispatchArgs& a) {
        statusText_ = textOfVariant(a.value(0));
        return S_OK;
      });
  members().property("HWND", DISPID_WB_HWND, [this](VARIANT* r) {
    // The window handle is narrowed to a LONG for late-bound callers.
    if (r) *r = Variant(static_cast<LONG>(reinterpret_cast<LONG_PTR>(hwnd_))).detach();
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Events.

void WebBrowser::fire(DISPID id, std::vector<VARIANT>& args) {
  // Events raised while the host has frozen them are dropped, not queued. DISPPARAMS lists
  // arguments last to first, so the order is reversed. Example: BeforeNavigate2's dispatch
  // argument ends up last and its cancel flag first. keep holds the control in case a sink
  // releases it during the loop. Sink results and HRESULTs are ignored.
  if (frozen_ > 0) return;
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  ComPtr<IDispatch> keep(self());
  for (const ComPtr<IDispatch>& sink : events_->sinks()) {
    Variant result;
    sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result.put(), nullptr, nullptr);
  }
}

namespace {
// These helpers build VARIANTs that do not own what they point to. Each fire* method keeps the
// pointees, such as its Variants and cancel flag, alive until fire returns.
VARIANT dispArg(IDispatch* d) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = d;
  return v;
}
VARIANT refArg(VARIANT* inner) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = inner;
  return v;
}
VARIANT boolRefArg(VARIANT_BOOL* b) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_BOOL;
  v.pboolVal = b;
  return v;
}
VARIANT longArg(LONG l) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = l;
  return v;
}
VARIANT boolArg(bool b) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
Variant bstrVariant(const std::string& utf8) { return Variant(qv::os::utf8ToUtf16(utf8)); }
Variant bytesVariant(const std::string& bytes) {
  // Empty post data becomes an empty Variant rather than a zero-length array.
  if (bytes.empty()) return Variant();
  SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  void* data = nullptr;
  if (sa && SUCCEEDED(SafeArrayAccessData(sa, &data))) {
    std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(sa);
  }
  return Variant::fromArray(sa, VT_UI1);
}
}  // namespace

bool WebBrowser::fireBeforeNavigate2(IDispatch* disp, const std::string& url, LONG flags, const std::string& frame,
                                     const std::string& postData, const std::string& headers) {
  // Every argument but the dispatch pointer is passed by reference. Only the cancel flag is read
  // back after the sinks return.
  Variant vUrl = bstrVariant(url), vFlags(flags), vFrame = bstrVariant(frame), vPost = bytesVariant(postData),
          vHeaders = bstrVariant(headers);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  std::vector<VARIANT> args{dispArg(disp),           refArg(vUrl.get()),  refArg(vFlags.get()), refArg(vFrame.get()),
                            refArg(vPost.get()),     refArg(vHeaders.get()), boolRefArg(&cancel)};
  fire(DISPID_BEFORENAVIGATE2, args);
  return cancel != VARIANT_FALSE;
}

// A sink may store a dispatch pointer in out. attach takes over that reference without adding one,
// and a null pointer leaves target empty.
bool WebBrowser::fireNewWindow2(ComPtr<IDispatch>& target) {
  IDispatch* out = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT pp;
  VariantInit(&pp);
  pp.vt = VT_BYREF | VT_DISPATCH;
  pp.ppdispVal = &out;
  std::vector<VARIANT> args{pp, boolRefArg(&cancel)};
  fire(DISPID_NEWWINDOW2, args);
  target.attach(out);  // the sink's reference
  return cancel != VARIANT_FALSE;
}

// The failure status travels as a by-reference long next to the URL and frame name. A true result
// means a sink cancelled.
bool WebBrowser::fireNavigateError(const std::string& url, const std::string& frame, LONG status) {
  Variant vUrl = bstrVariant(url), vFrame = bstrVariant(frame), vStatus(status);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  std::vector<VARIANT> args{dispArg(self()), refArg(vUrl.get()), refArg(vFrame.get()), refArg(vStatus.get()),
                            boolRefArg(&cancel)};
  fire(DISPID_NAVIGATEERROR, args);
  return cancel != VARIANT_FALSE;
}

void WebBrowser::fireUrlEvent(DISPID id, IDispatch* disp, const std::string& url) {
  Variant vUrl = bstrVariant(url);
  std::vector<VARIANT> args{dispArg(disp), refArg(vUrl.get())};
  fire(id, args);
}

void WebBrowser::fireStringEvent(DISPID id, const std::string& text) {
  Variant v = bstrVariant(text);
  std::vector<VARIANT> args{*v.get()};
  fire(id, args);
}

void WebBrowser::fireLongEvent(DISPID id, LONG v) {
  std::vector<VARIANT> args{longArg(v)};
  fire(id, args);
}

void WebBrowser::fireBoolEvent(DISPID id, bool v) {
  std::vector<VARIANT> args{boolArg(v)};
  fire(id, args);
}

void WebBrowser::fireCommandState(LONG command, bool enabled) {
  std::vector<VARIANT> args{longArg(command), boolArg(enabled)};
  fire(DISPID_COMMANDSTATECHANGE, args);
}

bool WebBrowser::fireWindowClosing(bool childWindow) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  std::vector<VARIANT> args{boolArg(childWindow), boolRefArg(&cancel)};
  fire(DISPID_WINDOWCLOSING, args);
  return cancel != VARIANT_FALSE;
}

// Sinks can change cx and cy in place through the by-reference arguments, so the caller's
// variables may hold new values afterwards.
void WebBrowser::fireClientToHostWindow(LONG& cx, LONG& cy) {
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  a.vt = b.vt = VT_BYREF | VT_I4;
  a.plVal = &cx;
  b.plVal = &cy;
  std::vector<VARIANT> args{a, b};
  fire(DISPID_CLIENTTOHOSTWINDOW, args);
}

// ---------------------------------------------------------------------------
// Navigation.

void WebBrowser::readAmbient() {
  // Takes the host's download-control ambient when there is one; otherwise dlControl_ keeps its
  // previous value.
  if (auto v = host_.ambientDownloadControl()) dlControl_ = *v;
}

bool WebBrowser::isSelf(const std::string& name) const {
  // Self means an empty name, "_self", "_top", "_parent" or this control's own frame name,
  // compared case-insensitively. "_blank" or an unknown name is not self.
  const std::string n = lower(name);
  return n.empty() || n == "_self" || n == "_top" || n == "_parent" || (!frameName_.empty() && lower(frameName_) == n);
}

namespace {
std::shared_ptr<Document> ownerOfFrame(const std::shared_ptr<Document>& doc, const std::string& name) {
  // Depth-first search starting with the top document itself. It returns the document that
  // directly holds a frame with that name.
  if (!doc) return nullptr;
  if (doc->frameDocument(name)) return doc;
  for (const Frame& f : doc->frames())
    if (auto owner = ownerOfFrame(f.document, name)) return owner;
  return nullptr;
}
}  // namespace

std::shared_ptr<Document> WebBrowser::frameOwner(const std::string& name) const {
  return name.empty() ? nullptr : ownerOfFrame(doc_, name);
}

// The named frame's window object as IDispatch, or empty when no document holds such a frame.
ComPtr<IDispatch> WebBrowser::frameWindow(const std::string& name) const {
  ComPtr<IDispatch> out;
  if (auto owner = frameOwner(name)) {
    Document* d = owner->frameDocument(name);
    ComPtr<IHTMLWindow2> w = windowObject(d->shared_from_this());
    if (w) w->QueryInterface(IID_IDispatch, out.putVoid());
  }
  return out;
}

HRESULT WebBrowser::navigateFromVariants(const Variant& url, const Variant& flags, const Variant& frame,
                                         const Variant& postData, const Variant& headers) {
  // An empty address is refused. A missing Flags argument, seen as VT_EMPTY or VT_ERROR, counts as
  // 0.
  const std::string u = urlOfVariant(url);
  if (u.empty()) return E_INVALIDARG;
  const LONG f = (flags.vt() == VT_EMPTY || flags.vt() == VT_ERROR) ? 0 : flags.toInt().value_or(0);
  const std::string target = textOfVariant(frame);
  const bool self = isSelf(target);
  // A new window is opened when the flags ask for one, or when the target is neither self nor a
  // frame name in the current page. Otherwise the load stays in place or goes to the frame.
  if ((f & navOpenInNewWindow) || (!self && !frameOwner(target))) {
    openNewWindow(u, target, nullptr);
    return S_OK;
  }
  return navigate(u, f, target, bytesOfVariant(postData), textOfVariant(headers), -1, !self);
}

HRESULT WebBrowser::navigate(std::string url, LONG flags, const std::string& frame, const std::string& postData,
                             const std::string& headers, long historyIndex, bool inFrame) {
  // Sinks and the host may release the control during this call, so a reference is held. The order
  // is host translation, normalisation, the target window, BeforeNavigate2, script addresses and
  // then the pending load.
  ComPtr<IDispatch> keep(self());
  if (auto translated = host_.translateUrl(url)) url = *translated;
  const std::string scheme = urlScheme(url);
  // Addresses with a scheme reach the host as they stand (javascript: and
  // about: too); plain paths as the file URLs the page will have.
  if (scheme.empty() || scheme == "file") url = normalizeUrl(url);
  ComPtr<IDispatch> target = inFrame ? frameWindow(frame) : ComPtr<IDispatch>(self());
  if (!target) return S_OK;  // the frame went away meanwhile
  if (fireBeforeNavigate2(target.get(), url, flags, frame, postData, headers)) return S_OK;
  // Script addresses are run on the page, never loaded.
  if (scheme == "javascript") {
    runScriptUrl(url, inFrame ? frame : std::string());
    return S_OK;
  }
  // After BeforeNavigate2, vbscript addresses are dropped without a load.
  if (scheme == "vbscript") return S_OK;
  // The new Pending replaces any earlier one. A message already posted for the old serial is then
  // ignored by completeNavigation.
  pending_ = Pending{++serial_, HistoryEntry{url, postData, headers}, frame, historyIndex, inFrame};
  busy_ = true;
  readyState_ = READYSTATE_LOADING;
  // The load itself happens only when the posted message is handled, so Busy reads true and events
  // can be frozen or Stop called in between.
  if (hwnd_ && IsWindow(hwnd_)) PostMessage(hwnd_, kNavigateMessage, pending_.serial, 0);
  return S_OK;
}

void WebBrowser::show(std::shared_ptr<Document> doc) {
  // The old document may outlive this control, so its handler, which captures this, is removed
  // first.
  if (doc_) doc_->commandHandler = nullptr;
  if (!frameName_.empty()) doc->setWindowName(frameName_);
  // Commands sent to the document object (a host's find and copy) are the
  // control's to carry out while it shows the document.
  doc->commandHandler = [this](const GUID* group, DWORD id, DWORD, VARIANT* in, VARIANT*) -> HRESULT {
    // Inside this command group, only find is carried out.
    if (group && *group == CGID_IWebBrowser) {
      if (id != CWBCMD_FIND) return OLECMDERR_E_NOTSUPPORTED;
      findDialog();
      return S_OK;
    }
    if (group) return OLECMDERR_E_UNKNOWNGROUP;
    switch (id) {
      case OLECMDID_COPY:
        copySelection();
        return S_OK;
      case OLECMDID_FIND:
        findDialog();
        return S_OK;
      case OLECMDID_PRINT: {
        const auto [header, footer] = printTexts(in);
        print(header, footer);
        return S_OK;
      }
      default:
        return OLECMDERR_E_NOTSUPPORTED;
    }
  };
  // Scripts stop before the documents swap. watch moves the change callback from the old document
  // and its frames to the new ones.
  stopScripts();
  watch(doc_.get(), false);
  doc_ = std::move(doc);
  watch(doc_.get(), true);
  // The hovered link belongs to the old document, so it is forgotten.
  hovered_ = nullptr;
  // The first document creates the view and wires its actions to this control. Later documents
  // reuse the view with fresh options.
  if (!view_) {
    view_ = std::make_unique<PageView>(doc_, viewOptions());
    PageView::Actions actions;
    actions.follow = [this](Element* link) { clickLink(link); };
    actions.submit = [this](Element* form, Element* submitter, POINT at) { submitForm(form, submitter, at); };
    actions.hover = [this](Element* link) { hover(link); };
    actions.invalidate = [this] { invalidateView(); };
    actions.event = [this](const DomEvent& e) { return raise(e); };
    view_->setActions(std::move(actions));
  } else {
    view_->setOptions(viewOptions());
    view_->setDocument(doc_);
  }
}

std::shared_ptr<Document> WebBrowser::loadDocument(const HistoryEntry& entry) const {
  LoadRequest request{entry.url, entry.postData, entry.headers};
  LoadOptions options;
  // The offline setting goes into both the request and the load options.
  request.offline = options.offline = offline_;
  return Document::load(request, options);
}

// Derived from the host flags that getHostInfo fetched and from the download-control ambient.
// Example: without DLCTL_DLIMAGES in dlControl_, images are off; with DLCTL_NO_SCRIPTS set,
// scripts are off.
ViewOptions WebBrowser::viewOptions() const {
  ViewOptions o;
  o.scrollBars = !(hostInfo_.dwFlags & DOCHOSTUIFLAG_SCROLL_NO);
  o.border3d = !(hostInfo_.dwFlags & DOCHOSTUIFLAG_NO3DBORDER);
  o.flatScrollBar = (hostInfo_.dwFlags & DOCHOSTUIFLAG_FLAT_SCROLLBAR) != 0;
  o.images = (dlControl_ & DLCTL_DLIMAGES) != 0;
  o.scripts = !(dlControl_ & DLCTL_NO_SCRIPTS);
  o.offline = offline_;
  return o;
}

// Installs or clears the document's change callback, which captures this, and does the same for
// its frames at every depth.
void WebBrowser::watch(Document* doc, bool on) {
  if (!doc) return;
  if (on)
    doc->changed = [this] { invalidateView(); };
  else
    doc->changed = nullptr;
  for (const Frame& f : doc->frames()) watch(f.document.get(), on);
}

void WebBrowser::completeNavigation(unsigned serial) {
  // The posted message acts only when its serial is still current and a load is pending; Stop and
  // newer navigations move the serial on. The Pending is copied because handlers run below may
  // replace pending_.
  if (serial != pending_.serial || !busy_) return;
  ComPtr<IDispatch> keep(self());
  const Pending p = pending_;
  if (p.inFrame) {
    completeFrameNavigation(p);
    return;
  }
  readAmbient();
  // The document is being created: the host tells how it wants it shown.
  host_.getHostInfo(hostInfo_);
  std::shared_ptr<Document> doc = loadDocument(p.entry);
  if (serial != pending_.serial) return;  // a newer navigation or Stop came in meanwhile
  // A cancelled navigation error keeps the current page. Ready state returns to complete when a
  // page is shown, or to uninitialised when none is.
  if (doc->isErrorPage() && fireNavigateError(p.entry.url, p.frame, doc->loadResult().errorCode)) {
    busy_ = false;
    readyState_ = doc_ ? READYSTATE_COMPLETE : READYSTATE_UNINITIALIZED;
    return;
  }
  // The host hears of an unload only when a page is being replaced.
  if (doc_) host_.exec(&CGID_Explorer, SBCMDID_ONUNLOAD, 0, nullptr, nullptr);
  show(doc);
  // Back and forward carry a history index, which is moved to; new loads push an entry.
  if (p.historyIndex >= 0) {
    history_.moveTo(static_cast<std::size_t>(p.historyIndex));
  } else {
    history_.push(p.entry);
  }
  qv::desktop::Recorder::record("navigate", {qv::os::utf8ToAnsi(p.entry.url)});
  // Order of events: interactive state, NavigateComplete2, command-state changes, then the title,
  // or the address when the page has none.
  readyState_ = READYSTATE_INTERACTIVE;
  fireUrlEvent(DISPID_NAVIGATECOMPLETE2, self(), p.entry.url);
  updateCommandStates();
  const std::string title = doc->title();
  fireStringEvent(DISPID_TITLECHANGE, title.empty() ? p.entry.url : title);
  invalidateView();
  // The view is given its bounds before scrolling to the fragment after '#', since it may not have
  // laid out at the window's size yet.
  if (const size_t hash = p.entry.url.find('#'); hash != std::string::npos && view_) {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    view_->setBounds(rc);
    view_->scrollToFragment(p.entry.url.substr(hash + 1));
  }
  startScripts();
  if (serial != pending_.serial) return;  // a handler navigated elsewhere
  std::vector<std::shared_ptr<Document>> frames;
  collectFrames(doc, frames);
  // Busy clears before DocumentComplete fires. Frames report innermost first, and the top page
  // reports last.
  busy_ = false;
  readyState_ = READYSTATE_COMPLETE;
  for (const auto& f : frames) {
    ComPtr<IHTMLWindow2> w = windowObject(f);
    fireUrlEvent(DISPID_DOCUMENTCOMPLETE, w.get(), f->url());
  }
  fireUrlEvent(DISPID_DOCUMENTCOMPLETE, self(), p.entry.url);
}

// Differs from a top-level load: there is no history change and no unload notice, and busy clears
// before the frame's owner is checked. A cancelled error leaves the old frame document in place.
void WebBrowser::completeFrameNavigation(const Pending& p) {
  readAmbient();
  host_.getHostInfo(hostInfo_);
  std::shared_ptr<Document> doc = loadDocument(p.entry);
  if (p.serial != pending_.serial) return;
  busy_ = false;
  readyState_ = READYSTATE_COMPLETE;
  std::shared_ptr<Document> owner = frameOwner(p.frame);
  if (!owner) return;  // the page with the frame is gone
  if (doc->isErrorPage() && fireNavigateError(p.entry.url, p.frame, doc->loadResult().errorCode)) return;
  doc->setWindowName(p.frame);
  // The replaced frame document stops calling into this control before the new one is installed
  // and watched.
  if (Document* old = owner->frameDocument(p.frame)) watch(old, false);
  owner->setFrameDocument(p.frame, doc);
  watch(doc.get(), true);
  qv::desktop::Recorder::record("navigate", {qv::os::utf8ToAnsi(p.entry.url)});
  ComPtr<IHTMLWindow2> w = windowObject(doc);
  ComPtr<IDispatch> win;
  if (w) w->QueryInterface(IID_IDispatch, win.putVoid());
  fireUrlEvent(DISPID_NAVIGATECOMPLETE2, win.get(), p.entry.url);
  invalidateView();
  if (script_) script_->framesChanged();
  std::vector<std::shared_ptr<Document>> frames;
  collectFrames(doc, frames);
  for (const auto& f : frames) {
    ComPtr<IHTMLWindow2> fw = windowObject(f);
    fireUrlEvent(DISPID_DOCUMENTCOMPLETE, fw.get(), f->url());
  }
  fireUrlEvent(DISPID_DOCUMENTCOMPLETE, win.get(), p.entry.url);
}

// Fires CommandStateChange only when back or forward availability changes, with the last values
// cached in canForward_ and canBack_.
void WebBrowser::updateCommandStates() {
  const bool fwd = history_.canGoForward(), back = history_.canGoBack();
  if (fwd != canForward_) {
    canForward_ = fwd;
    fireCommandState(CSC_NAVIGATEFORWARD, fwd);
  }
  if (back != canBack_) {
    canBack_ = back;
    fireCommandState(CSC_NAVIGATEBACK, back);
  }
}

// Asks the sinks, through NewWindow2, for a control to open in. The result is that control when it
// is one of this module's controls, and null after a cancel, no target or a foreign browser. A
// foreign browser only gets Navigate2 with the window name as its target frame.
WebBrowser* WebBrowser::openNewWindow(const std::string& url, const std::string& name, const std::string* features) {
  ComPtr<IDispatch> keep(self());
  ComPtr<IDispatch> target;
  if (fireNewWindow2(target)) return nullptr;
  if (!target) {
    // The platform would open a browser window of its own; nothing of that
    // runs in this process, so it is only recorded.
    qv::desktop::Recorder::record("newwindow", {qv::os::utf8ToAnsi(url)});
    return nullptr;
  }
  if (WebBrowser* other = webBrowserOf(target.get())) {
    ComPtr<IDispatch> hold(other->self());
    other->frameName_ = name;
    if (features && !features->empty()) {
      const auto f = parseFeatures(*features);
      auto has = [&](const char* k) { return f.count(k) != 0; };
      // strtol reads the leading number, so "300px" gives 300 and a non-number gives 0.
      auto num = [&](const char* k) { return static_cast<LONG>(std::strtol(f.at(k).c_str(), nullptr, 10)); };
      // A features list turns off what it does not name, as on the platform.
      other->fireBoolEvent(DISPID_WINDOWSETRESIZABLE, has("resizable") && featureOn(f.at("resizable")));
      if (has("left")) other->fireLongEvent(DISPID_WINDOWSETLEFT, num("left"));
      if (has("top")) other->fireLongEvent(DISPID_WINDOWSETTOP, num("top"));
      if (has("width")) other->fireLongEvent(DISPID_WINDOWSETWIDTH, num("width"));
      if (has("height")) other->fireLongEvent(DISPID_WINDOWSETHEIGHT, num("height"));
      if (has("fullscreen") && featureOn(f.at("fullscreen"))) other->put_FullScreen(VARIANT_TRUE);
      if (has("width") || has("height")) {
        // A missing dimension falls back to this control's own size. Example: "width=300" with
        // this control at 800 by 600 asks for 300 by 600, and sinks may change both values.
        LONG cx = has("width") ? num("width") : rect_.right - rect_.left;
        LONG cy = has("height") ? num("height") : rect_.bottom - rect_.top;
        other->fireClientToHostWindow(cx, cy);
      }
    }
    other->navigate(url, 0, name, {}, {});
    return other;
  }
  ComPtr<IWebBrowser2> foreign;
  if (SUCCEEDED(target->QueryInterface(IID_IWebBrowser2, foreign.putVoid()))) {
    Variant u = bstrVariant(url), n = bstrVariant(name);
    foreign->Navigate2(u.get(), nullptr, n.get(), nullptr, nullptr);
  }
  return nullptr;
}

void WebBrowser::followTarget(const std::string& url, const std::string& target, const std::string& postData) {
  // Names that are neither self nor a frame go to a new window. Form posts carry the url-encoded
  // content type, and a frame target loads into that frame while self loads the top page.
  const bool self = isSelf(target);
  if (!self && !frameOwner(target)) {
    openNewWindow(url, target, nullptr);
    return;
  }
  const std::string headers = postData.empty() ? std::string() : "Content-Type: application/x-www-form-urlencoded\r\n";
  navigate(url, 0, self ? std::string() : target, postData, headers, -1, !self);
}

HRESULT WebBrowser::GoBack() {
  if (!history_.canGoBack()) return E_FAIL;
  // Passing the index makes completion move within history instead of pushing. Example: current
  // index 2 loads entry 1.
  const std::size_t i = history_.currentIndex() - 1;
  const HistoryEntry e = history_.at(i);
  return navigate(e.url, 0, {}, e.postData, e.headers, static_cast<long>(i));
}

HRESULT WebBrowser::GoForward() {
  if (!history_.canGoForward()) return E_FAIL;
  const std::size_t i = history_.currentIndex() + 1;
  const HistoryEntry e = history_.at(i);
  return navigate(e.url, 0, {}, e.postData, e.headers, static_cast<long>(i));
}

HRESULT WebBrowser::Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                             VARIANT* Headers) {
  if (!URL) return E_INVALIDARG;
  // The BSTR is wrapped with its stored length, so embedded NULs are kept, and both entry points
  // share navigateFromVariants.
  Variant u(std::u16string_view(URL, SysStringLen(URL)));
  return navigateFromVariants(u, deref(Flags), deref(TargetFrameName), deref(PostData), deref(Headers));
}

HRESULT WebBrowser::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                              VARIANT* Headers) {
  if (!URL) return E_INVALIDARG;
  return navigateFromVariants(deref(URL), deref(Flags), deref(TargetFrameName), deref(PostData), deref(Headers));
}

HRESULT WebBrowser::Refresh() {
  VARIANT level = longArg(REFRESH_NORMAL);
  return Refresh2(&level);
}

HRESULT WebBrowser::Refresh2(VARIANT*) {
  // A refresh reloads the page in place: no navigation events, no history.
  if (!doc_) return S_OK;
  // Reloads the current history entry, or the document's own address when there is no history. The
  // refresh level is ignored, and the load is synchronous, with no serial or busy change.
  const HistoryEntry e = history_.empty() ? HistoryEntry{doc_->url(), {}, {}} : history_.at(history_.currentIndex());
  std::shared_ptr<Document> doc = loadDocument(e);
  show(doc);
  invalidateView();
  return S_OK;
}

HRESULT WebBrowser::Stop() {
  if (busy_) {
    ++pending_.serial;  // the posted completion finds nothing to do
    busy_ = false;
    readyState_ = doc_ ? READYSTATE_COMPLETE : READYSTATE_UNINITIALIZED;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// Properties.

HRESULT WebBrowser::get_Application(IDispatch** pp) {
  if (!pp) return E_POINTER;
  *pp = self();
  // The control itself answers, with an added reference for the caller.
  AddRef();
  return S_OK;
}

HRESULT WebBrowser::get_Parent(IDispatch** pp) {
  if (!pp) return E_POINTER;
  *pp = nullptr;
  // The site's dispatch interface when it has one; otherwise null with S_OK.
  if (IOleClientSite* s = host_.site()) s->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pp));
  return S_OK;
}

HRESULT WebBrowser::get_Container(IDispatch** pp) {
  if (!pp) return E_POINTER;
  *pp = nullptr;
  return S_OK;
}

HRESULT WebBrowser::get_Document(IDispatch** pp) {
  if (!pp) return E_POINTER;
  *pp = nullptr;
  if (!doc_) return S_OK;
  ComPtr<IHTMLDocument2> d = documentObject(doc_);
  return d ? d->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pp)) : S_OK;
}

HRESULT WebBrowser::get_TopLevelContainer(VARIANT_BOOL* p) { return outBool(p, false); }

HRESULT WebBrowser::get_Type(BSTR* p) {
  if (!p) return E_POINTER;
  *p = utf8ToBstr(doc_ ? "HTML Document" : "");
  return S_OK;
}

HRESULT WebBrowser::get_Left(LONG* p) { return p ? (*p = rect_.left, S_OK) : E_POINTER; }
HRESULT WebBrowser::get_Top(LONG* p) { return p ? (*p = rect_.top, S_OK) : E_POINTER; }
HRESULT WebBrowser::get_Width(LONG* p) { return p ? (*p = rect_.right - rect_.left, S_OK) : E_POINTER; }
HRESULT WebBrowser::get_Height(LONG* p) { return p ? (*p = rect_.bottom - rect_.top, S_OK) : E_POINTER; }

HRESULT WebBrowser::put_Left(LONG v) {
  // Moving keeps the width. Example: left 10 and right 110, then put_Left(50), gives 50 and 150.
  const LONG w = rect_.right - rect_.left;
  rect_.left = v;
  rect_.right = v + w;
  moveWindow();
  return S_OK;
}
HRESULT WebBrowser::put_Top(LONG v) {
  const LONG h = rect_.bottom - rect_.top;
  rect_.top = v;
  rect_.bottom = v + h;
  moveWindow();
  return S_OK;
}
HRESULT WebBrowser::put_Width(LONG v) {
  // A negative width or height is clamped to zero.
  rect_.right = rect_.left + std::max<LONG>(v, 0);
  moveWindow();
  return S_OK;
}
HRESULT WebBrowser::put_Height(LONG v) {
  rect_.bottom = rect_.top + std::max<LONG>(v, 0);
  moveWindow();
  return S_OK;
}

void WebBrowser::moveWindow() {
  // rect_ is kept even without a window, and DoVerb applies it on activation.
  if (hwnd_ && IsWindow(hwnd_))
    SetWindowPos(hwnd_, nullptr, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

HRESULT WebBrowser::get_LocationName(BSTR* p) {
  if (!p) return E_POINTER;
  std::string name;
  // The page title, or its address when the title is empty.
  if (doc_) name = doc_->title().empty() ? doc_->url() : doc_->title();
  *p = utf8ToBstr(name);
  return S_OK;
}

HRESULT WebBrowser::get_LocationURL(BSTR* p) {
  if (!p) return E_POINTER;
  std::string url;
  // The current history entry's address, falling back to the document's own when history is empty.
  if (doc_) url = history_.empty() ? doc_->url() : history_.at(history_.currentIndex()).url;
  *p = utf8ToBstr(url);
  return S_OK;
}

HRESULT WebBrowser::get_Busy(VARIANT_BOOL* p) { return outBool(p, busy_); }

HRESULT WebBrowser::get_Name(BSTR* p) {
  if (!p) return E_POINTER;
  *p = utf8ToBstr("Web Browser Control");
  return S_OK;
}

HRESULT WebBrowser::get_HWND(SHANDLE_PTR* p) {
  if (!p) return E_POINTER;
  *p = reinterpret_cast<SHANDLE_PTR>(hwnd_);
  return S_OK;
}

HRESULT WebBrowser::get_Path(BSTR* p) {
  if (!p) return E_POINTER;
  *p = utf8ToBstr("C:\\WINDOWS\\system32\\");
  return S_OK;
}

HRESULT WebBrowser::put_Visible(VARIANT_BOOL v) {
  visible_ = v != VARIANT_FALSE;
  // Without a parent, the flag is only remembered; DoVerb shows the window on activation when it
  // is set.
  if (hwnd_ && IsWindow(hwnd_) && GetParent(hwnd_)) ShowWindow(hwnd_, visible_ ? SW_SHOW : SW_HIDE);
  return S_OK;
}

HRESULT WebBrowser::get_StatusText(BSTR* p) {
  if (!p) return E_POINTER;
  *p = utf8ToBstr(statusText_);
  return S_OK;
}

HRESULT WebBrowser::put_StatusText(BSTR v) {
  statusText_ = bstrToUtf8(v);
  return S_OK;
}

HRESULT WebBrowser::get_ToolBar(int* v) { return v ? (*v = toolBar_, S_OK) : E_POINTER; }

HRESULT WebBrowser::put_FullScreen(VARIANT_BOOL v) {
  fullScreen_ = v != VARIANT_FALSE;
  // OnFullScreen fires on every call, even when the value has not changed.
  fireBoolEvent(DISPID_ONFULLSCREEN, fullScreen_);
  return S_OK;
}

HRESULT WebBrowser::get_ReadyState(READYSTATE* p) { return p ? (*p = readyState_, S_OK) : E_POINTER; }

HRESULT WebBrowser::QueryStatusWB(OLECMDID cmd, OLECMDF* pcmdf) {
  if (!pcmdf) return E_POINTER;
  DWORD f = 0;
  // Print, find, refresh and select-all are enabled whenever a page is shown. Copy is enabled only
  // with a non-empty selection, and stop only while a load is pending. Any other command reports
  // zero flags and is not supported.
  switch (cmd) {
    case OLECMDID_PRINT:
    case OLECMDID_FIND:
    case OLECMDID_REFRESH:
    case OLECMDID_SELECTALL:
      f = OLECMDF_SUPPORTED | (doc_ ? DWORD(OLECMDF_ENABLED) : 0u);
      break;
    case OLECMDID_COPY:
      f = OLECMDF_SUPPORTED | (doc_ && !selectionToCopy().empty() ? DWORD(OLECMDF_ENABLED) : 0u);
      break;
    case OLECMDID_STOP:
      f = OLECMDF_SUPPORTED | (busy_ ? DWORD(OLECMDF_ENABLED) : 0u);
      break;
    default:
      *pcmdf = static_cast<OLECMDF>(0);
      return OLECMDERR_E_NOTSUPPORTED;
  }
  *pcmdf = static_cast<OLECMDF>(f);
  return S_OK;
}

HRESULT WebBrowser::ExecWB(OLECMDID cmd, OLECMDEXECOPT, VARIANT* in, VARIANT*) {
  // The execution option and output argument are ignored. Commands needing a page report disabled
  // without one.
  switch (cmd) {
    case OLECMDID_PRINT: {
      if (!doc_) return OLECMDERR_E_DISABLED;
      // A scripted "fail" stands for a machine that cannot print.
      if (auto answer = qv::desktop::Recorder::popAnswer("print"); answer && *answer == "fail") return E_FAIL;
      const auto [header, footer] = printTexts(in);
      print(header, footer);
      return S_OK;
    }
    case OLECMDID_COPY:
      if (!doc_) return OLECMDERR_E_DISABLED;
      copySelection();
      return S_OK;
    case OLECMDID_FIND:
      if (!doc_) return OLECMDERR_E_DISABLED;
      findDialog();
      return S_OK;
    case OLECMDID_REFRESH:
      return Refresh();
    case OLECMDID_STOP:
      return Stop();
    default:
      return OLECMDERR_E_NOTSUPPORTED;
  }
}

// ---------------------------------------------------------------------------
// OLE embedding.

HRESULT WebBrowser::SetClientSite(IOleClientSite* site) {
  // A null site detaches. Ambients are read only when a site is attached.
  host_.attach(site);
  if (site) readAmbient();
  return S_OK;
}

HRESULT WebBrowser::GetClientSite(IOleClientSite** pp) {
  if (!pp) return E_POINTER;
  *pp = host_.site();
  if (*pp) (*pp)->AddRef();
  return S_OK;
}

HRESULT WebBrowser::Close(DWORD) {
  // Order: cancel any pending load, stop scripts, drop the opener reference, unparent the window,
  // and finally release the site.
  Stop();
  stopScripts();
  opener_.reset();
  InPlaceDeactivate();
  // Releasing the site breaks the cycle between host and control.
  host_.attach(nullptr);
  return S_OK;
}

HRESULT WebBrowser::GetMoniker(DWORD, DWORD, IMoniker** pp) {
  if (pp) *pp = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowser::GetClipboardData(DWORD, IDataObject** pp) {
  if (pp) *pp = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowser::DoVerb(LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND parent, LPCRECT pos) {
  // A different active site replaces the current one first. The activating verbs turn the popup
  // into a child; its style changes before SetParent, and pos, when given, replaces rect_.
  if (activeSite && activeSite != host_.site()) SetClientSite(activeSite);
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      if (!parent || !IsWindow(parent)) return E_INVALIDARG;
      if (!hwnd_ || !IsWindow(hwnd_)) return E_UNEXPECTED;
      SetWindowLong(hwnd_, GWL_STYLE, WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP);
      SetParent(hwnd_, parent);
      if (pos) rect_ = *pos;
      moveWindow();
      if (visible_) ShowWindow(hwnd_, SW_SHOW);
      return S_OK;
    case OLEIVERB_HIDE:
      if (hwnd_ && IsWindow(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
      return S_OK;
    default:
      return E_NOTIMPL;
  }
}

HRESULT WebBrowser::EnumVerbs(IEnumOLEVERB** pp) {
  if (pp) *pp = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowser::GetUserClassID(CLSID* p) {
  if (!p) return E_POINTER;
  *p = CLSID_WebBrowser;
  return S_OK;
}

HRESULT WebBrowser::GetUserType(DWORD, LPOLESTR* p) {
  if (p) *p = nullptr;
  // The caller is told to take the user type from the registry.
  return OLE_S_USEREG;
}

HRESULT WebBrowser::SetExtent(DWORD, SIZEL* s) {
  if (!s) return E_INVALIDARG;
  extent_ = *s;
  return S_OK;
}

HRESULT WebBrowser::GetExtent(DWORD, SIZEL* s) {
  if (!s) return E_POINTER;
  *s = extent_;
  return S_OK;
}

HRESULT WebBrowser::Advise(IAdviseSink*, DWORD* pdw) {
  if (pdw) *pdw = 0;
  // Plain OLE advise is not supported; events go through the connection point instead.
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT WebBrowser::EnumAdvise(IEnumSTATDATA** pp) {
  if (pp) *pp = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT WebBrowser::GetMiscStatus(DWORD, DWORD* p) {
  if (!p) return E_POINTER;
  *p = 0;
  return S_OK;
}

HRESULT WebBrowser::GetWindow(HWND* p) {
  if (!p) return E_POINTER;
  *p = hwnd_;
  // Fails when the window could not be created at construction.
  return hwnd_ ? S_OK : E_FAIL;
}

HRESULT WebBrowser::InPlaceDeactivate() {
  // The window is hidden and unparented but kept, so a later DoVerb can activate it again.
  if (hwnd_ && IsWindow(hwnd_)) {
    ShowWindow(hwnd_, SW_HIDE);
    SetParent(hwnd_, nullptr);
  }
  return S_OK;
}

HRESULT WebBrowser::SetObjectRects(LPCRECT pos, LPCRECT) {
  if (!pos) return E_INVALIDARG;
  rect_ = *pos;
  moveWindow();
  return S_OK;
}

HRESULT WebBrowser::OnAmbientPropertyChange(DISPID id) {
  // DISPID_UNKNOWN means several ambients may have changed.
  if (id == DISPID_AMBIENT_DLCONTROL || id == DISPID_UNKNOWN) readAmbient();
  return S_OK;
}

HRESULT WebBrowser::FreezeEvents(BOOL freeze) {
  // Freezes nest as a count that never drops below zero. Example: two freezes and one thaw leave
  // events frozen, and an extra thaw has no effect.
  frozen_ = std::max(0, frozen_ + (freeze ? 1 : -1));
  return S_OK;
}

HRESULT WebBrowser::EnumConnectionPoints(IEnumConnectionPoints** pp) {
  if (pp) *pp = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowser::FindConnectionPoint(REFIID riid, IConnectionPoint** pp) {
  if (!pp) return E_POINTER;
  *pp = nullptr;
  // Only the browser event interface has a connection point.
  if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  *pp = events_.get();
  (*pp)->AddRef();
  return S_OK;
}

// ---------------------------------------------------------------------------
// User actions.

void WebBrowser::setActiveChain(Element* link) {
  // Marks each frame element on the path from the top page as active in its parent document, and
  // then the link in its own document. A link in the top page gets only the last step.
  Document& linkDoc = link->document();
  if (doc_) {
    std::vector<std::pair<Document*, Element*>> chain;
    if (frameChain(*doc_, &linkDoc, chain))
      for (auto& [d, frameElement] : chain) d->setActiveElement(frameElement);
  }
  linkDoc.setActiveElement(link);
}

bool WebBrowser::clickLink(Element* link) {
  if (!link || !doc_) return false;
  // A handler or a navigation may replace doc_ or release the control, so both are held while the
  // link is used.
  ComPtr<IDispatch> keep(self());
  std::shared_ptr<Document> hold = doc_;
  setActiveChain(link);
  const std::string href = link->getAttribute("href");
  // A link without an address still becomes active and counts as handled.
  if (href.empty()) return true;
  std::string target = link->target();
  if (target.empty() && &link->document() != doc_.get()) {
    // A link in a frame without a target navigates its own frame.
    std::vector<std::pair<Document*, Element*>> chain;
    // chain.back() pairs the document holding the link's frame with that frame's element, so the
    // target becomes that frame's name.
    if (frameChain(*doc_, &link->document(), chain))
      for (const Frame& f : chain.back().first->frames())
        if (f.element == chain.back().second) target = f.name;
  }
  followTarget(href, target, {});
  return true;
}

bool WebBrowser::clickLinkText(const std::string& text) {
  Element* link = doc_ ? doc_->findLink(text) : nullptr;
  if (!link) return false;
  // As a person's click: the page's handlers first.
  DomEvent click;
  click.type = "click";
  click.target = link;
  click.button = 1;
  // When a page handler cancels the click, the result is true without following the link;
  // otherwise clickLink decides.
  return !raise(click) || clickLink(link);
}

bool WebBrowser::setField(const std::string& name, const std::string& value) {
  const bool ok = doc_ && doc_->setField(name, value);
  if (ok) invalidateView();
  return ok;
}

bool WebBrowser::submitForm(const std::string& formName) {
  if (!doc_) return false;
  // Searches the top page and its frames with a stack, so the last frame listed is searched first.
  // The first form found with that name is submitted.
  std::vector<const Document*> todo{doc_.get()};
  while (!todo.empty()) {
    const Document* d = todo.back();
    todo.pop_back();
    if (Element* f = d->formByName(formName)) return submitForm(f);
    for (const Frame& fr : d->frames())
      if (fr.document) todo.push_back(fr.document.get());
  }
  return false;
}

bool WebBrowser::submitForm(Element* form) { return submitForm(form, nullptr); }

bool WebBrowser::submitForm(Element* form, Element* submitter, POINT at) {
  // Only FORM elements in a shown page are submitted, and a submit cancelled by the page still
  // counts as handled.
  if (!form || form->tagName() != "FORM" || !doc_) return false;
  ComPtr<IDispatch> keep(self());
  std::shared_ptr<Document> hold = doc_;
  DomEvent submit;
  submit.type = "submit";
  submit.target = form;
  if (!raise(submit)) return true;  // refused by the page's onsubmit
  // A post sends the form's query as the body to its action; otherwise the query is built into the
  // address.
  if (form->method() == "post") {
    followTarget(form->action(), form->target(), form->formQuery(submitter, at));
  } else {
    followTarget(form->submitUrl(submitter, at), form->target(), {});
  }
  return true;
}

void WebBrowser::rightClick(POINT clientPoint) {
  POINT screen = clientPoint;
  if (hwnd_ && IsWindow(hwnd_)) ClientToScreen(hwnd_, &screen);
  ComPtr<IDispatch> object;
  if (doc_) {
    ComPtr<IHTMLDocument2> d = documentObject(doc_);
    if (d) d->QueryInterface(IID_IDispatch, object.putVoid());
  }
  // A host that returns S_OK has shown its own menu; otherwise the request is only recorded, with
  // screen coordinates.
  if (host_.showContextMenu(CONTEXT_MENU_DEFAULT, screen, object.get()) == S_OK) return;
  qv::desktop::Recorder::record("contextmenu", {std::to_string(screen.x), std::to_string(screen.y)});
}

void WebBrowser::hover(Element* link) {
  // The status text changes only when the hovered link changes, and leaving a link clears it.
  if (link == hovered_) return;
  hovered_ = link;
  fireStringEvent(DISPID_STATUSTEXTCHANGE, link ? link->getAttribute("href") : std::string());
}

HRESULT WebBrowser::TranslateAccelerator(LPMSG lpmsg) {
  if (!lpmsg) return E_INVALIDARG;
  // The record of an offered key is cleared on every call, so a stale key is never matched in
  // handleMessage.
  offeredKey_ = {};
  if (lpmsg->message != WM_KEYDOWN && lpmsg->message != WM_SYSKEYDOWN) return S_FALSE;
  ComPtr<IDispatch> keep(self());
  MSG m = *lpmsg;
  // The host sees the key first. Then Tab moves focus, and Ctrl+C or Ctrl+Insert copies.
  if (host_.translateAccelerator(m) == S_OK) return S_OK;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool alt = lpmsg->message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (lpmsg->wParam == VK_TAB && !ctrl && !alt && moveFocus(shift)) return S_OK;
  if (ctrl && !alt && (lpmsg->wParam == 'C' || lpmsg->wParam == VK_INSERT) && doc_) {
    copySelection();
    return S_OK;
  }
  // Unhandled keys are remembered, so the window's WM_KEYDOWN does not offer them to the host a
  // second time.
  offeredKey_ = {lpmsg->message, lpmsg->wParam, lpmsg->lParam, lpmsg->time};
  return S_FALSE;
}

bool WebBrowser::moveFocus(bool backwards) {
  if (!doc_) return false;
  // Links with an address and form controls that a user can reach, in
  // document order (tabindex orders are not modelled; -1 leaves one out).
  auto takesFocus = [](Element* e) {
    if (e->hasAttribute("tabindex") && e->attribute("tabindex").rfind('-', 0) == 0) return false;
    const std::string& tag = e->tagName();
    if (tag == "A" || tag == "AREA") return e->hasAttribute("href");
    if (!e->isFormControl() || e->hasAttribute("disabled")) return false;
    return !(tag == "INPUT" && e->type() == "hidden");
  };
  std::vector<Element*> order;
  for (Element* e : doc_->all())
    if (takesFocus(e)) order.push_back(e);
  if (order.empty()) return false;
  // Focus wraps around. Example: with order a, b, c and b active, forward gives c, and forward
  // from c gives a. With nothing active, forward gives a and backwards gives c.
  const auto at = std::find(order.begin(), order.end(), doc_->activeElement());
  Element* next = nullptr;
  if (at == order.end())
    next = backwards ? order.back() : order.front();
  else if (backwards)
    next = at == order.begin() ? order.back() : *(at - 1);
  else
    next = at + 1 == order.end() ? order.front() : *(at + 1);
  doc_->setActiveElement(next);
  invalidateView();  // the focus rectangle moves
  return true;
}

void WebBrowser::findDialog() {
  if (!doc_) return;
  qv::desktop::Recorder::record("finddialog", {});
}

std::string WebBrowser::selectionToCopy() {
  if (!doc_) return {};
  // A focused field's selection, else the page's.
  if (view_)
    if (auto field = view_->fieldSelection()) return *field;
  return doc_->selectionText();
}

// The text is converted to ANSI before it goes on the clipboard and into the record.
void WebBrowser::copySelection() {
  if (!doc_) return;
  // A field with nothing selected leaves the clipboard as it was.
  if (auto field = view_ ? view_->fieldSelection() : std::nullopt; field && field->empty()) return;
  const std::string text = qv::os::utf8ToAnsi(selectionToCopy());
  qv::os::setClipboardText(text);
  qv::desktop::Recorder::record("clipboard", {text});
}

void WebBrowser::print(const std::string& header, const std::string& footer) {
  if (!doc_) return;
  qv::desktop::Recorder::record("print", {qv::os::utf8ToAnsi(header), qv::os::utf8ToAnsi(footer)});
}

ScriptPeer WebBrowser::windowOpen(const std::string& url, const std::string& name, const std::string& features) {
  // The address is resolved against the current page. The new control gets this one as its opener.
  const std::string absolute = doc_ ? resolveUrl(doc_->url(), url) : url;
  WebBrowser* other = openNewWindow(absolute, name, &features);
  if (!other) return {};
  other->opener_ = ComPtr<IDispatch>(self());
  // The opener's page holds the new control until that page goes or the
  // new one is closed (which lets go of its opener): no cycle outlives both.
  ComPtr<IDispatch> hold(other->self());
  ScriptPeer peer;
  // Each closure holds a reference and finds the control again through webBrowserOf, so it keeps
  // working even after the control is closed.
  peer.window = [hold]() -> ScriptWindow* {
    WebBrowser* w = webBrowserOf(hold.get());
    return w ? w->script_.get() : nullptr;
  };
  peer.close = [hold] {
    if (WebBrowser* w = webBrowserOf(hold.get())) w->windowClose();
  };
  // Closed: its host let go of it, or took its window down.
  peer.closed = [hold] {
    WebBrowser* w = webBrowserOf(hold.get());
    return !w || !w->host_.site() || !IsWindow(w->hwnd_);
  };
  peer.url = [hold] {
    WebBrowser* w = webBrowserOf(hold.get());
    return w && w->doc_ ? w->doc_->url() : std::string();
  };
  // Navigation is skipped once the window counts as closed, using the same test as peer.closed.
  peer.navigate = [hold, closed = peer.closed](const std::string& url) {
    if (closed()) return;
    if (WebBrowser* w = webBrowserOf(hold.get())) w->navigate(url, 0, {}, {}, {});
  };
  return peer;
}

// Only asks the sinks through WindowClosing; their answer is not used here.
void WebBrowser::windowClose() { fireWindowClosing(false); }

void WebBrowser::windowPrint() { print({}, {}); }

bool WebBrowser::scriptError(LONG line, LONG character, LONG code, const std::string& message,
                             const std::string& url) {
  if (!doc_) return true;
  ComPtr<IDispatch> keep(self());
  std::shared_ptr<Document> doc = doc_;
  // The error details are exposed as the document's current event while the host handles the
  // error, and cleared afterwards. The result is true when the page's scripts should go on.
  doc->setEvent(makeEventObject("error", nullptr,
                                {{"errorLine", Variant(line)},
                                 {"errorCharacter", Variant(character)},
                                 {"errorCode", Variant(code)},
                                 {"errorMessage", bstrVariant(message)},
                                 {"errorUrl", bstrVariant(url)}}));
  ComPtr<IHTMLDocument2> d = documentObject(doc);
  Variant in(static_cast<IUnknown*>(d.get()));
  Variant out;
  const HRESULT hr =
      host_.exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, OLECMDEXECOPT_DODEFAULT, in.get(), out.get());
  // S_OK: the host has dealt with the error and says in vaOut whether the
  // page's scripts go on; otherwise the control's own dialog asks, unless
  // the control is silent.
  bool goOn = true;
  if (hr == S_OK) {
    // Example: a host returning S_OK with a VT_BOOL false in vaOut stops the scripts; any other
    // output lets them go on.
    if (out.vt() == VT_BOOL) goOn = out.raw().boolVal != VARIANT_FALSE;
  } else if (!silent_ && !(dlControl_ & DLCTL_SILENT)) {
    qv::desktop::Recorder::record("scripterror", {std::to_string(line), std::to_string(character),
                                                  std::to_string(code), qv::os::utf8ToAnsi(message),
                                                  qv::os::utf8ToAnsi(url)});
    goOn = scriptErrorBox(line, character, code, message, url);
  }
  doc->setEvent(nullptr);
  return goOn;
}

void WebBrowser::alert(const std::string& text) {
  LRESULT result = 0;
  // Hosts that show the message themselves return S_OK. Otherwise a plain message box shows the
  // text converted to ANSI.
  if (host_.showMessage(hwnd_, text, kMessageCaption, MB_OK | MB_ICONWARNING, &result) == S_OK) return;
  MessageBox(hwnd_, qv::os::utf8ToAnsi(text).c_str(), kMessageCaption, MB_OK | MB_ICONWARNING);
}

// ---------------------------------------------------------------------------
// The window.

std::optional<RECT> WebBrowser::elementBox(const Element* e) {
  // The view's bounds are refreshed from the client area before asking for the box, as in
  // completeNavigation.
  if (!e || !view_ || !hwnd_ || !IsWindow(hwnd_)) return std::nullopt;
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  view_->setBounds(rc);
  return view_->boxOf(*e);
}

void WebBrowser::invalidateView() {
  if (hwnd_ && IsWindow(hwnd_)) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT WebBrowser::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The SHORT casts sign-extend, so negative coordinates during a captured drag are kept. Wheel
  // messages carry screen coordinates, which are converted below.
  const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  switch (msg) {
    case kNavigateMessage:
      completeNavigation(static_cast<unsigned>(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == kLayAheadTimer) {
        // Lay-ahead keeps the timer running while layAhead reports more work, and kills it when
        // the work is done or there is no view.
        if (!view_ || !view_->layAhead()) {
          KillTimer(hwnd_, kLayAheadTimer);
          layingAhead_ = false;
        }
        return 0;
      }
      // Timers that neither lay-ahead nor scripts claim go to DefWindowProc.
      if (script_ && script_->timer(wParam)) return 0;
      break;
    case WM_SIZE:
      invalidateView();
      return 0;
    case WM_ERASEBKGND:
      // The erase is reported done, so no separate background fill happens before WM_PAINT draws.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT rc{};
      GetClientRect(hwnd_, &rc);
      if (view_) {
        view_->setBounds(rc);
        view_->paint(dc, ps.rcPaint);
        // The first paint of a page laid out in more than one slice starts the lay-ahead timer
        // once, and layingAhead_ keeps it from being started again.
        if (view_->sliceCount() > 1 && !layingAhead_)
          layingAhead_ = SetTimer(hwnd_, kLayAheadTimer, USER_TIMER_MINIMUM, nullptr) != 0;
      } else {
        // Before the first page: the window's colour, as the platform's control.
        FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_WINDOW));
      }
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SETCURSOR:
      // A cursor is set only over the client area while a view exists; otherwise default handling
      // applies.
      if (LOWORD(lParam) == HTCLIENT && view_) {
        POINT at{0, 0};
        GetCursorPos(&at);
        ScreenToClient(hwnd_, &at);
        SetCursor(LoadCursor(nullptr, view_->cursorAt(at)));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      if (view_) view_->mouseMove(pt);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd_);
      if (view_) {
        // Capture makes the matching button-up arrive even when it is released outside the window.
        SetCapture(hwnd_);
        view_->mouseDown(pt);
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd_);
      if (view_) {
        SetCapture(hwnd_);
        view_->doubleClick(pt);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd_) ReleaseCapture();
      if (view_) {
        // Releasing the mouse may follow a link or submit a form, so the control is held during
        // the call.
        ComPtr<IDispatch> keep(self());
        view_->mouseUp(pt);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (view_) {
        POINT at = pt;
        ScreenToClient(hwnd_, &at);
        view_->wheel(at, static_cast<SHORT>(HIWORD(wParam)));
      }
      return 0;
    case WM_CHAR:
      if (view_ && view_->character(static_cast<char>(wParam))) return 0;
      break;
    case WM_RBUTTONUP:
      rightClick(pt);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // The host's accelerator hook sees keys first; the application's own
      // keyboard filter sits earlier still, in its message loop. A key that
      // came through TranslateAccelerator has been offered already.
      const OfferedKey offered = offeredKey_;
      offeredKey_ = {};
      // The message time is compared too, so an identical key pressed later is not mistaken for
      // one already offered.
      const bool alreadyOffered = offered.message == msg && offered.wParam == wParam &&
                                  offered.lParam == lParam && offered.time == static_cast<DWORD>(GetMessageTime());
      MSG m{hwnd_, msg, wParam, lParam, 0, {0, 0}};
      if (!alreadyOffered && host_.translateAccelerator(m) == S_OK) return 0;
      const bool alt = msg == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000) != 0;
      if (alt && wParam == VK_LEFT) {
        GoBack();
        return 0;
      }
      if (alt && wParam == VK_RIGHT) {
        GoForward();
        return 0;
      }
      if (wParam == VK_F1 && !alt) {
        POINT mouse{0, 0};
        GetCursorPos(&mouse);
        if (host_.showHelp(hwnd_, mouse) != S_OK) HtmlHelp(hwnd_, kOwnHelpFile, HH_DISPLAY_TOPIC, 0);
        return 0;
      }
      if (wParam == VK_F5 && !alt) {
        VARIANT in = longArg(REFRESH_NORMAL);
        // F5 asks the host to refresh first, and the control refreshes itself only when the host
        // declines.
        if (host_.exec(&CGID_DocHostCommandHandler, IDM_REFRESH_TOP, 0, &in, nullptr) != S_OK) Refresh();
        return 0;
      }
      // Keys left over go to the view unless Alt is down; unhandled ones reach DefWindowProc.
      if (!alt && view_ && view_->key(static_cast<UINT>(wParam))) return 0;
      break;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd_, msg, wParam, lParam);
}

}  // namespace qv::browser
