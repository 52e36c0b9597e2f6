#include "camp/Sanctuary.hpp"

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
