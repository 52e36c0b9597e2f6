#pragma once
// The audio component on a recording device, with the shipped contract, the
// built sounds and a new game on the real data (saved through the memory
// slot, which runs the real save check).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/RuntimeState.hpp"
#include "world/World.hpp"
#include "platform/Files.hpp"
#include "platform/fake/RecordingAudio.hpp"
#include "shell/GameAudio.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

inline const DataTables& shipped_tables() {
  static const DataTables tables = [] {
    LocalFiles files(data_dir().string(), data_dir().string());
    DataTables t;
    std::string error;
    EXPECT_TRUE(World::load_data(files, t, &error)) << error;
    return t;
  }();
  return tables;
}

// The asset a stream was loaded for ("op2:true" -> "op2").
inline std::string asset_of(const std::string& stream) { return stream.substr(0, stream.find(':')); }

struct AudioRig {
  TempDir user;
  FakeClock clock{1767225600, 480};
  LocalFiles files{data_dir().string(), user.str()};
  RecordingAudio device;
  std::unique_ptr<RuntimeState> model;
  std::unique_ptr<GameAudio> audio;

  explicit AudioRig(uint64_t seed = 7) {
    ModelOptions options;
    options.load_existing = false;
    // Saves are checked against the shipped check data, as the game's are.
    SaveCheckData check;
    EXPECT_TRUE(load_check_data(files, shipped_tables().rules(), check));
    model = World::open(shipped_tables(), std::make_unique<MemorySaveBackend>("memory:slot", std::move(check)),
                        clock, files, options);
    std::string error;
    auto contract = AudioContract::of(model->data(), &error);
    EXPECT_TRUE(contract) << error;
    audio = std::make_unique<GameAudio>(device, contract, assets_dir().string(), seed);
    audio->setup();
    audio->apply(*model);
  }

  RuntimeState& m() { return *model; }
  GameAudio& a() { return *audio; }

  // Assets started by play calls since the last clear, in order.
  std::vector<std::string> started() const {
    std::vector<std::string> out;
    for (const AudioCall& c : device.calls_of("play"))
      if (c.flag) out.push_back(asset_of(c.name));
    return out;
  }
  int count_started(const std::string& asset) const {
    auto s = started();
    return static_cast<int>(std::count(s.begin(), s.end(), asset));
  }
  // What a voice plays now ("" when silent).
  std::string on(VoiceId v) const { return device.is_playing(v) ? asset_of(device.stream_of(v)) : ""; }
  // The linear gain last set on a voice.
  double gain_of(VoiceId v) const {
    double g = -1;
    for (const AudioCall& c : device.calls_of("gain"))
      if (c.voice == v) g = c.value;
    return g;
  }
  // Runs `seconds` of updates in frames of `step`, moving the sound on too.
  void run(const AudioFrame& base, double seconds, double step = 0.1) {
    for (double t = 0; t < seconds - 1e-9; t += step) {
      AudioFrame f = base;
      f.delta = step;
      audio->update(*model, f);
      device.advance(step);
    }
  }
};

}  // namespace tovel::test
