#pragma once
// Gear rolls and their upgrades. Gear made with a source draws a rarity, a
// quality and affixes; the roll is stored on the item so that its stats can
// always be rebuilt exactly. Built here: the save checks of rolls and stars,
// and what the offline expedition and the quest board read of the revision
// (whether it is on, whether a row may drop offline). Still missing (the
// gear roll module lands separately): the rolls themselves, the upgrades,
// and the slot-weighted choice of gear (equipment_index draws uniformly
// meanwhile).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Equipment032 {

inline constexpr int64_t MAX_GOLD_LEVEL = 20;

// Roll sources in the order of the rarity weight table.
inline constexpr std::array<std::string_view, 9> SOURCES = {"first", "craft", "shop",  "quest",  "elite",
                                                            "risk",  "tower", "guard", "offline"};

// Quality band per rarity, inclusive.
struct Band {
  int64_t low;
  int64_t high;
};
inline constexpr std::array<Band, 4> BANDS = {{{0, 4}, {5, 10}, {11, 17}, {18, 24}}};

// Stat cells a star can raise, and the most stars an item holds.
inline constexpr std::array<int64_t, 5> STAR_CELLS = {3, 6, 7, 8, 9};
inline constexpr int64_t MAX_STARS = 10;

// Whether a roll read from a save is acceptable.
bool valid(const Value& roll);
// Whether a saved star list is acceptable.
bool valid_stars(const Value& rolls);

bool active(const RuntimeState& m);
// Rank (item column 24, held to 1..11) and slot (item column 7 - 11) of an item row.
int64_t rank(const RuntimeState& m, int64_t row);
int64_t slot(const RuntimeState& m, int64_t row);
// False only for gear (slots 0..6) ranked above the licence, while the revision is on.
bool limit_offline(const RuntimeState& m, int64_t row, int64_t licence);
// An index into a non-empty list of gear rows.
int64_t equipment_index(RuntimeState& m, const std::vector<int64_t>& pool);

}  // namespace tovel::Equipment032
