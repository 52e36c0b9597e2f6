// The real main scene heard through a recording device: a new player from
// the title into the camp and the tavern, the sound switch and volume rows,
// the model's cues, pausing and closing.
#include <gtest/gtest.h>

#include "BattleSupport.hpp"
#include "InputSupport.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/Dungeon.hpp"
#include "model/AudioSettings.hpp"
#include "model/DataRows.hpp"
#include "shell/AudioRig.hpp"
#include "dungeon/views/BattleScreenState.hpp"

namespace tovel {
namespace {

struct HeardRig : test::ShellRig {
  RecordingAudio device;
  double age = 0;

  HeardRig() { audio = &device; }
  ~HeardRig() { runner.reset(); }  // the scene goes before its device
  void frame(std::vector<InputEvent> events = {}, double delta = 0.05) {
    clock.advance_seconds(delta);
    age += delta;
    runner->frame(delta, std::move(events));
    device.advance(delta);
  }
  void play(double seconds) {
    for (double until = age + seconds; age + 0.05 <= until + 1e-9;) frame();
  }
  void click(const std::string& id) {
    const HitTarget* h = scene().find_hit(id);
    ASSERT_NE(h, nullptr) << id << " on " << scene().screen;
    frame({test::mouse(scene(), test::centre(h->placed), true)});
    frame({test::mouse(scene(), test::centre(h->placed), false)});
  }
  GameAudio& a() { return *scene().audio.game_audio; }
  std::string on(VoiceId v) const { return device.is_playing(v) ? test::asset_of(device.stream_of(v)) : ""; }
  int started(const std::string& asset) const {
    int n = 0;
    for (const AudioCall& c : device.calls_of("play")) n += c.flag && test::asset_of(c.name) == asset ? 1 : 0;
    return n;
  }
  double gain(VoiceId v) const {
    double g = -1;
    for (const AudioCall& c : device.calls_of("gain"))
      if (c.voice == v) g = c.value;
    return g;
  }
};

TEST(AudioScene, TitleCampTavernPauseAndClose) {
  HeardRig rig;
  MainScene& s = rig.start();
  ASSERT_NE(s.audio.game_audio, nullptr);
  GameAudio& a = rig.a();
  ASSERT_TRUE(s.title_flow.startup.intro_running());
  rig.play(1.0);
  EXPECT_EQ(rig.on(a.music), "");  // the film is silent
  EXPECT_EQ(a.requested_music, "");

  // The title: its chime once, its theme 2.4 s later.
  while (s.title_flow.startup.intro_running()) rig.frame();
  const double title_from = rig.age;
  rig.play(2.3);
  EXPECT_EQ(rig.started("title_bell"), 1);
  EXPECT_EQ(rig.on(a.music), "");
  rig.play(0.3);
  EXPECT_EQ(rig.on(a.music), "op2");
  rig.play(5.0);
  EXPECT_EQ(rig.started("title_bell"), 1);
  EXPECT_EQ(rig.started("op2"), 1);
  ASSERT_GE(rig.age - title_from, 7.5);

  // The start: its cue, then the entry fades the title theme over the camp theme.
  rig.frame({test::mouse(s, {375, 667}, true)});
  ASSERT_EQ(s.screen, "adventure");
  EXPECT_EQ(rig.started("title_start"), 1);
  rig.frame({test::mouse(s, {375, 667}, false)});
  rig.play(1.0);
  ASSERT_TRUE(s.title_flow.startup.entry_running());
  EXPECT_EQ(rig.on(a.music), "op2");
  EXPECT_LT(rig.gain(a.music), 1.0);
  EXPECT_EQ(rig.on(a.outside_music), "huan_jiang");
  while (s.title_flow.startup.entry_running()) rig.frame();
  rig.frame();

  // The camp: its theme, picked up where the layer under the entry was, and the sea and night.
  EXPECT_EQ(rig.on(a.music), "huan_jiang");
  EXPECT_EQ(rig.on(a.outside_music), "");
  EXPECT_GT(rig.device.position(a.music), 1.0);
  EXPECT_NEAR(rig.gain(a.ambient.at("sea")), 0.3, 1e-9);
  EXPECT_NEAR(rig.gain(a.ambient.at("night1")), 0.4, 1e-9);

  // A navigation click plays the default click.
  s.audio.ui_sound_log.clear();
  const int clicks = rig.started("ui_click");
  rig.click("nav_1");
  ASSERT_FALSE(s.audio.ui_sound_log.empty());
  EXPECT_EQ(get_text(s.audio.ui_sound_log[0], "kind"), "event");
  EXPECT_EQ(get_int(s.audio.ui_sound_log[0], "event"), 2001);
  EXPECT_EQ(rig.started("ui_click"), clicks + 1);
  rig.play(1.0);
  while (s.modal_open() || s.screen != "adventure") {
    s.go("adventure");
    rig.frame();
  }

  // Through the door: the camp falls quiet inside a tavern without a record.
  rig.click("enter_tavern");
  rig.play(0.2);
  ASSERT_TRUE(s.tavern_passage.active());
  for (const char* loop : {"sea", "night1", "fire"}) EXPECT_EQ(rig.on(a.ambient.at(loop)), "") << loop;
  rig.play(6.0);
  ASSERT_TRUE(s.is_tavern()) << s.screen;
  EXPECT_EQ(rig.on(a.music), "");
  EXPECT_EQ(rig.on(a.outside_music), "");

  // Pausing holds everything in place; resuming goes on.
  s.model->music = 0;
  rig.play(2.0);
  ASSERT_EQ(rig.on(a.music), "ost_1");
  rig.frame({LifecycleEvent{Lifecycle::Pause}});
  EXPECT_TRUE(a.suspended);
  EXPECT_TRUE(rig.device.is_paused(a.music));
  const double held = rig.device.position(a.music);
  rig.play(1.0);
  EXPECT_DOUBLE_EQ(rig.device.position(a.music), held);
  rig.frame({LifecycleEvent{Lifecycle::Resume}});
  EXPECT_FALSE(a.suspended);
  rig.play(0.5);
  EXPECT_GT(rig.device.position(a.music), held);

  // Closing saves, then stops every player and drops every stream.
  rig.frame({LifecycleEvent{Lifecycle::CloseRequest}});
  EXPECT_EQ(rig.quits, 1);
  EXPECT_TRUE(a.shut_down);
  EXPECT_TRUE(rig.device.playing().empty());
  EXPECT_FALSE(rig.device.calls_of("drop_streams").empty());
}

TEST(AudioScene, SoundSwitchVolumeRowsAndCues) {
  HeardRig rig;
  MainScene& s = test::camp(rig);
  GameAudio& a = rig.a();
  ASSERT_TRUE(s.audio_enabled);
  rig.play(0.5);
  ASSERT_EQ(rig.on(a.music), "huan_jiang");

  s.audio.toggle();
  EXPECT_FALSE(s.audio_enabled);
  EXPECT_FALSE(get_bool(s.model->settings, "audio", true));
  EXPECT_TRUE(rig.device.playing().empty());
  s.audio.toggle(true);  // the optional force-on
  EXPECT_TRUE(s.audio_enabled);
  EXPECT_EQ(rig.on(a.music), "huan_jiang");  // started at once by start_music

  // Volume rows step by 0.25 and stop at the ends.
  for (int i = 0; i < 6; ++i) s.audio.step_volume("music_volume", -1);
  EXPECT_DOUBLE_EQ(AudioSettings::volume(*s.model, "music_volume"), 0.0);
  EXPECT_TRUE(rig.device.bus_muted(rig.device.find_bus("MV Ambience")));
  s.audio.step_volume("music_volume", +1);
  EXPECT_DOUBLE_EQ(AudioSettings::volume(*s.model, "music_volume"), 0.25);
  s.audio.step_volume("loudness", +1);
  rig.play(0.2);
  EXPECT_EQ(s.model->last_error, "声音设置不存在");
  EXPECT_EQ(s.notices.toast, "声音设置不存在");
  s.audio.toggle_display_switch("damage_numbers");
  EXPECT_FALSE(get_bool(s.model->settings, "damage_numbers", true));

  // A refused switch flips back and says why.
  s.model->read_only = true;
  s.audio.toggle();
  EXPECT_TRUE(s.audio_enabled);
  ASSERT_FALSE(s.model->last_error.empty());
  ASSERT_FALSE(s.notices.toast_queue.empty()) << "the refusal waits behind the toast on screen";
  EXPECT_EQ(get_text(s.notices.toast_queue.back(), "text"), s.model->last_error);
  s.model->read_only = false;

  // The model's cues: a tower drop is announced once; notice 5 shows its
  // banner text without a second sound.
  s.notices.item_notices.clear();
  s.audio.receive({{"kind", "item_acquired"}, {"item_id", 10}, {"iid", 77}, {"via", "tower_drop"}});
  s.audio.receive({{"kind", "item_acquired"}, {"item_id", 10}, {"iid", 77}, {"via", "dungeon_claim"}});
  s.audio.receive({{"kind", "item_acquired"}, {"item_id", 11}, {"iid", 78}, {"via", "dungeon_claim"}});
  EXPECT_EQ(s.notices.item_notices.size(), 2u);
  rig.device.clear_calls();
  s.audio.ui_sound_log.clear();
  s.audio.receive({{"kind", "notification_sound"}, {"id", 5}});
  EXPECT_EQ(rig.started("notice_bell"), 1);
  EXPECT_TRUE(s.audio.ui_sound_log.empty());
  s.model->dungeon["reason"] = "victory";
  rig.device.clear_calls();
  s.audio.receive({{"kind", "notification_sound"}, {"id", 2}});
  EXPECT_TRUE(s.state<BattleScreenState>().battle_victory_cues);
  EXPECT_EQ(rig.started("notice_victory"), 0);
}


TEST(AudioScene, RecordPlayerSwitchStartsTheRecordAtOnce) {
  HeardRig rig;
  MainScene& s = test::camp(rig);
  GameAudio& a = rig.a();
  rig.click("enter_tavern");
  rig.play(7.0);
  ASSERT_TRUE(s.is_tavern());
  EXPECT_EQ(rig.on(a.music), "");
  s.model->set_data_value(data_row::RECORD_PLAYER, 1);
  s.model->music_owned = {3};
  s.audio.switch_record_player();
  ASSERT_EQ(s.model->music, 3);
  EXPECT_EQ(a.requested_music, "ost_4");
  rig.play(1.6);
  EXPECT_EQ(rig.on(a.music), "ost_4");
  s.audio.switch_record_player();
  EXPECT_EQ(s.model->music, -1);
  rig.frame();
  EXPECT_EQ(rig.on(a.music), "");
  s.model->music_owned.clear();
  s.audio.switch_record_player();
  EXPECT_EQ(s.model->last_error, "尚未获得唱片");
}

// Battle sounds are placed against the battle camera: with the camera on a
// hero standing far right, that hero's hurt voice is heard at full gain.
TEST(AudioScene, BattleSoundsAreHeardFromTheBattleCamera) {
  HeardRig rig;
  MainScene& s = rig.start();
  test::enter_battle(rig, s);
  ASSERT_EQ(s.screen, "battle");
  RuntimeState& m = *s.model;
  ASSERT_FALSE(get_object(m.dungeon, "units").empty());
  const int64_t uid = get_int(m.dungeon["units"].begin().value(), "uid");
  Value& unit = m.dungeon["units"][std::to_string(uid)];
  unit["x"] = 1004.0;
  unit["hp"] = 1e6;
  m.dungeon["camera_uid"] = uid;
  const double camera = Dungeon::camera_offset(m);
  ASSERT_GT(camera, 400) << "the camera follows the hero";
  const Value* member = nullptr;
  for (const Value& mb : m.members)
    if (get_int(mb, "uid") == uid) member = &mb;
  ASSERT_NE(member, nullptr);
  const int64_t voice = to_int(m.number("2_职业配置表_Table", get_int(*member, "role"), 23));
  ASSERT_GE(voice, 1);

  rig.device.clear_calls();
  BattleAttack::hurt(m, unit, 10, true);
  m.flush_presentations();  // as the step's commit does
  std::vector<double> voices;
  for (const AudioCall& c : rig.device.calls_of("play")) {
    const std::string asset = test::asset_of(c.name);
    if (c.flag && (asset.starts_with("man") || asset.starts_with("woman"))) voices.push_back(rig.gain(c.voice));
  }
  ASSERT_FALSE(voices.empty()) << "the hurt voice is heard";
  const double away = std::abs(1004.0 - (camera + GameAudio::LISTENER_X));
  EXPECT_NEAR(voices.back(), std::clamp(1.0 - away / GameAudio::LISTENER_X, 0.0, 1.0), 1e-6);
  EXPECT_GT(voices.back(), 0.5);
}

}  // namespace
}  // namespace tovel
