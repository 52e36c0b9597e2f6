#pragma once
// The tactics editor dialog: the point being edited (stored space, y up),
// the drag, where the last drag cue sounded and when the marker last pulsed.
// Memory only: nothing is written until the dialog applies it.
#include "heroes/TacticRadar.hpp"
#include "platform/Geometry.hpp"

namespace tovel {

struct TacticsState {
  TacticRadar::Point pending_tactic_point = TacticRadar::CENTRE;
  bool tactic_drag = false;
  Vec2 tactic_last_cue{};
  double tactic_pulse_at = -1.0;  // scene time of the last cue; -1 for none
};

}  // namespace tovel
