#pragma once
// Everything the player hears, on one audio device: the music player and
// the camp theme under it, a silent player that keeps a chosen record
// running through battles and training, the three camp ambience loops, a
// pool of one-shot voices, the mixer's own voice and the looping sounds of
// the battle scene. What each sound is comes from the audio contract; the
// game names sounds only by asset name, node key or event id.
//
// Driven three ways: `update` once a frame (music, ambience, footsteps and
// battle loops follow the situation), `receive` for the model's cues, and
// direct calls from screens (`play`, `event`, `source_node`).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Rng.hpp"
#include "base/Value.hpp"
#include "model/AudioContract.hpp"
#include "platform/AudioDevice.hpp"

namespace tovel {

class RuntimeState;

// What the main scene tells the audio each frame.
struct AudioFrame {
  std::string view;             // the screen that decides the music ("intro" during the film)
  bool in_tavern = false;
  int64_t selected_uid = 0;     // the hero selected in the party view
  double delta = 0.0;           // frame time in seconds
  double camp_origin = 270.0;   // the camp camera's left edge
  double entry_fraction = -1.0; // progress of the camp entry from the title; -1 when none
  double scene_ambience = -1.0; // override 0..1 of the camp ambience; -1 for none
  double tavern_record_gain = 1.0;
  double battle_ambience_lead = 0.0;
};

class GameAudio {
 public:
  static constexpr int MAX_VOICES = 24;
  static constexpr int MAX_SCOPED = 24;
  static constexpr double LISTENER_X = 375.0;  // middle of the 750-wide canvas
  static constexpr double TITLE_DELAY = 2.4;
  static constexpr double RECORD_DELAY = 1.5;
  static constexpr double BOSS_FROM = 4.0;
  static constexpr double RECORD_OUTSIDE_LEVEL = 0.4;
  static constexpr double EPSILON = 0.000001;

  // `assets_dir` holds audio/; contract paths start with "assets/".
  GameAudio(AudioDevice& device, std::shared_ptr<const AudioContract> contract, std::string assets_dir,
            uint64_t seed);
  ~GameAudio();
  GameAudio(const GameAudio&) = delete;
  GameAudio& operator=(const GameAudio&) = delete;

  // Creates the buses and players; takes `music_player` as the music
  // player when given (the main scene's own), else makes one.
  void setup(VoiceId music_player = NO_VOICE);
  // Re-reads the settings into the buses; turning sound off resets music.
  void apply(RuntimeState& m);

  bool play(const std::string& name, double volume = 1.0, double pitch = 1.0, VoiceId voice = NO_VOICE);
  void mixer_sound(bool on);
  void event(int64_t id);
  void source_node(const std::string& key, double x, double camera = 0.0);
  double source_gain(const AudioNode& row, double x, double camera) const;
  void receive(RuntimeState& m, const Value& cue);
  void update(RuntimeState& m, const AudioFrame& frame);
  void set_suspended(bool on);
  void clear_scoped();
  void shutdown();

  // ---- state, read by the main scene and tests ----
  bool enabled = false;
  bool suspended = false;
  bool shut_down = false;
  std::string requested_music;
  std::string current_music;
  double music_wait = 0.0;
  std::string previous_view;
  std::string muted_record_name;
  double muted_record_wait = 0.0;
  std::map<std::string, int64_t> foot_cursors;
  struct FootCursor {
    double start = 0.0;
    int64_t frame = 0;
  };
  std::map<std::string, FootCursor> training_foot_cursors;

  VoiceId music = NO_VOICE;
  VoiceId outside_music = NO_VOICE;
  VoiceId muted_record = NO_VOICE;
  VoiceId mixer_voice = NO_VOICE;
  std::map<std::string, VoiceId> ambient;  // "sea", "night1", "fire"
  std::vector<VoiceId> voices;             // oldest first
  struct Scoped {
    VoiceId voice = NO_VOICE;
    std::string node;
  };
  std::map<std::string, Scoped> scoped;

  const AudioContract& contract() const { return *contract_; }
  AudioDevice& device() { return device_; }
  BusId bus(const std::string& category) const;

  // A stream of the contract, loaded once per loop flag; null when the name
  // has no row or the file is not Ogg Vorbis (then nothing is cached).
  AudioStreamRef stream(const std::string& name, bool loop);

  // The update's parts.
  void update_owned(RuntimeState& m, const std::string& view, int64_t selected_uid);
  void update_training_steps(RuntimeState& m);
  void training_step(const std::string& key, double phase_start, double clip_age, double frame_time, int64_t count,
                     const std::vector<int64_t>& footfalls, double x, double camera, const std::string& node);
  void keep_muted_record(const std::string& name, double delta);
  void clear_muted_record();

 private:
  void set_level(VoiceId voice, double gain);  // linear gain, as a level in dB
  bool start_loop(VoiceId voice, const std::string& name, double from = 0.0);
  void stop_all_music();
  void update_music(RuntimeState& m, const AudioFrame& frame);
  void update_ambience(RuntimeState& m, const AudioFrame& frame, bool outside, bool battle, double battle_age,
                       bool entering);
  int steps_between(int64_t previous, int64_t frame, int64_t count, const std::vector<int64_t>& footfalls) const;

  AudioDevice& device_;
  std::shared_ptr<const AudioContract> contract_;
  std::string assets_dir_;
  Rng rng_;
  std::map<std::string, AudioStreamRef> cache_;
  std::map<std::string, BusId> buses_;
  bool set_up_ = false;
  double camp_theme_position_ = 0.0;
  std::string battle_ref_;
  double battle_seen_age_ = -1.0;
  std::string training_ref_;
  double training_seen_age_ = -1.0;
};

}  // namespace tovel
