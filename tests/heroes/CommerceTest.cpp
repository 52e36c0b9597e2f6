/*
 * Covers the gold shop from generating its stock through listing, buying and refreshing to the
 * check of its source table. Commerce::ensure creates or upgrades the stock in the shop part of
 * progression, generate redraws it, and buy finds a good by its uid. A Rig patches its tables
 * before the first m() call, because the model is built from them; runtime state is changed
 * afterwards. Recorded draws pin the order and bounds of the random rolls, so an added or moved
 * draw breaks these tests even when the prices still look right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "camp/QuestRewards031.hpp"
#include "heroes/Commerce.hpp"
#include "heroes/Gear.hpp"
#include "heroes/HeroesFixture.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Progression.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"
#include "model/SaveCheckFixture.hpp"

namespace tovel {
namespace {

constexpr int64_t MIXER = 223;
constexpr int64_t RECORD_PLAYER = 222;
constexpr int64_t GUARD_BOOK = 170;  // a fixed good priced 10 badges, gold price 800
constexpr int64_t FRUIT = Commerce::YELLOW_GROWTH_FRUIT_ID;

// Holds the fixture for one test. The table helpers change h.tables alone, so they have to run
// before m() first hands out the model.
struct Rig {
  test::Heroes h;
  RuntimeState& m() { return h.m(); }
  void item_cell(int64_t row, int64_t column, const Value& v) {
    test::set_cell(h.tables, Gear::ITEMS, row, column, v);
  }
  // Only these rows may come up as random goods, with these weights.
  void only_weights(const std::vector<std::pair<int64_t, int64_t>>& weights) {
    const int64_t rows = static_cast<int64_t>(h.tables[Gear::ITEMS]["rows"].size());
    // Items start at row 4. The weights are zeroed first so that no shipped weight stays in the
    // pool beside the ones asked for.
    for (int64_t r = 4; r <= rows; ++r) item_cell(r, 32, 0);
    for (auto [row, w] : weights) item_cell(row, 32, w);
  }
  int64_t count_events(const std::string& name) {
    int64_t n = 0;
    for (const Value& e : m().events)
      if (get_text(e, "event") == name) ++n;
    return n;
  }
  // This refers into the live stock, so a caller that needs the goods unchanged across a purchase
  // or redraw has to copy them.
  const Value& goods() { return m().progression["shop"]["rows"]; }
};

TEST(GoldShop, RefreshCostsAHundredthOfTheGoldAtLeast5000) {
  Rig r;
  // The hundredth is cut, not rounded: 1234567 / 100 = 12345.67 costs 12345. For 300000 it is only
  // 3000, so the minimum of 5000 applies, and 1e21 is held at the largest 64-bit value.
  for (auto [gold, cost] : std::vector<std::pair<double, int64_t>>{
           {0, 5000}, {300000, 5000}, {1234567, 12345}, {1e21, INT64_MAX}}) {
    r.m().gold = gold;
    EXPECT_EQ(Commerce::refresh_cost(r.m()), cost) << gold;
  }
  // A price past the 64-bit range is the dearest price, never a free good.
  EXPECT_EQ(Commerce::integer_price(1e20), INT64_MAX);
  // Fractions of a coin round up, so 12.1 costs 13.
  EXPECT_EQ(Commerce::integer_price(12.1), 13);
}

TEST(GoldShop, FirstOpenGeneratesOnceFixedGoodsFirstThenWeightedRandomGoods) {
  Rig r;
  RuntimeState& m = r.m();
  // Counted before the first ensure, so events the fixture may have logged do not matter. The
  // second ensure has to find the stock and generate nothing.
  const int64_t before = r.count_events("shop_generate");
  ASSERT_TRUE(Commerce::ensure(m)) << m.last_error;
  ASSERT_TRUE(Commerce::ensure(m));
  EXPECT_EQ(r.count_events("shop_generate"), before + 1);

  const Value& fixed = m.table(Commerce::FIXED_GOODS);
  const Value goods = r.goods();
  // Fixed goods come first, one per table row, followed by as many random ones as constant 124
  // says. The loop below relies on this split to tell them apart by index.
  ASSERT_EQ(goods.size(), fixed.size() + static_cast<size_t>(m.constant(124)));
  EXPECT_EQ(get_int(goods[0], "id"), MIXER);  // a new camp can buy its mixer first
  std::set<int64_t> uids;
  for (size_t i = 0; i < goods.size(); ++i) {
    EXPECT_EQ(get_bool(goods[i], "fixed"), i < fixed.size());
    EXPECT_TRUE(uids.insert(get_int(goods[i], "uid")).second);
    // Column 24 is the permit an item needs, which may not be above the current difficulty.
    EXPECT_LE(m.number(Gear::ITEMS, get_int(goods[i], "id"), 24), Progression::difficulty(m));
  }
  // The badge-priced book costs its gold price.
  for (const Value& g : goods) {
    if (get_bool(g, "fixed") && get_int(g, "id") == GUARD_BOOK) {
      EXPECT_EQ(get_int(g, "price"), 800);
    }
  }

  const Value listed = Commerce::rows(m);
  ASSERT_EQ(listed.size(), goods.size());
  // The listing counts item ids from zero, so stock id 223 appears as 222. Its row field carries
  // the uid that buy expects.
  EXPECT_EQ(get_int(listed[0], "id"), MIXER - 1);
  EXPECT_EQ(get(listed[0], "row"), get(goods[0], "uid"));
  EXPECT_EQ(m.saved_table("保存_商品表_Table").size(), goods.size());
  EXPECT_TRUE(m.checkpoint()) << m.last_error;

}

// Installed devices and owned records are never offered again, neither as
// fixed goods nor drawn as random ones, whatever the generator says.
TEST(GoldShop, InstalledDevicesAndOwnedRecordsAreNotOfferedAgain) {
  Rig r;
  RuntimeState& m = r.m();
  m.set_data_value(data_row::MIXER, 1);
  m.set_data_value(data_row::RECORD_PLAYER, 1);
  const int64_t items = static_cast<int64_t>(m.table(Gear::ITEMS).size());
  m.music_owned.clear();
  // Column 27 numbers the records from one and music_owned from zero, hence the - 1. With each
  // record item marked as owned, the generator has none left to offer.
  for (int64_t id = 4; id <= items; ++id)
    if (to_int(m.number(Gear::ITEMS, id, 7)) == 21) m.music_owned.push_back(to_int(m.number(Gear::ITEMS, id, 27)) - 1);
  ASSERT_FALSE(m.music_owned.empty());
  std::set<int64_t> offered;
  // One stock shows only a few goods, so many seeds are needed to give a wrongly offered device or
  // record a chance to appear.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    m.rng.set_seed(seed);
    Commerce::generate(m);
    for (const Value& g : r.goods()) {
      const int64_t id = get_int(g, "id");
      const int64_t type = to_int(m.number(Gear::ITEMS, id, 7));
      EXPECT_NE(type, 23) << "seed " << seed;
      EXPECT_NE(type, 24) << "seed " << seed;
      EXPECT_NE(type, 21) << "seed " << seed << ": record " << id;
      if (!get_bool(g, "fixed")) offered.insert(id);
    }
  }
  EXPECT_GT(offered.size(), 20u) << "the random goods still vary";
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

// The random goods come from the refresh list: its rows in order, a row
// listed twice kept twice, rows naming no item skipped.
TEST(GoldShop, RandomGoodsComeFromTheRefreshList) {
  Rig r;
  // Item 177 gets a weight and a low permit as well, so only its absence from the list can keep it
  // out.
  r.only_weights({{FRUIT, 6000}, {177, 5000}});
  r.item_cell(FRUIT, 24, 1);
  r.item_cell(177, 24, 1);
  // 99999 lies past the item table and 3 below the first item row. Both drop out, which leaves two
  // fruit rows and a pick between 0 and 1.
  r.h.tables[Commerce::REFRESH_LIST]["rows"] = Value::array({Value::array({FRUIT}), Value::array({99999}),
                                                              Value::array({FRUIT}), Value::array({3})});
  RuntimeState& m = r.m();
  std::vector<RngDraw> draws;
  m.rng.record_draws(&draws);
  Commerce::generate(m);
  m.rng.record_draws(nullptr);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0], (RngDraw{'i', 0, 1})) << "two fruit rows; item 177 is weighted but not listed";
  for (const Value& g : r.goods())
    if (!get_bool(g, "fixed")) {
      EXPECT_EQ(get_int(g, "id"), FRUIT);
    }
}

TEST(GoldShopData, TheRefreshListOffersNoOneOffDevice) {
  const DataTables& d = test::shipped_tables();
  const Value& list = get(get(d.tables(), Commerce::REFRESH_LIST), "rows");
  ASSERT_GT(list.size(), 100u);
  const Value& items = get(get(d.tables(), Gear::ITEMS), "rows");
  for (const Value& row : list) {
    // The list holds one-based item ids while get counts from zero, so an item sits at index id -
    // 1 and its type, column 7, at index 6.
    const int64_t id = as_int(get(row, 0));
    ASSERT_GE(id, 4);
    ASSERT_LE(id, static_cast<int64_t>(items.size()));
    const int64_t type = as_int(get(get(items, static_cast<size_t>(id - 1)), 6));
    for (int64_t one_off : {7, 9, 20, 21, 23, 24}) EXPECT_NE(type, one_off) << "item " << id;
  }
}

TEST(GoldShop, RandomGoodsDrawPickRollAndMarkUpAndSkipWeightZero) {
  Rig r;
  r.only_weights({{FRUIT, 6000}});  // doubled past 10000: every roll passes
  r.item_cell(FRUIT, 24, 1);
  r.item_cell(177, 24, 1);          // priced, permitted, but weight 0
  RuntimeState& m = r.m();
  std::vector<RngDraw> draws;
  m.rng.record_draws(&draws);
  Commerce::generate(m);
  m.rng.record_draws(nullptr);
  const int64_t n = to_int(m.constant(124));
  // Each random good takes three draws in a fixed order: the pick, the pass roll and the mark-up.
  // A total of exactly 3 * n also shows that no pick was repeated and that the fixed goods drew
  // nothing.
  ASSERT_EQ(draws.size(), static_cast<size_t>(3 * n));
  for (int64_t i = 0; i < n; ++i) {
    const RngDraw& pick = draws[static_cast<size_t>(3 * i)];
    const RngDraw& roll = draws[static_cast<size_t>(3 * i + 1)];
    const RngDraw& markup = draws[static_cast<size_t>(3 * i + 2)];
    EXPECT_EQ(pick.lo, 0);
    EXPECT_EQ(pick.hi, 0);  // one eligible row
    EXPECT_EQ(roll.lo, 1);
    EXPECT_EQ(roll.hi, 10000);
    EXPECT_EQ(markup.lo, 0);
    EXPECT_EQ(markup.hi, to_int(m.constant(123)));
  }
  for (const Value& g : r.goods()) {
    if (get_bool(g, "fixed")) continue;
    EXPECT_EQ(get_int(g, "id"), FRUIT);
    // Column 33 is the gold price and constant 123 the largest mark-up in percent. A mark-up of 0
    // gives the lower bound, and the marked-up price is rounded up to whole gold.
    const double base = m.number(Gear::ITEMS, FRUIT, 33);
    EXPECT_GE(get_int(g, "price"), base);
    EXPECT_LE(get_int(g, "price"), std::ceil(base * (1 + m.constant(123) / 100)));
  }

  // With nothing eligible the shop holds its fixed goods only.
  Rig empty;
  empty.only_weights({});
  Commerce::generate(empty.m());
  EXPECT_EQ(empty.goods().size(), empty.m().table(Commerce::FIXED_GOODS).size());
}

TEST(GoldShop, BadgePricesConvertByTheCommissionGoldOfTheTier) {
  Rig r;
  constexpr int64_t ROW = 177;
  r.item_cell(ROW, 33, 0);
  r.item_cell(ROW, 34, 10);
  r.item_cell(ROW, 24, 3);
  RuntimeState& m = r.m();
  EXPECT_EQ(Commerce::badge_price(m, GUARD_BOOK, 10, true), 800);
  m.set_data_value(data_row::DIFFICULTY, 5);
  // Difficulty 5 is above the item's permit of 3, so tier 3 sets the rate: row 3 of the difficulty
  // table and the zero-based GOLD[2]. One badge is worth that gold divided by 65 % of the exam
  // figure, rounded up and at least 1.
  const double exam = m.number(Progression::DIFFICULTY_TABLE, 3, 14);
  const double per_badge = QuestRewards031::GOLD[2] / std::max(1.0, std::ceil(0.65 * exam));
  EXPECT_DOUBLE_EQ(Commerce::badge_price(m, ROW, 10, false), 10 * per_badge);
  // The tier is held to the permit.
  m.set_data_value(data_row::DIFFICULTY, 2);
  // Now difficulty 2 is below the item's permit of 3. The lower of the two counts again, which
  // gives row 2 and GOLD[1].
  const double exam2 = m.number(Progression::DIFFICULTY_TABLE, 2, 14);
  EXPECT_DOUBLE_EQ(Commerce::badge_price(m, ROW, 10, false),
                   10 * QuestRewards031::GOLD[1] / std::max(1.0, std::ceil(0.65 * exam2)));
  // Gold and badge prices both set: the badge price scales the gold one.
  EXPECT_DOUBLE_EQ(Commerce::badge_price(m, 10, 10, false),
                   m.number(Gear::ITEMS, 10, 33) * 10 / m.number(Gear::ITEMS, 10, 34));
}

TEST(GoldShop, AnOldSavesBadgePricesConvertOnceInOneCommit) {
  Rig r;
  RuntimeState& m = r.m();
  ASSERT_TRUE(Commerce::ensure(m));
  Value& goods = m.progression["shop"]["rows"];
  // goods[0] becomes a badge-priced entry as an old save holds it, and goods[1] gets a fractional
  // gold price. One ensure has to convert the first to 800 and round the second up to 100.
  goods[0]["currency"] = 2;
  goods[0]["price"] = 10;
  goods[0]["id"] = GUARD_BOOK;
  goods[1]["price"] = 99.5;
  // The whole upgrade has to log a single event, however many goods it covers. The last ensure
  // logs none, since nothing is left to convert.
  const int64_t commits = static_cast<int64_t>(m.events.size());
  ASSERT_TRUE(Commerce::ensure(m)) << m.last_error;
  EXPECT_EQ(static_cast<int64_t>(m.events.size()), commits + 1);
  EXPECT_EQ(get_text(m.events.back(), "event"), "shop_currency_upgrade");
  EXPECT_EQ(get_int(get(m.events.back(), "details"), "count"), static_cast<int64_t>(goods.size()));
  EXPECT_EQ(get(r.goods()[0], "price"), Value(800));
  EXPECT_EQ(get(r.goods()[1], "price"), Value(100));
  for (const Value& g : r.goods()) EXPECT_EQ(get_int(g, "currency"), 1);
  ASSERT_TRUE(Commerce::ensure(m));
  EXPECT_EQ(static_cast<int64_t>(m.events.size()), commits + 1);
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

TEST(GoldShop, PurchasesAndRefreshes) {
  Rig r;
  RuntimeState& m = r.m();
  ASSERT_TRUE(Commerce::ensure(m));
  const int64_t mixer_uid = get_int(r.goods()[0], "uid");
  const int64_t price = get_int(r.goods()[0], "price");

  // A full warehouse refuses before the gold does.
  m.gold = 0;
  // A capacity equal to the number of items held means a full warehouse. Gold is 0 at the same
  // time, so the message shows which check comes first.
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, static_cast<int64_t>(m.inventory.size()));
  const Value before = m.snapshot();
  EXPECT_FALSE(Commerce::buy(m, mixer_uid));
  EXPECT_EQ(m.last_error, "仓库已满");
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, 84);
  EXPECT_FALSE(Commerce::buy(m, mixer_uid));
  EXPECT_EQ(m.last_error, "金币不足");
  EXPECT_FALSE(Commerce::buy(m, 9999));
  EXPECT_EQ(m.last_error, "商品已经售出或刷新");

  m.gold = 1000000;
  const size_t held = m.inventory.size();
  ASSERT_TRUE(Commerce::buy(m, mixer_uid)) << m.last_error;
  EXPECT_EQ(m.gold, 1000000 - price);
  ASSERT_EQ(m.inventory.size(), held + 1);
  // A bought item is appended, so it sits at the index that was the old size.
  EXPECT_EQ(item_cells::row_of(m.inventory[held]), MIXER);
  EXPECT_GT(get_int(m.inventory[held], "iid"), 0);
  EXPECT_EQ(get(m.events.back(), "details"),
            (Value{{"stock", mixer_uid}, {"item", MIXER}, {"currency", 1}, {"cost", price}}));
  // The good left the stock with the first purchase, so its uid no longer finds anything.
  EXPECT_FALSE(Commerce::buy(m, mixer_uid));

  // A refresh pays, counts and redraws; old uids are gone for good.
  const int64_t stale = get_int(r.goods()[1], "uid");
  const int64_t batch = get_int(m.progression["shop"], "batch");
  // A hundredth of 300000 is 3000, so the refresh costs the minimum of 5000 and leaves 295000.
  m.gold = 300000;
  ASSERT_TRUE(Commerce::refresh(m)) << m.last_error;
  EXPECT_EQ(m.gold, 295000);
  EXPECT_EQ(get_int(m.progression["shop"], "refreshes"), 1);
  EXPECT_EQ(m.data_int(data_row::SHOP_REFRESHES), 1);
  EXPECT_EQ(get_int(m.progression["shop"], "batch"), batch + 1);
  EXPECT_FALSE(Commerce::buy(m, stale));
  EXPECT_EQ(m.last_error, "商品已经售出或刷新");
  m.gold = 4999;
  EXPECT_FALSE(Commerce::refresh(m));
  EXPECT_EQ(m.last_error, "金币不足");
  // 10000 would pay for a refresh, so only the running training can be the reason for the refusal.
  m.gold = 10000;
  m.training["state"] = "running";
  EXPECT_FALSE(Commerce::refresh(m));
  EXPECT_EQ(m.last_error, "请先结束当前训练或战斗");
  m.training["state"] = "idle";
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

TEST(GoldShop, GearWithoutAGearRollIsRolledAtPurchase) {
  // Without the balance layer each stat cell gets its own mark-up draw; with
  // it (and no gear-roll revision) one draw of 5..25 % lifts them all.
  for (bool layer : {false, true}) {
    SCOPED_TRACE(layer ? "balance layer" : "legacy");
    Rig r;
    // The balance settings have to be in place before m() builds the model.
    r.h.balance = layer ? Value{{"reward_revision", true}} : Value::object();
    RuntimeState& m = r.m();
    ASSERT_TRUE(Commerce::ensure(m));
    m.gold = 100000;
    Commerce::add(m, 10, 100, false);  // a bow, stat cells from the table
    const int64_t uid = get_int(r.goods()[r.goods().size() - 1], "uid");
    std::vector<RngDraw> draws;
    m.rng.record_draws(&draws);
    ASSERT_TRUE(Commerce::buy(m, uid)) << m.last_error;
    m.rng.record_draws(nullptr);
    const Value& bought = m.inventory[m.inventory.size() - 1];
    ASSERT_FALSE(get(bought, "gear_roll").is_object());
    const int64_t markup = std::max<int64_t>(1, to_int(m.constant(123)));
    ASSERT_EQ(draws.size(), layer ? 1u : 11u);
    for (const RngDraw& d : draws) {
      EXPECT_EQ(d.lo, layer ? 5 : 1);
      EXPECT_EQ(d.hi, layer ? 25 : markup);
    }
    const double attack = m.number(Gear::ITEMS, 10, 11);
    // The smallest mark-up is 1 % per cell without the layer and 5 % with it, which gives the two
    // lower bounds. The 1e-9 absorbs floating-point error.
    EXPECT_GE(item_cells::raw(bought, 2), attack * (layer ? 1.05 : 1.01) - 1e-9);
    EXPECT_EQ(get(bought, "attack"), get(get(bought, "raw"), 2));
    EXPECT_TRUE(m.checkpoint()) << m.last_error;
  }
}

TEST(GoldShopData, FixedGoodsMustBeSellable) {
  struct Case {
    int64_t column;
    Value value;
    std::string expect;
  };
  // Columns 1 to 3 of a fixed good hold its item, currency and price. Each case breaks one of them
  // and expects the summary to name the bad value.
  for (const Case& c : std::vector<Case>{{1, 2, "item 2 is not"}, {2, 3, "currency 3"}, {3, -5, "price -5"}}) {
    SCOPED_TRACE(c.expect);
    DataTables d = test::shipped_tables();
    Value tables = d.tables();
    test::set_cell(tables, Commerce::FIXED_GOODS, 1, c.column, c.value);
    DataCheck::Registry reg;
    Commerce::add_data_needs(reg);
    const std::string summary = DataCheck::summary(DataCheck::check(DataTables::from_values(tables, d.rules()), reg));
    EXPECT_NE(summary.find(c.expect), std::string::npos) << summary;
  }
  // A new registry runs over the unpatched tables. They have to pass, which shows that the
  // failures above come from the changed cells.
  DataCheck::Registry reg;
  Commerce::add_data_needs(reg);
  EXPECT_TRUE(DataCheck::check(test::shipped_tables(), reg).empty());
}

}  // namespace
}  // namespace tovel
