// The battle step's snapshot: built in the storage of the last one handed
// back, and still a full rollback point for what a step changes.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dungeon/BattleClock.hpp"
#include "heroes/Gear.hpp"

#include "world/RuntimeStateFixture.hpp"
#include "model/DataRows.hpp"

namespace tovel {
namespace {

using test::ModelRig;

const char* const MEMBER_TABLE = "保存_角色表_Table";
const char* const CONTRACT_TABLE = "保存_签约解锁表_Table";
const Value STEP = {{"elapsed", 0.02}, {"state", "running"}};

// The rich fixture game with a run in progress, units in member order.
void start_run(RuntimeState& m) {
  test::make_rich(m);
  Value units = Value::object();
  for (const Value& member : m.members) {
    int64_t uid = get_int(member, "uid");
    units[std::to_string(uid)] = {{"uid", uid}, {"hp", 300.0}, {"stamina", 50.0}, {"x", 200.0}};
  }
  Value objects = Value::array();
  for (int i = 0; i < 4; ++i) objects.push_back({{"id", i}, {"kind", "strike"}, {"age", 0.1 * i}});
  m.dungeon = {{"state", "running"},
               {"mode", "tower"},
               {"floor", 3},
               {"elapsed", 0.0},
               {"log", Value::array({{{"time", 0.0}, {"text", "进入地下城，第 3 层"}, {"uid", 0}, {"kind", ""}}})},
               {"units", units},
               {"monster", {{"uid", 1}, {"hp", 900.0}, {"x", 1000.0}}},
               {"visuals", {{"objects", objects}}},
               {"loot", Value::array()}};
}

TEST(BattleStep, ReusedSnapshotIsTheSameAsAFreshOne) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  start_run(m);
  // dump() tells 3 from 3.0 and -0.0 from 0.0, and keeps key order.
  const std::vector<std::pair<const char*, std::function<void(RuntimeState&)>>> changes = {
      {"nothing", [](RuntimeState&) {}},
      {"scalars change kind or sign",
       [](RuntimeState& s) {
         s.dungeon["floor"] = 3.0;
         s.dungeon["elapsed"] = -0.0;
         s.gold += 0.5;
       }},
      {"keys come, go and move",
       [](RuntimeState& s) {
         s.dungeon.erase("monster");
         s.dungeon["finish_due"] = 2.5;
         const Value& units = get_object(s.dungeon, "units");
         std::vector<std::string> keys;
         for (const auto& [key, unit] : units.items()) keys.push_back(key);
         Value reversed = Value::object();
         for (auto k = keys.rbegin(); k != keys.rend(); ++k) reversed[*k] = get(units, *k);
         s.dungeon["units"] = std::move(reversed);
       }},
      {"lists grow and shrink",
       [](RuntimeState& s) {
         Value& objects = s.dungeon["visuals"]["objects"];
         objects.erase(objects.begin(), objects.begin() + 2);
         for (int i = 10; i < 15; ++i) objects.push_back({{"id", i}, {"kind", "spark"}});
         s.dungeon["loot"].push_back(s.item_from_raw(Value::array({6, 80, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0})));
       }},
      {"a record becomes a list, a text grows",
       [](RuntimeState& s) {
         s.dungeon["visuals"] = Value::array({1, "two"});
         s.members[0]["name"] = "一个很长很长很长很长的名字";
       }},
      {"wear breaks a worn item, a member leaves",
       [](RuntimeState& s) {
         Value& slots = s.equipped["9"];
         slots[0]["raw"][1] = 49;
         slots[1] = slots[0];
         slots[0] = nullptr;
         s.members.erase(s.members.begin());
       }},
      {"saved tables come and go",
       [](RuntimeState& s) {
         s.saved["保存_新表_Table"] = Value::array({Value::array({1, 2.5})});
         s.saved.erase("保存_音乐表_Table");
         s.set_data_value(data_row::MONSTERS_DEFEATED, 7.0);
       }},
  };
  ASSERT_TRUE(m.commit(m.snapshot_for_battle_step(), "dungeon_step", STEP));
  for (const auto& [name, change] : changes) {
    change(m);
    Value reused = m.snapshot_for_battle_step();
    // Nothing was handed back since: this one is built from scratch.
    const Value fresh = m.snapshot_for_battle_step();
    EXPECT_EQ(reused.dump(), fresh.dump()) << name;
    m.release_snapshot(std::move(reused));
  }
}

TEST(BattleStep, RollbackRestoresWhatAStepChanges) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  start_run(m);
  // A restored run gets its clock and damage total, so give them up front.
  BattleClock::initialize(m, true);
  // The rollback point is itself a reused snapshot.
  ASSERT_TRUE(m.commit(m.snapshot_for_battle_step(), "dungeon_step", STEP));
  m.gold += 3.0;
  ASSERT_TRUE(m.commit(m.snapshot_for_battle_step(), "dungeon_step", STEP));

