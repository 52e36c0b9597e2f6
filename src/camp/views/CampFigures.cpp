// The figures on the camp stage: warriors and teachers from their camp
// poses (asleep with their puffs), the runners of a battle's walk out, the
// fire's embers, and the members on the training floor.
#include <cmath>

#include "camp/CampActors.hpp"
#include "camp/TrainingActions.hpp"
#include "camp/TrainingMotion.hpp"
#include "camp/views/AdventureView.hpp"
#include "camp/views/TrainingView.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

// ---------------------------------------------------------------- camp figures

void AdventureView::draw_camp_actor_pose(const Value& member, const Value& pose, Vec2 foot, bool walking) {
  // Draws one camp figure with its feet at the given screen point. The pose supplies state, age
  // and facing, while the walking flag comes from the caller and can overrule the state.
  MainScene& s = *ui;
  const std::string state = get_text(pose, "state", "move");
  const bool mirrored = get_real(pose, "facing", 1.0) < 0;
  const double age = get_real(pose, "age");
  const int64_t role = get_int(member, "role");
  if (get_bool(pose, "teacher") || get_int(member, "kind") == 2) {
    // A teacher walks only if the flag and the pose both say so; any other state, sleep included,
    // shows as standing. The 100 by 100 picture is centred on the foot and ends at it.
    const std::string clip = walking && state == "move" ? "move" : "stand";
    s.sprite_mirrored(TrainingMotion::teacher_frame(*s.model, role, clip, age), {foot.x - 50, foot.y - 100, 100, 100},
                      mirrored);
    return;
  }
  // For a warrior sleep comes first, then the flag alone decides between moving and standing.
  const std::string clip = state == "sleep" ? "sleep" : walking ? "move" : "stand";
  const std::string prefix = "role" + std::to_string(role) + "_" + clip + "_";
  std::string key = s.art.frame(prefix, age, clip == "move" ? 10.0 : 4.0);
  // When no animation frame is found, the clip's first picture is named directly.
  if (key.empty()) key = prefix + "1";
  s.sprite_mirrored(key, {foot.x - 128, foot.y - 164, -1, -1}, mirrored);
  if (state == "sleep") draw_camp_sleep(foot, age);
}

void AdventureView::draw_camp_sleep(Vec2 foot, double sleep_age) {
  MainScene& s = *ui;
  // A puff every 0.8 s, the three youngest that have had time to start.
  constexpr int64_t PUFF = 82;
  constexpr double EVERY = 0.8;
  const BattleContracts& contracts = BattleVisuals::contracts(s.model->data());
  const double lifetime = BattleVisuals::effect_lifetime(contracts, PUFF);
  for (int i = 0; i < 3; ++i) {
    // The newest puff's age is the time since the last multiple of 0.8 s, and each older one adds
    // another 0.8 s. After 1.0 s of sleep the candidates are 0.2, 1.0 and 1.8 s; the last would
    // have begun before the sleep did, so it is dropped. Ages only grow along the loop, so the
    // first failure can end it.
    const double age = std::fmod(sleep_age, EVERY) + EVERY * i;
    if (age > sleep_age || age >= lifetime) break;
    const Value puff{{"actor", PUFF},          {"kind", "burst"},         {"facing", 1},
                     {"origin_x", foot.x + 20}, {"origin_y", 79 - foot.y}, {"age", age}};
    const BattleVisuals::Picture picture = BattleVisuals::picture(contracts, puff);
    s.draw_visual_picture(picture, {picture.point.x, 79 - picture.point.y});
  }
}

