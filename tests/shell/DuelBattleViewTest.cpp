// The duel screen on its own (the standalone demo's shape: no main scene,
// its own textures) and over the real main scene for the fighter details:
// the flow from the walk-in to `exited`, likes and hearts, taps, selection,
// the two orientations and what each draws.
#include <gtest/gtest.h>

#include <algorithm>

#include "InputSupport.hpp"
#include "arena/ArenaPve.hpp"
#include "arena/DuelFixture.hpp"
#include "arena/views/DuelBattleView.hpp"
#include "base/Clock.hpp"
#include "platform/fake/FakeTextures.hpp"
#include "platform/fake/RecordingCanvas.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

using arena::Phase;
using Mode = DuelBattleView::Mode;

const arena::DuelTables& tables() { return test::shipped_duel_tables(); }

// Ready configurations of three roles a side; `hp` keeps everyone standing.
std::vector<arena::FighterConfig> team(std::vector<int64_t> roles, int64_t hp = 400, double attack = 30) {
  std::vector<arena::FighterConfig> out;
  for (int64_t role : roles) {
    arena::RosterEntry e;
    e.role = role;
    // The role's ranked configuration comes first and the fields below are written over it; the
    // other way round, it would wipe the given hp and attack.
    arena::FighterConfig c = arena::DuelBattle::ranked_config(tables(), e);
    c.actions = arena::DuelBattle::action_profiles(tables(), role);
    c.hp = hp;
    c.attack = attack;
    out.push_back(c);
  }
  return out;
}

// Drives one view by hand and logs its callbacks by name, in the order they come. The view is
// built from the clock and the textures, so both must stay declared above it. The callbacks
// capture this, so a Rig must stay where it was built and not be copied or moved.
struct Rig {
  FakeClock clock;
  FakeTextures textures;
  RecordingCanvas canvas{{750, 1334}};
  DuelBattleView view{tables(), clock, nullptr, &textures};
  std::vector<std::string> events;
  int64_t settled_change = 0;
  bool settled_won = false;

  explicit Rig(Vec2 viewport = {750, 1334}) : canvas(viewport) {
    test::add_manifest_keys(textures);
    view.viewport = viewport;
    view.events.settled = [this](bool won, int64_t change) {
      events.push_back("settled");
      settled_won = won;
      settled_change = change;
    };
    view.events.local_like_feedback = [this] { events.push_back("feedback"); };
    // The side goes into the text, so a count of "retreat 0" checks both the event and who it was
    // for.
    view.events.retreat_requested = [this](int64_t side) { events.push_back("retreat " + std::to_string(side)); };
    view.events.room_leave_requested = [this](int64_t side) { events.push_back("leave " + std::to_string(side)); };
    view.events.exited = [this] { events.push_back("exited"); };
  }
  // Frames of the shell's frame time, the clock moving with them.
  void run(double seconds, double step = 1.0 / 60) {
    // The small margin stops rounding in the summed t from adding a frame: run(0.25) makes 15
    // steps, even if fifteen additions of 1/60 land a hair under 0.25.
    for (double t = 0; t < seconds - 1e-9; t += step) {
      // The cast drops the fraction, so a frame moves the clock by 16666 us while the view gets
      // the full 1/60 s. Over 15 frames the clock gains 249990 us, not 250000, which matters for a
      // wait set close to its limit.
      clock.advance_us(static_cast<int64_t>(step * 1e6));
      view.update(step);
    }
  }
  // Goes one frame at a time and stops on the first frame that shows the phase. It gives up
  // quietly after `limit` simulated seconds, so a test that depends on the phase should assert it
  // afterwards.
  void run_to(Phase phase, double limit = 200) {
    for (double t = 0; t < limit && view.battle().phase() != phase; t += 1.0 / 60) run(1.0 / 60);
  }
  // Press and release fall at the same clock time; only the distance between the two points tells
  // a tap from a drag.
  void tap(Vec2 at, Vec2 release_at) {
    view.press(at);
    view.release(release_at, false);
  }
  void tap(Vec2 at) { tap(at, at); }
  void draw() {
    // Without this, find_text could match a text left over from an earlier frame.
    canvas.clear_calls();
    view.draw(canvas);
  }
  size_t count(const std::string& event) const { return static_cast<size_t>(std::count(events.begin(), events.end(), event)); }
};

