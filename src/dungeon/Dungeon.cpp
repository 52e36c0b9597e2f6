/*
 * Runs a dungeon battle from entry to settlement, keeping the whole run in the `m.dungeon` record,
 * whose `state` goes from idle to running to finished and back to idle. `start` builds that record
 * and its first enemies, the step then drives it, and `kill` and `advance_tower` pay rewards and
 * raise the floor. `finish_internal` freezes the result, after which `claim` and `acknowledge`
 * hand out the loot. Enemies live in `monsters` when that list has entries, and `monster` is then
 * a copy of the lead one that must be synced after changes; otherwise `monster` is the record
 * itself. Player actions check everything first, take a snapshot, change the state and end in
 * `commit` with that snapshot.
 */
#include "dungeon/Dungeon.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/Clock.hpp"
#include "base/StageBounds.hpp"
#include "camp/Dispatch.hpp"
#include "camp/Sanctuary.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleRecords.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/BattleDecisionParameters.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleLife.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/BattleEquipmentParameters.hpp"
#include "dungeon/BattlePartyParameters.hpp"
#include "dungeon/BattleReductionParameters.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/BattleSupplies.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/CoinRewards.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/BattleRemains.hpp"
#include "dungeon/HeroThink.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/BalanceTower.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/ExamBattles.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Rune033.hpp"
#include "heroes/Team.hpp"
#include "heroes/TowerGrowth037.hpp"
#include "model/Messages.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::Dungeon {
namespace {

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double half_up(double x) { return std::floor(x + 0.5); }

// The run's `units` object is keyed by the uid as decimal text, so each lookup of a unit by member
// goes through this form.
std::string key_of(int64_t uid) { return std::to_string(uid); }

// Members of other kinds get no unit in the run, and `start` refuses a team without a single one
// of this kind.
bool is_warrior(const Value& member) { return as_int(get(member, "kind")) == 1; }

std::string enemy_name(const RuntimeState& m, int64_t id) { return as_text(m.cell(ENEMIES, id, 1)); }

// A table that is not an array counts as 0 rows. Callers that use the result as an upper bound
// raise it to at least 1, since std::clamp needs its low bound not above its high one.
int64_t table_rows(const RuntimeState& m, const char* name) {
  const Value& rows = m.table(name);
  return rows.is_array() ? static_cast<int64_t>(rows.size()) : 0;
}

// Enemy entry states: appeared, and targetable from the impact of the fall.
bool spawned(const Value& enemy) { return MonsterMotion::spawned(enemy); }
bool ready(const Value& enemy) { return MonsterMotion::ready(enemy); }

// Lives for the whole program, so functions that return a reference can answer "no enemy" with it.
// Callers test for `empty()` instead of a null pointer.
const Value& empty_record() {
  static const Value empty = Value::object();
  return empty;
}

// A non-empty `monsters` list wins, and the single `monster` counts only without one, so the lead
// enemy is not listed twice. The pointers lead into the run record and are void once the list
// grows or is replaced.
std::vector<const Value*> run_enemies(const Value& run) {
  std::vector<const Value*> out;
  const Value* list = find(run, "monsters");
  if (list && list->is_array() && !list->empty()) {
    for (const Value& e : *list) out.push_back(&e);
  } else if (const Value* one = find(run, "monster"); one && one->is_object() && !one->empty()) {
    out.push_back(one);
  }
  return out;
}

// The run's enemies that pass `keep`, in run_enemies order, without the
// intermediate list.
template <class Keep>
std::vector<const Value*> enemies_where(const Value& run, Keep keep) {
  std::vector<const Value*> out;
  const Value* list = find(run, "monsters");
  if (list && list->is_array() && !list->empty()) {
    out.reserve(list->size());
    for (const Value& e : *list)
      if (keep(e)) out.push_back(&e);
  } else if (const Value* one = find(run, "monster"); one && one->is_object() && !one->empty() && keep(*one)) {
    out.push_back(one);
  }
  return out;
}

// Enemies that can be hit now: hit points left and the fall finished. `battle_ready` repeats the
// same test without a list, so the two conditions have to change together.
std::vector<const Value*> targets_of(const Value& run) {
  return enemies_where(
      run, [](const Value& e) { return e.is_object() && !e.empty() && get_real(e, "hp") > 0 && ready(e); });
}

// Wider than `targets_of`: an enemy at 0 hit points stays in this pool until its reward is paid,
// and one that has appeared but is not yet `ready` is in it too.
std::vector<const Value*> selectable_of(const Value& run) {
  return enemies_where(
      run, [](const Value& e) { return e.is_object() && !e.empty() && spawned(e) && !get_bool(e, "rewarded"); });
}

// An enemy's uid, tried first at `at`, which then moves to where it was:
// the same as find(e, "uid").
const Value* uid_of(const Value& e, size_t& at) {
  const Value::object_t* o = e.get_ptr<const Value::object_t*>();
  if (!o) return nullptr;
  const auto* pairs = o->data();
  const size_t n = o->size();
  // The remembered place is a hint, checked by name before use. A stale one costs a full scan and
  // cannot return another field, and `at` moves only when the scan finds the key.
  if (at < n && same_text(pairs[at].first, "uid")) return &pairs[at].second;
  for (size_t i = 0; i < n; ++i)
    if (same_text(pairs[i].first, "uid")) {
      at = i;
      return &pairs[i].second;
    }
  return nullptr;
}

// The same walk as run_enemies, without building the list: asked for every
// hero many times a step.
const Value& enemy_of(const Value& run, const Value& unit) {
  const Value& uid = get(unit, "enemy_uid");
  // A unit that has not picked an enemy by number is answered with the lead enemy.
  if (!uid.is_number()) return get_object(run, "monster");
  const int64_t wanted = as_int(uid);
  // Where each list place's enemy keeps its uid: the boss and the others
  // are built differently.
  static thread_local size_t uid_at[8] = {};
  // Counts the enemies looked at so far, to pick the hint for each place. The ninth enemy shares
  // the first one's hint (8 % 8 = 0), which may cost a scan but does not change the result.
  size_t place = 0;
  auto named = [&](const Value& e) {
    const Value* u = uid_of(e, uid_at[place++ % 8]);
    if (!u) return false;
    // Uids are stored as plain integers; the conversion is for anything else.
    if (u->type() == Value::value_t::number_integer) return known<Value::number_integer_t>(*u) == wanted;
    return u->is_number() && as_int(*u) == wanted;
  };
  const Value* list = find(run, "monsters");
  if (const Value::array_t* a = list ? list->get_ptr<const Value::array_t*>() : nullptr; a && !a->empty()) {
    for (const Value& e : *a)
      if (named(e)) return e;
  } else if (const Value* one = find(run, "monster"); one && one->is_object() && !one->empty() && named(*one)) {
    return *one;
  }
  // A uid that matches nobody gives the empty record, not the lead enemy, so a unit whose target
  // is gone is not silently turned to another one.
  return empty_record();
}

// A finite `manual` offset wins over following. Otherwise the view follows the unit named by
// `camera_uid`, or the lead enemy when there is no such unit: a unit at x 1100 gives 1100 - 375 =
// 725 before the stage bounds are applied.
double camera_of(const Value& run, double manual, double width) {
  if (std::isfinite(manual)) return constrain_camera(manual, width);
  double focus = get_real(get_object(run, "monster"), "x");
  const Value& units = get_object(run, "units");
  const int64_t camera_uid = get_int(run, "camera_uid");
  if (const Value* unit = find(units, key_of(camera_uid)); unit && unit->is_object()) focus = get_real(*unit, "x");
  return constrain_camera(focus - 375, width);
}

// Tower runs with minion waves keep every enemy of the floor in `monsters`.
bool tower_waves(const Value& run) {
  return text_is(run, "mode", "tower", "tower") && !get_array(run, "monsters").empty();
}

// The pointer leads into `m.members` and is void once that list is resized. Null means that no
// member has the uid.
Value* member_mut(RuntimeState& m, int64_t uid) {
  for (Value& member : m.members)
    if (as_int(get(member, "uid")) == uid) return &member;
  return nullptr;
}

// The uid that names `enemy` among the run's enemies, or nullopt for a
// record that is not one of them.
std::optional<int64_t> own_enemy(const RuntimeState& m, const Value& enemy) {
  // Matching goes by uid, so a copy of an enemy is accepted as well as the record itself. The 0
  // returned for a record without a uid is the value that sends `own_record` to the single
  // `monster`.
  if (!enemy.is_object() || enemy.empty()) return std::nullopt;
  const Value& uid = get(enemy, "uid");
  for (const Value* e : run_enemies(m.dungeon)) {
    if (uid.is_number()) {
      if (get(*e, "uid").is_number() && as_int(get(*e, "uid")) == as_int(uid)) return as_int(uid);
    } else if (!has(*e, "uid") && *e == enemy) {
      return 0;  // an older record without a uid: only the very same record
    }
  }
  return std::nullopt;
}

// Finds the live record for a uid from `own_enemy`. Positive uids are looked up among the enemies
// and 0 means the single `monster`; the result is null when nothing fits.
Value* own_record(RuntimeState& m, int64_t uid) {
  if (uid > 0) return enemy_by_uid(m, uid);
  Value* one = find(m.dungeon, "monster");
  return one && one->is_object() ? one : nullptr;
}

// Each unit starts with full hit points and stamina, standing in its thinking phase. Its place
// takes one draw from `m.rng`, so the order of the members and the number of draws here shape
// every later roll of the run.
Value unit_for(RuntimeState& m, const Value& member) {
  const double hp = RoleActorParameters::max_hp(m, member);
  return {{"uid", as_int(get(member, "uid"))},
          {"hp", hp},
          {"max_hp", hp},
          {"stamina", to_int(max_stamina(m))},
          {"x", static_cast<double>(m.rng.randi_range(1000, 1200))},
          {"y", GROUND_Y},
          {"phase", "think"},
          {"timer", 0.0},
          {"think_pending", true},
          {"pose_age", 0.0},
          {"clip", "stand"},
          {"hits", Value::array()},
          {"skill", 0},
          {"charge", 0.0},
          {"guard_until", 0.0},
          {"damage", 0.0}};
}

const Value* member_of(const RuntimeState& m, const std::string& key) {
  for (const Value& member : m.members)
    if (key_of(as_int(get(member, "uid"))) == key) return &member;
  return nullptr;
}

// Stores each hero's trait, decision and equipment values in the unit at the start of the run. A
// unit whose key matches no member is passed over.
void capture_snapshots(RuntimeState& m) {
  Value& units = m.dungeon["units"];
  for (auto& [key, unit] : units.items()) {
    const Value* member = member_of(m, key);
    if (!member) continue;
    slot(unit, "stamina_parameters") = entry_stamina_parameters(m, *member);
    BattleTraitParameters::capture(m, unit, *member);
    BattleDecisionParameters::capture(m, unit, *member);
    BattleEquipmentParameters::capture(m, unit, *member);
  }
  // The rest value shows on the member's page while the run lasts.
  for (Value& member : m.members) {
    const Value& unit = get_object(units, key_of(as_int(get(member, "uid"))));
    // Cell 74 is written only when the row is long enough to hold it. A short row is left as it is
    // and not stretched.
    Value* raw = find(member, "raw");
    if (!unit.empty() && raw && raw->is_array() && raw->size() > 74)
      (*raw)[74] = get(get(unit, "stamina_parameters"), "rest");
  }
  BattlePartyParameters::capture(m);
}

// Kept apart from `capture_snapshots` because `start` calls it later, once the floor or the
// configured battle has been set up.
void capture_reductions(RuntimeState& m) {
  for (auto& [key, unit] : m.dungeon["units"].items()) {
    if (const Value* member = member_of(m, key)) BattleReductionParameters::capture(m, unit, *member);
  }
}

// Moves the first `count` loot items to the end of storage.
int64_t store_loot(RuntimeState& m, int64_t count) {
  Value& loot = m.dungeon["loot"];
  // Both ends are bounded: a negative count moves nothing, and a count of 8 with 5 items moves 5.
  // The result is the number really moved, which callers report.
  count = std::clamp<int64_t>(count, 0, static_cast<int64_t>(loot.size()));
  for (int64_t i = 0; i < count; ++i) m.inventory.push_back(loot[static_cast<size_t>(i)]);
  loot.erase(loot.begin(), loot.begin() + count);
  return count;
}

// Can be negative when storage already holds more than its capacity, so callers test for `<= 0` or
// raise it to 0 before using it as a count.
int64_t free_places(const RuntimeState& m) {
  return Gear::capacity(m) - static_cast<int64_t>(m.inventory.size());
}

// Any reason not named here, "retreat" among them, falls through to the retreat text.
const char* closing_line(const std::string& reason, bool exam) {
  if (reason == "timeout") return exam ? "考核时间耗尽" : "探索时间耗尽";
  if (reason == "victory") return "战斗胜利";
  if (reason == "defeated") return "全队倒下，返回营地";
  if (reason == "completed") return "地下城探索完成，带回战利品";
  return "主动撤退，带回战利品";
}

}  // namespace

