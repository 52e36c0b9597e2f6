#pragma once
// The main scene's side of the audio (MainSceneAudio.cpp): the device and
// the component, the model's cues, the sound switch and volume rows, and
// what the music is told each frame.
#include <memory>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/AudioDevice.hpp"
#include "shell/GameAudio.hpp"

namespace tovel {

class MainScene;

class SceneAudio {
 public:
  explicit SceneAudio(MainScene& scene) : scene_(scene) {}
  SceneAudio(const SceneAudio&) = delete;
  SceneAudio& operator=(const SceneAudio&) = delete;

  // The services' device, else a silent one of our own.
  AudioDevice& device();
  // Makes the component; false with `stop_message` set when the audio
  // contract cannot be read.
  bool start(std::string& stop_message);
  // The model's cues, the battle remains' replays and the duel's likes.
  void receive(const Value& cue);
  // The sound switch of the audio settings screen.
  void toggle(bool force_on = false);
  // A "-" (direction -1) or "+" (1) press on a volume row.
  void step_volume(const std::string& key, int direction);
  void toggle_display_switch(const std::string& key);
  // Brings the music in line with the situation of the moment.
  void start_music();
  // The tavern's record player switch: the record starts or stops at once.
  void switch_record_player();
  // What the audio is told each frame.
  AudioFrame frame(double delta) const;
  // The renovation show's music gain: out over 2 s, back from 7 s to 9 s.
  double renovation_music_gain() const;

  // The device when the services bring none (silent); made before the
  // component so it outlives it.
  std::unique_ptr<AudioDevice> fallback_audio;
  std::unique_ptr<GameAudio> game_audio;
  VoiceId music_player = NO_VOICE;  // the scene's own music player
  double music_player_db = -12.0;
  std::vector<Value> ui_sound_log;

 private:
  MainScene& scene_;
};

}  // namespace tovel
