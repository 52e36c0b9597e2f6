#pragma once
// How a hero of a dungeon run decides: the think time between actions,
// then whether its heart gives out, whether it dozes off, hesitates, or
// takes one of its four tactic actions (attack, supply, skill, rest). Two
// behaviours live side by side per run: the responsive one (the run's
// `hero_ai_enabled`) and the plain one of older run records.
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::HeroThink {

inline constexpr double STEP = 0.02;
inline constexpr double ENCOURAGEMENT_SCALE = 220.0;
inline constexpr double HESITATION_CAP = 0.55;
inline constexpr int64_t HESITATION_LIMIT = 3;

// The run's responsive behaviour flag.
bool responsive(const RuntimeState& m);

double think_time(RuntimeState& m, const Value& member, const std::string& recovery_clip = "");
bool initialize_think_clocks(RuntimeState& m);
void pick_entry_target(RuntimeState& m, Value& unit);
bool target_phase_step(RuntimeState& m);
void activate_thinking(RuntimeState& m, Value& unit, const Value& member);
void begin_thinking(RuntimeState& m, Value& unit, const Value& member);
void repeat_thinking(Value& unit);
void choose_action(RuntimeState& m, Value& unit, const Value& member);
void rest(Value& unit);
void brace(RuntimeState& m, Value& unit);
double attack_reach(const RuntimeState& m, const Value& member, const std::string& clip);

// Decision chances out of 10000 and the walking speed of a hero.
double action_probability(const RuntimeState& m, const Value& member);
double sleep_probability(const RuntimeState& m, const Value& member);
double move_speed(RuntimeState& m, const Value& member);

}  // namespace tovel::HeroThink
