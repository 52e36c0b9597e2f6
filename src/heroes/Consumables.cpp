/*
 * Applies warehouse items to the game state and keeps the one-shot book effects that some of them
 * arm. Gear::use drives it: it resolves the item, its table row and the optional member, lets
 * check refuse by item type, takes a snapshot, applies the effect in a second switch, erases the
 * item and commits, then picks the notice. The three switches share the type number, so a new type
 * needs a case in check and usually one in the others. Books go through Consumables, whose state
 * lives in data cells that pending, allowed, activate and clear all read or write. A separate
 * table check applies similar limits to the item data itself.
 */
#include "heroes/Consumables.hpp"

#include <algorithm>
#include <cmath>

#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Recruitment.hpp"
#include "heroes/Rune033.hpp"
#include "heroes/Team.hpp"
#include "model/DataCheck.hpp"
#include "model/DataColumns.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel {

namespace Consumables {

namespace {

void use_fault(DataCheck::Faults& out, int64_t row, const std::string& what) {
  out.push_back({DataCheck::TABLES_FILE, std::string(Gear::ITEMS) + " row " + std::to_string(row) + ": " + what});
}

// Every usable row's target (column 28) and notice (column 26) must be one
// the use rules can honour; a bad one would write over an unrelated counter.
void check_use_columns(const DataTables& d, DataCheck::Faults& out) {
  // The loop below counts rows from 1, so the last row equals the table size; it starts at row 4
  // and leaves the first three alone.
  const int64_t rows = static_cast<int64_t>(d.table(Gear::ITEMS).size());
  const int64_t records = static_cast<int64_t>(d.table("3_音乐配置表_Table").size());
  const Value& notices = d.notifications();
  for (int64_t r = 4; r <= rows; ++r) {
    const int64_t type = to_int(d.number(Gear::ITEMS, r, 7));
    const double raw_target = d.number(Gear::ITEMS, r, 28);
    const int64_t target = to_int(raw_target);
    const int64_t amount = to_int(d.number(Gear::ITEMS, r, 27));
    auto bad_target = [&] { use_fault(out, r, "use target " + std::to_string(target) + " does not fit type " +
                                                  std::to_string(type)); };
    // These ranges restate the limits that check enforces at use time, such as trainable_target
    // for types 2 and 3. Change both together, or data that passes here will be refused when a
    // player uses the item. Types without a case have no target or record tested.
    switch (type) {
      case 1:
        if (target < FIRST_ROW || target > LAST_ROW) bad_target();
        break;
      case 2:
        if (target != 5 && (target < 7 || target > 13)) bad_target();
        break;
      case 3:
        if (target < 7 || target > 13) bad_target();
        break;
      case 4:
        if (target != 7 && target != 10 && target != 12 && target != 17) bad_target();
        break;
      case 9:
        if (target < 26 || target > data_row::LAMP_COLOUR_LAST) bad_target();
        break;
      case 19:
        if (target != 7 && target != 10 && target != 12 && target != 17 && target != 38) bad_target();
        break;
      // Records are numbered from 1 in the table: with 5 music rows the amounts 1 to 5 pass, and
      // use turns them into indexes 0 to 4.
      case 21:
        if (amount < 1 || amount > records) use_fault(out, r, "record " + std::to_string(amount) + " does not exist");
        break;
      default:
        break;
    }
    // Notice 0 or below means the item names none. When no notification contract is loaded the
    // test is skipped, since otherwise every named notice would be reported.
    const int64_t notice = to_int(d.number(Gear::ITEMS, r, 26));
    if (type != 18 && notice > 0 && !notices.empty() && !has(notices, std::to_string(notice)))
      use_fault(out, r, "notice " + std::to_string(notice) + " is not in the notification contract");
  }
}

}  // namespace

void add_data_needs(DataCheck::Registry& r) { r.add_check("item use", check_use_columns); }

// Goes by the flag in cell 3, not by the amount, so a row that clear has reset drops out even
// though its text is still stored.
Value pending(const RuntimeState& m) {
  Value out = Value::array();
  for (int64_t row = data_row::EFFECT_FIRST; row <= data_row::EFFECT_SCAN_LAST; ++row) {
    if (as_real(m.data_cell(row, 3)) <= 0) continue;
    out.push_back({{"row", row}, {"amount", m.data_cell(row, 0)}, {"description", as_text(m.data_cell(row, 2))}});
  }
  return out;
}

// Only rows 39 to 43 can be armed, but the second test uses pending, which scans on to
// EFFECT_SCAN_LAST, so an active effect beyond the book rows blocks a new book too.
bool allowed(RuntimeState& m, int64_t row) {
  if (row < FIRST_ROW || row > LAST_ROW) return m.fail("这件秘典的效果配置无效");
  if (!pending(m).empty()) return m.fail("已有一次性效果生效，完成对应战斗或训练后再使用");
  return true;
}

// Overwrites the row without looking at what it holds; use calls it only after check has passed
// through allowed. Setting the flag in cell 3 is what makes pending report the row.
void activate(RuntimeState& m, int64_t row, double amount, const std::string& description) {
  m.set_data_cell(row, 0, record_number(amount));
  m.set_data_cell(row, 2, description);
  m.set_data_cell(row, 3, 1);
}

// Each row is read before it is zeroed, and one flag gathers the result, so clearing rows 39 to 42
// queues at most one notice. Calling it again finds nothing active and queues nothing. The text in
// cell 2 stays until the next activate replaces it.
void clear(RuntimeState& m, bool training) {
  const int64_t first = training ? TRAINING_ROW : FIRST_ROW;
  const int64_t last = training ? TRAINING_ROW : TRAINING_ROW - 1;
  bool expired = false;
  for (int64_t row = first; row <= last; ++row) {
    // The training row is read by its amount, the battle rows by their flag.
    if (as_real(m.data_cell(row, training ? 0 : 3)) > 0) expired = true;
    m.set_data_cell(row, 0, 0);
    m.set_data_cell(row, 3, 0);
  }
  if (expired) {
    m.queue_presentation({{"kind", "source_notice"},
                          {"id", training ? TRAINING_EXPIRED_NOTICE : BATTLE_EXPIRED_NOTICE},
                          {"values", Value::array()}});
  }
}

}  // namespace Consumables

