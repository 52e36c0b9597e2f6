/*
 * Turns a tier and a route into the numbers a battle runs on, then pays for won commissions. The
 * prepare steps come first and write reference HP, reference damage and the risk flag into the
 * run; the enemy steps then read affixes through `capped`, which limits nothing until that
 * reference HP exists. Commission enemies also take their HP from the run, so the order matters.
 * When the encounter tuning is enabled its functions take over pressure and armour, otherwise the
 * fixed tier tables serve. Rewards stand apart and count wins per tier in the progression record.
 */
#include "heroes/BalanceBattles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "dungeon/Dungeon.hpp"
#include "heroes/Balance03.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Rune033.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {

namespace {

constexpr const char* ITEMS = "3_道具配置表_Table";
constexpr int64_t ITEM_TYPE_COLUMN = 7;
constexpr int64_t ITEM_ATTACK_COLUMN = 11;
constexpr int64_t ITEM_TIER_COLUMN = 24;
constexpr int64_t WEAPON_TYPE = 11;
constexpr int64_t EXAM_LEVEL_COLUMN = 12;
constexpr int64_t OLD_STONE = 1556;

// Position `tier` (from 1) of a fixed tier table, the tier held to its range.
template <size_t N>
double at_tier(const std::array<double, N>& table, int64_t tier) {
  // Tier 0 reads the first entry and a tier past the end reads the last, unlike tier_value, which
  // gives 0 outside its list.
  return table[static_cast<size_t>(std::clamp<int64_t>(tier, 1, static_cast<int64_t>(N)) - 1)];
}

// A route the tuning doesn't list is neutral: its factor is 1.
double route_factor(const Value& tuning, const char* key, const std::string& route) {
  const Value* v = find(get_object(tuning, key), route);
  return v && v->is_number() ? as_real(*v) : 1.0;
}

}  // namespace

}  // namespace tovel

namespace tovel::BalanceACandidate {

double stored(double v) {
  if (std::isnan(v)) return 0.0;
  if (std::isinf(v)) return v > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
  return v;
}

double capped(const RuntimeState& m, int64_t id) { return capped_effect(m, id, Dungeon::effect(m, id)); }

void prepare_exam(RuntimeState& m, int64_t tier) {
  Value& run = m.dungeon;
  run["balance_high_risk"] = tier >= 7;
  // The exam level divided by 12 is the x of the curve: level 120 gives x = 10, the anchor worth
  // 900.
  run["balance_ref_hp"] =
      stored(interpolate(REF_HP, m.number(Progression::DIFFICULTY_TABLE, tier, EXAM_LEVEL_COLUMN) / 12));
  run["balance_ref_dps"] = at_tier(EXAM_HP, tier) / 80;
  // Must come last: it overwrites both reference values set above and adds the impact limit. The
  // risk flag stays as set.
  if (Encounter034::enabled(m)) Encounter034::exam_pressure(m, tier);
}

void exam_stats(const RuntimeState& m, int64_t tier, Value& enemy) {
  const bool e034 = Encounter034::enabled(m);
  const double base = e034 ? Encounter034::exam_hp(m, tier) : at_tier(EXAM_HP, tier);
  const double hp = stored(std::max(1.0, std::round(base * (1 + capped(m, 5)))));
  enemy["max_hp"] = hp;
  // Rune column 13 cuts only the starting HP; max_hp stays whole. With a rune total of 0.1, an
  // enemy of 1000 starts at 900.
  enemy["hp"] = stored(std::max(0.0, std::ceil(hp * (1 - Growth::rune(m, 13)))));
  if (tier == 10 && !e034) {
    enemy["defense"] = 4000 * (1 + capped(m, 1));
    enemy["magic_defense"] = 45000 * (1 + capped(m, 3));
  }
}

}  // namespace tovel::BalanceACandidate

