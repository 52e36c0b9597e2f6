/*
 * Runs the letters book, the frontline roster and the camp's mailbox, and draws the offline report
 * window. The book keeps no list of its own: mail_book_rows builds it from the model on demand and
 * s.page picks the row, so binding, painting and claims agree by asking the same functions. A
 * refused claim leaves its text in letters_error of CampScreenState, which the next painting
 * shows. Painting a plain letter merely notes that it was seen, and mark_letter_read passes that
 * on to the model afterwards. advance_mailbox keeps the age that drives both the box's hop and its
 * reminders.
 */
#include "camp/views/DispatchView.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Clock.hpp"
#include "base/Utf8.hpp"
#include "camp/Dispatch.hpp"
#include "camp/views/CampScreenState.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "party/views/ItemTexts.hpp"
#include "shell/Controls.hpp"
#include "shell/Interface.hpp"
#include "shell/MainScene.hpp"
#include "shell/ModalView.hpp"
#include "world/RecoveryWindows.hpp"
#include "world/WorldTime.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr const char* HINTS = "1_提示文本表_Table";
// This text and the next serve twice: advance_mailbox shows them, and open_letters finds the
// toasts to drop by comparing with them. Both sides must use the same constant.
constexpr const char* LOOT_MAIL_NOTICE = "邮箱里有待领取的战利品。";
constexpr const char* OFFLINE_MAIL_NOTICE = "邮箱里有待查收的离线结算。";
constexpr const char* BUSY = "请先处理训练或战斗结果";
constexpr int64_t NEW_LETTER_NOTICE = 121;
constexpr int64_t EMPTY_MAILBOX_NOTICE = 120;
// Inside the book paper's border.
constexpr double LEFT = 165;
// The book's paper and the roster's panel are light: their writing is
// darker than the panels' ink.
constexpr Color PAPER_INK{0.24f, 0.18f, 0.12f, 1};
constexpr double TEXT_WIDTH = 430;
// Counts under the reward cells, outlined where they run onto the panel.
constexpr Color COUNT_INK{0.708f, 0.631f, 0.505f, 1};
constexpr Color COUNT_OUTLINE{0.16f, 0.12f, 0.09f, 1};
// Headings on the window's light plate.
constexpr Color HEADING_INK{0.22f, 0.17f, 0.12f, 1};

std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), UI_TEXTS, row);
}

// Takes a const scene but returns a mutable state, which lets const methods such as mailbox_rect
// share it with those that write.
CampScreenState& mail(const MainScene& s) { return s.state<CampScreenState>(); }

// Loot mail is told by its shape: it needs both an items array and an expires_at. A letter lacking
// either is treated as a plain one with xp and gold.
bool is_loot(const Value& letter) { return get(letter, "items").is_array() && letter.contains("expires_at"); }

bool expedition_deferred(const MainScene& s) { return !get_object(s.model->world_time, "pending_expedition").empty(); }

// The offline claim must wait in both cases: while the model is busy, and while an expedition's
// outcome is still held in pending_expedition.
bool settle_blocked(const MainScene& s) { return WorldTime::busy(*s.model) || expedition_deferred(s); }

const Value& offline_items(const MainScene& s) { return get_array(s.model->world_time, "pending_loot"); }

// The order ranks the flags: lost hides advance, and advance hides at_bottom, so a report with
// several set gets a single phrase.
std::string outcome_text(const Value& report) {
  if (get_bool(report, "lost")) return "途中迷路";
  if (get_bool(report, "advance")) return "发现新道路";
  if (get_bool(report, "at_bottom")) return "已到当前最深处";
  return "顺利归来";
}

}  // namespace

// ---------------------------------------------------------------- rows

std::vector<DispatchView::MailRow> DispatchView::mail_book_rows(const MainScene& s) {
  std::vector<MailRow> rows;
  if (!s.model) return rows;
  // The offline settlement comes first and has a null letter. Code that reads row.letter must
  // therefore test offline or the pointer beforehand.
  if (WorldTime::has_offline_mail(*s.model)) rows.push_back({true, nullptr});
  // The row stores the pointer it was given, not a copy of the letter, so rows are fetched anew
  // after a claim instead of being kept across it.
  for (const Value* l : Dispatch::arrived(*s.model)) rows.push_back({false, l});
  return rows;
}

std::optional<DispatchView::MailRow> DispatchView::current_mail(const MainScene& s) {
  const std::vector<MailRow> rows = mail_book_rows(s);
  if (rows.empty()) return std::nullopt;
  // A page past the end shows the last row: page 5 with three rows gives row 2. s.page itself is
  // left as it was, and the claim methods clamp it themselves.
  return rows[static_cast<size_t>(std::clamp<int64_t>(s.page, 0, static_cast<int64_t>(rows.size()) - 1))];
}

bool DispatchView::mail_has_reward(const MainScene& s, const MailRow& row) {
  // Sales, experience and gold in the report do not count here. Without pending loot the
  // settlement has no claim button, and close_mail settles it on the way out.
  if (row.offline) return !offline_items(s).empty();
  if (!row.letter) return false;
  if (is_loot(*row.letter)) return !get_array(*row.letter, "items").empty();
  return get_real(*row.letter, "xp") > 0 || get_real(*row.letter, "gold") > 0;
}

