#pragma once
// A tavern set up as a player would have it: lamps installed and coloured,
// the record player in, records owned and visitors at the bar.
#include <gtest/gtest.h>

#include <initializer_list>

#include "camp/TavernDevices.hpp"
#include "heroes/Recruitment.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::test {

// `n` lamps at the stored centres, the analyser in and every colour unlocked
// but those in `locked`.
inline void install_lamps(RuntimeState& m, int64_t n, std::initializer_list<const char*> xs = {},
                          bool analyser = true, std::initializer_list<int64_t> locked = {}) {
  m.set_data_value(data_row::LAMPS_INSTALLED, n);
  int64_t slot = 0;
  for (const char* x : xs) m.set_data_cell(data_row::LAMP_SLOT_1 + slot++, 2, x);
  m.set_data_value(data_row::CRYSTAL_ANALYSER, analyser ? 1 : 0);
  for (int64_t c = 1; c <= 8; ++c) {
    const bool off = std::find(locked.begin(), locked.end(), c) != locked.end();
    m.set_data_value(data_row::LAMP_COLOUR_FIRST + c - 1, off ? 0 : 1);
  }
}

inline void set_lamp(RuntimeState& m, int64_t slot, bool on, int64_t colour) {
  m.set_data_cell(data_row::LAMP_SLOT_1 + slot, 0, on ? 1 : 0);
  m.set_data_cell(data_row::LAMP_SLOT_1 + slot, 1, colour);
}

// Records 0..n-1 owned, and the player that plays them.
inline void own_records(RuntimeState& m, int64_t n, bool player = true) {
  m.music_owned.clear();
  for (int64_t i = 0; i < n; ++i) m.music_owned.push_back(i);
  m.set_data_value(data_row::RECORD_PLAYER, player ? 1 : 0);
}

// Visitors of the first warrior candidates (a teacher among them when asked).
inline void seat_guests(RuntimeState& m, int64_t n, int64_t teacher_candidate = 0) {
  m.guests = Value::array();
  for (int64_t i = 0; i < n; ++i) {
    const int64_t candidate = i == 0 && teacher_candidate > 0 ? teacher_candidate : 1 + i % 20;
    Value guest = Recruitment::generate(m, candidate, 0, 0.03);
    ASSERT_FALSE(guest.empty()) << candidate;
    m.guests.push_back(std::move(guest));
  }
}

}  // namespace tovel::test
