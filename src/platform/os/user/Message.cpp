/*
 * Runs each thread's message queue and the default window procedure. A send to a window of the
 * same thread calls its procedure directly; a send to another thread queues a shared `Sent` record
 * there and waits, handling what is sent to the waiting thread meanwhile. Retrieval takes, in
 * order, delivered sent messages, posted messages, input, the quit request, WM_PAINT and timers.
 * When nothing is ready, the wait depends on the mode: the virtual clock jumps to the next timer,
 * the host display's wait, or a bounded condition wait. All queues live in `state()` behind the
 * recursive mutex `s.m`, which is released before any window procedure or callback runs.
 */
#include "platform/os/user/Message.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/desktop/Clock.h"
#include "platform/desktop/Recorder.h"
#include "platform/os/gdi/Cursor.h"
#include "platform/os/gdi/Rect.h"
#include "platform/os/user/MessageBox.h"
#include "platform/os/kernel/SysInfo.h"
#include "platform/os/user/Dde.h"
#include "platform/os/user/HostLink.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Menu.h"
#include "platform/os/user/Metrics.h"
#include "platform/os/user/MoveSize.h"
#include "platform/os/user/Paint.h"
#include "platform/os/user/SysColors.h"
#include "platform/os/user/Timer.h"
#include "platform/os/user/UserState.h"
#include "platform/os/user/Window.h"

using namespace qv::os::user;

