#include "camp/TrainingActions.hpp"

#include <string>

#include "model/RuntimeState.hpp"

namespace tovel::TrainingActions {

namespace {
constexpr double FOOT_Y = 634.0;
}

double rest_x(int64_t index, int64_t teachers) {
  if (index < 5) return 160.0 + static_cast<double>(index) * 70.0;
  return 550.0 + static_cast<double>(teachers) * 65.0 + static_cast<double>(index - 5) * 70.0;
}

void initialize(RuntimeState& m) {
  if (!m.training_running() || has(m.training, "actions")) return;
  int64_t teachers = 0;
  for (const Value& member : m.members) {
    if (get_int(member, "kind") == 2) ++teachers;
  }
  const double now = get_real(m.training, "elapsed");
  Value actions = Value::object();
  int64_t index = 0;
  for (const Value& student : get_array(m.training, "students")) {
    const int64_t uid = as_int(student);
    const Value member = m.member_by_uid(uid);
    if (member.empty() || get_int(member, "kind") != 1) {
      ++index;
      continue;
    }
    const double x = rest_x(index++, teachers);
    actions[std::to_string(uid)] = {{"uid", uid},          {"phase", "think"},  {"x", x},
                                    {"y", FOOT_Y},         {"from_x", x},       {"target_x", x},
                                    {"start", now},        {"due", now + 0.1},  {"move_duration", 0.1},
                                    {"teacher", 0},        {"facing", 1.0},     {"hit_done", false},
                                    {"strike_at", 0.0},    {"finish_at", 0.0}};
  }
  m.training["actions"] = std::move(actions);
  m.training["behavior_log"] = Value::array();
}

}  // namespace tovel::TrainingActions
