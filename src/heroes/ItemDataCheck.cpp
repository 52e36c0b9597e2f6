/*
 * Registers what the item, recipe and mixer tables must provide, together with two checks that
 * walk the rows. The checks add a text to a shared fault list and carry on, so one run can report
 * many problems. Several rules mirror assumptions in the mixer code, such as the order of recipe
 * rows and the number of cells read from them, and the two have to change together.
 */
#include "heroes/ItemDataCheck.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/NumberText.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Mixer.hpp"
#include "model/DataCheck.hpp"

namespace tovel::Gear {

namespace {

using DataCheck::Faults;

constexpr int64_t ITEM_ROWS = 1605;

void fault(Faults& out, std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); }

std::string at_row(const char* table, int64_t row) { return std::string(table) + " row " + std::to_string(row); }

int64_t type_of(const DataTables& d, int64_t row) { return to_int(d.number(ITEMS, row, 7)); }

void check_items(const DataTables& d, Faults& out) {
  const int64_t rows = static_cast<int64_t>(d.table(ITEMS).size());
  for (int64_t r = 4; r <= rows; ++r) {
    for (int64_t c : {1, 5, 8}) {
      // The break limits a row to one fault here, even when several of the three columns hold no
      // text.
      if (!d.cell(ITEMS, r, c).is_string()) {
        fault(out, at_row(ITEMS, r) + ": column " + std::to_string(c) + " is not a text");
        break;
      }
    }
    if (d.cell(ITEMS, r, 22) != d.cell(ITEMS, r, 8))
      fault(out, at_row(ITEMS, r) + ": shop icon (column 22) differs from the icon (column 8)");
    const int64_t type = type_of(d, r);
    if (type == 18) {
      const double kind = d.number(ITEMS, r, 26);
      // The floor comparison refuses fractions inside the range, such as 2.5.
      if (kind < 1 || kind > 10 || kind != std::floor(kind))
        fault(out, at_row(ITEMS, r) + ": supply kind " + format_shortest(kind) + " is not 1..10");
    }
  }
  // Slots 0..6 stand for types 11..17. Ranks run from 1, so index 0 of the second dimension stays
  // unused.
  bool covered[7][12] = {};
  for (int64_t r = 4; r <= rows; ++r) {
    const int64_t slot = type_of(d, r) - 11;
    if (slot < 0 || slot > 6) continue;
    // The clamp keeps the index inside the array: a rank of 0 counts as 1 and a rank of 14 as 11.
    const int64_t rank = std::clamp<int64_t>(to_int(d.number(ITEMS, r, 24)), 1, 11);
    covered[slot][rank] = true;
  }
  for (int64_t s = 0; s <= 6; ++s)
    for (int64_t q = 1; q <= 11; ++q)
      if (!covered[s][q])
        fault(out, std::string(ITEMS) + " has no gear of slot " + std::to_string(s) + " at rank " + std::to_string(q));

  struct Named {
    int64_t row;
    int64_t low, high;  // allowed types
    bool material;      // must be allowed into the mixer
  };
  // Rows that the rules address by number. Row 4 must be type 11, row 5 may be any type from 11 to
  // 17, and row 1538 must be type 25 and mixable.
  const Named named[] = {{4, 11, 11, false},     {5, 11, 17, false},     {82, 1, 99, false},  {1486, 2, 2, false},
                         {1538, 25, 25, true},   {1550, 10, 10, false},  {1551, 22, 22, false}, {1555, 99, 99, false},
                         {1556, 98, 98, false},  {1578, 11, 25, true},   {1582, 11, 25, true}};
  auto check_named = [&](int64_t row, int64_t low, int64_t high, bool material) {
    // A row past the end is passed over, so no cell is read outside the table; the row count is a
    // requirement of its own below.
    if (row > rows) return;
    const int64_t type = type_of(d, row);
    if (type < low || type > high)
      fault(out, at_row(ITEMS, row) + ": type " + std::to_string(type) + " is not what the rules name it for");
    const bool gear = type >= 11 && type <= 17;
    // Gear is exempt from the column 29 test, as can_put takes gear without it while Equipment032
    // is active.
    if (material && !gear && !(d.number(ITEMS, row, 29) > 0))
      fault(out, at_row(ITEMS, row) + ": cannot go into the mixer (column 29 is not above 0)");
  };
  for (const Named& n : named) check_named(n.row, n.low, n.high, n.material);
  for (int64_t row = 1525; row <= 1531; ++row) check_named(row, 25, 25, true);
}

void check_recipes(const DataTables& d, Faults& out) {
  const Value& rows = d.table(RECIPES);
  const int64_t items = static_cast<int64_t>(d.table(ITEMS).size());
  bool enchant_seen = false;
  for (int64_t i = 0; i < static_cast<int64_t>(rows.size()); ++i) {
    const std::string at = at_row(RECIPES, i + 1);
    const Value& row = rows[static_cast<size_t>(i)];
    // material_result reads recipe cells up to index 17, hence 18 cells. The `continue` keeps the
    // reads below off a short row.
    if (!row.is_array() || row.size() < 18) {
      fault(out, at + ": needs 18 cells");
      continue;
    }
    const int64_t mode = as_int(row[3]);
    if (mode != 0 && mode != 1) {
      fault(out, at + ": mode " + as_text(row[3]) + " is neither 0 (craft) nor 1 (enchant)");
      continue;
    }
    const auto ids = formula_ids(as_text(row[2]));
    // Repeated ingredients count each time: '5''5''9' names three. The mixer compares cell 1 with
    // the number of items put in, so a row whose count disagrees with its formula could not be
    // matched through the index.
    if (ids.empty() || static_cast<int64_t>(ids.size()) != as_int(row[1]))
      fault(out, at + ": counts " + as_text(row[1]) + " ingredients but its formula names " +
                     std::to_string(ids.size()));
    for (int64_t id : ids)
      if (id < 4 || id > items) fault(out, at + ": ingredient " + std::to_string(id) + " is not an item row");
    if (mode == 1) {
      enchant_seen = true;
      const int64_t limit = as_int(row[0]);
      if (limit != 0 && (limit < 11 || limit > 17))
        fault(out, at + ": enchant type limit " + std::to_string(limit) + " is not 0 or a gear type");
    } else {
      // source_material_effect walks up from the last row and stops at the first one that is not
      // an enchant, so an enchant row above a craft row would stay out of its reach.
      if (enchant_seen) fault(out, at + ": a craft row after an enchant row (enchant rows must come last)");
      const int64_t result = as_int(row[0]);
      if (result < 4 || result > items) fault(out, at + ": result " + as_text(row[0]) + " is not an item row");
    }
  }
  const Value* mixer = d.record(MIXER_TABLE);
  const Value& types = mixer ? get_array(*mixer, "types") : null_value();
  // mixer_cell picks a type code by column number, and mixer_raw asks for columns up to 16.
  if (mixer && types.size() != 16) fault(out, std::string(MIXER_TABLE) + " needs 16 column type codes");
}

}  // namespace

void add_data_needs(DataCheck::Registry& r) {
  r.require_exact_rows(ITEMS, ITEM_ROWS);
  r.require_table(RECIPES);
  r.require_table(MIXER_TABLE);
  for (int64_t row : {4, 5, 82, 1486, 1525, 1531, 1538, 1578, 1582}) r.require_row(ITEMS, row, 35);
  r.require_positive_constant(29);
  r.add_check("items", check_items);
  r.add_check("recipes", check_recipes);
}

}  // namespace tovel::Gear
