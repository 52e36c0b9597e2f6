/*
 * Handles what a hero's fall sets off and a possible return to life. died() resets the unit, then
 * either starts a revival or raises the run's bonuses, and goes on to the survivors and the
 * enemies. step() ages the fallen and shows smoke, light and sparkles at fixed moments, while
 * revive() restores hp and sets the hero thinking again. The bonuses sit in the run's life record;
 * the progress of a fall sits in the unit, and clear() removes both.
 */
#include "dungeon/BattleLife.hpp"

#include <algorithm>
#include <cmath>

#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/BattleRecords.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/HeroThink.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Rune033.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::BattleLife {
namespace {

using battle_units::EPS;

constexpr int64_t SPARKLES = 10;

// A unit without a member simply has no traits: a null pointer reads as 0.
double trait(const RuntimeState& m, const Value* member, int64_t id) {
  return member ? BattleTraitParameters::value(m, *member, id) : 0.0;
}

// Bonuses add up from fall to fall. The cap applies only with Rune033 enabled and a numeric entry
// in its tuning: 0.15 + 0.1 under a cap of 0.2 stores 0.2.
void grow_buff(RuntimeState& m, Value& life, const char* key, int64_t column, const char* cap) {
  double v = get_real(life, key) + Growth::rune(m, column);
  if (Rune033::enabled(m)) {
    const Value* c = find(Rune033::tuning(m), cap);
    if (c && is_number(*c)) v = std::min(v, as_real(*c));
  }
  life[key] = record_number(std::max(0.0, v));
}

// The rune blow to every living enemy when a hero falls.
void strike_enemies(RuntimeState& m) {
  const double f = Growth::rune(m, 16);
  auto hit = [&](Value& enemy) {
    const double hp = get_real(enemy, "hp");
    if (!(hp > 0)) return;
    double left = 0.0;
    // With Rune033, death_damage() gives the amount to subtract; otherwise the rune is a share of
    // current hp, so 200 hp at 0.1 leaves 180.
    if (Rune033::enabled(m))
      left = std::max(0.0, hp - Rune033::death_damage(m, enemy, f));
    else
      left = std::max(0.0, hp * (1.0 - f));
    slot(enemy, "hp") = record_number(left);
    BattleRecords::damage(m, enemy, hp, 0);
  };
  Value* list = find(m.dungeon, "monsters");
  Value* single = find(m.dungeon, "monster");
  // A filled list takes precedence, and the single monster is then copied from its match instead
  // of hit, so the same enemy is not struck twice.
  if (list && list->is_array() && !list->empty()) {
    for (Value& enemy : *list) hit(enemy);
    // `monster` mirrors one of the list's enemies.
    if (single && single->is_object()) {
      for (const Value& enemy : *list) {
        if (get_int(enemy, "uid") != get_int(*single, "uid")) continue;
        Value copy = enemy;
        *single = std::move(copy);
        break;
      }
    }
  } else if (single && single->is_object() && !single->empty()) {
    hit(*single);
  }
}

}  // namespace

void initialize(RuntimeState& m) {
  // An existing record is left alone, so bonuses gathered earlier in the run survive repeated
  // calls.
  if (!m.dungeon.is_object() || get(m.dungeon, "life").is_object()) return;
  slot(m.dungeon, "life") = {{"damage", 0.0}, {"critical", 0.0}, {"reduction", 0.0}};
}

double bonus(const RuntimeState& m, const std::string& key) {
  return get_real(get_object(m.dungeon, "life"), key);
}

void died(RuntimeState& m, Value& unit) {
  initialize(m);
  BattleRecords::record_unit(m, get_int(unit, "uid"), "downed");
  // Taken before cancel_action() and kept in death_facing, so the smoke and light that follow use
  // the direction the hero fell in.
  const double facing = BattleStep::visual_facing(m, unit);
  BattleStep::cancel_action(unit);
  slot(unit, "freeze_until") = 0.0;
  slot(unit, "burn_until") = 0.0;
  slot(unit, "burn_clock") = 0.0;
  slot(unit, "hits") = Value::array();
  unit.erase("pending_supply");
  // The presence of this key is what makes step() handle the unit at all.
  slot(unit, "death_age") = 0.0;
  slot(unit, "death_facing") = record_number(facing);
  slot(unit, "death_smoke") = false;
  slot(unit, "revive_light") = false;

  const int64_t uid = get_int(unit, "uid");
  Value* member = battle_units::member_of(m, uid);
  const double t73 = trait(m, member, 73);
  // Trait 73 both allows the roll and sets the share of max_hp that revive() gives back.
  if (t73 > 0 && Growth::chance(m, REVIVE_CHANCE)) {
    // A placeholder until revive() works out the real amount from revive_ratio.
    slot(unit, "hp") = 1;
    slot(unit, "phase") = "revive";
    slot(unit, "timer") = REVIVE_TIME;
    slot(unit, "revive_ratio") = record_number(t73);
    slot(unit, "revive_dot_count") = 0;
    Dungeon::log_line(m, battle_units::name_of(member) + "的不朽正在唤醒生命", uid, "reviving");
  } else {
    // The team's bonuses grow only when the hero stays down; a revival leaves them unchanged.
    Value& life = m.dungeon["life"];
    grow_buff(m, life, "damage", 14, "death_damage_buff_cap");
    grow_buff(m, life, "critical", 15, "death_critical_buff_cap");
    grow_buff(m, life, "reduction", 26, "death_reduction_buff_cap");
  }

  if (Value* units = battle_units::units(m)) {
    for (auto& [key, u] : units->items()) {
      if (!battle_units::alive(u)) continue;
      Value* mb = battle_units::member_of(m, u);
      BattleAttack::recover(m, u, Growth::rune(m, 24));
      // Rolled after the fixed recovery, so a success overrides it with full hp.
      if (Growth::chance(m, Growth::rune(m, 25))) slot(u, "hp") = record_number(get_real(u, "max_hp"));
      if (Growth::chance(m, trait(m, mb, 94)) && mb) BattleMood::courage(m, *mb, -1.0);
      // Trait 83 softens the shock: at 0.25 the fall adds 15 instead of 20. A unit at 190 without
      // the trait stops at 200.
      const double pressure = get_real(u, "pressure") + 20.0 * (1.0 - trait(m, mb, 83));
      slot(u, "pressure") = record_number(std::clamp(pressure, 0.0, 200.0));
    }
  }
  strike_enemies(m);
}

