#pragma once
// The settings menu and the books (help, codex, statistics, logs, records).
// So far it paints the help book over the screen it was opened from; the
// other books and the menu show the panel chrome until they arrive.
#include <string>

#include "shell/FeatureView.hpp"

namespace tovel {

class SystemView final : public FallbackView {
 public:
  SystemView() : FallbackView("SystemView") {}
  void paint() override;
  bool bind_primary() override;
  void on_enter(const std::string& from, const std::string& to) override;

  // Pages of the shown help topic: 60 characters a page, at least one.
  int64_t help_pages() const;
  void book_move(int64_t delta);
  void draw_help_underlay();
  void draw_help_page();
  // A vertical tab label: the text split at every "n", centred in a column.
  void draw_book_tab(int64_t row, double centre_y, Color color);
};

}  // namespace tovel
