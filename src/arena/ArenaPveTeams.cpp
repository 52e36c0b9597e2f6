// The fighters of a PvE duel: warriors as duel configurations, team power,
// and the generated opponent, built in a scratch model that is thrown away.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "arena/ArenaPve.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleEquipmentParameters.hpp"
#include "dungeon/BattleReductionParameters.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Mixer.hpp"
#include "heroes/Recruitment.hpp"
#include "heroes/TacticRadar.hpp"
#include "heroes/Team.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::ArenaPve {

using arena::ActionProfile;
using arena::DuelBattle;
using arena::DuelTables;
using arena::FighterConfig;

namespace {

const char* const TRAITS = "2_角色特性配置表_Table";
const char* const JOBS = "2_职业配置表_Table";
const char* const DRINKS = "3_酒吧商品配置表_Table";
const char* const FIXED = "2_特定角色表_Table";
const char* const RUNES = "1_符文配置表_Table";
const char* const SCRATCH_SLOT = "arena_generation.json";

constexpr int64_t IQ_CAP = 55;
constexpr int64_t COURAGE_CAP = 23;
// Column 10 of a raw row stores growth in units of 22: roster multiplies by this when it writes a
// peak fighter and grow divides by it, so both sides must keep using the same unit.
constexpr int64_t GROWTH_UNIT = 22;
constexpr int64_t TOP_TRAIT_LEVEL = 17;

double round_half(double x) { return std::round(x); }
int64_t rows(const RuntimeState& m, const char* table) { return static_cast<int64_t>(m.table(table).size()); }
double cell(const Value& raw, int64_t i) { return as_real(get(raw, i)); }
int64_t cell_int(const Value& raw, int64_t i) { return as_int(get(raw, i)); }
int64_t roll(Rng& rng, Range r) { return rng.randi_range(r.min, r.max); }

// The list must not be empty; callers check that first. Each call takes one draw from the
// generator, so an extra call shifts every later draw of the same seed.
template <class T>
const T& pick(Rng& rng, const std::vector<T>& list) {
  return list[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(list.size()) - 1))];
}

// A negative slot means the fighter does not have the skill. Three skills are off whatever the
// table says; the others need a 0 in column 17 of their trait row.
bool skill_enabled(const RuntimeState& m, int64_t skill, int64_t slot) {
  if (slot < 0 || skill == 109 || skill == 116 || skill == 149) return false;
  return m.number(TRAITS, skill, 17) == 0;
}

