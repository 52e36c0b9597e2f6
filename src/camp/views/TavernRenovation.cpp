// The renovation show: nine seconds after a confirmed expansion, during
// which the screen darkens, the builders are heard, the tavern turns into
// its new level at 5.5 s and light and music come back. The expansion itself
// is committed at the start; the show is never saved.
#include <algorithm>

#include "camp/TavernActions.hpp"
#include "camp/views/TavernView.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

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