// HeartsAndStarsNeverDrawFromTheDuelsGenerator sets up a second battle with the same names, roles
// and 77. Change them here and there together, or the two battles no longer run alike.
void start_pve(Rig& r, int64_t rating = 1000, int64_t hp = 400) {
  ArenaPve::Opponent opponent;
  opponent.name = "神秘的英雄";
  opponent.rating = 1100;
  opponent.team = team({4, 12, 14}, hp);
  r.view.start_pve("你", rating, team({1, 7, 5}, hp), opponent, 77);
}

TEST(DuelBattleView, NothingBeforeAStart) {
  Rig r;
  r.view.update(1.0);
  r.draw();
  EXPECT_TRUE(r.canvas.of(CanvasOp::Texture).empty());
  // Before a start the view leaves the press unhandled and reports false; during a walk-off it
  // returns true although the tap does nothing.
  EXPECT_FALSE(r.view.handle_input(MouseButtonEvent{MouseButton::Left, true, {375, 667}, false, false}));
}

TEST(DuelBattleView, DemoChangeOfOwnRating) {
  // Find which side the demo of this seed loses, then play it from that side.
  Rig probe;
  // The result depends on the seed and not on the side the view plays, so the winner found here
  // also holds for the runs below.
  probe.view.start("甲方玩家", "乙方玩家", 254);
  probe.run_to(Phase::RESULT);
  ASSERT_EQ(probe.view.battle().phase(), Phase::RESULT);
  const int64_t winner = probe.view.battle().winner();
  // A negative winner would make 1 - winner below something other than a side; with 0 or 1 it
  // gives the other one.
  ASSERT_GE(winner, 0);
  struct Case {
    int64_t own;
    bool winning;
    int64_t change;
  };
  // A loss costs 24 but never takes the rating below zero: 100 goes to 76, 10 loses just its 10,
  // and 0 stays at 0. A win adds the full 24, so 10 becomes 34.
  for (const Case& c : {Case{10, false, -10}, Case{100, false, -24}, Case{0, false, 0}, Case{10, true, 24}}) {
    Rig r;
    r.view.start("甲方玩家", "乙方玩家", 254, c.winning ? winner : 1 - winner, c.own);
    r.run_to(Phase::RESULT);
    ASSERT_EQ(r.count("settled"), 1u) << c.own;
    EXPECT_EQ(r.settled_won, c.winning);
    EXPECT_EQ(r.settled_change, c.change) << c.own;
    // Two taps turn from result page 0 to page 2, where the new rating is written.
    r.tap({375, 667});
    r.tap({375, 667});
    r.draw();
    EXPECT_TRUE(r.canvas.find_text("现在竞技场积分为 " + std::to_string(c.own + c.change) + "。")) << c.own;
  }
}

TEST(DuelBattleView, SurrenderSettlesOnceAndReadsAsOurRetreat) {
  Rig r;
  start_pve(r);
  r.run_to(Phase::FIGHT);
  r.run(1.0);
  // Before the fight the button is not there; in it, it surrenders.
  const Rect button = r.view.retreat_rect();
  r.tap({button.x + button.w / 2, button.y + button.h / 2});
  // The tap ends the fight at once: no frame runs between it and this check.
  EXPECT_EQ(r.view.battle().phase(), Phase::RESULT);
  ASSERT_EQ(r.count("settled"), 1u);
  EXPECT_FALSE(r.settled_won);
  // Our rating, the opponent's, and 0 for the loss. The expected value comes from the rule itself,
  // so this checks that the view passes on the right ratings and outcome, not the formula.
  EXPECT_EQ(r.settled_change, ArenaPve::rating_change(1000, 1100, 0));
  // Neither more frames in the result phase nor a second surrender may settle again, or the rating
  // change would be applied twice.
  r.run(5.0);
  EXPECT_EQ(r.count("settled"), 1u);
  r.view.surrender();
  EXPECT_EQ(r.count("settled"), 1u);
  r.draw();
  EXPECT_TRUE(r.canvas.find_text("己方勇者主动撤退了"));
  EXPECT_TRUE(r.canvas.find_text("神秘的英雄"));
  r.tap({375, 667});
  r.draw();
  char text[32];
  // The plus flag writes the sign for gains as well as losses. The longest possible text is 10
  // bytes of label, 20 of sign and digits and the closing zero, 31 in all, so it fits the buffer.
  std::snprintf(text, sizeof text, "PvE 积分%+lld", static_cast<long long>(r.settled_change));
  EXPECT_TRUE(r.canvas.find_text(text));
}

