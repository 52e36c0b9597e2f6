/*
 * Checks what happens when an enemy dies: who is paid, what is counted, which random draws are
 * made and how the run goes on. slay() and three_enemy_exam() write the wanted state straight into
 * s.dungeon, and Dungeon::kill then does its work on it. In an exam an enemy lives both in the
 * `monsters` list and, for the lead, as a copy in `monster`, so several tests depend on
 * sync_monster and restore_links keeping the two in step. Later tests cover experience, aiming,
 * the camera and chest rolls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleFixture.hpp"
#include "dungeon/BattleHost.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "dungeon/RunFixture.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/Growth.hpp"
#include "model/DataRows.hpp"
#include "model/TextFormat.hpp"

namespace tovel::test {
namespace {

// The boss of the running floor, dead and old enough to be paid.
void slay(RuntimeState& s) {
  // Both values are needed: death_ready refuses an enemy with life left and also one whose age is
  // short of one second.
  s.dungeon["monster"]["hp"] = 0.0;
  s.dungeon["monster"]["age"] = 1.0;
}

// Turns the running tower run into an exam against three copies of its boss.
void three_enemy_exam(RuntimeState& s) {
  Value list = Value::array();
  for (int64_t uid = 1; uid <= 3; ++uid) {
    // Each entry is an independent copy of the boss, so it needs its own uid and a cleared paid
    // mark. The places come out as 700, 800 and 900, which the aiming test relies on.
    Value e = get_object(s.dungeon, "monster");
    e["uid"] = uid;
    e["rewarded"] = false;
    e["x"] = 600.0 + 100.0 * static_cast<double>(uid);
    list.push_back(e);
  }
  s.dungeon["mode"] = "exam";
  s.dungeon["difficulty"] = 1;
  s.dungeon["time_limit"] = 0.0;
  s.dungeon["monsters"] = list;
  // This is a copy of the first entry, not a link to it, so later edits to the list do not reach
  // it by themselves.
  s.dungeon["monster"] = list[0];
}

TEST(DungeonKill, TowerBossPaysGoldExperienceCountersAndClimbs) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  slay(s);
  // The boss, the gold and the old counters are read before the kill, because the kill raises the
  // floor and the counters.
  const Value boss = get_object(s.dungeon, "monster");
  const double gold = Dungeon::tower_gold(s, s.dungeon);
  const double team_xp = s.data_value(data_row::TEAM_EXPERIENCE);
  const double defeated = s.data_value(data_row::MONSTERS_DEFEATED);
  const double xp = get_real(boss, "xp");

  Dungeon::kill(s);

  const Value& run = s.dungeon;
  EXPECT_TRUE(get_bool(get_object(run, "monster"), "rewarded"));
  EXPECT_DOUBLE_EQ(get_real(run, "gold"), gold);
  EXPECT_DOUBLE_EQ(get_real(run, "xp"), xp);
  EXPECT_EQ(get_int(run, "kills"), 1);
  // The floor has already risen to 2 while `monster` is still the paid boss of floor 1; a short
  // transition of 0.02 is left to run.
  EXPECT_EQ(get_int(run, "floor"), 2);
  EXPECT_EQ(s.data_int(data_row::TOWER_FLOOR), 2);
  EXPECT_DOUBLE_EQ(get_real(run, "transition"), 0.02);
  EXPECT_DOUBLE_EQ(s.data_value(data_row::MONSTERS_DEFEATED), defeated + 1);
  // Rounding up happens twice, before and after the bonus. With 120 experience, 120 / 50 = 2.4
  // becomes 3, and a bonus of 0.25 makes that 3.75 and then 4.
  EXPECT_DOUBLE_EQ(s.data_value(data_row::TEAM_EXPERIENCE),
                   team_xp + std::ceil(std::ceil(xp / 50) * (1 + Growth::rune(s, 34))));
  const Value& codex = s.saved_table(Dungeon::CODEX);
  EXPECT_EQ(as_int(get(codex[static_cast<size_t>(get_int(boss, "id") - 1)], 2)), 1);
  // The clock's budget comes from the floor just cleared.
  EXPECT_EQ(get_int(get_object(run, "clock"), "remaining"), 180);
  bool logged = false;
  for (const Value& line : get_array(run, "log"))
    if (get_text(line, "text") == TextFormat::replace_values("击败魔物！金币 +%d，经验 +%d",
                                                             {to_int(gold), to_int(xp)}))
      logged = true;
  EXPECT_TRUE(logged);
  // A finish is scheduled here only when nobody is left standing, and this party is unhurt.
  EXPECT_FALSE(has(run, "finish_due"));
  EXPECT_TRUE(t.saveable());
}

TEST(DungeonKill, ForeignLivingOrPaidEnemiesChangeAndDrawNothing) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  slay(s);
  Value foreign = get_object(s.dungeon, "monster");
  foreign["uid"] = 99;
  Value without_uid = get_object(s.dungeon, "monster");
  without_uid.erase("uid");

  // Compares a full copy of the run and the number of draws, so even a refused kill that changed
  // nothing visible but moved the generator would fail.
  auto untouched = [&](const Value& enemy) {
    const Value before = s.dungeon;
    const uint64_t draws = s.rng.draws();
    Dungeon::kill(s, enemy);
    EXPECT_EQ(s.rng.draws(), draws);
    EXPECT_EQ(s.dungeon, before);
  };
  untouched(foreign);
  untouched(without_uid);
  untouched(Value::object());

  s.dungeon["monster"]["hp"] = 5.0;
  untouched(get_object(s.dungeon, "monster"));  // alive
  s.dungeon["monster"]["hp"] = 0.0;
  s.dungeon["monster"]["age"] = 0.5;
  untouched(get_object(s.dungeon, "monster"));  // dead too soon

  slay(s);
  // After this real payment the same boss stays in `monster` with its paid mark, which is what
  // must stop a second payment.
  Dungeon::kill(s);
  ASSERT_EQ(get_int(s.dungeon, "floor"), 2);
  untouched(get_object(s.dungeon, "monster"));  // paid already
}

TEST(DungeonKill, ExamPaysEachEnemyOnceAndCountsKillsWithoutClimbing) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  three_enemy_exam(s);
  land_enemies(s);
  const Value first = s.dungeon["monsters"][0];
  const double xp = get_real(first, "xp");
  for (int i = 0; i < 2; ++i) {
    s.dungeon["monsters"][static_cast<size_t>(i)]["hp"] = 0.0;
    s.dungeon["monsters"][static_cast<size_t>(i)]["age"] = 1.0;
    // The list entry was edited directly, so the copy in `monster` has to be brought into line
    // before the kill.
    Dungeon::sync_monster(s);
    // The caller's copy names the enemy by uid; the list entry is what gets paid.
    const Value copy = s.dungeon["monsters"][static_cast<size_t>(i)];
    Dungeon::kill(s, copy);
    // Makes the next living enemy the lead; after two rounds that is the third one.
    Dungeon::restore_links(s);
  }
  const Value& run = s.dungeon;
  EXPECT_EQ(get_int(run, "kills"), 2);
  EXPECT_EQ(get_int(run, "floor"), 1);
  // An exam pays no gold for a kill, while experience adds up per enemy and the floor stays at 1.
  EXPECT_DOUBLE_EQ(get_real(run, "gold"), 0.0);
  EXPECT_DOUBLE_EQ(get_real(run, "xp"), 2 * xp);
  EXPECT_TRUE(get_bool(get_array(run, "monsters")[0], "rewarded"));
  EXPECT_TRUE(get_bool(get_array(run, "monsters")[1], "rewarded"));
  EXPECT_FALSE(get_bool(get_array(run, "monsters")[2], "rewarded"));
  EXPECT_EQ(get_int(get_object(run, "monster"), "uid"), 3);  // the lead living enemy
  EXPECT_EQ(get_text(get_array(run, "log").back(),
                     "text"),
            "击败魔物：" + as_text(s.cell(Dungeon::ENEMIES, get_int(first, "id"), 1)));
  // The two paid dead have left the pool, so only the third enemy can still be selected.
  const auto selectable = Dungeon::selection_pool(s);
  ASSERT_EQ(selectable.size(), 1u);
  EXPECT_EQ(get_int(*selectable[0], "uid"), 3);
  EXPECT_TRUE(t.saveable());
}

TEST(DungeonKill, DeathPulseHardensTheSurvivorsAgainOnEveryKill) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  three_enemy_exam(s);
  s.dungeon["effects"] = Value::array({{{"id", 14}, {"level", 1}}, {{"id", 16}, {"level", 1}}});
  // The amounts are read from the affixes and must be above zero, or the hardening checks below
  // would hold without any hardening.
  const double physical = Dungeon::effect(s, 14), magical = Dungeon::effect(s, 16);
  ASSERT_GT(physical, 0);
  ASSERT_GT(magical, 0);
  // The third enemy's armour is capped against its balance base.
  s.dungeon["monsters"][2]["balance_base_defense"] = get_real(s.dungeon["monsters"][2], "defense");
  s.dungeon["monsters"][2]["balance_base_magic_defense"] = get_real(s.dungeon["monsters"][2], "magic_defense");
  const double d = get_real(s.dungeon["monsters"][1], "defense");
  const double md = get_real(s.dungeon["monsters"][1], "magic_defense");

  // The first kill hardens enemies two and three, the second kill only enemy three. That leaves
  // one hardening on the second and two on the third.
  for (size_t i = 0; i < 2; ++i) {
    s.dungeon["monsters"][i]["hp"] = 0.0;
    s.dungeon["monsters"][i]["age"] = 1.0;
    Dungeon::kill(s, s.dungeon["monsters"][i]);
  }
  const Value& pulse = get_object(s.dungeon, "death_pulse");
  // The stored pulse stays at the amount of a single affix after two kills; it is not added up.
  EXPECT_DOUBLE_EQ(get_real(pulse, "defense"), physical);
  EXPECT_DOUBLE_EQ(get_real(pulse, "magic_defense"), magical);
  // The second enemy was hardened once while it lived; the dead stay as they fell.
  EXPECT_DOUBLE_EQ(get_real(s.dungeon["monsters"][1], "defense"), std::ceil(d * (1 + physical)));
  EXPECT_DOUBLE_EQ(get_real(s.dungeon["monsters"][1], "magic_defense"), std::ceil(md * (1 + magical)));
  // The second pulse starts from the already hardened value but still takes the untouched defence
  // as its base, so both numbers are passed on. For an uncapped single step, a defence of 101 with
  // 0.5 gives 151.5 and is rounded up to 152.
  const double once = Encounter034::pulse(d, d, physical);
  EXPECT_DOUBLE_EQ(get_real(s.dungeon["monsters"][2], "defense"), Encounter034::pulse(d, once, physical));
  // The copy in `monster` agrees with its list entry.
  const Value& lead = get_object(s.dungeon, "monster");
  // The whole object is compared, so a hardening that reached only one of the two would show up
  // here.
  EXPECT_EQ(lead, *Dungeon::enemy_by_uid(s, get_int(lead, "uid")));
}

TEST(DungeonKill, DeathReadyNeedsAnAppearedDeadUnpaidEnemyOfOneSecond) {
  // An enemy still waiting to appear cannot be ready, even when its life and age would allow it.
  const Value pending = {{"pending", true}, {"impacted", false}};
  const struct {
    Value enemy;
    // The age limit has a small tolerance: 0.9999995 passes and 0.99 does not, which absorbs the
    // rounding of summed time steps. A missing life or age counts as not ready.
    bool ready;
  } cases[] = {
      {{{"hp", 0.0}, {"age", 1.0}}, true},
      {{{"hp", 0.0}, {"age", 0.9999995}}, true},
      {{{"hp", 0.0}, {"age", 0.99}}, false},
      {{{"age", 1.0}}, false},  // no hp reads as alive
      {{{"hp", 0.0}}, false},
      {{{"hp", -3.0}, {"age", 2.0}, {"rewarded", true}}, false},
      {{{"hp", 0.0}, {"age", 2.0}, {"entry", pending}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Dungeon::death_ready(c.enemy), c.ready) << c.enemy.dump();
}

TEST(DungeonKill, AffixThirteenDrawsOneUnitPerKill) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  s.dungeon["effects"] = Value::array({{{"id", 13}, {"level", 1}}});
  // Sturdy heroes: a blast that fells one adds the fall's own draws.
  for (auto& [key, u] : s.dungeon["units"].items()) u["hp"] = u["max_hp"] = 1e9;
  slay(s);
  std::vector<RngDraw> draws;
  s.rng.record_draws(&draws);
  Dungeon::kill(s);
  // Recording must stop while the vector still exists, because the generator was handed its
  // address.
  s.rng.record_draws(nullptr);
  // The unit pick comes right before the chest's two rolls.
  size_t chest = 0;
  while (chest < draws.size() && draws[chest].hi != 13000) ++chest;
  // At least one draw has to come before the chest roll, otherwise `chest - 1` below would wrap
  // around.
  ASSERT_GE(chest, 1u);
  ASSERT_LT(chest + 1, draws.size());
  EXPECT_EQ(draws[chest - 1].lo, 0);
  // The pick is an index with both ends included, so its upper bound is the number of units minus
  // one.
  EXPECT_EQ(draws[chest - 1].hi, static_cast<double>(get_object(s.dungeon, "units").size()) - 1);
  EXPECT_EQ(draws[chest + 1].hi, 10000);
  // The picked hero takes the blast as direct damage.
  int64_t hit = 0;
  for (const auto& [key, u] : get_object(s.dungeon, "units").items())
    if (get_real(u, "hp") == 1e9 - Dungeon::effect(s, 13)) ++hit;
  EXPECT_EQ(hit, 1);
}

TEST(DungeonKill, LastStandingPartyFinishesTwoSecondsAfterTheClimb) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  // The boss is still paid with the whole party down; the run then ends by schedule, at 12 + 2
  // seconds, instead of inside the kill.
  for (auto& [key, unit] : s.dungeon["units"].items()) unit["hp"] = 0.0;
  s.dungeon["elapsed"] = 12.0;
  slay(s);
  Dungeon::kill(s);
  EXPECT_DOUBLE_EQ(get_real(s.dungeon, "finish_due"), 14.0);
}

TEST(DungeonKill, ExperienceRaisesLevelsRestoresLifeAndLogsThem) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  Value& units = s.dungeon["units"];
  auto it = units.begin();
  Value& first = it.value();
  // One hero is nearly dead and one has fallen, so the same award shows both outcomes: the living
  // are filled up and the fallen keep zero life.
  first["hp"] = 1.0;
  Value& second = (++it).value();
  second["hp"] = 0.0;
  Dungeon::award_experience(s, 5000);
  const Value* member = nullptr;
  // The unit does not carry the level, so its member is looked up by uid and the level read from
  // position 3 of `raw`.
  for (const Value& mb : s.members)
    if (get_int(mb, "uid") == get_int(first, "uid")) member = &mb;
  ASSERT_NE(member, nullptr);
  EXPECT_GT(as_int(get(get_array(*member, "raw"), 3)), 1);
  EXPECT_DOUBLE_EQ(get_real(first, "max_hp"), RoleActorParameters::max_hp(s, *member));
  EXPECT_DOUBLE_EQ(get_real(first, "hp"), get_real(first, "max_hp"));
  EXPECT_DOUBLE_EQ(get_real(second, "hp"), 0.0);  // the fallen stay down
  int level_lines = 0;
  for (const Value& line : get_array(s.dungeon, "log")) {
    const std::string kind = get_text(line, "kind");
    if (kind == "skill_level") {
      // A leftover percent sign would mean that a placeholder in the message was not filled in.
      EXPECT_EQ(get_text(line, "text").find('%'), std::string::npos);
    }
    if (kind != "level") continue;
    ++level_lines;
    const Value& mb = s.members[static_cast<size_t>(s.member_index(get_int(line, "uid")))];
    const std::string head = get_text(mb, "name") + "升至" + std::to_string(as_int(get(get_array(mb, "raw"), 3))) + "级";
    const std::string text = get_text(line, "text");
    EXPECT_TRUE(text == head || text.starts_with(head + "，技能或天赋共提升")) << text;
  }
  // One line per unit, the fallen one included, and each states the final level, so a hero that
  // rises several levels at once is announced once.
  EXPECT_EQ(level_lines, static_cast<int>(units.size()));
}

TEST(DungeonLinks, PoolsEnemyForAimAndCamera) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  three_enemy_exam(s);
  s.dungeon["monsters"][0]["entry"] = {{"spawn_at", 0.0}, {"delay", 4.0}, {"sequence", 1}, {"pending", false},
                                       {"impacted", false}, {"phase", "fall"}};
  s.dungeon["monsters"][1]["entry"] = {{"spawn_at", 5.0}, {"delay", 0.5}, {"sequence", 2}, {"pending", true},
                                       {"impacted", false}, {"phase", "pending"}};
  s.dungeon["monsters"][2]["hp"] = 0.0;
  // The entries were edited by hand, so the link to the lead enemy has to be rebuilt before the
  // pools are read.
  Dungeon::restore_links(s);
  Dungeon::ModelHost host(s);
  // Falling: selectable, not yet a target; pending: neither; dead and unpaid: selectable only.
  EXPECT_TRUE(Dungeon::target_pool(host).empty());
  EXPECT_FALSE(Dungeon::battle_ready(s));
  ASSERT_EQ(Dungeon::selection_pool(host).size(), 2u);
  // Impact is what turns a falling enemy into a target; selecting it was possible before.
  s.dungeon["monsters"][0]["entry"]["impacted"] = true;
  ASSERT_EQ(Dungeon::target_pool(host).size(), 1u);

  // This is a copy of the unit, so the changes below stay out of the run, and the camera part has
  // to write the hero's place into the run itself.
  Value unit = get_object(s.dungeon, "units").begin().value();
  unit["x"] = 300.0;
  EXPECT_EQ(get_int(Dungeon::enemy_for(host, unit), "uid"), get_int(get_object(s.dungeon, "monster"), "uid"));
  unit["enemy_uid"] = 3;
  EXPECT_DOUBLE_EQ(get_real(Dungeon::enemy_for(host, unit), "x"), 900.0);
  // With an unknown uid there is no enemy: the aim falls back to the unit's own place and nothing
  // is remembered.
  unit["enemy_uid"] = 42;  // gone from the list
  EXPECT_TRUE(Dungeon::enemy_for(host, unit).empty());
  EXPECT_DOUBLE_EQ(Dungeon::aim_position_x(s, unit), 300.0);
  Dungeon::remember_aim(s, unit);
  EXPECT_FALSE(has(unit, "aim_x"));

  unit["enemy_uid"] = 1;
  unit["phase"] = "move";
  EXPECT_DOUBLE_EQ(Dungeon::aim_position_x(s, unit), 700.0);  // no aim yet: the enemy
  Dungeon::remember_aim(s, unit);
  // Moving the enemy after the aim was stored separates the two sources: a moving unit keeps 700,
  // a thinking one reads the new 760.
  s.dungeon["monsters"][0]["x"] = 760.0;
  EXPECT_DOUBLE_EQ(Dungeon::aim_position_x(s, unit), 700.0);  // the remembered aim
  unit["phase"] = "think";
  EXPECT_DOUBLE_EQ(Dungeon::aim_position_x(s, unit), 760.0);  // thinking follows the enemy

  // Camera: a manual offset wins, else the opened hero, else the enemy.
  s.dungeon["monster"]["x"] = 1000.0;
  // The view is centred by subtracting 375, so 1000 gives 625. The value comes from `monster`, as
  // the first list entry stands at 760.
  EXPECT_DOUBLE_EQ(Dungeon::camera_offset(host), 625.0);
  s.dungeon["camera_uid"] = get_int(unit, "uid");
  s.dungeon["units"][std::to_string(get_int(unit, "uid"))]["x"] = 200.0;
  // 200 - 375 is negative and is held at 0, the left end at this width.
  EXPECT_DOUBLE_EQ(Dungeon::camera_offset(host), 0.0);
  s.view_camera_offset = 900.0;
  // A manual offset of 900 is held at the right end, 750.
  EXPECT_DOUBLE_EQ(Dungeon::camera_offset(host), 750.0);
  s.view_visible_width = 1050.0;
  // The view is now 300 wider than 750, which takes 150 off both ends, so the range becomes 150 to
  // 600.
  EXPECT_DOUBLE_EQ(Dungeon::camera_offset(s), 600.0);
  s.view_camera_offset = std::numeric_limits<double>::quiet_NaN();
  // An offset that is not a number gives no manual position; the hero at 200 then leads to the
  // lower end of the range, 150.
  EXPECT_DOUBLE_EQ(Dungeon::camera_offset(s), 150.0);
}

TEST(DungeonLoot, ChestBoxByRollFloorAndBonus) {
  // Box 0 means no chest. The bonus widens the winning range: 10001 misses without it and wins
  // with 500, while 13000 misses even then. The floor moves the borders between boxes: at floor 1
  // a roll of 9998 is still box 1, at floor 5000 a roll of 4000 already gives box 3.
  const struct {
    double roll;
    int64_t floor;
    double bonus;
    int64_t box;
  } cases[] = {
      {10001, 1, 0, 0},   {10001, 1, 500, 1}, {13000, 1, 500, 0}, {9998, 1, 0, 1},
      {9999, 1, 0, 2},    {1, 1, 0, 1},       {10000, 1000, 0, 2}, {8100, 1000, 0, 1},
      {2500, 5000, 0, 1}, {4000, 5000, 0, 3}, {4600, 5000, 0, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Dungeon::chest_box(c.roll, c.floor, c.bonus), c.box) << c.roll << " floor " << c.floor;
}

TEST(DungeonLoot, EveryRollDrawsTwiceAndADropIsAnnounced) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  bool dropped = false;
  // The limit keeps the test from running forever if nothing drops. Misses are checked as well, so
  // both rolls are shown to be drawn even when no chest comes of them.
  for (int attempt = 0; attempt < 400 && !dropped; ++attempt) {
    std::vector<RngDraw> draws;
    s.rng.record_draws(&draws);
    Dungeon::roll_loot(s);
    s.rng.record_draws(nullptr);
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0].lo, 1);
    EXPECT_EQ(draws[0].hi, 13000);
    EXPECT_EQ(draws[1].hi, 10000);
    dropped = !get_array(s.dungeon, "loot").empty();
  }
  ASSERT_TRUE(dropped);
  const Value& item = get_array(s.dungeon, "loot")[0];
  EXPECT_GE(get_int(item, "id"), 4);
  EXPECT_EQ(get_text(get_array(s.dungeon, "log").back(), "text"), "宝箱：" + Gear::display_name(s, item));
  bool announced = false;
  // The cue is matched by iid, so an announcement of some other item would not do.
  for (const Value& cue : s.pending_presentations)
    if (get_text(cue, "kind") == "item_acquired" && get_text(cue, "via") == "tower_drop" &&
        get(cue, "iid") == get(item, "iid"))
      announced = true;
  EXPECT_TRUE(announced);
  EXPECT_TRUE(t.saveable());
  // Outside a run nothing is rolled.
  ASSERT_TRUE(Dungeon::retreat(s));
  const uint64_t draws = s.rng.draws();
  Dungeon::roll_loot(s);
  EXPECT_EQ(s.rng.draws(), draws);
}

}  // namespace
}  // namespace tovel::test
