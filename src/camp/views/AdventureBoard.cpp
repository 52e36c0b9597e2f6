// The camp's quest board and a commission's window: the day's commissions
// as cells, then the client, level, foes, deposit and seven reward cells.
#include <algorithm>
#include <cmath>

#include "camp/views/AdventureView.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/views/SanctuaryUI.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Progression.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "shell/ModalView.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr Rect BOARD_PANEL{93, 380.5, 564, 664};
constexpr Rect DETAIL_PANEL{93, 380.5, 564, 500};
constexpr Color COUNT_INK{0.708f, 0.631f, 0.505f, 1};
constexpr Color COUNT_OUTLINE{0.16f, 0.12f, 0.09f, 1};
// Alpha of a cell that holds nothing; the board and the reward row share it, so empty places look
// alike in both windows.
constexpr float EMPTY_CELL = 0.6f;

std::string board_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), UI_TEXTS, row);
}

const Value& board(const MainScene& s) { return get_array(s.model->progression, "quests"); }

// The board's close button shares the dialogs' wide dismiss place.
Rect wide_dismiss(MainScene& s) {
  // The rectangle is asked for on every call, so the drawn button and its hit area agree as long
  // as both come through here. The fixed one only serves when no Modal view is registered.
  FeatureView* modal = s.feature_view("Modal");
  return modal ? modal->region("WideDismiss") : Rect{144.5, 960, 461, 55};
}

}  // namespace

// Turns one of seven reward cells into what is drawn. Cells 0 to 2 take amounts from raw columns 6
// to 8 and stand for items 2, 1 and 3; cells 3 to 6 take item ids from raw columns 9 to 12. An
// empty object means there is nothing to show, and callers test for that before reading any key.
Value AdventureView::quest_reward(const RuntimeState& m, const Value& raw, int64_t index) {
  if (index < 0 || index > 6) return Value::object();
  auto cell = [&](int64_t at) { return as_real(get(raw, at)); };
  int64_t id = index == 0 ? 2 : index == 1 ? 1 : 3;
  double amount = 0;
  bool counted = true;
  if (index <= 2) {
    amount = cell(6 + index);
    // An amount of 1 or less counts as no reward in the first two cells. Cell 2 is returned
    // whatever its amount, and draw_quest_detail dims it instead.
    if (index < 2 && amount <= 1) return Value::object();
  } else {
    id = to_int(cell(index + 6));
    // Raw column 14 says how many of the four item cells are in use: with 2, cells 3 and 4 show
    // and 5 and 6 stay empty. Ids 1 to 3 belong to the first three cells, and an id beyond the
    // table's row count is turned away before the lookups below read its row.
    if (index - 3 >= to_int(cell(14)) || id < 4 || id > static_cast<int64_t>(m.table(item_cells::ITEMS).size())) {
      return Value::object();
    }
    // Only items with 18 in column 7 carry an amount, taken from column 9. The others are a single
    // piece, and their count text stays empty so that no number is drawn.
    counted = to_int(m.number(item_cells::ITEMS, id, 7)) == 18;
    amount = counted ? m.number(item_cells::ITEMS, id, 9) : 1;
  }
  std::string icon = index == 0 ? "item_2" : index == 2 ? "coin_1" : as_text(m.cell(item_cells::ITEMS, id, 8));
  // Cell 1 has a picture for each size of amount, tested from the largest down: 4999 gives
  // item_1_2, 5000 gives item_1_3 and 10000 gives item_1.
  if (index == 1) icon = amount >= 10000 ? "item_1" : amount >= 5000 ? "item_1_3" : amount >= 1000 ? "item_1_2" : "item_1_1";
  std::string count;
  if (index <= 1) {
    // The order of the tests matters, since each one relies on the larger amounts being gone.
    // Shortened amounts are floored and so never overstate the reward: 12345 reads 12k and 1500000
    // reads 1m. The million test is strict, so exactly 1000000 still reads 1000k.
    if (amount >= 1e16) count = index == 1 ? TextFormat::gold(amount, true) : TextFormat::number(amount);
    else if (amount > 1000000) count = TextFormat::number(std::floor(amount / 1000000)) + "m";
    else if (amount >= 1000) count = TextFormat::number(std::floor(amount / 1000)) + "k";
    else count = index == 1 ? TextFormat::gold(amount) : TextFormat::number(amount, 2);
  } else if (counted) {
    count = TextFormat::number(amount);
  }
  return Value{{"id", id}, {"icon", icon}, {"amount", amount}, {"count", count}};
}

