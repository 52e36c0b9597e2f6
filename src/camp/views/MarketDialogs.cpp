// The list screens' dialogs: a row's dialog, and the gold shop's offer
// card, its refresh box and what their confirms run.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/NumberText.hpp"
#include "camp/views/AdventureView.hpp"
#include "heroes/Commerce.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Team.hpp"
#include "camp/views/MarketView.hpp"
#include "model/TextFormat.hpp"
#include "party/views/ItemTexts.hpp"
#include "shell/MainScene.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

// Every hint() call reads this table: rows 197 and 198 for the refresh box's title and question.
constexpr const char* HINTS = "1_提示文本表_Table";

// Read from the settings on each call, with 0 as the language when none is stored, so a dialog
// opened after a language change uses the new one.
int64_t language_of(const MainScene& s) { return get_int(s.model->settings, "language", 0); }

std::string hint(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), language_of(s), HINTS, row);
}

// Takes a table row, not an id. Stored ids count from 0 and rows from 1, so callers holding an id
// pass id + 1.
std::string table_name(const MainScene& s, const char* table, int64_t row) {
  return TextFormat::localized(s.model->data(), language_of(s), table, row);
}

// The model's error as the toast it shows; the frame loop must not repeat it.
void mark_reported(MainScene& s) { s.reported_error = s.model->last_error; }

}  // namespace

// ---------------------------------------------------------------- list rows

void MarketView::list_dialog(int64_t index) {
  // Negative positions end here, so the branches below test only the upper bound.
  if (!ui || !ui->model || index < 0) return;
  MainScene& s = *ui;
#ifdef TOVEL_DEV_TOOLS
  // In a development build the preview gets the row first; when it returns true, the ordinary
  // dialogs are skipped.
  if (s.dev_runs.preview && preview_views::list_dialog(s, index)) return;
#endif
  if (s.screen == "contracts") {
    constexpr const char* CONTRACTS = "3_签约配置表_Table";
    const Value& unlocks = s.model->saved_table("保存_签约解锁表_Table");
    if (index >= static_cast<int64_t>(unlocks.size())) return;
    // The first cell of an unlock row is counted from 1: a stored 3 becomes id 2, whose texts are
    // in row 3. A stored 0 becomes -1 and is dropped by the next check.
    const int64_t id = to_int(as_real(get(get(unlocks, index), 0))) - 1;
    if (id < 0 || id >= static_cast<int64_t>(s.model->table(CONTRACTS).size())) return;
    const bool owned = std::find(s.model->owned_contracts.begin(), s.model->owned_contracts.end(), id) !=
                       s.model->owned_contracts.end();
    // Ownership is tested first, so a signed contract opens for viewing even if tavern_value(4) is
    // below the contract's column 4. Reaching that column exactly is enough: 3 against 3 gives
    // "contract", 2 against 3 gives "contract_locked".
    const std::string action = owned ? "contract_view"
                               : static_cast<double>(s.model->tavern_value(4)) < s.model->number(CONTRACTS, id + 1, 4)
                                   ? "contract_locked"
                                   : "contract";
    return s.show_dialog(table_name(s, CONTRACTS, id + 1),
                         TextFormat::localized(s.model->data(), language_of(s), CONTRACTS, id + 1, 8, 9), action, id);
  }
  if (s.screen == "drinks") {
    constexpr const char* DRINKS = "3_酒吧商品配置表_Table";
    if (index >= static_cast<int64_t>(s.model->drinks.size())) return;
    // The position follows the container's own order, the same walk that drink_id in
    // MarketView.cpp makes, so the dialog belongs to the row that was drawn.
    auto it = s.model->drinks.begin();
    std::advance(it, index);
    // The drink's id is its key as text; a key that is not a whole number gives -1 and opens
    // nothing.
    const int64_t id = parse_int_strict(it.key()).value_or(-1);
    if (id < 0) return;
    const bool on_sale = std::find(s.model->stocked.begin(), s.model->stocked.end(), id) != s.model->stocked.end();
    return s.show_dialog(table_name(s, DRINKS, id + 1),
                         TextFormat::localized(s.model->data(), language_of(s), DRINKS, id + 1, 5, 6),
                         on_sale ? "unstock" : "drink", id);
  }
  if (s.screen == "music") {
    constexpr const char* RECORDS = "3_音乐配置表_Table";
    if (index >= static_cast<int64_t>(s.model->music_owned.size())) return;
    const int64_t id = s.model->music_owned[static_cast<size_t>(index)];
    return s.show_dialog(table_name(s, RECORDS, id + 1), as_text(s.model->cell(RECORDS, id + 1, 3)), "music", id);
  }
  if (s.screen == "formations") {
    const Value& rows = s.model->table(Team::FORMATION_TABLE);
    // This check is needed in normal play: bind_rows places six tap areas on this screen however
    // many formations are left on the page.
    if (index >= static_cast<int64_t>(rows.size())) return;
    // Formation ids count from 1, so the id is also the table row. The dialog is given no action
    // or selection, since formations take effect by themselves.
    const int64_t id = index + 1;
    return s.show_dialog(as_text(s.model->cell(Team::FORMATION_TABLE, id, 1)),
                         as_text(s.model->cell(Team::FORMATION_TABLE, id, 11)) + "\n\n" +
                             Team::formation_effect(*s.model, id) + "\n\n按职业组成自动生效；同一时刻只生效一种。\n五人组合优先，再按原类别顺序判断。");
  }
  if (s.screen == "shop") {
    const Value rows = Commerce::rows(*s.model);
    if (index >= static_cast<int64_t>(rows.size())) return;
    // The list position is turned into the offer's own number, and the card is then found by that
    // number.
    open_shop_offer(get_int(get(rows, index), "row", -1));
    return;
  }
  if (s.screen == "quests") {
    const Value& quests = get_array(s.model->progression, "quests");
    if (index >= static_cast<int64_t>(quests.size())) return;
    // The quest's dialog belongs to the Adventure view; if that view is not there, the tap does
    // nothing.
    if (auto* camp = dynamic_cast<AdventureView*>(s.feature_view("Adventure"))) {
      camp->quest_dialog(get_int(get(quests, index), "uid", -1));
    }
    return;
  }
  if (s.screen == "auras") {
    const Value rows = Team::aura_rows(*s.model);
    if (index >= static_cast<int64_t>(rows.size())) return;
    const Value& row = get(rows, index);
    // Cell 5 of an aura row is the holder's uid. An empty result shows 无 as the source instead of
    // a name.
    const Value holder = s.model->member_by_uid(to_int(as_real(get(row, 5))));
    return s.show_dialog(as_text(get(row, 0)),
                         "来源：" + (holder.empty() ? std::string("无") : get_text(holder, "name")) + "\n\n" +
                             Team::aura_effect(to_int(as_real(get(row, 4))), as_real(get(row, 3))) +
                             "\n\n同类光环不叠加，当前生效来源见上方。\n持有者本场倒下后仍生效；离队后撤销。");
  }
}

