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

// Upload preparation of a save: copy, full save check, hash and tag, on
// the real store in a temporary folder.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/BuildInfo.hpp"
#include "model/SaveStore.hpp"
#include "store/CloudSave.hpp"
#include "world/World.hpp"

namespace tovel {
namespace {

// From the source tree, wherever the bench is run from.
const std::filesystem::path SAVES = std::filesystem::path(build_info::SOURCE_DIR) / "tests/fixtures/saves";

// Null when the file is missing or no JSON.
Value fixture(const std::string& name) {
  std::ifstream in(SAVES / name);
  std::stringstream ss;
  ss << in.rdbuf();
  return json::parse(ss.str()).value_or(Value());
}

struct BenchHost : CloudHost {
  RuntimeState* model = nullptr;
  RuntimeState* cloud_model() override { return model; }
  bool safe_checkpoint() override { return true; }
  bool cloud_frame_allowed() override { return true; }
  bool on_camp_screen() override { return true; }
  bool dialog_open() override { return false; }
  bool cloud_dialog_open() override { return false; }
  bool arena_open() override { return false; }
  void open_cloud_dialog() override {}
  void show_cloud_notice(const std::string&) override {}
  void close_cloud_dialog() override {}
  void cloud_toast(const std::string&) override {}
  void cloud_quit() override {}
  void cloud_redraw() override {}
};

// Argument 0: the game's own save of a new game. Argument 1: the rich save
// fixture (a late state with a running run and every record filled). The
// fixture is written for the fixtures' check data (its shrine materials and
// visual actors are not the shipped ones), so the store checks against it.
void BM_UploadPreparation(benchmark::State& state) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "tovel_store_bench";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "saves");
  LocalFiles files(build_info::DATA_DIR, home.string());
  FakeClock clock;
  DataTables tables;
  std::string error;
  if (!World::load_data(files, tables, &error)) return state.SkipWithError(error.c_str());
  Value check = fixture("check_data.json");
  if (!check.is_object()) return state.SkipWithError("no fixture check data");
  const std::string path = files.user_path("saves/tovel_v1.json");
  const bool rich = state.range(0) == 1;
  const Value saved = rich ? fixture("rich_payload.json") : Value::object();
  if (rich && !saved.is_object()) return state.SkipWithError("no fixture save");
  if (rich && !files.write(path, SaveStore::envelope_text(saved)))
    return state.SkipWithError("cannot write the fixture save");
  SaveCheckData check_data{get(check, "visual_contract"), get(check, "sanctuary_rules")};
  // The game's own save is checked as the game checks it.
  if (!rich && !load_check_data(files, tables.rules(), check_data)) return state.SkipWithError("no shipped check data");
  auto store = std::make_unique<SaveStore>(files, clock, path, std::move(check_data));
  SaveStore* slot = store.get();
  ModelOptions options;
  options.load_existing = rich;
  auto model = World::open(std::move(tables), std::move(store), clock, files, std::move(options));
  if (rich && (model->read_only || model->gold != get_real(saved, "gold")))
    return state.SkipWithError(("the fixture save did not load: " + model->store->error()).c_str());
  model->checkpoint_pending = true;
  if (!model->checkpoint()) return state.SkipWithError(model->last_error.c_str());
  state.counters["bytes"] = static_cast<double>(files.read(slot->path())->size());

  ScriptedBridge bridge;
  bridge.on_call("hasPrivacyConsent", Value(true));
  TapTapService service;
  service.attach(&bridge, true, nullptr, false, &clock);
  service.authenticated = true;
  service.account = Value{{"open_id", "o"}};
  BenchHost host;
  host.model = model.get();
  CloudSave cloud;
  cloud.attach(service, host, files, clock);
  cloud.tick();
  cloud.settings.set("enabled", true);
  cloud.compared = true;
  // The fixture's run is running, when no automatic upload starts; the
  // player's backup from the panel prepares the same transfer.
  const std::string expected = rich ? "upload" : "auto_upload";
  for (auto _ : state) {
    cloud.uploaded_revision = 0;
    cloud.local_revision = 1;
    cloud.next_request_at = 0;
    if (rich) {
      cloud.upload(false);
    } else {
      cloud.flush_checkpoint();
    }
    if (cloud.phase != expected) return state.SkipWithError(("no upload: " + cloud.status).c_str());
    cloud.phase.clear();
    files.remove(cloud.transfer_path);
  }
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_UploadPreparation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovel
