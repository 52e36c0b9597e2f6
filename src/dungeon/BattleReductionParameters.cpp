/*
 * Gathers a hero's five shares of damage reduction and freezes them in its unit record, so later
 * reads in a running run give the same figures. details and base look for the frozen record first
 * and fall back to a fresh preview when the member has no unit or its record is empty. capture
 * writes the record, and initialize fills in the units that lack one.
 */
#include "dungeon/BattleReductionParameters.hpp"

#include "dungeon/BattleSnapshotCommon.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "model/DataRows.hpp"

namespace tovel::BattleReductionParameters {
using namespace battle_snapshot;

Value preview(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  return {{"version", 1},
          {"book", m.data_value(data_row::EFFECT_DAMAGE_REDUCTION)},
          {"equipment", Gear::equipment_sum(m, as_int(get(member, "uid")), 5)},
          {"ice", Growth::trait_value(m, raw, 105)},
          {"hero_ice", Growth::trait_value(m, raw, 147)},
          {"darkness", Dungeon::active(m) ? Dungeon::effect(m, 11) : 0.0}};
}

void capture(const RuntimeState& m, Value& unit, const Value& member) {
  slot(unit, "reduction_parameters") = preview(m, member);
}

Value details(const RuntimeState& m, const Value& member) {
  if (const Value* unit = unit_of(m, member, false)) {
    const Value& stored = get_object(*unit, "reduction_parameters");
    if (!stored.empty()) return stored;
  }
  return preview(m, member);
}

namespace {
// The sum has no floor here: book 0.1, equipment 0.05 and darkness 0.2 with no ice give -0.05.
double sum(const Value& d) {
  return get_real(d, "book") + get_real(d, "equipment") - get_real(d, "darkness") + get_real(d, "ice") +
         get_real(d, "hero_ice");
}
}  // namespace

double base(const RuntimeState& m, const Value& member) {
  // The stored record is read in place; only a unit without one builds a preview.
  if (const Value* unit = unit_of(m, member, false)) {
    const Value& stored = get_object(*unit, "reduction_parameters");
    if (!stored.empty()) return sum(stored);
  }
  return sum(preview(m, member));
}

double total(const RuntimeState& m, const Value& member, double potion, double death) {
  return base(m, member) + potion + death;
}

bool initialize(RuntimeState& m) {
  // A unit that already holds the key is left as it is, so a second call changes nothing.
  return fill_missing(m, "reduction_parameters", [&](Value& unit, const Value& member) { capture(m, unit, member); });
}

}  // namespace tovel::BattleReductionParameters
