#pragma once
// A control is declared where it is drawn, with what it does: when it acts,
// whether it rides the popup slide, which interface cue it plays and how it
// treats a dialog. Nothing downstream decides behaviour from its id.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Geometry.hpp"

namespace tovel {

// The interface cues of the audio contract (UI events 2000 to 2008).
namespace ui_cue {
constexpr int64_t NONE = 0;
constexpr int64_t HINT = 2000;    // reward, trait and formation-hint presses
constexpr int64_t CLICK = 2001;   // the default click
constexpr int64_t OPEN = 2002;    // a dialog or the quest board opened
constexpr int64_t PAGE = 2003;    // paging, book navigation, tavern information, leaving
constexpr int64_t CLOSE = 2004;   // cancel, close and return
constexpr int64_t ENTER = 2005;   // the title's start has finished
constexpr int64_t MIXER = 2007;   // mixer press and lamp switch
constexpr int64_t FIGURE = 2008;  // figures and the title's start
}  // namespace ui_cue

struct HitOptions {
  // Acts on the press instead of the release.
  bool on_press = false;
  // Stays put while a popup or dialog slides in (navigation, blockers).
  bool fixed = false;
  // Played when it acts; NONE for controls that play their own cue.
  int64_t click_cue = ui_cue::CLICK;
  // Played when it is pressed down.
  int64_t press_cue = ui_cue::NONE;
  // A named sound played when it is pressed down.
  std::string press_sound{};
  double press_sound_volume = 1.0;
  // The area outside a dialog: a tap there closes the dialog only when the
  // dialog allows it; otherwise it just takes the tap.
  bool dialog_outside = false;
  bool outside_tap_closes = false;
  // Only shows something while held (a trait description); never acts.
  bool hold_only = false;
  // A reward icon: its hint shows under the pointer.
  bool reward_icon = false;
  // A press here lets the reward hint follow the dragged pointer.
  bool hint_drag = false;
  // How far its painted button sinks while held (negative: rises).
  double press_travel = 10.0;
  // A painted nine-slice button keeps its plate still and sinks its label.
  bool label_sinks_only = false;
  // While this says so, a press on it cancels the pointer and it never acts
  // (the mixer while it works).
  std::function<bool()> busy{};
  // Runs when it is pressed down, and when a press on it is lost.
  std::function<void()> on_pressed{};
  std::function<void()> on_press_lost{};
};

struct HitTarget {
  std::string id;
  Rect rect{};  // as registered, without the popup slide
  std::function<void()> action;
  HitOptions options;
  // Pool bookkeeping: registered in the current rebuild, moves with the
  // popup slide, a pooled bag cell (hidden, never freed), a selection dot.
  bool used = true;
  bool popup_motion = false;
  bool bag_pool = false;
  bool visible = true;
  std::string selection_dot_key;
  // A pooled bag cell: the iid it shows now (0 none) and, stamped at a
  // press, the iid and sale epoch of that moment.
  int64_t displayed_iid = 0;
  std::optional<int64_t> pressed_iid;
  std::optional<int64_t> pressed_sale_epoch;
  bool pending = false;   // took a press that a release may still activate
  Rect placed{};          // on-screen rectangle (slide offset applied)
};

}  // namespace tovel
