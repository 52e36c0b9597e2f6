/*
 * Draws one page of the list screen that is open and lays tap areas over its rows. Drawing starts
 * in paint and binding in bind_panel; both begin at the scene's page times PAGE_ROWS and use the
 * same slot names, so the row tapped is the row drawn. The view keeps no list of its own: screen,
 * page and model are read afresh from the scene on each call. Taps lead to list_dialog or, in the
 * shop, to open_shop_offer and open_shop_refresh.
 */
#include "camp/views/MarketView.hpp"

#include <algorithm>
#include <cmath>

#include "base/NumberText.hpp"
#include "base/Utf8.hpp"
#include "camp/TavernEconomy.hpp"
#include "heroes/Commerce.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Team.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "shell/Routes.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr const char* CONTRACTS = "3_签约配置表_Table";
constexpr const char* CONTRACT_UNLOCKS = "保存_签约解锁表_Table";
constexpr const char* DRINKS = "3_酒吧商品配置表_Table";
constexpr const char* RECORDS = "3_音乐配置表_Table";

int64_t language(const MainScene& s) { return get_int(s.model->settings, "language", 0); }

std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), language(s), UI_TEXTS, row);
}

std::string localized(const MainScene& s, const char* table, int64_t row) {
  return TextFormat::localized(s.model->data(), language(s), table, row, 1, 2);
}

// A linear search, used for both signed contracts and stocked drinks.
bool listed(const std::vector<int64_t>& ids, int64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The drink index of row `index` of the sale list, -1 when there is none.
int64_t drink_id(const MainScene& s, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(s.model->drinks.size())) return -1;
  auto it = s.model->drinks.begin();
  std::advance(it, index);
  // A key that is not a whole number gives the same -1 as a position outside the list, so callers
  // have one case to test.
  return parse_int_strict(it.key()).value_or(-1);
}

int64_t contract_id(const MainScene& s, int64_t index) {
  const Value& unlocks = s.model->saved_table(CONTRACT_UNLOCKS);
  if (index < 0 || index >= static_cast<int64_t>(unlocks.size())) return -1;
  // The saved number counts from 1 and the id from 0: a stored 4 gives id 3, and a stored 0 gives
  // -1, which reads as no contract.
  return to_int(as_real(get(get(unlocks, index), 0))) - 1;
}

}  // namespace

int64_t MarketView::row_count(const MainScene& s, const std::string& screen) {
  // Without a model each list counts as empty, which makes last_page 0 as well.
  if (!s.model) return 0;
  const RuntimeState& m = *s.model;
  // Counts the unlocked contracts, signed or not, rather than the whole contract table.
  if (screen == "contracts") return static_cast<int64_t>(m.saved_table(CONTRACT_UNLOCKS).size());
  if (screen == "drinks") return static_cast<int64_t>(m.drinks.size());
  if (screen == "music") return static_cast<int64_t>(m.music_owned.size());
  if (screen == "shop") return static_cast<int64_t>(get_array(get(m.progression, "shop"), "rows").size());
  if (screen == "formations") return static_cast<int64_t>(m.table(Team::FORMATION_TABLE).size());
  // A fixed count: draw_plain_list reads Team::aura_rows at positions 0 to 6, so the two must
  // change together. Seven rows make two pages.
  if (screen == "auras") return 7;
  return 0;
}

int64_t MarketView::last_page(const MainScene& s, const std::string& screen) {
  // Pages count from 0: 6 rows give 5 / 6 = 0 and 7 rows give 6 / 6 = 1. An empty list gives -1 /
  // 6, which integer division also cuts to 0.
  return std::max<int64_t>(0, (row_count(s, screen) - 1) / PAGE_ROWS);
}

void MarketView::paint() {
  if (!ui || !ui->model) return;
  const RouteRow* route = find_route(ui->screen);
  // The chrome goes down first so that the list lies on top of it. A screen with no route, or
  // whose route is not a panel, gets the list alone.
  if (route && route->panel) ui->draw_panel_chrome();
  draw_list();
}

bool MarketView::bind_panel() {
  if (!ui || !ui->model) return false;
  bind_rows();
  // The result is false even after the rows were bound, so it does not tell whether binding took
  // place.
  return false;
}

