// The model's frame cost in a busy tavern and the cost of coming back after
// three days away, on the shipped data.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchModel.hpp"
#include "base/BuildInfo.hpp"
#include "base/Clock.hpp"
#include "model/RuntimeState.hpp"
#include "world/World.hpp"
#include "world/WorldTime.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

struct Busy {
  FakeClock clock{1767225600, 480};
  LocalFiles files{build_info::DATA_DIR, "/tmp/tovel-bench-unused"};
  std::unique_ptr<RuntimeState> m;

  Busy() {
    m = bench::new_game(files, clock);
    if (!m) return;
    m->gold = 1e7;
    m->tavern_level = 5;
    m->sign_contract(0);
    m->sign_contract(1);
    for (int64_t d : {0, 1, 2, 3}) m->buy_drink(d);
    // Seat a full party and a full tavern through the visitor clock.
    for (int i = 0; i < 40 && m->members.size() < 4; ++i) {
      m->visitor_clock = 1e6;
      World::tick(*m, 0.01);
      for (const Value& g : Value(m->guests)) m->recruit(get_int(g, "uid"));
    }
    m->visitor_clock = 1e6;
    World::tick(*m, 0.01);
  }
};

void BM_TickBusyTavern(benchmark::State& state) {
  Busy b;
  if (!b.m) {
    state.SkipWithError("shipped data missing");
    return;
  }
  for (auto _ : state) {
    b.clock.advance_seconds(1.0 / 60.0);
    World::tick(*b.m, 1.0 / 60.0);
  }
  state.counters["members"] = static_cast<double>(b.m->members.size());
  state.counters["guests"] = static_cast<double>(b.m->guests.size());
}
BENCHMARK(BM_TickBusyTavern);

// A frame that closes a sale period: a snapshot and a commit.
void BM_TickSaleFrame(benchmark::State& state) {
  Busy b;
  if (!b.m) {
    state.SkipWithError("shipped data missing");
    return;
  }
  b.m->set_visitor_view_locked(true);
  for (auto _ : state) {
    b.m->sale_clock = 59.99;
    World::tick(*b.m, 1.0 / 60.0);
  }
}
BENCHMARK(BM_TickSaleFrame);

void BM_ResumeThreeDays(benchmark::State& state) {
  Busy b;
  if (!b.m) {
    state.SkipWithError("shipped data missing");
    return;
  }
  int64_t now = b.clock.unix_seconds();
  for (auto _ : state) {
    state.PauseTiming();
    b.m->world_time["pending_loot"] = Value::array();
    now += 3 * 86400;
    state.ResumeTiming();
    WorldTime::resume(*b.m, now, 480);
  }
}
BENCHMARK(BM_ResumeThreeDays)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovel
