/*
 * Tests exams and commissions from setup to payout. Most tests prepare a permit or a board entry,
 * start a plain run with running(), turn it into the wanted battle with configure() and settle it
 * with finish(), so each stage can be checked alone. The later ones go through Dungeon's own
 * start, tick, finish and acknowledge and load the save again. The board, the exam and the win
 * counts live in m->progression and the battle in m->dungeon, and settling carries results from
 * the run to the progression. The last tests check the shipped data's limits and small balance
 * helpers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dungeon/Dungeon.hpp"
#include "heroes/Balance03.hpp"
#include "heroes/BalanceBattles.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/BalanceDataCheck.hpp"
#include "heroes/ExamBattles.hpp"
#include "heroes/HeroesFixture.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Rune033.hpp"
#include "model/DataRows.hpp"
#include "model/SaveCheckFixture.hpp"

namespace tovel {
namespace {

namespace BA = BalanceACandidate;
// The row number in this table is the permit level itself, so row 4 describes level 4 and the row
// count is the highest level.
constexpr const char* PERMITS = Progression::DIFFICULTY_TABLE;

// Holds one game state at a time. Tests with a case table call open() for each case, since wins,
// badges and board entries would otherwise carry over.
struct Battles : ::testing::Test {
  test::Heroes h;
  // Belongs to h and is set again by open(). References taken from the earlier state must not be
  // used after that.
  RuntimeState* m = nullptr;
  int64_t uid = 0;
  std::vector<RngDraw> draws;
  int64_t drops[2] = {0, 0};  // two gear rows, whose rolls keep their source

  void SetUp() override { open(); }
  void open() {
    m = &h.build();
    uid = get_int(h.add(1, 1), "uid");
    m->gold = 10000;  // room for the deposits
    m->checkpoint();
    size_t found = 0;
    // Takes the first two item rows whose type in column 7 is 11 to 17. Real gear is needed
    // because the payout tests read the source from each drop's gear_roll.
    for (int64_t row = 4; found < 2 && row <= static_cast<int64_t>(m->table("3_道具配置表_Table").size()); ++row) {
      const int64_t type = to_int(m->number("3_道具配置表_Table", row, 7));
      if (type >= 11 && type <= 17) drops[found++] = row;
    }
  }
  // A running run as the start leaves it before the battle is configured.
  void running(bool hero_ai = false) {
    // Going back to idle first lets a test start another run without acknowledging the last one.
    m->dungeon = Dungeon::idle();
    ASSERT_TRUE(Dungeon::start(*m)) << m->last_error;
    // Must be set before configure(), which reads it to decide the boss's health.
    m->dungeon["hero_ai_enabled"] = hero_ai;
  }
  // Opens an exam at the given level without going through an application: the level, the ready
  // record and the exam flag are written directly and have to agree.
  void permit(int64_t level) {
    m->set_data_value(data_row::DIFFICULTY, level);
    m->progression["exam"] = {{"state", "ready"}, {"difficulty", level}, {"applied_at", 1767225600},
                              {"day", "2026-01-01"},  {"offset", 480}};
    m->set_data_cell(data_row::EXAM_FLAGS, 0, 1);
  }
  // A board commission: type from the route, `enemies` foes, two drops.
  Value& commission(const std::string& route, int64_t enemies, int64_t tier = 3) {
    const int64_t type = route == "elite" ? 2 : route == "risk" ? 3 : 1;
    // The tests find these again: deposit 50 at index 3, then 400 experience, 900 gold and 6
    // badges at 6 to 8, and the two drops. Index 14 is the number of warehouse places the start
    // asks for.
    Value raw = Value::array(
        {"委托 · 测试", type, "委托人", 50, enemies, 3, 400, 900, 6, drops[0], drops[1], 0, 0, 0, 2, 0, 20});
    const int64_t quid = get_int(m->progression, "next_quest_id", 1);
    // Moving the counter on gives two commissions in one test different uids, which the lookup by
    // quest_uid relies on.
    m->progression["next_quest_id"] = quid + 1;
    m->progression["quests"].push_back(
        {{"uid", quid}, {"status", "available"}, {"difficulty", tier}, {"raw", raw}, {"balance_route", route}});
    Progression::project(*m);
    // The reference points into the quests array, so it is good until the array changes, for
    // example by another commission() or a payout.
    return m->progression["quests"].back();
  }
  void configure(const Value& options) {
    // Recording covers the battle setup alone, so draws made by the start or the settlement do not
    // appear in the expected lists.
    m->rng.record_draws(&draws);
    Progression::configure_battle(*m, options);
    m->rng.record_draws(nullptr);
  }
  // The run ends the way a step or a retreat ends it.
  void finish(const std::string& reason) {
    Value& run = m->dungeon;
    // The state and reason are written before resolve(), which settles the run as it finds it.
    // Calling finish() twice is how the tests check that a result is paid once.
    run["state"] = "finished";
    run["reason"] = reason;
    run["claimed_gold"] = true;
    Progression::resolve(*m, reason);
  }
  // Looks the entry up anew on each call, so after a win it shows the replacement and not the old
  // commission.
  const Value& board(size_t i) { return m->progression["quests"][i]; }
};

TEST_F(Battles, ExamDrawsAffixIndexThenLevelThenTheBossPlace) {
  permit(3);
  running();
  configure({{"mode", "exam"}, {"difficulty", 3}});
  const Value& run = m->dungeon;
  // The top affix level is read from the tuning, so the expected draws follow a change to the
  // data. 33 affixes give the index range 0..32.
  const int64_t cap = to_int(Encounter034::tier_value(Encounter034::tuning(*m), "exam_affix_level", 3));
  EXPECT_EQ(draws, (std::vector<RngDraw>{{'i', 0, 32}, {'i', 1, static_cast<double>(cap)}, {'i', 800, 1200}}));
  EXPECT_EQ(get_text(run, "mode"), "exam");
  EXPECT_EQ(get_int(run, "difficulty"), 3);
  EXPECT_EQ(get_real(run, "time_limit"), 0);
  EXPECT_EQ(get_text(m->progression["exam"], "state"), "running");
  ASSERT_EQ(get_array(run, "monsters").size(), 1u);
  const Value& boss = get_array(run, "monsters")[0];
  EXPECT_EQ(get_int(boss, "id"), to_int(m->number(PERMITS, 3, 11)));
  EXPECT_EQ(get_int(boss, "level"), to_int(m->number(PERMITS, 3, 12)));
  EXPECT_EQ(get_int(boss, "uid"), 1);
  // The default of true makes a missing key fail the test as well as a wrong value.
  EXPECT_FALSE(get_bool(boss, "rewarded", true));
  EXPECT_EQ(get(run, "monster"), boss);
  // The exam pressure of the encounter tuning and its HP.
  const double impact = Encounter034::tier_value(Encounter034::tuning(*m), "impact", 3);
  EXPECT_DOUBLE_EQ(get_real(run, "balance_ref_hp"), 6 * impact);
  EXPECT_DOUBLE_EQ(get_real(run, "balance03_impact"), 1.2 * impact);
  EXPECT_FALSE(get_bool(run, "balance_high_risk"));
  // The bonus of affix 5 is taken from the run, so the expected health fits whichever affix the
  // draw picked.
  EXPECT_DOUBLE_EQ(get_real(boss, "max_hp"), std::round(Encounter034::exam_hp(*m, 3) * (1 + BA::capped(*m, 5))));
  // The bound at tier 3 is 550 + 330 + 100 = 980.
  EXPECT_LE(get_real(boss, "evasion"), 550 + 110 * 3 + 100);
  // Armour keeps at most a quarter of the boss row's own character either way.
  const double base = Encounter034::tier_value(Encounter034::tuning(*m), "armor", 3);
  for (const auto& [key, affix] : {std::pair{"defense", 1}, std::pair{"magic_defense", 3}}) {
    // Dividing out the affix bonus and the tier's armour leaves the boss's own factor. It has to
    // lie between 0.8 and 1.25, with 0.01 to spare for rounding.
    const double kept = get_real(boss, key) / (1 + BA::capped(*m, affix)) / base;
    EXPECT_GE(kept, 0.8 - 0.01) << key;
    EXPECT_LE(kept, 1.25 + 0.01) << key;
    EXPECT_EQ(get_real(boss, std::string("balance_base_") + key), get_real(boss, key)) << key;
  }
  EXPECT_TRUE(h.saveable());
}

TEST_F(Battles, HeroAiRaisesExamHealth) {
  permit(8);
  running(true);
  // No difficulty is passed here, so the exam takes its tier from the permit.
  configure({{"mode", "exam"}});
  const Value& boss = get_object(m->dungeon, "monster");
  EXPECT_EQ(get_array(m->dungeon, "effects").size(), 2u) << "two affixes above tier 5";
  EXPECT_TRUE(get_bool(m->dungeon, "balance_high_risk"));
  const double plain = std::round(Encounter034::exam_hp(*m, 8) * (1 + BA::capped(*m, 5)));
  // Health is rounded before the factor of 4.4 and rounded up after it, and swapping the steps can
  // change the result. A plain 1001 gives 4404.4 and so 4405.
  EXPECT_DOUBLE_EQ(get_real(boss, "max_hp"), std::ceil(plain * 4.4));
}

TEST_F(Battles, RiskCommissionDrawOrderAndPlaces) {
  permit(4);
  running();
  commission("risk", 3, 4);
  const double gold = m->gold;
  configure({{"mode", "quest"}, {"quest_uid", get_int(board(0), "uid")}});
  const Value& run = m->dungeon;
  // Column 31 holds a factor that is drawn in hundredths. The max with 100 below keeps the range
  // valid when the factor is under 1.
  const double top = std::floor(m->number(PERMITS, 4, 31) * 100);
  const int64_t affixes = to_int(m->number(PERMITS, 4, 6));
  const double cap = std::max(1.0, m->number(PERMITS, 4, 8));
  const int64_t pool = to_int(m->number(PERMITS, 4, 35));
  // A pool row keeps its size in column 1 and its monsters from column 2 on, so a pool of n is
  // drawn as column 2..n+1.
  const double n = m->number(Dungeon::POOLS, pool, 1);
  std::vector<RngDraw> want = {{'i', 100, std::max(100.0, top)}};
  // The index range shrinks by one per affix, 0..32 and then 0..31, because a picked affix leaves
  // the list. Each index is followed at once by its level.
  for (int64_t a = 0; a < affixes; ++a) want.push_back({'i', 0, static_cast<double>(32 - a)}), want.push_back({'i', 1, cap});
  want.push_back({'i', 2, n + 1});
  want.push_back({'i', 800, 1200});
  want.push_back({'i', 2, n + 1});  // the second enemy stands at 200 without a draw
  want.push_back({'i', 2, n + 1});
  want.push_back({'i', 800, 1200});
  EXPECT_EQ(draws, want);
  const Value& foes = get_array(run, "monsters");
  ASSERT_EQ(foes.size(), 3u);
  EXPECT_EQ(get_real(foes[1], "x"), 200);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(get_int(foes[i], "uid"), static_cast<int64_t>(i) + 1);
    // They fall in one after another in list order (no draw of the run's generator).
    const Value& entry = get_object(foes[i], "entry");
    EXPECT_EQ(get_int(entry, "sequence"), static_cast<int64_t>(i) + 1);
    // The first enemy is there from the start and the others wait their turn.
    EXPECT_EQ(get_bool(entry, "pending"), i > 0);
  }
  // The deposit is taken by configure(), not by the plain start before it, which is why the gold
  // is read between the two.
  EXPECT_EQ(m->gold, gold - 50) << "the deposit";
  EXPECT_EQ(get_text(board(0), "status"), "running");
  EXPECT_EQ(get_int(run, "quest_uid"), get_int(board(0), "uid"));
  EXPECT_EQ(get_text(get_object(run, "quest"), "balance_route"), "risk");
  // Every affix of the permit row costs its two draws, even though at most two effects stay on the
  // run.
  EXPECT_EQ(get_array(run, "effects").size(), std::min<size_t>(2, static_cast<size_t>(affixes)));
  EXPECT_TRUE(get_bool(run, "balance_high_risk"));
  EXPECT_DOUBLE_EQ(get_real(foes[0], "max_hp"),
                   std::round(get_real(run, "balance03_enemy_hp") * (1 + BA::capped(*m, 5))));
  EXPECT_TRUE(h.saveable());
}

TEST_F(Battles, SupplyCommissionFightsWithoutAffixes) {
  permit(2);
  running();
  commission("supply", 1, 2);
  configure({{"mode", "quest"}, {"quest_uid", get_int(board(0), "uid")}});
  EXPECT_TRUE(get_array(m->dungeon, "effects").empty());
  EXPECT_FALSE(get_bool(m->dungeon, "balance_high_risk"));
  // With a single enemy and no affixes the tuning's health is used as it is.
  EXPECT_DOUBLE_EQ(get_real(m->dungeon, "balance03_enemy_hp"),
                   Encounter034::tier_value(Encounter034::tuning(*m), "supply_hp", 2));
}

TEST_F(Battles, TowerRunsPassThrough) {
  running();
  const Value before = m->dungeon;
  // Empty options name no mode, so the run stays a tower run: no draws and no changed field.
  configure(Value::object());
  EXPECT_TRUE(draws.empty());
  Value after = m->dungeon;
  EXPECT_EQ(after, before);
  finish("victory");
  // Settling must leave tower runs alone too. The mark would show that they had been treated as an
  // exam or commission.
  EXPECT_FALSE(has(m->dungeon, "progression_resolved"));
}

TEST_F(Battles, ExamOutcomes) {
  struct Case {
    const char* what;
    int64_t level;
    std::string reason;
    int64_t changed_to;  // 0: the permit stays as it was
    int64_t want_level;
    const char* want_state;
  };
  // The number of permit rows is also the last level, which lets the final case test the step up
  // to the top.
  const int64_t rows = static_cast<int64_t>(m->table(PERMITS).size());
  const Case cases[] = {
      {"a win raises the permit", 3, "victory", 0, 4, "idle"},
      {"a loss leaves the application standing", 3, "defeated", 0, 3, "ready"},
      {"so does a timeout", 3, "timeout", 0, 3, "ready"},
      {"and a retreat", 3, "retreat", 0, 3, "ready"},
      {"a win after the permit changed raises nothing", 3, "victory", 5, 5, "ready"},
      {"the second-to-last level reaches the last", rows - 1, "victory", 0, rows, "idle"},
  };
  for (const Case& c : cases) {
    open();
    permit(c.level);
    const double badges = m->data_value(data_row::HERO_MEDALS);
    running();
    configure({{"mode", "exam"}});
    // Changes the permit while the exam is running. A win counts for the level the exam was
    // started at, so a win at 3 must not lift a permit now at 5.
    if (c.changed_to) m->set_data_value(data_row::DIFFICULTY, c.changed_to);
    finish(c.reason);
    // A second settlement that took effect would raise the permit twice or overwrite the exam
    // state.
    finish(c.reason);  // settles once
    EXPECT_EQ(Progression::difficulty(*m), c.want_level) << c.what;
    EXPECT_EQ(get_text(m->progression["exam"], "state"), c.want_state) << c.what;
    EXPECT_EQ(m->data_value(data_row::HERO_MEDALS), badges) << c.what << ": badges neither refunded nor charged";
    if (std::string(c.want_state) == "idle") {
      // A new permit refills the training charges from its own row: a win at level 3 reads row 4,
      // column 40.
      EXPECT_EQ(m->data_value(data_row::TRAINING_CHARGES), m->number(PERMITS, c.want_level, 40)) << c.what;
      EXPECT_EQ(m->data_int(data_row::EXAM_FLAGS), 0) << c.what;
    }
    EXPECT_TRUE(get_bool(m->dungeon, "progression_resolved")) << c.what;
  }
}

TEST_F(Battles, WonCommissionPaysOnceWithDropsOfItsRoute) {
  struct Case {
    const char* route;
    const char* source;
  };
  for (const Case c : {Case{"risk", "risk"}, Case{"elite", "elite"}, Case{"supply", "quest"}, Case{"standard", "quest"}}) {
    open();
    permit(3);
    commission(c.route, 1);
    running();
    // Kept before the win, because the board entry it comes from is replaced when the commission
    // is settled.
    const int64_t won_uid = get_int(board(0), "uid");
    configure({{"mode", "quest"}, {"quest_uid", won_uid}});
    // Read after configure(), so the differences below hold the payout alone.
    const double badges = m->data_value(data_row::HERO_MEDALS);
    const double won = m->data_value(data_row::QUESTS_COMPLETED);
    finish("victory");
    finish("victory");
    EXPECT_EQ(m->data_value(data_row::HERO_MEDALS), badges + 6) << c.route;
    EXPECT_EQ(m->data_value(data_row::QUESTS_COMPLETED), won + 1) << c.route;
    EXPECT_EQ(get_real(m->dungeon, "gold"), 900) << c.route;
    EXPECT_EQ(get_real(m->dungeon, "xp"), 400) << c.route;
    const Value& loot = get_array(m->dungeon, "loot");
    // There may be more than two, as a standard commission can add a first-win reward behind its
    // own drops.
    ASSERT_GE(loot.size(), 2u) << c.route;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(as_int(get(get_array(loot[i], "raw"), 0)), drops[i]) << c.route;
      // Risk and elite drops carry their route as source, while supply and standard drops share
      // "quest".
      EXPECT_EQ(get_text(get_object(loot[i], "gear_roll"), "source"), c.source) << c.route;
    }
    // A new commission of the same route takes the won one's place.
    EXPECT_NE(get_int(board(0), "uid"), won_uid) << c.route;
    EXPECT_EQ(get_text(board(0), "status"), "available") << c.route;
    EXPECT_EQ(get_text(board(0), "balance_route"), c.route) << c.route;
    EXPECT_EQ(m->saved_table("保存_任务表_Table").size(), 1u) << "the board is projected";
  }
}

TEST_F(Battles, LostCommissionReturnsToTheBoardAndARemovedOneIsStillPaid) {
  permit(3);
  commission("standard", 1);
  running();
  configure({{"mode", "quest"}, {"quest_uid", get_int(board(0), "uid")}});
  finish("defeated");
  // After a loss the same entry is free again and stays on the board, so the next commission
  // stands at index 1.
  EXPECT_EQ(get_text(board(0), "status"), "available");
  EXPECT_TRUE(get_array(m->dungeon, "loot").empty());

  commission("standard", 1);
  running();
  configure({{"mode", "quest"}, {"quest_uid", get_int(board(1), "uid")}});
  // The running battle has its own copy of the commission, so the reward can still be paid when
  // the board entry is gone.
  m->progression["quests"] = Value::array();  // a new day's board replaced it
  finish("victory");
  EXPECT_EQ(get_real(m->dungeon, "gold"), 900);
  EXPECT_TRUE(get_array(m->progression, "quests").empty()) << "nothing to replace";
}

TEST_F(Battles, FirstWinRewardsOfOrdinaryCommissions) {
  const int64_t tier = 3;
  permit(tier);
  // The weapon is looked up in the data and then checked by type 11 in column 7 and by its rank in
  // column 24, so the test follows changes to the item table.
  const int64_t weapon = Balance03::first_win_weapon(*m, tier);
  ASSERT_GT(weapon, 0) << "the data has a weapon of the tier";
  EXPECT_EQ(to_int(m->number("3_道具配置表_Table", weapon, 7)), 11);
  EXPECT_EQ(to_int(m->number("3_道具配置表_Table", weapon, 24)), tier);
  struct Case {
    int64_t earlier_wins;
    bool proficiency;
    int64_t item;  // -1: the rune tuning's reward
  };
  // The first win brings the weapon and the third a rune. Proficiency is paid up to the tenth win,
  // so nine earlier wins still earn it and ten do not.
  const Case cases[] = {{0, true, weapon}, {1, true, 0}, {2, true, -1}, {9, true, 0}, {10, false, 0}};
  for (const Case& c : cases) {
    open();
    permit(tier);
    // Wins are counted per tier under the tier number as text, and setting the count here saves
    // playing the earlier wins.
    m->progression["balance03_wins"] = {{std::to_string(tier), c.earlier_wins}};
    commission("standard", 1, tier);
    running();
    configure({{"mode", "quest"}, {"quest_uid", get_int(board(0), "uid")}});
    const double team = m->data_value(data_row::TEAM_EXPERIENCE);
    finish("victory");
    EXPECT_EQ(get_int(m->progression["balance03_wins"], std::to_string(tier)), c.earlier_wins + 1);
    // The list starts at tier 1, so tier 3 reads index 2.
    EXPECT_EQ(m->data_value(data_row::TEAM_EXPERIENCE) - team, c.proficiency ? Balance03::PROFICIENCY[tier - 1] : 0)
        << "win " << c.earlier_wins + 1;
    const int64_t want = c.item < 0 ? Rune033::reward(*m, tier, 3) : c.item;
    EXPECT_EQ(get_int(m->dungeon, "balance03_reward"), want) << "win " << c.earlier_wins + 1;
    if (want > 0) {
      // The reward is added after the commission's drops and is therefore the last piece of loot.
      const Value& last = get_array(m->dungeon, "loot").back();
      EXPECT_EQ(as_int(get(get_array(last, "raw"), 0)), want);
      if (want == weapon) {
        EXPECT_EQ(get_text(get_object(last, "gear_roll"), "source"), "first");
      }
    }
    EXPECT_TRUE(h.saveable()) << "win " << c.earlier_wins + 1;
  }
  // Elite and risk commissions earn no first-win rewards.
  open();
  permit(tier);
  commission("elite", 1, tier);
  running();
  configure({{"mode", "quest"}, {"quest_uid", get_int(board(0), "uid")}});
  finish("victory");
  // Not even an empty counter may appear, or elite wins would use up the rewards of standard ones.
  EXPECT_FALSE(has(m->progression, "balance03_wins"));
}

// The real road: the run's start refuses what it must, then sets the battle
// up; its finish settles it; the acknowledgement saves at once through the
// real save check, and the save loads again.
TEST_F(Battles, StartFinishAcknowledgeSaveAndReload) {
  permit(2);
  Value& q = commission("standard", 2, 2);
  const int64_t quid = get_int(q, "uid");
  // No commission has this uid, so the start must refuse before it looks at gold or space.
  EXPECT_FALSE(Dungeon::start(*m, {{"mode", "quest"}, {"quest_uid", quid + 7}}));
  EXPECT_EQ(m->last_error, "委托已不存在");
  // One less than the deposit of 50.
  m->gold = 49;
  EXPECT_FALSE(Dungeon::start(*m, {{"mode", "quest"}, {"quest_uid", quid}}));
  EXPECT_EQ(m->last_error, "保证金不足");
  m->gold = 10000;
  // Four places are asked for and the next line leaves three free. Gold is plentiful again, so
  // space is the one reason left to refuse.
  m->progression["quests"][0]["raw"][14] = 4;
  m->set_data_value(data_row::WAREHOUSE_CAPACITY, static_cast<double>(m->inventory.size()) + 3);
  EXPECT_FALSE(Dungeon::start(*m, {{"mode", "quest"}, {"quest_uid", quid}}));
  EXPECT_EQ(m->last_error, "仓库空间不足");
  m->progression["quests"][0]["raw"][14] = 2;
  m->set_data_value(data_row::WAREHOUSE_CAPACITY, 200);
  // The board entry was edited directly, so it has to be projected again before the save can agree
  // with it.
  Progression::project(*m);
  m->checkpoint();

  const double hero_xp = as_real(get(get_array(m->members[0], "raw"), 4));
  ASSERT_TRUE(Dungeon::start(*m, {{"mode", "quest"}, {"quest_uid", quid}})) << m->last_error;
  EXPECT_EQ(get_text(m->dungeon, "mode"), "quest");
  EXPECT_EQ(get_array(m->dungeon, "monsters").size(), 2u);
  EXPECT_TRUE(get_bool(m->dungeon, "achievement_quest_intact"));
  EXPECT_EQ(get_int(m->dungeon, "growth_transfer"), 2);
  EXPECT_EQ(get_text(get_array(m->dungeon, "log").back(), "text"), "开始委托：委托 · 测试");
  // This goes through Dungeon's own ending instead of the fixture's finish(), so the settlement
  // must be triggered from there.
  Dungeon::finish_internal(*m, "victory");
  EXPECT_NE(get_int(board(0), "uid"), quid) << "replaced on the board";
  EXPECT_EQ(get_text(board(0), "status"), "available");
  EXPECT_NE(as_real(get(get_array(m->members[0], "raw"), 4)), hero_xp) << "the party shares the experience";
  ASSERT_TRUE(Dungeon::acknowledge(*m, true)) << m->last_error;

  m->progression["exam"]["state"] = "idle";
  EXPECT_FALSE(Dungeon::start(*m, {{"mode", "exam"}}));
  EXPECT_EQ(m->last_error, "考核尚未开放");
  permit(2);
  m->checkpoint();
  ASSERT_TRUE(Dungeon::start(*m, {{"mode", "exam"}, {"difficulty", 2}})) << m->last_error;
  EXPECT_EQ(get_text(get_array(m->dungeon, "log").back(), "text"), "参加许可证考核");
  EXPECT_EQ(get_text(m->progression["exam"], "state"), "running");
  Dungeon::finish_internal(*m, "victory");
  ASSERT_TRUE(Dungeon::acknowledge(*m, true)) << m->last_error;

  EXPECT_EQ(Progression::difficulty(*m), 3);
  // Builds a new state from what the acknowledgement stored, so the checks below read the save and
  // not values still in memory.
  RuntimeState& again = h.build(h.slot->stored());
  EXPECT_EQ(Progression::difficulty(again), 3);
  EXPECT_EQ(get_text(again.progression["exam"], "state"), "idle");
  EXPECT_EQ(get_text(again.progression["quests"][0], "status"), "available");
  EXPECT_NE(get_int(again.progression["quests"][0], "uid"), quid);
  // The standard commission counts as a win at tier 2, and the exam win adds nothing to it.
  EXPECT_EQ(get_int(again.progression["balance03_wins"], "2"), 1);
  EXPECT_EQ(get_text(again.dungeon, "state"), "idle");
}

// Fixed frame times through the real step: a weakened exam boss and a
// weakened commission fall to the heroes, the step's victory settles them,
// and the acknowledgement's save takes the result.
TEST_F(Battles, BattlesWonInTheFixedStepSettleAndSave) {
  permit(1);
  commission("standard", 2, 1);
  // Both option sets are made before the first pass, so the commission's uid is read while the
  // board is still untouched by the exam.
  for (const Value& options : {Value{{"mode", "exam"}}, Value{{"mode", "quest"}, {"quest_uid", get_int(board(0), "uid")}}}) {
    m->checkpoint();
    ASSERT_TRUE(Dungeon::start(*m, options)) << m->last_error;
    for (Value& foe : m->dungeon["monsters"]) foe["hp"] = 1.0;
    // The current monster is held apart from the list as a copy, so its health has to be lowered
    // as well.
    m->dungeon["monster"]["hp"] = 1.0;
    // At most 6000 steps of 0.05 s, or 300 s of battle. A fight that never ends then fails on its
    // reason instead of hanging the test.
    for (int frame = 0; frame < 6000 && Dungeon::active(*m); ++frame) Dungeon::tick(*m, 0.05);
    ASSERT_EQ(get_text(m->dungeon, "reason"), "victory") << get_text(options, "mode");
    EXPECT_TRUE(get_bool(m->dungeon, "progression_resolved"));
    ASSERT_TRUE(Dungeon::acknowledge(*m, true)) << m->last_error;
  }
  EXPECT_EQ(Progression::difficulty(*m), 2);
  RuntimeState& again = h.build(h.slot->stored());
  EXPECT_EQ(Progression::difficulty(again), 2);
  // Two battles were won but the exam is not a commission, so the count is 1.
  EXPECT_EQ(again.data_value(data_row::QUESTS_COMPLETED), 1);
}

TEST_F(Battles, ExamAndCommissionBalanceWithoutTheEncounterTuning) {
  // Set before open(), which builds the state with it. Without the encounter tuning, the fixed
  // tables of Balance03 and BalanceACandidate apply.
  h.balance = {{"reward_revision", true}};
  open();
  permit(10);
  running();
  configure({{"mode", "exam"}});
  const Value& boss = get_object(m->dungeon, "monster");
  // These tables start at tier 1, so tier 10 is index 9.
  EXPECT_DOUBLE_EQ(get_real(m->dungeon, "balance03_impact"), Balance03::IMPACT[9] * 1.35);
  EXPECT_DOUBLE_EQ(get_real(m->dungeon, "balance_ref_dps"), BA::EXAM_HP[9] / 80);
  // Tier 10's fixed armour, then held to the exam's band of the tier's armour.
  EXPECT_DOUBLE_EQ(get_real(boss, "defense"), std::min(4000 * (1 + BA::capped(*m, 1)), 2.4 * Balance03::ARMOR[9]));
  EXPECT_LE(get_real(boss, "evasion"), 2000);

  permit(4);
  commission("elite", 2, 4);
  running();
  configure({{"mode", "quest"}, {"quest_uid", get_int(board(0), "uid")}});
  // An elite commission has 1.2 times the tier's quest health in all, shared evenly by its two
  // enemies.
  EXPECT_DOUBLE_EQ(get_real(m->dungeon, "balance03_enemy_hp"), Balance03::QUEST_HP[3] * 1.2 / 2);
  EXPECT_DOUBLE_EQ(get_real(m->dungeon, "balance03_impact"), Balance03::IMPACT[3] * 1.23);
  EXPECT_DOUBLE_EQ(get_real(m->dungeon, "balance_ref_hp"), 5 * Balance03::IMPACT[3]);
  EXPECT_TRUE(h.saveable());
}

TEST(PermitBattles, DataCheckRefusesExamBossesAndPoolsOutOfRange) {
  DataCheck::Registry r;
  BalanceDataCheck::add_needs(r);
  const DataTables& shipped = test::shipped_tables();
  const double pools = static_cast<double>(shipped.table(Dungeon::POOLS).size());
  struct Case {
    // Each case puts one bad value into row 4 of the permit table, and words is the part of the
    // fault text that must name it.
    int64_t column;
    double value;
    const char* words;
  };
  const Case cases[] = {{11, 105, "exam boss 105"}, {11, 0, "exam boss 0"}, {11, 8.5, "exam boss 8.5"},
                        {33, 0, "column 33"},       {35, pools + 1, "column 35"}, {34, 1.5, "column 34"}};
  for (const Case& c : cases) {
    Value tables = shipped.tables();
    // The change is made in a copy of the values, so the shipped tables stay as they are for other
    // cases and tests.
    test::set_cell(tables, PERMITS, 4, c.column, c.value);
    DataTables d = DataTables::from_values(tables, shipped.rules());
    // Tables built from values need the tuning files handed over again, so that the check sees the
    // shipped data with one altered cell.
    for (const char* file : {"encounter034.json", "encounter035.json", "growth_transfer037.json"})
      d.set_file(file, shipped.file(file));
    const auto faults = DataCheck::check(d, r);
    bool named = false;
    // Other faults may be reported too, and it is enough that one of them names the bad cell.
    for (const auto& f : faults) named = named || f.what.find(c.words) != std::string::npos;
    EXPECT_TRUE(named) << c.words << ": " << DataCheck::summary(faults);
  }
}

TEST(BalanceSteps, ArmourStepsAndTrim) {
  Value enemy = {{"defense", 10.0}, {"magic_defense", 10.0}};
  // The factors 2.0 and 0.5 are held to 1.25 and 0.8, so a tier armour of 100 gives 125 and 80.
  // The enemy's earlier 10 has no part in the result.
  Encounter034::armor(enemy, 100, 2.0, 0.5);
  EXPECT_EQ(get_real(enemy, "defense"), 125);
  EXPECT_EQ(get_real(enemy, "magic_defense"), 80);
  EXPECT_EQ(get_real(enemy, "balance_base_defense"), 125);
  EXPECT_EQ(get_real(enemy, "balance_base_magic_defense"), 80);
  Value run = {{"effects", Value::array({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}})}};
  Balance03::trim_effects(run, 2);
  EXPECT_EQ(get_array(run, "effects").size(), 2u);
  Balance03::trim_effects(run, 0);
  EXPECT_TRUE(get_array(run, "effects").empty());
  // JSON has no form for NaN or infinity, so stored() turns them into 0 and the largest or lowest
  // finite double before they reach a record.
  EXPECT_EQ(BA::stored(std::nan("")), 0);
  EXPECT_EQ(BA::stored(HUGE_VAL), std::numeric_limits<double>::max());
  EXPECT_EQ(BA::stored(-HUGE_VAL), std::numeric_limits<double>::lowest());
}

}  // namespace
}  // namespace tovel
