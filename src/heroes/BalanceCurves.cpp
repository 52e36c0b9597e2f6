/*
 * Holds the balance curves, checks the tuning lists behind them and limits affix values in battle.
 * Checking and reading are separate: the check functions return fault texts, while the readers
 * fall back to 0 or a neutral result on short or missing lists. The curve readers rely on
 * ascending x and values above 0, which check_anchors enforces. The battle limits at the end share
 * the run record and act only once it holds a numeric reference HP; before that, values pass
 * through unchanged.
 */
#include "heroes/BalanceCurves.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/RuntimeState.hpp"

namespace tovel {

namespace {

bool positive_finite(const Value& v) { return v.is_number() && std::isfinite(as_real(v)) && as_real(v) > 0; }

// Faults of a tier list: `count` finite numbers above 0 (whole and 1 or
// more when `levels`).
void check_tiers(const Value& t, const char* key, size_t count, bool levels, std::vector<std::string>& out) {
  const Value* list = find(t, key);
  // `count` is a minimum: longer lists pass, but their extra entries must be valid too.
  bool ok = list && list->is_array() && list->size() >= count;
  for (size_t i = 0; ok && i < list->size(); ++i) {
    const Value& v = (*list)[i];
    ok = positive_finite(v) && (!levels || (v.is_number_integer() && as_int(v) >= 1));
  }
  if (!ok)
    out.push_back(std::string("\"") + key + "\" must list " + std::to_string(count) + " tiers of " +
                  (levels ? "whole levels from 1" : "numbers above 0"));
}

void check_number(const Value& t, const char* key, std::vector<std::string>& out) {
  const Value* v = find(t, key);
  if (!v || !positive_finite(*v)) out.push_back(std::string("\"") + key + "\" must be a number above 0");
}

void check_factors(const Value& t, const char* key, std::vector<std::string>& out) {
  const Value* map = find(t, key);
  // An empty map passes; routes it lacks get a factor of 1 when read.
  bool ok = map && map->is_object();
  if (ok)
    for (const auto& [route, factor] : map->items()) ok = ok && positive_finite(factor);
  if (!ok) out.push_back(std::string("\"") + key + "\" must map routes to numbers above 0");
}

void check_curve(const Value& t, const char* key, std::vector<std::string>& out) {
  const Value* list = find(t, key);
  // A missing list is passed on as an empty value, which check_anchors reports as a fault.
  for (std::string& f : check_anchors(list ? *list : Value(), key)) out.push_back(std::move(f));
}

}  // namespace

// Malformed pairs are dropped without a report and cells after the second are ignored. The order
// is kept as given, not sorted.
Anchors anchors_of(const Value& list) {
  Anchors out;
  if (!list.is_array()) return out;
  for (const Value& pair : list)
    if (pair.is_array() && pair.size() >= 2 && pair[0].is_number() && pair[1].is_number())
      out.emplace_back(as_real(pair[0]), as_real(pair[1]));
  return out;
}

std::vector<std::string> check_anchors(const Value& list, const std::string& key) {
  bool ok = list.is_array() && list.size() >= 2;
  double last_x = 0;
  for (size_t i = 0; ok && i < list.size(); ++i) {
    const Value& pair = list[i];
    // x must rise strictly: two equal x would make the curves divide by zero, and logarithms need
    // values above 0.
    ok = pair.is_array() && pair.size() >= 2 && positive_finite(pair[0]) && positive_finite(pair[1]) &&
         (i == 0 || as_real(pair[0]) > last_x);
    for (size_t k = 2; ok && k < pair.size(); ++k) ok = positive_finite(pair[k]);
    if (ok) last_x = as_real(pair[0]);
  }
  if (ok) return {};
  return {"\"" + key + "\" must hold two or more [x, y] pairs above 0 with x ascending"};
}

}  // namespace tovel

namespace tovel::Encounter034 {

const Value& tuning(const RuntimeState& m) { return m.data().file(FILE); }
bool enabled(const RuntimeState& m) { return m.balance("encounter034"); }

// Tiers count from 1; a tier outside the list gives 0, so callers that divide by the result need
// their own lower bound.
double tier_value(const Value& t, const char* key, int64_t tier) {
  const Value* list = find(t, key);
  if (!list || !list->is_array() || tier < 1 || tier > static_cast<int64_t>(list->size())) return 0.0;
  return as_real((*list)[static_cast<size_t>(tier - 1)]);
}

double exam_hp(const RuntimeState& m, int64_t tier) { return tier_value(tuning(m), "exam_hp", tier); }

// The limit hangs on `base`, not `current`, so repeated pulses can't climb past it. Base 110,
// current 130 and amount 0.25 give 163, held to 137.
double pulse(double base, double current, double amount) {
  return std::min(std::ceil(current * (1 + amount)), std::ceil(1.24 * base));
}

std::vector<std::string> check(const Value& t) {
  if (!t.is_object()) return {"the file is not an object"};
  std::vector<std::string> out;
  check_tiers(t, "exam_hp", 10, false, out);
  check_tiers(t, "exam_affix_level", 10, true, out);
  for (const char* key : {"impact", "quest_hp", "supply_hp", "armor"}) check_tiers(t, key, 11, false, out);
  check_factors(t, "route_hp", out);
  check_factors(t, "route_impact", out);
  for (const char* key : {"tower_hp", "tower_reference_hp", "tower_armor"}) check_curve(t, key, out);
  return out;
}

}  // namespace tovel::Encounter034

namespace tovel::Gradient035 {

const Value& tuning(const RuntimeState& m) { return m.data().file(FILE); }
bool enabled(const RuntimeState& m) { return m.balance("gradient035"); }

// Draws the straight line between two anchors and bends it by a quadratic term that is 0 at both,
// so the anchors are met exactly. With (10, 100), (20, 200), (30, 400) and x = 25, the line gives
// 300 and a bend of 2.5 lowers it to 293.75. Past the last anchor t exceeds 1 and a positive bend
// steepens the growth: x = 40 gives 650. Any x before the first anchor gives the first value.
double tower_hp(const Anchors& a, double x) {
  if (a.empty()) return 0.0;
  if (a.size() < 2) return a.back().second;
  size_t seg = a.size() - 2;  // the last segment also serves every x beyond it
  for (size_t i = 0; i + 1 < a.size(); ++i)
    if (x <= a[i + 1].first) {
      seg = i;
      break;
    }
  auto slope = [&](size_t i) { return (a[i + 1].second - a[i].second) / (a[i + 1].first - a[i].first); };
  const auto& [lx, ly] = a[seg];
  const auto& [rx, ry] = a[seg + 1];
  const double rate = slope(seg);
  const double previous = seg == 0 ? 0.0 : slope(seg - 1);
  // The last segment has no right neighbour; twice its own rate stands in, which makes the
  // right-hand difference equal to `rate`.
  const double following = seg + 2 == a.size() ? 2.0 * rate : slope(seg + 1);
  // While the rates rise, the 0.2 limit keeps the slope inside a segment at 0.8 of `rate` or more,
  // so HP can't dip between anchors.
  const double bend = std::min(0.2 * rate, 0.25 * std::min(rate - previous, following - rate));
  const double width = rx - lx;
  const double t = std::max(0.0, (x - lx) / width);
  return ly + t * (ry - ly) + width * bend * t * (t - 1);
}

// Up to the last anchor the caller's interpolated value is returned. Beyond it the power law
// through the last two anchors continues: (10, 100) and (20, 200) give exponent 1, so x = 40 gives
// 400.
double tower_armor(const Anchors& a, double x, double interpolated) {
  if (a.size() < 2 || x <= a.back().first) return interpolated;
  const auto& [px, py] = a[a.size() - 2];
  const auto& [lx, ly] = a.back();
  const double exponent = std::log(ly / py) / std::log(lx / px);
  return ly * std::pow(x / lx, exponent);
}

std::vector<std::string> check(const Value& t) {
  if (!t.is_object()) return {"the file is not an object"};
  std::vector<std::string> out;
  check_tiers(t, "quest_hp", 11, false, out);
  for (const char* key : {"risk_hp_multiplier", "risk_impact_multiplier", "tower_hp_last", "tower_minion_ratio"})
    check_number(t, key, out);
  for (const char* key : {"tower_hp", "tower_armor", "tower_impact"}) check_curve(t, key, out);
  // [floor, level power, skill power]: the same shape as an anchor list.
  const Value* growth = find(t, "tower_growth");
  bool ok = growth && growth->is_array() && check_anchors(*growth, "tower_growth").empty();
  // check_anchors accepts extra cells, so the exact length of 3 is checked here.
  for (size_t i = 0; ok && i < growth->size(); ++i) ok = (*growth)[i].size() == 3;
  if (!ok) out.push_back("\"tower_growth\" must hold two or more [floor, level power, skill power] above 0, floors ascending");
  return out;
}

}  // namespace tovel::Gradient035

namespace tovel::Balance03 {

const Anchors TOWER = {{1, 320},       {5, 720},       {10, 1700},      {25, 6300},       {50, 17500},     {100, 46000},
                       {150, 100000},  {200, 195000},  {300, 420000},   {500, 1100000},   {1000, 3500000}, {5000, 25000000}};

}  // namespace tovel::Balance03

namespace tovel::BalanceACandidate {

const Anchors REF_HP = {{1, 600},     {10, 900},    {50, 2400},   {100, 5000},  {200, 10500},
                        {300, 17500}, {500, 26000}, {1000, 45000}, {5000, 100000}};
const Anchors ANCHORS = {{1, 320},     {5, 560},     {10, 840},     {50, 3500},     {100, 7200},    {200, 16000},
                         {300, 26000}, {500, 50000}, {1000, 120000}, {2000, 300000}, {5000, 1100000}};

// Interpolates on logarithms of both axes: on REF_HP, x = 22.36 lies midway between 10 and 50 and
// gives about 1470. Outside the anchors the curve is flat, at the first or last value.
double interpolate(const Anchors& a, double x) {
  if (a.empty()) return 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (x > a[i].first) continue;
    if (i == 0) return a[0].second;
    const auto& [lx, ly] = a[i - 1];
    const auto& [rx, ry] = a[i];
    const double t = std::clamp((std::log(std::max(1.0, x)) - std::log(lx)) / (std::log(rx) - std::log(lx)), 0.0, 1.0);
    return std::exp(std::log(ly) + t * (std::log(ry) - std::log(ly)));
  }
  return a.back().second;
}

// Each bound belongs to the higher budget: floor 49 gives 1, floor 50 gives 2.
int64_t tier_budget(int64_t floor) {
  if (floor < 50) return 1;
  if (floor < 150) return 2;
  if (floor < 500) return 3;
  if (floor < 1500) return 4;
  return 5;
}

// Eases smoothly between tiers, flat at both ends of each range. Exams rise from 2.2 at tier 1 to
// 4.4 at tier 8, then fall to 3.7 at tier 10; other modes rise from 2.0 to 3.6.
double hero_ai_encounter_health(const std::string& mode, int64_t tier) {
  auto s = [](double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
  };
  const double x = static_cast<double>(tier);
  if (mode == "exam") return 2.2 + 2.2 * s(1, 8, x) - 0.7 * s(8, 10, x);
  return 2.0 + 1.6 * s(1, 8, x);
}

namespace {

bool has_reference(const Value& run) {
  const Value* ref = find(run, "balance_ref_hp");
  return ref && ref->is_number();
}

// 0 means the affix has no limit based on reference HP.
double share_of_direct(int64_t id) {
  switch (id) {
    case 10: return 0.16;
    case 13: return 0.3;
    case 18: return 0.04;
    case 23: return 0.12;
    case 28: return 0.08;
    default: return 0.0;
  }
}

}  // namespace

double capped_effect(const RuntimeState& m, int64_t id, double value) {
  const Value& run = m.dungeon;
  if (!has_reference(run)) return value;
  const bool high = get_bool(run, "balance_high_risk");
  auto pick = [high](double h, double n) { return high ? h : n; };
  // Ids without a case here fall through to the general limits below, so 6 and the direct damage
  // ids are limited the same way in both modes.
  if (Encounter034::enabled(m)) {
    switch (id) {
      case 1: case 3: return std::min(value, pick(0.38, 0.28));
      case 5: return std::min(value, pick(0.18, 0.12));
      case 14: case 16: return std::min(value, 0.18);
      case 7: case 8: case 9: return std::min(value, pick(0.24, 0.16));
      case 17: return std::min(value, pick(0.45, 0.28));
      default: break;
    }
  }
  switch (id) {
    case 1: case 3: return std::min(value, pick(0.7, 0.5));
    case 5: return std::min(value, pick(0.35, 0.25));
    case 6: {
      const Value* monster = find(run, "monster");
      const double max_hp = monster ? get_real(*monster, "max_hp") : 0.0;
      // Turns a damage budget into a share of the monster's HP: reference damage 100 and 3000 max
      // HP at ordinary risk allow 0.1. The lower bound of 1 avoids dividing by zero when no
      // monster is set.
      return std::min(value, 15 * get_real(run, "balance_ref_dps") * pick(0.25, 0.2) / std::max(1.0, max_hp));
    }
    case 7: case 8: case 9: return std::min(value, pick(0.36, 0.25));
    case 17: return std::min(value, pick(0.6, 0.35));
    default: break;
  }
  const double share = share_of_direct(id);
  if (share <= 0) return value;
  double cap = get_real(run, "balance_ref_hp") * share * pick(1.4, 1.0);
  // Impact can only lower the limit: reference HP 600 allows affix 13 180, or 150 when the impact
  // is 150.
  if (const Value* impact = find(run, "balance03_impact"); impact && impact->is_number()) cap = std::min(cap, as_real(*impact));
  return std::min(value, cap);
}

double hazard_damage(const RuntimeState& m, double amount) {
  const Value& run = m.dungeon;
  if (!has_reference(run)) return amount;
  double cap = get_real(run, "balance_ref_hp") * (get_bool(run, "balance_high_risk") ? 0.25 : 0.18);
  if (const Value* impact = find(run, "balance03_impact"); impact && impact->is_number()) cap = std::min(cap, as_real(*impact));
  return std::min(amount, cap);
}

// Halves a control that starts less than 5 after the last one ended, and records the new end on
// the unit, so call it once per control applied. One of 4 at time 0 ends at 4; another of 4 at
// time 8 lasts 2 and ends at 10.
double control_time(const RuntimeState& m, Value& unit, double elapsed, double duration) {
  if (!has_reference(m.dungeon)) return duration;
  // The default lies far enough back that a unit's first control, from time 0 on, runs in full.
  const double last_end = get_real(unit, "balance_control_end", -100.0);
  const double out = elapsed < last_end + 5.0 ? duration / 2 : duration;
  unit["balance_control_end"] = elapsed + out;
  return out;
}

}  // namespace tovel::BalanceACandidate
