#pragma once
// The mixing core behind every real audio output: the device's state plus a
// pull function that renders stereo float frames. It takes no lock; the SDL
// backend locks around it because SDL pulls on its own thread. Tests drive it
// directly by pulling samples.
#include <map>
#include <string>
#include <vector>

#include "platform/AudioDevice.hpp"

namespace tovel {

class Mixer final : public AudioDevice {
 public:
  static constexpr int DEFAULT_RATE = 48000;
  static constexpr int DEFAULT_VOICES = 96;

  explicit Mixer(int output_rate = DEFAULT_RATE, int max_voices = DEFAULT_VOICES);

  bool available() const override { return true; }

  BusId create_bus(const std::string& name) override;
  BusId find_bus(const std::string& name) const override;
  void set_bus_gain(BusId bus, double gain) override;
  void set_bus_mute(BusId bus, bool mute) override;
  double bus_gain(BusId bus) const override;
  bool bus_muted(BusId bus) const override;

  AudioStreamRef load_stream(const std::string& name, const std::string& path) override;
  AudioStreamRef find_stream(const std::string& name) const override;
  void add_stream(AudioStreamRef stream) override;
  void drop_streams() override;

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

  double position(VoiceId voice) const override;
  bool is_playing(VoiceId voice) const override;
  bool is_paused(VoiceId voice) const override;
  bool is_finished(VoiceId voice) const override;

  // Renders `frames` interleaved stereo frames into `out`, replacing what
  // was there, and advances every playing voice.
  void mix(float* out, int frames);

  int output_rate() const { return rate_; }
  int voices_in_use() const;

 private:
  struct Bus {
    std::string name;
    double gain = 1.0;
    bool mute = false;
  };
  struct Voice {
    bool used = false;
    uint16_t generation = 0;
    BusId bus = MASTER_BUS;
    AudioStreamRef stream;
    double pos = 0.0;  // in stream frames
    double gain = 1.0;
    double applied_gain = 0.0;  // last block's effective gain, for ramps
    double rate = 1.0;
    bool loop = false;
    bool playing = false;
    bool paused = false;
    bool finished = false;
  };

  Voice* voice(VoiceId id);
  const Voice* voice(VoiceId id) const;
  double effective_gain(const Voice& v) const;
  static double place(const Voice& v, double seconds);
  void mix_voice(Voice& v, float* out, int frames);

  int rate_;
  std::vector<Bus> buses_;
  std::vector<Voice> voices_;
  std::map<std::string, AudioStreamRef> streams_;
};

}  // namespace tovel
