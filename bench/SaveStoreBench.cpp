// Save writes and loads of a late-game payload: 1,000 messages, 2,000
// battle log lines, 300 items and a running dungeon run. A write runs every
// inspection of the slot, so it costs several full validations.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/BuildInfo.hpp"
#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "model/SaveStore.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

// From the source tree, wherever the bench is run from.
const std::filesystem::path FIXTURES = std::filesystem::path(build_info::SOURCE_DIR) / "tests/fixtures/saves";

// Null when the file is missing or no JSON.
Value read_json(const std::string& name) {
  std::ifstream in(FIXTURES / name);
  std::stringstream ss;
  ss << in.rdbuf();
  return json::parse(ss.str()).value_or(Value());
}

void missing(benchmark::State& state) {
  static const std::string why = "missing fixture under " + FIXTURES.string();
  state.SkipWithError(why.c_str());
}

// Empty check data would time a check that passes over most of the save.
std::optional<SaveCheckData> check_data() {
  Value all = read_json("check_data.json");
  if (!all.is_object()) return std::nullopt;
  return SaveCheckData{get(all, "visual_contract"), get(all, "sanctuary_rules")};
}

// Null without the rich fixture save.
Value late_game_payload() {
  Value p = read_json("rich_payload.json");
  if (!p.is_object()) return Value();
  Value& messages = p["messages"]["entries"];
  Value message = messages[0];
  messages = Value::array();
  Value& texts = p["saved"]["保存_消息记录表_Table"];
  for (int i = 1; i <= 1000; ++i) {
    message["id"] = i;
    message["text"] = "第" + std::to_string(i) + "条消息：勇者们在塔里击败了强大的敌人，获得了金币与战利品。";
    messages.push_back(message);
    texts.push_back(Value::array({message["text"]}));
  }
  p["messages"]["next_id"] = 1001;
  p["messages"]["read_id"] = 900;

  Value& log = p["dungeon"]["log"];
  Value line = log[0];
  log = Value::array();
  for (int i = 0; i < 2000; ++i) {
    line["time"] = i * 0.02;
    line["text"] = "艾琳 对 史莱姆 造成了 " + std::to_string(100 + i) + " 点伤害";
    log.push_back(line);
  }

  Value& inventory = p["inventory"];
  Value gear = inventory[0];
  Value& warehouse = p["saved"]["保存_仓库表_Table"];
  warehouse = Value::array();
  inventory = Value::array();
  int64_t iid = 100;
  for (int i = 0; i < 300; ++i) {
    gear["iid"] = iid++;
    inventory.push_back(gear);
    warehouse.push_back(gear["raw"]);
  }
  p["next_item_id"] = iid;
  return p;
}

void BM_Write(benchmark::State& state, bool on_disk) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tovel_save_bench";
  std::filesystem::remove_all(dir);
  LocalFiles local("/nonexistent", dir.string());
  MemoryFiles memory;
  Files& files = on_disk ? static_cast<Files&>(local) : memory;
  FakeClock clock;
  const auto data = check_data();
  Value payload = late_game_payload();
  if (!data || payload.is_null()) return missing(state);
  SaveStore store(files, clock, files.user_path("saves/tovel_v1.json"), *data);
  if (!store.write(payload) || !store.write(payload)) state.SkipWithError(store.error().c_str());
  for (auto _ : state) {
    bool ok = store.write(payload);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["file_bytes"] = static_cast<double>(files.read(store.path()).value_or("").size());
  std::filesystem::remove_all(dir);
}

void BM_LoadSlot(benchmark::State& state) {
  MemoryFiles files;
  FakeClock clock;
  const auto data = check_data();
  const Value payload = late_game_payload();
  if (!data || payload.is_null()) return missing(state);
  SaveStore store(files, clock, files.user_path("saves/tovel_v1.json"), *data);
  if (!store.write(payload)) state.SkipWithError(store.error().c_str());
  for (auto _ : state) {
    Value p = store.load_slot();
    benchmark::DoNotOptimize(p);
  }
}

void BM_Validate(benchmark::State& state) {
  Value payload = late_game_payload();
  const auto data = check_data();
  if (!data || payload.is_null()) return missing(state);
  if (!SaveValidation::valid_payload(payload, *data)) return state.SkipWithError("the payload fails the check");
  for (auto _ : state) benchmark::DoNotOptimize(SaveValidation::valid_payload(payload, *data));
}

void BM_EnvelopeText(benchmark::State& state) {
  Value payload = late_game_payload();
  if (payload.is_null()) return missing(state);
  for (auto _ : state) benchmark::DoNotOptimize(SaveStore::envelope_text(payload));
}

// A save padded to just under the 10 MB bound with 385,000 extra top-level
// keys, checksum and both copies correct: decoding must stay linear in the
// member count, or a start-up on such a file freezes for minutes. Empty
// without the fixture.
std::string large_map_file(Value* payload_out = nullptr) {
  Value payload = read_json("minimal_payload.json");
  if (!payload.is_object()) return {};
  json::MemberSink members(payload);  // the record's own insertion is quadratic
  for (int i = 0; i < 385000; ++i) {
    static const char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string key = "k";
    for (int n = i, k = 0; k < 4; ++k, n /= 36) key += DIGITS[n % 36];
    members.slot(std::move(key)) = i & 1;
  }
  if (payload_out) *payload_out = payload;
  return SaveStore::envelope_text(payload);
}

// The store's whole inspection of that file (a local save or a downloaded
// cloud archive: both go through it).
void BM_InspectLargeMap(benchmark::State& state) {
  MemoryFiles files;
  FakeClock clock;
  const auto data = check_data();
  std::string text = large_map_file();
  if (!data || text.empty()) return missing(state);
  SaveStore store(files, clock, files.user_path("saves/tovel_v1.json"), *data);
  files.write(store.path(), text);
  for (auto _ : state) {
    Value r = store.inspect(store.path());
    benchmark::DoNotOptimize(r);
  }
  state.counters["file_bytes"] = static_cast<double>(text.size());
  state.counters["keys"] = 385000;
}

// The JSON text reader every data file and older save goes through.
void BM_ParseLargeMap(benchmark::State& state) {
  Value payload;
  if (large_map_file(&payload).empty()) return missing(state);
  std::string text = json::compact_text(payload).value_or("{}");
  for (auto _ : state) {
    auto v = json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_InspectLargeMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseLargeMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Write, memory, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, disk, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovel
