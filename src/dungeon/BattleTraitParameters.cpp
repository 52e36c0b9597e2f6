#include "dungeon/BattleTraitParameters.hpp"

#include "dungeon/BattleSnapshotCommon.hpp"
#include "heroes/Growth.hpp"

namespace tovel::BattleTraitParameters {
using namespace battle_snapshot;

bool snapshotted(int64_t id) {
  for (const auto& t : TYPES)
    if (t.id == id) return true;
  return false;
}

void capture(const RuntimeState& m, Value& unit, const Value& member) {
  const Value& raw = get(member, "raw");
  Value values = Value::object();
  for (const auto& t : TYPES) {
    const double v = Growth::trait_value(m, raw, t.id);
    if (t.kind == TraitKind::Integer) {
      values[std::to_string(t.id)] = to_int(half_up(v));
    } else {
      values[std::to_string(t.id)] = std::isfinite(v) ? v : 0.0;
    }
  }
  slot(unit, "trait_parameters") = {{"version", 1}, {"values", std::move(values)}};
}

double value(const RuntimeState& m, const Value& member, int64_t id) {
  if (snapshotted(id)) {
    if (const Value* unit = unit_of(m, member, true)) {
      const Value* v = find(get_object(get_object(*unit, "trait_parameters"), "values"), std::to_string(id));
      if (v && v->is_number()) return as_real(*v);
    }
  }
  return Growth::trait_value(m, get(member, "raw"), id);
}

bool initialize(RuntimeState& m) {
  return fill_missing(m, "trait_parameters", [&](Value& unit, const Value& member) { capture(m, unit, member); });
}

}  // namespace tovel::BattleTraitParameters
