/*
 * Registers what the battle screens need from the tables: the coordinate rows of the selection
 * dots, and two checks that append a fault for each dot off the canvas and each missing text or
 * notice.
 */
#include "dungeon/BattleScreenDataCheck.hpp"

#include <string>

#include "base/NumberText.hpp"

namespace tovel::BattleScreenDataCheck {
namespace {

using DataCheck::Faults;

void fault(Faults& out, std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); }

// Dot i of n reads row 6 + i, column 2n - 1; its 30 px box must lie on the
// 750 px canvas, or the dot can neither be seen nor tapped.
void check_dots(const DataTables& d, Faults& out) {
  for (int64_t n = 1; n <= MAX_DOTS; ++n) {
    for (int64_t i = 0; i < n; ++i) {
      // For three dots the last one (n = 3, i = 2) reads row 8, column 5.
      const double x = d.number(COORDINATES, FIRST_DOT_ROW + i, 2 * n - 1);
      // The centre must lie within 15 to 735. The negated form also reports a NaN.
      if (!(x - 15 >= 0 && x + 15 <= 750)) {
        fault(out, std::string(COORDINATES) + " row " + std::to_string(FIRST_DOT_ROW + i) + " column " +
                       std::to_string(2 * n - 1) + ": dot x " + format_shortest(x) + " is off the screen");
      }
    }
  }
}

void check_texts(const DataTables& d, Faults& out) {
  struct Text {
    const char* table;
    int64_t row;
  };
  static constexpr Text TEXTS[] = {
      {"1_翻译文本表_Table", 1},   {"1_翻译文本表_Table", 46},  {"1_翻译文本表_Table", 53},
      {"1_翻译文本表_Table", 54},  {"1_翻译文本表_Table", 55},  {"1_翻译文本表_Table", 136},
      {"1_翻译文本表_Table", 137}, {"1_翻译文本表_Table", 164}, {"1_翻译文本表_Table", 240},
      {"1_提示文本表_Table", 5},   {"1_提示文本表_Table", 28},  {"1_提示文本表_Table", 108},
      {"1_提示文本表_Table", 109},
  };
  for (const Text& t : TEXTS) {
    if (as_text(d.cell(t.table, t.row, 1)).empty())
      fault(out, std::string(t.table) + " row " + std::to_string(t.row) + ": the battle screens' text is empty");
  }
  const Value& notices = d.notifications();
  for (int64_t id : {2, 21, 62, 63, 65}) {
    // An empty notification contract is passed over here, so it does not raise one fault for each
    // id.
    if (!notices.empty() && !has(notices, std::to_string(id)))
      fault(out, "notice " + std::to_string(id) + " of the battle screens is not in the notification contract");
  }
}

}  // namespace

void add_needs(DataCheck::Registry& r) {
  // Rows 6 to 25 are asked for up to column 39, the one check_dots reads for the full count of 20.
  for (int64_t row = FIRST_DOT_ROW; row < FIRST_DOT_ROW + MAX_DOTS; ++row) r.require_row(COORDINATES, row, 2 * MAX_DOTS - 1);
  r.add_check("selection dots", check_dots);
  r.add_check("battle screen texts", check_texts);
}

}  // namespace tovel::BattleScreenDataCheck
