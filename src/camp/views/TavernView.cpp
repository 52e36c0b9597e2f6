/*
 * Draws the tavern's room, panels, guest card and popups, and binds their touch targets to changes
 * of the RuntimeState. Painting and binding share rect methods, and string ids such as guest_0 or
 * lamp_0 tie a target to later checks whether it is held or must move. Popups carry an action with
 * an index or uid, and the confirm methods ask the model again; a refusal is read from last_error
 * and shown as a notice. CampScreenState keeps the chosen guest, the screen to return to and the
 * lamp gesture. During a renovation the picture lags behind the model's level until the switch.
 */
#include "camp/views/TavernView.hpp"

#include <algorithm>
#include <cmath>

#include "base/Utf8.hpp"
#include "camp/TavernDevices.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/views/MarketView.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Descriptions.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "model/DataRows.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "shell/ModalView.hpp"
#include "shell/Routes.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr const char* PROMPTS = "1_提示文本表_Table";
constexpr const char* COORDINATES = "1_坐标配置表_Table";
constexpr const char* CONTRACTS = "3_签约配置表_Table";
constexpr const char* DRINKS = "3_酒吧商品配置表_Table";
constexpr const char* TEACHER_JOBS = "2_教官配置表_Table";
constexpr const char* WARRIOR_JOBS = "2_职业配置表_Table";
constexpr const char* HERO_TRAITS = "2_角色特性配置表_Table";
constexpr const char* TEACHER_TRAITS = "2_教官特性配置表_Table";
constexpr const char* LICENCES = "4_难度等级配置表_Table";
// Labels on light plates; the screen inks are too pale there.
constexpr Color BUTTON_INK{0.22f, 0.17f, 0.12f, 1};

int64_t language(const MainScene& s) { return get_int(s.model->settings, "language", 0); }

std::string text_row(const MainScene& s, const char* table, int64_t row) {
  return TextFormat::localized(s.model->data(), language(s), table, row);
}

std::string ui_text(const MainScene& s, int64_t row) { return text_row(s, UI_TEXTS, row); }

// The two columns hold the texts of one field by language. Tables with several texts per row pass
// their own pair, such as 7 and 8 for the rank of a tavern level.
std::string localized(const MainScene& s, const char* table, int64_t row, int64_t column = 1, int64_t english = 2) {
  return TextFormat::localized(s.model->data(), language(s), table, row, column, english);
}

Value whole(double v) { return Value(to_int(v)); }
// Rounds up before the conversion, so 4.2 is shown as 5.
Value up(double v) { return Value(to_int(std::ceil(v))); }

// "%s" placeholders read as numbers.
std::string numbered(std::string text) {
  // Both placeholders are two characters long, so changing one letter in place is enough, and the
  // search goes on right behind it.
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) text[at + 1] = 'd';
  return text;
}

// Pieces of `count` characters, line breaks dropped.
std::vector<std::string> pieces(const std::string& text, size_t count) {
  // Dropping single bytes is sound here, because in UTF-8 a line break byte does not occur inside
  // a longer character.
  std::string flat;
  for (char c : text) {
    if (c != '\n') flat += c;
  }
  std::vector<std::string> out;
  const size_t n = utf8::length(flat);
  // Steps by characters, not bytes, so no Chinese character is cut: 32 characters at 15 give
  // pieces of 15, 15 and 2. The count must be above zero or the loop would not advance; empty text
  // gives no pieces.
  for (size_t i = 0; i < n; i += count) out.push_back(utf8::substr(flat, i, count));
  return out;
}

// The meaning of a cell number differs between teachers and heroes, so callers choose the number
// with teacher() first.
double raw_cell(const Value& member, int64_t cell) { return as_real(get(get_array(member, "raw"), cell)); }

bool teacher(const Value& member) { return get_int(member, "kind") == 2; }

}  // namespace

// The expansion is committed when the show starts, so the model is one level ahead of the picture
// until the switch. With a model level of 4 this gives 3 before the switch and 4 from then on; a
// negative age means that no show runs. The tolerance is the one used by advance_renovation, so
// picture and sound change on the same step.
int64_t TavernView::shown_level() const {
  const int64_t level = ui->model->tavern_level;
  const double age = ui->renovation_age;
  return age >= 0 && age + RENOVATION_TOLERANCE < RENOVATION_SWITCH ? std::max<int64_t>(1, level - 1)
                                                                                         : level;
}

// Sprite names and coordinate columns start at level 1. A level of 0 would ask for column 2 * 0 -
// 1 = -1.
int64_t TavernView::art_level() const { return std::max<int64_t>(1, shown_level()); }

// ---------------------------------------------------------------- painting and binding

void TavernView::paint() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // The guest card returns before the panel chrome, since it brings its own frame.
  if (s.screen == "guest") return draw_guest();
  const RouteRow* route = find_route(s.screen);
  if (route && route->panel) s.draw_panel_chrome();
  if (s.screen == "tavern") draw_tavern();
  if (s.screen == "lights") draw_lights();
  if (s.screen == "expand") draw_expand();
  if (s.screen == "drinks" || s.screen == "contracts" || s.screen == "music") {
    // The cast gives null when the feature view is absent or of another type, and then no list is
    // painted.
    if (auto* market = dynamic_cast<MarketView*>(s.feature_view("Market"))) market->draw_list();
  }
}

void TavernView::on_leave(const std::string& /*from*/, const std::string& /*to*/) {
  // A gesture left open would let a later motion or release act on a lamp picked on the old
  // screen.
  if (ui) clear_lamp_pointer();
}

// Binds the guest card and returns false on other screens. The recruit and trait targets need a
// selected guest, while the dots, guests and lamps are bound without one, so another guest can
// still be picked.
bool TavernView::bind_primary() {
  if (!ui || !ui->model || ui->screen != "guest") return false;
  MainScene* host = ui;
  host->hit("guest_background", host->screen_rect(), [this] { close_guest(); }, {.click_cue = ui_cue::CLOSE});
  const Value* guest = selected_guest();
  if (guest) {
    host->hit("guest_recruit", region("Recruit"), [this] { request_guest_recruit(); });
    // Raw cells hold eight slots per trait field. A hero's ids start at 15, the levels at 23 and
    // the licence rows at 31, so a ninth slot would read a level as an id. A teacher's fields
    // start at 11, 19 and 27, with the passed traits at 35.
    const int64_t traits = std::clamp<int64_t>(to_int(raw_cell(*guest, teacher(*guest) ? 10 : 14)), 0, 8);
    for (int64_t i = 0; i < traits; ++i) {
      // These targets have no action; they exist so that draw_guest can ask which chip is held.
      host->hit("guest_trait_" + std::to_string(i), host->selection.member_trait_rect(i), nullptr,
                {.click_cue = ui_cue::NONE, .hold_only = true});
    }
  }
  add_guest_controls();
  const auto n = static_cast<int64_t>(host->model->guests.size());
  for (int64_t i = 0; i < n; ++i) {
    const int64_t uid = get_int(host->model->guests[static_cast<size_t>(i)], "uid");
    // The handler keeps the index and not the uid, so the dots have to be bound again when the
    // guest list changes.
    host->selection.hit_selection_dot("guest_dot_" + std::to_string(i), "guest", uid, guest_dot_rect(i),
                            [this, i] { show_guest(i, false); });
  }
  add_lamp_controls();
  return true;
}

// Binds the targets of the current panel, then those of the room behind it. The screens tested
// here mirror those in paint, so a new panel needs a branch in both.
bool TavernView::bind_panel() {
  if (!ui || !ui->model) return false;
  MainScene* host = ui;
  const std::string& r = host->screen;
  if (r == "tavern") {
    host->hit("tavern_refresh", refresh_rect(), [this] { request_refresh(); });
    host->hit("tavern_info", TAVERN_INFO, [this] { tavern_information(); },
              {.click_cue = ui_cue::NONE, .press_cue = ui_cue::PAGE});
    host->hit("leave_tavern", LEAVE_TAVERN, [host] { host->request_tavern_passage("adventure"); },
              {.click_cue = ui_cue::NONE, .press_cue = ui_cue::PAGE});
  } else if (r == "drinks" || r == "contracts" || r == "music") {
    if (auto* market = dynamic_cast<MarketView*>(host->feature_view("Market"))) market->bind_rows();
  } else if (r == "lights") {
    for (int64_t i = 0; i < 8; ++i) {
      // Four columns and two rows, with the same origin and steps as draw_lights. Light 5 lies in
      // column 1 and row 1, at 90 + 128 = 218 and 890 + 118 = 1008.
      const Rect cell{90 + 128.0 * static_cast<double>(i % 4), 890 + 118.0 * static_cast<double>(i / 4), 96, 96};
      host->hit("light_" + std::to_string(i), cell, [this, i] { choose_light(i); });
    }
    host->hit("back_tavern", BACK_TAVERN, [host] { host->go("tavern"); }, {.click_cue = ui_cue::CLOSE});
  } else if (r == "expand" && can_expand_tavern()) {
    host->hit("expand", region("Expand"), [this] { expand_dialog(); },
              {.click_cue = ui_cue::NONE, .press_cue = ui_cue::PAGE});
  }
  // The room's own targets lie under the panel's.
  if (host->is_tavern(r)) {
    add_guest_controls();
    add_lamp_controls();
  }
  return true;
}

// ---------------------------------------------------------------- the panel

Rect TavernView::refresh_rect() const {
  // The button takes the place of the camp view's Frontline region. Without that view the
  // rectangle is empty, and callers have to cope with a width of 0.
  FeatureView* camp = ui->feature_view("Adventure");
  return camp ? camp->region("Frontline") : Rect{};
}

void TavernView::draw_tavern() {
  MainScene& s = *ui;
  const Rect refresh = refresh_rect();
  // The title starts at 95 and ends 12 short of the button, hence 107. An empty button rectangle
  // would make the width negative, so it is held at 1.
  s.text(ui_text(s, 16), 95, 816, 40, palette::DIM, std::max(1.0, refresh.x - 107));
  // Without the item the button is only greyed, not unbound; a tap then explains through
  // request_refresh what is needed.
  const bool has_item = refresh_item_iid() != 0;
  s.nine_button(refresh, "刷新", 26, has_item ? palette::INK : palette::DIM,
                has_item ? WHITE : Color{0.7f, 0.7f, 0.7f, 1});
  s.text(ui_text(s, 20), 95, 896);
  s.text(TextFormat::gold(s.model->sales) + " G", 95, 948, 32);
  const std::vector<std::string> lines = tavern_status_lines();
  // Two columns by two rows, in the order in which tavern_status_lines pushes its lines.
  const Vec2 at[4] = {{95, 1016}, {342, 1016}, {95, 1066}, {342, 1066}};
  for (size_t i = 0; i < lines.size() && i < 4; ++i) s.text(lines[i], at[i].x, at[i].y, 28, palette::DIM, 240);
  s.text_button("btn_3_0", TAVERN_INFO, "更多的信息", 28, palette::INK);
  s.text_button("btn_3_0", LEAVE_TAVERN, "离开酒吧", 28, palette::INK);
}

// Finds the first refresh item in the inventory. The result 0 stands for none, so callers test it
// before they open the dialog.
int64_t TavernView::refresh_item_iid() const {
  for (const Value& item : ui->model->inventory) {
    if (item_cells::row_of(item) == Gear::TAVERN_REFRESH_ITEM_ID) return get_int(item, "iid");
  }
  return 0;
}

std::string TavernView::refresh_item_name() const {
  return Gear::template_name(*ui->model, Gear::TAVERN_REFRESH_ITEM_ID);
}

void TavernView::request_refresh() {
  MainScene& s = *ui;
  const int64_t iid = refresh_item_iid();
  const std::string name = refresh_item_name();
  if (iid == 0) return s.notify("需要背包中存在「" + name + "」", 3.0, true);
  // Nothing is used up yet. The iid goes with the dialog, and finish_refresh looks the item up
  // again by it.
  s.show_dialog("刷新酒馆", "消耗 1 个「" + name + "」。\n重新抽取访客，替换当前名单。", "tavern_refresh", iid);
}

void TavernView::finish_refresh(int64_t iid) {
  MainScene& s = *ui;
  RuntimeState& m = *s.model;
  // Used, sold or swapped while the box was open.
  const int64_t at = Gear::index_of(m, iid);
  if (at < 0 || item_cells::row_of(m.inventory[static_cast<size_t>(at)]) != Gear::TAVERN_REFRESH_ITEM_ID) {
    return s.notify("需要背包中存在「" + refresh_item_name() + "」", 3.0, true);
  }
  // Using the item is what draws the new guests, so the list is read for the notice only after
  // this succeeds.
  if (!Gear::use(m, iid, 0, nullptr, true)) {
    s.reported_error = m.last_error;
    return s.notify(m.last_error);
  }
  s.notify(m.guests.empty() ? "已刷新，暂时没有新访客" : "已刷新酒馆访客");
}

// Builds the four lines in a fixed order: texts 21 to 24 match the offsets 0 to 3, and draw_tavern
// places them by position. Reordering the pushes would move the values away from their labels.
std::vector<std::string> TavernView::tavern_status_lines() const {
  const MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  auto line = [&](int64_t i, const std::string& value) {
    return TextFormat::replace_values(ui_text(s, 21 + i), {Value(value)});
  };
  std::vector<std::string> out;
  out.push_back(line(0, std::to_string(m.stocked.size()) + "/" + std::to_string(m.tavern_value(1))));
  out.push_back(line(1, std::to_string(TavernDevices::count(m)) + "/3"));
  out.push_back(line(2, std::to_string(m.recruited) + ui_text(s, 109)));
  // Records count from 0 and a negative number means that none plays, so record 0 is shown as
  // NO.1.
  out.push_back(line(3, m.music < 0 ? ui_text(s, 123) : "NO." + std::to_string(m.music + 1)));
  return out;
}

void TavernView::tavern_information() {
  MainScene& s = *ui;
  s.show_dialog(ui_text(s, 68), ui_text(s, 8), "tavern_info");
}

