/*
 * Paints and binds the team screen straight from the runtime state, and hands the formations and
 * auras screens to the market view's list code. Painting and binding use the same rectangles and
 * button ids, so a press lands on what was drawn and moves it. A press on a filled rune cell opens
 * a dialog carrying that rune's token and id. The card painter looks up the lore by that id, and
 * the delete step gives the token to the model.
 */
#include "party/views/TeamView.hpp"

#include <algorithm>
#include <cmath>

#include "base/Utf8.hpp"
#include "camp/views/MarketView.hpp"
#include "heroes/Team.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "shell/Routes.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr Color RUNE_TITLE{0.647059f, 0.137255f, 0.458824f, 1};
// Dark ink on the light panel and plates; the screen's ink is too pale there.
constexpr Color DARK_INK{0.22f, 0.17f, 0.12f, 1};
// Shared by the delete icon and the hold bar under it, so the two stay aligned.
constexpr Rect DELETE_ICON{115, 399, 50, 50};

int64_t language(const MainScene& s) { return get_int(s.model->settings, "language", 0); }

std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), language(s), UI_TEXTS, row);
}

// The last two arguments are the columns of the Chinese and English wording in the rune's row: 1
// and 2 hold the name, 5 and 6 the lore.
std::string rune_text(const MainScene& s, int64_t id, int64_t chinese, int64_t english) {
  return TextFormat::localized(s.model->data(), language(s), Team::RUNE_INFO_TABLE, id, chinese, english);
}

// The rune id in slot row `index`, 0 for an empty or missing cell.
int64_t rune_in(const RuntimeState& m, int64_t index) {
  return to_int(as_real(get(get(m.saved_table(Team::RUNE_TABLE), index), 0)));
}

// Members of any other kind are counted as warriors by draw_team.
bool teacher(const Value& member) { return get_int(member, "kind") == 2; }

}  // namespace

// Counts in characters, not bytes, so a multi-byte Chinese character is not cut in half. The last
// line takes the remainder: 32 characters give lines of 15, 15 and 2. Empty lore gives no lines.
std::vector<std::string> TeamView::lore_lines(const std::string& lore) {
  std::vector<std::string> lines;
  const size_t n = utf8::length(lore);
  for (size_t at = 0; at < n; at += LORE_LINE) lines.push_back(utf8::substr(lore, at, LORE_LINE));
  return lines;
}

// ---------------------------------------------------------------- painting

void TeamView::paint() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  const RouteRow* route = find_route(s.screen);
  if (route && route->panel) s.draw_panel_chrome();
  if (s.screen == "team") return draw_team();
  if (s.screen == "formations" || s.screen == "auras") {
    // The cast gives null when the view is absent or of another type, and then no list is drawn.
    if (auto* market = dynamic_cast<MarketView*>(s.feature_view("Market"))) market->draw_list();
  }
}

void TeamView::draw_team() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  s.sprite("rankicon_" + std::to_string(m.team_level), 82.5, 791.5);
  s.text(TextFormat::localized(m.data(), language(s), Team::TEAM_TABLE, m.team_level, 2, 3), 220, 816, 40,
         palette::DIM, 390);
  const Value shown = Team::experience_display(m);
  s.text(TextFormat::replace_values(ui_text(s, 10), {Value(TextFormat::source_amount(as_real(get(shown, "current")))),
                                                     Value("/"),
                                                     Value(TextFormat::source_amount(as_real(get(shown, "required"))))}),
         220, 871, 28, palette::DIM, 380);
  const auto teachers = static_cast<int64_t>(std::count_if(m.members.begin(), m.members.end(), teacher));
  // Whoever is not a teacher is a warrior, so the two counts add up to the whole member list.
  const auto warriors = static_cast<int64_t>(m.members.size()) - teachers;
  // The roster figure covers teachers as well, so the warrior limit is what remains after their
  // seats: a roster of 30 with 5 seats shows warriors out of 25.
  const int64_t roster = to_int(m.number(Team::TEAM_TABLE, m.team_level, 1));
  const int64_t seats = to_int(m.number(Team::TEAM_TABLE, m.team_level, 10));
  auto count = [](int64_t have, int64_t limit) { return std::to_string(have) + "/" + std::to_string(limit); };
  s.text(TextFormat::replace_values(ui_text(s, 11), {Value(count(warriors, roster - seats))}), 220, 911, 28,
         palette::DIM, 380);
  s.text(TextFormat::replace_values(ui_text(s, 9), {Value(count(teachers, seats))}), 220, 951, 28, palette::DIM, 380);

  const int64_t capacity = Team::rune_capacity(m);
  for (int64_t i = 0; i < Team::RUNE_SLOTS; ++i) {
    const Rect r = team_rune_rect(i);
    const int64_t id = rune_in(m, i);
    // Capacity opens cells from the front: with 10, cells 0 to 9 are usable and the rest get the
    // other plate. Full opacity needs both a rune and a usable cell, so an empty usable cell is
    // dimmed too.
    const bool usable = i < capacity;
    // Runes past the capacity stay on show, dimmed, and can still be removed.
    const Color tint = WHITE.with_alpha(id > 0 && usable ? 1.0f : 0.6f);
    s.nine_panel(usable ? "iconbg_1" : "iconbg_0", r, 9, tint);
    // The plate is painted before this test, so empty cells still show in the grid.
    if (id <= 0) continue;
    // Looked up under the id that bind_panel registers. Just the rune picture moves with the
    // press; its plate stays put.
    const double shift = s.ui_button_offset("rune_" + std::to_string(i)) * 0.6;
    s.sprite(as_text(m.cell(Team::RUNE_INFO_TABLE, id, 10)), r.x, r.y + shift, r.w, r.h, tint);
  }

  // The marker gives the same region that bind_panel makes pressable, and plate and label share
  // one push so they move together.
  auto button = [&](const std::string& id, const std::string& marker, const char* label) {
    const Rect r = region(marker);
    const double push = 0.3 * s.ui_button_offset(id);
    s.sprite("btn_17_0", r.x, r.y + push, r.w, r.h);
    s.text(label, r.x, r.y + r.h / 2 + push, 28, DARK_INK, r.w, MainScene::ALIGN_CENTER);
  };
  button("team_formations", "Formations", "阵型");
  button("team_auras", "Auras", "光环");
}