// Passes the settlement check in `start`: the state is not "finished" and the loot is empty.
Value idle() { return {{"state", "idle"}, {"loot", Value::array()}}; }

bool active(const RuntimeState& m) { return text_is(m.dungeon, "state", "running"); }

// Asked several times a step: looks for one target without listing them.
bool battle_ready(const RuntimeState& m) {
  // Gives the same answer as asking whether `targets_of` is non-empty, but stops at the first
  // match.
  if (!active(m)) return false;
  auto target = [](const Value& e) { return e.is_object() && !e.empty() && get_real(e, "hp") > 0 && ready(e); };
  const Value* list = find(m.dungeon, "monsters");
  if (const Value::array_t* a = list ? list->get_ptr<const Value::array_t*>() : nullptr; a && !a->empty())
    return std::any_of(a->begin(), a->end(), target);
  const Value* one = find(m.dungeon, "monster");
  return one && one->is_object() && !one->empty() && target(*one);
}

// Commands are refused while the clock's end is pending or a mood moment has a unit in focus,
// though the run is still active.
bool accepts_commands(const RuntimeState& m) {
  return active(m) && !BattleClock::pending(m) && !BattleMood::focus_unit(m);
}

// The saved floor can be 0 or missing on a new game; the tower then begins at floor 1.
int64_t floor_number(const RuntimeState& m) { return std::max<int64_t>(1, m.data_int(data_row::TOWER_FLOOR)); }

