/*
 * Plays a Mixer through an SDL audio device. SDL calls callback() on its own thread to fetch
 * samples while the game calls the other methods, so those take the device lock around their use
 * of the mixer. If no device opens, the mixer still exists and accepts calls, but nothing drives
 * it. Each lock lasts for one call, so a block may be mixed between two calls in a row.
 */
#include "platform/sdl/SdlAudio.hpp"

#include <SDL.h>


namespace tovel {

// Holds the device lock for a scope, which keeps callback() out of the mixer. Without a device
// there is no callback to keep out, and it does nothing. It cannot be copied, since a copy would
// unlock a second time.
class SdlAudio::Lock {
 public:
  explicit Lock(const SdlAudio& a) : device_(a.device_) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  ~Lock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

SdlAudio::SdlAudio(int max_voices) {
  // Stays at the default when no device opens, so the mixer has a valid rate in silence too.
  int rate = Mixer::DEFAULT_RATE;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    open_error_ = SDL_GetError();
  } else {
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = Mixer::DEFAULT_RATE;
    // Native-endian float stereo is what callback() casts the buffer to; change the format or
    // channels only together with it.
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the frequency may differ from what was asked; SDL converts the rest. The mixer is
    // therefore built with have.freq, or sounds would play at the wrong speed and pitch.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) open_error_ = SDL_GetError();
    else rate = have.freq;
  }
  // The callback cannot run before unpausing, so the mixer is in place in time.
  mixer_ = std::make_unique<Mixer>(rate, max_voices);
  // Without a device the game simply runs silent; open_error() says why.
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  // Close the device first: once this returns the callback no longer runs, so the mixer can go.
  // Clearing device_ turns any later Lock into a no-op.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  mixer_.reset();
  // Quit only what was started, as SDL counts the starts of a subsystem and other users may still
  // need it.
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::callback(void* self, unsigned char* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  // SDL holds the device lock while it calls us.
  audio->mixer_->mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

int SdlAudio::output_rate() const { return mixer_->output_rate(); }

BusId SdlAudio::create_bus(const std::string& name) {
  Lock lock(*this);
  return mixer_->create_bus(name);
}
BusId SdlAudio::find_bus(const std::string& name) const {
  Lock lock(*this);
  return mixer_->find_bus(name);
}
void SdlAudio::set_bus_gain(BusId bus, double gain) {
  Lock lock(*this);
  mixer_->set_bus_gain(bus, gain);
}
void SdlAudio::set_bus_mute(BusId bus, bool mute) {
  Lock lock(*this);
  mixer_->set_bus_mute(bus, mute);
}
double SdlAudio::bus_gain(BusId bus) const {
  Lock lock(*this);
  return mixer_->bus_gain(bus);
}
bool SdlAudio::bus_muted(BusId bus) const {
  Lock lock(*this);
  return mixer_->bus_muted(bus);
}

AudioStreamRef SdlAudio::load_stream(const std::string& name, const std::string& path) {
  // find_stream() takes and releases the lock itself, so none is held when decoding starts. A
  // cached name wins and path is then not read.
  if (auto cached = find_stream(name)) return cached;
  // Decoding takes a while; do it outside the lock so the sound keeps going.
  std::string error;
  AudioStreamRef stream = decode_ogg_file(path, name, &error);
  if (!stream) {
    // A failed decode leaves the mixer untouched, so the same name can be tried again.
    last_error_ = error;
    return nullptr;
  }
  Lock lock(*this);
  mixer_->add_stream(stream);
  return stream;
}
AudioStreamRef SdlAudio::find_stream(const std::string& name) const {
  Lock lock(*this);
  return mixer_->find_stream(name);
}
void SdlAudio::add_stream(AudioStreamRef stream) {
  Lock lock(*this);
  mixer_->add_stream(std::move(stream));
}
void SdlAudio::drop_streams() {
  Lock lock(*this);
  mixer_->drop_streams();
}

VoiceId SdlAudio::create_voice(BusId bus) {
  Lock lock(*this);
  VoiceId v = mixer_->create_voice(bus);
  // Copied while the lock is still held, so the message belongs to this attempt.
  if (v == NO_VOICE) last_error_ = mixer_->last_error();
  return v;
}
void SdlAudio::release_voice(VoiceId voice) {
  Lock lock(*this);
  mixer_->release_voice(voice);
}
void SdlAudio::set_voice_bus(VoiceId voice, BusId bus) {
  Lock lock(*this);
  mixer_->set_voice_bus(voice, bus);
}

bool SdlAudio::play(VoiceId voice, AudioStreamRef stream, double from_seconds) {
  Lock lock(*this);
  bool ok = mixer_->play(voice, std::move(stream), from_seconds);
  // On success last_error_ keeps its earlier text, so go by the returned value.
  if (!ok) last_error_ = mixer_->last_error();
  return ok;
}
void SdlAudio::stop(VoiceId voice) {
  Lock lock(*this);
  mixer_->stop(voice);
}
void SdlAudio::set_paused(VoiceId voice, bool paused) {
  Lock lock(*this);
  mixer_->set_paused(voice, paused);
}
void SdlAudio::set_gain(VoiceId voice, double gain) {
  Lock lock(*this);
  mixer_->set_gain(voice, gain);
}
void SdlAudio::set_rate(VoiceId voice, double rate) {
  Lock lock(*this);
  mixer_->set_rate(voice, rate);
}
void SdlAudio::set_loop(VoiceId voice, bool loop) {
  Lock lock(*this);
  mixer_->set_loop(voice, loop);
}
void SdlAudio::seek(VoiceId voice, double seconds) {
  Lock lock(*this);
  mixer_->seek(voice, seconds);
}

double SdlAudio::position(VoiceId voice) const {
  // Reads lock too, because the audio thread moves positions on while it mixes. The answer may be
  // out of date as soon as the lock is released.
  Lock lock(*this);
  return mixer_->position(voice);
}
bool SdlAudio::is_playing(VoiceId voice) const {
  Lock lock(*this);
  return mixer_->is_playing(voice);
}
bool SdlAudio::is_paused(VoiceId voice) const {
  Lock lock(*this);
  return mixer_->is_paused(voice);
}
bool SdlAudio::is_finished(VoiceId voice) const {
  Lock lock(*this);
  return mixer_->is_finished(voice);
}

}  // namespace tovel
