// The audio component: settings and buses, one-shots and the voice pool,
// fall-off, cues, bad sounds and suspension.
#include <cmath>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "model/AudioSettings.hpp"
#include "shell/AudioRig.hpp"

namespace tovel {
namespace {

using test::AudioRig;

// Checks that amounts are rounded to two decimals and held between 0 and 1, that accepted changes
// are logged, and that refused ones leave the settings as they were.
TEST(AudioSettings, VolumesRoundClampAndCommit) {
  AudioRig rig;
  RuntimeState& m = rig.m();
  struct Case {
    const char* key;
    double start;
    int direction;  // 0: set `amount` directly
    double amount;
    double stored;
  };
  const Case cases[] = {
      {"master_volume", 1.0, +1, 0, 1.0},   // "+" at the top stays there
      {"sfx_volume", 0.1, -1, 0, 0.0},      // "-" below zero gives 0
      {"music_volume", 1.0, 0, 0.333, 0.33},
      {"music_volume", 1.0, 0, -3.0, 0.0},
      {"sfx_volume", 1.0, 0, 0.005, 0.01},
  };
  for (const Case& c : cases) {
    // Puts the key at its starting value first, so no case depends on what an earlier one stored.
    ASSERT_TRUE(AudioSettings::change_volume(m, c.key, c.start));
    // With a direction, the amount is one step from the start, as a plus or minus button would ask
    // for; from 1.0 upwards it exceeds the range and is held at 1.0. With 0 the amount is used as
    // given: 0.333 becomes 0.33 and 0.005 rounds up to 0.01.
    double amount = c.direction == 0 ? c.amount : c.start + c.direction * AudioSettings::VOLUME_STEP;
    EXPECT_TRUE(AudioSettings::change_volume(m, c.key, amount)) << c.key;
    EXPECT_DOUBLE_EQ(get_real(m.settings, c.key), c.stored) << c.key << " " << amount;
    EXPECT_DOUBLE_EQ(AudioSettings::volume(m, c.key), c.stored);
    ASSERT_FALSE(m.events.empty());
    const Value& last = m.events.back();
    EXPECT_EQ(get_text(last, "event"), "audio_volume");
    EXPECT_EQ(get_text(get(last, "details"), "channel"), c.key);
  }
  // The ambience follows the music.
  EXPECT_DOUBLE_EQ(get_real(m.settings, "ambient_volume"), 0.0);
  // No case writes this key itself. It holds what the last music case left, -3.0 clamped to 0.0,
  // so reordering the table can change the number expected here.
  EXPECT_DOUBLE_EQ(AudioSettings::volume(m, "ambient_volume"), 0.0);

  // A copy, not a reference: it is compared with the settings after all the refusals below.
  Value before = m.settings;
  // The ambience level can be read through volume() but not changed on its own.
  for (const char* key : {"ambient_volume", "audio", "loudness"}) {
    EXPECT_FALSE(AudioSettings::change_volume(m, key, 0.5)) << key;
    EXPECT_EQ(m.last_error, "声音设置不存在");
  }
  // Values that aren't finite are refused outright, unlike -3.0 above, which is accepted and
  // clamped.
  EXPECT_FALSE(AudioSettings::change_volume(m, "master_volume", std::nan("")));
  EXPECT_FALSE(AudioSettings::change_volume(m, "master_volume", INFINITY));
  EXPECT_FALSE(AudioSettings::toggle(m, "audio"));
  EXPECT_EQ(m.last_error, "表现设置不存在");
  EXPECT_EQ(m.settings, before);

  ASSERT_TRUE(AudioSettings::toggle(m, "damage_numbers"));
  // The fallback is true, so a missing key would fail here; only a stored false passes.
  EXPECT_FALSE(get_bool(m.settings, "damage_numbers", true));
  EXPECT_EQ(get_text(m.events.back(), "event"), "display_switch");
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"key", "damage_numbers"}, {"enabled", false}}));
}