void MarketView::bind_rows() {
  MainScene* s = ui;
  const std::string& r = s->screen;
  const int64_t rows = row_count(*s, r);
  const int64_t first = s->page * PAGE_ROWS;
  if (r == "contracts" || r == "drinks" || r == "music" || r == "shop") {
    const Value offers = r == "shop" ? Commerce::rows(*s->model) : Value::array();
    // Stops at the end of the list: with 8 rows, page 1 binds slots 0 and 1 and leaves the other
    // four without a tap area.
    for (int64_t i = 0; i < PAGE_ROWS && first + i < rows; ++i) {
      const int64_t index = first + i;
      std::function<void()> action;
      if (r == "shop") {
        // A shop row keeps the offer's own number, so a list that changes before the tap cannot
        // lead to a neighbouring offer. The other lists keep the position and look it up when
        // tapped.
        const int64_t uid = get_int(get(offers, index), "row", -1);
        action = [this, uid] { open_shop_offer(uid); };
      } else {
        action = [this, index] { list_dialog(index); };
      }
      // Named by slot, not by list position, because the drawing code asks ui_button_offset for
      // the same name to move the pressed row.
      s->hit("row_" + std::to_string(i), tavern_row_rect(i), std::move(action));
    }
    if (r == "shop") {
      // Bound outside the loop, so the shop can be refreshed even when it has no offers. The cue
      // is given to the press and the click has none.
      s->hit("shop_refresh", region("Refresh"), [this] { open_shop_refresh(); },
             {.click_cue = ui_cue::NONE, .press_cue = ui_cue::CLOSE});
    }
  } else if (r == "formations" || r == "auras") {
    // All six slots are bound whatever the row count; list_dialog ignores a position past the end.
    for (int64_t i = 0; i < PAGE_ROWS; ++i) {
      const int64_t index = first + i;
      // The 49 step matches draw_plain_list, whose text sits 26 below the top of each area: slot 2
      // covers 963 to 1008 and its text is at 989.
      s->hit("row_" + std::to_string(i), {95, 865 + 49.0 * static_cast<double>(i), 505, 45},
             [this, index] { list_dialog(index); });
    }
  }
  s->popup.pagination();
}

void MarketView::draw_list() {
  const std::string& r = ui->screen;
  if (r == "shop") return draw_shop();
  if (r == "music") return draw_record_list();
  if (r == "drinks" || r == "contracts") return draw_trade_list();
  if (r == "formations" || r == "auras") return draw_plain_list();
}

MarketView::Entry MarketView::trade_list_entry(int64_t index) const {
  const MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  Entry e;
  if (s.screen == "contracts") {
    const int64_t id = contract_id(s, index);
    // An unusable row comes back as a blank entry rather than an error.
    if (id < 0) return e;
    const bool signed_already = listed(m.owned_contracts, id);
    e.name = localized(s, CONTRACTS, id + 1);
    // Tested in the same order as in list_dialog, so the label and the dialog agree: signed, then
    // locked while tavern_value(4) is below column 4, then the price from column 3.
    if (signed_already) {
      e.status = ui_text(s, 51);
    } else if (static_cast<double>(m.tavern_value(4)) < m.number(CONTRACTS, id + 1, 4)) {
      e.status = ui_text(s, 57);
    } else {
      e.status = TextFormat::number(m.number(CONTRACTS, id + 1, 3)) + "G";
    }
    e.picture = "bar_5";
    e.active = signed_already;
    return e;
  }
  // Any screen other than contracts is read as the drinks list.
  const int64_t id = drink_id(s, index);
  if (id < 0) return e;
  const bool on_sale = listed(m.stocked, id);
  e.name = localized(s, DRINKS, id + 1);
  const int64_t level = get_int(get(m.drinks, std::to_string(id)), "level", 0);
  // The level is added to the name only above 0: level 2 appends "+2".
  if (level > 0) e.name += TextFormat::replace_values("+%d", {Value(level)});
  e.status = on_sale ? ui_text(s, 138) : TextFormat::number(m.number(DRINKS, id + 1, 15)) + "G";
  e.picture = on_sale ? "bar_9" : "bar_drink";
  e.active = on_sale;
  return e;
}

