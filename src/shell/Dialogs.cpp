// The one dialog of the main scene: opening and closing it, the confirm
// router that runs what a dialog's action names, its text pages and the
// hold-to-confirm of the destructive dialogs.
#include <algorithm>
#include <cmath>

#include "camp/Sanctuary.hpp"
#include "camp/views/DispatchView.hpp"
#include "camp/views/AdventureView.hpp"
#include "camp/TavernActions.hpp"
#include "camp/TavernDevices.hpp"
#include "camp/views/MarketView.hpp"
#include "camp/views/TavernView.hpp"
#include "camp/views/TrainingView.hpp"
#include "heroes/Commerce.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "heroes/Mixer.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Team.hpp"
#include "heroes/ItemCells.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "party/views/TeamView.hpp"
#include "base/Clock.hpp"
#include "base/NumberText.hpp"
#include "world/RecoveryWindows.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "shell/ModalView.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif
#include "shell/SystemView.hpp"
#include "party/views/BooksScreenState.hpp"

namespace tovel {

namespace {

bool one_of(const std::string& v, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* s) { return v == s; });
}

}  // namespace

// ---------------------------------------------------------------- open and close

void MainScene::show_dialog(const std::string& title, const std::string& message, const std::string& action,
                            int64_t index, const Value& payload) {
  cancel_destructive_hold();
  scene_camera.cancel();
  pointer.actor_pressed_uid = 0;
  // No control, press or hold of an earlier dialog survives into this one.
  std::erase_if(hits_, [](const HitTarget& h) { return h.id.starts_with("modal_"); });
  play_ui_event(ui_cue::OPEN);
  Value record{{"title", title},
               {"message", message},
               {"action", live_game && action == "close" ? std::string("information") : action},
               {"index", index}};
  if (payload.is_object()) {
    for (const auto& [key, value] : payload.items()) {
      if (!has(record, key)) record[key] = value;
    }
  }
  modal = std::move(record);
  ++modal_token;
  rebuild();
  invalidate_ui();
}

void MainScene::close_modal() {
  cancel_destructive_hold();
  if (get_text(modal, "action") == "cloud_save") cloud_save.dismiss();
  // Emptied in place: a press taken under it still counts as the same dialog.
  modal = Value::object();
  rebuild();
  invalidate_ui();
}

void MainScene::show_blocking_notice(const std::string& title, const std::string& message, const std::string& owner) {
  show_dialog(title, message, "blocking_notice", -1, Value{{"owner", owner}});
}

bool MainScene::trade_popup() const { return live_game && is_trade_action(get_text(modal, "action")); }

bool MainScene::content_modal() const {
  return modal_open() && modal_form(get_text(modal, "action"), live_game) == ModalForm::CONTENT;
}

bool MainScene::modal_closes_outside() const {
  const std::string action = get_text(modal, "action");
  return action == "information" || action == "equipment_manage";
}

bool MainScene::source_cancel_on_press() const {
  if (!modal_open()) return false;
  const std::string action = get_text(modal, "action");
  return (live_game && is_item_popup(action)) || trade_popup() ||
         one_of(action, {"information", "music", "shop_refresh", "expand", "recruit", "staff_dismiss", "exam_apply",
                         "exam_start", "tavern_info", "training_start", "training_stop", "quest_start",
                         "quest_overflow", "rune_delete", "tactics", "dispatch_send"});
}

// ---------------------------------------------------------------- confirm router