TEST(DuelBattleView, ThirdResultTapWalksOffAndExitsThreeSecondsLater) {
  Rig r;
  r.view.start("甲方玩家", "乙方玩家", 254);
  r.run_to(Phase::RESULT);
  ASSERT_EQ(r.view.battle().phase(), Phase::RESULT);
  r.tap({375, 667});
  EXPECT_EQ(r.view.result_page(), 1);
  // A tap far from the centre turns the page too; the result pages have no button to hit.
  r.tap({100, 1200});
  EXPECT_EQ(r.view.result_page(), 2);
  EXPECT_FALSE(r.view.walking_off());
  r.tap({375, 667});
  EXPECT_TRUE(r.view.walking_off());
  EXPECT_EQ(r.count("retreat 0"), 1u);
  // Taps during the walk-off do nothing.
  EXPECT_TRUE(r.view.handle_input(MouseButtonEvent{MouseButton::Left, true, {375, 667}, false, false}));
  EXPECT_TRUE(r.view.handle_input(MouseButtonEvent{MouseButton::Left, false, {375, 667}, false, false}));
  EXPECT_EQ(r.count("retreat 0"), 1u);
  // 2.9 s and then 0.2 s more put the three-second mark between the two checks without resting on
  // an exact frame.
  r.run(2.9);
  EXPECT_EQ(r.count("exited"), 0u);
  r.draw();
  // Fading to black, the result texts gone.
  EXPECT_FALSE(r.canvas.find_text("现在竞技场积分为 1224。") || r.canvas.find_text("现在竞技场积分为 1176。"));
  r.run(0.2);
  ASSERT_EQ(r.count("exited"), 1u);
  // If "leave 0" never came, find would return end(), which is not before "exited", so this also
  // fails when the event is missing.
  EXPECT_LT(std::find(r.events.begin(), r.events.end(), "leave 0"),
            std::find(r.events.begin(), r.events.end(), "exited"));
  r.run(5.0);
  EXPECT_EQ(r.count("exited"), 1u);
}

TEST(DuelBattleView, LikePressesAndDrags) {
  Rig r;
  start_pve(r);
  r.run_to(Phase::FIGHT);
  r.run(0.6);
  const Rect own = r.view.like_counter_rect(0);
  const Vec2 counter{own.x + own.w / 2, own.y + own.h / 2};
  r.tap(counter);
  EXPECT_EQ(r.view.local_battle_likes(), 1);
  EXPECT_EQ(r.view.hearts().size(), 1u);
  r.run(0.15);
  r.tap(counter);  // 150 ms later: no heart, no sound, no like
  EXPECT_EQ(r.view.local_battle_likes(), 1);
  EXPECT_EQ(r.view.hearts().size(), 1u);
  EXPECT_EQ(r.count("feedback"), 1u);
  // This is 250 ms after the accepted like but only 100 ms after the refused one. It counts, so a
  // refused press does not start the wait again.
  r.run(0.1);
  r.tap(counter);
  EXPECT_EQ(r.view.local_battle_likes(), 2);
  EXPECT_EQ(r.count("feedback"), 2u);
  // The opponent's counter does nothing.
  r.run(0.3);
  const Rect theirs = r.view.like_counter_rect(1);
  // The 0.3 s before this tap rule out the repeat limit, so the tap is ignored because of whose
  // counter it is.
  r.tap({theirs.x + 20, theirs.y + 20});
  EXPECT_EQ(r.view.battle().likes()[1], 0);
  EXPECT_EQ(r.count("feedback"), 2u);
  // A drag over 18 px neither likes nor selects; a shorter one is a tap.
  r.run(0.3);
  // 19 px is just over the limit. The 12 px tap below follows with no time between and still
  // likes, so a drag does not use up the wait either.
  r.tap({375, 300}, {375 + 19, 300});
  EXPECT_EQ(r.count("feedback"), 2u);
  EXPECT_EQ(r.view.selected(), -1);
  r.tap({375, 300}, {375 + 12, 300});
  EXPECT_EQ(r.count("feedback"), 3u);
  // Hearts last a second and go; the opponent's like brings three stars.
  DuelBattleView::StepInput theirs_like;
  // Indexed by side: only side 1 likes here, the way an opponent's input reaches the view.
  theirs_like.likes = {false, true};
  r.view.apply_input(theirs_like);
  EXPECT_EQ(r.view.stars().size(), 3u);
  r.run(1.05);
  EXPECT_TRUE(r.view.hearts().empty());
  EXPECT_TRUE(r.view.stars().empty());
}

