#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/RuntimeStateFixture.hpp"

namespace tovel {
namespace {

using test::ModelRig;

// A finished tower run in today's form: positions on the wide stage, the
// lone enemy with an identity that the strikes aim at, its entry settled.
Value arrow(int64_t id, int64_t target) {
  return {{"id", id},   {"kind", "projectile"}, {"hit", false}, {"phase", "fly"}, {"actor", 201},
          {"owner", 1}, {"target", target},     {"facing", 1},  {"x", 500.0},     {"y", 600.0},
          {"origin_x", 400.0}, {"origin_y", 600.0}, {"age", 0.1}, {"clock", 0.1}};
}

Value current_run() {
  Value run = test::tower_run(1);
  run["floor"] = 3;
  run["start_floor"] = 3;
  run["armed"] = true;
  Value& monster = run["monster"];
  monster["id"] = 4;
  monster["hp"] = 30.0;
  monster["entry"] = {{"spawn_at", 0.0}, {"delay", 0.5},  {"sequence", 1},      {"pending", false},
                      {"impacted", true}, {"phase", "settled"}, {"dust", true}};
  monster["uid"] = 3;
  Value& units = run["units"];
  units["9"] = units["1"];
  units["9"]["uid"] = 9;
  units["9"]["x"] = 100.0;
  units["1"]["target_x"] = 1400.0;
  run["visuals"] = {{"objects", Value::array({arrow(1, 3), arrow(2, 5)})}, {"next_id", 3}};
  run["enemy_serial"] = 3;
  run["damage_total"] = 0.0;
  return run;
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
    // Older saves kept the schedule in any shape; it restarts as a record.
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
    Value want = expected;
    // Teachers of the first revision are given their innate traits once.
    if (revision < 2) {
      for (const char* list : {"members", "guests"}) {
        for (Value& person : want[list]) {
          if (get_int(person, "kind") == 2) person["generation_revision"] = 2;
        }
      }
    }
    for (const auto& [key, value] : want.items()) {
      // The run record's key order carries no meaning (fields are filled in
      // at load in whatever order the revision needs).
      if (key == "dungeon") {
        EXPECT_EQ(nlohmann::json(get(got, key)), nlohmann::json(value)) << "payload key " << key;
      } else {
        EXPECT_EQ(get(got, key), value) << "payload key " << key;
      }
    }
  }
}

// A first-revision teacher whose role brings innate traits gains them at
// load, once: the migrated save loaded again gains nothing more.
TEST(Migration, AFirstRevisionTeacherGainsTheInnateTraitsOfItsRoleOnce) {
  Value tables = test::read_fixture_json("tables.json");
  Value& role = tables["2_教官配置表_Table"]["rows"][0];  // role 1
  while (role.size() < 11) role.push_back(0);
  role[9] = 16;  // columns 10 and 11: the role's innate traits
  role[10] = 31;
  const Value rules = test::read_fixture_json("rules.json");
  const DataTables data = DataTables::from_values(tables, rules);

  Value p = game_at(1);
  Value raw = get(get(p["members"], 0), "raw");
  ASSERT_TRUE(raw.is_array());
  const int64_t uid = get_int(p, "next_id", 40) + 1;
  raw[0] = "老教官";
  raw[1] = uid;
  raw[2] = 1;  // role
  raw[5] = 2;  // a teacher
  raw[10] = 1;  // one trait of its own: trait 3 at level 1
  for (int c = 11; c <= 34; ++c) raw[static_cast<size_t>(c)] = 0;
  raw[11] = 3;
  raw[19] = 1;
  raw[27] = 1;
  p["next_id"] = uid + 1;
  {
    ModelRig scratch;
    p["members"].push_back(scratch.scratch().member_from_raw(raw, uid));
  }

  FakeClock clock{1767225600, 480};
  MemoryFiles files;
  MemorySaveBackend* slot = nullptr;
  auto load = [&](const Value& payload) {
    auto backend = test::checked_slot(rules);
    backend->set_load(payload, false);
    slot = backend.get();
    return World::open(data, std::move(backend), clock, files, ModelOptions{});
  };
  auto teacher_raw = [&](const RuntimeState& m) {
    const int64_t at = m.member_index(uid);
    return at < 0 ? Value() : get(m.members[static_cast<size_t>(at)], "raw");
  };

  auto first = load(p);
  ASSERT_EQ(slot->writes().size(), 1u) << "migrated and saved at once";
  const Value gained = teacher_raw(*first);
  ASSERT_TRUE(gained.is_array());
  EXPECT_EQ(as_int(get(gained, 10)), 3);
  EXPECT_EQ(as_int(get(gained, 11)), 3);
  EXPECT_EQ(as_int(get(gained, 12)), 16);
  EXPECT_EQ(as_int(get(gained, 13)), 31);
  EXPECT_EQ(as_int(get(gained, 20)), 1);
  EXPECT_EQ(as_int(get(gained, 21)), 1);
  const Value stored = slot->stored();
  first.reset();

  auto again = load(stored);
  EXPECT_TRUE(slot->writes().empty()) << "nothing left to migrate";
  EXPECT_EQ(teacher_raw(*again), gained);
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
