/*
 * Passes the audio's questions on to the dungeon and training rules and repacks their poses as the
 * one Pose type, so nothing is stored here.
 */
#include "shell/audio/AudioSituation.hpp"

#include "camp/TrainingActions.hpp"
#include "camp/TrainingMotion.hpp"
#include "dungeon/Dungeon.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::AudioSituation {

double dungeon_camera(const RuntimeState& m) { return Dungeon::camera_offset(m); }

double training_camera(const RuntimeState& m) { return TrainingMotion::camera_offset(m); }

Pose teacher_pose(const RuntimeState& m, int64_t uid, double now) {
  const TrainingMotion::TeacherPose t = TrainingMotion::teacher_sample(m, uid, now);
  return {t.clip, t.phase_start, t.clip_age, t.point.x};
}

Pose student_pose(RuntimeState& m, const Value& member, double now) {
  const TrainingMotion::Pose p = TrainingActions::student_sample(m, member, now);
  // The student sample has no start time, so it is worked out: at 12.5 with a clip age of 0.5 the
  // clip began at 12.0.
  return {p.clip, now - p.clip_age, p.clip_age, p.point.x};
}

}  // namespace tovel::AudioSituation