namespace tovel::Encounter034 {

void exam_pressure(RuntimeState& m, int64_t tier) {
  Value& run = m.dungeon;
  const double impact = tier_value(tuning(m), "impact", tier);
  run["balance_ref_hp"] = 6 * impact;
  run["balance03_impact"] = 1.2 * impact;
  run["balance_ref_dps"] = tier_value(tuning(m), "exam_hp", tier) / 90;
}

// HP and impact get separate route factors. A total of 8500 for 4 enemies gives 2125 each, while
// the reference damage, 100, comes from the whole total.
void quest_pressure(RuntimeState& m, int64_t tier, int64_t count, const std::string& route) {
  Value& run = m.dungeon;
  const Value& enc = tuning(m);
  const bool g035 = Gradient035::enabled(m);
  // The gradient tuning replaces only the standard HP list; supply HP and impact still come from
  // the encounter tuning.
  const Value& standard = g035 ? Gradient035::tuning(m) : enc;
  double hp_factor = route_factor(enc, "route_hp", route);
  double impact_factor = route_factor(enc, "route_impact", route);
  // The risk multipliers replace the route factors instead of multiplying them; a missing one
  // leaves the encounter factor in place.
  if (g035 && route == "risk") {
    hp_factor = get_real(Gradient035::tuning(m), "risk_hp_multiplier", hp_factor);
    impact_factor = get_real(Gradient035::tuning(m), "risk_impact_multiplier", impact_factor);
  }
  const double total =
      route == "supply" ? tier_value(enc, "supply_hp", tier) : tier_value(standard, "quest_hp", tier) * hp_factor;
  const double impact = tier_value(enc, "impact", tier);
  run["balance03_enemy_hp"] = total / static_cast<double>(std::max<int64_t>(1, count));
  run["balance03_impact"] = impact * impact_factor;
  run["balance_ref_dps"] = total / 85;
  // Uses the impact before the route factor, so a harder route raises the limits through the risk
  // flag, not through the reference HP.
  run["balance_ref_hp"] = 6 * impact;
  run["balance_high_risk"] = route == "elite" || route == "risk";
}

void armor(Value& enemy, double base, double physical_factor, double magic_factor) {
  const double defense = std::round(base * std::clamp(physical_factor, 0.8, 1.25));
  const double magic = std::round(base * std::clamp(magic_factor, 0.8, 1.25));
  enemy["defense"] = defense;
  enemy["magic_defense"] = magic;
  enemy["balance_base_defense"] = defense;
  enemy["balance_base_magic_defense"] = magic;
}

void stage_armor(const RuntimeState& m, Value& enemy, int64_t tier, bool quest) {
  // At least 1, because `staged` divides by it and tier_value gives 0 for a tier outside the list.
  const double base = std::max(1.0, tier_value(tuning(m), "armor", tier));
  auto staged = [&](const char* key, double scale) {
    // The enemy's armour already includes the affix scale, so it is divided out before the clamp
    // and put back after. With base 100, scale 1.2 and defense 180, the unscaled 150 is held to
    // 125 and stored as 150.
    const double kept = std::round(base * std::clamp(get_real(enemy, key) / scale / base, 0.8, 1.25));
    return BalanceACandidate::stored(std::round(kept * scale));
  };
  const double defense = staged("defense", 1 + BalanceACandidate::capped(m, 1));
  const double magic = staged("magic_defense", 1 + BalanceACandidate::capped(m, 3));
  enemy["defense"] = defense;
  enemy["magic_defense"] = magic;
  enemy["balance_base_defense"] = defense;
  enemy["balance_base_magic_defense"] = magic;
  // Tier 5 allows 1100 in a commission and 1200 in an exam; the tier part stops growing at tier
  // 10.
  const double limit = std::min(1650.0, 550.0 + 110.0 * static_cast<double>(tier)) + (quest ? 0.0 : 100.0);
  enemy["evasion"] = std::min(get_real(enemy, "evasion"), limit);
}

}  // namespace tovel::Encounter034

