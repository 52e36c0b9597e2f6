/*
 * Checks how achievements are earned from model state, how run awards wait until the run is over,
 * and how the catalogue itself is validated. Most tests put the model into a state by hand, pass a
 * snapshot and an event name to observe_commit, and then ask which ids are unlocked. Where an
 * award depends on a change, the snapshot has to be taken before the edit; where it depends on the
 * dungeon or the event details, a snapshot of the current state is enough. Counters and unlock
 * times live in achievement_state, while awards of a running dungeon wait in the dungeon record.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/Json.hpp"
#include "heroes/Achievements.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"

namespace tovel {
namespace {

using Achievements::unlocked;

// Returns the raw text, which callers parse themselves. A file that cannot be opened gives an
// empty string here, not an error.
std::string shipped_catalogue() {
  std::ifstream in(test::data_dir() / "achievements.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A model over the shipped tables and the shipped catalogue.
struct Rig {
  // `h` must stay declared above `m`: members are initialised in declaration order, and `m` is
  // bound to the model that prepare() builds inside `h`.
  test::Heroes h;
  RuntimeState& m;
  Rig() : m(prepare(h)) {}
  static RuntimeState& prepare(test::Heroes& h) {
    // The catalogue has to be in the fixture before build() makes the model from it.
    h.achievements = json::parse(shipped_catalogue()).value();
    return h.build();
  }
  void observe(const Value& before, const std::string& event, const Value& details = Value::object()) {
    Achievements::observe_commit(m, before, event, details);
  }
  // Keys of `cells` are positions in the hero's raw row, written as text: {"23", 19} puts 19 into
  // raw[23].
  Value& warrior(Value cells = Value::object()) { return h.add(1, 1, cells); }
  // A won quest run with `enemies` killed enemies.
  void quest_run(int64_t difficulty, int64_t enemies, const std::string& route, int64_t batch = 1) {
    Value monsters = Value::array();
    for (int64_t i = 0; i < enemies; ++i) monsters.push_back({{"rewarded", true}});
    // Replaces the whole dungeon record, so extra entries such as achievement_quest_intact must be
    // set after this call.
    m.dungeon = {{"mode", "quest"},
                 {"reason", "victory"},
                 {"state", "running"},
                 {"difficulty", difficulty},
                 {"monsters", monsters},
                 {"achievement_quest_batch", batch},
                 {"quest", {{"balance_route", route}}}};
  }
};

TEST(Achievements, RecruitsMarkJobsAndGuestsOnceAndKeepTheFirstTime) {
  Rig r;
  // Taken before the hero is added, so the commit sees the hero as new. Cell 2 supplies the job 7
  // and cell 43 the guest 205 expected below.
  Value before = r.m.snapshot();
  Value& w = r.warrior({{"2", 7}, {"43", 205}});
  r.observe(before, "recruit", {{"uid", get_int(w, "uid")}});
  EXPECT_TRUE(unlocked(r.m, "R01"));
  EXPECT_TRUE(unlocked(r.m, "R05"));
  EXPECT_FALSE(unlocked(r.m, "R02"));
  EXPECT_EQ(r.m.achievement_state["jobs"], (Value{{"7", true}}));
  EXPECT_EQ(r.m.achievement_state["special_guests"], (Value{{"205", true}}));
  int64_t first = r.m.achievement_state["unlocked"]["R01"].get<int64_t>();

  // Moves the clock so that a second unlock of R01 would leave a different time and be noticed.
  r.h.clock.advance_seconds(100);
  Value& again = r.warrior({{"2", 7}});
  r.observe(r.m.snapshot(), "recruit", {{"uid", get_int(again, "uid")}});
  EXPECT_EQ(r.m.achievement_state["unlocked"]["R01"].get<int64_t>(), first);
  EXPECT_EQ(r.m.achievement_state["jobs"].size(), 1u);

  Value& teacher = r.h.add(2, 1);
  r.observe(r.m.snapshot(), "recruit", {{"uid", get_int(teacher, "uid")}});
  EXPECT_TRUE(unlocked(r.m, "R02"));
}

TEST(Achievements, TraitAtLevelTwentyOnlyWhenItRoseThere) {
  // Trait 1 is positive. Slot 0 holds it at the old level; slot 1 is learned.
  struct Case {
    int64_t old_level, new_level;
    // When set, a second trait appears already at level 20. That must not earn Y02, because no
    // held trait rose to 20.
    bool learned_new;
    bool y02;
  } cases[] = {{19, 20, false, true}, {20, 21, false, false}, {5, 5, true, false}, {18, 19, false, false}};
  // Only 19 to 20 earns it: 20 to 21 started at the goal, and 18 to 19 falls short of it.
  for (const Case& c : cases) {
    Rig r;
    Value& w = r.warrior({{"14", 1}, {"15", 1}, {"23", c.old_level}});
    int64_t uid = get_int(w, "uid");
    Value before = r.m.snapshot();
    Value& now = r.m.members[static_cast<size_t>(r.m.member_index(uid))];
    now["raw"][23] = c.new_level;
    // The new trait needs three cells: the count in 14 goes from 1 to 2, the trait goes into 16
    // and its level into 24.
    if (c.learned_new) {
      now["raw"][14] = 2;
      now["raw"][16] = 3;
      now["raw"][24] = 20;
    }
    r.observe(before, "training_step");
    EXPECT_EQ(unlocked(r.m, "Y02"), c.y02) << c.old_level << " -> " << c.new_level;
  }
}

TEST(Achievements, TrainingStepsAddUpTheLevelCapGain) {
  Rig r;
  int64_t uid = get_int(r.warrior(), "uid");
  for (int step = 0; step < 2; ++step) {
    Value before = r.m.snapshot();
    Value& now = r.m.members[static_cast<size_t>(r.m.member_index(uid))];
    // Cell 9 holds the level cap. It rises by 10 twice, but only the first rise is reported as
    // training.
    now["raw"][9] = as_int(now["raw"][9]) + 10;
    r.observe(before, step == 0 ? "training_step" : "lamp_move");
  }
  EXPECT_FALSE(unlocked(r.m, "Y03"));  // only training steps count
  Value before = r.m.snapshot();
  r.m.members[static_cast<size_t>(r.m.member_index(uid))]["raw"][9] = 80;
  r.observe(before, "training_step");
  EXPECT_TRUE(unlocked(r.m, "Y03"));
  // The two training steps bring 10 each, 50 to 60 and 70 to 80; the rise from 60 to 70 under
  // lamp_move is left out, which gives 20.
  EXPECT_EQ(get_int(r.m.achievement_state["training_cap_gain"], std::to_string(uid)), 20);
}

TEST(Achievements, QuestVictoryByDifficultyAndEnemies) {
  struct Case {
    int64_t difficulty, enemies;
    bool intact;
    // D10, D11 and D12 follow difficulty, shown at 3, 6 and 9. D13 goes with three enemies at
    // either difficulty tried. D14 is earned only in the row with three enemies, difficulty 6 and
    // an intact party flag.
    std::vector<std::string> earned, not_earned;
  } cases[] = {
      {9, 2, true, {"D10", "D11", "D12"}, {"D13", "D14"}},
      {3, 3, true, {"D10", "D13"}, {"D11", "D14"}},
      {6, 3, true, {"D11", "D13", "D14"}, {"D12"}},
      {6, 3, false, {"D13"}, {"D14"}},
  };
  for (const Case& c : cases) {
    Rig r;
    r.quest_run(c.difficulty, c.enemies, "standard");
    r.m.dungeon["achievement_quest_intact"] = c.intact;
    // Nothing differs between this snapshot and the model, so the awards come from the dungeon
    // record and the event.
    r.observe(r.m.snapshot(), "battle_victory");
    for (const auto& id : c.earned) EXPECT_TRUE(unlocked(r.m, id)) << id << " at " << c.difficulty;
    for (const auto& id : c.not_earned) EXPECT_FALSE(unlocked(r.m, id)) << id << " at " << c.difficulty;
  }
}

TEST(Achievements, AllFourRoutesMustBeWonInOneBoardBatch) {
  Rig r;
  auto win = [&](const std::string& route, int64_t batch) {
    r.quest_run(1, 1, route, batch);
    r.observe(r.m.snapshot(), "battle_victory");
  };
  win("supply", 1);
  win("standard", 1);
  win("elite", 1);
  win("risk", 2);  // a new batch clears the mask first
  EXPECT_FALSE(unlocked(r.m, "D19"));
  // The mask holds one bit per route and 8 is the risk bit alone, so the three wins of batch 1 are
  // gone. Winning those three again in batch 2 completes it.
  EXPECT_EQ(get_int(r.m.achievement_state["progress"], "route_mask"), 8);
  win("supply", 2);
  win("standard", 2);
  win("elite", 2);
  EXPECT_TRUE(unlocked(r.m, "D19"));
}

TEST(Achievements, RiskRouteWithHalfTheHeroesDowned) {
  Rig r;
  r.quest_run(1, 1, "risk");
  // Two downs among four units is exactly half, which already suffices.
  r.m.dungeon["units"] = Value::array({1, 2, 3, 4});
  r.m.dungeon["achievement_downs"] = {{"1", true}, {"2", true}};
  r.observe(r.m.snapshot(), "battle_victory");
  EXPECT_TRUE(unlocked(r.m, "B27"));
}

TEST(Achievements, PendingIdsAndRecordsSettleAtTheFinishedRunsCommit) {
  Rig r;
  r.quest_run(1, 1, "standard");
  r.m.dungeon["achievement_pending"] = {{"D01", true}, {"B02", true}};
  r.m.dungeon["achievement_record_best"] = {{"hero_damage", {{"value", 2000000.0}, {"mode", "tower"}}}};
  r.observe(r.m.snapshot(), "dungeon_step");
  EXPECT_FALSE(unlocked(r.m, "D01"));  // still running
  // The same event settles the awards once the state says finished. Both waiting entries are then
  // removed from the dungeon, so a later commit finds nothing left to pay out.
  r.m.dungeon["state"] = "finished";
  r.observe(r.m.snapshot(), "dungeon_step");
  EXPECT_TRUE(unlocked(r.m, "D01"));
  EXPECT_TRUE(unlocked(r.m, "B02"));
  EXPECT_FALSE(has(r.m.dungeon, "achievement_pending"));
  EXPECT_FALSE(has(r.m.dungeon, "achievement_record_best"));
  EXPECT_EQ(Achievements::best_battle_value(r.m, "hero_damage"), 2000000.0);
  EXPECT_TRUE(unlocked(r.m, "M01"));  // metric entry, threshold 1000000
  EXPECT_FALSE(unlocked(r.m, "M02"));
}

TEST(Achievements, MailedQuestLootCountsForRuneStones) {
  Rig r;
  // Rows 1555 and 1556 are the two rune stone kinds.
  for (int64_t row : {1555, 1556}) {
    // A raw item row has 13 cells here: the table row first, then twelve zeros.
    Value raw = Value::array({row});
    for (int i = 1; i < 13; ++i) raw.push_back(0);
    r.m.inventory.push_back(r.m.item_from_raw(raw));
  }
  // Both stones are in the inventory for both calls, so only `items`, the number that came with
  // the mail, makes the difference between one stone and two.
  r.observe(r.m.snapshot(), "loot_mail_claim", {{"quest_victory", true}, {"items", 1}});
  EXPECT_TRUE(unlocked(r.m, "D15"));
  EXPECT_FALSE(unlocked(r.m, "D16"));
  r.observe(r.m.snapshot(), "loot_mail_claim", {{"quest_victory", true}, {"items", 2}});
  EXPECT_TRUE(unlocked(r.m, "D16"));
}

TEST(Achievements, ReconcileReadsTheStateAndProgressThresholds) {
  Rig r;
  r.m.achievement_state["wine_sales"] = 10000000.0;
  r.m.set_data_value(data_row::QUESTS_COMPLETED, 100);
  // reconcile gets no earlier snapshot or event; it works from the totals already stored in the
  // model.
  Achievements::reconcile(r.m);
  for (const char* id : {"T02", "T05", "D07", "P11"}) EXPECT_TRUE(unlocked(r.m, id)) << id;
  for (const char* id : {"T04", "D17", "P10"}) EXPECT_FALSE(unlocked(r.m, id)) << id;
  // A missing progress record is created from the drink income.
  EXPECT_EQ(get_real(r.m.achievement_state["progress"], "gold_income"), 10000000.0);
  Achievements::add(r.m, "gear_found", 3);
  // The progress record created above must also pass the save check.
  EXPECT_TRUE(r.h.saveable());
}

TEST(Achievements, DeepTowerClearsLeaveAwardsPending) {
  Rig r;
  r.m.dungeon = {{"mode", "tower"}, {"state", "running"}, {"floor", 200},
                 {"monsters", Value::array({Value::object(), Value::object()})}};
  // Equal to supply_start in the record below, so the floor counts as cleared without using
  // supplies.
  r.m.set_data_value(data_row::SUPPLIES_USED, 4);
  Value record = {{"total", 1234.7},  {"supply_start", 4},    {"waves", true},     {"last_kill_remaining", 10.0},
                  {"boss_total", 100}, {"boss_physical", 30}, {"boss_magic", 29.9}};
  Achievements::clear(r.m, record);
  EXPECT_EQ(r.m.dungeon["achievement_pending"], (Value{{"B29", true}, {"B26", true}}));
  EXPECT_EQ(get_int(r.m.dungeon, "leaderboard_damage_delta"), 1234);
  // The fraction is kept between clears: flooring 1234.7 each time would give only 2468.
  Achievements::clear(r.m, record);  // 2469.4 floors to 2469: 1235 more
  EXPECT_EQ(get_int(r.m.dungeon, "leaderboard_damage_delta"), 2469);
  r.m.dungeon["floor"] = 150;  // below the deep floors only the counters move
  Achievements::clear(r.m, record);
  // Three clears with two monsters each make 6 kills, floor 150 included. The chain stays at 2,
  // neither raised nor reset by that floor.
  EXPECT_EQ(get_int(r.m.achievement_state["progress"], "kills"), 6);
  EXPECT_EQ(get_int(r.m.dungeon, "achievement_floor_chain"), 2);
  // The third deep clear is the one that adds B28.
  r.m.dungeon["floor"] = 201;
  Achievements::clear(r.m, record);
  EXPECT_EQ(r.m.dungeon["achievement_pending"], (Value{{"B29", true}, {"B26", true}, {"B28", true}}));
}

TEST(Achievements, PlatformStepsCountUnitsAndFillOnceUnlocked) {
  Rig r;
  Achievements::add(r.m, "kills", 255);  // P08: 100 steps of 10 kills
  Achievements::add(r.m, "kills", -5);
  Value steps = Achievements::platform_steps(r.m);
  // Only whole tens count, so a started ten adds no step. Once the entry is unlocked, the full 100
  // is reported whatever the counter says.
  EXPECT_EQ(get_int(steps, "P08"), 25);
  EXPECT_FALSE(has(steps, "R01"));
  Achievements::unlock(r.m, "P08");
  EXPECT_EQ(get_int(Achievements::platform_steps(r.m), "P08"), 100);
}

TEST(Achievements, CatalogueCheck) {
  EXPECT_EQ(Achievements::check_catalogue(json::parse(shipped_catalogue()).value()), std::vector<std::string>{});
  Value bad = json::parse(shipped_catalogue()).value();
  // With R01 gone, the first entry is R02, which the next line appends a second time.
  bad.erase(bad.begin());  // R01
  bad.push_back(bad[0]);   // R02 twice
  bad.push_back({{"id", "X1"}, {"name", "x"}, {"condition", "x"}, {"hidden_before_unlock", false},
                 {"is_platinum", false}, {"progress_key", "nope"}, {"threshold", 1}, {"platform_steps", 1},
                 {"step_unit", 0}});
  // One pass has to report all four faults, so the check may not stop at the first. Matching on
  // fragments leaves the rest of the wording free.
  std::vector<std::string> problems = Achievements::check_catalogue(bad);
  auto mentions = [&](const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(mentions("no entry R01"));
  EXPECT_TRUE(mentions("(R02): the id appears twice"));
  EXPECT_TRUE(mentions("unknown progress_key \"nope\""));
  EXPECT_TRUE(mentions("step_unit"));

  // At start-up a catalogue that is not a list stops the game naming the file.
  MemoryFiles files;
  files.write(files.data_path("achievements.json"), "{}");
  DataCheck::Registry registry;
  // The registry holds nothing but the achievement needs, so the wrongly shaped catalogue is the
  // single fault expected.
  Achievements::add_needs(registry, files);
  DataCheck::Faults faults = DataCheck::check(test::shipped_tables(), registry);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].file, "achievements.json");
}

}  // namespace
}  // namespace tovel