TEST(DuelBattleView, HeartsAndStarsNeverDrawFromTheDuelsGenerator) {
  Rig r;
  // With this much hp nobody falls while the two battles are compared, so both stay in the fight.
  start_pve(r, 1000, 100000);
  arena::DuelBattle same(tables());
  ArenaPve::Opponent opponent;
  opponent.name = "神秘的英雄";
  opponent.team = team({4, 12, 14}, 100000);
  same.setup_pve("你", opponent.name, 77, {team({1, 7, 5}, 100000), opponent.team});
  // The second battle is then brought level by step count, not by time, because likes must land on
  // the same step in both for the generators to agree.
  r.run_to(Phase::FIGHT);
  while (same.steps() < r.view.battle().steps()) same.advance(arena::STEP);
  ASSERT_EQ(same.phase(), Phase::FIGHT);
  ASSERT_EQ(same.steps(), r.view.battle().steps());
  for (int i = 0; i < 20; ++i) {
    // A quarter of a second is long enough between presses for each of ours to count; a refused
    // one would leave the second battle one like ahead.
    r.run(0.25);
    while (same.steps() < r.view.battle().steps()) same.advance(arena::STEP);
    r.view.like_press({300, 400});
    DuelBattleView::StepInput theirs;
    theirs.likes = {false, true};
    r.view.apply_input(theirs);
    // Side 0 and then side 1, the order in which the view was given them.
    same.encourage(0);
    same.encourage(1);
    // Equal states after every round show that the hearts and stars took their random numbers from
    // somewhere else. The draw below is covered as well, by the next round's check.
    ASSERT_EQ(r.view.battle().rng().state(), same.rng().state()) << i;
    r.draw();
  }
  EXPECT_EQ(r.view.battle().fighters(), same.fighters());
  EXPECT_EQ(r.view.battle().likes(), same.likes());
}

TEST(DuelBattleView, SelectionByRankingRowAndGround) {
  Rig r;
  start_pve(r, 1000, 100000);
  r.run_to(Phase::FIGHT);
  r.run(2.0);
  // A reference into the view's battle, so the positions read later are the current ones.
  const auto& fighters = r.view.battle().fighters();
  // The second ranking row picks that row's fighter, fallen ones included.
  r.view.select_fighter(-1);
  // Entry n is the index of the fighter on ranking row n. It is read right before the tap because
  // the order shifts as damage is dealt.
  const std::vector<int64_t> order = r.view.battle().damage_order();
  const Rect row = r.view.ranking_name_rect(1);
  r.tap({row.x + 10, row.y + row.h / 2});
  EXPECT_EQ(r.view.selected(), order[1]);
  r.draw();
  EXPECT_TRUE(r.canvas.find_text(r.view.battle().fighter_name(fighters[static_cast<size_t>(order[1])])));
  EXPECT_FALSE(r.canvas.find_text("总伤害排行"));  // the details replace the ranking
  // With someone selected the own counter still likes; empty ground only clears.
  const Rect own = r.view.like_counter_rect(0);
  r.tap({own.x + 10, own.y + 10});
  EXPECT_EQ(r.count("feedback"), 1u);
  EXPECT_EQ(r.view.selected(), order[1]);
  r.run(0.3);
  // Right over a fighter but far above the ground, so it counts as empty ground. The 0.3 s before
  // it show that no like came because of the selection, not the repeat limit.
  r.tap({fighters[0].x, 100});
  EXPECT_EQ(r.view.selected(), -1);
  EXPECT_EQ(r.count("feedback"), 1u);
  // On the ground: the nearest living fighter within 38 units of the tap.
  struct Case {
    double dx, dy;
    bool hits;
  };
  // By height, a tap hits from 100 above the foot line to 7 below it, and misses at 110 above and
  // 12 below. The case 30 to the side lies within the 38 allowed.
  for (const Case& c : {Case{0, -60, true}, Case{30, -100, true}, Case{0, 7, true}, Case{0, -110, false},
                        Case{0, 12, false}}) {
    r.view.select_fighter(-1);
    const size_t target = 0;
    const double x = r.view.battle().fighters()[target].x;
    // Only when no other fighter stands nearer.
    bool clear = true;
    // Compares each other fighter's distance from the tap with the target's. With dx 30, one
    // standing at x + 50 is only 20 away and would be picked instead, so that case is skipped.
    for (size_t i = 1; i < fighters.size(); ++i)
      if (std::fabs(fighters[i].x - (x + c.dx)) <= std::fabs(c.dx)) clear = false;
    if (!clear) continue;
    r.run(0.3);
    r.tap({x + c.dx, DuelBattleView::FOOT_Y + c.dy});
    EXPECT_EQ(r.view.selected() >= 0, c.hits) << c.dx << "," << c.dy;
  }
}