// All refusals come before the first change, so a failed start leaves the state as it was. The
// order after them matters: checkpoint, snapshot, units, hero snapshots, enemies, reductions,
// clocks, and at last the commit against the snapshot.
bool start(RuntimeState& m, const Value& options) {
  if (active(m)) return m.fail("已经在地下城中");
  if (m.training_running()) return m.fail("请先结束训练");
  if (get_text(m.training, "state") == "finished" && !get_bool(m.training, "acknowledged"))
    return m.fail("请先确认训练结果");
  // The new run replaces the whole `dungeon` record below, so loot or a result not yet settled
  // would be lost with it.
  if (get_text(m.dungeon, "state", "idle") == "finished" || !get_array(m.dungeon, "loot").empty())
    return m.fail("请先处理上次地下城的结算");
  const std::string mode = get_text(options, "mode", "tower");
  if (mode != "tower" && mode != "exam" && mode != "quest") return m.fail("无效战斗类型");
  if (mode == "exam" && get_text(get_object(m.progression, "exam"), "state") != "ready") return m.fail("考核尚未开放");
  // Stays empty when no quest has the wanted uid, which the check after the loop turns into the
  // refusal.
  Value quest = Value::object();
  if (mode == "quest") {
    for (const Value& q : get_array(m.progression, "quests"))
      if (get_int(q, "uid") == get_int(options, "quest_uid")) quest = q;
    if (quest.empty() || get_text(quest, "status") != "available") return m.fail("委托已不存在");
    const Value& raw = get_array(quest, "raw");
    // The deposit is rounded down before comparing: 150.9 asks for 150 gold.
    if (m.gold < std::floor(as_real(get(raw, 3)))) return m.fail("保证金不足");
    // Cell 14 of the quest is counted as items to come. With 95 stored, 10 to come and a capacity
    // of 100 the start is refused, unless the caller has passed `allow_quest_overflow`.
    if (!get_bool(options, "allow_quest_overflow") &&
        static_cast<int64_t>(m.inventory.size()) + to_int(as_real(get(raw, 14))) > Gear::capacity(m))
      return m.fail("仓库空间不足");
  }
  if (std::none_of(m.members.begin(), m.members.end(), is_warrior)) return m.fail("至少需要一名勇者");
  // The last save before the battle: a run is never saved while it lasts.
  if (!m.checkpoint_if_pending()) return false;

  // Taken after the checkpoint and before the first change, because `commit` compares against it
  // at the end.
  Value before = m.snapshot();
  Sanctuary::begin_run(m);
  RoleActorParameters::activate(m);
  Value units = Value::object();
  for (const Value& member : m.members) {
    if (is_warrior(member)) units[key_of(as_int(get(member, "uid")))] = unit_for(m, member);
  }
  const int64_t floor = floor_number(m);
  // Replaces the old record entirely. `effects` starts empty, so `effect` answers 0 until
  // `spawn_floor` has rolled the floor's affixes.
  m.dungeon = {{"state", "running"},   {"floor", floor},         {"start_floor", floor},
               {"kills", 0},           {"gold", 0.0},            {"xp", 0.0},
               {"elapsed", 0.0},       {"fraction", 0.0},        {"units", std::move(units)},
               {"effects", Value::array()}, {"loot", Value::array()}, {"log", Value::array()},
               {"numbers", Value::array()}, {"hazards", Value::array()}, {"hazard_clock", 0.0},
               {"transition", 0.0},    {"claimed_gold", false}};
  slot(m.dungeon, "hero_ai_enabled") = get_bool(options, "hero_ai_enabled", true);
  if (TowerGrowth037::enabled(m)) slot(m.dungeon, "growth_transfer") = Progression::difficulty(m);
  capture_snapshots(m);
  // Tower runs get their enemy here, while exams and quests leave that to `configure_battle`.
  // During `spawn_floor` the record has no `mode` yet; the tower helpers here read a missing one
  // as "tower".
  if (mode == "tower") {
    spawn_floor(m);
    slot(m.dungeon, "mode") = "tower";
  } else {
    Progression::configure_battle(m, options);
    if (mode == "quest") {
      BattleRecords::begin_record(m);
      slot(m.dungeon, "achievement_quest_intact") = true;
    }
  }
  // Comes after the enemies on both paths, unlike the other captures, which are done before them.
  capture_reductions(m);
  slot(m.dungeon, "target_phase") = {{"entered", false}, {"due", 0.0}};
  {
    // The visual store exists from the start and the record has room for
    // what the step adds, so no step moves the units it holds.
    ModelHost host(m);
    VisualObjects::prepare(host);
  }
  BattleClock::initialize(m);
  BattleMood::entered(m);
  m.queue_sound_id(2005);
  if (mode == "exam")
    log_line(m, "参加许可证考核");
  else if (mode == "quest")
    log_line(m, "开始委托：" + as_text(get(get_array(get_object(m.dungeon, "quest"), "raw"), 0)));
  else
    log_line(m, TextFormat::replace_values("进入地下城，第 %d 层", {floor}));
  // Counted from the finished record, so it is the number of units that really entered and not the
  // size of the team.
  const int64_t warriors = static_cast<int64_t>(get_object(m.dungeon, "units").size());
  return m.commit(before, "dungeon_enter", {{"floor", floor}, {"warriors", warriors}});
}

// Adds a line stamped with the run's elapsed time. The kinds "level" and "skill_level" are also
// sent to the messages, as "battle_level" and "battle_skill_level", so the choice of kind has an
// effect beyond this log.
void log_line(RuntimeState& m, const std::string& text, int64_t uid, const std::string& kind) {
  Value& log = slot(m.dungeon, "log");
  if (!log.is_array()) log = Value::array();
  // Built pair by pair: a braced record copies each of its texts once more.
  Value line = Value::object();
  auto& fields = line.get_ref<Value::object_t&>();
  // The pairs are appended straight to the object's storage, which skips the search for an
  // existing key. That holds as long as the four names stay different; a further field needs a
  // larger reserve.
  fields.reserve(4);
  fields.emplace_back("time", get_real(m.dungeon, "elapsed"));
  fields.emplace_back("text", text);
  fields.emplace_back("uid", uid);
  fields.emplace_back("kind", kind);
  log.push_back(std::move(line));
  // The oldest lines go first, so the log keeps its latest LOG_LIMIT entries.
  if (log.size() > LOG_LIMIT) drop_front(log, log.size() - LOG_LIMIT);
  if (kind == "level" || kind == "skill_level") {
    Messages::add(m, text, 0, uid, "battle_" + kind);
    if (kind == "skill_level") m.queue_sound_id(1000);
  }
}

// Direction 0 makes a plain number without `throw_direction` and `y`, and the given `y` is then
// ignored. Other values are reduced to their sign, so -3 is stored as -1. Past POPUP_LIMIT the
// oldest numbers are dropped.
void number_popup(RuntimeState& m, double x, const std::string& text, bool friendly, int direction, double y) {
  Value& numbers = m.dungeon["numbers"];
  if (!numbers.is_array()) numbers = Value::array();
  Value popup = {{"x", x}, {"text", text}, {"friendly", friendly}, {"age", 0.0}};
  if (direction != 0) {
    slot(popup, "throw_direction") = direction < 0 ? -1 : 1;
    slot(popup, "y") = y;
  }
  numbers.push_back(std::move(popup));
  if (numbers.size() > POPUP_LIMIT)
    drop_front(numbers, numbers.size() - POPUP_LIMIT);
}

