/*
 * Sets up a tower floor's boss battle by rewriting the run record in m.dungeon and returning the
 * boss that ends up being fought. prepare_tower works in a fixed order: reference values, affixes,
 * boss choice, then HP and armour. The later steps read what the earlier ones stored or drew, so
 * the order matters. Its random draws come from one local generator seeded by tower_seed, which
 * means an added, removed or moved draw changes everything drawn after it. The tuning switches
 * decide which curves supply HP and armour, and pool medians bound how far a boss can stray from
 * them.
 */
#include "heroes/BalanceTower.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/Rng.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/BalanceBattles.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/Growth.hpp"
#include "heroes/TowerGrowth037.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::BalanceACandidate {

namespace {

constexpr int64_t AFFIX_IDS = 33;

bool is_pressure(int64_t id) {
  return std::find(OUTPUT_PRESSURE.begin(), OUTPUT_PRESSURE.end(), id) != OUTPUT_PRESSURE.end();
}

double median(std::vector<double> values) {
  if (values.empty()) return 1.0;
  std::sort(values.begin(), values.end());
  // An even count takes the lower of the two middle values instead of averaging them: four values
  // give index 1, the second smallest.
  return values[(values.size() - 1) / 2];
}

// Held within [lo, hi] also when bad data turns the range around.
double hold(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

uint64_t tower_seed(int64_t balance_seed, int64_t floor) {
  // The commas keep pairs apart that would otherwise join to the same digits, such as seed 1 floor
  // 23 and seed 12 floor 3.
  const std::string text = std::to_string(balance_seed) + "," + std::to_string(floor) + "," + TOWER_SALT;
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::vector<int64_t> pool_ids(const RuntimeState& m, int64_t pool) {
  // Column 1 holds the number of ids that follow, and a negative count is read as an empty pool.
  const int64_t n = std::max<int64_t>(0, to_int(m.number(Dungeon::POOLS, pool, 1)));
  std::vector<int64_t> ids;
  for (int64_t c = 2; c <= n + 1; ++c) ids.push_back(to_int(m.number(Dungeon::POOLS, pool, c)));
  return ids;
}

Medians pool_medians(const RuntimeState& m, const std::vector<int64_t>& ids, double level) {
  std::vector<double> hp, defense, magic;
  for (int64_t id : ids) {
    auto c = [&](int64_t column) { return m.number(Dungeon::ENEMIES, id, column); };
    // The division and multiplication by 10 around ceil round HP up to the next multiple of ten.
    hp.push_back(std::ceil((std::pow(level, c(8)) + 50 * level - 261 + c(6)) / 10) * 10);
    defense.push_back(c(7) + std::pow(level - 1, c(9)));
    magic.push_back(c(13) + std::pow(level - 1, c(14)));
  }
  return {median(std::move(hp)), median(std::move(defense)), median(std::move(magic))};
}

int64_t prepare_tower(RuntimeState& m, int64_t floor, int64_t boss_id, int64_t pool, double level, int64_t cap) {
  Value& run = m.dungeon;
  Rng gen(tower_seed(m.balance_seed, floor));
  const bool guard = floor % 10 == 0;
  cap = std::max<int64_t>(1, cap);
  const bool layer = m.balance03.is_object() && !m.balance03.empty();
  const bool e034 = Encounter034::enabled(m);
  const bool g035 = Gradient035::enabled(m);
  const bool g037 = TowerGrowth037::enabled(m);
  const Value& enc = Encounter034::tuning(m);
  const Value& curve = Gradient035::tuning(m);
  const double x = static_cast<double>(floor);

  // Reference values first: they switch the caps on for what follows.
  run["balance_ref_hp"] = interpolate(REF_HP, x);
  Anchors anchors = layer ? Balance03::TOWER : ANCHORS;
  if (e034) {
    anchors = anchors_of(get(enc, "tower_hp"));
    run["balance_ref_hp"] = stored(interpolate(anchors_of(get(enc, "tower_reference_hp")), x));
  }
  double base_hp = interpolate(anchors, x);
  // The curve tuning counts for HP only while the encounter tuning is on as well. With g037 its
  // anchor list replaces the whole curve; without it only the HP of the last anchor is swapped,
  // and a missing value keeps the old one.
  if (e034 && g035) {
    Anchors adjusted = anchors;
    if (g037) {
      adjusted = anchors_of(get(curve, "tower_hp"));
    } else if (!adjusted.empty()) {
      adjusted.back().second = get_real(curve, "tower_hp_last", adjusted.back().second);
    }
    base_hp = Gradient035::tower_hp(adjusted, x);
  }
  run["balance_ref_dps"] = stored(base_hp / 70);
  // Cleared on every setup because it is written again further down only under some switches, and
  // a value from an earlier floor would otherwise stay in the run.
  run.erase("balance03_impact");
  run["balance_high_risk"] = guard;

  // Affixes: the rolled ones in order, then the floor's own draws up to the budget.
  const size_t budget = static_cast<size_t>(std::min<int64_t>(tier_budget(floor), cap + 1));
  Value chosen = Value::array();
  bool pressure = false;
  auto taken = [&](int64_t id) {
    return std::any_of(chosen.begin(), chosen.end(), [&](const Value& e) { return get_int(e, "id") == id; });
  };
  for (const Value& e : get_array(run, "effects")) {
    if (chosen.size() >= budget) break;
    const int64_t id = get_int(e, "id");
    // On an ordinary floor a second affix out of 7, 8 and 9 is dropped, while floors divisible by
    // 10 may hold several.
    if (!guard && pressure && is_pressure(id)) continue;
    chosen.push_back(e);
    pressure = pressure || is_pressure(id);
  }
  while (chosen.size() < budget) {
    const int64_t id = gen.randi_range(1, AFFIX_IDS);
    // A rejected id costs one draw and no level draw, since the level is rolled only once the id
    // is accepted.
    if (taken(id) || (!guard && pressure && is_pressure(id))) continue;
    chosen.push_back({{"id", id}, {"level", gen.randi_range(1, cap)}});
    pressure = pressure || is_pressure(id);
  }
  run["effects"] = std::move(chosen);

  // A boss of the interval before may stay for the first floors of the next.
  const int64_t interval = (floor + 1 + 49) / 50;
  // Floor 50 gives interval 2 with offset 1, and floor 53 gives interval 2 with offset 4.
  const int64_t offset = (floor + 1) % 50;
  const int64_t intervals = static_cast<int64_t>(m.table(Dungeon::INTERVALS).size());
  int64_t boss = boss_id;
  if (interval > 1 && interval <= intervals && offset < 5) {
    const int64_t former = to_int(m.number(Dungeon::INTERVALS, interval - 1, 1));
    if (former != pool) {
      const double roll = gen.randf();
      const std::vector<int64_t> ids = pool_ids(m, former);
      // The chance shrinks as the offset grows: 4/6 at offset 1, 1/6 at offset 4. A boss that
      // already belongs to the former pool is kept.
      if (roll < static_cast<double>(5 - offset) / 6.0 && !ids.empty() &&
          std::find(ids.begin(), ids.end(), boss) == ids.end())
        boss = ids[static_cast<size_t>(gen.randi_range(0, static_cast<int64_t>(ids.size()) - 1))];
    }
  }
  // A damaged pool cell gives enemy 1 rather than an id the save refuses.
  if (boss < 1 || boss > 104) boss = 1;

  const Medians med = pool_medians(m, pool_ids(m, pool), level);
  Value enemy = Dungeon::monster_stats(m, boss, level, floor, 1.0);
  const double h5 = capped(m, 5);
  const double p = capped(m, 1);
  const double q = capped(m, 3);

  // The affix share h5 is divided out before the limits apply and multiplied back in the final HP,
  // so the limits never cut the affix itself. A boss at 1.5 times the median is held to 1.25, on a
  // guard floor to 1.1, and the guard bonus then makes it 1.21 times base_hp before the affix.
  double hp_factor = hold(get_real(enemy, "max_hp") / (1 + h5) / std::max(1.0, med.hp), 0.85, 1.25);
  if (guard) hp_factor = hold(hp_factor, 0.95, 1.1);
  const double hp = stored(std::round(base_hp * hp_factor * (guard ? 1.1 : 1.0) * (1 + h5)));
  const double physical =
      hold(get_real(enemy, "defense") / (1 + p), 0.65 * med.defense, 1.45 * med.defense) * (1 + p);
  const double magical =
      hold(get_real(enemy, "magic_defense") / (1 + q), 0.65 * med.magic_defense, 1.45 * med.magic_defense) * (1 + q);
  enemy["defense"] = stored(physical);
  enemy["magic_defense"] = stored(magical);

  if (e034) {
    double base = interpolate(anchors_of(get(enc, "tower_armor")), x);
    // Below floor 200 the g037 curves are not used for armour, and the g035 extension applies
    // there if it is on.
    if (g037 && floor >= 200) {
      base = interpolate(anchors_of(get(curve, "tower_armor")), x);
      run["balance03_impact"] = stored(interpolate(anchors_of(get(curve, "tower_impact")), x));
    } else if (g035) {
      base = Gradient035::tower_armor(anchors_of(get(enc, "tower_armor")), x, base);
    }
    Encounter034::armor(enemy, stored(base), physical / std::max(1.0, med.defense),
                        magical / std::max(1.0, med.magic_defense));
    enemy["evasion"] = std::min(get_real(enemy, "evasion"), 1750.0);
  }
  // A life of at least 1 keeps the record one the save accepts.
  const double max_hp = std::max(1.0, hp);
  enemy["max_hp"] = max_hp;
  // The rune lowers only the starting HP, and max_hp stays whole: a rune of 0.1 on 1005 HP starts
  // the boss at 905.
  enemy["hp"] = stored(std::max(0.0, std::ceil(max_hp * (1 - Growth::rune(m, 13)))));
  run["monster"] = std::move(enemy);
  return boss;
}

}  // namespace tovel::BalanceACandidate
