// The host display through SDL2: one window of the screen's size, drawn in
// software (the pixels shown are exactly the desktop's), and the host's
// mouse, keyboard, text input and window events read back from SDL's queue.
#pragma once

#include <atomic>
#include <map>

#include "platform/display/HostDisplay.h"

struct SDL_Window;
struct SDL_Cursor;

namespace qv::display {

class SdlDisplay : public HostDisplay {
 public:
  SdlDisplay() = default;
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  bool open(const std::string& title, int width, int height) override;
  void present(const std::uint32_t* pixels, int stride, const std::vector<Box>& changed) override;
  std::vector<Event> wait(int timeoutMs) override;
  void wake() override;
  void setCursor(CursorShape shape, const CursorImage* image) override;

 private:
  SDL_Window* window_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::uint32_t wakeEvent_ = 0;
  // One wake event in SDL's queue at a time, however many threads post.
  std::atomic<bool> wakePending_{false};
  std::map<int, SDL_Cursor*> systemCursors_;
  SDL_Cursor* imageCursor_ = nullptr;
  bool hidden_ = false;
};

}  // namespace qv::display
