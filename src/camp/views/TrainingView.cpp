/*
 * Runs the training session's screens: the countdown, the result lines stepped through by tapping,
 * and the prompts that surround them. Entering the result screen turns the model's training report
 * into a list of lines in CampScreenState, painting shows the line at the current index, and each
 * tap moves that index on. The tap on the last line acknowledges the training in the model and
 * goes to the adventure screen. From there the departure prompt looks for a teacher who is used
 * up, either directly after an acknowledged result or through a timer that has to be armed first.
 */
#include "camp/views/TrainingView.hpp"
#include "arena/views/ArenaLobbyView.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "camp/TrainingMotion.hpp"
#include "camp/views/CampScreenState.hpp"
#include "heroes/GrowthTraining.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "party/views/MembersView.hpp"
#include "shell/MainScene.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr int64_t HEADING_CUE = 1003;
constexpr int64_t GAIN_CUE = 1002;

int64_t language_of(const MainScene& s) { return get_int(s.model->settings, "language", 0); }

std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), language_of(s), UI_TEXTS, row);
}

// One result entry. It holds the row and its values rather than finished text, so the wording is
// looked up when drawn, in the language set at that moment.
Value line(int64_t row, Value values, int64_t cue) {
  return Value{{"row", row}, {"values", std::move(values)}, {"cue", cue}};
}

}  // namespace

// ---------------------------------------------------------------- painting

int64_t TrainingView::seconds_left(const Value& training) {
  // Rounding up keeps the clock from showing zero while part of a second is left: 73 remaining
  // with a fraction of 0.4 gives 72.6 and shows 73. A value that is not finite must not reach the
  // integer conversion, so it counts as zero, as does a negative one.
  const double left = std::ceil(get_real(training, "remaining") - get_real(training, "sim_fraction"));
  return std::isfinite(left) ? std::max<int64_t>(0, to_int(left)) : 0;
}

std::string TrainingView::countdown(const Value& training) {
  const int64_t left = seconds_left(training);
  char out[32];
  // 73 seconds gives 01:13. The minutes are not wrapped into hours; from 100 minutes on the field
  // just grows wider, which the buffer has room for.
  std::snprintf(out, sizeof out, "%02lld:%02lld", static_cast<long long>(left / 60), static_cast<long long>(left % 60));
  return out;
}

// Outside the live game the sample picture is drawn and the model is never read. The training
// screen draws nothing once the session has stopped running.
void TrainingView::paint() {
  if (!ui) return;
  if (!ui->live_game) return draw_action_preview();
  if (!ui->model) return;
  if (ui->screen == "training_result") return draw_training_result();
  if (ui->screen == "training" && ui->model->training_running()) draw_training();
}

void TrainingView::draw_training() {
  MainScene& s = *ui;
  const Value& training = s.model->training;
  // The floor's boards are light: the countdown sits on a dark plate.
  s.canvas_target().draw_box({235, 860, 280, 122}, BLACK.with_alpha(0.55f), BLACK.with_alpha(0.0f), 0, 10);
  s.text(ui_text(s, 72), 0, 884, 28, palette::DIM, MainScene::W, MainScene::ALIGN_CENTER);
  s.battle_number(countdown(training), {375, 944}, 64, palette::INK, MainScene::ALIGN_CENTER);
  // A fixed line is spoken for the first two seconds, then the current dialogue line takes over.
  // If that one is empty, no speech is drawn.
  if (get_real(training, "elapsed") < 2.0) {
    draw_training_speech(ui_text(s, 74));
  } else {
    draw_training_speech(get_text(s.dialogue.current(), "text"));
  }
  s.text_button("btn_3_0", region("StopTraining"), ui_text(s, 73), 28);
}

void TrainingView::draw_training_speech(const std::string& text) {
  if (text.empty()) return;
  MainScene& s = *ui;
  // The text jumps to a new height every 70 ms, at most 1.5 up or down: at 0.71 s the step is 10,
  // and sin(23.9) * 1.5 is about -1.4. Under fixed time it stands still, so a frame can be
  // repeated exactly.
  const double jitter =
      s.fixed_time ? 0.0 : std::sin(std::floor(s.elapsed * 1000.0 / 70.0) * 2.39) * 1.5;
  s.text("\u201c" + text + "\u201d", 0, 734 + jitter, 30, palette::TRAINING_SPEECH, MainScene::W,
         MainScene::ALIGN_CENTER);
}

