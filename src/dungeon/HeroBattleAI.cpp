#include "dungeon/HeroBattleAI.hpp"

#include <algorithm>
#include <cmath>

namespace tovel::hero_ai {

double target_cost(const TargetCandidate& enemy, double x, double reach, int64_t current_enemy_uid) {
  double d = std::fabs(enemy.x - x);
  double cost = std::max(0.0, d - reach) + d * 0.06;
  double h = enemy.hp / std::max(1.0, enemy.max_hp);
  double crowd = static_cast<double>(std::max<int64_t>(0, enemy.commitments - 1)) * (24.0 - 12.0 * h);
  cost += std::min(76.0, crowd);
  if (enemy.uid == current_enemy_uid) cost -= TARGET_STICKINESS;
  return cost;
}

int64_t target(const std::vector<TargetCandidate>& enemies, double x, double reach, int64_t current_enemy_uid) {
  int64_t best = -1;
  double best_cost = 0.0;
  for (size_t i = 0; i < enemies.size(); ++i) {
    double cost = target_cost(enemies[i], x, reach, current_enemy_uid);
    if (best < 0 || cost < best_cost) {
      best = static_cast<int64_t>(i);
      best_cost = cost;
    }
  }
  return best;
}

double formation_lane(int64_t k, int64_t party_size) {
  if (party_size < 3) return 0.94;
  int64_t m = ((k * 19) % 7 + 7) % 7;
  return 0.65 + 0.29 * static_cast<double>(m) / 6.0;
}

double approach_x(double own_x, double enemy_x, double reach, double lane, double left, double right) {
  double diff = own_x - enemy_x;
  double sign = diff > 0.0 ? 1.0 : (diff < 0.0 ? -1.0 : 0.0);
  return std::clamp(enemy_x + sign * reach * lane, left, right);
}

double think_period(double source_period) { return std::clamp(source_period * 0.34, 0.24, 1.4); }

}  // namespace tovel::hero_ai
