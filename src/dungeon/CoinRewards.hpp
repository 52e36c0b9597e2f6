#pragma once
// A finished run's gold, paid out as at most 50 coins that rain onto the
// result screen: the split, the claim ("coin_claim") and the pure functions
// the result screen draws and sweeps them with (canvas y downward).
#include <cstdint>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::CoinRewards {

inline constexpr int64_t MAX_COINS = 50;
inline constexpr double PICK_RADIUS = 22.0;
inline constexpr const char* PICKUP_SOUND = "A067-B00023";

// Quest victories only: the living, unfled units' trait 35 minus trait 59.
double victory_bonus(const RuntimeState& m);
// Splits the finished run's gold into coins, once.
void prepare(RuntimeState& m);
// Unclaimed coins in token order.
Value pending(const RuntimeState& m);
double picked_amount(const RuntimeState& m);
// Pays the listed pending coins without a commit; the total paid.
double collect_internal(RuntimeState& m, const std::vector<int64_t>& tokens, bool show_pickup = true);
// The claim: false without a word outside a finished run or when no listed
// token is pending; otherwise the "coin_claim" commit's result.
bool collect(RuntimeState& m, const std::vector<int64_t>& tokens, bool show_pickup = true);
struct Point {
  double x = 0.0;
  double y = 0.0;
};
// Claims every pending coin within 22 px of the stroke.
bool stroke(RuntimeState& m, Point from, Point to);

}  // namespace tovel::CoinRewards

namespace tovel::CoinPresentation {

using Point = CoinRewards::Point;

inline constexpr double START_Y = -136.0;
inline constexpr double GROUND_Y = 614.5;
inline constexpr double SPEED = 800.0;
inline constexpr double ACCELERATION = 3000.0;
inline constexpr double RESTITUTION = 0.5;
inline constexpr double PICKUP_LIFETIME = 0.5;
inline constexpr int64_t FRAMES[8] = {1, 2, 3, 4, 5, 2, 3, 4};
inline constexpr double BOX_W = 33.0;
inline constexpr double BOX_H = 39.0;

// The coin image of the spin cycle at a time, 10 frames a second.
int64_t frame_at(double time);
// Coin n starts to fall 1 s plus n tenths after the result screen opened.
double age(double result_age, int64_t token);
// When a falling coin first reaches the ground (about 0.4893 s).
double impact_at();
// The fall and its ten bounces; at rest on the ground afterwards.
double y_at(double time);
// A pickup effect record {x, from_y, to_y, age}: where it is drawn.
Point pickup_point(const Value& effect);
// Whether the segment from-to touches the coin's 33 x 39 box at point.
bool stroke_hits(Point point, Point from, Point to);

}  // namespace tovel::CoinPresentation