TEST(DuelBattleView, FallenFighterOnlyThroughItsRow) {
  Rig r;
  start_pve(r, 1000, 100000);
  r.run_to(Phase::FIGHT);
  r.run(0.5);
  // The view only hands out a const battle; the cast lets the test bring a fighter down without
  // waiting for the fight to do it.
  arena::DuelBattle& battle = const_cast<arena::DuelBattle&>(r.view.battle());
  battle.fighter_for_test(1).hp = 0;
  const double x = battle.fighters()[1].x;
  r.tap({x, DuelBattleView::FOOT_Y - 50});
  // Not a check for -1, because a living fighter close by may rightly be picked by the same tap.
  EXPECT_NE(r.view.selected(), 1);
  // The details take the place of the ranking, so any selection must go before a row can be
  // tapped.
  r.view.select_fighter(-1);
  r.run(0.3);
  const std::vector<int64_t> order = r.view.battle().damage_order();
  const auto row = static_cast<size_t>(std::find(order.begin(), order.end(), 1) - order.begin());
  const Rect name = r.view.ranking_name_rect(row);
  r.tap({name.x + 10, name.y + name.h / 2});
  EXPECT_EQ(r.view.selected(), 1);
}

TEST(DuelBattleView, PortraitAndLandscape) {
  struct Case {
    Vec2 viewport;
    bool landscape;
    const char* ranking_title;
  };
  for (const Case& c : {Case{{750, 1334}, false, "总伤害排行"}, Case{{1334, 750}, true, "勇者总伤害"},
                        Case{{900, 1334}, false, "总伤害排行"}}) {
    Rig r(c.viewport);
    start_pve(r, 1000, 100000);
    r.run_to(Phase::FIGHT);
    r.run(1.0);
    r.draw();
    const DuelBattleView::Frame f = r.view.frame();
    EXPECT_EQ(f.landscape, c.landscape);
    EXPECT_TRUE(r.canvas.find_text(c.ranking_title)) << c.viewport.x;
    EXPECT_TRUE(r.canvas.find_text("PvE 积分 1000"));
    EXPECT_TRUE(r.canvas.find_text("PvE 积分 1100"));
    // In landscape the plates move in by another 24: the left one starts 48 from the safe edge and
    // 40 below the visible top, against 24 and 16 in portrait.
    const double inset = c.landscape ? 24 : 0;
    const Rect left = r.view.nameplate_rect(0, 100), right = r.view.nameplate_rect(1, 100);
    EXPECT_DOUBLE_EQ(left.x, f.safe.x + 24 + inset);
    EXPECT_DOUBLE_EQ(left.y, f.visible.y + 16 + inset);
    EXPECT_DOUBLE_EQ(right.x + right.w, f.safe.x + f.safe.w - 24 - inset);
    // The backdrop covers the whole visible width.
    double lo = 1e9, hi = -1e9;
    // The backdrop may be drawn in several pieces, so the outermost edges over all of them are
    // compared. If none is drawn, lo stays at 1e9 and the check fails.
    for (const CanvasCall& call : r.canvas.of(CanvasOp::Texture)) {
      if (call.key != "ground12_bg") continue;
      lo = std::min(lo, call.rect.x);
      hi = std::max(hi, call.rect.x + call.rect.w);
    }
    EXPECT_LE(lo, f.visible.x);
    EXPECT_GE(hi, f.visible.x + f.visible.w);
  }
}

