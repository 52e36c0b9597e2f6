#pragma once
// What the player sees of a cast: the burst, projectile, pet or whale it
// spawns from the birth routes, the outcome a projectile carries and shows
// only when it reaches its enemy (number, sounds, the enemy's jolt), the
// outcome of a strike without a projectile shown at the target at once, the
// pet's guard and wandering, the whale's touch, and the per-step update of
// every visual object with its removal rules.
#include <array>
#include <cstdint>
#include <string>

#include "base/Value.hpp"
#include "dungeon/VisualObjects.hpp"

namespace tovel {

class RuntimeState;

namespace StrikePresentation {

// Skills whose visual is a projectile (the birth route gives its actor).
inline constexpr std::array<int64_t, 23> PROJECTILES = {3,   4,   5,   7,   64,  98,  102, 103, 106, 110, 111, 117,
                                                        120, 123, 126, 133, 134, 142, 144, 145, 150, 151, 157};
inline constexpr int64_t PET_SKILL = 116;
inline constexpr int64_t WHALE_SKILL = 107;
inline constexpr double DAMAGE_THROW_LIFETIME = 0.82;

// The job's attack skill for a plain attack (skill 0), else the skill.
int64_t shown_skill(const RuntimeState& m, const Value& member, int64_t skill);

// Spawns the cast's visual; the id of the projectile launched, else 0.
int64_t emit(RuntimeState& m, Value& unit, const Value& member, int64_t skill);
// result: "hit", "miss" or "support". With a shot the outcome rides on it
// (a later call replaces it); without one a direct-impact skill shows it now.
void resolve_cast(RuntimeState& m, int64_t shot, const Value& unit, const Value& member, int64_t skill,
                  const std::string& result, double damage = 0, bool critical = false);
// Shows the strike `object` carries, once.
void present_strike(BattleHost& host, Value& object, VisualObjects::Point point, Value* enemy);
std::string outcome(const Value& object);

VisualObjects::Point target_center(const BattleHost& host, const Value& enemy);
bool touches_target(const BattleHost& host, const VisualActor& entry, VisualObjects::Point point, const Value& enemy);
bool projectile_contact(const BattleHost& host, const Value& object, VisualObjects::Point point, const Value* enemy);
// The enemy a visual object flies at, or nullptr.
Value* enemy_for(BattleHost& host, const Value& object);
// 0.5 while a pet guards, else 0.
double guard(const BattleHost& host);
VisualObjects::Point damage_number_offset(double age, int direction, bool critical);
double number_lifetime(const Value& popup);
Value whale_overlaps(BattleHost& host);
bool whale_contact_step(BattleHost& host);

// Advances every visual object by delta; true when something the run's
// commit should record changed.
bool step(BattleHost& host, double delta, bool contacts = true);

inline double guard(RuntimeState& m) {
  ModelHost host(m);
  return guard(host);
}
inline bool step(RuntimeState& m, double delta, bool contacts = true) {
  ModelHost host(m);
  return step(host, delta, contacts);
}
inline bool whale_contact_step(RuntimeState& m) {
  ModelHost host(m);
  return whale_contact_step(host);
}

}  // namespace StrikePresentation
}  // namespace tovel
