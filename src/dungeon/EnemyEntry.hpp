#pragma once
// The battle's physical feel inside the deterministic step: enemies fall in
// from above on a schedule (MonsterMotion), recoil, turn, throw debris and
// shake the screen when struck or killed (MonsterFeedback), and heroes lunge
// as they strike (BattleActionMotion). Every draw here comes from fresh
// presentation generators, never from the model's, so the look never
// changes the battle's course.
#include <cstdint>

#include "base/Rng.hpp"
#include "base/Value.hpp"
#include "dungeon/VisualObjects.hpp"

namespace tovel {

class RuntimeState;

namespace MonsterMotion {

bool spawned(const Value& enemy);
// Spawned and past its impact; only ready enemies can be targeted.
bool ready(const Value& enemy);
// Gives the enemy its uid, feedback record and entry schedule. Sequence 1
// is the first enemy of a battle; later ones spawn from 5 s on, 1.5 s apart.
void begin(RuntimeState& m, Value& enemy, int64_t sequence = 1);
// Screen y of the enemy's feet `extra` seconds after the last step.
double point_y(const BattleHost& host, const Value& enemy, double extra = 0);
// One step of the entry; true when something changed.
bool step(RuntimeState& m, Value& enemy, double delta);

}  // namespace MonsterMotion

namespace MonsterFeedback {

void initialize(BattleHost& host, Value& enemy);
Rng random(BattleHost& host, Value& enemy);
bool step(BattleHost& host, Value& enemy);
double point_x(const BattleHost& host, const Value& enemy, double extra = 0);
// A strike from `attacker_x` touched the enemy: recoil, turn, one fragment.
void hit(BattleHost& host, Value& enemy, double attacker_x);
void landing(BattleHost& host, Value& enemy);
// The death burst (the kill calls it).
void shake(BattleHost& host, int64_t kind);
void shatter(BattleHost& host, Value& enemy);
// Vertical offset in pixels (down is positive) of every screen y of the
// battle scene.
double shake_y(const BattleHost& host, double extra = 0);

inline bool step(RuntimeState& m, Value& enemy) {
  ModelHost host(m);
  return step(host, enemy);
}
inline void hit(RuntimeState& m, Value& enemy, double attacker_x) {
  ModelHost host(m);
  hit(host, enemy, attacker_x);
}
inline void shatter(RuntimeState& m, Value& enemy) {
  ModelHost host(m);
  shatter(host, enemy);
}
inline void shake(RuntimeState& m, int64_t kind) {
  ModelHost host(m);
  shake(host, kind);
}

}  // namespace MonsterFeedback

namespace BattleActionMotion {

void begin(BattleHost& host, Value& unit, int facing);
// The hero's drawn x, with its lunge.
double point_x(const BattleHost& host, const Value& unit, double extra = 0);
// Run for every hero at the start of its turn; true when a lunge ended.
bool step(BattleHost& host, Value& unit);

inline void begin(RuntimeState& m, Value& unit, int facing) {
  ModelHost host(m);
  begin(host, unit, facing);
}
inline bool step(RuntimeState& m, Value& unit) {
  ModelHost host(m);
  return step(host, unit);
}

}  // namespace BattleActionMotion
}  // namespace tovel
