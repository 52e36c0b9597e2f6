/*
 * Plays one long camp game through dispatch, loot mail, lamps and a shrine wish, saving and
 * reopening it after the main steps. expect_reload_equal copies the camp's records, reloads
 * through the fixture and compares them with the new model. The stages build on each other:
 * letters from the front are still in the mailbox when the loot arrives, and room cleared after
 * the loot expires is used by the wish. A reload replaces the model, so the blocks fetch it again
 * from the camp.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/CampFixture.hpp"
#include "camp/Dispatch.hpp"
#include "camp/Sanctuary.hpp"
#include "camp/TavernDevices.hpp"
#include "heroes/Gear.hpp"
#include "model/DataRows.hpp"

namespace tovel {
namespace {

// 2026-01-01 08:00 at UTC+8, the fixture's clock.
constexpr int64_t DAY0 = 1767225600;
// Minutes east of UTC: 480 / 60 = 8 hours.
constexpr int64_t OFFSET = 480;

// Saved through the validating slot and opened again: the camp's records
// come back as they were (opening also settles time, so not the whole game).
void expect_reload_equal(test::Camp& camp, const char* when) {
  SCOPED_TRACE(when);
  RuntimeState& m = camp.m();
  // These are copies because reload destroys the model that m refers to; a reference into it would
  // dangle by the time of the comparison.
  const Value dispatch = m.dispatch;
  const Value inventory = m.inventory;
  const Value shrine = get(m.progression, "sanctuary");
  std::vector<Value> lamps;
  for (int64_t row = data_row::LAMPS_INSTALLED; row <= data_row::LAMP_SLOT_3; ++row)
    lamps.push_back(Value::array({m.data_cell(row, 0), m.data_cell(row, 1), m.data_cell(row, 2)}));
  const double gold = m.gold;
  RuntimeState& back = camp.reload();
  EXPECT_EQ(back.dispatch, dispatch);
  EXPECT_EQ(back.inventory, inventory);
  EXPECT_EQ(get(back.progression, "sanctuary"), shrine);
  for (int64_t row = data_row::LAMPS_INSTALLED; row <= data_row::LAMP_SLOT_3; ++row) {
    // The lamp rows are consecutive, so the distance from the first row is the index of the saved
    // copy.
    const Value& was = lamps[static_cast<size_t>(row - data_row::LAMPS_INSTALLED)];
    for (int64_t cell = 0; cell < 3; ++cell) EXPECT_EQ(back.data_cell(row, cell), was[static_cast<size_t>(cell)]);
  }
  EXPECT_EQ(back.gold, gold);
}

int64_t hold(RuntimeState& m, int64_t row) {
  Value item = Gear::item(m, row);
  Gear::assign_identity(m, item);
  // The id is read before the item is moved into the inventory, since the moved-from value can no
  // longer be relied on.
  const int64_t iid = get_int(item, "iid");
  m.inventory.push_back(std::move(item));
  return iid;
}

TEST(CampJourney, FrontlineMailLampsAndAWishSurviveEverySave) {
  test::Camp camp;
  {
    RuntimeState& m = camp.m();
    const auto uids = test::party(m, 3);
    ASSERT_TRUE(Dispatch::send(m, uids[2])) << m.last_error;
  }
  expect_reload_equal(camp, "sent");

  // Forty days at the front; the letters of the days before are claimed
  // every tenth morning.
  int64_t claimed = 0;
  for (int64_t day = 1; day <= 40; ++day) {
    const int64_t now = DAY0 + day * 86400;
    camp.clock.set_unix(now);
    // Fetched anew on each pass, because the reload on every tenth day replaces the model.
    RuntimeState& m = camp.m();
    // Opening a saved game rolls its day itself.
    Dispatch::daily_internal(m, now, OFFSET);
    EXPECT_EQ(get_text(m.dispatch, "last_day"), Clock::day_key(now, OFFSET));
    if (day % 10 == 0) {
      if (Dispatch::claim(m)) ++claimed;
      // Day keys put year, month and day in that order at fixed width, so comparing them as text
      // compares the dates.
      for (const Value* l : Dispatch::arrived(m)) EXPECT_LT(get_text(*l, "day"), Clock::day_key(now, OFFSET));
      expect_reload_equal(camp, ("day " + std::to_string(day)).c_str());
    }
  }
  {
    RuntimeState& m = camp.m();
    EXPECT_GT(claimed, 0);
    EXPECT_GT(get_array(m.dispatch, "letters").size(), 1u);
    // One warrior was sent, so there must be one record in total: still on the roster, or moved to
    // the history, but not in both and not lost.
    EXPECT_EQ(get_array(m.dispatch, "roster").size() + get_array(m.dispatch, "history").size(), 1u);
  }

  // Loot that did not fit: two of five taken, the rest expires.
  int64_t mail = 0;
  {
    RuntimeState& m = camp.m();
    Value loot = Value::array();
    for (int64_t row : {1400, 1401, 1402, 1403, 1404}) {
      Value item = Gear::item(m, row);
      Gear::assign_identity(m, item);
      loot.push_back(std::move(item));
    }
    Dispatch::deliver_loot(m, loot);
    // The new mail is read from the front of the list, although older letters are still there.
    mail = get_int(get_array(m.dispatch, "letters")[0], "id");
    while (static_cast<int64_t>(m.inventory.size()) < Gear::capacity(m) - 2) hold(m, 4);
    // Storage was filled to two below capacity, so the claim succeeds with two items and leaves 5
    // - 2 = 3 in the mail.
    ASSERT_TRUE(Dispatch::claim_loot(m, mail)) << m.last_error;
    EXPECT_EQ(get_array(get_array(m.dispatch, "letters")[0], "items").size(), 3u);
  }
  expect_reload_equal(camp, "loot part-claimed");
  {
    // The clock has not moved since delivery, so this lands exactly on the end of the mail's
    // lifetime, which already counts as expired.
    camp.clock.set_unix(camp.clock.unix_seconds() + Dispatch::LOOT_MAIL_LIFETIME);
    RuntimeState& m = camp.m();
    Dispatch::daily_internal(m, camp.clock.unix_seconds(), OFFSET);
    EXPECT_TRUE(Dispatch::expire_loot(m));
    EXPECT_FALSE(Dispatch::has_loot_mail(m));
    // Makes room for the logs and the wish's reward; it needs at least twenty items in storage.
    m.inventory.erase(m.inventory.end() - 20, m.inventory.end());
  }
  expect_reload_equal(camp, "loot expired");

  // Two lamps moved, coloured and switched.
  {
    RuntimeState& m = camp.m();
    m.set_data_value(data_row::LAMPS_INSTALLED, 2);
    m.set_data_value(data_row::CRYSTAL_ANALYSER, 1);
    // Colour rows count from the first, so colour 5, set below, is first + 4.
    m.set_data_value(data_row::LAMP_COLOUR_FIRST + 4, 1);
    ASSERT_TRUE(TavernDevices::move(m, 0, 200));
    ASSERT_TRUE(TavernDevices::set_color(m, 1, 5)) << m.last_error;
    // Two toggles bring lamp 1 back to its earlier state, so its colour 5 still shows as the
    // middle digit of the combination.
    ASSERT_TRUE(TavernDevices::toggle(m, 1)) << m.last_error;
    ASSERT_TRUE(TavernDevices::toggle(m, 1)) << m.last_error;
    EXPECT_EQ(TavernDevices::combination(m), "050");
  }
  expect_reload_equal(camp, "lamps");
  EXPECT_EQ(TavernDevices::x(camp.m(), 0), 200);

  // A wish of wood paid with three logs, earned on three floors, claimed.
  {
    RuntimeState& m = camp.m();
    std::vector<int64_t> logs;
    for (int i = 0; i < 3; ++i) logs.push_back(hold(m, 1400));
    Sanctuary::observe(m);
    ASSERT_TRUE(Sanctuary::start_wish(m, 1400)) << m.last_error;
    // Logs are donated by item id, not by position, because positions can shift as items leave the
    // inventory.
    for (int64_t iid : logs) ASSERT_TRUE(Sanctuary::donate(m, iid)) << m.last_error;
    Sanctuary::begin_run(m);
    for (int floor : {1, 2, 3}) Sanctuary::victory(m, "tower:" + std::to_string(floor));
  }
  expect_reload_equal(camp, "wish earned");
  {
    RuntimeState& m = camp.m();
    ASSERT_TRUE(Sanctuary::claim(m)) << m.last_error;
    // The id field counts from 0, so the item from row 1400 carries 1399.
    EXPECT_EQ(get_int(m.inventory.back(), "id"), 1399);
  }
  expect_reload_equal(camp, "wish claimed");
}

}  // namespace
}  // namespace tovel
