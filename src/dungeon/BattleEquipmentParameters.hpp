#pragma once
// A hero's worn-gear battle stats (hp, regen, attack, hit, critical), frozen
// into its battle unit when a run starts so that worn-out or changed gear
// does not alter a fight half-way.
// Still missing (the parameter snapshots land with the dungeon module):
// initialize reports no change meanwhile.
namespace tovel {
class RuntimeState;
}

namespace tovel::BattleEquipmentParameters {

// Completes the equipment snapshot of every unit of a running run after a load.
bool initialize(RuntimeState& m);

}  // namespace tovel::BattleEquipmentParameters
