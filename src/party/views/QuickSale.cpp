// Quick sale's switch: leaving the bag ends it, and with it the hint that
// says how to leave it.
#include "model/Messages.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

void EquipmentView::set_quick_sale(bool enabled) {
  MainScene& s = *ui;
  PartyScreenState& party = s.state<PartyScreenState>();
  if (party.quick_sale == enabled) return;
  party.quick_sale = enabled;
  ++party.quick_sale_epoch;
  if (enabled || !s.model) return;
  // The hint says how to leave the mode; once left it is wrong.
  const std::string hint = Messages::render(*s.model, 129, Value::array());
  if (hint.empty()) return;
  for (size_t i = s.notices.toast_queue.size(); i-- > 0;) {
    if (get_text(s.notices.toast_queue[i], "text") == hint) {
      s.notices.toast_queue.erase(s.notices.toast_queue.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (s.notices.toast == hint) {
    s.notices.toast.clear();
    s.notices.toast_left = 0;
  }
  s.invalidate_ui();
}

}  // namespace tovel