// Ends the run in memory without a commit; the caller owns the snapshot, as `retreat` shows. The
// order is strict: results and moving visuals are read first, then the battle helpers are cleared,
// then the unit and coin records are made ready for the result screen.
void finish_internal(RuntimeState& m, const std::string& reason) {
  // Makes a second call do nothing, so gear wear, quest results and the damage total are applied
  // once per run.
  if (get_text(m.dungeon, "state") != "running") return;
  Value& run = m.dungeon;
  slot(run, "state") = "finished";
  slot(run, "reason") = reason;
  slot(run, "coin_bonus") = record_number(CoinRewards::victory_bonus(m));
  Gear::wear_after_battle(m);
  BattleMood::result(m, reason == "victory" || reason == "completed");
  Progression::resolve(m, reason);
  Consumables::clear(m);  // a battle book lasts one run
  if (get_text(run, "mode") == "quest" && reason == "victory")
    Sanctuary::victory(m, "quest:" + std::to_string(get_int(run, "quest_uid")));
  // What is still moving plays out in the main scene's replay.
  m.queue_presentation(BattleRemains::packet(m));
  BattleEssence::clear(m);
  if (reason == "victory" || reason == "completed") DungeonHazards::victory(m);
  // The enemy's debris settles on the result screen; the rest of the
  // visual objects went with the remains.
  Value fragments = Value::array();
  // Fragments are copied out before `VisualObjects::clear` below, while the visual store still
  // holds them.
  for (const Value& o : get_array(get_object(run, "visuals"), "objects"))
    if (get_text(o, "kind") == "fragment") fragments.push_back(o);
  if (!fragments.empty()) m.queue_presentation({{"kind", "settlement_fragments"}, {"objects", std::move(fragments)}});
  {
    ModelHost host(m);
    VisualObjects::clear(host);
  }
  BattleLife::clear(m);
  BattleMood::clear(m);
  BattleSupplies::clear(m);
  BattleClock::finish(m);
  slot(run, "armed") = false;
  slot(run, "fraction") = 0.0;
  slot(run, "transition") = 0.0;
  slot(run, "hazard_clock") = 0.0;
  slot(run, "hazards") = Value::array();
  slot(run, "hazard_schedule") = Value::object();
  slot(run, "periodic") = Value::object();
  // Removes the delayed end set by `advance_tower`, so no due time stays in a finished record.
  run.erase("finish_due");
  // Brings each unit to rest: waiting hits and timers are dropped, it stands on the ground again,
  // and fields that belong to a motion or mood in progress are erased. Hit points, stamina and the
  // damage count stay for the result screen.
  for (auto& [key, unit] : run["units"].items()) {
    slot(unit, "timer") = 0.0;
    slot(unit, "hits") = Value::array();
    slot(unit, "y") = GROUND_Y;
    for (const char* field : {"attack_motion", "attack_facing", "landing_age", "landing_from", "attack_holding",
                              "attack_recovery", "mood_due", "collapse_due", "collapse_courage", "calm_clock",
                              "hope_clock", "regen_clock"})
      unit.erase(field);
  }
  CoinRewards::prepare(m);
  // Adds this run's damage to the lifetime figure. It relies on the state check at the top, as a
  // second pass would add the same total again.
  m.set_data_value(data_row::DAMAGE_DEALT, m.data_value(data_row::DAMAGE_DEALT) + BattleClock::total_damage(m));
  log_line(m, closing_line(reason, get_text(run, "mode") == "exam"));
}

bool retreat(RuntimeState& m) {
  if (!active(m)) return m.fail("当前没有正在进行的地下城");
  // Once the time limit has been reached the clock settles the run itself, and a retreat in that
  // gap would replace its reason.
  if (BattleClock::pending(m)) return m.fail("时间已到，正在结算");
  Value before = m.snapshot();
  finish_internal(m, "retreat");
  return m.commit(before, "dungeon_retreat",
                  {{"kills", get_int(m.dungeon, "kills")}, {"gold", get_real(m.dungeon, "gold")}});
}

// A negative `iid` claims as much as storage can take, a non-negative one claims that single item.
// With 6 items and 4 free places, claiming all moves 4 and leaves 2 in the run.
bool claim(RuntimeState& m, int64_t iid) {
  if (get_text(m.dungeon, "state") != "finished") return m.fail("请先结束本次地下城");
  const Value& loot = get_array(m.dungeon, "loot");
  if (loot.empty()) return m.fail("没有待领取的物品");
  int64_t index = -1;
  if (iid >= 0) {
    // Items without an `iid` read as -1 and cannot match, because only values from 0 up are
    // searched for.
    for (size_t i = 0; i < loot.size(); ++i)
      if (get_int(loot[i], "iid", -1) == iid) index = static_cast<int64_t>(i);
    if (index < 0) return m.fail("这件战利品已经领取或不存在");
  }
  const int64_t places = free_places(m);
  // Full storage is refused before the snapshot. Past this point there is at least one free place,
  // which the single claim relies on when it adds its item without another check.
  if (places <= 0) return m.fail("仓库已满，返回时剩余战利品会寄到邮箱");
  Value before = m.snapshot();
  int64_t moved = 0;
  if (index >= 0) {
    Value& list = m.dungeon["loot"];
    // The item is copied before the erase, which would otherwise destroy it or shift another item
    // into its place.
    m.inventory.push_back(list[static_cast<size_t>(index)]);
    list.erase(list.begin() + index);
    m.queue_sound_node("A068-B00014", 375.0);
    m.queue_sound_node("A068-B00073", 375.0);
    moved = 1;
  } else {
    moved = store_loot(m, places);
  }
  // Read again from the run, since the loot has changed since the check at the top.
  const int64_t left = static_cast<int64_t>(get_array(m.dungeon, "loot").size());
  return m.commit(before, "dungeon_claim", {{"items", moved}, {"remaining", left}});
}

// Closes the settlement. Loot still waiting needs `collect_and_mail`, and is then stored as far as
// it fits and the rest delivered by mail: 5 items with 3 free places give 3 stored and 2 mailed.
bool acknowledge(RuntimeState& m, bool collect_and_mail) {
  if (get_text(m.dungeon, "state") != "finished") return m.fail("当前没有地下城结算");
  if (!get_array(m.dungeon, "loot").empty() && !collect_and_mail) return m.fail("请先领取战利品");
  Value before = m.snapshot();
  const bool retreated = get_text(m.dungeon, "reason") == "retreat";
  // After a retreat nothing goes to storage here, even with room to spare; all remaining loot
  // takes the mail path below.
  const int64_t stored = retreated ? 0 : store_loot(m, std::max<int64_t>(0, free_places(m)));
  // A copy, so the delivery does not work on the run's own list. When everything fitted into
  // storage it is empty and no mail is sent.
  Value rest = get_array(m.dungeon, "loot");
  const int64_t mailed = static_cast<int64_t>(rest.size());
  if (mailed > 0) {
    const bool quest_victory =
        get_text(m.dungeon, "mode") == "quest" && get_text(m.dungeon, "reason") == "victory";
    Dispatch::deliver_loot(m, rest, quest_victory);
  }
  // Whatever the player did not sweep up is paid now.
  std::vector<int64_t> unclaimed;
  // The tokens are gathered first and collected afterwards, so collecting does not change the
  // pending list while it is being walked.
  for (const Value& coin : CoinRewards::pending(m)) unclaimed.push_back(get_int(coin, "token"));
  CoinRewards::collect_internal(m, unclaimed, false);
  Progression::acknowledge(m);
  // Must stay the last change: loot, coins and the progression step above belong to the record
  // that is thrown away here.
  m.dungeon = idle();
  return m.commit(before, "dungeon_ack", {{"items", stored}, {"mailed", mailed}});
}

// Copies the live hit points, stamina and rest value from the units into the members' raw rows, so
// pages that read members show the running battle. The units stay the source; nothing flows back.
void project(RuntimeState& m) {
  if (!active(m)) return;
  const Value& units = get_object(m.dungeon, "units");
  for (Value& member : m.members) {
    const Value* unit = find(units, key_of(as_int(get(member, "uid"))));
    Value* raw = find(member, "raw");
    // The one length check covers cells 8, 13 and 74 together. Members without a unit keep their
    // rows untouched.
    if (!unit || !raw || !raw->is_array() || raw->size() <= 74) continue;
    (*raw)[8] = get(*unit, "hp");
    (*raw)[13] = get(*unit, "stamina");
    const Value& params = get_object(*unit, "stamina_parameters");
    // Written only when present, so a unit without stamina parameters does not overwrite the cell
    // with null.
    if (has(params, "rest")) (*raw)[74] = get(params, "rest");
  }
}

