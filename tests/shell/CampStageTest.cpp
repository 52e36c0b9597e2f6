// The camp stage on the recording canvas: what each route draws and skips,
// the fire's grid, the sleep puffs, the formation badge's hop and where the
// scene puts a member's figure.
#include <gtest/gtest.h>

#include <cmath>

#include "InputSupport.hpp"
#include "camp/CampActors.hpp"
#include "camp/TrainingMotion.hpp"
#include "camp/views/AdventureView.hpp"
#include "camp/views/CampScreenState.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "heroes/Growth.hpp"

namespace tovel::test {
namespace {

// Tests edit the model or the route through s and then paint without running frames, so the edited
// state is what gets drawn. s is borrowed from rig and is valid only as long as rig lives.
struct CampRig {
  ShellRig rig;
  MainScene* s = nullptr;
  CampRig() {
    rig.use_memory_slot();
    s = &camp(rig);
  }
  // Clearing the log first makes keys() and drew() answer for this one paint. Only draw_stage
  // runs, so panel and dialog art never shows up in the keys.
  void paint(bool underlay = false) {
    rig.canvas.clear_calls();
    s->paint_on(rig.canvas, [&] { s->draw_stage(underlay); });
  }
  // Duplicates and call order are kept: the layer test reads positions and the sleep test counts
  // repeats.
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) out.push_back(c.key);
    return out;
  }
  bool drew(const std::string& key) const {
    for (const std::string& k : keys()) {
      if (k == key) return true;
    }
    return false;
  }
  // Takes an index into members but looks the pose up by uid, as poses is keyed by the uid in
  // decimal. The reference is into the live model, so a write shows in the next paint.
  Value& pose(size_t member) {
    return s->model->camp_actors.poses[std::to_string(get_int(s->model->members[member], "uid"))];
  }
};

TEST(CampStage, LayersFireFiguresGroundDoorAndVignetteInOrder) {
  CampRig r;
  r.paint();
  const std::vector<std::string> k = r.keys();
  const std::vector<std::string> layers = {"ground3_bg", "moon",       "ground2_bg", "ground6_bg",
                                           "ground4_bg", "ground5_bg", "ground8_bg", "ground7_bg"};
  // Eight layers plus six: the machine, one figure and the four closing textures. With at least 14
  // keys, the indexes from the front (up to 9) and from the back (from 10) cannot overlap.
  ASSERT_GE(k.size(), layers.size() + 6);
  for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(k[i], layers[i]);
  // The arena machine stands behind the figures, and they between the
  // backdrop and the ground over their feet.
  EXPECT_TRUE(k[layers.size()].starts_with("arena_pvp")) << k[layers.size()];
  EXPECT_TRUE(k[layers.size() + 1].starts_with("role")) << k[layers.size() + 1];
  // Counted from the end, because the number of figure textures before the ground is not fixed
  // here.
  EXPECT_EQ(k[k.size() - 4], "ground1_bg");
  EXPECT_EQ(k[k.size() - 3], "msg_1");
  EXPECT_EQ(k[k.size() - 2], "letter") << "the mailbox stands in front of the door";
  EXPECT_EQ(k.back(), "image_tag2");
  // Twenty embers, each cornered on the 3 px grid.
  const std::vector<CanvasCall> embers = r.rig.canvas.of(CanvasOp::FillRect);
  ASSERT_EQ(embers.size(), 20u);
  for (const CanvasCall& e : embers) {
    EXPECT_EQ(std::fmod(e.rect.x, 3.0), 0.0);
    EXPECT_EQ(std::fmod(e.rect.y, 3.0), 0.0);
  }
}

TEST(CampStage, TheDoorMarkerIsLeftOutWhereTheRouteHasNoDoor) {
  CampRig r;
  struct Case {
    const char* route;
    bool underlay;
    bool door;
  };
  // The first two cases differ only in the underlay flag, so that flag alone must remove the door.
  for (const Case& c : {Case{"adventure", false, true}, Case{"adventure", true, false}, Case{"training", false, false},
                        Case{"title", false, false}, Case{"item_targets", false, false}, Case{"team", false, true}}) {
    SCOPED_TRACE(std::string(c.route) + (c.underlay ? " underlay" : ""));
    r.s->screen = c.route;
    r.paint(c.underlay);
    EXPECT_EQ(r.drew("msg_1"), c.door);
    // The vignette is expected in every case, which shows that a missing door does not come from a
    // paint that stopped early.
    EXPECT_TRUE(r.drew("image_tag2"));
  }
}

