/*
 * Drives the speech bubbles through Dialogue::tick, which takes the current screen and the time
 * passed and decides who says what and for how long. In a battle it covers the start line, panic,
 * requests and praise; training and the result screen have rules of their own. Where chance is
 * involved, a second generator with the same seed repeats each draw beside the dialogue. Those
 * tests hold only while both draw the same ranges in the same order, so an added or dropped roll
 * in Dialogue shows up as a mismatch.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Rng.hpp"
#include "model/Dialogue.hpp"
#include "world/MessagesFixture.hpp"

namespace tovel {
namespace {

using test::MessageRig;
using test::table_row;

// Shared by each Dialogue and its shadow generator. Some tests also need at least one lucky roll,
// which depends on this value.
constexpr uint64_t SEED = 20240607;

// Speech pools with two lines each (one for the result and teacher pools),
// the exam opening at row 85.
Value speech_table(bool blank_start = false) {
  Value rows = Value::array();
  for (int r = 1; r <= 85; ++r) rows.push_back(table_row(42, {}));
  // Row and column count from 1, and the count sits two columns after the text. The defeat line at
  // column 16 thus has its count at index 17, the cell one test sets to 0.
  auto line = [&](int row, int column, const char* text) {
    rows[row - 1][column - 1] = text;
    rows[row - 1][column + 1] = "1";  // count column, as text like the shipped table
  };
  // The blank line still gets a count of 1, so it must be its missing text that keeps it silent.
  line(1, 4, blank_start ? " " : "出发！");
  if (!blank_start) line(2, 4, "前进！");
  line(1, 7, "看我的！");
  line(2, 7, "谢谢！");
  line(1, 10, "先撤！");
  line(1, 13, "赢了！");
  line(1, 16, "可恶……");
  line(1, 19, "再来一次。");
  line(1, 22, "做得好！");
  line(1, 25, "太慢了！");
  line(1, 28, "救命啊！");
  line(1, 40, "给我加油！");
  line(2, 40, "有人在看吗？");
  rows[84][0] = "考核开始，全力以赴！";
  return {{"1_翻译文本表_Table", {{"rows", rows}}}};
}

Value unit(int64_t uid, const char* phase = "move", double hp = 10) {
  return {{"uid", uid}, {"hp", hp}, {"phase", phase}};
}

// A running tower battle with three heroes, uids 1, 20 and 21. The two added ones copy the first
// member's raw cells under a new uid. A hero needs both a roster entry and a unit to count as
// living.
struct SpeechRig {
  MessageRig rig;
  RuntimeState* m = nullptr;

  explicit SpeechRig(bool blank_start = false) {
    m = &rig.build(speech_table(blank_start));
    for (int64_t uid : {20, 21}) {
      Value raw = get_array(get(m->members, 0), "raw");
      raw[1] = uid;
      m->members.push_back(m->member_from_raw(raw, uid));
    }
    m->dungeon = {{"state", "running"},
                  {"mode", "tower"},
                  {"start_floor", 3},
                  {"elapsed", 0.0},
                  {"units", {{"1", unit(1)}, {"20", unit(20)}, {"21", unit(21)}}},
                  {"mood", {{"encouragement", 0}}}};
  }
  Value& units() { return m->dungeon["units"]; }
};

std::string kind_of(const Dialogue& d) { return get_text(d.current(), "kind"); }

TEST(DialoguePick, EmptyPoolsAndBlankLinesSayNothing) {
  SpeechRig s(true);
  Dialogue d(SEED);
  EXPECT_TRUE(d.pick(*s.m, "shout").empty());
  EXPECT_TRUE(d.pick(*s.m, "start").empty());  // its one line is blank

  // The defeat pool is filled; drop its count to 0 and it is silent too.
  ASSERT_TRUE(d.say(*s.m, "defeat", 3.0, 1));
  // A failed say returns false and leaves the line on show untouched.
  EXPECT_FALSE(d.say(*s.m, "start", 4.0));
  EXPECT_EQ(kind_of(d), "defeat");  // the line on show stays
  Value rows = s.m->table(Dialogue::TABLE);
  rows[0][17] = 0;
  Value tables = s.m->tables();
  tables["1_翻译文本表_Table"]["rows"] = rows;
  s.m->set_data(DataTables::from_values(tables, s.m->rules()));
  EXPECT_TRUE(d.pick(*s.m, "defeat").empty());

  const Value line = d.pick(*s.m, "praise");
  ASSERT_FALSE(line.empty());
  EXPECT_TRUE(get_int(line, "row") == 1 || get_int(line, "row") == 2);
  EXPECT_EQ(get_text(line, "kind"), "praise");
}

TEST(DialogueBattle, StartLineOncePerRunAndTheBossCaption) {
  SpeechRig s;
  Dialogue d(SEED);
  d.tick(*s.m, "battle", 0.125);
  EXPECT_EQ(kind_of(d), "start");
  EXPECT_EQ(get_int(d.current(), "uid"), 0);
  // The start line lasts 4 seconds, and the tick that starts it already counts: 4 - 0.125 = 3.875.
  EXPECT_DOUBLE_EQ(get_real(d.current(), "remaining"), 3.875);

  // A dialog, then the party screen: the line goes, the run's age stays.
  s.m->dungeon["elapsed"] = 2.0;
  d.tick(*s.m, "battle", 0.1, false);
  EXPECT_TRUE(d.current().empty());
  d.tick(*s.m, "party", 0.5);
  EXPECT_EQ(d.context(), "");
  d.tick(*s.m, "battle", 0.375);
  EXPECT_TRUE(d.current().empty());
  // Just the two plain battle ticks add to the age, 0.125 + 0.375. The tick under the dialog and
  // the one on the party screen do not.
  EXPECT_DOUBLE_EQ(d.battle_age(), 0.5);

  s.m->dungeon["mood"]["encouragement"] = 50;  // keeps requests out of the way
  struct Step {
    double delta;
    bool boss;
  };
  // The age goes from 0.5 to 3.75, 4.0, 7.75 and 8.0, so the caption shows from 4 seconds up to
  // but not including 8. These steps are exact in binary, which lets the limits be hit precisely.
  for (const Step& step : {Step{3.25, false}, Step{0.25, true}, Step{3.75, true}, Step{0.25, false}}) {
    d.tick(*s.m, "battle", step.delta);
    EXPECT_EQ(d.boss_visible(), step.boss) << d.battle_age();
  }

  // The next run starts from zero: a new start line.
  s.m->dungeon["elapsed"] = 0.04;
  d.tick(*s.m, "dungeon_result", 0.1);  // not finished: nothing watched
  d.tick(*s.m, "battle", 0.1);
  EXPECT_EQ(kind_of(d), "start");
  EXPECT_NEAR(d.battle_age(), 0.1, 1e-9);
}

TEST(DialogueBattle, ExamOpensWithItsFixedLine) {
  SpeechRig s;
  s.m->dungeon["mode"] = "exam";
  Dialogue d(SEED);
  d.tick(*s.m, "battle", 0.0);
  EXPECT_EQ(kind_of(d), "exam");
  EXPECT_EQ(get_int(d.current(), "row"), 85);
  EXPECT_EQ(get_text(d.current(), "text"), "考核开始，全力以赴！");
  EXPECT_DOUBLE_EQ(get_real(d.current(), "remaining"), 4.0);
}

TEST(DialogueBattle, PanicRepeatsAndPassesToTheNextFleeingHero) {
  SpeechRig s;
  Dialogue d(SEED);
  s.units()["20"]["phase"] = "flee";
  // Panic takes precedence over the start line, which would otherwise be said on this first tick.
  d.tick(*s.m, "battle", 0.0);
  EXPECT_EQ(kind_of(d), "panic");
  EXPECT_EQ(get_int(d.current(), "uid"), 20);
  d.tick(*s.m, "battle", 1.0);
  EXPECT_NEAR(get_real(d.current(), "remaining"), 0.41, 1e-9);
  d.tick(*s.m, "battle", 0.5);  // the line ends and is said again at once
  EXPECT_EQ(kind_of(d), "panic");
  EXPECT_DOUBLE_EQ(get_real(d.current(), "remaining"), 1.41);

  // A hero who has fled no longer calls for help, while one in flee_wait does. The line therefore
  // passes to uid 21 before its time is up.
  s.units()["20"]["phase"] = "fled";
  s.units()["21"]["phase"] = "flee_wait";
  d.tick(*s.m, "battle", 0.1);
  EXPECT_EQ(get_int(d.current(), "uid"), 21);
  EXPECT_EQ(d.panic_uid(), 21);

  // A speaker who leaves the roster is silenced at once.
  s.units()["21"]["phase"] = "move";
  s.m->members.erase(s.m->members.begin() + s.m->member_index(21));
  d.tick(*s.m, "battle", 0.1);
  EXPECT_TRUE(d.current().empty());
  EXPECT_EQ(Dialogue::living(*s.m).size(), 1u);  // uid 1; 20 fled, 21 gone
}

TEST(DialogueBattle, RequestsAfterFifteenQuietSecondsThenEveryFour) {
  SpeechRig s;
  Dialogue d(SEED);
  // Follows the dialogue's draws, so each draw made there must be repeated here, even when its
  // result is not used.
  Rng shadow(SEED);
  d.tick(*s.m, "battle", 0.0);
  shadow.randi_range(1, 2);  // the start line
  // Cheering keeps the request timer still.
  s.m->dungeon["mood"]["encouragement"] = 30;
  // Thirty seconds pass, far beyond the quiet time needed, yet the timer does not move while
  // encouragement is above zero.
  for (int i = 0; i < 60; ++i) d.tick(*s.m, "battle", 0.5);
  EXPECT_DOUBLE_EQ(d.quiet(), 0.0);
  EXPECT_DOUBLE_EQ(d.request_due(), 4.0);
  EXPECT_TRUE(d.current().empty());

  s.m->dungeon["mood"]["encouragement"] = 0;
  double quiet = 0.0;
  int said = 0;
  for (int i = 0; i < 400; ++i) {
    d.tick(*s.m, "battle", 0.5);
    quiet += 0.5;
    // A chance comes at 19 s of quiet and every 4 s after it.
    const bool chance = quiet >= 19.0 && std::fmod(quiet - 19.0, 4.0) == 0.0;
    bool want = false;
    if (chance) {
      // No line is on show at a chance: the last request ended long before.
      want = shadow.randi_range(1, 10000) >= 7000;
      if (want) {
        // First the speaker among the three living heroes, then one of the two lines. A roll below
        // 7000 makes neither draw.
        shadow.randi_range(0, 2);
        shadow.randi_range(1, 2);
      }
    }
    if (want) {
      ++said;
      EXPECT_EQ(kind_of(d), "request") << quiet;
      EXPECT_DOUBLE_EQ(get_real(d.current(), "remaining"), 2.0);
      EXPECT_DOUBLE_EQ(d.quiet(), 0.0);
      quiet = 0.0;
    } else if (kind_of(d) == "request") {
      // A new request starts at exactly 2.0, so a smaller value means that this one is still
      // running down.
      EXPECT_LT(get_real(d.current(), "remaining"), 2.0) << "a request outside a chance at " << quiet;
    }
  }
  EXPECT_GT(said, 0);
}

TEST(DialogueBattle, PraiseAfterCheeringOnAHighRoll) {
  SpeechRig s;
  Dialogue d(SEED);
  Rng shadow(SEED);
  // Encouragement above zero also keeps requests away, whose rolls would put the shadow out of
  // step.
  s.m->dungeon["mood"]["encouragement"] = 120;
  d.tick(*s.m, "battle", 0.0);
  shadow.randi_range(1, 2);
  d.encouraged(*s.m, 150);  // the start line is on show: nothing, no roll
  d.tick(*s.m, "battle", 4.0);
  ASSERT_TRUE(d.current().empty());
  d.encouraged(*s.m, 99.5);  // below 100: nothing, no roll

  int praised = 0;
  for (int i = 0; i < 60; ++i) {
    d.encouraged(*s.m, 100);
    // Only a roll of 9000 or more leads to the two further draws, for speaker and line.
    if (shadow.randi_range(1, 10000) >= 9000) {
      shadow.randi_range(0, 2);
      shadow.randi_range(1, 2);
      ++praised;
      EXPECT_EQ(kind_of(d), "praise");
      EXPECT_GT(get_int(d.current(), "uid"), 0);
      d.encouraged(*s.m, 200);  // never while a line is on show
      // Two seconds end the praise, so the next round starts with no line on show.
      d.tick(*s.m, "battle", 2.0);
    }
    EXPECT_TRUE(d.current().empty());
  }
  EXPECT_GT(praised, 0);

  // Outside a battle nothing is praised.
  d.tick(*s.m, "adventure", 0.1);
  for (int i = 0; i < 50; ++i) d.encouraged(*s.m, 500);
  EXPECT_TRUE(d.current().empty());
}

TEST(DialogueTraining, ChoiceByRollAndRosterPlace) {
  SpeechRig s;
  RuntimeState& m = *s.m;
  // Roster: 艾琳 (warrior), 老周, then two teachers added here.
  auto teacher = [&](int64_t uid, int64_t first_trait) {
    Value raw = get_array(m.member_by_uid(7), "raw");
    raw[1] = uid;
    raw[11] = first_trait;
    return m.member_from_raw(raw, uid);
  };
  // Places count the whole roster, the warrior included: uid 30 is at place 2, 31 at 3 and 32 at
  // 4. In these cases the teacher with first trait 9 praises and the one with 8 insults.
  m.members = Value::array({m.member_by_uid(1), teacher(30, 9), teacher(31, 3), teacher(32, 8)});
  struct Case {
    const char* name;
    Value teachers;
    int64_t roll;
    const char* kind;
    int64_t uid;
    bool allowed;
  };
  // Both limits can meet: with 30 and 32 at a roll of 8000, praise (4000 x 2) and insult (2000 x
  // 4) both apply, and insult wins. With 31, 30, 32 the remark goes to 30, because roster order
  // counts and not the order in the session.
  const std::vector<Case> cases = {
      {"praise up to 4000 x place 2", {30, 31}, 8000, "encouragement", 30, true},
      {"beyond it an ordinary remark", {30, 31}, 8001, "training", 30, true},
      {"9000 is still allowed", {30, 31}, 9000, "training", 30, true},
      {"above 9000 nothing", {30, 31}, 9001, "training", 30, false},
      {"insult up to 2000 x place 4 wins", {30, 32}, 8000, "insult", 32, true},
      {"praise between the thresholds", {31, 30, 32}, 8001, "training", 30, true},
      {"first in roster order speaks", {31}, 1, "training", 31, true},
      {"teachers not in the session are ignored", {31}, 9000, "training", 31, true},
      {"no teacher: nobody", Value::array(), 1, "training", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.training = {{"state", "running"}, {"teachers", c.teachers}};
    Value choice = Dialogue::training_choice(m, c.roll);
    EXPECT_EQ(get_text(choice, "kind"), c.kind);
    EXPECT_EQ(get_int(choice, "uid"), c.uid);
    EXPECT_EQ(get_bool(choice, "allowed"), c.allowed);
  }
}

TEST(DialogueTraining, ARemarkIsTriedEveryTwoSeconds) {
  SpeechRig s;
  RuntimeState& m = *s.m;
  m.training = {{"state", "running"}, {"teachers", Value::array({7})}};
  Dialogue d(SEED);
  Rng shadow(SEED);
  int remarks = 0;
  for (int i = 1; i <= 100; ++i) {
    d.tick(m, "training", 0.5);
    // Four ticks of half a second make the two-second interval; the rolls happen on every fourth
    // tick only.
    if (i % 4 != 0) continue;
    EXPECT_DOUBLE_EQ(d.due(), 2.0);
    if (shadow.randi_range(1, 10000) <= 9000) {
      // The teacher pool has a single line, but choosing it still uses up a draw.
      shadow.randi_range(1, 1);
      ++remarks;
      EXPECT_EQ(kind_of(d), "training");
      EXPECT_EQ(get_int(d.current(), "uid"), 7);
      EXPECT_DOUBLE_EQ(get_real(d.current(), "remaining"), 2.0);
    }
  }
  EXPECT_GT(remarks, 0);
  // Without teachers the floor is silent.
  m.training["teachers"] = Value::array();
  d.tick(m, "training", 0.1);
  EXPECT_TRUE(d.current().empty());
  // Any frame with negative time clears everything.
  m.training["teachers"] = Value::array({7});
  d.tick(m, "training", -0.1);
  EXPECT_EQ(d.context(), "");
  EXPECT_DOUBLE_EQ(d.due(), 2.0);
}

TEST(DialogueResult, OneWordPerFinishedRun) {
  struct Case {
    const char* reason;
    const char* kind;
  };
  for (const Case& c : {Case{"defeated", "defeat"}, Case{"timeout", "defeat"}, Case{"retreat", "retreat"},
                        Case{"victory", "victory"}, Case{"completed", "victory"}}) {
    SCOPED_TRACE(c.reason);
    SpeechRig s;
    s.m->dungeon["state"] = "finished";
    s.m->dungeon["reason"] = c.reason;
    // The elapsed time stays the same through the visit to the party screen, so coming back is
    // seen as the same run and its word is not repeated.
    s.m->dungeon["elapsed"] = 31.5;
    Dialogue d(SEED);
    d.tick(*s.m, "dungeon_result", 0.0);
    EXPECT_EQ(kind_of(d), c.kind);
    EXPECT_EQ(get_int(d.current(), "uid"), 0);
    d.tick(*s.m, "party", 0.1);
    d.tick(*s.m, "dungeon_result", 0.1);
    EXPECT_TRUE(d.current().empty());
  }
}

}  // namespace
}  // namespace tovel
