/*
 * Rolls gear stats and plans or applies gold levels, enchants and stars, with the item itself as
 * the only lasting state. A rolled item keeps its ingredients in `gear_roll` (base, quality,
 * affixes, enhance level, enchant), and `rebuild` recomputes the stat cells from them, so a change
 * is made in the roll first and the cells follow. An item without a roll starts from its plain
 * cells; its first change of gold level captures a base, from which later changes are rebuilt.
 * Plans for gold and stars only read state and return either an `error` or the chance and outcome.
 * Functions that draw random numbers take a mutable `RuntimeState`, so the order of their draws is
 * part of the result.
 */
#include "heroes/Equipment032.hpp"

#include "model/RecordChecks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "heroes/ItemCells.hpp"
#include "model/RuntimeState.hpp"
#include "model/ValidationWords.hpp"

namespace tovel::Equipment032 {

// A pool may hold the slot's own innate cell, such as cell 2 in slot 0. The affix is still not
// multiplied by gold levels, because `rebuild` adds affixes after `scaled_base`.
const std::array<std::vector<int64_t>, 7> POOLS = {{{2, 6, 7, 8}, {3, 5, 9}, {3, 4, 9}, {3, 5, 6}, {2, 6, 7}, {3, 4, 9, 11},
                                                    {2, 6, 7, 8, 9}}};
// For slots 0 to 5 no pool holds the slot's innate cell. Slot 6 takes its innate cells from the
// table row, so `star_ranges` has to filter its pool for each item and may end up with nothing.
const std::array<std::vector<int64_t>, 7> STAR_POOLS = {{{6, 7, 8}, {6, 9}, {3, 9}, {6, 9}, {7, 8}, {3, 6}, {3, 6, 7, 8, 9}}};

namespace {

using item_cells::ITEMS;
using item_cells::number;
using item_cells::raw;
using item_cells::row_of;
using item_cells::set_raw;

std::array<double, 12> twelve(const Value& list) {
  std::array<double, 12> out{};
  for (size_t i = 0; i < 12; ++i) out[i] = as_real(get(list, static_cast<int64_t>(i)));
  return out;
}

Value to_list(const std::array<double, 12>& cells) {
  Value out = Value::array();
  for (double d : cells) out.push_back(number(d));
  return out;
}

int64_t source_index(std::string_view source) {
  for (size_t i = 0; i < SOURCES.size(); ++i)
    if (SOURCES[i] == source) return static_cast<int64_t>(i);
  return 3;  // unknown sources roll as "quest"
}

bool has_roll(const Value& item) { return get(item, "gear_roll").is_object(); }

// The slot comes from the item's table row, not from a field on the item.
int64_t item_slot(const RuntimeState& m, const Value& item) { return slot(m, row_of(item)); }

bool gear_slot(int64_t s) { return s >= 0 && s <= 6; }

// "需要 %s 许可证..." style texts with one name and an optional number.
std::string fill(std::string text, const std::string& name, int64_t n = -1) {
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  if (auto at = text.find("%d"); at != std::string::npos && n >= 0) text.replace(at, 2, std::to_string(n));
  return text;
}

Value error(const std::string& text) { return Value{{"error", text}}; }

double permit(const RuntimeState& m) { return m.data_value(data_row::DIFFICULTY); }

// The count lives in the roll for rolled gear and in a top-level field for other items;
// `gold_upgrade` writes it back to the same two places.
int64_t failures_of(const Value& item) {
  if (has_roll(item)) return get_int(get(item, "gear_roll"), "failures");
  return get_int(item, "gold_failures");
}

// Amounts shown in the roll line: fractions as percent, basis points as percent.
std::string shown_amount(int64_t cell, double amount) {
  // Cells 4 and 8 hold fractions, so 0.0125 becomes 1.25; cells 5 to 7 hold basis points, so 250
  // becomes 2.5. Other cells are shown as they are.
  double v = amount;
  if (cell == 4 || cell == 8) v = amount * 100;
  if (cell >= 5 && cell <= 7) v = amount * 0.01;
  v = std::round(v * 100) / 100;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  // The text has two decimals at this point. Trailing zeros are cut, but one is put back after a
  // bare point: 2.50 reads "2.5" and 3.00 reads "3.0".
  std::string s(buf, res.ptr);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.push_back('0');
  return s;
}

}  // namespace

// One check of a saved roll, shared with the save check.
bool valid(const Value& g) { return RecordChecks::gear_roll(g); }

bool valid_stars(const Value& rolls) { return RecordChecks::star_rolls(rolls); }

bool active(const RuntimeState& m) { return m.balance("equipment032"); }

// The clamp lets callers use rank - 1 as an index into the 11-entry budget tables whatever the
// column holds.
int64_t rank(const RuntimeState& m, int64_t row) {
  return std::clamp<int64_t>(to_int(m.number(ITEMS, row, 24)), 1, RANKS);
}

// Column values 11 to 17 become slots 0 to 6. Other rows give a number outside that range, so
// callers test it with `gear_slot` before indexing by slot.
int64_t slot(const RuntimeState& m, int64_t row) { return to_int(m.number(ITEMS, row, 7)) - 11; }

// Floor 100 gives rank 5, since 95 is the last threshold it reaches and 135 is the next. A floor
// below 1 still gives rank 1. The loop keeps the last match, so `FLOORS` must stay in ascending
// order.
int64_t tower_rank(int64_t floor) {
  int64_t best = 1;
  for (size_t i = 0; i < FLOORS.size(); ++i)
    if (FLOORS[i] <= floor) best = static_cast<int64_t>(i) + 1;
  return best;
}

// Each cap is a rank value times a slot factor: cell 3 at rank 3 in slot 6 is 1550 * 0.43 = 666.5.
// Cells 9, 10 and 11 have no slot factor and are the same in every slot. Both arguments are
// clamped, so callers that care about non-gear must check the slot first.
std::array<double, 12> budget(int64_t q, int64_t s) {
  std::array<double, 12> out{};
  const size_t r = static_cast<size_t>(std::clamp<int64_t>(q, 1, RANKS) - 1);
  const size_t k = static_cast<size_t>(std::clamp<int64_t>(s, 0, 6));
  out[2] = ATTACK[r] * ATK_SLOT[k];
  out[3] = LIFE[r] * HP_SLOT[k];
  out[4] = RED[r] * RED_SLOT[k];
  out[5] = DODGE[r] * DODGE_SLOT[k];
  out[6] = HIT[r] * HIT_SLOT[k];
  out[7] = CRIT[r] * CRIT_SLOT[k];
  out[8] = CRIT_DAMAGE[r] * CRIT_SLOT[k];
  out[9] = LIFE[r] * 0.085;
  out[10] = IQ[r];
  out[11] = GROWTH[r];
  return out;
}

// A non-finite value becomes 0 so that it can't reach a stored cell. Cells 0 and 1 pass through
// unrounded.
double clean(int64_t cell, double value) {
  if (!std::isfinite(value)) return 0;
  switch (cell) {
    case 2: case 3: case 5: case 6: case 7: case 9: case 10:
      return std::round(value);
    case 4: case 8: case 11:
      return std::floor(value * 10000 + 0.5) / 10000;
    default:
      return value;
  }
}

// Level 7 gives 1 + 90 / 100 = 1.9. Levels outside 0 to 20 take the nearest end of the table.
double level_multiplier(int64_t level) {
  return 1 + GOLD_STAT_BONUS_PCT[static_cast<size_t>(std::clamp<int64_t>(level, 0, MAX_GOLD_LEVEL))] / 100;
}

// Walks the weights, subtracting each from a draw of 1 to 100. For "elite" a draw of 80 leaves 54,
// then 1, then -18, which is rarity 2. A zero weight can't be picked, because what is left is
// still above 0 when it is reached. Each row of weights must sum to 100, or the remainder falls to
// rarity 0.
int64_t draw_rarity(RuntimeState& m, const std::string& source) {
  const auto& weights = WEIGHTS[static_cast<size_t>(source_index(source))];
  int64_t left = m.rng.randi_range(1, 100);
  for (size_t r = 0; r < weights.size(); ++r) {
    left -= weights[r];
    if (left <= 0) return static_cast<int64_t>(r);
  }
  return 0;
}

// The draws run in a fixed order: rarity, quality, then a cell and a percentage for each affix.
// Reordering them changes what a given random state produces. The base is read from the item's
// current cells, so stamping must happen while these are still the plain table stats; a second
// stamp would take the boosted cells as the base.
void stamp(RuntimeState& m, Value& item, const std::string& source) {
  const int64_t s = item_slot(m, item);
  if (!active(m) || !gear_slot(s) || source.empty()) return;
  const int64_t q = rank(m, row_of(item));
  const auto caps = budget(q, s);
  std::array<double, 12> base{};
  for (int64_t c = 0; c < 12; ++c) base[c] = raw(item, c);
  for (int64_t c = 2; c <= 11; ++c) base[c] = clean(c, std::min(base[c], caps[c]));
  // A weapon must be worth its rank even when the table undersells it.
  if (s == 0 && q >= 2) base[2] = clean(2, std::max(base[2], 0.68 * caps[2]));
  // A preview writes the capped cells and leaves before the first draw, so it neither uses up
  // random numbers nor adds a roll to the item.
  if (source == "preview") {
    for (int64_t c = 2; c <= 11; ++c) set_raw(item, c, base[c]);
    item["attack"] = number(base[2]);
    return;
  }
  const int64_t rarity = draw_rarity(m, source);
  const Band band = BANDS[static_cast<size_t>(rarity)];
  const int64_t quality = m.rng.randi_range(band.low, band.high);
  // A cell is left out when even the smallest affix, 5% of its cap, rounds to 0. In slot 4 at rank
  // 1 the cap of cell 2 is 65 * 0.13 = 8.45, and 5% of that is 0.42, so it can't be drawn; at rank
  // 2 it is 0.94, which rounds to 1.
  std::vector<int64_t> pool;
  for (int64_t c : POOLS[static_cast<size_t>(s)])
    if (clean(c, caps[c] * 0.05) > 0) pool.push_back(c);
  Value affixes = Value::array();
  const int64_t count = rarity == 2 ? 1 : rarity == 3 ? 2 : 0;
  for (int64_t i = 0; i < count && !pool.empty(); ++i) {
    const int64_t at = m.rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1);
    const int64_t cell = pool[static_cast<size_t>(at)];
    // Removing the drawn cell keeps two affixes of one item from landing on the same stat.
    pool.erase(pool.begin() + at);
    // Rarity 2 has one affix of 5 to 9% of the cap, rarity 3 has two of 5 to 8%.
    // `craft_preview_grades` repeats the upper bounds as 0.09 and 0.08, so change them together.
    const int64_t pct = m.rng.randi_range(5, rarity == 2 ? 9 : 8);
    const double amount = clean(cell, caps[cell] * static_cast<double>(pct) / 100);
    if (amount > 0) affixes.push_back(Value::array({cell, number(amount)}));
  }
  // The base is stored after capping but before quality, since `scaled_base` applies quality on
  // every rebuild. An empty `enchant` list means the item is not enchanted.
  item["gear_roll"] = Value{{"version", 1},          {"rank", q},          {"source", source},
                            {"rarity", rarity},      {"quality", quality}, {"base", to_list(base)},
                            {"affixes", affixes},    {"enhance", 0},       {"failures", 0},
                            {"enchant", Value::array()}};
  rebuild(m, item);
}

