/*
 * Sets up an exam or commission battle in the run record and later settles it. configure_battle
 * chooses tier, affixes, enemy count, level and health multiplier, then builds the enemies from
 * them. It leaves the mode, the difficulty and a copy of the commission in m.dungeon, and resolve
 * works from those. The state of the exam and of the board's listing lives in m.progression and is
 * moved to running at the start and onwards at the end.
 */
#include "heroes/ExamBattles.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "heroes/Balance03.hpp"
#include "heroes/BalanceBattles.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Progression.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Progression {

namespace {

constexpr int64_t AFFIX_IDS = 33;
// Permit table columns.
constexpr int64_t COMMISSION_AFFIXES = 6;
constexpr int64_t COMMISSION_AFFIX_LEVEL = 8;
constexpr int64_t EXAM_BOSS = 11;
constexpr int64_t EXAM_LEVEL = 12;
constexpr int64_t HP_MULTIPLIER_BASE = 28;  // + type: columns 29-31
constexpr int64_t RISK_MULTIPLIER = 31;
constexpr int64_t POOL_BASE = 32;  // + type: columns 33-35
constexpr int64_t TRAINING_CHARGES = 40;
// Commission raw cells.
constexpr size_t TYPE = 1;
constexpr size_t DEPOSIT = 3;
constexpr size_t ENEMIES = 4;
constexpr size_t XP = 6;
constexpr size_t GOLD = 7;
constexpr size_t BADGES = 8;
// Drop cells run from 9 to 13, directly before the count in cell 14, which is why resolve reads at
// most five.
constexpr size_t FIRST_DROP = 9;
constexpr size_t DROPS = 14;
constexpr size_t LEVEL = 16;

double permit(const RuntimeState& m, int64_t tier, int64_t column) { return m.number(DIFFICULTY_TABLE, tier, column); }

double raw_cell(const Value& quest, size_t cell) { return as_real(get(get_array(quest, "raw"), cell)); }

bool layer_on(const RuntimeState& m) { return m.balance03.is_object() && !m.balance03.empty(); }

// The board's commission with `uid`, or null.
Value* board_quest(RuntimeState& m, int64_t uid) {
  // The result points into the board's own list, so a write through it changes the board. It must
  // not be kept once that list is changed.
  Value* quests = find(m.progression, "quests");
  if (!quests || !quests->is_array()) return nullptr;
  for (Value& q : *quests)
    if (get_int(q, "uid") == uid) return &q;
  return nullptr;
}

// `count` affixes drawn from ids 1..33 without repeats, levels in [1, cap].
void draw_affixes(RuntimeState& m, int64_t count, int64_t cap) {
  std::vector<int64_t> candidates;
  for (int64_t id = 1; id <= AFFIX_IDS; ++id) candidates.push_back(id);
  // configure_battle has just reset this list to empty, so it holds this battle's draw alone.
  Value& effects = m.dungeon["effects"];
  for (int64_t i = 0; i < count && !candidates.empty(); ++i) {
    const int64_t index = m.rng.randi_range(0, static_cast<int64_t>(candidates.size()) - 1);
    const int64_t id = candidates[static_cast<size_t>(index)];
    // Taking the drawn id out is what prevents repeats: the first draw has 33 candidates, the
    // second 32.
    candidates.erase(candidates.begin() + index);
    effects.push_back({{"id", id}, {"level", m.rng.randi_range(1, cap)}});
  }
}

int64_t enemy_id(RuntimeState& m, bool exam, int64_t tier, int64_t pool) {
  int64_t id = 0;
  if (exam) {
    id = to_int(permit(m, tier, EXAM_BOSS));
  } else {
    // Column 1 of a pool row is its number of entries and the ids follow it. With 4 entries the
    // draw picks one of columns 2 to 5.
    const int64_t n = to_int(m.number(Dungeon::POOLS, pool, 1));
    id = to_int(m.number(Dungeon::POOLS, pool, m.rng.randi_range(2, 1 + n)));
  }
  // A damaged cell gives enemy 1 rather than an id the save refuses.
  return id >= 1 && id <= 104 ? id : 1;
}

}  // namespace

