/*
 * Adds the arena's demands on the shipped tables to the data check. `add_needs` registers row
 * counts and two checks that keep no state between runs. One check builds the duel tables and
 * looks at the skills their roles use; the other looks at what generated opponents are drawn from.
 * Both append to the caller's fault list and go on where they can, so one run may report several
 * faults.
 */
#include "arena/ArenaDataCheck.hpp"

#include <cmath>

#include "arena/ArenaPve.hpp"
#include "arena/DuelBattle.hpp"
#include "heroes/Equipment032.hpp"

namespace tovel::ArenaDataCheck {

namespace {

const char* const TRAIT_TABLE = "2_角色特性配置表_Table";

// Without duel tables there are no roles to walk, so a failed build gives one fault with its
// reason and ends the check.
void check_duel_tables(const DataTables& data, DataCheck::Faults& out) {
  std::string error;
  auto tables = arena::DuelTables::from_legacy(data.tables(), &error);
  if (!tables) {
    out.push_back({"legacy_tables.json", "arena duel: " + error});
    return;
  }
  for (size_t i = 0; i < tables->roles.size(); ++i) {
    const auto& role = tables->roles[i];
    for (int64_t skill : {role.skill1, role.skill2}) {
      // Row numbers count from 1. A skill of 0 or one past the last trait has no row to read and
      // is passed over without a fault.
      if (skill < 1 || skill > static_cast<int64_t>(tables->traits.size())) continue;
      for (int64_t column : {7, 19}) {
        const Value& cell = data.cell(TRAIT_TABLE, skill, column);
        if (!is_number(cell) || !std::isfinite(cell.get<double>()))
          out.push_back({"legacy_tables.json", std::string(TRAIT_TABLE) + " row " + std::to_string(skill) +
                                                   " column " + std::to_string(column) +
                                                   " must be a number (a skill of role " + std::to_string(i + 1) +
                                                   ")"});
      }
    }
  }
}

const char* const FIXED_TABLE = "2_特定角色表_Table";
const char* const RUNE_TABLE = "1_符文配置表_Table";

// What the PvE opponent generator draws from: peak teams hire fixed
// characters 211..217 for roles 18..24, give trait 95 and the passives, fill
// rune slots from the stat columns (only ids above 45 at low scores), and
// roll two affixes on every top-rank item.
void check_generator(const DataTables& data, DataCheck::Faults& out) {
  auto fault = [&](const std::string& what) { out.push_back({DataCheck::TABLES_FILE, "arena opponents: " + what}); };
  for (int64_t r = 11; r <= 17; ++r) {
    // Column 3 runs seven ahead of the row number: row 11 must hold 18 and row 17 must hold 24.
    if (data.number(FIXED_TABLE, r, 6) != 1 || data.number(FIXED_TABLE, r, 3) != static_cast<double>(r + 7))
      fault(std::string(FIXED_TABLE) + " row " + std::to_string(r) + " must be a warrior of job " +
            std::to_string(r + 7));
  }
  const auto traits = static_cast<int64_t>(data.table(TRAIT_TABLE).size());
  if (traits < 95) fault(std::string(TRAIT_TABLE) + " must hold trait 95");
  for (int64_t id : ArenaPve::PASSIVES)
    if (id > traits) fault(std::string(TRAIT_TABLE) + " must hold passive trait " + std::to_string(id));
  bool late_rune = false;
  for (int64_t column : ArenaPve::RUNE_STATS) {
    bool served = false;
    // The search goes on after the first hit, because `late_rune` must see ids above 45 even when
    // a low id already serves the column.
    for (int64_t id = 1; id <= 90; ++id) {
      if (data.number(RUNE_TABLE, id, 11) != static_cast<double>(column)) continue;
      served = true;
      late_rune = late_rune || id > 45;
    }
    if (!served) fault("no rune of " + std::string(RUNE_TABLE) + " targets column " + std::to_string(column));
  }
  if (!late_rune) fault("no rune above id 45 targets an arena stat column");
  const auto& top = ArenaPve::bands().back().item_rank;
  for (int64_t rank = top.min; rank <= top.max; ++rank) {
    for (int64_t slot = 0; slot < 7; ++slot) {
      const auto caps = Equipment032::budget(rank, slot);
      int64_t eligible = 0;
      // Tries each pool entry at 8 percent of its cap and counts it when the cleaned value stays
      // above zero. For a cap of 50, `clean` is given 4.
      for (int64_t c : Equipment032::POOLS[static_cast<size_t>(slot)])
        eligible += Equipment032::clean(c, caps[static_cast<size_t>(c)] * 0.08) > 0;
      if (eligible < 2)
        fault("slot " + std::to_string(slot) + " has fewer than two affixes at rank " + std::to_string(rank));
    }
  }
}

}  // namespace

void add_needs(DataCheck::Registry& r) {
  r.require_exact_rows("2_职业配置表_Table", 24);
  r.require_rows("2_角色动画配置表_Table", 24);
  r.add_check("arena duel tables", check_duel_tables);
  // Row 17 is the last one `check_generator` reads from this table.
  r.require_rows(FIXED_TABLE, 17);
  r.add_check("arena opponent generator", check_generator);
}

}  // namespace tovel::ArenaDataCheck
