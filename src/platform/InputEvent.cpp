/*
 * Maps digit keys to numbers and empties the event queue by moving its events into a vector.
 */
#include "platform/InputEvent.hpp"

namespace tovel {

int key_digit(Key key) {
  switch (key) {
    case Key::Digit1: return 1;
    case Key::Digit2: return 2;
    case Key::Digit3: return 3;
    case Key::Digit4: return 4;
    case Key::Digit5: return 5;
    default: return 0;
  }
}

std::vector<InputEvent> InputQueue::drain() {
  std::vector<InputEvent> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
  // Moving left emptied shells in the deque; this removes them.
  events_.clear();
  return out;
}

}  // namespace tovel
