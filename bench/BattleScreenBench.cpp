// Frame time (update and draw) of a busy battle at 750 x 1334 on the
// software renderer: six warriors, an inspected enemy with its panel, a
// full list of damage numbers (half of them thrown), the HUD, and the
// argument's count of visual objects of the battle's looks (0 shows what
// they add).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "dungeon/views/BattleView.hpp"
#include "base/BuildInfo.hpp"
#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/VisualObjects.hpp"
#include "platform/Files.hpp"
#include "OffscreenHost.hpp"
#include "platform/sdl/SdlGameHost.hpp"
#include "shell/GameApp.hpp"

namespace {

using namespace tovel;

void BM_BusyBattleFrame(benchmark::State& state) {
  auto host = bench::offscreen_host(state);
  if (!host) return;
  const std::filesystem::path user = bench::fresh_user_dir("tovel-battle-bench");
  FakeClock clock;
  LocalFiles files(build_info::DATA_DIR, user.string());
  LogCapture quiet;
  {
    HeadlessRunner runner(host_services(*host, files, clock));
    if (!runner.start()) {
      state.SkipWithError(runner.scene().stop_message().c_str());
      return;
    }
    MainScene& scene = runner.scene();
    scene.auto_hints = false;  // no help page over the measured screen
    scene.title_flow.startup.configure(false);
    scene.title_flow.finish_title_start();
    runner.run(3, 1.0 / 60);
    RuntimeState& m = *scene.model;
    // Five more warriors, copies of the first with their own ids and jobs.
    const Value first = m.members.empty() ? Value() : get(m.members[0], "raw");
    for (int i = 0; i < 5 && first.is_array(); ++i) {
      Value raw = first;
      const int64_t uid = m.next_id++;
      raw[1] = uid;
      raw[2] = 1 + (i + 1) % 6;
      m.members.push_back(m.member_from_raw(raw, uid));
    }
    BattleView::of(scene).start_dungeon();
    for (int i = 0; i < 600 && (scene.screen != "battle" || scene.battle_transition_active()); ++i) runner.run(1, 1.0 / 30);
    if (scene.screen != "battle") {
      state.SkipWithError("the battle did not start");
      return;
    }
    BattleClock::arm(m);
    for (int i = 0; i < 24; ++i) {
      const int thrown = i % 2 ? 0 : i % 4 ? 1 : -1;
      Dungeon::number_popup(m, 800 + 20 * i, std::to_string(100 + i) + (i % 3 ? "" : "!"), false, thrown, 520.0);
    }
    auto* battle = dynamic_cast<BattleView*>(scene.feature_view("Battle"));
    battle->select_battle_foe(get_int(get(m.dungeon, "monster"), "uid"));
    // Every look the stage draws: images, clips, glows left to their layer,
    // squares.
    const int64_t looks[] = {1, BattleVisuals::HIT_MARKER, 20, 22, 24, 26, 27, 30, 31, BattleVisuals::REVIVE_SPARKLE};
    const auto objects = static_cast<size_t>(state.range(0));
    auto keep_busy = [&] {
      const auto have = get_array(get_object(m.dungeon, "visuals"), "objects").size();
      for (size_t i = have; i < objects; ++i) {
        VisualObjects::spawn(m, looks[i % std::size(looks)], 700 + 40 * static_cast<double>(i), 700 + 10 * static_cast<double>(i % 5));
      }
      for (Value& o : m.dungeon["visuals"]["objects"]) o["age"] = 0.1;
    };
    for (auto _ : state) {
      // The popups and objects stay young so every one of them is drawn.
      for (Value& p : m.dungeon["numbers"]) p["age"] = 0.3;
      keep_busy();
      runner.frame(1.0 / 60);
      host->present();
    }
  }
  std::filesystem::remove_all(user);
}

}  // namespace

BENCHMARK(BM_BusyBattleFrame)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
