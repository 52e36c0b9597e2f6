#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/RuntimeStateFixture.hpp"

namespace tovel {
namespace {

using test::ModelRig;

// A finished tower run in today's form: positions on the wide stage, the
// lone enemy with an identity that the strikes aim at, its entry settled.
Value current_run() {
  return {{"state", "finished"},
          {"mode", "tower"},
          {"floor", 3},
          {"hazards", Value::array()},
          {"hazard_schedule", Value::array()},
          {"armed", true},
          {"loot", Value::array()},
          {"monster",
           {{"id", 4}, {"hp", 30.0}, {"x", 1000.0}, {"age", 2.0},
            {"entry", {{"delay", 0.5}, {"dust", true}}}, {"uid", 3}}},
          {"units", {{"1", {{"uid", 1}, {"x", 400.0}, {"target_x", 1400.0}}}, {"9", {{"uid", 9}, {"x", 100.0}}}}},
          {"visuals", {{"objects", Value::array({{{"id", 1}, {"target", 3}}, {{"id", 2}, {"target", 5}}})}}},
          {"enemy_serial", 3}};
}

// The same run as an older revision stored it.
Value legacy_run(int64_t revision) {
  Value run = current_run();
  if (revision < 16) {
    run.erase("enemy_serial");
    run["monster"].erase("uid");
    run["monster"]["entry"].erase("dust");
    run["visuals"]["objects"][0]["target"] = 0;
  }
  if (revision < 6) {
    run["hazards"] = Value::array({{{"kind", "stone"}}});
    run["hazard_schedule"] = Value::array({{{"at", 4.0}}});
    run["armed"] = false;
    run["monster"]["x"] = 500.0;
    run["units"]["1"]["x"] = 200.0;
    run["units"]["1"]["target_x"] = 800.0;  // doubles past the edge: clamped
    run["units"]["9"]["x"] = 30.0;          // doubles below the edge: clamped
  }
  return run;
}

Value game_at(int64_t revision) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  test::make_rich(m);
  m.dungeon = legacy_run(23);
  Value p = m.snapshot();
  p["profile_revision"] = revision;
  p["dungeon"] = legacy_run(revision);
  if (revision < 2) p.erase("known_items");  // older saves did not keep it
  return p;
}

TEST(Migration, EveryOldRevisionLandsOnTheCurrentPayload) {
  ModelRig current_rig;
  RuntimeState& current = current_rig.load(game_at(23));
  EXPECT_TRUE(current_rig.slot->writes().empty());  // nothing to migrate, nothing to save
  ASSERT_TRUE(current.checkpoint());
  const Value expected = current.snapshot();
  EXPECT_EQ(get(expected, "dungeon"), current_run());

  for (int64_t revision : {1, 5, 11, 15, 21}) {
    SCOPED_TRACE("revision " + std::to_string(revision));
    ModelRig rig;
    RuntimeState& m = rig.load(game_at(revision));
    // Every older revision is saved at once, stamped with today's revision.
    ASSERT_EQ(rig.slot->writes().size(), 1u);
    EXPECT_EQ(get_int(rig.slot->stored(), "profile_revision"), 23);
    const Value got = m.snapshot();
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(get(got, key), value) << "payload key " << key;
  }
}

TEST(Migration, RunningRunOfRevisionFiveIsStretchedToTheWideStage) {
  Value p = game_at(5);
  p["dungeon"]["state"] = "running";
  ModelRig rig;
  RuntimeState& m = rig.load(p);
  EXPECT_EQ(get_real(get_object(m.dungeon, "monster"), "x"), 1000.0);
  const Value& units = get_object(m.dungeon, "units");
  EXPECT_EQ(get_real(get_object(units, "1"), "x"), 400.0);
  EXPECT_EQ(get_real(get_object(units, "1"), "target_x"), 1400.0);
  EXPECT_EQ(get_real(get_object(units, "9"), "x"), 100.0);
  EXPECT_TRUE(get_array(m.dungeon, "hazards").empty());
  // A running run is never written: the pre-run save stands.
  EXPECT_TRUE(rig.slot->writes().empty());
  EXPECT_TRUE(m.checkpoint_pending);
}

TEST(Migration, IdleRunOfRevisionFiveOnlyMarksASave) {
  Value p = game_at(5);
  p["dungeon"] = {{"state", "idle"}, {"loot", Value::array()}};
  ModelRig rig;
  RuntimeState& m = rig.load(p);
  EXPECT_EQ(m.dungeon, p["dungeon"]);
  EXPECT_EQ(rig.slot->writes().size(), 1u);
}

}  // namespace
}  // namespace tovel
