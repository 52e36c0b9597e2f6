#pragma once
// What the party and item screens keep between frames: the member an item
// action aims at, the equipment slot being changed, quick sale and the
// selection dots.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {

struct PartyScreenState {
  int64_t pending_target = 0;
  int64_t equipment_target_uid = 0;
  int64_t equipment_slot = 0;
  bool quick_sale = false;
  Value selection_dots = Value::array();
};

}  // namespace tovel
