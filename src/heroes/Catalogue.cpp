/*
 * Builds the display records for the codex, the help pages and the play statistics from the data
 * tables, in the language chosen in the settings. Callers pass zero-based positions, which are
 * held to the table and turned into the one-based rows the cell lookups use. The run state is only
 * read, and each call builds a fresh value. Locked codex entries come back in the same shape as
 * open ones, with placeholder texts.
 */
#include "heroes/Catalogue.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/NumberText.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::Catalogue {

namespace {

constexpr const char* TEXTS = "1_翻译文本表_Table";
constexpr const char* HERO_TRAITS = "2_角色特性配置表_Table";
constexpr const char* TABLES[3] = {"2_职业配置表_Table", "2_教官配置表_Table", "4_BOSS配置表_Table"};
// Text columns (Chinese, English) of an unlocked entry, by category.
constexpr int64_t TEXT_COLUMN[3] = {7, 19, 15};
// Both lists hold rows of TEXTS: the first is indexed by category, the second by statistic, where
// several statistics share one unit text.
constexpr int64_t LOCKED_TEXT[3] = {200, 227, 199};
constexpr int64_t UNIT_ROWS[10] = {211, 212, 212, 213, 213, 213, 214, 215, 216, 217};

std::string localized(const RuntimeState& m, const char* table, int64_t row, int64_t chinese, int64_t english) {
  return TextFormat::localized(m.data(), get_int(m.settings, "language", 1), table, row, chinese, english);
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Only the first %d is filled, so a text with two of them takes two nested calls; a text without
// one comes back unchanged.
std::string replace_first(std::string text, const std::string& with) {
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, with);
  return text;
}

std::string amount_text(double amount) {
  if (std::fabs(amount) >= 1e16) return TextFormat::number(amount);
  return TextFormat::fixed(amount, 0);
}

}  // namespace

int64_t size(const RuntimeState& m, int64_t category) {
  return static_cast<int64_t>(m.table(TABLES[std::clamp<int64_t>(category, 0, 2)]).size());
}

Value entry(const RuntimeState& m, int64_t category, int64_t index) {
  category = std::clamp<int64_t>(category, 0, 2);
  const char* table = TABLES[category];
  // The inner max keeps the range valid for an empty table, where row 1 is still used.
  const int64_t row = std::clamp<int64_t>(index + 1, 1, std::max<int64_t>(1, size(m, category)));
  // The unlock table is indexed from 0 here, unlike the one-based cell lookups, hence row - 1; the
  // category picks the column.
  const bool unlocked = as_int(get(get(m.saved_table(UNLOCK_TABLE), row - 1), category)) == 1;
  Value out = {{"category", category}, {"row", row}, {"unlocked", unlocked}};
  if (!unlocked) {
    out["name"] = localized(m, TEXTS, 198, 1, 2);
    out["text"] = localized(m, TEXTS, LOCKED_TEXT[category], 1, 2);
    out["skills"] = Value::array();
    return out;
  }
  out["name"] = localized(m, table, row, 1, 2);
  out["text"] = localized(m, table, row, TEXT_COLUMN[category], TEXT_COLUMN[category] + 1);
  Value skills = Value::array();
  if (category == JOBS) {
    // These two cells hold trait row ids, and an id of 0 or less means the slot is empty, so a job
    // can list fewer than two skills.
    for (int64_t c : {11, 12}) {
      const int64_t id = to_int(m.number(table, row, c));
      if (id <= 0) continue;
      skills.push_back({{"id", id},
                        {"name", localized(m, HERO_TRAITS, id, 1, 2)},
                        {"text", localized(m, HERO_TRAITS, id, 3, 4)},
                        {"suffix", localized(m, HERO_TRAITS, id, 20, 21)}});
    }
  }
  out["skills"] = std::move(skills);
  return out;
}

Value help(const RuntimeState& m, int64_t page) {
  const int64_t rows = static_cast<int64_t>(m.table(HELP_TABLE).size());
  const int64_t row = std::clamp<int64_t>(page + 1, 1, std::max<int64_t>(1, rows));
  std::string name = localized(m, HELP_TABLE, row, 1, 2);
  std::string text = localized(m, HELP_TABLE, row, 5, 6);
  if (blank(name)) name = "帮助资料";
  if (blank(text)) text = "这篇帮助暂缺正文，可查看相关人物或物品的详细说明。";
  return {{"name", name}, {"image", as_text(m.cell(HELP_TABLE, row, 3))}, {"text", text}};
}

Value statistics(const RuntimeState& m) {
  Value out = Value::array();
  for (int64_t i = 0; i < 10; ++i) {
    const double value = m.data_value(data_row::MINUTES_PLAYED + i);
    const std::string unit = localized(m, TEXTS, UNIT_ROWS[i], 1, 2);
    std::string display;
    if (i == 0) {
      // The row holds minutes played: the split shows hours and minutes.
      const double whole = std::floor(value / 60.0);
      const double rest = value - whole * 60.0;
      // The inner call fills the first %d with the hours and the outer one the next with the
      // minutes: 135 minutes gives 2 and 15.
      display = replace_first(replace_first(unit, amount_text(whole)), amount_text(std::max(0.0, rest)));
    } else {
      // Statistics 1, 2 and 6 are rounded up for display, so 3.2 shows as 4, while the value field
      // keeps the unrounded number.
      const double amount = (i == 1 || i == 2 || i == 6) ? std::ceil(value) : value;
      display = replace_first(unit, amount_text(amount));
    }
    out.push_back({{"name", localized(m, TEXTS, 201 + i, 1, 2)}, {"value", value}, {"display", display}});
  }
  return out;
}

}  // namespace tovel::Catalogue
