#include "camp/TavernEconomy.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "camp/QuestRewards031.hpp"
#include "model/DataRows.hpp"
#include "model/DataTables.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::TavernEconomy {

namespace {

Value* rows_of(Value& tables, const char* name) {
  Value* record = find(tables, name);
  if (!record) return nullptr;
  Value* rows = find(*record, "rows");
  return rows && rows->is_array() ? rows : nullptr;
}

// Cell `column` (from 1) of a row, padded with zeros when the row is short.
Value& cell_of(Value& row, size_t column) {
  while (row.size() < column) row.push_back(0);
  return row[column - 1];
}

int64_t rounded(double d) { return to_int(std::round(d)); }

// The rewrite scales prices: run twice on the same tables it would scale
// them again, so each table it rewrote carries a mark.
const char* const CONFIGURED = "economy038_configured";

// The rows of a table the rewrite has not touched yet, marking it as done.
Value* claim_rows(Value& tables, const char* name) {
  Value* rows = rows_of(tables, name);
  if (!rows) return nullptr;
  Value& record = tables[name];
  if (get_bool(record, CONFIGURED)) return nullptr;
  record[CONFIGURED] = true;
  // Adding the mark may move the record's members.
  return rows_of(tables, name);
}

int64_t budget_xp(const RuntimeState& m) { return ACTIVE_XP[static_cast<size_t>(tier(m) - 1)]; }

}  // namespace

bool enabled(const RuntimeState& m) { return m.balance("economy038"); }

int64_t tier(const RuntimeState& m) {
  return std::clamp<int64_t>(m.data_int(data_row::DIFFICULTY), 1, QuestRewards031::TIERS);
}

int64_t active_gold(int64_t t) {
  t = std::clamp<int64_t>(t, 1, QuestRewards031::TIERS);
  return QuestRewards031::GOLD[static_cast<size_t>(t - 1)] * 255 / 100;
}

void configure(Value& tables) {
  if (Value* rows = claim_rows(tables, CONTRACT_TABLE)) {
    // Qualification levels outside the permit list are read as its ends.
    auto level_of = [](const Value& row) {
      return std::clamp<int64_t>(to_int(cell_number(get(row, 3))), 1, static_cast<int64_t>(LICENSE_BY_LEVEL.size()));
    };
    std::map<int64_t, double> sums;
    for (const Value& row : *rows) {
      if (row.is_array()) sums[level_of(row)] += cell_number(get(row, 2));
    }
    for (Value& row : *rows) {
      if (!row.is_array()) continue;
      const int64_t level = level_of(row);
      const double sum = sums[level];
      // A level whose prices sum to nothing has no share to hand out.
      if (sum == 0) continue;
      const double budget = static_cast<double>(active_gold(LICENSE_BY_LEVEL[static_cast<size_t>(level - 1)]));
      const int64_t price = std::max<int64_t>(1, rounded(cell_number(get(row, 2)) * budget / sum));
      cell_of(row, 3) = std::to_string(price);
    }
  }
  if (Value* rows = claim_rows(tables, TAVERN_TABLE)) {
    // The last level has no next step; steps past the permit list keep their price.
    for (size_t i = 0; i + 1 < rows->size() && i + 1 < LICENSE_BY_LEVEL.size(); ++i) {
      Value& row = (*rows)[i];
      if (!row.is_array()) continue;
      const int64_t permit = LICENSE_BY_LEVEL[i + 1];
      cell_of(row, 3) = std::to_string(QuestRewards031::GOLD[static_cast<size_t>(permit - 1)]);
    }
  }
  if (Value* rows = claim_rows(tables, DRINK_TABLE)) {
    for (Value& row : *rows) {
      if (!row.is_array()) continue;
      const int64_t value = std::max<int64_t>(1, rounded(cell_number(get(row, 14)) * 0.08));
      cell_of(row, 15) = std::to_string(value);
    }
  }
}

int64_t expansion_license(const RuntimeState& m) {
  const int64_t level = m.tavern_level;
  if (!enabled(m) || level < 0 || level >= static_cast<int64_t>(LICENSE_BY_LEVEL.size())) return 1;
  return LICENSE_BY_LEVEL[static_cast<size_t>(level)];
}

namespace {
// Sale sums saturate: a long stretch at a high rate must not wrap to a loss.
int64_t saturating_add(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return r;
}
int64_t saturating_mul(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r))
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return r;
}
}  // namespace

int64_t sale_rate(const RuntimeState& m) {
  int64_t sum = 0;
  for (int64_t index : m.stocked) sum = saturating_add(sum, to_int(m.number(DRINK_TABLE, index + 1, 15)));
  if (enabled(m)) sum = std::min(sum, active_gold(tier(m)) * 30 / 6000);
  return sum;
}

int64_t online_sale(const RuntimeState& m, int64_t minutes) {
  return saturating_mul(sale_rate(m), std::max<int64_t>(0, minutes));
}

int64_t offline_sale(RuntimeState& m, int64_t seconds, const std::string&) {
  const int64_t counted = std::clamp<int64_t>(seconds, 0, OFFLINE_SECONDS);
  const int64_t carried = std::max<int64_t>(0, get_int(m.world_time, "tavern_offline_remainder"));
  const int64_t total = saturating_add(saturating_mul(sale_rate(m), counted), carried);
  m.world_time["tavern_offline_remainder"] = total % OFFLINE_GOLD_DIVISOR;
  return total / OFFLINE_GOLD_DIVISOR;
}

int64_t expedition_gold(const RuntimeState& m, double gold) {
  return std::min(to_int(std::floor(gold)), active_gold(tier(m)) / 20);
}

int64_t expedition_xp(const RuntimeState& m, double xp) {
  const int64_t budget = budget_xp(m);
  return std::clamp(rounded(xp), budget * 21 / 100, budget / 4);
}

}  // namespace tovel::TavernEconomy
