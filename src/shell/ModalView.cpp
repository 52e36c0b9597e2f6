/*
 * Runs the scene's open dialog, from its touch areas to its picture. The action text in the
 * scene's modal value is turned into a form, and that form steers both binding and painting, so
 * the two must stay in step. They meet through control ids: painting draws a button where a
 * rectangle is known for its id and skips it otherwise. Dialogs with rows of content get their
 * sizes from one layout, worked out anew from the modal value by both sides. The modal value also
 * keeps the page number and the wrapped text between calls, so these belong to the dialog and not
 * to the view.
 */
#include "shell/ModalView.hpp"

#include "party/views/EquipmentView.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "party/views/TeamView.hpp"

#include <algorithm>
#include <cmath>

#include <map>

#include "base/NumberText.hpp"
#include "camp/views/AdventureView.hpp"
#include "camp/views/DispatchView.hpp"
#include "camp/views/TavernView.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/TacticRadar.hpp"
#include "heroes/Progression.hpp"
#include "model/Messages.hpp"
#include "world/RecoveryWindows.hpp"
#include "model/TextFormat.hpp"
#include "party/views/MembersView.hpp"
#include "shell/MainScene.hpp"
#include "store/TapProgress.hpp"
#include "store/views/CloudSavePanel.hpp"

namespace tovel {

namespace {

// The popup's mix button refuses presses while the mixer works.
std::function<bool()> mixer_busy(MainScene& s) {
  // The busy state is asked for when the function is called, not when the control is bound. The
  // scene is held by reference and must outlive the function.
  return [&s] { return s.state<MixerScreenState>().busy(); };
}

// The item cards' rules are the bag's.
EquipmentView& bag_view(const MainScene& s) { return *s.equipment_view(); }

}  // namespace

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
// Labels and headings on light plates; the screen inks are too pale there.
constexpr Color BUTTON_INK{0.22f, 0.17f, 0.12f, 1};

bool one_of(const std::string& v, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* s) { return v == s; });
}

