/*
 * Keeps the tallies behind battle achievements and personal bests, all inside the run record. For
 * a tower floor's first enemy, `begin` lists the participants, `record_unit` and `damage` fill in
 * their deeds, and the killing blow stores the verdict of `evaluate`. `defeated` then moves that
 * verdict into `achievement_pending` and drops the boss record. Separately, `begin_record` opens a
 * damage record that `damage` feeds and `complete_record` turns into best marks. Adding a key to
 * the run can move its records, so references are taken after such writes or the values copied
 * first.
 */
#include "dungeon/BattleRecords.hpp"

#include <algorithm>
#include <set>

#include "dungeon/BattleClock.hpp"
#include "dungeon/BattlePartyParameters.hpp"
#include "dungeon/BattleUnits.hpp"
#include "heroes/Achievements.hpp"
#include "heroes/Team.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::BattleRecords {

namespace {

bool tower(const RuntimeState& m) { return text_is(m.dungeon, "mode", "tower", "tower"); }

int64_t uid_of(const Value& enemy) { return get_int(enemy, "uid"); }

// The floor's first enemy: the head of the waves, else the lone enemy.
int64_t primary_uid(const RuntimeState& m) {
  const Value& list = get_array(m.dungeon, "monsters");
  if (!list.empty()) return uid_of(list[0]);
  return uid_of(get_object(m.dungeon, "monster"));
}

const Value* unit_of(const RuntimeState& m, int64_t uid) {
  return find(get_object(m.dungeon, "units"), std::to_string(uid));
}

bool pending_entry(const Value& enemy) { return get_bool(get_object(enemy, "entry"), "pending"); }

bool clock_started(const RuntimeState& m) { return get_bool(get_object(m.dungeon, "clock"), "started"); }

const char* milestone(int64_t floor) {
  for (const auto& [f, id] : Achievements::TOWER_MILESTONES)
    if (f == floor) return id;
  return nullptr;
}

void add_pending(RuntimeState& m, const std::string& id) {
  Value& pending = m.dungeon["achievement_pending"];
  if (!pending.is_object()) pending = Value::object();
  // The ids are keys, so adding one twice leaves a single entry.
  pending[id] = true;
}

}  // namespace

// Stricter than having hp left: a hero in panic or in flight is not present, and so spoils B02 if
// the boss falls at that moment.
bool present(const Value& unit) {
  if (!unit.is_object() || !(get_real(unit, "hp") > 0)) return false;
  const std::string_view phase = battle_units::phase_of(unit);
  return phase != "dead" && phase != "revive" && phase != "flee_wait" && phase != "flee" && phase != "fled";
}

bool formation_and_auras(const RuntimeState& m) {
  if (get_int(Team::formation(m), "id") == 0) return false;
  int auras = 0;
  for (int64_t id = 66; id <= 72; ++id)
    if (BattlePartyParameters::value(m, id) > 0) ++auras;
  // Three of the seven auras have to be above 0, on top of a formation whose id is not 0.
  return auras >= 3;
}

void begin(RuntimeState& m, const Value& enemy) {
  if (!tower(m)) return;
  const int64_t uid = uid_of(enemy);
  if (uid == 0 || uid != uid_of(get_object(m.dungeon, "monster"))) return;
  // A repeated call for the same boss keeps the tally collected so far instead of starting it at
  // zero again.
  if (get_int(get_object(m.dungeon, "achievement_boss"), "uid") == uid && has(m.dungeon, "achievement_boss")) return;
  Value participants = Value::object();
  for (const auto& [key, unit] : get_object(m.dungeon, "units").items()) {
    const Value member = m.member_by_uid(get_int(unit, "uid"));
    const Value negative = Achievements::traits(m, get_array(member, "raw"), true);
    participants[key] = {{"role", get_int(member, "role")},
                         {"negative", static_cast<int64_t>(negative.size())},
                         {"entered", present(unit)},
                         {"damage", 0.0},
                         {"downed", false},
                         {"revived", false}};
  }
  // Taken at the start and compared again in `evaluate`: B06 needs the formation and auras at both
  // moments.
  const bool formation = formation_and_auras(m);
  slot(m.dungeon, "achievement_boss") = {
      {"uid", uid}, {"participants", std::move(participants)}, {"formation", formation}, {"total", 0.0}};
}