void TavernView::draw_expand() {
  MainScene& s = *ui;
  const int64_t level = shown_level();
  const int64_t levels = static_cast<int64_t>(s.model->table(TAVERN_LEVELS).size());
  // Reads the shown level, so the panel keeps describing the old tavern until the renovation's
  // switch.
  auto column = [&](int64_t c) { return s.model->number(TAVERN_LEVELS, level, c); };
  s.text(ui_text(s, 19), 95, 816, 40, palette::DIM);
  s.text(std::to_string(level) + "/" + std::to_string(levels), 375, 816, 40, palette::DIM, 165, MainScene::ALIGN_RIGHT);
  const std::string about = ui_text(s, 25);
  // Two lines of 15 characters each; text beyond the thirtieth character is not drawn.
  s.text(utf8::substr(about, 0, 15), 95, 896);
  s.text(utf8::substr(about, 15, 15), 95, 936);
  const std::string comma = ui_text(s, 45);
  const std::string rank = localized(s, TAVERN_LEVELS, level, 7, 8);
  s.text(TextFormat::replace_values(ui_text(s, 59), {whole(column(5))}) + comma, 95, 1001, 28, palette::INK);
  s.text(TextFormat::replace_values(ui_text(s, 28), {whole(column(1))}) + comma, 95, 1041, 28, palette::INK);
  s.text(TextFormat::replace_values(ui_text(s, 29), {Value(rank)}) + comma, 95, 1081, 28, palette::INK);
  const Rect button = region("Expand");
  // Below the last level the price and an active label are shown, and at the last one a closing
  // text with a dimmed button.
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
  if (s.renovation_age < 0) return;
  // Adds the same tolerance as advance_renovation, so the texts change on the step on which the
  // sounds play.
  const double age = s.renovation_age + RENOVATION_TOLERANCE;
  // The shade darkens evenly over two seconds, so age 1 gives 0.5, and then stays full until the
  // music returns. From there it lifts as 1 - t * t, slowly at first: one second later it is still
  // 0.75, and after two it is 0.
  const double dark = age < RENOVATION_MUSIC_BACK
                          ? std::clamp(age / 2, 0.0, 1.0)
                          : 1 - std::pow(std::clamp((age - RENOVATION_MUSIC_BACK) / 2, 0.0, 1.0), 2);
  s.canvas_target().fill_rect(s.screen_rect(), BLACK.with_alpha(static_cast<float>(dark)));
  if (age >= RENOVATION_SOUNDS && age < RENOVATION_SWITCH) {
    // One more dot for each full second of building: 0.4 seconds in there is one, 2.3 seconds in
    // there are three.
    const auto dots = static_cast<size_t>(1 + std::floor(age - RENOVATION_SOUNDS));
    s.text(ui_text(s, 105) + std::string(dots, '.'), 272, 617, 32, palette::INK, 478);
  }
  // The two notices are painted here, over the shade. Between their time spans the number stays 0
  // and no plate is drawn.
  int64_t notice = 0;
  if (age < 1.5) notice = 30;
  if (age >= RENOVATION_SWITCH && age < RENOVATION_MUSIC_BACK) notice = 31;
  if (notice == 0) return;
  const std::string line = Messages::render(*s.model, notice, Value::array());
  if (line.empty()) return;
  s.sprite("msg_bg", 85, 640, 579, 60);
  s.text(line, 100, 670, 28, palette::INK, 550, MainScene::ALIGN_CENTER);
}

void TavernView::draw_lights() {
  MainScene& s = *ui;
  s.text("灯光设备", 95, 816, 40, palette::DIM);
  for (int64_t i = 0; i < 8; ++i) {
    const double col = static_cast<double>(i % 4), row = static_cast<double>(i / 4);
    s.sprite("iconbg_4", 90 + 128 * col, 890 + 118 * row, 96, 96);
    // The lamp is 36 wide in a cell of 96, so it starts 30 to the right of the cell's edge.
    s.sprite("light_0", 120 + 128 * col, 908 + 118 * row, 36, 57, LIGHT_SWATCHES[i]);
    s.text(LIGHT_NAMES[i], 90 + 128 * col, 997 + 118 * row, 20, palette::DIM, 96, MainScene::ALIGN_CENTER);
  }
  s.text_button("btn_3_0", BACK_TAVERN, "返回酒馆", 28, palette::INK);
}

void TavernView::choose_light(int64_t index) {
  MainScene& s = *ui;
#ifdef TOVEL_DEV_TOOLS
  if (s.dev_runs.preview) return preview_views::choose_light(s, index);
#endif
  // The lights screen colours the first lamp, as the model's light choice does.
  if (!TavernDevices::set_color(*s.model, 0, index + 1)) {
    s.reported_error = s.model->last_error;
    s.notify(s.model->last_error);
  }
}

// ---------------------------------------------------------------- the guest card

const Value* TavernView::selected_guest() const {
  const int64_t uid = ui->state<CampScreenState>().selected_guest_uid;
  for (const Value& g : ui->model->guests) {
    if (get_int(g, "uid") == uid) return &g;
  }
  return nullptr;
}

void TavernView::show_guest(int64_t index, bool play_cue) {
  MainScene& s = *ui;
  // Handlers keep an index from the time of binding, so one beyond the current list is ignored.
  if (index < 0 || index >= static_cast<int64_t>(s.model->guests.size())) return;
  if (play_cue) s.play_ui_sound("button3");
  CampScreenState& camp = s.state<CampScreenState>();
  // The way back is stored only when the card opens. Storing it while stepping from guest to guest
  // would make the card its own return screen.
  if (s.screen != "guest") {
    camp.guest_return_screen = s.screen;
    camp.guest_return_page = s.page;
  }
  camp.selected_guest_uid = get_int(s.model->guests[static_cast<size_t>(index)], "uid");
  // The card is already open, so the selection is updated and the targets rebuilt in place instead
  // of changing the screen.
  if (s.screen == "guest") {
    s.selection.selected_actor_uid = camp.selected_guest_uid;
    s.rebuild();
    s.invalidate_ui();
    return;
  }
  s.go("guest");
}

void TavernView::close_guest() {
  const CampScreenState& camp = ui->state<CampScreenState>();
  ui->go(camp.guest_return_screen, "", camp.guest_return_page);
}

void TavernView::request_guest_recruit() {
  MainScene& s = *ui;
  const Value* guest = selected_guest();
  if (!guest) return;
  const std::string name = get_text(*guest, "name");
  const std::string message =
      TextFormat::replace_values(text_row(s, PROMPTS, teacher(*guest) ? 39 : 38), {Value(name)});
  // The dialog carries the uid, so its confirmation still means this guest if the list has shifted
  // meanwhile.
  s.show_dialog(name, message, "recruit", get_int(*guest, "uid"));
}

// Recruits first and leaves the card only on success, so a refusal keeps the guest in view. The
// refusals are told apart by their exact text, so a message reworded in the model falls through to
// the plain notice until it is reworded here too.
void TavernView::confirm_guest_recruit(int64_t uid) {
  MainScene& s = *ui;
  RuntimeState& m = *s.model;
  if (m.recruit(uid)) {
    if (s.screen == "guest") close_guest();
    // Named as the roster now holds the new member.
    const std::string name = get_text(m.member_by_uid(uid), "name");
    // Falls back to a general word for a hero when the roster gives no name for this uid.
    return s.show_source_notice(29, Value::array({name.empty() ? std::string("勇者") : name}), false);
  }
  s.reported_error = m.last_error;
  const std::string& error = m.last_error;
  if (error == "金币不足") return s.show_source_notice(26);
  if (error == "勇者编制已满，教官席位不能由勇者占用") return s.show_source_notice(32);
  if (error == "教官人数已满") return s.show_source_notice(33);
  s.notify(error);
}

