#pragma once
// What the training floor needs of the shipped data: a positive session
// length, teacher animations for every role, bounded effect rises, and a
// roster that never rests a warrior beyond the floor the save accepts.
namespace tovel::DataCheck {
class Registry;
}

namespace tovel::TrainingDataCheck {

void add_needs(DataCheck::Registry& registry);

}  // namespace tovel::TrainingDataCheck
