#pragma once
// Gear rolls and their upgrades. Gear made with a source draws a rarity, a
// quality and affixes; the roll is stored on the item so that its stats can
// always be rebuilt exactly from it, whatever gold levels, enchants and stars
// are later added or removed. Items made before rolls existed (no
// `gear_roll`) follow the legacy upgrade rules further down.
//
// The revision is on while the balance switch "equipment032" is; while it is
// off gear keeps its table stats and no roll is made.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Equipment032 {

inline constexpr int64_t MAX_GOLD_LEVEL = 20;
inline constexpr int64_t RANKS = 11;

// Roll sources in the order of the rarity weight table.
inline constexpr std::array<std::string_view, 9> SOURCES = {"first", "craft", "shop",  "quest",  "elite",
                                                            "risk",  "tower", "guard", "offline"};
// Rarity weights in percent per source (rarity 0..3), in SOURCES order.
inline constexpr std::array<std::array<int64_t, 4>, 9> WEIGHTS = {{{0, 100, 0, 0},
                                                                   {0, 90, 10, 0},
                                                                   {60, 37, 3, 0},
                                                                   {60, 35, 5, 0},
                                                                   {26, 53, 19, 2},
                                                                   {12, 46, 34, 8},
                                                                   {56, 35, 8, 1},
                                                                   {25, 51, 21, 3},
                                                                   {85, 14, 1, 0}}};

// Quality band per rarity, inclusive.
struct Band {
  int64_t low;
  int64_t high;
};
inline constexpr std::array<Band, 4> BANDS = {{{0, 4}, {5, 10}, {11, 17}, {18, 24}}};
inline constexpr std::array<const char*, 4> LABELS = {"普通", "精良", "稀有", "卓越"};
// Display names of the stat cells 0..11 (cells 0 and 1 have none).
inline constexpr std::array<const char*, 12> STAT_NAMES = {"",     "",     "攻击", "生命",       "减伤", "闪避",
                                                           "命中", "暴击", "暴伤", "每5秒回复", "智力", "成长"};

// Stat budgets per rank (index rank - 1) and the tower floor each rank first drops on.
inline constexpr std::array<double, 11> ATTACK = {65, 145, 245, 390, 600, 900, 1350, 2000, 2900, 4250, 6100};
inline constexpr std::array<double, 11> LIFE = {330, 850, 1550, 2450, 3600, 5150, 7350, 10300, 14000, 18500, 24000};
inline constexpr std::array<double, 11> RED = {0.047, 0.052, 0.057, 0.062, 0.068, 0.074,
                                               0.081, 0.088, 0.095, 0.103, 0.112};
inline constexpr std::array<double, 11> DODGE = {400, 490, 590, 700, 820, 950, 1090, 1240, 1400, 1580, 1780};
inline constexpr std::array<double, 11> HIT = {420, 550, 690, 850, 1020, 1210, 1420, 1650, 1900, 2180, 2480};
inline constexpr std::array<double, 11> CRIT = {550, 650, 760, 880, 1010, 1150, 1300, 1460, 1630, 1810, 2000};
inline constexpr std::array<double, 11> CRIT_DAMAGE = {0.18, 0.22, 0.26, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.61, 0.67};
inline constexpr std::array<double, 11> IQ = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
inline constexpr std::array<double, 11> GROWTH = {0.4, 0.55, 0.7, 0.85, 1.0, 1.2, 1.4, 1.6, 1.8, 2.05, 2.3};
inline constexpr std::array<int64_t, 11> FLOORS = {1, 18, 38, 65, 95, 135, 180, 240, 320, 425, 550};

// Slot factors, slot drop weights and affix pools (slots 0..6).
inline constexpr std::array<double, 7> ATK_SLOT = {1.0, 0.12, 0.08, 0.08, 0.13, 0.1, 0.22};
inline constexpr std::array<double, 7> HP_SLOT = {0.17, 0.65, 0.46, 0.23, 0.21, 0.26, 0.43};
inline constexpr std::array<double, 7> RED_SLOT = {0.2, 0.25, 1.0, 0.25, 0.24, 0.38, 0.36};
inline constexpr std::array<double, 7> HIT_SLOT = {1.0, 0.55, 0.3, 0.75, 0.9, 0.45, 0.8};
inline constexpr std::array<double, 7> DODGE_SLOT = {0.4, 0.55, 0.32, 1.0, 0.6, 0.65, 0.78};
inline constexpr std::array<double, 7> CRIT_SLOT = {0.85, 0.32, 0.22, 0.25, 1.0, 0.35, 0.95};
inline constexpr std::array<int64_t, 7> DROP_SLOT = {24, 12, 16, 11, 11, 11, 15};
extern const std::array<std::vector<int64_t>, 7> POOLS;
// The innate stat cell of slots 0..5 (the accessory's come from its table stats).
inline constexpr std::array<int64_t, 6> INNATE_SLOT_STAT = {2, 3, 4, 5, 6, 9};

