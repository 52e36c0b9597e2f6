#pragma once
// The gear-roll revision as the offline expedition and the quest board use
// it: whether it is on, whether a row may drop offline, and the choice of
// gear from a pool. The slot-weighted choice is still missing (the gear
// roll module lands separately): equipment_index draws uniformly meanwhile.
#include <cstdint>
#include <vector>

namespace tovel {
class RuntimeState;
}

namespace tovel::Equipment032 {

bool active(const RuntimeState& m);
// Rank (item column 24, held to 1..11) and slot (item column 7 - 11) of an item row.
int64_t rank(const RuntimeState& m, int64_t row);
int64_t slot(const RuntimeState& m, int64_t row);
// False only for gear (slots 0..6) ranked above the licence, while the revision is on.
bool limit_offline(const RuntimeState& m, int64_t row, int64_t licence);
// An index into a non-empty list of gear rows.
int64_t equipment_index(RuntimeState& m, const std::vector<int64_t>& pool);

}  // namespace tovel::Equipment032
