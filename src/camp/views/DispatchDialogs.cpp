// The frontline dispatch of the shown warrior and its confirm; the offline
// report window and its claim.
#include "camp/Dispatch.hpp"
#include "camp/views/DispatchView.hpp"
#include "heroes/Gear.hpp"
#include "model/TextFormat.hpp"
#include "party/views/MembersView.hpp"
#include "shell/MainScene.hpp"
#include "world/RecoveryWindows.hpp"
#include "world/WorldTime.hpp"

namespace tovel {

namespace {

constexpr const char* HINTS = "1_提示文本表_Table";

// The model's error as the toast it shows; the frame loop must not repeat it.
void mark_reported(MainScene& s) { s.reported_error = s.model->last_error; }

}  // namespace

// ---------------------------------------------------------------- frontline dispatch

void DispatchView::dispatch_dialog() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  const Value member = s.model->member_by_uid(s.selection.selected_actor_uid);
  // Quietly opens nothing for an unknown uid or a member of another kind; the loop below counts
  // with the same kind test.
  if (member.empty() || get_int(member, "kind") != 1) return;
  int64_t warriors = 0;
  // The count includes the shown member, so 2 means one warrior is left behind after the send; a
  // lone warrior gives 1 and no window opens.
  for (const Value& m : s.model->members) warriors += get_int(m, "kind") == 1 ? 1 : 0;
  // The card offers the dispatch only while another warrior stays.
  if (warriors < 2) return;
  const std::string text =
      TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), HINTS, 3);
  // This opens the question and changes nothing in the model; the send itself is in
  // confirm_dispatch, which looks the member up again.
  s.show_dialog("", TextFormat::replace_values(text, {Value(get_text(member, "name"))}), "dispatch_send",
                s.selection.selected_actor_uid);
}

void DispatchView::confirm_dispatch(int64_t uid) {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // The name is read before the send, so the closing notice does not depend on the uid still being
  // found in the party afterwards.
  const Value member = s.model->member_by_uid(uid);
  const std::string name = member.empty() ? std::string("勇者") : get_text(member, "name", "勇者");
  if (!Dispatch::send(*s.model, uid)) {
    mark_reported(s);
    return s.notify(s.model->last_error);
  }
  // Off the party screen there is no member detail to close, and the cast gives null if the view
  // is of another type.
  if (auto* members = s.screen == "party" ? dynamic_cast<MembersView*>(s.feature_view("Members")) : nullptr) {
    members->close_member_detail();
  }
  s.show_source_notice(3, Value::array({name}), false);
}

// ---------------------------------------------------------------- offline report

void DispatchView::offline_dialog() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  s.offline_presented = true;
  const Value report = get_object(s.model->world_time, "last_report");
  s.show_dialog(RecoveryWindows::title(*s.model, report), RecoveryWindows::description(*s.model, report),
                "offline_claim", -1, Value{{"rewards", RecoveryWindows::rewards(*s.model, report)}});
}

void DispatchView::confirm_offline_rewards() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  RuntimeState& model = *s.model;
  // Keeps the window open with a message: offline_status reads modal["error"] before its other
  // texts.
  auto stay = [&s](const std::string& error) {
    s.modal["error"] = error;
    s.rebuild();
    s.invalidate_ui();
  };
  if (WorldTime::busy(model) || !get_object(model.world_time, "pending_expedition").empty()) {
    return stay("请先处理训练或战斗结果");
  }
  // Report and unread flag are copied before the claim, so the banner test further down judges the
  // state from before it.
  const Value report = get_object(model.world_time, "last_report");
  const bool unread = get_bool(model.world_time, "unread");
  if (!WorldTime::claim(model)) {
    mark_reported(s);
    stay(model.last_error);
    // The full-store banner joins the error when loot still waits and the inventory has reached
    // its capacity; other refusals show the error alone.
    const bool waiting = !get_array(model.world_time, "pending_loot").empty();
    if (waiting && static_cast<int64_t>(model.inventory.size()) >= Gear::capacity(model)) s.show_source_banner(55);
    return;
  }
  if (get_array(model.world_time, "pending_loot").empty()) {
    s.close_modal();
    if (unread && get_int(report, "days") > 0 && get_real(report, "xp") > 0 &&
        get_object(model.world_time, "pending_expedition").empty()) {
      s.show_source_banner(9);
    }
    return;
  }
  // Some of it did not fit: the window shows what still waits.
  s.modal["text_page"] = 0;
  // Built again after the claim, because the list given when the window opened still holds what
  // has just been stored. The page goes back to 0 since a shorter list may have fewer pages.
  s.modal["rewards"] = RecoveryWindows::rewards(model, report);
  stay("仓库已满，剩余物资已保留。");
  s.show_source_banner(55);
}

}  // namespace tovel
