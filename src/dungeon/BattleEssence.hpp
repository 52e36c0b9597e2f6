#pragma once
// Essence orbs: a fallen hero drops one a second later; it floats over the
// field until the player taps it, and picking it up starts a party-wide
// timed effect (quadruple damage, full attack, healing, a truce of the
// floor hazards) or extends one. State lives in the run's `essence` record.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleEssence {

inline constexpr std::array<const char*, 5> KINDS = {"quad", "full", "heal", "truce", "extend"};
inline constexpr std::array<const char*, 4> TIMED = {"quad", "full", "heal", "truce"};
inline constexpr const char* GONE = "精华已经消失";

// The rune column that gives a kind its seconds; 0 for an unknown kind.
int64_t rune_column(const std::string& kind);
// The name shown with the seconds left ("四倍伤害", ...); empty when unknown.
const char* display_name(const std::string& kind);

void initialize(RuntimeState& m);
// Seconds left of a timed kind; 0 without a record or for another kind.
double remaining(const RuntimeState& m, const std::string& kind);
// Screen point of an orb `extra` seconds after the last step.
std::pair<double, double> point(const RuntimeState& m, const Value& orb, double extra = 0.0);
// A hero has just fallen: its orb drops in a second (one draw, the kind).
void died(RuntimeState& m, Value& unit);
bool spawn(RuntimeState& m, const std::string& kind, double x, double y);
// The player's tap on orb `id`; commits "essence_pickup".
bool pickup(RuntimeState& m, int64_t id);
bool step(RuntimeState& m, double delta);
void clear(RuntimeState& m);

}  // namespace tovel::BattleEssence
