// A played session on the shipped data, without a screen: the tavern from
// the first contract to a night away and back.
#include <filesystem>

#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "world/RecoveryWindows.hpp"
#include "camp/TavernActions.hpp"
#include "model/RuntimeState.hpp"
#include "world/World.hpp"
#include "model/SaveStore.hpp"
#include "world/WorldTime.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

const std::string SLOT = "/user/saves/tovel_v1.json";

struct Session {
  FakeClock clock{1767225600, 480};
  MemoryFiles files;
  LocalFiles data_files{test::data_dir().string(), "/unused"};
  DataTables tables;

  Session() {
    std::string error;
    EXPECT_TRUE(World::load_data(data_files, tables, &error)) << error;
    // The model reads its other data files (the notice contract) through its own files.
    for (const auto& entry : std::filesystem::directory_iterator(test::data_dir())) {
      if (auto bytes = data_files.read(entry.path().string())) {
        files.write(files.data_path(entry.path().filename().string()), *bytes);
      }
    }
  }
  std::unique_ptr<RuntimeState> open(bool offline = true) {
    ModelOptions options;
    options.process_offline = offline;
    // The slot checks its writes with the shipped visual contract, as the game's store does.
    SaveCheckData check;
    EXPECT_TRUE(load_check_data(files, tables.rules(), check));
    return World::open(tables, std::make_unique<SaveStore>(files, clock, SLOT, std::move(check)), clock, files,
                       options);
  }
};

// Ticks in one-second frames until `done` holds; false after `limit` seconds.
template <typename Done>
bool tick_until(RuntimeState& m, FakeClock& clock, int64_t limit, Done&& done) {
  for (int64_t s = 0; s < limit; ++s) {
    clock.advance_seconds(1.0);
    World::tick(m, 1.0);
    if (done()) return true;
  }
  return false;
}

int64_t guest_of_kind(const RuntimeState& m, int64_t kind) {
  for (const Value& g : m.guests) {
    if (get_int(g, "kind") == kind) return get_int(g, "uid");
  }
  return 0;
}

TEST(TickSession, FromTheFirstContractToANightAway) {
  Session s;
  auto m = s.open();
  ASSERT_FALSE(m->read_only) << m->last_error;
  // A purse for the session: the drinks alone would take days to pay for a recruit.
  m->gold = 2e6;

  ASSERT_TRUE(m->sign_contract(0)) << m->last_error;
  ASSERT_TRUE(m->buy_drink(0)) << m->last_error;  // the warriors' drink
  EXPECT_FALSE(m->buy_drink(1));
  EXPECT_EQ(m->last_error, "出售清单已满，可以下架或扩建");

  ASSERT_TRUE(tick_until(*m, s.clock, 3 * 3600, [&] { return guest_of_kind(*m, 1) != 0; }));
  EXPECT_GT(m->sales, 0);
  const size_t party = m->members.size();
  ASSERT_TRUE(m->recruit(guest_of_kind(*m, 1))) << m->last_error;

  ASSERT_TRUE(TavernActions::expand(*m)) << m->last_error;
  EXPECT_EQ(m->tavern_level, 2);
  ASSERT_TRUE(m->buy_drink(1)) << m->last_error;  // the teachers' drink joins the list
  EXPECT_EQ(m->stocked, (std::vector<int64_t>{0, 1}));
  ASSERT_TRUE(tick_until(*m, s.clock, 12 * 3600, [&] { return guest_of_kind(*m, 2) != 0; }));
  ASSERT_TRUE(m->recruit(guest_of_kind(*m, 2))) << m->last_error;
  EXPECT_EQ(m->members.size(), party + 2);
  EXPECT_EQ(get_int(m->members.back(), "kind"), 2);

  ASSERT_TRUE(m->unstock(0));
  ASSERT_TRUE(m->unstock(1));
  EXPECT_TRUE(m->stocked.empty());
  EXPECT_EQ(m->sale_clock, 0);

  // Close the game, come back 30 hours later.
  ASSERT_TRUE(m->checkpoint_if_pending()) << m->last_error;
  const double gold_before = m->gold;
  const int64_t closed_at = s.clock.unix_seconds();
  m.reset();
  s.clock.set_unix(closed_at + 30 * 3600);
  m = s.open();
  ASSERT_FALSE(m->read_only) << m->last_error;
  const Value report = get_object(m->world_time, "last_report");
  EXPECT_EQ(get_int(report, "days"), 1);
  EXPECT_EQ(get_int(report, "seconds"), 30 * 3600);
  EXPECT_EQ(get_int(report, "sales"), 0);  // nothing was on sale
  EXPECT_GT(get_real(report, "xp"), 0);
  EXPECT_TRUE(WorldTime::has_offline_mail(*m));
  EXPECT_FALSE(RecoveryWindows::title(*m, report).empty());
  // The packet pays once the camp side is reached, within a second of ticking.
  World::tick(*m, 1.0);
  EXPECT_TRUE(get_object(m->world_time, "pending_expedition").empty());
  EXPECT_GE(m->gold, gold_before);

  ASSERT_TRUE(WorldTime::claim(*m)) << m->last_error;
  EXPECT_FALSE(get_bool(m->world_time, "unread"));

  // The final state survives snapshot, write, load and apply.
  ASSERT_TRUE(m->checkpoint()) << m->last_error;
  const Value saved = m->snapshot();
  m.reset();
  m = s.open(false);
  ASSERT_FALSE(m->read_only) << m->last_error;
  EXPECT_EQ(m->snapshot(), saved);
}

}  // namespace
}  // namespace tovel
