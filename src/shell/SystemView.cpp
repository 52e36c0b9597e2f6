/*
 * Draws and handles the settings menu, the audio page, help, codex, statistics, records, messages
 * and battle log. paint() and the two bind methods branch on the scene's screen name, so a page
 * needs a branch for drawing and one for its hits. What the player has open sits in
 * BooksScreenState on the scene; handlers change it and then ask the scene to rebuild or redraw.
 * Messages and battle log work from a snapshot taken on entry or refresh, and share one page
 * number and one cache of wrapped lines.
 */
#include "shell/SystemView.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Clock.hpp"
#include "base/Utf8.hpp"
#include "heroes/Catalogue.hpp"
#include "arena/views/ArenaLobbyView.hpp"
#include "camp/views/CampScreenState.hpp"
#include "model/AudioSettings.hpp"
#include "model/HelpHints.hpp"
#include "model/LocalRecords.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "party/views/BooksScreenState.hpp"
#include "party/views/TeamView.hpp"
#include "shell/MainScene.hpp"
#include "shell/Routes.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
// Equals the four lines of 15 characters that draw_help_page() cuts for a page; the page count is
// wrong if only one of the two changes.
constexpr double HELP_PAGE_CHARACTERS = 60;
// The two topic tabs share the book's left edge without a gap: 264.5 + 369.5 = 634, where the next
// one starts, and 634 + 369.5 = 1003.5, the bottom of the book.
constexpr Rect PREVIOUS_TOPIC{64, 264.5, 73, 369.5};
constexpr Rect NEXT_TOPIC{64, 634, 73, 369.5};
constexpr const char* BOSS_TABLE = "4_BOSS配置表_Table";
constexpr Rect CODEX_TABS[3] = {{64, 264.5, 73, 248}, {64, 512.5, 73, 243}, {64, 755.5, 73, 248}};
// Text rows of the tab labels. CODEX_TABS, this array and CODEX_TAB_Y are all indexed by category,
// so their order must stay the same.
constexpr int64_t CODEX_TAB_ROWS[3] = {196, 226, 197};
constexpr double CODEX_TAB_Y[3] = {391, 634, 877};
constexpr Rect AUDIO_BACK{95, 1210, 461, 55};
constexpr Rect PAPER_CLOSE{144.5, 910.5, 461, 55};
constexpr Rect MESSAGE_CLOSE{640, 32, 76, 65};
constexpr Rect MESSAGE_RECT{0, 108, 750, 1226};
// Pixels of drag per scrolled message line, and also the limit below which a press and release
// still counts as a tap.
constexpr double DRAG_STEP = 5.0;
constexpr Rect PAPER_PREVIOUS{144.5, 826.5, 206, 55};
constexpr Rect PAPER_NEXT{399.5, 826.5, 206, 55};
constexpr Rect PAPER_REFRESH{475, 776, 130, 36};
// A drag that turns the battle log's pages must begin inside this area; it may end anywhere.
constexpr Rect PAPER_BODY{145, 410, 460, 370};
constexpr double PAPER_DRAG = 40.0;
constexpr Rect MESSAGE_REFRESH{500, 32, 120, 65};
constexpr const char* READ_MARK_REFUSED = "已读状态保存失败，请稍后更新。";
constexpr const char* CHANNEL_LABELS[3] = {"总音量", "背景音乐", "动作音效"};
constexpr double FIGURE_FPS = 4.0;
// The light plates of the nine-slice buttons need the darker ink to read.
constexpr Color PLATE_INK = palette::DIM;

// Used for both drawing and binding, so a button and its hit area cannot drift apart. Rows are 57
// px apart: channel 2 lies at 858 + 114 = 972.
Rect volume_button(size_t channel, bool up) {
  return {up ? 500.0 : 300.0, 858 + 57.0 * static_cast<double>(channel), 50, 42};
}

std::string on_off(bool on) { return on ? "开" : "关"; }

std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), UI_TEXTS, row);
}

}  // namespace

// The test on `from` keeps the snapshot and the reading position when the scene enters the page it
// is already on. Arriving from elsewhere takes a new snapshot, which also replaces what the other
// of these two pages left in the shared fields.
void SystemView::on_enter(const std::string& from, const std::string& to) {
  if (ui && ui->live_game && to == "messages" && from != "messages") refresh_messages();
  if (ui && ui->live_game && to == "battle_log" && from != "battle_log") refresh_battle_log();
  // A codex opened anew starts at its first category and page.
  if (!ui || !ui->live_game || to != "codex") return;
  BooksScreenState& books = ui->state<BooksScreenState>();
  books.codex_category = 0;
  // One page number for each category, so switching tabs and back returns to the entry that was
  // open.
  books.codex_pages = Value::array({0, 0, 0});
  books.codex_frame_start = ui->elapsed;
}

int64_t SystemView::help_pages() const {
  const Value topic = Catalogue::help(*ui->model, ui->state<BooksScreenState>().help_topic);
  const auto length = static_cast<double>(utf8::length(get_text(topic, "text")));
  // Rounds up, so 61 characters make 2 pages. An empty text still makes 1, which keeps `pages - 1`
  // a valid upper bound for the clamps that use it.
  return std::max<int64_t>(1, to_int(std::ceil(length / HELP_PAGE_CHARACTERS)));
}

int64_t SystemView::book_pages() const {
  if (ui->screen == "codex") {
    // The codex gives each entry a page of its own, so the page number doubles as the entry's
    // index in the category.
    return std::max<int64_t>(1, Catalogue::size(*ui->model, ui->state<BooksScreenState>().codex_category));
  }
  if (ui->screen == "statistics") return 1;
  return help_pages();
}

int64_t SystemView::codex_page() const {
  const BooksScreenState& books = ui->state<BooksScreenState>();
  // Both the category and the page are clamped on reading, so a stored value out of range still
  // leads to a page that can be drawn. book_pages() is at least 1, as std::clamp needs a lower
  // bound no greater than the upper.
  const int64_t page = as_int(get(books.codex_pages, static_cast<size_t>(std::clamp<int64_t>(books.codex_category, 0, 2))));
  return std::clamp<int64_t>(page, 0, book_pages() - 1);
}