namespace {

// The model's error, toasted once: the frame loop must not toast it again.
void report(MainScene& s) {
  s.reported_error = s.model->last_error;
  s.notify(s.model->last_error);
}

int64_t language_of(const MainScene& s) { return get_int(s.model->settings, "language", 0); }

std::string table_name(const MainScene& s, const char* table, int64_t row) {
  return TextFormat::localized(s.model->data(), language_of(s), table, row);
}

using ConfirmOp = void (*)(MainScene&, int64_t index);

// One row per action. `closes_first`: the dialog closes before the operation
// runs; the others close it themselves when they should.
struct ConfirmRow {
  const char* action;
  bool closes_first;
  ConfirmOp run;
};

const ConfirmRow CONFIRM_ROWS[] = {
    // Confirmed only by holding.
    {"rune_delete", false, [](MainScene&, int64_t) {}},
    {"item_sale", false, [](MainScene&, int64_t) {}},
    {"equipment_manage", false, [](MainScene& s, int64_t slot) { s.unequip_worn_item(slot); }},
    {"teacher_departure", false,
     [](MainScene& s, int64_t uid) {
       if (auto* training = dynamic_cast<TrainingView*>(s.feature_view("Training"))) training->confirm_teacher_departure(uid);
     }},
    {"enchant_replace", false,
     [](MainScene& s, int64_t) {
       const bool same = get(s.modal, "enchant_inputs") == s.model->blend;
       s.close_modal();
       if (!same) return s.notify("材料已发生变化，请重新确认附魔");
       // Confirmed: no second timed mix.
       if (EquipmentView* bag = s.equipment_view()) bag->finish_material_mixer(true);
     }},
    {"star_preview", false,
     [](MainScene& s, int64_t) {
       const bool same = get(s.modal, "star_inputs") == s.model->blend;
       s.close_modal();
       const Value plan = Gear::recipe(*s.model);
       if (!same || Gear::locked(*s.model) || !Gear::star_inputs(*s.model) || get_text(plan, "mode") != "star_upgrade") {
         return s.notify("升星条件已变化，请重新确认");
       }
       s.state<MixerScreenState>().mixer_material_elapsed = 0;
       s.invalidate_ui();
     }},
    {"wish_donate", false,
     [](MainScene& s, int64_t iid) {
       if (Sanctuary::donate(*s.model, iid)) {
         s.close_modal();
         s.notify("材料已交付");
       } else {
         report(s);
       }
       s.rebuild();
     }},
    {"wish_cancel", false,
     [](MainScene& s, int64_t) {
       if (Sanctuary::cancel(*s.model)) {
         s.close_modal();
         s.notify("材料已返还，许愿已取消");
       } else {
         report(s);
       }
       s.rebuild();
     }},
    {"quest_start", false, [](MainScene& s, int64_t uid) {
       if (auto* camp = dynamic_cast<AdventureView*>(s.feature_view("Adventure"))) camp->request_quest_start(uid);
     }},
    {"offline_claim", false, [](MainScene& s, int64_t) {
       if (auto* mail = dynamic_cast<DispatchView*>(s.feature_view("Dispatch"))) mail->confirm_offline_rewards();
     }},
    {"training_start", true,
     [](MainScene& s, int64_t) {
       if (Growth::start(*s.model)) return s.go("training");
       report(s);
     }},
    {"training_stop", true,
     [](MainScene& s, int64_t) {
       if (Growth::stop(*s.model)) return s.go("training_result");
       report(s);
     }},
    // The show reports its own refusals.
    {"expand", true, [](MainScene& s, int64_t) {
       if (TavernView* tavern = s.tavern_view()) tavern->start_renovation();
     }},
    {"dungeon_start", true, [](MainScene& s, int64_t) { s.start_dungeon(); }},
    {"dungeon_retreat", true, [](MainScene& s, int64_t) { s.confirm_dungeon_retreat(); }},
    {"drink", true, [](MainScene& s, int64_t id) { s.confirm_trade("drink", id); }},
    {"unstock", true, [](MainScene& s, int64_t id) { s.confirm_trade("unstock", id); }},
    {"contract", true, [](MainScene& s, int64_t id) { s.confirm_trade("contract", id); }},
    {"recruit", true,
     [](MainScene& s, int64_t uid) {
       if (TavernView* tavern = s.tavern_view()) tavern->confirm_guest_recruit(uid);
     }},
    {"staff_dismiss", true,
     [](MainScene& s, int64_t uid) {
       if (!TavernActions::dismiss_staff(*s.model, uid)) return report(s);
       s.go("adventure");
       s.notify("教官已经离开");
     }},
    {"music", true,
     [](MainScene& s, int64_t id) {
       if (!s.model->play_music(id)) return report(s);
       s.show_record_switch();
     }},
    {"dispatch_send", true, [](MainScene& s, int64_t uid) {
       if (auto* mail = dynamic_cast<DispatchView*>(s.feature_view("Dispatch"))) mail->confirm_dispatch(uid);
     }},
    {"shop", true,
     [](MainScene& s, int64_t uid) {
       if (auto* market = dynamic_cast<MarketView*>(s.feature_view("Market"))) market->finish_shop_action(false, uid);
     }},
    {"shop_refresh", true,
     [](MainScene& s, int64_t cost) {
       if (auto* market = dynamic_cast<MarketView*>(s.feature_view("Market"))) market->finish_shop_action(true, cost);
     }},
    {"exam_apply", true, [](MainScene& s, int64_t) {
       if (auto* camp = dynamic_cast<AdventureView*>(s.feature_view("Adventure"))) camp->confirm_exam_application();
     }},
    {"exam_start", true,
     [](MainScene& s, int64_t) { s.request_battle_entry([&s] { return Progression::start_exam(*s.model); }); }},
    {"quest_overflow", true,
     [](MainScene& s, int64_t uid) {
       s.request_battle_entry([&s, uid] { return Progression::start_quest(*s.model, uid, true); });
     }},
    {"tavern_refresh", true,
     [](MainScene& s, int64_t iid) {
       if (TavernView* tavern = s.tavern_view()) tavern->finish_refresh(iid);
     }},
};

}  // namespace

