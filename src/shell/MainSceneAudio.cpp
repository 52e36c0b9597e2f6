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
#include "dungeon/views/BattleScreenState.hpp"

namespace tovel {

AudioDevice& MainScene::audio_device() {
  if (services_.audio) return *services_.audio;
  // No device given: a mixer nobody pulls, so the game runs silent.
  if (!fallback_audio) fallback_audio = std::make_unique<Mixer>();
  return *fallback_audio;
}

bool MainScene::start_audio() {
  AudioDevice& device = audio_device();
  if (music_player == NO_VOICE) music_player = device.create_voice();
  if (!live_game) return true;
  std::string error;
  auto contract = AudioContract::of(model->data(), &error);
  if (!contract) {
    stop_message_ = "游戏数据损坏，无法启动：" + error;
    log_line("DATA " + error);
    return false;
  }
  std::string assets = services_.assets_dir.empty() ? std::string(build_info::ASSETS_DIR) : services_.assets_dir;
  // Presentation randomness of its own, never the model's generator.
  std::random_device entropy;
  uint64_t seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
  game_audio = std::make_unique<GameAudio>(device, std::move(contract), assets, seed);
  game_audio->setup(music_player);
  game_audio->apply(*model);
  return true;
}

// ---------------------------------------------------------------- cues

void MainScene::receive_model_audio(const Value& cue) {
  if (!model) return;
  const std::string kind = get_text(cue, "kind");
  if (kind == "item_acquired") {
    const std::string via = get_text(cue, "via");
    const std::string iid = std::to_string(get_int(cue, "iid"));
    if (via == "tower_drop") {
      state<BattleScreenState>().announced_tower_items[iid] = true;
    } else if ((via == "dungeon_claim" || via == "dungeon_ack") && has(state<BattleScreenState>().announced_tower_items, iid)) {
      return;  // shown once already, when it dropped
    }
    queue_item_notice(get_int(cue, "item_id"));
    return;
  }
  if (kind == "achievement") {
    notify("获得成就「" + get_text(cue, "name") + "」");
    return;
  }
  if (kind == "coin_pickup") {
    if (screen == "dungeon_result" && get_text(model->dungeon, "state") == "finished") {
      auto* battle = dynamic_cast<BattleView*>(feature_view("Battle"));
      for (const Value& coin : get_array(cue, "coins")) {
        if (battle) battle->show_coin_pickup(coin);
      }
    }
    return;
  }
  if (kind == "source_notice") {
    show_source_notice(get_int(cue, "id"), get(cue, "values").is_array() ? get(cue, "values") : Value::array());
    return;
  }
  if (kind == "wish_ready") {
    // Said only while the shrine's screen is on, where the claim waits.
    if (SanctuaryUI::enabled()) notify("许愿已完成，返回营地后可领取材料。");
    return;
  }
  if (kind == "battle_remains") {
    state<BattleScreenState>().battle_remains.configure(*model, cue);
    return;
  }
  if (kind == "settlement_fragments") {
    state<BattleScreenState>().battle_result_fragments = get_array(cue, "objects");
    return;
  }
  if (!game_audio) return;
  const bool notice = kind == "notification_sound";
  const int64_t id = notice ? get_int(cue, "id") : 0;
  if (notice && id == 2 && get_text(model->dungeon, "reason") == "victory") {
    // The battle result plays it at its own victory moment.
    state<BattleScreenState>().battle_victory_cues = true;
    return;
  }
  if (notice && id == 31 && renovation_age >= 0) return;
  game_audio->receive(*model, cue);
  if (notice && (id == 5 || id == 7 || id == 12 || id == 27)) show_source_notice(id, Value::array(), false);
}

// ---------------------------------------------------------------- switches

void MainScene::toggle_audio(bool force_on) {
  audio_enabled = force_on ? true : !audio_enabled;
  if (live_game && model) {
    if (!model->set_audio(audio_enabled)) {
      audio_enabled = !audio_enabled;
      notify(model->last_error);
      return;
    }
  }
  if (audio_enabled) {
    start_music();
  } else {
    audio_device().stop(music_player);
  }
  if (game_audio && model) game_audio->apply(*model);
  rebuild();
}

void MainScene::step_audio_volume(const std::string& key, int direction) {
  if (!model) return;
  double now = AudioSettings::volume(*model, key);
  double step = direction < 0 ? -AudioSettings::VOLUME_STEP : AudioSettings::VOLUME_STEP;
  if (!AudioSettings::change_volume(*model, key, now + step)) notify(model->last_error);
  audio_enabled = get_bool(model->settings, "audio", false);
  if (game_audio) game_audio->apply(*model);
}

void MainScene::toggle_display_switch(const std::string& key) {
  if (!model) return;
  if (!AudioSettings::toggle(*model, key)) notify(model->last_error);
}

// ---------------------------------------------------------------- music

AudioFrame MainScene::audio_frame(double delta) const {
  AudioFrame f;
  if (title_flow.startup.intro_running()) {
    f.view = "intro";
  } else if (screen == "member_records") {
    f.view = member_return_screen;
  } else if (screen == "help" || screen == "battle_log" || screen == "messages") {
    f.view = state<BooksScreenState>().book_parent;
  } else {
    f.view = screen;
  }
  const bool toward_camp = tavern_passage.active() && !tavern_passage.entering();
  // The tavern's help book counts as the tavern.
  f.in_tavern = is_tavern() && !toward_camp;
  f.selected_uid = model ? model->selected_member : 0;
  f.delta = delta;
  f.camp_origin = CAMP_CAMERA_ORIGIN + camp_camera();
  if (toward_camp) f.camp_origin = tavern_passage.return_camera();
  if (model && model->run_active() && state<BattleScreenState>().battle_approach.duration > 0) f.camp_origin = state<BattleScreenState>().battle_approach.origin;
  if (title_flow.startup.entry_running()) f.entry_fraction = title_flow.startup.entry_fraction();
  if (tavern_passage.active() && tavern_passage.entering()) f.scene_ambience = 0.0;
  if (toward_camp) f.scene_ambience = std::min(1.0, tavern_passage.age);
  if (state<BattleScreenState>().battle_departure_age > BattleScreenState::BATTLE_CAMP_REVEAL) f.scene_ambience = std::min(1.0, state<BattleScreenState>().battle_departure_age - BattleScreenState::BATTLE_CAMP_REVEAL);
  f.tavern_record_gain = renovation_music_gain();
  f.battle_ambience_lead = state<BattleScreenState>().battle_approach.age;
  return f;
}

void MainScene::start_music() {
  if (game_audio && model) {
    AudioFrame f;
    f.view = title_flow.startup.intro_running() ? "intro" : screen;
    f.in_tavern = is_tavern();
    f.camp_origin = model->run_active() && state<BattleScreenState>().battle_approach.duration > 0 ? state<BattleScreenState>().battle_approach.origin
                                                                       : CAMP_CAMERA_ORIGIN + camp_camera();
    f.tavern_record_gain = renovation_music_gain();
    f.battle_ambience_lead = state<BattleScreenState>().battle_approach.age;
    game_audio->update(*model, f);
    return;
  }
  // The preview plays the chosen record straight from its file.
  if (!model) return;
  AudioDevice& device = audio_device();
  if (music_player == NO_VOICE) music_player = device.create_voice();
  std::string assets = services_.assets_dir.empty() ? std::string(build_info::ASSETS_DIR) : services_.assets_dir;
  const int64_t record = std::max<int64_t>(1, model->music + 1);
  const std::string name = "ost_" + std::to_string(record);
  AudioStreamRef s = device.load_stream(name, assets + "/audio/" + name + ".ogg");
  if (!s) s = device.load_stream("ost_4", assets + "/audio/ost_4.ogg");
  if (!s) return;
  device.set_gain(music_player, gain_from_db(music_player_db));
  device.set_loop(music_player, true);
  device.play(music_player, s);
}

void MainScene::switch_record_player() {
  if (!model) return;
  if (!model->toggle_record_player()) {
    notify(model->last_error);
    return;
  }
  audio_enabled = get_bool(model->settings, "audio", false);
  start_music();
  show_source_notice(model->music >= 0 ? 38 : 39);
}

double MainScene::renovation_music_gain() const {
  if (renovation_age < 0) return 1.0;
  if (renovation_age + TavernView::RENOVATION_TOLERANCE < TavernView::RENOVATION_MUSIC_BACK)
    return std::clamp(1 - renovation_age / 2, 0.0, 1.0);
  return std::clamp((renovation_age - TavernView::RENOVATION_MUSIC_BACK) / 2, 0.0, 1.0);
}

}  // namespace tovel
