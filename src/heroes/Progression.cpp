/*
 * Runs the permit exam and the commission board on records kept in `m.progression`. An exam goes
 * from idle to ready once its badges are paid, and start_exam then hands it to Dungeon::start. The
 * board is renewed by refresh_quests, topped up by ensure_quests and patched by replace_quest; all
 * three build commissions through generate_quests, which ends by copying the raw rows into the
 * saved table. Functions that commit take a snapshot before their first paid or generated change,
 * while generate_quests, replace_quest and refresh_exam leave committing to their caller.
 */
#include "heroes/Progression.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Clock.hpp"
#include "camp/QuestRewards031.hpp"
#include "camp/Sanctuary.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/Gear.hpp"
#include "model/DataColumns.hpp"
#include "model/DataRows.hpp"
#include "model/LocalRecords.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Progression {

namespace {

// Indexes 0 to 16; make_quest writes the last one, so a smaller count would put that write past
// the filled cells.
constexpr int64_t RAW_CELLS = 17;

bool is_warrior(const Value& member) { return get_int(member, "kind") == 1; }

bool has_warrior(const RuntimeState& m) {
  return std::any_of(m.members.begin(), m.members.end(), is_warrior);
}

double permit(const RuntimeState& m, int64_t level, int64_t column) {
  return m.number(DIFFICULTY_TABLE, level, column);
}

int64_t rows_of(const RuntimeState& m, const char* table) {
  return static_cast<int64_t>(m.table(table).size());
}

// A uniform row of `table`, counted from 1 (row 1 of an empty table reads as
// blank cells).
int64_t random_row(RuntimeState& m, const char* table) {
  // The inner max keeps the range at 1..1 for an empty table, where it would otherwise run from 1
  // down to 0.
  return m.rng.randi_range(1, std::max<int64_t>(1, rows_of(m, table)));
}

// Only the 9999 marker is replaced; 0 is a real offset and passes through.
int resolved_offset(const RuntimeState& m, int offset) {
  return offset == SYSTEM_OFFSET ? m.clock().tz_offset_minutes() : offset;
}

// A record without a route counts as "standard", so the refill and the replacement can still match
// it to a route.
std::string route_of(const Value& quest) {
  const std::string route = get_text(quest, "balance_route");
  return route.empty() ? "standard" : route;
}

// An unknown name gives 0, so replacing such a commission makes one of the first route.
int64_t index_of_route(const std::string& route) {
  for (size_t i = 0; i < QuestRewards031::ROUTES.size(); ++i)
    if (QuestRewards031::ROUTES[i] == route) return static_cast<int64_t>(i);
  return 0;
}

// One commission for board slot `index` at `tier`, drawing in the board's
// fixed order.
Value make_quest(RuntimeState& m, int64_t index, int64_t tier, double average,
                 const QuestRewards031::Pools& pools) {
  Value raw = Value::array();
  for (int64_t c = 0; c < RAW_CELLS; ++c) raw.push_back(0);
  raw[2] = "";
  // Every draw is a statement of its own because C++ does not fix the order in which operands of +
  // are evaluated. Moving, adding or dropping a draw shifts all results after it.
  const int64_t sex = m.rng.randi_range(1, 2);
  const int64_t first = random_row(m, NAME_TABLE);
  const int64_t last = random_row(m, NAME_TABLE);
  // Sex 1 joins columns 1 and 2, sex 2 joins columns 3 and 4; the two parts come from
  // independently drawn rows.
  raw[2] = as_text(m.cell(NAME_TABLE, first, sex == 1 ? 1 : 3)) + as_text(m.cell(NAME_TABLE, last, sex == 1 ? 2 : 4));
  const int64_t kind_row = random_row(m, GRADE_TABLE);
  // The column moves with the tier: tier 3 reads column 9. The clamp keeps the type in 1..3
  // whatever the table holds.
  raw[1] = std::clamp<int64_t>(to_int(m.number(GRADE_TABLE, kind_row, 6 + tier)), 1, 3);
  raw[4] = m.rng.randi_range(1, std::max<int64_t>(1, to_int(permit(m, tier, 5))));
  const int64_t title_a = random_row(m, NAME_TABLE);
  const int64_t title_b = random_row(m, NAME_TABLE);
  raw[0] = as_text(m.cell(NAME_TABLE, title_a, 11)) + as_text(m.cell(NAME_TABLE, title_b, 13));
  const std::string route = QuestRewards031::setup(raw, index);

  // Read back from the row after setup has run, not taken from the value computed above.
  const int64_t type = as_int(raw[1]);
  const double modifier = m.constant(73 + type);
  // Only type 3 spends a draw here, for an extra between 0 and the modifier; other types add the
  // whole modifier.
  const double extra = type == 3 ? static_cast<double>(m.rng.randi_range(0, std::max<int64_t>(0, to_int(modifier))))
                                 : modifier;
  const int64_t grade_row = random_row(m, GRADE_TABLE);
  const double grade = m.number(GRADE_TABLE, grade_row, 6) + extra;
  raw[5] = record_number(grade);
  // For types 1 and 2 the modifier cancels out: table grade 10, modifier 5 and raw[4] = 3 give
  // raw[5] = 15 and raw[15] = 12. Type 3 with a drawn extra of 2 gives 12 and 9.
  raw[15] = record_number(grade + as_real(raw[4]) - 1 - modifier);

  const double low = permit(m, tier, 45);
  const double high = permit(m, tier, 46);
  const double spread = (low + high) / (type == 3 ? 2.0 : 5.0);
  // The party average is first lifted to `low`, then the draw is added, then `high` caps the sum.
  // With low 10, high 20 and average 12, types 1 and 2 have a spread of 6 and land on 13..18; type
  // 3 has 15 and lands on 13..20.
  const double level =
      std::min(std::max(average, low) + static_cast<double>(m.rng.randi_range(1, std::max<int64_t>(1, to_int(spread)))),
               high);
  raw[16] = record_number(level);
  // The old reward roll: its result is replaced below, but the draw keeps
  // the sequence every later draw depends on.
  m.rng.randi_range(to_int(std::floor(5 * level)), to_int(std::floor(10 * level)));

  // Tiers above 10 use row 10 here, whereas exam_cost reads the row of the actual level.
  const double cost = std::trunc(permit(m, std::min<int64_t>(10, tier), 14));
  QuestRewards031::assign(m, raw, tier, cost, route, pools);

  // The counter moves on with each commission and is not wound back when one leaves the board, so
  // uids are not reused.
  const int64_t uid = get_int(m.progression, "next_quest_id", 1);
  m.progression["next_quest_id"] = uid + 1;
  return {{"uid", uid}, {"status", "available"}, {"difficulty", tier}, {"raw", std::move(raw)}, {"balance_route", route}};
}

}  // namespace