void MainScene::confirm_modal() {
  if (!modal_open()) return;
  const std::string action = get_text(modal, "action");
  const int64_t index = get_int(modal, "index", -1);
#ifdef TOVEL_DEV_TOOLS
  if (preview && preview_views::confirm(*this, action, index)) return;
#endif
  const ConfirmRow* row = nullptr;
  for (const ConfirmRow& r : CONFIRM_ROWS) {
    if (action == r.action) row = &r;
  }
  if (!row || row->closes_first) close_modal();
  if (!model || !row) return;
  row->run(*this, index);
}

void MainScene::confirm_trade(const std::string& action, int64_t index) {
  if (!model) return;
  constexpr const char* CONTRACTS = "3_签约配置表_Table";
  constexpr const char* DRINKS = "3_酒吧商品配置表_Table";
  if (action == "contract") {
    const std::string name = table_name(*this, CONTRACTS, index + 1);
    if (model->sign_contract(index)) return show_source_notice(37, Value::array({name}), false);
    reported_error = model->last_error;
    const std::string& error = model->last_error;
    if (error == "金币不足") return show_source_notice(26);
    if (error == "请先签订前置合同") {
      const int64_t before = to_int(model->number(CONTRACTS, index + 1, 10));
      return show_source_notice(40, Value::array({table_name(*this, CONTRACTS, before)}));
    }
    if (error == "尚未获得需要升级的酒类") {
      const int64_t drink = to_int(model->number(CONTRACTS, index + 1, 6));
      return show_source_notice(41, Value::array({table_name(*this, DRINKS, drink)}));
    }
    return notify(error);
  }
  const std::string name = table_name(*this, DRINKS, index + 1);
  if (action == "unstock") {
    if (model->unstock(index)) return show_source_notice(36, Value::array({name}), false);
    return report(*this);
  }
  if (action == "drink") {
    if (model->buy_drink(index)) return show_source_notice(34, Value::array({name}), false);
    reported_error = model->last_error;
    if (model->last_error == "出售清单已满，可以下架或扩建") {
      return show_source_notice(35, Value::array({model->tavern_value(1)}));
    }
    return notify(model->last_error);
  }
}