void AdventureView::on_enter(const std::string& /*from*/, const std::string& to) {
  if (!ui || to != "adventure") return;
  // Each visit of the camp asks about exhausted teachers once.
  CampScreenState& camp = ui->state<CampScreenState>();
  // The flag and its wait are cleared together, so a new visit does not carry on with the wait of
  // the last one.
  camp.departure_prompt_checked = false;
  camp.departure_prompt_wait = 0;
}

// Answers true only for the two screens bound here, the shrine and the quest board. The camp
// screen itself gets its controls from bind_panel.
bool AdventureView::bind_primary() {
  if (!ui || !ui->model) return false;
  MainScene* host = ui;
  if (ui->screen == "sanctuary") {
    SanctuaryUI::build(*host);
    return true;
  }
  if (ui->screen != "quests") return false;
  const Value& quests = board(*host);
  // Commissions beyond the board's cells get no control, matching draw_quest_board, which stops at
  // the same number of cells.
  const auto filled = std::min<int64_t>(static_cast<int64_t>(quests.size()), CampScreenState::QUEST_BOARD_CELLS);
  for (int64_t i = 0; i < filled; ++i) {
    const int64_t uid = get_int(get(quests, i), "uid", -1);
    // The action keeps the commission's uid, not its cell, so a list that changes after binding
    // cannot open a different commission. The click is silent here because quest_dialog plays its
    // own cue once it knows the window will open.
    host->hit("row_" + std::to_string(i), quest_board_rect(i), [this, uid] { quest_dialog(uid); },
              {.click_cue = ui_cue::NONE});
  }
  host->hit("quest_board_close", wide_dismiss(*host),
            [host] { host->go("adventure"); }, {.click_cue = ui_cue::CLOSE});
  return true;
}

void AdventureView::draw_quest_board() {
  MainScene& s = *ui;
  s.paint_popup([this, &s] {
    s.draw_popup_shade();
    s.nine_panel("msgbox_3", BOARD_PANEL);
    s.text(board_text(s, 152), BOARD_PANEL.x, 456, 36, palette::DIM, BOARD_PANEL.w, MainScene::ALIGN_CENTER);
    std::string refresh = board_text(s, 153);
    // With daily commissions on, the table's refresh line is replaced by a fixed text: English for
    // language 2, Chinese for every other setting.
    if (s.model->daily_quests) {
      refresh = get_int(s.model->settings, "language", 0) == 2 ? "Replaced on completion · refreshes at midnight"
                                                                 : "完成后刷新 · 每日 0 点刷新";
    }
    s.text(refresh, BOARD_PANEL.x, 516, 28, palette::DIM, BOARD_PANEL.w, MainScene::ALIGN_CENTER);
    const Value& quests = board(s);
    for (int64_t i = 0; i < CampScreenState::QUEST_BOARD_CELLS; ++i) {
      const Rect cell = quest_board_rect(i);
      const bool filled = i < static_cast<int64_t>(quests.size());
      // The background is drawn for every cell, filled or not, so the board keeps its full grid
      // when few commissions are left.
      s.sprite("iconbg_3", cell.x, cell.y, cell.w, cell.h, filled ? WHITE : WHITE.with_alpha(EMPTY_CELL));
      if (!filled) continue;
      const int64_t kind = to_int(as_real(get(get_array(get(quests, i), "raw"), 1)));
      // Only the picture follows the press, by 0.6 of the button's offset; the cell behind it
      // stays still. The control name must match the one given in bind_primary.
      const double push = 0.6 * s.ui_button_offset("row_" + std::to_string(i));
      s.sprite("quest_" + std::to_string(kind), cell.x, cell.y + push, cell.w, cell.h);
    }
    s.text_button("btn_3_0", wide_dismiss(s), board_text(s, 89), 28);
  });
}