// Cut into pieces of `count` characters, whatever the line breaks.
std::vector<std::string> character_lines(const std::string& text, size_t count) {
  std::vector<std::string> out;
  std::string flat;
  // Line breaks are dropped first so that they cannot shorten a piece.
  for (char c : text) {
    if (c != '\n') flat += c;
  }
  std::string line;
  size_t n = 0;
  for (size_t i = 0; i < flat.size();) {
    size_t len = 1;
    auto b = static_cast<unsigned char>(flat[i]);
    // The first byte of a UTF-8 character tells its length: 0xE6 starts one of three bytes.
    // Cutting by whole characters keeps a Chinese character from being split between two lines.
    if (b >= 0xF0) len = 4;
    else if (b >= 0xE0) len = 3;
    else if (b >= 0xC0) len = 2;
    line += flat.substr(i, len);
    i += len;
    // Characters are counted, not bytes: 25 characters with a count of 11 give lines of 11, 11 and
    // 3. An empty text gives no line at all.
    if (++n == count) {
      out.push_back(line);
      line.clear();
      n = 0;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// Splits at line breaks and keeps empty lines: a text with two breaks in a row has a blank line
// between its parts. Unlike character_lines, an empty text gives one empty line.
std::vector<std::string> break_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

// Names of the marked places that buttons are put at. The names passed to region in the code below
// are all from this list.
const std::vector<std::string> ModalView::MARKERS = {"BattleCancel", "BattleConfirm", "TradeCancel",
                                                     "TradeConfirm", "TradeDismiss",  "WideDismiss"};

// The actions whose content is the bag's current popup item. Layout, binding and painting test
// this before they ask the bag for the item, which can still be null.
bool is_item_popup(const std::string& action) {
  return one_of(action, {"item_actions", "equipment_manage", "equipment_readonly", "shop"});
}

bool is_trade_action(const std::string& action) {
  return one_of(action, {"drink", "unstock", "contract", "contract_locked", "contract_view"});
}

// The first match wins, so the order is part of the rule. "music" is a content card in a live game
// and a record card otherwise; the item popups and trades fall through to the generic dialog when
// the game is not live, as does an unknown action. Binding, painting and content_modal all ask
// here, and would disagree if one used its own test.
ModalForm modal_form(const std::string& action, bool live_game) {
  if (action == "blocking_notice") return ModalForm::BLOCKING_NOTICE;
  if (action == "cloud_save") return ModalForm::CLOUD_SAVE;
  if (live_game && (is_item_popup(action) ||
                    one_of(action, {"privacy", "information", "music", "teacher_departure", "item_sale",
                                    "mixer_preview", "gold_celebration", "enchant_replace", "star_preview",
                                    "star_result", "tavern_refresh"}))) {
    return ModalForm::CONTENT;
  }
  if (!live_game && action == "music") return ModalForm::RECORD;
  if (action == "offline_claim") return ModalForm::OFFLINE_REPORT;
  if (action == "dispatch_send") return ModalForm::DISPATCH;
  if (action == "tactics") return ModalForm::TACTICS;
  if (action == "leaderboard_picker") return ModalForm::LEADERBOARD;
  if (live_game && is_trade_action(action)) return ModalForm::TRADE;
  if (action == "lamp_color") return ModalForm::LAMP_PICKER;
  if (action == "rune_delete") return ModalForm::RUNE;
  if (action == "quest_start") return ModalForm::QUEST;
  if (action == "permit_info") return ModalForm::PERMIT;
  if (action == "tavern_info") return ModalForm::TAVERN_INFO;
  if (action == "shop_refresh") return ModalForm::REFRESH_BOX;
  if (one_of(action, {"expand", "recruit", "staff_dismiss", "exam_apply", "exam_start", "training_start",
                      "training_stop", "quest_overflow"})) {
    return ModalForm::CAMP_BOX;
  }
  if (one_of(action, {"dungeon_start", "dungeon_retreat"})) return ModalForm::DUNGEON_BOX;
  return ModalForm::GENERIC;
}

void ModalView::paint() {
  if (ui) ui->draw_screen_overlays();
}

// ---------------------------------------------------------------- controls

void ModalView::bind_modal() {
  if (!ui || !ui->modal_open()) return;
  const std::string action = get_text(ui->modal, "action");
  const ModalForm form = modal_form(action, ui->live_game);
  const Rect screen = ui->screen_rect();
  const HitOptions blocker{.fixed = true, .click_cue = ui_cue::NONE, .dialog_outside = true};
  // The two variants differ in when the closing sound plays: on the press for the dialogs listed
  // in source_cancel_on_press, on the click for the others.
  const HitOptions cancel = source_cancel_on_press()
                                ? HitOptions{.click_cue = ui_cue::NONE, .press_cue = ui_cue::CLOSE}
                                : HitOptions{.click_cue = ui_cue::CLOSE};
  auto close = [this] { ui->close_modal(); };
  auto confirm = [this] { ui->confirm_modal(); };
  // These three forms leave early because they do not use the shared blocker below: the notice
  // binds its own, the content card binds one that may close on an outside tap, and the cloud
  // panel binds its own controls.
  switch (form) {
    case ModalForm::BLOCKING_NOTICE:
      // The blocker is the notice's single control and has no action, so a touch cannot dismiss
      // it.
      ui->hit("modal_blocker", screen, nullptr, blocker);
      return;
    case ModalForm::CLOUD_SAVE:
      CloudSavePanel::bind_controls(*ui, ui->cloud_save);
      return;
    case ModalForm::CONTENT:
      bind_content();
      return;
    default:
      break;
  }
  ui->hit("modal_blocker", screen, nullptr, blocker);
  switch (form) {
    case ModalForm::OFFLINE_REPORT: {
      // Painted by the dispatch view; the window's controls are here.
      PageLayout pages = modal_layout();
      ui->hit("modal_confirm", RecoveryWindows::OFFLINE_CONFIRM, confirm);
      const auto rewards = static_cast<int64_t>(get_array(ui->modal, "rewards").size());
      // A page shows seven rewards. With ten rewards, page 1 binds slots 0 to 2 for rewards 7 to
      // 9. The ids carry the slot number, not the number of the reward.
      for (int64_t i = 0; i < 7 && pages.page * 7 + i < rewards; ++i) {
        // A press shows the reward's hint; a tap does nothing.
        ui->hit("modal_offline_reward_" + std::to_string(i), RecoveryWindows::reward_rect(i), nullptr,
                {.click_cue = ui_cue::NONE, .reward_icon = true});
      }
      if (pages.pages > 1) {
        ui->hit("modal_text_previous", OFFLINE_PREVIOUS, [this] { modal_text_page(-1); }, {.click_cue = ui_cue::PAGE});
        ui->hit("modal_text_next", OFFLINE_NEXT, [this] { modal_text_page(1); }, {.click_cue = ui_cue::PAGE});
      }
      return;
    }
    case ModalForm::DISPATCH:
    case ModalForm::REFRESH_BOX:
    case ModalForm::CAMP_BOX:
    case ModalForm::DUNGEON_BOX:
      ui->hit("modal_cancel", region("BattleCancel"), close, cancel);
      ui->hit("modal_confirm", region("BattleConfirm"), confirm);
      return;
    case ModalForm::TACTICS:
      // One way out: the apply button, which stores the point.
      ui->hit("modal_cancel", {TacticRadar::APPLY.x, TacticRadar::APPLY.y, TacticRadar::APPLY.w, TacticRadar::APPLY.h},
              [this] {
                // The cast gives null if the view is not a members view, and the press then does
                // nothing.
                if (auto* members = dynamic_cast<MembersView*>(ui->feature_view("Members"))) members->close_tactics();
              },
              cancel);
      return;
    case ModalForm::LEADERBOARD:
      for (size_t i = 0; i < TapProgress::BOARDS.size(); ++i) {
        const std::string key = TapProgress::BOARDS[i].key;
        // The key is copied into the handler, since the local string ends with the loop pass.
        ui->hit("modal_board_" + key, board_row(static_cast<int64_t>(i)), [this, key] { ui->title_flow.show_tap_leaderboard(key); });
      }
      // The close button takes the place given by the number of boards, so it moves when a board
      // is added.
      ui->hit("modal_cancel", board_close(static_cast<int64_t>(TapProgress::BOARDS.size())), close, cancel);
      return;
    case ModalForm::TRADE:
      ui->hit("modal_cancel", region(action == "contract_view" ? "TradeDismiss" : "TradeCancel"), close, cancel);
      // A locked contract fills the confirm place with an area that has no action and its own id,
      // so confirm_modal cannot be reached from it. A contract that is only viewed has nothing
      // there and uses the dismiss place to close.
      if (action == "contract_locked") {
        ui->hit("modal_locked", region("TradeConfirm"), nullptr, {.click_cue = ui_cue::NONE});
      } else if (action != "contract_view") {
        ui->hit("modal_confirm", region("TradeConfirm"), confirm);
      }
      return;
    case ModalForm::RECORD: {
      ui->hit("modal_cancel", region("TradeCancel"), close, cancel);
      ui->hit("modal_confirm", region("TradeConfirm"), confirm);
      // The pager is bound only when there is a second page, the same condition under which
      // draw_pager paints it.
      if (modal_layout().pages > 1) {
        ui->hit("modal_text_previous", OFFLINE_PREVIOUS, [this] { modal_text_page(-1); }, {.click_cue = ui_cue::PAGE});
        ui->hit("modal_text_next", OFFLINE_NEXT, [this] { modal_text_page(1); }, {.click_cue = ui_cue::PAGE});
      }
      return;
    }
    case ModalForm::LAMP_PICKER:
      // No cancel: back closes it. The picker is painted by the tavern screens.
      for (int64_t i = 0; i < 8; ++i) {
        ui->hit("modal_light_" + std::to_string(i), {169.5 + 54.0 * static_cast<double>(i), 680, 33, 48},
                [this, i] {
                  // Areas count from 0 and colours from 1, so the first area chooses colour 1 and
                  // the last colour 8.
                  if (TavernView* tavern = ui->tavern_view()) tavern->choose_lamp_color(i + 1);
                }, {.click_cue = ui_cue::NONE});
      }
      return;
    case ModalForm::RUNE:
      ui->hit("modal_cancel", region("WideDismiss"), close, cancel);
      // A plain tap has no action of its own. The control is handed to the hold on the next line,
      // so that a rune is not deleted by a slip of the finger.
      ui->hit("modal_confirm", ITEM_SELL, nullptr, {.click_cue = ui_cue::NONE});
      ui->destructive_hold.bind("modal_confirm");
      return;
    case ModalForm::QUEST: {
      // Closing goes through the adventure view's own method instead of the plain close used by
      // the other dialogs.
      ui->hit("modal_cancel", ITEM_CANCEL, [this] {
        if (auto* camp = dynamic_cast<AdventureView*>(ui->feature_view("Adventure"))) camp->close_quest_detail();
      }, cancel);
      ui->hit("modal_confirm", ITEM_CONFIRM, confirm);
      // Without a model raw is null, so the loop's array test fails at once and the model is not
      // dereferenced inside it.
      const Value raw = ui->model ? get(Progression::row(*ui->model, get_int(ui->modal, "index", -1)), "raw") : Value();
      for (int64_t i = 0; i < 7 && raw.is_array(); ++i) {
        // Empty reward places get no area, so the slot numbers in the ids can have gaps.
        if (AdventureView::quest_reward(*ui->model, raw, i).empty()) continue;
        // A press shows the reward's hint; a tap does nothing.
        ui->hit("modal_quest_reward_" + std::to_string(i), AdventureView::quest_reward_rect(i), nullptr,
                {.click_cue = ui_cue::NONE, .reward_icon = true});
      }
      return;
    }
    case ModalForm::PERMIT:
      // The apply button stays bound even while the painted one is dimmed; the request itself
      // gives the answer.
      ui->hit("modal_apply", PERMIT_APPLY, [this] {
        if (auto* camp = dynamic_cast<AdventureView*>(ui->feature_view("Adventure"))) camp->request_permit_application();
      });
      ui->hit("modal_cancel", TAVERN_INFO_CLOSE, close, cancel);
      return;
    case ModalForm::TAVERN_INFO:
      ui->hit("modal_cancel", TAVERN_INFO_CLOSE, close, cancel);
      return;
    default:
      bind_generic();
      return;
  }
}

// Fallback controls: cancel and the cross close the dialog, confirm passes it on. The pager takes
// its height from modal_layout, the same source draw_generic uses, so areas and buttons line up.
void ModalView::bind_generic() {
  const HitOptions cancel{.click_cue = ui_cue::CLOSE};
  ui->hit("modal_cancel", GENERIC_CANCEL, [this] { ui->close_modal(); }, cancel);
  ui->hit("modal_confirm", GENERIC_CONFIRM, [this] { ui->confirm_modal(); });
  ui->hit("modal_close", GENERIC_CLOSE, [this] { ui->close_modal(); }, cancel);
  PageLayout pages = modal_layout();
  if (pages.pages > 1) {
    ui->hit("modal_text_previous", {190, pages.nav_y, 100, 30}, [this] { modal_text_page(-1); },
            {.click_cue = ui_cue::PAGE});
    ui->hit("modal_text_next", {485, pages.nav_y, 100, 30}, [this] { modal_text_page(1); },
            {.click_cue = ui_cue::PAGE});
  }
}

// The wrap width of 480 is the width draw_reading_panel gives a plain row: a body of 500 less 20
// on the right. Change one and text is cut or wrapped too early.
std::vector<ContentRow> ModalView::content_rows(const std::string& text, Color color, int size) const {
  std::vector<ContentRow> out;
  for (const std::string& line : ui->wrap_lines(text, size, 480)) {
    out.push_back(ContentRow{.text = line, .color = color, .size = size});
  }
  return out;
}

// The stored unit depends on the column. Columns 6 and 7 hold hundredths of a percent, so 250
// shows as 2.5%; column 8 holds a fraction, so 0.125 shows as 12.5%; the others are shown as plain
// numbers.
std::string ModalView::star_stat_amount(int64_t column, double amount) {
  if (column == 6 || column == 7) return TextFormat::number(amount / 100, 1) + "%";
  if (column == 8) return TextFormat::number(amount * 100, 1) + "%";
  return TextFormat::number(amount);
}

// Chances are counted in units of STAR_CHANCE_SCALE: half the scale shows as 50%, with up to three
// decimals for small contributions.
std::string ModalView::star_probability_text(double chance_units) {
  return TextFormat::number(chance_units * 100 / static_cast<double>(Equipment032::STAR_CHANCE_SCALE), 3) + "%";
}

// Builds an item's rows in a fixed order: properties, star bonuses, condition, a blank row, then
// the description. The number in increased is read as a set of bits, and a negative one counts as
// none. The gap shifts the condition line down without adding a row.
std::vector<ContentRow> ModalView::content_item_details(const Value& item, double condition_gap, int64_t increased,
                                                        const Value& random_grades) const {
  std::vector<ContentRow> out;
  if (!ui->model) return out;
  const RuntimeState& m = *ui->model;
  const int64_t language = get_int(m.settings, "language", 0);
  const int64_t row = item_cells::row_of(item);
  for (ContentRow& r : item_property_rows(*ui, item, 480, increased, random_grades)) out.push_back(std::move(r));
  // Star bonuses, summed per stat.
  std::map<int64_t, double> sums;
  // A roll is a pair of stat column and amount. Two rolls of 3 and 5 on the same column become one
  // bonus of 8.
  for (const Value& star : get_array(item, "star_rolls")) sums[as_int(get(star, 0))] += as_real(get(star, 1));
  std::vector<std::string> pieces;
  // Walking the columns in order fixes the order of the bonuses, whatever the order of the rolls.
  // A roll on a column outside 2 to 11 is not listed.
  for (int64_t column = 2; column <= 11; ++column) {
    auto it = sums.find(column);
    if (it == sums.end()) continue;
    pieces.push_back(std::string(Equipment032::STAT_NAMES[static_cast<size_t>(column)]) + " +" +
                     star_stat_amount(column, it->second));
  }
  // Two bonuses share a row, so three bonuses take two rows. The label stands on the first row
  // alone.
  for (size_t i = 0; i < pieces.size(); i += 2) {
    std::string text = (i == 0 ? "升星  " : "") + pieces[i];
    if (i + 1 < pieces.size()) text += "   " + pieces[i + 1];
    out.push_back(ContentRow{.text = text, .color = palette::GOLD, .size = 24, .centered = true});
  }
  // A preview that raises the durability of wearing gear shows it in green.
  const bool raised = increased >= 0 && ((increased >> 1) & 1) && m.number(item_cells::ITEMS, row, 9) > 1;
  for (ContentRow& r : content_rows(item_popup_condition(*ui, item), raised ? palette::MATERIAL_UPGRADE_INK : palette::DIM)) {
    r.centered = true;
    r.y_offset = condition_gap;
    out.push_back(r);
  }
  out.push_back(ContentRow{});
  for (const ContentRow& r : content_rows(TextFormat::localized(m.data(), language, item_cells::ITEMS, row, 5, 6))) {
    out.push_back(r);
  }
  return out;
}

// Works out the whole card from the modal value: heading, rows, stars, footer and rectangles. It
// stores nothing in the view, so binding and painting can each call it and get the same places as
// long as the modal value is unchanged. The row count sets the height, up to a limit beyond which
// the text has to scroll.
ModalView::ContentLayout ModalView::content_layout() const {
  ContentLayout l;
  const Value& modal = ui->modal;
  const std::string action = get_text(modal, "action");
  const std::string message = get_text(modal, "message");
  const int64_t language = ui->model ? get_int(ui->model->settings, "language", 0) : 0;
  auto ui_text = [&](int64_t row) {
    return ui->model ? TextFormat::localized(ui->model->data(), language, UI_TEXTS, row) : std::string();
  };
  auto add = [&l](std::vector<ContentRow> rows, bool centre = false) {
    for (ContentRow& r : rows) {
      // A row that is already centred stays so; the flag can add centring but not remove it.
      r.centered = r.centered || centre;
      l.rows.push_back(std::move(r));
    }
  };
  l.heading = get_text(modal, "title");
  l.pending_star = action == "star_preview";
  if (is_item_popup(action)) {
    // The popup item can be null. The card then keeps the title from the modal value and has no
    // rows.
    if (const Value* item = bag_view(*ui).item_popup_value(); item && ui->model) {
      l.heading = item_display_name(*ui, *item);
      l.heading_item = *item;
      l.stars = Equipment032::star_count(*item);
      double gap = 0;
      // The shop puts its message above the details, so its condition line needs no extra gap. The
      // other item popups compute one from the line heights of the two font sizes.
      if (action == "shop") {
        add(content_rows(message, palette::DIM, 32), true);
      } else {
        FontMetrics& metrics = ui->canvas_target().metrics();
        gap = std::ceil(16 + (metrics.line_height(FontSlot::Ui, 28) - metrics.line_height(FontSlot::Ui, 32)) / 2) + 1;
      }
      add(content_item_details(*item, gap));
      l.change = action == "equipment_manage";
      l.mix_action = bag_view(*ui).item_popup_can_mix(*item);
    }
  } else if (action == "mixer_preview") {
    const Value& preview = get(modal, "preview");
    const Value& item = get(preview, "item");
    l.heading_item = item;
    l.stars = Equipment032::star_count(item);
    if (get_text(preview, "mode") == "gold_upgrade") {
      const Value& plan = get(preview, "plan");
      const double cost = get_real(plan, "cost");
      // Without a model the cost counts as not affordable and is shown in red.
      const bool affordable = ui->model && ui->model->gold >= cost;
      l.rows.push_back(ContentRow{.text = "费用 " + TextFormat::number(cost) + " G",
                                  .color = affordable ? palette::DIM : Color{1.0f, 0.47f, 0.435f, 1},
                                  .centered = true});
      const double chance = get_real(plan, "chance");
      l.footer_text = "成功率" + TextFormat::number(chance * 100, 2) + "%";
      // The level a failure falls back to is named only when failure is possible, that is with a
      // chance below 1.
      if (chance < 1) l.footer_text += "，失败回退+" + TextFormat::number(get_real(plan, "failed_level"));
    }
    if (item.is_object()) add(content_item_details(item, 8, get_int(preview, "increased", 0), get(preview, "random_grades")));
  } else if (action == "star_preview") {
    const Value& plan = get(modal, "star_plan");
    l.heading_item = get(modal, "star_item");
    l.stars = Equipment032::star_count(get(modal, "star_item"));
    l.rows.push_back({.text = "成功率 " + star_probability_text(get_real(plan, "chance_units")), .color = palette::DIM});
    l.rows.push_back({.text = get_bool(plan, "capped") ? "材料贡献 · 上限 100%" : "材料贡献", .color = palette::DIM, .size = 24});
    FontMetrics& metrics = ui->canvas_target().metrics();
    for (const Value& c : get_array(plan, "contributions")) {
      // A contribution names its material by slot, and the slot is the key into the star inputs.
      const Value& material = get(get(modal, "star_inputs"), get_int(c, "slot"));
      const std::string right = "+" + star_probability_text(get_real(c, "chance_units"));
      // The width left for the name matches draw_reading_panel: a body of 500 less 30 for the
      // margins and 12 for the gap gives 458, less the chance on the right. A wider wrap would run
      // into the chance.
      const double width = std::floor(458 - metrics.text_width(FontSlot::Ui, 24, right));
      const std::string name = material.is_object() && ui->model ? item_display_name(*ui, material) : "";
      std::vector<std::string> lines = ui->wrap_lines(name, 24, width);
      // A material without a name still needs a row, or its chance would not be shown.
      if (lines.empty()) lines.emplace_back();
      for (size_t i = 0; i < lines.size(); ++i) {
        ContentRow r{.text = i ? "   " + lines[i] : lines[i], .color = palette::DIM, .size = 24};
        // A long name runs over several rows. The chance stands beside the first one, and the rest
        // are indented to show that they belong to it.
        if (i == 0) {
          r.right_text = right;
          r.right_color = palette::GOLD;
        }
        l.rows.push_back(r);
      }
    }
    const Value& ranges = get(plan, "ranges");
    if (ranges.is_object()) {
      for (const auto& [key, range] : ranges.items()) {
        const int64_t column = parse_int_strict(key).value_or(0);
        // Keeps the column within the twelve stat names before it is used as an index.
        if (column < 0 || column >= 12) continue;
        l.rows.push_back({.text = std::string(Equipment032::STAT_NAMES[static_cast<size_t>(column)]) + "  +" +
                                  star_stat_amount(column, as_real(get(range, 0))) + "～" +
                                  star_stat_amount(column, as_real(get(range, 1))),
                          .color = palette::MATERIAL_UPGRADE_INK});
      }
    }
    std::string spent = "消耗 " + TextFormat::number(get_real(plan, "materials")) + " 件材料装备";
    if (get_real(plan, "chance") < 1) spent += "，失败也会消耗。";
    l.rows.push_back({.text = spent, .color = palette::DIM, .size = 24});
    // Rows with a text on the right are not changed by this, because the panel draws them before
    // it looks at the centring.
    for (ContentRow& r : l.rows) r.centered = true;
  } else if (action == "star_result") {
    const Value& item = get(modal, "star_item");
    l.heading_item = item;
    l.stars = Equipment032::star_count(item);
    const bool success = get_bool(modal, "star_success");
    l.rows.push_back({.text = success ? "升星成功" : "升星失败", .color = success ? palette::GOLD : Color{1.0f, 0.47f, 0.435f, 1}});
    const Value& rolls = get_array(item, "star_rolls");
    // The last roll in the list is shown as the one just gained. A success without rolls adds no
    // stat line, and a failure says that the old stars are kept.
    if (success && !rolls.empty()) {
      const Value& last = rolls.back();
      const int64_t column = std::clamp<int64_t>(as_int(get(last, 0)), 0, 11);
      l.rows.push_back({.text = std::string(Equipment032::STAT_NAMES[static_cast<size_t>(column)]) + " +" +
                                star_stat_amount(column, as_real(get(last, 1))),
                        .color = palette::MATERIAL_UPGRADE_INK});
    } else if (!success) {
      l.rows.push_back({.text = "装备与已有星属性已保留。"});
    }
    l.rows.push_back({.text = "已消耗 " + TextFormat::number(get_real(get(modal, "star_plan"), "materials")) + " 件材料装备",
                      .color = palette::DIM, .size = 24});
    for (ContentRow& r : l.rows) r.centered = true;
  } else if (action == "gold_celebration") {
    l.heading_item = get(modal, "result_item");
    l.stars = Equipment032::star_count(get(modal, "result_item"));
    add(content_rows(message, palette::DIM), true);
  } else if (action == "enchant_replace") {
    add(content_rows(message, palette::DIM), true);
  } else if (action == "tavern_refresh") {
    add(content_rows(message, palette::DIM), true);
  } else if (action == "music") {
    const int64_t id = get_int(modal, "index", -1);
    // An unknown recording time is shown as a dash, so the sentence is still complete.
    const std::string when = ui->model ? ui->model->music_recorded_at(id) : std::string();
    add(content_rows(TextFormat::replace_values(ui_text(120), {Value(when.empty() ? std::string("—") : when)})));
    l.rows.push_back(ContentRow{});
    if (ui->model) {
      add(content_rows(TextFormat::localized(ui->model->data(), language, "3_音乐配置表_Table", id + 1, 3, 4)));
    }
  } else if (action == "privacy") {
    // Wrapped once; the policy is long and does not change while open.
    // The darkest body ink: the policy must be readable on the light card.
    const Value& cached = get(modal, "policy_rows");
    // The first layout wraps the policy and stores the lines in the modal value; later ones read
    // them back. The cache holds text alone, so the colour has to be set in both branches alike.
    if (cached.is_array()) {
      for (const Value& row : cached) l.rows.push_back({.text = as_text(row), .color = palette::DIM});
    } else {
      add(content_rows(message, palette::DIM));
      Value rows = Value::array();
      for (const ContentRow& r : l.rows) rows.push_back(r.text);
      ui->modal["policy_rows"] = rows;
    }
  } else {
    add(content_rows(message.empty() ? "暂无详细说明。" : message, palette::DIM));
  }
  // The item popup has a cross in its corner, starting at x 596. A heading of 430 centred on 380
  // ends at 595, just short of it; one of 450 would end at 605 and lie under it.
  l.heading_width = action == "item_actions" ? 430 : 450;
  if (!l.heading.empty()) l.headings = ui->wrap_lines(l.heading, CONTENT_MODAL_TITLE_SIZE, l.heading_width);
  // The header grows by 40 for a heading line and by 34 for the row of stars. A star that is still
  // pending needs that room too, even on an item with none.
  const double header = (action == "shop" ? 24 : 32) + 40.0 * static_cast<double>(l.headings.size()) +
                        (l.stars > 0 || l.pending_star ? 34 : 0);
  // The second row of buttons is paid for here. The binding code places its rows by the same two
  // flags, so a new button row must be counted in both places.
  l.button_footer = 100 + (l.change || l.mix_action ? CONTENT_MODAL_ACTION_ROW : 0);
  const double footer = l.button_footer + (l.footer_text.empty() ? 0 : 36);
  const double content = std::max(40.0, 40.0 * static_cast<double>(l.rows.size()));
  double limit = std::min(MainScene::H - 80, ui->safe_screen_rect().h - 48);
  if (action == "privacy") limit = std::min(limit, 920.0);
  // One heading, three rows and one row of buttons give 72 + 120 + 100 + 24 = 316. The upper bound
  // is never let below 260, because std::clamp needs its low bound to be no greater than its high
  // one.
  const double height = std::clamp(header + content + footer + 24, 260.0, std::max(260.0, limit));
  l.panel = {93, std::round((MainScene::H - height) / 2), 564, height};
  // The body takes what header and footer leave: for a height of 316 that is 316 - 72 - 100 - 12 =
  // 132, enough for three rows of 40. When the height is capped, the body is shorter than its
  // rows.
  l.body = {125, l.panel.y + header, 500, std::max(40.0, height - header - footer - 12)};
  // Measured up from the bottom without the footer text, which therefore sits above the buttons
  // and does not push them down.
  l.button_y = l.panel.y + l.panel.h - l.button_footer + 20;
  return l;
}

// The lower left button is 206 wide when another stands beside it and 461 when it is alone. Both
// layouts end at x 605.5, since the right button starts at 399.5. For item popups it is alone if
// there is no item, or neither a main action nor mixing.
Rect ModalView::content_cancel_rect(const ContentLayout& layout) const {
  const std::string action = get_text(ui->modal, "action");
  bool only = one_of(action, {"information", "teacher_departure", "mixer_preview", "gold_celebration", "star_result"});
  if (is_item_popup(action)) {
    const Value* item = bag_view(*ui).item_popup_value();
    only = !item || (bag_view(*ui).item_popup_primary(*item).empty() && !bag_view(*ui).item_popup_can_mix(*item));
  }
  return {144.5, layout.button_y, only ? 461.0 : 206.0, 55};
}

void ModalView::bind_content() {
  const std::string action = get_text(ui->modal, "action");
  ContentLayout l = content_layout();
  const bool outside = modal_closes_outside();
  ui->hit("modal_blocker", ui->screen_rect(), outside ? std::function<void()>([this] { ui->close_modal(); }) : nullptr,
          {.fixed = true, .click_cue = outside ? ui_cue::CLOSE : ui_cue::NONE, .dialog_outside = true,
           .outside_tap_closes = outside});
  // Covers the card with an area that has no action, so a tap on the card itself does not count as
  // a tap outside it.
  ui->hit("information_surface", l.panel, nullptr, {.click_cue = ui_cue::NONE});
  const Rect confirm = content_confirm_rect(l.button_y);
  const HitOptions cancel = source_cancel_on_press()
                                ? HitOptions{.click_cue = ui_cue::NONE, .press_cue = ui_cue::CLOSE}
                                : HitOptions{.click_cue = ui_cue::CLOSE};
  // The policy has no plain close: both buttons go through the title flow, which learns whether it
  // was refused or accepted.
  if (action == "privacy") {
    ui->hit("modal_cancel", {144.5, l.button_y, 206, 55}, [this] { ui->title_flow.refuse_game_privacy(); });
    ui->hit("modal_confirm", confirm, [this] { ui->title_flow.accept_game_privacy(); });
    return;
  }
  if (action == "teacher_departure") {
    // The single button is a confirm but takes the wide place of the cancel, so the dialog cannot
    // be left without confirming.
    ui->hit("modal_confirm", content_cancel_rect(l), [this] { ui->confirm_modal(); });
    return;
  }
  if (action == "item_actions") return bind_inventory_item_actions(l);
  Rect cancel_rect = content_cancel_rect(l);
  // With the change button the card has two rows: change and the main action above, and close
  // across the full width below.
  if (l.change) cancel_rect = {144.5, l.button_y + CONTENT_MODAL_ACTION_ROW, 461, 55};
  ui->hit("modal_cancel", cancel_rect, [this] { ui->close_modal(); }, cancel);
  if (one_of(action, {"information", "mixer_preview", "gold_celebration", "star_result"})) return;
  if (is_item_popup(action)) {
    bind_item_popup_actions(l, confirm);
    if (l.change) {
      ui->hit("equipment_change", {144.5, l.button_y, 206, 55}, [this] {
        MainScene& s = *ui;
        // Slot and member are read before the dialog is closed, because they come from state that
        // belongs to it, and the pick that follows needs both.
        const int64_t slot = get_int(s.modal, "index", -1);
        const int64_t uid = s.state<PartyScreenState>().pending_target;
        s.close_modal();
        if (EquipmentView* bag = s.equipment_view()) bag->begin_equipment_pick(uid, slot);
      });
    }
    return;
  }
  ui->hit("modal_confirm", confirm, [this] { ui->confirm_modal(); });
  // The sale's confirm is also handed to the hold, matching its label, which asks for the button
  // to be held.
  if (action == "item_sale") ui->destructive_hold.bind("modal_confirm");
}

// One place is shared by two possible actions, and mixing wins over the item's main one. With
// neither, nothing is bound, and painting leaves the place empty.
void ModalView::bind_item_popup_actions(const ContentLayout& layout, Rect rect) {
  const Value* item = bag_view(*ui).item_popup_value();
  if (!item) return;
  const std::string action = get_text(ui->modal, "action");
  if (layout.mix_action) {
    ui->hit("item_mix", rect, [this] { bag_view(*ui).put_modal_item(); }, {.busy = mixer_busy(*ui)});
  } else if (!bag_view(*ui).item_popup_primary(*item).empty()) {
    if (action == "item_actions") {
      ui->hit("item_primary", rect, [this] { bag_view(*ui).item_primary(); });
    } else {
      ui->hit("modal_confirm", rect, [this] { ui->confirm_modal(); });
    }
  }
}

void ModalView::bind_inventory_item_actions(const ContentLayout& l) {
  const HitOptions cancel{.click_cue = ui_cue::NONE, .press_cue = ui_cue::CLOSE};
  // The cross is bound before the item is looked up, so the popup can be closed even when its item
  // is gone.
  ui->hit("modal_cancel", {l.panel.x + l.panel.w - 61, l.panel.y + 8, 48, 48}, [this] { ui->close_modal(); }, cancel);
  const Value* item = bag_view(*ui).item_popup_value();
  if (!item) return;
  double y = l.button_y;
  if (l.mix_action) {
    ui->hit("item_mix", {144.5, y, 461, 55}, [this] { bag_view(*ui).put_modal_item(); }, {.busy = mixer_busy(*ui)});
    // Mixing takes a full row and pushes the others down by the same amount that content_layout
    // added to the footer.
    y += CONTENT_MODAL_ACTION_ROW;
  }
  const bool primary = !bag_view(*ui).item_popup_primary(*item).empty();
  // Selling shares its row with the main action, or takes the full width when there is none. It is
  // a hold control too, so a short tap is not meant to sell.
  ui->hit("item_sell", {144.5, y, primary ? 206.0 : 461.0, 55}, [this] { bag_view(*ui).item_sell_dialog(); });
  ui->destructive_hold.bind("item_sell");
  if (primary) ui->hit("item_primary", {399.5, y, 206, 55}, [this] { bag_view(*ui).item_primary(); });
}

// ---------------------------------------------------------------- painting

void ModalView::button(const std::string& art_key, const std::string& id, const std::string& label) {
  auto it = ui->button_rects.find(id);
  // An unbound id draws nothing. Painters rely on this: they name the buttons a dialog might have
  // and leave the choice to the binding code.
  if (it == ui->button_rects.end()) return;
  // If the plate's picture is missing, a drawn plate takes its place and the button stays visible.
  if (ui->art.texture(art_key)) {
    ui->text_button(art_key, it->second, label, 28, BUTTON_INK);
  } else {
    ui->nine_button(it->second, label, 28);
  }
}

// The counterpart of bind_modal, with the same form test. A new form needs a case in both, or it
// would answer touches without being seen, or the other way round. Several forms are painted by
// the view that owns them, and those branches do nothing when the view or the model is absent.
void ModalView::draw_modal() {
  const std::string action = get_text(ui->modal, "action");
  switch (modal_form(action, ui->live_game)) {
    case ModalForm::BLOCKING_NOTICE:
      return draw_blocking();
    case ModalForm::CONTENT:
      return draw_content();
    case ModalForm::DISPATCH:
    case ModalForm::REFRESH_BOX:
    case ModalForm::CAMP_BOX:
    case ModalForm::DUNGEON_BOX:
      return draw_box(action);
    case ModalForm::PERMIT:
    case ModalForm::TAVERN_INFO:
      return draw_information_window(action);
    case ModalForm::GENERIC:
      return draw_generic();
    case ModalForm::LEADERBOARD:
      return draw_leaderboard_picker();
    case ModalForm::QUEST:
      if (auto* camp = dynamic_cast<AdventureView*>(ui->feature_view("Adventure"))) camp->draw_quest_detail();
      return;
    case ModalForm::CLOUD_SAVE:
      return CloudSavePanel::draw(*ui, ui->cloud_save);
    case ModalForm::OFFLINE_REPORT:
      if (auto* mail = ui->model ? dynamic_cast<DispatchView*>(ui->feature_view("Dispatch")) : nullptr)
        mail->draw_offline_rewards();
      return;
    case ModalForm::TACTICS:
      if (auto* members = dynamic_cast<MembersView*>(ui->feature_view("Members")))
        members->draw_tactics(ui->model ? ui->model->member_by_uid(get_int(ui->modal, "index", 0)) : Value());
      return;
    case ModalForm::TRADE:
      if (TavernView* tavern = ui->model ? ui->tavern_view() : nullptr) tavern->draw_trade_modal();
      return;
    case ModalForm::LAMP_PICKER:
      if (TavernView* tavern = ui->model ? ui->tavern_view() : nullptr) tavern->draw_lamp_picker();
      return;
    case ModalForm::RECORD:
      if (TavernView* tavern = ui->model ? ui->tavern_view() : nullptr) tavern->draw_record_modal();
      return;
    case ModalForm::RUNE:
      if (auto* team = dynamic_cast<TeamView*>(ui->feature_view("Team"))) team->draw_rune_modal();
      return;
    default:
      // Drawn by the screens that own these forms when they land.
      return;
  }
}

void ModalView::draw_leaderboard_picker() {
  ui->draw_popup_shade();
  ui->nine_panel("msgbook_3", BOARD_PANEL);
  ui->text("排行榜", BOARD_PANEL.x, BOARD_PANEL.y + 50, 32, BUTTON_INK, BOARD_PANEL.w, MainScene::ALIGN_CENTER);
  // The ids must be built as in bind_modal, from the same prefix and key, or the row is not found
  // and not drawn.
  for (const auto& board : TapProgress::BOARDS) button("btn_7_0", std::string("modal_board_") + board.key, board.name);
  button("btn_7_0", "modal_cancel", "关闭");
}

void ModalView::draw_blocking() {
  ui->draw_popup_shade();
  ui->nine_panel("msgbox_3", BLOCKING_PANEL);
  const Rect& p = BLOCKING_PANEL;
  ui->text(get_text(ui->modal, "title"), p.x, p.y + 80, 36, palette::DIM, p.w, MainScene::ALIGN_CENTER);
  ui->text(get_text(ui->modal, "message"), p.x, p.y + 150, 28, palette::DIM, p.w, MainScene::ALIGN_CENTER);
}

// Paints the small question boxes. The action chooses the width of the box, the way its message is
// cut into lines and the labels; the two buttons keep their places in all of them.
void ModalView::draw_box(const std::string& action) {
  ui->draw_popup_shade();
  // The permit exam's and the full warehouse's boxes are the narrow ones.
  const bool narrow = one_of(action, {"exam_apply", "exam_start", "quest_overflow"});
  const Rect p = narrow ? Rect{131, 464, 488, 380} : CAMP_BOX_PANEL;
  ui->nine_panel("msgbox_1", p);
  const std::string title = get_text(ui->modal, "title");
  const std::string message = get_text(ui->modal, "message");
  const int64_t language = ui->model ? get_int(ui->model->settings, "language", 0) : 0;
  auto ui_text = [&](int64_t row) {
    return ui->model ? TextFormat::localized(ui->model->data(), language, UI_TEXTS, row) : std::string();
  };
  std::vector<std::string> lines;
  bool show_title = false;
  // These labels stand unless a branch below replaces them, as the dungeon boxes do for both and
  // the exams for the confirm button.
  std::string cancel_label = ui_text(50), confirm_label = ui_text(52);
  const ModalForm form = modal_form(action, ui->live_game);
  if (form == ModalForm::REFRESH_BOX) {
    show_title = true;
    lines = {message};
  } else if (form == ModalForm::DUNGEON_BOX) {
    cancel_label = "取消";
    confirm_label = "确定";
    if (action == "dungeon_start") {
      show_title = true;
      lines = {message};
    } else {
      lines = character_lines(message, 11);
    }
  } else if (action == "exam_apply" || action == "exam_start") {
    // The exam texts keep their own line breaks, while the other messages without a title are cut
    // to a fixed number of characters.
    lines = break_lines(message);
    confirm_label = action == "exam_apply" ? "确认申请" : "开始考核";
  } else {
    // The box is narrow: its text runs in lines of eleven characters.
    lines = character_lines(message, 11);
  }
  double y = !narrow ? p.y + 70 : action == "quest_overflow" ? 570 : 550;
  if (show_title && !title.empty()) {
    ui->text(title, p.x, y, 32, BUTTON_INK, p.w, MainScene::ALIGN_CENTER);
    y += 56;
  }
  const Rect cancel = region("BattleCancel");
  // The text may use the space down to 20 above the buttons. The lower bound of 1 keeps the step
  // positive if the title has used it up.
  double room = std::max(1.0, cancel.y - 20 - y);
  // Lines move closer together instead of running over the buttons: four lines in a room of 100
  // stand 25 apart, while two lines keep the full 40. The inner bound avoids a division by zero
  // when there is no line.
  double step = std::min(40.0, room / std::max<double>(1.0, static_cast<double>(lines.size())));
  for (const std::string& line : lines) {
    ui->text(line, p.x + 32, y, 28, palette::DIM, p.w - 64, MainScene::ALIGN_CENTER);
    y += step;
  }
  button("btn_7_0", "modal_cancel", cancel_label);
  button("btn_7_0", "modal_confirm", confirm_label);
}

void ModalView::draw_information_window(const std::string& action) {
  ui->draw_popup_shade();
  const Rect p{93, 293, 564, 660};
  ui->nine_panel("msgbox_2", p);
  // The darker window takes the dark ink for its title too.
  ui->text(get_text(ui->modal, "title"), p.x, 369, 32, palette::DIM, p.w, MainScene::ALIGN_CENTER);
  const int64_t language = ui->model ? get_int(ui->model->settings, "language", 0) : 0;
  auto ui_text = [&](int64_t row) {
    return ui->model ? TextFormat::localized(ui->model->data(), language, UI_TEXTS, row) : std::string();
  };
  const bool permit = action == "permit_info";
  // A missing exam state counts as idle, so a save without one does not block the application.
  const bool exam_busy =
      permit && ui->model && get_text(get(ui->model->progression, "exam"), "state", "idle") != "idle";
  std::vector<std::string> lines;
  if (exam_busy) lines.push_back(ui_text(91));
  for (const std::string& line : character_lines(get_text(ui->modal, "message"), 15)) lines.push_back(line);
  double y = 439;
  for (const std::string& line : lines) {
    ui->text(line, p.x + 32, y, 28, palette::DIM, p.w - 64, MainScene::ALIGN_CENTER);
    y += 40;
  }
  // The tavern's window ends here with its one close button; what follows concerns the permit.
  if (!permit) return button("btn_7_0", "modal_cancel", ui_text(89));
  const int64_t level = ui->model ? Progression::difficulty(*ui->model) : 1;
  const int64_t levels =
      ui->model ? static_cast<int64_t>(ui->model->table(Progression::DIFFICULTY_TABLE).size()) : 0;
  // The table's length is the highest level. Without a model it is 0 and the level 1, so the
  // window shows the label for the highest permit.
  const bool highest = level >= levels;
  // A running exam comes before the highest level, and the permit's name is filled in only when
  // neither applies.
  std::string apply = exam_busy ? ui_text(88) : highest ? ui_text(67) : ui_text(70);
  if (!exam_busy && !highest) {
    auto* camp = dynamic_cast<AdventureView*>(ui->feature_view("Adventure"));
    apply = TextFormat::replace_values(apply, {Value(camp ? camp->next_permit_name() : std::string())});
  }
  button("btn_7_0", "modal_apply", apply);
  // Dimmed, and still answering: the apply operation says why it cannot.
  if (exam_busy || highest) {
    if (auto it = ui->button_rects.find("modal_apply"); it != ui->button_rects.end()) {
      ui->canvas_target().fill_rect(it->second, Color{0, 0, 0, 0.35f});
    }
  }
  button("btn_7_0", "modal_cancel", ui_text(exam_busy ? 89 : 71));
}

void ModalView::draw_generic() {
  ui->draw_popup_shade();
  Canvas& c = ui->canvas_target();
  c.draw_box(GENERIC_PANEL, Color{0.08f, 0.07f, 0.06f, 0.96f}, palette::DIM, 3, 12);
  ui->text("×", GENERIC_CLOSE.x, GENERIC_CLOSE.y + GENERIC_CLOSE.h / 2, 36, palette::INK, GENERIC_CLOSE.w,
           MainScene::ALIGN_CENTER);
  const std::string title = get_text(ui->modal, "title");
  FontMetrics& metrics = c.metrics();
  double w = std::max(1.0, metrics.text_width(FontSlot::Ui, 30, title));
  // Shrinks a long title to fit 380, but not below 18. A title 456 wide at size 30 gets 30 * 380 /
  // 456 = 25. The lower bound of 1 on the width avoids dividing by zero for an empty title.
  int size = std::clamp(static_cast<int>(std::floor(30 * 380 / w)), 18, 30);
  ui->text(title, 200, 540, size, palette::BRIGHT, 380, MainScene::ALIGN_CENTER);
  PageLayout pages = modal_layout();
  double y = 600;
  for (const std::string& line : pages.lines) {
    ui->text(line, 195, y, 24, palette::INK, 385);
    y += 34;
  }
  // The two rectangles repeat those in bind_generic and must be changed with them.
  draw_pager(pages.page, pages.pages, {190, pages.nav_y, 100, 30}, {485, pages.nav_y, 100, 30}, palette::BRIGHT);
  button("btn_6_0", "modal_cancel", "取消");
  button("btn_7_0", "modal_confirm", "确定");
}

// Paints the card from the same layout that bind_content used. The rows themselves come from the
// scene's reading panel, which keeps the scroll position, so without a panel the card shows its
// frame and buttons but no text.
void ModalView::draw_content() {
  const std::string action = get_text(ui->modal, "action");
  ContentLayout l = content_layout();
  ui->draw_popup_shade();
  ui->nine_panel("msgbox_3", l.panel);
  Canvas& c = ui->canvas_target();
  for (size_t i = 0; i < l.headings.size(); ++i) {
    // An item's heading takes the colour of its level; a plain one the card's ink.
    draw_equipment_label(*ui, l.heading_item, l.headings[i], 380 - l.heading_width / 2,
                         l.panel.y + 36 + 40.0 * static_cast<double>(i), CONTENT_MODAL_TITLE_SIZE,
                         l.heading_width, MainScene::ALIGN_CENTER, palette::DIM);
  }
  // A star still to be won is added to the count, so the row is centred for the number it would
  // have afterwards.
  const int64_t shown_stars = l.stars + (l.pending_star ? 1 : 0);
  if (shown_stars > 0) {
    static constexpr Vec2 STAR_POINTS[] = {{0, -10}, {3, -3},  {10, -3}, {5, 2},   {7, 9},
                                           {0, 5},   {-7, 9},  {-5, 2},  {-10, -3}, {-3, -3}};
    const double y = l.panel.y + 36 + 40.0 * static_cast<double>(l.headings.size());
    for (int64_t i = 0; i < shown_stars; ++i) {
      // Centres the row on 380 with 27 between stars: three stars stand at 353, 380 and 407.
      const double x = 380 + (static_cast<double>(i) - static_cast<double>(shown_stars - 1) / 2) * 27;
      std::vector<Vec2> points;
      for (Vec2 p : STAR_POINTS) points.push_back({x + p.x, y + p.y});
      // Stars already earned are filled. The pending one comes last and is drawn as an outline,
      // where the modulus joins the tenth point back to the first.
      if (i < l.stars) {
        c.fill_polygon(points, palette::GOLD);
      } else {
        for (size_t k = 0; k < points.size(); ++k) {
          c.draw_line(points[k], points[(k + 1) % points.size()], palette::GOLD, 1.5);
        }
      }
    }
  }
  if (ui->reading_panel) draw_reading_panel(*ui->reading_panel);
  if (const std::string error = get_text(ui->modal, "error"); !error.empty()) {
    ui->text(error, 125, l.button_y - 16, 20, palette::GOLD, 500, MainScene::ALIGN_CENTER);
  }
  const int64_t language = ui->model ? get_int(ui->model->settings, "language", 0) : 0;
  auto ui_text = [&](int64_t row) {
    return ui->model ? TextFormat::localized(ui->model->data(), language, UI_TEXTS, row) : std::string();
  };
  if (action == "teacher_departure") return button("btn_7_0", "modal_confirm", ui_text(52));
  if (action == "privacy") {
    button("btn_6_0", "modal_cancel", "拒绝");
    button("btn_7_0", "modal_confirm", "同意");
    return;
  }
  if (!l.footer_text.empty()) {
    ui->text(l.footer_text, 125, l.button_y - 24, 26, palette::DIM, 500, MainScene::ALIGN_CENTER);
  }
  if (action == "item_actions") {
    auto it = ui->button_rects.find("modal_cancel");
    if (it != ui->button_rects.end()) {
      // The cross is drawn from its bound rectangle, shifted by the button's own offset so that it
      // moves with the press.
      ui->sprite("delete_0", it->second.x, it->second.y + ui->ui_button_offset("modal_cancel"), 48, 48);
    }
  } else {
    // The wording of the left button depends on whether another action is bound beside it, so this
    // must run after binding.
    bool confirmable = ui->find_hit("modal_confirm") || ui->find_hit("item_primary") || ui->find_hit("item_mix");
    std::string label = action == "gold_celebration"                                ? "太棒了"
                        : (action == "mixer_preview" || action == "star_result") ? "关闭"
                        : confirmable                                              ? ui_text(50)
                                                                                   : ui_text(89);
    button("btn_6_0", "modal_cancel", label);
  }
  const Value* item = is_item_popup(action) ? bag_view(*ui).item_popup_value() : nullptr;
  // A popup item names its own main action. The label is used for both the confirm and the
  // item_primary control.
  std::string confirm_label = item                        ? bag_view(*ui).item_popup_primary(*item)
                              : action == "item_sale"     ? "按住出售"
                              : action == "enchant_replace" ? "替换附魔"
                              : action == "star_preview"  ? "确认升星"
                              : action == "tavern_refresh" ? "确认刷新"
                                                           : "确定";
  if (action == "music") {
    bool playing = ui->model && ui->model->music == get_int(ui->modal, "index", -1);
    confirm_label = ui_text(playing ? 122 : 121);
  }
  // All the possible buttons are named here; those without a rectangle are skipped by button.
  button("btn_7_0", "modal_confirm", confirm_label);
  button("btn_7_0", "item_primary", confirm_label);
  button("btn_7_0", "item_mix", ui_text(189));
  button("btn_6_0", "item_sell", "出售");
  button("btn_6_0", "equipment_change", "更换");
  // The hold's progress along the bottom of the held control.
  if (ui->destructive_hold.token() != 0) {
    // The sell control is looked for first and the confirm second. A popup with both would show
    // the progress on the sell button.
    const HitTarget* held = ui->find_hit("item_sell");
    if (!held) held = ui->find_hit("modal_confirm");
    if (held) {
      double f = ui->destructive_hold.fraction();
      // The bar grows with the held share: at a fraction of 0.5 it covers half of the control's
      // width.
      c.fill_rect({held->rect.x, held->rect.y + held->rect.h - 4, held->rect.w * f, 3}, palette::GOLD);
    }
  }
}

// Pages count from 0, and the text shows them from 1: page 0 of 3 reads "1/3" with the button for
// going back greyed. The count is centred in the gap between the two buttons. The buttons are
// painted straight from the rectangles passed in, without a look at the bound controls.
void ModalView::draw_pager(int64_t page, int64_t pages, Rect previous, Rect next, Color count_ink) {
  if (pages <= 1) return;
  // The end a page button cannot go past is greyed, label and plate.
  constexpr Color FADED_INK{0.22f, 0.17f, 0.12f, 0.4f};
  constexpr Color FADED_PLATE{0.6f, 0.6f, 0.6f, 1};
  auto page_button = [&](Rect r, const char* label, bool at_end) {
    ui->nine_button(r, label, 18, at_end ? FADED_INK : BUTTON_INK, at_end ? FADED_PLATE : Color{1, 1, 1, 1});
  };
  page_button(previous, "上段", page == 0);
  const double between = previous.x + previous.w;
  ui->text(std::to_string(page + 1) + "/" + std::to_string(pages), between, previous.y + previous.h / 2, 18,
           count_ink, next.x - between, MainScene::ALIGN_CENTER);
  page_button(next, "下段", page + 1 >= pages);
}

void ModalView::draw_detail_pagination(int64_t page, int64_t pages) {
  // Uses the rectangles that bind_modal gives to the offline report and the record card, so the
  // painted buttons cover those areas.
  draw_pager(page, pages, OFFLINE_PREVIOUS, OFFLINE_NEXT, BUTTON_INK);
}

// Draws only the rows in view, clipped to the panel so that half-scrolled rows do not spill over
// the card. The clip is popped after the loop and before the bar; a return added in between would
// leave it on the canvas.
void ModalView::draw_reading_panel(const ReadingPanel& panel) {
  if (!panel.visible()) return;
  Canvas& c = ui->canvas_target();
  FontMetrics& metrics = c.metrics();
  const Rect r = panel.rect();
  c.push_clip(r);
  const auto [first, last] = panel.visible_rows();
  for (size_t i = first; i < last; ++i) {
    const ContentRow& row = panel.rows()[i];
    // Blank rows keep their height because positions come from the row number, not from what was
    // drawn before.
    if (row.text.empty() && row.right_text.empty()) continue;
    const double centre = r.y + ReadingPanel::LINE_HEIGHT * static_cast<double>(i) - panel.offset() + 20 + row.y_offset;
    // The order of these tests ranks the styles: text on the right first, then coloured spans,
    // then centring. A row with several of them follows the first that matches.
    if (!row.right_text.empty()) {
      const double right_width = metrics.text_width(FontSlot::Ui, row.size, row.right_text);
      // The left text gets what the right one leaves: 30 for the margins and 12 as a gap.
      // content_layout wraps material names to the same width.
      ui->text(row.text, r.x + 10, centre, row.size, row.color, std::max(1.0, r.w - 30 - right_width - 12));
      ui->text(row.right_text, r.x + 10, centre, row.size, row.right_color, r.w - 30, MainScene::ALIGN_RIGHT);
    } else if (!row.spans.empty()) {
      const double baseline =
          std::round(centre + (metrics.ascent(FontSlot::Ui, row.size) - metrics.descent(FontSlot::Ui, row.size)) / 2);
      TextFormat::draw_centered_spans(c, FontSlot::Ui, {r.x, baseline}, r.w, row.size, row.spans);
    } else if (row.centered) {
      ui->text(row.text, r.x, centre, row.size, row.color, r.w, MainScene::ALIGN_CENTER);
    } else {
      ui->text(row.text, r.x, centre, row.size, row.color, r.w - 20);
    }
  }
  c.pop_clip();
  if (panel.bar_shown()) {
    // The bar: a track along the right edge and the page it shows.
    const Rect track{r.x + r.w - ReadingPanel::BAR_WIDTH, r.y, ReadingPanel::BAR_WIDTH, r.h};
    c.fill_rect(track, Color{0, 0, 0, 0.25f});
    const Rect thumb = panel.bar_thumb();
    // The thumb is drawn 2 narrower than the track on both sides, so the track shows as a rim.
    c.fill_rect({thumb.x + 2, thumb.y, thumb.w - 4, thumb.h}, palette::INK);
  }
}

// ---------------------------------------------------------------- dialog kinds

bool ModalView::trade_popup() const { return ui->live_game && is_trade_action(get_text(ui->modal, "action")); }

bool ModalView::content_modal() const {
  return ui->modal_open() && modal_form(get_text(ui->modal, "action"), ui->live_game) == ModalForm::CONTENT;
}

// Asked by bind_content alone, so it has an effect for content cards and not for the other forms.
// Both actions named here can be closed without losing a decision.
bool ModalView::modal_closes_outside() const {
  const std::string action = get_text(ui->modal, "action");
  return action == "information" || action == "equipment_manage";
}

// Names the dialogs whose cancel sounds on the press. Item popups and trades count only in a live
// game, the others by their action alone.
bool ModalView::source_cancel_on_press() const {
  if (!ui->modal_open()) return false;
  const std::string action = get_text(ui->modal, "action");
  return (ui->live_game && is_item_popup(action)) || trade_popup() ||
         one_of(action, {"information", "music", "shop_refresh", "expand", "recruit", "staff_dismiss", "exam_apply",
                         "exam_start", "tavern_info", "training_start", "training_stop", "quest_start",
                         "quest_overflow", "rune_delete", "tactics", "dispatch_send"});
}

// ---------------------------------------------------------------- pages

ModalView::PageLayout ModalView::dialog_pages(const std::vector<std::string>& lines, int64_t limit,
                                              double nav_y) const {
  PageLayout out;
  const auto count = static_cast<int64_t>(lines.size());
  // A limit below 1 is raised to 1, which keeps the division on the next line valid.
  limit = std::max<int64_t>(1, limit);
  // Rounds up: nine lines at four a page give (9 + 3) / 4 = 3 pages. An empty text still has one
  // page.
  out.pages = std::max<int64_t>(1, (count + limit - 1) / limit);
  // The stored page may be too high for the present text, so it is brought back into range on
  // reading.
  out.page = std::clamp<int64_t>(get_int(ui->modal, "text_page", 0), 0, out.pages - 1);
  out.nav_y = nav_y;
  for (int64_t i = out.page * limit; i < std::min(count, (out.page + 1) * limit); ++i) {
    out.lines.push_back(lines[static_cast<size_t>(i)]);
  }
  return out;
}

// Gives the lines and the page now shown for whichever dialog is open. A content card scrolls, so
// it returns all its rows and leaves the paging at its defaults. The other forms are cut into
// pages and read the page number from the modal value.
ModalView::PageLayout ModalView::modal_layout() {
  PageLayout out;
  MainScene& s = *ui;
  if (!s.modal_open()) return out;
  const std::string action = get_text(s.modal, "action");
  const std::string message = get_text(s.modal, "message");
  if (content_modal()) {
    ContentLayout l = content_layout();
    for (const ContentRow& row : l.rows) out.lines.push_back(row.text);
    out.panel = l.panel;
    return out;
  }
  if (action == "offline_claim" && s.live_game) {
    std::vector<std::string> lines = RecoveryWindows::chunks(message, 15);
    // The report's rewards travel with the dialog.
    const auto count = static_cast<int64_t>(get_array(s.modal, "rewards").size());
    const auto text_pages = static_cast<int64_t>((lines.size() + 3) / 4);
    // Text and rewards turn together, so the longer of the two sets the number of pages. Nine
    // lines at four a page need 3 pages, and 16 rewards at seven a page also need 3.
    out.pages = std::max<int64_t>({1, text_pages, (count + 6) / 7});
    out.page = std::clamp<int64_t>(get_int(s.modal, "text_page", 0), 0, out.pages - 1);
    // The text stays on its last page while the rewards turn on.
    const int64_t text_page = std::min(out.page, std::max<int64_t>(0, text_pages - 1));
    for (size_t i = static_cast<size_t>(text_page) * 4; i < std::min(lines.size(), static_cast<size_t>(text_page + 1) * 4);
         ++i) {
      out.lines.push_back(lines[i]);
    }
    out.nav_y = 748;
    return out;
  }
  if (action == "music" && !s.live_game) {
    // The record card: four lines a page over its buttons.
    return dialog_pages(s.wrap_lines(message, 28, 458), 4, OFFLINE_PREVIOUS.y);
  }
  // Wrapped once per message; remade when the message changes.
  std::vector<std::string> wrapped;
  // Both tests are needed: before the first wrap the stored source reads as empty and would match
  // an empty message, but there is no array of lines yet.
  if (get_text(s.modal, "wrapped_from") == message && get(s.modal, "wrapped_lines").is_array()) {
    for (const Value& line : get_array(s.modal, "wrapped_lines")) wrapped.push_back(as_text(line));
  } else {
    wrapped = s.wrap_lines(message, 24, 385);
    Value cache = Value::array();
    for (const std::string& line : wrapped) cache.push_back(line);
    s.modal["wrapped_lines"] = cache;
    s.modal["wrapped_from"] = message;
  }
  // Eight lines fit when there is no pager. Beyond that a page holds seven, because an eighth line
  // would be drawn at 838, right on top of the pager at 842. Nine lines thus make pages of seven
  // and two.
  return dialog_pages(wrapped, wrapped.size() <= 8 ? 8 : 7, 842);
}

void ModalView::modal_text_page(int direction) {
  // A hold in progress is dropped before the page turns, so it cannot complete on controls that
  // are about to be bound anew.
  ui->destructive_hold.cancel();
  PageLayout pages = modal_layout();
  // The present page is taken from the layout, already in range, and the result is limited again,
  // so turning past either end stays on the same page. The rebuild after it applies the new page
  // to the controls.
  ui->modal["text_page"] = std::clamp<int64_t>(pages.page + direction, 0, pages.pages - 1);
  ui->rebuild();
  ui->invalidate_ui();
}

}  // namespace tovel
