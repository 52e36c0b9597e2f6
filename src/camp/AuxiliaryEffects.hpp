#pragma once
// Small effects over members outside battle (the level-up burst, sleep
// puffs). They live in the model's `auxiliary` record so that an effect born
// inside a committed training step survives a reload.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::AuxiliaryEffects {

// Starts the level-up burst over a member who just levelled. Still missing
// (the camp effects land separately): no burst is made meanwhile.
void level(RuntimeState& m, const Value& member);

// Whether a saved `auxiliary` record is acceptable. The rise of each effect
// must lie in its actor's range of the battle visual contract.
bool valid(const Value& state, const Value& visual_contract);

}  // namespace tovel::AuxiliaryEffects
