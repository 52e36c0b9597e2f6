#include "shell/ModalView.hpp"

#include <algorithm>
#include <cmath>

#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
// Labels sit on light button plates; the screen inks are too pale there.
constexpr Color BUTTON_INK{0.22f, 0.17f, 0.12f, 1};

bool one_of(const std::string& v, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* s) { return v == s; });
}

// Cut into pieces of `count` characters, whatever the line breaks.
std::vector<std::string> character_lines(const std::string& text, size_t count) {
  std::vector<std::string> out;
  std::string flat;
  for (char c : text) {
    if (c != '\n') flat += c;
  }
  std::string line;
  size_t n = 0;
  for (size_t i = 0; i < flat.size();) {
    size_t len = 1;
    auto b = static_cast<unsigned char>(flat[i]);
    if (b >= 0xF0) len = 4;
    else if (b >= 0xE0) len = 3;
    else if (b >= 0xC0) len = 2;
    line += flat.substr(i, len);
    i += len;
    if (++n == count) {
      out.push_back(line);
      line.clear();
      n = 0;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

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

const std::vector<std::string> ModalView::MARKERS = {"BattleCancel", "BattleConfirm", "TradeCancel",
                                                     "TradeConfirm", "TradeDismiss",  "WideDismiss"};

bool is_item_popup(const std::string& action) {
  return one_of(action, {"item_actions", "equipment_manage", "equipment_readonly", "shop"});
}

bool is_trade_action(const std::string& action) {
  return one_of(action, {"drink", "unstock", "contract", "contract_locked", "contract_view"});
}

ModalForm modal_form(const std::string& action, bool live_game) {
  if (action == "blocking_notice") return ModalForm::BLOCKING_NOTICE;
  if (action == "cloud_save") return ModalForm::CLOUD_SAVE;
  if (live_game && (is_item_popup(action) ||
                    one_of(action, {"privacy", "information", "music", "teacher_departure", "item_sale",
                                    "mixer_preview", "gold_celebration", "enchant_replace", "star_preview",
                                    "star_result", "tavern_refresh"}))) {
    return ModalForm::CONTENT;
  }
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
  const HitOptions cancel = ui->source_cancel_on_press()
                                ? HitOptions{.click_cue = ui_cue::NONE, .press_cue = ui_cue::CLOSE}
                                : HitOptions{.click_cue = ui_cue::CLOSE};
  auto close = [this] { ui->close_modal(); };
  auto confirm = [this] { ui->confirm_modal(); };
  switch (form) {
    case ModalForm::BLOCKING_NOTICE:
      ui->hit("modal_blocker", screen, nullptr, blocker);
      return;
    case ModalForm::CLOUD_SAVE:
      // The cloud-save flow binds and paints its own panel.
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
      // The report's window and reward cells come with the dispatch screens.
      MainScene::PageLayout pages = ui->modal_layout();
      ui->hit("modal_confirm", {144.5, 800, 461, 55}, confirm);
      if (pages.pages > 1) {
        ui->hit("modal_text_previous", OFFLINE_PREVIOUS, [this] { ui->modal_text_page(-1); }, {.click_cue = ui_cue::PAGE});
        ui->hit("modal_text_next", OFFLINE_NEXT, [this] { ui->modal_text_page(1); }, {.click_cue = ui_cue::PAGE});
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
      // The radar's apply button closes it; the radar itself is the
      // members screens' to draw.
      ui->hit("modal_cancel", region("WideDismiss"), close, cancel);
      return;
    case ModalForm::LEADERBOARD:
      ui->hit("modal_cancel", {144.5, 368.5 + 13, 461, 55}, close, cancel);
      return;
    case ModalForm::TRADE:
      ui->hit("modal_cancel", region(action == "contract_view" ? "TradeDismiss" : "TradeCancel"), close, cancel);
      if (action == "contract_locked") {
        ui->hit("modal_locked", region("TradeConfirm"), nullptr, {.click_cue = ui_cue::NONE});
      } else if (action != "contract_view") {
        ui->hit("modal_confirm", region("TradeConfirm"), confirm);
      }
      return;
    case ModalForm::LAMP_PICKER:
      // No cancel: back closes it.
      return;
    case ModalForm::RUNE:
      ui->hit("modal_cancel", region("WideDismiss"), close, cancel);
      ui->hit("modal_confirm", ITEM_SELL, nullptr, {.click_cue = ui_cue::NONE});
      ui->bind_destructive_hold("modal_confirm");
      return;
    case ModalForm::QUEST:
      ui->hit("modal_cancel", ITEM_CANCEL, close, cancel);
      ui->hit("modal_confirm", ITEM_CONFIRM, confirm);
      return;
    case ModalForm::PERMIT:
      ui->hit("modal_apply", PERMIT_APPLY, confirm);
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

void ModalView::bind_generic() {
  const HitOptions cancel{.click_cue = ui_cue::CLOSE};
  ui->hit("modal_cancel", GENERIC_CANCEL, [this] { ui->close_modal(); }, cancel);
  ui->hit("modal_confirm", GENERIC_CONFIRM, [this] { ui->confirm_modal(); });
  ui->hit("modal_close", GENERIC_CLOSE, [this] { ui->close_modal(); }, cancel);
  MainScene::PageLayout pages = ui->modal_layout();
  if (pages.pages > 1) {
    ui->hit("modal_text_previous", {190, pages.nav_y, 100, 30}, [this] { ui->modal_text_page(-1); },
            {.click_cue = ui_cue::PAGE});
    ui->hit("modal_text_next", {485, pages.nav_y, 100, 30}, [this] { ui->modal_text_page(1); },
            {.click_cue = ui_cue::PAGE});
  }
}

ModalView::ContentLayout ModalView::content_layout() const {
  ContentLayout l;
  const std::string action = get_text(ui->modal, "action");
  l.heading = get_text(ui->modal, "title");
  const std::string message = get_text(ui->modal, "message");
  if (action == "privacy") {
    // Wrapped once; the policy is long and does not change while open.
    const Value& cached = get(ui->modal, "policy_rows");
    if (cached.is_array()) {
      for (const Value& row : cached) l.rows.push_back(as_text(row));
    } else {
      l.rows = ui->wrap_lines(message, 28, 480);
      Value rows = Value::array();
      for (const std::string& r : l.rows) rows.push_back(r);
      ui->modal["policy_rows"] = rows;
    }
  } else {
    l.rows = ui->wrap_lines(message.empty() ? "暂无详细说明。" : message, 28, 480);
  }
  double heading_width = action == "item_actions" ? 430 : 450;
  if (!l.heading.empty()) l.headings = ui->wrap_lines(l.heading, 32, heading_width);
  double header = (action == "shop" ? 24 : 32) + 40.0 * static_cast<double>(l.headings.size());
  double footer = 100;
  double content = std::max(40.0, 40.0 * static_cast<double>(l.rows.size()));
  double limit = std::min(MainScene::H - 80, ui->safe_screen_rect().h - 48);
  if (action == "privacy") limit = std::min(limit, 920.0);
  double height = std::clamp(header + content + footer + 24, 260.0, std::max(260.0, limit));
  l.panel = {93, std::round((MainScene::H - height) / 2), 564, height};
  l.body = {125, l.panel.y + header, 500, std::max(40.0, height - header - footer - 12)};
  l.button_y = l.panel.y + l.panel.h - footer + 20;
  return l;
}

Rect ModalView::content_cancel_rect(const ContentLayout& layout) const {
  const std::string action = get_text(ui->modal, "action");
  bool only = one_of(action, {"information", "teacher_departure", "mixer_preview", "gold_celebration", "star_result"});
  return {144.5, layout.button_y, only ? 461.0 : 206.0, 55};
}

void ModalView::bind_content() {
  const std::string action = get_text(ui->modal, "action");
  ContentLayout l = content_layout();
  const bool outside = ui->modal_closes_outside();
  ui->hit("modal_blocker", ui->screen_rect(), outside ? std::function<void()>([this] { ui->close_modal(); }) : nullptr,
          {.fixed = true, .click_cue = outside ? ui_cue::CLOSE : ui_cue::NONE, .dialog_outside = true,
           .outside_tap_closes = outside});
  ui->hit("information_surface", l.panel, nullptr, {.click_cue = ui_cue::NONE});
  const Rect confirm = content_confirm_rect(l.button_y);
  const HitOptions cancel = ui->source_cancel_on_press()
                                ? HitOptions{.click_cue = ui_cue::NONE, .press_cue = ui_cue::CLOSE}
                                : HitOptions{.click_cue = ui_cue::CLOSE};
  if (action == "privacy") {
    ui->hit("modal_cancel", {144.5, l.button_y, 206, 55}, [this] { ui->refuse_game_privacy(); });
    ui->hit("modal_confirm", confirm, [this] { ui->accept_game_privacy(); });
    return;
  }
  if (action == "teacher_departure") {
    ui->hit("modal_confirm", content_cancel_rect(l), [this] { ui->confirm_modal(); });
    return;
  }
  if (action == "item_actions") {
    // The bag card's close box; its sell and use buttons come with the
    // item rules.
    ui->hit("modal_cancel", {l.panel.x + l.panel.w - 61, l.panel.y + 8, 48, 48}, [this] { ui->close_modal(); }, cancel);
    return;
  }
  ui->hit("modal_cancel", content_cancel_rect(l), [this] { ui->close_modal(); }, cancel);
  if (one_of(action, {"information", "mixer_preview", "gold_celebration", "star_result"})) return;
  if (is_item_popup(action)) return;
  ui->hit("modal_confirm", confirm, [this] { ui->confirm_modal(); });
  if (action == "item_sale") ui->bind_destructive_hold("modal_confirm");
}

// ---------------------------------------------------------------- painting

void ModalView::button(const std::string& art_key, const std::string& id, const std::string& label) {
  auto it = ui->button_rects.find(id);
  if (it == ui->button_rects.end()) return;
  if (ui->art.texture(art_key)) {
    ui->text_button(art_key, it->second, label, 28, BUTTON_INK);
  } else {
    ui->nine_button(it->second, label, 28);
  }
}

void ModalView::draw_modal() {
  const std::string action = get_text(ui->modal, "action");
  switch (modal_form(action, ui->live_game)) {
    case ModalForm::BLOCKING_NOTICE:
      return draw_blocking();
    case ModalForm::CONTENT:
      return draw_content();
    case ModalForm::REFRESH_BOX:
    case ModalForm::CAMP_BOX:
    case ModalForm::DUNGEON_BOX:
      return draw_box(action);
    case ModalForm::PERMIT:
    case ModalForm::TAVERN_INFO:
      return draw_information_window(action);
    case ModalForm::GENERIC:
      return draw_generic();
    default:
      // Drawn by the screens that own these forms when they land.
      return;
  }
}

void ModalView::draw_blocking() {
  ui->draw_popup_shade();
  ui->nine_panel("msgbox_3", BLOCKING_PANEL);
  const Rect& p = BLOCKING_PANEL;
  ui->text(get_text(ui->modal, "title"), p.x, p.y + 80, 36, palette::INK, p.w, MainScene::ALIGN_CENTER);
  ui->text(get_text(ui->modal, "message"), p.x, p.y + 150, 28, palette::DIM, p.w, MainScene::ALIGN_CENTER);
}

void ModalView::draw_box(const std::string& action) {
  ui->draw_popup_shade();
  const Rect p = CAMP_BOX_PANEL;
  ui->nine_panel("msgbox_1", p);
  const std::string title = get_text(ui->modal, "title");
  const std::string message = get_text(ui->modal, "message");
  const int64_t language = ui->model ? get_int(ui->model->settings, "language", 0) : 0;
  auto ui_text = [&](int64_t row) {
    return ui->model ? TextFormat::localized(ui->model->data(), language, UI_TEXTS, row) : std::string();
  };
  std::vector<std::string> lines;
  bool show_title = false;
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
    lines = break_lines(message);
    confirm_label = action == "exam_apply" ? "确认申请" : "开始考核";
  } else {
    // The box is narrow: its text runs in lines of eleven characters.
    lines = character_lines(message, 11);
  }
  double y = p.y + 70;
  if (show_title && !title.empty()) {
    ui->text(title, p.x, y, 32, palette::INK, p.w, MainScene::ALIGN_CENTER);
    y += 56;
  }
  const Rect cancel = region("BattleCancel");
  double room = std::max(1.0, cancel.y - 20 - y);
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
  const Rect p{93, 418, 564, 530};
  ui->nine_panel("msgbox_2", p);
  ui->text(get_text(ui->modal, "title"), p.x, p.y + 56, 32, palette::INK, p.w, MainScene::ALIGN_CENTER);
  double y = p.y + 120;
  for (const std::string& line : character_lines(get_text(ui->modal, "message"), 15)) {
    ui->text(line, p.x + 32, y, 28, palette::DIM, p.w - 64, MainScene::ALIGN_CENTER);
    y += 40;
  }
  const int64_t language = ui->model ? get_int(ui->model->settings, "language", 0) : 0;
  auto ui_text = [&](int64_t row) {
    return ui->model ? TextFormat::localized(ui->model->data(), language, UI_TEXTS, row) : std::string();
  };
  if (action == "permit_info") button("btn_7_0", "modal_apply", ui_text(70));
  button("btn_7_0", "modal_cancel", ui_text(action == "permit_info" ? 71 : 89));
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
  int size = std::clamp(static_cast<int>(std::floor(30 * 380 / w)), 18, 30);
  ui->text(title, 200, 540, size, palette::BRIGHT, 380, MainScene::ALIGN_CENTER);
  MainScene::PageLayout pages = ui->modal_layout();
  double y = 600;
  for (const std::string& line : pages.lines) {
    ui->text(line, 195, y, 24, palette::INK, 385);
    y += 34;
  }
  if (pages.pages > 1) {
    const Color first = pages.page == 0 ? palette::DIM : palette::INK;
    const Color last = pages.page + 1 >= pages.pages ? palette::DIM : palette::INK;
    ui->nine_button({190, pages.nav_y, 100, 30}, "上段", 18, first);
    ui->text(std::to_string(pages.page + 1) + "/" + std::to_string(pages.pages), 290, pages.nav_y + 15, 18,
             palette::INK, 195, MainScene::ALIGN_CENTER);
    ui->nine_button({485, pages.nav_y, 100, 30}, "下段", 18, last);
  }
  button("btn_6_0", "modal_cancel", "取消");
  button("btn_7_0", "modal_confirm", "确定");
}

void ModalView::draw_content() {
  const std::string action = get_text(ui->modal, "action");
  ContentLayout l = content_layout();
  ui->draw_popup_shade();
  ui->nine_panel("msgbox_3", l.panel);
  for (size_t i = 0; i < l.headings.size(); ++i) {
    ui->text(l.headings[i], 380 - 225, l.panel.y + 36 + 40.0 * static_cast<double>(i), 32, palette::INK, 450,
             MainScene::ALIGN_CENTER);
  }
  // The body rows; the text stays inside the card however long it is.
  Canvas& c = ui->canvas_target();
  c.push_clip(l.body);
  const Color ink = action == "privacy" ? palette::BRIGHT : palette::DIM;
  double y = l.body.y + 20 - ui->reading_offset;
  for (const std::string& row : l.rows) {
    if (y > l.body.y - 40 && y < l.body.y + l.body.h + 40) ui->text(row, l.body.x + 10, y, 28, ink, 480);
    y += 40;
  }
  c.pop_clip();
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
  if (action == "item_actions") {
    auto it = ui->button_rects.find("modal_cancel");
    if (it != ui->button_rects.end()) {
      ui->sprite("delete_0", it->second.x, it->second.y + ui->ui_button_offset("modal_cancel"), 48, 48);
    }
  } else {
    bool confirmable = ui->find_hit("modal_confirm") || ui->find_hit("item_primary") || ui->find_hit("item_mix");
    std::string label = action == "gold_celebration"                                ? "太棒了"
                        : (action == "mixer_preview" || action == "star_result") ? "关闭"
                        : confirmable                                              ? ui_text(50)
                                                                                   : ui_text(89);
    button("btn_6_0", "modal_cancel", label);
  }
  std::string confirm_label = action == "item_sale"         ? "按住出售"
                              : action == "enchant_replace" ? "替换附魔"
                              : action == "star_preview"    ? "确认升星"
                              : action == "tavern_refresh"  ? "确认刷新"
                                                            : "确定";
  if (action == "music") {
    bool playing = ui->model && ui->model->music == get_int(ui->modal, "index", -1);
    confirm_label = ui_text(playing ? 122 : 121);
  }
  button("btn_7_0", "modal_confirm", confirm_label);
  if (ui->find_hit("item_sell")) button("btn_6_0", "item_sell", "出售");
  // The hold's progress along the bottom of the held control.
  if (ui->destructive_hold_token != 0) {
    const HitTarget* held = ui->find_hit("item_sell");
    if (!held) held = ui->find_hit("modal_confirm");
    if (held) {
      double f = ui->destructive_hold_fraction();
      c.fill_rect({held->rect.x, held->rect.y + held->rect.h - 4, held->rect.w * f, 3}, palette::GOLD);
    }
  }
}

}  // namespace tovel
