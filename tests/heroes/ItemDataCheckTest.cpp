/*
 * Checks the rules that Gear registers for its item, recipe and mixer tables, first on the shipped
 * data, which must raise no fault, then on copies that each carry one deliberate damage. The
 * shipped tables are loaded from disk, checked against a registry filled by Gear alone, and the
 * faults are joined into one text. Each damaged case looks for its own fragment in that text, and
 * starts from a fresh load so that damages never add up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "heroes/Gear.hpp"
#include "heroes/ItemDataCheck.hpp"
#include "heroes/Mixer.hpp"
#include "model/DataCheck.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

// A failed load is only recorded by EXPECT_TRUE, so the caller still gets the tables and goes on
// to its own checks.
DataTables shipped() {
  test::TempDir user;
  LocalFiles files(test::data_dir().string(), user.str());
  DataTables tables;
  std::string error;
  EXPECT_TRUE(tables.load(files, files.data_path(DataCheck::TABLES_FILE), files.data_path(DataCheck::RULES_FILE), &error))
      << error;
  return tables;
}

DataCheck::Faults item_faults(const DataTables& tables) {
  DataCheck::Registry r;
  Gear::add_data_needs(r);
  return DataCheck::check(tables, r);
}

TEST(ItemDataCheck, ShippedItemsAndRecipesPass) {
  const DataTables tables = shipped();
  const auto faults = item_faults(tables);
  EXPECT_TRUE(faults.empty()) << DataCheck::summary(faults);
}

TEST(ItemDataCheck, EachRuleRefusesACraftedTable) {
  struct Case {
    const char* what;
    std::function<void(Value&)> damage;
    const char* expected;  // part of the fault text
  };
  // Rows count from 1 here, as in the fault texts, but columns stay zero-based: item(t, 20)[0] is
  // what the message calls row 20, column 1.
  auto item = [](Value& t, int64_t row) -> Value& { return t[Gear::ITEMS]["rows"][static_cast<size_t>(row - 1)]; };
  auto recipes = [](Value& t) -> Value& { return t[Gear::RECIPES]["rows"]; };
  const std::vector<Case> cases = {
      {"a name that is no text", [&](Value& t) { item(t, 20)[0] = 7; }, "row 20: column 1 is not a text"},
      {"shop icon apart from the icon", [&](Value& t) { item(t, 12)[21] = "jian_99"; }, "row 12: shop icon"},
      {"supply kind 11", [&](Value& t) { item(t, 6)[25] = 11; }, "supply kind 11 is not 1..10"},
      {"no rank-11 accessory",
       [&](Value& t) {
         // Every match has to drop to rank 10, because one accessory left at rank 11 would still
         // fill the slot.
         for (Value& row : t[Gear::ITEMS]["rows"])
           if (as_int(row[6]) == 17 && as_int(row[23]) == 11) row[23] = 10;
       },
       "no gear of slot 6 at rank 11"},
      {"the refresh item's type", [&](Value& t) { item(t, 1550)[6] = 4; }, "row 1550: type 4"},
      {"a cube that cannot be mixed", [&](Value& t) { item(t, 1527)[28] = 0; }, "row 1527: cannot go into the mixer"},
      {"a count that misses its formula", [&](Value& t) { recipes(t)[0][1] = 4; }, "counts 4 ingredients but its formula names 3"},
      {"an ingredient beyond the items", [&](Value& t) { recipes(t)[1][2] = "'1400''1401''1700'"; }, "ingredient 1700"},
      {"a craft result beyond the items", [&](Value& t) { recipes(t)[2][0] = 1606; }, "result 1606 is not an item row"},
      {"a craft row after the enchant rows",
       [&](Value& t) {
         Value first = recipes(t)[0];
         recipes(t).push_back(first);
       },
       "a craft row after an enchant row"},
      {"an enchant limited to a lamp", [&](Value& t) { recipes(t).back()[0] = 7; }, "enchant type limit 7"},
      {"mode 2", [&](Value& t) { recipes(t)[3][3] = 2; }, "mode 2"},
      {"15 mixer type codes", [&](Value& t) { t[Gear::MIXER_TABLE]["types"].erase(0); }, "16 column type codes"},
  };
  for (const Case& c : cases) {
    DataTables tables = shipped();
    c.damage(tables.mutable_tables());
    // The damage is written straight into the tables, so they are indexed again before the check
    // reads them.
    tables.reindex();
    const auto faults = item_faults(tables);
    const std::string all = DataCheck::summary(faults);
    EXPECT_NE(all.find(c.expected), std::string::npos) << c.what << "\n" << all;
    EXPECT_NE(all.find("legacy_tables.json: "), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace tovel
