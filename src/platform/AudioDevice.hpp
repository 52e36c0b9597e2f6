#pragma once
// Sound output: named buses with a linear gain and a mute switch, a fixed
// pool of voices that each play one decoded stream, and streams loaded once
// by name from Ogg Vorbis files. Callers work in decibels at their players;
// the device itself works in linear gains (see gain_from_db / db_from_gain).
// Nothing throws; a failed load returns null and leaves `last_error`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovel {

// Decoded 16-bit PCM, interleaved, one or two channels. Immutable once
// made, so voices on the audio thread share it without copying.
struct AudioStream {
  std::string name;
  int rate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;

  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
  double duration() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};
using AudioStreamRef = std::shared_ptr<const AudioStream>;

// Decodes a whole Ogg Vorbis file held in memory; null with `error` for
// anything that is not a mono or stereo Vorbis stream.
AudioStreamRef decode_ogg(const std::string& bytes, const std::string& name, std::string* error = nullptr);
AudioStreamRef decode_ogg_file(const std::string& path, const std::string& name, std::string* error = nullptr);

// Silence of a given length, for fakes and tests that need a stream of a
// known duration without a file.
AudioStreamRef silent_stream(const std::string& name, double seconds, int rate = 1000);

// A level in dB at a player as a linear gain and back; the floor keeps
// log10 away from zero the way the game's settings expect.
double gain_from_db(double db);
double db_from_gain(double gain);  // 20*log10(max(0.00001, gain))

using BusId = int;
using VoiceId = uint32_t;
inline constexpr BusId MASTER_BUS = 0;
inline constexpr BusId NO_BUS = -1;
inline constexpr VoiceId NO_VOICE = 0;
inline constexpr double MIN_RATE = 0.1;
inline constexpr double MAX_RATE = 4.0;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // True when the sound is actually heard (a device is open).
  virtual bool available() const = 0;

  // Buses. The master bus (id 0, "Master") always exists and scales every
  // other bus. create_bus gives the existing id when the name is taken.
  virtual BusId create_bus(const std::string& name) = 0;
  virtual BusId find_bus(const std::string& name) const = 0;
  virtual void set_bus_gain(BusId bus, double gain) = 0;
  virtual void set_bus_mute(BusId bus, bool mute) = 0;
  virtual double bus_gain(BusId bus) const = 0;
  virtual bool bus_muted(BusId bus) const = 0;

  // Streams, loaded once by name; a second load of a name gives the cached
  // stream. `add_stream` registers one made elsewhere.
  virtual AudioStreamRef load_stream(const std::string& name, const std::string& path) = 0;
  virtual AudioStreamRef find_stream(const std::string& name) const = 0;
  virtual void add_stream(AudioStreamRef stream) = 0;
  virtual void drop_streams() = 0;

  // Voices come from a fixed pool; NO_VOICE when it is exhausted. A voice
  // keeps its stream, gain, rate and loop flag between plays.
  virtual VoiceId create_voice(BusId bus = MASTER_BUS) = 0;
  virtual void release_voice(VoiceId voice) = 0;
  virtual void set_voice_bus(VoiceId voice, BusId bus) = 0;

  // Starts the stream from `from_seconds` (clamped into the stream; looped
  // into it for a looping voice). False for an unknown voice or no stream.
  virtual bool play(VoiceId voice, AudioStreamRef stream, double from_seconds = 0.0) = 0;
  virtual void stop(VoiceId voice) = 0;
  // Pausing keeps the voice playing in place; it just stops advancing.
  virtual void set_paused(VoiceId voice, bool paused) = 0;
  virtual void set_gain(VoiceId voice, double gain) = 0;
  virtual void set_rate(VoiceId voice, double rate) = 0;  // clamped to 0.1 .. 4
  virtual void set_loop(VoiceId voice, bool loop) = 0;
  virtual void seek(VoiceId voice, double seconds) = 0;

  virtual double position(VoiceId voice) const = 0;  // seconds into the stream
  virtual bool is_playing(VoiceId voice) const = 0;  // started, not stopped, not ended
  virtual bool is_paused(VoiceId voice) const = 0;
  // The last play ran to the end of a non-looping stream.
  virtual bool is_finished(VoiceId voice) const = 0;

  const std::string& last_error() const { return last_error_; }

 protected:
  std::string last_error_;
};

}  // namespace tovel
