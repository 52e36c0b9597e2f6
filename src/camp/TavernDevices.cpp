/*
 * Keeps the lamps as cells of the model's data table, one row per slot: cell 0 is the switch, cell
 * 1 the colour id, cell 2 the wished centre. Readers go through the installed count and derive
 * shown positions afresh from the wishes, so a stored centre may differ from the drawn one.
 * Changes check the slot first, take a snapshot, write the cells and commit.
 */
#include "camp/TavernDevices.hpp"

#include <algorithm>
#include <cmath>

#include "base/NumberText.hpp"
#include "model/DataCheck.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::TavernDevices {
namespace {

constexpr const char* NOT_INSTALLED = "这个灯位尚未安装设备";

int64_t slot_row(int64_t slot) { return data_row::LAMP_SLOT_1 + slot; }

bool installed_slot(const RuntimeState& m, int64_t slot) { return slot >= 0 && slot < count(m); }

// The stored centre, when it is a finite number (text as the save keeps it).
std::optional<double> stored_x(const RuntimeState& m, int64_t slot) {
  const Value& cell = m.data_cell(slot_row(slot), 2);
  std::optional<double> v;
  if (cell.is_string()) {
    v = parse_real_strict(cell.get_ref<const std::string&>());
  } else if (cell.is_number()) {
    v = cell.get<double>();
  }
  // A NaN would pass through std::clamp in positions and spoil the left bound of the lamps after
  // it, so non-finite values count as nothing stored.
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Defaults depend on how many lamps are installed: slot 1 of 3 reads row 2, column 5.
double default_x(const RuntimeState& m, int64_t slot, int64_t n) {
  return m.number(COORDINATES, slot + 1, 2 * n - 1);
}

// lamp reports the stored switch and colour even for a slot not yet installed, hence both tests.
int64_t effective_colour(const RuntimeState& m, int64_t slot) {
  const Lamp l = lamp(m, slot);
  return l.installed && l.on ? l.color_id : 0;
}

void check_data(const DataTables& data, DataCheck::Faults& out) {
  auto fault = [&](std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); };
  for (int64_t id = 1; id <= COLOURS; ++id) {
    for (int64_t c : {4, 5, 6}) {
      const double v = data.number(LIGHTS, id, c);
      // The negated range also faults NaN, which fails both comparisons.
      if (!(v >= 0 && v <= 255))
        fault(std::string(LIGHTS) + " row " + std::to_string(id) + " column " + std::to_string(c) + " is " +
              format_shortest(v) + ", must be 0..255");
    }
  }
  // Slot s of n lamps starts at row s + 1, column 2n - 1.
  for (int64_t n = 1; n <= MAX_LAMPS; ++n) {
    for (int64_t s = 0; s < n; ++s) {
      const double x = data.number(COORDINATES, s + 1, 2 * n - 1);
      if (!(x >= WALL_LEFT && x <= WALL_RIGHT))
        fault(std::string(COORDINATES) + " row " + std::to_string(s + 1) + " column " + std::to_string(2 * n - 1) +
              ": default lamp x " + format_shortest(x) + " is off the wall (18..732)");
    }
  }
}

}  // namespace

void add_data_needs(DataCheck::Registry& r) {
  r.require_exact_rows(LIGHTS, COLOURS);
  // Column 5 is the furthest that default_x reads, with three lamps.
  for (int64_t row = 1; row <= MAX_LAMPS; ++row) r.require_row(COORDINATES, row, 2 * MAX_LAMPS - 1);
  r.add_check("tavern lamps", check_data);
}

// The clamp keeps a bad stored count from running the slot loops past the known rows.
int64_t count(const RuntimeState& m) {
  return std::clamp<int64_t>(m.data_int(data_row::LAMPS_INSTALLED), 0, MAX_LAMPS);
}

bool regulator(const RuntimeState& m) { return m.data_value(data_row::CRYSTAL_ANALYSER) > 0; }

bool unlocked(const RuntimeState& m, int64_t color_id) {
  if (color_id < 1 || color_id > COLOURS) return false;
  return m.data_value(data_row::LAMP_COLOUR_FIRST + color_id - 1) > 0;
}

Lamp lamp(const RuntimeState& m, int64_t slot) {
  if (slot < 0 || slot >= MAX_LAMPS) return {};
  Lamp l;
  l.slot = slot;
  l.installed = slot < count(m);
  l.on = as_real(m.data_cell(slot_row(slot), 0)) > 0;
  l.color_id = to_int(as_real(m.data_cell(slot_row(slot), 1)));
  return l;
}

Color color(const RuntimeState& m, int64_t color_id) {
  const int64_t id = std::clamp<int64_t>(color_id, 1, COLOURS);
  auto channel = [&](int64_t column) {
    return static_cast<float>(std::clamp(m.number(LIGHTS, id, column), 0.0, 255.0) / 255.0);
  };
  return {channel(4), channel(5), channel(6), 1.0f};
}

