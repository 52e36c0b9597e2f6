// The model on the real save store, over files in memory: what each load
// outcome leaves on disk.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "world/RuntimeStateFixture.hpp"
#include "model/SaveStore.hpp"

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

}  // namespace
}  // namespace tovel