void MarketView::draw_trade_list() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const bool contracts = s.screen == "contracts";
  s.text(ui_text(s, contracts ? 18 : 17), 95, 816, 40, palette::DIM);
  const int64_t rows = row_count(s, s.screen);
  // Contracts show signed out of unlocked; drinks show stocked out of tavern_value(1), so 3
  // stocked with a value of 5 reads "3/5".
  const std::string counter =
      contracts ? std::to_string(m.owned_contracts.size()) + "/" + std::to_string(rows)
                : std::to_string(m.stocked.size()) + "/" + std::to_string(m.tavern_value(1));
  s.text(counter, 375, 816, 40, palette::DIM, 165, MainScene::ALIGN_RIGHT);
  // The sale rate appears on the drinks screen only, and only while the tavern economy is enabled.
  if (!contracts && TavernEconomy::enabled(m)) {
    s.text(TextFormat::replace_values("售酒 %d G/分", {Value(to_int(TavernEconomy::sale_rate(m)))}), 95, 866, 18,
           palette::DIM, 455);
  }
  if (!contracts && rows == 0) s.text(ui_text(s, 171), 89.5, 1000, 28, palette::DIM, 461, MainScene::ALIGN_CENTER);
  const int64_t first = s.page * PAGE_ROWS;
  for (int64_t i = 0; i < PAGE_ROWS && first + i < rows; ++i) {
    const Entry e = trade_list_entry(first + i);
    Rect r = tavern_row_rect(i);
    // Only this drawn copy moves, by half the button's offset; the tap area from bind_rows stays
    // where it is.
    r.y += s.ui_button_offset("row_" + std::to_string(i)) / 2;
    const Color ink = palette::DIM;
    s.sprite(e.picture, r.x, r.y, -1, -1);
    s.text(e.name, r.x + 40, r.y + r.h / 2, 28, ink, 307);
    s.text(e.status, r.x + r.w - 112, r.y + r.h / 2, 28, ink, 112, MainScene::ALIGN_RIGHT);
  }
  draw_pagination(last_page(s, s.screen));
}

void MarketView::draw_record_list() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  s.text(ui_text(s, 117), 95, 816, 40, palette::DIM);
  const int64_t rows = row_count(s, "music");
  // Owned records out of the whole record table, so the second number does not depend on the
  // player.
  s.text(std::to_string(rows) + "/" + std::to_string(m.table(RECORDS).size()), 375, 816, 40, palette::DIM, 165,
         MainScene::ALIGN_RIGHT);
  if (rows == 0) s.text(ui_text(s, 170), 89.5, 1000, 28, palette::DIM, 461, MainScene::ALIGN_CENTER);
  // Switches twice per unit of elapsed: 0.3 gives floor(0.6) = 0 and is on, 0.7 gives 1 and is
  // off, 1.2 gives 2 and is on again.
  const bool blink_on = to_int(std::floor(2 * s.elapsed)) % 2 == 0;
  const int64_t first = s.page * PAGE_ROWS;
  for (int64_t i = 0; i < PAGE_ROWS && first + i < rows; ++i) {
    const int64_t id = m.music_owned[static_cast<size_t>(first + i)];
    const bool playing = m.music == id;
    Rect r = tavern_row_rect(i);
    r.y += s.ui_button_offset("row_" + std::to_string(i)) / 2;
    // In the off phase the playing record has the same picture as the others; its label on the
    // right stays.
    s.sprite(playing && blink_on ? "bar_10_1" : "bar_10", r.x, r.y, -1, -1);
    s.text(as_text(m.cell(RECORDS, id + 1, 1)), r.x + 40, r.y + r.h / 2, 28, palette::DIM,
           304);
    if (playing) s.text(ui_text(s, 119), 433, r.y + r.h / 2, 28, palette::DIM, 117, MainScene::ALIGN_RIGHT);
  }
  draw_pagination(last_page(s, "music"));
}

std::string MarketView::shop_list_price(double value, int64_t /*currency*/) {
  // Must round as shop_price does, or the list and the offer's card would show different prices.
  return TextFormat::number(std::ceil(value)) + "G";
}

int MarketView::shop_list_price_size(const std::string& label) const {
  FontMetrics& metrics = ui->canvas_target().metrics();
  // Sizes are tried from large to small and the first fit wins: widths of 150, 139 and 128 at 28,
  // 26 and 24 give 24. The 136 is the width draw_shop gives the price.
  for (int size : {28, 26, 24, 22, 20, 18}) {
    if (metrics.text_width(FontSlot::Ui, size, label) <= 136) return size;
  }
  // Reached when even 18 is too wide; the price is then drawn at 18 all the same.
  return 18;
}

