// The camp's commission and permit windows: a commission's window, its close
// and its start, the permit window, the exam application and its confirm.
#include <cmath>

#include "camp/views/AdventureView.hpp"
#include "dungeon/views/BattleView.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Progression.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";

int64_t language_of(const MainScene& s) { return get_int(s.model->settings, "language", 0); }

// Difficulty is a row number counted from 1, so the holder is at the top once it equals the row
// count: with 8 rows, 7 still has a next permit and 8 has none.
bool permit_at_top(const RuntimeState& m) {
  return Progression::difficulty(m) >= static_cast<int64_t>(m.table(Progression::DIFFICULTY_TABLE).size());
}

}  // namespace

// ---------------------------------------------------------------- commissions

void AdventureView::quest_dialog(int64_t uid) {
  // Opens the window of one commission. The row is fetched by uid at the time of the click, so one
  // that has gone since the board was bound gives a notice, and one that is no longer available
  // gives an information window without a start.
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  const Value quest = Progression::row(*s.model, uid);
  if (quest.empty()) return s.notify("委托已不存在");
  const std::string title = as_text(get(get_array(quest, "raw"), 0));
  if (get_text(quest, "status") != "available") {
    return s.show_dialog(title, "这项委托正在进行或等待结算，请从地下城入口继续。", "information");
  }
  // Played only on this path, since the board's control has no click cue of its own; the two
  // refusals above leave without it.
  s.play_ui_event(ui_cue::HINT);
  // The uid travels with the dialog, so that its drawing and its start can find the same
  // commission again.
  s.show_dialog(title, "", "quest_start", uid);
}

void AdventureView::close_quest_detail() {
  if (!ui) return;
  ui->close_modal();
  ui->play_ui_event(ui_cue::OPEN);
}

void AdventureView::request_quest_start(int64_t uid) {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  RuntimeState& model = *s.model;
  const Value quest = Progression::row(model, uid);
  const Value& raw = get_array(quest, "raw");
  // The warning is raised only when status and gold would let the commission start; otherwise the
  // call goes on to start_quest, which gives the refusal. Column 14 is the number of item drops:
  // with 98 items held and room for 100, 3 drops ask first (101 > 100) while 2 do not. The empty
  // test comes first, so no column of a missing row is read.
  const bool overflows = !quest.empty() && get_text(quest, "status") == "available" &&
                         model.gold >= std::floor(as_real(get(raw, 3))) &&
                         static_cast<int64_t>(model.inventory.size()) + to_int(as_real(get(raw, 14))) >
                             Gear::capacity(model);
  if (overflows) return s.show_dialog("", "仓库空间不足，装不下的战利品将寄到邮箱。", "quest_overflow", uid);
  // The window stays until the battle screen replaces it; a refusal toasts.
  BattleView::of(s).request_battle_entry([scene = ui, uid] { return Progression::start_quest(*scene->model, uid); });
}

// ---------------------------------------------------------------- permit

std::string AdventureView::next_permit_name() const {
  // Reads the row after the current difficulty. At the top there is no such row, so
  // certificate_dialog and camp_certificate_label check for that before they call.
  if (!ui || !ui->model) return "";
  const MainScene& s = *ui;
  return TextFormat::localized(s.model->data(), language_of(s), Progression::DIFFICULTY_TABLE,
                               Progression::difficulty(*s.model) + 1);
}

// Picks the permit window from the exam state. It offers the start only when the exam is ready and
// a higher permit exists; every other case gets the information window.
void AdventureView::certificate_dialog() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  const std::string state = Progression::exam_state(*s.model);
  if (state == "ready" && !permit_at_top(*s.model)) {
    // Our permit names already end in the word; it is not said twice.
    std::string permit = next_permit_name();
    const std::string word = "许可证";
    if (!permit.ends_with(word)) permit += word;
    return s.show_dialog("", "考核已开放，不限时。\n击败全部魔物即可获得\n" + permit + "。", "exam_start");
  }
  const int64_t language = language_of(s);
  s.show_dialog(TextFormat::localized(s.model->data(), language, UI_TEXTS, 69),
                state == "idle" ? TextFormat::localized(s.model->data(), language, UI_TEXTS, 7)
                                : std::string("许可证考核正在进行。"),
                "permit_info");
}

void AdventureView::request_permit_application() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // The top is tested before the exam state, so a holder of the last permit gets that banner
  // whatever the state is.
  if (permit_at_top(*s.model)) return s.show_source_banner(24);
  if (Progression::exam_state(*s.model) != "idle") return s.show_source_banner(25);
  s.show_dialog("", TextFormat::replace_values("申请许可证考核\n需要缴纳%d枚勇者徽章。\n申请后即可开始。",
                                               {Value(Progression::exam_cost(*s.model))}),
                "exam_apply");
}

void AdventureView::confirm_exam_application() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // On success certificate_dialog reads the exam state afresh, so the player goes straight on to
  // the window that fits it.
  if (Progression::request_exam(*s.model)) return certificate_dialog();
  // The model's error as the toast it shows; the frame loop must not repeat it.
  s.reported_error = s.model->last_error;
  // The model's error is recognised by its exact text. If the wording changes there, it has to
  // change here too, or this case falls through to the plain toast.
  if (s.model->last_error == "勇者徽章不足") return s.show_source_notice(23);
  s.notify(s.model->last_error);
}

}  // namespace tovel
