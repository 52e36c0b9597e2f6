/*
 * Renders voices into stereo float blocks. Callers set up buses, streams and voices through ids,
 * and each mix() reads that state, resamples every audible voice by linear interpolation and adds
 * it to the block. A voice's level is its own gain times its bus and the master, looked up once
 * per block, so changes are heard from the next mix(). Calls on unknown or outdated voice ids do
 * nothing or give a neutral answer.
 */
#include "platform/audio/Mixer.hpp"

#include <algorithm>
#include <cmath>

namespace tovel {

namespace {
constexpr uint32_t SLOT_BITS = 16;
// A voice id holds the slot number plus one in its low 16 bits and the slot's generation above
// them. Index 2 in generation 5 gives 5 * 65536 + 3 = 327683. A low part of 0 is never a voice.
constexpr uint32_t SLOT_MASK = (1u << SLOT_BITS) - 1;

// Replaces NaN and infinities before a clamp, since NaN would pass through it and spread into the
// mix.
double finite_or(double v, double def) { return std::isfinite(v) ? v : def; }
}  // namespace

Mixer::Mixer(int output_rate, int max_voices)
    : rate_(output_rate > 0 ? output_rate : DEFAULT_RATE) {
  buses_.push_back(Bus{"Master", 1.0, false});
  // The pool gets its size here and does not grow afterwards. The upper bound keeps index plus one
  // within the 16 slot bits.
  voices_.resize(static_cast<size_t>(std::clamp(max_voices, 1, static_cast<int>(SLOT_MASK) - 1)));
}

// ---- buses ----

BusId Mixer::create_bus(const std::string& name) {
  // Names are unique: asking again returns the existing bus with its gain and mute untouched.
  BusId found = find_bus(name);
  if (found != NO_BUS) return found;
  buses_.push_back(Bus{name, 1.0, false});
  return static_cast<BusId>(buses_.size() - 1);
}

BusId Mixer::find_bus(const std::string& name) const {
  for (size_t i = 0; i < buses_.size(); ++i)
    if (buses_[i].name == name) return static_cast<BusId>(i);
  return NO_BUS;
}

void Mixer::set_bus_gain(BusId bus, double gain) {
  if (bus >= 0 && bus < static_cast<BusId>(buses_.size())) buses_[bus].gain = std::max(0.0, finite_or(gain, 0.0));
}
void Mixer::set_bus_mute(BusId bus, bool mute) {
  if (bus >= 0 && bus < static_cast<BusId>(buses_.size())) buses_[bus].mute = mute;
}
double Mixer::bus_gain(BusId bus) const {
  return bus >= 0 && bus < static_cast<BusId>(buses_.size()) ? buses_[bus].gain : 0.0;
}
bool Mixer::bus_muted(BusId bus) const {
  return bus >= 0 && bus < static_cast<BusId>(buses_.size()) ? buses_[bus].mute : false;
}

// ---- streams ----

AudioStreamRef Mixer::load_stream(const std::string& name, const std::string& path) {
  // A cached name wins, and `path` is then not read.
  if (auto cached = find_stream(name)) return cached;
  std::string error;
  AudioStreamRef stream = decode_ogg_file(path, name, &error);
  if (!stream) {
    last_error_ = error;
    return nullptr;
  }
  streams_[name] = stream;
  return stream;
}

AudioStreamRef Mixer::find_stream(const std::string& name) const {
  auto it = streams_.find(name);
  return it == streams_.end() ? nullptr : it->second;
}

void Mixer::add_stream(AudioStreamRef stream) {
  // Replaces a stream already cached under that name. std::move is just a cast here; the pointer
  // is emptied inside the assignment, after the name was read.
  if (stream) streams_[stream->name] = std::move(stream);
}

// Voices keep their own reference, so a playing sound outlives the cache.
void Mixer::drop_streams() { streams_.clear(); }

// ---- voices ----

Mixer::Voice* Mixer::voice(VoiceId id) {
  uint32_t slot = (id & SLOT_MASK);
  if (slot == 0 || slot > voices_.size()) return nullptr;
  Voice& v = voices_[slot - 1];
  // The generation check rejects an id kept from before its slot was released and handed out
  // again.
  if (!v.used || v.generation != (id >> SLOT_BITS)) return nullptr;
  return &v;
}

const Mixer::Voice* Mixer::voice(VoiceId id) const { return const_cast<Mixer*>(this)->voice(id); }

VoiceId Mixer::create_voice(BusId bus) {
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (v.used) continue;
    uint16_t generation = static_cast<uint16_t>(v.generation + 1);
    // Resets everything from the slot's last user, gain, rate and loop included; the generation is
    // saved first so that it keeps counting.
    v = Voice{};
    v.used = true;
    v.generation = generation;
    v.bus = bus >= 0 && bus < static_cast<BusId>(buses_.size()) ? bus : MASTER_BUS;
    return (static_cast<VoiceId>(generation) << SLOT_BITS) | static_cast<VoiceId>(i + 1);
  }
  last_error_ = "no free voice";
  return NO_VOICE;
}