std::string TavernView::guest_quote(const Value& guest) const {
  // The no-break space keeps the label and the price from being split over two lines.
  return ui_text(*ui, 104) + "\u00A0" + std::to_string(to_int(get_real(guest, "price"))) + "G";
}

// Fills the stat line of the guest card. Teachers have two numbers, heroes four: attack, iq,
// growth and courage, in the order the text expects. The shortened form has the same order but
// passes the numbers through TextFormat, and draw_guest asks for it when the full line is too
// wide.
std::string TavernView::guest_stats(const Value& guest, bool shortened) const {
  const MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const Value& raw = get_array(guest, "raw");
  if (teacher(guest)) {
    return TextFormat::replace_values(numbered(ui_text(s, 81)), {up(raw_cell(guest, 7)), up(raw_cell(guest, 8))});
  }
  auto trait = [&](int64_t id) { return Growth::trait_value(m, raw, id); };
  // Flat bonus first, then the two factors, and rounding up last. A base of 20 with trait 11 at 3,
  // trait 12 at 0.1 and trait 41 at 0.2 gives 0.8 * 1.1 * 23 = 20.24, shown as 21.
  const double attack = std::ceil((1 - trait(41)) * (1 + trait(12)) * (raw_cell(guest, 11) + trait(11)));
  const double iq = get_real(guest, "iq");
  // Rounded only for the full form; the shortened one formats the unrounded cell.
  const double growth = std::round(raw_cell(guest, 10));
  const double courage = std::ceil(raw_cell(guest, 7));
  const std::string form = numbered(ui_text(s, 48));
  if (!shortened) return TextFormat::replace_values(form, {whole(attack), whole(iq), whole(growth), whole(courage)});
  return TextFormat::replace_values(form, {Value(TextFormat::number(attack)), Value(TextFormat::number(iq)),
                                                      Value(TextFormat::growth(raw_cell(guest, 10))),
                                                      Value(TextFormat::number(courage))});
}

// Paints the card for the selected guest and nothing when there is none, which can happen while
// the list changes under the open card.
void TavernView::draw_guest() {
  MainScene& s = *ui;
  const Value* found = selected_guest();
  if (!found) return;
  const Value& guest = *found;
  // Our frame art is a filled plate, so it goes under the portrait.
  s.nine_panel("kuang_1", {24, 705, 112, 195}, 8);
  for (const std::string& layer : s.selection.avatar_layers(guest)) s.sprite(layer, 32, 713, 96, 96);
  const Rect recruit = region("Recruit");
  // Plate and label share this shift, so the text moves with the pressed button.
  const double push = 0.3 * s.ui_button_offset("guest_recruit");
  s.sprite("btn_18_0", recruit.x, recruit.y + push, recruit.w, recruit.h);
  s.text(ui_text(s, 237), recruit.x + (recruit.w - 96) / 2, recruit.y + recruit.h / 2 + push, 28, BUTTON_INK, 96,
         MainScene::ALIGN_CENTER);
  const bool fixed = raw_cell(guest, 43) > 200;
  s.text(get_text(guest, "name"), 155, 726, 32, fixed ? FIXED_NAME : palette::INK, 320);
  s.canvas_target().draw_line({155, 750}, {450, 750}, palette::DIM, 1);
  const int64_t role = get_int(guest, "role", 1);
  std::string profession = localized(s, teacher(guest) ? TEACHER_JOBS : WARRIOR_JOBS, role);
  if (!teacher(guest)) {
    // The trait's bonus is added before rounding, so fractions of both count together.
    const double cap = raw_cell(guest, 9) + Growth::trait_value(*s.model, get_array(guest, "raw"), 95);
    profession += ui_text(s, 45) + TextFormat::replace_values(ui_text(s, 113), {up(cap)});
  }
  std::string stats = guest_stats(guest, false);
  // Measured with the font size and the width of 550 that the line is drawn with below, so the two
  // have to be changed together. Teachers have no shortened form.
  if (!teacher(guest) && s.canvas_target().metrics().text_width(FontSlot::Ui, 28, stats) > 550) {
    stats = guest_stats(guest, true);
  }
  s.text(profession, 155, 786, 28, palette::DIM, 390);
  s.text(guest_quote(guest), 155, 826, 28, palette::INK, 390);
  s.text(stats, 155, 886, 28, palette::INK, 550);
  s.sprite("hpbar_0", 550.5, 712, 155, 34);
  s.text(ui_text(s, teacher(guest) ? 103 : 49), 465, 731, 28, palette::DIM, 84, MainScene::ALIGN_CENTER);
  s.text(TextFormat::number(raw_cell(guest, teacher(guest) ? 6 : 12)), 550.5, 730, 28, palette::INK, 155,
         MainScene::ALIGN_CENTER);
  // The chips, the held one last and raised, with its hint.
  const int64_t traits = std::clamp<int64_t>(to_int(raw_cell(guest, teacher(guest) ? 10 : 14)), 0, 8);
  int64_t held = -1;
  for (int64_t i = 0; i < traits; ++i) {
    if (s.pointer.control_held("guest_trait_" + std::to_string(i))) {
      held = i;
      continue;
    }
    draw_guest_trait(guest, i, false);
  }
  if (held >= 0) {
    draw_guest_trait(guest, held, true);
    draw_guest_trait_hint(guest, held);
  }
  const auto n = static_cast<int64_t>(s.model->guests.size());
  const int64_t selected = s.state<CampScreenState>().selected_guest_uid;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t uid = get_int(s.model->guests[static_cast<size_t>(i)], "uid");
    const Rect dot = guest_dot_rect(i);
    s.sprite(uid == selected ? "touch_point_1" : "touch_point_0", dot.x, dot.y, 30, 30);
  }
}

