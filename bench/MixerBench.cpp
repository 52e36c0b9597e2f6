// The mixer screen asks for the plan and the preview on every redraw: cost of
// recipe and preview with eight inputs on the shipped recipe table.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchModel.hpp"
#include "base/BuildInfo.hpp"
#include "base/Clock.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Mixer.hpp"
#include "model/RuntimeState.hpp"
#include "world/World.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

struct Mixer {
  FakeClock clock{1767225600, 480};
  LocalFiles files{build_info::DATA_DIR, "/tmp/tovel-bench-unused"};
  std::unique_ptr<RuntimeState> m;

  // One gear item and seven materials: the costliest path (enchant lookup,
  // fallback scan and the enchanted copy of the preview).
  explicit Mixer(bool gear) {
    m = bench::new_game(files, clock);
    if (!m) return;
    m->set_data_value(data_row::MIXER, 1);
    m->set_data_value(data_row::WAREHOUSE_CAPACITY, 100);
    const int64_t rows[8] = {gear ? 10 : 1400, 1400, 1401, 1402, 1403, 1404, 1405, 1406};
    for (int64_t row : rows) {
      Value it = Gear::item(*m, row, "quest");
      Gear::assign_identity(*m, it);
      m->blend.push_back(it);
    }
  }
};

void BM_MixerRecipe(benchmark::State& state) {
  Mixer mix(state.range(0) != 0);
  if (!mix.m) {
    state.SkipWithError("shipped data missing");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Gear::recipe(*mix.m));
}
BENCHMARK(BM_MixerRecipe)->Arg(0)->Arg(1);

void BM_MixerPreview(benchmark::State& state) {
  Mixer mix(state.range(0) != 0);
  if (!mix.m) {
    state.SkipWithError("shipped data missing");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Gear::preview(*mix.m));
}
BENCHMARK(BM_MixerPreview)->Arg(0)->Arg(1);

// Two inputs that craft: the preview builds a capped item of the result.
void BM_MixerCraftPreview(benchmark::State& state) {
  Mixer mix(false);
  if (!mix.m) {
    state.SkipWithError("shipped data missing");
    return;
  }
  mix.m->blend.erase(mix.m->blend.begin() + 3, mix.m->blend.end());
  mix.m->blend[2] = Gear::item(*mix.m, 1402, "");
  mix.m->known_items["12"] = true;
  for (auto _ : state) benchmark::DoNotOptimize(Gear::preview(*mix.m));
}
BENCHMARK(BM_MixerCraftPreview);

}  // namespace
}  // namespace tovel