void SystemView::book_move(int64_t delta) {
  BooksScreenState& books = ui->state<BooksScreenState>();
  if (ui->screen == "codex") {
    const int64_t next = std::clamp<int64_t>(codex_page() + delta, 0, book_pages() - 1);
    if (next == codex_page()) return;
    // Needs codex_category to be 0 to 2; on_enter() and switch_codex_category() store only such
    // values. The new start time below makes the figure's animation begin again with the new
    // entry.
    books.codex_pages[static_cast<size_t>(books.codex_category)] = next;
    books.codex_frame_start = ui->elapsed;
    ui->rebuild();
    ui->invalidate_ui();
    return;
  }
  // Help pages stop at both ends of the topic; moving on to another topic is help_move()'s work.
  const int64_t next = std::clamp<int64_t>(books.help_page + delta, 0, help_pages() - 1);
  if (next == books.help_page) return;
  books.help_page = next;
  ui->rebuild();
  ui->invalidate_ui();
}

void SystemView::paint() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  if (s.screen == "settings" || s.screen == "audio_settings") {
    s.draw_panel_chrome();
    if (s.screen == "settings") {
      draw_settings();
    } else {
      draw_audio_settings();
    }
    return;
  }
  if (s.live_game && s.screen == "battle_log") {
    s.draw_popup_shade(0.75);
    s.paint_popup([this] { draw_battle_log(); });
    return;
  }
  if (s.live_game && (s.screen == "codex" || s.screen == "statistics" || s.screen == "local_records")) {
    // The source books lie over the settings menu they were opened from.
    s.sprite("info_bg1", 0, 681);
    s.draw_navigation(0, "settings");
    s.text(s.camp_gold_line(), 95, 736, 36);
    draw_settings();
    s.draw_popup_shade(0.75);
    s.paint_popup([this, &s] {
      if (s.screen == "codex") {
        draw_codex_page();
      } else if (s.screen == "local_records") {
        draw_local_records();
      } else {
        draw_statistics_page();
      }
    });
    return;
  }
  if (s.live_game && s.screen == "member_records") {
    // Records opened from a battle get the heavier shade that the messages page uses as well.
    s.draw_popup_shade(records_from_battle() ? 0.92 : 0.75);
    s.paint_popup([this] { draw_member_records(); });
    return;
  }
  if (s.live_game && s.screen == "messages") {
    s.draw_popup_shade(0.92);
    s.paint_popup([this] { draw_messages_book(); });
    return;
  }
  // Only the live game's help page is left for the code below; every other screen name goes to
  // FallbackView's painter.
  if (ui->screen != "help" || !ui->live_game) return FallbackView::paint();
  // Painted back to front: the screen the book was opened from, the passage's darkness over it,
  // then the shade and the book. The book comes last, so the passage does not darken it.
  draw_help_underlay();
  if (s.tavern_passage.active()) {
    s.canvas_target().fill_rect(s.screen_rect(), BLACK.with_alpha(static_cast<float>(s.tavern_passage.darkness())));
  }
  s.draw_popup_shade(0.75);
  s.paint_popup([this] { draw_help_page(); });
}

void SystemView::open_help(int64_t topic) {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // Topics count from 0 here and from 1 in HelpHints, hence the + 1. The call comes before any
  // state changes, so a refusal shows the error and leaves the player on the current page.
  if (!HelpHints::opened(*s.model, topic + 1)) {
    s.reported_error = s.model->last_error;
    return s.notify(s.model->last_error);
  }
  BooksScreenState& books = s.state<BooksScreenState>();
  // The way back is stored only when coming from another screen. Stored while help is already
  // open, it would make help its own parent, and the return button would lead nowhere else.
  if (s.screen != "help") {
    s.state<BooksScreenState>().book_parent = s.screen;
    books.help_parent_page = s.page;
  }
  books.help_topic = topic;
  books.help_page = 0;
  // A topic opened from within help needs no change of screen, only a new build and drawing.
  if (s.screen == "help") {
    s.rebuild();
    s.invalidate_ui();
    return;
  }
  s.go("help");
}

void SystemView::help_move(int64_t delta) {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  BooksScreenState& books = s.state<BooksScreenState>();
  const int64_t rows = static_cast<int64_t>(s.model->table("1_帮助配表_Table").size());
  // The topics do not wrap round: at either end the clamp gives the same topic and the move stops.
  // With an empty table the upper bound stays 0 instead of becoming -1.
  const int64_t next = std::clamp<int64_t>(books.help_topic + delta, 0, std::max<int64_t>(0, rows - 1));
  if (next == books.help_topic) return;
  if (!HelpHints::opened(*s.model, next + 1)) {
    s.reported_error = s.model->last_error;
    return s.notify(s.model->last_error);
  }
  books.help_topic = next;
  // A new topic starts at its first page, since the old page number may lie beyond the new text.
  books.help_page = 0;
  s.rebuild();
  s.invalidate_ui();
}

void SystemView::close_source_book() {
  MainScene& s = *ui;
  const BooksScreenState& books = s.state<BooksScreenState>();
  // Help can be opened from many screens and returns to the stored one, on the page it showed. The
  // other books closed here go back to the settings menu.
  if (s.screen == "help") {
    s.go(books.book_parent, "", books.help_parent_page);
  } else {
    s.go("settings");
  }
}

void SystemView::maybe_context_help() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // Opening a hint changes the screen, so it is held back while the arena lobby is active or while
  // the entry slide, the tavern passage or a battle transition runs.
  if (!s.live_game || !s.auto_hints || (s.arena_lobby && s.arena_lobby->active()) || s.title_flow.startup.entry_running() ||
      s.tavern_passage.active() || s.battle_transition_active()) {
    return;
  }
  // These conditions hold back the automatic hint only; the help entry in the settings calls
  // open_help() without them.
  if (s.modal_open() || s.model->read_only) return;
  // Only the party screen has a selected member to judge by; the others pass an empty object.
  const Value member = s.screen == "party" ? get(s.model->members, s.model->selected_member) : Value::object();
  const int64_t topic = HelpHints::pending(*s.model, s.screen, member, s.member_return_screen,
                                           s.state<CampScreenState>().hint_from_tavern);
  // pending() counts topics from 1 and gives 0 or less for none, while open_help() counts from 0:
  // a pending topic 3 opens index 2.
  if (topic > 0) open_help(topic - 1);
}

