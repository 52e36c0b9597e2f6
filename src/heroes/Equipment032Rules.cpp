/*
 * Reads an item row's rank and slot from the item table, and bases the offline drop test on them
 * and a uniform pool draw beside it.
 */
#include "heroes/Equipment032Rules.hpp"

#include <algorithm>

#include "model/RuntimeState.hpp"

namespace tovel::Equipment032 {

namespace {
const char* const ITEM_TABLE = "3_道具配置表_Table";
}

bool active(const RuntimeState& m) { return m.balance("equipment032"); }

int64_t rank(const RuntimeState& m, int64_t row) {
  return std::clamp<int64_t>(to_int(m.number(ITEM_TABLE, row, 24)), 1, 11);
}

int64_t slot(const RuntimeState& m, int64_t row) { return to_int(m.number(ITEM_TABLE, row, 7)) - 11; }

bool limit_offline(const RuntimeState& m, int64_t row, int64_t licence) {
  if (!active(m)) return true;
  const int64_t s = slot(m, row);
  // Types 11 to 17 give slots 0 to 6; type 18 gives 7 and so passes at any licence.
  if (s < 0 || s > 6) return true;
  return rank(m, row) <= licence;
}

int64_t equipment_index(RuntimeState& m, const std::vector<int64_t>& pool) {
  if (pool.empty()) return 0;
  return m.rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1);
}

}  // namespace tovel::Equipment032
