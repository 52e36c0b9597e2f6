/*
 * Tests the empty store bridge and the scripted one that other code can be tested against. A call
 * carries a method name and an array of arguments and returns its answer at once. Events take
 * another path: they wait in a queue until poll() hands them, as text, to the listeners of
 * sdk_event.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Json.hpp"
#include "platform/StoreBridge.hpp"
#include "platform/fake/ScriptedBridge.hpp"

namespace tovel {
namespace {

// Listens for one poll only and returns what that poll delivered. Disconnecting is essential,
// because the listener refers to the local vector.
std::vector<std::string> collect(StoreBridge& bridge) {
  std::vector<std::string> got;
  auto id = bridge.sdk_event.connect([&](const std::string& text) { got.push_back(text); });
  bridge.poll();
  bridge.sdk_event.disconnect(id);
  return got;
}

TEST(NoBridge, IsUnavailableAndSilent) {
  NoBridge bridge;
  EXPECT_FALSE(bridge.available());
  EXPECT_FALSE(bridge.has_method("cloudSave"));
  // The answer is null rather than false, so a caller can tell no answer from a refusal.
  EXPECT_TRUE(bridge.call("hasPrivacyConsent", Value::array()).is_null());
  EXPECT_TRUE(collect(bridge).empty());
}

TEST(ScriptedBridge, RulesAnswerAtOnceAndQueueEventsForThePoll) {
  ScriptedBridge bridge;
  bridge.on_call("hasPrivacyConsent", Value(true));
  // A rule may be a function of the arguments. This one echoes argument 3, the 7 passed below, as
  // the request number and returns a null answer plus one event to queue.
  bridge.on_call("login", [](const Value& args) {
    Value event = {{"kind", "login_success"}, {"request", get(args, 3)}, {"open_id", "u1"}, {"name", "旅人"}};
    return ScriptedBridge::Reply{Value(), {*json::compact_text(event)}};
  });

  EXPECT_EQ(bridge.call("hasPrivacyConsent", Value::array()), Value(true));
  Value args = Value::array({"client", "token", 0, 7});
  EXPECT_TRUE(bridge.call("login", args).is_null());
  EXPECT_TRUE(bridge.call("unscripted", Value::array()).is_null());
  EXPECT_EQ(bridge.queued(), 1u) << "events wait for the frame loop";

  auto events = collect(bridge);
  ASSERT_EQ(events.size(), 1u);
  auto parsed = json::parse(events[0]);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(get_text(*parsed, "kind"), "login_success");
  EXPECT_EQ(get_int(*parsed, "request"), 7);

  // The call without a rule is recorded too, which makes three.
  ASSERT_EQ(bridge.calls().size(), 3u);
  EXPECT_EQ(bridge.calls()[1].method, "login");
  EXPECT_EQ(bridge.calls()[1].args, args);
  EXPECT_EQ(bridge.calls_to("login").size(), 1u);
}

TEST(ScriptedBridge, DeliversAnyTextInOrderAndLateEventsWaitAPoll) {
  ScriptedBridge bridge;
  bridge.on_call("switchAccount", Value(), {R"({"kind":"account_switch","request":1})"});
  // Queued text is delivered as it stands, even when it is not JSON, so listeners have to cope
  // with anything.
  bridge.queue_event("not json at all");
  bridge.queue_event(R"([1,2,3])");
  // Queues a value as compact JSON text, without spaces.
  bridge.queue_record(Value{{"kind", "community_closed"}});

  std::vector<std::string> got;
  bridge.sdk_event.connect([&](const std::string& text) {
    got.push_back(text);
    // A listener that calls back during delivery gets its answer next poll.
    if (got.size() == 1) bridge.call("switchAccount", Value::array({1}));
  });
  bridge.poll();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "not json at all");
  EXPECT_EQ(got[1], "[1,2,3]");
  EXPECT_EQ(got[2], R"({"kind":"community_closed"})");
  bridge.poll();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NE(got[3].find("account_switch"), std::string::npos);
  // The queue is empty by now, so a further poll repeats nothing.
  bridge.poll();
  EXPECT_EQ(got.size(), 4u);
}

TEST(ScriptedBridge, MethodsCanBeMissingAndTheBridgeAbsent) {
  ScriptedBridge bridge;
  EXPECT_TRUE(bridge.has_method("cloudSave"));
  bridge.remove_method("cloudSave");
  EXPECT_FALSE(bridge.has_method("cloudSave"));
  EXPECT_TRUE(bridge.has_method("login"));

  bridge.on_call("acceptPrivacy", Value(true), {R"({"kind":"x"})"});
  // Being unavailable overrides the rules: the call gives null instead of the scripted true, and
  // its event is not queued.
  bridge.set_available(false);
  EXPECT_FALSE(bridge.has_method("login"));
  EXPECT_TRUE(bridge.call("acceptPrivacy", Value::array()).is_null());
  EXPECT_EQ(bridge.queued(), 0u);
  EXPECT_EQ(bridge.calls().size(), 1u) << "calls are recorded even so";
}

}  // namespace
}  // namespace tovel
