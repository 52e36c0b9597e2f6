#pragma once
// The player's settings record (the model's `settings`): the audio and
// display switches that every game starts or loads with. The audio players
// themselves belong to the shell; this is the record's rule half, kept with
// the model because the model completes it at every new game and apply.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::AudioSettings {

// Adds every missing default; ambient follows the music volume.
void initialize(RuntimeState& m);
// The same on a bare record.
void complete(Value& settings);

}  // namespace tovel::AudioSettings
