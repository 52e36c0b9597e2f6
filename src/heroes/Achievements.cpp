#include "heroes/Achievements.hpp"

#include <utility>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Files.hpp"

namespace tovel::Achievements {

namespace {
// Catalogue cache per files root: the catalogue is shipped data, so one
// parse serves every model that reads the same folder.
struct Catalogue {
  std::string path;
  Value entries = Value::array();
};
Catalogue& cache() {
  static Catalogue c;
  return c;
}
}  // namespace

const Value& entries(RuntimeState& m) {
  Catalogue& c = cache();
  std::string path = m.files().data_path("achievements.json");
  if (c.path == path && !c.entries.empty()) return c.entries;
  c.path = path;
  c.entries = Value::array();
  if (auto parsed = read_json_file(m.files(), path, JsonShape::ARRAY)) c.entries = std::move(*parsed);
  return c.entries;
}

Value fresh() {
  return {{"unlocked", Value::object()},      {"wine_sales", 0.0},
          {"jobs", Value::object()},          {"special_guests", Value::object()},
          {"training_cap_gain", Value::object()}, {"battle_records", Value::object()},
          {"natural_training_count", 0},      {"quest_rune_types", 0}};
}

void unlock(RuntimeState& m, const std::string& id) {
  if (!m.achievement_state.is_object()) m.achievement_state = fresh();
  Value& unlocked = m.achievement_state["unlocked"];
  if (!unlocked.is_object()) unlocked = Value::object();
  if (has(unlocked, id)) return;
  unlocked[id] = m.clock().unix_seconds();
}

bool unlocked(const RuntimeState& m, const std::string& id) {
  return has(get_object(m.achievement_state, "unlocked"), id);
}

void migrate_tower(RuntimeState& m) {
  int64_t cleared = m.data_int(data_row::TOWER_FLOOR) - 1;
  if (cleared >= 1) unlock(m, "D01");
  static const std::pair<int64_t, const char*> MILESTONES[] = {{10, "D02"}, {50, "D03"}, {100, "D04"}, {300, "D05"}};
  for (const auto& [floor, id] : MILESTONES) {
    if (cleared >= floor) unlock(m, id);
  }
}

void observe_commit(RuntimeState&, const Value&, const std::string&, const Value&) {}

void reconcile(RuntimeState&) {}

Value platform_steps(RuntimeState&) { return Value::object(); }

}  // namespace tovel::Achievements
