/*
 * Times a press on a dialog button and runs the dialog's deletion or sale once it has lasted long
 * enough. The bound control starts and cancels the hold, press records the dialog it belongs to,
 * and advance adds frame time while comparing the open dialog with that record. A zero token means
 * that no hold is running.
 */
#include "shell/DestructiveHold.hpp"

#include <algorithm>
#include <cmath>

#include "base/Value.hpp"
#include "heroes/Gear.hpp"
#include "model/TextFormat.hpp"
#include "party/views/TeamView.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

double DestructiveHold::time() const { return scene_.model ? scene_.model->constant(59) : 1.0; }

// The floor of 0.1 keeps a zero hold time from dividing by zero.
double DestructiveHold::fraction() const { return std::clamp(elapsed_ / std::max(0.1, time()), 0.0, 1.0); }

void DestructiveHold::cancel() {
  token_ = 0;
  elapsed_ = 0;
  modal_ = -1;
  action_.clear();
  control_.clear();
}

void DestructiveHold::bind(const std::string& id) {
  HitTarget* h = scene_.control(id);
  if (!h) return;
  h->options.on_pressed = [this, id] {
    control_ = id;
    press();
  };
  h->options.on_press_lost = [this] { cancel(); };
}

void DestructiveHold::press() {
  const std::string action = get_text(scene_.modal, "action");
  // For other actions the token stays 0, so no hold starts.
  if (action != "rune_delete" && action != "item_sale" && action != "item_actions") return;
  token_ = get_int(scene_.modal, "index", 0);
  elapsed_ = 0;
  modal_ = scene_.modal_token;
  action_ = action;
}

void DestructiveHold::release(bool cancelled) {
  if (token_ == 0) return;
  // Worked out before cancel, which clears the action and dialog token it reads.
  const bool hint = action_ == "rune_delete" && !cancelled && modal_ == scene_.modal_token && scene_.modal_open();
  cancel();
  if (hint) scene_.show_source_notice(71, Value::array({time()}));
}

void DestructiveHold::motion(Vec2 point) {
  if (token_ == 0) return;
  const HitTarget* h = scene_.find_hit(control_);
  if (!h || !h->placed.contains(point)) cancel();
}

void DestructiveHold::advance(double delta) {
  if (token_ == 0) return;
  MainScene& s = scene_;
  if (s.suspended || !s.modal_open() || get_text(s.modal, "action") != action_ || modal_ != s.modal_token ||
      get_int(s.modal, "index", 0) != token_) {
    cancel();
    return;
  }
  elapsed_ += std::max(0.0, delta);
  // Counted in whole tenths; the hold time rounds up to the next tenth.
  const double tenths = std::floor((elapsed_ + 0.000001) / 0.1);
  // With a time of 1.25, 12.5 tenths round up to 13, so the hold completes at 1.3. The small
  // subtraction stops rounding noise from adding a tenth.
  if (tenths < std::ceil(time() / 0.1 - 1e-9)) return;
  // Copied first, because cancel clears the hold and close_modal empties the dialog.
  const int64_t token = token_;
  const std::string action = action_;
  const int64_t rune_id = get_int(s.modal, "rune_id", 0);
  cancel();
  // The pointer's release after a completed hold must not act again.
  s.pointer.ui_pointer_cancelled = true;
  s.close_modal();
  if (!s.model) return;
  if (action == "rune_delete") {
    if (auto* team = dynamic_cast<TeamView*>(s.feature_view("Team"))) team->delete_rune(token, rune_id);
    return;
  }
  const double before = s.model->gold;
  if (Gear::sell(*s.model, token)) {
    s.show_source_notice(54, Value::array({TextFormat::gold(s.model->gold - before)}), false);
  } else {
    s.reported_error = s.model->last_error;
    s.notify(s.model->last_error);
  }
}

}  // namespace tovel
