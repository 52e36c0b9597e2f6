/*
 * Rates what a hero could do now from the run's units, its carried supply and its skills, and
 * turns tactic rolls into actions. The caller first asks skill_utility about both job skills,
 * passes whether either is worth casting to deliberate_action, and on a skill action gives the
 * same two ratings to select_skill. The rolls come from the caller and the run is only read, so a
 * judgement can be repeated without changing anything.
 */
#include "dungeon/HeroTactics.hpp"

#include <algorithm>
#include <string>

#include "dungeon/BattleUnits.hpp"
#include "dungeon/HeroBattleAI.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "model/DataColumns.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::HeroBattleTactics {
namespace {

constexpr const char* JOBS = "2_职业配置表_Table";
constexpr int64_t SUPPLY_SLOT = 7;
constexpr int64_t SUPPLY_KIND_COLUMN = 26;
constexpr const char* TRAITS = "2_角色特性配置表_Table";
using hero_ai::ENERGIZE_TRIGGER;
using hero_ai::HEAL_TRIGGER;

const Value& all_units(const RuntimeState& m) { return get_object(m.dungeon, "units"); }

bool any_ally(const RuntimeState& m, auto pred) {
  for (const auto& [key, u] : all_units(m).items())
    if (active_ally(u) && pred(u)) return true;
  return false;
}

}  // namespace

bool active_ally(const Value& unit) {
  if (!(get_real(unit, "hp") > 0)) return false;
  const std::string phase = get_text(unit, "phase");
  // Hit points alone are not enough: a unit in one of these phases is left out of the needs of the
  // party even if its hp is above 0.
  return phase != "dead" && phase != "revive" && phase != "fled" && phase != "flee" && phase != "flee_wait";
}

double hp_ratio(const Value& unit) { return get_real(unit, "hp") / std::max(1.0, get_real(unit, "max_hp")); }

bool effect_fresh(const Value& unit, int64_t kind) {
  const Value& s = get_object(unit, "supply");
  return !s.empty() && get_int(s, "kind") == kind && get_real(s, "remaining") > 2.0;
}

bool supply_useful(const RuntimeState& m, const Value& unit) {
  const Value& item = get(Gear::slots(m, get_int(unit, "uid")), SUPPLY_SLOT);
  if (!item_cells::is_item(item) || !(item_cells::raw(item, item_cell::DURABILITY) > 0)) return false;
  // The kind comes from the item's table row, not from the carried item, and a kind outside 1..10
  // is refused.
  const int64_t kind = to_int(m.number(item_cells::ITEMS, item_cells::row_of(item), SUPPLY_KIND_COLUMN));
  if (kind < 1 || kind > 10) return false;
  // These two kinds are judged by the whole party, so a healthy carrier still uses one for a hurt
  // ally. This must come before the next test, which looks at the carrier alone.
  if (kind == 3 || kind == 4) return any_ally(m, [](const Value& u) { return hp_ratio(u) < HEAL_TRIGGER; });
  if ((kind == 1 || kind == 2 || kind == 5 || kind == 6) && hp_ratio(unit) >= HEAL_TRIGGER) return false;
  // One ally without a fresh effect of this kind is enough. The kinds that fall through to the
  // last line look at the carrier's own effect.
  if (kind == 8 || kind == 10) return any_ally(m, [&](const Value& u) { return !effect_fresh(u, kind); });
  return !effect_fresh(unit, kind);
}

int64_t deliberate_action(const RuntimeState& m, const Value& unit, const Value& member, double stamina_cap,
                          bool skill_available, int64_t roll) {
  const Value& raw = get(member, "raw");
  int64_t action = REST;
  double sum = 0.0;
  // Walks the running sum of the four weights until it covers the roll. With 4000, 1000, 3000 and
  // 2000, a roll of 4500 passes 4000 and stops at 5000, which is SUPPLY. If the weights add up to
  // less than the roll, the action stays REST.
  for (int64_t i = 0; i < 4; ++i) {
    sum += as_real(get(raw, 39 + i));
    if (static_cast<double>(roll) <= sum) {
      action = i;
      break;
    }
  }
  if (action == SUPPLY && !supply_useful(m, unit)) return ATTACK;
  if (action == SKILL && !skill_available) return ATTACK;
  if (action == REST && get_real(unit, "stamina") >= hero_ai::REST_EXIT * stamina_cap) return HOLD;
  return action;
}

