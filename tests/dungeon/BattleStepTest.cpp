// The fixed battle step: how frame time becomes steps, what a step drives,
// and the look-ups the battle screens make between steps.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleFixture.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/HeroBattleAI.hpp"
#include "dungeon/HeroThink.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataRows.hpp"

namespace tovel::test {
namespace {

struct StepFixture : Heroes {
  // Two warriors in a fresh tower run.
  RuntimeState& running() {
    RuntimeState& s = m();
    add(1, 1);
    add(1, 2);
    s.checkpoint();
    EXPECT_TRUE(Dungeon::start(s)) << s.last_error;
    return s;
  }
  // Counts by place in the units map, not by uid; i must be less than the number of units.
  Value& unit(size_t i) {
    auto it = model->dungeon["units"].begin();
    std::advance(it, static_cast<long>(i));
    return *it;
  }
  // Counts over the whole event list of the model, so a test that cares about one stretch has to
  // compare with a count taken earlier.
  int64_t events(const std::string& name) {
    int64_t n = 0;
    for (const Value& e : model->events) n += get_text(e, "event") == name ? 1 : 0;
    return n;
  }
};

// The run record without the carried frame time, which differs by frame size.
Value settled(const RuntimeState& m) {
  Value run = m.dungeon;
  run.erase("fraction");
  return run;
}

TEST(BattleStepTick, FrameTimesBecomeWholeSteps) {
  struct Case {
    const char* name;
    std::vector<double> frames;
    double elapsed;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Three frames of 1/60 make 0.05 s: two steps run and 0.01 is carried. The bad times share one
  // run, because a single NaN added to the carried time would spoil every later sum.
  const std::vector<Case> cases = {
      {"0.05 then 0.01: two steps, the carried 0.01 makes a third", {0.05, 0.01}, 0.06},
      {"0.05 alone", {0.05}, 0.04},
      {"0.02 is one step despite rounding", {0.02}, 0.02},
      {"three 1/60 frames", {1 / 60.0, 1 / 60.0, 1 / 60.0}, 0.04},
      {"3 s is 150 steps", {3.0}, 3.0},
      {"zero, negative and non-finite times run nothing", {0.0, -1.0, nan, inf, -inf}, 0.0},
  };
  for (const Case& c : cases) {
    StepFixture t;
    RuntimeState& s = t.running();
    for (double f : c.frames) BattleStep::tick(s, f);
    EXPECT_NEAR(get_real(s.dungeon, "elapsed"), c.elapsed, 1e-9) << c.name;
    // The carried time must stay within one step. Accepting a sum a hair below 0.02 as a full step
    // could leave a remainder below zero, so both ends are checked; NaN fails them too.
    const double fraction = get_real(s.dungeon, "fraction");
    EXPECT_TRUE(fraction >= 0 && fraction < BattleStep::STEP) << c.name;
  }
}

TEST(BattleStepTick, FinishDropsTheRestOfALongFrame) {
  StepFixture t;
  RuntimeState& s = t.running();
  for (auto& [key, u] : s.dungeon["units"].items()) {
    u["hp"] = 0.0;
    u["phase"] = "dead";
  }
  // The frame holds 150 steps, but the run ends on step 40. The other 110 are dropped and no time
  // is carried. Ending at 0.8 also shows that a due time already set is not replaced by the one a
  // wiped party would get.
  s.dungeon["finish_due"] = 0.8;  // step 40
  BattleStep::tick(s, 3.0);
  EXPECT_EQ(get_text(s.dungeon, "state"), "finished");
  EXPECT_EQ(get_text(s.dungeon, "reason"), "defeated");
  EXPECT_NEAR(get_real(s.dungeon, "elapsed"), 0.8, 1e-9);
  EXPECT_EQ(get_real(s.dungeon, "fraction"), 0.0);
  EXPECT_TRUE(t.saveable());
}

TEST(BattleStepTick, WipedPartyFinishesTwoSecondsLater) {
  StepFixture t;
  RuntimeState& s = t.running();
  for (auto& [key, u] : s.dungeon["units"].items()) {
    u["hp"] = 0.0;
    u["phase"] = "dead";
  }
  BattleStep::tick(s, 0.02);
  // The wipe is noticed on the first step, at 0.02, so the end is due at 2.02. The next 99 steps
  // reach 2.00 with the run still going, and one more finishes it.
  EXPECT_NEAR(get_real(s.dungeon, "finish_due"), 2.02, 1e-9);
  BattleStep::tick(s, 1.98);
  EXPECT_EQ(get_text(s.dungeon, "state"), "running");
  BattleStep::tick(s, 0.02);
  EXPECT_EQ(get_text(s.dungeon, "state"), "finished");
  EXPECT_NEAR(get_real(s.dungeon, "elapsed"), 2.02, 1e-9);
  // A later kill-less tower run is a defeat; the run closes on its own step.
  EXPECT_EQ(get_text(s.dungeon, "reason"), "defeated");
  EXPECT_EQ(t.events("dungeon_step") > 0, true);
}

TEST(BattleStepTick, FloorChangeFreezesActorsNotTheClock) {
  StepFixture t;
  RuntimeState& s = t.running();
  s.dungeon["transition"] = 0.5;
  // These are copies, so they hold the state from before the tick for comparison.
  const Value units = get_object(s.dungeon, "units");
  const Value monster = get_object(s.dungeon, "monster");
  const int64_t steps_before = t.events("dungeon_step");
  // 24 steps pass: the clock gains 0.48 and the transition falls from 0.5 to 0.02, leaving exactly
  // one step of it.
  BattleStep::tick(s, 0.48);
  EXPECT_NEAR(get_real(s.dungeon, "elapsed"), 0.48, 1e-9);
  EXPECT_NEAR(get_real(s.dungeon, "transition"), 0.02, 1e-9);
  EXPECT_EQ(get_object(s.dungeon, "units"), units);
  EXPECT_EQ(get_object(s.dungeon, "monster"), monster);
  EXPECT_EQ(t.events("dungeon_step"), steps_before);
  const int64_t floor = get_int(s.dungeon, "floor");
  // The test raises the floor itself. The step that uses up the transition then announces the next
  // floor and brings in a monster with a new uid.
  s.dungeon["floor"] = floor + 1;
  BattleStep::tick(s, 0.02);
  EXPECT_EQ(t.events("dungeon_next_floor"), 1);
  EXPECT_NE(get_int(get_object(s.dungeon, "monster"), "uid"), get_int(monster, "uid"));
}

TEST(BattleStepTick, SameSeedAndAnyFrameSizeReplayTheSameRun) {
  auto run_with = [](double frame, double seconds) {
    StepFixture t;
    RuntimeState& s = t.running();
    // Rounded and not cut off, since 6 divided by 1/60 may come out just under 360 and would lose
    // a frame.
    const int64_t frames = static_cast<int64_t>(std::llround(seconds / frame));
    for (int64_t i = 0; i < frames; ++i) BattleStep::tick(s, frame);
    return std::make_pair(settled(s), s.rng.state());
  };
  // The reference takes two frames of 3 s. The other sizes need 360, 180 and 120 frames, yet all
  // must run the same 300 steps and draw the same random numbers.
  const auto reference = run_with(3.0, 6.0);
  EXPECT_NEAR(get_real(reference.first, "elapsed"), 6.0, 1e-9);
  for (double frame : {1 / 60.0, 1 / 30.0, 0.05}) {
    const auto other = run_with(frame, 6.0);
    EXPECT_EQ(other.first, reference.first) << "frame " << frame;
    EXPECT_EQ(other.second, reference.second) << "frame " << frame;
  }
}

TEST(BattleStepLanding, CancelledLeapFallsBackInAFifthOfASecond) {
  Value unit = {{"y", BattleStep::JUMP_Y}, {"attack_holding", true}, {"attack_facing", 1}};
  BattleStep::cancel_action(unit);
  EXPECT_FALSE(has(unit, "attack_holding"));
  EXPECT_FALSE(has(unit, "attack_facing"));
  ASSERT_TRUE(has(unit, "landing_age"));
  // Halfway through the 0.2 s fall only a quarter of the 51 is covered, as (0.1 / 0.2)² = 0.25,
  // which puts the unit at 595.75.
  EXPECT_DOUBLE_EQ(BattleStep::landing_y(unit, 0.1), 583 + 51 * 0.25);
  // vertical_step returns true for each step that still moves the unit, the landing one included:
  // 10 × 0.02 s is the fifth of a second. After that the landing fields are gone.
  int steps = 0;
  while (BattleStep::vertical_step(unit)) ++steps;
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(get_real(unit, "y"), Dungeon::GROUND_Y);
  EXPECT_FALSE(has(unit, "landing_from"));
  Value grounded = {{"y", Dungeon::GROUND_Y}};
  BattleStep::cancel_action(grounded);
  EXPECT_FALSE(has(grounded, "landing_age"));
}

TEST(BattleStepFrames, HeroAndEnemyFrameKeys) {
  StepFixture t;
  // Job 1's clips: stand 4 frames, attack 6, skill 6, die 4.
  set_cell(t.tables, "2_角色动画配置表_Table", 1, 1, 4);
  set_cell(t.tables, "2_角色动画配置表_Table", 1, 2, 6);
  set_cell(t.tables, "2_角色动画配置表_Table", 1, 3, 6);
  set_cell(t.tables, "2_角色动画配置表_Table", 1, 6, 4);
  RuntimeState& s = t.running();
  Value& u = t.unit(0);
  // The expected keys name role1, so the first unit has to be the first member, the warrior with
  // job 1.
  ASSERT_EQ(get_int(u, "uid"), get_int(s.members[0], "uid"));
  s.dungeon["fraction"] = 0.0;
  struct Case {
    const char* phase;
    const char* clip;
    double age;
    const char* key;
  };
  // Stand frames last 0.25 s and wrap: 1.1 s is index 4, back to frame 1 of 4. Attack, skill and
  // die hold their last frame, so 9 s gives skill 6 and die 4. The clip, not the phase, names the
  // picture: a fleeing hero with the attack clip still shows attack.
  const std::vector<Case> cases = {
      {"think", "stand", 0.0, "role1_stand_1"},  {"think", "stand", 1.1, "role1_stand_1"},
      {"think", "stand", 0.26, "role1_stand_2"}, {"attack", "attack", 0.42, "role1_attack_2"},
      {"attack", "skill", 9.0, "role1_skill_6"}, {"dead", "die", 9.0, "role1_die_4"},
      {"rest", "sleep", 3.3, "role1_sleep_1"},   {"flee", "attack", 0.5, "role1_attack_3"},
  };
  for (const Case& c : cases) {
    u["phase"] = c.phase;
    u["clip"] = c.clip;
    u["pose_age"] = c.age;
    EXPECT_EQ(BattleStep::frame_key(s, u), c.key) << c.clip << " " << c.age;
  }
  Value enemy = get_object(s.dungeon, "monster");
  const int64_t id = get_int(enemy, "id");
  // A count below one is read as one, so the wrap check below always has a full cycle to go round.
  const int64_t count = std::max<int64_t>(1, to_int(s.number(Dungeon::ENEMIES, id, 3)));
  const std::string prefix = as_text(s.cell(Dungeon::ENEMIES, id, 17));
  enemy["age"] = 0.0;
  EXPECT_EQ(BattleStep::monster_frame(s, enemy), prefix + "1");
  // The extra time is one full cycle, which must lead back to the first frame.
  EXPECT_EQ(BattleStep::monster_frame(s, enemy, 0.25 * static_cast<double>(count)), prefix + "1");
  EXPECT_EQ(BattleStep::monster_frame(s, enemy, 0.24), prefix + "1");
  if (count > 1) {
    EXPECT_EQ(BattleStep::monster_frame(s, enemy, 0.25), prefix + "2");
  }
}

TEST(BattleStepFacing, FacesTheWayItWalksOrItsAim) {
  StepFixture t;
  RuntimeState& s = t.running();
  Value& u = t.unit(0);
  u["x"] = 600.0;
  u["phase"] = "move";
  u["target_x"] = 300.0;
  EXPECT_EQ(BattleStep::visual_facing(s, u), -1);
  u["target_x"] = 900.0;
  EXPECT_EQ(BattleStep::visual_facing(s, u), 1);
  // The target is still at 900, to the right of the hero, yet fleeing turns it left. Fields from
  // earlier phases stay on the unit on purpose: each check shows that the phase decides which
  // field counts.
  u["phase"] = "flee";
  EXPECT_EQ(BattleStep::visual_facing(s, u), -1);
  u["phase"] = "dead";
  u["death_facing"] = -1;
  EXPECT_EQ(BattleStep::visual_facing(s, u), -1);
  u["phase"] = "attack";
  u["attack_facing"] = 1;
  EXPECT_EQ(BattleStep::visual_facing(s, u), 1);
  u["phase"] = "rest";
  // The aim at 100 lies left of the hero at 600 and wins over the attack facing of 1 left from the
  // check before.
  u["aim_x"] = 100.0;
  EXPECT_EQ(BattleStep::visual_facing(s, u), -1);
}

}  // namespace
}  // namespace tovel::test

namespace tovel::test {
namespace {

TEST(BattleStepFight, StartedRunFightsByItself) {
  StepFixture t;
  RuntimeState& s = t.running();
  const double hp = get_real(get_object(s.dungeon, "monster"), "hp");
  // 1200 frames are 20 s of battle without any player input, so all the damage comes from what the
  // step itself drives.
  for (int i = 0; i < 20 * 60; ++i) BattleStep::tick(s, 1 / 60.0);
  EXPECT_LT(get_real(get_object(s.dungeon, "monster"), "hp"), hp);
  EXPECT_GT(get_real(s.dungeon, "damage_total"), 0);
  EXPECT_TRUE(t.saveable());
}

}  // namespace
}  // namespace tovel::test

namespace tovel::test {
namespace {

TEST(BattleStepFight, KillByTickAloneOpensTheNextFloor) {
  StepFixture t;
  RuntimeState& s = t.running();
  s.dungeon["monster"]["hp"] = 30.0;
  const int64_t floor = get_int(s.dungeon, "floor");
  // The loop stops at the first floor change, which keeps a second kill from raising the counts;
  // 40 s is the most it waits.
  for (int i = 0; i < 40 * 60 && t.events("dungeon_next_floor") == 0; ++i) BattleStep::tick(s, 1 / 60.0);
  EXPECT_EQ(t.events("dungeon_kill"), 1);
  EXPECT_EQ(t.events("dungeon_next_floor"), 1);
  EXPECT_EQ(get_int(s.dungeon, "floor"), floor + 1);
  EXPECT_EQ(get_int(s.dungeon, "kills"), 1);
  EXPECT_GT(get_real(get_object(s.dungeon, "monster"), "hp"), 0);
  for (const auto& [key, u] : get_object(s.dungeon, "units").items())
    EXPECT_NE(get_text(u, "phase"), "attack") << "a floor change ends every attack";
  EXPECT_TRUE(t.saveable());
}

}  // namespace
}  // namespace tovel::test

namespace tovel::test {
namespace {

// Parsing the dumped text into nlohmann::json sorts the keys, so two records compare by content
// even if the binary round trip or the run left their keys in another order.
nlohmann::json canonical(const Value& v) { return nlohmann::json::parse(v.dump()); }

TEST(BattleStepDeterminism, SavedMidRunAndReloadedEndsAsOneNeverSaved) {
  StepFixture straight;
  RuntimeState& a = straight.running();
  // 600 frames in one go against 300, a save, and 300 more. Both take the same frames, so the
  // carried fraction is compared here too and must survive the save.
  for (int i = 0; i < 600; ++i) BattleStep::tick(a, 1 / 60.0);

  StepFixture saved;
  RuntimeState& b = saved.running();
  for (int i = 0; i < 300; ++i) BattleStep::tick(b, 1 / 60.0);
  // Through the save's own check and binary encoding, as the store writes it.
  const Value payload = b.snapshot();
  ASSERT_TRUE(saved.saveable());
  const std::vector<uint8_t> bytes = Value::to_cbor(payload);
  const Value decoded = Value::from_cbor(bytes);
  // The reloaded model takes over from here; b is not used again.
  RuntimeState& c = saved.build(decoded);
  ASSERT_EQ(get_text(c.dungeon, "state"), "running");
  for (int i = 0; i < 300; ++i) BattleStep::tick(c, 1 / 60.0);

  EXPECT_EQ(canonical(c.dungeon), canonical(a.dungeon));
  EXPECT_EQ(c.rng.state(), a.rng.state());
  ASSERT_EQ(c.members.size(), a.members.size());
  for (size_t i = 0; i < a.members.size(); ++i)
    EXPECT_EQ(canonical(get(c.members[i], "raw")), canonical(get(a.members[i], "raw"))) << "member " << i;
}

}  // namespace
}  // namespace tovel::test

namespace tovel::test {
namespace {

// The player's inputs at set steps: a cheer with and without a point, an
// orb picked up, and a retreat. Same seed and script, same battle, whatever
// the camera shows and however wide the screen is.
TEST(BattleStepDeterminism, SameSeedAndInputsReplayTheSameBattle) {
  // Everything two equal battles must agree on. Cues and events are kept as lists, so their order
  // counts as well as their content.
  struct Outcome {
    Value run;
    uint64_t rng;
    std::vector<Value> cells;
    Value cues;
    std::vector<std::string> events;
    double damage = 0;
  };
  auto play = [](uint64_t seed, double camera = std::numeric_limits<double>::quiet_NaN(), double width = 750) {
    BattleFixture t;
    t.placed = {61};  // a quadruple rune, so the orb can be dropped
    set_cell(t.tables, "2_战队配置表_Table", 1, 16, 28);
    for (int i = 0; i < 2; ++i) {
      Value& raw = t.warrior()["raw"];
      // The four weights add up to 10000: 3 × 3000 + 1000.
      for (int c = 39; c <= 42; ++c) raw[c] = c == 42 ? 1000 : 3000;  // strike, supply, skill, rest
    }
    RuntimeState& s = t.start();
    // Set after the start, so the battle's draws begin from the seed whatever the start has drawn.
    s.rng.set_state(seed);
    s.view_camera_offset = camera;
    s.view_visible_width = width;
    Value cues = Value::array();
    s.presentation_event.connect([&](const Value& cue) { cues.push_back(cue); });
    for (int i = 1; i <= 900 && Dungeon::active(s); ++i) {
      // Steps 60 and 61 follow each other directly, so two cheers in a row must both be accepted.
      if (i == 60 || i == 61 || i == 200) {
        EXPECT_TRUE(BattleMood::encourage(s, 400.0 + i, 600.0));
      }
      if (i == 120) {
        EXPECT_TRUE(BattleMood::encourage(s));
      }
      if (i == 150) {
        EXPECT_TRUE(BattleEssence::spawn(s, "quad", 500, 740));
        const Value& orbs = get_array(get_object(s.dungeon, "essence"), "objects");
        // The orb just spawned is the last in the list, and its id is needed to pick it up.
        EXPECT_TRUE(BattleEssence::pickup(s, get_int(orbs.back(), "id"))) << s.last_error;
      }
      if (i == 800) {
        EXPECT_TRUE(Dungeon::retreat(s)) << s.last_error;
      }
      BattleStep::tick(s, 0.02);
      s.flush_presentations();  // as the scene does each frame
    }
    Outcome o{s.dungeon, s.rng.state(), {}, cues, {}, s.data_value(data_row::DAMAGE_DEALT)};
    for (const Value& mb : s.members) o.cells.push_back(get(mb, "raw"));
    for (const Value& e : s.events) o.events.push_back(get_text(e, "event"));
    EXPECT_TRUE(t.saveable());
    return o;
  };
  const Outcome a = play(77);
  const Outcome b = play(77);
  // The retreat at step 800 ends the run before the 900 steps are up; the checks for cues and
  // damage further down keep two empty battles from passing as equal.
  EXPECT_EQ(get_text(a.run, "state"), "finished");
  EXPECT_EQ(a.run, b.run);
  EXPECT_EQ(a.rng, b.rng);
  EXPECT_EQ(a.cells, b.cells);
  EXPECT_EQ(a.cues, b.cues);
  EXPECT_EQ(a.events, b.events);
  EXPECT_GT(a.cues.size(), 0u);
  EXPECT_GT(a.damage, 0) << "the heroes strike";
  // The view is no rule: a panned camera on a wider screen fights the same battle.
  for (const auto& [camera, width] : std::vector<std::pair<double, double>>{{700, 750}, {0, 1334}, {320, 1100}}) {
    SCOPED_TRACE(std::to_string(camera) + " " + std::to_string(width));
    const Outcome v = play(77, camera, width);
    EXPECT_EQ(v.run, a.run);
    EXPECT_EQ(v.rng, a.rng);
    EXPECT_EQ(v.cells, a.cells);
    EXPECT_EQ(v.cues, a.cues);
  }
  // Another seed fights another battle.
  EXPECT_NE(play(78).rng, a.rng);
}

}  // namespace
}  // namespace tovel::test

namespace tovel::test {
namespace {

// Heroes approach on the lane of their uid, not of their place in the
// party: with uids 2, 3 and 4, a foe at 988 and a reach of 90, uid 2 stops
// at 988 + 90 × 0.795 = 1059.55, whether it starts walking from its
// decision or re-aims while it walks.
TEST(BattleStepLanes, HeroesApproachOnTheLaneOfTheirUid) {
  BattleFixture t;
  for (int i = 0; i < 3; ++i) {
    Value& raw = t.warrior()["raw"];
    // Strike takes the whole weight of 10000 and the other three get none.
    for (int c = 39; c <= 42; ++c) raw[c] = c == 39 ? 10000 : 0;  // always strike
  }
  RuntimeState& s = t.start();
  land_enemies(s);
  s.dungeon["hero_ai_enabled"] = true;
  std::vector<int64_t> uids;
  for (const auto& [key, u] : get_object(s.dungeon, "units").items()) uids.push_back(get_int(u, "uid"));
  // Uids start at 2 while places start at 0, so a lane chosen by place would differ from the one
  // expected here.
  ASSERT_EQ(uids, (std::vector<int64_t>{2, 3, 4}));
  Value& foe = s.dungeon["monster"];
  foe["x"] = 988.0;
  const int64_t foe_uid = get_int(foe, "uid");
  const int64_t role = get_int(t.member(2), "role");
  // The reach is cut to a whole number and is at least 1; a fraction left in would shift every
  // expected stop.
  const double reach = std::max(1.0, std::trunc(HeroThink::attack_reach(s, t.member(2), "attack")));
  const auto lane_end = [&](int64_t uid) { return 988.0 + reach * hero_ai::formation_lane(uid, 3); };
  ASSERT_EQ(reach, 90) << "the shipped warrior's reach";
  // lane_end uses the game's own formation_lane, so this fixed number guards against both sides
  // changing together.
  EXPECT_NEAR(lane_end(2), 1059.55, 1e-9);
  for (int64_t uid : uids) ASSERT_EQ(get_int(t.member(uid), "role"), role) << "one reach for all";

  for (int64_t uid : uids) {
    SCOPED_TRACE(uid);
    // Re-aiming while walking: one mover's step.
    Value& u = t.unit(uid);
    u["x"] = 1400.0;
    u["phase"] = "move";
    u["clip"] = "move";
    u["enemy_uid"] = foe_uid;
    u["attack_clip"] = "attack";
    u["skill"] = 0;
    // After this one step target_x must already be the lane's end, although the hero had no target
    // set by the test.
    BattleStep::step(s);
    const Value& after = t.unit(uid);
    ASSERT_EQ(get_text(after, "phase"), "move");
    EXPECT_NEAR(get_real(after, "target_x"), lane_end(uid), 1e-9);

    // Starting to walk from a decision to strike.
    int walks = 0;
    // Not every decision ends in a walk, so up to 400 are tried until three do. Position, hp,
    // stamina and the foe's place are reset each time, and target_x is erased so that an old aim
    // cannot pass as a new one.
    for (int i = 0; i < 400 && walks < 3; ++i) {
      Value& v = t.unit(uid);  // hesitations carry over until the hero acts
      v["x"] = 1400.0;
      v["hp"] = get(v, "max_hp");
      v.erase("target_x");
      v["phase"] = "think";
      v["stamina"] = 1e6;
      s.dungeon["monster"]["x"] = 988.0;
      HeroThink::choose_action(s, v, t.member(uid));
      const Value& chosen = t.unit(uid);
      if (get_text(chosen, "phase") != "move" || get_text(chosen, "attack_clip") != "attack") continue;
      ++walks;
      EXPECT_NEAR(get_real(chosen, "target_x"), lane_end(uid), 1e-9);
    }
    EXPECT_EQ(walks, 3) << "the decision walks to strike";
  }
  EXPECT_TRUE(s.checkpoint()) << s.last_error;
}

}  // namespace
}  // namespace tovel::test
