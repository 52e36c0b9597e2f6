/*
 * Decides from flags in a saved table which help topic a screen should still open, and records
 * topics as read. pending picks at most one candidate from the screen name and drops it when seen
 * finds its flag set; opened sets that flag, which silences pending for the topic. Topics count
 * from 1 and rows from 0, so topic n sits in row n - 1, cell 0.
 */
#include "model/HelpHints.hpp"

#include "model/DataRows.hpp"
#include "model/DataTables.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::HelpHints {

namespace {

bool has_teacher(const RuntimeState& m) {
  for (const Value& member : m.members) {
    if (get_int(member, "kind") == 2) return true;
  }
  return false;
}

}  // namespace

bool seen(const RuntimeState& m, int64_t topic) {
  if (topic < 1 || topic > TOPICS) return false;
  return cell_number(get(get(m.saved_table(FLAGS), topic - 1), 0)) > 0;
}

int64_t pending(const RuntimeState& m, std::string_view context, const Value& member, std::string_view parent,
                bool from_tavern) {
  int64_t topic = 0;
  if (context == "adventure") {
    if (!seen(m, 1)) {
      topic = 1;
    } else if (from_tavern && has_teacher(m)) {
      topic = 7;
    }
  } else if (context == "tavern") {
    topic = 10;
  } else if (context == "battle") {
    topic = 4;
  } else if (context == "party") {
    if (get_int(member, "kind") == 1 && parent != "battle" && parent != "training") topic = 9;
  } else if (context == "team") {
    topic = 11;
  } else if (context == "inventory") {
    if (m.data_value(data_row::MIXER) == 1.0) topic = 14;
  } else if (context == "music") {
    topic = 15;
  }
  return topic > 0 && !seen(m, topic) ? topic : 0;
}

bool opened(RuntimeState& m, int64_t topic) {
  if (topic < 1 || topic > TOPICS) return m.fail(UNKNOWN_TOPIC);
  if (seen(m, topic)) return true;
  // Taken before the table is touched, because commit needs the state without the padding and the
  // new flag.
  Value before = m.snapshot();
  Value& rows = m.saved_table_mut(FLAGS);
  if (!rows.is_array()) rows = Value::array();
  while (static_cast<int64_t>(rows.size()) < topic) rows.push_back(Value::array({0}));
  Value& row = rows[static_cast<size_t>(topic - 1)];
  if (!row.is_array() || row.empty()) row = Value::array({0});
  row[0] = 1;
  return m.commit(before, "help_read", {{"topic", topic}});
}

}  // namespace tovel::HelpHints