namespace Gear {

namespace {

constexpr const char* UNAVAILABLE = "这个道具的对应功能尚未开放";
constexpr const char* LEVEL_TABLE = "2_升级配置表_Table";
constexpr const char* RUNE_TABLE = "1_符文配置表_Table";
constexpr const char* TAVERN_TABLE = "3_酒吧等级配置表_Table";
constexpr const char* MUSIC_TABLE = "3_音乐配置表_Table";
// Upper limit of raw cell 6 for members of kind 2. It is used twice: check refuses an item when
// the cell is already there, and use cuts a gain that would pass it.
constexpr int64_t PATIENCE_CAP = 2000;
constexpr int64_t MAX_LAMPS = 3;

int64_t language(const RuntimeState& m) { return get_int(m.settings, "language", 1); }

int64_t table_rows(const RuntimeState& m, const char* table) {
  return static_cast<int64_t>(m.table(table).size());
}

bool has_warrior(const RuntimeState& m) {
  for (const Value& member : m.members)
    if (get_int(member, "kind") == 1) return true;
  return false;
}

// Member cells a training item may raise: experience (warriors only, target
// 5) and the numeric stat cells 6..12. Anything else in the data would write
// over a name, an identity or a job.
bool trainable_target(int64_t type, int64_t target) {
  if (type == 2 && target == 5) return true;
  return target >= 7 && target <= 13;
}

// Type 19 may use every row listed here. Type 4 shares the list except for TOWER_FLOOR.
bool fixed_resource_target(int64_t target) {
  return target == data_row::GOLD || target == data_row::HERO_MEDALS || target == data_row::TRAINING_CHARGES ||
         target == data_row::TEAM_EXPERIENCE || target == data_row::TOWER_FLOOR;
}

double cell_of(const Value& raw, int64_t cell) { return as_real(get(raw, cell)); }

// Pads a short record with zeros first: writing cell 8 of a 5-cell record appends four zeros to
// reach size 9, then stores the value. Without the padding the index would lie past the end.
void set_cell(Value& raw, int64_t cell, double v) {
  while (static_cast<int64_t>(raw.size()) <= cell) raw.push_back(0);
  raw[static_cast<size_t>(cell)] = record_number(v);
}

// Adds a resource gain to its data row; gold also reaches the purse and the
// lifetime income.
void add_resource(RuntimeState& m, int64_t target, double gain) {
  m.set_data_value(target, record_number(m.data_value(target) + gain));
  if (target == data_row::GOLD) {
    // The purse takes whole coins only, so a gain of 12.7 adds 12, while the gold row and the
    // income row are given the untruncated sum.
    m.gold += std::trunc(gain);
    m.set_data_value(data_row::GOLD_INCOME, record_number(m.data_value(data_row::GOLD_INCOME) + gain));
  }
}

// The refusal for item type `type`, or true when it may be used.
bool check(RuntimeState& m, Value* notice, int64_t type, int64_t row, const Value* member, double amount,
           int64_t target, bool refresh_tavern_now) {
  const int64_t kind = member ? get_int(*member, "kind") : 0;
  switch (type) {
    case 25:
      return m.fail(m.number(ITEMS, row, 29) > 0 ? "这种材料不能直接使用，请放入混合器" : "这张旧纸只能出售");
    case 1:
      if (!Consumables::allowed(m, target)) {
        // With the target in range, the only refusal left in allowed is that another effect is
        // active, so notice 74 fits. A target out of range is a data problem and gets the message
        // alone.
        if (target >= Consumables::FIRST_ROW && target <= Consumables::LAST_ROW)
          return blocked_use(m, notice, 74, m.last_error);
        return false;
      }
      return true;
    case 2:
    case 3:
      if (type == 2 && kind != 1) return m.fail("请选择勇者");
      if (type == 3 && kind != 2) return m.fail("请选择教官");
      if (!trainable_target(type, target)) return m.fail(UNAVAILABLE);
      // A full teacher is refused here because the cap in use would otherwise consume the item for
      // no gain.
      if (type == 3 && target == 7 && cell_of(get(*member, "raw"), 6) >= PATIENCE_CAP)
        return m.fail("这名教官的耐心已经满了");
      return true;
    case 8:
      if (capacity(m) >= MAX_CAPACITY) return blocked_use(m, notice, 89, "仓库已经扩到上限");
      return true;
    case 6:
      // The level equals a row number of the tavern table: with 10 rows, level 9 may still rise to
      // 10 and level 10 is refused.
      if (m.tavern_level >= table_rows(m, TAVERN_TABLE)) return blocked_use(m, notice, 86, "酒馆已经达到最高等级");
      return true;
    case 7:
      if (m.data_int(data_row::LAMPS_INSTALLED) >= MAX_LAMPS)
        return blocked_use(m, notice, 85, "已经安装三台照明设备");
      return true;
    // The light items form a chain: a lamp (type 7) must be installed before the analyser (type
    // 20), and the analyser before any colour (type 9). A colour's own row doubles as its unlocked
    // flag.
    case 9:
      if (m.data_value(data_row::CRYSTAL_ANALYSER) <= 0) return blocked_use(m, notice, 99, "请先安装晶石分析装置");
      if (target < 26 || target > data_row::LAMP_COLOUR_LAST || m.data_value(target) > 0)
        return blocked_use(m, notice, 91, "这盏彩色灯已经解锁");
      return true;
    case 20:
      if (m.data_int(data_row::LAMPS_INSTALLED) <= 0) return blocked_use(m, notice, 102, "先获得并安装一台照明设备");
      if (m.data_value(data_row::CRYSTAL_ANALYSER) > 0) return blocked_use(m, notice, 101, "晶石分析装置已经安装");
      return true;
    case 5: {
      // The amount may be negative, which lowers the permit: difficulty 3 with amount -1 gives 2.
      // The result must stay between 1 and the number of difficulty rows.
      const int64_t level = Progression::difficulty(m) + to_int(amount);
      if (level < 1) return blocked_use(m, notice, 87, "许可证已达到当前方向的边界");
      if (level > table_rows(m, Progression::DIFFICULTY_TABLE))
        return blocked_use(m, notice, 24, "许可证已达到当前方向的边界");
      if (get_text(get(m.progression, "exam"), "state", "idle") != "idle")
        return m.fail("请先处理已申请的考核，再变更许可证");
      return true;
    }
    case 23:
      if (m.data_value(data_row::RECORD_PLAYER) > 0) return blocked_use(m, notice, 107, "这台设备已经安装");
      return true;
    case 24:
      if (m.data_value(data_row::MIXER) > 0) return blocked_use(m, notice, 110, "这台设备已经安装");
      return true;
    case 21: {
      if (m.data_value(data_row::RECORD_PLAYER) <= 0) return blocked_use(m, notice, 108, "请先安装唱片机");
      const int64_t record = to_int(amount) - 1;
      if (record < 0 || record >= table_rows(m, MUSIC_TABLE)) return m.fail(UNAVAILABLE);
      if (std::find(m.music_owned.begin(), m.music_owned.end(), record) != m.music_owned.end())
        return blocked_use(m, notice, 104, "这张唱片已经收录");
      return true;
    }
    case 10:
      // Stock matters only when guests are rolled at once; the delayed form is accepted with an
      // empty tavern.
      if (refresh_tavern_now && m.stocked.empty()) return m.fail("请先在酒馆上架酒类");
      return true;
    case 19:
      if (!fixed_resource_target(target)) return m.fail(UNAVAILABLE);
      return true;
    case 98:
    case 99:
      // Tested before a rune is drawn, so a full rune bar costs neither the stone nor a draw.
      if (Team::rune_count(m) >= Team::rune_capacity(m))
        return blocked_use(m, notice, 72, "符文栏位已满，提高战队等级后增加栏位");
      return true;
    case 22:
      // Without this the loop in use would find nobody to give the experience to, and the item
      // would be spent for nothing.
      if (!has_warrior(m)) return m.fail("至少需要一名勇者承接经验");
      return true;
    // TOWER_FLOOR is excluded because type 4 adds a random amount, while type 19 only ever sets
    // that row to 1.
    case 4:
      // The same rows fixed-resource items may add to.
      if (!fixed_resource_target(target) || target == data_row::TOWER_FLOOR) return m.fail(UNAVAILABLE);
      return true;
    default:
      return m.fail(UNAVAILABLE);
  }
}

}  // namespace

// Returning the result of m.fail lets a rule refuse in a single return statement. `notice` may be
// null; the message is then all the caller gets.
bool blocked_use(RuntimeState& m, Value* notice, int64_t code, const std::string& message) {
  if (notice) *notice = {{"id", code}, {"values", Value::array()}};
  return m.fail(message);
}

bool use(RuntimeState& m, int64_t iid, int64_t uid, Value* notice, bool refresh_tavern_now) {
  if (notice) *notice = Value::object();
  if (locked(m)) return m.fail("请先结束战斗或训练，再使用物品");
  const int64_t at = index_of(m, iid);
  if (at < 0) return m.fail("物品已经不在仓库");
  const Value item = m.inventory[static_cast<size_t>(at)];
  const int64_t row = item_cells::row_of(item);
  const int64_t type = category(m, item);
  // Without a valid uid the index stays -1 and check receives a null member. Types 2 and 3 are
  // then refused, which is why their effect below can index m.members without testing again.
  const int64_t member_at = uid > 0 ? m.member_index(uid) : -1;
  const double amount = m.number(ITEMS, row, 27);
  const int64_t target = to_int(m.number(ITEMS, row, 28));
  if (!check(m, notice, type, row, member_at >= 0 ? &m.members[static_cast<size_t>(member_at)] : nullptr, amount,
             target, refresh_tavern_now))
    return false;

  // Taken after all checks and before the first change or random draw. The commit needs it as the
  // earlier state, and the rune case goes back to it when it has to cancel.
  Value before = m.snapshot();
  double gained = 0;
  int64_t rune_id = 0;
  Value visitors;
  switch (type) {
    case 1:
      Consumables::activate(m, target, amount, as_text(m.cell(ITEMS, row, 3)));
      break;
    case 2:
    case 3: {
      Value& member = m.members[static_cast<size_t>(member_at)];
      // The amount is the upper end of a roll, not a fixed gain: amount 30 gives 1 to 30. An
      // amount of 0 or less still gives 1, because the upper end is kept at 1 or more.
      const int64_t g = m.rng.randi_range(1, std::max<int64_t>(1, to_int(amount)));
      gained = static_cast<double>(g);
      if (type == 2 && target == 5) {
        Growth::add_experience(m, member, gained);
      } else {
        Value& raw = member["raw"];
        // Targets count from 1 and raw cells from 0, so target 7 changes cell 6. For a teacher
        // that cell is capped: 1990 plus a roll of 30 ends at 2000, though `gained` still reports
        // 30.
        double value = cell_of(raw, target - 1) + gained;
        if (type == 3 && target == 7) value = std::min<double>(value, PATIENCE_CAP);
        set_cell(raw, target - 1, value);
      }
      // All three limits are applied after any warrior training item, whichever stat it raised, so
      // a roll cannot push a bounded cell past its maximum. refresh_member follows so that it
      // works from the limited values.
      if (type == 2) {
        Value& raw = member["raw"];
        set_cell(raw, member_cell::IQ, std::clamp(cell_of(raw, member_cell::IQ), 0.0, m.constant(55)));
        set_cell(raw, member_cell::COURAGE, std::clamp(cell_of(raw, member_cell::COURAGE), 0.0, m.constant(23)));
        set_cell(raw, member_cell::MAX_LEVEL,
                 std::min(cell_of(raw, member_cell::MAX_LEVEL), static_cast<double>(table_rows(m, LEVEL_TABLE))));
      }
      Growth::refresh_member(m, member);
      break;
    }
    case 8: {
      const int64_t before_capacity = capacity(m);
      // Only the room that is left is granted: with 3 places below MAX_CAPACITY an item worth 5
      // raises by 3, and `gained` carries that 3 into the commit and the notice. A negative amount
      // raises by 0.
      const int64_t raise = std::min<int64_t>(MAX_CAPACITY - before_capacity, to_int(amount));
      m.set_data_value(data_row::WAREHOUSE_CAPACITY, before_capacity + std::max<int64_t>(0, raise));
      gained = static_cast<double>(std::max<int64_t>(0, raise));
      break;
    }
    case 6:
      m.tavern_level += 1;
      break;
    case 7:
      // The sum is cut at three: 2 installed plus an item worth 2 gives 3.
      m.set_data_value(data_row::LAMPS_INSTALLED,
                       std::min<int64_t>(MAX_LAMPS, m.data_int(data_row::LAMPS_INSTALLED) + to_int(amount)));
      break;
    case 9:
      m.set_data_value(target, 1);
      break;
    case 20:
      m.set_data_value(data_row::CRYSTAL_ANALYSER, 1);
      break;
    case 5:
      m.set_data_value(data_row::DIFFICULTY, Progression::difficulty(m) + to_int(amount));
      // Without daily boards the board follows the permit at once.
      if (!m.daily_quests && !get_array(m.progression, "quests").empty()) Progression::generate_quests(m, true);
      break;
    case 23:
      m.set_data_value(data_row::RECORD_PLAYER, 1);
      break;
    case 24:
      m.set_data_value(data_row::MIXER, 1);
      break;
    case 21:
      m.collect_music(to_int(amount) - 1);
      break;
    case 10:
      if (refresh_tavern_now) {
        visitors = Recruitment::roll_visitors(m);
        m.set_data_value(data_row::VISIT_RESET, 0);
      } else {
        // The clock is only moved forward; one that already stands above 1800 keeps its value.
        m.visitor_clock = std::max(m.visitor_clock, 1800.0);
        m.set_data_value(data_row::VISIT_RESET, 30);
      }
      break;
    case 98:
    case 99:
      rune_id = Rune033::draw(m, type);
      if (Team::add_rune(m, rune_id) == 0) {
        // The rune found no place: the stone stays and the draw is undone.
        m.apply(before);
        return m.fail("符文无法放入符文栏");
      }
      // For rune stones `gained` holds the rune's id, so the amount in the commit details names
      // the rune drawn.
      gained = static_cast<double>(rune_id);
      break;
    case 22:
      // The experience comes from the item's own durability cell, not from the table amount in
      // column 27, and each warrior is passed the full figure.
      gained = item_cells::raw(item, item_cell::DURABILITY);
      for (Value& member : m.members)
        if (get_int(member, "kind") == 1) Growth::shared_experience(m, member, gained, "expedition");
      break;
    case 4:
      gained = static_cast<double>(m.rng.randi_range(1, std::max<int64_t>(1, to_int(amount))));
      add_resource(m, target, gained);
      break;
    case 19:
      gained = amount;
      // This row works as a switch, so the amount is not added to it.
      if (target == data_row::TOWER_FLOOR) {
        m.set_data_value(target, 1);
      } else {
        add_resource(m, target, gained);
      }
      break;
    default:
      break;
  }

  // The position is looked up again after the effect has run. The item goes last so that the
  // cancelled rune draw above still finds it in the warehouse.
  m.inventory.erase(m.inventory.begin() + index_of(m, iid));
  Value details = {{"item", iid}, {"target", uid}, {"amount", record_number(gained)}};
  if (!visitors.is_null()) details["visitor_refresh"] = visitors;
  if (!m.commit(before, "item_use", details)) return false;

  // The table's column 26 is the default notice; types with a case below may replace it or add
  // values. This runs only after a successful commit, and the values read back from the state,
  // such as the lamp count, are therefore the new ones.
  int64_t code = to_int(m.number(ITEMS, row, 26));
  Value values = Value::array();
  switch (type) {
    case 4:
    case 19:
      values.push_back(std::to_string(to_int(std::round(gained))));
      break;
    case 5:
      code = 88;
      values.push_back(
          TextFormat::localized(m.data(), language(m), Progression::DIFFICULTY_TABLE, Progression::difficulty(m)));
      break;
    case 6:
      code = 31;
      break;
    case 7:
      code = 84;
      values.push_back(m.data_int(data_row::LAMPS_INSTALLED));
      break;
    case 8:
      code = 90;
      values.push_back(record_number(gained));
      break;
    case 21:
      code = 103;
      break;
    case 22:
      code = 9;
      break;
    case 23:
      code = 109;
      break;
    case 24:
      code = 111;
      break;
    case 98:
    case 99:
      code = 73;
      values.push_back(TextFormat::localized(m.data(), language(m), RUNE_TABLE, rune_id));
      break;
    default:
      break;
  }
  if (code > 0 && notice) *notice = {{"id", code}, {"values", std::move(values)}};
  return true;
}

}  // namespace Gear

}  // namespace tovel
