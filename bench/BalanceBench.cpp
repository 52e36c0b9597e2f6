// Cost of the balance caps every affix read and hazard hit passes through
// during a battle, and of the curves read at floor set-up, on the shipped data.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchModel.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/BalanceTower.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {
namespace {

struct Game : bench::ShippedGame {
  Game() : bench::ShippedGame("tovel-balance-bench") {
    Value& run = model->dungeon;
    run["balance_ref_hp"] = 2400;
    run["balance_ref_dps"] = 250;
    run["balance_high_risk"] = false;
    run["balance03_impact"] = 300;
    run["monster"] = {{"max_hp", 17500}};
  }
};

void BM_CappedEffect(benchmark::State& state) {
  Game g;
  int64_t id = 0;
  for (auto _ : state) {
    id = id % 33 + 1;
    benchmark::DoNotOptimize(BalanceACandidate::capped_effect(*g.model, id, 0.4));
  }
}
BENCHMARK(BM_CappedEffect);

void BM_TowerCurves(benchmark::State& state) {
  double floor = 1;
  for (auto _ : state) {
    floor = floor < 6000 ? floor + 7 : 1;
    benchmark::DoNotOptimize(BalanceACandidate::interpolate(BalanceACandidate::REF_HP, floor));
    benchmark::DoNotOptimize(Gradient035::tower_hp(Balance03::TOWER, floor));
  }
}
BENCHMARK(BM_TowerCurves);

// One tower floor's balance step on a floor with two rolled affixes, the
// floor cycling through the carry-over floors and the deep curve.
void BM_PrepareTower(benchmark::State& state) {
  Game g;
  RuntimeState& m = *g.model;
  const Value rolled = Value::array({{{"id", 7}, {"level", 1}}, {{"id", 2}, {"level", 1}}});
  int64_t floor = 40;
  for (auto _ : state) {
    floor = floor < 1600 ? floor + 9 : 40;
    m.dungeon["effects"] = rolled;
    const int64_t pool = Dungeon::tower_pool(m, floor);
    benchmark::DoNotOptimize(BalanceACandidate::prepare_tower(m, floor, 8 * pool, pool, 40.0,
                                                              Dungeon::effect_level_cap(floor)));
  }
}
BENCHMARK(BM_PrepareTower);

}  // namespace
}  // namespace tovel
