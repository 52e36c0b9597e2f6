/*
 * Registers what the dungeon tables must satisfy and reports each breach as a fault on the tables
 * file. `add_needs` hands the row counts and five check functions to the registry; the checks
 * share no state and each appends to the fault list it is given. They cover numbers that later
 * serve as row indexes, loop counts, frame positions or formula inputs. A check skips the rest of
 * a row once a value it would loop on or index by has failed.
 */
#include "dungeon/DungeonDataCheck.hpp"

#include <array>
#include <cmath>
#include <utility>
#include <string>

#include "base/NumberText.hpp"
#include "dungeon/Dungeon.hpp"

namespace tovel::DungeonDataCheck {
namespace {

using DataCheck::Faults;

constexpr const char* ITEMS = "3_道具配置表_Table";

std::string num(double d) { return format_shortest(d); }
void fault(Faults& out, std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); }
int64_t rows(const DataTables& d, const char* table) { return static_cast<int64_t>(d.table(table).size()); }
std::string at(const char* table, int64_t row) { return std::string(table) + " row " + std::to_string(row); }
bool whole(double v) { return std::isfinite(v) && v == std::floor(v); }

// Reads the cell only when the row really has it (number() gives 0 past the end).
bool has_cell(const DataTables& d, const char* table, int64_t row, int64_t column) {
  const Value& list = d.table(table);
  if (row < 1 || row > static_cast<int64_t>(list.size())) return false;
  const Value& cells = list[static_cast<size_t>(row - 1)];
  return cells.is_array() && column >= 1 && column <= static_cast<int64_t>(cells.size());
}

// Column 1 of a pool row is its enemy count and the ids follow from column 2, so a count of 3
// reads columns 2, 3 and 4.
void check_pools(const DataTables& d, Faults& out) {
  for (int64_t r = 1; r <= rows(d, Dungeon::POOLS); ++r) {
    const double n = d.number(Dungeon::POOLS, r, 1);
    if (!whole(n) || n < 1) {
      fault(out, at(Dungeon::POOLS, r) + ": enemy count " + num(n) + " is not a whole number from 1");
      // The count bounds the loop below, so a broken one is reported once and its ids are left
      // unread.
      continue;
    }
    for (int64_t c = 2; c <= static_cast<int64_t>(n) + 1; ++c) {
      const double id = d.number(Dungeon::POOLS, r, c);
      // `has_cell` comes first because a count larger than the row would otherwise read as enemy 0
      // without showing that the cell is absent. The limit 104 matches the exact row count
      // required in `add_needs`.
      if (!has_cell(d, Dungeon::POOLS, r, c) || !whole(id) || id < 1 || id > 104)
        fault(out, at(Dungeon::POOLS, r) + " column " + std::to_string(c) + ": enemy " + num(id) + " is not 1..104");
    }
  }
  for (int64_t r = 1; r <= rows(d, Dungeon::INTERVALS); ++r) {
    const double pool = d.number(Dungeon::INTERVALS, r, 1);
    if (!whole(pool) || pool < 1 || pool > static_cast<double>(rows(d, Dungeon::POOLS)))
      fault(out, at(Dungeon::INTERVALS, r) + ": pool " + num(pool) + " is not a pool row");
  }
}

void check_chests(const DataTables& d, Faults& out) {
  const int64_t items = rows(d, ITEMS);
  for (int64_t r = 1; r <= rows(d, Dungeon::CHESTS); ++r) {
    for (int64_t box = 1; box <= 3; ++box) {
      // The item ids stand in the odd columns: box 1 reads column 1, box 2 column 3 and box 3
      // column 5.
      const double id = d.number(Dungeon::CHESTS, r, 2 * box - 1);
      // Ids below 4 drop nothing; anything else must be an item row.
      if (!whole(id) || (id >= 4 && id > static_cast<double>(items)))
        fault(out, at(Dungeon::CHESTS, r) + ": box " + std::to_string(box) + " item " + num(id) + " is not an item row");
    }
  }
}

void check_constants(const DataTables& d, Faults& out) {
  const double period = d.constant(101);
  if (!whole(period) || period < 1) fault(out, "constant 101 (guard floor period) " + num(period) + " is not a whole number from 1");
  const double idle = d.constant(56);
  // The finiteness test is needed because NaN fails both comparisons and would pass as in range.
  if (!std::isfinite(idle) || idle < 0 || idle > 10000) fault(out, "constant 56 " + num(idle) + " is not within 0..10000");
}

// The deepest floor the growth formulas are meant for must still give a
// finite boss and gold, or the run record would fail the save check.
void check_deep_floor(const DataTables& d, Faults& out) {
  constexpr double FLOOR = 100000;
  // Level is held at 1 or more, so `level - 1` below is not negative and a fractional exponent
  // cannot turn it into NaN.
  const double level = std::max(1.0, std::ceil(std::pow(FLOOR, d.constant(92))));
  for (int64_t id = 1; id <= rows(d, Dungeon::ENEMIES); ++id) {
    auto c = [&](int64_t column) { return d.number(Dungeon::ENEMIES, id, column); };
    const double life = std::pow(level, c(8)) + 50 * level + c(6);
    const double defense = c(7) + std::pow(level - 1, c(9));
    const double magic = c(13) + std::pow(level - 1, c(14));
    // Life is tested after its factor of 19, since a value that is finite by itself can still
    // overflow once multiplied.
    if (!std::isfinite(life * 19) || !std::isfinite(defense) || !std::isfinite(magic))
      fault(out, at(Dungeon::ENEMIES, id) + ": a floor-100000 boss has non-finite stats");
  }
  const double gold = 2.0 * 1.3 * (200 + std::pow(FLOOR, d.constant(96))) * 6;
  if (!std::isfinite(gold)) fault(out, "constant 96 gives non-finite tower gold on floor 100000");
}

// Every job fights with an animation row whose clips have frames and whose
// hit frames lie in their clip, and names skills the trait table can hold.
void check_battle_rows(const DataTables& d, Faults& out) {
  constexpr const char* JOBS = "2_职业配置表_Table";
  constexpr const char* ANIMATIONS = "2_角色动画配置表_Table";
  for (int64_t job = 1; job <= rows(d, JOBS); ++job) {
    for (int64_t c : {11, 12}) {
      const double id = d.number(JOBS, job, c);
      if (!whole(id) || id < 0 || id > 157)
        fault(out, at(JOBS, job) + " column " + std::to_string(c) + ": skill " + num(id) + " is not 0 or 1..157");
    }
    const double preference = d.number(JOBS, job, 16);
    // Written as a negated range so that NaN, which fails every comparison, is reported too.
    if (!(preference >= 0 && preference <= 10000))
      fault(out, at(JOBS, job) + " column 16: skill preference " + num(preference) + " is not 0..10000");
    // Column 15 is the highest column read below, so a row that has it has all the others. Without
    // it the zeros read for absent cells would produce a string of misleading faults.
    if (!has_cell(d, ANIMATIONS, job, 15)) {
      fault(out, at(ANIMATIONS, job) + ": job " + std::to_string(job) + " has no full animation row");
      continue;
    }
    for (int64_t c = 1; c <= 7; ++c) {
      const double count = d.number(ANIMATIONS, job, c);
      if (!whole(count) || count < 1)
        fault(out, at(ANIMATIONS, job) + " column " + std::to_string(c) + ": frame count " + num(count) +
                       " is not a whole number from 1");
    }
    // Each entry pairs the column of a clip's frame count with the two columns of its hit frames:
    // the clip in column 2 is hit-tested by columns 8 and 9.
    const std::pair<int64_t, std::array<int64_t, 2>> clips[] = {{2, {8, 9}}, {3, {12, 13}}, {4, {14, 15}}};
    for (const auto& [clip, hits] : clips) {
      const double count = d.number(ANIMATIONS, job, clip);
      for (int64_t c : hits) {
        const double frame = d.number(ANIMATIONS, job, c);
        // Both ends are accepted: with a count of 6, hit frames 0 to 6 pass and 7 is a fault.
        if (!whole(frame) || frame < 0 || frame > count)
          fault(out, at(ANIMATIONS, job) + " column " + std::to_string(c) + ": hit frame " + num(frame) +
                         " is outside its clip of " + num(count));
      }
    }
  }
}

}  // namespace

// The exact count of 104 enemies backs the fixed id limit in `check_pools`; change the two
// together.
void add_needs(DataCheck::Registry& r) {
  r.require_exact_rows(Dungeon::ENEMIES, 104);
  r.require_exact_rows(Dungeon::AFFIXES, 33);
  r.require_rows(Dungeon::POOLS, 1);
  r.require_rows(Dungeon::INTERVALS, 1);
  r.require_table(Dungeon::CHESTS);
  r.require_rows(Dungeon::CODEX, 104);
  r.add_check("enemy pools", check_pools);
  r.add_check("chests", check_chests);
  r.add_check("dungeon constants", check_constants);
  r.add_check("deep floor", check_deep_floor);
  r.add_check("battle rows", check_battle_rows);
}

}  // namespace tovel::DungeonDataCheck