// Quality raises every positive cell, the gold level only the innate ones. A base of 100 with
// quality 10 at level 5 becomes 100 * 1.1 * 1.5 = 165 on an innate cell and 110 on another. The
// results are not rounded; callers add their bonuses first.
std::array<double, 12> scaled_base(const RuntimeState& m, const Value& item) {
  const Value& roll = get(item, "gear_roll");
  std::array<double, 12> out = twelve(get_array(roll, "base"));
  const double quality = as_real(get(roll, "quality"));
  const int64_t enhance = get_int(roll, "enhance");
  const int64_t mask = innate_stat_mask(m, item);
  for (int64_t c = 2; c <= 11; ++c) {
    if (out[c] <= 0) continue;
    out[c] *= 1 + quality / 100;
    if (enhance > 0 && (mask & (int64_t{1} << c))) out[c] *= level_multiplier(enhance);
  }
  return out;
}

void add_star_bonuses(std::array<double, 12>& stats, const Value& item) {
  for (const Value& star : get_array(item, "star_rolls")) {
    const int64_t cell = as_int(get(star, 0));
    if (cell >= 0 && cell < 12) stats[cell] += as_real(get(star, 1));
  }
}

// Enchant, affix and star amounts are added after the multipliers, so gold levels never scale
// them. Rounding happens once, on the final sum, which keeps repeated rebuilds from drifting.
// Cells 2 to 13 are overwritten, so a stat written straight to a cell is lost unless the roll or
// the star list holds it too.
void rebuild(const RuntimeState& m, Value& item) {
  if (!has_roll(item)) return;
  const Value& roll = get(item, "gear_roll");
  std::array<double, 12> stats = scaled_base(m, item);
  const Value& enchant_cells = get_array(roll, "enchant");
  const bool enchanted = !enchant_cells.empty();
  if (enchanted)
    for (int64_t c = 2; c <= 11; ++c) stats[c] += as_real(get(enchant_cells, c));
  for (const Value& a : get_array(roll, "affixes")) {
    const int64_t cell = as_int(get(a, 0));
    if (cell >= 2 && cell <= 11) stats[cell] += as_real(get(a, 1));
  }
  add_star_bonuses(stats, item);
  for (int64_t c = 2; c <= 11; ++c) set_raw(item, c, clean(c, stats[c]));
  set_raw(item, 12, static_cast<double>(get_int(roll, "enhance")));
  set_raw(item, 13, enchanted ? 1 : 0);
  item_cells::sync_attack(item);
  item["enchanted"] = enchanted;
}

