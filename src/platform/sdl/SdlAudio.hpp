#pragma once
// The mixer on the SDL audio device. SDL pulls samples on its own thread,
// so every call takes the device lock around the mixer. When no device
// opens the game runs silent: every call still works, nothing is heard and
// voices do not advance.
#include <memory>
#include <string>

#include "platform/AudioDevice.hpp"
#include "platform/audio/Mixer.hpp"

namespace tovel {

class SdlAudio final : public AudioDevice {
 public:
  explicit SdlAudio(int max_voices = Mixer::DEFAULT_VOICES);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool available() const override { return device_ != 0; }
  // Why no device opened ("" when one did).
  const std::string& open_error() const { return open_error_; }
  int output_rate() const;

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

 private:
  class Lock;
  static void callback(void* self, unsigned char* stream, int len);

  uint32_t device_ = 0;
  bool subsystem_ = false;
  std::string open_error_;
  std::unique_ptr<Mixer> mixer_;  // made once the output rate is known
};

}  // namespace tovel
