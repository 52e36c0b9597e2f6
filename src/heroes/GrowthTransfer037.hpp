#pragma once
// Attack and skill transfer by permit stage: part of worn gear's attack is
// taken away and a level bonus added, and skills gain damage with skill
// level, so growth comes from the warrior more than from the gear. Tuned by
// data/growth_transfer037.json (stage as text -> record), read at start-up.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::GrowthTransfer037 {

inline constexpr const char* FILE = "growth_transfer037.json";

struct Adjustment {
  double level = 0.0;
  double equipment = 0.0;
};

const Value& tuning(const RuntimeState& m);
std::vector<std::string> check(const Value& tuning);
// The balance switch "growth037".
bool enabled(const RuntimeState& m);
// The stage outside a run: the permit level while growth037 is on, else 0.
int64_t stage(const RuntimeState& m);

// Weight of the level bonus: √(level ÷ reference) held to [0.7, 1.35].
double weight(double level, double reference_level);
// Skill damage multiplier at a skill level for a stage's "skill_gain".
double skill_gain(double gain, double skill_level);

// The two attack terms of a member at a stage; both 0 without a record.
Adjustment adjustment(const RuntimeState& m, const Value& member, int64_t stage);
// Attack power after the transfer; `attack_value` unchanged without a record.
double attack(const RuntimeState& m, const Value& member, double attack_value, int64_t stage);
// Skill damage multiplier of trait `id`; 1 when not held in a skill slot.
double skill(const RuntimeState& m, const Value& member, int64_t id, int64_t stage);

}  // namespace tovel::GrowthTransfer037
