/*
 * Shows the desktop in an SDL2 window and turns SDL's events into the host-neutral Event. open
 * sets up the video subsystem, the window and a private event type, which wake pushes to end a
 * wait from another thread. wait blocks, then drains every queued event through translate, which
 * keeps only this window's events. present blits the changed boxes to the window surface, and
 * setCursor picks a system or image cursor, keeping system cursors until destruction.
 */
#include "platform/display/sdl/SdlDisplay.h"

#include <SDL.h>

#include <algorithm>

namespace qv::display {
namespace {

bool translate(const SDL_Event& e, std::uint32_t windowId, Event& out) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // Motion that SDL makes up from touch input is dropped, as is any event meant for another
      // window.
      if (e.motion.windowID != windowId || e.motion.which == SDL_TOUCH_MOUSEID) return false;
      out.kind = Event::Kind::MouseMove;
      out.x = e.motion.x;
      out.y = e.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.windowID != windowId) return false;
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::ButtonDown : Event::Kind::ButtonUp;
      out.x = e.button.x;
      out.y = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT) out.button = Button::Left;
      else if (e.button.button == SDL_BUTTON_RIGHT) out.button = Button::Right;
      else if (e.button.button == SDL_BUTTON_MIDDLE) out.button = Button::Middle;
      else return false;
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.windowID != windowId || e.wheel.y == 0) return false;
      out.kind = Event::Kind::Wheel;
      // A wheel event with no vertical movement is dropped. On a flipped device the notches are
      // negated, so positive stays away from the person. The position is the pointer's current
      // one.
      out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      SDL_GetMouseState(&out.x, &out.y);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.windowID != windowId) return false;
      out.kind = e.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp;
      // SDL scancodes follow the USB HID usage ids, so they pass through as they are.
      out.usage = static_cast<unsigned>(e.key.keysym.scancode);
      out.repeat = e.key.repeat != 0;
      // Key codes below SDLK_SCANCODE_MASK are the symbol the layout puts on
      // the key, as a code point.
      if ((e.key.keysym.sym & SDLK_SCANCODE_MASK) == 0) out.symbol = static_cast<char32_t>(e.key.keysym.sym);
      return true;
    case SDL_TEXTINPUT: {
      if (e.text.windowID != windowId) return false;
      out.kind = Event::Kind::Text;
      // UTF-8 to code points; a broken sequence is dropped.
      const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text);
      while (*p) {
        char32_t c = *p;
        // The lead byte gives the number of continuation bytes. Example: é arrives as 0xC3 0xA9;
        // 0xC3 >> 5 is 6, so one byte follows, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (more < 0) return false;
        c &= more == 0 ? 0x7F : (0x3F >> more);
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
          // Any bad byte drops the whole text event; a sequence cut short meets the terminating
          // zero and fails here.
          if ((*p & 0xC0) != 0x80) return false;
          c = (c << 6) | (*p & 0x3F);
        }
        out.text.push_back(c);
      }
      return !out.text.empty();
    }
    case SDL_WINDOWEVENT:
      if (e.window.windowID != windowId) return false;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = Event::Kind::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = Event::Kind::FocusLost; return true;
        case SDL_WINDOWEVENT_CLOSE: out.kind = Event::Kind::CloseRequested; return true;
        // All three of these mean the window's pixels must be shown again.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: out.kind = Event::Kind::Exposed; return true;
        default: return false;
      }
    default:
      return false;
  }
}

