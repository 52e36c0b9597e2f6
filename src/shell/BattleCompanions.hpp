#pragma once
// The battle presentation companions of the main scene: the party's walk
// out to battle, the replay of a finished battle's leftovers, the loot
// chests of the result screen, and the tavern guests' motion. Only what the
// frame loop asks of them stands so far; none of them runs yet.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {

class RuntimeState;
class GameAudio;

class BattleApproach {
 public:
  static constexpr double CAMERA_X = 700.0;
  double age = 0;
  double duration = 0;
  double origin = 0;

  bool active() const { return age < duration; }
  // The part of delta left after the walk's end (0 while walking).
  double advance(double delta, GameAudio*) {
    if (!active()) return delta;
    age += delta;
    if (age < duration) return 0;
    double rest = age - duration;
    age = duration;
    return rest;
  }
  void clear() {
    age = 0;
    duration = 0;
  }
};

class BattleRemains {
 public:
  Value presentations = Value::array();
  void advance(double) {}
  void clear() { presentations = Value::array(); }
};

class QuestChestView {
 public:
  bool step(RuntimeState&, double) { return false; }
  void sync(RuntimeState&) {}
  void clear() {}
};

class TavernGuestMotion {
 public:
  double entry_left = 0;
  void advance(double delta, GameAudio*) {
    if (entry_left > 0) entry_left = entry_left > delta ? entry_left - delta : 0;
  }
};

}  // namespace tovel