void configure_battle(RuntimeState& m, const Value& options) {
  Value& run = m.dungeon;
  const std::string mode = get_text(options, "mode", "tower");
  run["mode"] = mode;
  // A tower run gets nothing but its mode here; its other fields stay as the caller left them.
  if (mode == "tower") return;
  const bool exam = mode == "exam";
  // At least 1 even for an empty table, because std::clamp needs an upper bound no lower than its
  // lower one.
  const int64_t rows = std::max<int64_t>(1, static_cast<int64_t>(m.table(DIFFICULTY_TABLE).size()));

  Value quest = Value::object();
  Value* listed = exam ? nullptr : board_quest(m, get_int(options, "quest_uid"));
  // An unlisted uid leaves an empty object, which then reads as tier 1.
  if (listed) quest = *listed;
  const int64_t tier = exam ? difficulty(m) : std::clamp<int64_t>(get_int(quest, "difficulty", 1), 1, rows);
  run["difficulty"] = tier;
  run["monsters"] = Value::array();
  run["effects"] = Value::array();
  run["time_limit"] = 0;
  int64_t count = 1;
  // These starting values are the exam's; a commission replaces level, multiplier and pool below.
  double level = permit(m, tier, EXAM_LEVEL);
  double multiplier = 1.0;
  int64_t pool = tier;

  if (exam) {
    m.progression["exam"]["state"] = "running";
    BalanceACandidate::prepare_exam(m, tier);
    int64_t cap = 0, affixes = 0;
    if (Encounter034::enabled(m)) {
      cap = to_int(Encounter034::tier_value(Encounter034::tuning(m), "exam_affix_level", tier));
      affixes = tier <= 5 ? 1 : 2;
    } else {
      cap = Dungeon::effect_level_cap(std::max<int64_t>(1, get_int(run, "floor", 1)));
      // Here the level cap is also the number of affixes: a cap of 4 draws four affixes of levels
      // 1 to 4, and no more than 33 can be drawn.
      affixes = std::min<int64_t>(AFFIX_IDS, cap);
    }
    draw_affixes(m, affixes, cap);
  } else {
    if (listed) (*listed)["status"] = "running";
    run["quest_uid"] = get_int(options, "quest_uid");
    // The copy carries the reward figures to resolve, while quest_uid lets it find the listing
    // again.
    run["quest"] = quest;
    run["achievement_quest_batch"] = get_int(m.progression, "quest_batch");
    // The deposit is charged at the start in whole coins, so 12.9 takes 12. resolve itself has no
    // step that pays it back.
    m.gold -= std::floor(raw_cell(quest, DEPOSIT));
    // Held to 1..3 because it is added to the column bases: type 2 reads its multiplier from
    // column 30 and its pool from column 34.
    const int64_t type = std::clamp<int64_t>(to_int(raw_cell(quest, TYPE)), 1, 3);
    count = std::max<int64_t>(1, to_int(raw_cell(quest, ENEMIES)));
    level = raw_cell(quest, LEVEL);
    pool = to_int(permit(m, tier, POOL_BASE + type));
    multiplier = permit(m, tier, HP_MULTIPLIER_BASE + type);
    if (type == 3) {
      // The roll is made in hundredths, and the floor of 100 keeps the range valid. A cell of 1.8
      // rolls 100 to 180, that is 1.00 to 1.80.
      const int64_t top = std::max<int64_t>(100, to_int(std::floor(multiplier * 100)));
      multiplier = static_cast<double>(m.rng.randi_range(100, top)) / 100.0;
    }
    if (type == 2) multiplier = 1.35;
    // Squeezes the roll into 1.45 to 1.70. With a cell of 3 and a roll of 2 it gives 1.45 + 0.25 *
    // 1 / 2 = 1.575; the lower limit of 1 on the divisor avoids dividing by zero when the cell is
    // 1.
    if (type == 3) multiplier = 1.45 + 0.25 * (multiplier - 1) / std::max(1.0, permit(m, tier, RISK_MULTIPLIER) - 1);
    draw_affixes(m, std::min<int64_t>(AFFIX_IDS, to_int(permit(m, tier, COMMISSION_AFFIXES))),
                 std::max<int64_t>(1, to_int(permit(m, tier, COMMISSION_AFFIX_LEVEL))));
  }
  level = std::max(1.0, level);

  if (layer_on(m)) {
    if (exam) {
      Balance03::trim_effects(run, tier <= 5 ? 1 : 2);
      // Tiers above 11 share the last index used here, 10.
      if (!Encounter034::enabled(m)) run["balance03_impact"] = Balance03::IMPACT[static_cast<size_t>(std::min<int64_t>(tier, 11) - 1)] * 1.35;
    } else {
      Balance03::prepare_quest(m, quest, tier, count, multiplier);
    }
  }

  const bool hero_ai = get_bool(run, "hero_ai_enabled");
  for (int64_t i = 0; i < count; ++i) {
    Value enemy = Dungeon::monster_stats(m, enemy_id(m, exam, tier, pool), level, 0, multiplier);
    enemy["uid"] = i + 1;
    enemy["rewarded"] = false;
    if (exam) BalanceACandidate::exam_stats(m, tier, enemy);
    if (layer_on(m)) Balance03::apply_enemy(m, enemy, tier, !exam);
    if (hero_ai) {
      const double health = BalanceACandidate::hero_ai_encounter_health(mode, tier);
      // Applied after both balance steps, so it scales whatever health they leave. Rounding up
      // keeps a small positive value from becoming 0.
      enemy["hp"] = BalanceACandidate::stored(std::ceil(get_real(enemy, "hp") * health));
      enemy["max_hp"] = BalanceACandidate::stored(std::ceil(get_real(enemy, "max_hp") * health));
    }
    // The battle's enemies fall in one after another, in list order.
    MonsterMotion::begin(m, enemy, i + 1);
    // The second enemy stands at 200 and uses no random draw; the others are placed between 800
    // and 1200.
    enemy["x"] = i == 1 ? 200.0 : static_cast<double>(m.rng.randi_range(800, 1200));
    run["monsters"].push_back(std::move(enemy));
  }
  // This is a copy of the first enemy, so the list must not be empty, and later writes to one do
  // not reach the other.
  run["monster"] = run["monsters"][0];
  DungeonHazards::refresh(m);
}

