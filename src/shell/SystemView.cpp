#include "shell/SystemView.hpp"

#include "party/views/BooksScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

void SystemView::on_enter(const std::string& /*from*/, const std::string& to) {
  // A codex opened anew starts at its first category and page.
  if (!ui || !ui->live_game || to != "codex") return;
  BooksScreenState& books = ui->state<BooksScreenState>();
  books.codex_category = 0;
  books.codex_pages = Value::array({0, 0, 0});
  books.codex_frame_start = ui->elapsed;
}

}  // namespace tovel
