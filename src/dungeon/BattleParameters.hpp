#pragma once
// Completion of a running run's per-unit parameter snapshots after a load.
// Still missing (the parameter snapshots land with the dungeon module):
// every initialize reports no change meanwhile.
namespace tovel {
class RuntimeState;
}

namespace tovel::BattleTraitParameters {
bool initialize(RuntimeState& m);
}
namespace tovel::BattleDecisionParameters {
bool initialize(RuntimeState& m);
}
namespace tovel::BattleEquipmentParameters {
bool initialize(RuntimeState& m);
}
namespace tovel::BattlePartyParameters {
bool initialize(RuntimeState& m);
}
namespace tovel::BattleReductionParameters {
bool initialize(RuntimeState& m);
}