SDL_SystemCursor systemCursor(CursorShape s) {
  switch (s) {
    case CursorShape::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorShape::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case CursorShape::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CursorShape::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorShape::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case CursorShape::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorShape::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorShape::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorShape::No: return SDL_SYSTEM_CURSOR_NO;
    case CursorShape::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case CursorShape::AppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
    // Arrow, UpArrow, Help and any other shape fall back to the arrow.
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace

SdlDisplay::~SdlDisplay() {
  if (imageCursor_) SDL_FreeCursor(imageCursor_);
  for (auto& [id, c] : systemCursors_) SDL_FreeCursor(c);
  // The video subsystem is quit only when open got as far as creating the window, which balances
  // its one init.
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool SdlDisplay::open(const std::string& title, int width, int height) {
  // The program keeps its own handling of signals; a click that focuses the
  // window is also a click, as on the platform's desktop.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_SHOWN);
  if (!window_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  width_ = width;
  height_ = height;
  // A private event type for wake, which wait tells apart from host events.
  wakeEvent_ = SDL_RegisterEvents(1);
  SDL_StartTextInput();
  return true;
}

void SdlDisplay::present(const std::uint32_t* pixels, int stride, const std::vector<Box>& changed) {
  if (!window_ || changed.empty()) return;
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target) return;
  // The source wraps the caller's pixels without copying and is sized at the open size, so pixels
  // must cover the whole screen; RGB888 matches 0x00RRGGBB.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width_, height_, 32,
                                                           stride * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  std::vector<SDL_Rect> rects;
  for (const Box& b : changed) {
    // Boxes are clipped to the window: x1 = -5, x2 = 10 gives x 0 and width 10, and a box wholly
    // outside has no width and is skipped.
    SDL_Rect r{std::max(0, b.x1), std::max(0, b.y1), std::min(width_, b.x2) - std::max(0, b.x1),
               std::min(height_, b.y2) - std::max(0, b.y1)};
    if (r.w <= 0 || r.h <= 0) continue;
    SDL_Rect to = r;
    SDL_BlitSurface(source, &r, target, &to);
    rects.push_back(r);
  }
  SDL_FreeSurface(source);
  if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

std::vector<Event> SdlDisplay::wait(int timeoutMs) {
  std::vector<Event> out;
  if (!window_) return out;
  const std::uint32_t id = SDL_GetWindowID(window_);
  SDL_Event e;
  // SDL blocks on the display connection itself here, and a pushed event
  // (wake) interrupts it.
  bool got = timeoutMs == 0 ? SDL_PollEvent(&e) != 0 : SDL_WaitEventTimeout(&e, timeoutMs < 0 ? -1 : timeoutMs) != 0;
  while (got) {
    if (e.type == wakeEvent_) {
      // A wake event produces nothing but lets the next wake push again, so a wait ended only by
      // wake answers an empty list.
      wakePending_ = false;
    } else {
      Event ev;
      if (translate(e, id, ev)) out.push_back(std::move(ev));
    }
    got = SDL_PollEvent(&e) != 0;
  }
  return out;
}

void SdlDisplay::wake() {
  // The flag keeps at most one wake event queued; a failed push clears it so that the next wake
  // tries again.
  if (!window_ || wakePending_.exchange(true)) return;
  SDL_Event e{};
  e.type = wakeEvent_;
  if (SDL_PushEvent(&e) <= 0) wakePending_ = false;
}

void SdlDisplay::setCursor(CursorShape shape, const CursorImage* image) {
  if (!window_) return;
  if (shape == CursorShape::Hidden) {
    SDL_ShowCursor(SDL_DISABLE);
    hidden_ = true;
    return;
  }
  if (hidden_) {
    SDL_ShowCursor(SDL_ENABLE);
    hidden_ = false;
  }
  if (shape == CursorShape::Image && image && image->width > 0 && image->height > 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image->pixels.data()), image->width,
                                                        image->height, 32, image->width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Cursor* c = s ? SDL_CreateColorCursor(s, image->hotX, image->hotY) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (c) {
      SDL_SetCursor(c);
      // The old image cursor is freed only after the new one has been set.
      if (imageCursor_) SDL_FreeCursor(imageCursor_);
      imageCursor_ = c;
      return;
    }
  }
  // An Image shape whose picture is missing or fails to load falls through to here and gets the
  // arrow.
  SDL_SystemCursor id = systemCursor(shape);
  SDL_Cursor*& c = systemCursors_[static_cast<int>(id)];
  // System cursors are created once per id and kept until the destructor frees them.
  if (!c) c = SDL_CreateSystemCursor(id);
  if (c) SDL_SetCursor(c);
}

}  // namespace qv::display