// Works in two passes: a roster entry goes through ranked_config for the base configuration, then
// the combat figures are overwritten with those computed from the model. `aura` holds the team's
// values for traits 67 to 72 at index id - 67, so aura_of takes no other id.
FighterConfig fighter(const RuntimeState& m, const DuelTables& tables, const Value& member,
                      const std::array<double, 6>& aura) {
  const Value& raw = get(member, "raw");
  const int64_t uid = get_int(member, "uid");
  auto aura_of = [&](int64_t id) { return aura[static_cast<size_t>(id - 67)]; };
  const auto p = tactic_point(as_text(get(raw, 52)));
  arena::RosterEntry entry;
  entry.role = cell_int(raw, 2);
  entry.name = as_text(get(raw, 0));
  entry.level = cell_int(raw, 3);
  // The four trait columns are blocks of eight (15 to 22, 23 to 30, 31 to 38, 44 to 51). A count
  // above 8 would read trait ids out of the next block.
  const int64_t count = std::clamp<int64_t>(cell_int(raw, 14), 0, 8);
  for (int64_t i = 0; i < count; ++i)
    entry.traits.push_back(
        Value::array({cell_int(raw, 15 + i), cell_int(raw, 23 + i), cell_int(raw, 31 + i), cell_int(raw, 44 + i)}));
  if (cell(raw, 43) > 200) {
    entry.portrait.push_back(get_text(member, "portrait"));
  } else {
    // The order of the layers matters and is kept; the loop below drops empty and "0" layers
    // without reordering the rest.
    for (int64_t c : {80, 79, 78, 77}) entry.portrait.push_back(as_text(get(raw, c)));
  }
  Value kept = Value::array();
  for (const Value& layer : entry.portrait)
    if (!as_text(layer).empty() && as_text(layer) != "0") kept.push_back(layer);
  entry.portrait = std::move(kept);
  entry.level_cap = Growth::effective_cap(m, member);
  entry.tactic_x = to_int(round_half(p[0] * 10));
  entry.tactic_y = to_int(round_half(p[1] * 10));
  entry.talent = 0;
  entry.experience = -1;
  FighterConfig c = DuelBattle::ranked_config(tables, entry);

  const Value e = BattleEquipmentParameters::preview(m, member);
  const double h = RoleActorParameters::max_hp(m, member);
  c.hp = std::max<int64_t>(1, to_int(round_half(h)));
  c.attack = std::max(1.0, RoleActorParameters::attack_power(m, member) * (1 + Growth::rune(m, 6)) + aura_of(68) * 0.5);
  c.defense = 0;
  // The caps here and on dodge also protect power(), which divides by (1 - reduction) * (1 - dodge
  // * 0.6): at the limits that is 0.35 * 0.67, never zero.
  c.reduction = std::clamp(BattleReductionParameters::base(m, member) + Growth::rune(m, 19) * 0.5 + aura_of(72), 0.0, 0.65);
  c.pierce = std::clamp(aura_of(69), 0.0, 0.65);
  c.hit = get_real(e, "hit") / 10000;
  // Gear and aura give dodge in ten-thousandths, so a sum of 1500 becomes 0.15. Hit and crit are
  // divided the same way.
  c.dodge = std::clamp((Gear::equipment_sum(m, uid, 6) + aura_of(70)) / 10000, 0.0, 0.55);
  c.crit = std::clamp(BattleAttack::critical_chance(m, member, 0) / 10000, 0.0, 0.75);
  c.crit_multiplier = std::clamp(BattleAttack::critical_multiplier(m, member), 1.0, 5.0);
  c.regen = std::clamp(get_real(e, "regen") / 5 + aura_of(67) / 30, 0.0, h * 0.02);
  // A total of 85 gives 0.9; from 297.5 upwards the value stays at 0.65.
  c.think_scale =
      std::clamp(1 - (cell(raw, 6) + Gear::equipment_sum(m, uid, 11) + Growth::rune(m, 4)) / 850, 0.65, 1.0);
  c.stamina_recovery = 1 + std::clamp(aura_of(71), 0.0, 0.35);
  c.actions = DuelBattle::action_profiles(tables, c.role);
  // Action 0 is left as action_profiles made it; power() likewise treats it as the basic action
  // and counts skills from index 1.
  for (size_t i = 1; i < c.actions.size(); ++i) {
    ActionProfile& a = c.actions[i];
    if (a.skill <= 0) continue;
    const int64_t s = Growth::find_slot(raw, a.skill);
    a.enabled = skill_enabled(m, a.skill, s);
    // The columns are read only for an enabled skill, since a missing one has a negative slot.
    // Values 5 and 3 in the two columns give 1 + 0.1 + 0.12 = 1.22.
    a.level_scale = a.enabled ? 1 + 0.025 * (cell(raw, 23 + s) - 1) + 0.06 * (cell(raw, 31 + s) - 1) : 1.0;
  }
  return c;
}

struct Pools {
  std::map<std::pair<int64_t, int64_t>, std::vector<int64_t>> items;  // (slot, rank) -> rows
  std::vector<Value> enchants;
  std::vector<int64_t> runes;
};

// Collects the rows a roster may draw from, once per scratch model. Draws pick by position in
// these lists, so the order in which rows are added is part of what a seed produces.
Pools pools(const RuntimeState& m) {
  Pools out;
  const int64_t item_rows = rows(m, Gear::ITEMS);
  for (int64_t id = 4; id <= item_rows; ++id) {
    const int64_t slot = Equipment032::slot(m, id);
    if (slot >= 0 && slot <= 6) out.items[{slot, Equipment032::rank(m, id)}].push_back(id);
  }
  const int64_t recipes = rows(m, Gear::RECIPES);
  for (int64_t i = 0; i < recipes; ++i) {
    Value r = Gear::recipe_row(m, i);
    if (cell_int(r, 3) != 1 || cell(r, 1) > 7) continue;
    bool adds = false;
    // These are the same columns enchant_score reads; a recipe with nothing above zero in them is
    // left out, so it can't use up one of the few candidate draws.
    for (int64_t c : {5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17}) adds = adds || cell(r, c) > 0;
    if (adds) out.enchants.push_back(std::move(r));
  }
  for (int64_t id = 1; id <= Team::RUNE_IDS; ++id) {
    const int64_t target = to_int(m.number(RUNES, id, 11));
    if (std::find(RUNE_STATS.begin(), RUNE_STATS.end(), target) != RUNE_STATS.end()) out.runes.push_back(id);
  }
  return out;
}