void MainScene::unequip_worn_item(int64_t slot) {
  if (!model) return;
  const int64_t uid = state<PartyScreenState>().pending_target;
  if (Gear::unequip(*model, uid, slot)) {
    close_modal();
    return show_source_notice(57, Value::array(), false);
  }
  // The card stays open to try again.
  reported_error = model->last_error;
  if (static_cast<int64_t>(model->inventory.size()) >= Gear::capacity(*model) && !Gear::locked(*model)) {
    return show_source_notice(55);
  }
  notify(model->last_error);
}

void MainScene::show_record_switch() {
  start_music();
  show_source_notice(model && model->music >= 0 ? 38 : 39);
}

bool MainScene::sell_item(int64_t iid) { return Gear::sell(*model, iid); }

// ---------------------------------------------------------------- list and item openers

void MainScene::list_dialog(int64_t index) {
  if (!model || index < 0) return;
#ifdef TOVEL_DEV_TOOLS
  if (preview && preview_views::list_dialog(*this, index)) return;
#endif
  if (screen == "contracts") {
    constexpr const char* CONTRACTS = "3_签约配置表_Table";
    const Value& unlocks = model->saved_table("保存_签约解锁表_Table");
    if (index >= static_cast<int64_t>(unlocks.size())) return;
    const int64_t id = to_int(as_real(get(get(unlocks, index), 0))) - 1;
    if (id < 0 || id >= static_cast<int64_t>(model->table(CONTRACTS).size())) return;
    const bool owned = std::find(model->owned_contracts.begin(), model->owned_contracts.end(), id) !=
                       model->owned_contracts.end();
    const std::string action =
        owned ? "contract_view"
              : static_cast<double>(model->tavern_value(4)) < model->number(CONTRACTS, id + 1, 4) ? "contract_locked"
                                                                                                   : "contract";
    return show_dialog(table_name(*this, CONTRACTS, id + 1),
                       TextFormat::localized(model->data(), language_of(*this), CONTRACTS, id + 1, 8, 9), action, id);
  }
  if (screen == "drinks") {
    constexpr const char* DRINKS = "3_酒吧商品配置表_Table";
    if (index >= static_cast<int64_t>(model->drinks.size())) return;
    auto it = model->drinks.begin();
    std::advance(it, index);
    const int64_t id = parse_int_strict(it.key()).value_or(-1);
    if (id < 0) return;
    const bool on_sale = std::find(model->stocked.begin(), model->stocked.end(), id) != model->stocked.end();
    return show_dialog(table_name(*this, DRINKS, id + 1),
                       TextFormat::localized(model->data(), language_of(*this), DRINKS, id + 1, 5, 6),
                       on_sale ? "unstock" : "drink", id);
  }
  if (screen == "music") {
    constexpr const char* RECORDS = "3_音乐配置表_Table";
    if (index >= static_cast<int64_t>(model->music_owned.size())) return;
    const int64_t id = model->music_owned[static_cast<size_t>(index)];
    return show_dialog(table_name(*this, RECORDS, id + 1), as_text(model->cell(RECORDS, id + 1, 3)), "music", id);
  }
  if (screen == "formations") {
    const Value& rows = model->table(Team::FORMATION_TABLE);
    if (index >= static_cast<int64_t>(rows.size())) return;
    const int64_t id = index + 1;
    return show_dialog(as_text(model->cell(Team::FORMATION_TABLE, id, 1)),
                       as_text(model->cell(Team::FORMATION_TABLE, id, 11)) + "\n\n" + Team::formation_effect(*model, id) +
                           "\n\n按职业组成自动生效；同一时刻只生效一种。\n五人组合优先，再按原类别顺序判断。");
  }
  if (screen == "shop") {
    const Value rows = Commerce::rows(*model);
    if (index >= static_cast<int64_t>(rows.size())) return;
    if (auto* market = dynamic_cast<MarketView*>(feature_view("Market")))
      market->open_shop_offer(get_int(get(rows, index), "row", -1));
    return;
  }
  if (screen == "quests") {
    const Value& quests = get_array(model->progression, "quests");
    if (index >= static_cast<int64_t>(quests.size())) return;
    if (auto* camp = dynamic_cast<AdventureView*>(feature_view("Adventure"))) camp->quest_dialog(get_int(get(quests, index), "uid", -1));
    return;
  }
  if (screen == "auras") {
    const Value rows = Team::aura_rows(*model);
    if (index >= static_cast<int64_t>(rows.size())) return;
    const Value& row = get(rows, index);
    const Value holder = model->member_by_uid(to_int(as_real(get(row, 5))));
    return show_dialog(as_text(get(row, 0)),
                       "来源：" + (holder.empty() ? std::string("无") : get_text(holder, "name")) + "\n\n" +
                           Team::aura_effect(to_int(as_real(get(row, 4))), as_real(get(row, 3))) +
                           "\n\n同类光环不叠加，当前生效来源见上方。\n持有者本场倒下后仍生效；离队后撤销。");
  }
}