void SystemView::draw_help_underlay() {
  MainScene& s = *ui;
  const std::string parent = s.state<BooksScreenState>().book_parent;
  // A parent of "help" could lead back to this view, whose paint() would call this method again
  // without end. A parent without a route or an active view leaves the background unpainted.
  if (parent == "help" || !find_route(parent) || !s.interface) return;
  FeatureView* view = s.interface->active_feature(parent);
  if (!view) return;
  // The screen the book was opened from, drawn as it draws itself (its page
  // too), so the book lies over what the player was looking at.
  const std::string own = s.screen;
  const int64_t own_page = s.page;
  // The parent's view is made to paint as if its screen were open, by lending it the scene's
  // screen name and page for one call.
  s.screen = parent;
  s.page = s.state<BooksScreenState>().help_parent_page;
  view->paint();
  // Both values must be back before the book is painted, because the code of this view picks its
  // page by them. An early return added between the swap and this point would leave the scene
  // under the parent's name.
  s.screen = own;
  s.page = own_page;
}

void SystemView::draw_book_tab(int64_t row, double centre_y, Color color) {
  MainScene& s = *ui;
  std::vector<std::string> pieces;
  const std::string label = ui_text(s, row);
  size_t start = 0;
  while (start <= label.size()) {
    // The letter 'n' in a label marks a line break, so "AnB" becomes two lines. Searching bytes is
    // fine for Chinese text, as no byte of a multi-byte UTF-8 character equals an ASCII letter,
    // but a Latin n meant as text would split the label too.
    const size_t end = label.find('n', start);
    std::string piece = label.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Dropping empty pieces keeps a leading, trailing or doubled 'n' from adding a blank line and
    // moving the label off centre.
    if (!piece.empty()) pieces.push_back(piece);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const auto k = static_cast<double>(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Spreads the lines evenly around centre_y, 28 px apart: two lines lie at -14 and +14, three
    // at -28, 0 and +28.
    const double y = centre_y + (static_cast<double>(i) - (k - 1) * 0.5) * 28;
    s.text(pieces[i], 64, y, 28, color, 73, MainScene::ALIGN_CENTER);
  }
}

// The book's previous and next tabs (dim where they cannot move) and its
// return button.
static void draw_book_pager(MainScene& s, int64_t page, int64_t pages) {
  auto pager = [&](const char* key, const char* id, Rect r, bool can, int64_t label_row, double nudge) {
    // The same push moves picture and label, so a pressed button moves as one piece. The ids must
    // be those the bind methods register, or the press would not show.
    const double push = s.ui_button_offset(id);
    const Color alpha{1, 1, 1, can ? 1.0f : 0.6f};
    s.sprite(key, r.x, r.y + push, r.w, r.h, alpha);
    s.text(ui_text(s, label_row), r.x + nudge, 854 + push, 28, can ? palette::INK : palette::DIM, 206,
           MainScene::ALIGN_CENTER);
  };
  pager("btn_14_0", "book_previous", BooksScreenState::BOOK_PREVIOUS, page > 0, 33, 5);
  pager("btn_15_0", "book_next", BooksScreenState::BOOK_NEXT, page + 1 < pages, 34, -5);
  s.text_button("btn_3_0", BooksScreenState::BOOK_RETURN, ui_text(s, 89), 28, palette::INK);
}

void SystemView::draw_help_page() {
  MainScene& s = *ui;
  const BooksScreenState& books = s.state<BooksScreenState>();
  s.sprite("help_bg", 64, 264.5, 622, 739);
  // The tab is part of the background picture and cannot move by itself, so only its label answers
  // a press, by half a button's offset.
  draw_book_tab(242, 449.25 + s.ui_button_offset("help_previous_topic") / 2, palette::DIM);
  draw_book_tab(243, 818.75 + s.ui_button_offset("help_next_topic") / 2, palette::DIM);
  const Value topic = Catalogue::help(*s.model, books.help_topic);
  s.sprite(get_text(topic, "image"), 137, 267.5, 546, 261);
  s.text(get_text(topic, "name"), 174, 574, 28, palette::DIM, 325);
  const std::string body = get_text(topic, "text");
  const int64_t pages = help_pages();
  // Clamps a copy for drawing; the stored page is left as it is.
  const int64_t page = std::clamp<int64_t>(books.help_page, 0, pages - 1);
  for (int64_t i = 0; i < 4; ++i) {
    const std::string line = utf8::substr(body, static_cast<size_t>(page * 60 + i * 15), 15);
    s.text(line, 174, 645 + 40.0 * static_cast<double>(i), 28, palette::DIM, 488);
  }
  s.text(std::to_string(page + 1) + "/" + std::to_string(pages), 505, 574, 28, palette::DIM, 125,
         MainScene::ALIGN_RIGHT);
  draw_book_pager(s, page, pages);
}

bool SystemView::bind_primary() {
  // Returns true for a page whose hits are bound here and false for the others, among them
  // settings and audio_settings, which bind_panel() takes.
  if (!ui || !ui->model || !ui->live_game) return false;
  MainScene* s = ui;
  const HitOptions paging{.click_cue = ui_cue::PAGE};
  if (s->screen == "battle_log") {
    BooksScreenState& books = s->state<BooksScreenState>();
    const auto lines = static_cast<int64_t>(battle_log_lines().size());
    const int64_t pages = std::max<int64_t>(1, (lines + PAPER_ROWS - 1) / PAPER_ROWS);
    // Stored back, not just clamped for use, because the two tests below and the later page turns
    // start from this value. The division above rounds up, so a single line over a full page adds
    // another page.
    books.battle_log_page = std::clamp<int64_t>(books.battle_log_page, 0, pages - 1);
    auto turn = [this](int64_t delta) { return [this, delta] { turn_battle_log(delta); }; };
    s->hit("book_return", PAPER_CLOSE, [s] { s->go(s->state<BooksScreenState>().book_parent); }, {.click_cue = ui_cue::CLOSE});
    s->hit("book_refresh", PAPER_REFRESH, [this] { refresh_battle_log(); });
    // At the first and last page the hit is missing altogether, matching the dim label that
    // draw_battle_log() draws by the same test. That is why a page turn has to rebuild.
    if (books.battle_log_page > 0) s->hit("book_previous", PAPER_PREVIOUS, turn(-1), paging);
    if (books.battle_log_page + 1 < pages) s->hit("book_next", PAPER_NEXT, turn(1), paging);
    return true;
  }
  if (s->screen == "member_records") return bind_member_records();
  if (s->screen == "messages") {
    s->hit("book_return", MESSAGE_CLOSE, [s] { s->go(s->state<BooksScreenState>().book_parent); }, {.click_cue = ui_cue::NONE});
    s->hit("book_refresh", MESSAGE_REFRESH, [this] { refresh_messages(); });
    return true;
  }
  if (s->screen == "local_records") {
    s->hit("book_return", PAPER_CLOSE, [s] { s->go("settings"); }, {.click_cue = ui_cue::CLOSE});
    for (int64_t i = 0; i < static_cast<int64_t>(LocalRecords::IDS.size()); ++i) {
      // The 42 px high area lies around the row's text, which draw_local_records() draws from y
      // 430 with the same step of 68; start and step must change in both places.
      s->hit("local_record_" + std::to_string(i), {145, 410 + 68.0 * static_cast<double>(i), 460, 42},
             [this, i] { local_record_dialog(i); });
    }
    return true;
  }
  if (s->screen == "statistics") {
    s->hit("book_return", BooksScreenState::STATISTICS_RETURN, [this] { close_source_book(); },
           {.click_cue = ui_cue::CLOSE});
    return true;
  }
  if (s->screen == "codex") {
    s->hit("book_return", BooksScreenState::BOOK_RETURN, [this] { close_source_book(); }, {.click_cue = ui_cue::CLOSE});
    const int64_t page = codex_page();
    if (page > 0) s->hit("book_previous", BooksScreenState::BOOK_PREVIOUS, [this] { book_move(-1); }, paging);
    if (page + 1 < book_pages()) s->hit("book_next", BooksScreenState::BOOK_NEXT, [this] { book_move(1); }, paging);
    // All three tabs stay bound, the open one too; switch_codex_category() ignores a tap on it.
    for (int64_t c = 0; c < 3; ++c) {
      s->hit("codex_category_" + std::to_string(c), CODEX_TABS[c], [this, c] { switch_codex_category(c); }, paging);
    }
    return true;
  }
  if (s->screen != "help") return false;
  s->hit("book_return", BooksScreenState::BOOK_RETURN, [this] { close_source_book(); }, {.click_cue = ui_cue::CLOSE});
  const int64_t page = s->state<BooksScreenState>().help_page;
  if (page > 0) s->hit("book_previous", BooksScreenState::BOOK_PREVIOUS, [this] { book_move(-1); }, paging);
  if (page + 1 < help_pages()) s->hit("book_next", BooksScreenState::BOOK_NEXT, [this] { book_move(1); }, paging);
  // Unlike the page buttons these are bound at the ends of the list as well, where help_move()
  // finds no other topic and returns.
  s->hit("help_previous_topic", PREVIOUS_TOPIC, [this] { help_move(-1); }, paging);
  s->hit("help_next_topic", NEXT_TOPIC, [this] { help_move(1); }, paging);
  return true;
}

// ---------------------------------------------------------------- settings menu

void SystemView::draw_settings() {
  // Also painted as the background of the codex, statistics and local records, so it must not
  // depend on the screen name being "settings".
  MainScene& s = *ui;
  s.text(ui_text(s, 15), 95, 816, 40, palette::DIM);
  for (int64_t i = 0; i < 3; ++i) s.text_button("btn_3_0", s.system_entry_rect(i), ui_text(s, 35 + i), 28);
  s.nine_button(s.system_split_rect(3, 0), "排行榜", 28, PLATE_INK);
  s.nine_button(s.system_split_rect(3, 1), "成就", 28, PLATE_INK);
  // A phone splits the fifth row between sound and cloud save; elsewhere sound takes the full
  // width. bind_panel() makes the same choice, and the two must agree or taps land on the wrong
  // entry.
  if (s.tap_service.mobile) {
    s.nine_button(s.system_split_rect(4, 0), "声音与表现", 28, PLATE_INK);
    s.nine_button(s.system_split_rect(4, 1), "云存档", 28, PLATE_INK);
  } else {
    s.nine_button(s.system_entry_rect(4), "声音与表现", 28, PLATE_INK);
  }
  s.nine_button(region("Messages"), "消息", 24, PLATE_INK);
  s.nine_button(region("BattleLog"), "战斗记录", 24, PLATE_INK);
  s.nine_button(region("LocalRecords"), "本机记录", 24, PLATE_INK);
}

void SystemView::draw_audio_settings() {
  MainScene& s = *ui;
  s.text("声音与表现", 95, 816, 36, PLATE_INK);
  for (size_t i = 0; i < AudioSettings::VOLUMES.size(); ++i) {
    // Same start and step as volume_button(), which keeps label, readout and both buttons in one
    // row.
    const double y = 858 + 57.0 * static_cast<double>(i);
    s.text(CHANNEL_LABELS[i], 95, y + 22, 26, PLATE_INK, 190);
    s.nine_button(volume_button(i, false), "-", 36, PLATE_INK);
    const double volume = AudioSettings::volume(*s.model, AudioSettings::VOLUMES[i]);
    // BRIGHT vanishes into the sand plate; the readout takes the plate's ink.
    s.text(std::to_string(std::lround(volume * 100)) + "%", 355, y + 22, 25, PLATE_INK, 140,
           MainScene::ALIGN_CENTER);
    s.nine_button(volume_button(i, true), "+", 36, PLATE_INK);
  }
  s.nine_button(region("MasterAudio"), "声音总开关：" + on_off(get_bool(s.model->settings, "audio", true)), 28,
                PLATE_INK);
  s.nine_button(region("DamageNumbers"), "伤害数字：" + on_off(get_bool(s.model->settings, "damage_numbers", true)),
                28, PLATE_INK);
  s.nine_button(AUDIO_BACK, "返回", 28, PLATE_INK);
}

void SystemView::change_volume(const std::string& key, double amount) {
  // Only the sign of `amount` is used; how far one step goes is up to step_volume().
  ui->audio.step_volume(key, amount < 0 ? -1 : 1);
  ui->rebuild();
  ui->invalidate_ui();
}

bool SystemView::bind_panel() {
  // Returns false on every path, so unlike bind_primary() its result does not tell whether hits
  // were bound.
  if (!ui || !ui->model) return false;
  MainScene* s = ui;
  const HitOptions paging{.click_cue = ui_cue::PAGE};
  if (s->screen == "settings") {
    s->hit("codex", s->system_entry_rect(0), [s] { s->go("codex"); }, paging);
    s->hit("statistics", s->system_entry_rect(1), [s] { s->go("statistics"); }, paging);
    s->hit("help", s->system_entry_rect(2), [this] { open_help(0); }, paging);
    // The store's boards; off the phone or logged out the service says why.
    s->hit("leaderboard", s->system_split_rect(3, 0), [s] { s->title_flow.open_tap_leaderboard(); }, paging);
    s->hit("achievements", s->system_split_rect(3, 1), [s] { s->go("achievements"); }, paging);
    if (s->tap_service.mobile) {
      s->hit("audio", s->system_split_rect(4, 0), [s] { s->go("audio_settings"); }, paging);
      s->hit("cloud_save", s->system_split_rect(4, 1), [s] { s->title_flow.open_cloud_backup(); }, paging);
    } else {
      s->hit("audio", s->system_entry_rect(4), [s] { s->go("audio_settings"); }, paging);
    }
    // Messages and battle log return to book_parent, so it has to be set before the screen
    // changes. Codex, statistics and local records return to the settings by name and do not need
    // it.
    auto book = [s](const char* route) {
      return [s, route] {
        s->state<BooksScreenState>().book_parent = "settings";
        s->go(route);
      };
    };
    s->hit("messages", region("Messages"), book("messages"), paging);
    s->hit("battle_log", region("BattleLog"), book("battle_log"), paging);
    s->hit("local_records", region("LocalRecords"), [s] { s->go("local_records"); }, paging);
    return false;
  }
  if (s->screen == "audio_settings") {
    for (size_t i = 0; i < AudioSettings::VOLUMES.size(); ++i) {
      // The handlers run long after this loop has ended, so each one keeps its own copy of the
      // key.
      const std::string key = AudioSettings::VOLUMES[i];
      s->hit("volume_down_" + key, volume_button(i, false), [this, key] { change_volume(key, -AudioSettings::VOLUME_STEP); });
      s->hit("volume_up_" + key, volume_button(i, true), [this, key] { change_volume(key, AudioSettings::VOLUME_STEP); });
    }
    s->hit("audio_master_toggle", region("MasterAudio"), [s] { s->audio.toggle(); });
    s->hit("visual_damage_numbers", region("DamageNumbers"), [s] {
      s->audio.toggle_display_switch("damage_numbers");
      s->rebuild();
      s->invalidate_ui();
    });
    s->hit("audio_back", AUDIO_BACK, [s] { s->go("settings"); }, {.click_cue = ui_cue::CLOSE});
    return false;
  }
  return false;
}

// ---------------------------------------------------------------- codex

void SystemView::switch_codex_category(int64_t category) {
  BooksScreenState& books = ui->state<BooksScreenState>();
  // Leaves before the start time is touched, so tapping the open tab does not restart the figure's
  // animation.
  if (category == books.codex_category) return;
  books.codex_category = std::clamp<int64_t>(category, 0, 2);
  books.codex_frame_start = ui->elapsed;
  ui->rebuild();
  ui->invalidate_ui();
}

Rect SystemView::codex_figure_rect() const {
  const BooksScreenState& books = ui->state<BooksScreenState>();
  const Value entry = Catalogue::entry(*ui->model, books.codex_category, codex_page());
  // A locked entry gets an empty rectangle, which draw_codex_page() takes as nothing to draw.
  if (!get_bool(entry, "unlocked")) return {};
  if (books.codex_category == Catalogue::JOBS) return {283.5, 256, 256, 256};
  if (books.codex_category == Catalogue::TEACHERS) return {361.5, 320, 100, 100};
  const int64_t row = get_int(entry, "row");
  const double w = ui->model->number(BOSS_TABLE, row, 4);
  const double h = ui->model->number(BOSS_TABLE, row, 5);
  // Bosses take their size from the table, centred on x 411.5 like the two fixed figures above and
  // standing on y 569 whatever their height: 300 by 200 gives x 261.5 and y 369.
  return {411.5 - w / 2, 569 - h, w, h};
}

void SystemView::draw_codex_page() {
  MainScene& s = *ui;
  const BooksScreenState& books = s.state<BooksScreenState>();
  const int64_t category = std::clamp<int64_t>(books.codex_category, 0, 2);
  s.sprite("msgbook_" + std::to_string(category), 64, 264.5, 622, 739);
  for (int64_t c = 0; c < 3; ++c) {
    draw_book_tab(CODEX_TAB_ROWS[c], CODEX_TAB_Y[c], palette::DIM);
  }
  const int64_t page = codex_page();
  const int64_t pages = book_pages();
  const Value entry = Catalogue::entry(*s.model, category, page);
  const bool unlocked = get_bool(entry, "unlocked");
  const bool boss = category == Catalogue::BOSSES;
  // A boss's title sits lower than the others because its figure stands on y 569, above the text.
  const double title_y = boss ? 624 : 467;
  s.text(get_text(entry, "name"), 174, title_y, 28, palette::DIM, 325);
  s.text(std::to_string(page + 1) + "/" + std::to_string(pages), 505, title_y, 28, palette::DIM, 125,
         MainScene::ALIGN_RIGHT);
  double start = 516;
  if (boss) {
    start = unlocked ? 673 : 696;
  } else if (category == Catalogue::JOBS && !unlocked) {
    start = 594;
  }
  static constexpr int64_t UNLOCKED_LINES[3] = {3, 5, 4};
  // The line count is also the limit of the text: at 15 characters a line, 3 lines show the first
  // 45 characters, and whatever follows is not drawn.
  const int64_t lines = unlocked ? UNLOCKED_LINES[category] : 3;
  const std::string body = get_text(entry, "text");
  for (int64_t i = 0; i < lines; ++i) {
    const std::string line = utf8::substr(body, static_cast<size_t>(15 * i), 15);
    s.text(line, 174, start + 40.0 * static_cast<double>(i), 28, palette::DIM, 488);
  }
  if (unlocked) {
    // Time since the page or tab last changed, so each entry starts at its first frame. The floor
    // of 0 keeps a start time later than the scene's clock from giving a negative age.
    const double age = std::max(0.0, s.elapsed - books.codex_frame_start);
    const int64_t row = get_int(entry, "row");
    std::string prefix;
    if (category == Catalogue::JOBS) {
      prefix = "role" + std::to_string(row) + "_stand_";
    } else if (category == Catalogue::TEACHERS) {
      prefix = "teacher" + std::to_string(row) + "_stand_";
    } else {
      prefix = as_text(s.model->cell(BOSS_TABLE, row, 17));
    }
    // An empty sequence draws nothing.
    const std::string key = prefix.empty() ? "" : s.art.frame(prefix, age, FIGURE_FPS);
    const Rect figure = codex_figure_rect();
    if (!key.empty() && figure.w > 0 && figure.h > 0) s.sprite(key, figure.x, figure.y, figure.w, figure.h);
    const Value& skills = get(entry, "skills");
    // Only jobs list skills, and two at most because the layout has room for no more: the second
    // name lies at y 739 and its text at 779.
    for (size_t i = 0; category == Catalogue::JOBS && i < skills.size() && i < 2; ++i) {
      const Value& skill = get(skills, i);
      const auto di = static_cast<double>(i);
      s.text("「" + get_text(skill, "name") + "」" + get_text(skill, "suffix"), 174, 653 + 86 * di, 28, palette::DIM);
      s.text(get_text(skill, "text"), 174, 695 + 84 * di, 28, palette::DIM);
    }
  }
  draw_book_pager(s, page, pages);
}

// ---------------------------------------------------------------- statistics

void SystemView::draw_statistics_page() {
  MainScene& s = *ui;
  // A slice panel: stretched whole, its frame would swell with the page.
  s.nine_panel("msgbook_3", {93, 264.5, 564, 739});
  s.text("- " + ui_text(s, 36) + " -", 93, 327, 32, palette::DIM, 564, MainScene::ALIGN_CENTER);
  const Value rows = Catalogue::statistics(*s.model);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The rows are neither paged nor clipped: the tenth lies at y 838, and a longer list would run
    // on towards the panel's bottom edge at 1003.5.
    const double y = 406 + 48.0 * static_cast<double>(i);
    s.text(get_text(get(rows, i), "name"), 145, y, 28, palette::DIM, 234);
    s.text(get_text(get(rows, i), "display"), 382, y, 28, palette::DIM, 223, MainScene::ALIGN_RIGHT);
  }
  s.text_button("btn_3_0", BooksScreenState::STATISTICS_RETURN, ui_text(s, 89), 28, palette::INK);
}