void TavernView::draw_guest_trait(const Value& guest, int64_t slot, bool held) {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const bool is_teacher = teacher(guest);
  const char* table = is_teacher ? TEACHER_TRAITS : HERO_TRAITS;
  // The slot is added to the start of the id field: slot 2 is cell 17 for a hero and cell 13 for a
  // teacher.
  const int64_t id = to_int(raw_cell(guest, (is_teacher ? 11 : 15) + slot));
  const int64_t category = to_int(m.number(table, id, is_teacher ? 8 : 5));
  // Only heroes have chips of the negative kind; category 3 in the teacher table means something
  // else, as the test below shows.
  const bool negative = !is_teacher && category == 3;
  Rect r = s.selection.member_trait_rect(slot);
  if (held) r.y += 5;
  std::string label = localized(s, table, id) +
                      as_text(m.cell(LICENCES, to_int(raw_cell(guest, (is_teacher ? 27 : 31) + slot)), 4));
  // These teacher categories refer to a hero trait that is passed on, with its id in a field of
  // its own. An id of 0 leaves nothing after the comma.
  if (is_teacher && category >= 3 && category <= 5) {
    const int64_t passed = to_int(raw_cell(guest, 35 + slot));
    label += ui_text(s, 45) + (passed ? localized(s, HERO_TRAITS, passed) : std::string());
  }
  // The sign follows the kind of trait, not the number, so a negative trait of level 2 ends in -2.
  label += negative ? "-" : "+";
  label += std::to_string(to_int(raw_cell(guest, (is_teacher ? 19 : 23) + slot)));
  s.sprite(negative ? "bar_11" : category == 1 ? "bar_13" : "bar_12", r.x, r.y, 285, 38);
  // A guest's chip is always full.
  const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
  s.canvas_target().fill_rect({centre.x - 100, centre.y - 15, 213, 32},
                              negative ? Color{0.11f, 0.1f, 0.08f, 1} : Color{0.19f, 0.17f, 0.14f, 1});
  s.text(label, r.x + 45, centre.y, 28, negative ? palette::DIM : palette::INK, 225);
}

// Builds the two lines of the hint over the card: the effect with its amount, and a note. Teacher
// and hero tables keep these texts in different columns, so each column number is chosen by the
// kind of guest, and a changed table layout has to be followed in each of these choices.
void TavernView::draw_guest_trait_hint(const Value& guest, int64_t slot) {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const bool is_teacher = teacher(guest);
  const char* table = is_teacher ? TEACHER_TRAITS : HERO_TRAITS;
  const Value& raw = get_array(guest, "raw");
  const int64_t id = to_int(raw_cell(guest, (is_teacher ? 11 : 15) + slot));
  const int64_t kind = to_int(m.number(table, id, is_teacher ? 11 : 14));
  const double value = Growth::trait_value(m, raw, id, is_teacher);
  const std::string amount = Descriptions::amount_text(value, kind, false);
  std::string note = localized(s, table, id, is_teacher ? 13 : 3, is_teacher ? 14 : 4);
  std::string detail = localized(s, table, id, is_teacher ? 9 : 15, is_teacher ? 10 : 16);
  detail = TextFormat::replace_values(detail, {Value(amount)});
  if (is_teacher) {
    const int64_t category = to_int(m.number(table, id, 8));
    if (category >= 3 && category <= 5) {
      const int64_t passed = to_int(raw_cell(guest, 35 + slot));
      // Runs after the amount has been filled in, and puts the passed trait's name into the first
      // placeholder still left.
      if (auto at = detail.find("%s"); at != std::string::npos) detail.replace(at, 2, localized(s, HERO_TRAITS, passed));
    }
    detail = Descriptions::teacher_effect_text(id, amount, detail);
    note = Descriptions::teacher_note_text(id, note);
  } else {
    // Trait 19 lowers the cost and trait 47 raises it, with rounding up at the end: a base of 7
    // with 0.2 and 0.5 gives 7 * 0.8 * 1.5 = 8.4, shown as 9.
    const double cost = std::ceil(m.number(HERO_TRAITS, id, 19) * (1 - Growth::trait_value(m, raw, 19)) *
                                  (1 + Growth::trait_value(m, raw, 47)));
    // The search result has to be tested, because replace throws when it is given npos as a
    // position.
    if (auto at = detail.find("%s"); at != std::string::npos) detail.replace(at, 2, std::to_string(to_int(cost)));
    // For category 1 the cost line takes the place of the table's note.
    if (m.number(HERO_TRAITS, id, 5) == 1) note = TextFormat::replace_values(ui_text(s, 193), {whole(cost)});
    // The finishing functions get the text with its numbers already in it, so they come last.
    detail = Descriptions::warrior_effect_text(id, detail);
    note = Descriptions::warrior_note_text(id, note);
  }
  s.nine_panel("msgbox_6", {85.5, 784.5, 579, 108}, 8);
  s.text(detail, 100, 818.5, 28, palette::INK, 550, MainScene::ALIGN_CENTER);
  s.text(note, 100, 859.5, 28, palette::INK, 550, MainScene::ALIGN_CENTER);
}

// A square of 60 centred on the walking figure: a figure at 300, 500 gives 270 to 330 across. A
// bad index or a guest without a figure gives an empty rectangle, which add_guest_controls takes
// as nothing to bind.
Rect TavernView::guest_body_rect(int64_t index) const {
  const RuntimeState& m = *ui->model;
  if (index < 0 || index >= static_cast<int64_t>(m.guests.size())) return {};
  const TavernGuestMotion& motion = ui->state<CampScreenState>().guest_motion;
  const auto* f = motion.figure(get_int(m.guests[static_cast<size_t>(index)], "uid"));
  if (!f) return {};
  return {f->point.x - 30, f->point.y - 30, 60, 60};
}

Rect TavernView::guest_dot_rect(int64_t index) const {
  const RuntimeState& m = *ui->model;
  const auto n = static_cast<int64_t>(m.guests.size());
  // An index outside the list asks for the dot with uid 0 and does not read past the guests.
  const int64_t uid = index >= 0 && index < n ? get_int(m.guests[static_cast<size_t>(index)], "uid") : 0;
  return ui->selection.selection_dot_rect("guest", index, n, uid, ui->state<CampScreenState>().selected_guest_uid);
}

void TavernView::add_guest_controls() {
  MainScene& s = *ui;
  // While the entry delay runs, draw_tavern_people shows no guests, so they take no taps either.
  if (s.state<CampScreenState>().guest_motion.entry_left > 0) return;
  const auto n = static_cast<int64_t>(s.model->guests.size());
  for (int64_t i = 0; i < n; ++i) {
    const Rect body = guest_body_rect(i);
    if (body.w <= 0) continue;
    s.hit("guest_" + std::to_string(i), body, [this, i] { show_guest(i); }, {.click_cue = ui_cue::NONE});
  }
}

// Lets the touch targets follow the walking guests by moving the existing ones, without a rebuild.
// Targets that were not bound are skipped, and under an open popup nothing moves.
void TavernView::update_guest_controls() {
  MainScene& s = *ui;
  if (s.modal_open() || s.state<CampScreenState>().guest_motion.entry_left > 0) return;
  const auto n = static_cast<int64_t>(s.model->guests.size());
  for (int64_t i = 0; i < n; ++i) {
    const std::string id = "guest_" + std::to_string(i);
    // A walking guest does not slide out from under the finger.
    if (!s.find_hit(id) || s.pointer.control_held(id)) continue;
    s.move_hit(id, guest_body_rect(i));
  }
}

// ---------------------------------------------------------------- trade cards and the picker

