/*
 * Stands in for the host display in tests. present copies the changed boxes into shown. wait hands
 * out queued events and blocks on a condition variable, and awaitBlockingWait lets another thread
 * learn that such a wait has begun.
 */
#include "platform/display/FakeDisplay.h"

#include <algorithm>
#include <chrono>

namespace qv::display {

bool FakeDisplay::open(const std::string& t, int w, int h) {
  title = t;
  width = w;
  height = h;
  // open always succeeds and sets shown to w*h black pixels.
  shown.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  return true;
}

void FakeDisplay::present(const std::uint32_t* pixels, int stride, const std::vector<Box>& changed) {
  presents.push_back(changed);
  for (const Box& b : changed)
    for (int y = std::max(0, b.y1); y < std::min(height, b.y2); ++y)
      for (int x = std::max(0, b.x1); x < std::min(width, b.x2); ++x)
        shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
            pixels[static_cast<std::ptrdiff_t>(y) * stride + x] & 0xFFFFFF;
}

std::vector<Event> FakeDisplay::wait(int timeoutMs) {
  std::unique_lock<std::mutex> lk(m_);
  auto ready = [&] { return woken_ || !pending_.empty(); };
  // A zero time-out never blocks and is not recorded; the notify lets awaitBlockingWait return.
  if (!ready() && timeoutMs != 0) {
    blockingWaits.push_back(timeoutMs);
    cv_.notify_all();
    if (timeoutMs < 0) cv_.wait(lk, ready);
    else cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), ready);
  }
  woken_ = false;
  std::vector<Event> out;
  out.swap(pending_);
  return out;
}

void FakeDisplay::wake() {
  {
    std::lock_guard<std::mutex> lk(m_);
    woken_ = true;
  }
  cv_.notify_all();
}

void FakeDisplay::setCursor(CursorShape shape, const CursorImage* image) {
  cursor = shape;
  cursorImage = image ? *image : CursorImage{};
}

void FakeDisplay::awaitBlockingWait() {
  std::unique_lock<std::mutex> lk(m_);
  cv_.wait(lk, [&] { return !blockingWaits.empty(); });
}

void FakeDisplay::queue(const Event& e) {
  {
    std::lock_guard<std::mutex> lk(m_);
    pending_.push_back(e);
  }
  cv_.notify_all();
}

}  // namespace qv::display
