#include "camp/TrainingActions.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::TrainingActions {

void initialize(RuntimeState&) {}

}  // namespace tovel::TrainingActions
