// The model's per-frame clock: play time, the once-a-second wall-clock
// tasks, training, the dungeon run, drink sales and visitors.
#include <algorithm>
#include <cmath>

#include "base/Clock.hpp"
#include "camp/Dispatch.hpp"
#include "camp/TavernEconomy.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Recruitment.hpp"
#include "model/RuntimeState.hpp"
#include "model/WorldTime.hpp"

namespace tovel {

namespace {
// Absorbs floating-point rounding, so a visit is not put off for a sliver of a second.
constexpr double EPSILON = 0.000001;
const char* const SALE_SOURCE = "S2-L05-I013-B00024..28";
}  // namespace

void RuntimeState::tick(double delta, double dungeon_delta) {
  // Writing the test as a negation also turns away NaN, which would otherwise spread into every
  // clock below.
  if (read_only || !(delta > 0) || !std::isfinite(delta)) return;

  // Taken before the training below moves on.
  double training_left = 0.0;
  if (training_running()) {
    training_left = std::max(0.0, get_real(training, "remaining") - get_real(training, "sim_fraction"));
  }

  double play = get_real(world_time, "play_seconds") + delta;
  // Whole minutes move to the saved counter and the rest stays: 130 seconds add 2 minutes and
  // leave 10.
  if (play >= 60.0) {
    set_data_value(data_row::MINUTES_PLAYED, data_int(data_row::MINUTES_PLAYED) + to_int(std::floor(play / 60.0)));
    play = std::fmod(play, 60.0);
    checkpoint_pending = true;
  }
  world_time["play_seconds"] = play;

  training_wall_timer += delta;
  if (training_wall_timer >= 1.0) {
    // A long frame runs these tasks once, not once per second passed; the first two are given the
    // current clock time instead of a delta.
    training_wall_timer = std::fmod(training_wall_timer, 1.0);
    refresh_training_clock(clock_.unix_seconds(), clock_.tz_offset_minutes());
    WorldTime::advance(*this, clock_.unix_seconds(), clock_.tz_offset_minutes());
    Dispatch::expire_loot(*this);
  }

  Growth::tick(*this, delta);
  // A negative dungeon_delta means the dungeon follows the ordinary delta, while 0 is passed on as
  // it is.
  Dungeon::tick(*this, dungeon_delta >= 0 ? dungeon_delta : delta);

  // An empty sale list stops the sale clock and the visitor clock alike.
  if (stocked.empty()) return;
  const double period = get_real(rules(), "sale_seconds");
  // A period of nothing would sell forever; such rules sell nothing.
  if (period > 0 && std::isfinite(period)) {
    sale_clock += delta;
    if (sale_clock >= period) {
      // Whole periods are sold in one go: with a period of 60, a clock at 150 sells 2 and keeps
      // 30. Periods that earn nothing are used up as well, without a commit.
      const int64_t periods = to_int(std::floor(sale_clock / period));
      Value before = snapshot();
      sale_clock = std::fmod(sale_clock, period);
      const int64_t income = TavernEconomy::online_sale(*this, periods);
      if (income > 0) {
        gold += static_cast<double>(income);
        sales += static_cast<double>(income);
        const double earned = data_value(data_row::GOLD_INCOME) + static_cast<double>(income);
        set_data_value(data_row::GOLD_INCOME, earned == std::floor(earned) ? Value(to_int(earned)) : Value(earned));
        commit(before, "sales", {{"minutes", periods}, {"income", income}, {"source", SALE_SOURCE}});
      }
    }
  }

  if (!visitor_view_locked_) {
    // Time covered by training counts on the visitor clock but brings nobody in. If training had 1
    // second left in a 3-second frame and is now over, 1 second is only counted and 2 go to
    // advance_visitors.
    const double blocked = std::min(delta, training_left);
    visitor_clock += blocked;
    if (training_running()) {
      visitor_clock += delta - blocked;
    } else {
      advance_visitors(delta - blocked);
    }
  }
}

void RuntimeState::advance_visitors(double delta) {
  double remaining = std::max(0.0, delta);
  if (std::isnan(remaining)) return;
  while (true) {
    // Read again on every round, so each visit is timed by the interval in force at that moment.
    // With an interval of 30, a clock at 25 and 10 seconds to spend, 5 go to reaching the visit
    // and 5 remain.
    const double interval = WorldTime::visit_interval(*this);
    // Without a positive interval nobody ever comes; the time still counts.
    if (!(interval > 0) || !std::isfinite(interval)) {
      visitor_clock += remaining;
      return;
    }
    const double needed = std::max(0.0, interval - visitor_clock);
    if (needed > remaining + EPSILON) {
      visitor_clock += remaining;
      return;
    }
    visitor_clock += needed;
    remaining = std::max(0.0, remaining - needed);
    // When no visit takes place, the loop ends and the unspent time is still added, so the clock
    // stays at or above this interval.
    if (!try_visit()) {
      visitor_clock += remaining;
      return;
    }
    if (remaining <= EPSILON) return;
  }
}

bool RuntimeState::try_visit() { return Recruitment::visit(*this); }

int64_t RuntimeState::mail_time() const {
  // A source that has been set takes precedence over the system clock.
  if (mail_time_source) return to_int(mail_time_source());
  return clock_.unix_seconds();
}

}  // namespace tovel
