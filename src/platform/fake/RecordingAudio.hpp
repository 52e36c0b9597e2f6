#pragma once
// An audio device for tests: behaves like the real mixer (voices end, loop,
// pause and report positions as time is advanced by hand) and records every
// call that changes what is heard, for assertions.
#include <string>
#include <vector>

#include "platform/AudioDevice.hpp"
#include "platform/audio/Mixer.hpp"

namespace tovel {

struct AudioCall {
  std::string op;        // "play", "stop", "gain", "bus_gain", ... (see RecordingAudio)
  VoiceId voice = NO_VOICE;
  BusId bus = NO_BUS;
  std::string name;      // stream name (play, load) or bus name (create_bus)
  double value = 0.0;    // gain, rate, seek or start position
  bool flag = false;     // mute, pause, loop; for load: whether it succeeded
};

class RecordingAudio final : public AudioDevice {
 public:
  RecordingAudio();

  bool available() const override { return available_; }
  void set_available(bool on) { available_ = on; }

  BusId create_bus(const std::string& name) override;
  BusId find_bus(const std::string& name) const override { return mixer_.find_bus(name); }
  void set_bus_gain(BusId bus, double gain) override;
  void set_bus_mute(BusId bus, bool mute) override;
  double bus_gain(BusId bus) const override { return mixer_.bus_gain(bus); }
  bool bus_muted(BusId bus) const override { return mixer_.bus_muted(bus); }

  // Loads real files; a name given to provide_stream loads without one.
  AudioStreamRef load_stream(const std::string& name, const std::string& path) override;
  AudioStreamRef find_stream(const std::string& name) const override { return mixer_.find_stream(name); }
  void add_stream(AudioStreamRef stream) override { mixer_.add_stream(std::move(stream)); }
  void drop_streams() override;
  // Registers a silent stream of the given length under `name`.
  void provide_stream(const std::string& name, double seconds);

  VoiceId create_voice(BusId bus = MASTER_BUS) override;
  void release_voice(VoiceId voice) override;
  void set_voice_bus(VoiceId voice, BusId bus) override;

  bool play(VoiceId voice, AudioStreamRef stream, double from_seconds = 0.0) override;
  void stop(VoiceId voice) override;
  void set_paused(VoiceId voice, bool paused) override;
  void set_gain(VoiceId voice, double gain) override;
  void set_rate(VoiceId voice, double rate) override;
  void set_loop(VoiceId voice, bool loop) override;
  void seek(VoiceId voice, double seconds) override;

  double position(VoiceId voice) const override { return mixer_.position(voice); }
  bool is_playing(VoiceId voice) const override { return mixer_.is_playing(voice); }
  bool is_paused(VoiceId voice) const override { return mixer_.is_paused(voice); }
  bool is_finished(VoiceId voice) const override { return mixer_.is_finished(voice); }

  // Moves playing voices on by `seconds` of sound (rates and loops apply).
  void advance(double seconds);

  const std::vector<AudioCall>& calls() const { return calls_; }
  std::vector<AudioCall> calls_of(const std::string& op) const;
  void clear_calls() { calls_.clear(); }
  // Name of the stream the voice last played ("" when none).
  std::string stream_of(VoiceId voice) const;
  // Names of the streams playing now, in voice order.
  std::vector<std::string> playing() const;
  int voices_in_use() const { return mixer_.voices_in_use(); }

 private:
  void record(AudioCall call) { calls_.push_back(std::move(call)); }

  // Low output rate: the fake only needs positions, not sound.
  static constexpr int RATE = 1000;
  Mixer mixer_{RATE};
  bool available_ = true;
  std::vector<AudioCall> calls_;
  std::vector<std::pair<VoiceId, std::string>> voice_streams_;
  std::vector<VoiceId> voices_;
};

}  // namespace tovel
