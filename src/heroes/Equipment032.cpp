#include "heroes/Equipment032.hpp"

#include <algorithm>

#include "model/RuntimeState.hpp"
#include "model/ValidationWords.hpp"

namespace tovel::Equipment032 {

namespace {

const char* const ITEM_TABLE = "3_道具配置表_Table";

// Each element, read as a number (a text that is no number reads as 0),
// must be finite.
bool finite_cells(const Value& cells) {
  for (const auto& c : cells)
    if (c.is_number() && !check::finite(c)) return false;
  return true;
}

}  // namespace

bool valid(const Value& g) {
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

bool valid_stars(const Value& rolls) {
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

bool active(const RuntimeState& m) { return m.balance("equipment032"); }

int64_t rank(const RuntimeState& m, int64_t row) {
  return std::clamp<int64_t>(to_int(m.number(ITEM_TABLE, row, 24)), 1, 11);
}

int64_t slot(const RuntimeState& m, int64_t row) { return to_int(m.number(ITEM_TABLE, row, 7)) - 11; }

bool limit_offline(const RuntimeState& m, int64_t row, int64_t licence) {
  if (!active(m)) return true;
  const int64_t s = slot(m, row);
  if (s < 0 || s > 6) return true;
  return rank(m, row) <= licence;
}

int64_t equipment_index(RuntimeState& m, const std::vector<int64_t>& pool) {
  if (pool.empty()) return 0;
  return m.rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1);
}

}  // namespace tovel::Equipment032
