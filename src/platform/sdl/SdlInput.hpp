#pragma once
// Turns SDL events into our InputEvents and pushes them into the queue the
// frame loop drains. Tests feed SDL events through `feed` (or SDL's own
// event queue and `pump`), so they take the very path real input takes.
#include <cstdint>
#include <map>

#include "platform/InputEvent.hpp"

struct SDL_Window;
union SDL_Event;

namespace tovel {

class SdlInput {
 public:
  // Without a window, positions are taken as pixels as they come and
  // touches are spread over `fallback_pixels`.
  explicit SdlInput(InputQueue& queue, SDL_Window* window = nullptr) : queue_(queue), window_(window) {}

  // Moves every pending SDL event into the queue.
  void pump();
  // Translates one SDL event; events we do not use are dropped.
  void feed(const SDL_Event& event);

  void set_fallback_pixels(Vec2 size) { fallback_pixels_ = size; }
  size_t fingers_down() const { return fingers_.size(); }

 private:
  Vec2 pixel_scale() const;
  Vec2 window_pixels() const;
  int finger_index(int64_t id, bool allocate);

  InputQueue& queue_;
  SDL_Window* window_;
  Vec2 fallback_pixels_{750, 1334};
  std::map<int64_t, int> fingers_;
};

}  // namespace tovel