void AdventureView::draw_quest_detail() {
  MainScene& s = *ui;
  // The modal's index holds a commission's uid, not a place on the board. The row is looked up
  // again at each draw and kept in a local, because raw and the cell helper below refer into it.
  const Value quest = Progression::row(*s.model, get_int(s.modal, "index", -1));
  // Gone (finished or replaced) while the window was open: nothing to show.
  if (quest.empty()) return;
  const Value& raw = get_array(quest, "raw");
  auto cell = [&raw](int64_t at) { return get(raw, at); };
  const int64_t kind = to_int(as_real(cell(1)));
  s.draw_popup_shade();
  s.nine_panel("msgbox_7", DETAIL_PANEL);
  s.sprite("quest_" + std::to_string(kind), 126, 413.5, 72, 72);
  s.text(as_text(cell(0)), 203, 447, 28, palette::DIM, 398);

  // The four values stand in the order of the label texts 156 to 159. Kind 4 fills its foes line
  // from column 13, the other kinds from column 4. The deposit is floored just as
  // request_quest_start floors it before comparing it with the gold held.
  std::string values[4] = {
      as_text(cell(2)),
      s.source_amount(as_real(cell(16))) + board_text(s, 160),
      kind == 4 ? TextFormat::replace_values(board_text(s, 166), {cell(13)})
                : TextFormat::replace_values(board_text(s, 165), {Value(s.source_amount(as_real(cell(4))))}),
      s.source_amount(std::floor(as_real(cell(3)))) + "G",
  };
  // A high-risk commission keeps its client, level and foes to itself.
  if (kind == 3) std::fill(values, values + 3, std::string("？？？？？"));
  for (int64_t i = 0; i < 4; ++i) {
    const double y = 523 + 40.0 * static_cast<double>(i);
    s.text(board_text(s, 156 + i), 146, y, 28, palette::DIM, 132);
    s.text(values[i], 283, y, 28, palette::DIM, 315);
  }

  Value held;
  // One pass draws each cell from the bottom up: background, picture, then count. An empty reward
  // stops after the background.
  for (int64_t i = 0; i < CampScreenState::QUEST_REWARD_SLOTS; ++i) {
    const Rect r = quest_reward_rect(i);
    const Value reward = quest_reward(*s.model, raw, i);
    // Cell 2 with an amount of 1 or less gets the faint background but still shows its picture and
    // count, as its reward is not empty.
    const bool dim = reward.empty() || (i == 2 && get_real(reward, "amount") <= 1);
    s.sprite("iconbg_1", r.x, r.y, r.w, r.h, dim ? WHITE.with_alpha(EMPTY_CELL) : WHITE);
    if (reward.empty()) continue;
    const std::string id = "modal_quest_reward_" + std::to_string(i);
    s.sprite(get_text(reward, "icon"), r.x, r.y + 0.6 * s.ui_button_offset(id), r.w, r.h);
    if (const std::string count = get_text(reward, "count"); !count.empty()) {
      // Outlined: the count runs over the cell's edge onto the light panel.
      const Vec2 at{r.x + r.w, r.y + r.h / 2 + 25};
      // Four copies shifted by 2 px make the outline. They have to come before the inked number,
      // which would otherwise be covered.
      for (Vec2 d : {Vec2{-2, 0}, Vec2{2, 0}, Vec2{0, -2}, Vec2{0, 2}}) {
        s.battle_number(count, {at.x + d.x, at.y + d.y}, 24, COUNT_OUTLINE, MainScene::ALIGN_RIGHT);
      }
      s.battle_number(count, at, 24, COUNT_INK, MainScene::ALIGN_RIGHT);
    }
    // The hint is only remembered here and drawn after the loop and the buttons, so that later
    // cells do not paint over it.
    if (s.pointer.reward_hint_control == id) held = reward;
  }
  s.text_button("btn_9_0", ModalView::ITEM_CANCEL, board_text(s, 154), 28, palette::DIM);
  s.text_button("btn_9_0", ModalView::ITEM_CONFIRM, board_text(s, 155), 28, palette::DIM);
  if (held.is_object()) s.draw_reward_hint(held);
}

}  // namespace tovel
