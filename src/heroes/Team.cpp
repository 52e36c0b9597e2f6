/*
 * Derives party-wide values from the model's tables and members, and edits the saved team level,
 * rune slots and tactic points. Formation name, value and bonus all start from formation_id, while
 * auras are read from the warriors' raw cells. A rune slot is held in two parallel arrays, the
 * saved rune table and rune_tokens, so whatever moves one must move the other; initialize brings
 * them back into step. set_tactics and delete_rune check first, take a snapshot, change the cells
 * and then commit, whereas refresh_levels and add_rune make no commit themselves.
 */
#include "heroes/Team.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/NumberText.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Rune033.hpp"
#include "heroes/TacticRadar.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::Team {

namespace {

constexpr const char* HERO_TRAITS = "2_角色特性配置表_Table";

int64_t rows_of(const RuntimeState& m, const char* table) { return static_cast<int64_t>(m.table(table).size()); }
// Halves go up rather than away from zero: 2.5 gives 3 and -2.5 gives -2.
double half_up(double x) { return std::floor(x + 0.5); }
bool is_warrior(const Value& member) { return get_int(member, "kind") == 1; }

std::string localized(const RuntimeState& m, const char* table, int64_t row, int64_t chinese, int64_t english) {
  return TextFormat::localized(m.data(), get_int(m.settings, "language", 1), table, row, chinese, english);
}

std::string replace_first(std::string text, const std::string& marker, const std::string& with) {
  const size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), with);
  return text;
}

std::string replace_every(std::string text, const std::string& marker, const std::string& with) {
  // The search resumes after the inserted text, so a replacement is not matched again: turning
  // "%%" into "%", the text "%%%%" ends as "%%", not "%".
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size()))
    text.replace(at, marker.size(), with);
  return text;
}

// Fills the one "%.0f" or "%.1f" of a shown text, halves rounding away from
// zero as every number the game shows does, and turns "%%" into "%".
std::string fill(std::string_view format, double amount) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.substr(i, 2) == "%%") {
      out += '%';
      ++i;
    } else if (format.substr(i, 4) == "%.0f" || format.substr(i, 4) == "%.1f") {
      // The digit after the point picks the decimals, so "%.1f" asks for 1. The jump of 3 plus the
      // loop's own step then passes the four-character marker.
      out += TextFormat::fixed(amount, format[i + 2] - '0');
      i += 3;
    } else {
      out += format[i];
    }
  }
  return out;
}

// formation_bonus compares this text with the kind its caller asks for, so a spelling changed here
// has to change at the callers too.
const char* formation_kind(int64_t id) {
  switch (id) {
    case 1:
    case 2:
      return "attack";
    case 3:
    case 4:
      return "critical";
    case 5:
    case 6:
      return "critical_damage";
    case 7:
    case 8:
      return "stamina";
    case 9:
    case 10:
      return "hp";
    default:
      return "";
  }
}

// The shape of a free slot. Its zero first cell is what initialize, rune_count and add_rune take
// to mean empty.
Value empty_rune_row() {
  Value row = Value::array();
  for (int64_t i = 0; i < RUNE_CELLS; ++i) row.push_back(0);
  return row;
}

void set_rune_count(RuntimeState& m, int64_t id, int64_t delta) {
  Value& counts = m.saved_table_mut(RUNE_COUNT_TABLE);
  // Rune ids start at 1. An id of 0 wraps to the largest size_t and is turned away by the bounds
  // check below.
  const size_t at = static_cast<size_t>(id - 1);
  if (!counts.is_array() || at >= counts.size() || !counts[at].is_array() || counts[at].empty()) return;
  // The count stops at zero, so removing a rune that was never counted cannot leave a negative
  // number.
  counts[at][0] = std::max<int64_t>(0, as_int(counts[at][0]) + delta);
}

}  // namespace

void initialize(RuntimeState& m) {
  m.rune033_totals = Value::object();
  if (m.rune_tokens.size() < static_cast<size_t>(RUNE_SLOTS)) m.rune_tokens.resize(RUNE_SLOTS, 0);
  const Value& slots = m.saved_table(RUNE_TABLE);
  int64_t highest = 0;
  for (int64_t t : m.rune_tokens) highest = std::max(highest, t);
  // This must come before the loop hands out ids, or a new token could equal one already held.
  // With tokens {5, 0} and next_rune_id 3, the next id becomes 6 and a filled second slot gets 6.
  m.next_rune_id = std::max(m.next_rune_id, highest + 1);
  for (size_t i = 0; i < m.rune_tokens.size(); ++i) {
    // A slot is filled when its first cell names a rune.
    bool filled = i < slots.size() && as_int(get(slots[i], 0)) > 0;
    if (!filled) {
      // A token left on an empty slot is dropped, so delete_rune cannot find a rune that is gone.
      m.rune_tokens[i] = 0;
    } else if (m.rune_tokens[i] <= 0) {
      m.rune_tokens[i] = m.next_rune_id++;
    }
  }
}