void revive(RuntimeState& m, Value& unit) {
  // The floor of 1 also keeps the clamp below valid, since its upper bound must not lie under its
  // lower one. A ratio of 0.3 with 500 max_hp gives 150.
  const double max_hp = std::max(1.0, get_real(unit, "max_hp"));
  slot(unit, "hp") = record_number(std::clamp(get_real(unit, "revive_ratio") * max_hp, 1.0, max_hp));
  // Lives beyond the call, so begin_thinking() gets a valid empty object when the unit has no
  // member.
  static const Value nobody = Value::object();
  const Value* member = battle_units::member_of(m, unit);
  HeroThink::begin_thinking(m, unit, member ? *member : nobody);
  unit.erase("revive_ratio");
  BattleRecords::record_unit(m, get_int(unit, "uid"), "revived");
  const int64_t uid = get_int(unit, "uid");
  const std::string name = battle_units::name_of(battle_units::member_of(m, uid));
  Dungeon::log_line(m, name + "凭不朽重新站起来了", uid, "revived");
  m.queue_presentation({{"kind", "source_notice"}, {"id", 49}, {"values", Value::array({name})}});
  // Last: dropping a key of the run may move the unit records.
  m.dungeon.erase("finish_due");
}

bool step(RuntimeState& m, double delta) {
  // Comes before the units are fetched, because adding a key to the run may move them. Falls keep
  // ageing even when the run is no longer running.
  if (battle_units::running(m)) initialize(m);
  Value* units = battle_units::units(m);
  if (!units) return false;
  bool changed = false;
  for (auto& [key, unit] : units->items()) {
    Value* death_age = find(unit, "death_age");
    if (!death_age) continue;
    const double age = as_real(*death_age) + delta;
    *death_age = record_number(age);
    // The flag limits the smoke to one puff, however many steps follow the 0.18 s mark.
    if (!get_bool(unit, "death_smoke") && age + EPS >= 0.18) {
      const int facing = get_real(unit, "death_facing", 1) < 0 ? -1 : 1;
      VisualObjects::spawn(m, facing > 0 ? 85 : 86, get_real(unit, "x") + 60.0 * facing, 719.0, get_int(unit, "uid"),
                           0, facing);
      slot(unit, "death_smoke") = true;
      changed = true;
    }
    // Below this point come only reviving units, and only from one second after the fall.
    if (!text_is(unit, "phase", "revive") || age + EPS < 1.0) continue;
    if (!get_bool(unit, "revive_light")) {
      const int facing = get_real(unit, "death_facing", 1) < 0 ? -1 : 1;
      VisualObjects::spawn(m, BattleVisuals::REVIVE_LIGHT, get_real(unit, "x") + 10.0 * facing, 980.0,
                           get_int(unit, "uid"), 0, facing);
      slot(unit, "revive_light") = true;
      changed = true;
    }
    // One sparkle is due at age 1.0 and another every 0.2 s: age 1.4 gives 3, and 2.8 reaches the
    // limit of 10. EPS keeps rounding errors from delaying one.
    const int64_t due = std::clamp<int64_t>(1 + to_int(std::floor((age - 1.0 + EPS) / 0.2)), 0, SPARKLES);
    int64_t count = get_int(unit, "revive_dot_count");
    // Catches up after a long step by adding all the sparkles that have come due since the stored
    // count.
    while (count < due) {
      VisualObjects::revival_dot(m, unit);
      ++count;
      changed = true;
    }
    slot(unit, "revive_dot_count") = count;
  }
  return changed;
}

void clear(RuntimeState& m) {
  if (!m.dungeon.is_object()) return;
  m.dungeon.erase("life");
  // Fetched after the erase above, which may move the unit records.
  Value* units = battle_units::units(m);
  if (!units) return;
  for (auto& [key, unit] : units->items()) {
    for (const char* k : {"freeze_until", "burn_until", "burn_clock", "pressure"}) unit[k] = 0.0;
    slot(unit, "hits") = Value::array();
    // Without death_age, step() skips the unit; without essence_due, no orb is dropped for it.
    for (const char* k : {"supply", "essence_due", "death_age", "death_smoke", "revive_light", "revive_dot_count"})
      unit.erase(k);
    // A revival still in progress is settled as a death, and its placeholder hp goes back to 0.
    if (text_is(unit, "phase", "revive")) {
      slot(unit, "phase") = "dead";
      slot(unit, "hp") = 0;
      unit.erase("revive_ratio");
    }
  }
}

}  // namespace tovel::BattleLife