void MarketView::draw_shop() {
  MainScene& s = *ui;
  s.text(ui_text(s, 14), 95, 816, 40, palette::DIM);
  s.text_button("btn_shuaxin", region("Refresh"), ui_text(s, 249), 28, palette::INK);
  const Value offers = Commerce::rows(*s.model);
  const auto rows = static_cast<int64_t>(offers.size());
  if (rows == 0) s.text(ui_text(s, 230), 89.5, 1000, 28, palette::DIM, 461, MainScene::ALIGN_CENTER);
  const int64_t first = s.page * PAGE_ROWS;
  for (int64_t i = 0; i < PAGE_ROWS && first + i < rows; ++i) {
    const Value& offer = get(offers, first + i);
    Rect r = tavern_row_rect(i);
    r.y += s.ui_button_offset("row_" + std::to_string(i)) / 2;
    // The offer's own icon (the item table's icon column).
    s.sprite(get_text(offer, "icon"), r.x, r.y + (r.h - 36) / 2, 36, 36);
    // The offer holds an id counted from 0, while the template is asked for by id + 1.
    s.text(Gear::template_name(*s.model, get_int(offer, "id") + 1), r.x + 40, r.y + r.h / 2, 28, palette::DIM, 278);
    const std::string price = shop_list_price(get_real(offer, "price"), get_int(offer, "currency", 1));
    s.text(price, r.x + r.w - 136, r.y + r.h / 2, shop_list_price_size(price), palette::INK, 136,
           MainScene::ALIGN_RIGHT);
  }
  // The last page comes from the rows just drawn, while bind_rows stops at row_count, which counts
  // the stored shop rows; the two lists need the same length and order.
  draw_pagination(std::max<int64_t>(0, (rows - 1) / PAGE_ROWS), true);
}

void MarketView::draw_plain_list() {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const bool formations = s.screen == "formations";
  s.text(formations ? "小队阵型" : "队伍光环", 95, 816, 40, palette::DIM);
  const Value auras = formations ? Value::array() : Team::aura_rows(m);
  // The fallback 0 matches no row, since formation ids start at 1, so with no formation active
  // nothing is marked.
  const int64_t active = formations ? get_int(Team::formation(m), "id", 0) : 0;
  const int64_t rows = row_count(s, s.screen);
  const int64_t first = s.page * PAGE_ROWS;
  for (int64_t i = 0; i < PAGE_ROWS && first + i < rows; ++i) {
    const int64_t index = first + i;
    const double y = 891 + 49.0 * static_cast<double>(i);
    std::string name, right;
    if (formations) {
      name = as_text(m.cell(Team::FORMATION_TABLE, index + 1, 1));
      // The active formation is marked first, whichever row it is. Otherwise rows 1 to 6 show
      // their column 9, and from row 7 on the fixed label is used.
      right = active == index + 1 ? "已生效" : index < 6 ? as_text(m.cell(Team::FORMATION_TABLE, index + 1, 9)) : "上限加值";
    } else {
      const Value& row = get(auras, index);
      name = as_text(get(row, 0));
      // Cell 3 is the value that list_dialog passes to Team::aura_effect; above 0 the aura counts
      // as active.
      right = as_real(get(row, 3)) > 0 ? "已生效" : "未生效";
    }
    s.text(utf8::left(name, 15), 95, y, 26, palette::DIM);
    s.text(right, 410, y, 24, palette::DIM, 185, MainScene::ALIGN_RIGHT);
  }
  draw_pagination(last_page(s, s.screen));
}

void MarketView::draw_pagination(int64_t last, bool shop_art) {
  MainScene& s = *ui;
  // On a single page last is 0, so both directions are dimmed.
  const bool can_back = s.page > 0, can_forward = s.page < last;
  const Rect previous = s.popup.page_button_rect(90), next = s.popup.page_button_rect(360);
  // Only the shop changes the picture of a button that leads nowhere; the other lists keep it and
  // show the state by text colour alone.
  const std::string back_art = shop_art && !can_back ? "btn_4_1" : "btn_4_0";
  const std::string forward_art = shop_art && !can_forward ? "btn_5_1" : "btn_5_0";
  s.text_button(back_art, previous, "上一页", 30, can_back ? palette::INK : palette::DIM);
  s.text_button(forward_art, next, "下一页", 30, can_forward ? palette::INK : palette::DIM);
}

}  // namespace tovel
