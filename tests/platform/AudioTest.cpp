/*
 * Tests sound from the inside out: the software mixer, Ogg decoding with its stream cache, decibel
 * conversion, the recording fake and the SDL device. In the mixer tests time moves only when
 * pull() asks for frames, so positions, gains and end marks can be checked exactly. Output is
 * interleaved stereo, so frame n sits at out[2n] and out[2n + 1]. Streams are built in memory,
 * apart from one real file from the assets. The device tests pick SDL's driver through the
 * environment, which has to be set before the audio object is constructed.
 */
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/AudioDevice.hpp"
#include "platform/audio/Mixer.hpp"
#include "platform/fake/RecordingAudio.hpp"
#include "platform/sdl/SdlAudio.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

// Output frames per second, so 480 frames are 0.01 s and 4800 are 0.1 s.
constexpr int OUT = 48000;

// A mono stream holding `frames` copies of one level (0..1).
AudioStreamRef level_stream(const std::string& name, int frames, double level, int rate = OUT) {
  auto s = std::make_shared<AudioStream>();
  s->name = name;
  s->rate = rate;
  s->channels = 1;
  // Scaling by 32767 keeps level 1 inside 16 bits. A level of 0.5 becomes 16384, which the mixer
  // gives back as 0.5.
  s->samples.assign(static_cast<size_t>(frames), static_cast<int16_t>(std::lround(level * 32767)));
  return s;
}

// A mono stream whose sample i is i (in raw 16-bit units).
AudioStreamRef ramp_stream(int frames, int rate) {
  auto s = std::make_shared<AudioStream>();
  s->name = "ramp";
  s->rate = rate;
  s->channels = 1;
  // Neighbouring samples differ by 100 raw units, which makes interpolated values easy to tell
  // apart. More than 328 frames would no longer fit in 16 bits.
  for (int i = 0; i < frames; ++i) s->samples.push_back(static_cast<int16_t>(i * 100));
  return s;
}

// Advances the mixer by this many frames and returns both channels. The buffer starts at 7,
// outside the valid range, so samples that the mixer adds to or leaves alone instead of
// overwriting stand out.
std::vector<float> pull(Mixer& m, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2, 7.0f);
  m.mix(out.data(), frames);
  return out;
}

// The stream sits at 0.5, so the expected level is 0.5 * voice * bus * master: the third row gives
// 0.5 * 1 * 0.5 * 0.5 = 0.125.
TEST(Mixer, GainsOfVoiceBusAndMasterMultiplyAndMuteSilences) {
  struct Case {
    const char* what;
    double voice, bus, master;
    bool mute_bus, mute_master;
    double expect;
  };
  const Case cases[] = {
      {"unity", 1.0, 1.0, 1.0, false, false, 0.5},
      {"voice half", 0.5, 1.0, 1.0, false, false, 0.25},
      {"bus and master", 1.0, 0.5, 0.5, false, false, 0.125},
      {"bus muted", 1.0, 1.0, 1.0, true, false, 0.0},
      {"master muted", 1.0, 1.0, 1.0, false, true, 0.0},
      {"negative gain is silence", -1.0, 1.0, 1.0, false, false, 0.0},
      {"NaN gain is silence", std::nan(""), 1.0, 1.0, false, false, 0.0},
  };
  for (const auto& c : cases) {
    // A new mixer for each row, so gains and mutes cannot carry over.
    Mixer m(OUT, 4);
    BusId sfx = m.create_bus("MV SFX");
    m.set_bus_gain(sfx, c.bus);
    m.set_bus_gain(MASTER_BUS, c.master);
    m.set_bus_mute(sfx, c.mute_bus);
    m.set_bus_mute(MASTER_BUS, c.mute_master);
    VoiceId v = m.create_voice(sfx);
    m.set_gain(v, c.voice);
    ASSERT_TRUE(m.play(v, level_stream("dc", 4800, 0.5)));
    auto out = pull(m, 256);
    // Left and right of frame 100: a mono stream reaches both sides at full level, not split
    // between them.
    EXPECT_NEAR(out[200], c.expect, 1e-3) << c.what;
    EXPECT_NEAR(out[201], c.expect, 1e-3) << c.what;
  }
}

