// The user library's side of a host display (the desktop shown in a window
// on the person's own screen). The library knows the display only through
// this link: the GUI thread's one wait for messages waits in the link too,
// so that host input, timers and messages from other threads all end it;
// the link shows what changed on the screen before that thread blocks.
// The person's input comes back through the host* calls below, which feed
// the same input paths as injected input.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/os/Types.h"

namespace qv::os {

class HostLink {
 public:
  virtual ~HostLink() = default;
  // Shows the screen's pixels that changed since the last call.
  virtual void present() = 0;
  // Blocks until the host has input (handed on through the host* calls),
  // `timeoutMs` passed (UINT64_MAX: no limit) or wake() was called; 0
  // takes what the host has and returns at once.
  virtual void wait(std::uint64_t timeoutMs) = 0;
  // Ends the link's wait; any thread may call it.
  virtual void wake() = 0;
};

// The link for the calling thread's waits (null detaches). Only the thread
// that attached it waits in it; the others keep the library's own wait.
void attachHostLink(std::shared_ptr<HostLink> link);
std::shared_ptr<HostLink> hostLinkOfThisThread();
// Wakes an attached link's wait (the library calls it wherever it wakes
// waiting threads).
void wakeHostLink();

// The person's keyboard: a key by its USB HID usage id (the physical key)
// with the symbol the host's layout gives it (for letter and digit keys
// their virtual key follows the layout, as the platform's layouts do: "z" on
// a German keyboard is VK 'Z' wherever it sits).
struct HostKey {
  UINT vk = 0;
  WORD scan = 0;
  bool extended = false;
};
HostKey hostKeyOf(unsigned usage, char32_t symbol);
void hostKey(unsigned usage, char32_t symbol, bool down);
// What the host's layout typed (dead keys and AltGr applied), as WM_CHAR in
// the ANSI code page; characters it cannot hold are dropped, as the
// platform's ANSI windows drop them.
void hostText(std::u32string_view text);
// The host window gained or lost the person's focus: another program took
// the foreground, or gave it back.
void hostFocus(bool gained);
// The person closed the host window: every top-level window of the
// desktop's programs that a person could close is asked to close.
void hostClose();

}  // namespace qv::os
