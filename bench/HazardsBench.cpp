// The floor hazards' step on a stress floor: all eleven hazard affixes on a
// tower floor, ten heroes spread over the field, after 60 s of fighting so
// the illusions, shots, spikes, blades and rocks are all out.
#include <memory>

#include <benchmark/benchmark.h>

#include "BenchModel.hpp"
#include "base/BuildInfo.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/FloorEffects.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

struct Rig : bench::FightRig {
  Rig() : FightRig("/tmp/tovel-hazards-bench") {
    if (!model) return;
    RuntimeState& m = *model;
    bench::add_warriors(m, 10, 1 + static_cast<int64_t>(m.members.size()) % 20);
    m.checkpoint_pending = false;
    if (!Dungeon::start(m)) {
      model.reset();
      return;
    }
    Value effects = Value::array();
    for (int64_t id : DungeonHazards::HAZARD_AFFIXES) effects.push_back({{"id", id}, {"level", 5}});
    m.dungeon["effects"] = effects;
    DungeonHazards::refresh(m);
    for (auto& [key, u] : m.dungeon["units"].items()) u["hp"] = u["max_hp"] = 1e12;
    m.dungeon["monster"]["hp"] = m.dungeon["monster"]["max_hp"] = 1e15;
    BattleClock::arm(m);
    for (int i = 0; i < 3000; ++i) BattleStep::step(m, false);
    hold();
  }
};

void BM_HazardsStep(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  RuntimeState& m = *rig.model;
  int64_t steps = 0;
  for (auto _ : state) {
    // A fresh copy of the stress floor every 500 steps, so it stays busy.
    if (++steps % 500 == 0) {
      state.PauseTiming();
      rig.restore();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(Dungeon::hazards_step(m));
  }
  state.counters["hazards"] = static_cast<double>(get_array(m.dungeon, "hazards").size());
  state.counters["heroes"] = static_cast<double>(get_object(m.dungeon, "units").size());
}

BENCHMARK(BM_HazardsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovel
