#include "camp/views/AdventureView.hpp"

#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "camp/views/SanctuaryUI.hpp"
#include "shell/Routes.hpp"

namespace tovel {

void AdventureView::paint() {
  if (!ui) return;
  const RouteRow* route = find_route(ui->screen);
  if (route && route->panel) ui->draw_panel_chrome();
  if (ui->screen == "quests" && ui->model) return draw_quest_board();
  if (ui->screen == "sanctuary" && ui->model) return SanctuaryUI::draw(*ui);
  if (ui->screen != "adventure" || !ui->model) return;
  const int64_t language = get_int(ui->model->settings, "language", 0);
  ui->text_button("btn_11_0", region("Dungeon"),
                  TextFormat::localized(ui->model->data(), language, "1_翻译文本表_Table", 164), 32);
  if (SanctuaryUI::enabled()) ui->text_button("btn_3_0", SanctuaryUI::ENTRY, "祈愿", 24);
}

bool AdventureView::bind_panel() {
  if (!ui || ui->screen != "adventure") return false;
  MainScene* host = ui;
  host->hit("dungeon", region("Dungeon"), [host] { host->open_dungeon(); });
  if (SanctuaryUI::enabled()) {
    host->hit("sanctuary", SanctuaryUI::ENTRY, [host] {
      host->state<SanctuaryUI::ShrineView>() = {};
      host->go("sanctuary");
    });
  }
  // The camp figures' controls are added by the scene.
  return false;
}

}  // namespace tovel
