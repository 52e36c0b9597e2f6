// Cost of the store client's per-frame work on the camp screen: the score
// sync over eight configured boards and the achievement pump with a full
// queue (both spend almost every frame deciding to send nothing).
#include <benchmark/benchmark.h>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "platform/Files.hpp"
#include "platform/fake/ScriptedBridge.hpp"
#include "store/TapProgress.hpp"
#include "store/TapTapService.hpp"

namespace tovel {
namespace {

void BM_FrameScoreSyncAndPump(benchmark::State& state) {
  FakeClock clock;
  MemoryFiles files;
  files.write(files.data_path(TapTapService::CLIENT_SETTINGS), R"({"client_id":"c","client_token":"t"})");
  Value ids = Value::object();
  char c = 'a';
  for (const auto& b : TapProgress::BOARDS) ids[b.key] = std::string(17, '0') + c++;
  files.write(files.data_path(TapTapService::BOARD_SETTINGS), *json::compact_text(ids));
  ScriptedBridge bridge;
  bridge.on_call("login", [](const Value& args) {
    Value e{{"kind", "login_success"}, {"request", args[3]}, {"open_id", "o"}};
    return ScriptedBridge::Reply{Value(), {*json::compact_text(e)}};
  });
  TapTapService service;
  service.attach(&bridge, true, &files, false, &clock);
  service.login(false);
  bridge.poll();
  // 60 unlocks, all sent once and waiting out their retry.
  Value catalogue = Value::array(), unlocked = Value::object();
  for (int i = 0; i < 60; ++i) {
    std::string id = "A" + std::to_string(i);
    catalogue.push_back({{"id", id}, {"platform_achievement_id", "p" + id}});
    unlocked[id] = true;
  }
  service.catalogue = &catalogue;
  service.sync_achievements(unlocked, Value::object());
  const Value scores{{"tower", 40}, {"hero_damage", 123456}, {"team_dps", 9876}, {"wealth", 1000000},
                     {"arena_pvp", 1500}, {"arena_pve", 1400}};
  service.sync_scores(scores);
  for (int i = 0; i < 60; ++i) {
    service.pump_achievements();
    clock.advance_us(500000);
  }
  clock.advance_us(1000000);
  for (auto _ : state) {
    service.sync_scores(scores);
    service.pump_achievements();
    benchmark::ClobberMemory();
  }
  state.counters["queued"] = static_cast<double>(service.queue.size());
}
BENCHMARK(BM_FrameScoreSyncAndPump);

}  // namespace
}  // namespace tovel
