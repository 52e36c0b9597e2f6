#pragma once
// The game's own input events. Positions are window pixels; the shell maps
// them to canvas coordinates. Events are delivered one by one in arrival
// order (motion is never merged), through an InputQueue that both the SDL
// pump and tests push into and the frame loop drains.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <variant>
#include <vector>

#include "platform/Geometry.hpp"

namespace tovel {

// Numbered as SDL numbers them, so button masks line up.
enum class MouseButton : uint8_t { Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };

constexpr uint32_t button_mask(MouseButton b) { return 1u << (static_cast<uint32_t>(b) - 1); }

struct MouseButtonEvent {
  MouseButton button = MouseButton::Left;
  bool pressed = true;
  Vec2 position{};
  bool from_touch = false;  // derived by the platform from a finger
  bool cancelled = false;   // the platform aborted this press or release
};

struct MouseMotionEvent {
  Vec2 position{};
  Vec2 relative{};
  uint32_t buttons = 0;  // held buttons, see button_mask()
  bool from_touch = false;
  bool held(MouseButton b) const { return (buttons & button_mask(b)) != 0; }
};

// A finger going down or up. Index is small and stable while the finger is
// down (the lowest free one when it lands).
struct TouchEvent {
  int index = 0;
  bool pressed = true;
  Vec2 position{};
  bool cancelled = false;
};

struct TouchDragEvent {
  int index = 0;
  Vec2 position{};
  Vec2 relative{};
};

enum class WheelDirection { Up, Down, Left, Right };

struct WheelEvent {
  WheelDirection direction = WheelDirection::Up;
  double factor = 1.0;  // how far, in notches (fractional on touchpads)
  Vec2 position{};
};

enum class Key { Other, Escape, Digit1, Digit2, Digit3, Digit4, Digit5, Left, Right, Up, Down, AndroidBack };

struct KeyEvent {
  Key key = Key::Other;
  int32_t code = 0;  // the platform's key code, for keys without a name here
  bool pressed = true;
  bool repeat = false;
};

// Application notices. The system back key arrives both as a key press
// (Key::AndroidBack) and as a BackRequest; handlers act on one of them.
enum class Lifecycle { FocusLost, PointerLeft, BackRequest, CloseRequest, Pause, Resume, Resized };

struct LifecycleEvent {
  Lifecycle kind = Lifecycle::CloseRequest;
};

using InputEvent = std::variant<MouseButtonEvent, MouseMotionEvent, TouchEvent, TouchDragEvent, WheelEvent, KeyEvent,
                                LifecycleEvent>;

// Digits 1-5 as 1..5; 0 for any other key.
int key_digit(Key key);

class InputQueue {
 public:
  void push(InputEvent event) { events_.push_back(std::move(event)); }
  bool empty() const { return events_.empty(); }
  size_t size() const { return events_.size(); }
  // Everything queued so far, oldest first; the queue is left empty.
  std::vector<InputEvent> drain();

 private:
  std::deque<InputEvent> events_;
};

}  // namespace tovel
