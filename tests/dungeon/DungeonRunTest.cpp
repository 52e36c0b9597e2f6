/*
 * Follows a dungeon run through its life: the checks before a start, the running state, the
 * finish, and claiming or mailing the loot until the run is idle again. Many tests set fields of
 * s.dungeon directly and then call one step of that cycle, and saveable() confirms that the
 * resulting state would pass as a save. Refused calls are checked for their message and for
 * leaving the generator alone. Further tests cover the floor's affixes and enemies, the battle
 * clock and the values frozen at the start.
 */
#include <gtest/gtest.h>

#include "camp/Dispatch.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleFixture.hpp"
#include "dungeon/BattleRecords.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/BattleDecisionParameters.hpp"
#include "dungeon/BattlePartyParameters.hpp"
#include "dungeon/BattleReductionParameters.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/RunFixture.hpp"
#include "heroes/Achievements.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Team.hpp"
#include "heroes/Gear.hpp"
#include "model/DataRows.hpp"

namespace tovel::test {
namespace {

// The party has no warrior throughout, so the later refusals also show the order: mode, unsettled
// loot and training are reported ahead of the missing warrior.
TEST(DungeonStart, RefusesInOrderWithoutDrawing) {
  RunFixture t;
  RuntimeState& s = t.m();
  s.members = Value::array();
  const Value leftover = t.loot_item();  // made first: gear rolls draw
  const uint64_t rng_before = s.rng.state();
  EXPECT_FALSE(Dungeon::start(s));
  EXPECT_EQ(s.last_error, "至少需要一名勇者");
  t.add(2, 101);
  EXPECT_FALSE(Dungeon::start(s));
  EXPECT_EQ(s.last_error, "至少需要一名勇者");
  EXPECT_FALSE(Dungeon::start(s, {{"mode", "arena"}}));
  EXPECT_EQ(s.last_error, "无效战斗类型");
  s.dungeon = Dungeon::idle();
  s.dungeon["loot"].push_back(leftover);
  EXPECT_FALSE(Dungeon::start(s));
  EXPECT_EQ(s.last_error, "请先处理上次地下城的结算");
  // The leftover loot has to go first, since it would be reported before the training.
  s.dungeon = Dungeon::idle();
  s.training = {{"state", "finished"}, {"acknowledged", false}};
  EXPECT_FALSE(Dungeon::start(s));
  EXPECT_EQ(s.last_error, "请先确认训练结果");
  s.training = {{"state", "running"}};
  EXPECT_FALSE(Dungeon::start(s));
  EXPECT_EQ(s.last_error, "请先结束训练");
  EXPECT_EQ(s.rng.state(), rng_before);
}

TEST(DungeonStart, FailingPendingSaveRefusesWithItsMessage) {
  RunFixture t;
  RuntimeState& s = t.party();
  // A start has to write the pending save before it may begin. With writing made to fail, the run
  // stays idle and the storage's message is passed on.
  s.checkpoint_pending = true;
  t.slot->fail_writes("磁盘已满");
  const uint64_t draws = s.rng.draws();
  EXPECT_FALSE(Dungeon::start(s));
  EXPECT_EQ(s.rng.draws(), draws);
  EXPECT_EQ(get_text(s.dungeon, "state"), "idle");
  EXPECT_NE(s.last_error.find("磁盘已满"), std::string::npos);
}

TEST(DungeonStart, TowerRunOnlyWarriorsGetUnitsAndTheSaveAcceptsIt) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s)) << s.last_error;
  const Value& run = s.dungeon;
  EXPECT_EQ(get_text(run, "state"), "running");
  EXPECT_EQ(get_text(run, "mode"), "tower");
  const auto warriors = std::count_if(s.members.begin(), s.members.end(),
                                      [](const Value& mb) { return get_int(mb, "kind") == 1; });
  // Teachers take part in the team but get no unit, so the count is compared with the members of
  // kind 1.
  ASSERT_EQ(static_cast<long>(get_object(run, "units").size()), warriors);
  for (const auto& [key, unit] : get_object(run, "units").items()) {
    EXPECT_GE(get_real(unit, "x"), 1000);
    EXPECT_LE(get_real(unit, "x"), 1200);
    EXPECT_EQ(get_object(get_object(unit, "trait_parameters"), "values").size(), 28u);
    EXPECT_TRUE(has(unit, "reduction_parameters"));
    EXPECT_EQ(get_real(unit, "hp"), get_real(unit, "max_hp"));
  }
  EXPECT_TRUE(get_object(run, "monster").is_object());
  EXPECT_GE(get_int(get_object(run, "monster"), "id"), 1);
  EXPECT_EQ(get_array(run, "effects").size(), 1u);
  EXPECT_EQ(get_int(get_object(run, "clock"), "remaining"), 180);
  EXPECT_EQ(get_text(get_array(run, "log")[1], "text"), "进入地下城，第 1 层");
  EXPECT_TRUE(t.saveable());
  EXPECT_TRUE(Dungeon::active(s));
  EXPECT_TRUE(Dungeon::accepts_commands(s));

  // A second start during a run must be refused before any draw, or the running battle's random
  // sequence would shift.
  const uint64_t rng_before = s.rng.state();
  EXPECT_FALSE(Dungeon::start(s));
  EXPECT_EQ(s.last_error, "已经在地下城中");
  EXPECT_EQ(s.rng.state(), rng_before);
}

