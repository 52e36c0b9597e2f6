// Every state the game builds must be one its own save accepts, and every
// test slot must check writes as the real store does.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camp/TrainingActions.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "world/MessagesFixture.hpp"
#include "world/RuntimeStateFixture.hpp"
#include "model/SaveStore.hpp"
#include "model/SaveValidation.hpp"
#include "world/TickFixture.hpp"

namespace tovel {
namespace {

using test::ModelRig;

Value rich_game() {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  test::make_rich(m);
  return m.snapshot();
}

TEST(SaveCheckPaths, MemorySlotRefusesWhatTheStoreRefuses) {
  const Value game = rich_game();
  const SaveCheckData check = test::fixture_check_data(test::fixture_tables().rules());
  struct Case {
    const char* name;
    void (*edit)(Value&);
  };
  const std::vector<Case> cases = {
      {"the rich game as it is", [](Value&) {}},
      {"negative gold", [](Value& p) { p["gold"] = -1.0; }},
      {"a gold amount that is not finite", [](Value& p) { p["gold"] = std::numeric_limits<double>::infinity(); }},
      {"a running run whose schedule is a list",
       [](Value& p) {
         p["dungeon"] = test::tower_run(1, "running");
         p["dungeon"]["hazard_schedule"] = Value::array();
       }},
      {"a running training without its tallies",
       [](Value& p) { p["training"] = {{"state", "running"}, {"remaining", 30.0}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value payload = game;
    c.edit(payload);
    FakeClock clock{1767225600, 480};
    MemoryFiles files;
    SaveStore store(files, clock, "/user/saves/tovel_v1.json", check);
    MemorySaveBackend slot("memory:slot", check);
    const bool stored = store.write(payload);
    EXPECT_EQ(slot.write(payload), stored);
    EXPECT_EQ(slot.error(), store.error());
    EXPECT_EQ(slot.writes().size(), stored ? 1u : 0u);
    if (stored) continue;
    EXPECT_EQ(slot.error(), SaveStore::INVALID_STATE);
    // A test that must store such a state says so by name.
    slot.skip_save_check("a state the game never writes, stored to test the loader");
    EXPECT_TRUE(slot.write(payload));
  }
}

TEST(SaveCheckPaths, NewGameOnEveryFixturePassesTheCheck) {
  ModelRig model;
  RuntimeState& a = model.build();
  EXPECT_EQ(model.slot->writes().size(), 1u) << "a new game is saved at once";
  EXPECT_TRUE(SaveValidation::valid_payload(a.snapshot(), model.slot->check_data()));

  test::Tavern tavern;
  EXPECT_TRUE(SaveValidation::valid_payload(tavern.m().snapshot(), tavern.slot->check_data()));

  test::MessageRig messages;
  RuntimeState& c = messages.build();
  auto* slot = dynamic_cast<MemorySaveBackend*>(c.store.get());
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->checks_writes());
  EXPECT_TRUE(SaveValidation::valid_payload(c.snapshot(), slot->check_data()));
}

TEST(SaveCheckPaths, TrainingStartWritesARecordTheSaveAccepts) {
  ModelRig rig;
  RuntimeState& m = rig.build();
  ASSERT_TRUE(Growth::start(m)) << m.last_error;
  const Value& actions = get_object(m.training, "actions");
  ASSERT_TRUE(has(actions, "1"));
  EXPECT_EQ(get_text(get(actions, "1"), "phase"), "think");
  ASSERT_TRUE(m.checkpoint(true)) << m.last_error;  // pause and exit write a running session
  EXPECT_EQ(get_text(get_object(rig.slot->stored(), "training"), "state"), "running");
}

// Records an older or damaged save holds only in part are completed and
// keep what they hold; afterwards the game saves again.
TEST(SaveCheckPaths, PartialRecordsAreFilledAndKept) {
  struct Case {
    const char* record;
    const char* kept;
  };
  const std::vector<Case> cases = {
      {"progression", "sanctuary"},
      {"dispatch", "roster"},
      {"world_time", "day"},
  };
  const Value game = rich_game();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Value p = game;
    const Value kept = get(get(p, c.record), c.kept);
    ASSERT_FALSE(kept.is_null());
    p[c.record] = {{c.kept, kept}};
    ModelRig rig;
    RuntimeState& m = rig.load(p);
    ASSERT_FALSE(m.read_only) << m.last_error;
    m.checkpoint_pending = true;
    EXPECT_TRUE(m.checkpoint()) << m.last_error;
    EXPECT_EQ(get(get(rig.slot->stored(), c.record), c.kept), kept);
  }
}

// A save of every older revision, with a run under way or finished, a
// running training and records from before their time, loads, plays, saves
// and loads back the same.
TEST(SaveCheckPaths, OldRevisionsLoadPlaySaveAndReload) {
  const Value game = rich_game();
  for (int64_t revision : {1, 2, 5, 6, 7, 9, 11, 12, 15, 19, 20, 22, 23}) {
    for (const char* run_state : {"running", "finished"}) {
      SCOPED_TRACE("revision " + std::to_string(revision) + ", run " + run_state);
      Value p = game;
      p["profile_revision"] = revision;
      p["dungeon"] = test::tower_run(1, run_state);
      Value training = test::finished_training(4, Value::array({1, 9}), Value::array({7}));
      training["state"] = "running";
      training["remaining"] = 20.0;
      training["elapsed"] = 10.0;
      if (revision >= 12) {
        // Saves from revision 12 on keep the students' action units.
        ModelRig scratch;
        RuntimeState& s = scratch.load(game);
        s.training = training;
        TrainingActions::initialize(s);
        training = s.training;
      }
      p["training"] = training;
      if (revision < 2) p.erase("known_items");
      // Records of later revisions, held only in part.
      p["progression"] = {{"sanctuary", get(get(p, "progression"), "sanctuary")}};
      p["dispatch"] = {{"roster", Value::array()}};
      p["world_time"] = {{"day", get(get(p, "world_time"), "day")}};

      ModelRig rig;
      RuntimeState& m = rig.load(p);
      ASSERT_FALSE(m.read_only) << m.last_error;
      World::tick(m, 0.1);
      if (m.run_active()) {
        // Nothing is written while the run lasts; it ends, and then it is.
        const size_t writes = rig.slot->writes().size();
        EXPECT_TRUE(m.checkpoint(true));
        EXPECT_EQ(rig.slot->writes().size(), writes);
        m.dungeon["state"] = "finished";
        m.dungeon["reason"] = "victory";
        m.dungeon["claimed_gold"] = true;
        m.checkpoint_pending = true;
      }
      ASSERT_TRUE(m.checkpoint(true)) << m.last_error;  // as on pause: the running training too
      ASSERT_FALSE(rig.slot->writes().empty());
      const Value stored = rig.slot->stored();
      EXPECT_EQ(get_int(stored, "profile_revision"), 23);

      ModelRig again;
      RuntimeState& back = again.load(stored);
      ASSERT_FALSE(back.read_only) << back.last_error;
      const Value reloaded = back.snapshot();
      for (const auto& [key, value] : stored.items()) {
        if (key == "events") continue;  // the reload logs its own resume
        EXPECT_EQ(get(reloaded, key), value) << "payload key " << key;
      }
    }
  }
}

}  // namespace
}  // namespace tovel
