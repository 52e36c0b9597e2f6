// Checks of saved records whose behaviour lives in a rule module: the save
// check is the model's, so their shape is checked here.
#include "model/RecordChecks.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "base/Utf8.hpp"
#include "model/ValidationWords.hpp"

namespace tovel::RecordChecks {

namespace {

bool counter(const Value& v) {
  return check::whole(v) && check::real(v) >= 0 && check::real(v) <= static_cast<double>(SANCTUARY_MAX_COUNTER);
}

const Value& material(const Value& rules, int64_t row) {
  return get(get(rules, "materials"), std::to_string(row));
}

const Value& empty_entry() {
  static const Value v = Value::object();
  return v;
}

}  // namespace

const Value& visual_actor(const Value& contract, int64_t id) {
  const Value* entry = find(get(contract, "actors"), std::to_string(id));
  return entry && entry->is_object() ? *entry : empty_entry();
}

bool sanctuary(const Value& state, const Value& rules) {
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
    if (!whole(id) || real(id) < 0 || real(id) > static_cast<double>(SANCTUARY_MAX_COUNTER)) return false;
    const Value& m = material(rules, as_int(id) + 1);
    if (!m.is_object() || get_int(m, "stage") != stage) return false;
    credit += get_real(m, "value");
  }
  if (as_int(wins) > 0 && credit < get_real(wanted, "value") * get_real(rules, "wish_price_multiplier", 0)) return false;
  return true;
}

bool auxiliary(const Value& state, const Value& visual_contract) {
  using namespace check;
  if (!state.is_object()) return false;
  if (state.empty()) return true;
  if (!at_least(get(state, "clock"), 0)) return false;
  const Value& next_id = get(state, "next_id");
  if (!whole(next_id) || real(next_id) < 1) return false;
  const Value& objects = get(state, "objects");
  if (!objects.is_array()) return false;
  double clock = real(get(state, "clock"));
  std::unordered_set<int64_t> ids;
  for (const auto& o : objects) {
    if (!o.is_object()) return false;
    if (!all_finite(o, {"id", "actor", "owner", "origin_x", "origin_y", "age", "rise", "born_at", "facing"})) return false;
    if (!whole(get(o, "id")) || !whole(get(o, "actor")) || !whole(get(o, "owner"))) return false;
    if (!text_is(get(o, "kind"), "burst")) return false;
    int64_t actor = as_int(get(o, "actor"));
    if (actor != 80 && actor != 82) return false;
    if (real(get(o, "facing")) != 1) return false;
    double id = real(get(o, "id"));
    if (id < 1 || id >= real(next_id) || !ids.insert(as_int(get(o, "id"))).second) return false;
    if (real(get(o, "owner")) < 1) return false;
    if (real(get(o, "age")) != 0) return false;
    if (!within(get(o, "born_at"), 0, clock + 0.000001)) return false;
    const Value& aux = get(visual_actor(visual_contract, actor), "auxiliary");
    const Value& low = get(aux, "rise_min");
    const Value& high = get(aux, "rise_max");
    if (!finite(low) || !finite(high)) return false;
    if (!within(get(o, "rise"), real(low), real(high))) return false;
  }
  return true;
}

namespace {

// Each element, read as a number (a text that is no number reads as 0),
// must be finite.
bool finite_cells(const Value& cells) {
  for (const auto& c : cells)
    if (c.is_number() && !check::finite(c)) return false;
  return true;
}

}  // namespace

bool gear_roll(const Value& g) {
  using namespace check;
  if (!g.is_object()) return false;
  auto version = integer(get(g, "version"));
  auto rarity = integer(get(g, "rarity"));
  auto rank = integer(get(g, "rank"));
  auto quality = integer(get(g, "quality"));
  auto enhance = integer(get(g, "enhance"));
  auto failures = integer(get(g, "failures"));
  if (!version || *version != 1) return false;
  if (!rarity || *rarity < 0 || *rarity > 3) return false;
  if (!rank || *rank < 1 || *rank > 11) return false;
  const Value& source = get(g, "source");
  if (!source.is_string()) return false;
  if (std::find(SOURCES.begin(), SOURCES.end(), source.get_ref<const std::string&>()) == SOURCES.end()) return false;
  const Band& band = BANDS[static_cast<size_t>(*rarity)];
  if (!quality || *quality < band.low || *quality > band.high) return false;
  if (!enhance || *enhance < 0 || *enhance > MAX_GOLD_LEVEL) return false;
  if (!failures || *failures < 0 || *failures > 2) return false;

  const Value& base = get(g, "base");
  const Value& enchant = get(g, "enchant");
  if (!base.is_array() || base.size() != 12 || !finite_cells(base)) return false;
  if (!enchant.is_array() || (!enchant.empty() && enchant.size() != 12) || !finite_cells(enchant)) return false;

  const Value& affixes = get(g, "affixes");
  if (!affixes.is_array()) return false;
  if (static_cast<int64_t>(affixes.size()) > std::max<int64_t>(0, *rarity - 1)) return false;
  bool seen[12] = {};
  for (const auto& a : affixes) {
    if (!a.is_array() || a.size() != 2) return false;
    auto cell = integer(a[0]);
    if (!cell || *cell < 2 || *cell > 11 || seen[*cell]) return false;
    seen[*cell] = true;
    if (!above(a[1], 0)) return false;
  }
  return true;
}

bool star_rolls(const Value& rolls) {
  using namespace check;
  if (!rolls.is_array() || static_cast<int64_t>(rolls.size()) > MAX_STARS) return false;
  for (const auto& r : rolls) {
    if (!r.is_array() || r.size() != 2) return false;
    if (!whole(r[0])) return false;
    if (std::find(STAR_CELLS.begin(), STAR_CELLS.end(), as_int(r[0])) == STAR_CELLS.end()) return false;
    if (!above(r[1], 0)) return false;
  }
  return true;
}

}  // namespace tovel::RecordChecks
