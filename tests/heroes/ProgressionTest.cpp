/*
 * Drives permit exams and the quest board on a model built from the fixture's tables, and reads
 * the results from the progression record, the event log, last_error and checkpoint. An exam goes
 * from application, which takes the badges and stores the difficulty, to a start that compares the
 * current difficulty with that record. The board is generated whole, refreshed by day, refilled by
 * route or replaced one quest at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "camp/QuestRewards031.hpp"
#include "heroes/HeroesFixture.hpp"
#include "heroes/Progression.hpp"
#include "model/DataRows.hpp"
#include "model/SaveCheckFixture.hpp"

namespace tovel {
namespace {

namespace P = Progression;

// Builds the model on the first m() call. Table edits through permit_cell come before that call in
// these tests, so that the model is built from the edited tables.
struct Rig {
  test::Heroes h;
  RuntimeState& m() {
    // ensure_quests refuses to work until quest_day_ready is set, so a new model gets it here and
    // the test of that refusal switches it off again.
    if (!h.model) h.build().quest_day_ready = true;
    return *h.model;
  }
  void permit_cell(int64_t level, int64_t column, const Value& v) {
    test::set_cell(h.tables, P::DIFFICULTY_TABLE, level, column, v);
  }
  int64_t count(const std::string& event) {
    int64_t n = 0;
    for (const Value& e : m().events)
      if (get_text(e, "event") == event) ++n;
    return n;
  }
  Value& board() { return m().progression["quests"]; }
  std::vector<std::string> routes() {
    std::vector<std::string> out;
    for (const Value& q : board()) out.push_back(get_text(q, "balance_route"));
    return out;
  }
};

// Each case starts from an application that would pass, difficulty 2 with 500 badges against a
// price of 30, and spoils one condition. The balance keeps its fraction: 29.5 is not rounded up to
// meet 30.
TEST(PermitExam, ApplicationGuardsComeInOrder) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> setup;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"last level", [](Rig& r) { r.m().set_data_value(data_row::DIFFICULTY, 11); }, "许可证已达到最高级"},
      {"applied already", [](Rig& r) { r.m().progression["exam"]["state"] = "ready"; }, "已经申请考核，请查看现有安排"},
      {"no warrior", [](Rig& r) { r.m().members = Value::array(); }, "至少需要一名勇者"},
      {"training", [](Rig& r) { r.m().training["state"] = "running"; }, "请先结束当前训练或战斗"},
      {"29.5 badges for 30", [](Rig& r) { r.m().set_data_value(data_row::HERO_MEDALS, 29.5); }, "勇者徽章不足"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.permit_cell(2, 14, 30);
    r.m().set_data_value(data_row::DIFFICULTY, 2);
    r.m().set_data_value(data_row::HERO_MEDALS, 500);
    c.setup(r);
    // Taken after the setup so that the comparison isolates what the refused request changed. The
    // new last_error does not disturb it, which means the message is outside the snapshot.
    const Value before = r.m().snapshot();
    EXPECT_FALSE(P::request_exam(r.m()));
    EXPECT_EQ(r.m().last_error, c.message);
    EXPECT_EQ(r.m().snapshot(), before);
  }
}

// The price of 30 is taken at application, leaving 0.5 from 30.5, and the same 0.5 must remain
// after the exam starts.
TEST(PermitExam, ApplyingPaysOnceAndStartingChargesNothing) {
  Rig r;
  r.permit_cell(2, 14, 30);
  RuntimeState& m = r.m();
  m.set_data_value(data_row::DIFFICULTY, 2);
  m.set_data_value(data_row::HERO_MEDALS, 30.5);
  EXPECT_FALSE(P::start_exam(m));
  EXPECT_EQ(m.last_error, "请先申请许可证考核");

  // Shifting 20:00 by 480 minutes gives 04:00 on the following day, so a day key made without the
  // offset would not match.
  const int64_t now = 1767225600 + 20 * 3600;  // 20:00 UTC: the next day at +08:00
  ASSERT_TRUE(P::request_exam(m, now, 480)) << m.last_error;
  EXPECT_DOUBLE_EQ(P::medals(m), 0.5);
  const Value& exam = m.progression["exam"];
  EXPECT_EQ(get_text(exam, "state"), "ready");
  EXPECT_EQ(get_int(exam, "difficulty"), 2);
  EXPECT_EQ(get_int(exam, "applied_at"), now);
  EXPECT_EQ(get_text(exam, "day"), Clock::day_key(now, 480));
  EXPECT_EQ(get_int(exam, "offset"), 480);
  EXPECT_EQ(m.data_cell(data_row::EXAM_FLAGS, 0), Value(1));
  EXPECT_EQ(get(m.events.back(), "details"),
            (Value{{"difficulty", 2}, {"medals", 30}, {"day", Clock::day_key(now, 480)}}));
  EXPECT_TRUE(m.checkpoint()) << m.last_error;

  // The clock's own time and zone when none are given.
  Rig plain;
  plain.m().set_data_value(data_row::HERO_MEDALS, 1000);
  ASSERT_TRUE(P::request_exam(plain.m())) << plain.m().last_error;
  EXPECT_EQ(get_int(plain.m().progression["exam"], "applied_at"), plain.h.clock.unix_seconds());
  EXPECT_EQ(get_int(plain.m().progression["exam"], "offset"), plain.h.clock.tz_offset_minutes());

  // A changed permit needs a new arrangement.
  m.set_data_value(data_row::DIFFICULTY, 3);
  EXPECT_FALSE(P::start_exam(m));
  EXPECT_EQ(m.last_error, "许可证已变更，请重新安排考核");
  // The refusal leaves the application in place: once the difficulty equals the stored 2 again, it
  // starts without a second payment.
  m.set_data_value(data_row::DIFFICULTY, 2);
  ASSERT_TRUE(P::start_exam(m)) << m.last_error;
  EXPECT_EQ(get_text(m.dungeon, "mode"), "exam");
  EXPECT_DOUBLE_EQ(P::medals(m), 0.5);
}

// Records the ranges asked of the generator and compares them in order, since a seeded run gives
// other quests as soon as one draw is added, dropped or moved. Positions 0 to 2 make type 1,
// position 3 type 2 and position 4 type 3.
TEST(QuestBoard, EachRouteDrawsInTheBoardsOrder) {
  Rig r;
  RuntimeState& m = r.m();
  m.set_data_value(data_row::DIFFICULTY, 3);
  const int64_t names = static_cast<int64_t>(m.table(P::NAME_TABLE).size());
  const int64_t grades = static_cast<int64_t>(m.table(P::GRADE_TABLE).size());
  const int64_t enemies = std::max<int64_t>(1, to_int(m.number(P::DIFFICULTY_TABLE, 3, 5)));
  for (int64_t index = 0; index < P::BOARD_SIZE; ++index) {
    SCOPED_TRACE(index);
    std::vector<RngDraw> draws;
    m.rng.record_draws(&draws);
    P::generate_quests(m, false, index);
    // Detached before the local vector goes out of scope, because the model's generator outlives
    // this iteration.
    m.rng.record_draws(nullptr);
    const Value& quest = r.board()[r.board().size() - 1];
    const Value& raw = get(quest, "raw");
    const int64_t type = as_int(raw[1]);
    EXPECT_EQ(type, index < 3 ? 1 : index == 3 ? 2 : 3);
    EXPECT_EQ(get_text(quest, "balance_route"), std::string(QuestRewards031::ROUTES[static_cast<size_t>(index)]));

    std::vector<std::pair<int64_t, int64_t>> want = {{1, 2},     {1, names}, {1, names}, {1, grades},
                                                     {1, enemies}, {1, names}, {1, names}};
    const double modifier = m.constant(73 + type);
    // Type 3 alone makes this extra draw. A negative modifier is raised to 0 so that the range
    // stays valid.
    if (type == 3) want.push_back({0, std::max<int64_t>(0, to_int(modifier))});
    want.push_back({1, grades});
    const double low = m.number(P::DIFFICULTY_TABLE, 3, 45);
    const double high = m.number(P::DIFFICULTY_TABLE, 3, 46);
    // With bounds 10 and 20 the upper limit is 30 / 2 = 15 for type 3 and 30 / 5 = 6 for the
    // others, and it does not drop below 1.
    want.push_back({1, std::max<int64_t>(1, to_int((low + high) / (type == 3 ? 2.0 : 5.0)))});
    // The last range depends on the level just generated, so the level is read back from the
    // quest: 2.5 gives 12 to 25.
    const double level = as_real(raw[16]);
    want.push_back({to_int(std::floor(5 * level)), to_int(std::floor(10 * level))});
    // Further draws may follow the listed ones. A shorter recording stops the test here, before
    // the loop could read past its end.
    ASSERT_GE(draws.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(draws[i].lo, want[i].first) << "draw " << i;
      EXPECT_EQ(draws[i].hi, want[i].second) << "draw " << i;
    }
    EXPECT_LE(level, high);
    EXPECT_EQ(as_real(raw[15]), as_real(raw[5]) + as_real(raw[4]) - 1 - modifier);
    EXPECT_EQ(as_real(raw[3]), 0);
    EXPECT_EQ(get_text(quest, "status"), "available");
    EXPECT_EQ(get_int(quest, "difficulty"), 3);
  }
  EXPECT_EQ(m.data_int(data_row::VISIT_RESET), 1);
  EXPECT_EQ(m.saved_table("保存_任务表_Table").size(), 5u);
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

// The day decides whether a refresh is due: the same day or an earlier one returns true and leaves
// the board as it is.
TEST(QuestBoard, DailyRefreshOncePerDayAndNeverBackwards) {
  Rig r;
  RuntimeState& m = r.m();
  const int64_t day1 = 1767225600;
  ASSERT_TRUE(P::refresh_quests(m, day1, 0));
  EXPECT_EQ(r.count("quests_generate"), 1);
  EXPECT_EQ(r.routes(), (std::vector<std::string>{"supply", "standard", "standard", "elite", "risk"}));
  EXPECT_EQ(get_int(m.progression, "quest_batch"), 1);
  EXPECT_EQ(get_text(m.progression, "quest_day"), Clock::day_key(day1, 0));
  const Value board = r.board();

  EXPECT_TRUE(P::refresh_quests(m, day1 + 3600, 0));      // the same day
  EXPECT_TRUE(P::refresh_quests(m, day1 - 86400, 0));     // the clock set back
  EXPECT_EQ(r.count("quests_generate"), 1);
  EXPECT_EQ(r.board(), board);

  // A running training puts the new day off without recording it.
  m.training["state"] = "running";
  // The call reports success, yet quest_day keeps its old value, so the refresh stays due and can
  // run once training ends.
  EXPECT_TRUE(P::refresh_quests(m, day1 + 86400, 0));
  EXPECT_EQ(get_text(m.progression, "quest_day"), Clock::day_key(day1, 0));
  m.training["state"] = "idle";

  // No warrior: false, the board as it was.
  const Value members = m.members;
  m.members = Value::array();
  EXPECT_FALSE(P::refresh_quests(m, day1 + 86400, 0));
  EXPECT_EQ(r.board(), board);
  // A whole-board generation without one leaves the board empty.
  P::generate_quests(m);
  EXPECT_TRUE(r.board().empty());
  m.members = members;

  ASSERT_TRUE(P::refresh_quests(m, day1 + 86400, 0));
  // Two events in total: the refused refresh and the empty generation in between logged none.
  EXPECT_EQ(r.count("quests_generate"), 2);
  EXPECT_NE(get_int(r.board()[0], "uid"), get_int(board[0], "uid"));
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

TEST(QuestBoard, RefillAddsOnlyTheMissingRoutesAtTheEnd) {
  Rig r;
  RuntimeState& m = r.m();
  m.quest_day_ready = false;
  EXPECT_FALSE(P::ensure_quests(m));
  EXPECT_EQ(m.last_error, "正在确认委托刷新时间，请稍候");
  m.quest_day_ready = true;

  P::generate_quests(m);
  // Leaves supply, standard, elite and risk. The quest that loses its label below still fills one
  // standard place, so a single standard is missing, and it is appended behind risk instead of
  // returning to index 2.
  r.board().erase(r.board().begin() + 2);  // one "standard" gone
  r.board()[1].erase("balance_route");       // an old record: counts as "standard"
  const int64_t next = get_int(m.progression, "next_quest_id");
  ASSERT_TRUE(P::ensure_quests(m)) << m.last_error;
  EXPECT_EQ(r.count("quests_refill"), 1);
  ASSERT_EQ(r.board().size(), 5u);
  EXPECT_EQ(get_text(r.board()[4], "balance_route"), "standard");
  EXPECT_EQ(get_int(r.board()[4], "uid"), next);
  // A full board changes nothing.
  ASSERT_TRUE(P::ensure_quests(m));
  EXPECT_EQ(r.count("quests_refill"), 1);
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

// The refusals leave the commission on offer, which is why the same uid can still be started at
// the end.
TEST(QuestBoard, StartingACommissionChecksItsDepositAndTheWarehouse) {
  Rig r;
  RuntimeState& m = r.m();
  P::generate_quests(m);
  const int64_t uid = get_int(r.board()[1], "uid");
  EXPECT_FALSE(P::start_quest(m, 9999));
  EXPECT_EQ(m.last_error, "这项委托已经被接取或不存在");
  r.board()[1]["raw"][3] = 501.7;  // the whole part counts
  m.gold = 500;
  EXPECT_FALSE(P::start_quest(m, uid));
  EXPECT_EQ(m.last_error, "金币不足以支付委托保证金");
  m.gold = 1000;
  r.board()[1]["raw"][9] = 4;
  r.board()[1]["raw"][14] = 1;
  const int64_t capacity = m.data_int(data_row::WAREHOUSE_CAPACITY);
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, static_cast<int64_t>(m.inventory.size()));
  EXPECT_FALSE(P::start_quest(m, uid));
  EXPECT_EQ(m.last_error, "仓库空间不足，请先整理后再接取");
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, capacity);
  ASSERT_TRUE(P::start_quest(m, uid, true)) << m.last_error;
  EXPECT_EQ(get_text(m.dungeon, "mode"), "quest");
  EXPECT_EQ(get_int(m.dungeon, "quest_uid"), uid);
  EXPECT_EQ(get_text(P::row(m, uid), "status"), "running");
  EXPECT_TRUE(P::row(m, 9999).empty());
}

// Replacement keeps the position and its route while the uid changes, so the old uid no longer
// leads to a quest at that place.
TEST(QuestBoard, AWonCommissionIsReplacedInPlaceByItsRoute) {
  Rig r;
  RuntimeState& m = r.m();
  P::generate_quests(m);
  const int64_t won = get_int(r.board()[3], "uid");
  P::replace_quest(m, won);
  ASSERT_EQ(r.board().size(), 5u);
  EXPECT_NE(get_int(r.board()[3], "uid"), won);
  EXPECT_EQ(get_text(r.board()[3], "balance_route"), "elite");
  EXPECT_EQ(r.routes(), (std::vector<std::string>{"supply", "standard", "standard", "elite", "risk"}));
  const Value board = r.board();
  P::replace_quest(m, 9999);  // gone from the board meanwhile: nothing made
  EXPECT_EQ(r.board(), board);
}

}  // namespace
}  // namespace tovel
