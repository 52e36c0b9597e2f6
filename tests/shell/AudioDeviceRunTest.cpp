// The game on SDL's real audio path: with the disk driver a run from the
// title into the camp writes the sound it mixed, and with no usable driver
// the game runs silent without a word.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Log.hpp"
#include "model/AudioSettings.hpp"
#include "platform/audio/Mixer.hpp"
#include "platform/sdl/SdlAudio.hpp"
#include "shell/ShellFixture.hpp"

namespace tovel {
namespace {

// Points SDL at another audio driver for one test, then back at the dummy.
struct AudioDriver {
  explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  ~AudioDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

std::vector<float> read_floats(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

double rms(const std::vector<float>& v, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count && i < v.size(); ++i) sum += double(v[i]) * v[i];
  return std::sqrt(sum / double(std::max<size_t>(1, count)));
}

TEST(AudioDeviceRun, DiskDriverRecordsTheTitleThemeIntoTheCamp) {
  test::TempDir out;
  const auto raw = out.path() / "mixed.raw";
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  AudioDriver driver("disk");
  {
    SdlAudio device;
    ASSERT_TRUE(device.available()) << device.open_error();
    const int rate = device.output_rate();
    test::ShellRig rig;
    rig.audio = &device;
    MainScene& s = rig.start();
    // Effects off, so the first second of sound is the title theme alone.
    ASSERT_TRUE(AudioSettings::change_volume(*s.model, "sfx_volume", 0.0));
    GameAudio& a = *s.audio.game_audio;
    s.title_flow.startup.configure(false);
    for (int i = 0; i < 400 && a.current_music != "op2"; ++i) rig.frames(1, 0.05);
    ASSERT_EQ(a.current_music, "op2");
    // Now in real time, so the driver writes what plays.
    auto real_frames = [&](double seconds) {
      for (double t = 0; t < seconds; t += 0.05) {
        rig.frames(1, 0.05);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    };
    real_frames(1.3);
    test::enter_camp(s);
    real_frames(0.6);
    EXPECT_EQ(s.screen, "adventure");
    EXPECT_EQ(a.current_music, "huan_jiang");
    rig.runner.reset();

    // What the disk got: sound, and the theme's first second as the mixer makes it.
    const std::vector<float> mixed = read_floats(raw);
    ASSERT_GT(mixed.size(), size_t(rate) * 2 * 2);
    EXPECT_GT(rms(mixed, 0, mixed.size()), 0.01);
    size_t onset = 0;
    while (onset < mixed.size() && std::abs(mixed[onset]) < 1e-7f) ++onset;
    onset -= onset % 2;
    ASSERT_LT(onset + size_t(rate) * 2, mixed.size());

    Mixer reference(rate, 4);
    AudioStreamRef op2 = reference.load_stream("op2", (test::assets_dir() / "audio" / "op2.ogg").string());
    ASSERT_NE(op2, nullptr);
    VoiceId v = reference.create_voice();
    reference.play(v, op2);
    std::vector<float> expected(size_t(rate) * 2);
    reference.mix(expected.data(), rate);
    // The onset can hide under the theme's first near-silent samples.
    double best = 0;
    for (size_t lag = 0; lag < 400 && onset >= lag; lag += 2) {
      double dot = 0, a2 = 0, b2 = 0;
      for (size_t i = 0; i < expected.size(); ++i) {
        double x = mixed[onset - lag + i], y = expected[i];
        dot += x * y;
        a2 += x * x;
        b2 += y * y;
      }
      best = std::max(best, dot / std::sqrt(a2 * b2 + 1e-30));
    }
    EXPECT_GT(best, 0.99);
    EXPECT_NEAR(rms(mixed, onset, expected.size()) / rms(expected, 0, expected.size()), 1.0, 0.05);
  }
  unsetenv("SDL_DISKAUDIOFILE");
}

TEST(AudioDeviceRun, NoDeviceRunsSilentWithoutAnErrorLine) {
  AudioDriver driver("no-such-driver");
  LogCapture log;
  SdlAudio device;
  EXPECT_FALSE(device.available());
  test::ShellRig rig;
  rig.audio = &device;
  MainScene& s = rig.start();
  test::enter_camp(s);
  rig.frames(30, 0.05);
  ASSERT_NE(s.audio.game_audio, nullptr);
  EXPECT_EQ(s.audio.game_audio->current_music, "huan_jiang");
  EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("AUDIO"), std::string::npos) << line;
    EXPECT_EQ(line.find("audio"), std::string::npos) << line;
  }
  rig.runner.reset();
}

}  // namespace
}  // namespace tovel