  Value before = m.snapshot_for_battle_step();
  const double gold = m.gold;
  const Value members = m.members;
  const Value equipped = m.equipped;
  const Value dungeon = m.dungeon;
  const Value progression = m.progression;
  const Value achievements = m.achievement_state;
  const std::string rng_state = m.rng.state_text();
  const double kills = m.data_value(data_row::MONSTERS_DEFEATED);

  // What a step may change: the run, gold, the fighters, worn gear, the
  // kill counters, records and the generator.
  m.gold += 50;
  m.dungeon["floor"] = 4;
  m.dungeon["units"]["9"]["hp"] = 120.0;
  m.dungeon["monster"] = {{"uid", 2}, {"hp", 1200.0}};
  m.members[0]["raw"][3] = 7;
  m.members[0]["raw"][8] = 120.0;
  m.equipped["9"][0] = nullptr;
  m.set_data_value(data_row::MONSTERS_DEFEATED, kills + 1);
  m.progression["taptap_battle_likes"] = 5;
  m.achievement_state["progress"]["kills"] = 1;
  m.rng.randi_range(1, 6);
  // Shared with the live model: a rollback keeps these as they are.
  m.inventory.push_back(m.item_from_raw(Value::array({6, 80, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0})));
  const size_t inventory = m.inventory.size();
  const Value warehouse = m.saved_table("保存_仓库表_Table");
  const size_t events = m.events.size();

  m.read_only = true;
  EXPECT_FALSE(m.commit(std::move(before), "dungeon_kill", {{"floor", 3}, {"kills", 1}}));
  EXPECT_EQ(m.gold, gold);
  EXPECT_EQ(m.members, members);
  EXPECT_EQ(m.equipped, equipped);
  EXPECT_EQ(m.dungeon, dungeon);
  EXPECT_EQ(m.progression, progression);
  EXPECT_EQ(m.achievement_state, achievements);
  EXPECT_EQ(m.rng.state_text(), rng_state);
  EXPECT_EQ(m.data_value(data_row::MONSTERS_DEFEATED), kills);
  // The member table the step snapshot left out is the members' records again.
  Value raws = Value::array();
  for (const Value& member : members) raws.push_back(get(member, "raw"));
  EXPECT_EQ(m.saved_table(MEMBER_TABLE), raws);
  EXPECT_EQ(m.inventory.size(), inventory);
  EXPECT_EQ(m.saved_table("保存_仓库表_Table"), warehouse);
  EXPECT_EQ(m.events.size(), events);
}

