#pragma once
// Hero judgement shared by the dungeon's battle step and the arena duel:
// which enemy to aim at, where to stand to strike and how long to think.
// Plain numbers in, plain numbers out, so both callers run one arithmetic
// (the duel's peers and the resolver must agree to the last bit).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::hero_ai {

inline constexpr double TARGET_STICKINESS = 24.0;
inline constexpr double HEART_RISK_PERIOD = 4.0;
inline constexpr double REST_EXIT = 0.45;
inline constexpr double HEAL_TRIGGER = 0.82;
inline constexpr double ENERGIZE_TRIGGER = 0.38;
inline constexpr double MIN_REST = 2.0;

// One enemy as the target rule sees it. `commitments` counts the teammates
// (other than the chooser, alive, walking or striking) aimed at it; pass 0
// when no teammates are given.
struct TargetCandidate {
  int64_t uid = 0;
  double x = 0.0;
  double hp = 0.0;
  double max_hp = 1.0;
  int64_t commitments = 0;
};

// Cost of aiming at `enemy` from `x` with `reach`; lower is better.
double target_cost(const TargetCandidate& enemy, double x, double reach, int64_t current_enemy_uid);
// Index of the cheapest enemy (the first on ties); -1 for an empty list.
int64_t target(const std::vector<TargetCandidate>& enemies, double x, double reach, int64_t current_enemy_uid);

// Spread of allies in front of their target: number k among n living allies.
double formation_lane(int64_t k, int64_t party_size);

// Where to stand to strike an enemy at `enemy_x` from `own_x`.
double approach_x(double own_x, double enemy_x, double reach, double lane = 0.94, double left = 100.0,
                  double right = 1400.0);

// Thinking pause in seconds for a drawn source period.
double think_period(double source_period);

// ---- the dungeon's responsive heroes (records of the run) ----

// The run's `hero_ai_enabled`, false when absent.
bool enabled(const RuntimeState& m);
// A non-empty enemy with hit points left that is ready (spawned and past
// the impact of its entry fall): one of the run's target pool.
bool attackable(const Value& enemy);
// The cheapest enemy record for `unit` (teammates add the crowding cost);
// nullptr when there are no enemies.
const Value* target(const std::vector<const Value*>& enemies, const Value& unit, double reach,
                    const std::vector<const Value*>& teammates = {});
// A per-period heart chance (basis points) scaled to `exposure` seconds of
// thinking, in basis points.
double heart_risk(double chance, double exposure);
// Held pause after a clip: "attack" or any other.
double recovery_period(double source_period, const std::string& clip);
// Where to step out of a rising spike or a falling trap; none when no
// hazard threatens or the way out is blocked by the floor's edge.
std::optional<double> evade_x(const Value& hazards, const Value& unit, double enemy_x);

}  // namespace tovel::hero_ai
