#include "dungeon/RoleActorParameters.hpp"

#include <string>
#include <vector>

#include "model/RuntimeState.hpp"

namespace tovel::RoleActorParameters {

namespace {
bool is_warrior_uid(const RuntimeState& m, const std::string& key) {
  for (const Value& member : m.members) {
    if (std::to_string(as_int(get(member, "uid"))) == key) return as_int(get(member, "kind")) == 1;
  }
  return false;
}
}  // namespace

Value fresh() { return {{"version", 1}, {"visible", true}, {"values", Value::object()}}; }

Value current(const RuntimeState& m, const Value& member) {
  if (as_int(get(member, "kind")) != 1) return {{"speed", 0.0}, {"base", 0.0}, {"fast", 0.0}, {"slow", 0.0}};
  double base = m.number("2_职业配置表_Table", as_int(get(member, "role")), 3);
  double fast = 0.0;
  double slow = 0.0;
  return {{"speed", base * (1 + fast) * (1 - slow)}, {"base", base}, {"fast", fast}, {"slow", slow}};
}

bool reconcile(RuntimeState& m) {
  bool changed = false;
  if (!m.role_actor_parameters.is_object() || m.role_actor_parameters.empty()) {
    m.role_actor_parameters = fresh();
    changed = true;
  }
  if (!find(m.role_actor_parameters, "values") || !find(m.role_actor_parameters, "values")->is_object()) {
    m.role_actor_parameters["values"] = Value::object();
    changed = true;
  }
  const bool visible = get_bool(m.role_actor_parameters, "visible", true);
  Value& values = m.role_actor_parameters["values"];
  if (visible) {
    for (const Value& member : m.members) {
      if (as_int(get(member, "kind")) != 1) continue;
      std::string key = std::to_string(as_int(get(member, "uid")));
      if (has(values, key)) continue;
      values[key] = current(m, member);
      changed = true;
    }
  }
  std::vector<std::string> drop;
  for (const auto& [key, entry] : values.items()) {
    (void)entry;
    if (!visible || !is_warrior_uid(m, key)) drop.push_back(key);
  }
  for (const std::string& key : drop) values.erase(key);
  return changed || !drop.empty();
}

bool set_visible(RuntimeState& m, bool visible, bool save_node) {
  reconcile(m);
  if (get_bool(m.role_actor_parameters, "visible", true) == visible) {
    return save_node ? m.checkpoint_if_pending() : true;
  }
  Value kept = m.role_actor_parameters;
  m.role_actor_parameters["visible"] = visible;
  reconcile(m);
  if (save_node && !m.checkpoint_if_pending()) {
    m.role_actor_parameters = std::move(kept);
    return false;
  }
  return true;
}

}  // namespace tovel::RoleActorParameters
