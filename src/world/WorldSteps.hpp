#pragma once
// The world's steps for the model's apply and snapshot, shared between the
// world's own files (World::rules gathers them).
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::world_steps {

// The modules' records after `apply` restored the model's own.
void restore(RuntimeState& m, const Value& payload);
// The modules' saved tables before a snapshot copies the state.
void project(RuntimeState& m, bool full, bool tables);

}  // namespace tovel::world_steps