void MainScene::item_dialog(int64_t index) {
  if (!model || index < 0 || index >= static_cast<int64_t>(model->inventory.size())) return;
  const Value& item = model->inventory[static_cast<size_t>(index)];
  show_dialog(item_display_name(*this, item), item_summary(item), "item_actions", get_int(item, "iid"));
}

// ---------------------------------------------------------------- item cards

const Value* MainScene::item_popup_value() const {
  if (!model || !modal_open()) return nullptr;
  const std::string action = get_text(modal, "action");
  const int64_t index = get_int(modal, "index", -1);
  if (action == "equipment_manage" || action == "equipment_readonly") {
    if (index < 0 || index > 7) return nullptr;
    const Value& worn = get(Gear::slots(*model, state<PartyScreenState>().pending_target), index);
    return item_cells::is_item(worn) ? &worn : nullptr;
  }
  if (action == "item_actions") {
    const int64_t at = Gear::index_of(*model, index);
    return at < 0 ? nullptr : &model->inventory[static_cast<size_t>(at)];
  }
  if (action == "shop") {
    // Gone with a refresh or a purchase elsewhere: the card shows nothing.
    const auto* market = interface ? dynamic_cast<const MarketView*>(interface->view("Market")) : nullptr;
    if (!market || market->shop_offer(index).empty()) return nullptr;
    const Value& item = get(modal, "preview_item");
    return item_cells::is_item(item) ? &item : nullptr;
  }
  return nullptr;
}

std::string MainScene::item_summary(const Value& item) const {
  if (!model) return "";
  return TextFormat::localized(model->data(), language_of(*this), item_cells::ITEMS, item_cells::row_of(item), 5, 6);
}

std::string MainScene::item_popup_primary(const Value& item) const {
  if (!model || !item_cells::is_item(item)) return "";
  const std::string action = get_text(modal, "action");
  if (action == "equipment_readonly") return "";
  const int64_t row = action == "equipment_manage" ? 62
                      : action == "shop"           ? 115
                                                   : [&]() -> int64_t {
    const int64_t category = Gear::category(*model, item);
    if (category == 25) return 0;
    return category >= 11 && category <= 18 ? 139 : 167;
  }();
  return row ? table_name(*this, "1_翻译文本表_Table", row) : "";
}

bool MainScene::item_popup_can_mix(const Value& item) const {
  if (!model || get_text(modal, "action") != "item_actions" || !item_cells::is_item(item)) return false;
  return !state<MixerScreenState>().busy() && Gear::mixer_ready(*model) && Gear::can_put(*model, item);
}