std::string DispatchView::local_expiry(int64_t expires_at, int offset_minutes) {
  const LocalDate d = Clock::date_of(expires_at, offset_minutes);
  char out[32];
  // The usual result, such as 2031-04-09 08:05, takes 16 characters and a terminator, well inside
  // the 32 bytes; snprintf would cut a longer one.
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d", d.year, d.month, d.day, d.hour, d.minute);
  return out;
}

// ---------------------------------------------------------------- navigation

void DispatchView::remember_return() {
  MainScene& s = *ui;
  CampScreenState& c = mail(s);
  c.letters_return_screen = s.screen;
  c.letters_return_page = s.page;
  // The member matters when the way back leads to the party screen; from elsewhere 0 is stored so
  // no older uid lingers.
  c.letters_return_member = s.screen == "party" ? s.selection.selected_actor_uid : 0;
  c.letters_return_member_parent = s.member_return_screen;
  c.letters_return_inventory_parent = s.inventory_parent_screen;
}

void DispatchView::open_letters() {
  MainScene& s = *ui;
  if (!s.model) return;
  CampScreenState& c = mail(s);
  // Forgetting the last shown letter lets draw_plain_letter ask for a read mark again, even if the
  // same letter comes up first.
  displayed_letter = 0;
  // Opened from the roster, the book remembers the roster's page; from another screen it stores
  // -1. If the book is already open, the value stays, or the way back to the roster would be lost.
  if (s.screen != "letters") c.frontline_mail_page = s.screen == "frontline" ? s.page : -1;
  // The roster is a stop between, not an origin. Skipping it here keeps the screen from which the
  // roster was entered.
  if (s.screen != "letters" && s.screen != "frontline") remember_return();
  c.letters_error.clear();
  // The mailbox's own reminders are answered by opening it.
  const std::string new_letter = Messages::render(*s.model, NEW_LETTER_NOTICE);
  // An empty rendered text is kept out of the comparison, since it would match each queued toast
  // that has no text.
  auto mail_toast = [&](const std::string& t) {
    return t == LOOT_MAIL_NOTICE || t == OFFLINE_MAIL_NOTICE || (!new_letter.empty() && t == new_letter);
  };
  Value kept = Value::array();
  for (const Value& e : s.notices.toast_queue)
    if (!mail_toast(get_text(e, "text"))) kept.push_back(e);
  s.notices.toast_queue = std::move(kept);
  // The toast on display is held apart from the queue, so it needs its own check, and its
  // remaining time is cleared with it.
  if (!s.notices.toast.empty() && mail_toast(s.notices.toast)) {
    s.notices.toast.clear();
    s.notices.toast_left = 0;
  }
  if (WorldTime::has_offline_mail(*s.model)) s.offline_presented = true;
  const bool waiting = !mail_book_rows(s).empty();
  s.go("letters");
  if (waiting) s.play_ui_sound("card", 1.5);
}

void DispatchView::open_frontline() {
  MainScene& s = *ui;
  if (s.screen != "letters" && s.screen != "frontline") remember_return();
  s.go("frontline");
}

void DispatchView::return_from_letters() {
  MainScene& s = *ui;
  CampScreenState& c = mail(s);
  // Going back takes two steps when the book lies over the roster: first to the roster page it
  // covered, then, from the roster itself, to the remembered screen.
  if (s.screen == "letters" && c.frontline_mail_page >= 0) {
    const int64_t at = c.frontline_mail_page;
    c.frontline_mail_page = -1;
    s.go("frontline", "", at);
    return;
  }
  c.frontline_mail_page = -1;
  const std::string to = c.letters_return_screen;
  if (to == "party") {
    // Back to the member, unless they left the party meanwhile.
    if (!s.model || s.model->member_by_uid(c.letters_return_member).empty()) return s.go("adventure");
    // The selection is restored before the screen change, so the party screen opens on the member
    // it was left with.
    s.model->selected_member = c.letters_return_member;
    return s.go("party", c.letters_return_member_parent);
  }
  if (to == "inventory") {
    s.inventory_parent_screen = c.letters_return_inventory_parent;
    return s.go("inventory", "", c.letters_return_page);
  }
  // With nothing remembered, or with one of the two mail screens remembered, returning would lead
  // nowhere or back into the mail, so the camp screen is used.
  s.go(to.empty() || to == "letters" || to == "frontline" ? "adventure" : to);
}

void DispatchView::move_mail_page(int64_t delta) {
  MainScene& s = *ui;
  const auto rows = static_cast<int64_t>(mail_book_rows(s).size());
  // The inner max keeps the upper bound at 0 for an empty book; std::clamp must not get a bound of
  // -1 below its lower one. On the last of three rows, page 2 plus 1 stays 2.
  s.page = std::clamp<int64_t>(s.page + delta, 0, std::max<int64_t>(0, rows - 1));
  mail(s).letters_error.clear();
  s.rebuild();
  s.invalidate_ui();
}

// ---------------------------------------------------------------- claims

// The refusal stays in the book; it is marked as told so no toast repeats it.
bool DispatchView::claim_refused() {
  MainScene& s = *ui;
  mail(s).letters_error = s.model->last_error;
  s.reported_error = s.model->last_error;
  return true;
}