TEST(GameAudio, BusesFollowTheSettingsInDecibels) {
  AudioRig rig;
  RuntimeState& m = rig.m();
  AudioDevice& d = rig.device;
  ASSERT_TRUE(AudioSettings::change_volume(m, "master_volume", 0.5));
  ASSERT_TRUE(AudioSettings::change_volume(m, "sfx_volume", 0.2));
  // Settings reach the buses through apply, so it is called after each change and before the gains
  // are read.
  rig.a().apply(m);
  const BusId music = d.find_bus("MV Music"), sfx = d.find_bus("MV SFX"), ambience = d.find_bus("MV Ambience");
  ASSERT_NE(music, NO_BUS);
  ASSERT_NE(sfx, NO_BUS);
  ASSERT_NE(ambience, NO_BUS);
  // A bus gain is the master volume times its own. Music: 0.5 x 1.0, about -6 dB. Effects: 0.5 x
  // 0.2 = 0.1, which is -20 dB.
  EXPECT_NEAR(db_from_gain(d.bus_gain(music)), 20 * std::log10(0.5), 1e-9);
  EXPECT_NEAR(db_from_gain(d.bus_gain(sfx)), 20 * std::log10(0.1), 1e-9);
  EXPECT_FALSE(d.bus_muted(music));

  // Music at 0 silences the ambience too; effects go on.
  ASSERT_TRUE(AudioSettings::change_volume(m, "music_volume", 0.0));
  rig.a().apply(m);
  EXPECT_TRUE(d.bus_muted(music));
  EXPECT_TRUE(d.bus_muted(ambience));
  EXPECT_FALSE(d.bus_muted(sfx));
  // Zero gain has no finite decibel value, so a silent bus is expected at a floor of -100 dB.
  EXPECT_NEAR(db_from_gain(d.bus_gain(music)), -100.0, 1e-9);

  // Sound off mutes everything and refuses one-shots.
  ASSERT_TRUE(m.set_audio(false));
  rig.a().apply(m);
  // This bus was still open with the music at 0, so its muting now comes from the sound switch
  // alone.
  EXPECT_TRUE(d.bus_muted(sfx));
  EXPECT_FALSE(rig.a().play("button3"));
}

TEST(GameAudio, TheTwentyFifthOneShotTakesTheOldestVoice) {
  AudioRig rig;
  GameAudio& a = rig.a();
  // Fills the pool. No device time passes in between, so all 24 voices are still sounding when the
  // next one is asked for.
  for (int i = 0; i < GameAudio::MAX_VOICES; ++i) ASSERT_TRUE(a.play("hehceng2"));
  ASSERT_EQ(a.voices.size(), 24u);
  const VoiceId oldest = a.voices.front();
  rig.device.clear_calls();
  ASSERT_TRUE(a.play("button3", 0.5, 1.5));
  EXPECT_EQ(a.voices.size(), 24u);
  // The list is kept in order of starting, oldest first. The voice taken over moves from the front
  // to the back, or the next call would cut off the sound just started.
  EXPECT_EQ(a.voices.back(), oldest);
  EXPECT_EQ(rig.on(oldest), "button3");
  const auto stops = rig.device.calls_of("stop");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].voice, oldest);
  EXPECT_NEAR(db_from_gain(rig.gain_of(oldest)), 20 * std::log10(0.5), 1e-9);
  // A finished voice is reused before any is taken over.
  rig.device.advance(2.0);
  rig.device.clear_calls();
  // After two seconds a voice has run out, so this start must cause no stop call and the pool must
  // not grow.
  ASSERT_TRUE(a.play("btn_1"));
  EXPECT_TRUE(rig.device.calls_of("stop").empty());
  EXPECT_EQ(a.voices.size(), 24u);
  // Levels and rates stay in their ranges.
  EXPECT_FALSE(a.play("btn_1", 0.0));
  EXPECT_FALSE(a.play("btn_1", -1.0));
  // Both values are beyond their limits: gain 9.0 is held at 2.0, about +6 dB, and rate 50.0 at
  // 4.0.
  ASSERT_TRUE(a.play("btn_1", 9.0, 50.0));
  // Earlier plays are still in the recording, so only the last entry belongs to this call.
  const auto rates = rig.device.calls_of("rate");
  EXPECT_DOUBLE_EQ(rates.back().value, 4.0);
  EXPECT_NEAR(db_from_gain(rig.device.calls_of("gain").back().value), 20 * std::log10(2.0), 1e-9);
}