void TrainingView::draw_training_result() {
  MainScene& s = *ui;
  const CampScreenState& camp = s.state<CampScreenState>();
  const Value& lines = camp.training_result_lines;
  if (!lines.is_array() || lines.empty()) return;
  // The empty list has to be turned away first, because clamping to an upper bound of -1 would be
  // undefined.
  const auto index = static_cast<size_t>(std::clamp<int64_t>(camp.training_result_index, 0,
                                                              static_cast<int64_t>(lines.size()) - 1));
  const Value& current = lines[index];
  draw_training_speech(TextFormat::replace_values_from(ui_text(s, get_int(current, "row")), get(current, "values")));
}

void TrainingView::draw_action_preview() {
  MainScene& s = *ui;
  if (s.screen != "training" && s.screen != "training_result") return;
  s.text("\u201c我不要休息的呀，还点！\u201d", 0, 825, 28, palette::GOLD, MainScene::W, MainScene::ALIGN_CENTER);
  s.canvas_target().draw_box({255, 912, 240, 96}, BLACK.with_alpha(0.55f), BLACK.with_alpha(0.0f), 0, 10);
  s.text("剩余时间", 0, 936, 24, palette::DIM, MainScene::W, MainScene::ALIGN_CENTER);
  s.text("01:13", 0, 980, 40, palette::INK, MainScene::W, MainScene::ALIGN_CENTER);
  s.text_button("btn_3_0", {95, 1210, 461, 55}, s.screen == "training" ? "结束本次训练" : "返回镇上", 28);
}

// ---------------------------------------------------------------- controls

bool TrainingView::bind_primary() {
#ifdef TOVEL_DEV_TOOLS
  // The preview is bound before the live game checks below, which would otherwise return without
  // any controls.
  if (ui && ui->dev_runs.preview && ui->screen == "training") {
    preview_views::bind_action(*ui);
    return true;
  }
#endif
  if (!ui || !ui->live_game || !ui->model) return false;
  MainScene* host = ui;
  if (ui->screen == "training_result") {
    // The whole screen is the target, so a tap anywhere moves to the next line.
    host->hit("training_ack", host->screen_rect(), [this] { advance_training_result(); }, {.fixed = true});
    return true;
  }
  if (ui->screen != "training") return false;
  // Uses the same region as the button in draw_training, so the picture and the target stay
  // together. It only opens the confirm dialog; the session goes on meanwhile.
  host->hit("return", region("StopTraining"), [this] { request_training_stop(); });
  // The figures on the floor open their cards.
  host->add_scene_controls();
  return true;
}

void TrainingView::on_enter(const std::string& /*from*/, const std::string& to) {
  if (ui && to == "training_result") begin_training_result();
}

// ---------------------------------------------------------------- session flow

void TrainingView::request_training_stop() {
  MainScene& s = *ui;
  if (!s.model || !s.model->training_running()) return;
  s.show_dialog("", TextFormat::localized(s.model->data(), language_of(s), Messages::TEXT_TABLE, 9), "training_stop");
}

