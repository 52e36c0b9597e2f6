// Quick sale's switch as every screen sees it: leaving the bag ends it, and
// with it the hint that says how to leave it.
#include "model/Messages.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

void MainScene::set_quick_sale(bool enabled) {
  PartyScreenState& party = state<PartyScreenState>();
  if (party.quick_sale == enabled) return;
  party.quick_sale = enabled;
  ++party.quick_sale_epoch;
  if (enabled || !model) return;
  // The hint says how to leave the mode; once left it is wrong.
  const std::string hint = Messages::render(*model, 129, Value::array());
  if (hint.empty()) return;
  Value& queue = notices.toast_queue;
  for (size_t i = queue.size(); i-- > 0;) {
    if (get_text(queue[i], "text") == hint) queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (notices.toast == hint) {
    notices.toast.clear();
    notices.toast_left = 0;
  }
  invalidate_ui();
}

}  // namespace tovel