void initialize(RuntimeState& m) {
  // Fills what is missing and keeps what is there: an older save may hold
  // only some of the record.
  if (!m.progression.is_object()) m.progression = Value::object();
  // The empty quest_day sorts before any day key, so the first refresh with a warrior and no run
  // or training makes a board.
  const Value defaults = {{"exam", {{"state", "idle"}}}, {"quests", Value::array()}, {"next_quest_id", 1},
                          {"quest_batch", 0},           {"quest_day", ""},          {"watermark", m.last_seen}};
  for (const auto& [key, value] : defaults.items()) {
    if (!has(m.progression, key)) m.progression[key] = value;
  }
  LocalRecords::initialize(m);
  Sanctuary::initialize(m);
}

// Replaces the whole table. Only raw cells go there; uid, status and route stay in `progression`.
void project(RuntimeState& m) {
  Value rows = Value::array();
  for (const Value& quest : get_array(m.progression, "quests")) rows.push_back(get(quest, "raw"));
  m.saved_table_mut("保存_任务表_Table") = std::move(rows);
}

// Does nothing in any state but "waiting", and returns true either way.
bool refresh_exam(RuntimeState& m) {
  Value* exam = find(m.progression, "exam");
  if (exam && get_text(*exam, "state") == "waiting") {
    (*exam)["state"] = "ready";
    m.set_data_cell(data_row::EXAM_FLAGS, 0, 1);
    m.set_data_cell(data_row::EXAM_FLAGS, 1, 0);
  }
  return true;
}

// The lower bound of 1 on `rows` matters for an empty table: std::clamp is undefined when its
// upper limit is below its lower one. A stored 0 reads as level 1.
int64_t difficulty(const RuntimeState& m) {
  const int64_t rows = std::max<int64_t>(1, static_cast<int64_t>(m.table(DIFFICULTY_TABLE).size()));
  return std::clamp<int64_t>(m.data_int(data_row::DIFFICULTY), 1, rows);
}