// The battle log is the bulk of a long run: a step that can only commit
// shares it and the tables no observer compares; one that may be rolled
// back copies them.
TEST(BattleStep, BattleLogIsSharedUnlessTheStepMayRollBack) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  start_run(m);
  auto line = [&](const char* text) {
    m.dungeon["log"].push_back({{"time", 0.02}, {"text", text}, {"uid", 0}, {"kind", ""}});
  };
  auto keys = [](const Value& run) {
    std::vector<std::string> out;
    for (const auto& [key, value] : run.items()) out.push_back(key);
    return out;
  };
  BattleClock::initialize(m, true);  // a restored run gains these
  const std::vector<std::string> order = keys(m.dungeon);

  Value shared = m.snapshot_for_battle_step();
  ASSERT_TRUE(get_bool(shared, RuntimeState::SHARED_RUN_LOG_KEY));
  EXPECT_TRUE(get(get_object(shared, "dungeon"), "log").is_null());
  // So are the tables no observer compares; the data table's counters are
  // copied for the personal records.
  const Value& tables = get_object(shared, "saved");
  EXPECT_TRUE(get(tables, CONTRACT_TABLE).is_null());
  EXPECT_EQ(get(tables, data_row::TABLE), m.saved_table(data_row::TABLE));
  line("勇者 · 普攻 12");
  m.dungeon["floor"] = 4;
  m.saved_table_mut(CONTRACT_TABLE).push_back(Value::array({99, 1}));
  const Value live_log = get(m.dungeon, "log");
  const Value live_contracts = m.saved_table(CONTRACT_TABLE);
  ASSERT_TRUE(m.apply(shared));
  EXPECT_EQ(get_int(m.dungeon, "floor"), 3);
  EXPECT_EQ(get(m.dungeon, "log"), live_log) << "the live log stays, in its place";
  EXPECT_EQ(keys(m.dungeon), order);
  EXPECT_EQ(m.saved_table(CONTRACT_TABLE), live_contracts);

  // Read-only: the commit fails, so the step's lines must go with it.
  m.read_only = true;
  const Value run = m.dungeon;
  Value copied = m.snapshot_for_battle_step();
  EXPECT_FALSE(get_bool(copied, RuntimeState::SHARED_RUN_LOG_KEY));
  EXPECT_FALSE(get(get_object(copied, "saved"), CONTRACT_TABLE).is_null());
  EXPECT_EQ(get(get_object(copied, "saved"), CONTRACT_TABLE), m.saved_table(CONTRACT_TABLE));
  line("勇者 · 普攻 13");
  m.dungeon["log"].erase(0);
  EXPECT_FALSE(m.commit(std::move(copied), "dungeon_step", STEP));
  EXPECT_EQ(m.dungeon, run);
}

