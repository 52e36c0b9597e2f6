// The model's per-frame clock, one list of steps in the game's order: play
// time, the once-a-second wall-clock tasks, training, the dungeon run, drink
// sales and visitors. A new module that moves with time adds its step to
// STEPS where the game's order puts it.
#include <algorithm>
#include <cmath>

#include "base/Clock.hpp"
#include "camp/Dispatch.hpp"
#include "camp/TavernEconomy.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "heroes/Recruitment.hpp"
#include "model/RuntimeState.hpp"
#include "world/World.hpp"
#include "world/WorldTime.hpp"

namespace tovel {

namespace {

constexpr double EPSILON = 0.000001;
const char* const SALE_SOURCE = "S2-L05-I013-B00024..28";

struct TickContext {
  double delta;
  double dungeon_delta;
  // Training time left when the frame began, before training moved on.
  double training_left = 0.0;
  // Drinks were on sale when the sales step ran; without any, nobody visits.
  bool tavern_open = false;
};

struct TickStep {
  const char* name;
  void (*run)(RuntimeState&, TickContext&);
};

void play_time(RuntimeState& m, TickContext& c) {
  double play = get_real(m.world_time, "play_seconds") + c.delta;
  if (play >= 60.0) {
    m.set_data_value(data_row::MINUTES_PLAYED,
                     m.data_int(data_row::MINUTES_PLAYED) + to_int(std::floor(play / 60.0)));
    play = std::fmod(play, 60.0);
    m.checkpoint_pending = true;
  }
  m.world_time["play_seconds"] = play;
}

void wall_clock(RuntimeState& m, TickContext& c) {
  m.training_wall_timer += c.delta;
  if (m.training_wall_timer < 1.0) return;
  m.training_wall_timer = std::fmod(m.training_wall_timer, 1.0);
  const Clock& clock = m.clock();
  Growth::refresh_clock(m, clock.unix_seconds(), clock.tz_offset_minutes());
  WorldTime::advance(m, clock.unix_seconds(), clock.tz_offset_minutes());
  Dispatch::expire_loot(m);
}

void training(RuntimeState& m, TickContext& c) { Growth::tick(m, c.delta); }

void dungeon(RuntimeState& m, TickContext& c) { Dungeon::tick(m, c.dungeon_delta >= 0 ? c.dungeon_delta : c.delta); }

void sales(RuntimeState& m, TickContext& c) {
  c.tavern_open = !m.stocked.empty();
  if (!c.tavern_open) return;
  const double period = get_real(m.rules(), "sale_seconds");
  // A period of nothing would sell forever; such rules sell nothing.
  if (!(period > 0) || !std::isfinite(period)) return;
  m.sale_clock += c.delta;
  if (m.sale_clock < period) return;
  const int64_t periods = to_int(std::floor(m.sale_clock / period));
  Value before = m.snapshot();
  m.sale_clock = std::fmod(m.sale_clock, period);
  const int64_t income = TavernEconomy::online_sale(m, periods);
  if (income <= 0) return;
  m.gold += static_cast<double>(income);
  m.sales += static_cast<double>(income);
  const double earned = m.data_value(data_row::GOLD_INCOME) + static_cast<double>(income);
  m.set_data_value(data_row::GOLD_INCOME, earned == std::floor(earned) ? Value(to_int(earned)) : Value(earned));
  m.commit(before, "sales", {{"minutes", periods}, {"income", income}, {"source", SALE_SOURCE}});
}

void visitors(RuntimeState& m, TickContext& c) {
  if (!c.tavern_open || m.visitor_view_locked()) return;
  const double blocked = std::min(c.delta, c.training_left);
  m.visitor_clock += blocked;
  if (m.training_running()) {
    m.visitor_clock += c.delta - blocked;
  } else {
    World::advance_visitors(m, c.delta - blocked);
  }
}

const TickStep STEPS[] = {
    {"play_time", play_time}, {"wall_clock", wall_clock}, {"training", training},
    {"dungeon", dungeon},     {"sales", sales},           {"visitors", visitors},
};

}  // namespace

namespace World {

void tick(RuntimeState& m, double delta, double dungeon_delta) {
  if (m.read_only || !(delta > 0) || !std::isfinite(delta)) return;
  TickContext c{delta, dungeon_delta};
  if (m.training_running()) {
    c.training_left = std::max(0.0, get_real(m.training, "remaining") - get_real(m.training, "sim_fraction"));
  }
  for (const TickStep& step : STEPS) step.run(m, c);
}

void advance_visitors(RuntimeState& m, double delta) {
  double remaining = std::max(0.0, delta);
  if (std::isnan(remaining)) return;
  while (true) {
    const double interval = WorldTime::visit_interval(m);
    // Without a positive interval nobody ever comes; the time still counts.
    if (!(interval > 0) || !std::isfinite(interval)) {
      m.visitor_clock += remaining;
      return;
    }
    const double needed = std::max(0.0, interval - m.visitor_clock);
    if (needed > remaining + EPSILON) {
      m.visitor_clock += remaining;
      return;
    }
    m.visitor_clock += needed;
    remaining = std::max(0.0, remaining - needed);
    if (!Recruitment::visit(m)) {
      m.visitor_clock += remaining;
      return;
    }
    if (remaining <= EPSILON) return;
  }
}

std::vector<std::string> tick_step_names() {
  std::vector<std::string> names;
  for (const TickStep& step : STEPS) names.emplace_back(step.name);
  return names;
}

}  // namespace World

}  // namespace tovel