void record_unit(RuntimeState& m, int64_t uid, const std::string& flag) {
  const std::string key = std::to_string(uid);
  // The flag is present only in runs that track it, and its mere presence counts here, whatever
  // its value, so each later fall is still noted in `achievement_downs`.
  if (flag == "downed" && has(m.dungeon, "achievement_quest_intact")) {
    slot(m.dungeon, "achievement_quest_intact") = false;
    Value& downs = m.dungeon["achievement_downs"];
    if (!downs.is_object()) downs = Value::object();
    downs[key] = true;
  }
  // Looked up only now, because adding `achievement_downs` to the run may have moved the boss
  // record.
  Value* boss = find(m.dungeon, "achievement_boss");
  // Once a result is stored the verdict stands, and later falls or revivals no longer touch the
  // participants.
  if (!boss || !boss->is_object() || has(*boss, "result")) return;
  // Only heroes listed when the boss record began can be flagged; others are ignored.
  Value* participant = find(get_object(*boss, "participants"), key) ? &(*boss)["participants"][key] : nullptr;
  if (participant && (flag == "downed" || flag == "revived")) (*participant)[flag] = true;
}

// Expects `enemy` to carry its hp after the hit: 300 before and 120 now counts as 180. A hit that
// took nothing, or a heal, is not recorded.
void damage(RuntimeState& m, const Value& enemy, double previous_hp, int64_t owner_uid,
            const std::string& damage_type) {
  const double hp = get_real(enemy, "hp");
  const double effective = previous_hp - hp;
  if (!(effective > 0)) return;
  const int64_t uid = uid_of(enemy);
  const bool killed = hp <= 0;
  // Read before the run record grows: `enemy` may be one of its fields.
  const double remaining = BattleClock::remaining(m) - get_real(get_object(m.dungeon, "clock"), "fraction");
  const bool started = clock_started(m);
  const bool primary = tower(m) && uid == primary_uid(m);
  if (Value* record = find(m.dungeon, "achievement_record"); record && record->is_object() && !pending_entry(enemy)) {
    slot((*record), "total") = get_real(*record, "total") + effective;
    if (primary) {
      slot((*record), "boss_total") = get_real(*record, "boss_total") + effective;
      // Other damage types still count in `boss_total`, so the two typed sums need not add up to
      // it.
      if (damage_type == "physical" || damage_type == "magic") {
        const std::string key = "boss_" + damage_type;
        (*record)[key] = get_real(*record, key) + effective;
      }
    }
    // Each kill overwrites the one before, so the last stays; -1 marks a kill made before the
    // clock started.
    if (killed) slot((*record), "last_kill_remaining") = started ? remaining : -1.0;
    // Damage without an owner among the units stays in the total but is credited to no hero.
    if (owner_uid > 0 && unit_of(m, owner_uid)) {
      Value& heroes = (*record)["heroes"];
      if (!heroes.is_object()) heroes = Value::object();
      const std::string key = std::to_string(owner_uid);
      heroes[key] = get_real(heroes, key) + effective;
    }
  }
  Value* boss = find(m.dungeon, "achievement_boss");
  if (!boss || !boss->is_object() || get_int(*boss, "uid") != uid || has(*boss, "result")) return;
  slot((*boss), "total") = get_real(*boss, "total") + effective;
  const std::string key = std::to_string(owner_uid);
  if (has(get_object(*boss, "participants"), key)) {
    Value& p = (*boss)["participants"][key];
    slot(p, "damage") = get_real(p, "damage") + effective;
  }
  // The killing hit has been added above, so the shares that `evaluate` works out include it.
  if (killed) {
    Value result = Value::array();
    for (const std::string& id : evaluate(m, *boss)) result.push_back(id);
    m.dungeon["achievement_boss"]["result"] = std::move(result);
  }
}

std::vector<std::string> evaluate(const RuntimeState& m, const Value& boss) {
  std::vector<std::string> ids;
  if (get_int(m.dungeon, "likes") >= 20) ids.push_back("B01");
  const int64_t floor = get_int(m.dungeon, "floor", 1);
  // B01 depends on likes alone and is open on every floor; the rest need floor 50, and B04 and B06
  // floor 100.
  if (floor < 50) return ids;
  int64_t entered = 0;
  bool intact = true, survived = false, adversity = false;
  std::set<int64_t> jobs;
  const double total = get_real(boss, "total");
  for (const auto& [key, p] : get_object(boss, "participants").items()) {
    const Value* unit = find(get_object(m.dungeon, "units"), key);
    const bool alive = unit && present(*unit);
    const bool in = get_bool(p, "entered");
    const double share = total > 0 ? get_real(p, "damage") / total : 0.0;
    if (in) {
      ++entered;
      // A single fall breaks `intact` for good, even if the hero was revived and stands at the
      // end.
      if (!alive || get_bool(p, "downed")) intact = false;
    }
    if (alive && get_bool(p, "revived")) survived = true;
    // Roles are collected in a set, so two heroes of one role count once. With a total of 1000,
    // B03 needs three different roles, each with a hero who dealt at least 200.
    if (share >= 0.2) jobs.insert(get_int(p, "role"));
    // The same hero must meet all of these conditions; they cannot be shared out over the party.
    if (in && alive && get_int(p, "negative") >= 2 && share >= 0.3) adversity = true;
  }
  if (entered >= 5 && intact) ids.push_back("B02");
  if (jobs.size() >= 3) ids.push_back("B03");
  if (survived) ids.push_back("B05");
  if (floor >= 100) {
    if (adversity) ids.push_back("B04");
    if (get_bool(boss, "formation") && formation_and_auras(m)) ids.push_back("B06");
  }
  return ids;
}

