#include "camp/Dispatch.hpp"

#include <algorithm>

#include "base/Clock.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Dispatch {

void initialize(RuntimeState& m) {
  // Fills what is missing and keeps what is there.
  if (!m.dispatch.is_object()) m.dispatch = Value::object();
  static const Value defaults = {{"roster", Value::array()}, {"letters", Value::array()}, {"next_letter_id", 1},
                                 {"last_day", ""},           {"history", Value::array()}};
  for (const auto& [key, value] : defaults.items()) {
    if (!has(m.dispatch, key)) m.dispatch[key] = value;
  }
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

bool daily_internal(RuntimeState& m, int64_t now, int64_t offset) {
  initialize(m);
  const std::string day = Clock::day_key(now, static_cast<int>(offset));
  if (get_text(m.dispatch, "last_day") == day) return false;
  m.dispatch["last_day"] = day;
  return true;
}

void deliver_loot(RuntimeState& m, const Value& items, bool quest_victory) {
  if (!items.is_array() || items.empty()) return;
  initialize(m);
  const int64_t now = m.mail_time();
  const int64_t id = std::max<int64_t>(1, get_int(m.dispatch, "next_letter_id", 1));
  m.dispatch["next_letter_id"] = id + 1;
  Value letter = {{"id", id},
                  {"uid", 0},
                  {"name", "战利品补寄"},
                  {"day", Clock::day_key(now, m.clock().tz_offset_minutes())},
                  {"text", "仓库装不下的战利品已寄到这里。"},
                  {"xp", 0},
                  {"gold", 0},
                  {"claimed", false},
                  {"read", true},
                  {"delivery_at", now},
                  {"expires_at", now + LOOT_MAIL_LIFETIME},
                  {"items", items},
                  {"quest_victory", quest_victory}};
  Value& letters = m.dispatch["letters"];
  letters.insert(letters.begin(), std::move(letter));
}

bool expire_loot(RuntimeState& m) {
  const Value& letters = get_array(m.dispatch, "letters");
  if (letters.empty()) return false;
  const int64_t now = m.mail_time();
  Value kept = Value::array();
  int64_t removed = 0;
  for (const Value& letter : letters) {
    if (has(letter, "items") && get_int(letter, "expires_at") <= now) {
      ++removed;
    } else {
      kept.push_back(letter);
    }
  }
  if (removed == 0) return false;
  Value before = m.snapshot();
  m.dispatch["letters"] = std::move(kept);
  return m.commit(before, "loot_mail_expire", {{"count", removed}});
}

}  // namespace tovel::Dispatch
