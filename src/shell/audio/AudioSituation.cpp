#include "shell/audio/AudioSituation.hpp"

#include <algorithm>

#include "model/RuntimeState.hpp"

namespace tovel::AudioSituation {

double dungeon_camera(const RuntimeState& m) { return get_real(m.dungeon, "camera_offset", 0.0); }

double training_camera(const RuntimeState& m) { return get_real(m.training, "camera_offset", 0.0); }

namespace {
Pose pose_of(const Value& v, const char* clip_key, double now) {
  Pose p;
  p.clip = get_text(v, clip_key);
  p.phase_start = get_real(v, "phase_start", 0.0);
  p.clip_age = std::max(0.0, now - p.phase_start);
  p.x = get_real(v, "x", 0.0);
  return p;
}
}  // namespace

Pose teacher_pose(const Value& teacher, double now) { return pose_of(teacher, "clip", now); }

Pose student_pose(const Value& action, double now) { return pose_of(action, "phase", now); }

}  // namespace tovel::AudioSituation