// ---------------------------------------------------------------- local records

void SystemView::draw_local_records() {
  MainScene& s = *ui;
  s.nine_panel("msgbook_3", {93, 264.5, 564, 739});
  s.text("本机记录", 145, 327, 32, palette::DIM, 460, MainScene::ALIGN_CENTER);
  const Value rows = LocalRecords::rows(*s.model);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The seventh row, at y 838, is the last to fit above the note at 865. Start and step go with
    // the hit areas in bind_primary().
    const double y = 430 + 68.0 * static_cast<double>(i);
    const Value& row = get(rows, i);
    s.text(get_text(row, "name"), 145, y, 28, palette::DIM, 280);
    s.text(TextFormat::number(get_real(get(row, "record"), "value")), 425, y, 28, palette::DIM, 180,
           MainScene::ALIGN_RIGHT);
  }
  s.text("仅本机存档 · 无联网排名", 145, 865, 20, palette::DIM, 460, MainScene::ALIGN_CENTER);
  s.text_button("btn_3_0", PAPER_CLOSE, ui_text(s, 89), 28, palette::INK);
}

std::string SystemView::local_record_text(const Value& record, int offset_minutes) {
  const int64_t time = get_int(record, "time");
  std::string when = "新档或迁移时的已知进度";
  // A time of 0 marks a record whose moment is not known; it keeps the wording for progress found
  // in a new or migrated save instead of a date worked out from 0.
  if (time != 0) {
    const LocalDate d = Clock::date_of(time, offset_minutes);
    char out[48];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    when = out;
  }
  const std::string who = get_text(record, "name");
  return "本机存档记录：" + TextFormat::number(get_real(record, "value"), 3) + "\n" + when +
         (who.empty() ? "" : "\n达成人物：" + who) + "\n\n仅记录真实游戏数据，不连接联网排行榜。";
}