void TavernView::draw_trade_modal() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const std::string action = get_text(s.modal, "action");
  const int64_t index = get_int(s.modal, "index", -1);
  s.draw_popup_shade();
  s.nine_panel("msgbox_3", {93, 380.5, 564, 507});
  s.text(get_text(s.modal, "title"), 93, 456, 36, BUTTON_INK, 564, MainScene::ALIGN_CENTER);
  // The prefix takes in contract, contract_view and contract_locked, which share the two heading
  // lines.
  const bool contract = action.starts_with("contract");
  const bool signed_already = action == "contract_view";
  if (contract) {
    const int64_t needed = to_int(m.number(CONTRACTS, index + 1, 4));
    const std::string rank = localized(s, TAVERN_LEVELS, needed, 7, 8);
    const Color ink = signed_already ? palette::DIM : BUTTON_INK;
    s.text(TextFormat::replace_values(ui_text(s, 250), {Value(rank)}), 93, 516, 28, ink, 564, MainScene::ALIGN_CENTER);
    s.text(TextFormat::replace_values(ui_text(s, 114), {whole(m.number(CONTRACTS, index + 1, 3))}), 93, 556, 28, ink,
           564, MainScene::ALIGN_CENTER);
  } else {
    s.text(TextFormat::replace_values(ui_text(s, 110), {whole(m.number(DRINKS, index + 1, 15))}), 93, 516, 28,
           BUTTON_INK, 564, MainScene::ALIGN_CENTER);
  }
  const std::vector<std::string> lines = pieces(get_text(s.modal, "message"), 15);
  // A contract has one heading line more, so its text starts 40 lower and loses one line. Both
  // kinds end at the same height: 626 + 2 * 40 and 586 + 3 * 40 are both 706.
  const size_t count = contract ? 3 : 4;
  const double top = contract ? 626 : 586;
  for (size_t i = 0; i < lines.size() && i < count; ++i) {
    s.text(lines[i], 146, top + 40.0 * static_cast<double>(i), 28, palette::DIM, 458);
  }
  auto button = [&](const std::string& key, const std::string& id, const std::string& label, Color ink) {
    // A button is painted only where the popup has a rectangle for it, so a label does not appear
    // without its target.
    const auto it = s.button_rects.find(id);
    if (it != s.button_rects.end()) s.text_button(key, it->second, label, 28, ink);
  };
  // A signed contract can only be closed, so the other buttons are left out.
  if (signed_already) return button("btn_3_0", "modal_cancel", ui_text(s, 52), palette::INK);
  button("btn_9_0", "modal_cancel", ui_text(s, 50), BUTTON_INK);
  if (action == "contract_locked") return button("btn_9_0", "modal_locked", ui_text(s, 57), palette::DIM);
  const int64_t row = action == "contract" ? 116 : action == "unstock" ? 112 : 111;
  button("btn_9_0", "modal_confirm", ui_text(s, row), BUTTON_INK);
}

void TavernView::draw_record_modal() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const int64_t id = get_int(s.modal, "index", -1);
  s.draw_popup_shade();
  s.nine_panel("msgbox_3", {93, 380.5, 564, 507});
  s.text(get_text(s.modal, "title"), 93, 456, 36, BUTTON_INK, 564, MainScene::ALIGN_CENTER);
  const std::string stamp = m.music_recorded_at(id);
  // A record without a stored time shows a dash, so the line is not left open.
  s.text(TextFormat::replace_values(ui_text(s, 120), {Value(stamp.empty() ? std::string("—") : stamp)}), 93, 516, 28,
         palette::DIM, 564, MainScene::ALIGN_CENTER);
  const ModalView::PageLayout pages = s.interface->overlay->modal_layout();
  for (size_t i = 0; i < pages.lines.size(); ++i) {
    s.text(pages.lines[i], 146, 586 + 40.0 * static_cast<double>(i), 28, palette::DIM, 458);
  }
  if (s.interface && s.interface->overlay) s.interface->overlay->draw_detail_pagination(pages.page, pages.pages);
  auto button = [&](const std::string& id_, const std::string& label) {
    const auto it = s.button_rects.find(id_);
    if (it != s.button_rects.end()) s.text_button("btn_9_0", it->second, label, 28, BUTTON_INK);
  };
  button("modal_cancel", ui_text(s, 50));
  // Same button either way; the label changes when this record is the one playing.
  button("modal_confirm", ui_text(s, m.music == id ? 122 : 121));
}

void TavernView::draw_lamp_picker() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  s.draw_popup_shade();
  s.nine_panel("msgbox_1", {131, 464, 488, 330});
  s.text(get_text(s.modal, "title"), 131, 534, 32, BUTTON_INK, 488, MainScene::ALIGN_CENTER);
  s.text(get_text(s.modal, "message"), 131, 594, 28, palette::DIM, 488, MainScene::ALIGN_CENTER);
  for (int64_t i = 0; i < 8; ++i) {
    const Rect r = lamp_color_rect(i);
    const double push = s.ui_button_offset("modal_light_" + std::to_string(i));
    // Colour ids count from 1 while swatches count from 0, so swatch 0 stands for colour 1.
    const Color tint = TavernDevices::unlocked(m, i + 1) ? TavernDevices::color(m, i + 1) : DARK_SWATCH;
    s.sprite("light_btn", r.x, r.y + push, r.w, r.h, tint);
  }
}

// Colours the lamp whose slot the popup holds in its index. The argument is a colour id counted
// from 1, not a swatch number. The result is true only when the colour was set; otherwise the
// picker stays open.
bool TavernView::choose_lamp_color(int64_t color) {
  MainScene& s = *ui;
  RuntimeState& m = *s.model;
  // A locked swatch is drawn dark and takes no tap.
  if (!TavernDevices::unlocked(m, color)) return false;
  if (!TavernDevices::set_color(m, get_int(s.modal, "index", -1), color)) {
    s.reported_error = m.last_error;
    s.notify(m.last_error);
    return false;
  }
  // Closes only now, because the lamp's slot was read from the popup just above.
  s.close_modal();
  play_lamp_switch();
  s.show_source_notice(45, Value::array({text_row(s, TavernDevices::LIGHTS, color)}), false);
  return true;
}

// Carries out a confirmed trade card. The model decides again whether the trade is possible, and
// its refusal is matched by exact text to pick a fuller notice, so those texts must stay equal to
// the model's. Other refusals are shown as they are.
void TavernView::confirm_trade(const std::string& action, int64_t index) {
  MainScene& s = *ui;
  if (!s.model) return;
  RuntimeState& m = *s.model;
  if (action == "contract") {
    const std::string name = text_row(s, CONTRACTS, index + 1);
    if (m.sign_contract(index)) return s.show_source_notice(37, Value::array({name}), false);
    s.reported_error = m.last_error;
    const std::string& error = m.last_error;
    if (error == "金币不足") return s.show_source_notice(26);
    if (error == "请先签订前置合同") {
      // The table stores the earlier contract as a row number, so no 1 is added, unlike for the
      // index. The drink below is stored the same way.
      const int64_t before = to_int(m.number(CONTRACTS, index + 1, 10));
      return s.show_source_notice(40, Value::array({text_row(s, CONTRACTS, before)}));
    }
    if (error == "尚未获得需要升级的酒类") {
      const int64_t drink = to_int(m.number(CONTRACTS, index + 1, 6));
      return s.show_source_notice(41, Value::array({text_row(s, DRINKS, drink)}));
    }
    return s.notify(error);
  }
  const std::string name = text_row(s, DRINKS, index + 1);
  if (action == "unstock") {
    if (m.unstock(index)) return s.show_source_notice(36, Value::array({name}), false);
    s.reported_error = m.last_error;
    return s.notify(m.last_error);
  }
  if (action == "drink") {
    if (m.buy_drink(index)) return s.show_source_notice(34, Value::array({name}), false);
    s.reported_error = m.last_error;
    if (m.last_error == "出售清单已满，可以下架或扩建") {
      // The notice names the number of places, the same value that the status line shows behind
      // the slash.
      return s.show_source_notice(35, Value::array({m.tavern_value(1)}));
    }
    return s.notify(m.last_error);
  }
}

