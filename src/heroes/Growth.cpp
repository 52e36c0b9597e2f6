/*
 * Works on a member's flat `raw` cells: finds trait slots, adds up rune and gear bonuses, and
 * turns experience into levels and trait levels. Functions that write cells first get the record
 * from full_cells and finish with refresh_member, which brings the named keys back in line with
 * the cells. Random results come from the shared m.rng, so adding, dropping or reordering a draw
 * changes every later one. Nothing here takes a snapshot or commits; that is left to the caller.
 */
#include "heroes/Growth.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Clock.hpp"
#include "camp/AuxiliaryEffects.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "heroes/Balance03.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Rune033.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Growth {

namespace {

constexpr const char* JOBS = "2_职业配置表_Table";
constexpr const char* TEACHERS = "2_教官配置表_Table";
constexpr const char* TEAM = "2_战队配置表_Table";

// Drops every occurrence of the uid, not just the first, and keeps the order of the rest. A
// missing or non-array list is left alone.
void drop_uid(Value& record, const char* key, int64_t uid) {
  Value* list = find(record, key);
  if (!list || !list->is_array()) return;
  Value kept = Value::array();
  for (const Value& v : *list) {
    if (as_int(v) != uid) kept.push_back(v);
  }
  *list = std::move(kept);
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
double half_up(double x) { return std::floor(x + 0.5); }
int64_t rows_of(const RuntimeState& m, const char* table) { return static_cast<int64_t>(m.table(table).size()); }

// The member's raw cells when they are a full record; nullptr for a short or
// missing one, which no growth rule writes into.
Value* full_cells(Value& member) {
  // put and put_whole do no size check of their own, so this test is what keeps the writers inside
  // the record.
  Value* raw = find(member, "raw");
  if (!raw || !raw->is_array() || raw->size() < static_cast<size_t>(RAW_CELLS)) return nullptr;
  return raw;
}

double cell_real(const Value& raw, int64_t c) { return as_real(get(raw, c)); }
int64_t cell_int(const Value& raw, int64_t c) { return as_int(get(raw, c)); }
// NaN and infinity are stored as 0, so one bad product cannot spread through later sums.
void put(Value& raw, int64_t c, double v) { raw[static_cast<size_t>(c)] = std::isfinite(v) ? v : 0.0; }
// Whole values stay whole numbers in the record, as the saved table holds them.
void put_whole(Value& raw, int64_t c, double v) { raw[static_cast<size_t>(c)] = to_int(v); }

bool is_warrior(const Value& member) { return get_int(member, "kind") == 1; }

}  // namespace

// A warrior has its trait count in cell 14 and the ids from cell 15; a teacher has them in 10 and
// from 11. The clamp to 8 matters because the levels follow directly: a ninth warrior slot would
// read cell 23, the level of slot 0, as a trait id.
int64_t find_slot(const Value& raw, int64_t trait_id, bool teacher) {
  const int64_t count = std::clamp<int64_t>(as_int(get(raw, teacher ? 10 : 14)), 0, 8);
  const int64_t first = teacher ? 11 : 15;
  for (int64_t s = 0; s < count; ++s) {
    if (as_int(get(raw, first + s)) == trait_id) return s;
  }
  return -1;
}

double trait_value(const RuntimeState& m, const Value& raw, int64_t trait_id, bool teacher) {
  const int64_t s = find_slot(raw, trait_id, teacher);
  if (s < 0) return 0.0;
  if (teacher) {
    // Linear in the level kept at cell 19 + slot: a base of 50 with 10 per level gives 70 at level
    // 3.
    return m.number(TEACHER_TRAIT_TABLE, trait_id, 5) +
           m.number(TEACHER_TRAIT_TABLE, trait_id, 6) * (as_real(get(raw, 19 + s)) - 1.0);
  }
  // The grade picks which of columns 8..10 is the upper value, so a grade outside 1..3 would read
  // an unrelated column.
  const int64_t grade = std::clamp<int64_t>(as_int(get(raw, 31 + s)), 1, 3);
  const double base = m.number(HERO_TRAIT_TABLE, trait_id, 7);
  const double top = m.number(HERO_TRAIT_TABLE, trait_id, 7 + grade);
  const double cap = m.constant(17);
  // The data check keeps the cap at 2 or more; a zero here would divide by it.
  if (cap == 0) return base;
  // With base 100, top 290 and cap 20, level 1 gives 100 and level 11 gives 100 + 190 / 20 * 10 =
  // 195.
  return base + (top - base) / cap * (as_real(get(raw, 23 + s)) - 1.0);
}

// add_experience uses this to keep level-ups from strengthening such a trait.
bool is_negative(const RuntimeState& m, int64_t trait_id) { return m.number(HERO_TRAIT_TABLE, trait_id, 5) >= 3; }

// The sources are tried in order and not added together: an enabled Rune033 answers alone, and
// otherwise the plain sum is either handed to Balance03 or returned as it is. Columns count from 1
// and cells from 0, hence column - 1; rows too short for the column add nothing.
double rune(const RuntimeState& m, int64_t column) {
  if (column < 1) return 0.0;
  if (Rune033::enabled(m)) return Rune033::total(m, column);
  double sum = 0.0;
  for (const Value& row : m.saved_table(RUNE_SLOT_TABLE)) {
    if (row.is_array() && static_cast<int64_t>(row.size()) >= column) sum += as_real(get(row, column - 1));
  }
  if (m.balance03.is_object() && !m.balance03.empty()) return Balance03::rune(m, column, sum);
  return sum;
}

// The saved table holds blocks of eight rows in party order, so the member at index 2 owns rows
// 16..23 counted from 0. The block follows the position in the party, not the uid, and a table
// that ends early just adds less.
double equipment(const RuntimeState& m, int64_t uid, int64_t column) {
  const int64_t i = m.member_index(uid);
  if (i < 0 || column < 1) return 0.0;
  const Value& rows = m.saved_table(EQUIPMENT_TABLE);
  double sum = 0.0;
  for (int64_t r = 8 * i; r < 8 * i + 8 && r < static_cast<int64_t>(rows.size()); ++r) {
    const Value& row = rows[static_cast<size_t>(r)];
    if (row.is_array() && static_cast<int64_t>(row.size()) >= column) sum += as_real(get(row, column - 1));
  }
  return sum;
}

// Cells 53..60 hold item table rows, so this reads the table's own value and not the worn item's
// record.
double training_iq_equipment(const RuntimeState& m, const Value& raw) {
  double iq = rune(m, 4);
  for (int64_t c = 53; c <= 60; ++c) iq += m.number("3_道具配置表_Table", cell_int(raw, c), 19);
  return iq;
}

// Amounts are in ten-thousandths: 2500 succeeds on draws 1..2500, a quarter of the time. 0 never
// succeeds and 10000 always does, but the draw is still taken.
bool chance(RuntimeState& m, double amount) {
  const int64_t draw = m.rng.randi_range(1, 10000);
  const double held = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 10000.0);
  return static_cast<double>(draw) <= held;
}

