/*
 * Clamps the stored level on read without writing it back; an empty table counts as one row,
 * giving 1.
 */
#include "heroes/ProgressionPermit.hpp"

#include <algorithm>

#include "model/RuntimeState.hpp"

namespace tovel::Progression {

int64_t difficulty(const RuntimeState& m) {
  const int64_t rows = std::max<int64_t>(1, static_cast<int64_t>(m.table(DIFFICULTY_TABLE).size()));
  return std::clamp<int64_t>(m.data_int(data_row::DIFFICULTY), 1, rows);
}

}  // namespace tovel::Progression