double medals(const RuntimeState& m) { return m.data_value(data_row::HERO_MEDALS); }

int64_t exam_cost(const RuntimeState& m) { return to_int(permit(m, difficulty(m), 14)); }

std::string exam_state(const RuntimeState& m) { return get_text(get(m.progression, "exam"), "state", "idle"); }

// Every refusal comes before the snapshot and the payment, so a refused request costs no badges.
// The last permit row has no exam, as there is no level above it.
bool request_exam(RuntimeState& m, int64_t now, int offset) {
  initialize(m);
  if (difficulty(m) >= rows_of(m, DIFFICULTY_TABLE)) return m.fail("许可证已达到最高级");
  if (exam_state(m) != "idle") return m.fail("已经申请考核，请查看现有安排");
  if (!has_warrior(m)) return m.fail("至少需要一名勇者");
  if (m.run_active() || m.training_running()) return m.fail("请先结束当前训练或战斗");
  const int64_t cost = exam_cost(m);
  if (medals(m) < static_cast<double>(cost)) return m.fail("勇者徽章不足");

  if (now < 0) now = m.clock().unix_seconds();
  offset = resolved_offset(m, offset);
  // Must precede the deduction, since commit is handed this as the state before the change.
  Value before = m.snapshot();
  m.set_data_value(data_row::HERO_MEDALS, record_number(medals(m) - static_cast<double>(cost)));
  const std::string day = Clock::day_key(now, offset);
  m.progression["exam"] = {
      {"state", "ready"}, {"difficulty", difficulty(m)}, {"applied_at", now}, {"day", day}, {"offset", offset}};
  m.set_data_cell(data_row::EXAM_FLAGS, 0, 1);
  m.set_data_cell(data_row::EXAM_FLAGS, 1, 0);
  return m.commit(before, "exam_apply", {{"difficulty", difficulty(m)}, {"medals", cost}, {"day", day}});
}

bool start_exam(RuntimeState& m) {
  initialize(m);
  if (exam_state(m) != "ready") return m.fail("请先申请许可证考核");
  // The exam remembers the level it was paid for; if the permit level has changed since, the run
  // is refused.
  if (get_int(get(m.progression, "exam"), "difficulty") != difficulty(m))
    return m.fail("许可证已变更，请重新安排考核");
  return Dungeon::start(m, {{"mode", "exam"}, {"difficulty", difficulty(m)}});
}

// Returns a copy, so changing it does not change the board.
Value row(const RuntimeState& m, int64_t uid) {
  for (const Value& quest : get_array(m.progression, "quests"))
    if (get_int(quest, "uid") == uid) return quest;
  return Value::object();
}

// Works in two modes. A negative route_index rebuilds the board with five new commissions;
// otherwise one is appended, nothing is removed and `preserve` has no effect. Entries kept by
// `preserve` come on top of the five, so the board can exceed BOARD_SIZE.
void generate_quests(RuntimeState& m, bool preserve, int64_t route_index) {
  initialize(m);
  Value& quests = m.progression["quests"];
  if (route_index < 0) {
    Value kept = Value::array();
    if (preserve)
      for (const Value& q : quests)
        if (get_text(q, "status") != "available") kept.push_back(q);
    quests = std::move(kept);
  }
  const int64_t tier = difficulty(m);
  double total = 0;
  int64_t warriors = 0;
  for (const Value& member : m.members) {
    if (!is_warrior(member)) continue;
    total += as_real(get(get(member, "raw"), member_cell::LEVEL));
    ++warriors;
  }
  // Avoids dividing by zero below. refresh_quests tests for a warrior before calling, because by
  // this point a full rebuild has already cleared the old entries.
  if (warriors == 0) return;
  const double average = total / static_cast<double>(warriors);
  const QuestRewards031::Pools pools = QuestRewards031::pools(m, tier);
  const int64_t first = route_index < 0 ? 0 : route_index;
  const int64_t last = route_index < 0 ? BOARD_SIZE - 1 : route_index;
  for (int64_t i = first; i <= last; ++i) m.progression["quests"].push_back(make_quest(m, i, tier, average, pools));
  // Counts full boards only; a refill or a replacement leaves the batch number alone.
  if (route_index < 0) m.progression["quest_batch"] = get_int(m.progression, "quest_batch") + 1;
  m.set_data_value(data_row::VISIT_RESET, 1);
  project(m);
}

