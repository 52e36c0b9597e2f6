#include "shell/SystemView.hpp"

#include <algorithm>
#include <cmath>

#include "base/Utf8.hpp"
#include "camp/views/TavernView.hpp"
#include "heroes/Catalogue.hpp"
#include "model/TextFormat.hpp"
#include "party/views/BooksScreenState.hpp"
#include "shell/MainScene.hpp"
#include "shell/Routes.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr double HELP_PAGE_CHARACTERS = 60;
constexpr Rect PREVIOUS_TOPIC{64, 264.5, 73, 369.5};
constexpr Rect NEXT_TOPIC{64, 634, 73, 369.5};

std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), UI_TEXTS, row);
}

}  // namespace

void SystemView::on_enter(const std::string& /*from*/, const std::string& to) {
  // A codex opened anew starts at its first category and page.
  if (!ui || !ui->live_game || to != "codex") return;
  BooksScreenState& books = ui->state<BooksScreenState>();
  books.codex_category = 0;
  books.codex_pages = Value::array({0, 0, 0});
  books.codex_frame_start = ui->elapsed;
}

int64_t SystemView::help_pages() const {
  const Value topic = Catalogue::help(*ui->model, ui->state<BooksScreenState>().help_topic);
  const auto length = static_cast<double>(utf8::length(get_text(topic, "text")));
  return std::max<int64_t>(1, to_int(std::ceil(length / HELP_PAGE_CHARACTERS)));
}

void SystemView::book_move(int64_t delta) {
  BooksScreenState& books = ui->state<BooksScreenState>();
  const int64_t next = std::clamp<int64_t>(books.help_page + delta, 0, help_pages() - 1);
  if (next == books.help_page) return;
  books.help_page = next;
  ui->rebuild();
  ui->invalidate_ui();
}

void SystemView::paint() {
  if (!ui || !ui->model) return;
  if (ui->screen != "help" || !ui->live_game) return FallbackView::paint();
  MainScene& s = *ui;
  draw_help_underlay();
  if (s.tavern_passage.active()) {
    s.canvas_target().fill_rect(s.screen_rect(), BLACK.with_alpha(static_cast<float>(s.tavern_passage.darkness())));
  }
  s.draw_popup_shade(0.75);
  s.paint_popup([this] { draw_help_page(); });
}

void SystemView::draw_help_underlay() {
  MainScene& s = *ui;
  const std::string& parent = s.book_parent;
  const RouteRow* route = find_route(parent);
  if (!route || !route->panel) return;
  s.sprite("info_bg1", 0, 681);
  s.draw_navigation(0, parent);
  if (parent != "inventory") s.text(s.camp_gold_line(), 95, 736, 36);
  if (parent == "tavern") {
    if (TavernView* tavern = s.tavern_view()) tavern->draw_tavern();
  }
}

void SystemView::draw_book_tab(int64_t row, double centre_y, Color color) {
  MainScene& s = *ui;
  std::vector<std::string> pieces;
  const std::string label = ui_text(s, row);
  size_t start = 0;
  while (start <= label.size()) {
    const size_t end = label.find('n', start);
    std::string piece = label.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const auto k = static_cast<double>(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    const double y = centre_y + (static_cast<double>(i) - (k - 1) * 0.5) * 28;
    s.text(pieces[i], 64, y, 28, color, 73, MainScene::ALIGN_CENTER);
  }
}

void SystemView::draw_help_page() {
  MainScene& s = *ui;
  const BooksScreenState& books = s.state<BooksScreenState>();
  s.sprite("help_bg", 64, 264.5, 622, 739);
  draw_book_tab(242, 449.25 + s.ui_button_offset("help_previous_topic") / 2, palette::DIM);
  draw_book_tab(243, 818.75 + s.ui_button_offset("help_next_topic") / 2, palette::DIM);
  const Value topic = Catalogue::help(*s.model, books.help_topic);
  s.sprite(get_text(topic, "image"), 137, 267.5, 546, 261);
  s.text(get_text(topic, "name"), 174, 574, 28, palette::INK, 325);
  const std::string body = get_text(topic, "text");
  const int64_t pages = help_pages();
  const int64_t page = std::clamp<int64_t>(books.help_page, 0, pages - 1);
  for (int64_t i = 0; i < 4; ++i) {
    const std::string line = utf8::substr(body, static_cast<size_t>(page * 60 + i * 15), 15);
    s.text(line, 174, 645 + 40.0 * static_cast<double>(i), 28, palette::DIM, 488);
  }
  s.text(std::to_string(page + 1) + "/" + std::to_string(pages), 505, 574, 28, palette::INK, 125,
         MainScene::ALIGN_RIGHT);
  auto pager = [&](const char* key, const char* id, Rect r, bool can, int64_t label_row, double nudge) {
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

bool SystemView::bind_primary() {
  if (!ui || !ui->model || ui->screen != "help" || !ui->live_game) return false;
  MainScene* s = ui;
  const HitOptions paging{.click_cue = ui_cue::PAGE};
  s->hit("book_return", BooksScreenState::BOOK_RETURN, [s] { s->close_source_book(); }, {.click_cue = ui_cue::CLOSE});
  const int64_t page = s->state<BooksScreenState>().help_page;
  if (page > 0) s->hit("book_previous", BooksScreenState::BOOK_PREVIOUS, [this] { book_move(-1); }, paging);
  if (page + 1 < help_pages()) s->hit("book_next", BooksScreenState::BOOK_NEXT, [this] { book_move(1); }, paging);
  s->hit("help_previous_topic", PREVIOUS_TOPIC, [s] { s->help_move(-1); }, paging);
  s->hit("help_next_topic", NEXT_TOPIC, [s] { s->help_move(1); }, paging);
  return true;
}

}  // namespace tovel