int64_t refresh_levels(RuntimeState& m) {
  const int64_t rows = rows_of(m, TEAM_TABLE);
  double xp = m.data_value(data_row::TEAM_EXPERIENCE);
  int64_t gained = 0;
  // Each level spends the need of the row being left, and the last row has no level after it. With
  // needs of 100 and 120, 250 experience gives two levels and leaves 30.
  while (m.team_level < rows) {
    double need = m.number(TEAM_TABLE, m.team_level, 4);
    // A need that is zero, negative or not a number ends the climb; otherwise such a row would
    // give a level for nothing.
    if (!(need > 0) || xp < need) break;
    xp -= need;
    ++m.team_level;
    ++gained;
  }
  if (gained > 0) {
    // Keep whole experience whole, as the saved table holds it.
    if (xp == std::floor(xp) && std::abs(xp) < 9e15) {
      // Under 9e15, just below 2^53, every whole double is exact, so this conversion loses
      // nothing.
      m.set_data_value(data_row::TEAM_EXPERIENCE, to_int(xp));
    } else {
      m.set_data_value(data_row::TEAM_EXPERIENCE, xp);
    }
  }
  return gained;
}

Value experience_display(const RuntimeState& m) {
  const double required = m.number(TEAM_TABLE, m.team_level, 4);
  const bool maximum = m.team_level >= rows_of(m, TEAM_TABLE);
  // At the last level the bar is shown full by repeating the required amount. Below it, fractions
  // round up, so 12.3 shows as 13.
  const double current = maximum ? required : std::ceil(m.data_value(data_row::TEAM_EXPERIENCE));
  return {{"current", current}, {"required", required}, {"maximum", maximum}};
}

// The battle asks for the formation's bonus several times a step, and every
// snapshot for its id, so this builds no record.
int64_t formation_id(const RuntimeState& m) {
  std::vector<int64_t> roles;
  for (const Value& member : m.members) {
    if (is_warrior(member)) roles.push_back(as_int(get(get(member, "raw"), 2)));
  }
  // The table found once: this runs for every bonus asked.
  const Value& table = m.table(FORMATION_TABLE);
  const int64_t rows = static_cast<int64_t>(table.size());
  // The first match wins, so the order is a priority: even ids are tried before odd ones, and the
  // odd ones also need at least three warriors.
  for (int64_t id : {2, 4, 6, 8, 10, 1, 3, 5, 7, 9}) {
    if (id > rows) continue;
    if (id % 2 == 1 && roles.size() < 3) continue;
    const Value& row = get(table, id - 1);
    bool satisfied = true;
    for (int64_t c = 4; c <= 8 && satisfied; ++c) {
      // Column c counts from one and the cell index from zero. A missing cell reads as 0, which
      // asks for no role.
      const Value* cell = at(row, c - 1);
      const int64_t need = to_int(cell ? cell_number(*cell) : 0.0);
      // Only presence is tested, so one warrior satisfies a role however many cells of the row
      // name it.
      if (need != 0 && std::find(roles.begin(), roles.end(), need) == roles.end()) satisfied = false;
    }
    if (satisfied) return id;
  }
  return 0;
}

Value formation(const RuntimeState& m) {
  const int64_t id = formation_id(m);
  if (id > 0) {
    return {{"id", id},
            {"name", localized(m, FORMATION_TABLE, id, 1, 2)},
            {"value", m.number(FORMATION_TABLE, id, 3)},
            {"kind", formation_kind(id)}};
  }
  return {{"id", 0}, {"name", "无阵型"}, {"value", 0.0}, {"kind", ""}};
}

double formation_bonus(const RuntimeState& m, std::string_view kind) {
  const int64_t id = formation_id(m);
  // The id test keeps an empty kind from matching the empty text formation_kind gives for 0, which
  // would read a row that does not exist.
  return id > 0 && kind == formation_kind(id) ? m.number(FORMATION_TABLE, id, 3) : 0.0;
}

std::string formation_effect(const RuntimeState& m, int64_t id) {
  const double amount = m.number(FORMATION_TABLE, id, 3);
  if (id == 7 || id == 8) return fill("体力上限 +%.1f", amount);
  if (id == 9 || id == 10) return fill("生命上限 +%.1f", amount);
  return localized(m, FORMATION_TABLE, id, 9, 10);
}

