// A host display without a host, for tests: it shows nothing, keeps what it
// was given to show, and hands out the events a test queues as if a person
// had made them. Its wait blocks like a real one, so a test sees whether
// the desktop waits without polling and whether another thread wakes it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/display/HostDisplay.h"

namespace qv::display {

class FakeDisplay : public HostDisplay {
 public:
  bool open(const std::string& title, int width, int height) override;
  void present(const std::uint32_t* pixels, int stride, const std::vector<Box>& changed) override;
  std::vector<Event> wait(int timeoutMs) override;
  void wake() override;
  void setCursor(CursorShape shape, const CursorImage* image) override;

  // Queues events for the next wait; any thread.
  void queue(const Event& e);
  // Returns once a wait has blocked (another thread's view of the GUI
  // thread going to sleep).
  void awaitBlockingWait();

  std::string title;
  int width = 0;
  int height = 0;
  // What the window shows (0x00RRGGBB), as the presented boxes left it.
  std::vector<std::uint32_t> shown;
  // The boxes of every present, in order.
  std::vector<std::vector<Box>> presents;
  // The time-out of every wait that blocked (that is, found nothing to hand
  // out at once), in order.
  std::vector<int> blockingWaits;
  CursorShape cursor = CursorShape::Arrow;
  CursorImage cursorImage;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Event> pending_;
  bool woken_ = false;
};

}  // namespace qv::display
