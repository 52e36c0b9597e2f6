// The main scene's side of the audio: making the component, the model's
// cues, the sound switch and volume rows, and what the music is told each
// frame.
#include <algorithm>
#include <random>

#include "base/BuildInfo.hpp"
#include "dungeon/views/BattleView.hpp"
#include "base/Log.hpp"
#include "model/AudioSettings.hpp"
#include "party/views/BooksScreenState.hpp"
#include "platform/audio/Mixer.hpp"
#include "camp/views/SanctuaryUI.hpp"
#include "camp/views/TavernView.hpp"
#include "shell/MainScene.hpp"
#include "shell/SceneAudio.hpp"
#include "dungeon/views/BattleScreenState.hpp"

namespace tovel {

// Supplies the scene's audio device, turns the model's cues into sounds, notices and battle-screen
// state, and tells the music where the player is. `start` must succeed in a live game before cues
// can sound, because it makes `game_audio`; without that object `receive` stops after its
// on-screen cues and `start_music` plays a record file on the same `music_player` voice. The sound
// switch is kept in the model's settings and mirrored in the scene's `audio_enabled`, so the
// methods that change settings bring the two together and then call `apply`. `frame` and
// `start_music` both describe the current view to the music, and both take their record gain from
// `renovation_music_gain`.
AudioDevice& SceneAudio::device() {
  if (scene_.services().audio) return *scene_.services().audio;
  // No device given: a mixer nobody pulls, so the game runs silent.
  if (!fallback_audio) fallback_audio = std::make_unique<Mixer>();
  return *fallback_audio;
}

bool SceneAudio::start(std::string& stop_message) {
  AudioDevice& audio = device();
  // `start_music` makes the voice under the same test, so whichever runs first creates it and the
  // other reuses it.
  if (music_player == NO_VOICE) music_player = audio.create_voice();
  if (!scene_.live_game) return true;
  RuntimeState& model = *scene_.model;
  std::string error;
  // The contract is built before any game audio exists. On failure `game_audio` stays null and the
  // error goes both to the stop message and to the log.
  auto contract = AudioContract::of(model.data(), &error);
  if (!contract) {
    stop_message = "游戏数据损坏，无法启动：" + error;
    log_line("DATA " + error);
    return false;
  }
  const std::string& assets_dir = scene_.services().assets_dir;
  std::string assets = assets_dir.empty() ? std::string(build_info::ASSETS_DIR) : assets_dir;
  // Presentation randomness of its own, never the model's generator.
  std::random_device entropy;
  // The first 32-bit draw fills the upper half of the seed and the second the lower half.
  uint64_t seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
  game_audio = std::make_unique<GameAudio>(audio, std::move(contract), assets, seed);
  // The voice is handed over before the model's settings are applied to it.
  game_audio->setup(music_player);
  game_audio->apply(model);
  return true;
}

// ---------------------------------------------------------------- cues

void SceneAudio::receive(const Value& cue) {
  MainScene& s = scene_;
  if (!s.model) return;
  RuntimeState& model = *s.model;
  const std::string kind = get_text(cue, "kind");
  if (kind == "item_acquired") {
    const std::string via = get_text(cue, "via");
    // The announcement table is keyed by text, so the number is turned into a string once for both
    // uses below.
    const std::string iid = std::to_string(get_int(cue, "iid"));
    if (via == "tower_drop") {
      // A drop is remembered by `iid`. If iid 41 drops in the tower and is claimed later, the
      // claim finds "41" and returns without a second notice; a claimed iid 42 that was never
      // announced still gets one.
      s.state<BattleScreenState>().announced_tower_items[iid] = true;
    } else if ((via == "dungeon_claim" || via == "dungeon_ack") &&
               has(s.state<BattleScreenState>().announced_tower_items, iid)) {
      return;  // shown once already, when it dropped
    }
    s.notices.queue_item_notice(get_int(cue, "item_id"));
    return;
  }
  if (kind == "achievement") {
    s.notify("获得成就「" + get_text(cue, "name") + "」");
    return;
  }
  if (kind == "coin_pickup") {
    // Coins appear on the result screen of a finished dungeon; in other states the cue ends here
    // without effect.
    if (s.screen == "dungeon_result" && get_text(model.dungeon, "state") == "finished") {
      auto* battle = dynamic_cast<BattleView*>(s.feature_view("Battle"));
      for (const Value& coin : get_array(cue, "coins")) {
        if (battle) battle->show_coin_pickup(coin);
      }
    }
    return;
  }
  if (kind == "source_notice") {
    // A cue whose `values` is missing or not an array is shown with an empty array.
    s.show_source_notice(get_int(cue, "id"), get(cue, "values").is_array() ? get(cue, "values") : Value::array());
    return;
  }
  if (kind == "wish_ready") {
    // Said only while the shrine's screen is on, where the claim waits.
    if (SanctuaryUI::enabled()) s.notify("许愿已完成，返回营地后可领取材料。");
    return;
  }
  if (kind == "battle_remains") {
    s.state<BattleScreenState>().battle_remains.configure(model, cue);
    return;
  }
  if (kind == "settlement_fragments") {
    s.state<BattleScreenState>().battle_result_fragments = get_array(cue, "objects");
    return;
  }
  // The kinds above change notices and screen state and work without `game_audio`. From here on a
  // cue needs it, and kinds not matched above are passed to it as well.
  if (!game_audio) return;
  const bool notice = kind == "notification_sound";
  const int64_t id = notice ? get_int(cue, "id") : 0;
  if (notice && id == 2 && get_text(model.dungeon, "reason") == "victory") {
    // The battle result plays it at its own victory moment.
    s.state<BattleScreenState>().battle_victory_cues = true;
    return;
  }
  // `renovation_age` is negative when no renovation show runs, so this sound is dropped during the
  // show.
  if (notice && id == 31 && s.renovation_age >= 0) return;
  game_audio->receive(model, cue);
  // `game_audio` has already received the cue, so the notice is shown with its audio turned off;
  // otherwise one cue would ask for sound twice.
  if (notice && (id == 5 || id == 7 || id == 12 || id == 27)) s.show_source_notice(id, Value::array(), false);
}

// ---------------------------------------------------------------- switches

void SceneAudio::toggle(bool force_on) {
  MainScene& s = scene_;
  s.audio_enabled = force_on ? true : !s.audio_enabled;
  // A live game stores the switch in the model. A preview keeps it in `audio_enabled` alone.
  if (s.live_game && s.model) {
    if (!s.model->set_audio(s.audio_enabled)) {
      s.audio_enabled = !s.audio_enabled;
      s.notify(s.model->last_error);
      return;
    }
  }
  if (s.audio_enabled) {
    start_music();
  } else {
    device().stop(music_player);
  }
  // This comes after `set_audio`, so the settings that `apply` reads already hold the new switch.
  if (game_audio && s.model) game_audio->apply(*s.model);
  s.rebuild();
}

void SceneAudio::step_volume(const std::string& key, int direction) {
  MainScene& s = scene_;
  if (!s.model) return;
  RuntimeState& model = *s.model;
  double now = AudioSettings::volume(model, key);
  // The sign of `direction` decides, not its size: -3 goes one step down, while 0 and 5 both go
  // one step up.
  double step = direction < 0 ? -AudioSettings::VOLUME_STEP : AudioSettings::VOLUME_STEP;
  if (!AudioSettings::change_volume(model, key, now + step)) s.notify(model.last_error);
  // The scene's switch is read back from the settings, whatever `change_volume` left there.
  s.audio_enabled = get_bool(model.settings, "audio", false);
  if (game_audio) game_audio->apply(model);
}

void SceneAudio::toggle_display_switch(const std::string& key) {
  if (!scene_.model) return;
  if (!AudioSettings::toggle(*scene_.model, key)) scene_.notify(scene_.model->last_error);
}

// ---------------------------------------------------------------- music

AudioFrame SceneAudio::frame(double delta) const {
  const MainScene& s = scene_;
  const TavernPassage& passage = s.tavern_passage;
  const BattleScreenState& battle_state = s.state<BattleScreenState>();
  AudioFrame f;
  // The intro outranks the screen name. Records and books are opened from another screen and
  // report that one, so a battle log with `book_parent` "battle" keeps the view "battle" and does
  // not count as a change of place.
  if (s.title_flow.startup.intro_running()) {
    f.view = "intro";
  } else if (s.screen == "member_records") {
    f.view = s.member_return_screen;
  } else if (s.screen == "help" || s.screen == "battle_log" || s.screen == "messages") {
    f.view = s.state<BooksScreenState>().book_parent;
  } else {
    f.view = s.screen;
  }
  // On the way out the passage already counts as the camp, even while the screen is still one of
  // the tavern's.
  const bool toward_camp = passage.active() && !passage.entering();
  // The tavern's help book counts as the tavern.
  f.in_tavern = s.is_tavern() && !toward_camp;
  f.selected_uid = s.model ? s.model->selected_member : 0;
  f.delta = delta;
  // Later assignments win: the passage's return camera replaces this value, and a running battle
  // with an approach replaces both.
  f.camp_origin = MainScene::CAMP_CAMERA_ORIGIN + s.camp_camera();
  if (toward_camp) f.camp_origin = passage.return_camera();
  const BattleApproach& approach = battle_state.battle_approach;
  if (s.model && s.model->run_active() && approach.duration > 0) f.camp_origin = approach.origin;
  if (s.title_flow.startup.entry_running()) f.entry_fraction = s.title_flow.startup.entry_fraction();
  // Entering the tavern silences the scene's ambience. Leaving brings it back with the passage's
  // age: 0.4 gives 0.4, and 1.7 is held at 1.
  if (passage.active() && passage.entering()) f.scene_ambience = 0.0;
  if (toward_camp) f.scene_ambience = std::min(1.0, passage.age);
  // Set last, so the return from battle overrides the passage. An age 0.25 past the reveal gives
  // 0.25.
  if (battle_state.battle_departure_age > BattleScreenState::BATTLE_CAMP_REVEAL) {
    f.scene_ambience = std::min(1.0, battle_state.battle_departure_age - BattleScreenState::BATTLE_CAMP_REVEAL);
  }
  f.tavern_record_gain = renovation_music_gain();
  f.battle_ambience_lead = s.state<BattleScreenState>().battle_approach.age;
  return f;
}

void SceneAudio::start_music() {
  MainScene& s = scene_;
  if (game_audio && s.model) {
    // This frame goes to the music at once. Its delta, selected member, entry fraction and
    // ambience stay at the `AudioFrame` defaults.
    AudioFrame f;
    f.view = s.title_flow.startup.intro_running() ? "intro" : s.screen;
    f.in_tavern = s.is_tavern();
    f.camp_origin = s.model->run_active() && s.state<BattleScreenState>().battle_approach.duration > 0
                        ? s.state<BattleScreenState>().battle_approach.origin
                        : MainScene::CAMP_CAMERA_ORIGIN + s.camp_camera();
    f.tavern_record_gain = renovation_music_gain();
    f.battle_ambience_lead = s.state<BattleScreenState>().battle_approach.age;
    game_audio->update(*s.model, f);
    return;
  }
  // The preview plays the chosen record straight from its file.
  if (!s.model) return;
  AudioDevice& audio = device();
  if (music_player == NO_VOICE) music_player = audio.create_voice();
  const std::string& assets_dir = s.services().assets_dir;
  std::string assets = assets_dir.empty() ? std::string(build_info::ASSETS_DIR) : assets_dir;
  // `music` counts from 0 and the files from 1, so 3 plays ost_4. A negative value, meaning no
  // record, is raised to ost_1.
  const int64_t record = std::max<int64_t>(1, s.model->music + 1);
  const std::string name = "ost_" + std::to_string(record);
  AudioStreamRef stream = audio.load_stream(name, assets + "/audio/" + name + ".ogg");
  // A record that cannot be loaded is replaced by ost_4; if that fails too, the voice is left as
  // it was.
  if (!stream) stream = audio.load_stream("ost_4", assets + "/audio/ost_4.ogg");
  if (!stream) return;
  audio.set_gain(music_player, gain_from_db(music_player_db));
  audio.set_loop(music_player, true);
  audio.play(music_player, stream);
}

void SceneAudio::switch_record_player() {
  MainScene& s = scene_;
  if (!s.model) return;
  if (!s.model->toggle_record_player()) {
    s.notify(s.model->last_error);
    return;
  }
  // The toggle may have changed the sound setting, so the mirror is refreshed before the music
  // starts.
  s.audio_enabled = get_bool(s.model->settings, "audio", false);
  start_music();
  s.show_source_notice(s.model->music >= 0 ? 38 : 39);
}

double SceneAudio::renovation_music_gain() const {
  const double age = scene_.renovation_age;
  // A negative age means no show is running, and the record plays at full gain.
  if (age < 0) return 1.0;
  // The gain falls from 1 to 0 over the first two units of age (age 1 gives 0.5) and stays at 0
  // until `RENOVATION_MUSIC_BACK`. The tolerance lets an age a hair short of that mark count as
  // reached; the clamp below then turns the slightly negative difference into 0.
  if (age + TavernView::RENOVATION_TOLERANCE < TavernView::RENOVATION_MUSIC_BACK)
    return std::clamp(1 - age / 2, 0.0, 1.0);
  // The way back also takes two units: one unit past the mark gives 0.5.
  return std::clamp((age - TavernView::RENOVATION_MUSIC_BACK) / 2, 0.0, 1.0);
}

}  // namespace tovel
