#pragma once
// Per-student actions of a running training. Still missing (the training
// floor module lands separately): initialize adds no action records yet.
namespace tovel {
class RuntimeState;
}

namespace tovel::TrainingActions {

// A running training without `actions` gets one record per student.
void initialize(RuntimeState& m);

}  // namespace tovel::TrainingActions