void SystemView::local_record_dialog(int64_t index) {
  MainScene& s = *ui;
  const Value rows = LocalRecords::rows(*s.model);
  // The hits are made from LocalRecords::IDS but the rows come from the model, so the index is
  // checked against the rows before use.
  if (index < 0 || index >= static_cast<int64_t>(rows.size())) return;
  const Value& row = get(rows, static_cast<size_t>(index));
  // Without a clock the time is shown with no offset for the local zone.
  const int offset = s.services().clock ? s.services().clock->tz_offset_minutes() : 0;
  s.show_dialog(get_text(row, "name"), local_record_text(get(row, "record"), offset), "information");
  s.rebuild();
  s.invalidate_ui();
}

// ---------------------------------------------------------------- messages book

void SystemView::refresh_messages() {
  BooksScreenState& books = ui->state<BooksScreenState>();
  // The page is drawn from this snapshot and not from the model, so the text stays put while it is
  // read.
  books.book_log_snapshot = get_array(ui->model->messages, "entries");
  // Clearing the tag is what makes the cache stale; without it message_lines() would go on
  // returning the lines of the old snapshot.
  books.book_log_lines_of.clear();
  books.history_error.clear();
  if (!books.book_log_snapshot.empty()) {
    const int64_t last = get_int(books.book_log_snapshot.back(), "id");
    // Marks messages read up to the last entry's id. If that fails the messages still show, with
    // the refusal in a line above them, and the next refresh tries again.
    if (!Messages::mark_read(*ui->model, last)) books.history_error = READ_MARK_REFUSED;
  }
  // On this page the shared number is the index of the first visible line, not a page; 0 puts the
  // newest message at the top.
  books.battle_log_page = 0;
  ui->rebuild();
  ui->invalidate_ui();
}

