#pragma once
// Revision 03 of the balance layer: the rules that sit on top of the legacy
// tables while the balance switches are on. Here: the stacking of team runes
// (diminishing weights and caps per column, so a full rune bar cannot push
// a bonus past what the battles were tuned for), and the cap on weapon
// attack by tier.
#include <array>
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Balance03 {

// The rune total of `column` to use given its plain slot sum. Columns 3, 13,
// 16, 28-31, 34 and 43 are stacked and capped; the others keep the sum.
double rune(const RuntimeState& m, int64_t column, double sum);

// Weapon attack cap per tier 1..11.
inline constexpr std::array<double, 11> WEAPON = {65, 145, 245, 390, 600, 900, 1350, 2000, 2900, 4250, 6100};

// A weapon row's base attack held to its tier's cap (tier = item column 24, 1..11).
double weapon_base(const RuntimeState& m, int64_t row, double value);

// The gold shop's roll for gear bought without a gear roll: one draw of
// 5..25 %, by which raw cells 1..11 all grow.
void shop_roll(RuntimeState& m, Value& raw);

}  // namespace tovel::Balance03