void AdventureView::draw_camp_figures(bool camp_underlay, double camera) {
  MainScene& s = *ui;
  for (const Value& member : s.model->members) {
    const int64_t uid = get_int(member, "uid");
    if (camp_underlay) {
      const BattleApproach& approach = s.state<BattleScreenState>().battle_approach;
      // A member who is running out to battle is drawn from the approach and then skipped, or the
      // same warrior would also appear at the camp pose. Members who are not runners fall through
      // to their usual pose.
      if (const BattleApproach::Runner* r = approach.runner(uid)) {
        const Vec2 p = approach.point(*r, approach.age);
        s.sprite(approach.frame_key(*r), p.x - (MainScene::CAMP_CAMERA_ORIGIN + camera) - 128, p.y - 164);
        continue;
      }
    }
    const std::string key = std::to_string(uid);
    // Poses are keyed by the uid as decimal text. A member without one is not on the stage and is
    // not drawn.
    const Value* pose = find(s.model->camp_actors.poses, key);
    if (!pose) continue;
    // Only x comes from the pose, turned from world to screen by the camera; y is always the
    // common foot line.
    const double x = as_real(get(get(*pose, "point"), 0)) - (MainScene::CAMP_CAMERA_ORIGIN + camera);
    draw_camp_actor_pose(member, *pose, {x, CampActors::FOOT_Y}, s.camp_wandering());
  }
}

void AdventureView::draw_camp_fire(double x, double y) {
  MainScene& s = *ui;
  // Rising embers, each snapped to a 3 px grid.
  Canvas& target = s.canvas_target();
  for (int i = 0; i < 20; ++i) {
    // Each ember's place follows from the scene clock alone, so nothing is stored between frames.
    // The 0.071 steps spread the 20 embers over the cycle, which lasts about 1.4 s. As p goes from
    // 0 to 1 an ember rises 103 px, drifts in towards x, shrinks from 14 to 3 px and fades out; at
    // p 0.5 it is 51.5 px up, 9 px wide and half transparent.
    double p = std::fmod(0.7 * s.elapsed + 0.071 * i, 1.0);
    double cx = x + std::sin(2.4 * i) * 24 * (1 - p), cy = y - 103 * p;
    double side = std::round(11 * (1 - p) + 3);
    Color ember{0.86f, static_cast<float>(0.3 + 0.12 * p), 0.05f, static_cast<float>(1 - p)};
    target.fill_rect({std::round(cx / 3) * 3, std::round(cy / 3) * 3, side, 1.6 * side}, ember);
  }
}

// ---------------------------------------------------------------- training floor

void TrainingView::draw_training_member(const Value& member, double camera) {
  MainScene& s = *ui;
  RuntimeState& model = *s.model;
  // The fraction is added to the whole elapsed time so that figures move smoothly between the
  // session's steps. Teachers and students must be sampled at this same time to stay in step with
  // each other.
  const double now = get_real(model.training, "elapsed") + get_real(model.training, "sim_fraction");
  const int64_t uid = get_int(member, "uid");
  const int64_t role = get_int(member, "role");
  if (get_int(member, "kind") == 2) {
    const TrainingMotion::TeacherPose pose = TrainingMotion::teacher_sample(model, uid, now);
    const std::string key = TrainingMotion::teacher_frame(model, role, pose.clip, pose.clip_age);
    // Training positions need only the camera taken off, without the origin that the camp figures
    // also subtract.
    s.sprite_mirrored(key, {pose.point.x - camera - 50, pose.point.y - 100, 100, 100}, pose.facing < 0);
    return;
  }
  bool student = false;
  // Only warriors on the session's student list appear on the floor; teachers have been handled
  // above and do not need to be on it.
  for (const Value& id : get_array(model.training, "students")) student = student || as_int(id) == uid;
  if (!student) return;
  const TrainingMotion::Pose pose = TrainingActions::student_sample(model, member, now);
  const std::string clip = pose.clip;
  // Sleep runs at 1 frame a second and standing at 4; the other clips change every 0.06 s, about
  // 16.7 frames a second.
  const double fps = clip == "sleep" ? 1.0 : clip == "stand" ? 4.0 : 1.0 / 0.06;
  const std::string prefix = "role" + std::to_string(role) + "_" + clip + "_";
  std::string key = s.art.frame(prefix, pose.clip_age, fps);
  // A role without frames for the clip is shown standing instead, timed by the session clock
  // because the clip's age belongs to the clip that was not found.
  if (key.empty()) key = s.art.frame("role" + std::to_string(role) + "_stand_", now, 4.0);
  s.sprite_mirrored(key, {pose.point.x - camera - 128, pose.point.y - 164, -1, -1}, pose.facing < 0);
}

}  // namespace tovel