namespace tovel::Balance03 {

void trim_effects(Value& run, int64_t count) {
  Value* effects = find(run, "effects");
  if (!effects || !effects->is_array()) return;
  const size_t keep = static_cast<size_t>(std::max<int64_t>(0, count));
  if (effects->size() > keep) effects->erase(effects->begin() + static_cast<long>(keep), effects->end());
}

// Without the encounter tuning, `spacing` scales only the enemies' HP and `share` only the impact;
// both reference values ignore the route's spacing and share. A route other than the four named
// ones gets the risk share of 1.35 but not the high risk flag.
void prepare_quest(RuntimeState& m, const Value& quest, int64_t tier, int64_t count, double multiplier) {
  const std::string route = get_text(quest, "balance_route", "standard");
  Value& run = m.dungeon;
  if (Encounter034::enabled(m)) {
    Encounter034::quest_pressure(m, tier, count, route);
  } else {
    const double baseline = at_tier(QUEST_HP, tier);
    // A number listed for the tier replaces the table's HP, except on the supply route.
    const Value* listed = find(get_object(m.balance03, "quest_hp"), std::to_string(tier));
    double total = route == "supply" || !listed || !listed->is_number() ? baseline : as_real(*listed);
    total *= get_real(m.balance03, "quest_scale", 1.0);
    double spacing = route == "supply" ? 0.57 : route == "standard" ? 1.0 : std::max(1.28, multiplier);
    if (m.balance("reward_revision")) {
      if (route == "elite") spacing = 1.2;
      // Multipliers from 1.45 to 1.7 map to 1.32 to 1.5; 1.575, halfway, gives 1.41.
      if (route == "risk") spacing = 1.32 + 0.18 * std::clamp((multiplier - 1.45) / 0.25, 0.0, 1.0);
    }
    // Applied after the other spacing rules so that a configured value wins over them.
    if (route == "risk") spacing = get_real(m.balance03, "test_risk_spacing", spacing);
    const double share = route == "supply" ? 0.48 : route == "standard" ? 1.0 : route == "elite" ? 1.23 : 1.35;
    run["balance03_enemy_hp"] = BalanceACandidate::stored(total * spacing / static_cast<double>(std::max<int64_t>(1, count)));
    run["balance03_impact"] = at_tier(IMPACT, tier) * share;
    run["balance_ref_dps"] = BalanceACandidate::stored(total / 85);
    run["balance_ref_hp"] = 5 * at_tier(IMPACT, tier);
    run["balance_high_risk"] = route == "elite" || route == "risk";
  }
  trim_effects(run, route == "supply" ? 0 : route == "standard" ? 1 : 2);
}

// For commissions prepare_quest must have run, since the HP is read from the run; exam enemies
// keep the HP they came with.
void apply_enemy(const RuntimeState& m, Value& enemy, int64_t tier, bool quest) {
  if (Encounter034::enabled(m)) {
    Encounter034::stage_armor(m, enemy, tier, quest);
  } else {
    const double armour = at_tier(ARMOR, tier);
    const double scale = quest ? get_real(m.balance03, "test_defense_scale", 1.0) : 1.0;
    const double high = (quest ? 1.65 : 2.4) * armour;
    for (const char* key : {"defense", "magic_defense"})
      enemy[key] = BalanceACandidate::stored(std::clamp(get_real(enemy, key), 0.48 * armour, high) * scale);
    enemy["evasion"] = std::min(get_real(enemy, "evasion"), quest ? 1400.0 : 2000.0);
  }
  if (quest) {
    const double hp = BalanceACandidate::stored(
        std::max(1.0, std::round(get_real(m.dungeon, "balance03_enemy_hp") * (1 + BalanceACandidate::capped(m, 5)))));
    enemy["max_hp"] = hp;
    enemy["hp"] = BalanceACandidate::stored(std::max(0.0, std::ceil(hp * (1 - Growth::rune(m, 13)))));
  }
}

int64_t first_win_weapon(const RuntimeState& m, int64_t tier) {
  const int64_t rows = static_cast<int64_t>(m.table(ITEMS).size());
  int64_t best = 0;
  double best_attack = 0;
  for (int64_t id = 4; id <= rows; ++id) {
    if (to_int(m.number(ITEMS, id, ITEM_TYPE_COLUMN)) != WEAPON_TYPE) continue;
    if (to_int(m.number(ITEMS, id, ITEM_TIER_COLUMN)) != tier) continue;
    // Compares capped attack: at tier 1, weapons of 70 and 80 both count as 65, and the lower id
    // wins.
    const double attack = weapon_base(m, id, m.number(ITEMS, id, ITEM_ATTACK_COLUMN));
    if (best == 0 || attack > best_attack) {
      best = id;
      best_attack = attack;
    }
  }
  return best;
}

void reward(RuntimeState& m, int64_t tier) {
  const Value& quest = get_object(m.dungeon, "quest");
  // Only commissions whose raw cell 1 is 1 earn anything or count as a win.
  if (to_int(as_real(get(get_array(quest, "raw"), 1))) != 1) return;
  Value& wins_map = m.progression["balance03_wins"];
  if (!wins_map.is_object()) wins_map = Value::object();
  const std::string key = std::to_string(tier);
  const int64_t wins = get_int(wins_map, key) + 1;
  // Counted before an item is chosen, so a win that yields no item still uses up its number.
  wins_map[key] = wins;
  if (wins <= PROFICIENCY_WIN_LIMIT)
    m.set_data_value(data_row::TEAM_EXPERIENCE, m.data_value(data_row::TEAM_EXPERIENCE) + at_tier(PROFICIENCY, tier));
  int64_t id = 0;
  if (wins == 1) {
    id = first_win_weapon(m, tier);
  } else if (Rune033::enabled(m)) {
    // With these rewards enabled, the third-win stone below is never reached.
    id = Rune033::reward(m, tier, wins);
  } else if (wins == 3 && (tier == 3 || tier == 5 || tier == 8 || tier == 10)) {
    id = OLD_STONE;
  }
  if (id <= 0) return;
  Value item = Gear::item(m, id, "first");
  if (item.empty()) return;
  // The identity is set before the move, as `item` can't be used after it; the run then records
  // the id, not the item.
  Gear::assign_identity(m, item);
  m.dungeon["loot"].push_back(std::move(item));
  m.dungeon["balance03_reward"] = id;
}

}  // namespace tovel::Balance03
