/*
 * Applies the one item a hero carries in the slot SLOT: it poses the hero, spends a use and heals
 * or strengthens the user or the party. A use runs in two halves: begin sets the unit's pose and
 * notes the item, then settle applies the effect and takes the use off the member's gear. Lasting
 * effects live in the unit's "supply" record, which supply_step ages and supply_bonus reads. A
 * unit holds one such record at a time, so a new supply replaces the old one, and clear drops
 * whatever is left.
 */
#include "dungeon/BattleSupplies.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/VisualObjects.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "model/DataColumns.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::BattleSupplies {
namespace {

using battle_units::EPS;

struct KindRow {
  bool party;
  int64_t sound;
  int64_t hint;
};

// Kinds 1..10: who is reached, the sound id and the hint actor.
constexpr KindRow KINDS[] = {{false, 5, 162}, {false, 5, 162}, {true, 1, 162}, {true, 1, 162},
                             {false, 5, 162}, {false, 5, 162}, {false, 3, 159}, {true, 3, 159},
                             {false, 4, 160}, {true, 4, 160}};

// Kinds count from 1, so callers must first rule out the 0 that kind_of gives for an unusable
// item.
const KindRow& row(int64_t kind) { return KINDS[static_cast<size_t>(kind - 1)]; }

// A unit without a member record counts as having no trait, so the factors below still work for
// it.
double trait(const RuntimeState& m, const Value* member, int64_t id) {
  return member ? BattleTraitParameters::value(m, *member, id) : 0.0;
}

// Heal strength on a target: floors that weaken healing, the target's
// supply trait and the party's supply-heal runes.
double heal_factor(const RuntimeState& m, const Value* member) {
  // The weakening is capped at 1, so it can cancel the basic strength but not eat into the trait
  // and rune shares. With effect 0.3, trait 0.1 and rune 0.05 the factor is 0.85.
  return 1.0 - std::min(1.0, Dungeon::effect(m, 17)) + trait(m, member, 86) + Growth::rune(m, 22);
}

double buff_factor(const RuntimeState& m, const Value* member) {
  return 1.0 + trait(m, member, 86) + Growth::rune(m, 23);
}

const Value& slot_item(const RuntimeState& m, int64_t uid) { return get(Gear::slots(m, uid), SLOT); }

// An item's durability cell holds the uses it has left.
double uses(const Value& item) { return item_cells::raw(item, item_cell::DURABILITY); }

}  // namespace

// Returns 0 for a non-item and for a table value that is not a whole number from 1 to 10, such as
// 2.5 or 11.
int64_t kind_of(const RuntimeState& m, const Value& item) {
  if (!item_cells::is_item(item)) return 0;
  const double k = m.number(item_cells::ITEMS, item_cells::row_of(item), KIND_COLUMN);
  return k >= 1 && k <= 10 && k == std::floor(k) ? to_int(k) : 0;
}

// Only starts the pose: no use is spent and no effect applied yet. The item's iid is kept in
// pending_supply so that the later settling can tell whether the slot still holds the same item.
bool begin(RuntimeState& m, Value& unit) {
  const Value& item = slot_item(m, get_int(unit, "uid"));
  if (!item_cells::is_item(item) || !(uses(item) > 0) || kind_of(m, item) == 0) return false;
  slot(unit, "phase") = "supply";
  slot(unit, "clip") = "win";
  slot(unit, "pose_age") = 0.0;
  slot(unit, "timer") = POSE;
  slot(unit, "pending_supply") = get_int(item, "iid");
  slot(unit, "hits") = Value::array();
  const int facing = BattleStep::visual_facing(m, unit) < 0 ? -1 : 1;
  const std::string icon = get_text(item, "icon");
  // The picture appears 34 units ahead of the hero: at x 500 facing left it stands at 466. A
  // facing of 0 counts as right.
  Value& shown = VisualObjects::spawn(m, 157, get_real(unit, "x") + 34.0 * facing, 764.0, get_int(unit, "uid"), 0, 1,
                                      "item");
  slot(shown, "image") = icon;
  m.queue_sound_id(2);
  return true;
}

