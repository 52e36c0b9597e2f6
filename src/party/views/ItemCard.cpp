// The bag's item card: opening it, the item it shows, its use, mix and sale
// buttons and what they run.
#include "camp/views/MarketView.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Mixer.hpp"
#include "model/TextFormat.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

// The warehouse item `iid` the open card acts on; when it has gone the card
// closes with a notice and there is none.
const Value* card_item(MainScene& s, int64_t iid) {
  // Looked up again by iid at each button press, since the item may have left the warehouse while
  // the card was open. The pointer goes straight into the inventory, so it holds only until that
  // list changes; a caller that gets null has nothing left to do but return.
  const int64_t at = Gear::index_of(*s.model, iid);
  if (at >= 0) return &s.model->inventory[static_cast<size_t>(at)];
  s.close_modal();
  s.notify("物品已经不在仓库");
  return nullptr;
}

}  // namespace

// Turns a warehouse position into a card tied to the item's iid. The iid is stored as the modal's
// "index", so the card's buttons still find the item after its position shifts.
void EquipmentView::item_dialog(int64_t index) {
  MainScene& s = *ui;
  if (!s.model || index < 0 || index >= static_cast<int64_t>(s.model->inventory.size())) return;
  const Value& item = s.model->inventory[static_cast<size_t>(index)];
  s.show_dialog(item_display_name(s, item), item_summary(s, item), "item_actions", get_int(item, "iid"));
}

// The meaning of the modal's "index" depends on its action: a worn slot for the two equipment
// cards, an iid for "item_actions", an offer number for "shop". The result points into the model
// or the modal, so don't keep it past a change to either.
const Value* EquipmentView::item_popup_value() const {
  const MainScene& s = *ui;
  if (!s.model || !s.modal_open()) return nullptr;
  const std::string action = get_text(s.modal, "action");
  const int64_t index = get_int(s.modal, "index", -1);
  if (action == "equipment_manage" || action == "equipment_readonly") {
    // Worn slots run from 0 to 7; a modal without an index gives -1 and ends here too.
    if (index < 0 || index > 7) return nullptr;
    const Value& worn = get(Gear::slots(*s.model, s.state<PartyScreenState>().pending_target), index);
    return item_cells::is_item(worn) ? &worn : nullptr;
  }
  if (action == "item_actions") {
    const int64_t at = Gear::index_of(*s.model, index);
    return at < 0 ? nullptr : &s.model->inventory[static_cast<size_t>(at)];
  }
  if (action == "shop") {
    // Gone with a refresh or a purchase elsewhere: the card shows nothing.
    const auto* market = s.interface ? dynamic_cast<const MarketView*>(s.interface->view("Market")) : nullptr;
    if (!market || market->shop_offer(index).empty()) return nullptr;
    // The offer only proves the card is still current; the item itself is the copy carried by the
    // modal.
    const Value& item = get(s.modal, "preview_item");
    return item_cells::is_item(item) ? &item : nullptr;
  }
  return nullptr;
}

std::string EquipmentView::item_popup_primary(const Value& item) const {
  const MainScene& s = *ui;
  if (!s.model || !item_cells::is_item(item)) return "";
  const std::string action = get_text(s.modal, "action");
  if (action == "equipment_readonly") return "";
  // Picks the text row by card, then by category for bag items: category 12 gives row 139,
  // category 2 gives row 167, and category 25 gives 0, which ends as an empty text.
  const int64_t row = action == "equipment_manage" ? 62
                      : action == "shop"           ? 115
                                                   : [&]() -> int64_t {
    const int64_t category = Gear::category(*s.model, item);
    if (category == 25) return 0;
    return category >= 11 && category <= 18 ? 139 : 167;
  }();
  return row ? TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), "1_翻译文本表_Table",
                                     row)
             : "";
}

bool EquipmentView::item_popup_can_mix(const Value& item) const {
  const MainScene& s = *ui;
  if (!s.model || get_text(s.modal, "action") != "item_actions" || !item_cells::is_item(item)) return false;
  return !s.state<MixerScreenState>().busy() && Gear::mixer_ready(*s.model) && Gear::can_put(*s.model, item);
}