int64_t random_trait_grade(RuntimeState& m, int64_t trait_id) {
  const int64_t n = rows_of(m, GRADE_TABLE);
  // An empty lookup still takes its one draw (from a range of one).
  const int64_t row = m.rng.randi_range(1, std::max<int64_t>(1, n));
  // Column 11 of the trait selects the grade column: a value of 3 reads column 4 of the drawn row.
  const int64_t top = to_int(m.number(HERO_TRAIT_TABLE, trait_id, 11));
  return std::clamp<int64_t>(to_int(m.number(GRADE_TABLE, row, 1 + top)), 1, 3);
}

// `price` is set aside first because the loop may overwrite it; a member without one ends up with
// 0. The loop assigns over existing keys, so callers should be done with references into the old
// cells.
void refresh_member(RuntimeState& m, Value& member) {
  const Value price = has(member, "price") ? get(member, "price") : Value(0);
  Value rebuilt = m.member_from_raw(get(member, "raw"), get_int(member, "uid"));
  for (auto& [key, v] : rebuilt.items()) member[key] = std::move(v);
  member["price"] = price;
}

// Cell 9 is the member's own cap and trait 95 adds to it, rounded up: 30 with a bonus of 1.2 gives
// 32. The clamp to the table size keeps every level below the cap on an existing row of the level
// table.
int64_t effective_cap(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  const double cap = std::ceil(cell_real(raw, 9) + trait_value(m, raw, 95));
  const int64_t ceiling = std::max<int64_t>(1, rows_of(m, LEVEL_TABLE));
  return std::clamp<int64_t>(to_int(cap), 1, ceiling);
}

double xp_required(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  return m.number(LEVEL_TABLE, cell_int(raw, 3), 1) * (1.0 + trait_value(m, raw, 74));
}

Value zero_experience() { return {{"levels", 0}, {"skill_levels", 0}, {"iq", 0.0}, {"growth", 0.0}}; }