// Slots 0 to 5 have exactly one bit: slot 0 gives 1 << 2 = 4. Slot 6 sets a bit for each positive
// table stat, where cell c is read from column c + 9. Other slots give 0, so nothing is
// multiplied.
int64_t innate_stat_mask(const RuntimeState& m, const Value& item) {
  const int64_t s = item_slot(m, item);
  if (s >= 0 && s <= 5) return int64_t{1} << INNATE_SLOT_STAT[static_cast<size_t>(s)];
  if (s != 6) return 0;
  int64_t mask = 0;
  for (int64_t c = 2; c <= 11; ++c)
    if (m.number(ITEMS, row_of(item), c + 9) > 0) mask |= int64_t{1} << c;
  return mask;
}

// The result is a position in `pool`, not an item row. A slot is drawn first, so the number of
// rows it has doesn't matter: nine slot 0 rows and one slot 1 row still split 24 to 12. Slots
// missing from the pool are left out of the total, and their share goes to the others.
int64_t equipment_index(RuntimeState& m, const std::vector<int64_t>& pool) {
  if (pool.empty()) return 0;
  std::array<std::vector<int64_t>, 7> by_slot;
  for (size_t i = 0; i < pool.size(); ++i) {
    const int64_t s = slot(m, pool[i]);
    if (gear_slot(s)) by_slot[static_cast<size_t>(s)].push_back(static_cast<int64_t>(i));
  }
  int64_t total = 0;
  for (size_t s = 0; s < 7; ++s)
    if (!by_slot[s].empty()) total += DROP_SLOT[s];
  // A pool without gear has no slot to weigh: any of its rows.
  if (total <= 0) return m.rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1);
  int64_t left = m.rng.randi_range(1, total);
  for (size_t s = 0; s < 7; ++s) {
    if (by_slot[s].empty()) continue;
    left -= DROP_SLOT[s];
    if (left <= 0) {
      const auto& rows = by_slot[s];
      return rows[static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(rows.size()) - 1))];
    }
  }
  return 0;
}

