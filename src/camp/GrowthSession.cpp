/*
 * Drives one training session at a time through the record m.training: a start spends a charge and
 * fills the record, ticks count it down, and either the time running out or a stop marks it
 * finished. The finished record stays in place until it is acknowledged, because the next start
 * overwrites it. Changes that commit take their snapshot first, so that the commit receives the
 * state from before. Removing a member does not commit, which leaves that to its caller.
 */
#include "camp/GrowthSession.hpp"

#include <algorithm>
#include <cmath>

#include "camp/GrowthTraining.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Growth {

namespace {

// Removes all occurrences of the uid and keeps the order of the rest; a missing key or a value
// that is not an array is left as it is.
void drop_uid(Value& record, const char* key, int64_t uid) {
  Value* list = find(record, key);
  if (!list || !list->is_array()) return;
  Value kept = Value::array();
  for (const Value& v : *list) {
    if (as_int(v) != uid) kept.push_back(v);
  }
  *list = std::move(kept);
}

}  // namespace

bool start(RuntimeState& m) {
  if (m.run_active()) return m.fail("请先结束地下城探索");
  if (m.training_running()) return m.fail("已经在训练中");
  if (get_text(m.training, "state") == "finished" && !get_bool(m.training, "acknowledged")) {
    return m.fail("请先查看并确认上一场训练结果");
  }
  if (m.training_charges() <= 0) return m.fail("训练次数已用完");
  Value students = Value::array();
  Value teachers = Value::array();
  for (const Value& member : m.members) {
    const int64_t uid = get_int(member, "uid");
    // Kind 2 is a teacher, and raw cell 6 is the patience. A teacher at 0 lands in neither list,
    // so a camp with only such teachers is refused below.
    if (get_int(member, "kind") == 2) {
      if (as_real(get(get(member, "raw"), 6)) > 0) teachers.push_back(uid);
    } else {
      students.push_back(uid);
    }
  }
  if (students.empty()) return m.fail("没有可以参加训练的勇者");
  if (teachers.empty()) return m.fail("需要一名还有耐心的教官");
  Value before = m.snapshot();
  // The charge is spent after the last refusal, so a failed start costs nothing.
  m.set_data_value(data_row::TRAINING_CHARGES, m.training_charges() - 1);
  const double duration = std::max(TRAINING_STEP, m.data_value(data_row::TRAINING_BASE_DURATION));
  const int64_t session = m.next_training_session++;
  m.training = {{"state", "running"},         {"session", session},  {"duration", duration},
                {"remaining", duration},      {"elapsed", 0.0},      {"sim_fraction", 0.0},
                {"students", students},       {"teachers", teachers}, {"pending_departures", Value::array()},
                {"acknowledged", false}};
  return m.commit(before, "training_start", {{"session", session}});
}

bool stop(RuntimeState& m) {
  if (!m.training_running()) return m.fail("当前没有正在进行的训练");
  Value before = m.snapshot();
  m.training["state"] = "finished";
  m.training["reason"] = "stopped";
  return m.commit(before, "training_stop", {{"session", get(m.training, "session")}});
}

void tick(RuntimeState& m, double delta) {
  if (!m.training_running() || !(delta > 0) || !std::isfinite(delta)) return;
  m.checkpoint_pending = true;
  double fraction = get_real(m.training, "sim_fraction") + delta;
  // Whole steps are taken and the rest is carried over: 0.07 carried plus a delta of 0.25 gives
  // 0.32, so 3 steps run and about 0.02 stays. The small addend keeps a sum a hair under a whole
  // step from losing it; the remainder can then dip below zero, hence the max that follows.
  const int64_t steps = to_int(std::floor((fraction + 0.000001) / TRAINING_STEP));
  fraction -= static_cast<double>(steps) * TRAINING_STEP;
  m.training["sim_fraction"] = std::max(0.0, fraction);
  for (int64_t i = 0; i < steps; ++i) {
    const double remaining = std::max(0.0, get_real(m.training, "remaining") - TRAINING_STEP);
    m.training["remaining"] = remaining;
    m.training["elapsed"] = get_real(m.training, "elapsed") + TRAINING_STEP;
    // The tolerance absorbs the error of repeated subtraction, which could otherwise cost one
    // extra step. Steps left over in this tick are dropped with the return.
    if (remaining <= 0.000001) {
      Value before = m.snapshot();
      m.training["remaining"] = 0.0;
      m.training["state"] = "finished";
      m.training["reason"] = "time";
      m.commit(before, "training_step", {{"session", get(m.training, "session")}, {"finished", true}});
      return;
    }
  }
}

void remove_member(RuntimeState& m, int64_t uid) {
  // The selection is an index, and erasing a member shifts those behind it. The uid is remembered
  // here and looked up again at the end; if the selected member is the one removed, the selection
  // falls back to 0.
  int64_t selected_uid = 0;
  if (m.selected_member >= 0 && m.selected_member < static_cast<int64_t>(m.members.size())) {
    selected_uid = get_int(m.members[static_cast<size_t>(m.selected_member)], "uid");
  }
  const int64_t at = m.member_index(uid);
  if (at >= 0) m.members.erase(m.members.begin() + at);
  if (Value* slots = find(m.equipped, std::to_string(uid))) {
    (void)slots;
    m.equipped.erase(std::to_string(uid));
  }
  if (m.training.is_object()) {
    drop_uid(m.training, "pending_departures", uid);
    drop_uid(m.training, "teachers", uid);
  }
  m.selected_member = std::max<int64_t>(0, m.member_index(selected_uid));
}

bool dismiss_exhausted(RuntimeState& m, int64_t uid) {
  if (m.training_running()) return m.fail("请先结束训练");
  const Value member = m.member_by_uid(uid);
  if (member.empty() || get_int(member, "kind") != 2 || as_real(get(get(member, "raw"), 6)) > 0) {
    return m.fail("这名教官无需离职");
  }
  Value before = m.snapshot();
  remove_member(m, uid);
  return m.commit(before, "teacher_departure", {{"uid", uid}, {"name", get(member, "name")}});
}

}  // namespace tovel::Growth