void DispatchView::claim_loot_mail(int64_t id) {
  MainScene& s = *ui;
  mail(s).letters_error.clear();
  if (!Dispatch::claim_loot(*s.model, id)) claim_refused();
  // A claimed mail may leave the list, so the page is fitted to the new length: claiming row 2 of
  // three leaves two rows and moves the page to 1.
  s.page = std::clamp<int64_t>(s.page, 0, std::max<int64_t>(0, static_cast<int64_t>(mail_book_rows(s).size()) - 1));
  s.rebuild();
  s.invalidate_ui();
}

void DispatchView::claim_offline_mail() {
  MainScene& s = *ui;
  CampScreenState& c = mail(s);
  c.letters_error.clear();
  // Three outcomes leave a message: settling is blocked and no claim is tried, the model refuses,
  // or the claim succeeds but part of the loot finds no room.
  if (settle_blocked(s)) {
    c.letters_error = BUSY;
  } else if (!WorldTime::claim(*s.model)) {
    claim_refused();
  } else if (!offline_items(s).empty()) {
    c.letters_error = "仓库已满，剩余物资保留在邮件中";
  }
  s.page = std::clamp<int64_t>(s.page, 0, std::max<int64_t>(0, static_cast<int64_t>(mail_book_rows(s).size()) - 1));
  s.rebuild();
  s.invalidate_ui();
}

void DispatchView::claim_mail_book() {
  MainScene& s = *ui;
  mail(s).letters_error.clear();
  const std::vector<MailRow> rows = mail_book_rows(s);
  // Loot mail is left out because it is claimed by id through claim_loot_mail. With no plain
  // letter in the list there is nothing to claim here, and the book simply closes.
  const bool any_letter = std::any_of(rows.begin(), rows.end(),
                                      [](const MailRow& r) { return r.letter && !is_loot(*r.letter); });
  if (!any_letter) return return_from_letters();
  // No id is passed, unlike in close_mail, which names the one letter being shown.
  if (!Dispatch::claim(*s.model)) {
    claim_refused();
    s.rebuild();
    s.invalidate_ui();
    return;
  }
  const Value& last = s.model->events.empty() ? Value::object() : s.model->events.back();
  // The flag comes from the newest event after the claim and is read before leaving the book, so
  // the notice can follow on the screen returned to.
  const bool shared = get_bool(get(last, "details"), "shared");
  return_from_letters();
  if (shared) s.show_source_notice(118);
}

void DispatchView::close_mail() {
  MainScene& s = *ui;
  const std::optional<MailRow> row = current_mail(s);
  // A mail that still holds a reward is not claimed by closing: the book shuts and the mail waits.
  if (row && !mail_has_reward(s, *row)) {
    // A mail with nothing to take is settled on the way out.
    if (row->offline && !settle_blocked(s)) {
      claim_offline_mail();
      // A refusal or leftover loot keeps the book open, otherwise its message would vanish with
      // it. When settling is blocked the branch is skipped and the book closes with the settlement
      // still waiting.
      if (!mail(s).letters_error.empty()) return;
    } else if (row->letter && !is_loot(*row->letter)) {
      mail(s).letters_error.clear();
      if (!Dispatch::claim(*s.model, get_int(*row->letter, "id"))) {
        claim_refused();
        s.rebuild();
        s.invalidate_ui();
        return;
      }
    }
  }
  return_from_letters();
}

Rect DispatchView::close_mail_rect(bool reward) const {
  if (reward) return MAIL_CLOSE;
  // Without a claim button the close button stretches from its own left edge to the claim button's
  // right edge, filling the place of both.
  return {MAIL_CLOSE.x, MAIL_CLOSE.y, MAIL_CLAIM.right() - MAIL_CLOSE.x, MAIL_CLOSE.h};
}

void DispatchView::mark_letter_read() {
  if (!read_pending || !ui) return;
  // Cleared before the checks, so one painting leads to at most one attempt and a failed mark does
  // not raise its error again on later calls.
  read_pending = false;
  MainScene& s = *ui;
  if (!s.model || s.screen != "letters" || displayed_letter == 0) return;
  const std::optional<MailRow> row = current_mail(s);
  // The page may have turned or the letter gone since it was painted; the mark is made only if the
  // row shown now still has the painted id.
  if (!row || !row->letter || get_int(*row->letter, "id") != displayed_letter) return;
  if (!Dispatch::read_letter(*s.model, displayed_letter)) s.notify(s.model->last_error);
}

// ---------------------------------------------------------------- binding

