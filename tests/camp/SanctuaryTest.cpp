/*
 * Plays the shrine's wish from start to finish on a game model. observe() records which materials
 * have been held, start_wish() picks one of them as target, donate() moves items from storage into
 * escrow until the price is met, victories then count towards the goal, and claim() delivers the
 * material; cancel() returns the escrow instead. The record lives in the model's progression, so
 * several tests save and reload between steps. The last test covers the prayer, which previews the
 * next tower run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Json.hpp"
#include "camp/CampFixture.hpp"
#include "camp/Sanctuary.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/Gear.hpp"
#include "model/DataRows.hpp"

namespace tovel {
namespace {

namespace S = Sanctuary;

// Stage-1 materials of the shipped rules: 1400 and 1401 are worth 10, the
// refined 1402 and 1403 25; 1404 is stage 2. A wish costs value × 3 and
// needs 3 victories.
constexpr int64_t WOOD = 1400;
constexpr int64_t FINE_WOOD = 1402;
constexpr int64_t COPPER = 1404;

int64_t hold(RuntimeState& m, int64_t row) {
  // The identity must be assigned before the item is stored, because donate() is told by this iid
  // which item to take. The push goes straight into storage, without a capacity check.
  Value item = Gear::item(m, row);
  Gear::assign_identity(m, item);
  const int64_t iid = get_int(item, "iid");
  m.inventory.push_back(std::move(item));
  return iid;
}

const Value& shrine(const RuntimeState& m) { return get(m.progression, "sanctuary"); }

std::vector<int64_t> known(const RuntimeState& m) {
  std::vector<int64_t> out;
  for (const Value& k : get_array(shrine(m), "known")) out.push_back(as_int(k));
  return out;
}

bool has_cue(RuntimeState& m, const std::string& kind) {
  for (const Value& cue : m.pending_presentations)
    if (get_text(cue, "kind") == kind) return true;
  return false;
}

// Saves and reloads; the shrine record and the storage come back as they were.
void expect_reload_equal(test::Camp& camp) {
  // These are copies, so they keep the state from before the reload; callers fetch camp.m() again
  // afterwards.
  const Value record = shrine(camp.m());
  const Value inventory = camp.m().inventory;
  RuntimeState& back = camp.reload();
  EXPECT_EQ(shrine(back), record);
  EXPECT_EQ(back.inventory, inventory);
}

TEST(Sanctuary, MaterialsAreKnownWhereverTheyAreHeld) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  EXPECT_TRUE(known(m).empty());
  // Each container gets a different material. The list comes out ordered by row: 1401 is first
  // although it sits in the crafting output, which is filled last.
  const int64_t sold = hold(m, FINE_WOOD);
  hold(m, 1444);  // old paper: type 25 but no wish material
  Value blended = Gear::item(m, COPPER);
  m.blend.push_back(blended);
  m.world_time["pending_loot"].push_back(Gear::item(m, 1408));
  m.dungeon["loot"] = Value::array({Gear::item(m, 1412)});
  m.craft_output = Gear::item(m, 1401);
  S::observe(m);
  EXPECT_EQ(known(m), (std::vector<int64_t>{1401, FINE_WOOD, COPPER, 1408, 1412}));

  // Gone from every container, still known.
  m.inventory.erase(m.inventory.begin() + Gear::index_of(m, sold));
  m.blend = Value::array();
  m.world_time["pending_loot"] = Value::array();
  m.dungeon["loot"] = Value::array();
  m.craft_output = Value::object();
  S::observe(m);
  EXPECT_EQ(known(m), (std::vector<int64_t>{1401, FINE_WOOD, COPPER, 1408, 1412}));
  // The permit (level 1) allows stage 1 only.
  EXPECT_EQ(S::targets(m), (std::vector<int64_t>{1401, FINE_WOOD}));
}

TEST(Sanctuary, WishPaidEarnedAndClaimed) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  const int64_t a = hold(m, WOOD);
  const int64_t fine = hold(m, FINE_WOOD);
  const int64_t b = hold(m, WOOD);
  const int64_t copper = hold(m, COPPER);
  // Permit 2 admits copper's stage, so the later refusal of the copper comes from its stage
  // differing from the target's and not from the permit.
  m.set_data_value(data_row::DIFFICULTY, 2);
  S::observe(m);

  // Row 1401 has the right stage but was never held, so it is not known.
  EXPECT_FALSE(S::start_wish(m, 1401));
  EXPECT_EQ(m.last_error, "只能许愿已发现且许可证允许的普通材料");
  ASSERT_TRUE(S::start_wish(m, WOOD)) << m.last_error;
  EXPECT_EQ(S::required(m), 30);
  EXPECT_FALSE(S::start_wish(m, FINE_WOOD));
  EXPECT_EQ(m.last_error, "请先完成或取消当前许愿");
  EXPECT_EQ(S::donations(m).size(), 3u);  // the copper is another stage
  expect_reload_equal(camp);

  RuntimeState& r = camp.m();
  EXPECT_FALSE(S::donate(r, copper));
  EXPECT_EQ(r.last_error, "只能交付仓库中同阶段的普通材料");
  EXPECT_FALSE(S::donate(r, 999999));
  ASSERT_TRUE(S::donate(r, a)) << r.last_error;
  EXPECT_EQ(S::credit(r), 10);
  // 10 + 25 = 35 passes the price of 30; the excess is accepted because the wish was still unpaid
  // when this item came in.
  ASSERT_TRUE(S::donate(r, fine)) << r.last_error;
  EXPECT_EQ(S::credit(r), 35);
  // Paid already: the overshoot can only come from the last donation.
  EXPECT_FALSE(S::donate(r, b));
  EXPECT_EQ(r.last_error, "材料已筹齐，请通过胜利积累进度");
  EXPECT_EQ(Gear::index_of(r, a), -1);
  EXPECT_FALSE(S::claim(r));
  EXPECT_EQ(r.last_error, "许愿尚未完成");
  expect_reload_equal(camp);

  // Floors 5, 6, 6, 4, 7 of one run count 5, 6 and 7.
  RuntimeState& v = camp.m();
  S::begin_run(v);
  std::vector<int64_t> wins;
  // Going back to 4 after 6 adds nothing, though its key differs from the last one: within a run a
  // tower floor must lie above the last counted.
  for (int floor : {5, 6, 6, 4, 7}) {
    S::victory(v, "tower:" + std::to_string(floor));
    wins.push_back(get_int(shrine(v), "wins"));
  }
  EXPECT_EQ(wins, (std::vector<int64_t>{1, 2, 2, 2, 3}));
  EXPECT_TRUE(has_cue(v, "wish_ready"));
  expect_reload_equal(camp);

  RuntimeState& c = camp.m();
  const size_t before = c.inventory.size();
  ASSERT_TRUE(S::claim(c)) << c.last_error;
  ASSERT_EQ(c.inventory.size(), before + 1);
  // Item ids are one less than the row, so WOOD arrives as id 1399. The claim uses up the escrow
  // and returns the record to no wish.
  EXPECT_EQ(get_int(c.inventory.back(), "id") + 1, WOOD);
  EXPECT_EQ(get_int(shrine(c), "target"), 0);
  EXPECT_TRUE(get_array(shrine(c), "escrow").empty());
  EXPECT_EQ(get_int(shrine(c), "wins"), 0);
  expect_reload_equal(camp);
}

TEST(Sanctuary, VictoriesCountOncePerRoomAndOnlyWhenPaid) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  const int64_t fine = hold(m, FINE_WOOD);
  const int64_t wood = hold(m, WOOD);
  S::observe(m);
  ASSERT_TRUE(S::start_wish(m, WOOD));
  S::victory(m, "quest:1");  // no run started yet
  EXPECT_EQ(get_text(shrine(m), "last_win"), "");

  S::begin_run(m);
  S::victory(m, "quest:9");  // unpaid: not counted, yet the room is taken
  EXPECT_EQ(get_int(shrine(m), "wins"), 0);
  ASSERT_TRUE(S::donate(m, fine));
  // Row 1402 pays 25 of 30, so one more item is still accepted and brings the credit to 35.
  ASSERT_TRUE(S::donate(m, wood));
  S::victory(m, "quest:9");
  EXPECT_EQ(get_int(shrine(m), "wins"), 0);
  S::victory(m, "quest:10");
  EXPECT_EQ(get_int(shrine(m), "wins"), 1);
  S::begin_run(m);
  S::victory(m, "quest:9");  // a new run counts it again
  EXPECT_EQ(get_int(shrine(m), "wins"), 2);
  EXPECT_FALSE(has_cue(m, "wish_ready"));

  // A permit that falls below the target's stage freezes the wish.
  m.set_data_value(data_row::DIFFICULTY, 2);
  hold(m, COPPER);
  S::observe(m);
  // A new wish can start only after the old one is gone; cancelling puts both donations back in
  // storage, behind the copper.
  ASSERT_TRUE(S::cancel(m));
  ASSERT_TRUE(S::start_wish(m, COPPER));
  m.set_data_value(data_row::DIFFICULTY, 1);
  EXPECT_FALSE(S::allowed(m));
  // The last item is the returned wood, which has the wrong stage as well; the message shows that
  // the permit is checked first.
  EXPECT_FALSE(S::donate(m, get_int(m.inventory.back(), "iid")));
  EXPECT_EQ(m.last_error, "当前许可证不支持此许愿");
  // Cancelling needs no permit, so a frozen wish can still be dropped.
  EXPECT_TRUE(S::cancel(m)) << m.last_error;
}

TEST(Sanctuary, CancelWithoutRoomKeepsTheWholeWish) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  const int64_t a = hold(m, WOOD);
  const int64_t b = hold(m, WOOD);
  S::observe(m);
  ASSERT_TRUE(S::start_wish(m, WOOD));
  ASSERT_TRUE(S::donate(m, a));
  ASSERT_TRUE(S::donate(m, b));
  while (static_cast<int64_t>(m.inventory.size()) < Gear::capacity(m) - 1) hold(m, 4);
  // One place is free but two donations must come back, so cancel() has to refuse as a whole
  // rather than return one of them.
  const Value wish = shrine(m);
  EXPECT_FALSE(S::cancel(m));
  EXPECT_EQ(m.last_error, "仓库空间不足，交付材料仍完整保留，请腾出空间后取消");
  EXPECT_EQ(shrine(m), wish);

  m.inventory.erase(m.inventory.end() - 1);
  const size_t before = m.inventory.size();
  ASSERT_TRUE(S::cancel(m)) << m.last_error;
  ASSERT_EQ(m.inventory.size(), before + 2);
  // Back at the end of storage, in donation order, with their identities.
  EXPECT_EQ(get_int(m.inventory[before], "iid"), a);
  EXPECT_EQ(get_int(m.inventory[before + 1], "iid"), b);
  EXPECT_EQ(get_int(shrine(m), "target"), 0);
  EXPECT_FALSE(S::cancel(m));
  EXPECT_EQ(m.last_error, "当前没有许愿");
  expect_reload_equal(camp);
}

TEST(Sanctuary, BusyGameRefusesEveryOperation) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  hold(m, WOOD);
  S::observe(m);
  m.dungeon["state"] = "running";
  EXPECT_FALSE(S::available(m));
  EXPECT_FALSE(S::start_wish(m, WOOD));
  EXPECT_EQ(m.last_error, S::BUSY);
  EXPECT_FALSE(S::cancel(m));
  EXPECT_FALSE(S::claim(m));
  // The prayer reports its refusal inside the returned value.
  EXPECT_EQ(get_text(S::prayer(m), "error"), S::BUSY);
}

TEST(Sanctuary, PrayerForetellsTheNextTowerRunAndChangesNothing) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  ASSERT_TRUE(m.checkpoint());
  // The whole snapshot and the generator's position are taken down first: a preview that drew from
  // the live generator would change the run it foretells.
  const auto text = json::canonical_text(m.snapshot());
  const uint64_t state = m.rng.state();
  const auto draws = m.rng.draws();

  const Value seen = S::prayer(m);
  ASSERT_FALSE(has(seen, "error")) << get_text(seen, "error");
  EXPECT_EQ(json::canonical_text(m.snapshot()), text);
  EXPECT_EQ(m.rng.state(), state);
  EXPECT_EQ(m.rng.draws(), draws);
  EXPECT_EQ(get_text(seen, "rng_state"), std::to_string(state));
  EXPECT_EQ(get_text(m.dungeon, "state", "idle"), "idle");

  // The run it foretold is the one that starts.
  ASSERT_TRUE(Dungeon::start(m, {{"mode", "tower"}})) << m.last_error;
  EXPECT_EQ(get_int(seen, "floor"), get_int(m.dungeon, "floor"));
  const std::vector<const Value*> foes = Dungeon::enemies(m);
  ASSERT_FALSE(foes.empty());
  EXPECT_EQ(get_int(seen, "monster"), get_int(*foes.front(), "id"));
  // The preview lists just id and level, so the run's effects are cut down to those two fields
  // before comparing.
  Value effects = Value::array();
  for (const Value& e : get_array(m.dungeon, "effects")) effects.push_back({{"id", get(e, "id")}, {"level", get(e, "level")}});
  EXPECT_EQ(get(seen, "effects"), effects);
}

}  // namespace
}  // namespace tovel
