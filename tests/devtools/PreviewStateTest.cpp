// The showcase model is compiled only into development builds.
#ifdef TOVEL_DEV_TOOLS
#include <gtest/gtest.h>

#include "base/Json.hpp"
#include "devtools/PreviewState.hpp"
#include "platform/Files.hpp"
#include "shell/ShellFixture.hpp"

namespace tovel {
namespace {

// An item row in the live layout: cell 0 name, 2 description, 7 icon key,
// 8 durability, 10 attack.
Value item_row(const std::string& icon, const std::string& name, double attack = 5) {
  Value row = Value::array();
  // Twelve zero cells come first, so the assignments below replace existing cells and every cell
  // not named stays 0.
  for (int i = 0; i < 12; ++i) row.push_back(0);
  row[0] = name;
  row[2] = name + "的说明";
  row[7] = icon;
  row[8] = 80;
  row[10] = attack;
  return row;
}

Value tables_with(const Value& items, double contract_2_price = 3000, int drinks = 16) {
  Value contracts = Value::array();
  // Rows 0 to 3 in order. Only row 2's price varies; row 3 at 9000000 is there to be more than the
  // starting gold can pay.
  for (double price : {1000.0, 2000.0, contract_2_price, 9000000.0}) {
    contracts.push_back(Value::array({"合同", "", price, 1, 0, 1, 2, "说明", "", 0}));
  }
  Value drink_rows = Value::array();
  // Drinks are numbered from 0, so the default of sixteen gives rows 0 to 15 and makes 16 the
  // first index that does not exist.
  for (int i = 0; i < drinks; ++i) drink_rows.push_back(Value::array({"酒" + std::to_string(i), "", 0, 0, "好喝"}));
  return Value{{PreviewState::ITEMS, Value{{"rows", items}}},
               {PreviewState::CONTRACTS, Value{{"rows", contracts}}},
               {PreviewState::DRINKS, Value{{"rows", drink_rows}}}};
}

// Every key of the list once, in another order, plus rows no key names.
Value every_key_items() {
  // Row 0 carries a key the list does not name, which shifts the ten listed keys to rows 1 to 10,
  // with jian_3 last at row 10.
  Value items = Value::array({item_row("jian_1", "木剑")});
  for (const char* key : {"neck_1", "ring_1", "item_4", "item_3", "leg_1", "back_1", "shoe_1", "cloth_2", "head_2",
                          "jian_3"}) {
    items.push_back(item_row(key, std::string("物品") + key));
  }
  // A second row with a listed key is never taken: the first match is.
  items.push_back(item_row("jian_3", "第二把剑"));
  return items;
}

TEST(PreviewState, BagFollowsTheKeyListWithRepeatsAndSkipsMissingKeys) {
  std::string error;
  auto p = PreviewState::from_tables(tables_with(every_key_items()), &error);
  ASSERT_NE(p, nullptr) << error;
  ASSERT_EQ(p->inventory.size(), 14u) << "repeated keys add the same row again";
  std::vector<std::string> icons;
  for (const auto& item : p->inventory) icons.push_back(item.icon);
  // Comparing the whole list checks order as well as content: the bag follows the key list, not
  // the order of the table rows.
  EXPECT_EQ(icons, PreviewState::INVENTORY_KEYS);
  // jian_3 is row 10; its three entries are that row, not the later one.
  for (size_t at : {0u, 6u, 7u}) {
    // An entry's id is the index of its table row, so repeated entries share one id.
    EXPECT_EQ(p->inventory[at].id, 10);
    EXPECT_EQ(p->inventory[at].name, "物品jian_3");
  }
  EXPECT_EQ(p->inventory[0].description, "物品jian_3的说明");
  EXPECT_EQ(p->inventory[0].durability, 80);
  EXPECT_EQ(p->inventory[0].attack, 5);
  // The blend is already filled at creation, and its first entry is the bag's first.
  ASSERT_EQ(p->blend.size(), 2u);
  EXPECT_EQ(p->blend[0].id, p->inventory[0].id);

  // Without any jian_3 row its three entries are gone, the rest stay.
  Value items = every_key_items();
  // Row 10 is replaced in place, which keeps the other rows' indexes unchanged.
  items[10] = item_row("jian_9", "别的剑");
  // The duplicate jian_3 at the end has to go too; otherwise it would become the first match and
  // the three entries would remain.
  items.erase(items.size() - 1);
  p = PreviewState::from_tables(tables_with(items), &error);
  ASSERT_NE(p, nullptr) << error;
  // Fourteen entries less the three for jian_3 leave eleven, and head_2 moves up to the front.
  EXPECT_EQ(p->inventory.size(), 11u);
  EXPECT_EQ(p->inventory[0].icon, "head_2");
}

TEST(PreviewState, TablesThatCannotServeTheShowcaseAreRefused) {
  struct Case {
    const char* name;
    Value tables;
    const char* fault;
  };
  // Seven entries: head_2, cloth_2, shoe_1, leg_1, item_3 twice, ring_1.
  Value seven = Value::array();
  // Six rows make seven entries, because item_3 is listed twice and both entries come from the
  // same row.
  for (const char* key : {"head_2", "cloth_2", "shoe_1", "leg_1", "item_3", "ring_1"}) seven.push_back(item_row(key, key));
  Value eight = seven;
  eight.push_back(item_row("back_1", "披风"));
  // Each case breaks one requirement. The price is one above the 1096548 limit and the drinks one
  // short of sixteen, so the exact boundaries are tested.
  const Case cases[] = {
      {"seven bag entries", tables_with(seven), "7 showcase bag entries"},
      {"contract 2 above the starting gold", tables_with(eight, 1096549), "row 2 must cost at most 1096548"},
      {"fifteen drinks", tables_with(eight, 3000, 15), "has 15 rows"},
      {"no table record", Value::array(), "not a table record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(PreviewState::from_tables(c.tables, &error), nullptr);
    // Only a fragment of the message is matched; it ties the refusal to the intended fault, so a
    // case cannot pass by failing for another reason.
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  std::string error;
  // The accepted side of both limits: exactly eight entries, and a contract 2 that costs exactly
  // 1096548.
  EXPECT_NE(PreviewState::from_tables(tables_with(eight, 1096548), &error), nullptr) << "eight entries are enough";
}

// The shipped file is built from the live tables and serves every preview run.
TEST(PreviewState, ShippedTablesPassTheCheck) {
  LocalFiles files(test::data_dir().string(), test::data_dir().string());
  std::string error;
  auto p = PreviewState::create(files, &error);
  ASSERT_NE(p, nullptr) << error;
  EXPECT_EQ(PreviewState::check_tables(p->tables), "");
  EXPECT_GE(p->inventory.size(), PreviewState::MIN_ENTRIES);
  // Contract 2 has to be affordable and not yet owned at the start, or a preview run could not
  // show it being signed.
  EXPECT_LE(p->contract_price(2), p->gold);
  EXPECT_FALSE(p->owns_contract(2));
}

TEST(PreviewState, MissingOrBrokenFileStopsCreation) {
  test::TempDir dir;
  LocalFiles files(dir.str(), dir.str());
  std::string error;
  EXPECT_EQ(PreviewState::create(files, &error), nullptr);
  EXPECT_NE(error.find("original_tables.json"), std::string::npos) << error;
  // The text stops after the key's colon, so the file exists but does not parse as JSON.
  ASSERT_TRUE(files.write(dir.str() + "/original_tables.json", "{\"3_道具配置表_Table\": "));
  // Cleared so that the message left by the missing file cannot satisfy the check for the broken
  // one.
  error.clear();
  EXPECT_EQ(PreviewState::create(files, &error), nullptr);
  EXPECT_NE(error.find("original_tables.json"), std::string::npos) << error;
}

TEST(PreviewState, TradesPayTheListedPriceAndRefusalsChangeNothing) {
  Value items = every_key_items();
  Value tables = tables_with(items);
  // The price is cell 2, cut to a whole number.
  tables[PreviewState::CONTRACTS]["rows"][2][2] = 3000.75;
  std::string error;
  auto p = PreviewState::from_tables(tables, &error);
  ASSERT_NE(p, nullptr) << error;
  int events = 0;
  // Counts change notifications, so a refused trade can be shown to stay silent as well as to
  // leave the data alone.
  p->changed.connect([&] { ++events; });

  struct Refusal {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing and get the
    // state as their argument.
    bool (*act)(PreviewState&);
  };
  const Refusal refusals[] = {
      {"an owned contract", [](PreviewState& s) { return s.sign_contract(1); }},
      {"a contract dearer than the gold", [](PreviewState& s) { return s.sign_contract(3); }},
      {"a contract that does not exist", [](PreviewState& s) { return s.sign_contract(40); }},
      {"a stocked drink", [](PreviewState& s) { return s.buy_drink(8); }},
      {"a drink that does not exist", [](PreviewState& s) { return s.buy_drink(16); }},
  };
  // All refusals run on the same state, so a change let through by one would also show up in the
  // cases after it.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(r.act(*p));
    EXPECT_EQ(p->gold, PreviewState::START_GOLD);
    EXPECT_EQ(p->owned_contracts, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(p->stocked, (std::vector<int64_t>{0, 1, 8, 15}));
    EXPECT_EQ(events, 0);
  }
  EXPECT_TRUE(p->sign_contract(2));
  // The listed 3000.75 is charged as 3000; the fraction is dropped, not rounded up.
  EXPECT_EQ(p->gold, PreviewState::START_GOLD - 3000);
  EXPECT_EQ(p->owned_contracts, (std::vector<int64_t>{0, 1, 2}));
  EXPECT_TRUE(p->buy_drink(2));
  // A newly stocked drink is appended, so 2 comes after 15: the list keeps stocking order and is
  // not sorted.
  EXPECT_EQ(p->stocked, (std::vector<int64_t>{0, 1, 8, 15, 2}));
  EXPECT_EQ(p->gold, PreviewState::START_GOLD - 3000) << "stocking is free";
  // One notification for the contract and one for the drink; the five refusals before them added
  // none.
  EXPECT_EQ(events, 2);
}

}  // namespace
}  // namespace tovel
#endif
