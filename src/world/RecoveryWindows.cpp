/*
 * Turns one offline report into what the dialog shows. A report with positive days is read as an
 * expedition and classed by `result`, which decides both the wording and the colour; one without
 * is shown as a plain sales note. Reward cells join the report's xp and gold with the loot waiting
 * in world_time, which may be left from earlier reports. Nothing here changes the model or draws
 * from its generator, so a dialog can be rebuilt at will.
 */
#include "world/RecoveryWindows.hpp"

#include <algorithm>

#include "base/Rng.hpp"
#include "base/Utf8.hpp"
#include "heroes/Gear.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"
#include "world/WorldTime.hpp"

namespace tovel::RecoveryWindows {

namespace {

const char* const TEXT_TABLE = "1_翻译文本表_Table";

std::string text_row(const RuntimeState& m, int64_t row) {
  return TextFormat::localized(m.data(), get_int(m.settings, "language", 1), TEXT_TABLE, row);
}

// A text without the mark comes back unchanged, so a table row lacking the placeholder still
// shows.
std::string replace_first(std::string text, std::string_view mark, const std::string& with) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), with);
  return text;
}

bool has_days(const Value& report) { return get_int(report, "days") > 0; }

// FNV-1a 64: the same seed on every build, so a report always names the same member.
uint64_t stable_hash(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  // Bytes are read as unsigned, since a signed char would change the hash of non-ASCII text
  // between platforms.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

Value cell(int64_t id, double amount, const std::string& icon, bool count, int64_t iid) {
  return {{"id", id}, {"amount", amount}, {"icon", icon}, {"count", count}, {"iid", iid}};
}

}  // namespace

std::vector<std::string> chunks(std::string_view text, int64_t count) {
  std::vector<std::string> out;
  if (text.empty() || count <= 0) return out;
  // The offsets hold one entry more than there are code points, so at[end] is valid for the last
  // piece too. 32 code points with a count of 15 give pieces of 15, 15 and 2.
  const std::vector<size_t> at = utf8::boundaries(text);
  const size_t points = at.size() - 1;
  for (size_t start = 0; start < points; start += static_cast<size_t>(count)) {
    const size_t end = std::min(points, start + static_cast<size_t>(count));
    out.emplace_back(text.substr(at[start], at[end] - at[start]));
  }
  return out;
}

int64_t floor_id(const RuntimeState& m, const Value& report) {
  if (has(report, "floor")) return get_int(report, "floor");
  // A report without its own floor falls back on the model's current one, less the floor it
  // advanced: now on 6 after an advance, it reads 5.
  int64_t floor = m.data_int(data_row::EXPEDITION_FLOOR);
  if (get_bool(report, "advance")) floor -= 1;
  return std::max<int64_t>(0, floor);
}

// Lost is tested first and wins over advance. The values returned index ROWS in `description`.
int64_t result(const RuntimeState& m, const Value& report) {
  if (get_bool(report, "lost")) return LOST;
  if (get_bool(report, "advance")) return FOUND;
  const bool bottom = has(report, "at_bottom")
                          ? get_bool(report, "at_bottom")
                          : static_cast<double>(floor_id(m, report)) >= WorldTime::licence(m, 20);
  return bottom ? AT_BOTTOM : NORMAL;
}

std::string title(const RuntimeState& m, const Value& report) {
  if (!has_days(report)) return "离线记录";
  return replace_first(text_row(m, 40), "%d", std::to_string(floor_id(m, report)));
}

std::string description(const RuntimeState& m, const Value& report) {
  if (!report.is_object() || report.empty()) return "暂无新的离线记录。";
  if (!has_days(report)) {
    return replace_first("离线售酒收入%sG，已计入金币。", "%s", TextFormat::gold(get_real(report, "sales")));
  }
  const int64_t outcome = result(m, report);
  // Indexed by outcome, so the order must follow the constants: LOST 44, NORMAL 32, FOUND 26,
  // AT_BOTTOM 60.
  static constexpr int64_t ROWS[] = {44, 32, 26, 60};
  std::string text = text_row(m, ROWS[outcome]);
  if (outcome == FOUND) {
    std::string name = "勇者";
    if (!m.members.empty()) {
      Rng pick(stable_hash(std::to_string(get_int(report, "id")) + "|" + get_text(report, "date")));
      const int64_t i = pick.randi_range(0, static_cast<int64_t>(m.members.size()) - 1);
      name = get_text(m.members[static_cast<size_t>(i)], "name");
    }
    // In this row the %d mark takes the member's name, not a number.
    text = replace_first(std::move(text), "%d", name);
  }
  if (const int64_t found = get_int(report, "treasure_found"); found > 0) {
    text += "\n教官寻宝额外发现" + std::to_string(found) + "件宝物。";
  }
  return text;
}

Color color(const RuntimeState& m, const Value& report) {
  if (!has_days(report)) return NORMAL_COLOR;
  switch (result(m, report)) {
    case LOST:
      return LOST_COLOR;
    case FOUND:
      return FOUND_COLOR;
    default:
      return NORMAL_COLOR;
  }
}

Value rewards(const RuntimeState& m, const Value& report) {
  Value out = Value::array();
  if (const double xp = get_real(report, "xp"); xp > 0) out.push_back(cell(2, xp, "item_2", true, 0));
  if (const double gold = get_real(report, "gold"); gold > 0) {
    // Gold of 999 shows item_1_1, 1000 item_1_2, 5000 item_1_3 and 10000 item_1.
    const char* icon = gold >= 10000 ? "item_1" : gold >= 5000 ? "item_1_3" : gold >= 1000 ? "item_1_2" : "item_1_1";
    out.push_back(cell(1, gold, icon, true, 0));
  }
  for (const Value& item : get_array(m.world_time, "pending_loot")) {
    const int64_t id = get_int(item, "id") + 1;
    const std::string icon = get_text(item, "icon");
    const int64_t iid = get_int(item, "iid");
    // Category 18 carries its amount in raw[1], and the number is shown only above 1; other items
    // count as one.
    if (Gear::category(m, item) == 18) {
      const double amount = as_real(get(get(item, "raw"), 1));
      out.push_back(cell(id, amount, icon, amount > 1, iid));
    } else {
      out.push_back(cell(id, 1, icon, false, iid));
    }
  }
  return out;
}

Rect reward_rect(int64_t index) { return {147.0 + 66.0 * static_cast<double>(index), 687, 60, 60}; }

// The longer of the two runs decides, and there is always one page: 9 lines and 7 cells need 3 and
// 1 pages, so 3.
int64_t offline_pages(int64_t lines, int64_t cells) {
  auto pages = [](int64_t n, int64_t per) { return n <= 0 ? 0 : (n + per - 1) / per; };
  return std::max<int64_t>({1, pages(lines, LINES_PER_PAGE), pages(cells, CELLS_PER_PAGE)});
}

}  // namespace tovel::RecoveryWindows