// Rates a recipe by its gain relative to the item's own values, with the less wanted side counted
// at 45%. The floors of 55 and 300 keep a weak item from making a small gain look huge: 10 attack
// on an item with none counts 10 / 55, not a division by zero.
double enchant_score(const Value& r, const Value& item, bool offensive) {
  auto q = [&](int64_t i) { return item_cells::raw(item, i); };
  const double attack = cell(r, 5) + cell(r, 15) * q(2);
  const double health = cell(r, 6) + cell(r, 16) * q(3);
  const double offense = attack / std::max(55.0, q(2)) + (cell(r, 9) + cell(r, 10)) / 10000 + cell(r, 11);
  const double defense = health / std::max(300.0, q(3)) + cell(r, 7) + cell(r, 8) / 10000 +
                         (cell(r, 12) + cell(r, 17) * q(9)) * 2.4 / std::max(300.0, q(3));
  return offensive ? offense + defense * 0.45 : offense * 0.45 + defense;
}

// Walks from the top band down and mixes neighbours around each entry score, so opponents don't
// jump in strength at an edge. For the entry 650 the blend is capped at 40: 690 and above is
// surely the higher band, 630 gets it with chance (630 - 610) / 80 = 0.25. A random number is
// drawn only inside such a zone.
const Band& band(Rng& rng, int64_t score) {
  const auto& b = bands();
  const double s = static_cast<double>(score);
  for (size_t i = 7; i >= 1; --i) {
    const double edge = static_cast<double>(b[i].entry);
    const double blend = std::min(40.0, round_half((edge - static_cast<double>(b[i - 1].entry)) * 0.18));
    if (s >= edge + blend) return b[i];
    if (s >= edge - blend) return rng.randf() < (s - (edge - blend)) / (2 * blend) ? b[i] : b[i - 1];
  }
  return b[0];
}

// Makes one worn item, or an empty Value when the pool has no row of that slot and rank or the
// item can't be made; the caller then leaves the slot empty. Choices are drawn from m.rng, the
// generator the roster uses too.
Value item(RuntimeState& m, const Pools& pools, int64_t slot, int64_t rank, int64_t gold, bool enchanted,
           bool offensive, bool peak, int64_t score) {
  auto group = pools.items.find({slot, rank});
  if (group == pools.items.end() || group->second.empty()) return Value();
  const char* source = score < 175 ? "quest" : score < 1000 ? "elite" : "risk";
  Value it = Gear::item(m, pick(m.rng, group->second), source);
  if (!item_cells::is_item(it)) return Value();
  Value* roll = find(it, "gear_roll");
  if (peak && roll && roll->is_object()) {
    (*roll)["rarity"] = 3;
    (*roll)["quality"] = Equipment032::BANDS[3].high;
    const auto caps = Equipment032::budget(rank, slot);
    std::vector<int64_t> eligible;
    // Only affixes that still come out above zero at 8% of the budget are eligible, so neither of
    // the two picks is wasted. Each pick is erased from the list, which keeps the two different.
    for (int64_t c : Equipment032::POOLS[static_cast<size_t>(slot)])
      if (Equipment032::clean(c, caps[static_cast<size_t>(c)] * 0.08) > 0) eligible.push_back(c);
    Value affixes = Value::array();
    for (int k = 0; k < 2 && !eligible.empty(); ++k) {
      const int64_t at = m.rng.randi_range(0, static_cast<int64_t>(eligible.size()) - 1);
      const int64_t c = eligible[static_cast<size_t>(at)];
      eligible.erase(eligible.begin() + at);
      affixes.push_back(Value::array({c, item_cells::number(Equipment032::clean(c, caps[static_cast<size_t>(c)] * 0.08))}));
    }
    (*roll)["affixes"] = std::move(affixes);
    Equipment032::rebuild(m, it);
  }
  Gear::assign_identity(m, it);
  // The gold level is set before the enchantment, so enchant_score and material_result both work
  // on the item at its final level.
  Equipment032::set_gold_level(m, it, gold);
  if (!enchanted) return it;
  // A recipe fits when its column 0 is 0 or equals the slot plus 11, so slot 2 takes recipes of
  // 13. Column 1 is limited to 2 below a score of 350 and to 4 below 1500.
  const int64_t category = Equipment032::slot(m, item_cells::row_of(it)) + 11;
  std::vector<const Value*> allowed;
  for (const Value& r : pools.enchants) {
    const int64_t c0 = cell_int(r, 0);
    if (c0 != 0 && c0 != category) continue;
    if (score < 1500 && cell(r, 1) > (score < 350 ? 2 : 4)) continue;
    allowed.push_back(&r);
  }
  if (allowed.empty()) return it;  // nothing to draw from: no draw
  std::vector<const Value*> candidates;
  // A peak item compares every allowed recipe. Others compare up to three draws, which may repeat
  // a recipe, so they tend to get a good one but not surely the best.
  if (peak) {
    candidates = allowed;
  } else {
    const size_t n = std::min<size_t>(3, allowed.size());
    for (size_t k = 0; k < n; ++k) candidates.push_back(pick(m.rng, allowed));
  }
  const Value* best = candidates.front();
  double best_score = enchant_score(*best, it, offensive);
  for (size_t k = 1; k < candidates.size(); ++k) {
    const double s = enchant_score(*candidates[k], it, offensive);
    if (s > best_score) {
      best = candidates[k];
      best_score = s;
    }
  }
  Value made = Gear::material_result(m, it, *best);
  if (item_cells::is_item(made)) it = std::move(made);
  it["enchanted"] = true;
  return it;
}