bool DispatchView::bind_panel() {
  if (!ui || !ui->model) return false;
  MainScene* s = ui;
  if (s->screen == "frontline") {
    s->hit("letters_return", frontline_return_rect(), [this] { return_from_letters(); });
    const Value& roster = get_array(s->model->dispatch, "roster");
    const int64_t first = s->page * ROSTER_ROWS;
    for (int64_t i = 0; i < ROSTER_ROWS && first + i < static_cast<int64_t>(roster.size()); ++i) {
      // The uid is captured by value, so a click still names the same warrior if the roster has
      // shifted since binding.
      const int64_t uid = get_int(get(roster, first + i), "uid");
      // Touch rows share the 49 step of draw_frontline: row 1 spans 914 to 959, around its text at
      // 940.
      s->hit("frontline_" + std::to_string(uid), {95, 865 + 49.0 * static_cast<double>(i), 505, 45},
             [this, uid] { frontline_dialog(uid); });
    }
    if (static_cast<int64_t>(roster.size()) > ROSTER_ROWS) s->popup.pagination();
    return false;
  }
  if (s->screen != "letters") return false;
  const std::optional<MailRow> row = current_mail(*s);
  const bool reward = row && mail_has_reward(*s, *row);
  // A reward implies a row, and a row that is not offline then has a letter, since mail_has_reward
  // is false for a null one. The branches below rely on this when they dereference.
  if (reward && row->offline) {
    s->hit("offline_mail_claim", MAIL_CLAIM, [this] { claim_offline_mail(); });
    // draw_letter_items shows three items, so the full list is offered from the fourth on.
    if (offline_items(*s).size() > 3)
      s->hit("offline_mail_details", OFFLINE_DETAILS, [this] { offline_dialog(); });
  } else if (reward && is_loot(*row->letter)) {
    const int64_t id = get_int(*row->letter, "id");
    s->hit("loot_mail_claim_" + std::to_string(id), MAIL_CLAIM, [this, id] { claim_loot_mail(id); });
  } else if (reward) {
    s->hit("letters_claim", MAIL_CLAIM, [this] { claim_mail_book(); }, {.click_cue = ui_cue::CLOSE});
  }
  s->hit("letters_close", close_mail_rect(reward), [this] { close_mail(); });
  const auto rows = static_cast<int64_t>(mail_book_rows(*s).size());
  // At either end the button has no target, though draw_mail_content still paints it, faded.
  if (s->page > 0)
    s->hit("mail_previous", CampScreenState::MAIL_PREVIOUS, [this] { move_mail_page(-1); }, {.click_cue = ui_cue::PAGE});
  if (s->page < rows - 1)
    s->hit("mail_next", CampScreenState::MAIL_NEXT, [this] { move_mail_page(1); }, {.click_cue = ui_cue::PAGE});
  return true;
}

// ---------------------------------------------------------------- painting

void DispatchView::paint() {
  if (!ui || !ui->model) return;
  if (ui->screen == "frontline") {
    ui->draw_panel_chrome();
    return draw_frontline(ui->page);
  }
  if (ui->screen == "letters") draw_mail_book();
}

void DispatchView::draw_mail_book() {
  MainScene& s = *ui;
  const int64_t under = mail(s).frontline_mail_page;
  // With a roster page stored, the roster is painted first so that it shows beneath the shade and
  // the book.
  if (under >= 0) {
    s.draw_panel_chrome();
    draw_frontline(under);
  }
  s.paint_popup([this, &s] {
    s.draw_popup_shade();
    draw_mail_content();
  });
}

void DispatchView::mail_text(const std::string& value, double y, Color color, int size) {
  ui->text(value, LEFT, y, size, color, TEXT_WIDTH);
}

void DispatchView::draw_mail_content() {
  MainScene& s = *ui;
  s.sprite("msgbook_3", 93, 264.5, 564, 739);
  s.text("信件", 93, 327, 32, palette::BRIGHT, 564, MainScene::ALIGN_CENTER);
  const std::vector<MailRow> rows = mail_book_rows(s);
  const std::optional<MailRow> row = current_mail(s);
  if (!row) {
    s.text(Messages::render(*s.model, EMPTY_MAILBOX_NOTICE), LEFT, 410, MAIL_TEXT_SIZE, palette::DIM, TEXT_WIDTH);
  } else if (row->offline) {
    draw_offline_letter();
  } else if (is_loot(*row->letter)) {
    draw_loot_letter(*row->letter);
  } else {
    draw_plain_letter(*row->letter);
  }
  const std::string& error = mail(s).letters_error;
  if (!error.empty()) s.text(error, LEFT, 778, MAIL_ERROR_TEXT_SIZE, palette::GOLD, 461, MainScene::ALIGN_CENTER);
  if (rows.size() > 1) {
    const bool back = s.page > 0, forward = s.page < static_cast<int64_t>(rows.size()) - 1;
    const Rect p = CampScreenState::MAIL_PREVIOUS, n = CampScreenState::MAIL_NEXT;
    // The offsets are looked up by the ids used in bind_panel, so these names must stay the same
    // in both places for the picture to follow its button.
    const double py = p.y + s.ui_button_offset("mail_previous"), ny = n.y + s.ui_button_offset("mail_next");
    s.sprite("btn_14_0", p.x, py, p.w, p.h, back ? WHITE : WHITE.with_alpha(0.6f));
    s.sprite("btn_15_0", n.x, ny, n.w, n.h, forward ? WHITE : WHITE.with_alpha(0.6f));
    s.text(ui_text(s, 33), p.x + 5, py + p.h / 2, 28, back ? palette::INK : palette::DIM, p.w, MainScene::ALIGN_CENTER);
    s.text(ui_text(s, 34), n.x - 5, ny + n.h / 2, 28, forward ? palette::INK : palette::DIM, n.w,
           MainScene::ALIGN_CENTER);
  }
  // The same test as in bind_panel decides the claim button and the width of the close button,
  // keeping the drawing and the targets in step.
  const bool reward = row && mail_has_reward(s, *row);
  s.text_button("btn_3_0", close_mail_rect(reward), "返回", 28);
  if (reward) {
    const bool letter = row->letter && !is_loot(*row->letter);
    s.text_button("btn_3_0", MAIL_CLAIM, letter ? ui_text(s, 222) : "领取附件", 28);
  }
}

