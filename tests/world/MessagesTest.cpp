/*
 * Follows a notice from its contract entry to a line in the message log, and on to its sound and
 * its read mark. Text is rendered from an id and values, and a fallback can stand in when
 * rendering gives nothing; events passed to commit get their lines the same way. The staged tests
 * take a snapshot, apply the change and then commit, because some names can be found only in the
 * snapshot. Several tests note next_id before acting and compare only entries from that id on,
 * which keeps the fixture's own first line out of the result.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/DataRows.hpp"
#include "model/Messages.hpp"
#include "world/MessagesFixture.hpp"

namespace tovel {
namespace {

using test::log_texts;
using test::MessageRig;

// The parts of a log entry the tests compare. Id and time are left out, so expected entries need
// not know how many lines came before.
struct Logged {
  std::string text;
  int64_t source_id;
  int64_t uid;
  std::string kind;
};

// Collects entries with an id of first_id or higher, in log order. Callers read next_id before
// they act and pass it here, so the first line added afterwards is included.
std::vector<Logged> new_entries(const RuntimeState& m, int64_t first_id) {
  std::vector<Logged> out;
  for (const Value& e : get_array(m.messages, "entries")) {
    if (get_int(e, "id") < first_id) continue;
    out.push_back({get_text(e, "text"), get_int(e, "source_id"), get_int(e, "uid"), get_text(e, "kind")});
  }
  return out;
}

void expect_logged(const std::vector<Logged>& got, const std::vector<Logged>& want) {
  // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test runs
  // on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_EQ(got[i].source_id, want[i].source_id);
    EXPECT_EQ(got[i].uid, want[i].uid);
    EXPECT_EQ(got[i].kind, want[i].kind);
  }
}

TEST(MessagesRender, ContractAndPlaceholderRules) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  struct Case {
    const char* name;
    int64_t id;
    Value values;
    // Empty means no override. Any other text is returned without filling markers, provided the
    // entry is enabled.
    std::string override_text;
    std::string want;
  };
  // Markers take values from left to right, and one left open empties the whole text. Inserted
  // text is scanned again: with notice 16 and the values "%d" and "火球", the first marker becomes
  // "%d", which then takes "火球", so the second marker has nothing left and the result is empty.
  // Sequences such as %x and %n are plain text.
  const std::vector<Case> cases = {
      {"fills the name", 29, {"艾琳"}, "", "艾琳加入了队伍"},
      {"surplus values are ignored", 29, {"艾琳", "多余"}, "", "艾琳加入了队伍"},
      {"two markers, two values", 16, {"艾琳", "火球"}, "", "艾琳学会了火球"},
      {"two markers, one value", 16, {"艾琳"}, "", ""},
      {"no value for a marker", 29, Value::array(), "", ""},
      {"a %s marker never fills", 70, {"火之符文"}, "", ""},
      {"%% becomes %", 71, Value::array(), "", "满意度100%"},
      {"missing entry", 999, Value::array(), "", ""},
      {"disabled entry", 57, Value::array(), "", ""},
      {"retired id 28", 28, Value::array(), "", ""},
      {"first enabled variant with a row", 59, {"短剑"}, "", "装备了短剑"},
      {"override stands as given", 29, {"艾琳"}, "自定义", "自定义"},
      {"override of a disabled entry", 57, Value::array(), "自定义", ""},
      {"a value holding %s leaves a marker", 29, {"%n%s"}, "", ""},
      {"a value holding %d takes the next value", 16, {"%d", "火球"}, "", ""},
      {"no printf conversions", 29, {"%x%n"}, "", "%x%n加入了队伍"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Messages::render(m, c.id, c.values, c.override_text), c.want);
  }
  // A blank text row renders blank; the entry's English column is read for language 2.
  EXPECT_EQ(Messages::render(m, 56), "  ");
  // The language is read at render time, so changing it takes effect without building the model
  // again.
  m.settings["language"] = 2;
  EXPECT_EQ(Messages::render(m, 29, {"Irene"}), "Irene joined");
}

TEST(MessagesLog, AppendingNumbersAndTheLimit) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  // The fixture's legacy table holds one real line and one blank one.
  ASSERT_EQ(log_texts(m), std::vector<std::string>{"欢迎来到营地"});
  // The one real line took id 1; the blank one was skipped and used no number.
  EXPECT_EQ(get_int(m.messages, "next_id"), 2);

  EXPECT_FALSE(Messages::add(m, "  \n"));
  EXPECT_EQ(get_int(m.messages, "next_id"), 2);  // a blank text takes no id
  // The last argument is the time. An explicit 0 is stored as it is, while leaving it out, as in
  // the next call, stamps the clock's current time.
  EXPECT_TRUE(Messages::add(m, "旧事", 0, 3, "event", 0));
  EXPECT_TRUE(Messages::add(m, "现在", 5));
  const Value& entries = get_array(m.messages, "entries");
  EXPECT_EQ(get_int(entries[1], "time"), 0);
  EXPECT_EQ(get_int(entries[1], "uid"), 3);
  EXPECT_EQ(get_int(entries[2], "time"), rig.clock.unix_seconds());
  EXPECT_EQ(get_int(entries[2], "source_id"), 5);

  // One fixture line, two added above and 997 here make exactly 1000, the most the log holds, so
  // id 1 is still present.
  for (int i = 0; i < 997; ++i) Messages::add(m, "第" + std::to_string(i) + "条");
  ASSERT_EQ(get_array(m.messages, "entries").size(), 1000u);
  EXPECT_EQ(get_int(get_array(m.messages, "entries")[0], "id"), 1);
  // One line more pushes out the oldest. The remaining entries keep their ids, now 2 to 1001, and
  // numbering goes on from 1002.
  Messages::add(m, "第1001条");
  const Value& full = get_array(m.messages, "entries");
  ASSERT_EQ(full.size(), 1000u);
  EXPECT_EQ(get_int(full[0], "id"), 2);
  EXPECT_EQ(get_int(full[999], "id"), 1001);
  EXPECT_EQ(get_int(m.messages, "next_id"), 1002);
}

TEST(MessagesLog, SourceFallsBackOrLogsNothing) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  const int64_t first = get_int(m.messages, "next_id");
  // Notice 16 needs two values and gets one, so it renders empty and the fallback is logged
  // instead. The entry still carries source id 16.
  EXPECT_TRUE(Messages::source(m, 16, {"艾琳"}, 1, "艾琳领悟了技能"));
  // The same gap without a fallback: the call returns false and adds no entry, which is why three
  // calls leave two entries.
  EXPECT_FALSE(Messages::source(m, 16, {"艾琳"}, 1));
  // Notice 29 renders with its one value, so the fallback goes unused.
  EXPECT_TRUE(Messages::source(m, 29, {"艾琳"}, 1, "不会用到"));
  expect_logged(new_entries(m, first), {{"艾琳领悟了技能", 16, 1, "event"}, {"艾琳加入了队伍", 29, 1, "event"}});
}

TEST(MessagesLog, SeedingAndRestore) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  // An existing log is left alone.
  Messages::add(m, "一条");
  // A copy, so the comparison below would notice if initialize touched the log.
  Value log = m.messages;
  Messages::initialize(m);
  EXPECT_EQ(m.messages, log);

  // A save from before the log: legacy rows become entries numbered from 1.
  m.messages = Value::object();
  // Legacy rows hold one text column. The blank row is skipped and takes no id, so "乙" becomes
  // entry 2 and next_id is 3.
  m.saved_table_mut(Messages::LEGACY_TABLE) = Value::array({Value::array({"甲"}), Value::array({" "}),
                                                            Value::array({"乙"})});
  Messages::initialize(m);
  EXPECT_EQ(log_texts(m), (std::vector<std::string>{"甲", "乙"}));
  EXPECT_EQ(get_int(get_array(m.messages, "entries")[1], "id"), 2);
  EXPECT_EQ(get_text(get_array(m.messages, "entries")[1], "kind"), "legacy");
  EXPECT_EQ(get_int(m.messages, "next_id"), 3);

  // The snapshot projects the texts back; restore makes numbers whole.
  Messages::add(m, "丙");
  // The legacy table in the snapshot is built from the log's entries: "甲", "乙" and the new "丙",
  // without the blank row.
  Value payload = m.snapshot();
  EXPECT_EQ(get_array(get_object(payload, "saved"), Messages::LEGACY_TABLE).size(), 3u);
  // next_id is already 4 at this point, so only the type of the number changes. The same goes for
  // the time below, since these legacy entries carry 0.
  m.messages["next_id"] = 4.0;
  m.messages["entries"][0]["time"] = 0.0;
  Messages::restore(m);
  EXPECT_TRUE(is_whole(get(m.messages, "next_id")));
  EXPECT_TRUE(is_whole(get(get_array(m.messages, "entries")[0], "time")));
}

struct StagedCase {
  const char* event;
  // Handed to commit as they stand; the logged text takes its ids and amounts from here.
  Value details;
  std::function<void(RuntimeState&)> change;  // the rule's own change, after the snapshot
  // The entries the commit must add, in order; empty means that it logs nothing.
  std::vector<Logged> want;
};

TEST(MessagesStaged, EntriesPerEvent) {
  // Where a lookup fails, a general word takes the place of the name: uid 99 becomes "勇者" and item
  // 5 becomes "装备". Amounts are cut for display, so 120.9 gold reads 120 and 23456 experience
  // reads 2.3万. Some details silence an event, such as quiet for the mixer or zero mailed items
  // for dungeon_ack.
  const std::vector<StagedCase> cases = {
      {"contract", {{"row", 2}, {"price", 2000}}, nullptr, {{"签下了合约：蜂蜜供应", 37, 0, "event"}}},
      {"stock", {{"row", 1}, {"charged", 0}}, nullptr, {{"苹果酒已上架", 34, 0, "event"}}},
      // Notice 36 has no entry and no fallback of its own: nothing is logged.
      {"unstock", {{"row", 3}, {"remaining", 0}}, nullptr, {}},
      {"recruit", {{"uid", 1}, {"price", 10}}, nullptr, {{"艾琳加入了队伍", 29, 1, "event"}}},
      {"recruit", {{"uid", 99}, {"price", 10}}, nullptr, {{"勇者加入了队伍", 29, 99, "event"}}},
      // The name comes from the snapshot: the member has already left.
      {"staff_dismiss",
       {{"uid", 7}, {"name", "老周"}, {"gold_returned", 0}},
       [](RuntimeState& m) { m.members.erase(m.members.begin() + m.member_index(7)); },
       {{"老周离开了队伍", 14, 7, "event"}}},
      {"dispatch_send", {{"uid", 1}}, nullptr, {{"艾琳前往了前线", 3, 1, "event"}}},
      {"equip",
       {{"member", 1}, {"item", 77}, {"slot", 0}},
       [](RuntimeState& m) { m.inventory.clear(); },
       {{"装备了1阶 短剑", 59, 1, "event"}}},
      {"equip", {{"member", 1}, {"item", 5}, {"slot", 0}}, nullptr, {{"装备了装备", 59, 1, "event"}}},
      // A disabled notice without a fallback logs nothing.
      {"unequip", {{"member", 1}, {"item", 77}, {"slot", 0}}, nullptr, {}},
      // Notice 70's text holds a marker the values do not fill, and it has no fallback.
      {"rune_delete", {{"token", 3}, {"rune", 1}}, nullptr, {}},
      {"shop_purchase", Value::object(), nullptr, {{"购买了道具", 0, 0, "purchase"}}},
      {"item_sale", {{"item", 77}, {"gold", 120.9}}, nullptr, {{"出售道具获得 120 G", 54, 0, "sale"}}},
      {"exam_apply", {{"difficulty", 1}}, nullptr, {{"许可证考核已开放，随时可以开始。", 22, 0, "event"}}},
      {"quests_generate", {{"batch", 1}}, nullptr, {}},
      {"quests_generate", {{"batch", 2}}, nullptr, {}},
      {"music", {{"row", 0}}, [](RuntimeState& m) { m.music = -1; }, {}},
      {"music", {{"row", 1}}, [](RuntimeState& m) { m.music = 0; }, {}},
      {"mixer_result", {{"success", true}, {"target", 4}, {"quiet", true}}, nullptr, {}},
      {"mixer_result", {{"success", true}, {"target", 4}}, nullptr, {{"合成成功：1阶 短剑", 115, 0, "event"}}},
      {"letter_claim",
       {{"gold", 1500}, {"xp", 23456}},
       nullptr,
       {{"领取前线来信：金币 1500 G，经验 2.3万", 0, 0, "letter"}}},
      {"loot_mail_claim", {{"items", 3}}, nullptr, {{"领取邮件战利品 3 件", 0, 0, "loot"}}},
      {"dungeon_ack", {{"items", 2}, {"mailed", 0}}, nullptr, {}},
      {"dungeon_ack", {{"items", 2}, {"mailed", 2}}, nullptr, {{"战利品 2 件已补寄到邮箱，7 天内可领取", 0, 0, "loot"}}},
      {"offline_claim", {{"items", 0}}, nullptr, {}},
      {"offline_claim", {{"items", 4}}, nullptr, {{"领取探险物资 4 件", 0, 0, "loot"}}},
      {"tactics", {{"member", 1}}, nullptr, {{"战术已调整", 50, 1, "event"}}},
      {"inventory_sort", Value::object(), nullptr, {}},
  };
  for (const StagedCase& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " " + c.details.dump());
    MessageRig rig;
    RuntimeState& m = rig.build();
    Value sword = m.item_from_raw(Value::array({4, 80, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A fixed id, so the cases above can name this sword as item 77; the counter below then moves
    // past it to keep a later item from getting the same id.
    sword["iid"] = 77;
    m.inventory.push_back(sword);
    m.next_item_id = 78;
    const int64_t first = get_int(m.messages, "next_id");
    // Taken after the sword is in the inventory and before the change. The equip case that clears
    // the inventory can name the sword only because the snapshot still holds it.
    Value before = m.snapshot();
    if (c.change) c.change(m);
    ASSERT_TRUE(m.commit(before, c.event, c.details)) << m.last_error;
    expect_logged(new_entries(m, first), c.want);
  }
}

// One commit can log several lines: first the event's own, then one for each team level gained,
// from the lowest up. The level lines carry uid 0, as they concern the whole team.
TEST(MessagesStaged, TeamLevelsFollowTheEventsOwnEntryLowestFirst) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  const int64_t first = get_int(m.messages, "next_id");
  Value before = m.snapshot();
  m.set_data_value(data_row::TEAM_EXPERIENCE, 300);  // covers levels 2 and 3
  ASSERT_TRUE(m.commit(before, "contract", {{"row", 1}, {"price", 1000}}));
  expect_logged(new_entries(m, first), {{"签下了合约：水果酒订单", 37, 0, "event"},
                                        {"战队等级提升：铜牌战队", 68, 0, "event"},
                                        {"战队等级提升：银牌战队", 68, 0, "event"}});
}

TEST(MessagesStaged, FinishedTrainingAndRuns) {
  struct Case {
    const char* name;
    const char* event;
    const char* record;  // "training" or "dungeon"
    // Replaces the running record between snapshot and commit.
    Value finished;
    std::vector<Logged> want;
  };
  const Value downed = {{"kind", "downed"}};
  const Value fled = {{"kind", "fled"}};
  // After a defeat, the last log row that is a fall or a flight picks the notice, and other rows
  // are passed over. With fled, downed and event, the last that counts is downed, so notice 1 is
  // logged and not 48. A defeat without such rows also gets notice 1. A stopped training ends in
  // the same state as a completed one, but its event logs notice 7 alone.
  const std::vector<Case> cases = {
      {"training ends by time", "training_step", "training", {{"state", "finished"}}, {{"训练完成", 12, 0, "event"}}},
      {"training stopped: only the stop", "training_stop", "training", {{"state", "finished"}},
       {{"训练已停止", 7, 0, "event"}}},
      {"victory", "dungeon_step", "dungeon", {{"state", "finished"}, {"reason", "victory"}},
       {{"战斗胜利", 2, 0, "event"}}},
      {"retreat", "dungeon_retreat", "dungeon", {{"state", "finished"}, {"reason", "retreat"}},
       {{"撤退了", 6, 0, "event"}}},
      {"timeout, no notice: nothing", "dungeon_step", "dungeon", {{"state", "finished"}, {"reason", "timeout"}}, {}},
      {"defeat, last row a flight", "dungeon_step", "dungeon",
       {{"state", "finished"}, {"reason", "defeated"}, {"log", Value::array({downed, fled})}},
       {{"最后的勇者逃走了", 48, 0, "event"}}},
      {"defeat, last row a fall", "dungeon_step", "dungeon",
       {{"state", "finished"}, {"reason", "defeated"}, {"log", Value::array({fled, downed, {{"kind", "event"}}})}},
       {{"勇者们全部倒下了", 1, 0, "event"}}},
      {"defeat without rows", "dungeon_step", "dungeon", {{"state", "finished"}, {"reason", "defeated"}},
       {{"勇者们全部倒下了", 1, 0, "event"}}},
      {"another reason: nothing", "dungeon_step", "dungeon", {{"state", "finished"}, {"reason", "aborted"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageRig rig;
    RuntimeState& m = rig.build();
    // A reference into the model, so both assignments below change the model itself.
    Value& record = std::string(c.record) == "training" ? m.training : m.dungeon;
    // Must be set before the snapshot: the end of a run or training shows as the step from running
    // in the snapshot to finished at the commit.
    record = {{"state", "running"}};
    const int64_t first = get_int(m.messages, "next_id");
    Value before = m.snapshot();
    record = c.finished;
    ASSERT_TRUE(m.commit(before, c.event, Value::object())) << m.last_error;
    expect_logged(new_entries(m, first), c.want);
  }
}

TEST(MessagesSounds, OnlyEntriesWithASourcePlay) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  std::vector<int64_t> sounds;
  // Connected before the first commit so that no cue is missed. Other kinds of cue arrive through
  // the same signal and are passed over.
  m.presentation_event.connect([&](const Value& cue) {
    if (get_text(cue, "kind") == "notification_sound") sounds.push_back(get_int(cue, "id"));
  });
  Value before = m.snapshot();
  // A purchase is logged with source id 0, so it has a line but no sound.
  ASSERT_TRUE(m.commit(before, "shop_purchase", Value::object()));
  EXPECT_TRUE(sounds.empty());
  before = m.snapshot();
  // 100 experience is enough for one new level, so a single 68 follows the recruit's 29, in the
  // order of the log entries.
  m.set_data_value(data_row::TEAM_EXPERIENCE, 100);
  ASSERT_TRUE(m.commit(before, "recruit", {{"uid", 1}}));
  EXPECT_EQ(sounds, (std::vector<int64_t>{29, 68}));
  // A notice that is disabled (57) or missing (36) without a fallback logs
  // nothing and so plays nothing.
  for (const char* event : {"unequip", "unstock"}) {
    // The snapshot must be renewed here: the one from the previous commit no longer matches the
    // state this commit starts from.
    before = m.snapshot();
    const int64_t next = get_int(m.messages, "next_id");
    // One set of details serves both events: member for "unequip", row for "unstock".
    ASSERT_TRUE(m.commit(before, event, {{"member", 1}, {"row", 3}}));
    EXPECT_EQ(get_int(m.messages, "next_id"), next) << event;
  }
  EXPECT_EQ(sounds, (std::vector<int64_t>{29, 68}));
}

TEST(MessagesReading, MarkReadCapsAtTheNewestAndCommitsOnce) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  Messages::add(m, "二");
  Messages::add(m, "三");
  // The fixture's own line and the two added here; none has been read yet.
  EXPECT_EQ(Messages::unread(m), 3);
  const size_t events = m.events.size();

  // The newest id is 3, so the mark stops there. If 99 were stored, later entries up to that id
  // would count as read before anyone saw them.
  EXPECT_TRUE(Messages::mark_read(m, 99));
  EXPECT_EQ(get_int(m.messages, "read_id"), 3);
  EXPECT_EQ(Messages::unread(m), 0);
  ASSERT_EQ(m.events.size(), events + 1);
  EXPECT_EQ(get_text(m.events.back(), "event"), "messages_read");
  // The event reports the capped id, not the 99 that was asked for.
  EXPECT_EQ(get_int(get_object(m.events.back(), "details"), "through"), 3);

  // Neither call moves the mark: 99 is capped to 3 again, and 1 lies below it, as the mark does
  // not go back. Both succeed without a further event.
  EXPECT_TRUE(Messages::mark_read(m, 99));
  EXPECT_TRUE(Messages::mark_read(m, 1));
  EXPECT_EQ(m.events.size(), events + 1);

  // A read-only save refuses, and the read mark stays.
  Messages::add(m, "四");
  m.read_only = true;
  // Entry 4 is really unread, so this call needs a commit and fails with it; the entry still
  // counts as unread afterwards.
  EXPECT_FALSE(Messages::mark_read(m, 4));
  EXPECT_EQ(get_int(m.messages, "read_id"), 3);
  EXPECT_EQ(Messages::unread(m), 1);
}

// The text must match as a whole. One extra "！" after "金币不足", or a longer sentence that begins
// with "仓库已满", gives 0, which means no notice.
TEST(MessagesErrors, FailureTextsWithTheirOwnNotice) {
  const std::pair<const char*, int64_t> cases[] = {
      {"金币不足", 26},       {"仓库已满", 55},          {"训练次数已用完", 8},
      {"请先安装唱片机", 108}, {"混合器最多放入8件物品", 112},
      {"勇者编制已满，教官席位不能由勇者占用", 32},
      {"金币不足！", 0},      {"", 0},                   {"仓库已满，请先出售物品或扩容", 0},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(Messages::error_notice(text), id) << text;
}

TEST(MessagesContract, LoadingRefusesBrokenFiles) {
  MessageRig rig;
  RuntimeState& m = rig.build();
  // Separate from the rig's files and empty, so the first load finds no contract.
  MemoryFiles files;
  std::string error;
  // The model's own tables, so what is loaded here shows in the definitions and durations read
  // through m.
  DataTables& data = m.mutable_data();
  EXPECT_FALSE(Messages::load_definitions(files, data, &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  // The rig began with the fixture's definitions; a failed load leaves none of them in place.
  EXPECT_TRUE(Messages::definitions(m).empty());

  // Valid JSON of the wrong shape: entries must be an object keyed by notice id, not a list. The
  // next text breaks off in the middle and cannot be parsed at all.
  files.write(files.data_path(Messages::CONTRACT_FILE), "{\"entries\": [1, 2]}");
  EXPECT_FALSE(Messages::load_definitions(files, data, &error));
  files.write(files.data_path(Messages::CONTRACT_FILE), "{\"entries\": {\"5\": {");
  EXPECT_FALSE(Messages::load_definitions(files, data, &error));

  files.write(files.data_path(Messages::CONTRACT_FILE),
              R"({"entries": {"5": {"enabled": true, "duration": 2.5, "texts": [], "audio": []}}})");
  EXPECT_TRUE(Messages::load_definitions(files, data, &error));
  EXPECT_DOUBLE_EQ(Messages::duration(m, 5), 2.5);
  // Notice 6 is not in the loaded contract, so the default of 3 applies.
  EXPECT_DOUBLE_EQ(Messages::duration(m, 6), 3.0);
}

}  // namespace
}  // namespace tovel