// A board commission with `enemies` foes, a deposit of 50 and two gear drops.
Value& commission(RuntimeState& s, int64_t enemies) {
  // Position 3 is the deposit and position 4 the number of enemies; the tests rely on both.
  Value raw = Value::array({"委托 · 测试", 1, "委托人", 50, enemies, 3, 400, 900, 6, 10, 12, 0, 0, 0, 2, 0, 20});
  const int64_t uid = get_int(s.progression, "next_quest_id", 1);
  // The counter moves on at once, so two commissions made in one test get different uids.
  s.progression["next_quest_id"] = uid + 1;
  s.progression["quests"].push_back(
      {{"uid", uid}, {"status", "available"}, {"difficulty", 1}, {"raw", raw}, {"balance_route", "standard"}});
  Progression::project(s);
  // The reference points into the quest array and is good only until that array changes, so
  // callers keep the uid for later use.
  return s.progression["quests"].back();
}

TEST(DungeonStart, ExamAndCommissionRefusalsInOrderWithoutDrawing) {
  RunFixture t;
  RuntimeState& s = t.party();
  const uint64_t draws = s.rng.draws();
  // Besides the message, this checks that the run is still idle, so a refusal cannot leave a
  // half-started run behind.
  auto refused = [&](const Value& options, const std::string& message) {
    EXPECT_FALSE(Dungeon::start(s, options));
    EXPECT_EQ(s.last_error, message) << options.dump();
    EXPECT_EQ(get_text(s.dungeon, "state"), "idle");
  };
  s.progression["exam"]["state"] = "waiting";
  refused({{"mode", "exam"}}, "考核尚未开放");
  refused({{"mode", "quest"}, {"quest_uid", 77}}, "委托已不存在");
  Value& quest = commission(s, 1);
  const int64_t quid = get_int(quest, "uid");
  // A commission that exists but is not available gives the same message as an unknown uid.
  quest["status"] = "running";
  refused({{"mode", "quest"}, {"quest_uid", quid}}, "委托已不存在");
  s.progression["quests"].back()["status"] = "available";
  // One short of the deposit of 50, to meet the limit exactly.
  s.gold = 49;
  refused({{"mode", "quest"}, {"quest_uid", quid}}, "保证金不足");
  s.gold = 1000;
  while (static_cast<int64_t>(s.inventory.size()) + 2 <= Gear::capacity(s)) s.inventory.push_back(t.loot_item());
  // Filling the storage used draws of its own, so a new count is needed to show that the refusals
  // add none. The loop stopped with fewer than two free places, too few for the two drops.
  const uint64_t after_items = s.rng.draws();  // gear rolls draw
  refused({{"mode", "quest"}, {"quest_uid", quid}}, "仓库空间不足");
  EXPECT_EQ(s.rng.draws(), after_items);
  EXPECT_GT(after_items, draws);
  // The overflow option lets the rewards go to the mail instead.
  Value teachers = Value::array();
  for (const Value& mb : s.members)
    if (get_int(mb, "kind") == 2) teachers.push_back(mb);
  s.members = teachers;
  // With overflow allowed, the full storage no longer stops the start, and the check for a warrior
  // becomes the next one to refuse.
  refused({{"mode", "quest"}, {"quest_uid", quid}, {"allow_quest_overflow", true}}, "至少需要一名勇者");
  EXPECT_EQ(s.rng.draws(), after_items);
}

