/*
 * Holds the one attached HostLink and the thread that attached it in a process-wide record guarded
 * by a mutex, and turns the host's keyboard and focus events into the library's injected input.
 * hostKeyOf looks up a USB HID usage in a fixed table for the virtual key, scan code and extended
 * flag, then lets the host layout's symbol choose the virtual key for letters, digits and the
 * listed German-layout keys. hostKey and hostText feed injectKey and injectChar. hostFocus
 * deactivates the active window when the host loses focus and activates it again on return.
 * Attaching also switches Input's character translation into host-layout mode.
 */
#include "platform/os/user/HostLink.h"

#include <mutex>

#include "platform/os/kernel/CodePage.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/UserState.h"
#include "platform/os/user/Window.h"

using namespace qv::os::user;

namespace {

// The mutex is taken by attachHostLink, hostLinkOfThisThread and wakeHostLink.
struct Attached {
  std::mutex m;
  std::shared_ptr<qv::os::HostLink> link;
  DWORD thread = 0;
  // The window that was active when the host window lost the focus.
  HWND activeBeforeLoss = nullptr;
  bool lost = false;
};

Attached& attached() {
  // Allocated once and never deleted, so the record stays valid during static destruction.
  static auto* a = new Attached;
  return *a;
}

// Set 1 scan codes by the physical key (USB HID usage), with the virtual
// key the platform's US layout gives it.
struct KeyRow {
  unsigned usage;
  UINT vk;
  WORD scan;
  bool extended;
};

// Searched from the start by usage in hostKeyOf; the first match wins, and a usage not listed
// leaves vk 0.
constexpr KeyRow kKeys[] = {
    {0x04, 'A', 0x1E, false}, {0x05, 'B', 0x30, false}, {0x06, 'C', 0x2E, false}, {0x07, 'D', 0x20, false},
    {0x08, 'E', 0x12, false}, {0x09, 'F', 0x21, false}, {0x0A, 'G', 0x22, false}, {0x0B, 'H', 0x23, false},
    {0x0C, 'I', 0x17, false}, {0x0D, 'J', 0x24, false}, {0x0E, 'K', 0x25, false}, {0x0F, 'L', 0x26, false},
    {0x10, 'M', 0x32, false}, {0x11, 'N', 0x31, false}, {0x12, 'O', 0x18, false}, {0x13, 'P', 0x19, false},
    {0x14, 'Q', 0x10, false}, {0x15, 'R', 0x13, false}, {0x16, 'S', 0x1F, false}, {0x17, 'T', 0x14, false},
    {0x18, 'U', 0x16, false}, {0x19, 'V', 0x2F, false}, {0x1A, 'W', 0x11, false}, {0x1B, 'X', 0x2D, false},
    {0x1C, 'Y', 0x15, false}, {0x1D, 'Z', 0x2C, false}, {0x1E, '1', 0x02, false}, {0x1F, '2', 0x03, false},
    {0x20, '3', 0x04, false}, {0x21, '4', 0x05, false}, {0x22, '5', 0x06, false}, {0x23, '6', 0x07, false},
    {0x24, '7', 0x08, false}, {0x25, '8', 0x09, false}, {0x26, '9', 0x0A, false}, {0x27, '0', 0x0B, false},
    {0x28, VK_RETURN, 0x1C, false}, {0x29, VK_ESCAPE, 0x01, false}, {0x2A, VK_BACK, 0x0E, false},
    {0x2B, VK_TAB, 0x0F, false}, {0x2C, VK_SPACE, 0x39, false}, {0x2D, VK_OEM_MINUS, 0x0C, false},
    {0x2E, VK_OEM_PLUS, 0x0D, false}, {0x2F, VK_OEM_4, 0x1A, false}, {0x30, VK_OEM_6, 0x1B, false},
    {0x31, VK_OEM_5, 0x2B, false}, {0x32, VK_OEM_5, 0x2B, false}, {0x33, VK_OEM_1, 0x27, false},
    {0x34, VK_OEM_7, 0x28, false}, {0x35, VK_OEM_3, 0x29, false}, {0x36, VK_OEM_COMMA, 0x33, false},
    {0x37, VK_OEM_PERIOD, 0x34, false}, {0x38, VK_OEM_2, 0x35, false}, {0x39, VK_CAPITAL, 0x3A, false},
    {0x3A, VK_F1, 0x3B, false}, {0x3B, VK_F2, 0x3C, false}, {0x3C, VK_F3, 0x3D, false}, {0x3D, VK_F4, 0x3E, false},
    {0x3E, VK_F5, 0x3F, false}, {0x3F, VK_F6, 0x40, false}, {0x40, VK_F7, 0x41, false}, {0x41, VK_F8, 0x42, false},
    {0x42, VK_F9, 0x43, false}, {0x43, VK_F10, 0x44, false}, {0x44, VK_F11, 0x57, false},
    {0x45, VK_F12, 0x58, false}, {0x46, VK_SNAPSHOT, 0x37, true}, {0x47, VK_SCROLL, 0x46, false},
    {0x48, VK_PAUSE, 0x45, false}, {0x49, VK_INSERT, 0x52, true}, {0x4A, VK_HOME, 0x47, true},
    {0x4B, VK_PRIOR, 0x49, true}, {0x4C, VK_DELETE, 0x53, true}, {0x4D, VK_END, 0x4F, true},
    {0x4E, VK_NEXT, 0x51, true}, {0x4F, VK_RIGHT, 0x4D, true}, {0x50, VK_LEFT, 0x4B, true},
    {0x51, VK_DOWN, 0x50, true}, {0x52, VK_UP, 0x48, true}, {0x53, VK_NUMLOCK, 0x45, true},
    {0x54, VK_DIVIDE, 0x35, true}, {0x55, VK_MULTIPLY, 0x37, false}, {0x56, VK_SUBTRACT, 0x4A, false},
    {0x57, VK_ADD, 0x4E, false}, {0x58, VK_RETURN, 0x1C, true}, {0x59, VK_NUMPAD1, 0x4F, false},
    {0x5A, VK_NUMPAD2, 0x50, false}, {0x5B, VK_NUMPAD3, 0x51, false}, {0x5C, VK_NUMPAD4, 0x4B, false},
    {0x5D, VK_NUMPAD5, 0x4C, false}, {0x5E, VK_NUMPAD6, 0x4D, false}, {0x5F, VK_NUMPAD7, 0x47, false},
    {0x60, VK_NUMPAD8, 0x48, false}, {0x61, VK_NUMPAD9, 0x49, false}, {0x62, VK_NUMPAD0, 0x52, false},
    {0x63, VK_DECIMAL, 0x53, false}, {0x64, VK_OEM_102, 0x56, false}, {0x65, VK_APPS, 0x5D, true},
    {0xE0, VK_CONTROL, 0x1D, false}, {0xE1, VK_SHIFT, 0x2A, false}, {0xE2, VK_MENU, 0x38, false},
    {0xE3, VK_LWIN, 0x5B, true}, {0xE4, VK_CONTROL, 0x1D, true}, {0xE5, VK_SHIFT, 0x36, false},
    {0xE6, VK_MENU, 0x38, true}, {0xE7, VK_RWIN, 0x5C, true},
};

// The virtual keys the platform's German layout gives its own keys, found by
// the symbol the host's layout puts on them.
struct SymbolVk {
  char32_t symbol;
  UINT vk;
};
// hostKeyOf checks every row; the symbols are distinct, so at most one row matches.
constexpr SymbolVk kGermanKeys[] = {
    {U'\u00FC', VK_OEM_1}, {U'+', VK_OEM_PLUS},   {U',', VK_OEM_COMMA}, {U'-', VK_OEM_MINUS},
    {U'.', VK_OEM_PERIOD}, {U'#', VK_OEM_2},      {U'\u00F6', VK_OEM_3}, {U'\u00DF', VK_OEM_4},
    {U'^', VK_OEM_5},      {U'\u00B4', VK_OEM_6}, {U'\u00E4', VK_OEM_7}, {U'<', VK_OEM_102},
};

// The usage hostKey treats as AltGr; its table row gives VK_MENU with the extended flag.
constexpr unsigned kRightAlt = 0xE6;

}  // namespace

