#pragma once
// Training sessions, the other stretch of the growth rules: the daily charge
// clock, the session the model's forwards and tick drive (lessons, pulses,
// transmissions, linked teaching, patience) in fixed 0.1 s steps, and the
// departure of exhausted teachers. A session is reproducible from a save:
// every draw comes from the model's generator in a fixed order, and dues and
// units follow the `students` and `teachers` lists, never map order.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Growth {

inline constexpr double TRAINING_STEP = 0.1;
inline constexpr size_t TRAINING_LOG_LIMIT = 80;
inline constexpr int64_t LESSON_SOUND = 1000;

// `day_key` is Clock::day_key (base/Clock.hpp), shared with the other days.
Value idle();
// Creates the training clock when empty; a session length (data row 13)
// that is not positive becomes constant 3.
void init_clock(RuntimeState& m);
// Daily reset and interval restore; false only when the time runs backwards.
bool refresh_clock(RuntimeState& m, int64_t now, int64_t offset_minutes);
// Today's charge cap.
int64_t training_cap(const RuntimeState& m);

bool start(RuntimeState& m);
bool stop(RuntimeState& m);
// A frame of `delta` seconds: whole steps of 0.1 s, the rest kept; the camp
// effects age by the frame outside a session.
void tick(RuntimeState& m, double delta);
// One fixed step; false only when its commit failed.
bool tick_step(RuntimeState& m);
// A behaviour event (1 dawdling, 2 dozing, 3 a missed attack) from outside
// the step, committed on its own.
bool behavior_event(RuntimeState& m, int64_t student_uid, int64_t event_id);
// Applies a behaviour event inside a step; true when a teacher lost patience.
bool behavior_internal(RuntimeState& m, int64_t student_uid, int64_t event_id);
// Lets a teacher whose patience is used up leave ("teacher_departure").
bool dismiss_exhausted(RuntimeState& m, int64_t uid);
void log_event(RuntimeState& m, const std::string& kind, const std::string& text, int64_t teacher_uid = 0,
               int64_t student_uid = 0, bool sound = true);

// How much a teacher likes to teach this warrior (before efficiency).
double base_preference(const RuntimeState& m, const Value& teacher, const Value& learner);
double preference(const RuntimeState& m, const Value& teacher, const Value& learner);
// A teacher holding teacher-trait 29 passes its role trait on when `roll`
// (1..10000) falls within the chance and the learner has room for it.
bool transmit(RuntimeState& m, Value& teacher, Value& learner, double ability, double intellect, double effect,
              int64_t roll);

}  // namespace tovel::Growth