namespace {

using Lock = std::unique_lock<std::recursive_mutex>;

// Time and cursor position are taken when the message is queued, so GetMessageTime and
// GetMessagePos later report that moment, not the moment of retrieval.
MSG stamp(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return MSG{hwnd, msg, wp, lp, ::GetTickCount(), cursorPos()};
}

// Both bounds 0 means no filter; otherwise the range is inclusive, and min greater than max
// matches nothing.
bool inRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

// A null filter takes every message; -1 takes only thread messages (null hwnd); any other handle
// takes that window and its descendants.
bool windowMatches(HWND msgWnd, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return msgWnd == nullptr;
  return msgWnd == filter || IsChild(filter, msgWnd);
}

// The window is held for the length of the call so a procedure that destroys its own window does
// not leave `w` dangling; a null procedure falls back to DefWindowProc.
LRESULT callProc(Wnd* w, UINT msg, WPARAM wp, LPARAM lp) {
  WndPtr keep = hold(w->handle);
  WNDPROC p = w->proc;
  return p ? p(w->handle, msg, wp, lp) : DefWindowProc(w->handle, msg, wp, lp);
}

// Delivers the messages other threads sent to this one, and runs the
// callbacks of SendMessageCallback whose answers came back.
void deliverSent(DWORD t) {
  // Takes one item per pass under the lock and handles it with the lock released, so a handler may
  // itself send or post. Sent messages go before replies; the function returns only once both
  // lists are empty.
  State& s = state();
  for (;;) {
    std::shared_ptr<Sent> m;
    std::shared_ptr<Sent> reply;
    {
      Lock lk(s.m);
      Queue& q = queue(t);
      if (!q.sent.empty()) {
        m = q.sent.front();
        q.sent.pop_front();
      } else if (!q.replies.empty()) {
        reply = q.replies.front();
        q.replies.pop_front();
      } else {
        return;
      }
    }
    // A reply reaches this thread because this thread was the sender; its callback runs here with
    // the answer the receiver stored.
    if (reply) {
      reply->callback(reply->msg.hwnd, reply->msg.message, reply->callbackData, reply->result);
      continue;
    }
    LRESULT r = 0;
    // A window destroyed since the send is skipped, and the sender gets 0.
    Wnd* w = find(m->msg.hwnd);
    // A sender that gave up does not take the message back: it is still
    // handled, only its answer goes nowhere.
    if (w != nullptr) {
      {
        Lock lk(s.m);
        Queue& q = queue(t);
        // inSend and the `handling` stack let InSendMessage, InSendMessageEx and ReplyMessage see
        // the message being handled; nested sends push and pop in last-in, first-out order.
        q.inSend++;
        q.handling.push_back(m);
      }
      r = callProc(w, m->msg.message, m->msg.wParam, m->msg.lParam);
      Lock lk(s.m);
      Queue& q = queue(t);
      q.inSend--;
      q.handling.pop_back();
    }
    Lock lk(s.m);
    // `done` is already set when the handler called ReplyMessage; that earlier result is kept and
    // the callback reply is not queued a second time.
    if (!m->done) {
      m->result = r;
      m->done = true;
      if (m->callback) queue(m->sender).replies.push_back(m);
    }
    // Called after `done` is set, so a sender waiting in sendAcross re-checks it.
    wake();
  }
}

// Sends to a window of another thread and waits for the answer, handling
// what is sent to this thread meanwhile. timeoutMs 0 waits for ever.
bool sendAcross(Wnd* w, UINT msg, WPARAM wp, LPARAM lp, UINT timeoutMs, LRESULT* result, bool notify,
                SENDASYNCPROC callback = nullptr, ULONG_PTR data = 0) {
  State& s = state();
  // Shared ownership keeps the record alive in the receiver's queue even after a timed-out sender
  // returns.
  auto m = std::make_shared<Sent>();
  m->msg = stamp(w->handle, msg, wp, lp);
  m->sender = currentThread();
  m->notify = notify;
  m->callback = callback;
  m->callbackData = data;
  {
    Lock lk(s.m);
    queue(w->thread).sent.push_back(m);
  }
  wake();
  // Notify and callback sends do not wait; a callback's answer comes back through the sender's
  // `replies` list and runs in its deliverSent.
  if (notify || callback) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Lock lk(s.m);
  DWORD me = currentThread();
  while (!m->done) {
    // Handling messages sent to this thread while waiting stops two threads that send to each
    // other from both waiting for ever.
    if (!queue(me).sent.empty()) {
      lk.unlock();
      deliverSent(me);
      lk.lock();
      continue;
    }
    if (timeoutMs != 0 && std::chrono::steady_clock::now() >= deadline) {
      // The receiver still handles an abandoned message; only the result is dropped. The caller
      // sees FALSE with ERROR_TIMEOUT.
      m->abandoned = true;
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    // The wait is at most 20 ms at a time, so the deadline and the sent list are polled even
    // without a wakeup.
    s.cv.wait_for(lk, std::chrono::milliseconds(20));
  }
  if (result) *result = m->result;
  return true;
}

// Takes the next message in the platform's order. Answers false when
// nothing is ready.
bool takeNext(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  // Sent messages are handled here, never returned. After them the order is posted, input, quit,
  // paint, then timers; a posted WM_USER comes out before an earlier WM_KEYDOWN.
  State& s = state();
  DWORD t = currentThread();
  for (;;) {
    deliverSent(t);
    Lock lk(s.m);
    Queue& q = queue(t);
    bool found = false;
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (windowMatches(it->hwnd, filter) && inRange(it->message, min, max)) {
        *out = *it;
        // Without `remove` the message stays queued (PM_NOREMOVE), but it still becomes `last`
        // below.
        if (remove) q.posted.erase(it);
        found = true;
        break;
      }
    }
    if (found) {
      q.last = *out;
      return true;
    }
    for (auto it = q.input.begin(); it != q.input.end(); ++it) {
      if (windowMatches(it->hwnd, filter) && inRange(it->message, min, max)) {
        *out = *it;
        if (remove) q.input.erase(it);
        found = true;
        break;
      }
    }
    if (found) {
      q.last = *out;
      // Only removed input goes through onInputTaken; a false answer means mouse activation
      // consumed it, and the search starts over.
      if (!remove) return true;
      lk.unlock();
      if (onInputTaken(*out)) return true;
      continue;  // eaten by the mouse activation
    }
    // The quit request ignores the window and range filter. It comes after posted and input
    // messages, so those queued before PostQuitMessage are still retrieved. Removing it clears the
    // flag, so it is returned once.
    if (q.quit) {
      *out = stamp(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
      if (remove) q.quit = false;
      q.last = *out;
      return true;
    }
    // The paint and timer steps run with the lock released, and they take it again only to record
    // `last`.
    lk.unlock();
    // Pending frame painting runs only when removing, and only when WM_PAINT is inside the filter.
    if (inRange(WM_PAINT, min, max)) {
      if (remove) paintFrames(t);
      if (Wnd* w = paintCandidate(t, filter)) {
        *out = stamp(w->handle, WM_PAINT, 0, 0);
        Lock again(s.m);
        queue(t).last = *out;
        return true;
      }
    }
    if (takeTimer(t, filter, min, max, remove, out)) {
      Lock again(s.m);
      queue(t).last = *out;
      return true;
    }
    return false;
  }
}

// Paint and due timers are not counted, so waiters treat them as nothing queued.
bool somethingQueued(Queue& q) { return !q.sent.empty() || !q.replies.empty() || !q.posted.empty() || !q.input.empty() || q.quit; }

// While an idle hook (the driver) keeps the thread from blocking, the host
// display still shows the screen and takes the person's input.
void hostIdle() {
  // Presents the screen and polls the host with a zero wait, so the idle loop never blocks there.
  if (auto link = qv::os::hostLinkOfThisThread()) {
    link->present();
    link->wait(0);
  }
}

// Waits for something to do. On the virtual clock the clock moves to the
// next timer; answers false when nothing can ever arrive.
bool waitForMore() {
  // Three modes. On the virtual clock, time is jumped rather than waited out. With a host display,
  // the host's wait is used. Otherwise it is a condition wait of at most 250 ms. Only the virtual
  // mode can answer false.
  State& s = state();
  DWORD t = currentThread();
  std::uint64_t due = qv::os::nextTimerDue();
  // Example: now 1000, next timer due at 5000 and nothing queued; the clock is set to 5000 and the
  // caller tries again at once.
  if (qv::desktop::Clock::isVirtual()) {
    hostIdle();
    {
      Lock lk(s.m);
      if (somethingQueued(queue(t))) return true;
    }
    if (due != UINT64_MAX) {
      qv::desktop::Clock::advanceTo(due);
      return true;
    }
    // With no timer left, waiting makes sense only while ExternalWork objects exist; it lasts at
    // most 10 s of real time. If nothing arrives, the caller reports a deadlock.
    Lock lk(s.m);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s.externalWork > 0 && !somethingQueued(queue(t)) && std::chrono::steady_clock::now() < deadline)
      s.cv.wait_for(lk, std::chrono::milliseconds(20));
    return somethingQueued(queue(t));
  }
  if (auto link = qv::os::hostLinkOfThisThread()) {
    // The host display's wait is the one wait: its input, a due timer and
    // a message from another thread (which wakes it) all end it.
    {
      Lock lk(s.m);
      if (somethingQueued(queue(t))) return true;
    }
    link->present();
    std::uint64_t now = qv::desktop::Clock::now();
    // The wait is the time until the timer, 0 when it is overdue, or UINT64_MAX without one; due
    // 1200 at now 1000 waits 200 ms.
    link->wait(due == UINT64_MAX ? UINT64_MAX : (due > now ? due - now : 0));
    return true;
  }
  Lock lk(s.m);
  if (somethingQueued(queue(t))) return true;
  std::uint64_t now = qv::desktop::Clock::now();
  // Example: no timer waits 250 ms; due 1100 at now 1000 waits 100 ms; an overdue timer does not
  // wait at all.
  std::uint64_t waitMs = due == UINT64_MAX ? 250 : (due > now ? std::min<std::uint64_t>(due - now, 250) : 0);
  if (waitMs > 0) s.cv.wait_for(lk, std::chrono::milliseconds(waitMs));
  return true;
}

// Setting the quit flag makes the next retrieval return WM_QUIT, so GetMessage answers FALSE with
// the previous quit code.
void reportDeadlock() {
  qv::desktop::Recorder::record("deadlock", {});
  Lock lk(state().m);
  Queue& q = queue(currentThread());
  q.quit = true;
}

// Registered message names compare without case: "MyMsg" and "MYMSG" get the same id.
std::string upperName(LPCSTR n) {
  std::string r = n;
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace

namespace qv::os::user {

// A broadcast always answers 0. Foreign and desktop windows get nothing and answer 0. A send to
// another thread waits with no timeout.
LRESULT send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    sendToTopLevel(msg, wp, lp, false);
    return 0;
  }
  Wnd* w = find(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->foreign || w->isDesktop) return 0;
  if (w->thread == currentThread()) return callProc(w, msg, wp, lp);
  LRESULT r = 0;
  sendAcross(w, msg, wp, lp, 0, &r, false);
  return r;
}

// The desktop cannot be posted to; a foreign window accepts the post (TRUE), but the message is
// dropped.
BOOL postOne(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  State& s = state();
  Lock lk(s.m);
  Wnd* w = find(hwnd);
  if (w == nullptr || w->isDesktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->foreign) return TRUE;
  queue(w->thread).posted.push_back(stamp(hwnd, msg, wParam, lParam));
  lk.unlock();
  wake();
  return TRUE;
}

// Handles are collected first because sending may create or destroy top-level windows and change
// `children`; IsWindow skips those destroyed meanwhile.
void sendToTopLevel(UINT msg, WPARAM wp, LPARAM lp, bool post) {
  ensureDesktop();
  std::vector<HWND> all;
  for (Wnd* c : state().desktop->children)
    if (!c->foreign) all.push_back(c->handle);
  for (HWND h : all) {
    if (!IsWindow(h)) continue;
    if (post) postOne(h, msg, wp, lp);
    else send(h, msg, wp, lp);
  }
}

}  // namespace qv::os::user