TEST(DungeonStart, ExamAndCommissionRecordsPassTheSaveCheck) {
  RunFixture t;
  RuntimeState& s = t.party();
  s.gold = 1000;
  s.set_data_value(data_row::DIFFICULTY, 1);
  s.progression["exam"] = {{"state", "ready"}, {"difficulty", 1}, {"applied_at", 1767225600},
                           {"day", "2026-01-01"}, {"offset", 480}};
  s.set_data_cell(data_row::EXAM_FLAGS, 0, 1);
  ASSERT_TRUE(Dungeon::start(s, {{"mode", "exam"}})) << s.last_error;
  EXPECT_EQ(get_text(s.dungeon, "mode"), "exam");
  EXPECT_FALSE(get_array(s.dungeon, "monsters").empty());
  EXPECT_EQ(get_text(get_array(s.dungeon, "log").back(), "text"), "参加许可证考核");
  EXPECT_TRUE(t.saveable());
  // The exam has to be ended and acknowledged first, because an unsettled result would refuse the
  // commission's start.
  ASSERT_TRUE(Dungeon::retreat(s));
  ASSERT_TRUE(Dungeon::acknowledge(s, true)) << s.last_error;

  const int64_t quid = get_int(commission(s, 3), "uid");
  ASSERT_TRUE(s.checkpoint());
  ASSERT_TRUE(Dungeon::start(s, {{"mode", "quest"}, {"quest_uid", quid}})) << s.last_error;
  const Value& run = s.dungeon;
  EXPECT_EQ(get_text(run, "mode"), "quest");
  EXPECT_EQ(get_array(run, "monsters").size(), 3u);
  EXPECT_TRUE(get_bool(run, "achievement_quest_intact"));
  // The deposit of 50 is taken from 1000 at the start.
  EXPECT_DOUBLE_EQ(s.gold, 950);
  EXPECT_EQ(get_text(get_array(run, "log").back(), "text"), "开始委托：委托 · 测试");
  EXPECT_TRUE(t.saveable());

  // A won commission pays its drops and experience at the finish.
  auto progress = [&] {
    const Value& raw = get_array(s.members[0], "raw");  // the new game's own warrior
    // Position 3 is the level and position 4 the experience. They are compared as a pair, since a
    // level gained may leave the experience lower than before.
    return std::pair(as_int(get(raw, 3)), as_real(get(raw, 4)));
  };
  const auto before = progress();
  Dungeon::finish_internal(s, "victory");
  // The won commission makes way for a new one in its place.
  EXPECT_NE(get_int(s.progression["quests"].back(), "uid"), quid);
  EXPECT_EQ(get_text(s.progression["quests"].back(), "status"), "available");
  EXPECT_GE(get_array(s.dungeon, "loot").size(), 2u);
  EXPECT_NE(progress(), before);
  EXPECT_TRUE(t.saveable());
  ASSERT_TRUE(Dungeon::acknowledge(s, true)) << s.last_error;
}

