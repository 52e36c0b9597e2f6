#pragma once
// The settings menu, the sound and display options and the source books
// (help, codex, statistics) painted over the screen they were opened from.
#include <string>

#include "shell/FeatureView.hpp"

namespace tovel {

class SystemView final : public FallbackView {
 public:
  SystemView() : FallbackView("SystemView") {}
  void paint() override;
  bool bind_primary() override;
  bool bind_panel() override;
  void on_enter(const std::string& from, const std::string& to) override;

  void draw_settings();
  void draw_audio_settings();
  void draw_codex_page();
  void draw_statistics_page();
  // The channel moved by a quarter; a refusal shows the model's text.
  void change_volume(const std::string& key, double amount);
  void switch_codex_category(int64_t category);
  // Where a codex figure stands (the boss's size from its table); empty
  // when the entry shows none.
  Rect codex_figure_rect() const;
  int64_t codex_page() const;

  // Pages of the shown help topic: 60 characters a page, at least one.
  int64_t help_pages() const;
  // Pages of the shown book: help by its text, the codex by its category.
  int64_t book_pages() const;
  void book_move(int64_t delta);
  void draw_help_underlay();
  void draw_help_page();
  // A vertical tab label: the text split at every "n", centred in a column.
  void draw_book_tab(int64_t row, double centre_y, Color color);
};

}  // namespace tovel
