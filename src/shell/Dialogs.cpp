// The one dialog of the main scene: opening and closing it, the confirm
// router that runs what a dialog's action names, its text pages and the
// hold-to-confirm of the destructive dialogs.
#include <algorithm>
#include <cmath>

#include "heroes/Growth.hpp"
#include "heroes/Team.hpp"
#include "world/RecoveryWindows.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "shell/ModalView.hpp"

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
  actor_pressed_uid = 0;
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
  reading_offset = 0;
  rebuild();
  invalidate_ui();
}

void MainScene::close_modal() {
  cancel_destructive_hold();
  if (get_text(modal, "action") == "cloud_save") cloud_save.dismiss();
  // Emptied in place: a press taken under it still counts as the same dialog.
  modal = Value::object();
  reading_offset = 0;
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

void MainScene::confirm_modal() {
  if (!modal_open()) return;
  const std::string action = get_text(modal, "action");
  const int64_t index = get_int(modal, "index", -1);
  // Confirmed only by holding.
  if (action == "rune_delete" || action == "item_sale") return;
  close_modal();
  if (!model) return;
  auto refused = [this] {
    reported_error = model->last_error;
    notify(model->last_error);
  };
  if (action == "training_start") {
    if (Growth::start(*model)) return go("training");
    return refused();
  }
  if (action == "training_stop") {
    if (Growth::stop(*model)) return go("training_result");
    return refused();
  }
  if (action == "expand") {
    if (!start_renovation()) refused();
    return;
  }
  (void)index;
  // Every other action only closes until its operation lands.
}

bool MainScene::start_renovation() {
  // The renovation show lands with the tavern screens; until then the
  // expansion is refused rather than paid for and never shown.
  model->last_error = "酒馆扩建暂未开放";
  return false;
}

bool MainScene::delete_rune(int64_t token) { return Team::delete_rune(*model, token); }

bool MainScene::sell_item(int64_t) {
  // The warehouse sale lands with the item rules.
  model->last_error = "暂时无法出售";
  return false;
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
    out.lines = l.rows;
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
  ui_pointer_cancelled = true;
  close_modal();
  if (!model) return;
  if (action == "rune_delete") {
    if (delete_rune(token)) {
      const int64_t language = get_int(model->settings, "language", 0);
      show_source_notice(70, Value::array({TextFormat::localized(model->data(), language, "1_符文配置表_Table", rune_id)}),
                         false);
    } else {
      reported_error = model->last_error;
      notify(model->last_error);
    }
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
