// Cost of the member rules the battle and the tavern call most: a trait
// value, a rune total (plain, stacked and under the rune revision) and a
// whole tavern visit, on the shipped data.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchModel.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Recruitment.hpp"
#include "heroes/Team.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {
namespace {

struct Game : bench::ShippedGame {
  explicit Game(Value balance = Value()) : bench::ShippedGame("tovel-heroes-bench", std::move(balance)) {
    RuntimeState& m = *model;
    // Eight traits on the first warrior, a full rune bar, four drinks on sale.
    Value& raw = m.members[0]["raw"];
    raw[14] = 8;
    for (int s = 0; s < 8; ++s) {
      raw[static_cast<size_t>(15 + s)] = 20 + s;
      raw[static_cast<size_t>(23 + s)] = 5;
      raw[static_cast<size_t>(31 + s)] = 2;
    }
    m.team_level = 21;
    for (int64_t id = 1; id <= 23; ++id) Team::add_rune(m, id * 3);
    for (int64_t d : {0, 2, 4, 6}) m.drinks[std::to_string(d)] = {{"active", true}, {"quantity", 9}, {"level", 1}};
    m.refresh_stocked();
  }
};

void BM_TraitValue(benchmark::State& state) {
  Game g;
  const Value& raw = get(g.model->members[0], "raw");
  for (auto _ : state) benchmark::DoNotOptimize(Growth::trait_value(*g.model, raw, 27));
}
BENCHMARK(BM_TraitValue);

void BM_RunePlain(benchmark::State& state) {
  Game g(Value::object());
  for (auto _ : state) benchmark::DoNotOptimize(Growth::rune(*g.model, 31));
}
BENCHMARK(BM_RunePlain);

void BM_RuneStacked(benchmark::State& state) {
  Game g(Value{{"reward_revision", true}});
  for (auto _ : state) benchmark::DoNotOptimize(Growth::rune(*g.model, 31));
}
BENCHMARK(BM_RuneStacked);

void BM_RuneRevision(benchmark::State& state) {
  Game g;
  for (auto _ : state) benchmark::DoNotOptimize(Growth::rune(*g.model, 31));
}
BENCHMARK(BM_RuneRevision);

void BM_Visit(benchmark::State& state) {
  Game g;
  for (auto _ : state) benchmark::DoNotOptimize(Recruitment::visit(*g.model));
}
BENCHMARK(BM_Visit)->Unit(benchmark::kMicrosecond);

// The roll alone, without the snapshot and commit around it.
void BM_RollVisitors(benchmark::State& state) {
  Game g;
  for (auto _ : state) benchmark::DoNotOptimize(Recruitment::roll_visitors(*g.model));
}
BENCHMARK(BM_RollVisitors)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovel
