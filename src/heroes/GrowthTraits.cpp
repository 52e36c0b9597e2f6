/*
 * Reads trait and rune bonuses out of positional save rows and turns them into numbers for the
 * growth rules. Trait lookups go through one slot search, whose index then locates the matching
 * level and grade cells. Experience sharing combines those values with rune sums and writes the
 * result straight into the member's raw row.
 */
#include "heroes/GrowthTraits.hpp"

#include <algorithm>
#include <cmath>

#include "model/RuntimeState.hpp"

namespace tovel::Growth {

namespace {
const char* const RUNE_TABLE = "保存_战队符文表_Table";

Value zero_result() { return {{"xp", 0}, {"levels", 0}}; }
}  // namespace

// Teacher and warrior rows use different, overlapping cells, so `teacher` must match the row.
// Capping the count at 8 keeps the scan out of the level cells that follow the ids.
int64_t find_slot(const Value& raw, int64_t trait_id, bool teacher) {
  const int64_t count = std::clamp<int64_t>(as_int(get(raw, teacher ? 10 : 14)), 0, 8);
  const int64_t first = teacher ? 11 : 15;
  for (int64_t s = 0; s < count; ++s) {
    if (as_int(get(raw, first + s)) == trait_id) return s;
  }
  return -1;
}

double trait_value(const RuntimeState& m, const Value& raw, int64_t trait_id, bool teacher) {
  const int64_t s = find_slot(raw, trait_id, teacher);
  if (s < 0) return 0.0;
  if (teacher) {
    return m.number(TEACHER_TRAIT_TABLE, trait_id, 5) +
           m.number(TEACHER_TRAIT_TABLE, trait_id, 6) * (as_real(get(raw, 19 + s)) - 1.0);
  }
  // Grade 1 to 3 picks the top value from column 8 to 10. With base 10, top 40, cap 10 and level
  // 4, the result is 10 + 30 / 10 * 3 = 19.
  const int64_t grade = std::clamp<int64_t>(as_int(get(raw, 31 + s)), 1, 3);
  const double base = m.number(HERO_TRAIT_TABLE, trait_id, 7);
  const double top = m.number(HERO_TRAIT_TABLE, trait_id, 7 + grade);
  const double cap = m.constant(17);
  // A cap of 0 in the data would divide by zero; the trait then stays at its base.
  if (cap == 0) return base;
  return base + (top - base) / cap * (as_real(get(raw, 23 + s)) - 1.0);
}

// `amount` is in ten-thousandths, so 2500 passes a quarter of the time. The draw happens even at
// 0, keeping the generator's sequence independent of the odds.
bool chance(RuntimeState& m, double amount) {
  const int64_t draw = m.rng.randi_range(1, 10000);
  const double held = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 10000.0);
  return static_cast<double>(draw) <= held;
}

void refresh_member(RuntimeState& m, Value& member) {
  // Copied before the merge, which may overwrite it; keys the rebuild lacks survive.
  const Value price = has(member, "price") ? get(member, "price") : Value(0);
  Value rebuilt = m.member_from_raw(get(member, "raw"), get_int(member, "uid"));
  for (auto& [key, v] : rebuilt.items()) member[key] = std::move(v);
  member["price"] = price;
}

double rune(const RuntimeState& m, int64_t column) {
  if (column < 1) return 0.0;
  double sum = 0.0;
  for (const Value& row : m.saved_table(RUNE_TABLE)) {
    // `column` counts from 1; shorter rows add nothing.
    if (row.is_array() && static_cast<int64_t>(row.size()) >= column) sum += as_real(get(row, column - 1));
  }
  return sum;
}

Value shared_experience(RuntimeState& m, Value& member, double total, const std::string& context) {
  if (get_int(member, "kind") != 1 || !std::isfinite(total) || total < 0) return zero_result();
  const Value& raw = get(member, "raw");
  double multiplier = 1.0;
  if (context == "battle") {
    multiplier += rune(m, 31) + trait_value(m, raw, 27) - trait_value(m, raw, 53);
  } else if (context == "expedition") {
    multiplier += trait_value(m, raw, 29) - trait_value(m, raw, 55);
  } else {
    return zero_result();
  }
  const double party = std::max<double>(1.0, static_cast<double>(m.members.size()));
  // Each share rounds up: 100 among 3 at multiplier 1 gives 34. Penalties cannot push the
  // multiplier below 0.2.
  const double grant = std::ceil(total / party * std::max(0.2, multiplier));
  if (!(grant > 0)) return zero_result();
  Value* cells = find(member, "raw");
  if (!cells || !cells->is_array() || cells->size() < 5) return zero_result();
  (*cells)[4] = as_real((*cells)[4]) + grant;
  return {{"xp", grant}, {"levels", 0}};
}

}  // namespace tovel::Growth
