#pragma once
// The tavern's economy balance: prices and sale rates rescaled at load, the
// capped sale rate, online and offline income, the caps on expedition gold
// and experience, and the permit the next expansion needs. Stateless; the
// only thing written to the model is the carried offline remainder.
#include <array>
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::TavernEconomy {

inline constexpr std::array<int64_t, 10> LICENSE_BY_LEVEL = {1, 1, 1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr std::array<int64_t, 11> ACTIVE_XP = {1000,  2500,   5000,   8900,   18000, 45000,
                                                      110000, 185000, 340000, 710000, 710000};
inline constexpr int64_t OFFLINE_SECONDS = 259200;
inline constexpr int64_t OFFLINE_GOLD_DIVISOR = 240;

inline constexpr const char* DRINK_TABLE = "3_酒吧商品配置表_Table";
inline constexpr const char* CONTRACT_TABLE = "3_签约配置表_Table";
inline constexpr const char* TAVERN_TABLE = "3_酒吧等级配置表_Table";

bool enabled(const RuntimeState& m);
// The permit level (data row 11) as a whole number held to 1..11.
int64_t tier(const RuntimeState& m);
// GOLD[t - 1] * 255 / 100; t is held to 1..11.
int64_t active_gold(int64_t t);

// Rewrites contract prices, expansion prices and drink sale rates of the
// loaded tables in place (cells become texts) and marks each table it
// rewrote, so a second call (a copy of configured tables) changes nothing.
// Call reindex afterwards.
void configure(Value& tables);

// Permit tier needed to expand from the present tavern level.
int64_t expansion_license(const RuntimeState& m);
// Gold a minute the stocked drinks earn (capped when enabled).
int64_t sale_rate(const RuntimeState& m);
int64_t online_sale(const RuntimeState& m, int64_t minutes);
// Offline income in whole gold; keeps the unpaid part in the world-time
// record's tavern_offline_remainder. The day key takes no part.
int64_t offline_sale(RuntimeState& m, int64_t seconds, const std::string& day_key = "");
int64_t expedition_gold(const RuntimeState& m, double gold);
int64_t expedition_xp(const RuntimeState& m, double xp);

}  // namespace tovel::TavernEconomy