// The last enemy of a commission falls in a step: its battle record is
// settled into the run's best, the enemies' debris goes on to the result
// screen and the stage's visual objects are gone.
TEST(DungeonLifecycle, CommissionVictorySettlesItsRecordAndHandsOnTheDebris) {
  RunFixture t;
  RuntimeState& s = t.party();
  s.gold = 1000;
  const int64_t quid = get_int(commission(s, 2), "uid");
  ASSERT_TRUE(s.checkpoint());
  ASSERT_TRUE(Dungeon::start(s, {{"mode", "quest"}, {"quest_uid", quid}})) << s.last_error;
  land_enemies(s);
  EXPECT_TRUE(t.saveable());
  const int64_t hero = get_int(get_object(s.dungeon, "units").begin().value(), "uid");
  for (Value& e : s.dungeon["monsters"]) {
    // The life is read before it is set to zero, so that the full amount can be credited to the
    // hero.
    const double hp = get_real(e, "hp");
    e["hp"] = 0.0;
    e["age"] = 1.0;
    BattleRecords::damage(s, e, hp, hero);
  }
  // The fight's share as the strikes would have recorded it.
  s.dungeon["achievement_record"]["total"] = 600.0;
  s.dungeon["achievement_record"]["heroes"][std::to_string(hero)] = 600.0;
  EXPECT_TRUE(t.saveable());
  std::vector<Value> cues;
  s.presentation_event.connect([&](const Value& cue) { cues.push_back(cue); });
  // The step limit ends the loop even if the victory never comes; the check of the reason then
  // fails instead of the test hanging.
  for (int i = 0; i < 200 && get_text(s.dungeon, "state") == "running"; ++i) BattleStep::step(s);
  // Cues are gathered through the signal, so those still waiting must be sent out before they are
  // counted.
  s.flush_presentations();

  EXPECT_EQ(get_text(s.dungeon, "reason"), "victory");
  // The record leaves the run once its 600 has been carried over to the best value, so it cannot
  // be counted twice.
  EXPECT_FALSE(has(s.dungeon, "achievement_record"));
  EXPECT_DOUBLE_EQ(Achievements::best_battle_value(s, "hero_damage"), 600.0);
  EXPECT_FALSE(has(s.dungeon, "visuals"));
  size_t fragments = 0;
  for (const Value& cue : cues)
    if (get_text(cue, "kind") == "settlement_fragments") fragments += get_array(cue, "objects").size();
  EXPECT_GE(fragments, 1u);
  EXPECT_TRUE(t.saveable());
}

TEST(DungeonLifecycle, RetreatFinishesOnceAndMailsEveryLootItem) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  // A running battle has no result to settle, so acknowledging it is refused even with mailing
  // allowed.
  EXPECT_FALSE(Dungeon::acknowledge(s, true));
  EXPECT_EQ(s.last_error, "当前没有地下城结算");
  ASSERT_TRUE(Dungeon::retreat(s));
  EXPECT_EQ(get_text(s.dungeon, "reason"), "retreat");
  EXPECT_FALSE(Dungeon::retreat(s));
  EXPECT_EQ(s.last_error, "当前没有正在进行的地下城");
  const Value finished = s.dungeon;
  const double damage_row = s.data_value(data_row::DAMAGE_DEALT);
  // A second finish must change nothing: the reason stays `retreat`, and the damage total is not
  // added to the saved counter again.
  Dungeon::finish_internal(s, "defeated");
  EXPECT_EQ(s.dungeon, finished);
  EXPECT_EQ(s.data_value(data_row::DAMAGE_DEALT), damage_row);
  EXPECT_TRUE(t.saveable());

  for (int i = 0; i < 3; ++i) s.dungeon["loot"].push_back(t.loot_item());
  const size_t stored_before = s.inventory.size();
  // Without the flag, unclaimed loot blocks the return, so items are not lost by accident.
  EXPECT_FALSE(Dungeon::acknowledge(s));
  EXPECT_EQ(s.last_error, "请先领取战利品");
  ASSERT_TRUE(Dungeon::acknowledge(s, true)) << s.last_error;
  // After a retreat nothing goes into the storage, although there may be room; the three items
  // travel in one letter. A completed run fills the free places first, as the next test shows.
  EXPECT_EQ(s.inventory.size(), stored_before);
  const Value& letters = get_array(s.dispatch, "letters");
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(get_array(letters[0], "items").size(), 3u);
  EXPECT_EQ(get_text(s.dungeon, "state"), "idle");
  EXPECT_TRUE(t.saveable());
}

TEST(DungeonLifecycle, VictoryStoresWhatFitsAndMailsTheRestInOneLetter) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  Dungeon::finish_internal(s, "completed");
  while (Gear::capacity(s) - static_cast<int64_t>(s.inventory.size()) > 2) s.inventory.push_back(t.loot_item(4));
  for (int i = 0; i < 5; ++i) s.dungeon["loot"].push_back(t.loot_item());
  const size_t stored_before = s.inventory.size();
  ASSERT_TRUE(Dungeon::acknowledge(s, true)) << s.last_error;
  EXPECT_EQ(s.inventory.size(), stored_before + 2);
  ASSERT_EQ(get_array(s.dispatch, "letters").size(), 1u);
  EXPECT_EQ(get_array(get_array(s.dispatch, "letters")[0], "items").size(), 3u);
}

