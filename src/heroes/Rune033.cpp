/*
 * Reads the rune tuning and turns it into rune draws, column totals, stone rewards and limited
 * death damage. check reports faults in the tuning, while the other functions read it without
 * checking it again. total fills a cache on the model for all columns at once, and later calls
 * read from it, so code that changes the rune slots has to empty rune033_totals. death_damage
 * keeps its running sum on the enemy record itself.
 */
#include "heroes/Rune033.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "heroes/Growth.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Rune033 {

namespace {

constexpr int64_t ADVANCED_LAST = 45;
constexpr const char* RUNE_TABLE = "1_符文配置表_Table";

// Accepts a null pointer, so the result of find can be passed straight in and a missing key counts
// as a fault.
bool finite_number(const Value* v) { return v && v->is_number() && std::isfinite(as_real(*v)); }

// Weight of the i-th largest value; the last weight repeats.
double weight(const Value& weights, size_t i) {
  if (!weights.is_array() || weights.empty()) return 0.0;
  // Weights of 1 and 0.5 give three values the weights 1, 0.5 and 0.5.
  return as_real(weights[std::min(i, weights.size() - 1)]);
}

}  // namespace

const Value& tuning(const RuntimeState& m) { return m.data().file(FILE); }

// Collects the faults instead of stopping at the first, except when the root is not an object and
// no key can be looked up.
std::vector<std::string> check(const Value& t, double recharge_minutes) {
  std::vector<std::string> out;
  if (!t.is_object()) return {"the file is not an object"};
  const Value* columns = find(t, "columns");
  if (!columns || !columns->is_array() || columns->size() != static_cast<size_t>(LAST_COLUMN - FIRST_COLUMN + 1)) {
    out.push_back("\"columns\" must list 45 entries (rune columns 2..46)");
  } else {
    for (size_t i = 0; i < columns->size(); ++i) {
      const Value& e = (*columns)[i];
      bool ok = e.is_array() && e.size() == 3;
      // Once ok turns false the loop ends, so the entry is not indexed unless it is an array of
      // three.
      for (size_t k = 0; ok && k < 3; ++k) ok = finite_number(&e[k]) && as_real(e[k]) >= 0;
      if (!ok) out.push_back("\"columns\" entry of column " + std::to_string(i + 2) + " is not three numbers from 0");
    }
  }
  for (const char* key : {"weights", "integer_weights"}) {
    const Value* w = find(t, key);
    bool ok = w && w->is_array() && !w->empty();
    for (size_t i = 0; ok && i < w->size(); ++i) ok = finite_number(&(*w)[i]) && as_real((*w)[i]) >= 0;
    if (!ok) out.push_back(std::string("\"") + key + "\" must be a non-empty list of numbers from 0");
  }
  const Value* starters = find(t, "starter_runes");
  bool ok = starters && starters->is_array() && !starters->empty();
  for (size_t i = 0; ok && i < starters->size(); ++i) {
    const Value& id = (*starters)[i];
    ok = id.is_number_integer() && as_int(id) >= 46 && as_int(id) <= 90;
  }
  if (!ok) out.push_back("\"starter_runes\" must be a non-empty list of ordinary rune ids 46..90");
  for (const char* key : {"starter_max_tier", "advanced_reward_tier"}) {
    const Value* v = find(t, key);
    if (!v || !v->is_number_integer() || as_int(*v) < 0 || as_int(*v) > 11)
      out.push_back(std::string("\"") + key + "\" must be a permit tier 0..11");
  }
  const Value* tiers = find(t, "ordinary_reward_tiers");
  ok = tiers && tiers->is_array();
  for (size_t i = 0; ok && i < tiers->size(); ++i) ok = (*tiers)[i].is_number_integer();
  if (!ok) out.push_back("\"ordinary_reward_tiers\" must be a list of permit tiers");
  const Value* floor = find(t, "recharge_floor_minutes");
  if (!finite_number(floor) || as_real(*floor) < 0) {
    out.push_back("\"recharge_floor_minutes\" must be a number from 0");
  } else if (recharge_minutes < std::max(20.0, as_real(*floor))) {
    out.push_back("the training recharge interval (constant 58) is below max(20, recharge_floor_minutes)");
  }
  const Value* budget = find(t, "death_max_hp_budget");
  if (!finite_number(budget) || as_real(*budget) < 0 || as_real(*budget) > 1)
    out.push_back("\"death_max_hp_budget\" must be a fraction 0..1");
  for (const char* key : {"death_damage_buff_cap", "death_critical_buff_cap", "death_reduction_buff_cap"}) {
    const Value* v = find(t, key);
    if (!finite_number(v) || as_real(*v) < 0) out.push_back(std::string("\"") + key + "\" must be a number from 0");
  }
  if (!find(t, "essence_total_caps")) out.push_back("\"essence_total_caps\" is missing");
  return out;
}

bool enabled(const RuntimeState& m) { return m.balance("rune033"); }

