/*
 * Translates SDL events one at a time into queue entries, with all positions in pixels. pump
 * drains SDL's queue through feed, and feed can also be called directly with a single event. Mouse
 * and wheel positions are scaled from window points, while finger positions arrive as fractions
 * and are multiplied by the pixel size. Touches carry state between events: fingers_ maps SDL's
 * finger ids to small indexes from landing to lift.
 */
#include "platform/sdl/SdlInput.hpp"

#include <SDL.h>

#include <cmath>
#include <set>

namespace tovel {

namespace {

// Digits from the main row and the keypad give the same Key. Keys without a case become Other, and
// feed still queues them with their raw code.
Key translate_key(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_1: case SDLK_KP_1: return Key::Digit1;
    case SDLK_2: case SDLK_KP_2: return Key::Digit2;
    case SDLK_3: case SDLK_KP_3: return Key::Digit3;
    case SDLK_4: case SDLK_KP_4: return Key::Digit4;
    case SDLK_5: case SDLK_KP_5: return Key::Digit5;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_AC_BACK: return Key::AndroidBack;
    default: return Key::Other;
  }
}

MouseButton translate_button(uint8_t b) {
  // Relies on MouseButton using SDL's numbers for buttons 1 to 5; a number outside that range is
  // reported as Left.
  if (b >= 1 && b <= 5) return static_cast<MouseButton>(b);
  return MouseButton::Left;
}

}  // namespace

void SdlInput::pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) feed(event);
}

Vec2 SdlInput::window_pixels() const {
  if (!window_) return fallback_pixels_;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

// Mouse positions come in window points; on high-density screens a point
// is several pixels.
Vec2 SdlInput::pixel_scale() const {
  if (!window_) return {1, 1};
  int pw = 0, ph = 0, w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &pw, &ph);
  SDL_GetWindowSize(window_, &w, &h);
  // Any side of zero or less would give a zero scale or a division by zero, so positions then pass
  // unscaled.
  if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return {1, 1};
  // A window 375 points wide with 750 pixels gives 2, so a click at point 100 lands on pixel 200.
  return {static_cast<double>(pw) / w, static_cast<double>(ph) / h};
}

// Gives a finger the lowest index not in use and keeps it until the lift. With fingers 0 and 1
// down, lifting 0 frees that index for the next finger while the other stays 1. Returns -1 for an
// unknown finger when allocate is false.
int SdlInput::finger_index(int64_t id, bool allocate) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  std::set<int> used;
  for (const auto& [f, i] : fingers_) used.insert(i);
  int index = 0;
  while (used.count(index)) ++index;
  fingers_[id] = index;
  return index;
}

void SdlInput::feed(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Vec2 k = pixel_scale();
      MouseButtonEvent m;
      m.button = translate_button(e.button.button);
      m.pressed = e.type == SDL_MOUSEBUTTONDOWN;
      m.position = {e.button.x * k.x, e.button.y * k.y};
      // SDL can synthesise mouse events from touches; the mark lets a consumer tell them from a
      // real mouse when the same touch also arrives as a finger event.
      m.from_touch = e.button.which == SDL_TOUCH_MOUSEID;
      queue_.push(m);
      break;
    }
    case SDL_MOUSEMOTION: {
      Vec2 k = pixel_scale();
      MouseMotionEvent m;
      m.position = {e.motion.x * k.x, e.motion.y * k.y};
      m.relative = {e.motion.xrel * k.x, e.motion.yrel * k.y};
      m.buttons = e.motion.state;
      m.from_touch = e.motion.which == SDL_TOUCH_MOUSEID;
      queue_.push(m);
      break;
    }
    case SDL_MOUSEWHEEL: {
      Vec2 k = pixel_scale();
      // A flipped wheel reports the opposite sign, so it is turned back before the direction is
      // chosen.
      double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
      // The precise value keeps fractions of a notch from smooth wheels and touchpads; the
      // whole-number field serves when it is zero.
      double dy = (e.wheel.preciseY != 0 ? e.wheel.preciseY : e.wheel.y) * flip;
      double dx = (e.wheel.preciseX != 0 ? e.wheel.preciseX : e.wheel.x) * flip;
      Vec2 at{e.wheel.mouseX * k.x, e.wheel.mouseY * k.y};
      // The sign goes into the direction and the size into a positive amount. One SDL event with
      // both axes set pushes two wheel events.
      if (dy != 0 && std::isfinite(dy))
        queue_.push(WheelEvent{dy > 0 ? WheelDirection::Up : WheelDirection::Down, std::fabs(dy), at});
      if (dx != 0 && std::isfinite(dx))
        queue_.push(WheelEvent{dx > 0 ? WheelDirection::Right : WheelDirection::Left, std::fabs(dx), at});
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
      bool down = e.type == SDL_FINGERDOWN;
      int index = finger_index(e.tfinger.fingerId, down);
      if (index < 0) break;  // a lift we never saw land
      // Erased only after the index was read, since the lift must be queued under the index its
      // landing had.
      if (!down) fingers_.erase(e.tfinger.fingerId);
      // SDL gives finger positions and movements as fractions of the window, so 0.5 across 750
      // pixels is 375.
      Vec2 px = window_pixels();
      queue_.push(TouchEvent{index, down, {e.tfinger.x * px.x, e.tfinger.y * px.y}, false});
      break;
    }
    case SDL_FINGERMOTION: {
      int index = finger_index(e.tfinger.fingerId, false);
      if (index < 0) break;
      Vec2 px = window_pixels();
      queue_.push(TouchDragEvent{index, {e.tfinger.x * px.x, e.tfinger.y * px.y},
                                 {e.tfinger.dx * px.x, e.tfinger.dy * px.y}});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyEvent k;
      k.key = translate_key(e.key.keysym.sym);
      k.code = e.key.keysym.sym;
      k.pressed = e.type == SDL_KEYDOWN;
      k.repeat = e.key.repeat != 0;
      queue_.push(k);
      // The back key is queued as a key and then as a request to go back. Holding it down repeats
      // only the key event.
      if (k.key == Key::AndroidBack && k.pressed && !k.repeat) queue_.push(LifecycleEvent{Lifecycle::BackRequest});
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: queue_.push(LifecycleEvent{Lifecycle::FocusLost}); break;
        case SDL_WINDOWEVENT_LEAVE: queue_.push(LifecycleEvent{Lifecycle::PointerLeft}); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: queue_.push(LifecycleEvent{Lifecycle::Resized}); break;
        default: break;
      }
      break;
    // One window: SDL_QUIT follows its close, so only the quit counts.
    case SDL_QUIT: queue_.push(LifecycleEvent{Lifecycle::CloseRequest}); break;
    case SDL_APP_WILLENTERBACKGROUND: queue_.push(LifecycleEvent{Lifecycle::Pause}); break;
    case SDL_APP_DIDENTERFOREGROUND: queue_.push(LifecycleEvent{Lifecycle::Resume}); break;
    default: break;
  }
}

}  // namespace tovel
