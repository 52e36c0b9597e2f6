#pragma once
// Quest board rewards: the route of each board slot, its title prefix, kind
// and enemy count, and the experience, gold, badges and drops of a
// commission at a permit tier. Stateless; draws come from the model's
// generator.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::QuestRewards031 {

inline constexpr std::array<std::string_view, 5> ROUTES = {"supply", "standard", "standard", "elite", "risk"};
inline constexpr std::array<int64_t, 11> GOLD = {4000,   9000,   18000,  36000,   70000,  140000,
                                                 270000, 500000, 900000, 1600000, 2800000};
inline constexpr std::array<int64_t, 11> XP = {200, 320, 480, 750, 1100, 1700, 2600, 4000, 6200, 9500, 14000};
inline constexpr int64_t TIERS = 11;
inline constexpr const char* ITEM_TABLE = "3_道具配置表_Table";

struct Rate {
  double gold;
  double xp;
  double badges;
  int64_t gear_draws;
  int64_t material_draws;
};

// "补给", "普通", "精英", "高危"; empty for an unknown route.
std::string title(std::string_view route);
// The route's rates; the premium ones for elite and risk when asked.
Rate rate(std::string_view route, bool premium);
// Held to 1..11: the tier tables end there.
int64_t clamp_tier(int64_t tier);

// Prefixes the title, sets the kind and bounds the enemy count of a fresh
// quest raw for board slot `index` (0..4); returns the route. An index off
// the board changes nothing and gives "".
std::string setup(Value& raw, int64_t index);

struct Pools {
  std::vector<int64_t> gear;
  std::vector<int64_t> materials;
};
// Item rows from 4 on: gear of exactly the tier, materials from two tiers
// down (never below 1) to the tier.
Pools pools(const RuntimeState& m, int64_t tier);

// Fills deposit, experience, gold, badges and drops (cells 3, 6..14).
void assign(RuntimeState& m, Value& raw, int64_t tier, double exam_cost, std::string_view route, const Pools& stock);

}  // namespace tovel::QuestRewards031
