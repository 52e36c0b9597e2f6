#pragma once
// The material mixer's presentation: open or not, the gold-upgrade hold and
// the result's age.
namespace tovel {

struct MixerScreenState {
  bool mixer_open = false;
  double mixer_hold_elapsed = 0.0;
  bool mixer_gold_pressed = false;
  double mixer_result_age = 0.25;
};

}  // namespace tovel