// The row stands if its rank is within the limit; otherwise a random row of the same slot with
// exactly the limiting rank replaces it. The limit is the lower of the floor's rank and the
// `DIFFICULTY` value. Without a matching row the result is 0, so the caller must handle having no
// item.
int64_t tower_item(RuntimeState& m, int64_t row, int64_t floor) {
  const int64_t s = slot(m, row);
  if (!active(m) || !gear_slot(s)) return row;
  const int64_t q = std::min<int64_t>(tower_rank(floor), m.data_int(data_row::DIFFICULTY));
  if (rank(m, row) <= q) return row;
  std::vector<int64_t> rows;
  const int64_t last = static_cast<int64_t>(m.table(ITEMS).size());
  for (int64_t r = 4; r <= last; ++r)
    if (slot(m, r) == s && rank(m, r) == q) rows.push_back(r);
  if (rows.empty()) return 0;
  return rows[static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(rows.size()) - 1))];
}

bool limit_offline(const RuntimeState& m, int64_t row, int64_t licence) {
  if (!active(m)) return true;
  const int64_t s = slot(m, row);
  if (!gear_slot(s)) return true;
  return rank(m, row) <= licence;
}

Value craft_preview_grades(const RuntimeState& m, const Value& item) {
  Value out = Value::object();
  const int64_t s = item_slot(m, item);
  if (!active(m) || !gear_slot(s)) return out;
  // Index 1 is "craft" in `SOURCES`. Its weights allow rarities 1 and 2, so the best case is 17%
  // quality and a 9% affix.
  const auto& craft = WEIGHTS[1];
  double quality_max = 0;
  for (size_t r = 0; r < 4; ++r)
    if (craft[r] > 0) quality_max = std::max(quality_max, static_cast<double>(BANDS[r].high) / 100);
  double affix_max = 0;
  if (craft[2] > 0) affix_max = std::max(affix_max, 0.09);
  if (craft[3] > 0) affix_max = std::max(affix_max, 0.08);
  const auto caps = budget(rank(m, row_of(item)), s);
  const auto& pool = POOLS[static_cast<size_t>(s)];
  for (int64_t c = 2; c <= 11; ++c) {
    const double base = raw(item, c);
    const double quality_gain = std::max(base, 0.0) * quality_max;
    // The same test as in `stamp`: a cell counts as pooled only if its smallest affix would not
    // round away.
    const bool pooled = std::find(pool.begin(), pool.end(), c) != pool.end() && clean(c, caps[c] * 0.05) > 0;
    const double affix_gain = pooled ? clean(c, caps[c] * affix_max) : 0;
    // The gain is measured after rounding, so one too small to change the stored value is left out
    // of the result.
    const double gain = clean(c, base + quality_gain + affix_gain) - base;
    if (gain <= 0) continue;
    // Grades compare the gain with the cap. With a cap of 100, an unpooled base of 30 can gain
    // 5.1, stored as 5, for grade 1; a pooled base of 100 can gain 17 + 9 = 26, for grade 3.
    out[std::to_string(c)] = gain <= caps[c] * 0.06 ? 1 : gain <= caps[c] * 0.12 ? 2 : 3;
  }
  return out;
}

