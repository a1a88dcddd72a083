// Acting on a modal window from a test, as a person at the screen would:
// the steps run one at each idle moment of the window's modal loop, and the
// window waits for them (a script is running while steps are left).
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/desktop/Recorder.h"
#include "platform/os/user/Input.h"
#include "platform/os/user/Message.h"

namespace qvtest {

using Step = std::function<void()>;

// Calls `open` (which shows the modal window and answers what it answers)
// with `steps` to be taken while it is open.
template <typename Open>
auto runWithSteps(Open open, std::deque<Step> steps) {
  auto left = std::make_shared<std::deque<Step>>(std::move(steps));
  qv::os::setIdleHook([left] {
    if (left->empty()) return false;
    Step step = std::move(left->front());
    left->pop_front();
    step();
    return true;
  });
  qv::desktop::Recorder::setScriptRunning([left] { return !left->empty(); });
  auto result = open();
  qv::os::setIdleHook(nullptr);
  qv::desktop::Recorder::setScriptRunning(nullptr);
  return result;
}

// A key pressed and let go, with Shift or Alt held.
inline void pressKey(UINT vk, bool shift = false, bool alt = false) {
  if (shift) qv::os::injectKey(VK_SHIFT, true);
  if (alt) qv::os::injectKey(VK_MENU, true);
  qv::os::injectKey(vk, true);
  qv::os::injectKey(vk, false);
  if (alt) qv::os::injectKey(VK_MENU, false);
  if (shift) qv::os::injectKey(VK_SHIFT, false);
}
inline Step keyStep(UINT vk, bool shift = false, bool alt = false) {
  return [=] { pressKey(vk, shift, alt); };
}

}  // namespace qvtest