// Creating a bus under a name already in use returns the existing id, so callers need not look it
// up first.
TEST(Mixer, BusesAreFoundByNameAndCreatedOnce) {
  Mixer m;
  EXPECT_EQ(m.find_bus("Master"), MASTER_BUS);
  BusId music = m.create_bus("MV Music");
  EXPECT_NE(music, MASTER_BUS);
  EXPECT_EQ(m.create_bus("MV Music"), music);
  EXPECT_EQ(m.find_bus("MV Music"), music);
  EXPECT_EQ(m.find_bus("MV Nothing"), NO_BUS);
  m.set_bus_gain(music, 0.25);
  EXPECT_DOUBLE_EQ(m.bus_gain(music), 0.25);
  // Unknown buses are ignored, and a voice on one plays on the master.
  m.set_bus_gain(42, 0.0);
  // Bus 42 was never created. The zero gain set on it has no effect, and the voice is heard at its
  // full 0.5.
  VoiceId v = m.create_voice(42);
  ASSERT_TRUE(m.play(v, level_stream("dc", 480, 0.5)));
  EXPECT_NEAR(pull(m, 16)[10], 0.5, 1e-3);
}

// The voices share one stream of 1000 frames but keep their own positions. After 1500 output
// frames the one-shot has ended, the loop is 500 frames into its second pass and the double-rate
// loop has gone round exactly three times.
TEST(Mixer, OneShotEndsLoopWrapsAndPositionFollowsRate) {
  Mixer m(OUT, 4);
  VoiceId once = m.create_voice();
  VoiceId loop = m.create_voice();
  VoiceId fast = m.create_voice();
  m.set_loop(loop, true);
  m.set_rate(fast, 2.0);
  m.set_loop(fast, true);
  auto s = level_stream("dc", 1000, 0.1);
  m.play(once, s);
  m.play(loop, s);
  m.play(fast, s);

  auto out = pull(m, 1500);
  // Not playing and finished are separate answers: running out of samples sets both, while stop()
  // leaves finished false.
  EXPECT_FALSE(m.is_playing(once));
  EXPECT_TRUE(m.is_finished(once));
  EXPECT_TRUE(m.is_playing(loop));
  EXPECT_FALSE(m.is_finished(loop));
  // Positions are seconds within the stream, counted from its start again after each wrap.
  EXPECT_NEAR(m.position(loop), 500.0 / OUT, 1e-9);
  EXPECT_NEAR(m.position(fast), 0.0, 1e-9);  // 3000 frames into a 1000-frame loop
  // Before the end three voices sound, after it only the two loops.
  EXPECT_NEAR(out[2 * 900], 0.3, 2e-3);
  // Frame 1200 is past the end of the one-shot, so two voices at 0.1 remain.
  EXPECT_NEAR(out[2 * 1200], 0.2, 2e-3);

  m.play(once, s);
  EXPECT_TRUE(m.is_playing(once));
  EXPECT_FALSE(m.is_finished(once)) << "a new play clears the finished mark";
}

// The limits are 0.1 and 4: asking for 10 moves 4000 stream frames in 1000 output frames, and
// asking for 0 moves 100. A rate of 0 therefore does not hold a voice still; pausing does.
TEST(Mixer, RateIsClampedToItsRange) {
  Mixer m(OUT, 2);
  VoiceId v = m.create_voice();
  m.set_loop(v, true);
  // Ten seconds long, so that 4000 frames come nowhere near the wrap.
  m.play(v, level_stream("dc", OUT * 10, 0.1));
  m.set_rate(v, 10.0);
  pull(m, 1000);
  EXPECT_NEAR(m.position(v), 4.0 * 1000 / OUT, 1e-9);
  // Back to the start, so the next position measures the second pull alone.
  m.seek(v, 0.0);
  m.set_rate(v, 0.0);
  pull(m, 1000);
  EXPECT_NEAR(m.position(v), 0.1 * 1000 / OUT, 1e-9);
}

// The third argument of play() is a start time in seconds. Starts and seeks show in position() at
// once, with no pull needed, and a seek before the start lands on 0.
TEST(Mixer, SeekAndStartPositions) {
  Mixer m(OUT, 2);
  VoiceId v = m.create_voice();
  auto s = level_stream("dc", OUT, 0.1);  // one second
  m.play(v, s, 0.25);
  EXPECT_DOUBLE_EQ(m.position(v), 0.25);
  m.seek(v, 0.75);
  EXPECT_DOUBLE_EQ(m.position(v), 0.75);
  m.seek(v, -3.0);
  EXPECT_DOUBLE_EQ(m.position(v), 0.0);
  // A one-shot started past its end ends at the next pull.
  m.play(v, s, 5.0);
  // Mixing is what notices that 5.0 lies beyond a one-second stream and marks the voice finished.
  pull(m, 16);
  EXPECT_TRUE(m.is_finished(v));
  // A loop started past its end wraps into the stream.
  m.set_loop(v, true);
  // Looping is already on when play() is called, so 2.5 s into a one-second stream becomes 0.5
  // before anything is pulled.
  m.play(v, s, 2.5);
  EXPECT_NEAR(m.position(v), 0.5, 1e-9);
}

