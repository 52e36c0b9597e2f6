// Cost of matching the computer: one generated opponent below 3000 (a
// scratch model and up to six rosters), and the first call from 3000 in a
// run, which also builds the twelve peak rosters it then keeps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>

#include "arena/ArenaPve.hpp"
#include "BenchModel.hpp"

namespace tovel::bench {
namespace {

struct Live {
  FakeClock clock{1767225600, 480};
  LocalFiles files{build_info::DATA_DIR, (std::filesystem::temp_directory_path() / "tovel_bench_arena").string()};
  std::unique_ptr<RuntimeState> model = new_game(files, clock);
  arena::DuelTables tables;
  Live() {
    if (!model) throw std::runtime_error("the shipped data does not load");
    auto t = arena::DuelTables::from_legacy(model->tables());
    if (!t) throw std::runtime_error("no duel tables in the shipped data");
    tables = *t;
  }
};

Live& live() {
  static Live l;
  return l;
}

void BM_OpponentBelow3000(benchmark::State& state) {
  Live& l = live();
  ArenaPve::PeakTeams peaks;
  int64_t seed = 1;
  for (auto _ : state) {
    auto o = ArenaPve::opponent(*l.model, l.tables, peaks, state.range(0), 0, seed++);
    benchmark::DoNotOptimize(o.team.data());
  }
}
BENCHMARK(BM_OpponentBelow3000)->Arg(0)->Arg(900)->Arg(2900)->Unit(benchmark::kMillisecond);

void BM_FirstOpponentFrom3000(benchmark::State& state) {
  Live& l = live();
  int64_t seed = 1;
  for (auto _ : state) {
    ArenaPve::PeakTeams peaks;  // a fresh run: nothing cached yet
    auto o = ArenaPve::opponent(*l.model, l.tables, peaks, state.range(0), 0, seed++);
    benchmark::DoNotOptimize(o.team.data());
  }
}
BENCHMARK(BM_FirstOpponentFrom3000)->Arg(3000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovel::bench