// Every refusal comes before the first change, so false means nothing was spent. An expected iid
// of 0 or less accepts whatever item is in the slot.
bool settle(RuntimeState& m, Value& unit, const Value& member, int64_t expected) {
  const int64_t uid = get_int(member, "uid");
  const Value& item = slot_item(m, uid);
  if (!item_cells::is_item(item) || !(uses(item) > 0)) return false;
  if (expected > 0 && get_int(item, "iid") != expected) return false;
  const int64_t kind = kind_of(m, item);
  if (kind == 0) return false;
  const int64_t table_row = item_cells::row_of(item);
  const double amount = m.number(item_cells::ITEMS, table_row, AMOUNT_COLUMN);
  const double duration = std::max(0.0, m.number(item_cells::ITEMS, table_row, DURATION_COLUMN));
  // The name is read now because the last use empties the slot further down, before the log line
  // is built.
  const std::string item_name = Gear::display_name(m, item, false);
  const KindRow& info = row(kind);
  m.queue_sound_id(info.sound);

  Value* units = battle_units::units(m);
  if (units) {
    for (auto& [key, target] : units->items()) {
      if (!info.party && get_int(target, "uid") != get_int(unit, "uid")) continue;
      if (!battle_units::alive(target) || battle_units::fled(target)) continue;
      const Value* tm = battle_units::member_of(m, target);
      // Instant heals also end a lasting effect the target already had.
      target.erase("supply");
      if (kind <= 4) {
        VisualObjects::hint(m, 162, target);
        const bool share = kind == 2 || kind == 4;
        // Kinds 2 and 4 give a share of maximum health: amount 0.2 on 500 max_hp is a base heal of
        // 100.
        const double base = share ? amount * get_real(target, "max_hp") : amount;
        BattleAttack::recover(m, target, base * heal_factor(m, tm));
        continue;
      }
      // Kinds 5 and 6 store the plain amount, as supply_step applies the heal factor at each tick.
      // The later kinds fix their strength here: 20 with trait 0.1 and rune 0.05 stays 23 for the
      // whole duration.
      const double value = kind <= 6 ? amount : amount * buff_factor(m, tm);
      slot(target, "supply") = {{"kind", kind}, {"amount", record_number(value)}, {"remaining", record_number(duration)},
                          {"clock", 0.0}};
      if (duration > 0) VisualObjects::hint(m, kind <= 6 ? 162 : kind <= 8 ? 159 : 160, target);
    }
  }

  const bool wasted = Growth::chance(m, trait(m, &member, 78));
  if (Value* stored = Gear::stored_slots(m, uid)) {
    Value& slot = (*stored)[static_cast<size_t>(SLOT)];
    // A wasted use costs two: 5 becomes 3, and 1 stops at 0, which empties the slot.
    const double left = std::max(0.0, uses(slot) - 1.0 - (wasted ? 1.0 : 0.0));
    if (left <= 0)
      slot = nullptr;
    else
      item_cells::set_raw(slot, item_cell::DURABILITY, left);
  }
  m.set_data_value(data_row::SUPPLIES_USED, m.data_value(data_row::SUPPLIES_USED) + 1);
  std::string line = battle_units::name_of(&member) + "使用" + item_name;
  if (wasted) line += "，挥霍多消耗1次";
  Dungeon::log_line(m, line, uid, "supply");
  return true;
}

// Adds the check for a running battle, which settle itself does not make.
bool use_supply(RuntimeState& m, Value& unit, const Value& member, int64_t expected) {
  if (!battle_units::running(m)) return false;
  return settle(m, unit, member, expected);
}

// The kind must match exactly: a unit under kind 8 answers 0 when asked for kind 7.
double supply_bonus(const Value& unit, int64_t kind) {
  const Value& s = get_object(unit, "supply");
  if (s.empty() || get_int(s, "kind") != kind || !(get_real(s, "remaining") > 0)) return 0.0;
  return get_real(s, "amount");
}