TEST(DuelBattleView, PoseFrames) {
  Rig r;
  start_pve(r, 1000, 100000);
  r.run_to(Phase::FIGHT);
  arena::DuelBattle& battle = const_cast<arena::DuelBattle&>(r.view.battle());
  // A reference to the live fighter. No update runs in the loop, so the pose and age set there are
  // exactly what pose_image reads.
  arena::Fighter& f = battle.fighter_for_test(0);
  const std::string role = "role" + std::to_string(f.config.role) + "_";
  struct Case {
    arena::Pose pose;
    double age;
    const char* key;
  };
  // Stand and win at 4 a second, looping; the rest one per 0.06 s; move and
  // sleep loop, attacks and falls stop on their last image.
  for (const Case& c : {Case{arena::Pose::STAND, 0.3, "stand_2"}, Case{arena::Pose::STAND, 1.1, "stand_1"},
                        Case{arena::Pose::WIN, 0.76, "win_4"}, Case{arena::Pose::MOVE, 0.07, "move_2"},
                        Case{arena::Pose::MOVE, 0.37, "move_1"}, Case{arena::Pose::ATTACK, 0.13, "attack_3"},
                        Case{arena::Pose::ATTACK, 9.0, "attack_6"}, Case{arena::Pose::DIE, 9.0, "die_4"},
                        Case{arena::Pose::SLEEP, 3.0, "sleep_1"}}) {
    f.clip = c.pose;
    f.pose_age = c.age;
    // Images count from 1. Standing for 0.3 s is 1.2 images, so the second shows; at 1.1 s it is
    // 4.4, which wraps to the first. Moving for 0.37 s is 6.17 images of 0.06 s and wraps too,
    // while an attack at 9 s stays on its sixth.
    EXPECT_EQ(r.view.pose_image(f), role + c.key) << c.key;
  }
}

TEST(DuelBattleView, WalkInFromOutsideAndWarmUp) {
  Rig r({1100, 1334});
  start_pve(r);
  // Six fighters with eight images each wait to be loaded, and one update takes one off the list,
  // which spreads the work over the frames.
  EXPECT_EQ(r.view.warm_up().size(), 6u * 8u);
  r.view.update(1.0 / 60);
  EXPECT_EQ(r.view.warm_up().size(), 6u * 8u - 1);
  const DuelBattleView::Frame f = r.view.frame();
  double x = 0;
  const arena::Fighter& first = r.view.battle().fighters()[0];
  // The second argument receives the x the fighter is drawn at, which during the walk-in lies
  // outside the visible area.
  EXPECT_EQ(r.view.pose_image(first, &x).find("_move_") != std::string::npos, true);
  EXPECT_LT(x, f.visible.x);
  r.run_to(Phase::COUNTDOWN);
  r.draw();
  EXPECT_TRUE(r.canvas.find_text("3"));
  r.run_to(Phase::FIGHT);
  r.draw();
  EXPECT_TRUE(r.canvas.find_text("开打"));
  EXPECT_TRUE(r.canvas.find_text("撤退"));
  EXPECT_TRUE(r.canvas.find_text("已点赞 0"));
}

TEST(DuelBattleView, OpponentLeavingShowsTheTipAndDropsItsPlate) {
  Rig r;
  // A name is put in place, never read as a format.
  r.view.start("甲方玩家", "乙方%s玩家", 254);
  r.run_to(Phase::FIGHT);
  DuelBattleView::StepInput left;
  left.left_side = 1;
  r.view.apply_input(left);
  r.draw();
  EXPECT_TRUE(r.canvas.find_text("玩家乙方%s玩家 离开了"));
  // The tip contains this name, so the check relies on find_text comparing whole texts; it is the
  // nameplate that must be gone.
  EXPECT_FALSE(r.canvas.find_text("乙方%s玩家"));
  r.run(3.3);
  r.draw();
  EXPECT_FALSE(r.canvas.find_text("玩家乙方%s玩家 离开了"));
  // Its walk-off waits for the result.
  EXPECT_LT(r.view.battle().retreat_ages()[1], 0);
  r.run_to(Phase::RESULT);
  r.run(0.1);
  EXPECT_GE(r.view.battle().retreat_ages()[1], 0);
}