// A step that can only commit leaves the tables only the save reads to the
// next snapshot that copies them. Whatever changed their records meanwhile
// is in that snapshot's tables all the same, as if every step had written them.
TEST(BattleStep, TablesLeftToTheSaveStillFollowWhatAStepChanged) {
  const char* const TABLES[] = {MEMBER_TABLE,         CONTRACT_TABLE,     "保存_招募表_Table", "保存_音乐表_Table",
                                "保存_出售清单表_Table", "保存_合成表_Table", "保存_任务表_Table", "保存_装备表_Table"};
  // What a long run's steps may touch, and what the player did before it.
  auto change = [](RuntimeState& s, int round) {
    s.members[0]["raw"][8] = 100.0 + round;
    s.guests[0]["price"] = 700 + round;
    s.owned_contracts.push_back(3 + round);
    s.music_owned.push_back(2 + round);
    s.drinks["1"]["quantity"] = 4 + round;
    s.blend = Value::array({s.item_from_raw(Value::array({4, 50, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))});
    Value& slots = s.equipped["9"];
    slots[0]["raw"][1] = 40 - round;
  };
  ModelRig step_rig;
  ModelRig full_rig;
  RuntimeState& stepped = step_rig.scratch();
  RuntimeState& saved = full_rig.scratch();
  for (RuntimeState* m : {&stepped, &saved}) start_run(*m);
  for (int round = 0; round < 2; ++round) {
    Value step = stepped.snapshot_for_battle_step();
    ASSERT_TRUE(get_bool(step, RuntimeState::SHARED_RUN_LOG_KEY));
    ASSERT_TRUE(stepped.commit(std::move(step), "dungeon_step", STEP));
    ASSERT_TRUE(saved.commit(saved.snapshot(), "dungeon_step", STEP));
    change(stepped, round);
    change(saved, round);
  }
  const Value expected = get_object(saved.snapshot(), "saved");
  // The steps did leave them: the live music table is the one before.
  EXPECT_NE(stepped.saved_table("保存_音乐表_Table"), get(expected, "保存_音乐表_Table"));
  // A step that may roll back copies them, up to date.
  stepped.read_only = true;
  const Value copied = get_object(stepped.snapshot_for_battle_step(), "saved");
  stepped.read_only = false;
  const Value written = get_object(stepped.snapshot(), "saved");
  for (const char* name : TABLES) {
    EXPECT_EQ(get(written, name).dump(), get(expected, name).dump()) << name;
    // The member table is left out of every step snapshot.
    if (std::string(name) != MEMBER_TABLE) {
      EXPECT_EQ(get(copied, name).dump(), get(expected, name).dump()) << name;
    }
  }
  EXPECT_EQ(written.dump(), expected.dump());
}

// Worn gear is copied into a step snapshot only when it was written since
// the last one; every way of writing it is counted, so each write below
// reaches the next snapshot, and records that are not counted are compared
// whole. A snapshot that missed one would roll a failed step back to gear
// the player no longer wears and hand observers a stale "before".
TEST(BattleStep, EveryWriteReachesTheNextStepSnapshot) {
  const std::vector<std::pair<const char*, std::function<void(RuntimeState&)>>> writes = {
      {"a cell through the record", [](RuntimeState& s) { s.equipped["9"][0]["raw"][1] = 41; }},
      {"a slot through edit", [](RuntimeState& s) { s.equipped.edit()["9"][1] = get(s.equipped["9"], 0); }},
      {"a member's list erased", [](RuntimeState& s) { s.equipped.erase("9"); }},
      {"the record replaced", [](RuntimeState& s) { s.equipped = Value::object(); }},
      {"the gear rules' own slots",
       [](RuntimeState& s) {
         if (Value* slots = Gear::stored_slots(s, 9)) (*slots)[0]["durability"] = 3;
       }},
      {"taking an item off", [](RuntimeState& s) { Gear::unequip(s, 9, 0); }},
      {"a rollback to another state",
       [](RuntimeState& s) {
         Value other = s.snapshot();
         other["equipped"]["9"][0] = nullptr;
         ASSERT_TRUE(s.apply(other));
       }},
      // Not counted: compared whole at every snapshot.
      {"a member's cell", [](RuntimeState& s) { s.members[0]["raw"][8] = 777.0; }},
      {"a unit of the run", [](RuntimeState& s) { s.dungeon["units"]["9"]["hp"] = 1.0; }},
  };
  for (const auto& [name, write] : writes) {
    ModelRig rig;
    RuntimeState& m = rig.scratch();
    start_run(m);
    // Two steps first, so the next snapshot is built over a handed-back one.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(m.commit(m.snapshot_for_battle_step(), "dungeon_step", STEP)) << name;
    write(m);
    const Value step = m.snapshot_for_battle_step();
    EXPECT_TRUE(same_value(get(step, "equipped"), m.equipped)) << name;
    EXPECT_TRUE(same_value(get(step, "members"), m.members)) << name;
    Value run = m.dungeon;
    run["log"] = nullptr;
    EXPECT_TRUE(same_value(get(step, "dungeon"), run)) << name;
    // The full snapshot follows the same way.
    EXPECT_TRUE(same_value(get(m.snapshot(), "equipped"), m.equipped)) << name;
  }
}

// Snapshots settle worn gear's ids without walking it again while it is not
// written; the id counter still ends past every worn id each time.
TEST(BattleStep, TheItemCounterStaysPastWornGearAtEverySnapshot) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  start_run(m);
  m.release_snapshot(m.snapshot_for_battle_step());
  const int64_t worn = get_int(get(Gear::slots(m, 9), 0), "iid");
  ASSERT_GT(worn, 0);
  for (int round = 0; round < 2; ++round) {
    m.next_item_id = 1;
    m.release_snapshot(m.snapshot_for_battle_step());
    EXPECT_GT(m.next_item_id, worn) << round;
  }
}

#ifdef TOVEL_DEV_TOOLS
// A reference to worn gear kept past a snapshot and written through later is
// the one write the count cannot see; development builds stop on it at the
// next snapshot rather than let it go.
TEST(BattleStepDeathTest, AWriteTheCountMissedStopsADevelopmentBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ModelRig rig;
        RuntimeState& m = rig.scratch();
        start_run(m);
        Value& kept = m.equipped["9"];
        m.release_snapshot(m.snapshot_for_battle_step());
        kept[0]["raw"][1] = 41;
        m.release_snapshot(m.snapshot_for_battle_step());
      },
      "SNAPSHOT_MISSED_WRITE equipped");
}
#endif

}  // namespace
}  // namespace tovel
