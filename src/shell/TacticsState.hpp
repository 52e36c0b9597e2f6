#pragma once
// The tactics editor dialog's drag.
namespace tovel {

struct TacticsState {
  bool tactic_drag = false;
};

}  // namespace tovel
