#pragma once
// Bringing a snapshot's copy of a record up to date with the live one.
#include "base/Value.hpp"

namespace tovel {

// Makes `dst` the same record as `src` (same_value: key order and number
// kinds included), writing only the parts that differ. Every part is still
// compared, so a write made anywhere, by anyone, is carried over; what this
// saves is the writing back of the parts that did not change and a call per
// member. A snapshot taken at every battle step copies a few thousand
// values of which a few dozen changed.
void sync_record(Value& dst, const Value& src);

}  // namespace tovel
