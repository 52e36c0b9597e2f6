#pragma once
// The game's audio component as the shell drives it. Sound and music are
// not played yet; the shell already makes, feeds and suspends it.
#include <string>

#include "base/Value.hpp"

namespace tovel {

class RuntimeState;

class GameAudio {
 public:
  bool suspended = false;
  bool shut_down = false;
  bool music_started = false;

  void apply(RuntimeState&) {}
  void receive(RuntimeState&, const Value&) {}
  void start_music() { music_started = true; }
  void suspend(bool on) { suspended = on; }
  void shutdown() { shut_down = true; }
};

}  // namespace tovel
