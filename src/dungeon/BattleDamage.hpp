#pragma once
// The damage curve every fighter shares: the dungeon's hit chain, the
// member sheet and the arena duel call this one formula.
namespace tovel {

// attack × fluctuation squared over itself plus the defence.
double damage_formula(double attack, double defense, double fluctuation);

}  // namespace tovel
