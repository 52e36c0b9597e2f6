#pragma once
// The few facts of a battle or a training run that the audio reads. The
// battle camera and the training poses belong to the battle and training
// modules; until those land these read the plain fields of the records
// (absent fields mean camera 0 and nobody walking).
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
// A teacher's pose at training time `now`.
Pose teacher_pose(const Value& teacher, double now);
// A student's pose from its entry of the training `actions`.
Pose student_pose(const Value& action, double now);

}  // namespace tovel::AudioSituation
