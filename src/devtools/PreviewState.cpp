/*
 * Builds the showcase model and changes it in place: create reads and parses the table file,
 * from_tables validates it and fills the bag, the mixer and the members, and the mutators work on
 * that state afterwards. Validation has to come first, because from_tables takes the first bag
 * entry without a test of its own. A mutator that refuses returns false and leaves the state as it
 * was; one that accepts emits changed after its write, so listeners read the new state.
 */
#include "devtools/PreviewState.hpp"

#include <algorithm>
#include <cmath>

#include "base/Json.hpp"
#include "platform/Files.hpp"

namespace tovel {

// A key listed more than once gives separate bag entries with the same row id, as jian_3 does
// three times. A key that no row carries is skipped, so the bag can hold fewer than these
// fourteen.
const std::vector<std::string> PreviewState::INVENTORY_KEYS = {
    "jian_3", "head_2", "cloth_2", "shoe_1", "back_1", "leg_1", "jian_3",
    "jian_3", "item_3", "item_4", "item_3", "item_4", "ring_1", "neck_1"};

namespace {

// Cells are read by 0-based position: the preview's tables keep the live
// item-table layout, whose "column 8" is cell 7.
constexpr size_t NAME = 0, DESCRIPTION = 2, PRICE = 2, ICON = 7, DURABILITY = 8, ATTACK = 10;

// Absent cells read as null through a static value, so the returned reference stays valid after
// the call.
const Value& cell(const Value& row, size_t index) {
  static const Value none;
  return row.is_array() && index < row.size() ? row[index] : none;
}

const Value& rows_of(const Value& tables, const std::string& name) {
  return get_array(get_object(tables, name), "rows");
}

std::vector<PreviewState::Member> showcase_members() {
  return {
      {"艾琳", "剑士", "portrait_28", 1, 86, 52, 11.5, 64, 1280, 250},
      {"洛克", "枪兵", "portrait_29", 2, 74, 47, 9.8, 81, 1460, 250},
      {"米娅", "弓手", "portrait_30", 3, 91, 68, 12.3, 45, 980, 250},
      {"贝恩", "法师", "portrait_31", 4, 103, 95, 10.6, 38, 860, 250},
  };
}

}  // namespace

// The order follows the keys, not the table, and the first row with a matching icon wins.
std::vector<PreviewState::Item> PreviewState::build_inventory(const Value& tables) {
  const Value& items = rows_of(tables, ITEMS);
  std::vector<Item> out;
  for (const std::string& key : INVENTORY_KEYS) {
    for (size_t r = 0; r < items.size(); ++r) {
      const Value& row = items[r];
      if (!cell(row, ICON).is_string() || as_text(cell(row, ICON)) != key) continue;
      out.push_back({static_cast<int64_t>(r), key, as_text(cell(row, NAME)), as_text(cell(row, DESCRIPTION)),
                     as_real(cell(row, ATTACK)), as_real(cell(row, DURABILITY))});
      break;
    }
  }
  return out;
}

// Returns the first lack found; the bag comes first because from_tables depends on it.
std::string PreviewState::check_tables(const Value& tables) {
  if (!tables.is_object()) return std::string(TABLES_FILE) + ": not a table record";
  const size_t entries = build_inventory(tables).size();
  if (entries < MIN_ENTRIES) {
    return std::string(TABLES_FILE) + ": " + ITEMS + " gives " + std::to_string(entries) +
           " showcase bag entries, at least 8 needed";
  }
  const Value& contracts = rows_of(tables, CONTRACTS);
  // The size test guards contracts[2]. A missing price becomes infinity and fails, and the negated
  // <= also refuses NaN. A price of 1096548 passes, 1096549 does not.
  if (contracts.size() < 3 || !(as_real(cell(contracts[2], PRICE), INFINITY) <= START_GOLD)) {
    return std::string(TABLES_FILE) + ": " + CONTRACTS + " row 2 must cost at most 1096548";
  }
  const size_t drinks = rows_of(tables, DRINKS).size();
  if (drinks < MIN_DRINKS) {
    return std::string(TABLES_FILE) + ": " + DRINKS + " has " + std::to_string(drinks) + " rows, at least 16 needed";
  }
  return "";
}

std::unique_ptr<PreviewState> PreviewState::create(Files& files, std::string* error) {
  const std::string path = files.data_path(TABLES_FILE);
  std::optional<std::string> text = files.read(path);
  if (!text) {
    if (error) *error = std::string(TABLES_FILE) + ": cannot be read";
    return nullptr;
  }
  std::string why;
  std::optional<Value> tables = json::parse(*text, &why);
  if (!tables) {
    if (error) *error = std::string(TABLES_FILE) + ": " + why;
    return nullptr;
  }
  return from_tables(std::move(*tables), error);
}

std::unique_ptr<PreviewState> PreviewState::from_tables(Value tables, std::string* error) {
  if (std::string why = check_tables(tables); !why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  auto made = std::make_unique<PreviewState>();
  made->tables = std::move(tables);
  // Built from the member, since the parameter has been moved from by now.
  made->inventory = build_inventory(made->tables);
  made->blend = {made->inventory.front(), made->inventory.front()};
  made->members = showcase_members();
  return made;
}

const Value& PreviewState::table(const std::string& name) const { return rows_of(tables, name); }

bool PreviewState::owns_contract(int64_t index) const {
  return std::find(owned_contracts.begin(), owned_contracts.end(), index) != owned_contracts.end();
}

bool PreviewState::drink_stocked(int64_t index) const {
  return std::find(stocked.begin(), stocked.end(), index) != stocked.end();
}

bool PreviewState::buy_drink(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(table(DRINKS).size()) || drink_stocked(index)) return false;
  stocked.push_back(index);
  changed.emit();
  return true;
}

// NaN stands for no price, whether the index is out of range or the cell holds no finite number.
// Fractions are cut: 1999.9 gives 1999.
double PreviewState::contract_price(int64_t index) const {
  const Value& contracts = table(CONTRACTS);
  if (index < 0 || index >= static_cast<int64_t>(contracts.size())) return NAN;
  const double listed = as_real(cell(contracts[static_cast<size_t>(index)], PRICE), NAN);
  return std::isfinite(listed) ? std::trunc(listed) : NAN;
}

bool PreviewState::sign_contract(int64_t index) {
  if (owns_contract(index)) return false;
  const double price = contract_price(index);
  // A price equal to the gold is accepted and leaves 0.
  if (!std::isfinite(price) || price < 0 || gold < price) return false;
  gold -= price;
  owned_contracts.push_back(index);
  changed.emit();
  return true;
}

bool PreviewState::select_light(int64_t index) {
  if (index < 0) return false;
  selected_light = index;
  changed.emit();
  return true;
}

// The bag keeps its entry, so the same one can go in repeatedly until the mixer holds eight.
bool PreviewState::add_blend(int64_t bag_index) {
  if (bag_index < 0 || bag_index >= static_cast<int64_t>(inventory.size()) || blend.size() >= 8) return false;
  blend.push_back(inventory[static_cast<size_t>(bag_index)]);
  changed.emit();
  return true;
}

bool PreviewState::remove_blend(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(blend.size())) return false;
  // Later inputs move down by one, so indices taken before this call no longer fit.
  blend.erase(blend.begin() + index);
  changed.emit();
  return true;
}

}  // namespace tovel