void TeamView::draw_rune_modal() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  s.draw_popup_shade();
  // The panel is stretched to end 40 below the cancel button. A button at y 975 with height 40
  // ends at 1015, which puts the bottom at 1055, the value also used when no such button is
  // registered.
  const auto dismiss = s.button_rects.find("modal_cancel");
  const double bottom = dismiss != s.button_rects.end() ? dismiss->second.y + dismiss->second.h + 40 : 1055;
  s.nine_panel("msgbox_3", {93, 380.5, 564, bottom - 380.5});
  s.text(get_text(s.modal, "title"), 93, 456, 36, RUNE_TITLE, 564, MainScene::ALIGN_CENTER);
  s.text(get_text(s.modal, "message"), 93, 516, 36, DARK_INK, 564, MainScene::ALIGN_CENTER);
  const std::vector<std::string> lines = lore_lines(rune_text(s, get_int(s.modal, "rune_id", 0), 5, 6));
  // Lines step down by 40 from y 586, so the third sits at 666. The panel height does not depend
  // on how many there are.
  for (size_t i = 0; i < lines.size(); ++i) {
    s.text(lines[i], 146, 586 + 40.0 * static_cast<double>(i), 28, palette::DIM, 461);
  }
  // The icon stands in for the dialog's confirm button, so it follows that button's press offset.
  const double push = s.ui_button_offset("modal_confirm");
  s.sprite("delete_0", DELETE_ICON.x, DELETE_ICON.y + push, DELETE_ICON.w, DELETE_ICON.h);
  // The hold's progress under the icon.
  if (s.destructive_hold.token() != 0) {
    // The bar grows from the left with the held fraction: half a hold fills 25 of the icon's 50.
    s.canvas_target().fill_rect(
        {DELETE_ICON.x, DELETE_ICON.y + DELETE_ICON.h + 2, DELETE_ICON.w * s.destructive_hold.fraction(), 4},
        palette::GOLD);
  }
  if (dismiss != s.button_rects.end()) s.text_button("btn_3_0", dismiss->second, ui_text(s, 89), 28, palette::BRIGHT);
}

// ---------------------------------------------------------------- controls

bool TeamView::bind_panel() {
  if (!ui || !ui->model) return false;
  MainScene* s = ui;
  const std::string& r = s->screen;
  if (r == "formations" || r == "auras") {
    // The market view binds the rows it also paints, so positions and actions come from one place.
    if (auto* market = dynamic_cast<MarketView*>(s->feature_view("Market"))) market->bind_rows();
    return false;
  }
  // Without a live game the team screen is still painted, but none of its cells or buttons
  // respond.
  if (r != "team" || !s->live_game) return false;
  // Every cell is looked at, the capacity aside: runes past it can go too.
  for (int64_t i = 0; i < Team::RUNE_SLOTS; ++i) {
    if (rune_in(*s->model, i) <= 0) continue;
    // The index is captured by value because the action runs after this loop has ended.
    s->hit("rune_" + std::to_string(i), team_rune_rect(i), [this, i] { rune_dialog(i); });
  }
  s->hit("team_formations", region("Formations"), [s] { s->go("formations"); });
  s->hit("team_auras", region("Auras"), [s] { s->go("auras"); });
  return false;
}

// Reads the cell again when pressed rather than trusting what was there at binding, so a cell
// emptied in between opens nothing.
void TeamView::rune_dialog(int64_t index) {
  if (!ui || !ui->model || index < 0 || index >= Team::RUNE_SLOTS) return;
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const int64_t id = rune_in(m, index);
  if (id <= 0) return;
  // Count rows start at zero while rune ids start at one: the count of rune 5 is in row 4.
  const int64_t held = to_int(as_real(get(get(m.saved_table(Team::RUNE_COUNT_TABLE), id - 1), 0)));
  const std::string title = rune_text(s, id, 1, 2) + TextFormat::replace_values(ui_text(s, 168), {Value(held)});
  // The token list may be shorter than the grid; a cell beyond its end gets token 0.
  const int64_t token = index < static_cast<int64_t>(m.rune_tokens.size()) ? m.rune_tokens[static_cast<size_t>(index)] : 0;
  // The rune id travels with the dialog because the card's lore is looked up by it.
  s.show_dialog(title, Team::rune_description(m, index), "rune_delete", token, Value{{"rune_id", id}});
}

// The token selects what is removed; the id serves just to name the rune in the notice, without
// needing the cell that held it.
void TeamView::delete_rune(int64_t token, int64_t rune_id) {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  if (Team::delete_rune(*s.model, token)) {
    s.show_source_notice(70, Value::array({rune_text(s, rune_id, 1, 2)}), false);
  } else {
    // A refused delete leaves the model's reason both stored on the scene and shown to the player.
    s.reported_error = s.model->last_error;
    s.notify(s.model->last_error);
  }
}

}  // namespace tovel
