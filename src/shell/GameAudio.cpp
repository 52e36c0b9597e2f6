/*
 * Turns sound names, node keys, event ids and model cues into voices on one audio device. Setup
 * has to run first: it creates the buses and the fixed players, and until then play refuses
 * everything. Cues, events and source nodes all end in play, which takes its streams from a cache
 * and its voices from a bounded pool. Settings reach the device through the buses, so sounds
 * already running follow a volume change. Suspending pauses the long-running players but cuts
 * one-shots, and shutdown silences the voices before it lets go of the streams.
 */
#include "shell/GameAudio.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/AudioSettings.hpp"
#include "model/RuntimeState.hpp"
#include "shell/audio/AudioSituation.hpp"

namespace tovel {

namespace {

constexpr std::array<const char*, 3> AMBIENCE = {"sea", "night1", "fire"};
constexpr std::array<const char*, 8> HURT_VOICES = {"man1",   "man2",   "man3",   "woman1",
                                                    "woman2", "woman3", "woman4", "woman5"};
constexpr std::array<const char*, 3> IMPACTS = {"A009-B00007", "A009-B00009", "A009-B00011"};

// Needed before clamping, since std::clamp passes a NaN straight through.
double finite_or(double v, double def) { return std::isfinite(v) ? v : def; }

}  // namespace

GameAudio::GameAudio(AudioDevice& device, std::shared_ptr<const AudioContract> contract, std::string assets_dir,
                     uint64_t seed)
    : device_(device),
      contract_(contract ? std::move(contract) : std::make_shared<const AudioContract>()),
      assets_dir_(std::move(assets_dir)),
      rng_(seed) {}

GameAudio::~GameAudio() {
  // This reaches the device, which must therefore outlive this object.
  if (!shut_down) shutdown();
}

BusId GameAudio::bus(const std::string& category) const {
  auto it = buses_.find(category);
  // Unknown categories, and calls made before setup, land on the master bus.
  return it == buses_.end() ? MASTER_BUS : it->second;
}

void GameAudio::setup(VoiceId music_player) {
  // The buses come first because each voice created below is assigned to one. A bus the device
  // already has under that name is reused, not duplicated.
  for (const auto& b : AudioSettings::BUSES) {
    BusId id = device_.find_bus(b.name);
    buses_[b.category] = id != NO_BUS ? id : device_.create_bus(b.name);
  }
  music = music_player != NO_VOICE ? music_player : device_.create_voice(bus("music"));
  // A player handed in by the caller may sit on another bus, so it is moved to the music bus.
  device_.set_voice_bus(music, bus("music"));
  device_.set_gain(music, 1.0);  // 0 dB
  outside_music = device_.create_voice(bus("music"));
  muted_record = device_.create_voice(bus("music"));
  // Turned down to -100 dB instead of being stopped, so its playback position keeps advancing
  // unheard.
  set_level(muted_record, gain_from_db(-100.0));
  for (const char* name : AMBIENCE) ambient[name] = device_.create_voice(bus("ambient"));
  mixer_voice = device_.create_voice(bus("sfx"));
  set_up_ = true;
  shut_down = false;
}

// ---------------------------------------------------------------- settings

void GameAudio::apply(RuntimeState& m) {
  // Also runs for each cue through receive, so a changed setting takes effect before that cue is
  // played.
  AudioSettings::initialize(m);
  enabled = get_bool(m.settings, "audio", false);
  const double master = AudioSettings::volume(m, "master_volume");
  for (const auto& b : AudioSettings::BUSES) {
    BusId id = bus(b.category);
    // Master and category volumes multiply: 0.5 and 0.4 give 0.2.
    double gain = master * AudioSettings::volume(m, b.volume_key);
    // A gain of zero has no finite level in decibels, so silence is done by muting.
    device_.set_bus_mute(id, !enabled || gain <= 0);
    device_.set_bus_gain(id, gain_from_db(db_from_gain(gain)));
  }
  if (enabled) return;
  // Off resets the music, so turning it on again starts the wanted track anew.
  device_.stop(music);
  device_.stop(outside_music);
  current_music.clear();
  requested_music.clear();
  music_wait = 0;
  previous_view.clear();
  clear_muted_record();
  for (const auto& [name, voice] : ambient) device_.stop(voice);
  // The pooled voices are stopped but stay in the pool for reuse, unlike the scoped loops, which
  // are released below.
  for (VoiceId v : voices) device_.stop(v);
  mixer_sound(false);
  clear_scoped();
  foot_cursors.clear();
  training_foot_cursors.clear();
}

// ---------------------------------------------------------------- streams

AudioStreamRef GameAudio::stream(const std::string& name, bool loop) {
  const std::string resolved = contract_->resolve(name);
  // Looping and one-shot use get separate entries, such as "x:true" and "x:false". The name is
  // resolved first, so names with the same target share a stream.
  const std::string key = resolved + (loop ? ":true" : ":false");
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto asset = contract_->assets.find(resolved);
  if (asset == contract_->assets.end()) return nullptr;
  // Contract paths are "assets/audio/…"; the assets folder may live anywhere.
  std::string relative = asset->second.substr(std::string("assets/").size());
  // Failed loads are not remembered, so the next request tries the file again. The path is rebuilt
  // without its prefix: "assets/audio/a.ogg" is read from audio/a.ogg under the assets folder.
  AudioStreamRef s = device_.load_stream(key, assets_dir_ + "/" + relative);
  if (!s) return nullptr;
  cache_[key] = s;
  return s;
}

void GameAudio::set_level(VoiceId voice, double gain) { device_.set_gain(voice, gain_from_db(db_from_gain(gain))); }

bool GameAudio::start_loop(VoiceId voice, const std::string& name, double from) {
  AudioStreamRef s = stream(name, true);
  // A missing stream leaves the voice as it was, and the caller learns of it from the false
  // result.
  if (!s) return false;
  device_.set_loop(voice, true);
  return device_.play(voice, s, from);
}

// ---------------------------------------------------------------- one-shots

bool GameAudio::play(const std::string& name, double volume, double pitch, VoiceId voice) {
  // Written as a negated comparison so that a NaN volume is refused along with zero and negative
  // ones.
  if (!enabled || suspended || !set_up_ || !(volume > 0)) return false;
  AudioStreamRef s = stream(name, false);
  if (!s) return false;
  // A voice given by the caller bypasses the pool, so it can neither be taken over by another
  // one-shot nor grow the pool.
  if (voice == NO_VOICE) {
    for (VoiceId v : voices) {
      if (!device_.is_playing(v)) {
        voice = v;
        break;
      }
    }
  }
  // The pool grows only when all its voices are busy, up to MAX_VOICES.
  if (voice == NO_VOICE && static_cast<int>(voices.size()) < MAX_VOICES) {
    voice = device_.create_voice(bus("sfx"));
    if (voice != NO_VOICE) voices.push_back(voice);
  }
  if (voice == NO_VOICE && !voices.empty()) {
    // The oldest sound gives way to the newest.
    voice = voices.front();
    // Moving the voice to the back makes the next takeover pick a different one.
    voices.erase(voices.begin());
    voices.push_back(voice);
    device_.stop(voice);
  }
  if (voice == NO_VOICE) return false;
  // The range tops out at 2.0, so a row may be up to twice as loud as its recording; an infinite
  // volume passes the first check but ends at the bottom of the range.
  device_.set_gain(voice, gain_from_db(db_from_gain(std::clamp(finite_or(volume, 0.0), 0.00001, 2.0))));
  device_.set_rate(voice, std::clamp(finite_or(pitch, 1.0), 0.1, 4.0));
  device_.set_loop(voice, false);
  device_.play(voice, s, 0.0);
  return true;
}

void GameAudio::mixer_sound(bool on) {
  if (mixer_voice == NO_VOICE) return;
  if (on) {
    // Uses its own voice so that switching the mixer off can stop exactly this sound.
    play("hehceng2", 0.4, 0.8, mixer_voice);
  } else {
    device_.stop(mixer_voice);
  }
}

void GameAudio::event(int64_t id) {
  auto it = contract_->events.find(id);
  if (it == contract_->events.end()) return;
  // One id may have several rows, and they all start together.
  for (const AudioEventRow& row : it->second) play(row.sound, row.volume, row.pitch);
}

double GameAudio::source_gain(const AudioNode& row, double x, double camera) const {
  // Without a positive distance the sound has no falloff and plays at its row volume everywhere.
  if (!(row.distance > 0)) return row.volume;
  double away = std::abs(finite_or(x, 0.0) - (finite_or(camera, 0.0) + LISTENER_X));
  // The falloff is linear from the middle of the view. With volume 0.8, distance 500, camera 0 and
  // x 625, the source is 250 away and the gain is 0.4.
  return row.volume * std::clamp(1.0 - away / row.distance, 0.0, 1.0);
}

void GameAudio::source_node(const std::string& key, double x, double camera) {
  const AudioNode* row = contract_->node(key);
  // Looping nodes are left out, because play always starts its sound as a one-shot.
  if (!row || row->loop) return;
  double gain = source_gain(*row, x, camera);
  // A source out of earshot is dropped here, so it takes no voice from the pool.
  if (gain > 0) play(row->sound, gain, row->pitch);
}

// ---------------------------------------------------------------- cues

void GameAudio::receive(RuntimeState& m, const Value& cue) {
  apply(m);
  if (!enabled || suspended) return;
  // The camera offset counts only while a dungeon is running; otherwise positions are measured on
  // the unscrolled canvas.
  const double camera = get_text(m.dungeon, "state") == "running" ? AudioSituation::dungeon_camera(m) : 0.0;
  const std::string kind = get_text(cue, "kind");
  if (kind == "sound_id") {
    event(get_int(cue, "id"));
  } else if (kind == "sound_node") {
    source_node(get_text(cue, "source"), get_real(cue, "x", LISTENER_X), camera);
  } else if (kind == "notification_sound") {
    auto it = contract_->notice_audio.find(get_int(cue, "id"));
    if (it != contract_->notice_audio.end())
      for (int64_t id : it->second) event(id);
  } else if (kind == "actor_spawn_sound") {
    auto it = contract_->spawn_sounds.find(get_int(cue, "actor"));
    if (it != contract_->spawn_sounds.end())
      for (const std::string& key : it->second) source_node(key, get_real(cue, "x"), camera);
  } else if (kind == "hurt_voice") {
    int64_t voice = get_int(cue, "voice");
    // Voices are numbered from 1, so 4 picks "woman1" and plays "woman1_1" or "woman1_2". The
    // check keeps a bad number from indexing outside the array.
    if (voice < 1 || voice > static_cast<int64_t>(HURT_VOICES.size())) return;
    std::string name = std::string(HURT_VOICES[static_cast<size_t>(voice - 1)]) + "_" +
                       std::to_string(rng_.randi_range(1, 2));
    double away = std::abs(get_real(cue, "x") - (camera + LISTENER_X));
    // Fades to nothing at half a canvas width from the middle, so a hero at the edge of the view
    // is silent, and one 187.5 away plays at half volume.
    play(name, std::clamp(1.0 - away / LISTENER_X, 0.0, 1.0), 1.0);
  } else if (kind == "impact_sound") {
    source_node(IMPACTS[static_cast<size_t>(rng_.randi_range(0, 2))], get_real(cue, "x"), camera);
  }
}

// ---------------------------------------------------------------- lifecycle

void GameAudio::set_suspended(bool on) {
  suspended = on;
  // These players are paused, not stopped, so they carry on from the same position after resuming.
  std::vector<VoiceId> held = {music, outside_music, muted_record};
  for (const auto& [name, voice] : ambient) held.push_back(voice);
  for (const auto& [key, loop] : scoped) held.push_back(loop.voice);
  for (VoiceId v : held)
    if (v != NO_VOICE) device_.set_paused(v, on);
  if (on) {
    // One-shots are cut for good, as their moment will have passed by the time the game resumes.
    for (VoiceId v : voices) device_.stop(v);
    if (mixer_voice != NO_VOICE) device_.stop(mixer_voice);
  }
}

void GameAudio::clear_scoped() {
  for (const auto& [key, loop] : scoped) {
    device_.stop(loop.voice);
    // Scoped voices are made for one loop each, so they go back to the device; clearing the map
    // afterwards leaves no released ids behind.
    device_.release_voice(loop.voice);
  }
  scoped.clear();
}

void GameAudio::shutdown() {
  clear_scoped();
  for (VoiceId v : voices) device_.stop(v);
  for (const auto& [name, voice] : ambient) device_.stop(voice);
  for (VoiceId v : {music, outside_music, muted_record, mixer_voice})
    if (v != NO_VOICE) device_.stop(v);
  // Comes after the stops above, so those voices are no longer playing from streams that are being
  // dropped.
  cache_.clear();
  device_.drop_streams();
  shut_down = true;
}

}  // namespace tovel