// Puts the record back into the shape the battle expects: units in team order and `monster`
// matching a list entry. Unit order has an effect on play, because `kill` picks the victim of a
// blast by position.
void restore_links(RuntimeState& m) {
  Value* units = find(m.dungeon, "units");
  if (units && units->is_object() && !units->empty()) {
    Value ordered = Value::object();
    for (const Value& member : m.members) {
      std::string key = key_of(as_int(get(member, "uid")));
      if (Value* u = find(*units, key)) ordered[key] = std::move(*u);
    }
    // Units without a member follow at the end instead of being lost. The `has` test also keeps
    // the emptied, moved-from entries from overwriting the ones already placed.
    for (auto& [key, unit] : units->items()) {
      if (!has(ordered, key)) ordered[key] = std::move(unit);
    }
    *units = std::move(ordered);
  }
  const Value* list = find(m.dungeon, "monsters");
  if (!list || !list->is_array() || list->empty()) return;
  // Falls back to the first entry when no enemy is alive and ready, so the lead is filled for any
  // non-empty list.
  const Value* pick = &(*list)[0];
  for (const Value& e : *list) {
    if (get_real(e, "hp") > 0 && ready(e)) {
      pick = &e;
      break;
    }
  }
  // Copied before `slot`, which may add the key `monster` and move the record's fields; `pick`
  // leads into that same record.
  Value chosen = *pick;
  slot(m.dungeon, "monster") = std::move(chosen);
}

// ---- floors and enemies ----

double effect(const RuntimeState& m, int64_t id) {
  // An affix is worth its base plus one step for each level above the first, then passes through
  // the cap. With base 0.1, step 0.05 and level 3 that is 0.2 before the cap. An affix the floor
  // has not rolled gives 0, so callers can use `1 + effect(...)` directly.
  for (const Value& e : get_array(m.dungeon, "effects")) {
    if (get_int(e, "id") != id) continue;
    const double value =
        m.number(AFFIXES, id, 5) + static_cast<double>(get_int(e, "level", 1) - 1) * m.number(AFFIXES, id, 6);
    return BalanceACandidate::capped_effect(m, id, value);
  }
  return 0.0;
}

// Bounds both how many affixes a floor has and how high their levels go. Floor 1 gives 1.0087, so
// 1; floor 1000 gives 6.513, so 6; floor 5000 gives 10.125, so 10. Higher floors are read as 5000,
// which keeps the fifth-power term from running away.
int64_t effect_level_cap(int64_t floor) {
  const double f = static_cast<double>(std::min<int64_t>(5000, floor));
  const double v = 3e-18 * std::pow(f, 5) - 9e-14 * std::pow(f, 4) + 9e-10 * std::pow(f, 3) - 0.000004 * f * f +
                   0.0087 * f + 1;
  return std::max<int64_t>(1, to_int(std::floor(v)));
}

double guard_multiplier(const RuntimeState& m, int64_t floor) {
  // At least 1, since the remainder below would otherwise divide by zero.
  const int64_t period = std::max<int64_t>(1, to_int(m.constant(101)));
  // The strengthened floors are those just before a multiple of the period: with a period of 10
  // they are 9, 19, 29 and so on.
  return (floor + 1) % period == 0 ? m.constant(19) : 1.0;
}

// Builds a fresh enemy record for a level and reads the floor's affixes through `effect`, so these
// must be rolled before the call. A negative `floor` makes the level stand in for it in the guard
// test, and a `multiplier` of 0 or more replaces the guard factor.
Value monster_stats(const RuntimeState& m, int64_t id, double level, int64_t floor, double multiplier) {
  auto c = [&](int64_t column) { return m.number(ENEMIES, id, column); };
  double guard = guard_multiplier(m, floor >= 0 ? floor : to_int(level));
  if (multiplier >= 0) guard = multiplier;
  // Life is rounded up to a multiple of ten: 1234 without affixes or guard becomes ceil(123.4) *
  // 10 = 1240.
  const double life =
      std::ceil((std::pow(level, c(8)) + 50 * level - 261 + c(6)) / 10 * (1 + effect(m, 5)) * guard) * 10;
  double defense = (c(7) + std::pow(level - 1, c(9))) * (1 + effect(m, 1));
  // A death pulse stored in the run also raises the defense of enemies built after that death, not
  // just of those standing when it happened.
  const double pulse = get_real(get_object(m.dungeon, "death_pulse"), "defense");
  if (pulse > 0) defense = std::ceil(defense * (1 + pulse));
  // The rune lowers the starting hit points and leaves the maximum alone: at 0.25 an enemy with
  // 1240 life appears with 930 of 1240.
  const double hp = std::max(0.0, std::ceil(life * (1 - Growth::rune(m, 13))));
  return {{"id", id},
          {"level", to_int(level)},
          {"hp", hp},
          {"max_hp", life},
          {"defense", defense},
          {"magic_defense", (c(13) + std::pow(level - 1, c(14))) * (1 + effect(m, 3))},
          {"evasion", std::floor(c(12) + effect(m, 2) + 100 * std::pow(1.00046, level - 1) + 0.5)},
          {"xp", std::ceil(c(10) + (level - 1) * c(11))},
          {"x", 570.0},
          {"y", GROUND_Y},
          {"age", 0.0},
          {"regen_clock", 0.0},
          {"hurt", 0.0}};
}

// Each interval covers 50 floors, shifted by one: floor 49 gives 50 / 50 = 1, floor 50 gives
// ceil(1.02) = 2. Floors beyond the table stay in its last interval, and the pool number read
// there is held within the pool table.
int64_t tower_pool(const RuntimeState& m, int64_t floor) {
  const int64_t intervals = std::max<int64_t>(1, table_rows(m, INTERVALS));
  const int64_t interval =
      std::clamp<int64_t>(to_int(std::ceil(static_cast<double>(std::max<int64_t>(1, floor) + 1) / 50.0)), 1,
                          intervals);
  return std::clamp<int64_t>(to_int(m.number(INTERVALS, interval, 1)), 1, std::max<int64_t>(1, table_rows(m, POOLS)));
}

