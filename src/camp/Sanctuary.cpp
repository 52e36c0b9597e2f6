#include "camp/Sanctuary.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "base/Utf8.hpp"
#include "model/RuntimeState.hpp"
#include "model/ValidationWords.hpp"

namespace tovel::Sanctuary {

namespace {

bool counter(const Value& v) {
  return check::whole(v) && check::real(v) >= 0 && check::real(v) <= static_cast<double>(MAX_COUNTER);
}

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

bool valid(const Value& state, const Value& rules) {
  using namespace check;
  if (!state.is_object() || state.size() != 7) return false;
  for (const char* key : {"version", "known", "target", "escrow", "wins", "run", "last_win"})
    if (!has(state, key)) return false;
  const Value& version = get(state, "version");
  if (!whole(version) || as_int(version) != 1) return false;
  const Value& target = get(state, "target");
  const Value& wins = get(state, "wins");
  if (!counter(target) || !counter(wins) || !counter(get(state, "run"))) return false;

  const Value& materials = get(rules, "materials");
  const Value& known = get(state, "known");
  size_t material_count = materials.is_object() ? materials.size() : 0;
  if (!known.is_array() || known.size() > material_count) return false;
  std::unordered_set<int64_t> seen;
  for (const auto& k : known) {
    if (!counter(k)) return false;
    int64_t row = as_int(k);
    if (!material(rules, row).is_object() || !seen.insert(row).second) return false;
  }

  const Value& escrow = get(state, "escrow");
  if (!escrow.is_array() || static_cast<int64_t>(escrow.size()) > get_int(rules, "escrow_limit", 0)) return false;
  const Value& last_win = get(state, "last_win");
  if (!last_win.is_string() || utf8::length(last_win.get_ref<const std::string&>()) > 80) return false;
  if (as_int(wins) > get_int(rules, "wish_victories", 0)) return false;

  int64_t target_row = as_int(target);
  if (target_row == 0) return escrow.empty() && as_int(wins) == 0;
  if (!seen.count(target_row)) return false;
  const Value& wanted = material(rules, target_row);
  int64_t stage = get_int(wanted, "stage");
  double credit = 0;
  for (const auto& item : escrow) {
    if (!item.is_object()) return false;
    const Value& id = get(item, "id");
    if (!whole(id) || real(id) < 0 || real(id) > static_cast<double>(MAX_COUNTER)) return false;
    const Value& m = material(rules, as_int(id) + 1);
    if (!m.is_object() || get_int(m, "stage") != stage) return false;
    credit += get_real(m, "value");
  }
  if (as_int(wins) > 0 && credit < get_real(wanted, "value") * get_real(rules, "wish_price_multiplier", 0)) return false;
  return true;
}

}  // namespace tovel::Sanctuary