void Mixer::release_voice(VoiceId id) {
  if (Voice* v = voice(id)) {
    v->used = false;
    // Drops the reference now, so the samples are not held until the slot is reused.
    v->stream.reset();
    v->playing = false;
  }
}

void Mixer::set_voice_bus(VoiceId id, BusId bus) {
  if (Voice* v = voice(id)) v->bus = bus >= 0 && bus < static_cast<BusId>(buses_.size()) ? bus : MASTER_BUS;
}

// A start or seek position in stream frames: wrapped into a looping stream,
// clamped into a one-shot (past the end means it ends at the next pull).
double Mixer::place(const Voice& v, double seconds) {
  if (!v.stream) return 0.0;
  double frames = static_cast<double>(v.stream->frames());
  double pos = std::max(0.0, finite_or(seconds, 0.0)) * v.stream->rate;
  if (frames <= 0) return 0.0;
  // In a looping stream of 48000 frames at 48000 Hz, 2.5 seconds is frame 120000 and wraps to
  // 24000; a one-shot stops at 48000. The loop flag is read at this moment, so set it before play
  // or seek.
  if (v.loop) return std::fmod(pos, frames);
  return std::min(pos, frames);
}

bool Mixer::play(VoiceId id, AudioStreamRef stream, double from_seconds) {
  Voice* v = voice(id);
  if (!v) {
    last_error_ = "unknown voice";
    return false;
  }
  if (!stream) {
    last_error_ = "no stream";
    return false;
  }
  // The stream must be in place before the position is worked out from its rate and length. Gain,
  // rate and loop carry over from earlier settings.
  v->stream = std::move(stream);
  v->pos = place(*v, from_seconds);
  v->playing = true;
  v->paused = false;
  v->finished = false;
  // A fresh start begins at full level; only later changes are ramped.
  v->applied_gain = effective_gain(*v);
  return true;
}

void Mixer::stop(VoiceId id) {
  if (Voice* v = voice(id)) {
    v->playing = false;
    v->paused = false;
    // A stopped voice does not count as finished; that flag is for sounds that ran out by
    // themselves.
    v->finished = false;
    v->pos = 0.0;
  }
}

void Mixer::set_paused(VoiceId id, bool paused) {
  if (Voice* v = voice(id)) v->paused = paused;
}
void Mixer::set_gain(VoiceId id, double gain) {
  if (Voice* v = voice(id)) v->gain = std::max(0.0, finite_or(gain, 0.0));
}
void Mixer::set_rate(VoiceId id, double rate) {
  if (Voice* v = voice(id)) v->rate = std::clamp(finite_or(rate, 1.0), MIN_RATE, MAX_RATE);
}
void Mixer::set_loop(VoiceId id, bool loop) {
  if (Voice* v = voice(id)) v->loop = loop;
}
void Mixer::seek(VoiceId id, double seconds) {
  // Moves the position alone: a stopped or finished voice stays silent until play().
  if (Voice* v = voice(id)) v->pos = place(*v, seconds);
}

double Mixer::position(VoiceId id) const {
  const Voice* v = voice(id);
  if (!v || !v->stream || v->stream->rate <= 0) return 0.0;
  // Seconds within the stream, not time elapsed: at rate 2 it advances twice as fast as the
  // output.
  return v->pos / v->stream->rate;
}
bool Mixer::is_playing(VoiceId id) const {
  const Voice* v = voice(id);
  return v && v->playing;
}
bool Mixer::is_paused(VoiceId id) const {
  const Voice* v = voice(id);
  return v && v->playing && v->paused;
}
bool Mixer::is_finished(VoiceId id) const {
  const Voice* v = voice(id);
  return v && v->finished;
}

int Mixer::voices_in_use() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.used; }));
}

// ---- mixing ----

double Mixer::effective_gain(const Voice& v) const {
  const Bus& master = buses_[MASTER_BUS];
  const Bus& bus = buses_[static_cast<size_t>(v.bus)];
  if (master.mute || bus.mute) return 0.0;
  // A voice directly on the master has the master gain in `bus.gain` already, so it is not applied
  // twice. Voice 0.5, bus 0.8 and master 0.5 give 0.2.
  return v.gain * bus.gain * (v.bus == MASTER_BUS ? 1.0 : master.gain);
}

void Mixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  for (Voice& v : voices_)
    if (v.used && v.playing && !v.paused && v.stream) mix_voice(v, out, frames);
  // Clamped after all voices are summed, so a loud voice can still be cancelled by an opposite
  // one; 0.75 + 0.75 comes out as 1.
  for (size_t i = 0; i < static_cast<size_t>(frames) * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::mix_voice(Voice& v, float* out, int frames) {
  const AudioStream& s = *v.stream;
  const int64_t total = s.frames();
  // Ends an empty stream at once; the wrap and the sample lookup below need at least one frame.
  if (total <= 0 || s.rate <= 0) {
    v.playing = false;
    v.finished = true;
    return;
  }
  // Stream frames per output frame: 44100 Hz played at 48000 Hz and rate 1 advances 0.91875 each
  // time.
  const double step = static_cast<double>(s.rate) / rate_ * v.rate;
  const double target = effective_gain(v);
  // Gain changes are spread over the block so a fade or a mute does not click.
  const double start = v.applied_gain;
  const double slope = (target - start) / frames;
  const bool stereo = s.channels == 2;
  const float scale = 1.0f / 32768.0f;
  auto sample = [&](int64_t frame, int channel) -> float {
    // Interpolation reads one frame ahead, which may lie past the end. A loop blends into its
    // first frames, a one-shot repeats its last.
    if (frame >= total) {
      if (!v.loop) frame = total - 1;
      else frame %= total;
    }
    return s.samples[static_cast<size_t>(frame * s.channels + (stereo ? channel : 0))] * scale;
  };
  for (int i = 0; i < frames; ++i) {
    if (v.pos >= static_cast<double>(total)) {
      if (!v.loop) {
        v.playing = false;
        v.finished = true;
        v.pos = static_cast<double>(total);
        break;
      }
      // Keeps the overshoot so loops stay in time: position 100.4 in 100 frames becomes 0.4.
      v.pos = std::fmod(v.pos, static_cast<double>(total));
    }
    const int64_t at = static_cast<int64_t>(v.pos);
    const float frac = static_cast<float>(v.pos - static_cast<double>(at));
    // Counting from i + 1 makes the last frame land on the target: from 0 to 1 over four frames
    // gives 0.25, 0.5, 0.75, 1.
    const float g = static_cast<float>(start + slope * (i + 1));
    const float l0 = sample(at, 0), l1 = sample(at + 1, 0);
    const float left = l0 + (l1 - l0) * frac;
    float right = left;
    if (stereo) {
      const float r0 = sample(at, 1), r1 = sample(at + 1, 1);
      right = r0 + (r1 - r0) * frac;
    }
    out[2 * i] += left * g;
    out[2 * i + 1] += right * g;
    v.pos += step;
  }
  // Settles an end reached on the block's last step now, so is_finished() is true right after this
  // mix() and not one block later.
  if (v.playing && v.pos >= static_cast<double>(total)) {
    if (v.loop) {
      v.pos = std::fmod(v.pos, static_cast<double>(total));
    } else {
      v.playing = false;
      v.finished = true;
      v.pos = static_cast<double>(total);
    }
  }
  v.applied_gain = target;
}

}  // namespace tovel
