/*
 * Works out a hero's idle and sleep chances from constants, courage and traits, and keeps them in
 * its battle unit. capture() stores what preview() computes, and initialize() does the same for
 * units that lack the record. value() prefers the stored number and otherwise runs the same two
 * helpers, so the stored and the live route round alike.
 */
#include "dungeon/BattleDecisionParameters.hpp"

#include <algorithm>

#include "dungeon/BattleSnapshotCommon.hpp"
#include "heroes/Growth.hpp"

namespace tovel::BattleDecisionParameters {
using namespace battle_snapshot;

namespace {
// Courage closes the gap between constant 56 and 10000 in proportion to constant 23: with 2000 and
// 100, courage 50 adds 4000 and gives 6000 before traits. A zero constant 23 drops the courage
// share instead of dividing by it.
int64_t idle_of(const RuntimeState& m, const Value& raw) {
  const double c56 = m.constant(56);
  const double c23 = m.constant(23);
  const double courage = as_real(get(raw, 7));
  const double share = c23 != 0 ? (10000 - c56) * courage / c23 : 0.0;
  const double idle = std::clamp(c56 + share + Growth::trait_value(m, raw, 22) - Growth::trait_value(m, raw, 39),
                                 0.0, 10000.0);
  return to_int(half_up(idle));
}

// Trait 65 takes a share off trait 38: 1000 with 0.25 leaves 750. Unlike idle, the result is not
// clamped.
int64_t sleep_of(const RuntimeState& m, const Value& raw) {
  return to_int(half_up(Growth::trait_value(m, raw, 38) * (1 - Growth::trait_value(m, raw, 65))));
}
}  // namespace

Value preview(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  const int64_t idle = idle_of(m, raw);
  return {{"version", 1}, {"idle", idle}, {"sleep", sleep_of(m, raw)}};
}

double preview_idle(const RuntimeState& m, const Value& member) {
  return static_cast<double>(idle_of(m, get(member, "raw")));
}

void capture(const RuntimeState& m, Value& unit, const Value& member) {
  slot(unit, "decision_parameters") = preview(m, member);
}

double value(const RuntimeState& m, const Value& member, const std::string& key) {
  if (const Value* unit = unit_of(m, member, true)) {
    const Value* v = find(get_object(*unit, "decision_parameters"), key);
    // A stored field that is missing or not a number falls through to the live calculation.
    if (v && v->is_number()) return as_real(*v);
  }
  // The preview's field, worked out alone rather than through the record.
  const Value& raw = get(member, "raw");
  if (key == "idle") return static_cast<double>(idle_of(m, raw));
  if (key == "sleep") return static_cast<double>(sleep_of(m, raw));
  return key == "version" ? 1.0 : 0.0;
}

bool initialize(RuntimeState& m) {
  return fill_missing(m, "decision_parameters", [&](Value& unit, const Value& member) { capture(m, unit, member); });
}

}  // namespace tovel::BattleDecisionParameters