// Rebuilds the list from the start on every entry. The old lines and index are cleared before the
// model check, so without a model the list stays empty and nothing is drawn.
void TrainingView::begin_training_result() {
  MainScene& s = *ui;
  CampScreenState& camp = s.state<CampScreenState>();
  camp.training_result_lines = Value::array();
  camp.training_result_index = 0;
  if (!s.model) return;
  const RuntimeState& m = *s.model;
  const Value& training = m.training;
  Value& lines = camp.training_result_lines;
  lines.push_back(line(75, Value::array(), HEADING_CUE));

  // The view rests on the last teacher unless the player moved it.
  double camera = TrainingMotion::camera_offset(m);
  const Value& teachers = get_array(training, "teachers");
  if (!s.scene_camera.manual && !teachers.empty()) {
    const int64_t last = as_int(teachers.back());
    const double x = TrainingMotion::teacher_sample(m, last, get_real(training, "elapsed")).point.x;
    // Puts the teacher 550 from the view's left edge within the camera's range: x 900 gives 350,
    // while x 300 stops at 0.
    camera = std::clamp(x - 550, 0.0, 750.0);
  }
  camp.training_result_camera = camera;

  const Value& reports = get_object(training, "report");
  for (const Value& student : get_array(training, "students")) {
    const Value& report = get(reports, std::to_string(as_int(student)));
    if (!report.is_object()) continue;
    const Value& net = get_object(report, "net");
    // A net entry wins whenever it exists, even at zero; the report's own figure is used only when
    // the key is missing.
    auto changed = [&](const char* key) {
      const Value* v = find(net, key);
      return v ? as_real(*v) : get_real(report, key);
    };
    const Value member = m.member_by_uid(as_int(student));
    const Value& start = get_array(report, "start");
    double cap = 0;
    // The gain is the member's present raw value 9 less the one in the start record. A member no
    // longer found, or a start record with fewer than ten entries, leaves it at zero and so drops
    // the line.
    if (!member.empty() && start.size() >= 10) cap = as_real(get(get(member, "raw"), 9)) - as_real(get(start, 9));
    struct Gain {
      int64_t row;
      double amount;
      bool growth;
    };
    // The order here is the order on screen, which is why row 96 comes before 95.
    const Gain gains[] = {
        {76, get_real(report, "xp"), false},    {77, changed("attack"), false},     {78, changed("iq"), false},
        {93, changed("growth"), true},          {94, changed("hp"), false},         {96, changed("courage"), false},
        {95, cap, false},                       {97, get_real(report, "skill_xp"), false},
        {98, get_real(report, "overcome"), false}, {125, get_real(report, "learned"), false},
    };
    const std::string name = get_text(report, "name", get_text(member, "name"));
    Value kept = Value::array();
    for (const Gain& g : gains) {
      // Written as a negation so that NaN is dropped along with zero and losses.
      if (!(g.amount > 0)) continue;
      const std::string amount = g.growth ? TextFormat::growth(g.amount) : TextFormat::number(g.amount, 2);
      kept.push_back(line(g.row, Value::array({name, amount}), GAIN_CUE));
    }
    // The heading depends on whether any gain was kept, so the gains are collected first and added
    // after it: row 99 leads a list of gains, row 102 stands alone.
    lines.push_back(line(kept.empty() ? 102 : 99, Value::array({name}), HEADING_CUE));
    for (Value& l : kept) lines.push_back(std::move(l));
  }
  if (const double team = get_real(training, "team_gain"); team > 0) {
    lines.push_back(line(101, Value::array({TextFormat::number(team, 2)}), GAIN_CUE));
  }
  lines.push_back(line(100, Value::array(), HEADING_CUE));
  // Sounds the cue of the first line, since advance_training_result only plays the cue of the line
  // it moves to.
  s.play_ui_event(HEADING_CUE);
}

void TrainingView::advance_training_result() {
  MainScene& s = *ui;
  CampScreenState& camp = s.state<CampScreenState>();
  const auto count = static_cast<int64_t>(camp.training_result_lines.size());
  // With five lines, the tap at index 4 acknowledges. An empty list acknowledges on the first tap,
  // so the player cannot get stuck here.
  if (camp.training_result_index + 1 >= count) {
    ack_training_result();
    return;
  }
  ++camp.training_result_index;
  s.play_ui_event(get_int(camp.training_result_lines[static_cast<size_t>(camp.training_result_index)], "cue"));
  s.invalidate_ui();
}

bool TrainingView::ack_training_result() {
  MainScene& s = *ui;
  if (!s.model) return false;
  // On failure the screen and index stay as they are, so another tap tries again.
  if (!s.model->acknowledge_training()) {
    s.reported_error = s.model->last_error;
    s.notify(s.model->last_error);
    return false;
  }
  s.show_source_notice(56);
  s.go("adventure");
  if (s.screen == "adventure") show_teacher_departure();
  return true;
}