// ---------------------------------------------------------------- gold shop

Value MarketView::shop_offer(int64_t uid) const {
  // A missing model and an unknown uid both give an empty object, which open_shop_offer takes as a
  // reason to open nothing.
  if (!ui || !ui->model) return Value::object();
  const MainScene& s = *ui;
  for (const Value& good : get_array(get(s.model->progression, "shop"), "rows")) {
    if (get_int(good, "uid", -1) == uid) return good;
  }
  return Value::object();
}

// Rounds up as shop_list_price does, so the card and the list agree: 12.3 counts as 13. The
// currency is ignored, and the suffix is G for every offer.
std::string MarketView::shop_price(double price, int64_t) const {
  return TextFormat::number(std::ceil(price)) + "G";
}

void MarketView::open_shop_offer(int64_t uid) {
  if (!ui) return;
  MainScene& s = *ui;
  // Looked up again at the tap, so an offer that has left the shop since the list was bound opens
  // no card. The empty result also covers a missing model, before the model is used below.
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
                              "\n" + item_summary(s, item);
  // The uid is the selection that a purchase later passes to Commerce::buy; the preview item only
  // travels along with the dialog.
  s.show_dialog(Gear::display_name(*s.model, item), message, "shop", uid, Value{{"preview_item", item}});
}

void MarketView::open_shop_refresh() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // The one cost fills the question and becomes the selection, so the confirm can compare the
  // price the player saw with the current one.
  const int64_t cost = Commerce::refresh_cost(*s.model);
  s.show_dialog(hint(s, 197), TextFormat::replace_values(hint(s, 198), {Value(cost)}), "shop_refresh", cost);
}

// The selection has two meanings: for a refresh it is the cost shown in the box, for a purchase
// the offer's uid.
void MarketView::finish_shop_action(bool refresh, int64_t selection) {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // The gold moved while the box was open: ask again at the new price.
  if (refresh && Commerce::refresh_cost(*s.model) != selection) return open_shop_refresh();
  // Exactly one of the two calls runs, and success leaves here, so the error handling below sees
  // failures only.
  if (refresh ? Commerce::refresh(*s.model) : Commerce::buy(*s.model, selection)) {
    // A purchase is announced by the new item's cue.
    if (refresh) s.show_source_notice(130, Value::array(), false);
    return;
  }
  // Marked before the branches, so it holds for each way out below.
  mark_reported(s);
  const std::string& error = s.model->last_error;
  // The model's error is matched by its whole text. If its wording changes where it is set, the
  // matching notice is lost and the raw text goes to notify.
  if (error == "金币不足") return s.show_source_notice(26);
  if (error == "勇者徽章不足") return s.show_source_notice(23);
  if (error == "仓库已满") return s.show_source_notice(55);
  s.notify(error);
}

}  // namespace tovel
