// The one dialog of the main scene: opening and closing it, the confirm
// router that runs what a dialog's action names, and the reading panel of
// its cards.
#include <algorithm>

#include "camp/Sanctuary.hpp"
#include "camp/views/DispatchView.hpp"
#include "camp/views/AdventureView.hpp"
#include "camp/TavernActions.hpp"
#include "camp/views/MarketView.hpp"
#include "camp/views/TavernView.hpp"
#include "camp/views/TrainingView.hpp"
#include "dungeon/views/BattleView.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "heroes/Mixer.hpp"
#include "heroes/Progression.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MembersView.hpp"
#include "party/views/MixerScreenState.hpp"
#include "base/Clock.hpp"
#include "shell/MainScene.hpp"
#include "shell/ModalView.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif
#include "shell/SystemView.hpp"
#include "party/views/BooksScreenState.hpp"

namespace tovel {

// ---------------------------------------------------------------- open and close

void MainScene::show_dialog(const std::string& title, const std::string& message, const std::string& action,
                            int64_t index, const Value& payload) {
  // Runs before the record is replaced, so time gathered under the old dialog cannot count towards
  // the new one.
  destructive_hold.cancel();
  scene_camera.cancel();
  pointer.actor_pressed_uid = 0;
  // No control, press or hold of an earlier dialog survives into this one.
  std::erase_if(hits_, [](const HitTarget& h) { return h.id.starts_with("modal_"); });
  play_ui_event(ui_cue::OPEN);
  // In a live game "close" is stored as "information". That name has no row in the confirm table,
  // so confirming such a dialog only closes it.
  Value record{{"title", title},
               {"message", message},
               {"action", live_game && action == "close" ? std::string("information") : action},
               {"index", index}};
  if (payload.is_object()) {
    for (const auto& [key, value] : payload.items()) {
      // The four fields above win over the payload: an "index" inside the payload is dropped,
      // while a new key such as "owner" is added.
      if (!has(record, key)) record[key] = value;
    }
  }
  modal = std::move(record);
  // Reopening a dialog with the same action and index still gives a new token, which is how a
  // running hold notices that its dialog was replaced.
  ++modal_token;
  rebuild();
  invalidate_ui();
}

void MainScene::close_modal() {
  destructive_hold.cancel();
  // The action has to be read before the record is emptied below.
  if (get_text(modal, "action") == "cloud_save") cloud_save.dismiss();
  // Emptied in place: a press taken under it still counts as the same dialog.
  modal = Value::object();
  rebuild();
  invalidate_ui();
}

void MainScene::show_blocking_notice(const std::string& title, const std::string& message, const std::string& owner) {
  // The action has no confirm row, so confirming only closes the notice; the owner stays readable
  // in the dialog record while it is open.
  show_dialog(title, message, "blocking_notice", -1, Value{{"owner", owner}});
}

// ---------------------------------------------------------------- confirm router

namespace {

// The model's error, toasted once: the frame loop must not toast it again.
void report(MainScene& s) {
  s.reported_error = s.model->last_error;
  s.notify(s.model->last_error);
}

using ConfirmOp = void (*)(MainScene&, int64_t index);

// One row per action. `closes_first`: the dialog closes before the operation
// runs; the others close it themselves when they should.
struct ConfirmRow {
  // Compared as text with the dialog's "action" field, so both spellings must match exactly.
  const char* action;
  bool closes_first;
  ConfirmOp run;
};

// The index means something different per row: an equipment slot, a uid, an iid, a record id or a
// cost. A row that closes first runs after the dialog record has been emptied, so it can use only
// this index; a row that reads s.modal must keep closes_first false. The lambdas capture nothing,
// which lets them be stored as plain function pointers.
const ConfirmRow CONFIRM_ROWS[] = {
    // Confirmed only by holding.
    {"rune_delete", false, [](MainScene&, int64_t) {}},
    {"item_sale", false, [](MainScene&, int64_t) {}},
    {"equipment_manage", false,
     [](MainScene& s, int64_t slot) {
       // A view that is absent or of another type gives a null pointer from the cast, and the
       // confirmation then does nothing. The other view rows follow the same pattern.
       if (auto* members = dynamic_cast<MembersView*>(s.feature_view("Members"))) members->unequip_worn_item(slot);
     }},
    {"teacher_departure", false,
     [](MainScene& s, int64_t uid) {
       if (auto* training = dynamic_cast<TrainingView*>(s.feature_view("Training"))) training->confirm_teacher_departure(uid);
     }},
    {"enchant_replace", false,
     [](MainScene& s, int64_t) {
       // Compares the materials stored when the dialog was opened with the current blend. This
       // must happen before close_modal, which discards the stored copy.
       const bool same = get(s.modal, "enchant_inputs") == s.model->blend;
       s.close_modal();
       if (!same) return s.notify("材料已发生变化，请重新确认附魔");
       // Confirmed: no second timed mix.
       if (EquipmentView* bag = s.equipment_view()) bag->finish_material_mixer(true);
     }},
    {"star_preview", false,
     [](MainScene& s, int64_t) {
       // As with the enchant row, the stored inputs are compared before closing empties them.
       const bool same = get(s.modal, "star_inputs") == s.model->blend;
       s.close_modal();
       const Value plan = Gear::recipe(*s.model);
       // The recipe is worked out afresh, because equal inputs alone are not enough: the gear must
       // also be unlocked, the star inputs valid and the recipe still a star upgrade. If one of
       // these fails, the player has to confirm again.
       if (!same || Gear::locked(*s.model) || !Gear::star_inputs(*s.model) || get_text(plan, "mode") != "star_upgrade") {
         return s.notify("升星条件已变化，请重新确认");
       }
       // Only the elapsed counter is reset here; this row does not carry out the upgrade itself.
       s.state<MixerScreenState>().mixer_material_elapsed = 0;
       s.invalidate_ui();
     }},
    {"wish_donate", false,
     [](MainScene& s, int64_t iid) {
       // On a refusal the dialog stays open and the model's error is shown, so the player can
       // choose again. The rebuild afterwards runs in both cases.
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
       // Follows the donation row: the dialog closes only when the cancellation succeeds.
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
       // The screen changes only on success. After a failure the dialog is already closed and the
       // player stays on the current screen with the error.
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
    {"dungeon_start", true, [](MainScene& s, int64_t) { BattleView::of(s).start_dungeon(); }},
    {"dungeon_retreat", true, [](MainScene& s, int64_t) { BattleView::of(s).confirm_dungeon_retreat(); }},
    {"drink", true,
     [](MainScene& s, int64_t id) {
       if (TavernView* tavern = s.tavern_view()) tavern->confirm_trade("drink", id);
     }},
    {"unstock", true,
     [](MainScene& s, int64_t id) {
       if (TavernView* tavern = s.tavern_view()) tavern->confirm_trade("unstock", id);
     }},
    {"contract", true,
     [](MainScene& s, int64_t id) {
       if (TavernView* tavern = s.tavern_view()) tavern->confirm_trade("contract", id);
     }},
    {"recruit", true,
     [](MainScene& s, int64_t uid) {
       if (TavernView* tavern = s.tavern_view()) tavern->confirm_guest_recruit(uid);
     }},
    {"staff_dismiss", true,
     [](MainScene& s, int64_t uid) {
       // The dismissal comes first, so a refusal leaves the player on the current screen.
       if (!TavernActions::dismiss_staff(*s.model, uid)) return report(s);
       s.go("adventure");
       s.notify("教官已经离开");
     }},
    {"music", true,
     [](MainScene& s, int64_t id) {
       if (!s.model->play_music(id)) return report(s);
       // Reached only when the model accepted the music, so a refused choice shows no record
       // switch.
       if (TavernView* tavern = s.tavern_view()) tavern->show_record_switch();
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
       // Shares finish_shop_action with the row above. The flag tells the two apart, and the index
       // carries the refresh cost here instead of a uid.
       if (auto* market = dynamic_cast<MarketView*>(s.feature_view("Market"))) market->finish_shop_action(true, cost);
     }},
    {"exam_apply", true, [](MainScene& s, int64_t) {
       if (auto* camp = dynamic_cast<AdventureView*>(s.feature_view("Adventure"))) camp->confirm_exam_application();
     }},
    {"exam_start", true,
     [](MainScene& s, int64_t) { BattleView::of(s).request_battle_entry([&s] { return Progression::start_exam(*s.model); }); }},
    {"quest_overflow", true,
     [](MainScene& s, int64_t uid) {
       // The uid is copied into the callable, so the callable does not depend on this row's
       // parameter still existing when it is run.
       BattleView::of(s).request_battle_entry([&s, uid] { return Progression::start_quest(*s.model, uid, true); });
     }},
    {"tavern_refresh", true,
     [](MainScene& s, int64_t iid) {
       if (TavernView* tavern = s.tavern_view()) tavern->finish_refresh(iid);
     }},
};

}  // namespace

void MainScene::confirm_modal() {
  if (!modal_open()) return;
  // Action and index are copied because close_modal may empty the record before the row runs.
  const std::string action = get_text(modal, "action");
  const int64_t index = get_int(modal, "index", -1);
#ifdef TOVEL_DEV_TOOLS
  // In a preview run this may take the confirmation first; the table is then skipped and the
  // dialog is not closed here.
  if (dev_runs.preview && preview_views::confirm(*this, action, index)) return;
#endif
  const ConfirmRow* row = nullptr;
  for (const ConfirmRow& r : CONFIRM_ROWS) {
    if (action == r.action) row = &r;
  }
  // An action without a row still closes the dialog, which is all that a plain message needs.
  if (!row || row->closes_first) close_modal();
  // Tested after the closing step, so a plain message can be dismissed without a model. Rows can
  // therefore dereference the model without testing it themselves.
  if (!model || !row) return;
  row->run(*this, index);
}

// ---------------------------------------------------------------- reading panel

void MainScene::sync_reading_panel() {
  // Creates the panel on first use, so it does not exist until there is something to read. A
  // finished panel gesture cancels the interface pointer.
  auto panel = [this]() -> ReadingPanel& {
    if (!reading_panel) {
      reading_panel = std::make_unique<ReadingPanel>();
      reading_panel->gesture_finished = [this] { cancel_ui_pointer(); };
    }
    return *reading_panel;
  };
  // Dialog content takes precedence over the member records, since both use the same panel.
  if (interface && interface->overlay && interface->overlay->content_modal()) {
    const ModalView::ContentLayout l = interface->overlay->content_layout();
    const std::string action = get_text(modal, "action");
    // The key is built from action, index and title, for example "modal:privacy:-1:" followed by
    // the title when no index is set. Dialogs that agree in all three share a key.
    panel().configure("modal:" + action + ":" + std::to_string(get_int(modal, "index", -1)) + ":" +
                          get_text(modal, "title"),
                      l.body, l.rows, false, action == "privacy");
    return;
  }
  auto* system = dynamic_cast<SystemView*>(feature_view("System"));
  if (live_game && screen == "member_records" && !modal_open() && system) {
    // The screen to return to selects both the text colour and the panel rectangle.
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
    panel().configure("records:" + std::to_string(books.record_member_uid) + ":" + std::to_string(books.record_category),
                      rect, rows, books.record_to_bottom, true);
    // A one-time request: cleared once handed over, so later syncs do not ask for the bottom
    // again.
    books.record_to_bottom = false;
    return;
  }
  // Nothing to read: an existing panel is hidden and kept for reuse, and none is created just to
  // be hidden.
  if (reading_panel) reading_panel->hide();
}


bool MainScene::reading_panel_input(const InputEvent& event, Vec2 point) {
  if (!reading_panel || !reading_panel->visible()) return false;
  // The panel moves with the dialog's slide.
  Vec2 local{point.x, point.y - (popup.is_dialog ? popup.offset_y : 0.0)};
  // False tells the caller that the panel did not take the event. Without a clock the time passed
  // is 0.
  if (!reading_panel->handle_pointer(event, local, services_.clock ? services_.clock->monotonic_ms() : 0)) return false;
  invalidate_ui();
  return true;
}

}  // namespace tovel