TEST(GameAudio, NodeSoundsFallOffWithDistance) {
  AudioRig rig;
  GameAudio& a = rig.a();
  // The 750 is the reach: the distance at which the sound has faded to nothing.
  AudioNode far{"impact_1", 0.8, 1.0, 750.0, false};
  AudioNode everywhere{"impact_1", 0.6, 1.0, 0.0, false};
  struct Case {
    double x, camera, gain;
  };
  // Distance is measured from the camera plus 375. The gain falls in a straight line: x = 750 with
  // the camera at 0 is 375 away, half the reach, so 0.8 becomes 0.4. At 1125 the distance equals
  // the reach and gives 0, and farther out it stays at 0 rather than going negative.
  for (const Case& c : {Case{375, 0, 0.8}, Case{750, 0, 0.4}, Case{0, 0, 0.4}, Case{1500, 750, 0.4},
                        Case{1125, 0, 0.0}, Case{-900, 0, 0.0}}) {
    EXPECT_NEAR(a.source_gain(far, c.x, c.camera), c.gain, 1e-9) << c.x << " " << c.camera;
  }
  // A reach of 0 means no fall-off at all, not silence.
  EXPECT_DOUBLE_EQ(a.source_gain(everywhere, 99999, 0), 0.6);

  rig.device.clear_calls();
  a.source_node("A009-B00007", 375);     // in reach
  a.source_node("A009-B00007", 375 + 2000);  // out of reach: silent
  a.source_node("A018-B00920", 375);     // a loop: never as a one-shot
  a.source_node("A999-B99999", 375);     // no row
  EXPECT_EQ(rig.started(), std::vector<std::string>{"impact_1"});
}

TEST(GameAudio, CuesDispatchByKind) {
  AudioRig rig(11);
  RuntimeState& m = rig.m();
  GameAudio& a = rig.a();
  struct Case {
    Value cue;
    std::vector<std::string> heard;
  };
  // An empty list means that the cue must pass without a sound or a failure, as with unknown ids,
  // a voice number that has no takes, or a record with no kind.
  const Case cases[] = {
      {{{"kind", "sound_id"}, {"id", 2001}}, {"ui_click"}},
      {{{"kind", "sound_id"}, {"id", 424242}}, {}},
      {{{"kind", "sound_node"}, {"source", "A066-B00002"}}, {"item_notice"}},
      {{{"kind", "notification_sound"}, {"id", 2}}, {"notice_victory"}},
      {{{"kind", "notification_sound"}, {"id", 999999}}, {}},
      {{{"kind", "actor_spawn_sound"}, {"actor", 199}, {"x", 375}}, {"heart_pop"}},
      {{{"kind", "actor_spawn_sound"}, {"actor", 3}, {"x", 375}}, {}},
      {{{"kind", "hurt_voice"}, {"voice", 0}, {"x", 375}}, {}},
      {{{"kind", "hurt_voice"}, {"voice", 9}, {"x", 375}}, {}},
      {{{"kind", "hurt_voice"}, {"voice", 4}, {"x", 750}}, {}},  // 375 px away
      {{{"kind", "hurt_voice"}, {"voice", 4}, {"x", -10}}, {}},
      {{{"kind", "ui_event"}, {"event", 2001}}, {}},
      {{{"kind", "sound"}, {"name", "button3"}}, {}},
      {{{"noise", true}}, {}},
  };
  for (const Case& c : cases) {
    rig.device.clear_calls();
    a.receive(m, c.cue);
    EXPECT_EQ(rig.started(), c.heard) << c.cue.dump();
  }
  // A hurt voice picks one of its two takes, at the gain of its distance.
  std::set<std::string> takes;
  // The take is picked at random, so the cue is repeated until both are as good as certain to turn
  // up: with an even pick, 40 tries miss one about twice in a million million runs.
  for (int i = 0; i < 40; ++i) {
    rig.device.clear_calls();
    a.receive(m, {{"kind", "hurt_voice"}, {"voice", 4}, {"x", 375 + 187.5}});
    auto heard = rig.started();
    ASSERT_EQ(heard.size(), 1u);
    takes.insert(heard[0]);
    // Hurt voices reach 375 px, so at 187.5 px from the middle the gain is 1 - 187.5 / 375 = 0.5.
    EXPECT_NEAR(rig.device.calls_of("gain").back().value, 0.5, 1e-6);
  }
  EXPECT_EQ(takes, (std::set<std::string>{"woman1_1", "woman1_2"}));
  std::set<std::string> impacts;
  for (int i = 0; i < 40; ++i) {
    rig.device.clear_calls();
    a.receive(m, {{"kind", "impact_sound"}, {"x", 375}});
    for (const std::string& s : rig.started()) impacts.insert(s);
  }
  EXPECT_EQ(impacts, (std::set<std::string>{"impact_1", "impact_2", "impact_3"}));
}

