#include "dungeon/BattleVisuals.hpp"

#include <string>

namespace tovel::BattleVisuals {

namespace {
const Value& empty_entry() {
  static const Value v = Value::object();
  return v;
}
}  // namespace

const Value& actor(const Value& contract, int64_t id) {
  const Value* entry = find(get(contract, "actors"), std::to_string(id));
  return entry && entry->is_object() ? *entry : empty_entry();
}

}  // namespace tovel::BattleVisuals
