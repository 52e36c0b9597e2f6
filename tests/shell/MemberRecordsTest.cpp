// A member's records from the card: the rows about them with their time
// stamps, new rows read in as they come, the way back, a member who left
// meanwhile and the wrap cache's bound.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "model/Messages.hpp"
#include "party/views/BooksScreenState.hpp"
#include "shell/CaptureSession.hpp"
#include "shell/SystemView.hpp"

namespace tovel {
namespace {

using test::ShellRig;

SystemView& system_view(MainScene& s) { return *dynamic_cast<SystemView*>(s.feature_view("System")); }

// Relies on `kind` 1 marking a warrior. Gives 0 when the roster has none, so 0 is never a match
// here.
int64_t first_warrior(const RuntimeState& m) {
  for (const Value& member : m.members) {
    if (get_int(member, "kind") == 1) return get_int(member, "uid");
  }
  return 0;
}

// Copies the text of the rows, so the result stays valid after the panel changes. No open panel
// and a panel without rows both give an empty list.
std::vector<std::string> panel_lines(const MainScene& s) {
  std::vector<std::string> out;
  if (!s.reading_panel) return out;
  for (const ContentRow& row : s.reading_panel->rows()) out.push_back(row.text);
  return out;
}

// Compares whole rows, so the time prefix such as "[01/01 08:00] " is part of what must match.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The card of the first warrior, from the camp, and its records opened.
MainScene& records_open(ShellRig& rig, int64_t& uid) {
  MainScene& s = test::camp(rig);
  // Filled in before any click, since the callers go on to use the uid for adding rows and
  // building keys.
  uid = first_warrior(*s.model);
  s.selection.select_member(uid);
  rig.frames(2);
  // EXPECT rather than ASSERT here and below: a fatal assertion needs a function returning void,
  // and this one returns the scene.
  EXPECT_EQ(s.screen, "party");
  test::click(rig, "portrait_records");
  rig.frames(2);
  EXPECT_EQ(s.screen, "member_records");
  return s;
}

TEST(MemberRecordsBook, TheCardsMemberReadsTheirRowsWithTimesAndNewRowsComeIn) {
  ShellRig rig;
  int64_t uid = 0;
  MainScene& s = records_open(rig, uid);
  RuntimeState& m = *s.model;
  const BooksScreenState& books = s.state<BooksScreenState>();
  EXPECT_EQ(books.record_category, 0) << "from the camp: the long-term events";
  const std::string name = get_text(get(m.members, m.member_index(uid)), "name");
  EXPECT_EQ(books.record_member_name, name);

  // A row from an old save (time 0) and one stamped now, at UTC+8; a row
  // about someone else stays out. The open book follows its source.
  ASSERT_TRUE(Messages::add(m, "旧日的战绩", 0, uid, "event", 0));
  ASSERT_TRUE(Messages::add(m, "别人的事", 0, uid + 1000));
  // The stamp is midnight UTC, so eight hours ahead it reads "[01/01 08:00]".
  ASSERT_TRUE(Messages::add(m, "今天的战绩", 0, uid, "event", 1767225600));  // 08:00 on 1 January
  // No refresh is asked for: running frames alone must bring the new rows into the open book.
  rig.frames(2);
  std::vector<std::string> lines = panel_lines(s);
  EXPECT_TRUE(has_line(lines, "[旧记录] 旧日的战绩"));
  EXPECT_TRUE(has_line(lines, "[01/01 08:00] 今天的战绩"));
  EXPECT_FALSE(has_line(lines, "[01/01 08:00] 别人的事"));

  // The other logs: empty ones say so; the tabs are the category controls.
  test::click(rig, "member_record_category_1");
  EXPECT_EQ(books.record_category, 1);
  // Comparing the whole list also proves that no row of the long-term log is left behind after the
  // switch.
  EXPECT_EQ(panel_lines(s), std::vector<std::string>{"暂无本次战斗"});
  // The key joins the uid and the category, so another member or another tab gives the panel a
  // different owner.
  EXPECT_EQ(s.reading_panel->owner_key(), "records:" + std::to_string(uid) + ":1");
  test::click(rig, "member_record_category_0");

  // Closing goes back to the same member's card.
  test::click(rig, "book_return");
  EXPECT_EQ(s.screen, "party");
  EXPECT_EQ(s.selection.selected_actor_uid, uid);
  EXPECT_EQ(s.member_return_screen, "adventure");
}

TEST(MemberRecordsBook, AMemberWhoLeftKeepsTheRecordsAndClosingSaysSo) {
  ShellRig rig;
  int64_t uid = 0;
  MainScene& s = records_open(rig, uid);
  RuntimeState& m = *s.model;
  ASSERT_TRUE(Messages::add(m, "出发远征", 0, uid, "event", 1767225600));
  // Reads the row into the book while the member is still on the roster; the erase below must come
  // after it.
  system_view(s).refresh_member_records();
  rig.frames(1);
  // Taken as a copy, because the toast is compared only after the book has been closed.
  const std::string name = s.state<BooksScreenState>().record_member_name;
  m.members.erase(m.members.begin() + m.member_index(uid));
  // The roster is one shorter now, so the selection is put back to an index that does not depend
  // on the erased place.
  m.selected_member = 0;
  rig.frames(2);
  EXPECT_TRUE(has_line(panel_lines(s), "[01/01 08:00] 出发远征")) << "the rows stay";
  // Empties the notices first, so the toast read below can only come from closing the book.
  test::clear_toasts(s);
  test::click(rig, "book_return");
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_EQ(s.notices.toast, name + "已经离开队伍");
}

TEST(MemberRecordsBook, ALongNameTitlesTheBookAsHistoryAndTheWrapCacheIsBounded) {
  ShellRig rig;
  int64_t uid = 0;
  MainScene& s = records_open(rig, uid);
  BooksScreenState& books = s.state<BooksScreenState>();
  SystemView& view = system_view(s);
  books.record_member_name = "一位名字长得放不进标题里的勇者大人";
  // With no rows left, the lines are just the title part, the empty line and the placeholder,
  // hence at least three.
  books.record_snapshot = Value::array();
  std::vector<std::string> lines = view.member_record_lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "") << "the full title, then an empty line";
  EXPECT_EQ(lines.back(), "暂无长期事件");
  // Drops the earlier drawing, so the title found below must come from the repaint that the
  // invalidation brings.
  rig.canvas.clear_calls();
  s.invalidate_ui();
  rig.frames(1);
  EXPECT_TRUE(rig.canvas.find_text("人物历史"));

  books.record_member_name = "甲";
  books.record_wrap_cache.clear();
  // The number in each text keeps the rows distinct, so 4096 rows need 4096 cache entries, exactly
  // the bound.
  for (int i = 0; i < 4096; ++i) books.record_snapshot.push_back({{"time", 0}, {"text", "第" + std::to_string(i) + "行"}});
  view.member_record_lines();
  EXPECT_EQ(books.record_wrap_cache.size(), 4096u);
  // Row 4097 comes last: the earlier rows are found in the full cache, then this one empties it
  // and is stored alone, leaving a size of 1. Placed first, it would be followed by rows that fill
  // the cache again.
  books.record_snapshot.push_back({{"time", 0}, {"text", "再多一行"}});
  lines = view.member_record_lines();
  EXPECT_EQ(books.record_wrap_cache.size(), 1u) << "full, it starts again";
  EXPECT_EQ(lines.back(), "[旧记录] 再多一行");
}

TEST(MemberRecordsBook, Capture) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  RuntimeState& m = *s.model;
  const int64_t uid = first_warrior(m);
  // The first row has time 0 and so takes the old-record prefix; the others are an hour apart,
  // from 09:00 for `i` = 1 to 21:00 for `i` = 13 at UTC+8.
  for (int i = 0; i < 14; ++i) {
    ASSERT_TRUE(Messages::add(m, "第" + std::to_string(i + 1) + "次讨伐归来，获得了一些金币和经验。", 0, uid, "event",
                              i == 0 ? 0 : 1767225600 + i * 3600));
  }
  s.selection.select_member(uid);
  capture.runner().run(10, 1.0 / 30);
  // Opened by a direct call instead of the card's button, as only the look of the page matters
  // here.
  system_view(s).open_member_records(uid);
  capture.runner().run(30, 1.0 / 30);
  ASSERT_EQ(s.screen, "member_records");
  capture.shot("member_records.png");
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel
