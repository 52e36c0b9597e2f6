// The model on the real save store, over files in memory: what each load
// outcome leaves on disk.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/RuntimeStateFixture.hpp"
#include "model/SaveStore.hpp"
#include "model/SaveValidation.hpp"

namespace tovel {
namespace {

using test::fixture_tables;

const std::string SLOT = "/user/saves/tovel_v1.json";

std::unique_ptr<RuntimeState> open_model(MemoryFiles& files, FakeClock& clock) {
  return World::open(fixture_tables(), std::make_unique<SaveStore>(files, clock, SLOT), clock,
                                        files);
}

TEST(RuntimeStateOnSaveStore, LoadOutcomesAndTheFilesAfterwards) {
  FakeClock clock;
  MemoryFiles files;

  // No file: a new game, saved at once.
  auto first = open_model(files, clock);
  ASSERT_FALSE(first->read_only) << first->last_error;
  ASSERT_TRUE(files.exists(SLOT)) << first->store->error();
  EXPECT_FALSE(first->checkpoint_pending);
  first->gold = 77;
  first->checkpoint_pending = true;
  ASSERT_TRUE(first->checkpoint()) << first->last_error;  // main = 77, backup = the first save
  first.reset();

  // A valid main file loads as it is.
  auto again = open_model(files, clock);
  EXPECT_EQ(again->gold, 77.0);
  EXPECT_FALSE(again->read_only);
  EXPECT_TRUE(again->last_error.empty());
  EXPECT_EQ(again->startup_save_hash.size(), 64u);
  again->checkpoint_pending = true;
  ASSERT_TRUE(again->checkpoint()) << again->last_error;  // main and backup both hold 77
  again.reset();

  // A damaged main file: the backup loads, and the next checkpoint writes.
  files.write(SLOT, "{damaged");
  auto recovered = open_model(files, clock);
  EXPECT_EQ(recovered->last_error, "已从可用的完整副本恢复存档");
  EXPECT_EQ(recovered->gold, 77.0);
  EXPECT_TRUE(recovered->checkpoint_if_pending()) << recovered->last_error;
  EXPECT_NE(*files.read(SLOT), "{damaged");
  bool kept_aside = false;  // the damaged file is renamed, never deleted
  for (const auto& [path, bytes] : files.contents()) {
    if (path.find(".corrupt-") != std::string::npos && bytes == "{damaged") kept_aside = true;
  }
  EXPECT_TRUE(kept_aside);
  recovered.reset();

  // Every copy damaged: read-only, and not one file changes.
  for (const auto& [path, bytes] : files.contents()) {
    (void)bytes;
    files.write(path, "{damaged");
  }
  auto files_before = files.contents();
  auto broken = open_model(files, clock);
  EXPECT_TRUE(broken->read_only);
  EXPECT_EQ(broken->last_error, "存档校验失败，原文件已保留。请勿直接覆盖。");
  Value before = broken->snapshot();
  broken->gold = 5;
  EXPECT_FALSE(broken->commit(before, "stock"));
  EXPECT_FALSE(broken->checkpoint(true));
  EXPECT_EQ(files.contents(), files_before);
}

// Files that load, once the store has judged them by their own revision, but
// that the game could never save again (or not even take in): each is a
// damaged file, so a good backup beside it is what starts.
TEST(RuntimeStateOnSaveStore, FilesTheGameCouldNeverSaveAgainFallBackToTheBackup) {
  const SaveCheckData check = test::fixture_check_data(fixture_tables().rules());
  Value good;
  {
    test::ModelRig rig;
    RuntimeState& m = rig.scratch();
    m.gold = 4242;
    good = m.snapshot();
  }
  ASSERT_TRUE(SaveValidation::valid_payload(good, check));
  const int64_t uid = get_int(get(get(good, "members"), 0), "uid");
  struct Case {
    const char* what;
    int64_t revision;
    std::function<void(Value&)> edit;
  };
  const Case cases[] = {
      {"a finished run whose log holds a number", 3,
       [&](Value& p) {
         Value run = test::tower_run(uid);
         run["log"] = Value::array({1000000});
         p["dungeon"] = run;
       }},
      {"a run without its effect list", 4,
       [&](Value& p) {
         Value run = test::tower_run(uid);
         run["effects"] = nullptr;
         p["dungeon"] = run;
       }},
      {"special guests outside their range", 20,
       [](Value& p) { p["achievement_state"]["special_guests"] = {{"junk", true}}; }},
      {"special guests outside their range, oldest revision", 1,
       [](Value& p) { p["achievement_state"]["special_guests"] = {{"junk", true}}; }},
      {"shrine escrow a huge number", 2, [](Value& p) { p["progression"]["sanctuary"]["escrow"] = 1e308; }},
      {"generator state not a number", 23, [](Value& p) { p["rng_state"] = "NaN"; }},
      {"generator seed junk", 23, [](Value& p) { p["rng_seed"] = "junk"; }},
      {"next training session a text", 23, [](Value& p) { p["next_training_session"] = ""; }},
      {"world time not a record", 23, [](Value& p) { p["world_time"] = 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value bad = good;
    bad["profile_revision"] = c.revision;
    bad["gold"] = 13;
    c.edit(bad);
    const std::string bad_file = SaveStore::envelope_text(bad);
    const std::string good_file = SaveStore::envelope_text(good);
    ASSERT_FALSE(bad_file.empty());

    FakeClock clock;
    for (bool with_backup : {true, false}) {
      SCOPED_TRACE(with_backup ? "with a backup" : "alone");
      MemoryFiles files;
      files.write(SLOT, bad_file);
      if (with_backup) files.write(SLOT + ".bak", good_file);
      const auto before = files.contents();
      auto m = World::open(fixture_tables(), std::make_unique<SaveStore>(files, clock, SLOT, check), clock, files);
      // Whatever the opening saved, both files are kept whole: the backup
      // where it was, the refused file at its place or renamed aside.
      auto kept = [&](const std::string& bytes) {
        for (const auto& [path, content] : files.contents())
          if (content == bytes) return true;
        return false;
      };
      EXPECT_TRUE(kept(bad_file));
      if (with_backup) {
        EXPECT_FALSE(m->read_only) << m->last_error;
        EXPECT_EQ(m->last_error, RuntimeState::RECOVERED_MESSAGE);
        EXPECT_EQ(m->gold, 4242.0);
        EXPECT_TRUE(*files.read(SLOT + ".bak") == good_file);
        m->checkpoint_pending = true;
        EXPECT_TRUE(m->checkpoint()) << m->last_error;
        EXPECT_TRUE(kept(bad_file));
      } else {
        // As for a file whose checksum fails: read-only, every file kept.
        EXPECT_TRUE(m->read_only);
        EXPECT_EQ(m->last_error, "存档校验失败，原文件已保留。请勿直接覆盖。");
        EXPECT_FALSE(m->checkpoint(true));
        EXPECT_TRUE(files.contents() == before);
      }
    }
  }
}

}  // namespace
}  // namespace tovel
