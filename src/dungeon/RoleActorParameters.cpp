/*
 * Works out a member's hit points, attack power and walking speed from gear, raw cells, traits and
 * the job table. Hit points and attack are computed anew on each call, while speed is kept per
 * warrior in m.role_actor_parameters under the digits of the uid. reconcile brings that store in
 * line with the member list, and details and value call it before they read, so even a speed
 * lookup may write to the state. A stored speed does not follow later trait changes while its
 * entry stays.
 */
#include "dungeon/RoleActorParameters.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dungeon/BattleEquipmentParameters.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTransfer037.hpp"
#include "heroes/Team.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::RoleActorParameters {

namespace {

// The gear parts through the equipment snapshot: frozen while a run lasts.
double gear_hp(const RuntimeState& m, const Value& member) {
  return BattleEquipmentParameters::value(m, member, "hp");
}

double gear_attack(const RuntimeState& m, const Value& member) {
  return BattleEquipmentParameters::value(m, member, "attack");
}

// Each member's key (its uid's digits) and whether it is a warrior, in
// member order: the first member with a key decides for it.
std::vector<std::pair<std::string, bool>> member_keys(const RuntimeState& m) {
  std::vector<std::pair<std::string, bool>> keys;
  keys.reserve(m.members.size());
  for (const Value& member : m.members)
    keys.emplace_back(std::to_string(as_int(get(member, "uid"))), as_int(get(member, "kind")) == 1);
  return keys;
}

// Stops at the first match, so with a repeated uid the earlier member decides. A key that belongs
// to no member counts as no warrior.
bool is_warrior_key(const std::vector<std::pair<std::string, bool>>& keys, const std::string& key) {
  for (const auto& [k, warrior] : keys)
    if (k == key) return warrior;
  return false;
}
}  // namespace

double max_hp(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  // The flat parts are summed before the reduction: gear 40, raw 100 and trait 10 with a reduction
  // of 0.2 give 120. The floor of 1 covers a reduction of 1 or more and keeps later divisions by
  // the maximum sound.
  return std::max(1.0, (gear_hp(m, member) + as_real(get(raw, 12)) + Growth::trait_value(m, raw, 18)) *
                           (1.0 - Growth::trait_value(m, raw, 45)));
}

double attack_power(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  // The percentages are added into one factor instead of compounding: a flat sum of 80 with +0.2,
  // -0.1 and a rune of 0.05 gives 80 * 1.15 = 92.
  const double attack = (gear_attack(m, member) + as_real(get(raw, 11)) + Growth::trait_value(m, raw, 11)) *
                        (1.0 + Growth::trait_value(m, raw, 12) - Growth::trait_value(m, raw, 41) + Growth::rune(m, 3));
  // The permit stage moves attack from worn gear to the warrior's level; a
  // run keeps the stage it started with.
  const int64_t stage = get_text(m.dungeon, "state") == "running" ? get_int(m.dungeon, "growth_transfer")
                                                                   : GrowthTransfer037::stage(m);
  // The transfer receives the attack with its percentages already applied; stage 0 leaves it as it
  // is.
  return stage > 0 ? GrowthTransfer037::attack(m, member, attack, stage) : attack;
}

Value fresh() { return {{"version", 1}, {"visible", true}, {"values", Value::object()}}; }

// Computes the speed without touching the store. Unlike attack, gain and loss multiply: base 100
// with fast 0.2 and slow 0.1 gives 100 * 1.2 * 0.9 = 108. A member that is no warrior gets zeros.
Value current(const RuntimeState& m, const Value& member) {
  if (as_int(get(member, "kind")) != 1) return {{"speed", 0.0}, {"base", 0.0}, {"fast", 0.0}, {"slow", 0.0}};
  double base = m.number("2_职业配置表_Table", as_int(get(member, "role")), 3);
  const Value& raw = get(member, "raw");
  double fast = Growth::trait_value(m, raw, 34);
  double slow = Growth::trait_value(m, raw, 58);
  return {{"speed", base * (1 + fast) * (1 - slow)}, {"base", base}, {"fast", fast}, {"slow", slow}};
}

