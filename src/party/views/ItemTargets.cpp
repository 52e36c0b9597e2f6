// The item-target screen: who a bag item is put on ("item_equip") or used
// on ("item_use"), picked by a dot or a figure.
#include <algorithm>

#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "model/TextFormat.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/MembersView.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr Color TARGET_VEIL{0.09f, 0.07f, 0.06f, 0.86f};
// Labels on light plates; the screen inks are too pale there.
constexpr Color BUTTON_INK{0.22f, 0.17f, 0.12f, 1};

std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), "1_翻译文本表_Table", row);
}

// The item is looked up afresh on each call, as it can leave the bag while this screen is open;
// null means it is gone. The pointer leads into the live inventory, so do not hold it across a
// call that may change the bag, such as Gear::equip or Gear::use.
const Value* pending_item(const MainScene& s) {
  const int64_t at = Gear::index_of(*s.model, s.state<PartyScreenState>().pending_item);
  return at < 0 ? nullptr : &s.model->inventory[static_cast<size_t>(at)];
}

}  // namespace

// A tap on dot `index` does one of two things. With "item_equip" it equips at once and moves to
// the party screen; otherwise it marks the member as target and leaves the rest to the confirm
// button, which runs apply_item_target.
void EquipmentView::item_target(int64_t index) {
  MainScene& s = *ui;
  RuntimeState& m = *s.model;
  if (index < 0 || index >= static_cast<int64_t>(m.members.size())) return;
  PartyScreenState& party = s.state<PartyScreenState>();
  if (!pending_item(s)) {
    return_to_inventory();
    return s.notify("物品已经不在仓库");
  }
  const Value& member = m.members[static_cast<size_t>(index)];
  const int64_t uid = get_int(member, "uid");
  party.pending_target = uid;
  if (party.target_action == "item_equip") {
    // Gear goes to members of kind 1 alone. A refusal here or from Gear::equip keeps this screen
    // open, so another member can be tapped.
    if (get_int(member, "kind") != 1) return s.notify("请选择勇者");
    if (!Gear::equip(m, party.pending_item, uid)) return s.notify(m.last_error);
    // MembersView::display_member reads selected_member, so it is set before the party screen
    // opens; otherwise the card would show someone other than the hero just equipped.
    m.selected_member = index;
    s.go("party", "inventory");
    return s.notify("已穿戴装备");
  }
  // selected_actor_uid lights the dot and fills the card, while pending_target decides whether the
  // item can be applied. The confirm control is bound just when that test passes, so a new target
  // needs a rebuild.
  s.selection.selected_actor_uid = uid;
  s.rebuild();
  s.invalidate_ui();
}

bool EquipmentView::item_target_can_apply() const {
  const MainScene& s = *ui;
  const PartyScreenState& party = s.state<PartyScreenState>();
  if (party.target_action != "item_use" || party.pending_target <= 0) return false;
  const Value* item = pending_item(s);
  const Value member = s.model->member_by_uid(party.pending_target);
  // The item's category must be the member's kind plus one: kind 1 takes category 2, kind 2 takes
  // category 3. An item or member that can no longer be found fails as well.
  return item && !member.empty() && Gear::category(*s.model, *item) == get_int(member, "kind") + 1;
}

void EquipmentView::apply_item_target() {
  MainScene& s = *ui;
  if (!item_target_can_apply()) return;
  const PartyScreenState& party = s.state<PartyScreenState>();
  // Success leads back to the bag. On failure the screen and the target stay as they are, and the
  // reason is both recorded and shown.
  if (Gear::use(*s.model, party.pending_item, party.pending_target)) return return_to_inventory();
  s.reported_error = s.model->last_error;
  s.notify(s.model->last_error);
}

