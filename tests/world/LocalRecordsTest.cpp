/*
 * Drives a freshly built fixture game through snapshot, change and commit, then reads back the
 * party's best values, the help topic a screen asks for and one member's lines from three logs. A
 * commit compares the state before and after it, so the record tests take the snapshot first and
 * change counters or members only afterwards. Help topics are marked as read in a saved table and
 * announced by an event. Setting read_only makes commits fail, which shows that neither a record
 * nor a read mark survives a refused change.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/DataRows.hpp"
#include "model/HelpHints.hpp"
#include "model/LocalRecords.hpp"
#include "model/MemberRecords.hpp"
#include "world/MessagesFixture.hpp"

namespace tovel {
namespace {

using test::MessageRig;

// Returns a reference rather than a copy, so the tests call it again after a commit instead of
// holding on to an earlier result.
const Value& record(const RuntimeState& m, const char* id) {
  return get_object(get_object(m.progression, "local_records"), id);
}

// Copies the first member's raw row and overwrites name, uid, level and kind (1 is a warrior), so
// the columns not named here keep values the model already accepts. The party must hold at least
// one member.
Value warrior(RuntimeState& m, int64_t uid, const char* name, int64_t level) {
  Value raw = get_array(get(m.members, 0), "raw");
  raw[0] = name;
  raw[1] = uid;
  raw[3] = level;
  raw[5] = 1;
  return m.member_from_raw(raw, uid);
}

TEST(LocalRecords, CreatedAtFirstStartWithTimeZero) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  const Value rows = LocalRecords::rows(m);
  ASSERT_EQ(rows.size(), 6u);
  // Listed in the order of LocalRecords::IDS, because both are compared by the same index.
  const char* labels[] = {"累计讨伐金币", "最高通关塔层", "勇者最高等级", "累计完成委托", "最多持有徽章", "累计击败魔物"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(get_text(rows[i], "id"), LocalRecords::IDS[i]);
    EXPECT_EQ(get_text(rows[i], "name"), labels[i]);
    // The rig's clock stands far from 0, so a zero time marks a starting value that was not
    // achieved at a known moment.
    EXPECT_EQ(get_int(get_object(rows[i], "record"), "time"), 0);
  }
  // The fixture party's only warrior holds the level record.
  EXPECT_EQ(get_int(record(m, "b3"), "uid"), 1);
  EXPECT_EQ(get_text(record(m, "b3"), "name"), "艾琳");
  // b1 is a party total, so it has no holder and its name stays empty.
  EXPECT_EQ(get_text(record(m, "b1"), "name"), "");
}

TEST(LocalRecords, RecordsOnlyRise) {
  struct Case {
    const char* name;
    const char* id;
    int64_t row;      // data row, from 1
    double start;     // the record and the counter before the snapshot
    double before;    // the counter in the snapshot
    double after;     // the counter after the change
    double want;
    // True if the record takes the time of the commit, false if it keeps the 0 it was seeded with.
    bool time_moves;
  };
  const std::vector<Case> cases = {
      {"gold income rises", "b1", data_row::GOLD_INCOME, 100, 100, 250, 250, true},
      {"equal value keeps its time", "b4", data_row::QUESTS_COMPLETED, 5, 5, 5, 5, false},
      {"a fall never lowers it", "b6", data_row::MONSTERS_DEFEATED, 40, 40, 10, 40, false},
      {"badges spent in the commit: the held amount counts", "b5", data_row::HERO_MEDALS, 3, 9, 1, 9, true},
      {"floors cleared are the floor reached less one", "b2", data_row::TOWER_FLOOR, 0, 1, 12, 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageRig rig;
    RuntimeState& m = rig.build();
    m.set_data_value(c.row, c.start);
    // The build has already seeded the records. Erasing them makes initialize seed them again from
    // the counter just set, so the record begins at c.start.
    m.progression.erase("local_records");
    LocalRecords::initialize(m);
    // Set after seeding and without a commit, so the record still lags behind. In the badges case
    // the record is 3, the snapshot holds 9 and the commit leaves 1: the best is 9, which only the
    // snapshot still shows.
    m.set_data_value(c.row, c.before);
    // Moves the clock away from the time of the build, so the check below can tell the commit's
    // time from an earlier one.
    rig.clock.set_unix(rig.clock.unix_seconds() + 500);
    Value before = m.snapshot();
    m.set_data_value(c.row, c.after);
    // The same event name serves all cases; the new best comes from the counters, not from the
    // event's details.
    ASSERT_TRUE(m.commit(before, "sales", Value::object()));
    EXPECT_DOUBLE_EQ(get_real(record(m, c.id), "value"), c.want);
    EXPECT_EQ(get_int(record(m, c.id), "time"), c.time_moves ? rig.clock.unix_seconds() : 0);
  }
}

TEST(LocalRecords, HighestWarriorFirstInPartyOrderOnATie) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  Value before = m.snapshot();
  // Both newcomers have level 8. The event's details name 21, yet 20 holds the record because it
  // stands earlier in the party.
  m.members.push_back(warrior(m, 20, "白羽", 8));
  m.members.push_back(warrior(m, 21, "青石", 8));
  ASSERT_TRUE(m.commit(before, "recruit", {{"uid", 21}}));
  EXPECT_DOUBLE_EQ(get_real(record(m, "b3"), "value"), 8);
  EXPECT_EQ(get_int(record(m, "b3"), "uid"), 20);
  EXPECT_EQ(get_text(record(m, "b3"), "name"), "白羽");

  // A teacher's level never counts.
  before = m.snapshot();
  // Checked before the cast below: a negative index turned into size_t would point far outside the
  // array.
  ASSERT_GE(m.member_index(7), 0);
  // Level 50 is well above the record of 8, so counting the teacher would change the holder.
  m.members[static_cast<size_t>(m.member_index(7))]["raw"][3] = 50;
  ASSERT_TRUE(m.commit(before, "sales", Value::object()));
  EXPECT_EQ(get_int(record(m, "b3"), "uid"), 20);
  // A commit that is rolled back keeps no new best.
  before = m.snapshot();
  // Level 30 would beat 8 if the commit went through; the refused commit must leave the record at
  // 8.
  m.members[static_cast<size_t>(m.member_index(21))]["raw"][3] = 30;
  m.read_only = true;
  EXPECT_FALSE(m.commit(before, "sales", Value::object()));
  EXPECT_DOUBLE_EQ(get_real(record(m, "b3"), "value"), 8);
}

TEST(HelpHints, PendingTopicPerScreen) {
  struct Case {
    const char* name;
    const char* context;
    Value member;
    // The screen the card was opened from. Topic 9 is due for a warrior opened from "adventure",
    // but not from "battle" or "training".
    const char* parent;
    bool from_tavern;
    std::vector<int64_t> read;
    bool mixer;
    // The topic to show, or 0 when nothing is pending.
    int64_t want;
  };
  const Value hero = {{"kind", 1}};
  const Value teacher = {{"kind", 2}};
  const std::vector<Case> cases = {
      {"camp: first topic", "adventure", Value::object(), "", false, {}, false, 1},
      {"camp from the tavern still asks for topic 1 first", "adventure", Value::object(), "", true, {}, false, 1},
      {"camp from the tavern with a teacher", "adventure", Value::object(), "", true, {1}, false, 7},
      {"camp not from the tavern", "adventure", Value::object(), "", false, {1}, false, 0},
      {"camp, topic 7 read", "adventure", Value::object(), "", true, {1, 7}, false, 0},
      {"tavern", "tavern", Value::object(), "", false, {}, false, 10},
      {"battle", "battle", Value::object(), "", false, {}, false, 4},
      {"battle, read", "battle", Value::object(), "", false, {4}, false, 0},
      {"party card of a warrior", "party", hero, "adventure", false, {}, false, 9},
      {"party card from battle", "party", hero, "battle", false, {}, false, 0},
      {"party card from training", "party", hero, "training", false, {}, false, 0},
      {"party card of a teacher", "party", teacher, "adventure", false, {}, false, 0},
      {"team", "team", Value::object(), "", false, {}, false, 11},
      {"bag without the mixer", "inventory", Value::object(), "", false, {}, false, 0},
      {"bag with the mixer", "inventory", Value::object(), "", false, {}, true, 14},
      {"bag with the mixer, read", "inventory", Value::object(), "", false, {14}, true, 0},
      {"records", "music", Value::object(), "", false, {}, false, 15},
      {"any other screen", "shop", Value::object(), "", false, {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageRig rig;
    RuntimeState& m = rig.build();
    // Topics count from 1 and table rows from 0, so topic 7 is row 6. The flag is the text "1" in
    // the first column, written directly here so that no event is needed to prepare a case.
    for (int64_t t : c.read) m.saved_table_mut(HelpHints::FLAGS)[static_cast<size_t>(t - 1)][0] = "1";
    m.set_data_value(data_row::MIXER, c.mixer ? 1 : 0);
    EXPECT_EQ(HelpHints::pending(m, c.context, c.member, c.parent, c.from_tavern), c.want);
  }
  // The mixer counts only when its flag is exactly 1.
  MessageRig rig;
  RuntimeState& m = rig.build();
  m.set_data_value(data_row::MIXER, 2);
  EXPECT_EQ(HelpHints::pending(m, "inventory"), 0);
}

TEST(HelpHints, OpenedMarksOnceAndRefusesUnknownTopics) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  // A baseline, so that events from building the rig do not count.
  const size_t events = m.events.size();
  for (int64_t topic : {0, 17, -1}) {
    EXPECT_FALSE(HelpHints::opened(m, topic));
    EXPECT_EQ(m.last_error, "帮助内容不存在");
  }
  EXPECT_FALSE(HelpHints::seen(m, 3));
  EXPECT_TRUE(HelpHints::opened(m, 3));
  EXPECT_TRUE(HelpHints::seen(m, 3));
  ASSERT_EQ(m.events.size(), events + 1);
  EXPECT_EQ(get_text(m.events.back(), "event"), "help_read");
  EXPECT_EQ(get_int(get_object(m.events.back(), "details"), "topic"), 3);
  // Opening a topic already read succeeds, but adds no second event.
  EXPECT_TRUE(HelpHints::opened(m, 3));
  EXPECT_EQ(m.events.size(), events + 1);

  // Topic 4 is still unread, so opening it needs a commit; when that is refused the flag must stay
  // unset.
  m.read_only = true;
  EXPECT_FALSE(HelpHints::opened(m, 4));
  EXPECT_FALSE(HelpHints::seen(m, 4));
}

TEST(MemberRecords, OneMembersHistoryFromEachLog) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  // The last two arguments are the source id and the member's uid, so this line belongs to member
  // 1.
  Messages::add(m, "艾琳的事", 0, 1);
  Messages::add(m, "别人的事", 0, 2);
  Messages::add(m, "艾琳又一件", 5, 1);
  m.dungeon = {{"state", "running"},
               {"log", Value::array({{{"text", "a"}, {"uid", 1}}, {{"text", "b"}, {"uid", 3}}})}};
  m.training = {{"state", "running"},
                {"log", Value::array({{{"text", "t1"}, {"teacher", 7}, {"student", 1}},
                                      {{"text", "t2"}, {"teacher", 8}, {"student", 3}},
                                      {{"text", "t3"}, {"teacher", 1}, {"student", 4}}})}};
  // Keeps just the texts, in the order rows gives them. Category 0 reads the message log, 1 the
  // dungeon log and 2 the training log.
  auto texts = [&](int64_t uid, int64_t category) {
    std::vector<std::string> out;
    for (const Value& e : MemberRecords::rows(m, uid, category)) out.push_back(get_text(e, "text"));
    return out;
  };
  EXPECT_EQ(texts(1, 0), (std::vector<std::string>{"艾琳的事", "艾琳又一件"}));
  EXPECT_EQ(texts(1, 1), (std::vector<std::string>{"a"}));
  // Member 1 is the student in t1 and the teacher in t3; either role makes the line part of the
  // history.
  EXPECT_EQ(texts(1, 2), (std::vector<std::string>{"t1", "t3"}));
  // uid 0 means that a line belongs to no member, so it has no history; category 3 does not exist
  // and also gives an empty list.
  EXPECT_TRUE(texts(0, 0).empty());
  EXPECT_TRUE(texts(1, 3).empty());
  // A dungeon record without a log gives no rows rather than an error.
  m.dungeon = {{"state", "idle"}};
  EXPECT_TRUE(texts(1, 1).empty());
}

}  // namespace
}  // namespace tovel