void defeated(RuntimeState& m, const Value& enemy) {
  if (!tower(m)) return;
  const int64_t uid = uid_of(enemy);
  if (uid != primary_uid(m)) return;
  add_pending(m, "D01");
  if (const char* id = milestone(get_int(m.dungeon, "floor", 1))) add_pending(m, id);
  // Found after the calls above, as the first of them may add `achievement_pending` to the run and
  // move the boss record.
  const Value* boss = find(m.dungeon, "achievement_boss");
  if (boss && boss->is_object() && get_int(*boss, "uid") == uid) {
    const Value result = get_array(*boss, "result");
    for (const Value& id : result) add_pending(m, as_text(id));
  }
  m.dungeon.erase("achievement_boss");
}

void begin_record(RuntimeState& m) {
  const bool started = clock_started(m);
  // A start of -1 means the clock was not yet running; `complete_record` then takes the start from
  // the clock itself.
  slot(m.dungeon, "achievement_record") = {{"total", 0.0},
                                     {"heroes", Value::object()},
                                     {"started_at", started ? get_real(m.dungeon, "elapsed") : -1.0},
                                     {"supply_start", record_number(m.data_value(data_row::SUPPLIES_USED))}};
}

void complete_record(RuntimeState& m) {
  const Value* found = find(m.dungeon, "achievement_record");
  if (!found || !found->is_object()) return;
  // Copied because the original is erased next. With the record gone, a second call returns at
  // once and cannot count the run twice.
  const Value record = *found;
  m.dungeon.erase("achievement_record");
  Achievements::clear(m, record);
  const double total = get_real(record, "total");
  if (!(total > 0)) return;
  double start = get_real(record, "started_at", -1.0);
  if (start < 0) start = get_real(get_object(m.dungeon, "clock"), "started_at");
  // At least one second is assumed, which keeps the rate below finite. A total of 18000 between
  // second 5 and second 95 gives 90 seconds and a `team_dps` of 200.
  const double seconds = std::max(1.0, get_real(m.dungeon, "elapsed") - start);
  const std::string mode = get_text(m.dungeon, "mode", "tower");
  const Value target = mode == "tower" ? Value(get_int(m.dungeon, "floor", 1)) : Value(get_int(m.dungeon, "quest_uid"));
  // Ties go to the first hero in member order: the units map keeps it, the
  // damage map's order does not survive a reload.
  const Value& heroes = get_object(record, "heroes");
  double top = 0;
  int64_t top_uid = 0;
  for (const auto& [key, unit] : get_object(m.dungeon, "units").items()) {
    (void)unit;
    const double d = get_real(heroes, key);
    // The strict comparison keeps the earlier hero on a tie; if no hero has damage, the uid stays
    // 0.
    if (d > top) {
      top = d;
      top_uid = get_int(unit, "uid");
    }
  }
  Value best = get_object(m.dungeon, "achievement_record_best");
  store_best(best, "hero_damage", top, mode, target, seconds, top_uid);
  store_best(best, "team_dps", total / seconds, mode, target, seconds, 0);
  slot(m.dungeon, "achievement_record_best") = std::move(best);
}

void store_best(Value& best, const std::string& metric, double value, const std::string& mode, const Value& target,
                double seconds, int64_t hero_uid) {
  if (!best.is_object()) best = Value::object();
  // A missing metric reads as 0, so a value of 0 is not stored, and an equal value leaves the
  // older mark in place.
  if (!(value > get_real(get_object(best, metric), "value"))) return;
  best[metric] = {{"value", record_number(value)},
                  {"mode", mode},
                  {"target", target},
                  {"seconds", record_number(seconds)},
                  {"hero_uid", hero_uid}};
}

}  // namespace tovel::BattleRecords
