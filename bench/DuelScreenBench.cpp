// Frame time of the duel screen at 750 x 1334 on the software renderer: the
// whole frame the game loop runs while a PvE duel fights (the main scene's
// own update, the duel's update, its drawing), reached from the camp through
// the arena lobby. The camp under the duel is not drawn: the duel covers it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "OffscreenHost.hpp"
#include "arena/views/ArenaLobbyView.hpp"
#include "arena/views/DuelBattleView.hpp"
#include "base/BuildInfo.hpp"
#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "platform/Files.hpp"
#include "shell/GameApp.hpp"

namespace {

using namespace tovel;

// Three more warriors cloned from the first, all three in the arena team.
bool arena_team(RuntimeState& m) {
  Value proto;
  for (const Value& member : m.members)
    if (get_int(member, "kind") == 1) proto = member;
  if (proto.is_null()) return false;
  Value team = Value::array({get_int(proto, "uid")});
  for (int64_t k = 0; k < 2; ++k) {
    Value raw = get(proto, "raw");
    const int64_t uid = m.next_id++;
    raw[0] = "勇者" + std::to_string(uid);
    raw[1] = uid;
    raw[2] = 3 + k * 4;
    m.members.push_back(m.member_from_raw(raw, uid));
    team.push_back(uid);
  }
  m.arena["team"] = team;
  return true;
}

// A duel in its fight, fighters made unbreakable so it lasts the time limit.
DuelBattleView* fighting_duel(HeadlessRunner& runner, FakeClock& clock) {
  MainScene& s = runner.scene();
  ArenaLobbyView* lobby = s.arena_lobby;
  if (!lobby) return nullptr;
  lobby->interrupt();
  lobby->open();
  lobby->start_match();
  lobby->match_computer();
  for (int i = 0; i < 600 && !(lobby->duel_view() && lobby->duel()->phase() == arena::Phase::FIGHT); ++i) {
    clock.advance_us(16667);
    runner.frame(1.0 / 60);
  }
  DuelBattleView* duel = lobby->duel_view();
  if (!duel || duel->battle().phase() != arena::Phase::FIGHT) return nullptr;
  auto& battle = const_cast<arena::DuelBattle&>(duel->battle());
  for (size_t i = 0; i < battle.fighters().size(); ++i) battle.fighter_for_test(i).hp = 1000000000;
  return duel;
}

void BM_DuelScreenFrame(benchmark::State& state) {
  auto host = bench::offscreen_host(state);
  if (!host) return;
  const std::filesystem::path user = bench::fresh_user_dir("tovel-bench-duel-screen");
  FakeClock clock;
  LocalFiles files(build_info::DATA_DIR, user.string());
  LogCapture quiet;
  {
    HeadlessRunner runner(host_services(*host, files, clock));
    if (!runner.start() || !arena_team(*runner.scene().model)) {
      state.SkipWithError("no camp with three warriors");
    } else {
      runner.scene().title_flow.startup.configure(false);
      runner.scene().title_flow.finish_title_start();
      runner.run(3, 1.0 / 60);
      DuelBattleView* duel = fighting_duel(runner, clock);
      if (!duel) state.SkipWithError("no duel reached its fight");
      int64_t likes = 0;
      for (auto _ : state) {
        if (!duel) break;
        if (duel->battle().phase() != arena::Phase::FIGHT) {
          state.PauseTiming();
          duel = fighting_duel(runner, clock);
          state.ResumeTiming();
          if (!duel) break;
        }
        // A cheer now and then keeps hearts and numbers on screen.
        if (++likes % 15 == 0) duel->like_press({375, 900});
        clock.advance_us(16667);
        runner.frame(1.0 / 60);
        host->present();
      }
    }
  }
  std::filesystem::remove_all(user);
  state.SetLabel("duel update+draw; main scene draw skipped under the duel");
}
BENCHMARK(BM_DuelScreenFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