// DDE messages are recorded as sent (true) before delivery.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST) qv::os::user::recordDdeMessage(msg, wParam, lParam, true);
  return send(hwnd, msg, wParam, lParam);
}

// The flags are ignored. A timeout of 0 becomes 1 ms, because 0 means no limit in sendAcross.
// Same-thread sends run without a limit, and a timeout answers 0 with ERROR_TIMEOUT.
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                           PDWORD_PTR result) {
  if (hwnd == HWND_BROADCAST) {
    sendToTopLevel(msg, wParam, lParam, false);
    if (result) *result = 0;
    return TRUE;
  }
  Wnd* w = find(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT r = 0;
  if (w->foreign) {
    r = 0;
  } else if (w->thread == currentThread()) {
    r = send(hwnd, msg, wParam, lParam);
  } else if (!sendAcross(w, msg, wParam, lParam, std::max(timeout, 1u), &r, false)) {
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(r);
  return TRUE;
}

// On the same thread the call is synchronous; across threads it returns without waiting, and a
// foreign window gets nothing.
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    sendToTopLevel(msg, wParam, lParam, false);
    return TRUE;
  }
  Wnd* w = find(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->thread == currentThread()) send(hwnd, msg, wParam, lParam);
  else if (!w->foreign) sendAcross(w, msg, wParam, lParam, 0, nullptr, true);
  return TRUE;
}

