/*
 * Converts the PvE record to a Profile and back, moves rating and losses after a duel, and maps a
 * rating to the power an opponent should have. No state is kept: the change from rating_change
 * goes into settle, while protection and target_power serve the opponent generator.
 */
#include "arena/ArenaPve.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "heroes/TacticRadar.hpp"

namespace tovel::ArenaPve {

Profile profile(const Value& arena) {
  const Value* pve = find(arena, "pve");
  if (!pve || !pve->is_object()) return {};
  return {get_int(*pve, "rating"), get_int(*pve, "wins"), get_int(*pve, "matches"), get_int(*pve, "losses")};
}

Value profile_value(const Profile& p) {
  Value v = Value::object();
  v["rating"] = p.rating;
  v["wins"] = p.wins;
  v["matches"] = p.matches;
  v["losses"] = p.losses;
  return v;
}

// Losses 0 to 4 give 0, 5 gives 0.1, 7 gives 0.3.
double protection(int64_t losses) { return 0.1 * static_cast<double>(std::clamp<int64_t>(losses - 4, 0, 3)); }

int64_t rating_change(int64_t rating, int64_t opponent, int64_t result) {
  if (result < 0) return 0;
  double d = std::clamp(static_cast<double>(opponent - rating) / 400.0, -30.0, 30.0);
  double e = 1.0 / (1.0 + std::pow(10.0, d));
  auto change = static_cast<int64_t>(std::round(32.0 * (static_cast<double>(result) - e)));
  // Between equal ratings a win gives 16 and a loss -16, but a rating of 10 loses only 10.
  return std::max(change, -rating);
}

Profile settle(const Profile& before, bool won, bool draw, int64_t change) {
  Profile p = before;
  p.rating = std::max<int64_t>(0, before.rating + change);
  p.matches = before.matches + 1;
  // Losses start counting at 3000, but a running streak goes on below it; a draw leaves it alone.
  if (won) {
    p.wins += 1;
    p.losses = 0;
  } else if (!draw && (before.rating >= PROTECTION_START || before.losses > 0)) {
    p.losses = std::min<int64_t>(7, before.losses + 1);
  }
  return p;
}

double target_power(int64_t rating, double peak) {
  double r = static_cast<double>(rating);
  if (rating >= PROTECTION_START) {
    double t = std::clamp((r - 3000.0) / 2000.0, 0.0, 1.0);
    // 1.55 is the slope at t = 1 of the curve below 3000 (0.45 + 2 * 0.55), so both curves join
    // smoothly unless the clamp acts.
    double slope = (190000.0 - 115000.0) * 1.55 / 800.0;
    double denominator = peak - 190000.0;
    // A peak no stronger than the top knot gives the unbounded quotient.
    double linear = denominator == 0.0 ? 0.8 : std::clamp(slope * 2000.0 / denominator, 0.0, 0.8);
    return 190000.0 + denominator * (linear * t + (1.0 - linear) * t * t);
  }
  for (size_t i = 1; i < SCORE_POINTS.size(); ++i) {
    if (r > SCORE_POINTS[i]) continue;
    double t = (r - SCORE_POINTS[i - 1]) / (SCORE_POINTS[i] - SCORE_POINTS[i - 1]);
    double s = i == SCORE_POINTS.size() - 1 ? 0.45 * t + 0.55 * t * t : t;
    return POWER_POINTS[i - 1] + (POWER_POINTS[i] - POWER_POINTS[i - 1]) * s;
  }
  return POWER_POINTS.back();
}

std::array<double, 2> tactic_point(const std::string& text) {
  const TacticRadar::Point p = TacticRadar::read(text);
  return {p.x, p.y};
}

}  // namespace tovel::ArenaPve
