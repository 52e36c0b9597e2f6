#pragma once
// Ratings of duels against the computer: the PvE profile, its change after
// a duel, the loss-streak protection and the strength a generated opponent
// must have at a rating. Pure functions, no model, no randomness.
#include <array>
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel::ArenaPve {

inline constexpr int64_t PROTECTION_START = 3000;
inline constexpr int64_t MAX_STRENGTH = 5000;
inline constexpr std::array<double, 9> SCORE_POINTS{0, 100, 250, 500, 800, 1200, 1800, 2200, 3000};
inline constexpr std::array<double, 9> POWER_POINTS{1200, 3200, 6000, 10500, 22000, 38000, 73000, 115000, 190000};

struct Profile {
  int64_t rating = 0;
  int64_t wins = 0;
  int64_t matches = 0;
  int64_t losses = 0;
  bool operator==(const Profile&) const = default;
};

// The `pve` record of the arena record, or a fresh profile when absent.
// Callers that loaded the save already checked its fields.
Profile profile(const Value& arena);
Value profile_value(const Profile& p);

// Share by which a generated opponent is weakened after a loss streak.
double protection(int64_t losses);
// Result 1 win, 0 loss (a surrender counts as one), -1 draw.
int64_t rating_change(int64_t rating, int64_t opponent, int64_t result);
Profile settle(const Profile& before, bool won, bool draw, int64_t change);
// Power an opponent should have; `peak` is the peak team's power.
double target_power(int64_t rating, double peak);

// The stored tactic point text "x,y"; (375, 688) unless it is exactly two
// finite decimal numbers. Not clamped into the radar.
std::array<double, 2> tactic_point(const std::string& text);

}  // namespace tovel::ArenaPve