void DispatchView::draw_letter_items(const Value& items, double y) {
  MainScene& s = *ui;
  for (int64_t i = 0; i < 3 && i < static_cast<int64_t>(items.size()); ++i) {
    const Value& item = get(items, i);
    // Rows are 48 apart; the offline letter starts at 594, so its items stand at 594, 642 and 690,
    // clear of the line at 730.
    const double at = y + 48.0 * static_cast<double>(i);
    s.sprite(get_text(item, "icon"), LEFT, at - 18, 36, 36);
    s.text(item_display_name(s, item), LEFT + 47, at, MAIL_TEXT_SIZE, PAPER_INK, 385);
  }
}

void DispatchView::draw_offline_letter() {
  MainScene& s = *ui;
  const Value& report = get_object(s.model->world_time, "last_report");
  // Loot can wait without a report; then the item list alone is drawn.
  if (!report.empty()) {
    mail_text("结算日期 " + get_text(report, "date"), 389, palette::DIM);
    mail_text(TextFormat::replace_values("售酒收入 %d G（已入账）", {Value(TextFormat::gold(get(report, "sales")))}),
              431, PAPER_INK);
    // A report with no days has no expedition to tell of, so the date and the sales line stand
    // alone.
    if (get_int(report, "days") > 0) {
      mail_text(TextFormat::replace_values("迷宫 %d 层探险 · %d",
                                           {Value(get_int(report, "floor")), Value(outcome_text(report))}),
                473, PAPER_INK);
      mail_text(TextFormat::replace_values("经验 %d  ·  金币 %d G", {Value(TextFormat::number(get(report, "xp"), 2)),
                                                                      Value(TextFormat::gold(get(report, "gold")))}),
                515, palette::DIM);
    }
  }
  const Value& items = offline_items(s);
  if (!items.empty()) {
    s.text(TextFormat::replace_values("待领取 %d 件", {Value(static_cast<int64_t>(items.size()))}), LEFT, 551,
           MAIL_TEXT_SIZE, PAPER_INK, 280);
    if (items.size() > 3) {
      // The rectangle is copied so the press offset shifts the drawing without touching the shared
      // constant used for the target.
      Rect r = OFFLINE_DETAILS;
      r.y += s.ui_button_offset("offline_mail_details");
      s.text_button("btn_3_0", r, "查看全部", 22);
    }
    draw_letter_items(items, 594);
  }
  if (expedition_deferred(s)) mail_text("探险收益将在训练或战斗结束后结算。", 730, palette::DIM);
}

void DispatchView::draw_loot_letter(const Value& letter) {
  MainScene& s = *ui;
  mail_text(get_text(letter, "name"), 407, PAPER_INK);
  std::vector<std::string> lines = s.wrap_lines(get_text(letter, "text"), MAIL_TEXT_SIZE, TEXT_WIDTH);
  // Longer text is cut to two lines so the items and the count at 683 keep their places.
  if (lines.size() > 2) lines.resize(2);
  for (size_t i = 0; i < lines.size(); ++i) mail_text(lines[i], 458 + 32.0 * static_cast<double>(i), palette::DIM);
  const Value& items = get_array(letter, "items");
  // One line of text puts the items at 518 and two lines at 550. The max guards the empty text:
  // size_t 0 minus 1 would wrap to a huge number.
  draw_letter_items(items, 518 + 32.0 * static_cast<double>(std::max<size_t>(lines.size(), 1) - 1));
  mail_text(TextFormat::replace_values("待领取 %d 件", {Value(static_cast<int64_t>(items.size()))}), 683,
            PAPER_INK);
  mail_text("到期时间 " + local_expiry(get_int(letter, "expires_at"), s.model->clock().tz_offset_minutes()), 730,
            palette::DIM);
}

void DispatchView::draw_plain_letter(const Value& letter) {
  MainScene& s = *ui;
  mail_text(ui_text(s, 219), 389, palette::DIM);
  mail_text(get_text(letter, "name"), 436, PAPER_INK);
  const std::string body = get_text(letter, "text");
  for (size_t i = 0; i < 4; ++i) {
    // Lines are cut by character count, not by width: 15 to a line and four lines, so at most 60
    // characters appear. A text of 20 gives lines of 15 and 5, and the empty third piece ends the
    // loop.
    const std::string line = utf8::substr(body, i * 15, 15);
    if (line.empty()) break;
    mail_text(line, 487 + 40.0 * static_cast<double>(i), palette::DIM);
  }
  const double xp = get_real(letter, "xp"), gold = get_real(letter, "gold");
  mail_text(ui_text(s, 220), 674, PAPER_INK);
  mail_text(ui_text(s, 221), 722, PAPER_INK);
  // An amount of zero shows a text row in place of a number, here and for the gold below.
  s.text(xp > 0 ? "x" + TextFormat::number(xp) : ui_text(s, 123), 284, 674, MAIL_TEXT_SIZE, PAPER_INK, 321);
  s.text(gold > 0 ? TextFormat::gold(gold) + "G" : ui_text(s, 123), 284, 722, MAIL_TEXT_SIZE, PAPER_INK, 321);
  const int64_t id = get_int(letter, "id");
  // Comparing with displayed_letter limits the request to once per showing, although this runs at
  // each painting and the letter may remain unread if the mark fails.
  if (!get_bool(letter, "read") && displayed_letter != id) {
    displayed_letter = id;
    read_pending = true;
  }
}