Value aura_rows(const RuntimeState& m) {
  Value out = Value::array();
  for (int64_t id = AURA_FIRST; id <= AURA_LAST; ++id) {
    double amount = 0.0;
    int64_t holder = 0;
    for (const Value& member : m.members) {
      if (!is_warrior(member)) continue;
      const Value& raw = get(member, "raw");
      if (Growth::find_slot(raw, id) < 0) continue;
      amount = Growth::trait_value(m, raw, id);
      holder = get_int(member, "uid");
    }
    // A row is added even when no warrior holds the trait, with amount 0 and holder 0; aura_effect
    // turns that amount into its inactive text.
    out.push_back(Value::array({localized(m, HERO_TRAITS, id, 1, 2), "", localized(m, HERO_TRAITS, id, 3, 4), amount,
                                id, holder}));
  }
  return out;
}

std::string aura_effect(int64_t trait_id, double amount) {
  // Written as a negation so that NaN also counts as inactive.
  if (!(amount > 0)) return "当前未生效";
  switch (trait_id) {
    case 66:
      return fill("每10秒稳定范围 +%.0f，并降低崩溃阈值", amount);
    case 67:
      return fill("每15秒恢复随机1..%.0f生命，计入收割", amount);
    case 68:
      return fill("攻击额外获得随机1..%.0f伤害", amount);
    case 69:
      return fill("忽略 %.1f%% 物理与魔法防御", amount * 100);
    case 70:
      // This trait's amount is in hundredths of a percent, so 250 shows 2.5%. The neighbouring
      // percentage traits hold fractions, where 0.05 shows 5.0%.
      return fill("对幻象增加 %.1f%% 闪避几率", amount / 100);
    case 71:
      return fill("幻象主动攻击几率降低 %.1f%%", amount * 100);
    case 72:
      return fill("陷阱减伤增加 %.1f%%", amount * 100);
    default:
      return "";
  }
}

std::vector<double> tactic_weights(double x, double y) {
  const auto w = TacticRadar::weights({x, y});
  return {w.begin(), w.end()};
}

bool tactics_skill_available(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  for (int64_t c : {15, 16}) {
    const int64_t id = as_int(get(raw, c));
    if (id > 0 && m.number(HERO_TRAITS, id, 17) == 0) return true;
  }
  return false;
}

bool set_tactics(RuntimeState& m, int64_t uid, double x, double y, bool skill_available) {
  const int64_t at = m.member_index(uid);
  if (at < 0 || !is_warrior(m.members[static_cast<size_t>(at)])) return m.fail("请选择勇者");
  if (!std::isfinite(x) || !std::isfinite(y)) return m.fail("战术坐标无效");
  const TacticRadar::Point point = TacticRadar::snap({x, y});
  // Weights come from the snapped point, not the raw input, so they always agree with the text
  // stored beside them.
  std::array<double, 4> w = TacticRadar::weights(point);
  // The other three shares are not scaled up to fill the gap: 2500 each becomes 2500, 2500, 0,
  // 2500.
  if (!skill_available) w[2] = 0.0;
  std::array<int64_t, 4> whole{};
  for (size_t i = 0; i < 4; ++i) whole[i] = to_int(half_up(w[i]));
  const std::string text = TacticRadar::format(point);
  const Value& raw = get(m.members[static_cast<size_t>(at)], "raw");
  // The weights are compared as well as the text, because a change in skill_available alters them
  // while the point stays put.
  bool same = as_text(get(raw, 52)) == text;
  for (size_t i = 0; i < 4 && same; ++i) same = as_real(get(raw, 39 + static_cast<int64_t>(i))) == static_cast<double>(whole[i]);
  if (same) return true;
  // Cells up to 52 are written below, so a short record is refused before the snapshot is taken.
  if (raw.size() < static_cast<size_t>(Growth::RAW_CELLS)) return m.fail("请选择勇者");
  Value before = m.snapshot();
  Value& member = m.members[static_cast<size_t>(m.member_index(uid))];
  Value& cells = member["raw"];
  cells[52] = text;
  for (size_t i = 0; i < 4; ++i) cells[39 + i] = whole[i];
  // Runs after the cells are written and before the commit, so the refresh sees the new tactics.
  Growth::refresh_member(m, member);
  return m.commit(before, "tactics", {{"member", uid}, {"weights", Value::array({whole[0], whole[1], whole[2], whole[3]})}});
}

int64_t rune_capacity(const RuntimeState& m) {
  return std::clamp<int64_t>(to_int(m.number(TEAM_TABLE, m.team_level, 16)), 0, RUNE_SLOTS);
}