// Sets up the enemy for the floor stored in the run. Affixes are rolled first because the enemy's
// stats depend on them, then come pool, enemy, level and place. All rolls use `m.rng`, so their
// order is part of the result.
void spawn_floor(RuntimeState& m) {
  Value& run = m.dungeon;
  const int64_t f = std::max<int64_t>(1, get_int(run, "floor", 1));
  slot(run, "floor") = f;
  slot(run, "highest_challenged_floor") = std::max(get_int(run, "highest_challenged_floor"), f);
  // The last floor's affixes must go before the new ones are added, or both sets would act on the
  // new enemy.
  slot(run, "effects") = Value::array();
  const int64_t cap = effect_level_cap(f);
  std::vector<int64_t> candidates;
  for (int64_t id = 1; id <= table_rows(m, AFFIXES); ++id) candidates.push_back(id);
  // Cannot exceed the number of affixes, so the draw below has at least one candidate left each
  // time.
  const int64_t picks = std::min<int64_t>(cap, static_cast<int64_t>(candidates.size()));
  for (int64_t i = 0; i < picks; ++i) {
    const int64_t index = m.rng.randi_range(0, static_cast<int64_t>(candidates.size()) - 1);
    const int64_t id = candidates[static_cast<size_t>(index)];
    // Taking the drawn id out keeps an affix from appearing twice on a floor. `effect` reads the
    // first match and would ignore a second one.
    candidates.erase(candidates.begin() + index);
    run["effects"].push_back({{"id", id}, {"level", m.rng.randi_range(1, cap)}});
  }
  const int64_t pool = tower_pool(m, f);
  // Column 1 of a pool holds the number of its enemies and the ids follow from column 2, so a
  // count of 3 draws from columns 2 to 4.
  const int64_t n = std::max<int64_t>(1, to_int(m.number(POOLS, pool, 1)));
  // A damaged pool cell gives enemy 1 rather than an id the save refuses.
  int64_t id = to_int(m.number(POOLS, pool, m.rng.randi_range(2, n + 1)));
  if (id < 1 || id > 104) id = 1;
  // The level grows as a power of the floor, rounded up: with an exponent of 0.5, floor 10 gives
  // ceil(3.16) = 4.
  const double level = std::max(1.0, std::ceil(std::pow(static_cast<double>(f), m.constant(92))));
  // The balanced path may choose another enemy, so its id is taken back for the log line at the
  // end.
  if (m.balance_a)
    id = BalanceACandidate::prepare_tower(m, f, id, pool, level, cap);
  else
    slot(run, "monster") = monster_stats(m, id, level, f);
  // Replaces the fixed x from `monster_stats` with a random place before the entry motion begins.
  run["monster"]["x"] = static_cast<double>(m.rng.randi_range(800, 1200));
  // The boss falls in from above after its delay.
  MonsterMotion::begin(m, m.dungeon["monster"], 1);
  if (TowerGrowth037::enabled(m)) {
    // Deep floors climbed in one run keep the pace: the next boss drops at once.
    if (f >= 200 && get_int(m.dungeon, "floor") > get_int(m.dungeon, "start_floor"))
      m.dungeon["monster"]["entry"]["delay"] = 0.5;
    TowerGrowth037::apply_floor(m);
  }
  BattleRecords::begin_record(m);
  DungeonHazards::refresh(m);
  log_line(m, "第 " + std::to_string(f) + " 层：" + enemy_name(m, id));
}

std::vector<const Value*> enemies(const RuntimeState& m) { return run_enemies(m.dungeon); }

// When the list has entries it alone is searched, and a miss gives null without trying `monster`.
// Callers therefore change the list's record and not the lead copy, and have to call
// `sync_monster` afterwards.
Value* enemy_by_uid(RuntimeState& m, int64_t uid) {
  Value* list = find(m.dungeon, "monsters");
  if (list && list->is_array() && !list->empty()) {
    for (Value& e : *list)
      if (const Value* u = find(e, "uid"); u && u->is_number() && as_int(*u) == uid) return &e;
    return nullptr;
  }
  Value* one = find(m.dungeon, "monster");
  if (!one || !one->is_object()) return nullptr;
  const Value* u = find(*one, "uid");
  return u && u->is_number() && as_int(*u) == uid ? one : nullptr;
}

// Refreshes the lead copy from the list entry with the same uid. Without a list `monster` is the
// only record, so there is nothing to copy.
void sync_monster(RuntimeState& m) {
  const Value* list = find(m.dungeon, "monsters");
  if (!list || !list->is_array() || list->empty()) return;
  const Value& uid = get(get_object(m.dungeon, "monster"), "uid");
  if (uid.is_number()) {
    if (Value* entry = enemy_by_uid(m, as_int(uid))) {
      // Brought up to date in place: the lead's record rarely changes shape.
      if (Value* current = find(m.dungeon, "monster")) {
        assign(*current, *entry);
        return;
      }
      // Copied first for the same reason as in `restore_links`: adding the key may move the list
      // that `entry` points into.
      Value copy = *entry;
      slot(m.dungeon, "monster") = std::move(copy);
      return;
    }
  }
  // Reached when the lead has no uid or is no longer in the list; a new lead is then chosen.
  restore_links(m);
}

// The pointers in these pools lead into the run record, so they are for use within one step and
// not for keeping.
std::vector<const Value*> target_pool(const BattleHost& host) { return targets_of(host.dungeon()); }
std::vector<const Value*> target_pool(const RuntimeState& m) { return targets_of(m.dungeon); }
std::vector<const Value*> selection_pool(const BattleHost& host) { return selectable_of(host.dungeon()); }
std::vector<const Value*> selection_pool(const RuntimeState& m) { return selectable_of(m.dungeon); }
const Value& enemy_for(const BattleHost& host, const Value& unit) { return enemy_of(host.dungeon(), unit); }
const Value& enemy_for(const RuntimeState& m, const Value& unit) { return enemy_of(m.dungeon, unit); }

// A thinking unit follows its enemy's live position while there is something to hit. In other
// phases the remembered aim comes first, so an action under way keeps its direction when the enemy
// moves. Without an aim it falls back to the enemy, then to the unit's own place.
double aim_position_x(const RuntimeState& m, const Value& unit) {
  const Value& enemy = enemy_for(m, unit);
  const bool has_enemy = enemy.is_object() && !enemy.empty();
  if (has_enemy && get_text(unit, "phase") == "think" && battle_ready(m)) return get_real(enemy, "x");
  if (get(unit, "aim_x").is_number()) return get_real(unit, "aim_x");
  if (has_enemy) return get_real(enemy, "x");
  return get_real(unit, "x");
}

// Without an enemy the earlier `aim_x` is kept, which lets `aim_position_x` still answer after the
// target has gone.
void remember_aim(const RuntimeState& m, Value& unit) {
  const Value& enemy = enemy_for(m, unit);
  if (enemy.is_object() && !enemy.empty()) slot(unit, "aim_x") = get_real(enemy, "x");
}

double constrain_camera(double offset, double visible_width) { return StageBounds::constrain(offset, visible_width); }

double camera_offset(const BattleHost& host) {
  return camera_of(host.dungeon(), host.view_camera_offset(), host.view_visible_width());
}
double camera_offset(const RuntimeState& m) {
  return camera_of(m.dungeon, m.view_camera_offset, m.view_visible_width);
}

double tower_gold(const RuntimeState& m, const Value& run) {
  const double floor = static_cast<double>(get_int(run, "floor", 1));
  return 2.0 * 1.3 * (200 + std::pow(floor, m.constant(96))) *
         (1 + 0.025 * static_cast<double>(std::min<int64_t>(get_int(run, "kills"), 200)));
}

double chest_bonus(const RuntimeState& m) { return Rune033::enabled(m) ? Growth::rune(m, 37) : 0.0; }

// Gives 0 for no chest, or box 1, 2 or 3. Rolls up to 10000 plus the bonus win a chest, and are
// then scaled back to 10000 so that a bonus does not shift the mix of boxes: with a bonus of 1000,
// a roll of 5500 counts as 5000.
int64_t chest_box(double roll, int64_t floor, double bonus) {
  const double threshold = 10000 + bonus;
  if (roll > threshold) return 0;
  const double quality = roll * 10000 / threshold;
  const double f = static_cast<double>(floor);
  // On floor 2000 `small` is 400 - 4000 + 10000 = 6400 and `large` is 400 - 200 = 200. A quality
  // up to 6400 gives box 1, up to 6600 box 3, and anything above box 2.
  const double small = 0.0001 * f * f - 2 * f + 10000;
  const double large = 0.0001 * f * f - 0.1 * f;
  return quality <= small ? 1 : (quality <= small + large ? 3 : 2);
}

