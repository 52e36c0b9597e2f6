#include "camp/TavernDevices.hpp"

#include "model/RuntimeState.hpp"

#include <algorithm>

namespace tovel::TavernDevices {

bool matches(const RuntimeState& m, const std::vector<int64_t>& ids) {
  if (ids.size() != static_cast<size_t>(LAMP_SLOTS)) return false;
  if (ids[0] == 0) return true;
  const int64_t installed = std::clamp<int64_t>(m.data_int(data_row::LAMPS_INSTALLED), 0, LAMP_SLOTS);
  std::vector<int64_t> lit;
  for (int64_t slot = 0; slot < LAMP_SLOTS; ++slot) {
    const int64_t row = data_row::LAMP_SLOT_1 + slot;
    const bool on = slot < installed && as_real(m.data_cell(row, 0)) > 0;
    lit.push_back(on ? to_int(as_real(m.data_cell(row, 1))) : 0);
  }
  std::vector<int64_t> want = ids;
  std::sort(lit.begin(), lit.end());
  std::sort(want.begin(), want.end());
  return lit == want;
}

bool set_color(RuntimeState& m, int64_t slot, int64_t colour) {
  if (slot < 0 || slot >= LAMP_SLOTS || slot >= m.data_int(data_row::LAMPS_INSTALLED)) {
    return m.fail("这个灯位尚未安装设备");
  }
  if (m.data_int(data_row::CRYSTAL_ANALYSER) <= 0) return m.fail("需要先安装晶石分析装置，才能选择灯光颜色");
  if (colour < 1 || colour > COLOURS || m.data_int(data_row::LAMP_COLOUR_FIRST + colour - 1) <= 0) {
    return m.fail("这种灯光颜色还没有解锁");
  }
  Value before = m.snapshot();
  const int64_t row = data_row::LAMP_SLOT_1 + slot;
  m.set_data_cell(row, 0, 1);
  m.set_data_cell(row, 1, colour);
  m.selected_light = colour - 1;
  return m.commit(before, "lamp_color", {{"slot", slot}, {"color", colour}, {"combination", 0}});
}

}  // namespace tovel::TavernDevices
