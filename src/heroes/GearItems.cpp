/*
 * Builds a fresh 14-cell item record from one item table row, and looks up an item's type and the
 * size of the warehouse.
 */
#include "heroes/GearItems.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::Gear {

namespace {
const char* const ITEM_TABLE = "3_道具配置表_Table";
// Cells 0..11 come from the table; 12 and 13 start at zero.
constexpr int64_t RAW_CELLS = 14;
}  // namespace

Value item(RuntimeState& m, int64_t row, const std::string&) {
  const int64_t rows = static_cast<int64_t>(m.table(ITEM_TABLE).size());
  if (row < 4 || row > rows) return Value::object();
  // Cell 0 the row, 1 durability (column 9), stat cells 2..11 from columns 11..20.
  Value raw = Value::array();
  raw.push_back(row);
  raw.push_back(m.number(ITEM_TABLE, row, 9));
  for (int64_t c = 2; c <= 11; ++c) raw.push_back(m.number(ITEM_TABLE, row, c + 9));
  while (static_cast<int64_t>(raw.size()) < RAW_CELLS) raw.push_back(0);
  return m.item_from_raw(raw);
}

int64_t category(const RuntimeState& m, const Value& item) {
  // An item's `id` is one less than its table row: id 3 reads row 4.
  return to_int(m.number(ITEM_TABLE, get_int(item, "id") + 1, 7));
}

int64_t capacity(const RuntimeState& m) { return m.data_int(data_row::WAREHOUSE_CAPACITY); }

}  // namespace tovel::Gear