// Raises a member to its level in one step and never lowers it. With 33 in column 10 growth is
// 1.5, so a job value of 7 gives ceil(10.5) = 11 per level and 220 over 20 levels. The rounding up
// happens per level, before the multiplication.
void grow(RuntimeState& m, Value& member, int64_t level, bool peak) {
  Value& raw = member["raw"];
  const int64_t cap = Growth::effective_cap(m, member);
  const int64_t target = peak ? cap : std::min(level, cap);
  const double gained = static_cast<double>(std::max<int64_t>(0, target - cell_int(raw, 3)));
  const double g = cell(raw, 10) / GROWTH_UNIT;
  const int64_t role = cell_int(raw, 2);
  raw[12] = item_cells::number(cell(raw, 12) + gained * std::ceil(m.number(JOBS, role, 5) * g));
  raw[11] = item_cells::number(cell(raw, 11) + gained * std::ceil(m.number(JOBS, role, 10) * g));
  raw[3] = target;
  // Column 8 takes the value of column 12, so this has to follow the raise above.
  raw[8] = raw[12];
  Growth::refresh_member(m, member);
}

// Several rosters are built in turn on one scratch model, so everything the last one left behind
// must go: leftover runes or items would count for the next team. The random generator is left
// alone, which is why successive rosters differ.
void reset(RuntimeState& m) {
  m.members = Value::array();
  m.equipped = Value::object();
  m.next_id = 1;
  m.next_item_id = 1;
  Value& slots = m.saved_table_mut(Team::RUNE_TABLE);
  if (slots.is_array())
    for (Value& row : slots)
      if (row.is_array())
        for (Value& c : row) c = 0;
  m.rune_tokens.assign(static_cast<size_t>(Team::RUNE_SLOTS), 0);
  Team::initialize(m);
}