TEST(DungeonLifecycle, FailingSaveAtAcknowledgeKeepsTheRunFinished) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  ASSERT_TRUE(Dungeon::retreat(s));
  s.dungeon["loot"].push_back(t.loot_item());
  // The save fails at the last moment. The run must then still be finished with its loot in place
  // and no letter written, so that the player can try again without losing or doubling the item.
  t.slot->fail_writes("磁盘已满");
  EXPECT_FALSE(Dungeon::acknowledge(s, true));
  EXPECT_EQ(get_text(s.dungeon, "state"), "finished");
  EXPECT_EQ(get_array(s.dungeon, "loot").size(), 1u);
  EXPECT_TRUE(get_array(s.dispatch, "letters").empty());
}

TEST(DungeonLifecycle, ClaimByIidAndAsManyAsFit) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  EXPECT_FALSE(Dungeon::claim(s));
  EXPECT_EQ(s.last_error, "请先结束本次地下城");
  Dungeon::finish_internal(s, "completed");
  EXPECT_FALSE(Dungeon::claim(s));
  EXPECT_EQ(s.last_error, "没有待领取的物品");
  for (int i = 0; i < 5; ++i) s.dungeon["loot"].push_back(t.loot_item());
  // The second item is chosen to show that claiming goes by iid and not by position.
  const int64_t second = get_int(get_array(s.dungeon, "loot")[1], "iid");
  EXPECT_FALSE(Dungeon::claim(s, 999999));
  EXPECT_EQ(s.last_error, "这件战利品已经领取或不存在");
  ASSERT_TRUE(Dungeon::claim(s, second));
  EXPECT_EQ(get_int(s.inventory.back(), "iid"), second);
  while (Gear::capacity(s) - static_cast<int64_t>(s.inventory.size()) > 3) s.inventory.push_back(t.loot_item(4));
  ASSERT_TRUE(Dungeon::claim(s, -1));
  EXPECT_EQ(get_array(s.dungeon, "loot").size(), 1u);
  EXPECT_EQ(get_text(s.events.back(), "event"), "dungeon_claim");
  EXPECT_EQ(get_int(get_object(s.events.back(), "details"), "remaining"), 1);
  // With a full storage and an item still waiting, claiming fails and points to the mail; the run
  // remains valid for saving.
  EXPECT_FALSE(Dungeon::claim(s, -1));
  EXPECT_EQ(s.last_error, "仓库已满，返回时剩余战利品会寄到邮箱");
  EXPECT_TRUE(t.saveable());
}

TEST(DungeonLifecycle, FinishedRunSurvivesSaveAndReload) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  ASSERT_TRUE(Dungeon::retreat(s));
  ASSERT_TRUE(s.checkpoint()) << s.last_error;
  const Value saved = t.slot->stored();
  const Value run = s.dungeon;
  // The model is built again from the stored data, so the checks below fetch it through t.m() and
  // compare with the copy of the run taken before.
  t.build(saved);
  EXPECT_EQ(get_text(t.m().dungeon, "state"), "finished");
  EXPECT_EQ(get_object(t.m().dungeon, "units").size(), get_object(run, "units").size());
}

TEST(DungeonLog, KeepsTheNewestEntriesAndPopups) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  for (int i = 0; i < 2001; ++i) Dungeon::log_line(s, "第" + std::to_string(i) + "行");
  EXPECT_EQ(get_array(s.dungeon, "log").size(), 2000u);
  // Two lines were there from the start: the oldest three went.
  EXPECT_EQ(get_text(get_array(s.dungeon, "log")[0], "text"), "第1行");
  // Of 30 popups numbered 0 to 29, the newest 24 stay, so the first one left is 6.
  for (int i = 0; i < 30; ++i) Dungeon::number_popup(s, 500, std::to_string(i), false, i % 2 ? -1 : 0);
  EXPECT_EQ(get_array(s.dungeon, "numbers").size(), 24u);
  EXPECT_EQ(get_text(get_array(s.dungeon, "numbers")[0], "text"), "6");
  EXPECT_TRUE(t.saveable());
}