TEST(CampStage, TheTrainingResultShowsTheFloorWithoutFigures) {
  CampRig r;
  r.s->screen = "training_result";
  r.s->state<CampScreenState>().training_result_camera = 40;
  r.paint();
  for (const std::string& k : r.keys()) EXPECT_FALSE(k.starts_with("role") || k.starts_with("teacher")) << k;
  for (const CanvasCall& c : r.rig.canvas.of(CanvasOp::Texture)) {
    if (c.key == "ground1_bg") {
      // The ground rests at x -65 and the result's own camera is subtracted, giving -105.
      EXPECT_EQ(c.rect.x, -65 - 40);
    }
  }
}

TEST(CampStage, ASleepingWarriorPuffsEveryEightTenthsOfASecond) {
  CampRig r;
  Value& pose = r.pose(0);
  pose["state"] = "sleep";
  pose["age"] = 2.0;
  r.paint();
  const BattleContracts& contracts = BattleVisuals::contracts(r.s->model->data());
  const double lifetime = BattleVisuals::effect_lifetime(contracts, 82);
  size_t expected = 0;
  // At age 2.0 the puffs begun at 0, 0.8 and 1.6 are 2.0, 1.2 and 0.4 old. Only those younger than
  // the effect's lifetime still draw; a lifetime of 1.5, say, would leave two.
  for (double age : {0.4, 1.2, 2.0}) expected += age < lifetime ? 1 : 0;
  // With nothing expected, the count below would also match a stage that draws no puffs.
  ASSERT_GT(expected, 0u);
  const Value puff{{"actor", 82}, {"kind", "burst"}, {"facing", 1}, {"origin_x", 0}, {"origin_y", 0}, {"age", 0.4}};
  const std::string image(BattleVisuals::picture(contracts, puff).image);
  ASSERT_FALSE(image.empty());
  size_t drawn = 0;
  for (const std::string& k : r.keys()) drawn += k == image ? 1 : 0;
  EXPECT_EQ(drawn, expected);
  // Awake, no puffs.
  pose["state"] = "move";
  r.paint();
  for (const std::string& k : r.keys()) EXPECT_NE(k, image);
}

TEST(CampStage, TheSceneMemberPointFollowsTheCampFigure) {
  CampRig r;
  const Value& member = r.s->model->members[0];
  for (const char* state : {"move", "sleep"}) {
    SCOPED_TRACE(state);
    Value& pose = r.pose(0);
    pose["state"] = state;
    pose["point"] = Value::array({900.0, CampActors::FOOT_Y});
    const Vec2 p = r.s->selection.scene_member_point(member);
    // Only x is shifted by the camera; y stays at the foot line in both states.
    EXPECT_DOUBLE_EQ(p.x, 900.0 - (MainScene::CAMP_CAMERA_ORIGIN + r.s->camp_camera()));
    EXPECT_DOUBLE_EQ(p.y, CampActors::FOOT_Y);
  }
  // On the member card the arrow points down at that spot.
  r.s->screen = "party";
  r.s->selection.selected_actor_uid = get_int(member, "uid");
  r.paint();
  // Read again because the route has changed since the loop; the pose still holds the point at
  // 900.
  const Vec2 p = r.s->selection.scene_member_point(member);
  bool arrow = false;
  for (const CanvasCall& c : r.rig.canvas.of(CanvasOp::Texture)) {
    if (!c.key.starts_with("select_arrow_")) continue;
    arrow = true;
    EXPECT_TRUE(c.sprite.flip_v);
    // The sprite's corner lies 15 left of and 130 above the point, rounded to whole pixels: a p.x
    // of 375.4 gives 360.
    EXPECT_EQ(c.rect.x, std::round(p.x - 15));
    EXPECT_EQ(c.rect.y, std::round(p.y - 130));
  }
  EXPECT_TRUE(arrow);
}

