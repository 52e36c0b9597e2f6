#pragma once
// Ratings of duels against the computer: the PvE profile, its change after
// a duel, the loss-streak protection and the strength a generated opponent
// must have at a rating; and the fighters of a PvE duel: the player's
// warriors as duel configurations, a team's power and the generated
// opponent.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "arena/DuelBattle.hpp"
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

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

// ---- fighters and the generated opponent ----

inline constexpr const char* OPPONENT = "神秘的英雄";
inline constexpr int64_t PEAK_PLAN = 0;
inline constexpr std::array<int64_t, 10> PASSIVES{9, 10, 11, 12, 18, 36, 67, 68, 70, 72};
inline constexpr std::array<int64_t, 9> RUNE_STATS{2, 3, 4, 6, 11, 12, 19, 20, 35};

struct Plan {
  const char* name;
  std::array<std::vector<int64_t>, 3> roles;  // position 0 is the front warrior
};
const std::array<Plan, 5>& plans();

struct Range {
  int64_t min, max;
};
struct Band {
  int64_t entry;
  Range level, item_rank, items, gold, enchants, traits, trait_level, runes;
};
const std::array<Band, 8>& bands();

// Peak teams by plan, kept for the life of the program (never saved); the
// caller owns it so two games in one process never share one.
using PeakTeams = std::map<int64_t, std::vector<arena::FighterConfig>>;

struct Opponent {
  std::string name;
  int64_t rating = 0;
  std::vector<arena::FighterConfig> team;
};

// One configuration per member, in order; the members are warriors of `m`.
std::vector<arena::FighterConfig> fighters(const RuntimeState& m, const arena::DuelTables& tables,
                                           const Value& members);
double power(const std::vector<arena::FighterConfig>& team);
// Builds the team in a throwaway model on a copy of the live model's
// configured tables; the live model is only read.
Opponent opponent(const RuntimeState& live, const arena::DuelTables& tables, PeakTeams& peak_teams, int64_t rating,
                  int64_t losses, int64_t seed);

// Checks of the generator: the strength band a score draws (index 0..7) and
// one roster as generated, its warriors and their worn items included.
int64_t band_index(Rng& rng, int64_t score);
struct Roster {
  Value members;
  Value equipped;
  std::vector<arena::FighterConfig> team;
};
Roster roster_for_check(const RuntimeState& live, const arena::DuelTables& tables, int64_t score, int64_t plan,
                        int64_t seed);

inline constexpr int64_t PREVIEW_SCORE_CHANGE = 24;
// A demo duel's change of the player's own rating: result 1 win, 0 loss, -1 draw.
int64_t demo_change(int64_t own, int64_t result);

}  // namespace tovel::ArenaPve