// Same-thread and foreign windows run the callback at once (a foreign window's answer is 0).
// Across threads the callback runs later on this thread; without a callback it acts as a notify.
BOOL SendMessageCallback(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback, ULONG_PTR data) {
  Wnd* w = find(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->thread == currentThread() || w->foreign) {
    LRESULT r = send(hwnd, msg, wParam, lParam);
    if (callback) callback(hwnd, msg, data, r);
    return TRUE;
  }
  if (callback) return sendAcross(w, msg, wParam, lParam, 0, nullptr, false, callback, data) ? TRUE : FALSE;
  return sendAcross(w, msg, wParam, lParam, 0, nullptr, true) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null window makes it a thread message for the calling thread.
  if (hwnd == nullptr) return PostThreadMessage(currentThread(), msg, wParam, lParam);
  // Recorded as posted (false), once, before the broadcast split.
  if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST) qv::os::user::recordDdeMessage(msg, wParam, lParam, false);
  if (hwnd == HWND_BROADCAST) {
    sendToTopLevel(msg, wParam, lParam, true);
    return TRUE;
  }
  return postOne(hwnd, msg, wParam, lParam);
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  State& s = state();
  Lock lk(s.m);
  // Any thread id other than the caller's must already have a queue.
  if (threadId != currentThread() && s.queues.count(threadId) == 0) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  queue(threadId).posted.push_back(stamp(nullptr, msg, wParam, lParam));
  lk.unlock();
  wake();
  return TRUE;
}

// Quit is a flag, not a message: repeated calls leave one quit request carrying the latest code.
void PostQuitMessage(int exitCode) {
  State& s = state();
  Lock lk(s.m);
  Queue& q = queue(currentThread());
  q.quit = true;
  q.quitCode = exitCode;
  lk.unlock();
  wake();
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // -1 is accepted here as the thread-messages-only filter.
  if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    if (takeNext(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    auto hook = state().idleHook;
    // An idle hook answering true keeps the thread from blocking: the host is serviced and the
    // queue is tried again.
    if (hook && hook()) {
      hostIdle();
      continue;
    }
    if (waitForMore()) continue;
    // After a deadlock the loop continues; the quit flag just set makes the next takeNext answer
    // WM_QUIT, so GetMessage returns FALSE.
    reportDeadlock();
  }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (msg == nullptr) return FALSE;
  if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only the PM_REMOVE bit is consulted; PeekMessage never waits and never runs the idle hook.
  return takeNext(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  MSG m;
  for (;;) {
    // Peeks without removing, so the message found is still there for the next GetMessage.
    if (takeNext(&m, nullptr, 0, 0, false)) return TRUE;
    auto hook = state().idleHook;
    if (hook && hook()) {
      hostIdle();
      continue;
    }
    if (waitForMore()) continue;
    reportDeadlock();
    // Answers TRUE after a deadlock; the quit request now waiting ends the caller's GetMessage
    // loop.
    return TRUE;
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    // Key-up messages answer TRUE although they produce no character.
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP ? TRUE : FALSE;
  }
  // charForKey answering 0 means the key has no character, and nothing is queued.
  int ch = charForKey(static_cast<UINT>(msg->wParam));
  if (ch != 0) {
    State& s = state();
    Lock lk(s.m);
    Wnd* w = find(msg->hwnd);
    DWORD t = w ? w->thread : currentThread();
    // Pushed to the front of the window thread's posted list, so the character is the next message
    // retrieved, ahead of other posted messages and any later input.
    queue(t).posted.push_front(
        stamp(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(ch), msg->lParam));
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer carrying a TIMERPROC in lParam calls that procedure directly, with the current tick
  // count, and skips the window checks.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, ::GetTickCount());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  Wnd* w = find(msg->hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Messages of another thread's window are refused with ERROR_MESSAGE_SYNC_ONLY rather than
  // called across threads.
  if (w->thread != currentThread()) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return 0;
  }
  WndPtr keep = hold(msg->hwnd);
  // The paint call counter before and after tells whether the handler ran BeginPaint or a similar
  // validating call.
  int before = w->paintCalls;
  LRESULT r = callProc(w, msg->message, msg->wParam, msg->lParam);
  // A WM_PAINT handler that never validates would get WM_PAINT for ever; the
  // area counts as painted, as the platform does.
  if (msg->message == WM_PAINT && !w->destroyed && w->paintCalls == before) {
    w->hasUpdate = false;
    w->update = {};
    w->erasePending = false;
    w->framePending = false;
    w->internalPaint = false;
  }
  return r;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

UINT RegisterWindowMessage(LPCSTR name) {
  if (name == nullptr || *name == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& s = state();
  Lock lk(s.m);
  std::string key = upperName(name);
  auto it = s.registeredMessages.find(key);
  if (it != s.registeredMessages.end()) return it->second;
  // Ids run from `nextRegistered` up to 0xFFFF; once they are used up, new names answer 0, while
  // names already registered keep their ids.
  if (s.nextRegistered > 0xFFFF) return 0;
  UINT id = s.nextRegistered++;
  s.registeredMessages[key] = id;
  return id;
}

DWORD GetMessagePos() {
  Lock lk(state().m);
  const MSG& m = queue(currentThread()).last;
  // Each coordinate is cut to 16 bits; a negative x survives when it is read back with
  // GET_X_LPARAM as a signed value.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime() {
  Lock lk(state().m);
  return static_cast<LONG>(queue(currentThread()).last.time);
}

LPARAM GetMessageExtraInfo() { return 0; }

BOOL InSendMessage() {
  Lock lk(state().m);
  return queue(currentThread()).inSend > 0 ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID) {
  Lock lk(state().m);
  Queue& q = queue(currentThread());
  // Describes the innermost message being handled; ISMEX_REPLIED is added once ReplyMessage or the
  // end of handling set `done`.
  if (q.handling.empty()) return ISMEX_NOSEND;
  auto& m = q.handling.back();
  DWORD r = m->notify ? ISMEX_NOTIFY : m->callback ? ISMEX_CALLBACK : ISMEX_SEND;
  if (m->done) r |= ISMEX_REPLIED;
  return r;
}

BOOL ReplyMessage(LRESULT result) {
  State& s = state();
  Lock lk(s.m);
  Queue& q = queue(currentThread());
  // Fails when no sent message is being handled or the current one was already answered.
  if (q.handling.empty() || q.handling.back()->done) return FALSE;
  auto& m = q.handling.back();
  m->result = result;
  // Setting `done` lets the waiting sender return now while the handler keeps running; deliverSent
  // later sees `done` and keeps this result.
  m->done = true;
  if (m->callback) queue(m->sender).replies.push_back(m);
  lk.unlock();
  wake();
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  State& s = state();
  DWORD bits = 0;
  DWORD t = currentThread();
  {
    Lock lk(s.m);
    Queue& q = queue(t);
    if (!q.sent.empty()) bits |= QS_SENDMESSAGE;
    if (!q.posted.empty() || q.quit) bits |= QS_POSTMESSAGE;
    for (const MSG& m : q.input) {
      // Key-range input sets QS_KEY, mouse moves QS_MOUSEMOVE, and every other input counts as
      // QS_MOUSEBUTTON.
      if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) bits |= QS_KEY;
      else if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) bits |= QS_MOUSEMOVE;
      else bits |= QS_MOUSEBUTTON;
    }
  }
  if (paintCandidate(t, nullptr)) bits |= QS_PAINT;
  // Set when the earliest timer is due; UINT64_MAX (no timer) never sets it.
  if (qv::os::nextTimerDue() <= qv::desktop::Clock::now()) bits |= QS_TIMER;
  bits &= flags;
  // Both words carry the same bits, so status bits that are already in the queue and new ones are
  // not told apart.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(bits), static_cast<WORD>(bits)));
}

BOOL GetInputState() {
  Lock lk(state().m);
  return queue(currentThread()).input.empty() ? FALSE : TRUE;
}

// ---------------------------------------------------------------------------
// Default handling.

namespace {

bool hasMenuBar(const Wnd* w) {
  // A top-level window keeps its menu handle in `id`, so a non-child window whose id is a valid
  // menu has a menu bar.
  return !(w->style & WS_CHILD) && w->id != 0 && IsMenu(reinterpret_cast<HMENU>(w->id));
}

// Tested in this order: outside the window, client, minimized (all caption), the outer frame ring,
// caption and its buttons, menu bar, scroll bars, and finally HTBORDER for what is left.
int defaultHitTest(Wnd* w, POINT pt) {
  RECT wr = screenRect(w);
  if (!PtInRect(&wr, pt)) return HTNOWHERE;
  POINT co = clientOrigin(w);
  RECT cr{co.x, co.y, co.x + w->client.right - w->client.left, co.y + w->client.bottom - w->client.top};
  if (PtInRect(&cr, pt)) return HTCLIENT;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  RECT f = frameOf(w->style, w->exStyle, false);
  int frame = f.left;
  int edge = 0;
  if (w->exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (w->exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  // Edge widths lie inside the frame returned by frameOf and are removed; with a frame of 6 and
  // SM_CXEDGE 2, the ring tested is 4 pixels.
  frame -= edge;
  RECT inner{wr.left + frame, wr.top + frame, wr.right - frame, wr.bottom - frame};
  if (!PtInRect(&inner, pt)) {
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    // Corner zones reach caption height plus frame from each end; caption 18 and frame 4 make the
    // first and last 22 pixels corners.
    int corner = GetSystemMetrics(SM_CYCAPTION) + frame;
    bool left = pt.x < wr.left + corner, right = pt.x >= wr.right - corner;
    bool top = pt.y < wr.top + corner, bottom = pt.y >= wr.bottom - corner;
    // Top and bottom rows choose the corner by x, the side columns choose it by y.
    if (pt.y < inner.top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (pt.y >= inner.bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (pt.x < inner.left) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  int y = inner.top;
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
    int ch = tool ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    if (pt.y < y + ch) {
      // Caption buttons are two pixels narrower than the caption's button size.
      int bw = (tool ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE)) - 2;
      int x = inner.right - 2;
      if (w->style & WS_SYSMENU) {
        if (pt.x >= x - bw && pt.x < x) return HTCLOSE;
        x -= bw + 2;
        if (!tool && (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
          if (pt.x >= x - bw && pt.x < x) return HTMAXBUTTON;
          x -= bw;
          if (pt.x >= x - bw && pt.x < x) return HTMINBUTTON;
        }
        // The system-menu icon occupies the leftmost SM_CXSIZE pixels, except on tool windows and
        // dialog-modal frames.
        if (!tool && !(w->exStyle & WS_EX_DLGMODALFRAME) && pt.x < inner.left + GetSystemMetrics(SM_CXSIZE))
          return HTSYSMENU;
      }
      return HTCAPTION;
    }
    y += ch;
  }
  if (hasMenuBar(w) && pt.y < y + GetSystemMetrics(SM_CYMENU)) return HTMENU;
  RECT ce = cr;
  // The client rectangle grows by the scroll bar widths; the square where both bars meet answers
  // HTSIZE.
  if (w->style & WS_VSCROLL) ce.right += GetSystemMetrics(SM_CXVSCROLL);
  if (w->style & WS_HSCROLL) ce.bottom += GetSystemMetrics(SM_CYHSCROLL);
  if (PtInRect(&ce, pt)) {
    bool inV = (w->style & WS_VSCROLL) && pt.x >= cr.right;
    bool inH = (w->style & WS_HSCROLL) && pt.y >= cr.bottom;
    if (inV && inH) return HTSIZE;
    if (inV) return HTVSCROLL;
    if (inH) return HTHSCROLL;
  }
  return HTBORDER;
}

HBRUSH classBrush(const Wnd* w) {
  if (!w->cls) return nullptr;
  HBRUSH b = w->cls->background;
  ULONG_PTR v = reinterpret_cast<ULONG_PTR>(b);
  // Values 1 to kSysColorCount follow the platform's COLOR_x + 1 convention: (HBRUSH)(COLOR_WINDOW
  // + 1) gives the COLOR_WINDOW system brush.
  if (v != 0 && v <= static_cast<ULONG_PTR>(qv::os::kSysColorCount)) return GetSysColorBrush(static_cast<int>(v - 1));
  return b;
}

bool isButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_NCLBUTTONDOWN ||
         m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN;
}

void showSystemMenu(HWND hwnd, int x, int y) {
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  if (sys == nullptr) return;
  // TPM_RETURNCMD makes the chosen id the result instead of a posted WM_COMMAND.
  UINT cmd = static_cast<UINT>(TrackPopupMenu(sys, TPM_RETURNCMD | TPM_LEFTBUTTON | TPM_RIGHTBUTTON, x, y, 0, hwnd, nullptr));
  // The window may have been destroyed while the menu was tracked; the position goes as two 16-bit
  // words.
  if (cmd != 0 && IsWindow(hwnd)) send(hwnd, WM_SYSCOMMAND, cmd, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = find(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      // A resource ordinal is not a string and is not stored as the text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      if (rc == nullptr) return 0;
      // A minimized window has an empty client area.
      if (w->style & WS_MINIMIZE) {
        rc->right = rc->left;
        rc->bottom = rc->top;
        return 0;
      }
      RECT f = frameOf(w->style, w->exStyle, hasMenuBar(w));
      rc->left += f.left;
      rc->top += f.top;
      rc->right -= f.right;
      rc->bottom -= f.bottom;
      if (w->style & WS_VSCROLL) rc->right -= GetSystemMetrics(SM_CXVSCROLL);
      if (w->style & WS_HSCROLL) rc->bottom -= GetSystemMetrics(SM_CYHSCROLL);
      // The client size never goes negative when the frame is larger than the window.
      if (rc->right < rc->left) rc->right = rc->left;
      if (rc->bottom < rc->top) rc->bottom = rc->top;
      return 0;
    }
    case WM_NCHITTEST:
      return defaultHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: {
      auto& hooks = qv::os::paintHooks();
      if (hooks.drawFrame) {
        HDC dc = GetWindowDC(hwnd);
        if (dc) {
          // Drawn active when the window is the one recorded as active.
          hooks.drawFrame(hwnd, dc, state().active == hwnd);
          ReleaseDC(hwnd, dc);
        }
      }
      return 0;
    }
    case WM_NCACTIVATE:
      if (!(w->style & WS_MINIMIZE)) {
        // Drawn in the state being entered: the window told to look inactive
        // is still the active one at this point.
        auto& hooks = qv::os::paintHooks();
        if (hooks.drawFrame && visibleChain(w)) {
          if (HDC dc = GetWindowDC(hwnd)) {
            hooks.drawFrame(hwnd, dc, wParam != FALSE);
            ReleaseDC(hwnd, dc);
          }
        }
      }
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint validate the update area, so the default handling does not produce
      // endless WM_PAINT.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = classBrush(w);
      if (b == nullptr) return 0;
      HDC dc = reinterpret_cast<HDC>(wParam);
      auto& hooks = qv::os::paintHooks();
      if (dc && hooks.fillRect) {
        RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        hooks.fillRect(dc, r, b);
      }
      // Answers 1 (erased) even when no DC or fill hook is there; only a class without a brush
      // answers 0.
      return 1;
    }
    case WM_SETTEXT:
      // A null lParam clears the text.
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      if ((w->style & WS_CAPTION) == WS_CAPTION) redrawFrame(w);
      notifyChange(hwnd, static_cast<int>(qv::os::WindowChange::Text));
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPSTR>(lParam);
      if (buf == nullptr || wParam == 0) return 0;
      // Copies at most wParam - 1 characters and always terminates: "Hello" with wParam 4 gives
      // "Hel" and answers 3.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off, as the platform defines.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // A class with CS_NOCLOSE ignores SC_CLOSE.
          if (w->cls && (w->cls->style & CS_NOCLOSE)) return 0;
          send(hwnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MOVE:
        case SC_SIZE: {
          // The coordinates are read as signed shorts, so positions left of or above the screen
          // stay negative.
          POINT at{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                   static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
          moveSizeLoop(hwnd, wParam, at);
          return 0;
        }
        case SC_KEYMENU:
        case SC_MOUSEMENU: {
          RECT r = screenRect(w);
          // The system menu opens at the window's left edge, one caption height below its top.
          showSystemMenu(hwnd, r.left, r.top + GetSystemMetrics(SM_CYCAPTION));
          return 0;
        }
        default: return 0;
      }
    case WM_SYSKEYDOWN:
      // Bit 29 is the context code, set when Alt is held; Alt+F4 closes the root window by posting
      // SC_CLOSE to it.
      if (wParam == VK_F4 && (lParam & (1 << 29))) {
        Wnd* root = rootOf(w);
        PostMessage(root->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SETCURSOR: {
      // A child first asks its parent, and a TRUE answer there ends the handling.
      if ((w->style & WS_CHILD) && w->parent && !w->parent->isDesktop) {
        if (send(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return TRUE;
      }
      // The hit code is signed so HTERROR (-2) is recognized; the high word names the mouse
      // message, and button presses on HTERROR beep.
      int hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
      if (hit == HTCLIENT && w->cls && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      if (hit == HTERROR) {
        if (isButtonDown(HIWORD(static_cast<DWORD_PTR>(lParam)))) MessageBeep(0);
        return FALSE;
      }
      LPCSTR shape = IDC_ARROW;
      switch (hit) {
        case HTLEFT: case HTRIGHT: shape = IDC_SIZEWE; break;
        case HTTOP: case HTBOTTOM: shape = IDC_SIZENS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
        default: break;
      }
      SetCursor(LoadCursor(nullptr, shape));
      return hit == HTCLIENT ? FALSE : TRUE;
    }
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && w->parent && !w->parent->isDesktop) {
        LRESULT r = send(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // Focus moves only on activation of a window that is not minimized (HIWORD zero).
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Only sizing of top-level, resizable or captioned windows in the normal state is limited.
      // WM_GETMINMAXINFO lets the procedure change the limits, and a maximum below the minimum
      // collapses to the minimum: min 112 and max 100 give exactly 112.
      if (wp && !(wp->flags & SWP_NOSIZE) && (w->style & (WS_THICKFRAME | WS_CAPTION)) &&
          !(w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && !(w->style & WS_CHILD)) {
        MINMAXINFO mmi{};
        mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        mmi.ptMaxSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
        send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        wp->cx = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        wp->cy = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (wp == nullptr) return 0;
      // WM_MOVE carries the client origin, the window position plus the client offset.
      if (!(wp->flags & SWP_NOCLIENTMOVE))
        send(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->rect.left + w->client.left),
                                          static_cast<WORD>(w->rect.top + w->client.top)));
      // Looked up again because the WM_MOVE handler may have destroyed the window.
      if ((w = find(hwnd)) == nullptr) return 0;
      if (!(wp->flags & SWP_NOCLIENTSIZE)) {
        UINT kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        send(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                                             static_cast<WORD>(w->client.bottom - w->client.top)));
      }
      return 0;
    }
    case WM_SETREDRAW:
      // WS_VISIBLE is toggled directly, without showing, hiding or repainting.
      if (wParam) w->style |= WS_VISIBLE;
      else w->style &= ~static_cast<DWORD>(WS_VISIBLE);
      return 0;
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_SETICON: {
      HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(
          GetSysColorBrush(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_3DFACE));
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU takes screen coordinates, so the client point is converted; the non-client
      // case below already has them.
      ClientToScreen(hwnd, &p);
      send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      return 0;
    }
    case WM_NCRBUTTONUP:
      send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
      return 0;
    case WM_CONTEXTMENU: {
      // Children pass the request to their parent; a top-level window shows its system menu only
      // over the caption or the icon.
      if ((w->style & WS_CHILD) && w->parent && !w->parent->isDesktop)
        return send(w->parent->handle, WM_CONTEXTMENU, wParam, lParam);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int hit = defaultHitTest(w, p);
      if (hit == HTCAPTION || hit == HTSYSMENU) showSystemMenu(hwnd, p.x, p.y);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if ((w->style & WS_CHILD) && w->parent && !w->parent->isDesktop)
        return send(w->parent->handle, WM_MOUSEWHEEL, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
      // The part pressed is remembered so the button-up acts only on that same part; a part that
      // starts moving or sizing clears it and runs the system command at once.
      w->ncPressedHit = static_cast<int>(wParam);
      if (WPARAM command = moveSizeCommand(hwnd, static_cast<int>(wParam))) {
        w->ncPressedHit = 0;
        send(hwnd, WM_SYSCOMMAND, command, lParam);
      }
      return 0;
    case WM_NCLBUTTONUP: {
      int hit = static_cast<int>(wParam);
      bool pressed = w->ncPressedHit == hit;
      w->ncPressedHit = 0;
      // Pressing on HTCLOSE and releasing over the caption does nothing.
      if (!pressed) return 0;
      if (hit == HTCLOSE) send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (hit == HTMINBUTTON) send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
      else if (hit == HTMAXBUTTON) send(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      // A double-click on the caption toggles maximize when there is a maximize box; a
      // double-click on the icon closes the window.
      if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        send(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (wParam == HTSYSMENU)
        send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Helpers for tests and the desktop driver.

namespace qv::os {

int pumpMessages() {
  int n = 0;
  MSG m;
  // The cap of 100000 stops a queue that keeps refilling from looping for ever; the answer is the
  // number dispatched.
  while (n < 100000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // WM_QUIT is put back, so an outer GetMessage loop still ends.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    ++n;
  }
  return n;
}

// Example on the virtual clock: now 0, ms 100, timers due at 30 and 70. The clock moves to 30,
// pumps, moves to 70, pumps, and is then set to 100 for a final pump.
void runFor(std::uint64_t ms) {
  using qv::desktop::Clock;
  std::uint64_t end = Clock::now() + ms;
  if (!Clock::isVirtual()) {
    while (Clock::now() < end) {
      pumpMessages();
      Lock lk(state().m);
      if (!somethingQueued(queue(currentThread()))) {
        std::uint64_t due = nextTimerDue();
        std::uint64_t until = std::min(end, due);
        std::uint64_t now = Clock::now();
        // On the real clock each wait is at most 50 ms, and shorter when a timer or the end comes
        // first.
        if (until > now) state().cv.wait_for(lk, std::chrono::milliseconds(std::min<std::uint64_t>(until - now, 50)));
      }
    }
    pumpMessages();
    return;
  }
  for (;;) {
    pumpMessages();
    std::uint64_t due = nextTimerDue();
    std::uint64_t now = Clock::now();
    if (due <= now) {
      // A due timer that the pump did not take: the quit request is in front.
      break;
    }
    if (due > end) break;
    Clock::advanceTo(due);
  }
  Clock::advanceTo(end);
  pumpMessages();
}

// A hook that answers true keeps GetMessage and WaitMessage from blocking or declaring a deadlock.
void setIdleHook(std::function<bool()> hook) { state().idleHook = std::move(hook); }

// While any of these objects exists, waitForMore on the virtual clock waits up to 10 s of real
// time for the work's messages before reporting a deadlock.
ExternalWork::ExternalWork() {
  Lock lk(state().m);
  state().externalWork++;
}

ExternalWork::~ExternalWork() {
  {
    Lock lk(state().m);
    state().externalWork--;
  }
  // Called after the count drops, so a thread in waitForMore re-checks the count and its queue.
  wake();
}

// Every top-level window of this process gets the message by a synchronous send, not a post.
void broadcastSystemMessage(UINT msg, WPARAM wParam, LPARAM lParam) { sendToTopLevel(msg, wParam, lParam, false); }

}  // namespace qv::os