double value(const RuntimeState& m, int64_t rune_id, int64_t column) {
  if (column < FIRST_COLUMN || column > LAST_COLUMN) return 0.0;
  // Entries start at column 2, so column 2 is entry 0. An entry holds the ordinary value, the
  // advanced value and the cap used by total.
  const Value& entry = get(get(tuning(m), "columns"), column - FIRST_COLUMN);
  return as_real(get(entry, rune_id <= ADVANCED_LAST ? 1 : 0));
}

// Advanced stones draw from 1 to 45. Other stones draw from the starter list while the revision is
// on and the permit level is within starter_max_tier, and from 46 to 90 otherwise.
int64_t draw(RuntimeState& m, int64_t stone_type) {
  if (stone_type == 98) return m.rng.randi_range(1, ADVANCED_LAST);
  const Value& starters = get(tuning(m), "starter_runes");
  if (enabled(m) && starters.is_array() && !starters.empty() &&
      m.data_value(data_row::DIFFICULTY) <= get_real(tuning(m), "starter_max_tier")) {
    return as_int(starters[static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(starters.size()) - 1))]);
  }
  return m.rng.randi_range(ADVANCED_LAST + 1, 90);
}

double total(const RuntimeState& m, int64_t column) {
  if (column < FIRST_COLUMN || column > LAST_COLUMN) return 0.0;
  // An empty object means not yet built. The build stores a value for every column, zeros
  // included, so it does not run again until the cache is emptied.
  if (m.rune033_totals.empty()) {
    std::vector<std::vector<double>> buckets(static_cast<size_t>(LAST_COLUMN + 1));
    for (const Value& row : m.saved_table(Growth::RUNE_SLOT_TABLE)) {
      const int64_t id = as_int(get(row, 0));
      // Slots without a rune id from 1 to 90 add nothing.
      if (id < 1 || id > 90) continue;
      // Column 11 of the rune table names the column this rune counts towards.
      const int64_t target = to_int(m.number(RUNE_TABLE, id, 11));
      if (target < FIRST_COLUMN || target > LAST_COLUMN) continue;
      buckets[static_cast<size_t>(target)].push_back(value(m, id, target));
    }
    const Value& t = tuning(m);
    const double recharge = std::max(0.0, m.constant(58) - get_real(t, "recharge_floor_minutes"));
    Value totals = Value::object();
    for (int64_t c = FIRST_COLUMN; c <= LAST_COLUMN; ++c) {
      std::vector<double>& values = buckets[static_cast<size_t>(c)];
      // Weights go by rank, so the largest value must come first. Values 10, 6 and 4 with weights
      // 1 and 0.5 give 10 + 3 + 2 = 15, which a cap of 12 cuts to 12.
      std::sort(values.begin(), values.end(), std::greater<>());
      const Value& weights = get(t, c == 42 ? "integer_weights" : "weights");
      double sum = 0.0;
      for (size_t i = 0; i < values.size(); ++i) sum += values[i] * weight(weights, i);
      // Column 42 is rounded down after summing, so fractions from several runes can still add up
      // to a whole.
      if (c == 42) sum = std::floor(sum);
      double ceiling = as_real(get(get(get(t, "columns"), c - FIRST_COLUMN), 2));
      // Limits column 43 to the gap between constant 58 and the recharge floor: 30 minutes and a
      // floor of 20 allow at most 10.
      if (c == 43) ceiling = std::min(ceiling, recharge);
      totals[std::to_string(c)] = values.empty() ? 0.0 : std::min(sum, ceiling);
    }
    m.rune033_totals = std::move(totals);
  }
  return get_real(m.rune033_totals, std::to_string(column));
}

int64_t reward(const RuntimeState& m, int64_t tier, int64_t wins) {
  if (wins != 3) return 0;
  const Value& t = tuning(m);
  // The advanced tier is tested first and wins if a tier is in both settings. The default of -1
  // keeps a missing key from matching tier 0.
  if (tier == get_int(t, "advanced_reward_tier", -1)) return ADVANCED_STONE;
  for (const Value& v : get(t, "ordinary_reward_tiers")) {
    if (as_int(v) == tier) return ORDINARY_STONE;
  }
  return 0;
}

// Takes a fraction of current hp, limited by what is left of a budget based on max_hp. With max_hp
// 1000 and a budget of 0.3, a fraction of 0.25 at 800 hp deals 200; at 600 hp it would deal 150,
// but only 100 remains. The function records the damage without lowering hp, so the caller has to
// apply it.
double death_damage(const RuntimeState& m, Value& enemy, double fraction) {
  if (!std::isfinite(fraction) || fraction <= 0) return 0.0;
  const double used = get_real(enemy, "rune_death_damage");
  const double remaining = std::max(0.0, get_real(enemy, "max_hp") * get_real(tuning(m), "death_max_hp_budget") - used);
  const double damage = std::max(0.0, std::min(get_real(enemy, "hp") * fraction, remaining));
  enemy["rune_death_damage"] = used + damage;
  return damage;
}

}  // namespace tovel::Rune033
