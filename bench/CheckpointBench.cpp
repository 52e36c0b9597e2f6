// The frame that checkpoints, on a late game saved to a real slot on disk:
// a full roster, a full warehouse, 1000 messages and 200 events. Each
// iteration makes one change through a commit (not timed) and then times
// the checkpoint the frame runs: the settling before the save, the
// snapshot, the store's write with its fsyncs, and what follows it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchModel.hpp"
#include "base/BuildInfo.hpp"
#include "heroes/Gear.hpp"
#include "model/SaveStore.hpp"
#include "world/World.hpp"

namespace tovel {
namespace {

struct LateGame {
  FakeClock clock{1767225600, 480};
  std::filesystem::path home = std::filesystem::temp_directory_path() / "tovel-checkpoint-bench";
  std::unique_ptr<LocalFiles> files;
  std::unique_ptr<RuntimeState> model;
  std::string error;

  LateGame() {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    files = std::make_unique<LocalFiles>(build_info::DATA_DIR, home.string());
    DataTables tables;
    SaveCheckData check;
    if (!World::load_data(*files, tables, &error) || !load_check_data(*files, tables.rules(), check)) return;
    ModelOptions options;
    options.load_existing = false;
    auto store = std::make_unique<SaveStore>(*files, clock, files->user_path("saves/tovel_v1.json"), check);
    model = World::open(std::move(tables), std::move(store), clock, *files, options);
    if (!model) return;
    RuntimeState& m = *model;
    Value before = m.snapshot();
    bench::add_warriors(m, m.members.size() + 9, 1);
    while (static_cast<int64_t>(m.inventory.size()) < Gear::capacity(m)) {
      Value item = Gear::item(m, 10 + static_cast<int64_t>(m.inventory.size() % 40), "tower");
      if (item.empty()) break;
      Gear::assign_identity(m, item);
      m.inventory.push_back(std::move(item));
    }
    Value entries = Value::array();
    for (int i = 1; i <= 1000; ++i)
      entries.push_back({{"id", i}, {"time", 1767225600 + i},
                         {"text", "第" + std::to_string(i) + "条消息：勇者们在塔里击败了强大的敌人，获得了金币与战利品。"},
                         {"source_id", 0}, {"uid", 0}, {"kind", "event"}});
    m.messages = {{"next_id", 1001}, {"read_id", 900}, {"entries", entries}};
    if (!m.commit(before, "bench_setup")) {
      error = m.last_error;
      model.reset();
      return;
    }
    for (int i = 0; i < 200; ++i) {
      Value b = m.snapshot();
      m.gold += 1;
      m.commit(std::move(b), "stock", {{"row", 1}, {"charged", 0}});
    }
    // Twice, so the slot holds a main file and a backup as in play.
    if (!m.checkpoint() || !m.checkpoint()) {
      error = m.last_error;
      model.reset();
    }
  }
  ~LateGame() {
    model.reset();
    std::filesystem::remove_all(home);
  }
};

void BM_CheckpointFrame(benchmark::State& state) {
  LateGame g;
  if (!g.model) return state.SkipWithError(("no late game: " + g.error).c_str());
  RuntimeState& m = *g.model;
  for (auto _ : state) {
    state.PauseTiming();
    Value before = m.snapshot();
    m.gold += 1;
    m.commit(std::move(before), "stock", {{"row", 1}, {"charged", 0}});
    state.ResumeTiming();
    if (!m.checkpoint_if_pending()) return state.SkipWithError(m.last_error.c_str());
  }
  state.counters["file_bytes"] =
      static_cast<double>(g.files->read(m.store->path()).value_or("").size());
}

BENCHMARK(BM_CheckpointFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovel
