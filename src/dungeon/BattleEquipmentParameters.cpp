/*
 * Adds up the battle stats a hero gets from gear, runes, traits, formation and data rows, and
 * freezes them in its battle unit. capture() and initialize() write the record that preview()
 * builds. value() reads the frozen number when unit_of() yields a unit and builds a live preview
 * otherwise, so a caller gets a number either way.
 */
#include "dungeon/BattleEquipmentParameters.hpp"

#include "dungeon/BattleSnapshotCommon.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Team.hpp"
#include "model/DataRows.hpp"

namespace tovel::BattleEquipmentParameters {
using namespace battle_snapshot;

Value preview(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  const int64_t uid = as_int(get(member, "uid"));
  auto gear = [&](int64_t column) { return Gear::equipment_sum(m, uid, column); };
  auto trait = [&](int64_t id) { return Growth::trait_value(m, raw, id); };
  // Each sum is rounded once, after its parts are added: 10.3 + 0.3 gives 11, where rounding the
  // parts would give 10. critical_damage alone keeps its fraction.
  return {{"version", 1},
          {"hp", to_int(half_up(Team::formation_bonus(m, "hp") + Growth::rune(m, 20) + gear(4) + trait(113) +
                                trait(153)))},
          {"regen", to_int(half_up(gear(10)))},
          {"attack", to_int(half_up(Growth::rune(m, 2) + gear(3)))},
          {"hit", to_int(half_up(m.data_value(data_row::EFFECT_HIT) + Growth::rune(m, 35) + gear(7) + trait(119) +
                                 trait(155)))},
          {"critical", to_int(half_up(m.data_value(data_row::EFFECT_CRITICAL) + gear(8) + trait(121)))},
          {"critical_damage", gear(9)}};
}

void capture(const RuntimeState& m, Value& unit, const Value& member) {
  slot(unit, "equipment_parameters") = preview(m, member);
}

double value(const RuntimeState& m, const Value& member, std::string_view key) {
  if (const Value* unit = unit_of(m, member, false)) {
    // Every unit keeps its snapshot at the same place: remembered, not searched.
    static thread_local size_t parameters_at = 0;
    const Value* parameters = find_near(*unit, parameters_at, "equipment_parameters");
    const Value* v = parameters && parameters->is_object() ? find(*parameters, key) : nullptr;
    // A missing record, a missing key or a value that is not a number ends in the live preview
    // below.
    if (v && v->is_number()) return as_real(*v);
  }
  // This builds the whole record for one key, so the frozen route is also the cheaper one.
  return get_real(preview(m, member), key);
}

bool initialize(RuntimeState& m) {
  return fill_missing(m, "equipment_parameters", [&](Value& unit, const Value& member) { capture(m, unit, member); });
}

}  // namespace tovel::BattleEquipmentParameters
