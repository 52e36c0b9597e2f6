#pragma once
// Reading and writing the 14 raw cells of an item record. Old saves may hold
// cells as numeric text; reads convert, writes store finite numbers only.
#include <cmath>
#include <cstdint>

#include "base/Value.hpp"

namespace tovel::item_cells {

inline constexpr const char* ITEMS = "3_道具配置表_Table";
inline constexpr int64_t RAW_CELLS = 14;

// A number for a record: whole values as integers, other finite reals as
// they are, anything non-finite as 0.
inline Value number(double d) {
  if (!std::isfinite(d)) return 0;
  if (d == std::floor(d) && std::fabs(d) < 9.0e15) return static_cast<int64_t>(d);
  return d;
}

inline bool is_item(const Value& v) { return v.is_object() && !v.empty(); }

inline double raw(const Value& item, int64_t cell) { return as_real(get(get_array(item, "raw"), cell)); }

// Sets raw cell `cell`, padding the list to 14 cells first.
inline void set_raw(Value& item, int64_t cell, double value) {
  Value* r = find(item, "raw");
  if (!r || !r->is_array()) {
    item["raw"] = Value::array();
    r = find(item, "raw");
  }
  while (static_cast<int64_t>(r->size()) < RAW_CELLS) r->push_back(0);
  (*r)[static_cast<size_t>(cell)] = number(value);
}

// `attack` mirrors raw cell 2 (copied: the cell lives in the same record).
inline void sync_attack(Value& item) {
  Value attack = get(get_array(item, "raw"), 2);
  item["attack"] = std::move(attack);
}

// Item-table row of an item (its `id` + 1).
inline int64_t row_of(const Value& item) { return get_int(item, "id", -1) + 1; }

}  // namespace tovel::item_cells
