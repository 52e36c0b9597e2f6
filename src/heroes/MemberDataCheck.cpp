/*
 * Registers the row counts that the member, team, rune and name tables must have, and checks the
 * values in them that other rules use as ids, limits or divisors. Each check reads its table by
 * row and column number and adds a text to the fault list without stopping, so one pass can
 * collect faults from all of them. Limits are mostly written as negated comparisons, which makes
 * NaN a fault as well. The rune tuning file is checked by Rune033 and its faults are filed under
 * that file's own name.
 */
#include "heroes/MemberDataCheck.hpp"

#include <algorithm>
#include <cmath>

#include "base/NumberText.hpp"
#include "heroes/Rune033.hpp"

namespace tovel::MemberDataCheck {

namespace {

using DataCheck::Faults;

constexpr const char* CONSTANTS = "1_常量配置表_Table";
constexpr const char* JOBS = "2_职业配置表_Table";
constexpr const char* TEACHERS = "2_教官配置表_Table";
constexpr const char* TEAM = "2_战队配置表_Table";
constexpr const char* HERO_TRAITS = "2_角色特性配置表_Table";
constexpr const char* FIXED = "2_特定角色表_Table";
constexpr const char* RUNES = "1_符文配置表_Table";
constexpr const char* NAMES = "1_姓名职业表_Table";

std::string num(double d) { return format_shortest(d); }
void fault(Faults& out, std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); }
int64_t rows(const DataTables& d, const char* table) { return static_cast<int64_t>(d.table(table).size()); }
std::string at(const char* table, int64_t row) { return std::string(table) + " row " + std::to_string(row); }
// Infinity equals its own floor, so without the isfinite test it would pass as a whole number.
bool whole(double v) { return std::isfinite(v) && v == std::floor(v); }

void check_runes(const DataTables& d, Faults& out) {
  for (int64_t r = 1; r <= rows(d, RUNES); ++r) {
    const double target = d.number(RUNES, r, 11);
    if (!whole(target) || target < 2 || target > 46) fault(out, at(RUNES, r) + ": target column " + num(target) + " is not 2..46");
  }
}

void check_jobs(const DataTables& d, Faults& out) {
  const double skills = static_cast<double>(rows(d, HERO_TRAITS));
  for (int64_t r = 1; r <= rows(d, JOBS); ++r) {
    for (int64_t c : {11, 12}) {
      const double id = d.number(JOBS, r, c);
      // The upper bound is 157 or the length of the trait table, whichever is less: with 120 rows,
      // id 130 is refused. Here 0 passes, meaning no trait is named.
      if (!whole(id) || id < 0 || id > std::min(157.0, skills))
        fault(out, at(JOBS, r) + ": skill " + num(id) + " is not a trait 1..157 or 0");
    }
    const double strike = d.number(JOBS, r, 18);
    // Unlike the two skill columns above, the attack skill may not be 0.
    if (!whole(strike) || strike < 1 || strike > std::min(157.0, skills))
      fault(out, at(JOBS, r) + ": attack skill " + num(strike) + " is not a trait 1..157");
    const double sex = d.number(JOBS, r, 21);
    if (sex != 1 && sex != 2) fault(out, at(JOBS, r) + ": sex " + num(sex) + " is not 1 or 2");
  }
  for (int64_t r = 1; r <= rows(d, TEACHERS); ++r) {
    const double sex = d.number(TEACHERS, r, 3);
    if (sex != 1 && sex != 2) fault(out, at(TEACHERS, r) + ": sex " + num(sex) + " is not 1 or 2");
  }
}

void check_traits(const DataTables& d, Faults& out) {
  // A slowness of 1 or more would stop a fleeing hero for good.
  for (int64_t c = 7; c <= 10; ++c) {
    const double v = d.number(HERO_TRAITS, 58, c);
    // NaN fails every comparison, so !(v < 1) reports it, while v >= 1 would let it through.
    if (!(v < 1)) fault(out, at(HERO_TRAITS, 58) + ": column " + std::to_string(c) + " value " + num(v) + " is not below 1");
  }
  for (int64_t r = 1; r <= rows(d, FIXED); ++r) {
    // A 2 in column 6 marks a teacher row, whose trait count is in column 11 instead of column 15.
    const bool teacher = d.number(FIXED, r, 6) == 2;
    const double count = d.number(FIXED, r, teacher ? 11 : 15);
    // The limit of 8 matches the eight slots that Growth::find_slot looks through.
    if (!whole(count) || count < 0 || count > 8) fault(out, at(FIXED, r) + ": trait count " + num(count) + " is not 0..8");
  }
}

void check_constants(const DataTables& d, Faults& out) {
  // Fractions are accepted here: 2.5 passes, while 1.5 is reported. The message names the constant
  // by its row number and shows the value read.
  for (int64_t row : {17, 22}) {
    if (!(d.constant(row) >= 2)) fault(out, "constant " + std::to_string(row) + " is " + num(d.constant(row)) + ", needs 2 or more");
  }
  for (int64_t row : {23, 38, 52, 64}) {
    if (!(d.constant(row) > 0)) fault(out, "constant " + std::to_string(row) + " is " + num(d.constant(row)) + ", needs above 0");
  }
  if (!(d.constant(55) >= 150)) fault(out, "constant 55 is " + num(d.constant(55)) + ", needs 150 or more");
}

void check_team(const DataTables& d, Faults& out) {
  for (int64_t r = 1; r <= rows(d, TEAM); ++r) {
    const std::string where = at(TEAM, r);
    for (int64_t c : {5, 6}) {
      if (!(d.number(TEAM, r, c) >= 1)) fault(out, where + ": column " + std::to_string(c) + " is below 1");
    }
    // The bound is strict because a divisor of 0 must be refused along with negative ones.
    if (!(d.number(TEAM, r, 7) > 0)) fault(out, where + ": column 7 (trait chance divisor) is not above 0");
    if (!(d.number(TEAM, r, 14) >= 30)) fault(out, where + ": column 14 (courage bound) is below 30");
    // This is a ceiling, unlike the lower bounds above it: 28 passes and 29 is reported.
    if (!(d.number(TEAM, r, 16) <= 28)) fault(out, where + ": column 16 (rune slots) is above 28");
  }
}

void check_names(const DataTables& d, Faults& out) {
  for (int64_t r = 1; r <= rows(d, NAMES); ++r) {
    for (int64_t c : {1, 2, 3, 4, 11, 13}) {
      const Value& v = d.cell(NAMES, r, c);
      // The type is tested first, so as_text only sees real texts. The first bad column ends the
      // row, which gives at most one fault per row.
      if (!v.is_string() || as_text(v).empty()) {
        fault(out, at(NAMES, r) + ": column " + std::to_string(c) + " is not a name text");
        break;
      }
    }
  }
}

void check_rune_tuning(const DataTables& d, Faults& out) {
  // Not loaded here (a table-only check); start-up loads it before checking.
  if (!d.has_file(Rune033::FILE)) return;
  // Constant 58 is handed in because the rule set spans both files. The texts go under the tuning
  // file's name, so the reader looks there and not in the tables.
  for (const std::string& what : Rune033::check(d.file(Rune033::FILE), d.constant(58)))
    out.push_back({Rune033::FILE, what});
}

}  // namespace

void add_needs(DataCheck::Registry& r) {
  // check_rune_tuning returns quietly when the file is not loaded, so this requirement is what
  // asks for its presence.
  r.require_file(Rune033::FILE);
  r.require_rows(HERO_TRAITS, 157);
  r.require_rows("2_教官特性配置表_Table", 15);
  r.require_rows("2_职业特性随机表_Table", 1);
  r.require_rows("2_教官学习天赋表_Table", 77);
  // Exact counts are asked of three tables here, and the others need at least the given number of
  // rows. Adding a row to one of the exact tables means changing its number too.
  r.require_exact_rows(FIXED, 17);
  r.require_rows("2_升级配置表_Table", 300);
  r.require_rows("1_英数对应表_Table", 10);
  r.require_rows(NAMES, 30);
  r.require_exact_rows("3_阵型配置表_Table", 10);
  r.require_exact_rows(RUNES, 90);
  r.require_rows("1_帮助配表_Table", 16);
  r.add_check("rune targets", check_runes);
  r.add_check("job skills and sexes", check_jobs);
  r.add_check("trait limits", check_traits);
  r.add_check("growth constants", check_constants);
  r.add_check("team levels", check_team);
  r.add_check("name parts", check_names);
  r.add_check("rune tuning", check_rune_tuning);
}

}  // namespace tovel::MemberDataCheck
