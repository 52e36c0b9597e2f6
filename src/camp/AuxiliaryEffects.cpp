#include "camp/AuxiliaryEffects.hpp"

#include "model/RecordChecks.hpp"

namespace tovel::AuxiliaryEffects {

void level(RuntimeState&, const Value&) {}

bool valid(const Value& state, const Value& visual_contract) { return RecordChecks::auxiliary(state, visual_contract); }

}  // namespace tovel::AuxiliaryEffects
