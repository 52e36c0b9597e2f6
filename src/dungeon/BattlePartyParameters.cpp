/*
 * Gathers traits 66 to 72 of the members of kind 1 into a table that `capture` stores in the run,
 * and answers `value` from that stored copy while the run is running, otherwise from a fresh
 * preview.
 */
#include "dungeon/BattlePartyParameters.hpp"

#include "dungeon/BattleSnapshotCommon.hpp"
#include "heroes/Growth.hpp"

namespace tovel::BattlePartyParameters {

Value preview(const RuntimeState& m) {
  Value values = Value::object();
  for (int64_t id = 66; id <= 72; ++id) values[std::to_string(id)] = 0.0;
  for (const Value& member : m.members) {
    if (as_int(get(member, "kind")) != 1) continue;
    const Value& raw = get(member, "raw");
    for (int64_t id = 66; id <= 72; ++id) {
      // Holding the trait is enough to overwrite, even with a smaller value: 0.3 followed by 0.1
      // leaves 0.1.
      if (Growth::find_slot(raw, id) >= 0) values[std::to_string(id)] = Growth::trait_value(m, raw, id);
    }
  }
  return {{"version", 1}, {"values", std::move(values)}};
}

void capture(RuntimeState& m) { slot(m.dungeon, "party_parameters") = preview(m); }

bool initialize(RuntimeState& m) {
  if (get_text(m.dungeon, "state") != "running" || has(m.dungeon, "party_parameters")) return false;
  capture(m);
  return true;
}

double value(const RuntimeState& m, int64_t id) {
  const Value& stored = get_object(m.dungeon, "party_parameters");
  const battle_snapshot::Digits key(id);
  if (text_is(m.dungeon, "state", "running") && !stored.empty())
    return get_real(get_object(stored, "values"), key.view());
  return get_real(get_object(preview(m), "values"), key.view());
}

}  // namespace tovel::BattlePartyParameters