TEST(Mixer, PauseHoldsPlaceAndStopRewinds) {
  Mixer m(OUT, 2);
  VoiceId v = m.create_voice();
  m.play(v, level_stream("dc", OUT, 0.5));
  pull(m, 480);
  m.set_paused(v, true);
  auto quiet = pull(m, 480);
  // A paused voice still counts as playing; ask is_paused() to tell the two apart.
  EXPECT_TRUE(m.is_playing(v));
  EXPECT_TRUE(m.is_paused(v));
  // The first pull moved 480 frames, or 0.01 s; the paused one added silence and no time.
  EXPECT_NEAR(m.position(v), 0.01, 1e-9);
  EXPECT_FLOAT_EQ(quiet[100], 0.0f);
  m.set_paused(v, false);
  pull(m, 480);
  EXPECT_NEAR(m.position(v), 0.02, 1e-9);
  m.stop(v);
  EXPECT_FALSE(m.is_playing(v));
  // Stopping by hand is not reaching the end, so code waiting for the finished mark will not see
  // one here.
  EXPECT_FALSE(m.is_finished(v));
  EXPECT_DOUBLE_EQ(m.position(v), 0.0);
}

// At half the output rate each output frame moves half a sample. Frame 1 therefore lies midway
// between 0 and 100 raw units and must come out as 50, not as a repeat of either neighbour.
TEST(Mixer, ResamplesByInterpolating) {
  Mixer m(OUT, 2);
  VoiceId v = m.create_voice();
  m.play(v, ramp_stream(100, OUT / 2));  // half the output rate: two frames per sample
  auto out = pull(m, 8);
  // One ramp step as a float: 16-bit samples are divided by 32768.
  const float unit = 100.0f / 32768.0f;
  EXPECT_NEAR(out[0], 0.0f, 1e-6);
  EXPECT_NEAR(out[2], 0.5f * unit, 1e-6);
  EXPECT_NEAR(out[4], 1.0f * unit, 1e-6);
  EXPECT_NEAR(out[6], 1.5f * unit, 1e-6);
}

TEST(Mixer, GainChangeIsRampedOverOneBlockAndOutputIsClamped) {
  Mixer m(OUT, 4);
  VoiceId v = m.create_voice();
  m.set_loop(v, true);
  m.play(v, level_stream("dc", 4800, 0.5));
  // Lets the voice sound at full gain first, so the change below has a level to ramp down from.
  pull(m, 64);
  m.set_gain(v, 0.0);
  auto out = pull(m, 64);
  EXPECT_GT(out[0], 0.4f) << "no jump at the start of the block";
  // Halfway through the 64 frames the gain is about half, 0.5 * 0.5 = 0.25, and the last frame
  // reaches 0. An immediate cut could be heard as a click.
  EXPECT_NEAR(out[2 * 31], 0.25f, 0.01f);
  EXPECT_NEAR(out[2 * 63], 0.0f, 1e-6);

  Mixer loud(OUT, 4);
  // Three voices at 0.9 add up to 2.7, which has to be limited to 1.
  for (int i = 0; i < 3; ++i) loud.play(loud.create_voice(), level_stream("dc", 480, 0.9));
  EXPECT_FLOAT_EQ(pull(loud, 16)[8], 1.0f);
}

TEST(Mixer, StereoStreamsKeepTheirSides) {
  auto s = std::make_shared<AudioStream>();
  s->name = "stereo";
  s->rate = OUT;
  s->channels = 2;
  for (int i = 0; i < 100; ++i) {
    // Samples of a stereo stream alternate left and right; 16384 / 32768 is 0.5, and the opposite
    // sign on the right shows a swap or a mixdown.
    s->samples.push_back(16384);
    s->samples.push_back(-16384);
  }
  Mixer m(OUT, 1);
  m.play(m.create_voice(), s);
  auto out = pull(m, 10);
  EXPECT_NEAR(out[4], 0.5f, 1e-3);
  EXPECT_NEAR(out[5], -0.5f, 1e-3);
}

