// One audio block as the device pulls it in a busy battle: 24 one-shot
// voices, the 3 camp loops and 2 music players, mixed into 1024 stereo
// frames at 48 kHz (a 21 ms block), on the shipped sounds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/BuildInfo.hpp"
#include "platform/audio/Mixer.hpp"

namespace tovel {
namespace {

constexpr int BLOCK = 1024;

AudioStreamRef load(Mixer& m, const std::string& name) {
  return m.load_stream(name, std::string(build_info::ASSETS_DIR) + "/audio/" + name + ".ogg");
}

void BM_MixBlock(benchmark::State& state) {
  Mixer mixer(48000, 64);
  const BusId music = mixer.create_bus("MV Music"), sfx = mixer.create_bus("MV SFX"),
              ambience = mixer.create_bus("MV Ambience");
  mixer.set_bus_gain(music, 0.8);
  mixer.set_bus_gain(sfx, 0.9);
  mixer.set_bus_gain(ambience, 0.8);
  auto start = [&](BusId bus, const std::string& name, bool loop, double gain, double rate) {
    AudioStreamRef s = load(mixer, name);
    if (!s) return false;
    VoiceId v = mixer.create_voice(bus);
    mixer.set_loop(v, loop);
    mixer.set_gain(v, gain);
    mixer.set_rate(v, rate);
    return mixer.play(v, s);
  };
  bool ok = start(music, "boss_1", true, 1.0, 1.0) && start(music, "huan_jiang", true, 0.4, 1.0);
  for (const char* loop : {"sea", "night1", "fire"}) ok = ok && start(ambience, loop, true, 0.3, 1.0);
  const char* shots[] = {"impact_1", "impact_2", "impact_3", "skill_slash", "critical", "foot_soft"};
  for (int i = 0; i < 24; ++i) ok = ok && start(sfx, shots[i % 6], true, 0.5, 0.8 + 0.02 * i);
  if (!ok) {
    state.SkipWithError("the built sounds are missing; build the assets first");
    return;
  }
  std::vector<float> out(BLOCK * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), BLOCK);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = mixer.voices_in_use();
  state.SetLabel("block = 21.3 ms of sound");
}
BENCHMARK(BM_MixBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovel
