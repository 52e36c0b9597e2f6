/*
 * Passes audio calls on to a real Mixer and appends a record of each one that can change the
 * sound. The mixer acts first, so the record can hold its result: the new id, or whether a load or
 * play succeeded. Beside the mixer, two lists remember the living voices and the stream name each
 * last played, which playing() joins with the mixer's state. Nothing sounds or moves by itself:
 * time passes only in advance().
 */
#include "platform/fake/RecordingAudio.hpp"

#include <algorithm>
#include <cmath>

namespace tovel {

RecordingAudio::RecordingAudio() = default;

BusId RecordingAudio::create_bus(const std::string& name) {
  BusId id = mixer_.create_bus(name);
  record({"create_bus", NO_VOICE, id, name, 0.0, false});
  return id;
}

void RecordingAudio::set_bus_gain(BusId bus, double gain) {
  mixer_.set_bus_gain(bus, gain);
  record({"bus_gain", NO_VOICE, bus, "", gain, false});
}

void RecordingAudio::set_bus_mute(BusId bus, bool mute) {
  mixer_.set_bus_mute(bus, mute);
  record({"bus_mute", NO_VOICE, bus, "", 0.0, mute});
}

AudioStreamRef RecordingAudio::load_stream(const std::string& name, const std::string& path) {
  AudioStreamRef s = mixer_.load_stream(name, path);
  if (!s) last_error_ = mixer_.last_error();
  // A failed load is recorded too, with the flag false.
  record({"load", NO_VOICE, NO_BUS, name, 0.0, s != nullptr});
  return s;
}

void RecordingAudio::drop_streams() {
  mixer_.drop_streams();
  record({"drop_streams", NO_VOICE, NO_BUS, "", 0.0, false});
}

// Made at the mixer's own rate and left out of the call records, so a test's setup does not show
// up in its assertions.
void RecordingAudio::provide_stream(const std::string& name, double seconds) {
  mixer_.add_stream(silent_stream(name, seconds, RATE));
}

VoiceId RecordingAudio::create_voice(BusId bus) {
  VoiceId v = mixer_.create_voice(bus);
  if (v == NO_VOICE) last_error_ = mixer_.last_error();
  else voices_.push_back(v);
  record({"create_voice", v, bus, "", 0.0, false});
  return v;
}

void RecordingAudio::release_voice(VoiceId voice) {
  mixer_.release_voice(voice);
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
  // Forget the name as well, or stream_of() would go on answering for a released voice.
  voice_streams_.erase(std::remove_if(voice_streams_.begin(), voice_streams_.end(),
                                      [voice](const auto& p) { return p.first == voice; }),
                       voice_streams_.end());
  record({"release_voice", voice, NO_BUS, "", 0.0, false});
}

void RecordingAudio::set_voice_bus(VoiceId voice, BusId bus) {
  mixer_.set_voice_bus(voice, bus);
  record({"voice_bus", voice, bus, "", 0.0, false});
}

bool RecordingAudio::play(VoiceId voice, AudioStreamRef stream, double from_seconds) {
  // Take the name now, because the stream is moved into the mixer on the next line; a null stream
  // is recorded with an empty name.
  std::string name = stream ? stream->name : "";
  bool ok = mixer_.play(voice, std::move(stream), from_seconds);
  if (!ok) last_error_ = mixer_.last_error();
  // Only a successful play changes the remembered name; after a failed one stream_of() still gives
  // the earlier stream.
  if (ok) {
    auto it = std::find_if(voice_streams_.begin(), voice_streams_.end(),
                           [voice](const auto& p) { return p.first == voice; });
    // Keep one entry per voice: stream_of() returns the first match, so a second entry would never
    // be seen.
    if (it == voice_streams_.end()) voice_streams_.emplace_back(voice, name);
    else it->second = name;
  }
  record({"play", voice, NO_BUS, name, from_seconds, ok});
  return ok;
}

void RecordingAudio::stop(VoiceId voice) {
  mixer_.stop(voice);
  record({"stop", voice, NO_BUS, "", 0.0, false});
}

void RecordingAudio::set_paused(VoiceId voice, bool paused) {
  mixer_.set_paused(voice, paused);
  record({"pause", voice, NO_BUS, "", 0.0, paused});
}

void RecordingAudio::set_gain(VoiceId voice, double gain) {
  mixer_.set_gain(voice, gain);
  record({"gain", voice, NO_BUS, "", gain, false});
}

void RecordingAudio::set_rate(VoiceId voice, double rate) {
  mixer_.set_rate(voice, rate);
  record({"rate", voice, NO_BUS, "", rate, false});
}

void RecordingAudio::set_loop(VoiceId voice, bool loop) {
  mixer_.set_loop(voice, loop);
  record({"loop", voice, NO_BUS, "", 0.0, loop});
}

void RecordingAudio::seek(VoiceId voice, double seconds) {
  mixer_.seek(voice, seconds);
  record({"seek", voice, NO_BUS, "", seconds, false});
}

void RecordingAudio::advance(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  // Rounds to whole frames of 1 ms: 0.0004 s gives 0 frames and moves nothing, and many such small
  // steps do not add up.
  int frames = static_cast<int>(std::llround(seconds * RATE));
  // Two floats per frame, for left and right. The samples are thrown away; mixing is what moves
  // the positions on.
  std::vector<float> scratch(512 * 2);
  while (frames > 0) {
    // Mix in blocks that fit the buffer: 1.5 s is 1500 frames, mixed as 512, 512 and 476.
    int n = std::min(frames, 512);
    mixer_.mix(scratch.data(), n);
    frames -= n;
  }
}

std::vector<AudioCall> RecordingAudio::calls_of(const std::string& op) const {
  std::vector<AudioCall> out;
  for (const auto& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

// The name outlives stop() and the end of the stream; it goes only with release_voice().
std::string RecordingAudio::stream_of(VoiceId voice) const {
  for (const auto& [v, name] : voice_streams_)
    if (v == voice) return name;
  return "";
}

std::vector<std::string> RecordingAudio::playing() const {
  std::vector<std::string> out;
  // voices_ keeps the order of creation, so the result does not depend on which voice started
  // first. Two voices on one stream give its name twice.
  for (VoiceId v : voices_)
    if (mixer_.is_playing(v)) out.push_back(stream_of(v));
  return out;
}

}  // namespace tovel