// Repeats the checks of item_popup_can_mix, because the mixer or the item may have changed since
// the card was drawn.
void EquipmentView::put_modal_item() {
  MainScene& s = *ui;
  if (!s.model || get_text(s.modal, "action") != "item_actions") return;
  const Value* item = item_popup_value();
  if (!item || !item_popup_can_mix(*item)) return;
  // The iid must be read before close_modal below, as it lives in the modal.
  const bool put = Gear::put(*s.model, get_int(s.modal, "index", 0));
  if (put) {
    s.state<MixerScreenState>().mixer_open = true;
    set_quick_sale(false);
  }
  s.close_modal();
  if (put) return s.play_ui_event(1005);
  s.reported_error = s.model->last_error;
  // Picks the most specific reason for the refusal: an output still waiting comes first, then full
  // inputs, and otherwise the model's own error text.
  if (item_cells::is_item(s.model->craft_output)) return s.show_source_notice(113);
  if (s.model->blend.is_array() && s.model->blend.size() >= Gear::MIXER_INPUTS) return s.show_source_notice(112);
  s.notify(s.model->last_error);
}

void EquipmentView::item_sell_dialog() {
  MainScene& s = *ui;
  if (!s.model) return;
  const int64_t iid = get_int(s.modal, "index", 0);
  const Value* shown = card_item(s, iid);
  if (!shown) return;
  const Value item = *shown;
  // The seconds come from the hold itself, so the text matches the time the button really needs.
  const std::string message = "可获得 " + TextFormat::number(static_cast<double>(Gear::sale_price(*s.model, item))) +
                              " G\n出售后这件物品会离开仓库。\n按住出售按钮" +
                              TextFormat::fixed(s.destructive_hold.time(), 1) + "秒；松开或滑出取消。";
  s.show_dialog("出售 " + item_display_name(s, item), message, "item_sale", iid);
}

// Three routes by category: 11 to 18 go to the target page to be equipped, 2 and 3 go there with a
// member already chosen, and the rest are used at once.
void EquipmentView::item_primary() {
  MainScene& s = *ui;
  if (!s.model) return;
  const int64_t iid = get_int(s.modal, "index", 0);
  const Value* shown = card_item(s, iid);
  if (!shown) return;
  const Value& item = *shown;
  const int64_t category = Gear::category(*s.model, item);
  PartyScreenState& party = s.state<PartyScreenState>();
  party.pending_item = iid;
  // Noted before go() switches to the target page.
  s.inventory_return_page = s.page;
  if (category >= 11 && category <= 18) {
    party.target_action = "item_equip";
    party.pending_target = 0;
    s.close_modal();
    return s.go("item_targets");
  }
  if (category == 2 || category == 3) {
    // Used on a warrior (2) or a teacher (3): the first one is chosen.
    party.target_action = "item_use";
    party.pending_target = 0;
    for (const Value& member : s.model->members) {
      // Category 2 looks for kind 1 and category 3 for kind 2; the first match in roster order
      // wins.
      if (get_int(member, "kind") == category - 1) {
        party.pending_target = get_int(member, "uid");
        break;
      }
    }
    s.close_modal();
    // A uid of 0 stands for no match, so the target page isn't opened.
    if (party.pending_target == 0) return s.show_source_notice(13);
    const std::string name = item_display_name(s, item);
    s.go("item_targets");
    return s.show_source_notice(124, Value::array({name}));
  }
  s.close_modal();
  Value notice = Value::object();
  // Target 0, as no member is chosen on this route. A positive notice id is shown whether or not
  // the use succeeded and replaces the error text; a success without one stays silent.
  const bool used = Gear::use(*s.model, iid, 0, &notice);
  if (!used) s.reported_error = s.model->last_error;
  if (const int64_t id = get_int(notice, "id", 0); id > 0) {
    return s.show_source_banner(id, get(notice, "values").is_array() ? get(notice, "values") : Value::array());
  }
  if (!used) s.notify(s.model->last_error);
}

}  // namespace tovel
