// The expansion's confirm and the renovation show: nine seconds after a
// confirmed expansion, during which the screen darkens, the builders are
// heard, the tavern turns into its new level at 5.5 s and light and music
// come back. The expansion itself is committed at the start; the show is
// never saved.
#include <algorithm>
#include <string>

#include "camp/TavernActions.hpp"
#include "camp/TavernEconomy.hpp"
#include "camp/views/TavernView.hpp"
#include "heroes/Progression.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

bool TavernView::can_expand_tavern() const {
  if (!ui->live_game) return true;
  return ui->model && ui->model->tavern_level < static_cast<int64_t>(ui->model->table(TAVERN_LEVELS).size());
}

void TavernView::expand_dialog() {
  MainScene& s = *ui;
  if (!s.live_game) {
    s.show_dialog("扩建酒馆", "界面预览不执行升级", "plain");
    s.rebuild();
    return;
  }
  if (!s.model || !can_expand_tavern()) return;
  int64_t language = get_int(s.model->settings, "language", 0);
  int64_t needed = TavernEconomy::expansion_license(*s.model);
  if (Progression::difficulty(*s.model) < needed) {
    std::string name = TextFormat::localized(s.model->data(), language, Progression::DIFFICULTY_TABLE, needed);
    s.notify("扩建需要 " + name + " 冒险许可证");
    return;
  }
  std::string message = TextFormat::replace_values(
      TextFormat::localized(s.model->data(), language, Messages::TEXT_TABLE, 41), {Value(s.model->tavern_level)});
  if (TavernEconomy::enabled(*s.model)) message += "\n费用 " + std::to_string(s.model->tavern_value(3)) + " G";
  s.show_dialog(TextFormat::localized(s.model->data(), language, "1_翻译文本表_Table", 41), message, "expand");
  s.rebuild();
  s.invalidate_ui();
}

bool TavernView::start_renovation() {
  if (!ui || !ui->model) return false;
  MainScene& s = *ui;
  if (!s.live_game) {
    s.notify("界面预览不执行升级");
    return false;
  }
  // Running before the commit, so the expansion's own sound 31 is held back
  // for the show's switch.
  s.renovation_age = 0.0;
  if (!TavernActions::expand(*s.model)) {
    s.renovation_age = -1.0;
    s.reported_error = s.model->last_error;
    if (s.model->last_error == "金币不足") {
      s.show_source_notice(26);
    } else {
      s.notify(s.model->last_error);
    }
    return false;
  }
  s.notices.play_notice_sound(30);
  s.rebuild();
  s.invalidate_ui();
  return true;
}

void TavernView::advance_renovation(double delta) {
  if (!ui) return;
  MainScene& s = *ui;
  if (s.renovation_age < 0 || s.suspended || !(delta > 0)) return;
  const double before = s.renovation_age;
  s.renovation_age += delta;
  auto reached = [](double age, double at) { return age + RENOVATION_TOLERANCE >= at; };
  auto passed = [&](double at) { return !reached(before, at) && reached(s.renovation_age, at); };
  if (passed(RENOVATION_SOUNDS)) {
    s.play_ui_sound("jumu");
    s.play_ui_sound("zhuangxiu");
  }
  // Straight to the audio: the model's cue receiver drops 31 during the show.
  if (passed(RENOVATION_SWITCH)) s.notices.play_notice_sound(31);
  if (reached(s.renovation_age, RENOVATION_END)) {
    s.renovation_age = -1.0;
    s.rebuild();
  }
  s.invalidate_ui();
}

}  // namespace tovel