// ---------------------------------------------------------------- the record player

bool TavernView::record_player_installed() const { return ui->model->data_value(data_row::RECORD_PLAYER) > 0; }

// Anchored to the speaker's right and bottom edges, which stand still while its height follows the
// beat, so the target does not pulse. 64 by 80 is the speaker at its tallest, and 8 on each side
// makes the target 80 by 96.
Rect TavernView::record_player_rect() const {
  const Rect speaker = tavern_speaker_rect();
  const double right = speaker.x + speaker.w, bottom = speaker.y + speaker.h;
  return {right - 64 - 8, bottom - 80 - 8, 64 + 16, 80 + 16};
}

void TavernView::toggle_record_player() {
  MainScene& s = *ui;
  if (!s.model->toggle_record_player()) {
    s.reported_error = s.model->last_error;
    return s.notify(s.model->last_error);
  }
  // Comes after the toggle, because the notice is chosen from the model's new music state.
  show_record_switch();
}

void TavernView::show_record_switch() {
  MainScene& s = *ui;
  s.audio.start_music();
  s.show_source_notice(s.model && s.model->music >= 0 ? 38 : 39);
}

// ---------------------------------------------------------------- lamps by touch

double TavernView::lamp_display_x(int64_t slot) const {
  const CampScreenState& camp = ui->state<CampScreenState>();
  if (camp.lamp_pointer_slot == slot && !std::isnan(camp.lamp_drag_x)) return camp.lamp_drag_x;
  return TavernDevices::x(*ui->model, slot);
}

Rect TavernView::lamp_hit_rect(int64_t slot) const {
  // The target is 1.4 times the lamp's size around the same centre, which makes a small lamp
  // easier to hit.
  const double w = TavernDevices::LAMP_WIDTH * 1.4, h = TavernDevices::LAMP_HEIGHT * 1.4;
  return {lamp_display_x(slot) - w / 2, TavernDevices::CEILING_Y - h / 2, w, h};
}

void TavernView::play_lamp_switch() { ui->play_ui_event(ui_cue::MIXER); }

// With the regulator an unlit lamp opens the colour picker, and choosing there calls set_color. A
// lit lamp, or any lamp without the regulator, is simply toggled. The slot is checked first,
// because a target may be older than the current number of lamps.
void TavernView::lamp_click(int64_t slot) {
  MainScene& s = *ui;
  RuntimeState& m = *s.model;
  if (slot < 0 || slot >= TavernDevices::count(m)) return;
  if (TavernDevices::regulator(m) && !TavernDevices::lamp(m, slot).on) {
    const std::string title =
        TextFormat::replace_values(text_row(s, PROMPTS, 58), {Value(slot + 1)});
    s.show_dialog(title, text_row(s, PROMPTS, 57), "lamp_color", slot);
    return;
  }
  if (TavernDevices::toggle(m, slot)) return play_lamp_switch();
  s.reported_error = m.last_error;
  s.notify(m.last_error);
}

void TavernView::add_lamp_controls() {
  MainScene& s = *ui;
  const int64_t n = TavernDevices::count(*s.model);
  for (int64_t slot = 0; slot < n; ++slot) {
    s.hit("lamp_" + std::to_string(slot), lamp_hit_rect(slot), [this, slot] { lamp_click(slot); },
          {.click_cue = ui_cue::NONE});
  }
  if (record_player_installed()) {
    s.hit("tavern_record_player", record_player_rect(), [this] { toggle_record_player(); });
  }
}

void TavernView::clear_lamp_pointer() {
  CampScreenState& camp = ui->state<CampScreenState>();
  camp.lamp_pointer_slot = -1;
  // NaN and not 0, since 0 would pass for a real position.
  camp.lamp_drag_x = std::numeric_limits<double>::quiet_NaN();
}

