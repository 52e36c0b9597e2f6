// The renovation show: nine seconds after a confirmed expansion, during
// which the screen darkens, the builders are heard, the tavern turns into
// its new level at 5.5 s and light and music come back. The expansion itself
// is committed at the start; the show is never saved.
#include <algorithm>

#include "camp/TavernActions.hpp"
#include "camp/views/TavernView.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

bool MainScene::start_renovation() {
  if (!model) return false;
  if (!live_game) {
    notify("界面预览不执行升级");
    return false;
  }
  // Running before the commit, so the expansion's own sound 31 is held back
  // for the show's switch.
  renovation_age = 0.0;
  if (!TavernActions::expand(*model)) {
    renovation_age = -1.0;
    reported_error = model->last_error;
    if (model->last_error == "金币不足") {
      show_source_notice(26);
    } else {
      notify(model->last_error);
    }
    return false;
  }
  play_notice_sound(30);
  rebuild();
  invalidate_ui();
  return true;
}

void MainScene::advance_renovation(double delta) {
  if (renovation_age < 0 || suspended || !(delta > 0)) return;
  const double before = renovation_age;
  renovation_age += delta;
  auto reached = [](double age, double at) { return age + RENOVATION_TOLERANCE >= at; };
  auto passed = [&](double at) { return !reached(before, at) && reached(renovation_age, at); };
  if (passed(RENOVATION_SOUNDS)) {
    play_ui_sound("jumu");
    play_ui_sound("zhuangxiu");
  }
  // Straight to the audio: the model's cue receiver drops 31 during the show.
  if (passed(RENOVATION_SWITCH)) play_notice_sound(31);
  if (reached(renovation_age, RENOVATION_END)) {
    renovation_age = -1.0;
    rebuild();
  }
  invalidate_ui();
}

double MainScene::renovation_music_gain() const {
  if (renovation_age < 0) return 1.0;
  if (renovation_age + RENOVATION_TOLERANCE < RENOVATION_MUSIC_BACK) return std::clamp(1 - renovation_age / 2, 0.0, 1.0);
  return std::clamp((renovation_age - RENOVATION_MUSIC_BACK) / 2, 0.0, 1.0);
}

void MainScene::draw_renovation() {
  if (renovation_age < 0 || !interface) return;
  if (auto* tavern = dynamic_cast<TavernView*>(interface->child("TavernView"))) tavern->draw_renovation();
}

}  // namespace tovel
