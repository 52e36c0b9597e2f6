// The saves a new game, a played tavern and a three-day absence write, on
// the shipped data with a pinned clock, pinned byte for byte: reshaping the
// code around the model must not change a single saved byte.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "base/Sha256.hpp"
#include "model/RuntimeState.hpp"
#include "world/World.hpp"
#include "model/SaveStore.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

const std::string SLOT = "/user/saves/tovel_v1.json";

struct Game {
  FakeClock clock{1767225600, 480};
  MemoryFiles files;
  DataTables tables;

  Game() {
    LocalFiles data_files{test::data_dir().string(), "/unused"};
    std::string error;
    EXPECT_TRUE(World::load_data(data_files, tables, &error)) << error;
    for (const auto& entry : std::filesystem::directory_iterator(test::data_dir())) {
      if (auto bytes = data_files.read(entry.path().string())) {
        files.write(files.data_path(entry.path().filename().string()), *bytes);
      }
    }
  }
  std::unique_ptr<RuntimeState> open() {
    return World::open(tables, std::make_unique<SaveStore>(files, clock, SLOT), clock, files);
  }
  void tick(RuntimeState& m, int64_t seconds) {
    for (int64_t s = 0; s < seconds; ++s) {
      clock.advance_seconds(1.0);
      World::tick(m, 1.0);
    }
  }
  std::string slot_hash() {
    auto bytes = files.read(SLOT);
    EXPECT_TRUE(bytes.has_value());
    return bytes ? sha256_hex(*bytes) : std::string();
  }
};

TEST(SaveIdentity, NewGameTickAndThreeDaysAwayWriteTheSameBytes) {
  Game g;
  auto m = g.open();
  ASSERT_FALSE(m->read_only) << m->last_error;
  const std::string new_game = g.slot_hash();

  // A stocked tavern, ticked for two hours of sales and visitors.
  m->gold = 2e6;
  ASSERT_TRUE(m->sign_contract(0)) << m->last_error;
  ASSERT_TRUE(m->buy_drink(0)) << m->last_error;
  g.tick(*m, 7200);
  ASSERT_TRUE(m->checkpoint()) << m->last_error;
  const std::string ticked = g.slot_hash();

  // Three days away; the resume pays the absence and is written.
  const int64_t closed_at = g.clock.unix_seconds();
  m.reset();
  g.clock.set_unix(closed_at + 3 * 86400);
  m = g.open();
  ASSERT_FALSE(m->read_only) << m->last_error;
  EXPECT_GT(get_int(get_object(m->world_time, "last_report"), "days"), 0);
  g.tick(*m, 2);
  ASSERT_TRUE(m->checkpoint()) << m->last_error;
  const std::string resumed = g.slot_hash();

  // A change meant to alter what is saved re-pins these, saying why.
  // New game: the warehouse starts with six items.
  EXPECT_EQ(new_game, "c103a3ac42460191e9f6430af8f791f481d4c1109a1dfff1ae50ded066b9b569");
  // Ticked and resumed: the training clock's anchor now moves at each restore interval and day.
  EXPECT_EQ(ticked, "ea0e15af6295f6c90772a907986e72d68206e17e3e2f306d36709d8c0106e57b");
  // Resumed: the frontline's daily roll now draws the letter hour and the quiet-day flag.
  EXPECT_EQ(resumed, "18fd4ebccc113818a0bda791b1f5713ebdddb2c1694ab8f43f836f1512e03bf6");
}

}  // namespace
}  // namespace tovel
