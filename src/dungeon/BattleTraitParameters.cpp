#include "dungeon/BattleTraitParameters.hpp"

#include <array>

#include "dungeon/BattleSnapshotCommon.hpp"
#include "heroes/Growth.hpp"

namespace tovel::BattleTraitParameters {
using namespace battle_snapshot;

namespace {
// Which ids TYPES holds, by id: the battle asks for traits many times a step.
constexpr int64_t ID_LIMIT = 256;
constexpr std::array<bool, ID_LIMIT> SNAPSHOTTED = [] {
  std::array<bool, ID_LIMIT> out{};
  for (const auto& t : TYPES) out[static_cast<size_t>(t.id)] = true;
  return out;
}();
// Where capture() puts each id among the values.
constexpr std::array<uint8_t, ID_LIMIT> PLACE = [] {
  std::array<uint8_t, ID_LIMIT> out{};
  for (size_t i = 0; i < TYPES.size(); ++i) out[static_cast<size_t>(TYPES[i].id)] = static_cast<uint8_t>(i);
  return out;
}();
static_assert([] {
  for (const auto& t : TYPES)
    if (t.id < 0 || t.id >= ID_LIMIT) return false;
  return true;
}());
}  // namespace

bool snapshotted(int64_t id) { return id >= 0 && id < ID_LIMIT && SNAPSHOTTED[static_cast<size_t>(id)]; }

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

namespace {
// The unit's stored value for a snapshotted id, or nullptr.
const Value* stored(const Value& unit, int64_t id) {
  // find remembers the place per unit: units loaded from a save or filled
  // in later keep their snapshot at different places.
  const Value* parameters = find(unit, "trait_parameters");
  const Value* values = parameters && parameters->is_object() ? find_at(*parameters, 1, "values") : nullptr;
  const Value* v = values ? find_at(*values, PLACE[static_cast<size_t>(id)], Digits(id).view()) : nullptr;
  return v && v->is_number() ? v : nullptr;
}
}  // namespace

double value(const RuntimeState& m, const Value& member, int64_t id) {
  if (snapshotted(id)) {
    if (const Value* unit = unit_of(m, member, true))
      if (const Value* v = stored(*unit, id)) return as_real(*v);
  }
  return Growth::trait_value(m, get(member, "raw"), id);
}

double value(const RuntimeState& m, const Value& unit, const Value& member, int64_t id) {
  // As unit_of: a snapshot counts only in a running or finished run.
  if (snapshotted(id) && unit.is_object() &&
      (text_is(m.dungeon, "state", "running") || text_is(m.dungeon, "state", "finished"))) {
    if (const Value* v = stored(unit, id)) return as_real(*v);
  }
  return Growth::trait_value(m, get(member, "raw"), id);
}

bool initialize(RuntimeState& m) {
  return fill_missing(m, "trait_parameters", [&](Value& unit, const Value& member) { capture(m, unit, member); });
}

}  // namespace tovel::BattleTraitParameters