void MainScene::put_modal_item() {
  if (!model || get_text(modal, "action") != "item_actions") return;
  const Value* item = item_popup_value();
  if (!item || !item_popup_can_mix(*item)) return;
  const bool put = Gear::put(*model, get_int(modal, "index", 0));
  if (put) {
    state<MixerScreenState>().mixer_open = true;
    set_quick_sale(false);
  }
  close_modal();
  if (put) return play_ui_event(1005);
  reported_error = model->last_error;
  if (item_cells::is_item(model->craft_output)) return show_source_notice(113);
  if (model->blend.is_array() && model->blend.size() >= Gear::MIXER_INPUTS) return show_source_notice(112);
  notify(model->last_error);
}

void MainScene::item_sell_dialog() {
  if (!model) return;
  const int64_t iid = get_int(modal, "index", 0);
  const int64_t at = Gear::index_of(*model, iid);
  if (at < 0) {
    close_modal();
    return notify("物品已经不在仓库");
  }
  const Value item = model->inventory[static_cast<size_t>(at)];
  const std::string message = "可获得 " + TextFormat::number(static_cast<double>(Gear::sale_price(*model, item))) +
                              " G\n出售后这件物品会离开仓库。\n按住出售按钮" +
                              TextFormat::fixed(destructive_hold_time(), 1) + "秒；松开或滑出取消。";
  show_dialog("出售 " + item_display_name(*this, item), message, "item_sale", iid);
}

void MainScene::item_primary() {
  if (!model) return;
  const int64_t iid = get_int(modal, "index", 0);
  const int64_t at = Gear::index_of(*model, iid);
  if (at < 0) {
    close_modal();
    return notify("物品已经不在仓库");
  }
  const Value& item = model->inventory[static_cast<size_t>(at)];
  const int64_t category = Gear::category(*model, item);
  PartyScreenState& party = state<PartyScreenState>();
  party.pending_item = iid;
  inventory_return_page = page;
  if (category >= 11 && category <= 18) {
    party.target_action = "item_equip";
    party.pending_target = 0;
    close_modal();
    return go("item_targets");
  }
  if (category == 2 || category == 3) {
    // Used on a warrior (2) or a teacher (3): the first one is chosen.
    party.target_action = "item_use";
    party.pending_target = 0;
    for (const Value& member : model->members) {
      if (get_int(member, "kind") == category - 1) {
        party.pending_target = get_int(member, "uid");
        break;
      }
    }
    close_modal();
    if (party.pending_target == 0) return show_source_notice(13);
    const std::string name = item_display_name(*this, item);
    go("item_targets");
    return show_source_notice(124, Value::array({name}));
  }
  close_modal();
  Value notice = Value::object();
  const bool used = Gear::use(*model, iid, 0, &notice);
  if (!used) reported_error = model->last_error;
  if (const int64_t id = get_int(notice, "id", 0); id > 0) {
    return show_source_banner(id, get(notice, "values").is_array() ? get(notice, "values") : Value::array());
  }
  if (!used) notify(model->last_error);
}

// ---------------------------------------------------------------- reading panel

void MainScene::sync_reading_panel() {
  auto panel = [this]() -> ReadingPanel& {
    if (!reading_panel) {
      reading_panel = std::make_unique<ReadingPanel>();
      reading_panel->gesture_finished = [this] { cancel_ui_pointer(); };
    }
    return *reading_panel;
  };
  if (content_modal() && interface && interface->overlay) {
    const ModalView::ContentLayout l = interface->overlay->content_layout();
    const std::string action = get_text(modal, "action");
    reading_panel_base_y = l.body.y;
    panel().configure("modal:" + action + ":" + std::to_string(get_int(modal, "index", -1)) + ":" +
                          get_text(modal, "title"),
                      l.body, l.rows, false, action == "privacy");
    return;
  }
  auto* system = dynamic_cast<SystemView*>(feature_view("System"));
  if (live_game && screen == "member_records" && !modal_open() && system) {
    const bool from_battle = member_return_screen == "battle";
    BooksScreenState& books = state<BooksScreenState>();
    std::vector<ContentRow> rows;
    for (const std::string& line : system->member_record_lines()) {
      ContentRow row;
      row.text = line;
      row.color = from_battle ? palette::INK : palette::DIM;
      rows.push_back(std::move(row));
    }
    const Rect rect = from_battle ? Rect{70, 118, 610, 1120} : Rect{145, 410, 460, 480};
    reading_panel_base_y = rect.y;
    panel().configure("records:" + std::to_string(books.record_member_uid) + ":" + std::to_string(books.record_category),
                      rect, rows, books.record_to_bottom, true);
    books.record_to_bottom = false;
    return;
  }
  if (reading_panel) reading_panel->hide();
}