// Safe to repeat: when store and members already agree it writes nothing and returns false. A
// missing or malformed store is rebuilt first, because the code below takes a reference to its
// values.
bool reconcile(RuntimeState& m) {
  bool changed = false;
  if (!m.role_actor_parameters.is_object() || m.role_actor_parameters.empty()) {
    m.role_actor_parameters = fresh();
    changed = true;
  }
  if (!find(m.role_actor_parameters, "values") || !find(m.role_actor_parameters, "values")->is_object()) {
    m.role_actor_parameters["values"] = Value::object();
    changed = true;
  }
  const bool visible = get_bool(m.role_actor_parameters, "visible", true);
  Value& values = m.role_actor_parameters["values"];
  const auto keys = member_keys(m);
  if (visible) {
    for (size_t i = 0; i < keys.size(); ++i) {
      const auto& [key, warrior] = keys[i];
      // An existing entry is left alone, which is what freezes a speed. To refresh it the entry
      // has to be dropped first, as hiding and showing again does.
      if (!warrior || has(values, key)) continue;
      values[key] = current(m, m.members[i]);
      changed = true;
    }
  }
  // Keys are gathered first and erased afterwards, since erasing during the loop would disturb the
  // iteration.
  std::vector<std::string> drop;
  for (const auto& [key, entry] : values.items()) {
    (void)entry;
    // While hidden, every entry goes. While visible, those go whose uid left the team or no longer
    // belongs to a warrior.
    if (!visible || !is_warrior_key(keys, key)) drop.push_back(key);
  }
  for (const std::string& key : drop) values.erase(key);
  return changed || !drop.empty();
}

void activate(RuntimeState& m) {
  if (!m.role_actor_parameters.is_object() || m.role_actor_parameters.empty()) m.role_actor_parameters = fresh();
  // Set before reconcile, which would otherwise empty the store instead of filling it. If it was
  // visible already, the existing speeds stay as they are.
  m.role_actor_parameters["visible"] = true;
  reconcile(m);
}

Value details(RuntimeState& m, const Value& member) {
  if (as_int(get(member, "kind")) != 1) return current(m, member);
  reconcile(m);
  // Hidden values are not stored, so the figures are computed from the member's present state.
  if (!get_bool(m.role_actor_parameters, "visible", true)) return current(m, member);
  const Value& entry =
      get_object(get_object(m.role_actor_parameters, "values"), std::to_string(as_int(get(member, "uid"))));
  return entry.empty() ? current(m, member) : entry;
}

// details(m, member)'s speed, read in place rather than from a copy.
double value(RuntimeState& m, const Value& member) {
  if (as_int(get(member, "kind")) != 1) return get_real(current(m, member), "speed");
  reconcile(m);
  if (!get_bool(m.role_actor_parameters, "visible", true)) return get_real(current(m, member), "speed");
  const Value& entry =
      get_object(get_object(m.role_actor_parameters, "values"), std::to_string(as_int(get(member, "uid"))));
  // Falls back to a fresh computation when the warrior has no entry, for instance a member passed
  // in that is not in m.members.
  return entry.empty() ? get_real(current(m, member), "speed") : get_real(entry, "speed");
}

bool set_visible(RuntimeState& m, bool visible, bool save_node) {
  // Brings the store in order before the flag is compared, so this tidying stays even if the save
  // below fails.
  reconcile(m);
  if (get_bool(m.role_actor_parameters, "visible", true) == visible) {
    // Nothing to switch, but a checkpoint still pending is attempted and its result passed on.
    return save_node ? m.checkpoint_if_pending() : true;
  }
  // The copy is taken before the flag changes because hiding erases the entries; restoring the
  // flag alone would not bring the frozen speeds back.
  Value kept = m.role_actor_parameters;
  m.role_actor_parameters["visible"] = visible;
  reconcile(m);
  // On a failed checkpoint the whole store returns to its former state and the caller gets false.
  // Without save_node the switch stays in memory and counts as done.
  if (save_node && !m.checkpoint_if_pending()) {
    m.role_actor_parameters = std::move(kept);
    return false;
  }
  return true;
}

}  // namespace tovel::RoleActorParameters