void roll_loot(RuntimeState& m) {
  if (!active(m)) return;
  const int64_t f = get_int(m.dungeon, "floor", 1);
  // Both rolls are drawn before the first test on them, so a floor without a chest still uses two
  // numbers from `m.rng`.
  const int64_t roll = m.rng.randi_range(1, 13000);
  const int64_t item_roll = m.rng.randi_range(1, 10000);
  const int64_t box = chest_box(static_cast<double>(roll), f, chest_bonus(m));
  if (box == 0) return;
  const double fd = static_cast<double>(f);
  const Value& rows = m.table(CHESTS);
  double count = 0;
  // Each box owns two neighbouring columns, the id and its count: box 1 uses 0 and 1, box 3 uses 4
  // and 5. The counts are summed over all rows and the sum is then the number of leading rows to
  // draw from.
  for (const Value& row : rows) count += as_real(get(row, 2 * box - 1));
  if (count <= 0) return;
  // Held to the number of rows, so a sum larger than the table cannot lead past its end.
  const int64_t limit = std::min<int64_t>(to_int(count), static_cast<int64_t>(rows.size()));
  const Value& row = rows[static_cast<size_t>(m.rng.randi_range(0, limit - 1))];
  const int64_t id = as_int(get(row, 2 * box - 2));
  if (id < 4) return;
  // The chance rises with the floor. With 500 in column 25, a constant of 2 and floor 100 the
  // limit is 700, so rolls from 1 to 700 of 10000 pass.
  if (static_cast<double>(item_roll) > m.number(ITEMS, id, 25) + m.constant(100) * fd) return;
  const int64_t drop = Equipment032::tower_item(m, id, f);
  if (drop < 4) return;
  Value item = Gear::item(m, drop, f % 10 == 0 ? "guard" : "tower");
  if (item.empty()) return;
  // The identity comes before the presentation, which reads the `iid`. The item is moved into the
  // loot last, after the presentation and the log line have read it.
  Gear::assign_identity(m, item);
  m.queue_presentation({{"kind", "item_acquired"}, {"item_id", get(item, "id")}, {"iid", get(item, "iid")},
                        {"via", "tower_drop"}});
  log_line(m, "宝箱：" + Gear::display_name(m, item));
  m.dungeon["loot"].push_back(std::move(item));
}

// ---- kills ----

namespace {
// The hero's name goes in last, so a name holding "%d" is shown as it is.
std::string with_name(std::string text, const std::string& name) {
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}
}  // namespace

// Gives experience to every unit that still has a member, fallen ones included.
// `Growth::shared_experience` works out what each one gains from `total`.
void award_experience(RuntimeState& m, double total, const std::string& context) {
  if (!m.dungeon.is_object()) return;
  Value* units = find(m.dungeon, "units");
  if (!units || !units->is_object()) return;
  for (auto& [key, unit] : units->items()) {
    const int64_t uid = get_int(unit, "uid");
    Value* member = member_mut(m, uid);
    if (!member) continue;
    const Value result = Growth::shared_experience(m, *member, total, context);
    // Refreshed after each award, with or without a new level; the full heal below relies on the
    // new maximum.
    slot(unit, "max_hp") = RoleActorParameters::max_hp(m, *member);
    const int64_t levels = get_int(result, "levels");
    const int64_t skills = get_int(result, "skill_levels");
    const std::string name = get_text(*member, "name");
    if (levels > 0) {
      VisualObjects::hint(m, BattleVisuals::LEVEL_UP, unit);
      // A level restores all hit points, but a fallen or reviving hero is not brought back by it.
      if (get_real(unit, "hp") > 0 && get_text(unit, "phase") != "revive") slot(unit, "hp") = get(unit, "max_hp");
      const int64_t level = as_int(get(get_array(*member, "raw"), 3));
      std::string text = with_name(TextFormat::replace_values("%s升至%d级", {level}), name);
      if (skills > 0) text += TextFormat::replace_values("，技能或天赋共提升%d级", {skills});
      log_line(m, text, uid, "level");
    } else if (skills > 0) {
      // Rises in skills alone get their own line and kind. When a level came too, they were added
      // to the level line, so one award writes at most one line per hero.
      log_line(m, with_name(TextFormat::replace_values("%s技能或天赋共提升%d级", {skills}), name), uid, "skill_level");
    }
  }
}

// Decides whether a defeated enemy may be paid: no hit points, appeared, not yet paid and at least
// one second old by its `age`. `kill` relies on this to refuse a second payment.
bool death_ready(const Value& enemy) {
  if (!enemy.is_object() || enemy.empty()) return false;
  // Asked of a living enemy every step: the hit points answer first.
  const Value& left = get(enemy, "hp");
  // A missing or non-numeric value counts as alive, so an incomplete record is not paid as a kill.
  const double hp = left.is_number() ? as_real(left) : 1.0;
  if (!(hp <= 0)) return false;
  if (!spawned(enemy) || get_bool(enemy, "rewarded")) return false;
  // The small margin makes up for rounding in an age summed from many steps: 0.9999995 already
  // counts as 1.
  return get_real(enemy, "age") + 0.000001 >= 1;
}

// Hardens the enemies left standing when one dies, and stores the strengths for `monster_stats`.
// Dead, paid or not yet appeared enemies are passed over.
void monster_death_pulse(RuntimeState& m) {
  const double physical = effect(m, 14);
  const double magical = effect(m, 16);
  slot(m.dungeon, "death_pulse") = {{"defense", physical}, {"magic_defense", magical}};
  auto harden = [&](Value& e) {
    if (!(get_real(e, "hp") > 0) || get_bool(e, "rewarded") || !spawned(e)) return;
    // Enemies that carry their base defense go through `Encounter034::pulse`, which gets base and
    // current value. The others are multiplied and rounded up on each death, so 101 at 0.1 becomes
    // ceil(111.1) = 112 and the next pulse builds on that.
    const bool capped = get(e, "balance_base_defense").is_number();
    if (physical > 0) {
      const double now = get_real(e, "defense");
      slot(e, "defense") = capped ? Encounter034::pulse(get_real(e, "balance_base_defense"), now, physical)
                            : std::ceil(now * (1 + physical));
    }
    if (magical > 0) {
      const double now = get_real(e, "magic_defense");
      slot(e, "magic_defense") = capped && get(e, "balance_base_magic_defense").is_number()
                               ? Encounter034::pulse(get_real(e, "balance_base_magic_defense"), now, magical)
                               : std::ceil(now * (1 + magical));
    }
  };
  Value* list = find(m.dungeon, "monsters");
  if (list && list->is_array() && !list->empty()) {
    for (Value& e : *list) harden(e);
    // The list entries were changed, so the lead copy has to be brought up to date. The single
    // enemy needs none of this, being the record itself.
    sync_monster(m);
  } else if (Value* one = find(m.dungeon, "monster"); one && one->is_object() && !one->empty()) {
    harden(*one);
  }
}

void kill(RuntimeState& m) {
  // A copy, because the other overload changes and may replace `monster` while still holding its
  // argument by reference.
  const Value current = get_object(m.dungeon, "monster");
  kill(m, current);
}

