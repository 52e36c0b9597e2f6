/*
 * Scores enemies by distance, crowding and the current aim, then turns reach and party order into
 * a place to stand and drawn periods into pauses. The record-based target counts where the
 * teammates are heading, copies each enemy into a TargetCandidate and hands the list to the
 * numeric target, whose index leads back to the enemy record. Nothing is stored here and no random
 * number is drawn, so the same input gives the same choice.
 */
#include "dungeon/HeroBattleAI.hpp"

#include <algorithm>
#include <cmath>

#include "dungeon/EnemyEntry.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::hero_ai {

// At distance 100 with reach 40 the walk costs 60 + 6 = 66. Three commitments on an enemy at half
// health add 2 * (24 - 6) = 36, giving 102, or 78 if it is already the current target. The first
// teammate on an enemy costs nothing, and crowding weighs less on a healthy enemy than on a hurt
// one.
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
    // The strict comparison keeps the earlier enemy on a tie, so the order of the list matters.
    if (best < 0 || cost < best_cost) {
      best = static_cast<int64_t>(i);
      best_cost = cost;
    }
  }
  return best;
}

double formation_lane(int64_t k, int64_t party_size) {
  if (party_size < 3) return 0.94;
  // Since 19 and 7 share no factor, seven consecutive k values get seven different lanes: 0, 1, 2
  // give m = 0, 5, 3 and lanes 0.65, about 0.89 and 0.795. Adding 7 before the second remainder
  // keeps m in 0..6 for a negative k.
  int64_t m = ((k * 19) % 7 + 7) % 7;
  return 0.65 + 0.29 * static_cast<double>(m) / 6.0;
}

double approach_x(double own_x, double enemy_x, double reach, double lane, double left, double right) {
  double diff = own_x - enemy_x;
  // A hero exactly on the enemy gets sign 0 and so the enemy's own x, within the bounds.
  double sign = diff > 0.0 ? 1.0 : (diff < 0.0 ? -1.0 : 0.0);
  return std::clamp(enemy_x + sign * reach * lane, left, right);
}

double think_period(double source_period) { return std::clamp(source_period * 0.34, 0.24, 1.4); }

bool enabled(const RuntimeState& m) { return get_bool(m.dungeon, "hero_ai_enabled", false); }

bool attackable(const Value& enemy) {
  // From the impact of its fall, as the run's target pool: an enemy still
  // bouncing can already be struck.
  return enemy.is_object() && !enemy.empty() && get_real(enemy, "hp") > 0 && MonsterMotion::ready(enemy);
}

const Value* target(const std::vector<const Value*>& enemies, const Value& unit, double reach,
                    const std::vector<const Value*>& teammates) {
  if (enemies.empty()) return nullptr;
  const int64_t self = get_int(unit, "uid");
  // Whom each other living teammate walks to or strikes, read once for all
  // the enemies.
  std::vector<int64_t> aimed;
  aimed.reserve(teammates.size());
  for (const Value* t : teammates) {
    if (get_int(*t, "uid") == self || !(get_real(*t, "hp") > 0)) continue;
    if (text_is(*t, "phase", "move") || text_is(*t, "phase", "attack")) aimed.push_back(get_int(*t, "enemy_uid"));
  }
  std::vector<TargetCandidate> candidates;
  candidates.reserve(enemies.size());
  for (const Value* e : enemies) {
    TargetCandidate c;
    c.uid = get_int(*e, "uid");
    c.x = get_real(*e, "x");
    c.hp = get_real(*e, "hp");
    const Value* max_hp = find(*e, "max_hp");
    // A record without max_hp counts as being at full health when its hp is 1 or more.
    c.max_hp = max_hp ? as_real(*max_hp) : c.hp;
    c.commitments = static_cast<int64_t>(std::count(aimed.begin(), aimed.end(), c.uid));
    candidates.push_back(c);
  }
  const int64_t best = target(candidates, get_real(unit, "x"), reach, get_int(unit, "enemy_uid"));
  return best < 0 ? nullptr : enemies[static_cast<size_t>(best)];
}

double heart_risk(double chance, double exposure) {
  const double c = std::clamp(chance / 10000.0, 0.0, 1.0);
  if (!(c > 0) || !(exposure > 0)) return 0.0;
  // Splits the chance so that repeated short exposures add up to the same risk as one long one. A
  // chance of 1000 over 2 of the 4 seconds gives 1 - sqrt(0.9), about 513 rather than 500.
  return 10000.0 * (1.0 - std::pow(1.0 - c, exposure / HEART_RISK_PERIOD));
}

double recovery_period(double source_period, const std::string& clip) {
  if (clip == "attack") return std::clamp(source_period * 0.6, 0.55, 2.1);
  return std::clamp(source_period * 0.85, 0.55, 2.8);
}

std::optional<double> evade_x(const Value& hazards, const Value& unit, double enemy_x) {
  if (!hazards.is_array()) return std::nullopt;
  for (const Value& h : hazards) {
    const int64_t id = get_int(h, "id");
    if (!((id == 24 && text_is(h, "phase", "rise")) || ((id == 26 || id == 27) && text_is(h, "phase", "fall"))))
      continue;
    const double radius = std::clamp(get_real(h, "radius", 25.0), 22.0, 55.0);
    const double hx = get_real(h, "x");
    const double x = get_real(unit, "x");
    // The first hazard close enough settles the answer, even when that answer is none; later ones
    // are not looked at.
    if (std::fabs(hx - x) > radius + 8.0) continue;
    const double left = std::clamp(hx - radius - 20.0, 100.0, 1400.0);
    const double right = std::clamp(hx + radius + 20.0, 100.0, 1400.0);
    // Weighs the step itself against the distance left to the enemy. With the hazard at 500,
    // radius 25, hero at 490 and enemy at 600, left is 455 at cost 58.2 and right is 545 at 63.8,
    // so the hero steps left.
    const double cost_left = std::fabs(left - x) + 0.16 * std::fabs(left - enemy_x);
    const double cost_right = std::fabs(right - x) + 0.16 * std::fabs(right - enemy_x);
    const double destination = cost_left <= cost_right ? left : right;
    // The clamp to the floor can pull the exit back under the hazard: at hx 110 with radius 25 the
    // left exit becomes 100, just 10 away, and is refused.
    if (std::fabs(destination - hx) > radius) return destination;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tovel::hero_ai