// The second constructor argument caps the voices. When they are used up create_voice() returns
// NO_VOICE, and a slot comes free only through release_voice().
TEST(Mixer, VoicePoolIsBoundedAndStaleIdsAreIgnored) {
  Mixer m(OUT, 3);
  VoiceId a = m.create_voice(), b = m.create_voice(), c = m.create_voice();
  EXPECT_NE(a, NO_VOICE);
  EXPECT_NE(b, NO_VOICE);
  EXPECT_NE(c, NO_VOICE);
  EXPECT_EQ(m.create_voice(), NO_VOICE);
  EXPECT_EQ(m.voices_in_use(), 3);

  m.release_voice(b);
  VoiceId d = m.create_voice();
  ASSERT_NE(d, NO_VOICE);
  EXPECT_NE(d, b) << "a reused slot gets a new id";
  // The released id no longer reaches the slot's new owner.
  m.play(d, level_stream("dc", 480, 0.5));
  // b was released and its slot may now belong to d, so stop() with the old id must change nothing
  // and play() with it must return false.
  m.stop(b);
  EXPECT_TRUE(m.is_playing(d));
  EXPECT_FALSE(m.play(b, level_stream("dc", 480, 0.5)));
  EXPECT_FALSE(m.play(d, nullptr));
  EXPECT_FALSE(m.is_playing(NO_VOICE));
}

TEST(AudioStreams, LoadOnceByNameAndRefuseWhatIsNotVorbis) {
  test::TempDir dir;
  auto junk = dir.path() / "junk.ogg";
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(junk) << "this is not an ogg file";
  auto real = test::assets_dir() / "audio" / "button3.ogg";
  std::string bytes = test::read_file(real);
  ASSERT_FALSE(bytes.empty()) << real;

  Mixer m;
  AudioStreamRef first = m.load_stream("button3", real.string());
  ASSERT_NE(first, nullptr) << m.last_error();
  EXPECT_EQ(first->channels, 1);
  EXPECT_GT(first->duration(), 0.01);
  // Once a name is cached the path is not looked at, so a stream cannot be replaced by loading
  // another file under the same name.
  EXPECT_EQ(m.load_stream("button3", "/no/such/file.ogg"), first) << "cached by name";

  // A failed load returns null and leaves the reason in last_error(), which differs for a bad
  // format and a file that cannot be opened.
  EXPECT_EQ(m.load_stream("junk", junk.string()), nullptr);
  EXPECT_NE(m.last_error().find("not an Ogg Vorbis stream"), std::string::npos) << m.last_error();
  EXPECT_EQ(m.find_stream("junk"), nullptr) << "failures are not cached";
  EXPECT_EQ(m.load_stream("gone", (dir.path() / "gone.ogg").string()), nullptr);
  EXPECT_NE(m.last_error().find("cannot open"), std::string::npos);

  std::string error;
  EXPECT_EQ(decode_ogg("", "empty", &error), nullptr);
  EXPECT_FALSE(error.empty());
  // A cut-off file never crashes; what decodes is at most the whole.
  AudioStreamRef half = decode_ogg(bytes.substr(0, bytes.size() / 2), "half", &error);
  // Either outcome is accepted: null, or a stream shorter than the whole.
  if (half) {
    EXPECT_LT(half->duration(), first->duration());
  }

  // Dropping the cache leaves playing voices their stream.
  VoiceId v = m.create_voice();
  m.play(v, first);
  // Clears the lookup by name only; the voice goes on playing the stream it was given.
  m.drop_streams();
  EXPECT_EQ(m.find_stream("button3"), nullptr);
  pull(m, 64);
  EXPECT_TRUE(m.is_playing(v));
}

// Decibels are 20 * log10(gain), so halving the gain gives about -6.02. Zero and negative gains
// have no logarithm and take the floor of -100. The way back from -100 is 0.00001 and not 0, so
// silence does not survive the round trip exactly.
TEST(AudioLevels, DecibelConversions) {
  EXPECT_DOUBLE_EQ(db_from_gain(1.0), 0.0);
  EXPECT_DOUBLE_EQ(db_from_gain(0.0), -100.0);
  EXPECT_DOUBLE_EQ(db_from_gain(-1.0), -100.0);
  EXPECT_NEAR(db_from_gain(0.5), -6.0206, 1e-4);
  EXPECT_NEAR(gain_from_db(-6.0206), 0.5, 1e-4);
  EXPECT_NEAR(gain_from_db(db_from_gain(0.4)), 0.4, 1e-12);
  EXPECT_NEAR(gain_from_db(-100.0), 0.00001, 1e-12);
}

