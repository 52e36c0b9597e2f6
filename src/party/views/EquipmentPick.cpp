// The pick grid of a worn slot: the warehouse items that fit the slot, a
// tap equips one and returns to the card.
#include <algorithm>
#include <cmath>

#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "model/TextFormat.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr Color PICK_VEIL{0.09f, 0.07f, 0.06f, 0.86f};

// Binding and painting both build the id here, so the press offset looked up while drawing belongs
// to the bound cell. It uses the item's iid, so it does not depend on the page.
std::string pick_cell_id(int64_t iid) { return "pick_equipment_" + std::to_string(iid); }

}  // namespace

// Slots 0 to 7 match gear categories 11 to 18, so slot 7 collects category 18. The result keeps
// inventory order and holds iids instead of indices, since indices shift when the inventory
// changes.
std::vector<int64_t> EquipmentView::equipment_choices(const RuntimeState& m, int64_t slot) {
  std::vector<int64_t> out;
  for (const Value& item : m.inventory) {
    if (Gear::category(m, item) == slot + 11) out.push_back(get_int(item, "iid"));
  }
  return out;
}

// Cell 0 is the return button, so the items of a page start at cell 1.
Rect EquipmentView::equipment_grid_rect(int64_t cell) const { return grid_cell("EquipmentCell", cell, PICK_COLUMNS, 0); }

// Ignores a slot outside 0 to 7, a member who is gone and one whose kind is not 1. The target and
// slot are stored before the screen changes, because binding and painting the grid read them from
// the party state.
void EquipmentView::begin_equipment_pick(int64_t uid, int64_t slot) {
  if (!ui || !ui->model || slot < 0 || slot > 7) return;
  const Value member = ui->model->member_by_uid(uid);
  if (member.empty() || get_int(member, "kind") != 1) return;
  PartyScreenState& party = ui->state<PartyScreenState>();
  party.equipment_target_uid = uid;
  party.equipment_slot = slot;
  ui->go("equipment_pick");
  ui->play_ui_sound("Cursor1");
}

// Looks everything up again at the tap, since the item or the member may have gone after the grid
// was bound. A refusal shows a notice and leaves the grid open; success returns to the card first
// and then names the item.
void EquipmentView::equipment_pick_dialog(int64_t iid) {
  MainScene& s = *ui;
  RuntimeState& m = *s.model;
  const PartyScreenState& party = s.state<PartyScreenState>();
  const int64_t at = Gear::index_of(m, iid);
  if (at < 0 || m.member_index(party.equipment_target_uid) < 0) return s.notify("装备或角色已发生变化");
  // Held as a value, not a reference, because the notice below still needs it after equip has run
  // on the inventory.
  const Value item = m.inventory[static_cast<size_t>(at)];
  if (Gear::category(m, item) != party.equipment_slot + 11) return s.notify("装备类型不匹配");
  if (!Gear::equip(m, iid, party.equipment_target_uid)) return s.notify(m.last_error);
  equipment_back();
  s.show_source_notice(59, Value::array({Gear::display_name(m, item)}), false);
}

// The return cell is bound without a click cue, so its sound is played here.
void EquipmentView::leave_equipment_grid() {
  ui->play_ui_sound("Cursor1");
  equipment_back();
}

// Goes back to the target member's card and hands on the screen that card was opened from. The
// member's index is looked up by uid, and a member who has left sends the player to the adventure
// screen.
void EquipmentView::equipment_back() {
  MainScene& s = *ui;
  if (!s.model) return;
  const PartyScreenState& party = s.state<PartyScreenState>();
  const int64_t index = s.model->member_index(party.equipment_target_uid);
  if (index < 0) return s.go("adventure");
  s.model->selected_member = index;
  s.go("party", party.equipment_parent_screen);
}

// A tap on the background leaves the card as well and goes to the screen behind it. A parent that
// is empty or the card itself would lead nowhere useful, so adventure takes its place.
void EquipmentView::cancel_equipment_pick() {
  MainScene& s = *ui;
  const std::string parent = s.state<PartyScreenState>().equipment_parent_screen;
  if (parent == "inventory") return return_to_inventory();
  s.go(parent.empty() || parent == "party" ? "adventure" : parent);
}

