/*
 * Holds the process-wide window-system state: the lazily built State, the handle table, the
 * desktop and message-only roots, and the helpers that turn window rectangles into screen
 * coordinates. state() builds the State on first use and hooks resetAll into the desktop's reset,
 * which clears timers, menus, input and then every table under the state's recursive mutex.
 * ensureDesktop must run before code reads the desktop; find and hold look handles up and treat
 * destroyed windows as absent.
 */
#include "platform/os/user/UserState.h"

#include "platform/os/user/HostLink.h"

#include "platform/desktop/Profile.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Edge.h"
#include "platform/os/gdi/Raster.h"
#include "platform/os/kernel/SysInfo.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/SysColors.h"
#include "platform/os/user/Window.h"

namespace qv::os::user {
namespace {

// Declared ahead because makeState registers it with the desktop's reset before it is defined.
void resetAll();

State* makeState() {
  auto* s = new State;  // kept for the whole process: windows may be touched during static destruction
  qv::desktop::onReset(resetAll);
  // The drawing layer's edges and controls take their colours from here.
  qv::os::gdi::setSysColorSource(&GetSysColor);
  // FillRect takes (HBRUSH)(COLOR_x + 1) for a system colour's brush.
  qv::os::gdi::setSysColorBrushResolver(&GetSysColorBrush);
  return s;
}

void resetAll() {
  State& s = state();
  resetTimers();
  resetMenus();
  resetInput();
  std::lock_guard<std::recursive_mutex> lock(s.m);
  s.windows.clear();
  s.classes.clear();
  // Class atoms and registered message numbers both restart at 0xC000, so numbers handed out
  // before a reset can be handed out again after it.
  s.nextAtom = 0xC000;
  s.queues.clear();
  s.registeredMessages.clear();
  s.nextRegistered = 0xC000;
  s.idleHook = nullptr;
  s.desktop.reset();
  s.messageRoot.reset();
  s.foreign.reset();
  s.focus = s.active = s.capture = s.foreground = nullptr;
  s.attachedTo.clear();
  s.foregroundLockTimeout = 200000;
  s.changeListener = nullptr;
}

}  // namespace

State& state() {
  static State* s = makeState();
  return *s;
}

DWORD currentThread() { return ::GetCurrentThreadId(); }
DWORD currentProcess() { return ::GetCurrentProcessId(); }

void ensureDesktop() {
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.m);
  // Later calls return at once; after resetAll drops the desktop, the next call builds it again
  // from the profile as it is then.
  if (s.desktop) return;
  auto d = std::make_shared<Wnd>();
  d->isDesktop = true;
  d->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  const auto& p = qv::desktop::profile();
  d->rect = {0, 0, p.screenWidth, p.screenHeight};
  d->client = d->rect;
  d->thread = 0;
  newHandle(d);
  s.desktop = d;
  // The message-only root is flagged as a desktop too, which is why isTopLevel also checks
  // messageOnly.
  auto m = std::make_shared<Wnd>();
  m->isDesktop = true;
  m->messageOnly = true;
  m->style = WS_CHILD | WS_VISIBLE;
  newHandle(m);
  s.messageRoot = m;
  auto it = p.extra.find("foreground.other");
  // With the profile's "foreground.other" set to "1", a foreign full-screen window owns the
  // foreground from the start, so the program does not; the screen's composition skips foreign
  // windows.
  if (it != p.extra.end() && it->second == "1") {
    auto f = std::make_shared<Wnd>();
    f->foreign = true;
    f->style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    f->rect = {0, 0, p.screenWidth, p.screenHeight};
    f->thread = kForeignThread;
    f->text = "Other program";
    newHandle(f);
    s.foreign = f;
    s.foreground = f->handle;
  }
}

Wnd* find(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.m);
  auto it = s.windows.find(reinterpret_cast<ULONG_PTR>(hwnd));
  if (it == s.windows.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

// Unlike find, the shared pointer keeps the window alive while the caller holds it.
WndPtr hold(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.m);
  auto it = s.windows.find(reinterpret_cast<ULONG_PTR>(hwnd));
  if (it == s.windows.end() || it->second->destroyed) return nullptr;
  return it->second;
}

Wnd* findOrFail(HWND hwnd) {
  Wnd* w = find(hwnd);
  // The desktop's own handle passes, but any other desktop-flagged window, such as the
  // message-only root, fails like a bad handle.
  if (w == nullptr || w->isDesktop) {
    if (w != nullptr && hwnd == state().desktop->handle) return w;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w;
}

HWND newHandle(const WndPtr& w) {
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.m);
  // Handles step by 4 and resetAll does not rewind nextHandle, so a handle is not reissued after a
  // reset.
  ULONG_PTR h = s.nextHandle;
  s.nextHandle += 4;
  w->handle = reinterpret_cast<HWND>(h);
  s.windows[h] = w;
  return w->handle;
}

void dropHandle(HWND hwnd) {
  State& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.m);
  s.windows.erase(reinterpret_cast<ULONG_PTR>(hwnd));
}

// operator[] makes an empty queue for a thread the first time it is asked for.
Queue& queue(DWORD thread) { return state().queues[thread]; }

void wake() {
  state().cv.notify_all();
  qv::os::wakeHostLink();
}

// Message-only windows sit under a root of their own and are no top-level
// windows of the desktop: they take no activation and no broadcasts.
bool isTopLevel(const Wnd* w) {
  return w != nullptr && w->parent != nullptr && w->parent->isDesktop && !w->parent->messageOnly;
}

RECT screenRect(const Wnd* w) {
  if (w == nullptr) return {};
  if (w->parent == nullptr || w->isDesktop) return w->rect;
  // The rect is relative to the parent's client area: with a client origin of (10,30), a rect
  // (5,5,105,55) becomes (15,35,115,85).
  POINT o = clientOrigin(w->parent);
  return {w->rect.left + o.x, w->rect.top + o.y, w->rect.right + o.x, w->rect.bottom + o.y};
}

POINT clientOrigin(const Wnd* w) {
  if (w == nullptr) return {0, 0};
  if (w->isDesktop) return {0, 0};
  RECT r = screenRect(w);
  return {r.left + w->client.left, r.top + w->client.top};
}

bool visibleChain(const Wnd* w) {
  for (; w != nullptr && !w->isDesktop; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  // A chain that ends without reaching a desktop, such as a parentless window, counts as not
  // visible.
  return w != nullptr;
}

Wnd* rootOf(Wnd* w) {
  while (w != nullptr && w->parent != nullptr && !w->parent->isDesktop) w = w->parent;
  return w;
}

RECT frameOf(DWORD style, DWORD exStyle, bool menu) {
  int f = 0;
  if (style & WS_THICKFRAME)
    f = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    f = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    f = GetSystemMetrics(SM_CXBORDER);
  RECT r{f, f, f, f};
  // WS_CAPTION is two bits, so both must be set. Example: a thick frame of 4, a caption of 19 and
  // a client edge of 2 give left 6 and top 25.
  if ((style & WS_CAPTION) == WS_CAPTION)
    r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  if (menu) r.top += GetSystemMetrics(SM_CYMENU);
  int edge = 0;
  if (exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  r.left += edge;
  r.top += edge;
  r.right += edge;
  r.bottom += edge;
  return r;
}

void notifyChange(HWND hwnd, int change) {
  // The listener is copied first, so one that replaces changeListener while it runs is not
  // destroyed mid-call.
  auto l = state().changeListener;
  if (l) l(hwnd, change);
}

}  // namespace qv::os::user