TEST(CampStage, TeachersShowTheirMotionFrames) {
  CampRig r;
  RuntimeState& m = *r.s->model;
  Value raw = get(m.members[0], "raw");
  // A fresh uid keeps the copy from sharing the first member's pose; raw[5] set to 2 is what makes
  // it a teacher.
  const int64_t uid = m.next_id++;
  raw[1] = uid;
  raw[2] = 1;
  raw[5] = 2;
  m.members.push_back(m.member_from_raw(raw, uid));
  Growth::refresh_member(m, m.members.back());
  // The frames give the new member its pose, which the lookup below requires.
  r.rig.frames(3);
  const Value& teacher = m.members.back();
  const Value* pose = find(m.camp_actors.poses, std::to_string(uid));
  ASSERT_TRUE(pose);
  for (const char* route : {"adventure", "training"}) {
    SCOPED_TRACE(route);
    r.s->screen = route;
    r.paint();
    std::string want;
    if (r.s->screen == "training") {
      // On the training floor the clip and its age come from the teacher's motion sample, not from
      // the camp pose.
      const TrainingMotion::TeacherPose p = TrainingMotion::teacher_sample(m, uid, 0);
      want = TrainingMotion::teacher_frame(m, get_int(teacher, "role"), p.clip, p.clip_age);
    } else {
      // A pose in "move" still shows the standing clip when the camp is not wandering.
      const std::string clip = r.s->camp_wandering() && get_text(*pose, "state") == "move" ? "move" : "stand";
      want = TrainingMotion::teacher_frame(m, get_int(teacher, "role"), clip, get_real(*pose, "age"));
    }
    EXPECT_TRUE(r.drew(want)) << want;
  }
}

TEST(CampPanel, TheFormationBadgeHopsTwiceAtTheEndOfEachPeriod) {
  struct Case {
    double age, lift;
  };
  // Each hop lasts 0.4 s and peaks at 15, from 5.0 to 5.4 and again to 5.8, where the period
  // restarts. A quarter into a hop the parabola gives 15 * 4 * 0.25 * 0.75 = 11.25. The last case
  // is 5.2 one period later.
  for (const Case& c : {Case{0, 0}, Case{4.9, 0}, Case{5.0, 0}, Case{5.1, 11.25}, Case{5.2, 15}, Case{5.4, 0},
                        Case{5.5, 11.25}, Case{5.8 + 5.2, 15}}) {
    EXPECT_NEAR(AdventureView::badge_lift(c.age), c.lift, 1e-9) << c.age;
  }
}

TEST(CampPanel, TheBadgeShowsWithAFormationAndStandsStillWhileHeld) {
  CampRig r;
  RuntimeState& m = *r.s->model;
  auto* view = dynamic_cast<AdventureView*>(r.s->feature_view("Adventure"));
  ASSERT_TRUE(view);
  // One warrior forms nothing: no badge, no control, no age.
  r.rig.frames(3);
  EXPECT_FALSE(r.s->find_hit("formation_hint"));
  EXPECT_EQ(view->formation_badge_age, 0);
  // Copied by value, since push_back in the loop may move the members.
  const Value proto = m.members[0];
  for (int64_t job = 2; job <= 10; ++job) {
    Value raw = get(proto, "raw");
    const int64_t uid = m.next_id++;
    raw[1] = uid;
    raw[2] = job;
    m.members.push_back(m.member_from_raw(raw, uid));
    Growth::refresh_member(m, m.members.back());
  }
  // The members were added straight to the model, so the controls are rebuilt before the badge is
  // looked up.
  r.s->rebuild();
  r.rig.frames(30);
  ASSERT_TRUE(r.s->find_hit("formation_hint"));
  EXPECT_GT(view->formation_badge_age, 0.4);
  // Held, it waits.
  const Vec2 at = control_centre(*r.s, "formation_hint");
  send(r.rig, {mouse(*r.s, at, true)});
  // Read after the press has been sent, so the exact comparison below covers only frames spent
  // holding.
  const double held = view->formation_badge_age;
  r.rig.frames(30);
  EXPECT_EQ(view->formation_badge_age, held);
  send(r.rig, {mouse(*r.s, at, false)});
  r.rig.frames(3);
  EXPECT_GT(view->formation_badge_age, held);
}

}  // namespace
}  // namespace tovel::test
