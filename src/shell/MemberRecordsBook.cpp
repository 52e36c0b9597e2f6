// A member's records: their share of the message log, the battle log or the
// training log, read in the shell's scrolling panel over the card they were
// opened from.
#include <algorithm>
#include <cstdio>

#include "base/Clock.hpp"
#include "model/MemberRecords.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "party/views/BooksScreenState.hpp"
#include "shell/Interface.hpp"
#include "shell/MainScene.hpp"
#include "shell/ModalView.hpp"
#include "shell/SystemView.hpp"

namespace tovel {

namespace {

constexpr Rect PAPER_CLOSE{144.5, 910.5, 461, 55};
constexpr Rect BATTLE_CLOSE{640, 32, 76, 65};
constexpr double TITLE_WIDTH = 460;
constexpr const char* LEFT_THE_PARTY = "已经离开队伍";

// Picks the log behind a category: 1 is the battle log, 2 the training log, and the rest, 0
// included, the message entries. Refreshing and syncing both go through here, so the size and tail
// they compare come from the same log.
const Value& record_source(const RuntimeState& m, int64_t category) {
  if (category == 1) return get_array(m.dungeon, "log");
  if (category == 2) return get_array(m.training, "log");
  return get_array(m.messages, "entries");
}

double title_width(MainScene& s, const std::string& text, int size) {
  return s.canvas_target().metrics().text_width(FontSlot::Ui, size, text);
}

}  // namespace

// Tabs are 145 wide and start 157.5 apart, which leaves a gap of 12.5. Index 2 starts at 460 and
// ends at 605, almost level with the right edge of the close button at 605.5.
Rect SystemView::category_rect(int64_t index) { return {145 + 157.5 * static_cast<double>(index), 357, 145, 36}; }

bool SystemView::records_from_battle() const { return ui && ui->member_return_screen == "battle"; }

// Formats month, day, hour and minute with two digits, shifted by the given offset: 7 March, five
// past nine in the morning, gives "[03/07 09:05]".
std::string SystemView::record_date_prefix(int64_t unix_seconds, int offset_minutes) {
  // Rows from saves older than the time stamps carry 0.
  if (unix_seconds == 0) return "[旧记录]";
  const LocalDate d = Clock::date_of(unix_seconds, offset_minutes);
  char out[48];
  std::snprintf(out, sizeof out, "[%02d/%02d %02d:%02d]", d.month, d.day, d.hour, d.minute);
  return out;
}

// A uid outside the roster leaves the screen and the book as they were. The name is stored beside
// the uid because the close notice still needs it once the member has left the roster.
void SystemView::open_member_records(int64_t uid) {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  const int64_t index = s.model->member_index(uid);
  if (index < 0) return;
  BooksScreenState& books = s.state<BooksScreenState>();
  books.record_member_uid = uid;
  books.record_member_name = get_text(get(s.model->members, static_cast<size_t>(index)), "name");
  // The first log shown follows the screen the card was opened from: battle gives 1, training
  // gives 2, everything else the messages.
  books.record_category = s.member_return_screen == "battle" ? 1 : s.member_return_screen == "training" ? 2 : 0;
  s.go("member_records");
  // The screen is checked again after go, so the rows are gathered only when the change really
  // took place.
  if (s.screen == "member_records") refresh_member_records();
}

// Takes a fresh snapshot of the rows and, with it, the size and last entry of the source log.
// These marks must be stored together with the snapshot, since sync_member_records compares them
// to decide whether the rows are stale.
void SystemView::refresh_member_records() {
  BooksScreenState& books = ui->state<BooksScreenState>();
  books.record_snapshot = MemberRecords::rows(*ui->model, books.record_member_uid, books.record_category);
  const Value& source = record_source(*ui->model, books.record_category);
  books.record_source_size = static_cast<int64_t>(source.size());
  // An empty log is marked by a null tail, which is what the sync tests for.
  books.record_source_tail = source.empty() ? Value() : source.back();
  books.record_to_bottom = ui->reading_panel && ui->reading_panel->visible();
  ui->rebuild();
  ui->invalidate_ui();
}

void SystemView::switch_record_category(int64_t category) {
  BooksScreenState& books = ui->state<BooksScreenState>();
  // Choosing the shown tab again does nothing, so its rows are not gathered anew. The range check
  // keeps the category a valid index for the three labels.
  if (category == books.record_category || category < 0 || category > 2) return;
  books.record_category = category;
  refresh_member_records();
}

// Catches log growth while the book is open, and returns cheaply when nothing moved. Unlike a
// refresh it updates the reading panel without rebuilding the screen.
void SystemView::sync_member_records() {
  if (!ui || !ui->model || !ui->live_game || ui->screen != "member_records") return;
  BooksScreenState& books = ui->state<BooksScreenState>();
  const Value& source = record_source(*ui->model, books.record_category);
  // Size alone would miss a log that drops its oldest row as it gains a new one: 200 rows before
  // and 200 after, but with a different last entry.
  const bool same_tail = source.empty() ? books.record_source_tail.is_null() : source.back() == books.record_source_tail;
  if (static_cast<int64_t>(source.size()) == books.record_source_size && same_tail) return;
  books.record_snapshot = MemberRecords::rows(*ui->model, books.record_member_uid, books.record_category);
  books.record_source_size = static_cast<int64_t>(source.size());
  books.record_source_tail = source.empty() ? Value() : source.back();
  // The panel keeps its place (or follows, resting at its end).
  ui->sync_reading_panel();
  ui->invalidate_ui();
}

// The order of the tests matters: a finished battle or training leads to its result screen even if
// the member has left, then a missing member leads back to the origin with a notice, and otherwise
// the member's card opens again.
void SystemView::close_member_records() {
  MainScene& s = *ui;
  if (!s.model) return s.go("party");
  const BooksScreenState& books = s.state<BooksScreenState>();
  const std::string origin = s.member_return_screen;
  if (origin == "battle" && get_text(s.model->dungeon, "state") == "finished") return s.go("dungeon_result");
  if (origin == "training" && get_text(s.model->training, "state") == "finished") return s.go("training_result");
  if (s.model->member_index(books.record_member_uid) < 0) {
    // Copied before the screen changes, as the notice is sent after it.
    const std::string name = books.record_member_name;
    s.go(origin.empty() || origin == "party" ? "adventure" : origin);
    s.notify(name + LEFT_THE_PARTY);
    return;
  }
  s.selection.select_member(books.record_member_uid);
}

// Wraps through a cache keyed by size, width and text, so the same line at two widths has two
// entries. The result is a reference into the cache, which a later call may clear: copy the lines
// out before calling again.
const std::vector<std::string>& SystemView::wrapped_record(const std::string& line, int size, double width) {
  BooksScreenState& books = ui->state<BooksScreenState>();
  const std::string key = std::to_string(size) + ":" + TextFormat::number(width) + ":" + line;
  if (auto it = books.record_wrap_cache.find(key); it != books.record_wrap_cache.end()) return it->second;
  if (books.record_wrap_cache.size() >= BooksScreenState::WRAP_CACHE_LIMIT) books.record_wrap_cache.clear();
  return books.record_wrap_cache.emplace(key, ui->wrap_lines(line, size, width)).first->second;
}

std::vector<std::string> SystemView::member_record_lines() {
  std::vector<std::string> out;
  if (!ui || !ui->model) return out;
  MainScene& s = *ui;
  const BooksScreenState& books = s.state<BooksScreenState>();
  const bool battle = records_from_battle();
  if (!battle) {
    const std::string title = books.record_member_name + "的记录";
    // A title too long for the header is put into the scrolling text instead, followed by a blank
    // line. draw_member_records makes the same measurement and then shows a short general title,
    // so both must use the same size and width.
    if (title_width(s, title, 32) > TITLE_WIDTH) {
      for (const std::string& line : wrapped_record(title, 28, TITLE_WIDTH)) out.push_back(line);
      out.emplace_back();
    }
  }
  if (books.record_snapshot.empty()) {
    out.push_back(std::string("暂无") + MemberRecords::LABELS[static_cast<size_t>(std::clamp<int64_t>(books.record_category, 0, 2))]);
    return out;
  }
  const int offset = s.services().clock ? s.services().clock->tz_offset_minutes() : 0;
  const double width = battle ? 590 : 440;
  for (const Value& row : books.record_snapshot) {
    // Message rows carry unix seconds and need the clock's offset to become a date; the times of
    // the two other logs go through time_prefix.
    const std::string prefix = books.record_category == 0 ? record_date_prefix(get_int(row, "time"), offset)
                                                           : time_prefix(get_real(row, "time"));
    for (const std::string& line : wrapped_record(prefix + " " + get_text(row, "text"), 28, width)) {
      out.push_back(line);
    }
  }
  return out;
}

// Paints one of two layouts, chosen by the same test as in bind_member_records, so that the touch
// areas lie on what is drawn.
void SystemView::draw_member_records() {
  MainScene& s = *ui;
  const BooksScreenState& books = s.state<BooksScreenState>();
  if (records_from_battle()) {
    const std::string title = TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0),
                                                    "1_翻译文本表_Table", 133);
    s.text(TextFormat::replace_values(title, {Value(books.record_member_name)}), 70, 73, 28, palette::INK, 562);
    s.text("×", 640, 65, 32, palette::INK, 76, MainScene::ALIGN_CENTER);
    draw_record_lines();
    return;
  }
  s.nine_panel("msgbook_3", {93, 264.5, 564, 739});
  std::string title = books.record_member_name + "的记录";
  if (title_width(s, title, 32) > TITLE_WIDTH) title = "人物历史";
  s.text(title, 145, 327, 32, palette::DIM, TITLE_WIDTH, MainScene::ALIGN_CENTER);
  for (int64_t c = 0; c < 3; ++c) {
    // The light plate needs the darker ink; the shown tab sits on the dark one.
    const char* label = MemberRecords::LABELS[static_cast<size_t>(c)];
    if (c == books.record_category) {
      s.text_button("btn_3_0", category_rect(c), label, 22, palette::INK);
    } else {
      s.nine_button(category_rect(c), label, 22, palette::DIM);
    }
  }
  s.text_button("btn_3_0", PAPER_CLOSE,
                TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), "1_翻译文本表_Table", 89),
                28, palette::INK);
  draw_record_lines();
}

void SystemView::draw_record_lines() {
  MainScene& s = *ui;
  if (s.reading_panel && s.interface && s.interface->overlay) s.interface->overlay->draw_reading_panel(*s.reading_panel);
}

bool SystemView::bind_member_records() {
  MainScene* s = ui;
  // The battle layout binds no tabs, so a book opened from there stays on the category it was
  // opened with.
  if (records_from_battle()) {
    s->hit("book_return", BATTLE_CLOSE, [this] { close_member_records(); }, {.click_cue = ui_cue::CLOSE});
    return true;
  }
  s->hit("book_return", PAPER_CLOSE, [this] { close_member_records(); }, {.click_cue = ui_cue::CLOSE});
  for (int64_t c = 0; c < 3; ++c) {
    // The index is captured by value, because the loop variable is gone by the time a tab is
    // tapped.
    s->hit("member_record_category_" + std::to_string(c), category_rect(c), [this, c] { switch_record_category(c); },
           {.click_cue = ui_cue::PAGE});
  }
  return true;
}

}  // namespace tovel