std::vector<double> positions(const RuntimeState& m) {
  const int64_t n = count(m);
  std::vector<double> out;
  double left = WALL_LEFT;
  for (int64_t s = 0; s < n; ++s) {
    const double desired = stored_x(m, s).value_or(default_x(m, s, n));
    // Each later lamp needs 36 to its right: with three lamps, the bounds are 660, 696 and 732.
    // Three wishes of 700 are thus shown at 660, 696 and 732.
    const double right = WALL_RIGHT - LAMP_WIDTH * static_cast<double>(n - s - 1);
    const double centre = std::clamp(desired, left, std::max(left, right));
    out.push_back(centre);
    left = centre + LAMP_WIDTH;
  }
  return out;
}

double x(const RuntimeState& m, int64_t slot) {
  const std::vector<double> p = positions(m);
  if (slot < 0 || slot >= static_cast<int64_t>(p.size())) return WALL_LEFT;
  return p[static_cast<size_t>(slot)];
}

double clamp_x(const RuntimeState& m, int64_t slot, double desired) {
  const std::vector<double> p = positions(m);
  const int64_t n = static_cast<int64_t>(p.size());
  if (slot < 0 || slot >= n) return desired;
  // Neighbours are taken where they are shown, not where they are stored: with lamps at 100, 200
  // and 300, the middle one may move from 136 to 264.
  const double lo = slot == 0 ? WALL_LEFT : p[static_cast<size_t>(slot - 1)] + LAMP_WIDTH;
  const double hi = slot == n - 1 ? WALL_RIGHT : p[static_cast<size_t>(slot + 1)] - LAMP_WIDTH;
  // std::clamp needs ordered bounds; on a full wall rounding could put hi just below lo.
  return std::clamp(desired, lo, std::max(lo, hi));
}

bool move(RuntimeState& m, int64_t slot, double desired) {
  if (!installed_slot(m, slot) || !std::isfinite(desired)) return false;
  const double target = clamp_x(m, slot, desired);
  // Measured against the shown centre, so a drag that ends where it began succeeds without a
  // commit.
  if (std::abs(target - x(m, slot)) < 1e-5) return true;
  Value before = m.snapshot();
  m.set_data_cell(slot_row(slot), 2, number_text(target));
  return m.commit(std::move(before), "lamp_move", {{"slot", slot}, {"x", target}});
}

std::string combination(const RuntimeState& m) {
  std::string out;
  // The clamp holds each slot to one digit, whatever colour the data table has.
  for (int64_t s = 0; s < MAX_LAMPS; ++s) out += std::to_string(std::clamp<int64_t>(effective_colour(m, s), 0, 9));
  return out;
}

bool matches(const RuntimeState& m, const std::vector<int64_t>& ids) {
  if (ids.size() != static_cast<size_t>(MAX_LAMPS)) return false;
  if (ids[0] == 0) return true;
  std::vector<int64_t> lit;
  for (int64_t s = 0; s < MAX_LAMPS; ++s) lit.push_back(effective_colour(m, s));
  std::vector<int64_t> want = ids;
  // Slot order doesn't count but repeats do: lit 3, 0, 5 meets 5, 3, 0, while 3, 3, 5 does not
  // meet 3, 5, 5.
  std::sort(lit.begin(), lit.end());
  std::sort(want.begin(), want.end());
  return lit == want;
}

bool set_color(RuntimeState& m, int64_t slot, int64_t color_id) {
  if (!installed_slot(m, slot)) return m.fail(NOT_INSTALLED);
  if (!regulator(m)) return m.fail("需要先安装晶石分析装置，才能选择灯光颜色");
  if (!unlocked(m, color_id)) return m.fail("这种灯光颜色还没有解锁");
  Value before = m.snapshot();
  m.set_data_cell(slot_row(slot), 0, 1);
  m.set_data_cell(slot_row(slot), 1, color_id);
  // Colour ids start at 1 and this selection at 0, so colour 4 is kept as 3.
  m.selected_light = color_id - 1;
  return m.commit(std::move(before), "lamp_color",
                  {{"slot", slot}, {"color", color_id}, {"combination", combination(m)}});
}

bool toggle(RuntimeState& m, int64_t slot) {
  if (!installed_slot(m, slot)) return m.fail(NOT_INSTALLED);
  Value before = m.snapshot();
  const bool on = !lamp(m, slot).on;
  m.set_data_cell(slot_row(slot), 0, on ? 1 : 0);
  // The combination is worked out after the write, so it already shows the new switch state.
  return m.commit(std::move(before), "lamp_toggle", {{"slot", slot}, {"on", on}, {"combination", combination(m)}});
}

}  // namespace tovel::TavernDevices