std::string display(const Value& item) {
  const Value& roll = get(item, "gear_roll");
  const int64_t rarity = std::clamp<int64_t>(get_int(roll, "rarity"), 0, 3);
  std::string text = std::string(LABELS[static_cast<size_t>(rarity)]) + " · 底材 +" +
                     std::to_string(get_int(roll, "quality")) + "%";
  for (const Value& a : get_array(roll, "affixes")) {
    const int64_t cell = as_int(get(a, 0));
    if (cell < 2 || cell > 11) continue;
    text += std::string(" · ") + STAT_NAMES[static_cast<size_t>(cell)] + " +" + shown_amount(cell, as_real(get(a, 1)));
    if (cell >= 4 && cell <= 8) text += "%";
  }
  return text;
}

// The recipe works on the finished stats, while the roll needs a plain amount to add. So the
// target value is worked out first and its distance from the unenchanted baseline is stored. With
// 100 in cell 2 and a baseline of 100, a recipe of +5 and 20% gives 105 * 1.2 = 126 and stores 26.
// That amount is fixed: later gold levels raise the base but not the enchant.
void enchant(const RuntimeState& m, Value& item, const Value& row) {
  if (!has_roll(item)) return;
  std::array<double, 12> baseline = scaled_base(m, item);
  for (const Value& a : get_array(get(item, "gear_roll"), "affixes")) {
    const int64_t cell = as_int(get(a, 0));
    if (cell >= 2 && cell <= 11) baseline[cell] += as_real(get(a, 1));
  }
  add_star_bonuses(baseline, item);
  std::array<double, 12> cells{};
  for (int64_t c = 2; c <= 11; ++c) {
    // Column c + 3 holds the flat amount for cell c, and columns 15 to 17 hold the fractions for
    // cells 2, 3 and 9. The flat amount goes in first, so the fraction multiplies it too.
    double value = raw(item, c) + as_real(get(row, c + 3));
    if (c == 2) value *= 1 + as_real(get(row, 15));
    if (c == 3) value *= 1 + as_real(get(row, 16));
    if (c == 9) value *= 1 + as_real(get(row, 17));
    const double target = clean(c, value);
    cells[c] = target == raw(item, c) ? 0 : target - baseline[c];
  }
  item["gear_roll"]["enchant"] = to_list(cells);
  // Cell 1 is changed directly because `rebuild` doesn't write it; the recipe's amount is
  // therefore not recorded in the roll.
  set_raw(item, 1, raw(item, 1) + as_real(get(row, 4)));
  rebuild(m, item);
}