// Generates a whole team for a score. The sequence of draws is what ties a team to its seed:
// adding, removing or moving one changes everything drawn after it, including the fixed-seed peak
// teams.
std::vector<FighterConfig> roster(RuntimeState& m, const DuelTables& tables, const Pools& pools, int64_t score,
                                  int64_t plan_index) {
  Rng& rng = m.rng;
  const Band& b = band(rng, score);
  const bool peak = score >= 5000;
  // Carries strength on past the last band, from 0 at 2200 to 1 at 5000. At 3600 it is 0.5, which
  // adds 4 runes, 1 trait level, 90 levels, 1 gold level and 1 enchantment.
  const double late = std::clamp((static_cast<double>(score) - 2200) / 2800, 0.0, 1.0);
  const int64_t team_rows = std::max<int64_t>(1, rows(m, Team::TEAM_TABLE));
  // A band with a top level of 90 gives team level 3 + 1 = 4, limited to the rows of the team
  // table.
  const int64_t team_level =
      peak ? team_rows
           : std::clamp<int64_t>(to_int(std::ceil(static_cast<double>(b.level.max) / 30)) + 1, 1, team_rows);
  // Must come before the team level, difficulty and runes are set; the rune capacity is then asked
  // with the new team level in place.
  reset(m);
  m.team_level = team_level;
  const int64_t licence = b.item_rank.max;
  m.set_data_value(data_row::DIFFICULTY, licence);

  std::vector<int64_t> rune_pool;
  for (int64_t id : pools.runes)
    if (score >= 650 || id > 45) rune_pool.push_back(id);
  const int64_t capacity = Team::rune_capacity(m);
  const int64_t rune_count =
      peak ? capacity : std::min(capacity, roll(rng, b.runes) + to_int(round_half(8 * late)));
  for (int64_t i = 0; i < rune_count && !rune_pool.empty(); ++i) {
    int64_t id = pick(rng, rune_pool);
    // For a peak team a drawn id of 50 becomes 5. At the other end, scores below 650 draw only ids
    // above 45.
    if (peak && id > 45) id -= 45;
    Team::add_rune(m, id);
  }

  // Shared by all three fighters: below a score of 175 the team as a whole gets at most two
  // enchanted items.
  int64_t novice_enchants = 0;
  const Plan& plan = plans()[static_cast<size_t>(plan_index)];
  std::vector<int64_t> taken;
  const int64_t drink_rows = rows(m, DRINKS);
  for (int64_t pos = 0; pos < 3; ++pos) {
    std::vector<int64_t> roles;
    // Scores below 1000 use only roles up to 17, and no role appears twice in a team.
    for (int64_t r : plan.roles[static_cast<size_t>(pos)])
      if ((score >= 1000 || r <= 17) && std::find(taken.begin(), taken.end(), r) == taken.end()) roles.push_back(r);
    if (roles.empty()) continue;  // the shipped plans always keep one
    const int64_t role = pick(rng, roles);
    taken.push_back(role);
    const double boost = peak ? m.number(Team::TEAM_TABLE, team_level, 9) / 100 : rng.randf_range(0.88, 1.12);
    const int64_t drink = std::min(drink_rows - 1, to_int(round_half(static_cast<double>(licence - 1) * 2)));
    // A peak fighter of role 18 or higher is recruited as a fixed candidate: role 22 becomes 215,
    // whose row in the fixed table is 15.
    const int64_t candidate = peak && role >= 18 ? 211 + role - 18 : role;
    Value member = Recruitment::generate(m, candidate, drink, boost);
    // A failed recruitment skips the position, so a team can have fewer than three fighters.
    if (!member.is_object() || member.empty()) continue;
    Value& raw = member["raw"];
    if (peak) {
      const double innate = candidate >= 211 ? m.number(FIXED, candidate - 200, 11) : 0.0;
      raw[6] = IQ_CAP;
      raw[7] = COURAGE_CAP;
      raw[10] = item_cells::number((1 + 0.1 * (boost + innate + m.number(DRINKS, drink + 1, 16) + 1)) * GROWTH_UNIT +
                                   std::floor(GROWTH_UNIT / 2.0));
    }
    const int64_t trait_count = peak ? 8 : roll(rng, b.traits);
    // The first traits stay as recruitment made them, up to 5 for a fixed candidate and 2 for
    // others. Only the slots after them are filled from the passives.
    const int64_t innate_count = std::min<int64_t>(trait_count, candidate >= 211 ? 5 : 2);
    std::vector<int64_t> passive;
    for (int64_t id : PASSIVES) {
      // A passive the fighter already has is left out, and each one drawn later is erased, so no
      // passive is added twice. Ids from 67 up, which include the team-wide auras, need a score of
      // 350.
      bool innate = false;
      for (int64_t i = 0; i < innate_count; ++i) innate = innate || cell_int(raw, 15 + i) == id;
      if (!innate && (score >= 350 || id < 67)) passive.push_back(id);
    }
    raw[14] = trait_count;
    const bool fixed = candidate >= 211;
    for (int64_t i = 0; i < trait_count; ++i) {
      if (i >= innate_count) {
        if (peak && i == innate_count) {
          raw[static_cast<size_t>(15 + i)] = 95;
        } else if (!passive.empty()) {
          const int64_t at = rng.randi_range(0, static_cast<int64_t>(passive.size()) - 1);
          raw[static_cast<size_t>(15 + i)] = passive[static_cast<size_t>(at)];
          passive.erase(passive.begin() + at);
        }
      }
      raw[static_cast<size_t>(23 + i)] =
          peak ? TOP_TRAIT_LEVEL
               : std::min(TOP_TRAIT_LEVEL, roll(rng, b.trait_level) + to_int(round_half(late * 2)));
      // Fixed candidates keep column 31 of their own traits. Other traits get 1 up to the table's
      // maximum, held to 3, or to 2 below a score of 650.
      if (!fixed || i >= innate_count) {
        const int64_t top = std::clamp<int64_t>(to_int(m.number(TRAITS, cell_int(raw, 15 + i), 11)), 1, 3);
        raw[static_cast<size_t>(31 + i)] =
            peak ? top : rng.randi_range(1, std::min<int64_t>(top, score < 650 ? 2 : 3));
      }
      raw[static_cast<size_t>(44 + i)] = 0;
    }
    const double bias = rng.randf_range(0.8, 1.12);
    // The third fighter starts from x = 255 and lands between 204 and 285.6, the other two between
    // 272 and 380.8. The point is stored as text, which fighter() reads back through tactic_point.
    const double x = std::clamp((pos == 2 ? 255.0 : 340.0) * bias, 200.0, 460.0);
    const double y = rng.randf_range(583, 705);
    raw[52] = TacticRadar::format({x, y});
    Growth::refresh_member(m, member);
    // Runs after the traits are written and the member refreshed, because grow asks for the
    // member's level cap. At a score of 3600 the band's 350 to 550 becomes 440 to 640 before that
    // cap applies.
    grow(m, member, roll(rng, b.level) + to_int(round_half(late * 180)), peak);
    const int64_t uid = get_int(member, "uid");
    m.members.push_back(member);

    // The order in which slots are filled. A front fighter with three items wears slots 0, 2 and
    // 6, a back one 0, 6 and 4. Enchantments go to the first slots of the order too, and from the
    // third item on gold may be up to 2 lower.
    static const std::array<int64_t, 7> FRONT{0, 2, 6, 3, 1, 4, 5}, BACK{0, 6, 4, 3, 2, 1, 5};
    const auto& order = pos == 0 ? FRONT : BACK;
    const int64_t count = roll(rng, b.items);
    int64_t enchants = peak ? 7 : roll(rng, b.enchants) + to_int(round_half(late));
    if (score < 175) enchants = std::min(enchants, std::max<int64_t>(0, 2 - novice_enchants));
    const int64_t limit = licence >= 11 ? 20 : licence >= 7 ? 15 : licence >= 4 ? 10 : 5;
    Value slots = Value::array();
    for (int s = 0; s < Gear::SLOTS; ++s) slots.push_back(nullptr);
    for (int64_t i = 0; i < count && i < 7; ++i) {
      const int64_t slot = order[static_cast<size_t>(i)];
      const int64_t rank = roll(rng, b.item_rank);
      int64_t gold = roll(rng, b.gold) + to_int(round_half(2 * late));
      if (i >= 2) gold -= rng.randi_range(0, 2);
      // Gold level 20 is kept for peak teams; others stop at 19 or at the lower limit their
      // licence sets.
      gold = peak ? 20 : std::clamp<int64_t>(gold, 0, std::min<int64_t>(limit, 19));
      Value it = item(m, pools, slot, rank, gold, i < enchants, pos > 0 || slot == 0, peak, score);
      if (!item_cells::is_item(it)) continue;
      if (get_bool(it, "enchanted")) ++novice_enchants;
      slots[static_cast<size_t>(slot)] = std::move(it);
    }
    m.equipped[std::to_string(uid)] = std::move(slots);
  }
  // Has to wait until every fighter is a member with its items under its uid, since gear sums are
  // looked up by uid and auras need the whole team.
  return fighters(m, tables, m.members);
}