// An amount of 0 is accepted and can still trigger level-ups from experience already stored. A
// short record, a teacher, or a negative or non-finite amount changes nothing and gives the zero
// result.
Value add_experience(RuntimeState& m, Value& member, double amount) {
  Value* cells = full_cells(member);
  if (!cells || !is_warrior(member) || !std::isfinite(amount) || amount < 0) return zero_experience();
  Value& raw = *cells;
  int64_t cap = effective_cap(m, member);
  // At the cap the stored progress is cleared and no draw is taken.
  if (cell_int(raw, 3) >= cap) {
    put(raw, 4, 0.0);
    return zero_experience();
  }
  const double total = cell_real(raw, 4) + amount;
  if (!std::isfinite(total)) return zero_experience();
  put(raw, 4, total);

  const int64_t uid = get_int(member, "uid");
  const std::string name = as_text(get(raw, 0));
  const int64_t role = cell_int(raw, 2);
  const double per_level_hp = m.number(JOBS, role, 5);
  const double per_level_attack = m.number(JOBS, role, 10);
  const double scale = m.constant(22) == 0 ? 1.0 : m.constant(22);
  int64_t levels = 0;
  int64_t skill_levels = 0;
  double iq_change = 0.0;
  double growth_change = 0.0;
  auto notice = [&](int64_t id, Value values) {
    m.queue_presentation({{"kind", "source_notice"}, {"id", id}, {"values", std::move(values)}});
  };
  auto value = [&](int64_t trait) { return trait_value(m, raw, trait); };

  // Both the level and `cap` can change inside the loop, since a level-up may raise trait 95, so
  // the condition has to read them afresh.
  while (cell_int(raw, 3) < cap) {
    const double base = m.number(LEVEL_TABLE, cell_int(raw, 3), 1);
    // A row without a positive requirement ends the loop; otherwise each further level would cost
    // nothing.
    if (base <= 0 || cell_real(raw, 4) < base * (1.0 + value(74))) break;
    // All eight draws every level-up, used or not, so the sequence is fixed.
    const int64_t wish = m.rng.randi_range(1, 10000);
    const int64_t confused = m.rng.randi_range(1, 10000);
    const int64_t weak = m.rng.randi_range(1, 10000);
    const int64_t attack_roll = m.rng.randi_range(1, 10000);
    const int64_t extra = m.rng.randi_range(1, 10000);
    const int64_t iq_roll = m.rng.randi_range(1, 10000);
    int64_t skill = m.rng.randi_range(0, 1);
    const int64_t courage_roll = m.rng.randi_range(1, 10000);

    if (static_cast<double>(courage_roll) <= value(26)) {
      put(raw, 7, std::min(m.constant(23), cell_real(raw, 7) + m.number(HERO_TRAIT_TABLE, 26, 12)));
    }
    const int64_t count = std::clamp<int64_t>(cell_int(raw, 14), 0, 8);
    // Normally only slot 0 or 1 can rise. Trait 31 widens the choice to every held slot, and this
    // extra draw is taken only when it succeeds.
    if (static_cast<double>(wish) <= value(31) && count > 0) {
      skill = m.rng.randi_range(0, count - 1);
      notice(16, Value::array({name, as_text(m.cell(HERO_TRAIT_TABLE, cell_int(raw, 15 + skill), 1))}));
    }
    // Only a filled slot holding a trait rises: a job with one skill leaves slot 1 empty.
    const int64_t trait = cell_int(raw, 15 + skill);
    if (skill < count && trait > 0 && !is_negative(m, trait)) {
      const int64_t before = cell_int(raw, 23 + skill);
      const int64_t after = std::min<int64_t>(to_int(m.constant(17)), before + 1);
      // A trait already at the level limit, constant 17, stays there and is not counted as raised.
      if (after > before) {
        put_whole(raw, 23 + skill, static_cast<double>(after));
        skill_levels += after - before;
      }
    }
    cap = effective_cap(m, member);
    // `grow` sums the member's growth, worn gear and runes, and is read before this level's own
    // growth penalty can apply.
    const double grow = cell_real(raw, 10) + Gear::equipment_sum(m, uid, 12) + rune(m, 21);
    put(raw, 4, cell_real(raw, 4) - base);
    put_whole(raw, 3, static_cast<double>(cell_int(raw, 3) + 1));
    // The scaled gain is rounded up before the traits apply: 40 per level with grow 120 and scale
    // 100 gives 48, then trait 18 adds and trait 45 subtracts.
    put(raw, 12, half_up(cell_real(raw, 12) + std::ceil(per_level_hp * grow / scale) + value(18) - value(45)));
    // Worked out after cells 3 and 12 are written, so max_hp is given the member at its new level.
    put(raw, 8, RoleActorParameters::max_hp(m, member));
    put(raw, 11, half_up(cell_real(raw, 11) + std::ceil(per_level_attack * grow / scale)));
    ++levels;

    // At most one of these five outcomes happens per level-up, and the earlier ones win: if both
    // the weak and the attack roll succeed, only the IQ loss applies.
    if (static_cast<double>(weak) <= value(56)) {
      const double old = cell_real(raw, 6);
      // The change is measured after the floor at 0, so an IQ of 2 losing 5 reports -2.
      put(raw, 6, half_up(std::max(0.0, old - m.number(HERO_TRAIT_TABLE, 56, 12))));
      iq_change += cell_real(raw, 6) - old;
      notice(19, Value::array({name}));
    } else if (static_cast<double>(confused) <= value(57)) {
      const double old = cell_real(raw, 10);
      put(raw, 10, std::max(0.0, old - m.number(HERO_TRAIT_TABLE, 57, 12)));
      growth_change += cell_real(raw, 10) - old;
      notice(20, Value::array({name}));
    } else if (static_cast<double>(attack_roll) <= value(33)) {
      put(raw, 11, half_up(cell_real(raw, 11) + 1));
      notice(18, Value::array({name}));
    } else if (static_cast<double>(iq_roll) <= value(30)) {
      const double old = cell_real(raw, 6);
      put(raw, 6, half_up(std::min(m.constant(55), old + 1)));
      iq_change += cell_real(raw, 6) - old;
      notice(15, Value::array({name}));
    } else if (static_cast<double>(extra) <= value(32) && cell_int(raw, 3) < cap) {
      // The bonus level costs no experience and adds the plain per-level values without growth. It
      // needs room below the cap, and makes this pass count as two levels.
      put_whole(raw, 3, static_cast<double>(cell_int(raw, 3) + 1));
      ++levels;
      put(raw, 12, half_up(cell_real(raw, 12) + per_level_hp));
      put(raw, 8, RoleActorParameters::max_hp(m, member));
      put(raw, 11, half_up(cell_real(raw, 11) + per_level_attack));
      notice(17, Value::array({name}));
    }
    // Experience left over at the cap is dropped, not saved for a later rise of the cap.
    if (cell_int(raw, 3) >= cap) put(raw, 4, 0.0);
  }
  refresh_member(m, member);
  if (levels > 0) AuxiliaryEffects::level(m, member);
  return {{"levels", levels}, {"skill_levels", skill_levels}, {"iq", iq_change}, {"growth", growth_change}};
}