// ---------------------------------------------------------------- gold

double legacy_level_multiplier(int64_t cell, int64_t level) {
  // Cells share one curve but follow it at different strengths. At level 10 the scale is 0.33, so
  // cell 3 gets 1.33 and cell 2 gets 1 + 0.33 * 0.5 = 1.165. `capture_gold_base` divides by this
  // to get back to level 0.
  double weight = 0;
  switch (cell) {
    case 2: weight = 0.5; break;
    case 3: case 9: weight = 1.0; break;
    case 6: case 7: case 8: case 10: weight = 0.225; break;
    case 4: case 5: case 11: weight = 0.45; break;
    default: break;
  }
  return 1 + LEGACY_SCALE[static_cast<size_t>(std::clamp<int64_t>(level, 0, MAX_GOLD_LEVEL))] * weight;
}

Value gold_upgrade_plan(const RuntimeState& m, const Value& main) {
  const int64_t step = to_int(raw(main, 12));
  if (step >= MAX_GOLD_LEVEL) return error(MAX_UPGRADE_MESSAGE);
  const int64_t s = std::max<int64_t>(0, step);
  const int64_t band = s / 5;
  // Steps 0 to 4 need no licence; each later band of five steps needs the next entry of
  // `GOLD_LICENSE`, 4, 7 and then 11.
  if (band >= 1 && band <= 3 && permit(m) < static_cast<double>(GOLD_LICENSE[band - 1]))
    return error(fill("需要 %s 许可证才能继续强化", GOLD_LICENSE_NAME[band - 1]));
  // Below +5 the cost grows in a line, later by a multiple of the band's step. From +2 it is 500 +
  // 375 * 2 = 1250, doubled to 2500 for a weapon. From +7 it is 7200 * 3 = 21600, or 32400 for
  // slot 6.
  const double base = s < 5 ? 500.0 + 375.0 * static_cast<double>(s)
                            : static_cast<double>(GOLD_BAND_STEP[band - 1] * (s % 5 + 1));
  const int64_t sl = item_slot(m, main);
  const double factor = sl == 0 ? 2.0 : sl == 6 ? 1.5 : 1.0;
  double chance = static_cast<double>(GOLD_SUCCESS_BPS[s]) / 10000;
  // After two failures in a row below +5 the next try is certain.
  if (s < 5 && failures_of(main) >= 2) chance = 1;
  return Value{{"mode", "gold_upgrade"},
               {"chance", chance},
               {"cost", to_int(std::ceil(base * factor))},
               {"level", s + 1},
               {"failed_level", (s == 6 || s == 7) ? s - 1 : s}};
}

// The plan must have been made for the item's present state, since its chance and levels are used
// unchecked. The plan's cost is not taken here.
bool gold_upgrade(RuntimeState& m, Value& main, const Value& plan) {
  const int64_t draw = m.rng.randi_range(1, 10000);
  // Rounding turns the chance back into whole basis points, so 0.85 succeeds on exactly the draws
  // 1 to 8500 despite floating-point error.
  const bool success = static_cast<double>(draw) <= std::round(get_real(plan, "chance") * 10000);
  const int64_t target = get_int(plan, "level");
  // Failures count only for targets up to +5 and stop at 2, the number that makes the next try
  // certain. A success or a higher target resets the count.
  const int64_t count = (!success && target <= 5) ? std::min<int64_t>(2, failures_of(main) + 1) : 0;
  set_gold_level(m, main, success ? target : get_int(plan, "failed_level"));
  if (has_roll(main)) {
    main["gear_roll"]["failures"] = count;
  } else if (count > 0) {
    main["gold_failures"] = count;
  } else {
    main.erase("gold_failures");
  }
  return success;
}