// Builds the throwaway model with an in-memory save and read_only set. The balance fields are not
// constructor arguments, so they are copied by hand; otherwise the opponent could be computed
// under other rules than the player's team.
std::unique_ptr<RuntimeState> scratch(const RuntimeState& live) {
  auto m = std::make_unique<RuntimeState>(live.data(), std::make_unique<MemorySaveBackend>(SCRATCH_SLOT),
                                          live.clock(), live.files(), live.model_rules());
  m->read_only = true;
  m->balance03 = live.balance03;
  m->balance_a = live.balance_a;
  m->balance_seed = live.balance_seed;
  m->calibration_hp = live.calibration_hp;
  m->v02 = live.v02;
  return m;
}

// The strongest of 12 rosters at score 5000, kept in the cache by plan. The fixed seed makes the
// team independent of the duel's own seed. The returned reference stays valid when other plans are
// added, as map insertion does not move entries.
const std::vector<FighterConfig>& peak_team(RuntimeState& m, const DuelTables& tables, const Pools& pools,
                                            PeakTeams& cache, int64_t plan) {
  auto found = cache.find(plan);
  if (found != cache.end()) return found->second;
  const uint64_t seed = m.rng.seed(), state = m.rng.state();
  m.rng.set_seed(static_cast<uint64_t>(50000 + plan));
  std::vector<FighterConfig> best;
  double best_power = 0;
  for (int k = 0; k < 12; ++k) {
    auto team = roster(m, tables, pools, 5000, plan);
    const double p = power(team);
    if (k == 0 || p > best_power) {
      best = std::move(team);
      best_power = p;
    }
  }
  // The caller's generator goes back to where it was, so the rest of an opponent doesn't depend on
  // whether the peak team was already cached.
  m.rng.set_seed(seed);
  m.rng.set_state(state);
  return cache.emplace(plan, std::move(best)).first->second;
}

}  // namespace