TEST(GameAudio, BrokenSoundsPlayNothingAndAreNotCached) {
  AudioRig rig;
  std::filesystem::create_directories(rig.user.path() / "audio");
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before anything tries to load it.
  std::ofstream(rig.user.path() / "audio" / "junk.ogg") << "not a vorbis stream";
  // Different ways to fail: "junk" has a file that can't be decoded, "gone" has no file, and
  // "sneaky" has a path that climbs out of its folder and is dropped while the contract is built.
  Value audio = {{"assets",
                  {{"junk", {{"path", "assets/audio/junk.ogg"}}},
                   {"gone", {{"path", "assets/audio/gone.ogg"}}},
                   {"sneaky", {{"path", "assets/audio/../../secret.ogg"}}},
                   {"ok", {{"path", "assets/audio/ok.ogg"}}}}},
                 {"aliases", {{"alias", "ok"}, {"chain", "alias"}}},
                 {"global_events", Value::object()}};
  Value notices = {{"entries", {{"9", {{"audio", Value::array({3001, "x", 1.5, "3002", Value(), "７"})}}}}}};
  auto contract = std::make_shared<const AudioContract>(AudioContract::from(audio, notices));
  // Whole numbers and strings of plain digits are kept, in order. The word, the fraction, the null
  // and the full-width digit are skipped without spoiling the rest.
  EXPECT_EQ(contract->notice_audio.at(9), (std::vector<int64_t>{3001, 3002}));
  EXPECT_FALSE(contract->assets.count("sneaky"));
  EXPECT_EQ(contract->resolve("chain"), "alias");  // one step only

  // A separate device and component, so this contract is used in place of the rig's; the rig lends
  // its model and its user folder.
  RecordingAudio device;
  GameAudio a(device, contract, rig.user.str(), 1);
  a.setup();
  a.apply(rig.m());
  // Two rounds, because a remembered failure would only show on the second attempt.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(a.play("junk"));
    EXPECT_FALSE(a.play("gone"));
    EXPECT_FALSE(a.play("sneaky"));
    EXPECT_FALSE(a.play("chain"));
  }
  int junk_loads = 0;
  for (const AudioCall& c : device.calls_of("load")) {
    // The flag tells whether the load succeeded; none may here.
    EXPECT_FALSE(c.flag);
    junk_loads += c.name == "junk:false" ? 1 : 0;
  }
  EXPECT_EQ(junk_loads, 2);  // tried again, never cached
  EXPECT_TRUE(device.calls_of("play").empty());
}

TEST(GameAudio, SuspensionHoldsLoopsInPlaceAndStopsOneShots) {
  AudioRig rig;
  GameAudio& a = rig.a();
  AudioFrame camp;
  camp.view = "adventure";
  rig.run(camp, 1.0);
  ASSERT_EQ(rig.on(a.music), "huan_jiang");
  ASSERT_TRUE(a.play("hehceng2"));
  const VoiceId shot = a.voices.back();
  // Noted before suspending, so the position can be compared exactly after the device clock has
  // moved on half a second.
  const double at = rig.device.position(a.music);
  a.set_suspended(true);
  rig.device.advance(0.5);
  EXPECT_TRUE(rig.device.is_paused(a.music));
  EXPECT_TRUE(rig.device.is_paused(a.ambient.at("sea")));
  // One-shots are stopped, not paused: they aren't picked up again on return, while the music and
  // ambience loops keep their place.
  EXPECT_FALSE(rig.device.is_playing(shot));
  EXPECT_DOUBLE_EQ(rig.device.position(a.music), at);
  EXPECT_FALSE(a.play("button3"));
  a.set_suspended(false);
  rig.device.advance(0.5);
  EXPECT_GT(rig.device.position(a.music), at);

  // Called after resuming, so there are loops sounding for it to stop; the streams have to be
  // dropped as well.
  a.shutdown();
  EXPECT_TRUE(rig.device.playing().empty());
  EXPECT_FALSE(rig.device.calls_of("drop_streams").empty());
}

}  // namespace
}  // namespace tovel