void TrainingView::show_teacher_departure() {
  MainScene& s = *ui;
  if (!s.live_game || !s.model || s.screen != "adventure" || s.modal_open() || s.model->training_running()) return;
  // Set before the search, so the timer stops asking even when no teacher is found, until
  // arm_departure_prompt clears it.
  s.state<CampScreenState>().departure_prompt_checked = true;
  for (const Value& member : s.model->members) {
    // Only kind 2 members whose raw value 6 has run down to zero or less qualify. The first one
    // found gets the dialog, which carries the uid for the confirmation; the others wait their
    // turn.
    if (get_int(member, "kind") != 2 || as_real(get(get(member, "raw"), 6)) > 0) continue;
    const std::string message = TextFormat::replace_values(
        TextFormat::localized(s.model->data(), language_of(s), Messages::TEXT_TABLE, 37), {Value(get_text(member, "name"))});
    s.show_dialog("", message, "teacher_departure", get_int(member, "uid"));
    return;
  }
}

void TrainingView::confirm_teacher_departure(int64_t uid) {
  MainScene& s = *ui;
  if (!s.model) return;
  RuntimeState& m = *s.model;
  const Value teacher = m.member_by_uid(uid);
  // Taken before the dismissal, because the banner needs the name afterwards.
  const std::string name = teacher.empty() ? std::string("教官") : get_text(teacher, "name", "教官");
  // The card open now is the one to close when it shows this teacher.
  const bool card_shows_teacher = s.screen == "party" && s.selection.selected_actor_uid == uid;
  if (!Growth::dismiss_exhausted(m, uid)) {
    // Said inside the dialog, which stays.
    s.reported_error = m.last_error;
    s.modal["error"] = m.last_error;
    s.rebuild();
    s.invalidate_ui();
    return;
  }
  // Must come before the last call below, which does nothing while a dialog is open.
  s.close_modal();
  if (auto* members = card_shows_teacher ? dynamic_cast<MembersView*>(s.feature_view("Members")) : nullptr) {
    members->close_member_detail();
  }
  // The dialog's own sound has just played; the banner keeps quiet.
  s.show_source_banner(14, Value::array({name}), false);
  // Asks about the next used-up teacher, one dialog at a time, until none is left. Away from the
  // adventure screen this does nothing.
  show_teacher_departure();
}

void TrainingView::arm_departure_prompt() {
  CampScreenState& camp = ui->state<CampScreenState>();
  camp.departure_prompt_checked = false;
  camp.departure_prompt_wait = 0;
}

void TrainingView::advance_departure_prompt(double delta) {
  MainScene& s = *ui;
  CampScreenState& camp = s.state<CampScreenState>();
  if (!s.live_game || !s.model || s.screen != "adventure" || camp.departure_prompt_checked) return;
  // Negative or non-finite frame times add nothing, so they can neither shorten the wait nor spoil
  // the sum.
  camp.departure_prompt_wait += std::isfinite(delta) ? std::max(0.0, delta) : 0.0;
  if (camp.departure_prompt_wait < DEPARTURE_PROMPT_DELAY) return;
  // The time waited is kept while something else holds the screen, so the prompt comes on the
  // first free frame instead of starting the delay again.
  if (s.title_flow.startup.entry_running() || s.tavern_passage.active() || s.battle_transition_active() ||
      (s.arena_lobby && s.arena_lobby->active()) || s.modal_open() || s.model->training_running()) {
    return;
  }
  show_teacher_departure();
}

// A running session or an unacknowledged result is shown before a new start is considered. Charges
// are checked before the teacher, so a player lacking both sees notice 8. Only when all of this
// passes does the start dialog open.
void TrainingView::training_dialog() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  const std::string state = get_text(s.model->training, "state");
  if (s.model->training_running()) return s.go("training");
  if (state == "finished" && !get_bool(s.model->training, "acknowledged")) return s.go("training_result");
  if (s.model->training_charges() <= 0) return s.show_source_notice(8);
  bool instructor = std::any_of(s.model->members.begin(), s.model->members.end(),
                                [](const Value& m) { return get_int(m, "kind") == 2; });
  if (!instructor) return s.show_source_notice(13);
  int64_t language = get_int(s.model->settings, "language", 0);
  s.show_dialog("", TextFormat::localized(s.model->data(), language, Messages::TEXT_TABLE, 8), "training_start");
  s.rebuild();
  s.invalidate_ui();
}

}  // namespace tovel