const std::vector<std::string>& SystemView::message_lines() {
  BooksScreenState& books = ui->state<BooksScreenState>();
  // The tag names the page whose lines fill the cache, so wrapping is done once per snapshot and
  // not on each draw. The returned reference is to the shared cache, whose content changes when
  // either page fills it again.
  if (books.book_log_lines_of == "messages") return books.book_log_lines_cache;
  const Value& rows = books.book_log_snapshot;
  std::vector<std::string> out;
  // Walks the entries backwards, so the newest message comes first, while the wrapped lines of one
  // message keep their reading order.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    for (std::string& line : ui->wrap_lines(get_text(*it, "text"), 28, 610)) out.push_back(std::move(line));
  }
  books.book_log_lines_cache = std::move(out);
  books.book_log_lines_of = "messages";
  return books.book_log_lines_cache;
}

void SystemView::draw_messages_book() {
  MainScene& s = *ui;
  const BooksScreenState& books = s.state<BooksScreenState>();
  const std::vector<std::string>& lines = message_lines();
  const auto count = static_cast<int64_t>(lines.size());
  // Counts the scroll positions at which the last one still fills the page: four lines more than
  // MESSAGE_ROWS give 5. Fewer lines than rows give 1, which also keeps the clamp's bounds in
  // order.
  const int64_t positions = std::max<int64_t>(1, count - MESSAGE_ROWS + 1);
  const int64_t first = std::clamp<int64_t>(books.battle_log_page, 0, positions - 1);
  s.text(ui_text(s, 86) + "  " + std::to_string(first + 1) + "/" + std::to_string(positions), 70, 73, 28,
         palette::INK, 420);
  // The left edge and width repeat MESSAGE_CLOSE, and the refresh label below repeats
  // MESSAGE_REFRESH; nothing else ties these texts to their hit areas.
  s.text("×", 640, 65, 32, palette::INK, 76, MainScene::ALIGN_CENTER);
  // Asked of the model on each draw, unlike the lines, so the refresh label can announce messages
  // that the snapshot does not hold yet.
  const int64_t unread = Messages::unread(*s.model);
  s.text(unread > 0 ? "更新(" + std::to_string(unread) + ")" : "更新", 500, 65, 22, palette::INK, 120,
         MainScene::ALIGN_CENTER);
  if (!books.history_error.empty()) s.text(books.history_error, 70, 115, 18, palette::INK, 610);
  if (lines.empty()) {
    s.text(ui_text(s, 87), 70, 158, 28, palette::DIM);
    return;
  }
  for (int64_t i = 0; i < MESSAGE_ROWS && first + i < count; ++i) {
    s.text(lines[static_cast<size_t>(first + i)], 70, 158 + 48.0 * static_cast<double>(i), 28, palette::DIM, 610);
  }
}

