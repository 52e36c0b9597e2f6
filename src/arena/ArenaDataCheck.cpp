#include "arena/ArenaDataCheck.hpp"

#include <cmath>

#include "arena/DuelBattle.hpp"

namespace tovel::ArenaDataCheck {

namespace {

const char* const TRAIT_TABLE = "2_角色特性配置表_Table";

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

}  // namespace

void add_needs(DataCheck::Registry& r) {
  r.require_exact_rows("2_职业配置表_Table", 24);
  r.require_rows("2_角色动画配置表_Table", 24);
  r.add_check("arena duel tables", check_duel_tables);
}

}  // namespace tovel::ArenaDataCheck
