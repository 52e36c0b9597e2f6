/*
 * Draws the camp screen, binds its controls and keeps its formation badge hopping. Painting and
 * binding are separate passes that meet in shared rectangles and control names, so a button
 * changed in one must be changed in the other. The badge's age is the one piece of state advanced
 * here: it gives the lift, the lift gives the rectangle, and that rectangle serves both the
 * picture and its hit area. The label and status helpers read the model afresh on each call. Paint
 * also hands the quest board and the shrine on to their own drawing code.
 */
#include "camp/views/AdventureView.hpp"

#include <cmath>

#include "base/Utf8.hpp"
#include "camp/views/DispatchView.hpp"
#include "camp/views/TrainingView.hpp"
#include "dungeon/views/BattleView.hpp"
#include "heroes/GrowthTraining.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Team.hpp"
#include "model/DataRows.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "camp/views/SanctuaryUI.hpp"
#include "shell/Routes.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";

}  // namespace

std::string AdventureView::ui_text(int64_t row) const {
  if (!ui || !ui->model) return "";
  return TextFormat::localized(ui->model->data(), get_int(ui->model->settings, "language", 0), UI_TEXTS, row);
}

// Lift in pixels, from 0 to 15. The first 5.0 s of each 5.8 s period are rest, and the remaining
// 0.8 s hold two hops of 0.4 s. Each half hop is a parabola, fast near the ground and slow at the
// top. At age 5.1 the hop is 0.1 s old, u is 0.5 and the lift is 15 * 0.75 = 11.25; at 5.2 it
// peaks at 15, and at 5.3 it is back to 11.25. A negative age counts as 0.
double AdventureView::badge_lift(double age) {
  const double c = std::fmod(std::max(0.0, age), BADGE_PERIOD) - BADGE_REST;
  if (c < 0) return 0;
  const double p = std::fmod(c, BADGE_HOP), half = BADGE_HOP / 2;
  if (p < half) {
    const double u = 1 - p / half;
    return BADGE_HEIGHT * (1 - u * u);
  }
  const double u = (p - half) / half;
  return BADGE_HEIGHT * (1 - u * u);
}

Rect AdventureView::formation_badge_rect() const {
  Rect r = FORMATION_BADGE;
  // Screen y grows downwards, so the lift is subtracted.
  r.y -= badge_lift(formation_badge_age);
  return r;
}

void AdventureView::advance_formation_badge(double delta) {
  // Without the control (another screen, or no formation in force) the age goes back to 0, so a
  // badge that reappears begins with its full rest.
  if (!ui || !ui->find_hit("formation_hint")) {
    formation_badge_age = 0;
    return;
  }
  // Holding stops the clock, which freezes the badge under the finger. The hit area is moved on
  // every call because bind_panel placed it only where the badge stood at that moment.
  if (!ui->pointer.control_held("formation_hint")) formation_badge_age += std::max(0.0, delta);
  ui->move_hit("formation_hint", formation_badge_rect());
}

std::vector<std::string> AdventureView::camp_status_lines() const {
  if (!ui || !ui->model) return {};
  const RuntimeState& m = *ui->model;
  // The order is tied to UI texts 3 to 6, which the loop below fills one by one. Medals are
  // floored to whole numbers, and the tower line shows the stored floor less one.
  const Value values[] = {
      Value(static_cast<int64_t>(std::floor(Progression::medals(m)))),
      Value(std::to_string(m.training_charges()) + "/" + std::to_string(Growth::training_cap(m))),
      Value(m.data_int(data_row::TOWER_FLOOR) - 1),
      Value(TextFormat::localized(m.data(), get_int(m.settings, "language", 0), Progression::DIFFICULTY_TABLE,
                                  Progression::difficulty(m))),
  };
  std::vector<std::string> out;
  for (int64_t i = 0; i < 4; ++i) out.push_back(TextFormat::replace_values(ui_text(3 + i), {values[i]}));
  return out;
}

std::string AdventureView::camp_certificate_label() const {
  if (!ui || !ui->model) return "";
  const RuntimeState& m = *ui->model;
  const int64_t levels = static_cast<int64_t>(m.table(Progression::DIFFICULTY_TABLE).size());
  // The same limit as permit_at_top in the dialogs, so the button names a next permit just when
  // the window behind it offers that exam.
  if (Progression::exam_state(m) == "ready" && Progression::difficulty(m) < levels) {
    return TextFormat::replace_values(ui_text(84), {Value(next_permit_name())});
  }
  return ui_text(67);
}

void AdventureView::paint() {
  if (!ui) return;
  const RouteRow* route = find_route(ui->screen);
  // The panel's chrome goes first, so that the screen's own drawing lies on top of it.
  if (route && route->panel) ui->draw_panel_chrome();
  if (ui->screen == "quests" && ui->model) return draw_quest_board();
  if (ui->screen == "sanctuary" && ui->model) return SanctuaryUI::draw(*ui);
  if (ui->screen != "adventure" || !ui->model) return;
  draw_adventure();
}

void AdventureView::draw_adventure() {
  ui->text_button("btn_3_0", region("Frontline"), "派遣名单", 26);
  ui->text(ui_text(2), 95, 816, 40);
  const std::vector<std::string> lines = camp_status_lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    ui->text(lines[i], i % 2 == 0 ? 95 : 342, i < 2 ? 904 : 952, 28);
  }
  ui->text_button("btn_3_0", region("Permit"), camp_certificate_label(), 28);
  ui->text_button("btn_3_0", region("Training"), ui_text(30), 28);
  // Counts the whole list, including commissions that are already under way.
  const int64_t commissions = static_cast<int64_t>(get_array(ui->model->progression, "quests").size());
  ui->text_button("btn_10_0", region("Quests"), TextFormat::replace_values(ui_text(31), {Value(commissions)}), 28);
  ui->text_button("btn_11_0", region("Dungeon"), ui_text(164), 32);
  if (SanctuaryUI::enabled()) ui->text_button("btn_3_0", SanctuaryUI::ENTRY, "祈愿", 24);
  // The badge is held back while the title's entry sequence is still running.
  if (!ui->title_flow.startup.entry_running()) draw_formation_badge();
}

void AdventureView::draw_formation_badge() {
  const Value formation = Team::formation(*ui->model);
  const int64_t id = get_int(formation, "id");
  // The same test as in bind_panel, so picture and control come and go together.
  if (id <= 0) return;
  const Rect r = formation_badge_rect();
  ui->sprite("buff_6", r.x, r.y + ui->ui_button_offset("formation_hint") / 2, r.w, r.h);
  // The tooltip is up only while the badge is held, and not under an open modal.
  if (!ui->pointer.control_held("formation_hint") || ui->modal_open()) return;
  const RuntimeState& m = *ui->model;
  const int64_t language = get_int(m.settings, "language", 0);
  const std::string name = TextFormat::localized(m.data(), language, Team::FORMATION_TABLE, id, 1, 2);
  const std::string effect = TextFormat::localized(m.data(), language, Team::FORMATION_TABLE, id, 9, 10);
  const std::string members = TextFormat::localized(m.data(), language, Team::FORMATION_TABLE, id, 11, 12);
  // A tooltip line takes 16 characters, counted through the UTF-8 helpers so that no multi-byte
  // character is cut in half. A list of 20 gives lines of 16 and 4, and the title moves up 12 px
  // to make room. Two lines are the limit, so characters past the 32nd are not shown.
  const bool split = utf8::length(members) > 16;
  ui->sprite("msgbox_8", 85.5, 483.5);
  const double title_y = split ? 523.5 : 535.5;
  ui->text(name, 125.5, title_y, 28, palette::INK, 270);
  ui->text(effect, 395.5, title_y, 28, palette::INK, 229, MainScene::ALIGN_RIGHT);
  ui->text(utf8::left(members, 16), 125.5, split ? 570.5 : 589, 28, palette::DIM, 499);
  if (split) ui->text(utf8::substr(members, 16, 16), 125.5, 607.5, 28, palette::DIM, 499);
}

bool AdventureView::bind_panel() {
  if (!ui || ui->screen != "adventure") return false;
  MainScene* host = ui;
  // Until the frontline roster has its own opener it is the route itself.
  host->hit("member_frontline", region("Frontline"), [host] {
    // The cast gives null when the view is absent or of another type, and the button then does
    // nothing.
    if (auto* mail = dynamic_cast<DispatchView*>(host->feature_view("Dispatch"))) mail->open_frontline();
  });
  if (host->model && get_int(Team::formation(*host->model), "id") > 0) {
    HitOptions hold;
    // The badge has no action of its own. The control exists so that draw_formation_badge can ask
    // whether it is held, and its cue sounds on the press.
    hold.hold_only = true;
    hold.click_cue = ui_cue::NONE;
    hold.press_cue = ui_cue::HINT;
    host->hit("formation_hint", formation_badge_rect(), [] {}, hold);
  }
  host->hit("certificate", region("Permit"), [this] { certificate_dialog(); });
  host->hit("training", region("Training"), [host] {
    if (auto* training = dynamic_cast<TrainingView*>(host->feature_view("Training"))) training->training_dialog();
  });
  host->hit("quests", region("Quests"), [host] { host->go("quests"); });
  host->hit("dungeon", region("Dungeon"), [host] { BattleView::of(*host).open_dungeon(); });
  if (SanctuaryUI::enabled()) {
    host->hit("sanctuary", SanctuaryUI::ENTRY, [host] {
      // The shrine's state is reset before the route changes, so each entry from this button
      // starts afresh.
      host->state<SanctuaryUI::ShrineView>() = {};
      host->go("sanctuary");
    });
  }
  // The camp figures' controls are added by the scene.
  return false;
}

}  // namespace tovel
