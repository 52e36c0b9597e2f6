#pragma once
// What the camp and tavern screens keep between frames: the chosen guest,
// the lamp drag, the help hint's origin and the training result's reading.
#include <cstdint>
#include <limits>

#include "base/Value.hpp"

namespace tovel {

struct CampScreenState {
  int64_t selected_guest_uid = 0;
  bool hint_from_tavern = false;
  int64_t lamp_pointer_slot = -1;
  double lamp_drag_x = std::numeric_limits<double>::quiet_NaN();
  Value training_result_lines = Value::array();
  int64_t training_result_index = 0;
  int64_t quest_chest_hover = 0;
};

}  // namespace tovel