double skill_utility(const RuntimeState& m, const Value& unit, const Value& member, int64_t skill,
                     const Value& enemy, double stamina_cap) {
  if (skill <= 0 || m.number(TRAITS, skill, 17) > 0) return 0.0;
  // A skill the member has not learnt is worth 0, even if its job lists it.
  if (Growth::find_slot(get(member, "raw"), skill) < 0) return 0.0;
  if (skill == 6 || skill == 107) {
    const bool heal = skill == 6;
    const double trigger = heal ? HEAL_TRIGGER : ENERGIZE_TRIGGER;
    double highest = 0.0;
    double total = 0.0;
    bool comrade_casting = false;
    const int64_t self = get_int(unit, "uid");
    for (const auto& [key, u] : all_units(m).items()) {
      if (!active_ally(u)) continue;
      const double ratio = heal ? hp_ratio(u) : get_real(u, "stamina") / std::max(1.0, stamina_cap);
      // Need is how far an ally lies below the trigger. Healing allies at 0.52 and 0.72 gives
      // needs 0.30 and 0.10, so the result is 1.2 + 0.9 + 0.4 = 2.5. The sum is capped at 1, so
      // many slightly hurt allies cannot outweigh one in great need without limit.
      const double need = std::max(0.0, trigger - ratio);
      highest = std::max(highest, need);
      total += need;
      // A comrade counts as casting while its hits list still has entries. Its cast then stops a
      // second one unless somebody's need reaches 0.5.
      if (get_int(u, "uid") != self && get_text(u, "phase") == "attack" && get_int(u, "skill") == skill &&
          !get_array(u, "hits").empty())
        comrade_casting = true;
    }
    // An ally at 0.32 health is in need even though 0.82 − 0.32 rounds below 0.5.
    if (comrade_casting && highest + battle_units::EPS < 0.5) return 0.0;
    if (!(highest > 0)) return 0.0;
    return 1.2 + 3.0 * highest + std::min(total, 1.0);
  }
  if (skill == 109 || skill == 149) return get_real(unit, "charge") > 0 ? 0.0 : 1.2;
  // A held charge makes these skills worth 3.0; without one they fall through to the plain 1.0.
  // The pair above is the reverse, worth casting only while no charge is held.
  if ((skill == 108 || skill == 148) && get_real(unit, "charge") > 0) return 3.0;
  if (skill == 111 || skill == 151) return get_real(enemy, "defense") > 0 ? 1.15 : 0.0;
  if (skill == 116) {
    const int64_t self = get_int(unit, "uid");
    // An own pet with more than 2 seconds left makes another cast worthless.
    for (const Value& o : get_array(get_object(m.dungeon, "visuals"), "objects"))
      if (get_text(o, "kind") == "pet" && get_int(o, "owner") == self && get_real(o, "remaining") > 2.0) return 0.0;
  }
  return 1.0;
}

int64_t select_skill(const RuntimeState& m, const Value& member, double first, double second, int64_t roll) {
  // With one useful skill the roll is ignored, so the job's preference cannot pick the useless
  // one.
  if (!(first > 0)) return second > 0 ? 1 : -1;
  if (!(second > 0)) return 0;
  const double p = m.number(JOBS, get_int(member, "role"), 16) / 10000.0;
  const double w1 = first * p;
  const double w2 = second * (1.0 - p);
  if (!(w1 + w2 > 0)) return -1;
  // Compares the roll with the first skill's share without dividing. Utilities 2 and 1 with an
  // even job preference give weights 1 and 0.5, so rolls up to 6666 take the first skill.
  return static_cast<double>(roll) * (w1 + w2) <= w1 * 10000.0 ? 0 : 1;
}

bool support_from_position(int64_t skill) {
  return skill == 6 || skill == 107 || skill == 109 || skill == 116 || skill == 149;
}

}  // namespace tovel::HeroBattleTactics