// Each position needs a role up to 17 that the earlier positions can't have taken, or a low score
// could leave it unfilled. The index matters, as PEAK_PLAN refers to the first plan.
const std::array<Plan, 5>& plans() {
  static const std::array<Plan, 5> p{{
      {"前排护后排", {{{6, 12, 13, 22}, {7, 14, 15, 23}, {3, 9}}}},
      {"双近战突进", {{{1, 12, 13, 22}, {4, 5, 17, 24}, {2, 8, 18, 19}}}},
      {"远程拉扯", {{{6, 11, 21}, {7, 14, 15, 23}, {9, 14, 15, 23}}}},
      {"治疗续航", {{{6, 12, 13, 22}, {3}, {7, 9, 10, 16, 20}}}},
      {"双输出爆发", {{{2, 8, 18, 19}, {4, 10, 16, 20}, {5, 7, 15, 23}}}},
  }};
  return p;
}

// Rows follow the field order of Band and must rise by entry score: band() walks them from the
// last and takes the gap to the row before as the width of its blend.
const std::array<Band, 8>& bands() {
  static const std::array<Band, 8> b{{
      {0, {1, 10}, {1, 1}, {1, 3}, {0, 1}, {0, 0}, {1, 2}, {1, 2}, {0, 0}},
      {75, {8, 25}, {1, 2}, {3, 5}, {1, 3}, {0, 1}, {2, 3}, {1, 4}, {0, 1}},
      {175, {20, 50}, {2, 4}, {4, 6}, {2, 5}, {0, 1}, {2, 4}, {2, 7}, {1, 3}},
      {350, {45, 90}, {4, 6}, {5, 7}, {4, 8}, {1, 2}, {3, 5}, {4, 10}, {2, 5}},
      {650, {80, 150}, {6, 8}, {6, 7}, {7, 12}, {1, 3}, {4, 6}, {7, 14}, {4, 8}},
      {1000, {130, 250}, {8, 10}, {7, 7}, {10, 15}, {2, 4}, {4, 7}, {10, 17}, {6, 10}},
      {1500, {220, 400}, {10, 11}, {7, 7}, {13, 18}, {3, 5}, {5, 8}, {13, 20}, {8, 14}},
      {2200, {350, 550}, {11, 11}, {7, 7}, {15, 19}, {4, 6}, {6, 8}, {16, 20}, {12, 18}},
  }};
  return b;
}

// The auras of the whole team are gathered first, then every fighter gets them, the holder
// included. Equal auras don't add up: values of 0.1 and 0.2 give 0.2.
std::vector<FighterConfig> fighters(const RuntimeState& m, const DuelTables& tables, const Value& members) {
  std::array<double, 6> aura{};
  for (const Value& member : members)
    for (int64_t id = 67; id <= 72; ++id)
      aura[static_cast<size_t>(id - 67)] =
          std::max(aura[static_cast<size_t>(id - 67)], Growth::trait_value(m, get(member, "raw"), id));
  std::vector<FighterConfig> out;
  for (const Value& member : members) out.push_back(fighter(m, tables, member, aura));
  return out;
}

// Estimates a team as the geometric mean of summed damage and summed survival: 180 damage with
// 4500 survival is 1000, and doubling both gives 2000. Both sums have a floor of 1, so the result
// is above zero even for an empty team and opponent() can divide by it.
double power(const std::vector<FighterConfig>& team) {
  double dps = 0, survival = 0;
  for (const FighterConfig& f : team) {
    const double c = f.tactic ? (*f.tactic)[2] / 10000 : 0.0;
    double strength = 0, support = 0;
    int64_t count = 0;
    for (size_t i = 1; i < f.actions.size(); ++i) {
      const ActionProfile& a = f.actions[i];
      if (!a.enabled || a.skill <= 0) continue;
      const double scale = a.level_scale;
      // Skills 6 and 107 add to survival instead of damage, yet they still count in the average
      // below and so lower the damage rate.
      const double output = a.skill == 6 || a.skill == 107 ? 0.0 : a.force * scale;
      strength += output / (a.duration + f.think_scale * 0.7 + a.stamina / 24);
      ++count;
      if (a.skill == 6) support += 0.45 * c * scale;
      if (a.skill == 107) support += 0.22 * c * scale;
    }
    const double first = f.actions.empty() ? 0.0 : f.actions.front().duration;
    double rate = 1 / (first + f.think_scale * 0.7 + 14.0 / 24);
    // Moves from the basic rate towards the average skill rate by `c`: basic 0.5, skills 0.9 and c
    // = 0.5 give 0.7. Without a tactic c is 0 and the basic rate stands.
    if (count > 0) rate += (strength / static_cast<double>(count) - rate) * c;
    const double hit = std::clamp(0.83 + f.hit, 0.45, 1.0);
    const double crit = 1 + f.crit * (f.crit_multiplier - 1);
    const double reach = std::clamp(0.85 + f.reach / 1000, 0.9, 1.18);
    dps += f.attack * rate * hit * crit * reach * (1 + f.pierce * 0.2);
    survival += (static_cast<double>(f.hp) + f.regen * 12) * (1 + support) / ((1 - f.reduction) * (1 - f.dodge * 0.6));
  }
  return 1000 * std::sqrt(std::max(1.0, dps) / 180 * std::max(1.0, survival) / 4500);
}

