#pragma once
// Member growth: traits, experience and teacher innates. (The training half
// of this module is in camp/GrowthTraining.hpp.) Still missing: every
// function here is a stand-in until the growth module lands; add_teacher_innates
// adds nothing meanwhile.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Growth {

// Adds the innate traits of the member's teacher row where missing.
void add_teacher_innates(RuntimeState& m, Value& member, bool random_levels);

}  // namespace tovel::Growth