void resolve(RuntimeState& m, const std::string& reason) {
  Value& run = m.dungeon;
  const std::string mode = get_text(run, "mode", "tower");
  if (mode == "tower" || get_bool(run, "progression_resolved")) return;
  // Set before anything is paid, so a call made during the steps below also stops at the test
  // above.
  run["progression_resolved"] = true;
  const bool won = reason == "victory";

  if (mode == "exam") {
    const int64_t level = difficulty(m);
    Value& exam = m.progression["exam"];
    // The permit must still be at the tier the exam was fought for. Otherwise even a win only sets
    // the exam back to ready.
    if (won && level == get_int(run, "difficulty")) {
      const int64_t rows = std::max<int64_t>(1, static_cast<int64_t>(m.table(DIFFICULTY_TABLE).size()));
      // A win at tier 4 raises the permit to 5 and takes the training charges from row 5. At the
      // last row the tier stays, but the rest is still reset.
      const int64_t raised = std::min(level + 1, rows);
      m.set_data_value(data_row::DIFFICULTY, raised);
      m.set_data_value(data_row::TRAINING_CHARGES, permit(m, raised, TRAINING_CHARGES));
      m.set_data_cell(data_row::EXAM_FLAGS, 0, 0);
      m.set_data_cell(data_row::EXAM_FLAGS, 1, 0);
      exam = {{"state", "idle"}};
    } else {
      exam["state"] = "ready";
    }
  } else {
    // Rewards come from the copy made at the start, so they do not depend on the listing still
    // being there.
    const Value raw_quest = get_object(run, "quest");
    Value* listed = board_quest(m, get_int(run, "quest_uid"));
    if (listed) (*listed)["status"] = won ? "completed" : "available";
    if (won) {
      m.set_data_value(data_row::HERO_MEDALS,
                       m.data_value(data_row::HERO_MEDALS) + static_cast<double>(to_int(raw_cell(raw_quest, BADGES))));
      m.set_data_value(data_row::QUESTS_COMPLETED, m.data_value(data_row::QUESTS_COMPLETED) + 1);
      run["gold"] = BalanceACandidate::stored(get_real(run, "gold") + raw_cell(raw_quest, GOLD));
      run["xp"] = BalanceACandidate::stored(get_real(run, "xp") + raw_cell(raw_quest, XP));
      // The run's own total gets the plain figure, while the experience awarded is raised by the
      // rune: 200 with a rune value of 0.1 awards 220.
      Dungeon::award_experience(m, raw_cell(raw_quest, XP) * (1 + Growth::rune(m, 31)), "expedition");
      const std::string route = get_text(raw_quest, "balance_route", "standard");
      // Only the elite and risk routes reach Gear::item under their own name; any other route
      // counts as quest.
      const std::string source = route == "elite" || route == "risk" ? route : "quest";
      const size_t drops = static_cast<size_t>(std::clamp<int64_t>(to_int(raw_cell(raw_quest, DROPS)), 0, 5));
      for (size_t d = 0; d < drops; ++d) {
        const int64_t id = to_int(raw_cell(raw_quest, FIRST_DROP + d));
        // Rows below 4 yield no item, so such a cell is skipped and the remaining drops are still
        // tried.
        if (id < 4) continue;
        Value item = Gear::item(m, id, source);
        if (item.empty()) continue;
        Gear::assign_identity(m, item);
        run["loot"].push_back(std::move(item));
      }
      if (layer_on(m)) Balance03::reward(m, get_int(run, "difficulty", 1));
      // The won commission makes way for a new one of its route.
      replace_quest(m, get_int(run, "quest_uid"));
    }
  }
  project(m);
}

void acknowledge(RuntimeState&) {}

}  // namespace tovel::Progression