TEST(DungeonFloors, EffectLevelCapSteps) {
  // Pairs such as 121 and 122, 258 and 259 or 1746 and 1747 sit on both sides of a step, so a
  // limit moved by one floor would be noticed.
  const std::pair<int64_t, int64_t> cases[] = {{1, 1},    {121, 1},  {122, 2},  {258, 2},  {259, 3},
                                               {418, 4},  {608, 5},  {847, 6},  {1177, 7}, {1746, 7},
                                               {1747, 8}, {3311, 9}, {4798, 9}, {4799, 10}, {9000, 10}};
  for (auto [floor, cap] : cases) EXPECT_EQ(Dungeon::effect_level_cap(floor), cap) << floor;
}

TEST(DungeonFloors, MonsterStatsGuardFloorAndSteps) {
  RunFixture t;
  RuntimeState& s = t.party();
  const Value plain = Dungeon::monster_stats(s, 1, 5, 5);
  const Value guard = Dungeon::monster_stats(s, 1, 5, 9);  // 9 + 1 is a multiple of constant 101
  // The maximum life is a multiple of ten.
  EXPECT_EQ(std::fmod(get_real(plain, "max_hp"), 10.0), 0.0);
  // The guard factor is constant 19. Half a unit is taken off, because rounding life to tens keeps
  // the ratio from being exact.
  EXPECT_GT(get_real(guard, "max_hp"), get_real(plain, "max_hp") * (s.constant(19) - 0.5));
  // A factor passed in replaces the guard's own, so floor 9 with 1.0 matches the plain enemy.
  const Value forced = Dungeon::monster_stats(s, 1, 5, 9, 1.0);
  EXPECT_EQ(get_real(forced, "max_hp"), get_real(plain, "max_hp"));
  // New enemies also take the run's stored pulse: a defence of 101 would become 151.5 and be
  // rounded up to 152.
  s.dungeon["death_pulse"] = {{"defense", 0.5}, {"magic_defense", 0.0}};
  const Value pulsed = Dungeon::monster_stats(s, 1, 5, 5);
  EXPECT_EQ(get_real(pulsed, "defense"), std::ceil(get_real(plain, "defense") * 1.5));
}

TEST(DungeonFloors, MonsterStatsWoundedByRune13) {
  RunFixture t;
  // The balance data and the table are changed before the first call to m(), so the state is made
  // with them.
  t.balance = Value::object();  // plain rune sums
  t.tables[Team::TEAM_TABLE]["rows"][0][15] = 28;
  RuntimeState& s = t.m();
  const Value whole = Dungeon::monster_stats(s, 1, 20, 20);
  ASSERT_GT(Team::add_rune(s, 12), 0);  // enemies enter wounded
  const double wound = Growth::rune(s, 13);
  // Without a real wound the comparison below would prove nothing.
  ASSERT_GT(wound, 0);
  const Value wounded = Dungeon::monster_stats(s, 1, 20, 20);
  EXPECT_DOUBLE_EQ(get_real(wounded, "max_hp"), get_real(whole, "max_hp"));
  // Only the current life is lowered, rounded up: with a maximum of 1010 and a wound of 0.25,
  // 757.5 becomes 758.
  EXPECT_DOUBLE_EQ(get_real(wounded, "hp"), std::ceil(get_real(whole, "max_hp") * (1 - wound)));
}