// Picks a score near the rating, generates up to six teams for it, keeps the one closest to the
// target power and scales away the remaining gap. The same seed and rating give the same opponent
// under the same tables.
Opponent opponent(const RuntimeState& live, const DuelTables& tables, PeakTeams& peak_teams, int64_t rating,
                  int64_t losses, int64_t seed) {
  auto scratch_model = scratch(live);
  RuntimeState& m = *scratch_model;
  m.rng.set_seed(static_cast<uint64_t>(seed));
  const Pools p = pools(m);
  // A rating of 500 gives a spread of 55. Only a rating of 5000 or more reaches the peak score;
  // below that the score stops at 4999, however high the jitter.
  const int64_t spread = std::clamp<int64_t>(to_int(round_half(15 + static_cast<double>(rating) * 0.08)), 15, 80);
  const int64_t jitter = m.rng.randi_range(-spread, spread);
  const int64_t score = rating >= MAX_STRENGTH ? MAX_STRENGTH : std::clamp<int64_t>(rating + jitter, 0, MAX_STRENGTH - 1);
  const double discount = protection(losses);
  int64_t plan = m.rng.randi_range(0, 4);
  if (score == MAX_STRENGTH) plan = PEAK_PLAN;
  double peak_power = 0;
  std::vector<FighterConfig> team;
  // target_power uses the peak only from 3000 up, so the costly peak team is not built for lower
  // scores.
  if (score >= PROTECTION_START) {
    const auto& peak = peak_team(m, tables, p, peak_teams, PEAK_PLAN);
    peak_power = power(peak);
    if (score == MAX_STRENGTH) team = peak;
  }
  const double target = target_power(score, peak_power);
  if (score < MAX_STRENGTH) {
    double best_error = 0;
    for (int k = 0; k < 6; ++k) {
      auto candidate = roster(m, tables, p, score, plan);
      // The logarithm makes twice too strong and half as strong equally bad. The search ends early
      // once a team is within 8% of the target.
      const double error = std::fabs(std::log(power(candidate) / target));
      if (k == 0 || error < best_error) {
        team = std::move(candidate);
        best_error = error;
      }
      if (best_error <= std::log(1.08)) break;
    }
  }
  // Attack scales the damage sum, hp and regen scale the survival sum, so power changes by about
  // this same factor. A target of 6000, a team of 5000 and five losses give 1.2 * 0.9 = 1.08.
  const double factor = target / power(team) * (1 - discount);
  for (FighterConfig& f : team) {
    f.hp = std::max<int64_t>(1, to_int(round_half(static_cast<double>(f.hp) * factor)));
    f.attack *= factor;
    f.regen *= factor;
  }
  return {OPPONENT, score, std::move(team)};
}

// band() returns a reference into the static array of bands(), so the pointer difference is the
// index.
int64_t band_index(Rng& rng, int64_t score) { return &band(rng, score) - bands().data(); }

// Returns the team as generated, without the target scaling and loss protection opponent()
// applies. Members and items are copied out before the scratch model goes.
Roster roster_for_check(const RuntimeState& live, const DuelTables& tables, int64_t score, int64_t plan,
                        int64_t seed) {
  auto m = scratch(live);
  m->rng.set_seed(static_cast<uint64_t>(seed));
  auto team = roster(*m, tables, pools(*m), score, plan);
  return {m->members, m->equipped, std::move(team)};
}

int64_t demo_change(int64_t own, int64_t result) {
  if (result < 0) return 0;
  // A loss never takes more than the player has: with 10 points it is -10, with none or fewer it
  // is 0.
  return result == 1 ? PREVIEW_SCORE_CHANGE : -std::min(std::max<int64_t>(own, 0), PREVIEW_SCORE_CHANGE);
}

}  // namespace tovel::ArenaPve