namespace qv::os {

void attachHostLink(std::shared_ptr<HostLink> link) {
  Attached& a = attached();
  std::lock_guard<std::mutex> lock(a.m);
  a.link = std::move(link);
  // The thread is recorded only for a non-null link; detaching clears it to 0.
  a.thread = a.link ? user::currentThread() : 0;
  // Focus-loss state is reset, so a window remembered under an earlier link is never activated
  // again.
  a.lost = false;
  a.activeBeforeLoss = nullptr;
  useHostKeyboardLayout(a.link != nullptr);
}

std::shared_ptr<HostLink> hostLinkOfThisThread() {
  Attached& a = attached();
  std::lock_guard<std::mutex> lock(a.m);
  // Any thread other than the one that attached gets null.
  return a.link && a.thread == user::currentThread() ? a.link : nullptr;
}

void wakeHostLink() {
  Attached& a = attached();
  std::shared_ptr<HostLink> link;
  {
    std::lock_guard<std::mutex> lock(a.m);
    link = a.link;
  }
  // The link is copied under the lock and woken outside it, so wake() never runs while `m` is
  // held, and the link stays alive even if it is detached at the same moment.
  if (link) link->wake();
}

// Example: usage 0x1D with symbol 'y' first takes the table row's 'Z' and its scan code, then the
// letter rule makes vk 'Y' and keeps that scan code.
HostKey hostKeyOf(unsigned usage, char32_t symbol) {
  HostKey k;
  for (const KeyRow& r : kKeys)
    if (r.usage == usage) {
      k = HostKey{r.vk, r.scan, r.extended};
      break;
    }
  // A usage missing from the table returns vk 0 before the symbol is looked at; hostKey then drops
  // the key.
  if (k.vk == 0) return k;
  // Letter and digit keys take their virtual key from the layout's symbol.
  if (symbol >= U'a' && symbol <= U'z') k.vk = static_cast<UINT>(symbol - U'a' + 'A');
  else if (symbol >= U'0' && symbol <= U'9' && usage < 0x54) k.vk = static_cast<UINT>(symbol);
  else
    for (const SymbolVk& s : kGermanKeys)
      if (s.symbol == symbol && usage < 0x54) k.vk = s.vk;
  // Digit and German symbols change only rows below usage 0x54, so rows from there on (VK_DIVIDE,
  // VK_NUMPAD1 and the like in the table) keep their own virtual key; letters have no such limit.
  return k;
}

// On a press, Ctrl goes down before Alt; on the release, Ctrl goes up after Alt, so the two keys
// wrap AltGr in that order.
void hostKey(unsigned usage, char32_t symbol, bool down) {
  HostKey k = hostKeyOf(usage, symbol);
  if (k.vk == 0) return;
  // The right Alt key is AltGr on the desktop's German layout, which the
  // platform reports as Ctrl and Alt together (Ctrl first on the press).
  if (usage == kRightAlt && down) injectKey(VK_CONTROL, true, 0x1D, false);
  // Uses the overload of injectKey that takes the table's scan code and extended flag instead of
  // Input's own tables.
  injectKey(k.vk, down, k.scan, k.extended);
  if (usage == kRightAlt && !down) injectKey(VK_CONTROL, false, 0x1D, false);
}

void hostText(std::u32string_view text) {
  for (char32_t c : text) {
    // A result of 0 or below drops the character, so NUL is never sent either.
    int b = codepointToAnsi(c);
    // Each kept character becomes one WM_CHAR through injectChar, with no key-state change.
    if (b > 0) injectChar(static_cast<char>(b));
  }
}

// The `lost` flag makes repeated losses or gains do nothing.
void hostFocus(bool gained) {
  Attached& a = attached();
  user::State& s = user::state();
  if (!gained) {
    if (a.lost) return;
    a.lost = true;
    a.activeBeforeLoss = s.active;
    // The keys held while another program took the foreground (Alt of
    // Alt+Tab) are up when this desktop gets the keyboard back.
    releaseHeldKeys();
    // Deactivating with no new window leaves nothing active while another program has the
    // keyboard.
    if (s.active) user::activate(nullptr, WA_INACTIVE, false);
    return;
  }
  if (!a.lost) return;
  a.lost = false;
  HWND back = a.activeBeforeLoss;
  a.activeBeforeLoss = nullptr;
  // The window from before the loss is activated again only if it still exists, is visible and is
  // enabled; otherwise nothing becomes active.
  if (back && IsWindow(back) && IsWindowVisible(back) && IsWindowEnabled(back)) user::activate(back, WA_ACTIVE, true);
}

}  // namespace qv::os