TEST(DungeonFloors, SpawnFloorDrawsAffixesPoolAndPlaceInOrder) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  const int64_t affixes = static_cast<int64_t>(s.table(Dungeon::AFFIXES).size());
  // Without the balance layer the rolled affixes and boss stand as drawn; the
  // layer rebuilds them from a generator of the floor's own.
  for (const auto& [floor, balance] : {std::pair<int64_t, bool>{121, false}, {122, false}, {122, true}}) {
    s.balance_a = balance;
    // Removed before the spawn, so that finding it afterwards shows that this very spawn went
    // through the balance layer.
    s.dungeon.erase("balance_ref_hp");
    s.dungeon["floor"] = floor;
    const int64_t serial = get_int(s.dungeon, "enemy_serial");
    std::vector<RngDraw> draws;
    s.rng.record_draws(&draws);
    Dungeon::spawn_floor(s);
    s.rng.record_draws(nullptr);
    const int64_t cap = Dungeon::effect_level_cap(floor);
    // Each affix takes two draws, its index and its level, followed by one for the enemy and one
    // for its place. Floor 121 has a cap of 1 and makes 4 draws, floor 122 has a cap of 2 and
    // makes 6. The count is the same with the balance layer on.
    ASSERT_EQ(draws.size(), static_cast<size_t>(2 * cap + 2)) << floor;
    for (int64_t i = 0; i < cap; ++i) {
      EXPECT_EQ(draws[static_cast<size_t>(2 * i)].hi, static_cast<double>(affixes - 1 - i));  // one fewer each pick
      EXPECT_EQ(draws[static_cast<size_t>(2 * i + 1)].lo, 1);
      EXPECT_EQ(draws[static_cast<size_t>(2 * i + 1)].hi, static_cast<double>(cap));
    }
    EXPECT_EQ(draws[static_cast<size_t>(2 * cap)].lo, 2);
    EXPECT_EQ(draws.back().lo, 800);
    EXPECT_EQ(draws.back().hi, 1200);
    const Value& effects = get_array(s.dungeon, "effects");
    EXPECT_EQ(has(s.dungeon, "balance_ref_hp"), balance);
    if (!balance) {
      ASSERT_EQ(static_cast<int64_t>(effects.size()), cap);
    }
    if (effects.size() == 2) {
      EXPECT_NE(get_int(effects[0], "id"), get_int(effects[1], "id"));
    }
    const Value& boss = get_object(s.dungeon, "monster");
    EXPECT_EQ(get_int(boss, "uid"), serial + 1);
    EXPECT_EQ(get_int(s.dungeon, "highest_challenged_floor"), floor);
    EXPECT_EQ(get_text(get_array(s.dungeon, "log").back(), "text"),
              "第 " + std::to_string(floor) + " 层：" + as_text(s.cell(Dungeon::ENEMIES, get_int(boss, "id"), 1)));
  }
  EXPECT_TRUE(t.saveable());
}

TEST(BattleClock, TowerFloorPendsThenTimesOut) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  // Starting at 3 seconds separates the run's elapsed time from the clock's own count, so the
  // floor's 180 seconds end at 183.
  s.dungeon["elapsed"] = 3.0;
  BattleClock::arm(s);
  int steps = 0;
  int result = 0;
  while (result == 0 && steps < 200000) {
    // The run's time is advanced before the clock, and resolve comes last, because the due time of
    // a timeout is judged against the elapsed time.
    s.dungeon["elapsed"] = get_real(s.dungeon, "elapsed") + Dungeon::STEP;
    BattleClock::step(s, Dungeon::STEP);
    result = BattleClock::resolve(s);
    ++steps;
  }
  // Resolve returns 0 while nothing happens, 1 when the timeout becomes pending and 2 when the run
  // has ended.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(get_int(get_object(s.dungeon, "clock"), "seconds"), 180);
  EXPECT_NEAR(get_real(s.dungeon, "elapsed"), 183.0, 1e-6);
  // During the wait the run is still going but takes no commands, so a retreat cannot replace the
  // timeout.
  EXPECT_FALSE(Dungeon::accepts_commands(s));
  EXPECT_FALSE(Dungeon::retreat(s));
  EXPECT_EQ(s.last_error, "时间已到，正在结算");
  while (result != 2) {
    s.dungeon["elapsed"] = get_real(s.dungeon, "elapsed") + Dungeon::STEP;
    BattleClock::step(s, Dungeon::STEP);
    result = BattleClock::resolve(s);
  }
  // The pending phase lasts two seconds, from 183 to 185.
  EXPECT_NEAR(get_real(s.dungeon, "elapsed"), 185.0, 1e-6);
  EXPECT_EQ(get_text(s.dungeon, "reason"), "timeout");
  EXPECT_EQ(BattleOutcome::notice(s.dungeon), 21);
}

TEST(BattleClock, ExamsNeverTimeOut) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  s.dungeon["mode"] = "exam";
  BattleClock::arm(s);
  for (int i = 0; i < 20000; ++i) {
    s.dungeon["elapsed"] = get_real(s.dungeon, "elapsed") + Dungeon::STEP;
    BattleClock::step(s, Dungeon::STEP);
    ASSERT_EQ(BattleClock::resolve(s), 0);
  }
  EXPECT_FALSE(BattleClock::pending(s));
  // The 20000 steps add up to 400 seconds, well past the 180 that end a first tower floor, yet the
  // clock only counts.
  EXPECT_EQ(get_int(get_object(s.dungeon, "clock"), "seconds"), 400);
  EXPECT_TRUE(Dungeon::active(s));
}