void EquipmentView::draw_equipment_pick() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const PartyScreenState& party = s.state<PartyScreenState>();
  s.canvas_target().fill_rect({0, 681, MainScene::W, MainScene::H - 681}, PICK_VEIL);
  s.text(TextFormat::localized(m.data(), get_int(m.settings, "language", 0), "1_翻译文本表_Table",
                               141 + party.equipment_slot),
         95, 756, 40, palette::DIM);
  const std::vector<int64_t> choices = equipment_choices(m, party.equipment_slot);
  const Rect back = equipment_grid_rect(0);
  const Rect b{back.x + 2, back.y + 2 + s.ui_button_offset("equipment_back") / 2, back.w - 4, back.h - 4};
  s.nine_panel("iconbg_0", b, 9);
  s.text("返回", b.x, b.y + b.h / 2, 28, palette::INK, b.w, MainScene::ALIGN_CENTER);
  const int64_t size = PartyScreenState::EQUIPMENT_PAGE_SIZE;
  for (int64_t k = 1; k <= size; ++k) {
    const Rect cell = equipment_grid_rect(k);
    const Rect r{cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4};
    // k starts at 1 because of the return cell, so the first item of page p is choice p * size.
    // Places past the last choice are drawn as faint empty cells, and binding stops there.
    const auto choice = static_cast<size_t>(s.page * size + k - 1);
    const bool filled = choice < choices.size();
    s.nine_panel("iconbg_1", r, 9, filled ? WHITE : WHITE.with_alpha(0.6f));
    if (!filled) continue;
    const int64_t at = Gear::index_of(m, choices[choice]);
    if (at < 0) continue;
    const Value& item = m.inventory[static_cast<size_t>(at)];
    const double lift = s.ui_button_offset(pick_cell_id(choices[choice])) * 0.6;
    s.sprite(get_text(item, "icon"), r.x + 6, r.y + 6 + lift, r.w - 12, r.h - 12);
    draw_equipment_badge(s, item, r, lift);
    // The count badge is for slot 7 alone, and a stack of one gets none.
    if (party.equipment_slot == 7 && item_cells::raw(item, 1) > 1) {
      draw_item_badge(s, TextFormat::number(std::floor(item_cells::raw(item, 1))), r, lift, palette::INK);
    }
  }
  const int64_t last = s.popup.max_page();
  const bool can_back = s.page > 0, can_forward = s.page < last;
  s.text_button("btn_4_0", s.popup.page_button_rect(90), "上一页", 30, can_back ? palette::INK : palette::DIM);
  s.text_button("btn_5_0", s.popup.page_button_rect(360), "下一页", 30, can_forward ? palette::INK : palette::DIM);
}

bool EquipmentView::bind_equipment_pick() {
  MainScene* s = ui;
  s->hit("deselect_background", s->screen_rect(), [this] { cancel_equipment_pick(); });
  const PartyScreenState& party = s->state<PartyScreenState>();
  const std::vector<int64_t> choices = equipment_choices(*s->model, party.equipment_slot);
  const int64_t size = PartyScreenState::EQUIPMENT_PAGE_SIZE;
  for (int64_t k = 1; k <= size; ++k) {
    const auto choice = static_cast<size_t>(s->page * size + k - 1);
    if (choice >= choices.size()) break;
    const int64_t iid = choices[choice];
    s->hit(pick_cell_id(iid), equipment_grid_rect(k), [this, iid] { equipment_pick_dialog(iid); });
  }
  // Silent because leave_equipment_grid plays the sound itself.
  s->hit("equipment_back", equipment_grid_rect(0), [this] { leave_equipment_grid(); }, {.click_cue = ui_cue::NONE});
  s->popup.pagination();
  s->add_scene_controls();
  return true;
}

}  // namespace tovel