bool MainScene::reading_panel_input(const InputEvent& event, Vec2 point) {
  if (!reading_panel || !reading_panel->visible()) return false;
  // The panel moves with the dialog's slide.
  Vec2 local{point.x, point.y - (popup_is_dialog ? popup_offset_y : 0.0)};
  if (!reading_panel->handle_pointer(event, local, services_.clock ? services_.clock->monotonic_ms() : 0)) return false;
  invalidate_ui();
  return true;
}

// ---------------------------------------------------------------- pages

MainScene::PageLayout MainScene::dialog_pages(const std::vector<std::string>& lines, int64_t limit,
                                              double nav_y) const {
  PageLayout out;
  const auto count = static_cast<int64_t>(lines.size());
  limit = std::max<int64_t>(1, limit);
  out.pages = std::max<int64_t>(1, (count + limit - 1) / limit);
  out.page = std::clamp<int64_t>(get_int(modal, "text_page", 0), 0, out.pages - 1);
  out.nav_y = nav_y;
  for (int64_t i = out.page * limit; i < std::min(count, (out.page + 1) * limit); ++i) {
    out.lines.push_back(lines[static_cast<size_t>(i)]);
  }
  return out;
}

MainScene::PageLayout MainScene::modal_layout() {
  PageLayout out;
  if (!modal_open()) return out;
  const std::string action = get_text(modal, "action");
  const std::string message = get_text(modal, "message");
  if (content_modal() && interface && interface->overlay) {
    ModalView::ContentLayout l = interface->overlay->content_layout();
    for (const ContentRow& row : l.rows) out.lines.push_back(row.text);
    out.panel = l.panel;
    return out;
  }
  if (action == "offline_claim" && live_game) {
    std::vector<std::string> lines = RecoveryWindows::chunks(message, 15);
    // The report's rewards travel with the dialog.
    const auto count = static_cast<int64_t>(get_array(modal, "rewards").size());
    const auto text_pages = static_cast<int64_t>((lines.size() + 3) / 4);
    out.pages = std::max<int64_t>({1, text_pages, (count + 6) / 7});
    out.page = std::clamp<int64_t>(get_int(modal, "text_page", 0), 0, out.pages - 1);
    // The text stays on its last page while the rewards turn on.
    const int64_t text_page = std::min(out.page, std::max<int64_t>(0, text_pages - 1));
    for (size_t i = static_cast<size_t>(text_page) * 4; i < std::min(lines.size(), static_cast<size_t>(text_page + 1) * 4);
         ++i) {
      out.lines.push_back(lines[i]);
    }
    out.nav_y = 748;
    return out;
  }
  if (action == "music" && !live_game) {
    // The record card: four lines a page over its buttons.
    return dialog_pages(wrap_lines(message, 28, 458), 4, ModalView::OFFLINE_PREVIOUS.y);
  }
  // Wrapped once per message; remade when the message changes.
  std::vector<std::string> wrapped;
  if (get_text(modal, "wrapped_from") == message && get(modal, "wrapped_lines").is_array()) {
    for (const Value& line : get_array(modal, "wrapped_lines")) wrapped.push_back(as_text(line));
  } else {
    wrapped = wrap_lines(message, 24, 385);
    Value cache = Value::array();
    for (const std::string& line : wrapped) cache.push_back(line);
    modal["wrapped_lines"] = cache;
    modal["wrapped_from"] = message;
  }
  return dialog_pages(wrapped, wrapped.size() <= 8 ? 8 : 7, 842);
}

void MainScene::modal_text_page(int direction) {
  cancel_destructive_hold();
  PageLayout pages = modal_layout();
  modal["text_page"] = std::clamp<int64_t>(pages.page + direction, 0, pages.pages - 1);
  rebuild();
  invalidate_ui();
}

// ---------------------------------------------------------------- hold-to-confirm

double MainScene::destructive_hold_time() const { return model ? model->constant(59) : 1.0; }

double MainScene::destructive_hold_fraction() const {
  return std::clamp(destructive_hold_elapsed / std::max(0.1, destructive_hold_time()), 0.0, 1.0);
}

void MainScene::cancel_destructive_hold() {
  destructive_hold_token = 0;
  destructive_hold_elapsed = 0;
  destructive_hold_modal = -1;
  destructive_hold_action.clear();
  destructive_hold_control.clear();
}

void MainScene::bind_destructive_hold(const std::string& id) {
  HitTarget* h = find_hit_mut(id);
  if (!h) return;
  h->options.on_pressed = [this, id] {
    destructive_hold_control = id;
    destructive_hold_press();
  };
  h->options.on_press_lost = [this] { cancel_destructive_hold(); };
}

void MainScene::destructive_hold_press() {
  const std::string action = get_text(modal, "action");
  if (action != "rune_delete" && action != "item_sale" && action != "item_actions") return;
  destructive_hold_token = get_int(modal, "index", 0);
  destructive_hold_elapsed = 0;
  destructive_hold_modal = modal_token;
  destructive_hold_action = action;
}

void MainScene::destructive_hold_release(bool cancelled) {
  if (destructive_hold_token == 0) return;
  const bool hint = destructive_hold_action == "rune_delete" && !cancelled && destructive_hold_modal == modal_token &&
                    modal_open();
  cancel_destructive_hold();
  if (hint) show_source_notice(71, Value::array({destructive_hold_time()}));
}

void MainScene::destructive_hold_motion(Vec2 point) {
  if (destructive_hold_token == 0) return;
  const HitTarget* h = find_hit(destructive_hold_control);
  if (!h || !h->placed.contains(point)) cancel_destructive_hold();
}

void MainScene::advance_destructive_hold(double delta) {
  if (destructive_hold_token == 0) return;
  if (suspended || !modal_open() || get_text(modal, "action") != destructive_hold_action ||
      destructive_hold_modal != modal_token || get_int(modal, "index", 0) != destructive_hold_token) {
    cancel_destructive_hold();
    return;
  }
  destructive_hold_elapsed += std::max(0.0, delta);
  // Counted in whole tenths; the hold time rounds up to the next tenth.
  const double tenths = std::floor((destructive_hold_elapsed + 0.000001) / 0.1);
  if (tenths < std::ceil(destructive_hold_time() / 0.1 - 1e-9)) return;
  const int64_t token = destructive_hold_token;
  const std::string action = destructive_hold_action;
  const int64_t rune_id = get_int(modal, "rune_id", 0);
  cancel_destructive_hold();
  // The pointer's release after a completed hold must not act again.
  pointer.ui_pointer_cancelled = true;
  close_modal();
  if (!model) return;
  if (action == "rune_delete") {
    if (auto* team = dynamic_cast<TeamView*>(feature_view("Team"))) team->delete_rune(token, rune_id);
    return;
  }
  const double before = model->gold;
  if (sell_item(token)) {
    show_source_notice(54, Value::array({TextFormat::gold(model->gold - before)}), false);
  } else {
    reported_error = model->last_error;
    notify(model->last_error);
  }
}

}  // namespace tovel
