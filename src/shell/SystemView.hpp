#pragma once
// The settings menu, the sound and display options and the source books
// (help, codex, statistics) painted over the screen they were opened from.
#include <string>
#include <vector>

#include "platform/InputEvent.hpp"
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
  void draw_local_records();
  // The information window of local record `index`: its value, when it was
  // set and, for the highest level, by whom.
  void local_record_dialog(int64_t index);
  static std::string local_record_text(const Value& record, int offset_minutes);
  void draw_messages_book();
  // Snapshots the message log and marks it read; a refused mark shows its
  // line and the book reads on.
  void refresh_messages();
  // The messages book's lines: newest message first, each wrapped.
  const std::vector<std::string>& message_lines();
  static constexpr int64_t MESSAGE_ROWS = 24;
  static constexpr int64_t PAPER_ROWS = 10;
  // The messages book's scroll: a line per wheel notch or per 5 px of
  // drag; a tap on the text closes it. True when the event was taken.
  bool book_scroll_input(const InputEvent& event, Vec2 point);
  void scroll_messages(int64_t lines);
  void draw_battle_log();
  // Pages of the battle log, clamped.
  void turn_battle_log(int64_t delta);
  // The run's log again, on its last page.
  void refresh_battle_log();
  const std::vector<std::string>& battle_log_lines();
  // "[0007.0]" for a row 7 s into the run.
  static std::string time_prefix(double seconds);
  // The channel moved by a quarter; a refusal shows the model's text.
  void change_volume(const std::string& key, double amount);
  void switch_codex_category(int64_t category);
  // Where a codex figure stands (the boss's size from its table); empty
  // when the entry shows none.
  Rect codex_figure_rect() const;
  int64_t codex_page() const;

  // The help book on a topic (from 0), marked read; an unknown topic is
  // refused with a notice and opens nothing.
  void open_help(int64_t topic = 0);
  // Pages of the shown help topic: 60 characters a page, at least one.
  int64_t help_pages() const;
  // Pages of the shown book: help by its text, the codex by its category.
  int64_t book_pages() const;
  void book_move(int64_t delta);
  // The next or previous help topic, marked read; a refusal shows and
  // nothing moves.
  void help_move(int64_t delta);
  // Help back to the screen (and page) it was opened from; the codex and
  // statistics back to the settings.
  void close_source_book();
  // A member's records (MemberRecordsBook.cpp): the card's member, the log
  // by where the card was opened from.
  void open_member_records(int64_t uid);
  void refresh_member_records();
  void switch_record_category(int64_t category);
  // Each frame on the records: rows added to the source are read in.
  void sync_member_records();
  // Back to the card, or to the result its battle or training reached, or,
  // when the member has left, to where the card came from with a notice.
  void close_member_records();
  std::vector<std::string> member_record_lines();
  // "[旧记录]" for a row from before times were kept, else "[MM/DD hh:mm]".
  static std::string record_date_prefix(int64_t unix_seconds, int offset_minutes);
  static Rect category_rect(int64_t index);
  bool records_from_battle() const;
  void draw_member_records();
  bool bind_member_records();

  // Each frame of the live game: the help topic the shown screen holds
  // unread opens by itself, never over a dialog or on a save that cannot
  // be written.
  void maybe_context_help();
  void draw_help_underlay();
  void draw_help_page();
  // A vertical tab label: the text split at every "n", centred in a column.
  void draw_book_tab(int64_t row, double centre_y, Color color);

 private:
  void draw_record_lines();
  bool paper_scroll_input(const InputEvent& event, Vec2 point);
  const std::vector<std::string>& wrapped_record(const std::string& line, int size, double width);
};

}  // namespace tovel
