#include "camp/Sanctuary.hpp"

#include <algorithm>
#include <string>

#include "model/RecordChecks.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Sanctuary {

namespace {

const Value& material(const Value& rules, int64_t row) {
  return get(get(rules, "materials"), std::to_string(row));
}

}  // namespace

void initialize(RuntimeState& m) {
  if (!m.progression.is_object()) m.progression = Value::object();
  Value* s = find(m.progression, "sanctuary");
  if (!s || !s->is_object() || s->empty()) {
    m.progression["sanctuary"] = {{"version", 1}, {"known", Value::array()}, {"target", 0}, {"escrow", Value::array()},
                                  {"wins", 0},    {"run", 0},                {"last_win", ""}};
    return;
  }
  if (Value* known = find(*s, "known"); known && known->is_array()) {
    for (Value& id : *known) id = as_int(id);
  }
}

void observe(RuntimeState&) {}

void begin_run(RuntimeState& m) {
  initialize(m);
  Value& s = m.progression["sanctuary"];
  s["run"] = std::min<int64_t>(MAX_COUNTER, get_int(s, "run") + 1);
  s["last_win"] = "";
}

namespace {

// A tower token of this run: "<run>:tower:<floor>"; -1 otherwise.
int64_t tower_floor_of(const std::string& token, const std::string& run_prefix) {
  const std::string head = run_prefix + "tower:";
  if (token.rfind(head, 0) != 0) return -1;
  const std::string tail = token.substr(head.size());
  if (tail.empty() || tail.find_first_not_of("0123456789") != std::string::npos || tail.size() > 15) return -1;
  return std::stoll(tail);
}

}  // namespace

void victory(RuntimeState& m, const std::string& room) {
  initialize(m);
  Value& s = m.progression["sanctuary"];
  const int64_t run = get_int(s, "run");
  if (run <= 0) return;
  const std::string prefix = std::to_string(run) + ":";
  const std::string token = prefix + room;
  const std::string last = get_text(s, "last_win");
  if (token == last) return;
  const int64_t last_floor = tower_floor_of(last, prefix);
  const int64_t floor = tower_floor_of(token, prefix);
  if (last_floor >= 0 && floor >= 0 && floor <= last_floor) return;
  s["last_win"] = token;
  const int64_t target = get_int(s, "target");
  if (target == 0) return;
  const Value& rules = get_object(m.rules(), "sanctuary");
  const Value& wanted = material(rules, target);
  if (!wanted.is_object() || get_int(wanted, "stage") > m.data_int(10)) return;
  double credit = 0;
  for (const Value& item : get_array(s, "escrow")) credit += get_real(material(rules, get_int(item, "id") + 1), "value");
  if (credit < get_real(wanted, "value") * get_real(rules, "wish_price_multiplier", 0)) return;
  const int64_t needed = get_int(rules, "wish_victories", 0);
  const int64_t wins = get_int(s, "wins");
  if (wins >= needed) return;
  s["wins"] = wins + 1;
  if (wins + 1 == needed) m.queue_presentation({{"kind", "wish_ready"}});
}

bool valid(const Value& state, const Value& rules) { return RecordChecks::sanctuary(state, rules); }

}  // namespace tovel::Sanctuary