void EquipmentView::draw_item_targets() {
  MainScene& s = *ui;
  const PartyScreenState& party = s.state<PartyScreenState>();
  const Value* item = pending_item(s);
  s.canvas_target().fill_rect({0, 681, MainScene::W, MainScene::H - 681}, TARGET_VEIL);
  const bool equip = party.target_action == "item_equip";
  if (equip) {
    std::string caption = "点击勇者来装备这件物品";
    if (item) caption = "点击勇者来装备这件“" + item_display_name(s, *item) + "”";
    const std::vector<std::string> lines = s.wrap_lines(caption, 30, 610);
    const auto n = static_cast<double>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      s.text(lines[i], 70, 731 + (static_cast<double>(i) - (n - 1) * 0.5) * 35, 30, palette::INK, 610,
             MainScene::ALIGN_CENTER);
    }
    const Rect cancel = region("EquipTargetCancel");
    s.nine_button({cancel.x, cancel.y + 0.3 * s.ui_button_offset("target_cancel"), cancel.w, cancel.h}, ui_text(s, 50), 28,
                  BUTTON_INK);
  } else {
    s.sprite("info_bg2", 0, 681);
    if (item) draw_equipment_label(s, *item, item_display_name(s, *item), 155, 826, 28, 390);
    const Value member = s.model->member_by_uid(s.selection.selected_actor_uid);
    if (!member.empty()) {
      // Our frame art is a filled plate, so it goes under the portrait.
      s.nine_panel("kuang_3", {24, 705, 112, 154}, 8);
      for (const std::string& layer : s.selection.avatar_layers(member)) s.sprite(layer, 32, 713, 96, 96);
      s.text(get_text(member, "name"), 155, 726, 32, BUTTON_INK, 380);
      s.text(get_text(member, "job"), 155, 786, 28, palette::DIM, 380);
      if (auto* card = dynamic_cast<MembersView*>(s.feature_view("Members")); card && card->member_traits_visible(member)) {
        for (int64_t i = 0; i < MembersView::member_trait_count(member); ++i) card->draw_member_trait(member, i, false);
      }
    } else {
      s.text("点击营地中的勇者选择装备对象", 95, 729, 32, palette::INK, 440);
    }
    const Rect cancel = region("TargetCancel"), confirm = region("TargetConfirm");
    const Color ink = BUTTON_INK;
    s.sprite("btn_16_0", cancel.x, cancel.y, cancel.w, cancel.h);
    s.text(ui_text(s, 50), cancel.x, cancel.y + cancel.h / 2, 28, ink, cancel.w, MainScene::ALIGN_CENTER);
    s.sprite("btn_16_0", confirm.x, confirm.y, confirm.w, confirm.h);
    // Confirm is drawn even when it cannot be used, in the dim ink; bind_item_targets then gives
    // it no control.
    s.text(ui_text(s, 52), confirm.x, confirm.y + confirm.h / 2, 28, item_target_can_apply() ? ink : palette::DIM,
           confirm.w, MainScene::ALIGN_CENTER);
  }
  const auto n = std::min<int64_t>(20, static_cast<int64_t>(s.model->members.size()));
  for (int64_t i = 0; i < n; ++i) {
    const int64_t uid = get_int(s.model->members[static_cast<size_t>(i)], "uid");
    const Rect dot = s.selection.camp_member_dot(i, "target");
    s.sprite(uid == s.selection.selected_actor_uid ? "touch_point_1" : "touch_point_0", dot.x, dot.y, 30, 30);
  }
}

bool EquipmentView::bind_item_targets() {
  MainScene* s = ui;
  const auto n = std::min<int64_t>(20, static_cast<int64_t>(s->model->members.size()));
  for (int64_t i = 0; i < n; ++i) {
    const int64_t uid = get_int(s->model->members[static_cast<size_t>(i)], "uid");
    // The action captures the dot's index, not a uid, so item_target checks it against the roster
    // again. Drawing and binding share the cap of 20, which keeps the visible dots and the
    // tappable ones the same.
    s->selection.hit_selection_dot("target_" + std::to_string(i), "target", uid, s->selection.camp_member_dot(i, "target"),
                         [this, i] { item_target(i); });
  }
  const bool equip = s->state<PartyScreenState>().target_action == "item_equip";
  s->hit("target_cancel", region(equip ? "EquipTargetCancel" : "TargetCancel"), [this] { return_to_inventory(); },
         {.click_cue = ui_cue::NONE, .press_cue = ui_cue::CLOSE});
  if (item_target_can_apply()) s->hit("target_apply", region("TargetConfirm"), [this] { apply_item_target(); });
  s->add_scene_controls();
  return true;
}

void EquipmentView::return_to_inventory() { ui->go("inventory", "", ui->inventory_return_page); }

}  // namespace tovel
