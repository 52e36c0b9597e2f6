#pragma once
// The fixed showcase model of the development preview runs: what the
// screens' preview branches read, over tables of its own. It never saves,
// never ticks and keeps no time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Signal.hpp"
#include "base/Value.hpp"

namespace tovel {

class Files;

class PreviewState {
 public:
  static constexpr const char* TABLES_FILE = "original_tables.json";
  static constexpr const char* ITEMS = "3_道具配置表_Table";
  static constexpr const char* CONTRACTS = "3_签约配置表_Table";
  static constexpr const char* DRINKS = "3_酒吧商品配置表_Table";
  static constexpr double START_GOLD = 1096548;
  static constexpr size_t MIN_ENTRIES = 8;
  static constexpr size_t MIN_DRINKS = 16;
  // The icon keys the showcase bag is built from, in bag order.
  static const std::vector<std::string> INVENTORY_KEYS;

  struct Item {
    int64_t id = 0;  // row index in the item table
    std::string icon, name, description;
    double attack = 0, durability = 0;
  };
  struct Member {
    std::string name, job, portrait;
    int64_t role = 0;
    double attack = 0, iq = 0, growth = 0, courage = 0, hp = 0;
    int64_t max_level = 250;
  };

  double gold = START_GOLD;
  double sales = 257275;
  int64_t tavern_level = 6;
  int64_t selected_member = 0;
  int64_t selected_light = 0;
  int64_t music = -1;
  std::vector<int64_t> owned_contracts{0, 1};
  std::vector<int64_t> stocked{0, 1, 8, 15};
  Value tables = Value::object();
  std::vector<Item> inventory;
  std::vector<Item> blend;
  std::vector<Member> members;
  Signal<> changed;

  // Reads data/original_tables.json; nullptr and the reason when the file is
  // missing, unreadable or cannot give the showcase what it needs.
  static std::unique_ptr<PreviewState> create(Files& files, std::string* error);
  // Over tables already read; the same refusals.
  static std::unique_ptr<PreviewState> from_tables(Value tables, std::string* error);
  // What the tables lack for the preview runs ("" when nothing): at least 8
  // bag entries, contract 2 affordable from the starting gold, 16 drinks.
  static std::string check_tables(const Value& tables);

  const Value& table(const std::string& name) const;
  bool owns_contract(int64_t index) const;
  bool drink_stocked(int64_t index) const;
  // Stocking is free here; false when already stocked or no such drink.
  bool buy_drink(int64_t index);
  // Pays the contract's listed price; false when owned, unknown or too dear.
  bool sign_contract(int64_t index);
  double contract_price(int64_t index) const;
  bool select_light(int64_t index);
  // The mixer inputs: a bag entry goes in as a copy; an input comes out.
  bool add_blend(int64_t bag_index);
  bool remove_blend(int64_t index);

 private:
  static std::vector<Item> build_inventory(const Value& tables);
};

}  // namespace tovel
