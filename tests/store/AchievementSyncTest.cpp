/*
 * Drives the achievement queue of TapTapService through a scripted bridge, a clock moved by hand
 * and files in memory, then tests the per-account settings file by itself. After a login,
 * sync_achievements queues what the catalogue maps to the platform, and pump_achievements sends at
 * most one request every 500 ms. Events coming back through the bridge confirm, delay or undo what
 * was sent. Steps are written to a ledger file before they are sent, so a later run of the same
 * account knows about them. Time moves only when a test advances it, so waits can be checked to
 * the millisecond.
 */
#include <gtest/gtest.h>

#include "base/Log.hpp"
#include "base/Sha256.hpp"
#include "store/AccountSettings.hpp"
#include "store/StoreRig.hpp"

namespace tovel {
namespace {

using test::StoreRig;

// Two unlocks, a stepped achievement (target 10) and one the platform
// does not know.
Value catalogue() {
  return Value::array({{{"id", "A"}, {"platform_achievement_id", "p_a"}},
                       {{"id", "B"}, {"platform_achievement_id", "p_b"}},
                       {{"id", "S"}, {"platform_achievement_id", "p_s"}, {"platform_steps", 10}},
                       {{"id", "L"}}});
}

struct Rig : StoreRig {
  // Inside the struct the plain name finds the inherited member, so the function needs its
  // namespace. The rows must be in place before login() is called.
  Rig() { StoreRig::catalogue = tovel::catalogue(); }
  // Both kinds of request come back in one list in the order they were made, which is what the
  // order checks need.
  std::vector<ScriptedBridge::Call> sends() const {
    std::vector<ScriptedBridge::Call> out;
    for (const auto& c : bridge.calls())
      if (c.method == "unlockAchievement" || c.method == "incrementAchievement") out.push_back(c);
    return out;
  }
  // Pumps every 500 ms `times` times.
  void pump(int times = 1) {
    // The comma runs the pump first and then moves the clock, so the first request goes out at
    // once and each later pump comes 500 ms after the one before.
    for (int i = 0; i < times; ++i) service.pump_achievements(), advance_ms(500);
  }
};

TEST(TapTapAchievements, QueueSendsOneRequestEveryHalfSecondInCatalogueOrder) {
  Rig r;
  TapTapService& s = r.login();
  s.sync_achievements(Value{{"A", true}, {"L", true}}, Value{{"S", 25}});
  // L is earned but has no platform id, so only A and S are queued.
  ASSERT_EQ(s.queue.size(), 2u);
  s.pump_achievements();
  s.pump_achievements();  // within 500 ms: nothing
  ASSERT_EQ(r.sends().size(), 1u);
  EXPECT_EQ(r.sends()[0].args, Value::array({"p_a"}));
  r.advance_ms(500);
  s.pump_achievements();
  ASSERT_EQ(r.sends().size(), 2u);
  // Wanted steps clamp to the platform's total; the ledger holds them first.
  EXPECT_EQ(r.sends()[1].method, "incrementAchievement");
  // The arguments are the id, the steps to add, the count before and the count after. 25 wanted
  // steps clamp to 10, so all 10 are added to 0.
  EXPECT_EQ(r.sends()[1].args, (Value::array({"p_s", 10, 0, 10})));
  EXPECT_EQ(get_int(s.steps_sent, "p_s"), 10);

  // Synced: acknowledged, not queued again by the next sync; steps already
  // sent are not queued again either.
  r.event({{"kind", "achievement_synced"}, {"achievement_id", "p_a"}});
  // An unlock stays queued until the platform acknowledges it, while steps leave the queue once
  // they are sent. This event therefore removes the last entry.
  EXPECT_TRUE(s.queue.empty());
  s.sync_achievements(Value{{"A", true}}, Value{{"S", 10}});
  EXPECT_TRUE(s.queue.empty());
  // The platform's count confirms what was sent.
  r.event({{"kind", "achievement_progress"}, {"achievement_id", "p_s"}, {"current_steps", 10}});
  EXPECT_EQ(get_int(s.steps_confirmed, "p_s"), 10);
}

TEST(TapTapAchievements, UnlockRetriesThenGivesUpUntilTheNextLogin) {
  Rig r;
  TapTapService& s = r.login();
  s.sync_achievements(Value{{"B", true}}, Value::object());
  auto unlocks = [&] { return r.bridge.calls_to("unlockAchievement").size(); };
  // Attempt 1 fails: 30 s; attempt 2 is silent for 30 s: 2 min; attempt 3
  // fails: 5 min; attempt 4 fails: given up.
  s.pump_achievements();
  r.event({{"kind", "achievement_failed"}, {"achievement_id", "p_b"}});
  // One millisecond short of the 30 s wait nothing may go out; the next millisecond makes the
  // retry due.
  r.advance_ms(29999);
  s.pump_achievements();
  EXPECT_EQ(unlocks(), 1u);
  r.advance_ms(1);
  s.pump_achievements();
  EXPECT_EQ(unlocks(), 2u);
  r.advance_ms(30000);
  s.pump_achievements();  // the silent one is delayed here
  // Silence is noticed by a pump, not by a timer, so the two minutes count from this pump and not
  // from the request.
  EXPECT_EQ(s.queue[0].retry_at, r.clock.monotonic_ms() + 120000);
  r.advance_ms(120000);
  s.pump_achievements();
  EXPECT_EQ(unlocks(), 3u);
  r.event({{"kind", "achievement_failed"}, {"achievement_id", "p_b"}});
  r.advance_ms(300000);
  s.pump_achievements();
  EXPECT_EQ(unlocks(), 4u);
  r.event({{"kind", "achievement_failed"}, {"achievement_id", "p_b"}});
  // A retry time of -1 marks an unlock that has been given up. Its entry stays in the queue, and
  // even an hour later no pump sends it.
  EXPECT_EQ(s.queue[0].retry_at, -1);
  r.advance_ms(3600000);
  s.pump_achievements();
  EXPECT_EQ(unlocks(), 4u);
  ASSERT_EQ(s.queue.size(), 1u);

  // A login clears the queue; the next sync tries again.
  r.event({{"kind", "account_switch"}, {"request", s.request}});
  s.login(false);
  r.bridge.poll();
  EXPECT_TRUE(s.queue.empty());
  s.sync_achievements(Value{{"B", true}}, Value::object());
  s.pump_achievements();
  EXPECT_EQ(unlocks(), 5u);
}

TEST(TapTapAchievements, StepsLedgerOutlivesTheRunAndAFailedWriteHoldsTheStepBack) {
  Rig r;
  TapTapService& s = r.login();
  s.sync_achievements(Value::object(), Value{{"S", 4}});
  // The ledger is written to a temporary file and then renamed. With the rename failing, the steps
  // count as unrecorded: nothing is sent, the count in memory stays unset, and the entry waits 30
  // s.
  r.files.fail_always(FileOp::Rename);
  s.pump_achievements();
  EXPECT_EQ(r.sends().size(), 0u);
  EXPECT_FALSE(s.steps_sent.contains("p_s"));
  EXPECT_EQ(s.queue[0].retry_at, r.clock.monotonic_ms() + 30000);
  r.files.clear();
  r.advance_ms(29999);
  s.pump_achievements();
  EXPECT_EQ(r.sends().size(), 0u);
  r.advance_ms(1);
  s.pump_achievements();
  ASSERT_EQ(r.sends().size(), 1u);

  // The ledger section is the hash of the open id; the file never holds it.
  const std::string text = *r.memory.read(r.memory.user_path(TapTapService::STEPS_LEDGER));
  EXPECT_NE(text.find("[" + sha256_hex("oid-1") + "]"), std::string::npos);
  EXPECT_EQ(text.find("oid-1"), std::string::npos);
  EXPECT_FALSE(r.memory.exists(r.memory.user_path(std::string(TapTapService::STEPS_LEDGER) + ".tmp")));

  // A new run of the same account does not send those steps again.
  TapTapService next;
  // The second service starts with empty state of its own. It can know about the 4 steps only from
  // the ledger in the shared files.
  next.attach(&r.bridge, true, &r.files, false, &r.clock);
  next.catalogue = &r.catalogue;
  next.login(false);
  r.bridge.poll();
  next.sync_achievements(Value::object(), Value{{"S", 4}});
  EXPECT_TRUE(next.queue.empty());
  next.sync_achievements(Value::object(), Value{{"S", 6}});
  next.pump_achievements();
  // Only the difference is sent: 6 wanted less 4 in the ledger adds 2, going from 4 to 6.
  EXPECT_EQ(r.sends().back().args, (Value::array({"p_s", 2, 4, 6})));

  // The platform did not take it: back to 4 and queued again in 30 s.
  r.event({{"kind", "achievement_progress_not_sent"}, {"achievement_id", "p_s"}, {"target", 6}, {"previous", 4}});
  EXPECT_EQ(get_int(next.steps_sent, "p_s"), 4);
  ASSERT_EQ(next.queue.size(), 1u);
  EXPECT_EQ(next.queue[0].target, 6);
  EXPECT_EQ(next.queue[0].retry_at, r.clock.monotonic_ms() + 30000);
}

TEST(TapTapAchievements, MalformedEventsAreDropped) {
  Rig r;
  TapTapService& s = r.login();
  s.sync_achievements(Value::object(), Value{{"S", 6}});
  s.pump_achievements();
  ASSERT_EQ(get_int(s.steps_sent, "p_s"), 6);
  // Each row breaks one field: a fraction, a negative, a text, an id that isn't text, or a missing
  // value. Had one been applied, it would have lowered the sent count, confirmed something or
  // queued the steps again, which the three checks below rule out.
  const Value bad[] = {
      {{"kind", "achievement_progress"}, {"achievement_id", "p_s"}, {"current_steps", 2.5}},
      {{"kind", "achievement_progress"}, {"achievement_id", "p_s"}, {"current_steps", -1}},
      {{"kind", "achievement_progress"}, {"achievement_id", "p_s"}, {"current_steps", "6"}},
      {{"kind", "achievement_progress"}, {"achievement_id", 7}, {"current_steps", 6}},
      {{"kind", "achievement_progress_not_sent"}, {"achievement_id", "p_s"}, {"target", 6}, {"previous", 1.5}},
      {{"kind", "achievement_progress_not_sent"}, {"achievement_id", "p_s"}, {"target", "6"}, {"previous", 1}},
      {{"kind", "achievement_progress_not_sent"}, {"achievement_id", "p_s"}, {"target", 6}},
  };
  for (const Value& e : bad) r.event(e);
  // The first is not JSON at all; the second is valid JSON but not an object, so it has no kind to
  // read.
  r.bridge.queue_event("{not json");
  r.bridge.queue_event("[1,2]");
  r.bridge.poll();
  EXPECT_EQ(get_int(s.steps_sent, "p_s"), 6);
  EXPECT_FALSE(s.steps_confirmed.contains("p_s"));
  EXPECT_TRUE(s.queue.empty());
  // A whole real is a count.
  r.event({{"kind", "achievement_progress"}, {"achievement_id", "p_s"}, {"current_steps", 6.0}});
  EXPECT_EQ(get_int(s.steps_confirmed, "p_s"), 6);
}

TEST(TapTapAchievements, NoLogLineOrLedgerHoldsTheClientSecrets) {
  // Created before the rig, so lines logged during set-up and login are captured too.
  LogCapture log;
  Rig r;
  // Broken settings force at least one log line. Finding it below proves the capture works, so the
  // search through the lines can't pass on an empty log.
  r.memory.write(r.memory.data_path(TapTapService::BOARD_SETTINGS), "{broken");
  TapTapService& s = r.login();
  s.sync_achievements(Value{{"A", true}}, Value{{"S", 3}});
  r.pump(3);
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("tok-secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("cid-secret"), std::string::npos) << line;
  }
  EXPECT_TRUE(log.contains(TapTapService::BOARD_SETTINGS));
  for (const auto& [path, bytes] : r.memory.contents())
    if (path.starts_with("/user")) {
      EXPECT_EQ(bytes.find("tok-secret"), std::string::npos) << path;
    }
}

TEST(AccountSettings, SectionsRoundTripAndAFailedWriteRollsBack) {
  MemoryFiles memory;
  FaultyFiles files{memory};
  AccountSettings a(&files, "x.cfg");
  EXPECT_FALSE(a.set("k", 1)) << "no account bound";
  a.bind("one");
  // The text value contains an equals sign and a line break, both part of the file's own syntax,
  // so it survives only if they are escaped.
  ASSERT_TRUE(a.set(Value{{"enabled", true}, {"resolved_file", "f=1\n"}}));
  a.bind("two");
  ASSERT_TRUE(a.set("enabled", false));
  files.fail_always(FileOp::Write);
  EXPECT_FALSE(a.set("enabled", true));
  // The write failed, so memory must go back to the value on disk; otherwise the setting would
  // seem changed until the next start.
  EXPECT_EQ(a.get("enabled"), Value(false));
  files.clear();

  // A second object over the same files has nothing in memory, so what it returns was really
  // stored.
  AccountSettings b(&files, "x.cfg");
  b.load();
  b.bind("one");
  EXPECT_EQ(b.get("enabled"), Value(true));
  EXPECT_EQ(b.get("resolved_file"), Value("f=1\n"));
  // This key was never set for the account, so the caller's default comes back.
  EXPECT_EQ(b.get("automatic", true), Value(true));
  b.bind("two");
  EXPECT_EQ(b.get("enabled"), Value(false));
  // Damaged lines are skipped, the rest reads.
  memory.write(memory.user_path("x.cfg"), "garbage\n[" + sha256_hex("one") + "]\nenabled=tru\nautomatic=false\n=1\n");
  b.load();
  b.bind("one");
  // The value tru can't be read, so its line is skipped. Null, and not the true loaded earlier,
  // shows that load replaces the old content instead of merging into it.
  EXPECT_TRUE(b.get("enabled").is_null());
  EXPECT_EQ(b.get("automatic"), Value(false));
}

}  // namespace
}  // namespace tovel