void set_gold_level(const RuntimeState& m, Value& item, int64_t level) {
  level = std::clamp<int64_t>(level, 0, MAX_GOLD_LEVEL);
  if (has_roll(item)) {
    item["gear_roll"]["enhance"] = level;
    rebuild(m, item);
    return;
  }
  const int64_t current = std::clamp<int64_t>(to_int(raw(item, 12)), 0, MAX_GOLD_LEVEL);
  if (current == level) return;
  // The base is captured only once, while the cells still carry the legacy multiplier and cell 12
  // the old level. After a rebuild the cells follow `level_multiplier`, and dividing by the legacy
  // curve would give a wrong base.
  if (!get(item, "gold_upgrade_base").is_array()) capture_gold_base(m, item);
  rebuild_gold_base(m, item, level);
}

void capture_gold_base(const RuntimeState&, Value& item) {
  std::array<double, 12> base{};
  for (int64_t c = 0; c < 12; ++c) base[c] = raw(item, c);
  for (const Value& star : get_array(item, "star_rolls")) {
    const int64_t cell = as_int(get(star, 0));
    if (cell >= 0 && cell < 12) base[cell] -= as_real(get(star, 1));
  }
  const Value& delta = get(item, "material_enchant_delta");
  const int64_t level = std::clamp<int64_t>(to_int(raw(item, 12)), 0, MAX_GOLD_LEVEL);
  for (int64_t c = 2; c <= 11; ++c) {
    if (delta.is_array()) base[c] -= as_real(get(delta, c));
    if (base[c] > 0) base[c] /= legacy_level_multiplier(c, level);
  }
  item["gold_upgrade_base"] = to_list(base);
}

// Here only innate cells are multiplied, though the legacy curve was divided out of all of them.
// Enchant amounts and stars are added back afterwards, unscaled.
void rebuild_gold_base(const RuntimeState& m, Value& item, int64_t level) {
  const std::array<double, 12> base = twelve(get_array(item, "gold_upgrade_base"));
  const Value& delta = get(item, "material_enchant_delta");
  const int64_t mask = innate_stat_mask(m, item);
  std::array<double, 12> stats{};
  for (int64_t c = 2; c <= 11; ++c) {
    stats[c] = base[c];
    if (stats[c] > 0 && (mask & (int64_t{1} << c))) stats[c] *= level_multiplier(level);
    if (delta.is_array()) stats[c] += as_real(get(delta, c));
  }
  add_star_bonuses(stats, item);
  for (int64_t c = 2; c <= 11; ++c) set_raw(item, c, clean(c, stats[c]));
  set_raw(item, 12, static_cast<double>(level));
  item_cells::sync_attack(item);
}

// ---------------------------------------------------------------- stars

int64_t star_count(const Value& item) { return static_cast<int64_t>(get_array(item, "star_rolls").size()); }

Value star_ranges(const RuntimeState& m, const Value& item, int64_t star_index) {
  Value out = Value::object();
  const int64_t s = item_slot(m, item);
  if (!gear_slot(s)) return out;
  const int64_t mask = innate_stat_mask(m, item);
  // The weight grows with each star, from 4% for the first to 18% for the tenth. Cell 6 thus
  // ranges from 800 to 960 on the first star.
  const double weight =
      static_cast<double>(STAR_WEIGHT[static_cast<size_t>(std::clamp<int64_t>(star_index, 0, 9))]) / 100;
  const auto caps = budget(rank(m, row_of(item)), s);
  for (int64_t cell : STAR_POOLS[static_cast<size_t>(s)]) {
    if (mask & (int64_t{1} << cell)) continue;
    double low = 0, high = 0;
    switch (cell) {
      case 3: low = 3.0; high = 3.6; break;
      case 6: low = 20000; high = 24000; break;
      case 7: low = 8000; high = 9500; break;
      case 8: low = 5.0; high = 6.0; break;
      case 9: low = 1.0; high = 1.3; break;
      default: continue;
    }
    low *= weight;
    high *= weight;
    // For cells 3 and 9 the numbers so far are shares of the rank and slot cap, not amounts. The
    // tenth star on cell 3 gives 0.54 to 0.648 of the cap.
    if (cell == 3 || cell == 9) {
      low *= caps[cell];
      high *= caps[cell];
    }
    out[std::to_string(cell)] = Value::array({low, high});
  }
  return out;
}