// ---------------------------------------------------------------- battle log

std::string SystemView::time_prefix(double seconds) {
  char buffer[32];
  // Pads with zeros to six characters so that ordinary times line up: 83.5 becomes "[0083.5]".
  // Infinity and not-a-number are written as 0.
  std::snprintf(buffer, sizeof buffer, "[%06.1f]", std::isfinite(seconds) ? seconds : 0.0);
  return buffer;
}

void SystemView::refresh_battle_log() {
  BooksScreenState& books = ui->state<BooksScreenState>();
  books.book_log_snapshot = get_array(ui->model->dungeon, "log");
  // Has to come before the line count below, which would otherwise be taken from the previous
  // snapshot.
  books.book_log_lines_of.clear();
  const auto lines = static_cast<int64_t>(battle_log_lines().size());
  // Opens at the last page, where the newest entries are. An empty log works out as -1 and is
  // raised to 0.
  books.battle_log_page = std::max<int64_t>(0, (lines + PAPER_ROWS - 1) / PAPER_ROWS - 1);
  ui->rebuild();
  ui->invalidate_ui();
}

const std::vector<std::string>& SystemView::battle_log_lines() {
  BooksScreenState& books = ui->state<BooksScreenState>();
  // Uses the same cache as message_lines() under its own tag. The snapshot is shared too, so it
  // must hold log rows by the time this runs; on_enter() sees to that when the page is opened from
  // another screen.
  if (books.book_log_lines_of == "battle_log") return books.book_log_lines_cache;
  std::vector<std::string> out;
  for (const Value& row : books.book_log_snapshot) {
    // The time goes in before wrapping, so it counts towards the 460 px of the first line;
    // continuation lines carry no time.
    const std::string text = time_prefix(get_real(row, "time")) + " " + get_text(row, "text");
    for (std::string& line : ui->wrap_lines(text, 28, 460)) out.push_back(std::move(line));
  }
  books.book_log_lines_cache = std::move(out);
  books.book_log_lines_of = "battle_log";
  return books.book_log_lines_cache;
}

void SystemView::draw_battle_log() {
  MainScene& s = *ui;
  const BooksScreenState& books = s.state<BooksScreenState>();
  const std::vector<std::string>& lines = battle_log_lines();
  const auto count = static_cast<int64_t>(lines.size());
  const int64_t pages = std::max<int64_t>(1, (count + PAPER_ROWS - 1) / PAPER_ROWS);
  const int64_t page = std::clamp<int64_t>(books.battle_log_page, 0, pages - 1);
  s.nine_panel("msgbook_3", {93, 264.5, 564, 739});
  s.text("战斗记录", 145, 327, 32, palette::INK, 460, MainScene::ALIGN_CENTER);
  if (lines.empty()) s.text("暂无战斗记录", 145, 402, 28, palette::DIM, 460);
  // The second condition ends a last page that is only partly filled, and draws nothing for an
  // empty log.
  for (int64_t i = 0; i < PAPER_ROWS && page * PAPER_ROWS + i < count; ++i) {
    s.text(lines[static_cast<size_t>(page * PAPER_ROWS + i)], 145, 402 + 40.0 * static_cast<double>(i), 28,
           palette::DIM, 460);
  }
  s.text(std::to_string(page + 1) + "/" + std::to_string(pages), 145, 794, 22, palette::INK, 310,
         MainScene::ALIGN_CENTER);
  s.nine_button(PAPER_REFRESH, "更新记录", 22, PLATE_INK);
  // The arrow pictures look the same at the ends; only the label dims, unlike in
  // draw_book_pager(), which fades the picture too.
  auto pager = [&](const char* key, Rect r, bool can, int64_t label_row) {
    s.sprite(key, r.x, r.y, r.w, r.h);
    s.text(ui_text(s, label_row), r.x, r.y + r.h / 2, 28, can ? palette::INK : palette::DIM, r.w,
           MainScene::ALIGN_CENTER);
  };
  pager("btn_14_0", PAPER_PREVIOUS, page > 0, 33);
  pager("btn_15_0", PAPER_NEXT, page + 1 < pages, 34);
  s.text_button("btn_3_0", PAPER_CLOSE, ui_text(s, 89), 28, palette::INK);
}

