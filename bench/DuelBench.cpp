// Cost of the arena duel: fight steps per second on a PvE duel that makes
// every kind of draw, and one whole time-up duel from setup to result.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "arena/DuelBattle.hpp"
#include "base/BuildInfo.hpp"

namespace tovel::arena {
namespace {

const DuelTables& tables() {
  static const DuelTables t = [] {
    std::ifstream in(std::string(build_info::DATA_DIR) + "/legacy_tables.json");
    std::stringstream text;
    text << in.rdbuf();
    auto loaded = DuelTables::from_legacy(Value::parse(text.str()));
    if (!loaded) throw std::runtime_error("no duel tables in the data folder");
    return *loaded;
  }();
  return t;
}

// Tactic draws, skill picks, hit and critical draws, regeneration.
std::array<std::vector<FighterConfig>, 2> pve_teams(int64_t hp, double attack) {
  std::array<std::vector<FighterConfig>, 2> teams;
  const int64_t roles[2][3] = {{1, 7, 5}, {4, 12, 14}};
  for (size_t s = 0; s < 2; ++s) {
    for (int64_t role : roles[s]) {
      RosterEntry e;
      e.role = role;
      FighterConfig c = DuelBattle::ranked_config(tables(), e);
      c.actions = DuelBattle::action_profiles(tables(), role);
      c.hp = hp;
      c.attack = attack;
      c.defense = 0;
      c.dodge = 0.1;
      c.crit = 0.3;
      c.crit_multiplier = 1.5;
      c.reduction = 0.1;
      c.regen = 2;
      c.think_scale = 0.9;
      teams[s].push_back(c);
    }
  }
  return teams;
}

void BM_DuelFightSteps(benchmark::State& state) {
  auto teams = pve_teams(1000000, 120);  // nobody falls: every step is a fight step
  int64_t steps = 0;
  DuelBattle duel(tables());
  for (auto _ : state) {
    state.PauseTiming();
    duel.setup_pve("", "", 9, teams);
    duel.advance(ENTRY_TIME + COUNTDOWN_TIME);
    int64_t before = duel.steps();
    state.ResumeTiming();
    duel.advance(LIMIT + 0.1);
    steps += duel.steps() - before;
    benchmark::DoNotOptimize(duel.winner());
  }
  state.counters["fight_steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DuelFightSteps)->Unit(benchmark::kMillisecond);

void BM_TimeUpDuelSetupToResult(benchmark::State& state) {
  auto teams = pve_teams(1000000, 120);
  for (auto _ : state) {
    DuelBattle duel(tables());
    duel.setup_pve("", "", 9, teams);
    duel.advance(ENTRY_TIME + COUNTDOWN_TIME + LIMIT + 0.1);
    if (duel.phase() != Phase::RESULT) state.SkipWithError("no result");
    benchmark::DoNotOptimize(duel.winner());
  }
}
BENCHMARK(BM_TimeUpDuelSetupToResult)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovel::arena
