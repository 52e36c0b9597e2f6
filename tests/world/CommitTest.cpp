/*
 * Checks what one commit does to the model: the caller takes a snapshot, changes the state and
 * hands the snapshot back with an event name. An accepted commit runs the observers, logs the
 * event, numbers and sends the queued cues and signals the change. A refused one puts the state
 * back to the snapshot. Some event names are save nodes, which also write to the slot inside the
 * commit, so a failed write undoes them as well.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/RuntimeStateFixture.hpp"

namespace tovel {
namespace {

using test::ModelRig;

// Collects the cues a model sends, in order. The connected lambda holds this, so a log must not be
// copied or moved while it listens.
struct CueLog {
  std::vector<Value> cues;
  explicit CueLog(RuntimeState& m) {
    m.presentation_event.connect([this](const Value& cue) { cues.push_back(cue); });
  }
};

TEST(Commit, RunsTheObserversInTheirFixedOrder) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  std::vector<std::string> order;
  // Observers and the changed signal append to one list, so a single comparison also proves that
  // the signal comes after the last observer.
  m.on_commit_observer = [&](const char* name) { order.push_back(name); };
  bool changed = false;
  m.changed.connect([&] {
    changed = true;
    order.push_back("changed");
  });
  Value before = m.snapshot();
  ASSERT_TRUE(m.commit(before, "lamp_move", {{"slot", 0}, {"x", 1}}));
  EXPECT_EQ(order, (std::vector<std::string>{"wish_shrine", "team_level", "leaderboard", "personal_records",
                                             "message_log", "achievements", "changed"}));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(m.checkpoint_pending);
  EXPECT_TRUE(m.last_error.empty());
}

TEST(Commit, EventLogKeepsTheLast200WithGoldAndLevels) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  // A stale error is planted here to show that a successful commit clears it.
  m.last_error = "金币不足";
  // One commit more than the log holds: the entry with n = 1 falls out and n = 2 becomes the
  // first. At 10 gold a step, the last entry runs from 2000 to 2010.
  for (int i = 1; i <= 201; ++i) {
    Value before = m.snapshot();
    m.gold += 10;
    ASSERT_TRUE(m.commit(before, "sales", {{"n", i}}));
  }
  ASSERT_EQ(m.events.size(), 200u);
  EXPECT_EQ(get_int(get_object(m.events[0], "details"), "n"), 2);
  const Value& last = m.events[199];
  EXPECT_EQ(get_text(last, "event"), "sales");
  EXPECT_EQ(get_real(last, "gold_before"), 2000.0);
  EXPECT_EQ(get_real(last, "gold_after"), 2010.0);
  EXPECT_EQ(get_int(last, "time"), rig.clock.unix_seconds());
  EXPECT_TRUE(m.last_error.empty());

  // Team experience covering two levels: the details carry the gain.
  Value before = m.snapshot();
  // The team goes from level 1 to 3: the two steps use up 300 of the 310 points and 10 remain. The
  // gain of 2 is added to the details the caller passed.
  m.set_data_value(data_row::TEAM_EXPERIENCE, 310);
  ASSERT_TRUE(m.commit(before, "training_step", {{"session", 1}}));
  EXPECT_EQ(m.team_level, 3);
  EXPECT_EQ(m.data_value(data_row::TEAM_EXPERIENCE), 10.0);
  EXPECT_EQ(get_object(m.events[199], "details"), (Value{{"session", 1}, {"team_levels_gained", 2}}));
}

TEST(Commit, CueQueueKeeps128AndSerialsRunOnAcrossCommits) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  CueLog log(m);
  // One cue more than the queue holds, so id 1 is dropped. Serials are given out on commit, not on
  // queueing: the 128 survivors take 1 to 128 without a gap, and the sound node in the second
  // commit takes 129.
  for (int i = 1; i <= 129; ++i) m.queue_sound_id(i);
  EXPECT_EQ(m.pending_presentations.size(), 128u);
  EXPECT_EQ(get_int(m.pending_presentations[0], "id"), 2);  // the oldest went
  EXPECT_TRUE(log.cues.empty());                            // cues wait for a commit
  Value before = m.snapshot();
  ASSERT_TRUE(m.commit(before, "lamp_move"));
  m.queue_sound_node("A018-B00709");
  before = m.snapshot();
  ASSERT_TRUE(m.commit(before, "lamp_move"));
  ASSERT_EQ(log.cues.size(), 129u);
  for (size_t i = 0; i < log.cues.size(); ++i) EXPECT_EQ(get_int(log.cues[i], "serial"), int64_t(i) + 1);
  EXPECT_EQ(log.cues.back(), (Value{{"kind", "sound_node"}, {"source", "A018-B00709"}, {"x", 375.0},
                                    {"owner", 0}, {"serial", 129}}));
  EXPECT_EQ(m.presentation_serial, 129);
  EXPECT_TRUE(m.pending_presentations.empty());
}

TEST(Commit, ItemCuesOnlyForNewWarehouseItems) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  CueLog log(m);
  // The snapshot has to come before the push. The cue arises from the bow being in the inventory
  // now but not in the snapshot.
  Value before = m.snapshot();
  Value bow = m.item_from_raw(Value::array({6, 80, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  bow["iid"] = 50;
  m.inventory.push_back(bow);
  ASSERT_TRUE(m.commit(before, "shop_purchase", {{"item", 50}}));
  ASSERT_EQ(log.cues.size(), 1u);
  EXPECT_EQ(log.cues[0], (Value{{"kind", "item_acquired"}, {"item_id", 6}, {"iid", 50}, {"via", "shop_purchase"},
                                {"serial", 1}}));

  // Not an item event, or a mixer take of an input: no cue.
  for (auto [event, details] : {std::pair<const char*, Value>{"item_use", Value::object()},
                                std::pair<const char*, Value>{"mixer_take", {{"output", false}}}}) {
    before = m.snapshot();
    Value more = bow;
    more["iid"] = 60;
    m.inventory.push_back(more);
    ASSERT_TRUE(m.commit(before, event, details));
  }
  EXPECT_EQ(log.cues.size(), 1u);

  // A battle step compares against the live list: never an item cue.
  before = m.snapshot_for_battle_step();
  Value drop = bow;
  drop["iid"] = 70;
  m.inventory.push_back(drop);
  ASSERT_TRUE(m.commit(before, "dungeon_claim", {{"items", 1}}));
  EXPECT_EQ(log.cues.size(), 1u);
}

TEST(Commit, NotificationSoundsForNewNumberedMessages) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  CueLog log(m);
  Value before = m.snapshot();
  Value& entries = m.messages["entries"];
  int64_t next = get_int(m.messages, "next_id");
  // Source 0 marks a message without a number, which stays silent; 29 and 38 sound in the order of
  // their entries. The id counter is advanced along with each entry, so ids stay unique.
  for (int64_t source : {0, 29, 38}) {
    entries.push_back({{"id", next}, {"time", 0}, {"text", "x"}, {"source_id", source}, {"uid", 0}, {"kind", "event"}});
    m.messages["next_id"] = ++next;
  }
  ASSERT_TRUE(m.commit(before, "lamp_move", {{"slot", 0}, {"x", 1}}));
  ASSERT_EQ(log.cues.size(), 2u);
  EXPECT_EQ(get_int(log.cues[0], "id"), 29);
  EXPECT_EQ(get_int(log.cues[1], "id"), 38);
  EXPECT_EQ(get_text(log.cues[0], "kind"), "notification_sound");
}

TEST(Commit, FailedSaveNodeRollsEverythingBack) {
  for (const char* event : {"training_acknowledge", "dungeon_ack"}) {
    SCOPED_TRACE(event);
    ModelRig rig;
    RuntimeState& m = rig.build();  // a first save is written at construction
    ASSERT_EQ(rig.slot->writes().size(), 1u);
    CueLog log(m);
    int changed = 0;
    m.changed.connect([&] { ++changed; });
    m.training = test::finished_training(1, Value::array({1}), Value::array({7}));
    // Taken after the finished training is set up, so a rollback returns to that training,
    // unacknowledged, rather than to an empty one.
    const Value before = m.snapshot();
    const Value events_before = m.events;

    rig.slot->fail_writes("无法写入存档");
    m.training["acknowledged"] = true;
    m.gold = 99;
    m.queue_sound_id(1003);
    // The refusal has to reach beyond the snapshot's plain values: the log loses the new event,
    // the queued sound is discarded unheard and no changed signal goes out.
    EXPECT_FALSE(m.commit(before, event, {{"session", 1}}));
    EXPECT_EQ(m.last_error, "无法写入存档");
    EXPECT_FALSE(get_bool(m.training, "acknowledged"));
    EXPECT_EQ(m.gold, 0.0);
    EXPECT_EQ(m.events, events_before);
    EXPECT_TRUE(m.pending_presentations.empty());
    EXPECT_TRUE(log.cues.empty());
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(rig.slot->writes().size(), 1u);

    // The same commit with a working disk stands and is written at once.
    rig.slot->fail_writes("");
    // The rollback took the acknowledgement back, so it has to be set again before the second try.
    m.training["acknowledged"] = true;
    EXPECT_TRUE(m.commit(m.snapshot(), event, {{"session", 1}}));
    EXPECT_EQ(rig.slot->writes().size(), 2u);
    EXPECT_FALSE(m.checkpoint_pending);
  }
}

TEST(Commit, ReadOnlyModelRefusesEveryCommit) {
  ModelRig rig;
  // The callback sets up the backend before the model loads from it, and the unsuccessful load is
  // what makes the model read-only. Not even the usual first save is written, so the slot ends
  // with zero writes.
  RuntimeState& m = rig.build({}, [](MemorySaveBackend& b) {
    b.set_load(Value::object(), false, "存档来源版本不匹配，原文件已保留。");
  });
  ASSERT_TRUE(m.read_only);
  // Clears the error left by loading, so the message checked below must come from the commit
  // itself.
  m.last_error.clear();
  Value before = m.snapshot();
  m.gold = 50;
  EXPECT_FALSE(m.commit(before, "lamp_move"));
  EXPECT_EQ(m.last_error, "当前存档不可写");
  EXPECT_EQ(m.gold, 0.0);
  EXPECT_FALSE(m.checkpoint(true));
  EXPECT_FALSE(m.checkpoint_if_pending());
  EXPECT_TRUE(rig.slot->writes().empty());
}

TEST(Commit, ObserverCannotCommit) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  // Starts as true, so the test also fails if the observer is not reached.
  bool inner_result = true;
  m.on_commit_observer = [&](const char* name) {
    if (std::string(name) != "message_log") return;
    // This inner snapshot already holds the outer change, gold = 5. Refusing the inner commit
    // therefore undoes the tutorial step and leaves the gold alone.
    Value inner_before = m.snapshot();
    m.tutorial_step = 4;
    inner_result = m.commit(inner_before, "visitor");
  };
  Value before = m.snapshot();
  m.gold = 5;
  ASSERT_TRUE(m.commit(before, "lamp_move"));
  EXPECT_FALSE(inner_result);
  EXPECT_EQ(m.tutorial_step, 0);  // the inner change did not stand
  EXPECT_EQ(m.gold, 5.0);         // the outer one did
  ASSERT_EQ(m.events.size(), 1u);
  EXPECT_EQ(get_text(m.events[0], "event"), "lamp_move");
}

TEST(Commit, FinishedRunSettlesLikesAndDamage) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  std::vector<int64_t> likes, damage;
  m.battle_likes_settled.connect([&](int64_t n) { likes.push_back(n); });
  m.battle_damage_settled.connect([&](int64_t n) { damage.push_back(n); });
  m.dungeon = {{"state", "running"}, {"mode", "tower"}, {"likes", 4}, {"highest_challenged_floor", 12},
               {"leaderboard_damage_delta", 900}, {"loot", Value::array()}};
  // Settling hangs on the step from running to finished, so the snapshot is taken while the run
  // still goes on. In the later claim both sides are finished, and the 4 likes are not counted
  // twice.
  Value before = m.snapshot_for_battle_step();
  m.dungeon["state"] = "finished";
  ASSERT_TRUE(m.commit(before, "dungeon_step", {{"state", "finished"}}));
  EXPECT_EQ(likes, (std::vector<int64_t>{4}));
  EXPECT_EQ(damage, (std::vector<int64_t>{900}));
  EXPECT_EQ(get_int(m.progression, "taptap_battle_likes"), 4);
  EXPECT_EQ(get_int(m.progression, "taptap_tower_highest"), 12);
  // Already finished: nothing settles again.
  ASSERT_TRUE(m.commit(m.snapshot(), "dungeon_claim", {{"items", 0}}));
  EXPECT_EQ(likes.size(), 1u);
}

}  // namespace
}  // namespace tovel
