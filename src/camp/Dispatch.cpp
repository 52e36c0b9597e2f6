#include "camp/Dispatch.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::Dispatch {

void initialize(RuntimeState& m) {
  if (m.dispatch.is_object() && !m.dispatch.empty()) return;
  m.dispatch = {{"roster", Value::array()}, {"letters", Value::array()}, {"next_letter_id", 1},
                {"last_day", ""},           {"history", Value::array()}};
}

void project(RuntimeState& m) {
  initialize(m);
  Value units = Value::array();
  for (const Value& u : get_array(m.dispatch, "roster")) {
    if (get_text(u, "status") != "active") continue;
    units.push_back(Value::array(
        {get(u, "name"), get(u, "rank"), get(u, "attack"), get(u, "defense"), get(u, "remaining"), get(u, "merits")}));
  }
  Value letters = Value::array();
  for (const Value& l : get_array(m.dispatch, "letters")) {
    if (get_bool(l, "claimed") || has(l, "items")) continue;
    letters.push_back(Value::array({get(l, "name"), get(l, "xp"), get(l, "gold"), get(l, "text")}));
  }
  m.saved_table_mut("保存_战场角色表_Table") = std::move(units);
  m.saved_table_mut("保存_前线功绩表_Table") = std::move(letters);
}

}  // namespace tovel::Dispatch
