#pragma once
// The few facts of a battle or a training run that the audio reads: the
// cameras and the training floor's poses, as the rules compute them.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::AudioSituation {

// Stage x at the canvas's left edge while a run is on screen.
double dungeon_camera(const RuntimeState& m);
double training_camera(const RuntimeState& m);

struct Pose {
  std::string clip;          // "move" while walking
  double phase_start = 0.0;  // when the current clip began (training time)
  double clip_age = 0.0;     // seconds into the clip
  double x = 0.0;
};
// A session teacher's pose at training time `now`.
Pose teacher_pose(const RuntimeState& m, int64_t uid, double now);
// A student's pose at training time `now`.
Pose student_pose(RuntimeState& m, const Value& member, double now);

}  // namespace tovel::AudioSituation
