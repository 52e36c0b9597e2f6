#include "heroes/Growth.hpp"

#include <algorithm>
#include <cmath>

#include "base/Clock.hpp"
#include "camp/TrainingActions.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Growth {

namespace {
const char* const RUNE_TABLE = "保存_战队符文表_Table";

Value zero_result() { return {{"xp", 0}, {"levels", 0}}; }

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

int64_t find_slot(const Value& raw, int64_t trait_id, bool teacher) {
  const int64_t count = std::clamp<int64_t>(as_int(get(raw, teacher ? 10 : 14)), 0, 8);
  const int64_t first = teacher ? 11 : 15;
  for (int64_t s = 0; s < count; ++s) {
    if (as_int(get(raw, first + s)) == trait_id) return s;
  }
  return -1;
}

double trait_value(const RuntimeState& m, const Value& raw, int64_t trait_id, bool teacher) {
  const int64_t s = find_slot(raw, trait_id, teacher);
  if (s < 0) return 0.0;
  if (teacher) {
    return m.number(TEACHER_TRAIT_TABLE, trait_id, 5) +
           m.number(TEACHER_TRAIT_TABLE, trait_id, 6) * (as_real(get(raw, 19 + s)) - 1.0);
  }
  const int64_t grade = std::clamp<int64_t>(as_int(get(raw, 31 + s)), 1, 3);
  const double base = m.number(HERO_TRAIT_TABLE, trait_id, 7);
  const double top = m.number(HERO_TRAIT_TABLE, trait_id, 7 + grade);
  const double cap = m.constant(17);
  // A cap of 0 in the data would divide by zero; the trait then stays at its base.
  if (cap == 0) return base;
  return base + (top - base) / cap * (as_real(get(raw, 23 + s)) - 1.0);
}

bool chance(RuntimeState& m, double amount) {
  const int64_t draw = m.rng.randi_range(1, 10000);
  const double held = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 10000.0);
  return static_cast<double>(draw) <= held;
}

void refresh_member(RuntimeState& m, Value& member) {
  const Value price = has(member, "price") ? get(member, "price") : Value(0);
  Value rebuilt = m.member_from_raw(get(member, "raw"), get_int(member, "uid"));
  for (auto& [key, v] : rebuilt.items()) member[key] = std::move(v);
  member["price"] = price;
}

double rune(const RuntimeState& m, int64_t column) {
  if (column < 1) return 0.0;
  double sum = 0.0;
  for (const Value& row : m.saved_table(RUNE_TABLE)) {
    if (row.is_array() && static_cast<int64_t>(row.size()) >= column) sum += as_real(get(row, column - 1));
  }
  return sum;
}

Value shared_experience(RuntimeState& m, Value& member, double total, const std::string& context) {
  if (get_int(member, "kind") != 1 || !std::isfinite(total) || total < 0) return zero_result();
  const Value& raw = get(member, "raw");
  double multiplier = 1.0;
  if (context == "battle") {
    multiplier += rune(m, 31) + trait_value(m, raw, 27) - trait_value(m, raw, 53);
  } else if (context == "expedition") {
    multiplier += trait_value(m, raw, 29) - trait_value(m, raw, 55);
  } else {
    return zero_result();
  }
  const double party = std::max<double>(1.0, static_cast<double>(m.members.size()));
  const double grant = std::ceil(total / party * std::max(0.2, multiplier));
  if (!(grant > 0)) return zero_result();
  Value* cells = find(member, "raw");
  if (!cells || !cells->is_array() || cells->size() < 5) return zero_result();
  (*cells)[4] = as_real((*cells)[4]) + grant;
  return {{"xp", grant}, {"levels", 0}};
}

void add_teacher_innates(RuntimeState&, Value&, bool) {}

Value idle() { return {{"state", "idle"}}; }

void init_clock(RuntimeState& m) {
  if (!m.training_clock.is_object() || m.training_clock.empty()) {
    m.training_clock = {{"day", Clock::day_key(m.last_seen, m.clock().tz_offset_minutes())},
                        {"anchor", m.last_seen},
                        {"watermark", m.last_seen}};
  }
  if (!(m.data_value(data_row::TRAINING_BASE_DURATION) > 0)) {
    m.set_data_value(data_row::TRAINING_BASE_DURATION, m.constant(3));
  }
}

bool refresh_clock(RuntimeState& m, int64_t now, int64_t) {
  init_clock(m);
  if (now < get_int(m.training_clock, "watermark")) return false;
  m.training_clock["watermark"] = now;
  return true;
}

int64_t training_cap(const RuntimeState& m) {
  int64_t tier = m.data_int(data_row::DIFFICULTY);
  return std::max<int64_t>(0, to_int(m.number("4_难度等级配置表_Table", tier, 40)));
}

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
    if (get_int(member, "kind") == 2) {
      if (as_real(get(get(member, "raw"), 6)) > 0) teachers.push_back(uid);
    } else {
      students.push_back(uid);
    }
  }
  if (students.empty()) return m.fail("没有可以参加训练的勇者");
  if (teachers.empty()) return m.fail("需要一名还有耐心的教官");
  Value before = m.snapshot();
  m.set_data_value(data_row::TRAINING_CHARGES, m.training_charges() - 1);
  const double duration = std::max(TRAINING_STEP, m.data_value(data_row::TRAINING_BASE_DURATION));
  const int64_t session = m.next_training_session++;
  // Until the lessons land the session teaches nothing, but its record is
  // complete: the save refuses a running session without these.
  m.training = {{"state", "running"},
                {"session", session},
                {"duration", duration},
                {"remaining", duration},
                {"elapsed", 0.0},
                {"sim_fraction", 0.0},
                {"students", students},
                {"teachers", teachers},
                {"log", Value::array()},
                {"pending_departures", Value::array()},
                {"teacher_due", Value::object()},
                {"student_due", Value::object()},
                {"efficiency", Value::object()},
                {"report", Value::object()},
                {"poses", Value::object()},
                {"acknowledged", false}};
  TrainingActions::initialize(m);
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
  const int64_t steps = to_int(std::floor((fraction + 0.000001) / TRAINING_STEP));
  fraction -= static_cast<double>(steps) * TRAINING_STEP;
  m.training["sim_fraction"] = std::max(0.0, fraction);
  for (int64_t i = 0; i < steps; ++i) {
    const double remaining = std::max(0.0, get_real(m.training, "remaining") - TRAINING_STEP);
    m.training["remaining"] = remaining;
    m.training["elapsed"] = get_real(m.training, "elapsed") + TRAINING_STEP;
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
