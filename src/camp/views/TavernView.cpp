#include "camp/views/TavernView.hpp"

#include <algorithm>
#include <cmath>

#include "base/Utf8.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "shell/Routes.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";

std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), UI_TEXTS, row);
}

Value whole(double v) { return Value(to_int(v)); }

}  // namespace

int64_t TavernView::shown_level() const {
  const int64_t level = ui->model->tavern_level;
  return ui->renovation_age >= 0 && ui->renovation_age < MainScene::RENOVATION_SWITCH ? std::max<int64_t>(1, level - 1)
                                                                                      : level;
}

void TavernView::paint() {
  if (!ui) return;
  const RouteRow* route = find_route(ui->screen);
  if (route && route->panel) ui->draw_panel_chrome();
  if (ui->screen == "expand" && ui->model) draw_expand();
}

bool TavernView::bind_panel() {
  if (!ui || ui->screen != "expand" || !ui->can_expand_tavern()) return false;
  MainScene* host = ui;
  host->hit("expand", region("Expand"), [host] { host->expand_dialog(); });
  return false;
}

void TavernView::draw_expand() {
  MainScene& s = *ui;
  const int64_t level = shown_level();
  const int64_t levels = static_cast<int64_t>(s.model->table(MainScene::TAVERN_LEVELS).size());
  auto column = [&](int64_t c) { return s.model->number(MainScene::TAVERN_LEVELS, level, c); };
  s.text(ui_text(s, 19), 95, 816, 40, palette::INK);
  s.text(std::to_string(level) + "/" + std::to_string(levels), 375, 816, 40, palette::INK, 165, MainScene::ALIGN_RIGHT);
  const std::string about = ui_text(s, 25);
  s.text(utf8::substr(about, 0, 15), 95, 896);
  s.text(utf8::substr(about, 15, 15), 95, 936);
  const std::string comma = ui_text(s, 45);
  const int64_t language = get_int(s.model->settings, "language", 0);
  const std::string rank = TextFormat::localized(s.model->data(), language, MainScene::TAVERN_LEVELS, level, 7, 8);
  s.text(TextFormat::replace_values(ui_text(s, 59), {whole(column(5))}) + comma, 95, 1001, 28, palette::INK);
  s.text(TextFormat::replace_values(ui_text(s, 28), {whole(column(1))}) + comma, 95, 1041, 28, palette::INK);
  s.text(TextFormat::replace_values(ui_text(s, 29), {Value(rank)}) + comma, 95, 1081, 28, palette::INK);
  const Rect button = region("Expand");
  if (level < levels) {
    s.text(TextFormat::replace_values(ui_text(s, 27), {whole(column(3))}) + "G", 95, 1146, 28, palette::INK);
    s.text_button("btn_3_0", button, ui_text(s, 41), 32, palette::INK);
  } else {
    s.text(ui_text(s, 58), 95, 1146, 28, palette::INK);
    s.text_button("btn_3_0", button, ui_text(s, 106), 32, palette::DIM);
  }
}

void TavernView::draw_renovation() {
  MainScene& s = *ui;
  const double age = s.renovation_age;
  if (age < 0) return;
  const double dark = age < MainScene::RENOVATION_MUSIC_BACK
                          ? std::clamp(age / 2, 0.0, 1.0)
                          : 1 - std::pow(std::clamp((age - MainScene::RENOVATION_MUSIC_BACK) / 2, 0.0, 1.0), 2);
  s.canvas_target().fill_rect(s.screen_rect(), BLACK.with_alpha(static_cast<float>(dark)));
  if (age >= MainScene::RENOVATION_SOUNDS && age < MainScene::RENOVATION_SWITCH) {
    const auto dots = static_cast<size_t>(1 + std::floor(age - MainScene::RENOVATION_SOUNDS));
    s.text(ui_text(s, 105) + std::string(dots, '.'), 272, 617, 32, palette::INK, 478);
  }
  int64_t notice = 0;
  if (age < 1.5) notice = 30;
  if (age >= MainScene::RENOVATION_SWITCH && age < MainScene::RENOVATION_MUSIC_BACK) notice = 31;
  if (notice == 0) return;
  const std::string line = Messages::render(*s.model, notice, Value::array());
  if (line.empty()) return;
  s.sprite("msg_bg", 85, 640, 579, 60);
  s.text(line, 100, 670, 28, palette::INK, 550, MainScene::ALIGN_CENTER);
}

}  // namespace tovel
