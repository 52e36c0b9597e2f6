// What plays frame by frame: tracks and their delays, the record kept
// through a battle, camp ambience, counted footsteps and scoped loops.
#include <gtest/gtest.h>

#include "shell/AudioRig.hpp"

namespace tovel {
namespace {

using test::AudioRig;

AudioFrame at_view(const std::string& view) {
  AudioFrame f;
  f.view = view;
  return f;
}

void start_battle(RuntimeState& m, double elapsed = 0.0) {
  m.dungeon = {{"state", "running"}, {"elapsed", elapsed}, {"fraction", 0.0}, {"units", Value::object()}};
}

TEST(GameAudioMusic, TitleThemeWaitsAndTheTitleChimesOncePerEntry) {
  AudioRig rig;
  GameAudio& a = rig.a();
  rig.run(at_view("title"), 2.3);
  EXPECT_EQ(rig.on(a.music), "");
  EXPECT_EQ(a.requested_music, "op2");
  rig.run(at_view("title"), 0.2);
  EXPECT_EQ(rig.on(a.music), "op2");
  EXPECT_EQ(rig.count_started("op2"), 1);
  EXPECT_EQ(rig.count_started("title_bell"), 1);

  // Into the camp and back: one more chime, and the wait starts again.
  rig.run(at_view("adventure"), 0.5);
  EXPECT_EQ(rig.on(a.music), "huan_jiang");
  rig.run(at_view("title"), 1.0);
  EXPECT_EQ(rig.count_started("title_bell"), 2);
  EXPECT_EQ(rig.on(a.music), "");
  // The start-up film is silent.
  rig.run(at_view("intro"), 3.0);
  EXPECT_EQ(rig.on(a.music), "");
  EXPECT_EQ(a.requested_music, "");
}

TEST(GameAudioMusic, ARecordKeptThroughABattleResumesWhereItGot) {
  AudioRig rig;
  RuntimeState& m = rig.m();
  GameAudio& a = rig.a();
  m.music = 2;  // the third record
  AudioFrame camp = at_view("adventure");
  rig.run(camp, 1.4);
  EXPECT_EQ(rig.on(a.music), "");  // records wait 1.5 s
  EXPECT_EQ(rig.on(a.outside_music), "huan_jiang");
  rig.run(camp, 0.2);
  ASSERT_EQ(rig.on(a.music), "ost_3");
  EXPECT_NEAR(rig.gain_of(a.music), 0.4, 1e-9);  // over the camp theme outdoors
  rig.run(camp, 3.0);

  // The battle: the camp theme, then the boss theme at 4 s; the record runs on silently.
  start_battle(m);
  rig.run(at_view("battle"), 0.2);
  EXPECT_EQ(rig.on(a.music), "huan_jiang");
  EXPECT_EQ(rig.on(a.muted_record), "ost_3");
  EXPECT_NEAR(db_from_gain(rig.gain_of(a.muted_record)), -100.0, 1e-6);
  for (int i = 0; i < 45; ++i) {
    m.dungeon["elapsed"] = get_real(m.dungeon, "elapsed") + 0.1;
    rig.run(at_view("battle"), 0.1);
    if (get_real(m.dungeon, "elapsed") < 3.95) {
      EXPECT_EQ(a.requested_music, "huan_jiang");
    }
  }
  EXPECT_EQ(rig.on(a.music), "boss_1");
  m.dungeon["state"] = "finished";
  rig.run(at_view("dungeon_result"), 1.0);
  EXPECT_EQ(rig.on(a.music), "");
  EXPECT_EQ(rig.on(a.muted_record), "ost_3");

  // Back in camp: at once, from where the silent player got.
  m.dungeon = Value{{"state", "idle"}};
  const double reached = rig.device.position(a.muted_record);
  rig.device.clear_calls();
  a.update(m, camp);
  ASSERT_EQ(rig.on(a.music), "ost_3");
  const auto plays = rig.device.calls_of("play");
  auto it = std::find_if(plays.begin(), plays.end(), [&](const AudioCall& c) { return c.voice == a.music; });
  ASSERT_NE(it, plays.end());
  EXPECT_NEAR(it->value, reached, 0.01);
  EXPECT_GT(reached, 5.0);
  EXPECT_EQ(rig.on(a.muted_record), "");
  EXPECT_EQ(a.muted_record_name, "");
}

TEST(GameAudioMusic, TavernRecordAndCampThemeLevels) {
  AudioRig rig;
  RuntimeState& m = rig.m();
  GameAudio& a = rig.a();
  AudioFrame tavern = at_view("tavern");
  tavern.in_tavern = true;
  rig.run(tavern, 3.0);
  EXPECT_EQ(rig.on(a.music), "");  // no record: the tavern is quiet
  m.music = 0;
  tavern.tavern_record_gain = 0.5;
  rig.run(tavern, 2.0);
  EXPECT_EQ(rig.on(a.music), "ost_1");
  EXPECT_NEAR(rig.gain_of(a.music), 0.5, 1e-9);
  EXPECT_EQ(rig.on(a.outside_music), "");
  for (const char* loop : {"sea", "night1", "fire"}) EXPECT_EQ(rig.on(a.ambient.at(loop)), "") << loop;

  // Training plays its own theme over the camp theme.
  m.training = {{"state", "running"}, {"elapsed", 0.0}};
  rig.run(at_view("training"), 0.5);
  EXPECT_EQ(rig.on(a.music), "ost_traning");
  EXPECT_EQ(rig.on(a.outside_music), "huan_jiang");
  EXPECT_EQ(rig.on(a.muted_record), "ost_1");
}

TEST(GameAudioMusic, CampFireFollowsTheCamera) {
  AudioRig rig;
  GameAudio& a = rig.a();
  struct Case {
    double origin, fire;
  };
  for (const Case& c : {Case{525, 0.3}, Case{525 + 262.5, 0.15}, Case{0, 0.0}, Case{1050, 0.0}, Case{-400, 0.0}}) {
    AudioFrame f = at_view("adventure");
    f.camp_origin = c.origin;
    rig.run(f, 0.1);
    const VoiceId fire = a.ambient.at("fire");
    if (c.fire > 0) {
      EXPECT_EQ(rig.on(fire), "fire") << c.origin;
      EXPECT_NEAR(rig.gain_of(fire), c.fire, 1e-9) << c.origin;
    } else {
      EXPECT_EQ(rig.on(fire), "") << c.origin;
    }
    EXPECT_NEAR(rig.gain_of(a.ambient.at("sea")), 0.3, 1e-9);
    EXPECT_NEAR(rig.gain_of(a.ambient.at("night1")), 0.4, 1e-9);
  }
  // A passage into the tavern silences the camp.
  AudioFrame passage = at_view("adventure");
  passage.camp_origin = 525;
  passage.scene_ambience = 0.0;
  rig.run(passage, 0.1);
  for (const char* loop : {"sea", "night1", "fire"}) EXPECT_EQ(rig.on(a.ambient.at(loop)), "") << loop;
}

TEST(GameAudioMusic, FootstepsCountFootfallsAtMostTwoPerUpdate) {
  AudioRig rig;
  RuntimeState& m = rig.m();
  GameAudio& a = rig.a();
  ASSERT_FALSE(m.members.empty());
  const int64_t uid = get_int(m.members[0], "uid");
  const int64_t role = get_int(m.members[0], "role");
  // The shipped walk cycle: 6 frames, feet down on frames 2 and 5.
  ASSERT_EQ(m.number("2_角色动画配置表_Table", role, 7), 6);
  ASSERT_EQ(m.number("2_角色动画配置表_Table", role, 10), 2);
  ASSERT_EQ(m.number("2_角色动画配置表_Table", role, 11), 5);
  start_battle(m);
  auto walk = [&](double pose_age) {
    m.dungeon["units"][std::to_string(uid)] =
        Value{{"uid", uid}, {"hp", 10}, {"phase", "move"}, {"pose_age", pose_age}, {"x", 375}};
    rig.device.clear_calls();
    a.update(m, at_view("battle"));
    return rig.count_started("foot_soft");
  };
  struct Step {
    double pose_age;
    int steps;
  };
  // frame = floor(age / 0.06): 4 (cycle position 5), 5, 7 (2 again), then back to 1, then a leap.
  for (const Step& s : {Step{0.25, 1}, Step{0.31, 0}, Step{0.43, 1}, Step{0.07, 1}, Step{100.0, 2}}) {
    EXPECT_EQ(walk(s.pose_age), s.steps) << s.pose_age;
  }
  // Resting or gone: the cursor is dropped.
  m.dungeon["units"][std::to_string(uid)]["phase"] = "rest";
  a.update(m, at_view("battle"));
  EXPECT_FALSE(a.foot_cursors.count(std::to_string(uid)));
}

TEST(GameAudioMusic, BattleLoopsAreScopedToWhatIsOnScreen) {
  AudioRig rig;
  RuntimeState& m = rig.m();
  GameAudio& a = rig.a();
  const int64_t uid = get_int(m.members[0], "uid");
  start_battle(m);
  m.dungeon["units"][std::to_string(uid)] = Value{{"uid", uid}, {"hp", 10}, {"phase", "rest"}, {"x", 400}};
  m.dungeon["visuals"] = {{"objects", Value::array({Value{{"kind", "pet"}, {"id", 5}, {"phase", "run"}, {"age", 0.1},
                                                          {"wait", 1.0}, {"x", 300}}})}};
  AudioFrame party = at_view("party");
  party.selected_uid = uid;
  a.update(m, party);
  ASSERT_EQ(a.scoped.size(), 2u);
  EXPECT_EQ(rig.on(a.scoped.at("rest:" + std::to_string(uid)).voice), "rest_loop");
  EXPECT_EQ(rig.on(a.scoped.at("pet:5").voice), "pet_run");
  // The pet waiting keeps its loop; out of reach it stops.
  m.dungeon["visuals"]["objects"][0]["phase"] = "wait";
  a.update(m, party);
  EXPECT_EQ(rig.on(a.scoped.at("pet:5").voice), "pet_run");
  m.dungeon["visuals"]["objects"][0]["x"] = 5000;
  a.update(m, at_view("battle"));  // and the party view closed
  EXPECT_TRUE(a.scoped.empty());
  // A run that ends takes its loops with it.
  m.dungeon["visuals"]["objects"][0] = Value{{"kind", "pet"}, {"id", 5}, {"phase", "run"}, {"age", 0.0}, {"wait", 1.0}, {"x", 300}};
  a.update(m, party);
  EXPECT_EQ(a.scoped.size(), 2u);
  m.dungeon = Value{{"state", "idle"}};
  a.update(m, at_view("adventure"));
  EXPECT_TRUE(a.scoped.empty());
}

TEST(GameAudioMusic, SoundOffResetsTheMusicState) {
  AudioRig rig;
  RuntimeState& m = rig.m();
  GameAudio& a = rig.a();
  m.music = 0;
  rig.run(at_view("adventure"), 2.0);
  ASSERT_EQ(rig.on(a.music), "ost_1");
  ASSERT_TRUE(m.set_audio(false));
  rig.run(at_view("adventure"), 0.2);
  EXPECT_TRUE(rig.device.playing().empty());
  EXPECT_EQ(a.current_music, "");
  EXPECT_EQ(a.requested_music, "");
  ASSERT_TRUE(m.set_audio(true));
  rig.run(at_view("adventure"), 1.0);
  EXPECT_EQ(rig.on(a.music), "");  // the record waits its 1.5 s anew
  rig.run(at_view("adventure"), 0.6);
  EXPECT_EQ(rig.on(a.music), "ost_1");
}

}  // namespace
}  // namespace tovel
