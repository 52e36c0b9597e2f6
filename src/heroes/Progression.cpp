#include "heroes/Progression.hpp"

#include <algorithm>

#include "camp/Sanctuary.hpp"
#include "model/LocalRecords.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Progression {

void initialize(RuntimeState& m) {
  // Fills what is missing and keeps what is there: an older save may hold
  // only some of the record.
  if (!m.progression.is_object()) m.progression = Value::object();
  const Value defaults = {{"exam", {{"state", "idle"}}}, {"quests", Value::array()}, {"next_quest_id", 1},
                          {"quest_batch", 0},           {"quest_day", ""},          {"watermark", m.last_seen}};
  for (const auto& [key, value] : defaults.items()) {
    if (!has(m.progression, key)) m.progression[key] = value;
  }
  LocalRecords::initialize(m);
  Sanctuary::initialize(m);
}

void project(RuntimeState& m) {
  Value rows = Value::array();
  for (const Value& quest : get_array(m.progression, "quests")) rows.push_back(get(quest, "raw"));
  m.saved_table_mut("保存_任务表_Table") = std::move(rows);
}

bool refresh_exam(RuntimeState& m) {
  Value* exam = find(m.progression, "exam");
  if (exam && get_text(*exam, "state") == "waiting") {
    (*exam)["state"] = "ready";
    m.set_data_cell(data_row::EXAM_FLAGS, 0, 1);
    m.set_data_cell(data_row::EXAM_FLAGS, 1, 0);
  }
  return true;
}

int64_t difficulty(const RuntimeState& m) {
  const int64_t rows = std::max<int64_t>(1, static_cast<int64_t>(m.table(DIFFICULTY_TABLE).size()));
  return std::clamp<int64_t>(m.data_int(data_row::DIFFICULTY), 1, rows);
}

}  // namespace tovel::Progression