// Over the real main scene: the details, the chip record and held chips.
TEST(DuelBattleView, FighterDetailsAndChipRecord) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  // Given a main scene, the view needs no textures of its own, and the chips sit where that
  // scene's selection panel puts them.
  DuelBattleView view(tables(), rig.clock, &s);
  ArenaPve::Opponent opponent;
  opponent.name = "神秘的英雄";
  opponent.rating = 900;
  opponent.team = team({4, 12, 14}, 100000);
  std::vector<arena::FighterConfig> ours = team({1, 7, 5}, 100000);
  ours[0].name = "阿岚";
  ours[0].job = "剑士";
  ours[0].level = 12;
  ours[0].level_cap = 30;
  ours[0].experience = 40;
  ours[0].reduction = 0.125;
  // The second trait's id is past the trait table: it is skipped.
  ours[0].traits = Value::array({Value::array({3, 99, 2, 15}), Value::array({999999, 1, 1, 1}),
                                 Value::array({5, 2, 1, 7})});
  view.start_pve("你", 1000, ours, opponent, 5);
  // At most five seconds of frames. Only the view is updated here; the rig's clock stands still.
  for (int i = 0; i < 60 * 5 && view.battle().phase() != Phase::FIGHT; ++i) view.update(1.0 / 60);
  view.update(0.5);
  view.select_fighter(0);
  const Value& raw = get_array(view.chip_record(), "raw");
  // Skipping the unknown trait leaves no gap: 14 holds the count of 2, and ids 3 and 5 follow side
  // by side. The other three values of each trait start at 23, 31 and 44 in the same order, with
  // the first trait's 99 capped by the model's constant.
  ASSERT_EQ(raw.size(), 52u);
  EXPECT_EQ(as_int(get(raw, 14)), 2);
  EXPECT_EQ(as_int(get(raw, 15)), 3);
  EXPECT_EQ(as_int(get(raw, 16)), 5);
  EXPECT_EQ(as_int(get(raw, 23)), std::min<int64_t>(99, to_int(s.model->constant(17))));
  EXPECT_EQ(as_int(get(raw, 24)), 2);
  EXPECT_EQ(as_int(get(raw, 31)), 2);
  EXPECT_EQ(as_int(get(raw, 44)), 15);
  EXPECT_EQ(as_int(get(raw, 45)), 7);
  rig.canvas.clear_calls();
  view.draw(rig.canvas);
  EXPECT_TRUE(rig.canvas.find_text("阿岚"));
  EXPECT_TRUE(rig.canvas.find_text("剑士，经验40%"));
  EXPECT_TRUE(rig.canvas.find_text("等级12/30"));
  EXPECT_TRUE(rig.canvas.find_text("生命"));
  EXPECT_TRUE(rig.canvas.find_text("体力"));
  // The total damage behind this text depends on the fight, so only the fixed beginning is
  // searched for.
  const auto texts = rig.canvas.texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find("减伤12.5%，总伤害") != std::string::npos;
  }));
  // Holding a chip shows its hint; letting go hides it again.
  const Rect chip = s.selection.member_trait_rect(1);
  view.press({chip.x + 10, chip.y + 10});
  // Slot 1 is the second chip shown, which is the third trait in the list above because the
  // unknown one takes no slot.
  EXPECT_EQ(view.held_chip(), 1);
  view.release({chip.x + 10, chip.y + 10}, false);
  EXPECT_EQ(view.held_chip(), -1);
  // Pressing and releasing on a chip must not count as a tap on empty ground, which would clear
  // the selection.
  EXPECT_EQ(view.selected(), 0);
  view.clear_fighter_selection();
  EXPECT_TRUE(view.chip_record().empty());
}

}  // namespace
}  // namespace tovel
