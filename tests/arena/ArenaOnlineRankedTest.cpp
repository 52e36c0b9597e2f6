// The ranked protocol against a scripted arena server on the loopback
// address, through the real HTTP client. The game's own clock is pinned; it
// moves only while no request is in flight, unless a test says otherwise.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "arena/ArenaOnline.hpp"
#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "base/Log.hpp"
#include "platform/CurlHttpClient.hpp"
#include "platform/fake/ScriptedBridge.hpp"
#include "support/LoopbackServer.hpp"

namespace tovel {
namespace {

using Answer = test::LoopbackServer::Answer;

std::string text(const Value& v) { return *json::compact_text(v); }

Value fighter(int64_t role, int64_t talent = 1) {
  return Value{{"role", role}, {"name", "F"}, {"level", 3}, {"talent", talent}, {"tactic_x", 4000}, {"tactic_y", 7000}};
}

// The talent reaches the first fighter alone, and roles 2 and 3 are fixed, so one bad value passed
// here spoils one fighter of an otherwise good team.
Value seat(const std::string& id, int64_t first_role = 1, int64_t talent = 1) {
  return Value{{"id", id},
               {"name", id},
               {"team", Value::array({fighter(first_role, talent), fighter(2), fighter(3)})},
               {"rating", 1500}};
}

// "me" sits at the index that side names: side 0 gives me, them and side 1 gives them, me.
// Changing side afterwards without the seats makes the record contradict itself, which one of the
// rejected cases uses. An empty room stands for a match whose room has not been reported.
Value match(const std::string& state, int64_t side = 0, const std::string& room = "") {
  Value m{{"id", "m-1"},
          {"state", state},
          {"room", room},
          {"side", side},
          {"seats", side == 0 ? Value::array({seat("me"), seat("them")}) : Value::array({seat("them"), seat("me")})},
          {"seed", 77}};
  if (state != "preparing") m["start_ms"] = 50000;
  if (state == "settled") m["result"] = Value{{"winner", 0}, {"reason", 1}, {"delta", 12}, {"rating", 1512}};
  return m;
}

Answer matched(const Value& m, int64_t server_ms = 47000) {
  return {200, text(Value{{"state", "matched"}, {"nonce", "n-2"}, {"match", m}, {"server_ms", server_ms}, {"profile", Value::object()}})};
}
Answer state_reply(const std::string& state) {
  return {200, text(Value{{"state", state}, {"nonce", "n-1"}, {"profile", Value{{"rating", 1500}}}})};
}
// The default account equals the one the fixture configures, which auth is checked against. The
// token is a distinctive string, so it can be searched for in headers and log lines.
Answer auth_reply(const std::string& account = "open-1") {
  return {200, text(Value{{"account_id", account}, {"token", "tok-SECRET-42"}, {"profile", Value::object()}})};
}

// Holds one client wired to a real HTTP client, a scripted platform bridge and a fake clock, and
// records what its signals deliver. A test scripts the server's answers, calls search(), then runs
// frames with drive() until the state it waits for appears.
class RankedTest : public ::testing::Test {
 protected:
  RankedTest() {
    bridge.on_call("arenaConnect", Value(), {R"({"kind":"arena_connected","player_id":"me"})"});
    bridge.on_call("arenaCredential", Value(R"({"ticket":"from-the-platform"})"));
    // Argument 1 is the room to join. Empty asks for a new one, answered as room-new; a named room
    // is answered under its own name. The request in argument 2 is echoed in the event.
    bridge.on_call("arenaEnter", [](const Value& args) {
      const std::string room = as_text(get(args, 1)).empty() ? "room-new" : as_text(get(args, 1));
      return ScriptedBridge::Reply{
          Value(), {text(Value{{"kind", "arena_room"}, {"request", get(args, 2)}, {"room", room}, {"players", Value::array({"me", "them"})}})}};
    });
    client.set_http(&http);
    client.allow_loopback_for_test(true);
    // The address ends in a slash here and not in the tests that build their own client; both must
    // give paths with a single slash, such as /arena/auth.
    client.configure(&bridge, "open-1", server.url("") + "/");
    client.match_scheduled.connect([this](const Value& m) { scheduled.push_back(m); });
    client.match_failed.connect([this](const std::string& m) { failures.push_back(m); });
    client.result_received.connect([this](const Value& r) { results.push_back(r); });
    client.match_reset.connect([this] { ++resets; });
  }

