#include "dungeon/Dungeon.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/RuntimeState.hpp"

namespace tovel::Dungeon {

Value idle() { return {{"state", "idle"}, {"loot", Value::array()}}; }

bool active(const RuntimeState& m) { return get_text(m.dungeon, "state") == "running"; }

void project(RuntimeState& m) {
  if (!active(m)) return;
  const Value& units = get_object(m.dungeon, "units");
  for (Value& member : m.members) {
    const Value* unit = find(units, std::to_string(as_int(get(member, "uid"))));
    Value* raw = find(member, "raw");
    if (!unit || !raw || !raw->is_array() || raw->size() <= 74) continue;
    (*raw)[8] = get(*unit, "hp");
    (*raw)[13] = get(*unit, "stamina");
    const Value& params = get_object(*unit, "stamina_parameters");
    if (has(params, "rest")) (*raw)[74] = get(params, "rest");
  }
}

void restore_links(RuntimeState& m) {
  Value* units = find(m.dungeon, "units");
  if (units && units->is_object() && !units->empty()) {
    Value ordered = Value::object();
    for (const Value& member : m.members) {
      std::string key = std::to_string(as_int(get(member, "uid")));
      if (Value* u = find(*units, key)) ordered[key] = std::move(*u);
    }
    for (auto& [key, unit] : units->items()) {
      if (!has(ordered, key)) ordered[key] = std::move(unit);
    }
    *units = std::move(ordered);
  }
  const Value& monsters = get_array(m.dungeon, "monsters");
  if (!has(m.dungeon, "monsters") || !find(m.dungeon, "monsters")->is_array()) return;
  if (monsters.empty()) return;
  const Value* pick = &monsters[0];
  for (const Value& e : monsters) {
    if (get_real(e, "hp") > 0 && get_bool(e, "ready", true)) {
      pick = &e;
      break;
    }
  }
  Value chosen = *pick;
  m.dungeon["monster"] = std::move(chosen);
}

bool initialize_stamina_parameters(RuntimeState&) { return false; }
bool initialize_think_clocks(RuntimeState&) { return false; }


void tick(RuntimeState& m, double delta) {
  if (!active(m) || !(delta > 0) || !std::isfinite(delta)) return;
  double fraction = get_real(m.dungeon, "fraction") + delta;
  const double steps = std::floor((fraction + 0.000001) / STEP);
  fraction -= steps * STEP;
  m.dungeon["fraction"] = std::max(0.0, fraction);
  m.dungeon["elapsed"] = get_real(m.dungeon, "elapsed") + steps * STEP;
}

}  // namespace tovel::Dungeon