int64_t rune_count(const RuntimeState& m) {
  int64_t n = 0;
  for (const Value& row : m.saved_table(RUNE_TABLE)) {
    if (as_int(get(row, 0)) > 0) ++n;
  }
  return n;
}

int64_t add_rune(RuntimeState& m, int64_t rune_id) {
  if (rune_id < 1 || rune_id > RUNE_IDS || rune_count(m) >= rune_capacity(m)) return 0;
  const int64_t target = to_int(m.number(RUNE_INFO_TABLE, rune_id, 11));
  // A target outside the rune columns would overwrite the id or the filled flag.
  if (target < 2 || target > RUNE_CELLS - 1) return 0;
  Value& rows = m.saved_table_mut(RUNE_TABLE);
  if (!rows.is_array()) return 0;
  // Makes rune_tokens long enough to index by slot and lifts next_rune_id above the tokens in use,
  // both needed further down.
  initialize(m);
  size_t slot = rows.size();
  for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(RUNE_SLOTS); ++i) {
    if (as_int(get(rows[i], 0)) == 0) {
      slot = i;
      break;
    }
  }
  if (slot >= rows.size() || slot >= static_cast<size_t>(RUNE_SLOTS)) return 0;
  Value row = empty_rune_row();
  row[0] = rune_id;
  // The target column counts from one. The earlier range check keeps this write between the id in
  // cell 0 and the flag in the last cell.
  row[static_cast<size_t>(target - 1)] = m.number(RUNE_INFO_TABLE, rune_id, 7);
  row[RUNE_CELLS - 1] = 1;
  rows[slot] = std::move(row);
  set_rune_count(m, rune_id, 1);
  const int64_t token = m.next_rune_id++;
  m.rune_tokens[slot] = token;
  m.rune033_totals = Value::object();
  return token;
}

bool delete_rune(RuntimeState& m, int64_t token) {
  if (m.training_running()) return m.fail("训练中不能移除符文");
  if (m.run_active()) return m.fail("战斗中不能移除符文");
  // One past the end stands for not found, and the bounds check below turns it into a refusal.
  size_t slot = m.rune_tokens.size();
  // Free slots carry token 0, so searching for 0 would match one of them.
  if (token > 0) {
    for (size_t i = 0; i < m.rune_tokens.size(); ++i) {
      if (m.rune_tokens[i] == token) {
        slot = i;
        break;
      }
    }
  }
  const Value& current = m.saved_table(RUNE_TABLE);
  if (slot >= m.rune_tokens.size() || slot >= current.size()) return m.fail("这枚符文已经移除");
  Value before = m.snapshot();
  Value& rows = m.saved_table_mut(RUNE_TABLE);
  const int64_t id = as_int(get(rows[slot], 0));
  set_rune_count(m, id, -1);
  // Later runes move up one place and a blank goes on the end, in the table and in the tokens
  // alike. Both keep their length, and each rune keeps its token.
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(slot));
  rows.push_back(empty_rune_row());
  m.rune_tokens.erase(m.rune_tokens.begin() + static_cast<std::ptrdiff_t>(slot));
  m.rune_tokens.push_back(0);
  m.rune033_totals = Value::object();
  return m.commit(before, "rune_delete", {{"token", token}, {"rune", id}});
}

std::string rune_description(const RuntimeState& m, int64_t slot) {
  if (slot < 0 || slot >= RUNE_SLOTS) return "";
  const Value& rows = m.saved_table(RUNE_TABLE);
  const int64_t id = as_int(get(get(rows, slot), 0));
  if (id <= 0) return "这个位置还没有符文";
  const int64_t target = to_int(m.number(RUNE_INFO_TABLE, id, 11));
  const double value = Rune033::enabled(m) ? Rune033::value(m, id, target) : m.number(RUNE_INFO_TABLE, id, 7);
  std::string shown;
  if (target == 21) {
    shown = TextFormat::growth(value);
  } else if (target == 12) {
    shown = TextFormat::number(value * 100, 0);
  } else {
    const int64_t display = to_int(m.number(RUNE_INFO_TABLE, id, 8));
    // Display 0 holds a fraction, so 0.125 shows as 12.5; display 1 holds hundredths, so 250 shows
    // as 2.5.
    if (display == 0) shown = TextFormat::fixed(value * 100, 1);
    else if (display == 1) shown = TextFormat::fixed(value / 100, 1);
    else shown = TextFormat::number(value, 6);
  }
  // The number goes in first, then doubled percent signs collapse, so "+%d%%" with 12.5 reads
  // "+12.5%".
  return replace_every(replace_first(localized(m, RUNE_INFO_TABLE, id, 3, 4), "%d", shown), "%%", "%");
}

}  // namespace tovel::Team
