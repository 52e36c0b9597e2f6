#pragma once
// A main scene on fakes: the real data folder, a temporary per-user folder,
// a pinned clock, the recording canvas and textures that know every key the
// art manifests draw.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "base/Log.hpp"
#include "model/MemorySaveBackend.hpp"
#include "platform/Files.hpp"
#include "platform/fake/FakeDisplay.hpp"
#include "platform/fake/FakeTextures.hpp"
#include "platform/fake/RecordingCanvas.hpp"
#include "shell/GameApp.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The size a PNG file's header gives (0 x 0 when it is no PNG).
inline std::pair<int, int> png_size(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

// Every image key of the art manifests, with its size, and every image the
// art build made from the tables (figure and enemy frames, icons).
inline void add_manifest_keys(FakeTextures& textures) {
  const std::filesystem::path built = assets_dir() / "images";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(built, ec)) {
    if (entry.path().extension() != ".png") continue;
    auto [w, h] = png_size(entry.path());
    if (w > 0 && h > 0) textures.add(entry.path().stem().string(), w, h);
  }
  const std::filesystem::path root = std::filesystem::path(TOVEL_TEST_FIXTURES).parent_path().parent_path();
  for (const char* name : {"tools/artgen/manifest.json", "tools/artgen/manifest-shell.json"}) {
    auto v = json::parse(read_text(root / name));
    if (!v) continue;
    for (const Value& entry : get_array(*v, "images")) {
      const Value& size = get_array(entry, "size");
      textures.add(get_text(entry, "key"), static_cast<int>(as_int(get(size, 0))),
                   static_cast<int>(as_int(get(size, 1))));
    }
  }
}

// Straight from the title into the camp, without the entry slide.
inline void enter_camp(MainScene& s) {
  s.title_flow.startup.configure(false);
  s.title_flow.finish_title_start();
}

struct ShellRig {
  TempDir user;
  FakeClock clock;
  LocalFiles files{data_dir().string(), user.str()};
  RecordingCanvas canvas;
  FakeTextures textures;
  FakeDisplay display;
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  int quits = 0;
  // The sound device the scene plays on; the scene's own silent one when null.
  AudioDevice* audio = nullptr;
  // The day clock's HTTP client and page (none: the device clock).
  HttpClient* http = nullptr;
  std::string quest_time_endpoint;
  // When set, the model's slot is this memory backend (kept alive here).
  MemorySaveBackend* memory = nullptr;
  // Help that opens by itself stays shut unless a test is about it.
  bool auto_hints = false;
  std::unique_ptr<HeadlessRunner> runner;

  // Log lines of the scene while the rig lives: trace lines and errors.
  ShellRig() {
    add_manifest_keys(textures);
    previous_sink = set_log_sink([this](LogStream stream, std::string_view line) {
      (stream == LogStream::Out ? lines : errors).emplace_back(line);
    });
  }
  ~ShellRig() { set_log_sink(std::move(previous_sink)); }
  ShellRig(const ShellRig&) = delete;
  ShellRig& operator=(const ShellRig&) = delete;
  LogSink previous_sink;

  ShellServices services() {
    ShellServices s;
    s.canvas = &canvas;
    s.textures = &textures;
    s.display = &display;
    s.files = &files;
    s.clock = &clock;
    s.quit = [this](int) { ++quits; };
    s.version = "0.4.91";
    s.audio = audio;
    s.assets_dir = assets_dir().string();
    s.http = http;
    s.quest_time_endpoint = quest_time_endpoint;
    return s;
  }

  // Uses a memory slot that loads `payload` (empty: a new game).
  void use_memory_slot(Value payload = Value::object(), std::string load_error = "") {
    memory_payload = std::move(payload);
    memory_error = std::move(load_error);
    use_memory = true;
  }

  MainScene& start(bool layered = true) {
    ShellServices s = services();
    s.layered = layered;
    if (use_memory) {
      s.make_save_backend = [this](Files&, const Clock&, const std::string&, const SaveCheckData& check) {
        auto backend = std::make_unique<MemorySaveBackend>("memory:slot", check);
        backend->set_load(memory_payload, false, memory_error);
        memory = backend.get();
        return std::unique_ptr<SaveBackend>(std::move(backend));
      };
    }
    runner = std::make_unique<HeadlessRunner>(std::move(s));
    runner->start();
    if (!auto_hints) runner->scene().auto_hints = false;
    return runner->scene();
  }
  MainScene& scene() { return runner->scene(); }
  void frames(int n, double delta = 1.0 / 60) { runner->run(n, delta); }

 private:
  bool use_memory = false;
  Value memory_payload = Value::object();
  std::string memory_error;
};

}  // namespace tovel::test
