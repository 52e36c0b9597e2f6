/*
 * Turns a freshly generated quest record, an array of cells, into a board commission. The setup
 * step picks the route from the board slot and shapes title, kind and enemies; the assign step
 * then uses that route with a tier and the pools of that tier to fill rewards and drops. Pools are
 * passed in as const and copied, so one set can serve several quests. The order of random draws,
 * gear before materials, is part of the result for a given generator state.
 */
#include "camp/QuestRewards031.hpp"

#include <algorithm>
#include <cmath>

#include "heroes/Equipment032.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::QuestRewards031 {

namespace {

struct RouteRow {
  std::string_view route;
  const char* title;
  Rate rate;
  Rate premium;
};

// Supply and standard carry the same numbers twice, so asking for the premium rate makes a
// difference just for elite and risk.
constexpr RouteRow ROUTE_ROWS[] = {
    {"supply", "补给", {0.55, 0.65, 0.4, 0, 0}, {0.55, 0.65, 0.4, 0, 0}},
    {"standard", "普通", {1.0, 1.0, 0.65, 1, 0}, {1.0, 1.0, 0.65, 1, 0}},
    {"elite", "精英", {1.55, 1.45, 0.95, 1, 1}, {1.85, 1.65, 0.95, 1, 1}},
    {"risk", "高危", {2.1, 1.85, 1.2, 1, 2}, {2.6, 2.2, 1.2, 1, 2}},
};

const RouteRow* route_row(std::string_view route) {
  for (const RouteRow& r : ROUTE_ROWS) {
    if (r.route == route) return &r;
  }
  return nullptr;
}

// Grows a short record with zeros up to the index, so cells may be written in any order without
// leaving nulls.
void set_cell(Value& raw, size_t index, const Value& v) {
  while (raw.size() <= index) raw.push_back(0);
  raw[index] = v;
}

// A product of reals sits a hair above a whole number more often than
// not (100 * 0.55); rounding that up would add a badge nobody earned.
int64_t ceil_tolerant(double x) { return to_int(std::ceil(x - 1e-9)); }

}  // namespace

std::string title(std::string_view route) {
  const RouteRow* r = route_row(route);
  return r ? r->title : "";
}

Rate rate(std::string_view route, bool premium) {
  const RouteRow* r = route_row(route);
  if (!r) return {0, 0, 0, 0, 0};
  return premium ? r->premium : r->rate;
}

int64_t clamp_tier(int64_t tier) { return std::clamp<int64_t>(tier, 1, TIERS); }

std::string setup(Value& raw, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(ROUTES.size()) || !raw.is_array()) return "";
  const std::string route(ROUTES[static_cast<size_t>(index)]);
  set_cell(raw, 0, title(route) + "委托 · " + as_text(get(raw, 0)));
  // Slots 0 to 2 give kind 1, slot 3 gives 2 and slot 4 gives 3.
  set_cell(raw, 1, index <= 2 ? 1 : (index == 3 ? 2 : 3));
  // The generated enemy count is bounded by slot: a count of 5 becomes 1, 2, 2, 3 and 3 for slots
  // 0 to 4.
  const int64_t generated = as_int(get(raw, 4));
  int64_t enemies = 1;
  if (index == 1 || index == 2) enemies = std::min<int64_t>(2, generated);
  if (index >= 3) enemies = std::clamp<int64_t>(generated, 2, 3);
  set_cell(raw, 4, enemies);
  return route;
}

Pools pools(const RuntimeState& m, int64_t tier) {
  tier = clamp_tier(tier);
  Pools out;
  const int64_t rows = static_cast<int64_t>(m.table(ITEM_TABLE).size());
  for (int64_t id = 4; id <= rows; ++id) {
    const int64_t type = to_int(m.number(ITEM_TABLE, id, 7));
    const int64_t rank = to_int(m.number(ITEM_TABLE, id, 24));
    if (rank == tier && type >= 11 && type <= 17) out.gear.push_back(id);
    // Tier 5 takes materials of ranks 3 to 5, tier 2 those of ranks 1 and 2. Rows whose column 29
    // is not positive are left out.
    if (type == 25 && rank >= std::max<int64_t>(1, tier - 2) && rank <= tier && m.number(ITEM_TABLE, id, 29) > 0) {
      out.materials.push_back(id);
    }
  }
  return out;
}

void assign(RuntimeState& m, Value& raw, int64_t tier, double exam_cost, std::string_view route, const Pools& stock) {
  if (!raw.is_array()) return;
  tier = clamp_tier(tier);
  const bool revision = m.balance("reward_revision");
  const bool premium = revision && (route == "elite" || route == "risk");
  const Rate r = rate(route, premium);
  const size_t t = static_cast<size_t>(tier - 1);

  set_cell(raw, 3, 0);
  // For an elite quest at tier 3 with the revision on, experience is 480 * 1.65 = 792 and gold
  // 18000 * 1.85 = 33300. Badges round up and are at least 1, even for an exam cost of 0.
  set_cell(raw, 6, to_int(std::round(static_cast<double>(XP[t]) * r.xp)));
  set_cell(raw, 7, to_int(std::round(static_cast<double>(GOLD[t]) * r.gold)));
  set_cell(raw, 8, std::max<int64_t>(1, ceil_tolerant(exam_cost * r.badges)));
  for (size_t c = 9; c <= 14; ++c) set_cell(raw, c, 0);

  // Drawn entries are erased from these copies, so a quest cannot get the same pool entry twice
  // and the caller's stock stays whole.
  std::vector<int64_t> gear = stock.gear;
  std::vector<int64_t> materials = stock.materials;
  int64_t count = 0;
  // Fills the drop cells from 9 upwards and keeps cell 14 equal to their number. The route table
  // asks for at most 3 draws, which ends at cell 11, well before the count cell.
  auto put = [&](int64_t id) {
    set_cell(raw, static_cast<size_t>(9 + count), id);
    ++count;
    set_cell(raw, 14, count);
  };
  auto draw_gear = [&]() {
    if (gear.empty()) return false;
    const int64_t i = Equipment032::active(m) ? Equipment032::equipment_index(m, gear)
                                              : m.rng.randi_range(0, static_cast<int64_t>(gear.size()) - 1);
    const size_t at = static_cast<size_t>(std::clamp<int64_t>(i, 0, static_cast<int64_t>(gear.size()) - 1));
    put(gear[at]);
    gear.erase(gear.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  };
  for (int64_t i = 0; i < r.gear_draws; ++i) {
    if (!draw_gear()) break;
  }
  for (int64_t i = 0; i < r.material_draws; ++i) {
    if (materials.empty()) {
      // With the revision on, a missing material is replaced by another piece of gear; without it,
      // or once the gear has run out as well, the remaining draws are dropped.
      if (revision && draw_gear()) continue;
      break;
    }
    const size_t at = static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(materials.size()) - 1));
    put(materials[at]);
    materials.erase(materials.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace tovel::QuestRewards031
