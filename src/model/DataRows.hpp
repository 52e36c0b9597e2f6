#pragma once
// Named rows of the legacy data table "保存_数据表_Table". Every rule reads
// and writes these counters through the names below, never through bare
// numbers: the saved table is counted from 1 ("data row N") while direct
// indexing counts from 0, and mixing the two corrupts a neighbouring counter.
#include <cstdint>

namespace tovel::data_row {

inline constexpr const char* TABLE = "保存_数据表_Table";
inline constexpr int64_t COUNT = 66;

// Row numbers, counted from 1. index(row) gives the 0-based list position.
inline constexpr int64_t TAVERN_LEVEL = 1;
inline constexpr int64_t LAMPS_INSTALLED = 2;
inline constexpr int64_t LAMP_SLOT_1 = 3;  // cells [on, colour id, x text]
inline constexpr int64_t LAMP_SLOT_2 = 4;
inline constexpr int64_t LAMP_SLOT_3 = 5;
inline constexpr int64_t MUSIC_PLAYING = 6;  // record + 1, 0 for none
inline constexpr int64_t GOLD = 7;
inline constexpr int64_t WAREHOUSE_CAPACITY = 8;
// Storage items raise the capacity no further; the snapshot pads the
// warehouse table to it, so a larger value is never a real one.
inline constexpr int64_t WAREHOUSE_CAPACITY_MAX = 500;
inline constexpr int64_t EXAM_FLAGS = 9;  // two cells
inline constexpr int64_t HERO_MEDALS = 10;
inline constexpr int64_t DIFFICULTY = 11;  // permit tier
inline constexpr int64_t TRAINING_CHARGES = 12;
inline constexpr int64_t TRAINING_BASE_DURATION = 13;
inline constexpr int64_t LAST_MEMBER_UID = 14;  // next_id - 1
inline constexpr int64_t TEAM_LEVEL = 16;
inline constexpr int64_t TEAM_EXPERIENCE = 17;
inline constexpr int64_t VISIT_RESET = 24;
inline constexpr int64_t LAMP_COLOUR_FIRST = 25;  // colours 1..8 at rows 25..32
inline constexpr int64_t LAMP_COLOUR_LAST = 32;
inline constexpr int64_t CRYSTAL_ANALYSER = 33;
inline constexpr int64_t EXPEDITION_FLOOR = 36;
inline constexpr int64_t TOWER_FLOOR = 38;  // next floor to fight
inline constexpr int64_t EFFECT_FIRST = 39;  // one-time effects, cells [amount, -, text, active]
inline constexpr int64_t EFFECT_DAMAGE_REDUCTION = 39;
inline constexpr int64_t EFFECT_ATTACK_BONUS = 40;
inline constexpr int64_t EFFECT_CRITICAL = 41;
inline constexpr int64_t EFFECT_HIT = 42;
inline constexpr int64_t EFFECT_TRAINING = 43;
inline constexpr int64_t EFFECT_SCAN_LAST = 49;  // the active-effect scan covers 39..49
inline constexpr int64_t SHOP_REFRESHES = 49;
inline constexpr int64_t RECORD_PLAYER = 50;
inline constexpr int64_t MIXER = 51;
inline constexpr int64_t FORMATION = 52;
inline constexpr int64_t MINUTES_PLAYED = 53;  // first of the ten statistics rows
inline constexpr int64_t DAMAGE_DEALT = 54;
inline constexpr int64_t DAMAGE_TAKEN = 55;
inline constexpr int64_t HERO_DOWNS = 56;
inline constexpr int64_t SUPPLIES_USED = 57;
inline constexpr int64_t COLLAPSES = 58;
inline constexpr int64_t GOLD_INCOME = 59;  // lifetime gold income
inline constexpr int64_t MONSTERS_DEFEATED = 60;
inline constexpr int64_t QUESTS_COMPLETED = 61;
inline constexpr int64_t DISPATCHES_SENT = 62;  // last statistics row
inline constexpr int64_t NO_LETTER_TODAY = 63;
inline constexpr int64_t LETTER_HOUR = 64;
inline constexpr int64_t SALES = 66;

inline constexpr int64_t index(int64_t row) { return row - 1; }

}  // namespace tovel::data_row