// ---------------------------------------------------------------- the mailbox

double DispatchView::mailbox_x(double camera, double safe_left, bool hold) {
  // The box moves 1.5 units left for each unit of camera: camera -270 puts it at 537, camera 0 at
  // 537 - 405 = 132. MAILBOX_FLOOR stops it from going further left than that limit.
  const double x = std::max(MAILBOX_FLOOR, 537 - (270 + camera) * 1.5);
  // x is the centre of a box 42 wide, so holding it at safe_left + 41 leaves its left edge 20
  // inside the safe area.
  return hold && x < safe_left + 41 ? safe_left + 41 : x;
}

double DispatchView::mailbox_hop(double age) {
  if (age < 3) return 0;
  // After three quiet seconds a 3.6 second cycle repeats: two hops of 0.4 seconds, then 2.8
  // seconds of rest.
  const double t = std::fmod(age - 3, 3.6);
  if (t >= 0.8) return 0;
  const double hop = std::fmod(t, 0.4);
  if (hop < 0.2) {
    // Both halves are parabolas meeting at the top, 15. At age 3.1 hop is 0.1 and rise 0.5, giving
    // 15 * 0.75 = 11.25; at 3.2 the falling half starts from the full 15.
    const double rise = 1 - hop / 0.2;
    return 15 * (1 - rise * rise);
  }
  const double fall = (hop - 0.2) / 0.2;
  return 15 * (1 - fall * fall);
}

bool DispatchView::mailbox_ready(const RuntimeState& m) {
  return WorldTime::has_offline_mail(m) || Dispatch::any_arrived(m);
}

bool DispatchView::mailbox_visible() const {
  const MainScene& s = *ui;
  return s.model && s.camp_wandering() && !s.title_flow.title_presentation();
}

bool DispatchView::mailbox_interactive() const {
  const MainScene& s = *ui;
  // "letters" is absent from the list, so the open book has no mailbox target behind it even while
  // the box is still drawn.
  static const std::vector<std::string> screens = {"adventure", "team",       "inventory", "shop",  "settings",
                                                   "frontline", "formations", "auras",     "party", "equipment_pick"};
  return mailbox_visible() && !s.modal_open() && !s.title_flow.startup.entry_running() && !s.tavern_passage.active() &&
         !s.battle_transition_active() && s.renovation_age < 0 &&
         std::find(screens.begin(), screens.end(), s.screen) != screens.end() && s.camera_context() == "camp";
}

Rect DispatchView::mailbox_rect() const {
  const MainScene& s = *ui;
  const bool roster = s.screen == "frontline" || (s.screen == "letters" && mail(s).frontline_mail_page >= 0);
  // The box is held in view for the roster, also when it lies under the book, and for offline or
  // loot mail. Plain letters alone let it scroll off with the camera.
  const bool hold = roster || WorldTime::has_offline_mail(*s.model) || Dispatch::has_loot_mail(*s.model);
  const double x = mailbox_x(s.camp_camera(), s.safe_screen_rect().x, hold);
  // The hop is subtracted because y grows downward: the top edge rests at 569 and rises to 554 at
  // the peak.
  return {x - 21, 569 - mailbox_hop(mail(s).mailbox_age), 42, 30};
}

