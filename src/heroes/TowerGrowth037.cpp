/*
 * Sets up a tower floor's growth powers and, from WAVE_FLOOR on, its boss-and-minions battle.
 * apply_floor writes everything into the run record: the two powers under "tower_growth", which
 * scale_damage later reads for each hit, and the enemy list with the boss first. Minions take
 * their stats, position and landing time from that boss, so it must be complete beforehand.
 * release_legacy_waves uses the same scheduling helper to bring older records into this form.
 */
#include "heroes/TowerGrowth037.hpp"

#include <algorithm>
#include <cmath>

#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "heroes/BalanceBattles.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/Growth.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::TowerGrowth037 {

namespace {

// Minion HP weights 145000 + 22000 w + 27000 s; the six sum to 1083000.
constexpr double WEIGHT_TOTAL = 1083000.0;

// Each tuning node holds a stage followed by its powers; `power` 1 picks the level curve and 2 the
// skill curve. Nodes too short for that column are skipped.
Anchors nodes(const RuntimeState& m, size_t power) {
  Anchors out;
  for (const Value& node : get_array(Gradient035::tuning(m), "tower_growth"))
    if (node.is_array() && node.size() > power) out.emplace_back(as_real(node[0]), as_real(node[power]));
  return out;
}

// A boss without a uid (older run records) takes the next of the run's serials.
void give_uid(Value& run, Value& enemy) {
  if (has(enemy, "uid")) return;
  const int64_t serial = get_int(run, "enemy_serial") + 1;
  run["enemy_serial"] = serial;
  enemy["uid"] = serial;
}

// A pending entry lands together with `lead`, never in the past.
void schedule_behind(const Value& run, const Value& lead, Value& enemy) {
  // An enemy without an entry has nothing to reschedule and is left as it is.
  Value* entry = find(enemy, "entry");
  if (!entry || !entry->is_object()) return;
  const double elapsed = get_real(run, "elapsed");
  const Value& lead_entry = get_object(lead, "entry");
  // Landing is spawn time plus delay. If the lead spawns at 12 with delay 3, an enemy with delay 2
  // spawns at 13 and both land at 15. A delay of 6 would ask for 9; at elapsed 10 it spawns at 10
  // and lands at 16.
  const double landing = get_real(lead_entry, "spawn_at", elapsed) + get_real(lead_entry, "delay");
  (*entry)["spawn_at"] = std::max(elapsed, landing - get_real(*entry, "delay"));
}

}  // namespace

bool enabled(const RuntimeState& m) { return m.balance("growth037"); }

int64_t earned_floor(const RuntimeState& m) { return std::max<int64_t>(1, m.data_int(data_row::TOWER_FLOOR)); }

void apply_floor(RuntimeState& m) {
  Value& run = m.dungeon;
  const int64_t floor = std::max<int64_t>(1, get_int(run, "floor", 1));
  // Growth follows the lower of the current floor and the highest one reached, so standing on a
  // higher floor brings no extra power.
  const double stage = static_cast<double>(std::min(floor, earned_floor(m)));
  run["tower_growth"] = {{"level", BalanceACandidate::stored(BalanceACandidate::interpolate(nodes(m, 1), stage))},
                         {"skill", BalanceACandidate::stored(BalanceACandidate::interpolate(nodes(m, 2), stage))}};
  // Cleared before the early return, so a floor below WAVE_FLOOR does not inherit the enemies of
  // an earlier one.
  run.erase("monsters");
  run.erase("tower_waves");
  if (floor < WAVE_FLOOR) return;

  Value boss = get_object(run, "monster");
  boss["rewarded"] = false;
  give_uid(run, boss);
  // The boss is stored twice, here and as the list's first entry, so its uid and reward flag are
  // set before either copy is made.
  run["monster"] = boss;
  Value list = Value::array({boss});
  run["tower_waves"] = true;
  run.erase("tower_wave_origin");
  if (Value* clock = find(run, "clock"); clock && clock->is_object()) {
    (*clock)["remaining"] = WAVE_SECONDS;
    (*clock)["fraction"] = 0.0;
  }
  const double budget = Gradient035::tower_hp(anchors_of(get(Gradient035::tuning(m), "tower_hp")),
                                              static_cast<double>(floor)) *
                        get_real(Gradient035::tuning(m), "tower_minion_ratio");
  const double level = std::max(1.0, 0.5 * get_real(boss, "level", 1));
  const double wounded = 1 - Growth::rune(m, 13);
  for (int64_t w = 0; w < MINION_GROUPS; ++w) {
    for (int64_t s = 0; s < 2; ++s) {
      Value foe = Dungeon::monster_stats(m, 1 + (w + s) % 4, level, 0, 1.0);
      foe["rewarded"] = false;
      // Later groups and the second of each pair are tougher. A budget of 1083000 gives the first
      // minion 145000 and the last 216000 before stored(). Changing these numbers or MINION_GROUPS
      // means changing WEIGHT_TOTAL too.
      const double weight = 145000.0 + 22000.0 * static_cast<double>(w) + 27000.0 * static_cast<double>(s);
      const double max_hp = std::max(1.0, BalanceACandidate::stored(std::round(budget * weight / WEIGHT_TOTAL)));
      foe["max_hp"] = max_hp;
      // A rune value of 0.1 starts minions at 90% health, rounded up and never below zero; max_hp
      // stays whole.
      foe["hp"] = BalanceACandidate::stored(std::max(0.0, std::ceil(max_hp * wounded)));
      foe["xp"] = std::round(0.025 * get_real(boss, "xp"));
      const double defense = std::round(0.62 * get_real(boss, "defense"));
      const double magic = std::round(0.62 * get_real(boss, "magic_defense"));
      foe["defense"] = defense;
      foe["magic_defense"] = magic;
      foe["balance_base_defense"] = defense;
      foe["balance_base_magic_defense"] = magic;
      foe["evasion"] = std::min(get_real(foe, "evasion"), 950.0);
      // Minions fall in as a battle's later enemies, landing with the boss.
      MonsterMotion::begin(m, foe, 2);
      // Must follow begin, since only an existing entry can be rescheduled.
      schedule_behind(run, boss, foe);
      // One minion of each pair stands on either side of the boss, held inside the limits: a boss
      // at 1200 puts the right one at 1250, not 1380.
      foe["x"] = std::clamp(get_real(boss, "x") + (s == 0 ? 180.0 : -185.0), 230.0, 1250.0);
      list.push_back(std::move(foe));
    }
  }
  run["monsters"] = std::move(list);
}

void release_legacy_waves(Value& run) {
  Value* list = find(run, "monsters");
  if (list && list->is_array() && !list->empty()) {
    // A copy, because the loop below edits the list's elements, possibly including this one.
    const Value lead = (*list)[0];
    for (Value& enemy : *list) {
      if (!has(enemy, "tower_wave_at")) continue;
      // Enemies that have already landed keep their timing and only lose the old field.
      if (get_bool(get_object(enemy, "entry"), "pending")) schedule_behind(run, lead, enemy);
      enemy.erase("tower_wave_at");
    }
  }
  run.erase("tower_wave_origin");
}

double scale_damage(const Value& run, double amount, int64_t skill) {
  const Value* growth = find(run, "tower_growth");
  if (!growth || !growth->is_object()) return amount;
  // With powers of 1.2 and 1.5, a hit of 100 becomes 120 as a plain attack and 180 as a skill.
  return amount * get_real(*growth, "level", 1.0) * (skill != 0 ? get_real(*growth, "skill", 1.0) : 1.0);
}

}  // namespace tovel::TowerGrowth037
