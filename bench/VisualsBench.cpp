// One visual step of a crowded battle and every picture the stage then
// draws: 200 live objects of every kind (projectiles carrying strikes,
// bursts, debris, dust, hearts, pets, whales, revive lights, supply icons).
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchModel.hpp"
#include "base/BuildInfo.hpp"
#include "base/Clock.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "dungeon/VisualObjects.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

// Sets up the battle that the benchmark steps. A failed load leaves `m` null and the rest unbuilt,
// so test `m` before touching `host`. The counts passed below add up to 200: 120 spawns, 70
// fragments and 10 hearts.
struct Crowd {
  FakeClock clock{1767225600, 480};
  LocalFiles files{build_info::DATA_DIR, "/tmp/tovel-bench-unused"};
  std::unique_ptr<RuntimeState> m;
  std::unique_ptr<ModelHost> host;
  Value full;  // the 200-object store, put back when it thins out

  Crowd() {
    m = bench::new_game(files, clock);
    if (!m || !Dungeon::start(*m)) {
      m.reset();
      return;
    }
    host = std::make_unique<ModelHost>(*m);
    VisualObjects::prepare(*host);
    m->dungeon["monster"]["x"] = 1300.0;
    const int64_t target = get_int(m->dungeon["monster"], "uid");
    // Fixed seeds here and in `bits` roll the same crowd on each run, so timings can be compared.
    Rng g(7);
    auto add = [&](int64_t actor, int n, const char* kind, int64_t aim) {
      for (int i = 0; i < n; ++i) {
        Value& o = VisualObjects::spawn(*host, actor, static_cast<double>(g.randi_range(-250, 200)),
                                        static_cast<double>(g.randi_range(700, 900)), 0, aim, 1, kind);
        if (std::string(kind) == "projectile") {
          o["aim_x"] = 1310.0;
          o["strike"] = {{"outcome", "hit"}, {"damage", 12.0}, {"critical", false}, {"skill", 3},
                         {"attacker_x", 100.0}, {"presented", false}};
        }
        if (std::string(kind) == "pet") {
          o["remaining"] = 1e6;
          o["duration_clock"] = 0.0;
          o["target_x"] = 400.0;
        }
      }
    };
    Rng bits(11);
    add(20, 40, "projectile", target);
    add(22, 20, "projectile", target);
    add(1, 30, "burst", 0);
    for (int i = 0; i < 50; ++i) VisualObjects::fragment(*host, 12, 400, 800, 60 + i, bits);
    for (int i = 0; i < 20; ++i) VisualObjects::fragment(*host, 15, 500, 760, 90, bits);
    for (int i = 0; i < 10; ++i) VisualObjects::heart(*host, {375.0 + i, 900.0});
    add(184, 5, "pet", 0);
    add(190, 5, "whale", 0);
    add(104, 10, "burst", 0);
    add(157, 10, "item", 0);
    // Taken after the last spawn, so a restore brings back the whole crowd.
    full = m->dungeon["visuals"];
  }
};

// Each timed pass is one step, then a picture and a canvas point for each object the step left
// alive.
void BM_VisualStepAndPictures(benchmark::State& state) {
  Crowd c;
  if (!c.m) {
    state.SkipWithError("the shipped data does not load");
    return;
  }
  const BattleContracts& contracts = VisualObjects::contracts(*c.host);
  double sink = 0;
  for (auto _ : state) {
    // Objects vanish as steps go by. Once fewer than 190 are left, the crowd is put back with the
    // timer paused, so a timed step starts with at least 190 objects and the restore is not
    // measured.
    if (get_array(get_object(c.m->dungeon, "visuals"), "objects").size() < 190) {
      state.PauseTiming();
      c.m->dungeon["visuals"] = c.full;
      // Presentations queued by earlier steps go too, so the restored crowd starts with an empty
      // queue.
      c.m->pending_presentations = Value::array();
      state.ResumeTiming();
    }
    StrikePresentation::step(*c.host, 0.02, true);
    for (const Value& o : get_array(get_object(c.m->dungeon, "visuals"), "objects")) {
      const BattleVisuals::Picture p = BattleVisuals::picture(contracts, o, 0.01);
      sink += p.point.x + VisualObjects::canvas_point(*c.host, o, 0.01).y;
    }
  }
  // Using the sum keeps the compiler from dropping the picture loop as dead work.
  benchmark::DoNotOptimize(sink);
  // Counted after the last step, so it can be below 190.
  state.counters["objects"] = static_cast<double>(get_array(get_object(c.m->dungeon, "visuals"), "objects").size());
}
BENCHMARK(BM_VisualStepAndPictures)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovel
