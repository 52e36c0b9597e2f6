/*
 * Keeps the battle clock in the run record: whole seconds counted, the part-second left over and,
 * in tower mode, the time remaining. initialize builds that record, arm starts it when fighting
 * begins, and step gathers time and turns it into whole seconds. resolve then ends a tower run
 * whose time is up, either at once or after a pending period. dps divides the stored damage total
 * by the seconds counted.
 */
#include "dungeon/BattleClock.hpp"

#include <algorithm>
#include <cmath>

#include "dungeon/Dungeon.hpp"
#include "model/Messages.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::BattleClock {
namespace {

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

bool state_is(const Value& run, std::string_view state) { return text_is(run, "state", state, "idle"); }

}  // namespace

bool has_deadline(const RuntimeState& m) { return text_is(m.dungeon, "mode", "tower", "tower"); }

// A plain tower floor gets 180 plus one second per floor above the first, so floor 5 gives 184; a
// run with tower_waves stays at 180, and modes without a deadline get 0.
double initial_budget(const RuntimeState& m) {
  if (!has_deadline(m)) return 0.0;
  if (has(m.dungeon, "tower_waves")) return 180.0;
  return 180.0 + static_cast<double>(std::max<int64_t>(1, get_int(m.dungeon, "floor", 1)) - 1);
}

// An existing clock is kept, so arm and step can call this each time. With legacy set, a running
// battle that has no clock gets one from its elapsed time: 12.34 gives 12 seconds and a fraction
// of 0.34, or 0 in tower mode.
void initialize(RuntimeState& m, bool legacy) {
  Value& run = m.dungeon;
  if (!run.is_object() || state_is(run, "idle")) return;
  if (!has(run, "damage_total")) slot(run, "damage_total") = total_damage(m);
  if (Value* clock = find(run, "clock"); clock && clock->is_object()) {
    if (legacy && text_is(run, "mode", "exam")) {
      slot((*clock), "remaining") = 0;
      clock->erase("timeout_due");
    }
    return;
  }
  const bool running = get_bool(run, "armed") || state_is(run, "finished");
  const double elapsed = std::max(0.0, get_real(run, "elapsed"));
  const bool started = legacy && running;
  double fraction = 0.0;
  if (started && !has_deadline(m)) fraction = round4(std::fmod(elapsed, 1.0));
  slot(run, "clock") = {{"started", started},
                  {"started_at", 0.0},
                  {"seconds", started ? to_int(std::floor(elapsed)) : 0},
                  {"remaining", to_int(initial_budget(m))},
                  {"fraction", fraction < 1.0 ? fraction : 0.0}};
}

// Only the first call starts the clock; later ones leave its counts alone. A negative at means the
// run's current elapsed time.
void arm(RuntimeState& m, double at) {
  if (!Dungeon::active(m)) return;
  initialize(m, false);
  slot(m.dungeon, "armed") = true;
  Value& clock = m.dungeon["clock"];
  if (get_bool(clock, "started")) return;
  slot(clock, "started") = true;
  slot(clock, "started_at") = at >= 0 ? at : get_real(m.dungeon, "elapsed");
  slot(clock, "seconds") = 0;
  slot(clock, "fraction") = 0.0;
  slot(clock, "remaining") = to_int(initial_budget(m));
}

bool step(RuntimeState& m, double delta) {
  if (!Dungeon::active(m) || !(delta > 0) || !get_bool(m.dungeon, "armed")) return false;
  initialize(m, true);
  bool changed = false;
  if (!get_bool(get_object(m.dungeon, "clock"), "started")) {
    // The start is set back by delta because this same delta is counted below.
    arm(m, std::max(0.0, get_real(m.dungeon, "elapsed") - delta));
    changed = true;
  }
  Value& clock = slot(m.dungeon, "clock");
  const bool deadline = has_deadline(m);
  int64_t left = get_int(clock, "remaining");
  if (deadline && left <= 0) {
    slot(clock, "fraction") = 0.0;
    return changed;
  }
  const double accumulated = round4(get_real(clock, "fraction") + delta);
  // A fraction of 0.95 plus 0.1 gives 1.05: one second is counted and 0.05 carried on. The small
  // addition keeps a sum just under a whole number from losing a second.
  const double whole = std::floor(accumulated + 0.000001);
  slot(clock, "fraction") = std::max(0.0, round4(accumulated - whole));
  if (whole <= 0) return changed;
  const int64_t counted = to_int(whole);
  if (deadline) {
    slot(clock, "seconds") = get_int(clock, "seconds") + std::min(counted, left);
    left = std::max<int64_t>(0, left - counted);
    slot(clock, "remaining") = left;
    if (left == 0) slot(clock, "fraction") = 0.0;
  } else {
    slot(clock, "seconds") = get_int(clock, "seconds") + counted;
  }
  return true;
}