TEST(BattleClock, GoldCompletesAtOnceAndResetUsesTheFloorBeforeTheRaise) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  BattleClock::arm(s);
  s.dungeon["floor"] = 7;
  BattleClock::reset_floor(s);
  // Floor 7 gives 186 seconds against 180 on floor 1. The reset reads the floor as it stands, so a
  // kill has to call it before raising the floor.
  EXPECT_EQ(get_int(get_object(s.dungeon, "clock"), "remaining"), 186);
  s.dungeon["clock"]["remaining"] = 0;
  s.dungeon["gold"] = 10.0;
  // With gold earned the run ends as completed in the same call, skipping the pending wait that a
  // run without gold goes through.
  EXPECT_EQ(BattleClock::resolve(s), 2);
  EXPECT_EQ(get_text(s.dungeon, "reason"), "completed");
}

TEST(BattleClock, DpsAndDefeatNotice) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  EXPECT_EQ(BattleClock::dps(s), 0);
  s.dungeon["damage_total"] = 1000.0;
  s.dungeon["clock"]["seconds"] = 9;
  // The rate divides by the seconds plus one: 1000 / (9 + 1) is 100. The added second also avoids
  // a division by zero at the very start.
  EXPECT_EQ(BattleClock::dps(s), 100);
  Value run = {{"reason", "defeated"},
               {"log", Value::array({{{"kind", "fled"}}, {{"kind", "downed"}}})}};
  EXPECT_EQ(BattleOutcome::notice(run), 1);
  // The earlier `fled` line did not change the notice while a `downed` line followed it; with
  // `fled` as the newest line the notice becomes 48.
  run["log"].push_back({{"kind", "fled"}});
  EXPECT_EQ(BattleOutcome::notice(run), 48);
  EXPECT_EQ(BattleOutcome::press_delay(run), 1.0);
}

TEST(BattleSnapshots, FrozenTraitsAndPartyAuraOfTheLaterWarrior) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  const Value& member = s.members[0];
  const double idle = BattleDecisionParameters::value(s, member, "idle");
  // The member is changed but its unit is not, and the value must still be the one frozen when the
  // run began.
  s.members[0]["raw"][7] = 99;  // courage changes mid-fight
  EXPECT_EQ(BattleDecisionParameters::value(s, s.members[0], "idle"), idle);
  EXPECT_EQ(get(get_object(s.dungeon, "party_parameters"), "version"), 1);
  EXPECT_EQ(get_object(get_object(s.dungeon, "party_parameters"), "values").size(), 7u);
}

TEST(BattleSnapshots, RunningRunLackingSnapshotsAndClockGetsThem) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(Dungeon::start(s));
  // Takes away what a start would have stored, as if the run came without it, so the initializers
  // have to fill it in.
  for (auto& [key, unit] : s.dungeon["units"].items()) {
    unit.erase("reduction_parameters");
    unit.erase("trait_parameters");
    unit.erase("stamina_parameters");
  }
  s.dungeon.erase("clock");
  s.dungeon["effects"] = Value::array({{{"id", 11}, {"level", 2}}});
  EXPECT_TRUE(BattleTraitParameters::initialize(s));
  // The second call finds nothing left to add and reports false, so calling it again on a complete
  // run does no harm.
  EXPECT_FALSE(BattleTraitParameters::initialize(s));
  EXPECT_TRUE(BattleReductionParameters::initialize(s));
  EXPECT_TRUE(Dungeon::initialize_stamina_parameters(s));
  BattleClock::initialize(s, true);
  for (const auto& [key, unit] : get_object(s.dungeon, "units").items())
    EXPECT_DOUBLE_EQ(get_real(get_object(unit, "reduction_parameters"), "darkness"), Dungeon::effect(s, 11));
  // Guards the comparison above, which would also hold if both sides were zero.
  EXPECT_GT(Dungeon::effect(s, 11), 0.0);
  EXPECT_TRUE(t.saveable());
}

}  // namespace
}  // namespace tovel::test
