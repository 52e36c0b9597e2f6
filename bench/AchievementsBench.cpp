// Cost of the achievement hooks: the observer runs on every commit, a battle
// step's among them, and the state checks run before every save.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchModel.hpp"
#include "heroes/Achievements.hpp"
#include "heroes/Gear.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {
namespace {

struct Game : bench::ShippedGame {
  Game() : bench::ShippedGame("tovel-achievements-bench") {}
  // A full roster of 20 warriors with eight traits each, and 500 stored items.
  void fill() {
    RuntimeState& m = *model;
    Value base = m.members[0];
    while (m.members.size() < 20) {
      Value w = base;
      w["uid"] = m.next_id++;
      m.members.push_back(w);
    }
    for (Value& w : m.members) {
      Value& raw = w["raw"];
      raw[5] = 1;
      raw[14] = 8;
      for (int s = 0; s < 8; ++s) {
        raw[static_cast<size_t>(15 + s)] = 20 + s;
        raw[static_cast<size_t>(23 + s)] = 5;
      }
    }
    for (int64_t i = 0; m.inventory.size() < 500; ++i) {
      Value item = Gear::item(m, 4 + i % 1500, "shop");
      if (!item.empty()) m.inventory.push_back(item);
    }
  }
};

void BM_ObserveBattleStep(benchmark::State& state) {
  Game g;
  g.fill();
  RuntimeState& m = *g.model;
  Value before = m.snapshot_for_battle_step();
  m.members[0]["raw"][23] = 6;  // one trait level changed by the step
  for (auto _ : state) {
    Achievements::observe_commit(m, before, "dungeon_step", Value::object());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ObserveBattleStep)->Unit(benchmark::kMicrosecond);

void BM_Reconcile(benchmark::State& state) {
  Game g;
  g.fill();
  for (auto _ : state) {
    Achievements::reconcile(*g.model);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Reconcile)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovel
