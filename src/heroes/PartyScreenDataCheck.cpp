/*
 * Hands a registry one row requirement and two checks over the party screens' table data. Each
 * check appends a fault for every bad entry it meets and carries on, so one run lists them all.
 * Only data is read here; nothing is corrected.
 */
#include "heroes/PartyScreenDataCheck.hpp"

#include <string>

#include "base/NumberText.hpp"

namespace tovel::PartyScreenDataCheck {
namespace {

using DataCheck::Faults;

constexpr const char* UI = "1_翻译文本表_Table";
constexpr const char* PROMPTS = "1_提示文本表_Table";

void fault(Faults& out, std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); }

// Rows count from 1. A roster of exactly 20 passes and 21 is a fault; the name in column 2 is
// tested separately, so one row can yield two faults.
void check_team_levels(const DataTables& d, Faults& out) {
  const Value& levels = d.table(TEAM_LEVELS);
  for (int64_t row = 1; row <= static_cast<int64_t>(levels.size()); ++row) {
    const double roster = d.number(TEAM_LEVELS, row, 1);
    if (roster > MAX_ROSTER) {
      fault(out, std::string(TEAM_LEVELS) + " row " + std::to_string(row) + " column 1: a roster of " +
                     format_shortest(roster) + " is more than the " + std::to_string(MAX_ROSTER) + " selection dots");
    }
    if (as_text(d.cell(TEAM_LEVELS, row, 2)).empty()) {
      fault(out, std::string(TEAM_LEVELS) + " row " + std::to_string(row) + " column 2: the rank has no name");
    }
  }
}

void check_texts(const DataTables& d, Faults& out) {
  struct Text {
    const char* table;
    int64_t row;
  };
  static constexpr Text TEXTS[] = {
      {UI, 9},    {UI, 10},   {UI, 11},   {UI, 45},   {UI, 46},   {UI, 47},   {UI, 49},   {UI, 50},
      {UI, 52},   {UI, 61},   {UI, 66},   {UI, 79},   {UI, 81},   {UI, 89},   {UI, 141},  {UI, 142},
      {UI, 143},  {UI, 144},  {UI, 145},  {UI, 146},  {UI, 147},  {UI, 148},  {UI, 168},  {UI, 190},
      {UI, 193},  {UI, 194},  {UI, 233},  {UI, 234},  {UI, 235},  {UI, 236},  {PROMPTS, 61},
  };
  for (const Text& t : TEXTS) {
    if (as_text(d.cell(t.table, t.row, 1)).empty()) {
      fault(out, std::string(t.table) + " row " + std::to_string(t.row) + ": the party screens' text is empty");
    }
  }
  const Value& notices = d.notifications();
  // Notices are keyed by text, so 59 is looked up as "59". An empty contract skips the test
  // instead of reporting all four ids.
  for (int64_t id : {59, 70, 71, 124}) {
    if (!notices.empty() && !has(notices, std::to_string(id))) {
      fault(out, "notice " + std::to_string(id) + " of the party screens is not in the notification contract");
    }
  }
}

}  // namespace

void add_needs(DataCheck::Registry& r) {
  // check_team_levels loops over the rows present and finds nothing to report in an empty table,
  // hence the separate row requirement.
  r.require_rows(TEAM_LEVELS, 1);
  r.add_check("party screen team levels", check_team_levels);
  r.add_check("party screen texts", check_texts);
}

}  // namespace tovel::PartyScreenDataCheck
