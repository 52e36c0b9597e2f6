/*
 * Keeps the training clock record and the data values around it; refreshing creates the record
 * first, so it may be called on a model that has none.
 */
#include "camp/GrowthTraining.hpp"

#include <algorithm>

#include "base/Clock.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Growth {

Value idle() { return {{"state", "idle"}}; }

void init_clock(RuntimeState& m) {
  if (!m.training_clock.is_object() || m.training_clock.empty()) {
    m.training_clock = {{"day", Clock::day_key(m.last_seen, m.clock().tz_offset_minutes())},
                        {"anchor", m.last_seen},
                        {"watermark", m.last_seen}};
  }
  // Written as a negated comparison so that NaN is replaced too, not just zero and negative
  // durations.
  if (!(m.data_value(data_row::TRAINING_BASE_DURATION) > 0)) {
    m.set_data_value(data_row::TRAINING_BASE_DURATION, m.constant(3));
  }
}

bool refresh_clock(RuntimeState& m, int64_t now, int64_t) {
  init_clock(m);
  // Time may stand still but not run back: with a watermark of 1000, a `now` of 1000 passes and
  // 999 is refused without moving the mark.
  if (now < get_int(m.training_clock, "watermark")) return false;
  m.training_clock["watermark"] = now;
  return true;
}

int64_t training_cap(const RuntimeState& m) {
  int64_t tier = m.data_int(data_row::DIFFICULTY);
  return std::max<int64_t>(0, to_int(m.number("4_难度等级配置表_Table", tier, 40)));
}

}  // namespace tovel::Growth
