#include "heroes/Gear.hpp"

#include <algorithm>
#include <string>

#include "model/RuntimeState.hpp"

namespace tovel::Gear {

namespace {
const char* const ITEM_TABLE = "3_道具配置表_Table";
constexpr int64_t RAW_CELLS = 14;

bool is_item(const Value& v) { return v.is_object() && !v.empty(); }

template <typename F>
void each_held(RuntimeState& m, bool include_inventory, F&& f) {
  if (include_inventory) {
    for (Value& item : m.inventory) f(item);
  }
  for (Value& item : m.blend) f(item);
  if (is_item(m.craft_output)) f(m.craft_output);
  for (auto& [uid, slots] : m.equipped.items()) {
    if (!slots.is_array()) continue;
    for (Value& item : slots) {
      if (is_item(item)) f(item);
    }
  }
}
}  // namespace

void assign_identity(RuntimeState& m, Value& item) {
  if (!item.is_object()) return;
  if (as_int(get(item, "iid")) <= 0) item["iid"] = m.next_item_id++;
  // Enchantment is carried by the item's roll; the flag mirrors it.
  if (!has(item, "enchanted")) item["enchanted"] = false;
}

int64_t index_of(const RuntimeState& m, int64_t iid) {
  for (size_t i = 0; i < m.inventory.size(); ++i) {
    if (as_int(get(m.inventory[i], "iid")) == iid) return static_cast<int64_t>(i);
  }
  return -1;
}

void initialize(RuntimeState& m, bool include_inventory) {
  int64_t highest = 0;
  each_held(m, true, [&](Value& item) { highest = std::max(highest, as_int(get(item, "iid"))); });
  m.next_item_id = std::max(m.next_item_id, highest + 1);
  each_held(m, include_inventory, [&](Value& item) { assign_identity(m, item); });
  for (const Value& member : m.members) {
    std::string key = std::to_string(as_int(get(member, "uid")));
    if (!has(m.equipped, key)) {
      Value slots = Value::array();
      for (int i = 0; i < SLOTS; ++i) slots.push_back(nullptr);
      m.equipped[key] = std::move(slots);
    }
  }
}

void project(RuntimeState&) {}

void rebuild_enhanced_equipment(RuntimeState&) {}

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
  return to_int(m.number(ITEM_TABLE, get_int(item, "id") + 1, 7));
}

int64_t capacity(const RuntimeState& m) { return m.data_int(data_row::WAREHOUSE_CAPACITY); }

double equipment_sum(const RuntimeState& m, int64_t uid, int64_t col) {
  if (col < 1) return 0.0;
  const Value* slots = find(m.equipped, std::to_string(uid));
  if (!slots || !slots->is_array()) return 0.0;
  double sum = 0.0;
  for (const Value& item : *slots) {
    if (item.is_object()) sum += as_real(get(get(item, "raw"), col - 1));
  }
  return sum;
}

}  // namespace tovel::Gear
