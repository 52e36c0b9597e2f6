#pragma once
// Where things stand on the training floor. Teachers are not saved: a
// teacher's motion is a function of the session number, its uid and the
// session time, so the screen, the warriors walking up to it and the result
// camera all see the same teacher at the same moment. Everything here is
// pure and cheap enough to run every frame, and never draws from the
// model's generator.
#include <cstdint>
#include <string>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::TrainingMotion {

inline constexpr double FOOT_Y = 634.0;
inline constexpr double TEACHER_START_X = 550.0;
inline constexpr double TEACHER_SPACING = 65.0;
inline constexpr double STUDENT_SPACING = 70.0;
inline constexpr int64_t LEFT_STUDENTS = 5;

inline constexpr const char* TEACHER_JOBS = "2_教官配置表_Table";
inline constexpr const char* TEACHER_ANIMATIONS = "2_教官动画配置表_Table";
inline constexpr const char* WARRIOR_JOBS = "2_职业配置表_Table";
inline constexpr const char* WARRIOR_ANIMATIONS = "2_角色动画配置表_Table";

// A figure's pose: clip is "stand", "move", "attack" or "sleep" (clips are
// static texts, so a pose costs no allocation).
struct Pose {
  Vec2 point{0, FOOT_Y};
  const char* clip = "stand";
  double facing = 1.0;
  double clip_age = 0.0;
};

struct TeacherPose : Pose {
  // Start and end of the current clip and the walking speed, while the
  // teacher is in a session; 0 otherwise.
  double phase_start = 0.0;
  double until = 0.0;
  double speed = 0.0;
};

double teacher_start_x(const RuntimeState& m, int64_t uid);
// The teacher's point now: at the session's clock (elapsed + sim_fraction)
// while a session runs, else its rest point.
Vec2 teacher_position(const RuntimeState& m, int64_t uid);
TeacherPose teacher_sample(const RuntimeState& m, int64_t uid, double now);
// Left edge of the training view in world x.
double camera_offset(const RuntimeState& m);
std::string teacher_frame(const RuntimeState& m, int64_t role, std::string_view clip, double age);

// Rest x of the warrior at `index` of the student list with `teachers`
// teachers on the roster.
double rest_x(int64_t index, int64_t teachers);
Vec2 student_position(const RuntimeState& m, int64_t uid);

// Older saves keep a planned round trip per warrior instead of a unit.
Value plan(RuntimeState& m, const Value& student, int64_t teacher_uid, double now);
Pose sample(const Value& pose, double now);

}  // namespace tovel::TrainingMotion
