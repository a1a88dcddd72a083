/*
 * Picks the host display backend when built: SDL2 if compiled in, else none.
 */
#include "platform/display/HostDisplay.h"

#ifdef QV_DISPLAY_SDL2
#include "platform/display/sdl/SdlDisplay.h"
#endif

namespace qv::display {

std::unique_ptr<HostDisplay> createHostDisplay() {
#ifdef QV_DISPLAY_SDL2
  return std::make_unique<SdlDisplay>();
#else
  return nullptr;
#endif
}

}  // namespace qv::display