bool refresh_quests(RuntimeState& m, int64_t now, int offset) {
  initialize(m);
  const std::string day = Clock::day_key(now, resolved_offset(m, offset));
  // A clock set back never brings an old board back.
  if (day <= get_text(m.progression, "quest_day")) return true;
  // quest_day stays unchanged here, so a later call, once the run or training is over, still
  // renews the board.
  if (m.run_active() || m.training_running()) return true;
  if (!has_warrior(m)) return false;
  Value before = m.snapshot();
  generate_quests(m);
  m.progression["quest_day"] = day;
  return m.commit(before, "quests_generate", {{"batch", get_int(m.progression, "quest_batch")}, {"day", day}});
}

bool ensure_quests(RuntimeState& m) {
  initialize(m);
  if (!m.quest_day_ready) return m.fail("正在确认委托刷新时间，请稍候");
  // During a run the board is left as it is, even when short.
  if (static_cast<int64_t>(get_array(m.progression, "quests").size()) >= BOARD_SIZE || m.run_active()) return true;
  Value before = m.snapshot();
  std::vector<std::string> routes;
  for (const Value& q : get_array(m.progression, "quests")) routes.push_back(route_of(q));
  // Each match is struck from the list, so one commission covers one route. If only the third
  // route is missing, i = 2 finds no match and its commission is appended at the end, not in third
  // place.
  for (int64_t i = 0; i < BOARD_SIZE; ++i) {
    const std::string route(QuestRewards031::ROUTES[static_cast<size_t>(i)]);
    auto it = std::find(routes.begin(), routes.end(), route);
    if (it != routes.end()) {
      routes.erase(it);
    } else {
      generate_quests(m, false, i);
    }
  }
  return m.commit(before, "quests_refill", {{"batch", get_int(m.progression, "quest_batch")}});
}

bool start_quest(RuntimeState& m, int64_t uid, bool allow_overflow) {
  // Comes before the lookup because the refill may add commissions.
  if (!ensure_quests(m)) return false;
  const Value quest = row(m, uid);
  if (quest.empty() || get_text(quest, "status") != "available") return m.fail("这项委托已经被接取或不存在");
  const Value& raw = get_array(quest, "raw");
  // The deposit is rounded down: 100.9 needs 100 gold. It is only compared here, not deducted.
  if (m.gold < std::floor(as_real(get(raw, 3)))) return m.fail("金币不足以支付委托保证金");
  // Filling the warehouse exactly is allowed: with capacity 50, 48 items plus 2 pass and 49 plus 2
  // are refused.
  if (!allow_overflow &&
      static_cast<int64_t>(m.inventory.size()) + to_int(as_real(get(raw, 14))) > Gear::capacity(m))
    return m.fail("仓库空间不足，请先整理后再接取");
  return Dungeon::start(m, {{"mode", "quest"},
                            {"difficulty", difficulty(m)},
                            {"quest_uid", uid},
                            {"allow_quest_overflow", allow_overflow}});
}

void replace_quest(RuntimeState& m, int64_t uid) {
  Value* quests = find(m.progression, "quests");
  if (!quests || !quests->is_array()) return;
  int64_t at = -1;
  for (size_t i = 0; i < quests->size(); ++i)
    if (get_int((*quests)[i], "uid") == uid) at = static_cast<int64_t>(i);
  if (at < 0) return;  // taken off the board meanwhile: no replacement
  // The route must be read before the erase below removes the record.
  const int64_t index = index_of_route(route_of((*quests)[static_cast<size_t>(at)]));
  quests->erase(quests->begin() + at);
  const size_t size = get_array(m.progression, "quests").size();
  generate_quests(m, false, index);
  Value& board = m.progression["quests"];
  // The size grows only if a commission was really made; without a warrior there is nothing to
  // move. With five entries and at = 1, the new one arrives at index 4 and is moved to index 1, so
  // the others keep their places.
  if (board.size() > size) {
    Value fresh = board[board.size() - 1];
    board.erase(board.begin() + static_cast<long>(board.size() - 1));
    board.insert(board.begin() + at, std::move(fresh));
  }
  // generate_quests projected the board with the new entry still last, or not at all without a
  // warrior, so the table is written again in final order.
  project(m);
}

}  // namespace tovel::Progression
