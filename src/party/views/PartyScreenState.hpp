#pragma once
// What the party and item screens keep between frames: the member an item
// action aims at, the equipment slot being changed, quick sale and the
// selection dots.
#include <cstdint>
#include <map>
#include <string>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"

namespace tovel {

// One selection dot's lift: it eases from `from` to `target` over 0.1 s.
struct SelectionDot {
  double from = 0.0;
  double offset = 0.0;
  double target = 0.0;
  double age = 0.1;
};

struct PartyScreenState {
  static constexpr int EQUIPMENT_PAGE_SIZE = 31;
  static constexpr int INVENTORY_PAGE_SIZE = 28;
  // Fixed rectangles of the item dialog, the bag's sell corner and the
  // formation badge.
  static constexpr Rect ITEM_CANCEL{148, 789.5, 206, 55};
  static constexpr Rect ITEM_CONFIRM{396, 789.5, 206, 55};
  static constexpr Rect ITEM_CHANGE{144.5, 902, 461, 55};
  static constexpr Rect ITEM_SELL{115, 399, 50, 50};
  static constexpr Rect FORMATION_BADGE{344, 793, 54, 48};

  // The bag item being equipped or used, and how ("item_equip", "item_use").
  int64_t pending_item = 0;
  std::string target_action;
  int64_t pending_target = 0;
  int64_t equipment_target_uid = 0;
  // Where the card the pick grid was opened from returns to.
  std::string equipment_parent_screen = "adventure";
  int64_t equipment_slot = 0;
  bool quick_sale = false;
  // Raised at every switch of quick sale and every bag page change: a tap
  // pressed under one epoch and released under another does nothing.
  int64_t quick_sale_epoch = 0;
  // The page the inventory panel was last bound with.
  int64_t inventory_pointer_page = 0;
  // Keyed "group:uid", so one member has one dot per row that shows it.
  std::map<std::string, SelectionDot> selection_dots;
};

}  // namespace tovel
