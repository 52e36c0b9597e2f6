// The gold shop's dialogs: an offer's card, the refresh box and what their
// confirms run.
#include <cmath>

#include "heroes/Commerce.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Progression.hpp"
#include "camp/views/MarketView.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr const char* HINTS = "1_提示文本表_Table";

int64_t language_of(const MainScene& s) { return get_int(s.model->settings, "language", 0); }

std::string hint(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), language_of(s), HINTS, row);
}

// The model's error as the toast it shows; the frame loop must not repeat it.
void mark_reported(MainScene& s) { s.reported_error = s.model->last_error; }

}  // namespace

// ---------------------------------------------------------------- gold shop

Value MarketView::shop_offer(int64_t uid) const {
  if (!ui || !ui->model) return Value::object();
  const MainScene& s = *ui;
  for (const Value& good : get_array(get(s.model->progression, "shop"), "rows")) {
    if (get_int(good, "uid", -1) == uid) return good;
  }
  return Value::object();
}

std::string MarketView::shop_price(double price, int64_t) const {
  return TextFormat::number(std::ceil(price)) + "G";
}

void MarketView::open_shop_offer(int64_t uid) {
  if (!ui) return;
  MainScene& s = *ui;
  const Value good = shop_offer(uid);
  if (good.empty()) return;
  const int64_t id = get_int(good, "id");
  // Built without a roll: the preview shows the table's item.
  Value item = Gear::item(*s.model, id, "preview");
  if (item.empty()) return;
  const int64_t language = language_of(s);
  const std::string effect = TextFormat::replace_values(
      TextFormat::localized(s.model->data(), language, item_cells::ITEMS, id, 3, 4),
      {Value(TextFormat::number(item_cells::raw(item, 1), 3))});
  const std::string message = shop_price(get_real(good, "price"), get_int(good, "currency", 1)) + "\n\n" + effect +
                              "\n" + s.item_summary(item);
  s.show_dialog(Gear::display_name(*s.model, item), message, "shop", uid, Value{{"preview_item", item}});
}

void MarketView::open_shop_refresh() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  const int64_t cost = Commerce::refresh_cost(*s.model);
  s.show_dialog(hint(s, 197), TextFormat::replace_values(hint(s, 198), {Value(cost)}), "shop_refresh", cost);
}

void MarketView::finish_shop_action(bool refresh, int64_t selection) {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // The gold moved while the box was open: ask again at the new price.
  if (refresh && Commerce::refresh_cost(*s.model) != selection) return open_shop_refresh();
  if (refresh ? Commerce::refresh(*s.model) : Commerce::buy(*s.model, selection)) {
    // A purchase is announced by the new item's cue.
    if (refresh) s.show_source_notice(130, Value::array(), false);
    return;
  }
  mark_reported(s);
  const std::string& error = s.model->last_error;
  if (error == "金币不足") return s.show_source_notice(26);
  if (error == "勇者徽章不足") return s.show_source_notice(23);
  if (error == "仓库已满") return s.show_source_notice(55);
  s.notify(error);
}

}  // namespace tovel