// Cut to the screen: the part beyond its edge cannot be touched (a box
// scrolled away keeps an empty target, so its notices still come).
Rect DispatchView::mailbox_hit_rect() const {
  const Rect r = mailbox_rect();
  const Rect view = ui->screen_rect();
  // A margin of 22 on each side turns the 42 by 30 picture into an 86 by 74 target before the cut
  // to the screen.
  const double left = std::max(r.x - 22, view.x), right = std::min(r.right() + 22, view.right());
  const double top = std::max(r.y - 22, view.y), bottom = std::min(r.bottom() + 22, view.bottom());
  return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

void DispatchView::bind_mailbox() {
  if (!ui || !ui->model || !mailbox_interactive()) return;
  ui->hit("mailbox", mailbox_hit_rect(), [this] { open_letters(); });
}

void DispatchView::advance_mailbox(double delta) {
  MainScene& s = *ui;
  if (!s.model || !s.live_game) return;
  // Rebuilds when the target's presence disagrees with what the screen now allows, so a window or
  // transition that starts or ends adds or removes it.
  if (mailbox_interactive() != (s.find_hit("mailbox") != nullptr)) s.rebuild();
  CampScreenState& c = mail(s);
  // Hidden or empty, the box starts over: the next mail again waits one second for its notice and
  // three for its first hop.
  if (!mailbox_visible() || !mailbox_ready(*s.model)) {
    c.mailbox_age = 0;
    c.mailbox_notice_at = 1;
    return;
  }
  // Holding the box stops its clock, so it does not hop under the pointer and no reminder falls
  // due meanwhile.
  if (!s.pointer.control_held("mailbox")) c.mailbox_age += delta;
  if (s.find_hit("mailbox")) {
    // The age also grows while there is no target, so an overdue reminder comes once the box can
    // be touched again. The next is counted from now: shown at 1.02, it returns at 61.02.
    if (c.mailbox_age >= c.mailbox_notice_at) {
      c.mailbox_notice_at = c.mailbox_age + 60;
      // One reminder speaks for all waiting mail, with offline settlements before loot and loot
      // before plain letters.
      if (WorldTime::has_offline_mail(*s.model)) {
        s.notify(OFFLINE_MAIL_NOTICE);
      } else if (Dispatch::has_loot_mail(*s.model)) {
        s.notify(LOOT_MAIL_NOTICE);
      } else {
        s.notify(Messages::render(*s.model, NEW_LETTER_NOTICE), Messages::duration(*s.model, NEW_LETTER_NOTICE));
        s.notices.play_notice_sound(NEW_LETTER_NOTICE);
      }
    }
    // The target is moved on every advance because the hop and the camera shift the box without a
    // rebuild.
    s.move_hit("mailbox", mailbox_hit_rect());
  }
}

void DispatchView::draw_mailbox() {
  if (!ui || !ui->model || !mailbox_visible()) return;
  // Taken from the same rectangle as the target, so picture and touch area hop together; the press
  // offset moves the picture alone.
  const Rect r = mailbox_rect();
  ui->sprite("letter", r.x, r.y + ui->ui_button_offset("mailbox"), r.w, r.h);
}

// ---------------------------------------------------------------- the roster

Rect DispatchView::frontline_return_rect() const {
  FeatureView* camp = ui->feature_view("Adventure");
  // Without the camp view the rectangle is empty, so callers get a button of no size rather than a
  // null access.
  return camp ? camp->region("Frontline") : Rect{};
}

int64_t DispatchView::roster_last_page(const MainScene& s) {
  const auto n = static_cast<int64_t>(get_array(s.model->dispatch, "roster").size());
  // Subtracting one keeps a full page from opening an empty one after it: exactly ROSTER_ROWS
  // warriors give last page 0, and one more gives 1.
  return n == 0 ? 0 : (n - 1) / ROSTER_ROWS;
}

void DispatchView::frontline_dialog(int64_t uid) {
  MainScene& s = *ui;
  for (const Value& u : get_array(s.model->dispatch, "roster")) {
    // If the uid has left the roster by the time of the click, the loop ends without a match and
    // no window opens.
    if (get_int(u, "uid") != uid) continue;
    const std::string rank = as_text(s.model->cell(Dispatch::RANKS, get_int(u, "rank", 1), 1));
    s.show_dialog(get_text(u, "name"),
                  TextFormat::replace_values(
                      "职位：%d\n伤害评分 %d\n防御评分 %d\n剩余服役次数 %d\n累计立功 %d 次\n\n前线服役无法召回小队。",
                      {Value(rank), Value(TextFormat::number(get(u, "attack"), 3)),
                       Value(TextFormat::number(get(u, "defense"), 3)), Value(get_int(u, "remaining")),
                       Value(get_int(u, "merits"))}),
                  "plain");
    s.rebuild();
    return;
  }
}

// The page is a parameter because s.page counts letters while the book is open; draw_mail_book
// passes the stored roster page instead.
void DispatchView::draw_frontline(int64_t page) {
  MainScene& s = *ui;
  s.draw_navigation(0, "frontline");
  s.text("前线服役", 95, 816, 40, PAPER_INK);
  const Rect back = frontline_return_rect();
  s.text_button("btn_3_0", back, "返回", 22);
  const Value& roster = get_array(s.model->dispatch, "roster");
  if (roster.empty()) s.text("暂无服役勇者", 95, 922, 28, palette::DIM);
  const int64_t first = page * ROSTER_ROWS;
  for (int64_t i = 0; i < ROSTER_ROWS && first + i < static_cast<int64_t>(roster.size()); ++i) {
    const Value& u = get(roster, first + i);
    const double y = 891 + 49.0 * static_cast<double>(i);
    s.text(utf8::left(get_text(u, "name"), 10), 95, y, 26, PAPER_INK);
    const std::string rank = as_text(s.model->cell(Dispatch::RANKS, get_int(u, "rank", 1), 1));
    // The width makes the right-aligned text end 8 short of the return button's right edge,
    // starting from 300.
    s.text(rank + TextFormat::replace_values(" · %d次", {Value(get_int(u, "remaining"))}), 300, y, 23, palette::DIM,
           back.right() - 8 - 300, MainScene::ALIGN_RIGHT);
  }
  if (static_cast<int64_t>(roster.size()) > ROSTER_ROWS) {
    const int64_t last = roster_last_page(s);
    const Rect previous = s.popup.page_button_rect(90), next = s.popup.page_button_rect(360);
    s.text_button("btn_4_0", previous, "上一页", 30, page > 0 ? palette::INK : palette::DIM);
    s.text_button("btn_5_0", next, "下一页", 30, page < last ? palette::INK : palette::DIM);
  }
}

// ---------------------------------------------------------------- the offline report window

std::string DispatchView::offline_status(const MainScene& s) {
  // One line has room for one message, so the order is its priority: the claim's error, the
  // postponed expedition, loot still waiting, then sales. With none of them the line stays empty.
  if (const std::string error = get_text(s.modal, "error"); !error.empty()) return error;
  if (expedition_deferred(s)) return "探险收益将在训练或战斗结束后结算。";
  if (const auto waiting = static_cast<int64_t>(offline_items(s).size()); waiting > 0)
    return TextFormat::replace_values("待入库物资 %d 件", {Value(waiting)});
  const Value& report = get_object(s.model->world_time, "last_report");
  if (get_real(report, "sales") > 0)
    return TextFormat::replace_values("售酒收入 %dG（已计入）", {Value(TextFormat::gold(get(report, "sales")))});
  return "";
}

void DispatchView::draw_offline_rewards() {
  MainScene& s = *ui;
  if (!s.model) return;
  const RuntimeState& m = *s.model;
  const Value& report = get_object(m.world_time, "last_report");
  s.draw_popup_shade();
  s.nine_panel("msgbox_3", {93, 380.5, 564, 507});
  s.text(get_text(s.modal, "title"), 93, 456, 36, HEADING_INK, 564, MainScene::ALIGN_CENTER);
  const ModalView::PageLayout pages = s.interface->overlay->modal_layout();
  const std::string message = get_text(s.modal, "message");
  // A message of more than 45 characters starts 20 higher to make room for its extra lines.
  const double top = utf8::length(message) > 45 ? 526 : 546;
  const Color ink = RecoveryWindows::color(m, report);
  // The report's closing line stands centred under an expedition's story.
  const bool centred_last = get_int(report, "days") > 0 && RecoveryWindows::result(m, report) != RecoveryWindows::FOUND;
  for (size_t i = 0; i < pages.lines.size(); ++i) {
    const double y = top + 40.0 * static_cast<double>(i);
    // Index 3 is the fourth line, at 666 when the text starts at 546; the lines before it keep the
    // left margin.
    if (i == 3 && centred_last) {
      s.text(pages.lines[i], 93, y, 28, ink, 564, MainScene::ALIGN_CENTER);
    } else {
      s.text(pages.lines[i], 146, y, 28, ink, 458);
    }
  }
  // The page row first: the cells' counts run down onto it.
  if (s.interface && s.interface->overlay) s.interface->overlay->draw_detail_pagination(pages.page, pages.pages);
  const Value& rewards = get_array(s.modal, "rewards");
  Value held;
  for (int64_t i = 0; i < RecoveryWindows::CELLS_PER_PAGE; ++i) {
    const Rect r = RecoveryWindows::reward_rect(i);
    // Text and rewards turn together, as both use pages.page. Cells past the end of the list are
    // still painted, faded, so the grid keeps its shape.
    const int64_t at = pages.page * RecoveryWindows::CELLS_PER_PAGE + i;
    const bool filled = at < static_cast<int64_t>(rewards.size());
    s.sprite("iconbg_1", r.x, r.y, r.w, r.h, filled ? WHITE : WHITE.with_alpha(0.6f));
    if (!filled) continue;
    const Value& reward = get(rewards, at);
    // The id names the cell, not the reward, so the press offset and the hint apply to whatever
    // the current page puts there.
    const std::string id = "modal_offline_reward_" + std::to_string(i);
    s.sprite(get_text(reward, "icon"), r.x, r.y + 0.6 * s.ui_button_offset(id), r.w, r.h);
    if (get_bool(reward, "count")) {
      const Value& amount = get(reward, "amount");
      // Reward id 1 is written in the gold format; other counts are plain numbers.
      const std::string count = get_int(reward, "id") == 1 ? TextFormat::gold(amount) : TextFormat::number(amount);
      const Vec2 c{r.x + r.w, r.y + r.h / 2 + 25};
      // The outline is four copies shifted by 2; the inked number has to come after them or they
      // would cover it.
      for (Vec2 d : {Vec2{-2, 0}, Vec2{2, 0}, Vec2{0, -2}, Vec2{0, 2}})
        s.battle_number(count, {c.x + d.x, c.y + d.y}, 24, COUNT_OUTLINE, MainScene::ALIGN_RIGHT);
      s.battle_number(count, c, 24, COUNT_INK, MainScene::ALIGN_RIGHT);
    }
    // The held reward is only noted here and its hint drawn at the very end, so later cells, the
    // button and the status line cannot paint over it.
    if (s.pointer.reward_hint_control == id) held = reward;
  }
  s.text_button("btn_3_0", RecoveryWindows::OFFLINE_CONFIRM, ui_text(s, 89), 28);
  if (const std::string status = offline_status(s); !status.empty())
    s.text(status, 113, 865, 18, palette::DIM, 524, MainScene::ALIGN_CENTER);
  if (held.is_object()) s.draw_reward_hint(held);
}

}  // namespace tovel