// Refills the time allowed but keeps the seconds counted so far, so dps still covers the earlier
// fighting.
void reset_floor(RuntimeState& m) {
  if (!has_deadline(m)) return;
  initialize(m, false);
  Value* clock = find(m.dungeon, "clock");
  if (!clock) return;
  if (get_int(*clock, "remaining") <= 0) slot((*clock), "fraction") = 0.0;
  slot((*clock), "remaining") = to_int(initial_budget(m));
  clock->erase("timeout_due");
}

bool pending(const RuntimeState& m) {
  return Dungeon::active(m) && has_deadline(m) && has(get_object(m.dungeon, "clock"), "timeout_due");
}

double seconds(const RuntimeState& m) {
  const Value* clock = find(m.dungeon, "clock");
  if (clock && clock->is_object()) return get_real(*clock, "seconds");
  return std::floor(std::max(0.0, get_real(m.dungeon, "elapsed")));
}

double remaining(const RuntimeState& m) {
  const Value* clock = find(m.dungeon, "clock");
  if (clock && clock->is_object()) return get_real(*clock, "remaining");
  return initial_budget(m);
}

// The added 1 avoids a division by zero at the start: 500 damage at 9 seconds gives 50.
int64_t dps(const RuntimeState& m) { return to_int(std::ceil(total_damage(m) / (seconds(m) + 1.0))); }

double total_damage(const RuntimeState& m) {
  if (const Value* total = find(m.dungeon, "damage_total"); total && total->is_number()) return as_real(*total);
  double sum = 0.0;
  for (const Value& unit : get_object(m.dungeon, "units")) sum += get_real(unit, "damage");
  return sum;
}

// Returns 0 while nothing changes, 1 when the pending period begins and 2 when the run has been
// ended. With gold above 0 the run completes at once; otherwise timeout_due is set first and a
// later call ends the run.
int resolve(RuntimeState& m) {
  if (!has_deadline(m) || !Dungeon::active(m)) return 0;
  const Value& clock = get_object(m.dungeon, "clock");
  if (!get_bool(clock, "started") || get_int(clock, "remaining") > 0) return 0;
  if (get_real(m.dungeon, "gold") > 0) {
    Dungeon::finish_internal(m, "completed");
    return 2;
  }
  const double now = get_real(m.dungeon, "elapsed");
  if (!has(clock, "timeout_due")) {
    m.dungeon["clock"]["timeout_due"] = now + PENDING_SECONDS;
    Dungeon::log_line(m, "时间已到，正在结算", 0, "timeout_pending");
    return 1;
  }
  if (now + 0.000001 >= get_real(clock, "timeout_due")) {
    Dungeon::finish_internal(m, "timeout");
    return 2;
  }
  return 0;
}

void finish(RuntimeState& m) {
  if (Value* clock = find(m.dungeon, "clock"); clock && clock->is_object()) clock->erase("timeout_due");
}

}  // namespace tovel::BattleClock

namespace tovel::BattleOutcome {

int64_t notice(const Value& run) { return Messages::outcome_notice(run); }

double press_delay(const Value& run) {
  const std::string reason = get_text(run, "reason");
  if (reason == "timeout") return 0.0;
  if (reason == "defeated") return 1.0;
  return -1.0;
}

}  // namespace tovel::BattleOutcome