// Only "battle" and "expedition" are known contexts; any other text grants nothing.
Value shared_experience(RuntimeState& m, Value& member, double total, const std::string& context) {
  if (!is_warrior(member) || !std::isfinite(total) || total < 0) return zero_experience();
  const Value& raw = get(member, "raw");
  double multiplier = 1.0;
  if (context == "battle") {
    multiplier += rune(m, 31) + trait_value(m, raw, 27) - trait_value(m, raw, 53);
  } else if (context == "expedition") {
    multiplier += trait_value(m, raw, 29) - trait_value(m, raw, 55);
  } else {
    return zero_experience();
  }
  const double party = std::max<double>(1.0, static_cast<double>(m.members.size()));
  // The pool is split by the whole party, teachers included. 1000 among 4 at a multiplier of 1.3
  // gives 325; penalties can lower the multiplier to 0.2 at worst, which gives 50.
  const double grant = std::ceil(total / party * std::max(0.2, multiplier));
  if (!(grant > 0)) return zero_experience();
  return add_experience(m, member, grant);
}

double training_experience(const RuntimeState& m, const Value& member, double base) {
  if (!is_warrior(member) || !std::isfinite(base) || !(base > 0)) return 0.0;
  const Value& raw = get(member, "raw");
  // Trait 28 adds and trait 54 takes away: 0.2 against 0.5 leaves 70% of the base. The floor keeps
  // a heavy penalty from producing negative experience, which add_experience would refuse.
  return base * std::max(0.0, 1.0 + trait_value(m, raw, 28) - trait_value(m, raw, 54));
}

// The slot's level is in cell 23 + slot and its progress in 44 + slot. An empty slot, an unknown
// trait or one already at the limit returns zeros and leaves the record as it was.
Value grant_skill_xp(RuntimeState& m, Value& member, int64_t slot, double amount) {
  const Value none = {{"levels", 0}, {"xp", 0.0}};
  Value* cells = full_cells(member);
  if (!cells || !is_warrior(member) || !std::isfinite(amount) || !(amount > 0)) return none;
  Value& raw = *cells;
  const int64_t count = std::clamp<int64_t>(cell_int(raw, 14), 0, 8);
  if (slot < 0 || slot >= count) return none;
  const int64_t trait = cell_int(raw, 15 + slot);
  const int64_t cap = to_int(m.constant(17));
  if (trait < 1 || trait > rows_of(m, HERO_TRAIT_TABLE)) return none;
  if (cell_int(raw, 23 + slot) < 1 || cell_int(raw, 23 + slot) >= cap) return none;
  const double old = cell_real(raw, 44 + slot);
  double total = old + amount;
  if (!std::isfinite(total)) return none;
  total = half_up(total);
  // Measured after rounding, so reports match what was stored: 10 plus 2.5 becomes 13 and counts
  // as 3.
  const double added = std::max(0.0, total - old);
  int64_t levels = 0;
  // Each level pays its own threshold. With 140 at level 3 and thresholds of 50 and then 80, the
  // trait reaches level 5 with 10 left.
  while (cell_int(raw, 23 + slot) < cap) {
    const double threshold = m.number(LEVEL_TABLE, cell_int(raw, 23 + slot), 2);
    if (threshold <= 0 || total < threshold) break;
    total -= threshold;
    put_whole(raw, 23 + slot, static_cast<double>(cell_int(raw, 23 + slot) + 1));
    ++levels;
  }
  put(raw, 44 + slot, total);
  refresh_member(m, member);
  return {{"levels", levels}, {"xp", added}};
}

// Runs through the seven innate columns of the teacher's row. The count in cell 10 is read again
// on each pass because each added trait raises it, and that also catches an id listed twice.
void add_teacher_innates(RuntimeState& m, Value& member, bool random_levels) {
  Value* cells = full_cells(member);
  if (!cells || get_int(member, "kind") != 2) return;
  Value& raw = *cells;
  const int64_t role = cell_int(raw, 2);
  for (int64_t column = 10; column <= 16; ++column) {
    const int64_t id = to_int(m.number(TEACHERS, role, column));
    const int64_t count = std::clamp<int64_t>(cell_int(raw, 10), 0, 8);
    if (id <= 0 || find_slot(raw, id, true) >= 0 || count >= 8) continue;
    const int64_t s = count;
    put_whole(raw, 10, static_cast<double>(count + 1));
    put_whole(raw, 11 + s, static_cast<double>(id));
    const int64_t top = std::max<int64_t>(1, to_int(m.number(TEAM, m.team_level, 5)));
    // Random levels run from 1 to the team level's limit in column 5. Without them the level is 1
    // and no draw is taken.
    put_whole(raw, 19 + s, static_cast<double>(random_levels ? m.rng.randi_range(1, top) : 1));
    put_whole(raw, 27 + s, 1);
    // These traits act on one particular warrior trait, whose id goes into cell 35 + slot;
    // linked_teaching and transmit read it from there.
    if (to_int(m.number(TEACHER_TRAIT_TABLE, id, 8)) == 3) {
      std::vector<int64_t> candidates;
      const int64_t pool = rows_of(m, TRAIT_POOL_TABLE);
      for (int64_t r = 1; r <= pool; ++r) {
        // The first row with 3 in column 2 ends the usable part of the pool, so row order matters
        // in that table.
        if (to_int(m.number(TRAIT_POOL_TABLE, r, 2)) == 3) break;
        candidates.push_back(to_int(m.number(TRAIT_POOL_TABLE, r, 1)));
      }
      if (!candidates.empty()) {
        const size_t pick =
            random_levels ? static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(candidates.size()) - 1)) : 0;
        put_whole(raw, 35 + s, static_cast<double>(candidates[pick]));
      }
    }
  }
  member["generation_revision"] = 2;
  refresh_member(m, member);
}

void remove_member(RuntimeState& m, int64_t uid) {
  // The selection is an index, and erasing shifts it: with index 3 selected, removing index 1
  // moves that member to 2. Remembering the uid finds the member again; if the selected one is
  // removed, the selection falls back to 0.
  int64_t selected_uid = 0;
  if (m.selected_member >= 0 && m.selected_member < static_cast<int64_t>(m.members.size())) {
    selected_uid = get_int(m.members[static_cast<size_t>(m.selected_member)], "uid");
  }
  const int64_t at = m.member_index(uid);
  if (at >= 0) m.members.erase(m.members.begin() + at);
  m.equipped.erase(std::to_string(uid));
  if (m.training.is_object()) {
    drop_uid(m.training, "pending_departures", uid);
    drop_uid(m.training, "teachers", uid);
  }
  m.selected_member = std::max<int64_t>(0, m.member_index(selected_uid));
}

}  // namespace tovel::Growth