TEST(RecordingAudio, RecordsCallsAndPlaysOutByHand) {
  RecordingAudio audio;
  // Registers a stream of 0.5 s under a name, so find_stream() works without a file.
  audio.provide_stream("step", 0.5);
  BusId sfx = audio.create_bus("MV SFX");
  audio.set_bus_gain(sfx, 0.5);
  VoiceId v = audio.create_voice(sfx);
  audio.set_gain(v, gain_from_db(-6.0));
  audio.set_rate(v, 2.0);
  ASSERT_TRUE(audio.play(v, audio.find_stream("step")));
  EXPECT_EQ(audio.stream_of(v), "step");
  EXPECT_EQ(audio.playing(), std::vector<std::string>{"step"});

  // advance() takes the place of the device clock. At rate 2, 0.1 s moves 0.2 s into the stream;
  // another 0.2 s would reach 0.6, past the 0.5 s end, so the voice finishes.
  audio.advance(0.1);
  EXPECT_NEAR(audio.position(v), 0.2, 1e-6);
  audio.advance(0.2);
  EXPECT_FALSE(audio.is_playing(v));
  EXPECT_TRUE(audio.is_finished(v));
  EXPECT_TRUE(audio.playing().empty());

  auto plays = audio.calls_of("play");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].voice, v);
  // The flag records whether the call succeeded: true for this play, false for the failed load
  // further down.
  EXPECT_TRUE(plays[0].flag);
  ASSERT_EQ(audio.calls_of("gain").size(), 1u);
  EXPECT_NEAR(audio.calls_of("gain")[0].value, gain_from_db(-6.0), 1e-12);
  EXPECT_EQ(audio.calls_of("bus_gain")[0].bus, sfx);

  EXPECT_EQ(audio.load_stream("missing", "/no/such.ogg"), nullptr);
  EXPECT_FALSE(audio.calls_of("load")[0].flag);
  EXPECT_FALSE(audio.last_error().empty());
}

// Sets one environment variable for a scope.
class ScopedEnv {
 public:
  // The name is kept as a pointer and not copied, so it must outlive the object; the tests pass
  // literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (had_) old_ = old;
    ::setenv(name, value, 1);
  }
  // Restores the old value or removes the variable again, so that later tests see the environment
  // as it was.
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  // Keeps a variable that was not set apart from one set to an empty string.
  bool had_ = false;
  std::string old_;
};

// The dummy driver gives a device that pulls samples like a real one.
TEST(SdlAudio, PlaysOnTheDummyDevice) {
  // Declared before the audio object, so the driver is chosen when the device opens and restored
  // only after it has been destroyed.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlAudio audio;
  ASSERT_TRUE(audio.available()) << audio.open_error();
  BusId music = audio.create_bus("MV Music");
  VoiceId v = audio.create_voice(music);
  // The stream lasts one second and the wait may take longer, so it loops.
  audio.set_loop(v, true);
  ASSERT_TRUE(audio.play(v, silent_stream("quiet", 1.0, 8000)));
  // The device pulls on its own thread, so poll for movement: at most 3000 sleeps of a
  // millisecond, ending as soon as the position leaves 0.
  for (int i = 0; i < 3000 && audio.position(v) <= 0.0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GT(audio.position(v), 0.0) << "the device thread pulls samples";
  audio.set_paused(v, true);
  EXPECT_TRUE(audio.is_paused(v));
}

// With an unknown driver the device cannot open, yet voices are still handed out and play()
// succeeds, so callers need no separate path. Nothing pulls samples, so the position stays at 0
// and the voice does not reach its end.
TEST(SdlAudio, NoDeviceMeansSilenceNotFailure) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  SdlAudio audio;
  EXPECT_FALSE(audio.available());
  EXPECT_FALSE(audio.open_error().empty());
  VoiceId v = audio.create_voice(audio.create_bus("MV SFX"));
  EXPECT_NE(v, NO_VOICE);
  EXPECT_TRUE(audio.play(v, silent_stream("quiet", 1.0)));
  EXPECT_TRUE(audio.is_playing(v));
  EXPECT_DOUBLE_EQ(audio.position(v), 0.0);
}

}  // namespace
}  // namespace tovel