// Returns true when at least one living unit's effect completed a second in this step, even if it
// healed nothing. The clock of a unit without health stands still.
bool supply_step(RuntimeState& m) {
  Value* units = battle_units::units(m);
  if (!units) return false;
  bool ticked = false;
  size_t hp_at = 0;
  for (auto& [key, unit] : units->items()) {
    if (!(battle_units::real_near(unit, hp_at, "hp") > 0)) continue;
    Value* s = find(unit, "supply");
    if (!s || !s->is_object()) continue;
    // Must advance by the same time as BattleStep::STEP, or durations drift from battle time.
    const double clock = get_real(*s, "clock") + 0.02;
    // Fifty additions of 0.02 may fall a hair short of 1.0; EPS keeps the tick from slipping to
    // the next step.
    if (clock + EPS < 1.0) {
      slot((*s), "clock") = record_number(clock);
      continue;
    }
    slot((*s), "clock") = 0.0;
    ticked = true;
    const int64_t kind = get_int(*s, "kind");
    if (kind == 5 || kind == 6) {
      const double max_hp = get_real(unit, "max_hp");
      double heal = get_real(*s, "amount") * heal_factor(m, battle_units::member_of(m, unit));
      if (kind == 6) heal *= max_hp;
      slot(unit, "hp") = record_number(std::min(max_hp, get_real(unit, "hp") + heal));
    }
    // The second is taken off after the heal, so a duration of 3 heals three times, the last time
    // just before the record goes.
    const double left = std::max(0.0, get_real(*s, "remaining") - 1.0);
    if (left <= 0)
      unit.erase("supply");
    else
      slot((*s), "remaining") = record_number(left);
  }
  return ticked;
}

namespace {

constexpr int64_t CARRIED_TYPE = 18;

std::string num(double d) { return record_number(d).dump(); }

// Looks only at rows whose slot column marks a carried item. It reports kinds that kind_of would
// turn into 0, and durations that the whole-second countdown could not match.
void check_carried(const DataTables& d, DataCheck::Faults& out) {
  const Value& rows = d.table(item_cells::ITEMS);
  for (int64_t r = 1; r <= static_cast<int64_t>(rows.size()); ++r) {
    if (d.number(item_cells::ITEMS, r, item_column::SLOT) != CARRIED_TYPE) continue;
    const std::string at = std::string(item_cells::ITEMS) + " row " + std::to_string(r);
    const double kind = d.number(item_cells::ITEMS, r, KIND_COLUMN);
    if (!(kind >= 1 && kind <= 10 && kind == std::floor(kind)))
      out.push_back({DataCheck::TABLES_FILE, at + ": carried item kind " + num(kind) + " is not 1..10"});
    const double duration = d.number(item_cells::ITEMS, r, DURATION_COLUMN);
    if (!(std::isfinite(duration) && duration >= 0 && duration == std::floor(duration)))
      out.push_back({DataCheck::TABLES_FILE, at + ": carried item duration " + num(duration) +
                                                 " is not a whole number of seconds from 0"});
    if (!std::isfinite(d.number(item_cells::ITEMS, r, AMOUNT_COLUMN)))
      out.push_back({DataCheck::TABLES_FILE, at + ": carried item amount is not a number"});
  }
}

void check_battle_constants(const DataTables& d, DataCheck::Faults& out) {
  const double orbs = d.constant(105);
  if (!(std::isfinite(orbs) && orbs >= 0))
    out.push_back({DataCheck::TABLES_FILE, "constant 105 (orb cap) " + num(orbs) + " is not a number from 0"});
  const double heal = d.number("1_符文配置表_Table", 26, 9);
  if (!(std::isfinite(heal) && heal >= 0))
    out.push_back({DataCheck::TABLES_FILE, "1_符文配置表_Table row 26 column 9 (essence heal share) " + num(heal) +
                                               " is not a number from 0"});
}

}  // namespace

// The rune table needs at least 26 rows because the constants check reads row 26.
void add_data_needs(DataCheck::Registry& r) {
  r.require_table(item_cells::ITEMS);
  r.require_rows("1_符文配置表_Table", 26);
  r.add_check("carried items", check_carried);
  r.add_check("battle mood and essence constants", check_battle_constants);
}

// A unit caught in the supply pose goes back to thinking at once, without its use being settled;
// units in other phases keep their phase and timer.
void clear(RuntimeState& m) {
  Value* units = battle_units::units(m);
  if (!units) return;
  for (auto& [key, unit] : units->items()) {
    unit.erase("pending_supply");
    unit.erase("supply");
    if (text_is(unit, "phase", "supply")) {
      slot(unit, "phase") = "think";
      slot(unit, "clip") = "stand";
      slot(unit, "timer") = 0.0;
    }
  }
}

}  // namespace tovel::BattleSupplies
