#pragma once
// What the camp and tavern screens keep between frames: the chosen guest,
// the guests' figures, the lamp drag, the help hint's origin and the
// training result's reading.
#include <cstdint>
#include <limits>
#include <string>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "shell/TavernGuestMotion.hpp"

namespace tovel {

struct CampScreenState {
  static constexpr int QUEST_BOARD_CELLS = 12;
  static constexpr int QUEST_REWARD_SLOTS = 7;
  // Fixed buttons of the letters, the permit exam and the tavern information.
  static constexpr Rect MAIL_PREVIOUS{144.5, 826.5, 206, 55};
  static constexpr Rect MAIL_NEXT{399.5, 826.5, 206, 55};
  static constexpr Rect PERMIT_APPLY{144.5, 786.5, 461, 55};
  static constexpr Rect TAVERN_INFO_CLOSE{144.5, 866.5, 461, 55};

  int64_t selected_guest_uid = 0;
  // The guests standing and strolling along the bar; seeded when the model
  // is made, before any tavern screen exists.
  TavernGuestMotion guest_motion;
  // The screen that opened the guest card, and its page.
  std::string guest_return_screen = "tavern";
  int64_t guest_return_page = 0;
  bool hint_from_tavern = false;
  // The lamp under the pointer: its slot (-1 none), where the press began,
  // the lamp's centre then, and the dragged centre (NaN until it moves).
  int64_t lamp_pointer_slot = -1;
  Vec2 lamp_pointer_origin{};
  double lamp_pointer_x = 0;
  double lamp_drag_x = std::numeric_limits<double>::quiet_NaN();
  // The training result's lines {row, values, cue}, the one shown and the
  // world x the result's view rests at.
  Value training_result_lines = Value::array();
  int64_t training_result_index = 0;
  double training_result_camera = 0.0;
  // The camp's once-per-visit departure check.
  bool departure_prompt_checked = false;
  double departure_prompt_wait = 0.0;
  int64_t quest_chest_hover = 0;
  // Where the letters book and the roster return to: the screen, its page,
  // the member shown and the parents of the member and inventory screens.
  std::string letters_return_screen = "settings";
  int64_t letters_return_page = 0;
  int64_t letters_return_member = 0;
  std::string letters_return_member_parent = "adventure";
  std::string letters_return_inventory_parent = "adventure";
  // The roster page under the book, -1 when it was not opened from the roster.
  int64_t frontline_mail_page = -1;
  // A refused claim, shown inside the book rather than as a notice.
  std::string letters_error;
  // How long the camp's mailbox has had something waiting, and when it
  // next says so.
  double mailbox_age = 0.0;
  double mailbox_notice_at = 1.0;
};

}  // namespace tovel
