#pragma once
// A small model whose item and recipe tables are written here, so that each
// test reads its rows by name instead of relying on the shipped content.
// Everything else comes from the model fixture tables.
#include <array>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/SaveCheckFixture.hpp"
#include "model/RuntimeState.hpp"
#include "world/World.hpp"
#include "world/RuntimeStateFixture.hpp"
#include "model/SaveValidation.hpp"
#include "platform/Files.hpp"

namespace tovel::test {

// Rows of the fixture item table.
namespace rows {
inline constexpr int64_t SWORD = 4;       // weapon, rank 1, attack 80 (above the cap of 65)
inline constexpr int64_t CAP = 5;         // head, rank 1, fusion group 7
inline constexpr int64_t BOW = 6;         // weapon, rank 3, attack 100 (below 68 % of the budget)
inline constexpr int64_t POTION = 7;      // carried item
inline constexpr int64_t NECKLACE = 8;    // accessory, rank 2, life and hit only
inline constexpr int64_t HELM = 9;        // head, rank 3
inline constexpr int64_t LAMP = 10;       // lamp (type 7)
inline constexpr int64_t ORE = 11;        // material
inline constexpr int64_t HERB = 12;       // material
inline constexpr int64_t PAPER = 13;      // old paper
inline constexpr int64_t RING = 14;       // accessory with every star-pool stat
inline constexpr int64_t HOOD = 15;       // head, rank 1, fusion group 7
inline constexpr int64_t DAGGER = 16;     // weapon, rank 1
inline constexpr int64_t MAIL = 17;       // clothes, rank 1, durability 1 (never wears)
inline constexpr int64_t AXE = 18;        // weapon, rank 3, not a material (gold only)
inline constexpr int64_t CRAFTED = 19;    // weapon, rank 2: what ORE + HERB make
inline constexpr int64_t CRYSTAL = 20;    // material
inline constexpr int64_t CUBE_FIRST = 1525;
inline constexpr int64_t CUBE_EXTRA = 1538;
inline constexpr int64_t LAST = 1540;
}  // namespace rows

inline Value item_row(const std::string& name, int64_t type, int64_t rank, std::array<double, 10> stats,
                      double durability = 100, double material = 1, double fusion = 0, double craftable = 1) {
  Value r = Value::array();
  for (int c = 1; c <= 35; ++c) r.push_back(0);
  auto set = [&](int column, Value v) { r[static_cast<size_t>(column - 1)] = std::move(v); };
  set(1, name);
  set(2, "");
  set(3, "");
  set(5, name + "的说明");
  set(7, type);
  set(8, "icon_" + std::to_string(type));
  set(9, durability);
  for (int i = 0; i < 10; ++i) set(11 + i, stats[static_cast<size_t>(i)]);
  set(22, "icon_" + std::to_string(type));
  set(24, rank);
  set(29, material);
  set(30, craftable);
  set(33, 100 * rank);
  set(35, fusion);
  return r;
}

inline Value item_table() {
  Value t = Value::array();
  auto add = [&](Value row) { t.push_back(std::move(row)); };
  add(item_row("金币", 0, 0, {}, 0, 0));
  add(item_row("经验", 0, 0, {}, 0, 0));
  add(item_row("徽章", 0, 0, {}, 0, 0));
  add(item_row("短剑", 11, 1, {80, 0, 0, 0, 200, 0, 0, 0, 0, 0}));
  add(item_row("皮帽", 12, 1, {0, 100, 0, 30, 0, 0, 0, 0, 0, 0}, 100, 1, 7));
  add(item_row("长弓", 11, 3, {100, 0, 0, 0, 300, 0, 0, 0, 0, 0}));
  add(item_row("药水", 18, 1, {}, 3, 0));
  add(item_row("项链", 17, 2, {0, 50, 0, 0, 100, 0, 0, 0, 0, 0}));
  add(item_row("铁盔", 12, 3, {0, 400, 0, 80, 0, 0, 0, 0, 0, 0}));
  add(item_row("吊灯", 7, 1, {}, 1, 0));
  add(item_row("铁矿", 25, 1, {}, 1, 1));
  add(item_row("草药", 25, 1, {}, 1, 1));
  add(item_row("旧纸", 25, 1, {}, 1, 0));
  add(item_row("戒指", 17, 1, {0, 40, 0, 0, 50, 60, 0.05, 5, 0, 0}));
  add(item_row("兜帽", 12, 1, {0, 90, 0, 20, 0, 0, 0, 0, 0, 0}, 100, 1, 7));
  add(item_row("匕首", 11, 1, {30, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  add(item_row("锁甲", 13, 1, {0, 50, 0.03, 0, 0, 0, 0, 0, 0, 0}, 1));
  add(item_row("巨斧", 11, 3, {200, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 100, 0));
  add(item_row("精铁剑", 11, 2, {120, 0, 0, 0, 300, 0, 0, 0, 0, 0}));
  add(item_row("晶石", 25, 2, {}, 1, 1));
  while (static_cast<int64_t>(t.size()) < rows::LAST) {
    const int64_t row = static_cast<int64_t>(t.size()) + 1;
    if (row >= rows::CUBE_FIRST && row <= rows::CUBE_FIRST + 6) {
      add(item_row("魔方" + std::to_string(row - rows::CUBE_FIRST + 1), 25, 5, {}, 1, 1));
    } else if (row == rows::CUBE_EXTRA) {
      add(item_row("彩虹之心", 25, 8, {}, 1, 1));
    } else {
      add(item_row("预留道具", 0, 0, {}, 0, 0));
    }
  }
  return t;
}

// Recipe rows as the data file stores them: result, count, formula, mode,
// durability, stats of cells 2..11, attack, life and regeneration percent.
inline Value recipe(int64_t result, int64_t count, const std::string& formula, int64_t mode, double durability = 0,
                    std::array<double, 10> stats = {}, std::array<double, 3> pct = {}) {
  Value r = Value::array({result, count, formula, mode, durability});
  for (double s : stats) r.push_back(s);
  for (double p : pct) r.push_back(p);
  return r;
}

inline Value recipe_table() {
  return Value::array({
      recipe(rows::CRAFTED, 2, "'11''12'", 0),
      recipe(9999, 2, "'20''20'", 0),  // a result beyond the item table
      recipe(0, 2, "'11''12'", 1, 10, {20, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
      recipe(13, 2, "'11''20'", 1, 5, {0, 100, 0, 0, 0, 0, 0, 0, 0, 0}),  // clothes only
      recipe(0, 8, "'1525''1526''1527''1528''1529''1530''1531''1538'", 1, 35, {0, 0, 0, 0, 0, 0, 0, 0, 15, 15}),
      recipe(0, 3, "'12''12''12''20'", 1, 3, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
      recipe(0, 3, "'11''12''12''12'", 1, 4, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
  });
}

inline DataTables item_tables(Value recipes = recipe_table()) {
  Value tables = read_fixture_json("tables.json");
  tables["3_道具配置表_Table"]["rows"] = item_table();
  tables["3_合成配置表_Table"] = Value{{"rows", std::move(recipes)}};
  tables["保存_合成表_Table"]["types"] =
      Value::array({"2", "2", "2", "2", "1", "2", "2", "2", "1", "2", "2", "1", "2", "2", "2", "2"});
  // Sale price factor (29) and the fusion's share of the weaker input (106).
  Value& constants = tables["1_常量配置表_Table"]["rows"];
  while (constants.size() < 106) constants.push_back(Value::array({0}));
  constants[28] = Value::array({0.3});
  constants[105] = Value::array({0.3});
  Value rules = read_fixture_json("rules.json");
  return DataTables::from_values(std::move(tables), std::move(rules));
}

struct ItemRig {
  FakeClock clock{1767225600, 480};
  MemoryFiles files;
  MemorySaveBackend* slot = nullptr;
  std::unique_ptr<RuntimeState> model;
  DataTables tables = item_tables();

  // A fresh game (saved into the memory slot); `balance` null = every revision on.
  RuntimeState& build(Value balance = nullptr) {
    auto backend = std::make_unique<MemorySaveBackend>("/user/saves/tovel_v1.json", test::fixture_check_data(tables.rules()));
    slot = backend.get();
    ModelOptions o;
    o.candidate = std::move(balance);
    o.process_offline = false;
    model = World::open(tables, std::move(backend), clock, files, std::move(o));
    RuntimeState& m = *model;
    m.rng.set_seed(20260101);
    m.set_data_value(data_row::MIXER, 1);
    m.set_data_value(data_row::WAREHOUSE_CAPACITY, 20);
    m.gold = 1000000;
    // The fixture template stocks a few items; every test stocks its own.
    m.inventory = Value::array();
    return m;
  }
  // A second model that loads `payload`.
  std::unique_ptr<RuntimeState> reload(const Value& payload) {
    auto backend = std::make_unique<MemorySaveBackend>("/user/saves/tovel_v1.json", test::fixture_check_data(tables.rules()));
    backend->set_load(payload);
    ModelOptions o;
    o.process_offline = false;
    return World::open(tables, std::move(backend), clock, files, std::move(o));
  }
};

// The save check the real store runs.
inline bool saveable(const Value& payload) {
  SaveCheckData data;
  data.sanctuary_rules = get_object(read_fixture_json("rules.json"), "sanctuary");
  return SaveValidation::valid_payload(payload, data);
}

inline constexpr int64_t WARRIOR = 1;
inline constexpr int64_t TEACHER = 7;

}  // namespace tovel::test

namespace tovel::test {

// A new item of `row` for `source`, stored in the warehouse; its iid.
inline int64_t give(RuntimeState& m, int64_t row, const std::string& source = "") {
  Value it = Gear::item(m, row, source);
  EXPECT_FALSE(it.empty()) << row;
  Gear::assign_identity(m, it);
  const int64_t iid = get_int(it, "iid");
  m.inventory.push_back(std::move(it));
  return iid;
}

inline double cell(const Value& item, int64_t c) { return as_real(get(get_array(item, "raw"), c)); }

}  // namespace tovel::test