// Follows one press on a lamp until its release. The press picks a lamp, a motion of six units or
// more turns it into a drag, and the release either clicks or stores the new place. The result
// tells whether the event was used here; without a picked lamp, motions and releases are passed
// on.
bool TavernView::handle_lamp_pointer(const InputEvent& event, Vec2 point) {
  MainScene& s = *ui;
  const auto* button = std::get_if<MouseButtonEvent>(&event);
  const auto* motion = std::get_if<MouseMotionEvent>(&event);
  if (!button && !motion) return false;
  // Lamps answer only in the live tavern with nothing over it: no popup, passage, suspension or
  // renovation.
  if (!s.live_game || !s.model || !s.is_tavern() || s.modal_open() || s.suspended || s.tavern_passage.active() ||
      s.renovation_age >= 0) {
    return false;
  }
  CampScreenState& camp = s.state<CampScreenState>();
  RuntimeState& m = *s.model;
  if (button && button->button != MouseButton::Left) return false;
  if (button && button->pressed) {
    // A second finger does not start a gesture, nor does a mouse press while a finger is down.
    if (button->cancelled || s.pointer.ui_touches.size() > 1 || (!s.pointer.ui_touches.empty() && !button->from_touch)) return false;
    int64_t best = -1;
    double best_distance = 0;
    for (int64_t slot = 0; slot < TavernDevices::count(m); ++slot) {
      if (!s.find_hit("lamp_" + std::to_string(slot)) || !lamp_hit_rect(slot).contains(point)) continue;
      // Enlarged targets can overlap, so the lamp whose centre is nearest wins. On a tie the lower
      // slot stays, because only a smaller distance replaces it.
      const double d = std::abs(point.x - TavernDevices::x(m, slot));
      if (best < 0 || d < best_distance) {
        best = slot;
        best_distance = d;
      }
    }
    if (best < 0) return false;
    camp.lamp_pointer_slot = best;
    camp.lamp_pointer_origin = point;
    // The lamp's own position is kept beside the finger's, so the drag can be measured as an
    // offset.
    camp.lamp_pointer_x = TavernDevices::x(m, best);
    camp.lamp_drag_x = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  const int64_t slot = camp.lamp_pointer_slot;
  if (slot < 0) return false;
  if (motion) {
    // A motion without the button means the release was not seen, so the gesture is dropped
    // without a click or a move.
    if (!motion->held(MouseButton::Left)) {
      clear_lamp_pointer();
      return false;
    }
    const Vec2 offset{point.x - camp.lamp_pointer_origin.x, point.y - camp.lamp_pointer_origin.y};
    // Compares squares: 6 * 6 = 36. An offset of 4, 4 gives 32 and is still a tap, while 6, 0
    // starts the drag. Once begun, a drag stays one even when the finger returns to its origin.
    if (offset.x * offset.x + offset.y * offset.y >= 36 || !std::isnan(camp.lamp_drag_x)) {
      // Adds the offset to the starting place, so the lamp does not jump to the finger: a lamp at
      // 200 pressed at 210 and dragged to 250 goes to 240, before the clamp.
      camp.lamp_drag_x = TavernDevices::clamp_x(m, slot, camp.lamp_pointer_x + offset.x);
      s.redraw_tavern_lights();
    }
    return true;
  }
  // The release.
  const bool dragged = !std::isnan(camp.lamp_drag_x);
  const double to = camp.lamp_drag_x;
  clear_lamp_pointer();
  if (dragged) s.redraw_tavern_lights();
  // A cancelled press changes nothing in the model, so a dragged lamp falls back to its stored
  // place.
  if (button->cancelled) return true;
  if (!dragged) {
    lamp_click(slot);
  } else if (!TavernDevices::move(m, slot, to)) {
    s.reported_error = m.last_error;
    // A move can be refused without a reason, and then no empty notice is shown.
    if (!m.last_error.empty()) s.notify(m.last_error);
  }
  return true;
}

// ---------------------------------------------------------------- the room

Rect TavernView::tavern_speaker_rect(int64_t level) const {
  const RuntimeState& m = *ui->model;
  if (level <= 0) level = m.tavern_level;
  const double x = m.number(COORDINATES, 5, 2 * level - 1);
  // The table measures the height upwards from 1368, while the screen counts downwards.
  const double bottom = 1368 - m.number(COORDINATES, 5, 2 * level);
  // With music the height swings between 80 and 60 twice a second: 60 + 0.25 * 80 = 80 at the
  // start of each half second and 60 in its middle. Only the top edge moves, since the bottom is
  // fixed above.
  const double height = m.music < 0 ? 68 : 60 + std::abs(std::fmod(ui->elapsed, 0.5) - 0.25) * 80;
  return {x - 32, bottom - height, 64, height};
}

void TavernView::draw_tavern_stage() {
  MainScene& s = *ui;
  const int64_t level = art_level();
  s.canvas_target().fill_rect(s.screen_rect(), BLACK);
  s.sprite("ground11_bg", 0, -2);
  s.sprite("jiugui_" + std::to_string(level), 77, 312, 596, 320);
  // The column is the first of the level's pair, and it gives the sign's centre, so half of the
  // width 104 is taken off.
  const double sign_x = s.model->number(COORDINATES, 4, 2 * level - 1);
  s.sprite("sign_1", sign_x - 52, 536, 104, 96);
}

void TavernView::draw_tavern_speaker() {
  if (!record_player_installed()) return;
  const Rect r = tavern_speaker_rect(art_level());
  ui->sprite("laba", r.x, r.y, r.w, r.h);
}

// Paints the cat, then the guests, then the ground in front of them, and last the arrow over the
// chosen guest. The order matters: the ground starts at 631 and hides what reaches below it, while
// the arrow at 645 has to come after it to be seen.
void TavernView::draw_tavern_people() {
  MainScene& s = *ui;
  const bool playing = s.model->music >= 0;
  // While music plays the picture changes every quarter second: 1 at 0.1 seconds, 0 at 0.3
  // seconds. Without music it stays at 0.
  const int64_t cat = playing ? 1 - static_cast<int64_t>(std::floor(4 * s.elapsed)) % 2 : 0;
  s.sprite("cat_" + std::to_string(cat), 345, 508.5, 64, 68);
  const TavernGuestMotion& motion = s.state<CampScreenState>().guest_motion;
  const bool shown = motion.entry_left <= 0;
  if (shown) {
    for (const Value& guest : s.model->guests) {
      const auto* f = motion.figure(get_int(guest, "uid"));
      // A guest in the model may have no figure in the motion state, and is then skipped.
      if (!f) continue;
      const double side = f->kind == 2 ? 100 : 256;
      s.sprite_mirrored(motion.frame(*f), {f->point.x - side / 2, f->point.y - side / 2, side, side},
                        f->face < 0);
    }
  }
  s.sprite("ground10_bg", 0, 631, 750, 703);
  if (s.screen == "guest" && shown) {
    if (const auto* f = motion.figure(s.state<CampScreenState>().selected_guest_uid)) {
      const Value& frames = get_array(get(s.ui_routes, "member_selection"), "arrow_frames");
      // Also keeps the remainder below from dividing by a size of 0.
      if (!frames.empty()) {
        // Ten pictures a second, starting over at the end of the list.
        const auto at = static_cast<size_t>(to_int(std::floor(10 * s.elapsed))) % frames.size();
        s.sprite(as_text(frames[at]), f->point.x - 7.5, 645, 15, 18);
      }
    }
  }
}

void TavernView::draw_tavern_lamps() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const int64_t dragged = s.state<CampScreenState>().lamp_pointer_slot;
  const bool dragging = !std::isnan(s.state<CampScreenState>().lamp_drag_x);
  for (int64_t slot = 0; slot < TavernDevices::count(m); ++slot) {
    // The lamp grows only once the drag has begun, not on the press, and around its centre, so it
    // does not shift.
    const double scale = dragging && slot == dragged ? 1.2 : 1.0;
    const double w = TavernDevices::LAMP_WIDTH * scale, h = TavernDevices::LAMP_HEIGHT * scale;
    s.sprite(TavernDevices::lamp(m, slot).on ? "light_1" : "light_0", lamp_display_x(slot) - w / 2,
             TavernDevices::CEILING_Y - h / 2, w, h);
  }
}

// Paints a cone of light under each lit lamp that has a colour. It uses the displayed position, so
// the beam goes along with a dragged lamp, and colour ids of 0 or less give no beam.
void TavernView::draw_tavern_beams() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const Texture* beam = s.art.texture("lightguang");
  if (!beam) return;
  for (int64_t slot = 0; slot < TavernDevices::count(m); ++slot) {
    const TavernDevices::Lamp lamp = TavernDevices::lamp(m, slot);
    if (!lamp.on || lamp.color_id <= 0) continue;
    SpriteOptions o;
    o.tint = TavernDevices::color(m, lamp.color_id);
    // Additive blending brightens what lies beneath, so crossing beams add up and do not cover one
    // another.
    o.blend = Blend::Additive;
    // Half of the width 295 is taken off to centre the beam, and the result is rounded to a whole
    // position.
    s.canvas_target().draw_texture(*beam, {std::round(lamp_display_x(slot) - 147.5), 66, 295, 582}, o);
  }
}

// Paints the room from back to front. The stage has to be finished before the backdrop is marked
// as still, and the moving parts come after that mark. The beams are last, so that they light the
// people and the lamps as well.
void TavernView::draw_room() {
  draw_tavern_stage();
  // Walls, counter and sign stand still; the speaker, the cat, the guests
  // and the arrow move within this band. The lamps and beams over it are
  // kept with the frame until they change (a drag, a switch).
  ui->mark_still_backdrop();
  const Rect visible = ui->screen_rect();
  ui->add_moving_region({visible.x, PEOPLE_BAND_TOP, visible.w, PEOPLE_BAND_HEIGHT});
  draw_tavern_speaker();
  draw_tavern_people();
  draw_tavern_lamps();
  draw_tavern_beams();
}

}  // namespace tovel
