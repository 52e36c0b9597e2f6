/*
 * Tests the loaded tables for what the camp's windows read and reports problems as fault messages
 * instead of stopping at the first. add_needs is the entry: it hands the registry two required
 * tables and three check functions. Those take the tables read-only and append to the fault list
 * they are given, so they share no other state and do not depend on each other's order.
 */
#include "camp/CampScreenDataCheck.hpp"

#include <cmath>
#include <string>

#include "base/NumberText.hpp"
#include "model/DataCheck.hpp"

namespace tovel::CampScreenDataCheck {

namespace {

using DataCheck::Faults;

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr const char* PROMPTS = "1_提示文本表_Table";
constexpr const char* FORMATIONS = "3_阵型配置表_Table";
constexpr const char* GRADES = "1_英数对应表_Table";
constexpr const char* PERMITS = "4_难度等级配置表_Table";

void fault(Faults& out, std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); }
int64_t rows(const DataTables& d, const char* table) { return static_cast<int64_t>(d.table(table).size()); }

void check_texts(const DataTables& d, Faults& out) {
  static constexpr int64_t UI_ROWS[] = {2, 7, 30, 31, 50,  52,  67,  69,  70,  71,  72,  73,  74,  75,  76,
                                        77, 78, 84, 88,  89,  91,  93,  94,  95,  96,  97,  98,  99,  100,
                                        101, 102, 125, 152, 153, 154, 155, 156, 157, 158, 159, 160, 164, 165, 166};
  for (int64_t row : UI_ROWS) {
    if (as_text(d.cell(UI_TEXTS, row, 1)).empty())
      fault(out, std::string(UI_TEXTS) + " row " + std::to_string(row) + ": the camp windows' text is empty");
  }
  for (int64_t row : {8, 9, 37}) {
    if (as_text(d.cell(PROMPTS, row, 1)).empty())
      fault(out, std::string(PROMPTS) + " row " + std::to_string(row) + ": the camp windows' text is empty");
  }
  const Value& notices = d.notifications();
  for (int64_t id : {8, 13, 14, 23, 24, 25, 56}) {
    // An empty notification contract is passed over here; only one that has entries is held to
    // these ids.
    if (!notices.empty() && !has(notices, std::to_string(id)))
      fault(out, "notice " + std::to_string(id) + " of the camp windows is not in the notification contract");
  }
}

// The badge's hint reads the name (1, 2), effect (9, 10) and members (11, 12).
void check_formations(const DataTables& d, Faults& out) {
  for (int64_t r = 1; r <= rows(d, FORMATIONS); ++r) {
    const Value& row = d.table(FORMATIONS)[static_cast<size_t>(r - 1)];
    // A row that is too short gets this one fault and is left, so the name test below adds no
    // second one.
    if (!row.is_array() || row.size() < 12) {
      fault(out, std::string(FORMATIONS) + " row " + std::to_string(r) + " needs columns 1, 2 and 9 to 12");
      continue;
    }
    if (as_text(d.cell(FORMATIONS, r, 1)).empty())
      fault(out, std::string(FORMATIONS) + " row " + std::to_string(r) + ": column 1 (name) is empty");
  }
}

// A commission's kind comes from the grade table at its permit tier.
void check_quest_kinds(const DataTables& d, Faults& out) {
  const int64_t tiers = rows(d, PERMITS);
  for (int64_t r = 1; r <= rows(d, GRADES); ++r) {
    for (int64_t tier = 1; tier <= tiers; ++tier) {
      // Tier 1 is read from column 7 and tier 2 from column 8, so with 5 tiers every grade needs
      // valid kinds in columns 7 to 11.
      const double kind = d.number(GRADES, r, 6 + tier);
      // Written as a negated range so that NaN, which fails these comparisons, is a fault too. 2.5
      // fails the floor test, and 5 lies above QUEST_KINDS.
      if (!(kind >= 1 && kind <= static_cast<double>(QUEST_KINDS) && kind == std::floor(kind))) {
        fault(out, std::string(GRADES) + " row " + std::to_string(r) + " column " + std::to_string(6 + tier) +
                       ": commission kind " + format_shortest(kind) + " has no quest icon");
      }
    }
  }
}

}  // namespace

void add_needs(DataCheck::Registry& r) {
  r.require_table(FORMATIONS);
  r.require_table(GRADES);
  r.add_check("camp window texts", check_texts);
  r.add_check("formation hint columns", check_formations);
  r.add_check("commission kinds", check_quest_kinds);
}

}  // namespace tovel::CampScreenDataCheck
