/*
 * Checks the tuning files and the permit table that battles are built from, and gathers the faults
 * as text. add_needs registers the required files and four checks on the registry, and the work
 * happens later when those checks run against loaded tables. Three of them hand one file to its
 * own checker through a shared template, and the fourth walks the permit rows itself.
 */
#include "heroes/BalanceDataCheck.hpp"

#include <cmath>
#include <string>

#include "base/NumberText.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/GrowthTransfer037.hpp"
#include "heroes/Progression.hpp"

namespace tovel::BalanceDataCheck {

namespace {

// The checker is a template argument, so one body serves all three files and each fault is filed
// under the file it came from.
template <auto Check>
void check_file(const DataTables& d, DataCheck::Faults& out, const char* file) {
  // Not loaded here (a table-only check); start-up loads them before checking.
  if (!d.has_file(file)) return;
  for (std::string& what : Check(d.file(file))) out.push_back({file, std::move(what)});
}

// Both bounds are inclusive, and NaN, infinities and fractions fail: with 1..104, 104 passes while
// 0 and 104.5 do not.
bool whole_within(double v, double lo, double hi) { return std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi; }

// Exam bosses must be enemy rows and commission pools pool rows, or a battle
// would be built on an enemy the save refuses.
void check_permits(const DataTables& d, DataCheck::Faults& out) {
  const char* permits = Progression::DIFFICULTY_TABLE;
  const double pools = static_cast<double>(d.table(Dungeon::POOLS).size());
  for (int64_t tier = 1; tier <= static_cast<int64_t>(d.table(permits).size()); ++tier) {
    const std::string row = std::string(permits) + " row " + std::to_string(tier);
    const double boss = d.number(permits, tier, 11);
    if (!whole_within(boss, 1, 104))
      out.push_back({DataCheck::TABLES_FILE, row + ": exam boss " + format_shortest(boss) + " is not enemy 1..104"});
    // Valid pools run from 1 to the size of the pool table, so an empty pool table makes every one
    // of these cells a fault.
    for (int64_t column = 33; column <= 35; ++column) {
      const double pool = d.number(permits, tier, column);
      if (!whole_within(pool, 1, pools))
        out.push_back({DataCheck::TABLES_FILE, row + " column " + std::to_string(column) + ": commission pool " +
                                                   format_shortest(pool) + " is not a pool row"});
    }
  }
}

}  // namespace

void add_needs(DataCheck::Registry& r) {
  for (const char* file : {Encounter034::FILE, Gradient035::FILE, GrowthTransfer037::FILE}) r.require_file(file);
  r.add_check("encounter tuning", [](const DataTables& d, DataCheck::Faults& out) {
    check_file<Encounter034::check>(d, out, Encounter034::FILE);
  });
  r.add_check("curve tuning", [](const DataTables& d, DataCheck::Faults& out) {
    check_file<Gradient035::check>(d, out, Gradient035::FILE);
  });
  r.add_check("permit battles", check_permits);
  r.add_check("growth transfer tuning", [](const DataTables& d, DataCheck::Faults& out) {
    check_file<GrowthTransfer037::check>(d, out, GrowthTransfer037::FILE);
  });
}

}  // namespace tovel::BalanceDataCheck