// ---------------------------------------------------------------- messages scroll

void SystemView::scroll_messages(int64_t lines) {
  BooksScreenState& books = ui->state<BooksScreenState>();
  const auto count = static_cast<int64_t>(message_lines().size());
  const int64_t positions = std::max<int64_t>(1, count - MESSAGE_ROWS + 1);
  const int64_t next = std::clamp<int64_t>(books.battle_log_page + lines, 0, positions - 1);
  if (next == books.battle_log_page) return;
  books.battle_log_page = next;
  // Redraws without a rebuild, because the hits of the messages page are the same at every
  // position.
  ui->invalidate_ui();
}

void SystemView::turn_battle_log(int64_t delta) {
  BooksScreenState& books = ui->state<BooksScreenState>();
  const auto lines = static_cast<int64_t>(battle_log_lines().size());
  const int64_t pages = std::max<int64_t>(1, (lines + PAPER_ROWS - 1) / PAPER_ROWS);
  const int64_t next = std::clamp<int64_t>(books.battle_log_page + delta, 0, pages - 1);
  if (next == books.battle_log_page) return;
  books.battle_log_page = next;
  // The rebuild is needed here, since whether the previous and next buttons have hits depends on
  // the page.
  ui->rebuild();
  ui->invalidate_ui();
}

// The battle log's paper: a wheel notch or a drag of more than 40 px turns
// a page (down goes back, up goes on), counted when the finger lifts.
bool SystemView::paper_scroll_input(const InputEvent& event, Vec2 point) {
  BooksScreenState& books = ui->state<BooksScreenState>();
  if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
    if (wheel->direction == WheelDirection::Up) turn_battle_log(-1);
    if (wheel->direction == WheelDirection::Down) turn_battle_log(1);
    return true;
  }
  if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
    if (button->button != MouseButton::Left) return false;
    if (button->pressed) {
      // A press outside the paper is not taken, so the buttons around it can still receive it.
      if (!PAPER_BODY.contains(point)) return false;
      books.book_drag = true;
      books.book_drag_start_y = point.y;
      return true;
    }
    if (!books.book_drag) return false;
    // Ends the drag whatever comes next, so a cancelled or short one does not leave later motion
    // claimed.
    books.book_drag = false;
    // One drag turns one page at most, however long it is: from y 500 to 545 is 45 px and goes
    // back a page, while 535 stays within the limit and does nothing.
    const double travel = point.y - books.book_drag_start_y;
    if (!button->cancelled && travel > PAPER_DRAG) turn_battle_log(-1);
    if (!button->cancelled && travel < -PAPER_DRAG) turn_battle_log(1);
    return true;
  }
  // Motion is claimed during a drag so that nothing else acts on it, but the page does not follow
  // the finger.
  return std::get_if<MouseMotionEvent>(&event) && books.book_drag;
}

bool SystemView::book_scroll_input(const InputEvent& event, Vec2 point) {
  if (!ui || !ui->live_game) return false;
  if (ui->screen == "battle_log") return paper_scroll_input(event, point);
  if (ui->screen != "messages") return false;
  BooksScreenState& books = ui->state<BooksScreenState>();
  if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
    // Wheel up raises the index of the first line and so moves on to older messages, as a downward
    // drag does below.
    if (wheel->direction == WheelDirection::Up) scroll_messages(1);
    if (wheel->direction == WheelDirection::Down) scroll_messages(-1);
    return true;
  }
  if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
    if (button->button != MouseButton::Left) return false;
    if (button->pressed) {
      if (!MESSAGE_RECT.contains(point)) return false;
      books.book_drag = true;
      books.book_dragged = false;
      // Two heights are kept: book_drag_y moves along with the scrolled lines, while
      // book_drag_start_y stays put for the tap test on release.
      books.book_drag_y = point.y;
      books.book_drag_start_y = point.y;
      return true;
    }
    if (!books.book_drag) return false;
    // A tap needs all three: no line scrolled during the press, less than 5 px between press and
    // release, and no cancel. The first catches a drag that comes back to where it began.
    const bool tap = !books.book_dragged && std::abs(point.y - books.book_drag_start_y) < DRAG_STEP && !button->cancelled;
    books.book_drag = false;
    books.book_dragged = false;
    // A tap on the text closes the page. The drag state is cleared first, so it cannot carry over
    // to the next screen.
    if (tap) ui->go(books.book_parent);
    return true;
  }
  if (std::get_if<MouseMotionEvent>(&event) && books.book_drag) {
    const double travel = point.y - books.book_drag_y;
    const auto steps = static_cast<int64_t>(std::floor(std::abs(travel) / DRAG_STEP));
    if (steps > 0) {
      books.book_dragged = true;
      const double direction = travel > 0 ? 1.0 : -1.0;
      // Advances by whole steps only, so the rest counts towards the next motion: 12 px scroll 2
      // lines, move the mark by 10 and keep 2. Moving it to the finger instead would lose slow
      // drags of under 5 px per event.
      books.book_drag_y += direction * static_cast<double>(steps) * DRAG_STEP;
      scroll_messages(travel > 0 ? steps : -steps);
    }
    return true;
  }
  return false;
}

}  // namespace tovel