// Gold multiplier per level in percent.
inline constexpr std::array<double, 21> GOLD_STAT_BONUS_PCT = {0,   10,  20,  30,  40,  50,  70,  90,  110, 130, 150,
                                                               180, 210, 240, 270, 300, 350, 400, 450, 500, 550};

// ---- gold and star upgrades ----
inline constexpr std::array<int64_t, 20> GOLD_SUCCESS_BPS = {10000, 8500, 7500, 6500, 5500, 4800, 4000,
                                                             3200,  2500, 1900, 1600, 1300, 1000, 700,
                                                             450,   180,  120,  70,   30,   10};
inline constexpr std::array<int64_t, 3> GOLD_BAND_STEP = {7200, 54000, 560000};
inline constexpr std::array<int64_t, 3> GOLD_LICENSE = {4, 7, 11};
inline constexpr std::array<const char*, 3> GOLD_LICENSE_NAME = {"B1", "A1", "魔王 Max"};
inline constexpr const char* MAX_UPGRADE_MESSAGE = "强化已达到上限（+20）";
inline constexpr std::array<double, 21> LEGACY_SCALE = {0.0,   0.035, 0.075, 0.12,  0.17,  0.23,  0.25,
                                                        0.27,  0.29,  0.31,  0.33,  0.348, 0.366, 0.384,
                                                        0.402, 0.42,  0.436, 0.452, 0.468, 0.484, 0.5};
inline constexpr int64_t STAR_CHANCE_SCALE = 100000;
inline constexpr std::array<int64_t, 10> STAR_SUCCESS = {100, 50, 40, 32, 25, 20, 15, 11, 8, 5};
inline constexpr std::array<int64_t, 10> STAR_WEIGHT = {4, 5, 6, 7, 8, 10, 12, 14, 16, 18};
// Rank factor of a sacrificed item by its rank minus the target's, -4..+2.
inline constexpr std::array<int64_t, 7> STAR_TIER_FACTORS = {20, 35, 55, 75, 100, 115, 130};
extern const std::array<std::vector<int64_t>, 7> STAR_POOLS;
inline constexpr const char* STAR_POOL_EMPTY = "这件饰品无法再升星";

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
// The highest rank whose first tower floor is at most `floor`.
int64_t tower_rank(int64_t floor);
// Stat caps of a rank and slot: 12 numbers, cells 0 and 1 zero, not rounded.
std::array<double, 12> budget(int64_t rank, int64_t slot);
// A stat rounded the way it is stored: whole for points and basis points,
// to 0.0001 for fractions.
double clean(int64_t cell, double value);
double level_multiplier(int64_t level);
// One draw: rarity 0..3 for a source (unknown sources roll as "quest").
int64_t draw_rarity(RuntimeState& m, const std::string& source);
// Caps and rolls a newly made gear item; nothing for other items, an empty
// source, or while the revision is off. "preview" caps without drawing.
void stamp(RuntimeState& m, Value& item, const std::string& source);
// Stat cells 2..13 of a rolled item from its roll.
void rebuild(const RuntimeState& m, Value& item);
// The roll's base with quality and the gold multiplier applied.
std::array<double, 12> scaled_base(const RuntimeState& m, const Value& item);
// Bits of the cells a gold level multiplies.
int64_t innate_stat_mask(const RuntimeState& m, const Value& item);
// An index into a non-empty list of gear rows, slot first by drop weight.
int64_t equipment_index(RuntimeState& m, const std::vector<int64_t>& pool);
// The row a tower chest drops instead of `row` on `floor`, or 0.
int64_t tower_item(RuntimeState& m, int64_t row, int64_t floor);
// False only for gear (slots 0..6) ranked above the licence, while the revision is on.
bool limit_offline(const RuntimeState& m, int64_t row, int64_t licence);
// Stat cell (text) -> grade 1..3 of what a crafted copy may still gain.
Value craft_preview_grades(const RuntimeState& m, const Value& item);
// One line describing a roll ("稀有 · 底材 +12% · 命中 +0.6").
std::string display(const Value& item);
// Applies an enchant recipe row (cells from 0) to a rolled item, in place.
void enchant(const RuntimeState& m, Value& item, const Value& row);

// ---- gold upgrades ----
Value gold_upgrade_plan(const RuntimeState& m, const Value& main);
// One draw; changes `main`. True on success.
bool gold_upgrade(RuntimeState& m, Value& main, const Value& plan);
void set_gold_level(const RuntimeState& m, Value& item, int64_t level);
void capture_gold_base(const RuntimeState& m, Value& item);
void rebuild_gold_base(const RuntimeState& m, Value& item, int64_t level);
double legacy_level_multiplier(int64_t cell, int64_t level);

// ---- stars ----
int64_t star_count(const Value& item);
void add_star_bonuses(std::array<double, 12>& stats, const Value& item);
// Plan for the mixer's inputs: input 0 the target, the rest sacrificed.
Value star_plan(const RuntimeState& m);
// Stat cell (text) -> [low, high] for gaining star `star_index` + 1.
Value star_ranges(const RuntimeState& m, const Value& item, int64_t star_index);
void append_star(const RuntimeState& m, Value& item, int64_t cell, double amount);

}  // namespace tovel::Equipment032
