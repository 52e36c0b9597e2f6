#pragma once
// Six personal bests of this save, kept in progression `local_records` and
// raised by every commit; a record never falls.
#include <array>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::LocalRecords {

inline constexpr std::array<const char*, 6> IDS = {"b1", "b2", "b3", "b4", "b5", "b6"};
inline constexpr std::array<const char*, 6> LABELS = {"累计讨伐金币", "最高通关塔层", "勇者最高等级",
                                                      "累计完成委托", "最多持有徽章", "累计击败魔物"};

// Six samples {value, and for b3 uid and name} in id order, read only from
// the saved tables and members given: works on the live model and on a
// snapshot alike.
Value sample(const Value& saved_tables, const Value& members);
// Creates `local_records` when the progression record has none.
void initialize(RuntimeState& m);
// The commit observer: keeps new highs of `before` and of now, in that order.
void observe(RuntimeState& m, const Value& before);
// Six {id, name (the label), record (a copy)} in id order.
Value rows(RuntimeState& m);

}  // namespace tovel::LocalRecords