  // Frames of the game until `done`, or until real time runs out.
  bool drive(const std::function<bool()>& done, int real_ms = 4000, int64_t step_us = 50000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      // A request in flight costs no game time, so a slow reply can't push the client past a limit
      // kept on this clock. Between requests each frame adds 50 ms by default against a sleep of 1
      // ms, which makes long waits short.
      if (client.current_action.empty()) clock.advance_us(step_us);
      http.poll();
      bridge.poll();
      client.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  std::vector<std::string> routes() {
    std::vector<std::string> out;
    for (const auto& s : server.seen()) out.push_back(s.path);
    return out;
  }
  // A fatal assertion in a helper leaves the helper and not the test, so after a refused search
  // the caller still runs on. The first entry alone has a uid, which the whole-match test looks
  // for in the queue body.
  void search() { ASSERT_TRUE(client.search(Value::array({Value{{"uid", 5}, {"role", 1}}, Value{{"role", 2}}, Value{{"role", 3}}}))); }

  // The order of these members matters. The client takes the clock's address when it is built and
  // is given pointers to the bridge and the HTTP client, so it comes after all three and is
  // destroyed before them.
  test::LoopbackServer server;
  FakeClock clock;
  ScriptedBridge bridge;
  CurlHttpClient http;
  ArenaOnline client{&clock};
  std::vector<Value> scheduled;
  std::vector<std::string> failures;
  std::vector<Value> results;
  int resets = 0;
};

TEST_F(RankedTest, TheWholeMatchFromAuthToAck) {
  LogCapture log;
  server.script("/arena/auth", auth_reply());
  server.script("/arena/queue", state_reply("queued"));
  server.script("/arena/status", state_reply("queued"));
  // The server learns the room only from side 0's report.
  server.script("/arena/status", matched(match("preparing")));
  // A second answer without a room. The room is still entered just once, so a repeated preparing
  // status must not start another arenaEnter.
  server.script("/arena/status", matched(match("preparing")));
  server.script("/arena/room", matched(match("preparing", 0, "room-new")));
  server.script("/arena/ready", matched(match("running", 0, "room-new")));
  server.script("/arena/status", matched(match("settled", 0, "room-new")));
  server.script("/arena/ack", state_reply("idle"));
  search();
  ASSERT_TRUE(drive([&] { return !results.empty(); }));
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(get_text(scheduled[0], "state"), "running");
  EXPECT_EQ(get(results[0], "delta"), 12);
  client.leave_after_result();
  ASSERT_TRUE(drive([&] { return !client.wanted; }));
  EXPECT_EQ(routes(), (std::vector<std::string>{"/arena/auth", "/arena/queue", "/arena/status", "/arena/status",
                                                "/arena/status", "/arena/room", "/arena/ready", "/arena/status",
                                                "/arena/ack"}));
  EXPECT_FALSE(client.holds_match());
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(bridge.calls_to("arenaEnter").size(), 1u);
  EXPECT_EQ(as_text(get(bridge.calls_to("arenaEnter")[0].args, 1)), "");  // side 0 makes the room

  const auto seen = server.seen();
  EXPECT_EQ(*json::parse(seen[0].body), (Value{{"ticket", "from-the-platform"}}));
  const Value queue = *json::parse(seen[1].body);
  EXPECT_EQ(get_text(queue, "version"), "ranked-1");
  EXPECT_EQ(get_text(queue, "battle_id"), "me");
  EXPECT_EQ(get_text(queue, "nonce").size(), 32u);
  EXPECT_EQ(get_int(get(get(queue, "team"), 0), "uid"), 5);  // the server gets the roster as given
  EXPECT_EQ(get_text(*json::parse(seen[2].body), "nonce"), "n-1");  // the server's nonce from then on
  for (size_t i = 0; i < seen.size(); ++i) {
    // Request 0 is the auth call that fetches the token, so it is the one that must go without it.
    const bool has_auth = seen[i].head.find("Authorization: Bearer tok-SECRET-42") != std::string::npos;
    EXPECT_EQ(has_auth, i != 0) << seen[i].path;
    EXPECT_NE(seen[i].head.find("Content-Type: application/json"), std::string::npos);
    EXPECT_EQ(seen[i].method, "POST");
  }
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("tok-SECRET"), std::string::npos) << line;
    EXPECT_EQ(line.find("from-the-platform"), std::string::npos) << line;
  }
}

TEST_F(RankedTest, SideOneWaitsForTheRoomTheServerNames) {
  server.script("/arena/auth", auth_reply());
  server.script("/arena/queue", matched(match("preparing", 1)));
  server.script("/arena/status", matched(match("preparing", 1)));
  server.script("/arena/status", matched(match("preparing", 1)));
  server.script("/arena/status", {200, matched(match("preparing", 1, "room-9")).body, 0, "", true});
  search();
  // Three statuses are scripted, so one left means that both answers without a room have been
  // served. Side 1 must not have entered anything by then.
  ASSERT_TRUE(drive([&] { return server.scripted("/arena/status") == 1; }));
  EXPECT_TRUE(bridge.calls_to("arenaEnter").empty());
  ASSERT_TRUE(drive([&] { return !bridge.calls_to("arenaEnter").empty(); }));
  EXPECT_EQ(as_text(get(bridge.calls_to("arenaEnter")[0].args, 1)), "room-9");
}

TEST_F(RankedTest, AnUnauthorisedReplyLeadsToAuthThenStatusAgain) {
  server.script("/arena/auth", auth_reply());
  server.script("/arena/auth", auth_reply());
  server.script("/arena/queue", state_reply("queued"));
  // A 401 must not end the search: auth is made again and the status repeated, with no second
  // queue request and no failure.
  server.script("/arena/status", {401, R"({"error":"token expired"})"});
  server.script("/arena/status", {200, state_reply("queued").body, 0, "", true});
  search();
  ASSERT_TRUE(drive([&] { return routes().size() >= 5; })) << ::testing::PrintToString(routes()) << failures.size();
  EXPECT_EQ(routes(), (std::vector<std::string>{"/arena/auth", "/arena/queue", "/arena/status", "/arena/auth", "/arena/status"}));
  EXPECT_TRUE(failures.empty());
}

TEST_F(RankedTest, BrokenAnswersFailWithTheirErrorOrAreRetried) {
  // The 403 and the 409 end the search, with the body's error text if it has one and SERVER_FAILED
  // if not. A body that is not JSON, a 502 and a redirect are retried; the 502 has an error text
  // too, and it is not shown.
  struct Case {
    const char* label;
    Answer answer;
    const char* failure;  // nullptr: ignored, the request is made again
  } cases[] = {
      {"error text", {403, R"({"error":"赛季尚未开始"})"}, "赛季尚未开始"},
      {"no error", {409, R"({"code":3})"}, ArenaOnline::SERVER_FAILED},
      {"not json", {200, "<html>"}, nullptr},
      {"server fault", {502, R"({"error":"busy"})"}, nullptr},
      {"redirect", {302, "", 0, "Location: /ok\r\n"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::LoopbackServer local;
    FakeClock local_clock;
    CurlHttpClient local_http;
    ArenaOnline online(&local_clock);
    std::vector<std::string> failed;
    online.match_failed.connect([&](const std::string& m) { failed.push_back(m); });
    online.set_http(&local_http);
    online.allow_loopback_for_test(true);
    online.configure(&bridge, "open-1", local.url(""));
    local.script("/arena/auth", auth_reply());
    local.script("/arena/queue", c.answer);
    local.script("/arena/queue", {200, state_reply("queued").body, 0, "", true});
    ASSERT_TRUE(online.search(Value::array()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end && failed.empty() && local.seen().size() < 3) {
      if (online.current_action.empty()) local_clock.advance_us(50000);
      local_http.poll();
      bridge.poll();
      online.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (c.failure) {
      EXPECT_EQ(failed, std::vector<std::string>{c.failure});
    } else {
      EXPECT_TRUE(failed.empty());
      ASSERT_GE(local.seen().size(), 3u);
      EXPECT_EQ(local.seen()[2].path, "/arena/queue");  // asked again, the redirect not followed
    }
  }
}

TEST_F(RankedTest, AReplyPastTheTimeOutIsRetried) {
  // The game's clock stands still during a request, so these 0.2 s must run out in real time, well
  // before the reply held back for 700 ms.
  client.set_request_timeout_for_test(0.2);
  server.script("/arena/auth", auth_reply());
  server.script("/arena/queue", {200, state_reply("queued").body, 700});
  server.script("/arena/queue", {200, state_reply("queued").body, 0, "", true});
  search();
  ASSERT_TRUE(drive([&] { return !client.queue_pending; }, 5000, 2000));
  const auto seen = routes();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[1], "/arena/queue");
  EXPECT_EQ(seen.back(), "/arena/queue");
  EXPECT_TRUE(failures.empty());
}

TEST_F(RankedTest, AnAbandonedReplyIsIgnoredAndTheServerToldToCancel) {
  server.script("/arena/auth", auth_reply());
  server.script("/arena/queue", state_reply("queued"));
  server.script("/arena/status", {200, matched(match("running")).body, 400});
  server.script("/arena/cancel", state_reply("cancelled"));
  search();
  ASSERT_TRUE(drive([&] { return client.current_action == "status"; }));
  const std::string nonce = client.nonce;
  // drive() leaves the clock alone while a request is in flight, so the 61 s are added by hand.
  clock.advance_us(61000 * 1000);
  client.update();  // the search limit passes with the status in flight
  EXPECT_EQ(failures, std::vector<std::string>{ArenaOnline::NO_PLAYER_MESSAGE});
  ASSERT_TRUE(drive([&] { return client.cleanup_nonce.empty(); }));
  // Longer than the 400 ms delay of the status reply, so that it has had time to arrive. It says
  // the match is running, and would schedule one if it were still accepted.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  http.poll();
  client.update();
  EXPECT_TRUE(scheduled.empty());
  EXPECT_FALSE(client.holds_match());
  const auto seen = server.seen();
  ASSERT_EQ(seen.back().path, "/arena/cancel");
  EXPECT_EQ(*json::parse(seen.back().body), (Value{{"nonce", nonce}}));
}

TEST_F(RankedTest, AMatchedAnswerToTheCancelKeepsTheMatch) {
  server.script("/arena/auth", auth_reply());
  server.script("/arena/queue", state_reply("queued"));
  server.script("/arena/status", {200, state_reply("queued").body, 0, "", true});
  server.script("/arena/cancel", matched(match("running")));
  search();
  // Waits until the server has taken the search and nothing is in flight. A cancel before anything
  // is sent is settled locally, as the last test shows.
  ASSERT_TRUE(drive([&] { return !client.queue_pending && client.current_action.empty(); }));
  client.cancel();
  ASSERT_TRUE(drive([&] { return !scheduled.empty(); }));
  // The match in the answer outweighs the cancel: the request to leave is dropped, the search
  // stays wanted and no failure is shown.
  EXPECT_FALSE(client.cancel_pending);
  EXPECT_TRUE(client.wanted);
  EXPECT_TRUE(failures.empty());
}

TEST_F(RankedTest, TheStartAllowsForHalfTheRoundTrip) {
  server.script("/arena/auth", auth_reply());
  server.script("/arena/queue", matched(match("running"), 50000 - 3000));
  search();
  // Stops with the request in flight, which pins the game's clock; the 200 ms added next are then
  // the whole round trip.
  ASSERT_TRUE(drive([&] { return client.current_action == "queue"; }));
  clock.advance_us(200 * 1000);  // the reply takes 200 ms on the game's clock
  ASSERT_TRUE(drive([&] { return !scheduled.empty(); }));
  // The server put the start 50000 - 47000 = 3000 ms after its reply. Half of the 200 ms trip
  // counts as passed since, so 2900 ms are left. The clock has not moved since the reply came in,
  // so the comparison can be exact.
  EXPECT_EQ(client.start_local_ms - clock.monotonic_ms(), 2900);
  EXPECT_EQ(get_int(scheduled[0], "start_local_ms"), client.start_local_ms);
}

TEST_F(RankedTest, AMatchRecordThatDoesNotCheckOutFailsTheSearch) {
  // Starts from a settled record, which has both a start and a result, so the result cases have
  // something to change. With one change per case, the rejection must come from it.
  auto with = [](const std::function<void(Value&)>& change) {
    Value m = match("settled");
    change(m);
    return m;
  };
  // Side 1, for example, points at seat "them" while the seats still have "me" first. The text and
  // the fraction show that numbers are not converted: "77" is no seed and 1.5 no delta.
  const std::pair<const char*, Value> cases[] = {
      {"side 2", with([](Value& m) { m["side"] = 2; })},
      {"one seat", with([](Value& m) { m["seats"].erase(1); })},
      {"not our seat", with([](Value& m) { m["side"] = 1; })},
      {"same ids", with([](Value& m) { m["seats"][1]["id"] = "me"; })},
      {"role 0", with([](Value& m) { m["seats"][1] = seat("them", 0); })},
      {"talent 3", with([](Value& m) { m["seats"][0] = seat("me", 1, 3); })},
      {"team of 2", with([](Value& m) { m["seats"][1]["team"].erase(2); })},
      {"seed text", with([](Value& m) { m["seed"] = "77"; })},
      {"winner 2", with([](Value& m) { m["result"]["winner"] = 2; })},
      {"reason 4", with([](Value& m) { m["result"]["reason"] = 4; })},
      {"delta 1.5", with([](Value& m) { m["result"]["delta"] = 1.5; })},
  };
  for (const auto& [label, record] : cases) {
    SCOPED_TRACE(label);
    test::LoopbackServer local;
    FakeClock local_clock;
    CurlHttpClient local_http;
    ArenaOnline online(&local_clock);
    std::vector<std::string> failed;
    int taken = 0;
    online.match_failed.connect([&](const std::string& m) { failed.push_back(m); });
    online.match_scheduled.connect([&](const Value&) { ++taken; });
    online.result_received.connect([&](const Value&) { ++taken; });
    online.set_http(&local_http);
    online.allow_loopback_for_test(true);
    online.configure(&bridge, "open-1", local.url(""));
    local.script("/arena/auth", auth_reply());
    local.script("/arena/queue", matched(record));
    ASSERT_TRUE(online.search(Value::array()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end && failed.empty()) {
      if (online.current_action.empty()) local_clock.advance_us(50000);
      local_http.poll();
      bridge.poll();
      online.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(failed, std::vector<std::string>{ArenaOnline::SERVER_FAILED});
    EXPECT_EQ(taken, 0);
  }
}

TEST_F(RankedTest, AuthMustNameThePlatformAccount) {
  server.script("/arena/auth", auth_reply("someone-else"));
  search();
  ASSERT_TRUE(drive([&] { return !failures.empty(); }));
  EXPECT_EQ(failures, std::vector<std::string>{ArenaOnline::ACCOUNT_MISMATCH});
  // The reply did carry a token; one issued for another account must not be kept.
  EXPECT_FALSE(client.has_token());
}

TEST_F(RankedTest, NoCredentialNoServerAndACancelBeforeTheQueueFailsAtOnce) {
  bridge.on_call("arenaCredential", Value("not an object"));
  search();
  // One update is enough and no poll is needed: the credential is refused before any request is
  // made.
  client.update();
  EXPECT_EQ(failures, std::vector<std::string>{ArenaOnline::LOGIN_AGAIN});
  EXPECT_TRUE(server.seen().empty());
  failures.clear();
  search();
  client.cancel();  // nothing was sent and no token is held
  EXPECT_EQ(failures, std::vector<std::string>{ArenaOnline::CANCELLED});
}

}  // namespace
}  // namespace tovel
