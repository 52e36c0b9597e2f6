// Bag taps and quick sale. The bag grid reuses a small pool of cell
// controls while it scrolls, so a tap counts only when the cell still shows
// the item that was under the finger at the press and the sale mode has not
// switched since.
#include <algorithm>

#include "heroes/Gear.hpp"
#include "heroes/Mixer.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

std::string cell_id(int64_t slot) { return "item_" + std::to_string(slot); }

}  // namespace

void MainScene::set_quick_sale(bool enabled) {
  PartyScreenState& party = state<PartyScreenState>();
  if (party.quick_sale == enabled) return;
  party.quick_sale = enabled;
  ++party.quick_sale_epoch;
  if (enabled || !model) return;
  // The hint says how to leave the mode; once left it is wrong.
  const std::string hint = Messages::render(*model, 129, Value::array());
  if (hint.empty()) return;
  for (size_t i = toast_queue.size(); i-- > 0;) {
    if (get_text(toast_queue[i], "text") == hint) toast_queue.erase(toast_queue.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (toast == hint) {
    toast.clear();
    toast_left = 0;
  }
  invalidate_ui();
}

void MainScene::toggle_quick_sale() {
  if (!live_game || !model || screen != "inventory" || modal_open() || state<MixerScreenState>().mixer_open) return;
  if (Gear::locked(*model)) {
    notify("请先结束战斗或训练");
    return;
  }
  const bool on = !state<PartyScreenState>().quick_sale;
  set_quick_sale(on);
  if (on) {
    show_source_notice(129);
  } else {
    play_ui_event(ui_cue::CLOSE);
  }
  rebuild();
  invalidate_ui();
}

void MainScene::bag_cell(int64_t slot, Rect rect, int64_t iid) {
  const std::string id = cell_id(slot);
  const bool quick = screen == "inventory" && state<PartyScreenState>().quick_sale;
  // The card's own opening cue is the only sound of a plain bag tap.
  const bool silent = screen == "inventory" && !quick;
  hit(id, rect, [this, slot] { inventory_click(slot); },
      {.click_cue = silent ? ui_cue::NONE : ui_cue::CLICK, .on_pressed = [this, id] { stamp_bag_press(id); }});
  HitTarget* cell = find_hit_mut(id);
  if (!cell) return;
  cell->bag_pool = true;
  if (cell->displayed_iid != iid) {
    // Another item under the same control: its press feedback is stale.
    ui_feedback.erase(id);
    cell->displayed_iid = iid;
  }
}

void MainScene::stamp_bag_press(const std::string& id) {
  HitTarget* cell = find_hit_mut(id);
  if (!cell) return;
  cell->pressed_iid = cell->displayed_iid;
  cell->pressed_sale_epoch = state<PartyScreenState>().quick_sale_epoch;
}

void MainScene::inventory_click(int64_t slot) {
  if (!model) return;
  HitTarget* cell = find_hit_mut(cell_id(slot));
  if (!cell) return;
  PartyScreenState& party = state<PartyScreenState>();
  const int64_t iid = cell->pressed_iid.value_or(cell->displayed_iid);
  const int64_t epoch = cell->pressed_sale_epoch.value_or(party.quick_sale_epoch);
  cell->pressed_iid.reset();
  cell->pressed_sale_epoch.reset();
  // The grid moved, the page changed or the mode switched under the finger.
  if (iid <= 0 || epoch != party.quick_sale_epoch || iid != cell->displayed_iid) return;
  const int64_t index = Gear::index_of(*model, iid);
  if (index < 0) return;
  if (!party.quick_sale || screen != "inventory") return item_dialog(index);
  const double before = model->gold;
  if (!Gear::sell(*model, iid)) {
    reported_error = model->last_error;
    notify(model->last_error);
    return;
  }
  const int64_t capacity = std::max<int64_t>(1, Gear::capacity(*model));
  page = std::clamp<int64_t>(page, 0, (capacity - 1) / PartyScreenState::INVENTORY_PAGE_SIZE);
  rebuild();
  show_source_notice(54, Value::array({TextFormat::gold(model->gold - before)}), false);
}

void MainScene::remove_blend(int64_t index) {
  if (!live_game || !model || index < 0) return;
  if (!model->blend.is_array() || index >= static_cast<int64_t>(model->blend.size())) return;
  take_mixer_item(index, false);
}

bool MainScene::take_mixer_item(int64_t index, bool output) {
  if (!live_game || !model || state<MixerScreenState>().busy()) return false;
  const bool full = static_cast<int64_t>(model->inventory.size()) >= Gear::capacity(*model);
  if (!Gear::take(*model, index, output)) {
    reported_error = model->last_error;
    // A full warehouse keeps the item where it is; the notice says why.
    if (full && model->last_error == "仓库已满，请先腾出位置") {
      show_source_notice(55);
    } else {
      notify(model->last_error);
    }
    return false;
  }
  if (!output) play_ui_event(1012);
  rebuild();
  invalidate_ui();
  return true;
}

}  // namespace tovel