Value star_plan(const RuntimeState& m) {
  const Value& inputs = m.blend;
  if (!inputs.is_array() || inputs.empty()) return error("请先放入材料");
  const Value& target = inputs[0];
  const int64_t n = star_count(target);
  // This check also keeps the star count within the ten entries of `STAR_SUCCESS` and
  // `STAR_WEIGHT`.
  if (n >= MAX_STARS) return error("装备已达到 10 星");
  if (to_int(raw(target, 12)) < 5) return error("第一格装备需强化到 +5 才能升星");
  const size_t band = n < 3 ? 0 : n < 7 ? 1 : 2;
  if (permit(m) < static_cast<double>(GOLD_LICENSE[band]))
    return error(fill("需要 %s 许可证才能升至 %d 星", GOLD_LICENSE_NAME[band], n + 1));
  const int64_t target_rank = rank(m, row_of(target));
  Value contributions = Value::array();
  int64_t sum = 0;
  for (size_t i = 1; i < inputs.size(); ++i) {
    const Value& other = inputs[i];
    const int64_t tier = rank(m, row_of(other));
    const int64_t stars = star_count(other);
    int64_t units = 0;
    if (n == 0) {
      // The first star is certain with one material; further ones add nothing.
      units = i == 1 ? STAR_CHANCE_SCALE : 0;
    } else {
      const int64_t factor = STAR_TIER_FACTORS[static_cast<size_t>(std::clamp<int64_t>(tier - target_rank, -4, 2) + 4)];
      // Units are hundred-thousandths, and materials add up. For the second star, a material of
      // equal rank without stars gives 50 * 100 * 10 = 50000, or 50%. For the fourth, one a rank
      // lower with 2 stars gives 32 * 75 * 12 = 28800, or 28.8%.
      units = STAR_SUCCESS[static_cast<size_t>(n)] * factor * (10 + stars);
    }
    sum += units;
    contributions.push_back(
        Value{{"slot", static_cast<int64_t>(i)}, {"tier", tier}, {"stars", stars}, {"chance_units", units}});
  }
  Value ranges = star_ranges(m, target, n);
  // Empty when the target is not gear, or when every cell in its star pool is already innate.
  if (ranges.empty()) return error(STAR_POOL_EMPTY);
  const int64_t units = std::min(STAR_CHANCE_SCALE, sum);
  return Value{{"mode", "star_upgrade"},
               {"target", row_of(target)},
               {"stars", n + 1},
               {"materials", static_cast<int64_t>(inputs.size()) - 1},
               {"chance", static_cast<double>(units) / static_cast<double>(STAR_CHANCE_SCALE)},
               {"chance_units", units},
               {"contributions", contributions},
               {"capped", sum > STAR_CHANCE_SCALE},
               {"ranges", ranges}};
}

// The star is recorded first because both rebuilds read the list. An item with neither a roll nor
// a captured base has nothing to rebuild from, so the amount goes straight into the cell;
// `capture_gold_base` can later subtract it using the recorded entry.
void append_star(const RuntimeState& m, Value& item, int64_t cell, double amount) {
  if (!get(item, "star_rolls").is_array()) item["star_rolls"] = Value::array();
  item["star_rolls"].push_back(Value::array({cell, amount}));
  if (has_roll(item)) {
    rebuild(m, item);
  } else if (get(item, "gold_upgrade_base").is_array()) {
    rebuild_gold_base(m, item, std::clamp<int64_t>(to_int(raw(item, 12)), 0, MAX_GOLD_LEVEL));
  } else if (cell >= 2 && cell <= 11) {
    set_raw(item, cell, clean(cell, raw(item, cell) + amount));
    if (cell == 2) item_cells::sync_attack(item);
  }
}

}  // namespace tovel::Equipment032
