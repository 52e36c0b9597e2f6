/*
 * Prices a teacher from its raw record by adding up separately truncated terms, scaling the team's
 * base fee by them, and applying a cap and then a rule factor.
 */
#include "camp/TeacherPrice.hpp"

#include <algorithm>
#include <cmath>

#include "model/RuntimeState.hpp"

namespace tovel::Training {

namespace {
constexpr const char* FIXED = "2_特定角色表_Table";
constexpr const char* TEACHERS = "2_教官配置表_Table";
constexpr const char* TEAM = "2_战队配置表_Table";

// Divisors the data check keeps above 0; a zero here would give infinity.
double divided(double a, double b) { return b == 0 ? 0.0 : a / b; }
}  // namespace

int64_t teacher_price(const RuntimeState& m, const Value& raw, double factor_override) {
  double points = 0;
  for (int64_t c = 20; c <= 26; ++c) points += as_real(get(raw, c));
  int64_t initial = 1;
  // A raw value of 203 in field 43 means row 3 of the fixed-character table; 200 or less gives no
  // row, and the starting level stays 1.
  const int64_t fixed = as_int(get(raw, 43)) - 200;
  const int64_t fixed_rows = static_cast<int64_t>(m.table(FIXED).size());
  if (fixed >= 1 && fixed <= fixed_rows && to_int(m.number(FIXED, fixed, 6)) == 2) {
    initial = to_int(m.number(FIXED, fixed, 11));
  }
  const double positives = static_cast<double>(std::max<int64_t>(0, as_int(get(raw, 10)) - initial));
  double factor = factor_override;
  // Negated so that NaN also falls back to the table's factor, just as a negative override does.
  if (!(factor >= 0)) {
    factor = as_int(get(raw, 43)) > 200 ? m.number(FIXED, fixed, 5) : m.number(TEACHERS, as_int(get(raw, 2)), 8);
  }
  // Each term is cut to a whole number before the sum, so two terms of 0.9 add nothing; truncating
  // the sum instead would raise prices.
  const double terms = std::trunc(divided(as_real(get(raw, 7)), m.constant(38))) +
                       std::trunc(m.constant(41) * positives) +
                       std::trunc(divided(as_real(get(raw, 8)), m.constant(64))) +
                       std::trunc(m.constant(47) * std::trunc(points));
  const double base = std::ceil(m.number(TEAM, m.team_level, 15) * (1.0 + factor + terms));
  // The cap comes before the rule factor, so a factor above 1 can lift the price past constant 44.
  const double price = std::ceil(std::min(m.constant(44), base) * get_real(m.rules(), "recruitment_fee_factor", 1.0));
  return std::isfinite(price) ? to_int(price) : 0;
}

}  // namespace tovel::Training
