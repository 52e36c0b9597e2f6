/*
 * Paints the bottom panel with its gold line and navigation row, and registers the taps for that
 * row. Drawing and binding read the same route list, "inside" or "outside" by is_tavern, and place
 * entry i with navigation_rect(i), so each picture lies over its tap area. Painting draws the
 * buttons but registers nothing; bind_navigation is a separate call. All of this does nothing
 * while ui is null.
 */
#include "shell/PanelChromeView.hpp"

#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

Rect PanelChromeView::navigation_rect(int64_t index) const { return grid_cell("NavigationSlot", index, 1, 10); }

namespace {

// The screens that show camp_gold_line in the live game; others get the plain gold amount.
const std::vector<std::string>& gold_line_routes() {
  static const std::vector<std::string> r = {"adventure", "team",  "tavern", "drinks",   "contracts", "music",
                                             "expand",    "shop",  "quests", "settings", "formations", "auras"};
  return r;
}

}  // namespace

void PanelChromeView::paint() {
  if (!ui) return;
  ui->sprite("info_bg1", 0, 681);
  // The item-target screen puts its caption where the gold line stands.
  if (ui->screen != "inventory" && ui->screen != "item_targets" && ui->model) {
    const auto& routes = gold_line_routes();
    std::string line = ui->live_game && std::find(routes.begin(), routes.end(), ui->screen) != routes.end()
                           ? ui->camp_gold_line()
                           : "金币 " + TextFormat::number(ui->model->gold) + "G";
    ui->text(line, 95, 736, 36);
  }
  draw_navigation();
}

void PanelChromeView::draw_navigation(double offset_x, const std::string& view) {
  if (!ui) return;
  // A caller can draw the row as it looks on another screen by naming it in view; empty means the
  // current screen.
  const std::string& shown = view.empty() ? ui->screen : view;
  const Value& list = get_array(ui->ui_routes, ui->is_tavern() ? "inside" : "outside");
  for (size_t i = 0; i < list.size(); ++i) {
    const Value& entry = list[i];
    int64_t index = static_cast<int64_t>(i);
    // The formations and auras lists are reached from the team panel.
    const bool team_list = (shown == "formations" || shown == "auras") && get_text(entry, "screen") == "team";
    bool active = shown == get_text(entry, "screen") || (ui->live_game && shown == "quests" && index == 0) || team_list;
    Rect r = navigation_rect(index);
    // An active entry with id 3 gives "mainbtn_3_1", an inactive one "mainbtn_3_0".
    std::string key = "mainbtn_" + std::to_string(get_int(entry, "id")) + "_" + (active ? "1" : "0");
    // The "nav_" id must match the one bind_navigation registers, or the button's offset would be
    // looked up under another name.
    ui->sprite(key, r.x + offset_x, r.y + ui->ui_button_offset("nav_" + std::to_string(index)), r.w, r.h);
  }
}

void PanelChromeView::bind_navigation() {
  if (!ui) return;
  const Value& list = get_array(ui->ui_routes, ui->is_tavern() ? "inside" : "outside");
  MainScene* host = ui;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string target = get_text(list[i], "screen");
    // target is captured by copy, since the handler runs after this loop's string is gone.
    host->hit("nav_" + std::to_string(i), navigation_rect(static_cast<int64_t>(i)), [host, target] { host->go(target); },
              {.fixed = true});
  }
  if (!host->is_tavern()) {
    host->hit("enter_tavern", host->tavern_entry_rect(), [host] { host->request_tavern_passage("tavern"); },
              {.fixed = true, .click_cue = ui_cue::NONE});
  }
  // Inside the tavern the guests and lamps add their own controls.
}

}  // namespace tovel
