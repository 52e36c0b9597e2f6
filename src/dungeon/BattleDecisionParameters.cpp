#include "dungeon/BattleDecisionParameters.hpp"

#include <algorithm>

#include "dungeon/BattleSnapshotCommon.hpp"
#include "heroes/Growth.hpp"

namespace tovel::BattleDecisionParameters {
using namespace battle_snapshot;

Value preview(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  const double c56 = m.constant(56);
  const double c23 = m.constant(23);
  const double courage = as_real(get(raw, 7));
  const double share = c23 != 0 ? (10000 - c56) * courage / c23 : 0.0;
  const double idle = std::clamp(c56 + share + Growth::trait_value(m, raw, 22) - Growth::trait_value(m, raw, 39),
                                 0.0, 10000.0);
  const double sleep = Growth::trait_value(m, raw, 38) * (1 - Growth::trait_value(m, raw, 65));
  return {{"version", 1}, {"idle", to_int(half_up(idle))}, {"sleep", to_int(half_up(sleep))}};
}

void capture(const RuntimeState& m, Value& unit, const Value& member) {
  slot(unit, "decision_parameters") = preview(m, member);
}

double value(const RuntimeState& m, const Value& member, const std::string& key) {
  if (const Value* unit = unit_of(m, member, true)) {
    const Value* v = find(get_object(*unit, "decision_parameters"), key);
    if (v && v->is_number()) return as_real(*v);
  }
  return get_real(preview(m, member), key);
}

bool initialize(RuntimeState& m) {
  return fill_missing(m, "decision_parameters", [&](Value& unit, const Value& member) { capture(m, unit, member); });
}

}  // namespace tovel::BattleDecisionParameters
