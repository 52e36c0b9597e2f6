// The battle's fixed step on a late game: a full party in a tower run on
// floor 250 with a full warehouse, 1000 messages, 200 events and a
// 2000-line battle log. Full steps (snapshot and commit), the rules alone,
// commits per 1000 steps, and one 3 s frame.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchModel.hpp"
#include "base/BuildInfo.hpp"
#include "base/Json.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/Gear.hpp"
#include "model/DataRows.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

struct Rig : bench::FightRig {
  Rig() : FightRig("/tmp/tovel-battle-bench") {
    if (!model) return;
    RuntimeState& m = *model;
    bench::add_warriors(m, m.members.size() + 9, 1);
    while (static_cast<int64_t>(m.inventory.size()) < Gear::capacity(m)) {
      Value item = Gear::item(m, 10 + static_cast<int64_t>(m.inventory.size() % 40), "tower");
      if (item.empty()) break;
      Gear::assign_identity(m, item);
      m.inventory.push_back(std::move(item));
    }
    Value entries = Value::array();
    for (int i = 1; i <= 1000; ++i)
      entries.push_back({{"id", i}, {"time", 1767225600 + i}, {"text", "一位勇者在第十层击败了怪物"},
                         {"source_id", 0}, {"uid", 0}, {"kind", "event"}});
    m.messages = {{"next_id", 1001}, {"read_id", 900}, {"entries", entries}};
    m.set_data_value(data_row::TOWER_FLOOR, 250);
    m.checkpoint_pending = false;
    if (!Dungeon::start(m)) {
      model.reset();
      return;
    }
    for (int i = 0; i < 200; ++i)
      m.events.push_back({{"event", "dungeon_step"}, {"details", {{"elapsed", i * 0.02}, {"state", "running"}}},
                          {"gold_before", 1.0}, {"gold_after", 1.0}, {"time", 1767225600}});
    while (get_array(m.dungeon, "log").size() < Dungeon::LOG_LIMIT) Dungeon::log_line(m, "勇者 · 普攻 123");
    // A fight that lasts: the enemy and heroes are too tough to fall.
    for (auto& [key, u] : m.dungeon["units"].items()) u["hp"] = u["max_hp"] = 1e12;
    m.dungeon["monster"]["hp"] = m.dungeon["monster"]["max_hp"] = 1e15;
    // Past the walk-in: the first enemy lands and can be struck at 4.2 s.
    for (int i = 0; i < 300; ++i) BattleStep::step(m);
    hold();
  }
  // Back to the saved fight when a run ends under the clock.
  void keep_running(benchmark::State& state) {
    if (Dungeon::active(*model)) return;
    state.PauseTiming();
    restore();
    state.ResumeTiming();
  }
};

void BM_BattleFullStep(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  for (auto _ : state) {
    rig.keep_running(state);
    benchmark::DoNotOptimize(BattleStep::step(*rig.model));
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

__attribute__((noinline)) bool rules_step(RuntimeState& m) { return BattleStep::step(m, false); }

void BM_BattleRulesOnly(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  for (auto _ : state) {
    rig.keep_running(state);
    benchmark::DoNotOptimize(rules_step(*rig.model));
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Commits made by 1000 full steps of the fight.
void BM_BattleCommitsPer1000Steps(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  RuntimeState& m = *rig.model;
  int64_t commits = 0;
  std::string first;
  m.on_commit_observer = [&](const char* name) {
    if (first.empty()) first = name;
    if (first == name) ++commits;
  };
  int64_t rounds = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      rig.keep_running(state);
      BattleStep::step(m);
    }
    ++rounds;
  }
  state.counters["commits_per_1000"] = static_cast<double>(commits) / static_cast<double>(std::max<int64_t>(1, rounds));
}

void BM_BattleThreeSecondFrame(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  for (auto _ : state) {
    rig.keep_running(state);
    BattleStep::tick(*rig.model, 3.0);
  }
}

// Not a timing: where two fights stand after a fixed number of steps (the
// late fight above, and a natural run of a new game's ten warriors from
// floor 1), as digests in the label. Equal digests from two builds mean a
// change to how fast the rules run left what they do alone.
uint64_t digest_of(const RuntimeState& m) {
  const std::string text = json::compact_text(m.dungeon).value_or("?") + json::compact_text(m.members).value_or("?") + std::to_string(m.rng.state());
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

void BM_BattleDigest(benchmark::State& state) {
  Rig late;
  bench::FightRig natural("/tmp/tovel-battle-digest");
  if (!late.model || !natural.model) return state.SkipWithError("no data");
  bench::add_warriors(*natural.model, 10, 1);
  if (!Dungeon::start(*natural.model)) return state.SkipWithError("the run does not start");
  for (auto _ : state) {
    for (int i = 0; i < 3000; ++i) BattleStep::step(*late.model);
    for (int i = 0; i < 20000 && Dungeon::active(*natural.model); ++i) BattleStep::step(*natural.model);
  }
  char label[64];
  std::snprintf(label, sizeof label, "late %016llx natural %016llx",
                static_cast<unsigned long long>(digest_of(*late.model)),
                static_cast<unsigned long long>(digest_of(*natural.model)));
  state.SetLabel(label);
}

// Two hundred steps of the rules alone, for instruction counts:
// valgrind --tool=callgrind --toggle-collect='*rules_step*' ... --benchmark_filter=BattleRulesOnlyCounted
void BM_BattleRulesOnlyCounted(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  for (auto _ : state) benchmark::DoNotOptimize(rules_step(*rig.model));
}

// The same for a full step, snapshot and commit included:
// valgrind --tool=callgrind --toggle-collect='*full_step*' ... --benchmark_filter=BattleFullStepCounted
__attribute__((noinline)) bool full_step(RuntimeState& m) { return BattleStep::step(m); }

void BM_BattleFullStepCounted(benchmark::State& state) {
  Rig rig;
  if (!rig.model) return state.SkipWithError("no data");
  for (auto _ : state) benchmark::DoNotOptimize(full_step(*rig.model));
}

BENCHMARK(BM_BattleFullStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleRulesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleCommitsPer1000Steps)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BattleThreeSecondFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleDigest)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BattleRulesOnlyCounted)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_BattleFullStepCounted)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace tovel
