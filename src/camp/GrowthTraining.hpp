#pragma once
// The training half of the growth module: the daily charge clock and the
// training session. Built here: idle, init_clock, training_cap. Still
// missing (the training module lands separately): refresh_clock only moves
// the watermark meanwhile; start, stop, tick and dismiss_exhausted.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Growth {

Value idle();
// Creates the training clock when empty; a base duration (data row 13)
// that is not positive becomes constant 3.
void init_clock(RuntimeState& m);
// Refills charges on a new day and per interval; false when now is below
// the clock's watermark.
bool refresh_clock(RuntimeState& m, int64_t now, int64_t offset);
// Training charges per day.
int64_t training_cap(const RuntimeState& m);

}  // namespace tovel::Growth
