#pragma once
// The books (codex, help, statistics, records): where the reader is and the
// page drag.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"

namespace tovel {

struct BooksScreenState {
  // The books' fixed buttons.
  static constexpr Rect BOOK_PREVIOUS{181, 826.5, 206, 55};
  static constexpr Rect BOOK_NEXT{436, 826.5, 206, 55};
  static constexpr Rect BOOK_RETURN{181, 910.5, 461, 55};
  static constexpr Rect STATISTICS_RETURN{144.5, 910.5, 461, 55};

  // The screen the help book and the history books return to.
  std::string book_parent = "settings";
  int64_t codex_category = 0;
  Value codex_pages = Value::array({0, 0, 0});
  double codex_frame_start = 0.0;
  int64_t help_topic = 0;
  int64_t help_page = 0;
  int64_t help_parent_page = 0;
  // The messages book: the log as it was when opened or refreshed, the
  // first line shown and the line of a refused read mark.
  Value book_log_snapshot = Value::array();
  // The snapshot's wrapped lines, made once per snapshot and book.
  std::vector<std::string> book_log_lines_cache;
  std::string book_log_lines_of;
  int64_t battle_log_page = 0;
  std::string history_error;
  double book_drag_y = 0.0;
  double book_drag_start_y = 0.0;
  bool book_drag = false;
  bool book_dragged = false;

  // A member's records: whose (the name kept for after they leave), which
  // log (0 long-term events, 1 this battle, 2 this training), the rows read
  // and what the source looked like then, so new rows are noticed.
  int64_t record_member_uid = 0;
  std::string record_member_name;
  int64_t record_category = 0;
  Value record_snapshot = Value::array();
  int64_t record_source_size = -1;
  Value record_source_tail;
  // The panel goes to the last line on the next sync.
  bool record_to_bottom = false;
  // Wrapped lines by "size:width:line"; emptied whole when it fills up.
  static constexpr size_t WRAP_CACHE_LIMIT = 4096;
  std::unordered_map<std::string, std::vector<std::string>> record_wrap_cache;
};

}  // namespace tovel
