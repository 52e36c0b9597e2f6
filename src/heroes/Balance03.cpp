/*
 * Replaces plain rune sums with weighted, limited totals, holds weapon attack to its tier and
 * rolls shop gear.
 */
#include "heroes/Balance03.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "heroes/Growth.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Balance03 {

namespace {

// A negative result marks a column that keeps its plain sum; infinity, for column 3, applies the
// weights without a limit.
double stack_cap(const RuntimeState& m, int64_t column) {
  switch (column) {
    case 13:
    case 16:
      return 0.2;
    case 28:
    case 29:
    case 30:
    case 31:
    case 34:
      return 0.5;
    case 43:
      return std::max(0.0, m.constant(58) - 20.0);
    case 3:
      return std::numeric_limits<double>::infinity();
    default:
      return -1.0;
  }
}

}  // namespace

double rune(const RuntimeState& m, int64_t column, double sum) {
  const double cap = stack_cap(m, column);
  if (cap < 0) return sum;
  std::vector<double> values;
  for (const Value& row : m.saved_table(Growth::RUNE_SLOT_TABLE)) {
    // Columns count from 1, cells from 0.
    if (!row.is_array() || static_cast<int64_t>(row.size()) < column) continue;
    const double v = as_real(get(row, column - 1));
    if (v > 0) values.push_back(v);
  }
  // Largest first, so the full weights go to the strongest runes: five of 0.1 in column 13 weigh
  // 0.325, held to 0.2.
  std::sort(values.begin(), values.end(), std::greater<>());
  double total = 0.0;
  for (size_t i = 0; i < values.size(); ++i) total += values[i] * (i < 2 ? 1.0 : i < 4 ? 0.5 : 0.25);
  return std::min(total, cap);
}

double weapon_base(const RuntimeState& m, int64_t row, double value) {
  // The clamp keeps the index inside WEAPON when a row's tier is 0.
  const int64_t tier = std::clamp<int64_t>(to_int(m.number("3_道具配置表_Table", row, 24)), 1, 11);
  return std::min(value, WEAPON[static_cast<size_t>(tier - 1)]);
}

void shop_roll(RuntimeState& m, Value& raw) {
  // Drawn once, before the loop, so every cell grows by the same share.
  const double q = static_cast<double>(m.rng.randi_range(5, 25)) / 100.0;
  for (int64_t c = 1; c <= 11 && c < static_cast<int64_t>(raw.size()); ++c)
    raw[static_cast<size_t>(c)] = record_number(as_real(raw[static_cast<size_t>(c)]) * (1.0 + q));
}

}  // namespace tovel::Balance03
