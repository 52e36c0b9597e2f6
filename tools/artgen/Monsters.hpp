#pragma once
// Enemies 1..104: a handful of body plans (slime, beast, flyer, undead,
// humanoid, ghost, giant, dragon) varied by tier: palette, size and parts.
// Every enemy loops its frames; the art faces left, toward the party.
#include <string>

#include "Pixmap.hpp"

namespace artgen {

inline constexpr int ENEMY_COUNT = 104;
inline constexpr int ENEMY_SCALE = 3;

struct EnemyLook {
  int plan = 0;  // 0 slime 1 beast 2 flyer 3 undead 4 humanoid 5 ghost 6 giant 7 dragon
  int tier = 0;  // 0..12
  int w = 0, h = 0;  // picture size, a multiple of the art scale
  std::string name;  // Chinese name for the enemy table
};

EnemyLook enemy_look(int id);
const char* plan_name(int plan);
// `out` sized as the enemy table's picture (any multiple of 3 works).
bool draw_enemy_frame(int id, int index, int count, Pixmap& out, std::string& error);

}  // namespace artgen