// Pays one enemy's death. The argument only names the enemy; the live record is looked up again
// and decides. Marking it as paid comes first, then records, experience, codex, the affix effects
// of the death, and last the move to the next floor where it applies.
void kill(RuntimeState& m, const Value& enemy) {
  if (!active(m) || get_object(m.dungeon, "monster").empty()) return;
  const std::optional<int64_t> uid = own_enemy(m, enemy);
  if (!uid) return;
  Value* record = own_record(m, *uid);
  if (!record || !death_ready(*record)) return;
  slot((*record), "rewarded") = true;
  const Value paid = *record;  // the list may move below
  // Carries the paid mark over to the lead copy, so code that reads `monster` does not see it as
  // still due.
  sync_monster(m);
  Value& run = m.dungeon;
  const bool waves = tower_waves(run);
  const std::string mode = get_text(run, "mode", "tower");
  // With waves this step and the gold are left to `advance_tower`, which handles them once for the
  // floor and not for each minion.
  if (!waves) BattleRecords::defeated(m, paid);
  if (Value* dying = own_record(m, *uid)) MonsterFeedback::shatter(m, *dying);
  const double gold = tower_gold(m, run);
  if (mode == "tower" && !waves) slot(run, "gold") = get_real(run, "gold") + gold;
  const double xp = get_real(paid, "xp");
  slot(run, "xp") = get_real(run, "xp") + xp;
  award_experience(m, xp);
  // Rounded up twice: 120 experience gives ceil(2.4) = 3, and a rune of 0.1 makes that ceil(3.3) =
  // 4.
  const double proficiency = std::ceil(std::ceil(xp / 50) * (1 + Growth::rune(m, 34)));
  m.set_data_value(data_row::TEAM_EXPERIENCE, m.data_value(data_row::TEAM_EXPERIENCE) + proficiency);
  m.set_data_value(data_row::MONSTERS_DEFEATED, m.data_value(data_row::MONSTERS_DEFEATED) + 1);
  const int64_t id = get_int(paid, "id");
  if (id >= 1) {
    // Row `id - 1` belongs to the enemy. Missing rows and cells are filled with zeros first, so a
    // shorter saved codex can take a new id.
    Value& codex = m.saved_table_mut(CODEX);
    while (static_cast<int64_t>(codex.size()) < id) codex.push_back(Value::array({0, 0, 0}));
    Value& row = codex[static_cast<size_t>(id - 1)];
    if (!row.is_array()) row = Value::array();
    while (row.size() < 3) row.push_back(0);
    row[2] = 1;
  }
  const double blast = effect(m, 13);
  Value& units = m.dungeon["units"];
  if (blast > 0 && units.is_object() && !units.empty()) {
    // The draw covers all units, so it can fall on one that is already down and the blast is then
    // spent without effect.
    const int64_t pick = m.rng.randi_range(0, static_cast<int64_t>(units.size()) - 1);
    // A down unit takes nothing (hurt ignores it).
    auto it = units.begin();
    std::advance(it, static_cast<long>(pick));
    BattleAttack::hurt(m, *it, blast, true);
  }
  monster_death_pulse(m);
  if (mode == "exam" || mode == "quest") {
    slot(m.dungeon, "kills") = get_int(m.dungeon, "kills") + 1;
    log_line(m, "击败魔物：" + enemy_name(m, id));
    return;
  }
  // With waves the step advances the tower once the boss is paid.
  if (waves) return;
  advance_tower(m, paid, gold);
}

// Closes a cleared tower floor and raises the floor number, without building the next enemy.
// Record, loot and sanctuary still read the old floor, so they must run before it is raised.
void advance_tower(RuntimeState& m, const Value& enemy, double gold) {
  const Value paid = enemy;  // the caller's record may live in the run
  // With waves the boss's gold and record are handled here, because `kill` left them out. In the
  // other case they are already done, and doing them again would pay twice.
  if (tower_waves(m.dungeon)) {
    slot(m.dungeon, "gold") = get_real(m.dungeon, "gold") + gold;
    BattleRecords::defeated(m, paid);
  }
  BattleRecords::complete_record(m);
  roll_loot(m);
  Sanctuary::victory(m, "tower:" + std::to_string(get_int(m.dungeon, "floor", 1)));
  BattleClock::reset_floor(m);
  Value& run = m.dungeon;
  slot(run, "kills") = get_int(run, "kills") + 1;
  const int64_t floor = get_int(run, "floor", 1) + 1;
  slot(run, "floor") = floor;
  // Written to the saved data at once, so a later run starts from this floor even if the present
  // one ends in defeat.
  m.set_data_value(data_row::TOWER_FLOOR, floor);
  slot(run, "transition") = STEP;
  for (auto& [key, unit] : m.dungeon["units"].items()) {
    const std::string phase = get_text(unit, "phase");
    // Only living units in the middle of an attack or a move are reset, since their action was
    // meant for the enemy that is gone. Other phases run on.
    if (!(get_real(unit, "hp") > 0) || (phase != "attack" && phase != "move")) continue;
    static const Value nobody = Value::object();
    const Value* member = member_of(m, key);
    BattleStep::cancel_action(unit);
    HeroThink::begin_thinking(m, unit, member ? *member : nobody);
  }
  log_line(m, TextFormat::replace_values("击败魔物！金币 +%d，经验 +%d",
                                         {to_int(gold), to_int(get_real(paid, "xp"))}));
  bool anyone = false;
  for (const auto& [key, unit] : get_object(m.dungeon, "units").items())
    if (get_real(unit, "hp") > 0) anyone = true;
  // With nobody standing the run is due to end 2 seconds later: at 30 elapsed it is set to 32. The
  // end itself is not carried out here.
  if (!anyone) slot(m.dungeon, "finish_due") = get_real(m.dungeon, "elapsed") + 2;
}

// ---- stamina ----

double stamina_cost(const RuntimeState& m, const Value& member, int64_t skill) {
  const double base = skill == 0 ? m.number("2_职业配置表_Table", as_int(get(member, "role")), 6)
                                  : m.number("2_角色特性配置表_Table", skill, 19);
  return half_up(base * (1 - BattleTraitParameters::value(m, member, 19)) *
                 (1 + BattleTraitParameters::value(m, member, 47)));
}

// Fixes the costs for the run in the order skill 0, raw cell 15, raw cell 16. An id of 0 in either
// cell falls back to the role's cost, as in `stamina_cost`.
Value entry_stamina_parameters(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  Value costs = Value::array();
  costs.push_back(to_int(stamina_cost(m, member, 0)));
  costs.push_back(to_int(stamina_cost(m, member, as_int(get(raw, 15)))));
  costs.push_back(to_int(stamina_cost(m, member, as_int(get(raw, 16)))));
  return {{"version", 1},
          {"costs", std::move(costs)},
          {"miss", to_int(half_up(BattleTraitParameters::value(m, member, 49)))},
          {"rest", to_int(half_up(BattleTraitParameters::value(m, member, 99)))}};
}

// The same for every hero, since it depends on runes and the formation and on no single member.
// `unit_for` uses it as the starting stamina.
double max_stamina(const RuntimeState& m) {
  return std::ceil(2000 + Growth::rune(m, 38) + Team::formation_bonus(m, "stamina"));
}

// Fills in units that lack the parameters and leaves existing ones alone, so values fixed at the
// start are not recomputed. True means something was added; a second call then gives false, unless
// a unit has come in without them.
bool initialize_stamina_parameters(RuntimeState& m) {
  if (!active(m)) return false;
  bool changed = false;
  for (auto& [key, unit] : m.dungeon["units"].items()) {
    if (has(unit, "stamina_parameters")) continue;
    const Value* member = member_of(m, key);
    if (!member) continue;
    slot(unit, "stamina_parameters") = entry_stamina_parameters(m, *member);
    changed = true;
  }
  return changed;
}

bool initialize_think_clocks(RuntimeState& m) { return HeroThink::initialize_think_clocks(m); }

void tick(RuntimeState& m, double delta) { BattleStep::tick(m, delta); }

}  // namespace tovel::Dungeon
