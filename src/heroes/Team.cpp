#include "heroes/Team.hpp"

#include <algorithm>

#include "model/RuntimeState.hpp"

namespace tovel::Team {

void initialize(RuntimeState& m) {
  m.rune033_totals = Value::object();
  if (m.rune_tokens.size() < static_cast<size_t>(RUNE_SLOTS)) m.rune_tokens.resize(RUNE_SLOTS, 0);
  const Value& slots = m.saved_table(RUNE_TABLE);
  int64_t highest = 0;
  for (int64_t t : m.rune_tokens) highest = std::max(highest, t);
  m.next_rune_id = std::max(m.next_rune_id, highest + 1);
  for (size_t i = 0; i < m.rune_tokens.size(); ++i) {
    // A slot is filled when its first cell names a rune.
    bool filled = i < slots.size() && as_int(get(slots[i], 0)) > 0;
    if (!filled) {
      m.rune_tokens[i] = 0;
    } else if (m.rune_tokens[i] <= 0) {
      m.rune_tokens[i] = m.next_rune_id++;
    }
  }
}

int64_t refresh_levels(RuntimeState& m) {
  const int64_t rows = static_cast<int64_t>(m.table(TEAM_TABLE).size());
  double xp = m.data_value(data_row::TEAM_EXPERIENCE);
  int64_t gained = 0;
  while (m.team_level < rows) {
    double need = m.number(TEAM_TABLE, m.team_level, 4);
    if (!(need > 0) || need > xp) break;
    xp -= need;
    ++m.team_level;
    ++gained;
  }
  if (gained > 0) {
    // Keep whole experience whole, as the saved table holds it.
    if (xp == static_cast<double>(to_int(xp))) {
      m.set_data_value(data_row::TEAM_EXPERIENCE, to_int(xp));
    } else {
      m.set_data_value(data_row::TEAM_EXPERIENCE, xp);
    }
  }
  return gained;
}

Value formation(const RuntimeState&) {
  return {{"id", 0}, {"name", ""}, {"value", 0}, {"kind", 0}};
}

}  // namespace tovel::Team
