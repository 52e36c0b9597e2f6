// The online client's practice rooms, played against the in-process battle
// service: two clients meet, agree on the match and carry frames, messages
// and departures; the service's switches and crafted events bend it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "DuelFixture.hpp"
#include "arena/ArenaOnline.hpp"
#include "arena/DuelLockstep.hpp"
#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "base/Log.hpp"
#include "platform/fake/FakeBattleService.hpp"
#include "platform/fake/ScriptedBridge.hpp"

namespace tovel {
namespace {

// Carries more than a seat may keep: the uid and the last two portrait entries are there to be
// dropped, which the test of the agreed seats checks.
Value fighter(int64_t role, const std::string& name, int64_t uid) {
  return Value{{"uid", uid},
               {"role", role},
               {"name", name},
               {"level", 12},
               {"traits", Value::array({Value::array({3, 2, 1, 40})})},
               {"portrait", Value::array({"hero_face_1", "../../etc/passwd", "missing_key"})},
               {"level_cap", 20},
               {"experience", 35},
               {"tactic_x", 4000},
               {"tactic_y", 7000}};
}

// Only the first fighter's role varies, so a test can spoil one entry, as with role 0 or 25, and
// leave the other two valid.
Value roster(int64_t first_role = 1) {
  return Value::array({fighter(first_role, "阿岚", 11), fighter(2, "Bram", 12), fighter(3, "Cid", 13)});
}

// The JSON text a player brings into a room. The result is dereferenced unchecked, so the values
// given must be ones that can be written as JSON.
std::string properties_text(const Value& team, const std::string& name = "x", int64_t rating = 1000) {
  return *json::compact_text(Value{{"name", name}, {"team", team}, {"rating", rating}});
}

// One device: its client and what its signals reported. The lists grow with each signal, so their
// length shows whether something was reported once, twice or not at all.
struct Side {
  std::unique_ptr<ArenaOnline> client;
  std::vector<Value> scheduled;
  std::vector<std::string> failures;
  std::vector<int64_t> retreats, departures;
};

// Two clients on one fake clock and one service. Time moves only through frame(), so a test
// decides exactly how much passes between two events.
class PracticeTest : public ::testing::Test {
 protected:
  PracticeTest() : hub(clock) {
    for (const char* id : {"alice", "bob"}) {
      // The handlers below keep this reference. That holds because a std::map does not move its
      // elements when more are inserted.
      Side& s = sides[id];
      s.client = std::make_unique<ArenaOnline>(&clock);
      // A prefix test: "hero_face_1" passes, while "missing_key" and a path do not.
      s.client->set_image_check([](const std::string& key) { return key.rfind("hero_", 0) == 0; });
      // A fixed seed from the first letter of the id, 97 for alice and 98 for bob, makes runs
      // repeatable and still gives the clients different seeds.
      s.client->rng_for_test().set_seed(id[0]);
      s.client->configure(&hub.player(id), std::string("open-") + id, "");
      s.client->match_scheduled.connect([&s](const Value& m) { s.scheduled.push_back(m); });
      s.client->match_failed.connect([&s](const std::string& m) { s.failures.push_back(m); });
      s.client->opponent_retreat.connect([&s](int64_t side) { s.retreats.push_back(side); });
      s.client->opponent_left.connect([&s](int64_t side) { s.departures.push_back(side); });
    }
  }
  ArenaOnline& a() { return *sides["alice"].client; }
  ArenaOnline& b() { return *sides["bob"].client; }
  FakeBattleService::Player& pa() { return hub.player("alice"); }
  FakeBattleService::Player& pb() { return hub.player("bob"); }

  // One frame of the game loop on both devices, `ms` later.
  void frame(int64_t ms = 10) {
    // The clock counts microseconds: the default 10 ms advances it by 10000.
    clock.advance_us(ms * 1000);
    // The order matters: the service first acts on the new time, poll() then hands its events to
    // the client, and the client's update() works with them in the same frame.
    hub.update();
    for (auto& [id, s] : sides) {
      hub.player(id).poll();
      s.client->update();
    }
  }
  // Runs whole steps, so a span that is no multiple of `step` is rounded up: 250 ms in steps of
  // 100 takes three frames.
  void run(int64_t ms, int64_t step = 10) {
    for (int64_t t = 0; t < ms; t += step) frame(step);
  }
  // Tests the condition before each frame and so stops without running one more; the last test
  // covers the final frame. The default of 70 s of fake time outlasts the 60 s search limit.
  bool run_until(const std::function<bool()>& done, int64_t limit_ms = 70000) {
    for (int64_t t = 0; t < limit_ms; t += 10) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  // Alice searches 20 frames ahead of Bob, so the two requests do not fall into the same frame.
  // The helpers return void because the ASSERT macros need it.
  void both_search() {
    ASSERT_TRUE(a().search(roster(), "Alice", 1000));
    run(200);
    ASSERT_TRUE(b().search(roster(), "Bob", 1200));
  }
  // Waits for both flags, since each client learns of the start through its own poll.
  void both_scheduled() {
    both_search();
    ASSERT_TRUE(run_until([&] { return a().scheduled && b().scheduled; }));
  }

  // Declaration order counts: the service is built on the clock, and the clients, destroyed first,
  // go before the service whose players they were configured with.
  FakeClock clock;
  FakeBattleService hub;
  std::map<std::string, Side> sides;
};

// available(), the result of search() and `wanted` must agree in each case, and a client that is
// not available must leave the bridge alone even when updated.
TEST(ArenaOnlineAvailability, NeedsBridgeAccountAndPracticeOrHttps) {
  FakeClock clock;
  ScriptedBridge bridge;
  struct Case {
    StoreBridge* bridge;
    const char* open_id;
    const char* origin;
    bool available;
  } cases[] = {
      {nullptr, "open-1", "", false},             // desktop: no bridge
      {&bridge, "", "", false},                   // no logged-in account
      {&bridge, "open-1", "", true},              // practice rooms
      {&bridge, "open-1", "https://arena.invalid/", true},
      {&bridge, "open-1", "http://arena.invalid", false},
      {&bridge, "open-1", "http://127.0.0.1:8080", false},  // loopback only under the test switch
  };
  for (const auto& c : cases) {
    // The bridge is shared by the cases, so its calls are counted from here; the client is new
    // each time and carries no earlier search along.
    const size_t before = bridge.calls().size();
    ArenaOnline client(&clock);
    client.configure(c.bridge, c.open_id, c.origin);
    EXPECT_EQ(client.available(), c.available) << c.origin << " " << c.open_id;
    EXPECT_EQ(client.search(roster()), c.available);
    EXPECT_EQ(client.wanted, c.available);
    client.update();
    if (!c.available) {
      EXPECT_EQ(bridge.calls().size(), before);
    }
  }
}

TEST_F(PracticeTest, BothSidesAgreeOnSeatsSideSeedAndValidatedTeams) {
  LogCapture log;
  both_scheduled();
  ASSERT_EQ(sides["alice"].scheduled.size(), 1u);
  ASSERT_EQ(sides["bob"].scheduled.size(), 1u);
  const Value& ma = sides["alice"].scheduled[0];
  const Value& mb = sides["bob"].scheduled[0];
  EXPECT_EQ(get(ma, "seats"), get(mb, "seats"));
  // Each device sets up its own duel from its match record, so differing seeds would let the two
  // duels drift apart.
  EXPECT_EQ(get_int(ma, "seed"), 254);
  EXPECT_EQ(get_int(mb, "seed"), 254);
  EXPECT_EQ(get_text(ma, "id"), get_text(mb, "id"));
  EXPECT_EQ(get_int(ma, "side"), 0);  // "alice" sorts before "bob"
  EXPECT_EQ(get_int(mb, "side"), 1);
  EXPECT_TRUE(get_bool(ma, "practice"));
  EXPECT_EQ(get_int(ma, "start_local_ms"), a().start_local_ms);

  // Bob's seat as alice's record has it, that is, after his data went through the service and her
  // client's checks.
  const Value& seat = get(get(ma, "seats"), 1);
  EXPECT_EQ(get_text(seat, "id"), "bob");
  EXPECT_EQ(get_text(seat, "name"), "Bob");
  EXPECT_EQ(get_int(seat, "rating"), 1200);
  // fighter() sets a uid but no talent: the uid has to be gone, and the talent has to read as 0.
  const Value& first = get(get(seat, "team"), 0);
  EXPECT_FALSE(has(first, "uid"));
  EXPECT_EQ(get_int(first, "talent"), 0);
  // Only a plain key naming one of our images survives.
  EXPECT_EQ(get(first, "portrait"), Value::array({"hero_face_1"}));
  // What was sent carried no uid either.
  const auto at = std::find(pb().calls.begin(), pb().calls.end(), "arenaMatchPractice") - pb().calls.begin();
  // `calls` and `call_args` share their index. The call must be there for the lookup to hold,
  // which both_scheduled() ensures, as bob had to ask for a room to be matched.
  const Value sent = *json::parse(as_text(get(pb().call_args[static_cast<size_t>(at)], 0)));
  EXPECT_FALSE(has(get(get(sent, "team"), 0), "uid"));
  EXPECT_EQ(get_text(sent, "name"), "Bob");

  // The full room id must not appear in the log; lines refer to the room by its ten-character tag
  // instead.
  const std::string room = get_text(ma, "id");
  bool tagged = false;
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find(room), std::string::npos) << line;
    if (line.find("TAP_ARENA room=" + ArenaOnline::room_tag(room)) != std::string::npos) tagged = true;
  }
  EXPECT_TRUE(tagged);
  EXPECT_EQ(ArenaOnline::room_tag(room).size(), 10u);
}

TEST_F(PracticeTest, StartBeforeTheRoomAnswerStartsOnTheAnswer) {
  hub.switches.early_start = true;
  ASSERT_TRUE(a().search(roster(), "Alice"));
  run(200);
  ASSERT_TRUE(b().search(roster(), "Bob"));
  // Bob's poll brings the start first, then the room answer.
  ASSERT_TRUE(run_until([&] { return !pb().calls.empty() && pb().calls.back() == "arenaMatchPractice"; }));
  // run_until() stopped right after the frame in which bob asked for a room, so this one frame has
  // to deliver both events and schedule him.
  frame();
  EXPECT_TRUE(b().scheduled);
  // An early start is used up by the answer; left in the store, it could be taken up again later.
  EXPECT_TRUE(b().early_frame_starts.empty());
  EXPECT_EQ(sides["bob"].scheduled.size(), 1u);
}

TEST_F(PracticeTest, RoomAnswersThatAreStaleOrMalformedChangeNothing) {
  // A scripted bridge takes the place of the service here because it can deliver raw text,
  // including text that is not JSON.
  ScriptedBridge bridge;
  ArenaOnline client(&clock);
  client.configure(&bridge, "open-1", "");
  bridge.on_call("arenaConnect", Value(), {R"({"kind":"arena_connected","player_id":"me"})"});
  ASSERT_TRUE(client.search(roster()));
  // Update, poll and update again lead from the connect to an open room request. Only then does
  // room_request hold the number that the crafted answers refer to.
  client.update();
  bridge.poll();
  client.update();
  ASSERT_TRUE(client.room_pending);
  const std::string current = std::to_string(client.room_request);
  const std::string older = std::to_string(client.room_request - 1);
  LogCapture log;
  // The answers carry an old request number, a fractional one (request 1 would read 1.5 and must
  // not be cut to 1) and players that are no list. The frames have a negative number, a fractional
  // number and likes that are no list. An unknown kind, a bare array and plain text follow.
  for (const std::string& text :
       {R"({"kind":"arena_room","request":)" + older + R"(,"room":"old","players":["me"]})",
        R"({"kind":"arena_room","request":)" + current + R"(.5,"room":"r","players":["me"]})",
        R"({"kind":"arena_room","request":)" + current + R"(,"room":"r","players":"me"})",
        std::string(R"({"kind":"arena_frame","room":"r","frame":-1,"likes":[]})"),
        std::string(R"({"kind":"arena_frame","room":"r","frame":2.5,"likes":[]})"),
        std::string(R"({"kind":"arena_frame","room":"r","frame":2,"likes":{}})"),
        std::string(R"({"kind":"arena_bogus","room":"secret-room"})"), std::string(R"(["arena_room"])"),
        std::string("not json")}) {
    bridge.queue_event(text);
  }
  bridge.poll();
  EXPECT_TRUE(client.room.empty());
  // A refused answer must not use up the request, or the right answer below would find nothing
  // pending.
  EXPECT_TRUE(client.room_pending);
  EXPECT_TRUE(client.practice_frames.empty());
  // An ignored event is logged by its kind; the room name it carried stays out of the log.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("secret-room"), std::string::npos) << line;
  EXPECT_TRUE(log.contains("TAP_ARENA ignored kind=arena_bogus"));
  EXPECT_TRUE(log.contains("TAP_ARENA ignored kind=arena_frame"));
  // The right answer is accepted after all of these, which shows that the earlier ones were
  // refused for their content.
  bridge.queue_event(R"({"kind":"arena_room","request":)" + current + R"(,"room":"r","players":["me"]})");
  bridge.poll();
  EXPECT_EQ(client.room, "r");
  EXPECT_FALSE(client.room_pending);
}

TEST_F(PracticeTest, AnEntryNearTheEndOfTheWaitLeavesAtLeastTheGrace) {
  hub.start_delay_ms = 100000;  // the room never starts here
  ASSERT_TRUE(a().search(roster(), "Alice"));
  ASSERT_TRUE(run_until([&] { return !a().room.empty(); }));
  const int64_t end = a().room_refresh_at;
  // The slack of 20 ms, two frames, allows for time that passed between the client setting the end
  // and the test reading it.
  EXPECT_GE(end - clock.monotonic_ms(), ArenaOnline::ROOM_REFRESH_MIN - 20);
  EXPECT_LE(end - clock.monotonic_ms(), ArenaOnline::ROOM_REFRESH_MAX);
  // Bob searches in the last second of alice's wait, and the 500 ms limit below makes sure he is
  // in the room before it ends.
  run_until([&] { return clock.monotonic_ms() >= end - 1000; });
  ASSERT_TRUE(b().search(roster(), "Bob"));
  ASSERT_TRUE(run_until([&] { return a().peer_present; }, 500));
  const int64_t entered = clock.monotonic_ms();
  EXPECT_GE(a().room_refresh_at, entered + ArenaOnline::ROOM_START_GRACE - 20);
  const size_t requests = pa().count("arenaMatchPractice");
  // Bob entered no earlier than 1000 ms before the old end, so 1200 ms later that end is at least
  // 200 ms past.
  run(1200);
  EXPECT_EQ(pa().count("arenaMatchPractice"), requests);  // the old end passed, still waiting
  // Now 3200 ms have gone by since bob entered. As the room does not start, alice has to leave it.
  run(2000);
  EXPECT_GT(pa().count("arenaLeave"), 0u);  // requeued once the grace ran out
}

TEST_F(PracticeTest, BadTeamsFailTheSearchOnBothSeats) {
  Value two = roster();
  two.erase(2);
  // The role cases spoil only the first of three fighters, so the team size is right and the role
  // check decides.
  struct Case {
    const char* label;
    std::string bob_properties;
    const char* message;
  } cases[] = {
      {"team of 2", properties_text(two), ArenaOnline::TEAM_INCOMPLETE},
      {"not json", "{team", ArenaOnline::TEAM_INCOMPLETE},
      {"role 0", properties_text(roster(0)), ArenaOnline::ROLE_INVALID},
      {"role 25", properties_text(roster(25)), ArenaOnline::ROLE_INVALID},
      {"role 2.5", *json::compact_text(Value{{"team", Value::array({Value{{"role", 2.5}}, Value{{"role", 1}},
                                                                    Value{{"role", 1}}})}}),
       ArenaOnline::ROLE_INVALID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own clock and service, so neither the replaced properties nor a
    // half-finished match reaches the next one.
    FakeClock local_clock;
    FakeBattleService service(local_clock);
    // Both clients search with a good roster; the service swaps bob's text afterwards, so the
    // fault is found in what the room delivers.
    service.switches.properties["bob"] = c.bob_properties;
    std::map<std::string, std::vector<std::string>> failures;
    std::vector<std::unique_ptr<ArenaOnline>> clients;
    for (const char* id : {"alice", "bob"}) {
      clients.push_back(std::make_unique<ArenaOnline>(&local_clock));
      clients.back()->configure(&service.player(id), id, "");
      clients.back()->match_failed.connect([&failures, id](const std::string& m) { failures[id].push_back(m); });
      ASSERT_TRUE(clients.back()->search(roster(), id));
    }
    // Entries in `failures` are created by the handlers alone until the loop ends, so a size of 2
    // means both have failed. The limit is 2000 steps of 10 ms, or 20 s.
    for (int i = 0; i < 2000 && failures.size() < 2; ++i) {
      local_clock.advance_us(10000);
      service.update();
      for (const char* id : {"alice", "bob"}) service.player(id).poll();
      for (auto& c2 : clients) c2->update();
    }
    // Bob's own seat is checked like anyone's, so he fails the same way.
    EXPECT_EQ(failures["alice"], std::vector<std::string>{c.message});
    EXPECT_EQ(failures["bob"], std::vector<std::string>{c.message});
    EXPECT_FALSE(clients[0]->scheduled);
  }
}

TEST_F(PracticeTest, AStartNeedsTwoDifferentPlayersOneOfThemUs) {
  ASSERT_TRUE(a().search(roster(), "Alice"));
  ASSERT_TRUE(run_until([&] { return !a().room.empty(); }));
  const std::string props = properties_text(roster());
  // The lists hold alice twice, two strangers, and alice alone: each breaks a different part of
  // the rule.
  for (const Value& players :
       {Value::array({Value{{"id", "alice"}, {"properties", props}}, Value{{"id", "alice"}, {"properties", props}}}),
        Value::array({Value{{"id", "carol"}, {"properties", props}}, Value{{"id", "dave"}, {"properties", props}}}),
        Value::array({Value{{"id", "alice"}, {"properties", props}}})}) {
    sides["alice"].failures.clear();
    // A refused start ends the search, so each round needs a new one. In the first round a search
    // is already under way, and the call must still return true.
    ASSERT_TRUE(a().search(roster(), "Alice"));
    ASSERT_TRUE(run_until([&] { return !a().room.empty(); }));
    // The event names alice's current room, so the list of players is what decides.
    pa().push(Value{{"kind", "arena_practice_started"}, {"room", a().room}, {"players", players}, {"seed", 9}});
    frame();
    EXPECT_EQ(sides["alice"].failures, std::vector<std::string>{ArenaOnline::TWO_PLAYERS});
    EXPECT_FALSE(a().scheduled);
  }
}

TEST_F(PracticeTest, FramesBecomeSeatBitsAndAreTakenOnce) {
  both_scheduled();
  const std::string room = a().room;
  // The service's own frames so far, then ours.
  a().take_practice_frames();
  hub.switches.stall_after = 0;  // hold the service's frames back
  for (const Value& e : {Value{{"kind", "arena_frame"}, {"room", room}, {"frame", 7}, {"likes", Value::array({"alice"})}},
                         Value{{"kind", "arena_frame"}, {"room", room}, {"frame", 8}, {"likes", Value::array({"bob", "alice"})}},
                         Value{{"kind", "arena_frame"}, {"room", "elsewhere"}, {"frame", 9}, {"likes", Value::array({"bob"})}}})
    pa().push(e);
  frame();
  auto frames = a().take_practice_frames();
  // A seat's bit is 1 shifted by its number: alice in seat 0 gives 1, bob in seat 1 gives 2, and
  // both give 3 in either order. Frame 9 came from another room and is missing.
  EXPECT_EQ(frames, (std::map<int64_t, int64_t>{{7, 1}, {8, 3}}));
  // Frame 9 again, now from the right room: bob adds 2, and carol, who has no seat, adds nothing.
  pa().push(Value{{"kind", "arena_frame"}, {"room", room}, {"frame", 9}, {"likes", Value::array({"bob", "carol"})}});
  frame();
  EXPECT_EQ(a().take_practice_frames(), (std::map<int64_t, int64_t>{{9, 2}}));
  EXPECT_TRUE(a().take_practice_frames().empty());
}

TEST_F(PracticeTest, LikesTravelThroughTheRoomToBothSides) {
  both_scheduled();
  // Both sides drop the frames so far, so that the comparison below starts from the same point.
  a().take_practice_frames();
  b().take_practice_frames();
  a().send_practice_like();
  run(100);
  auto fa = a().take_practice_frames();
  auto fb = b().take_practice_frames();
  EXPECT_EQ(fa, fb);
  // The like may land in any of the frames, so their bits are joined. The result 1 also shows that
  // no like was credited to bob.
  int64_t bits = 0;
  for (auto& [n, v] : fa) bits |= v;
  EXPECT_EQ(bits, 1);  // alice holds seat 0
}

// Both devices build the duel from their own match record and play the
// room's frames, delivered twice and out of order, to the same end.
TEST_F(PracticeTest, BothDevicesPlayTheSameDuelFromTheRoomFrames) {
  hub.switches.duplicate = true;
  hub.switches.reorder = true;
  both_scheduled();
  // The battle is declared before the lockstep that is built on it, and the unique_ptr keeps both
  // at one address.
  struct Device {
    arena::DuelBattle battle{test::duel_tables()};
    arena::DuelLockstep lockstep{battle};
  };
  std::map<std::string, std::unique_ptr<Device>> devices;
  for (auto& [id, s] : sides) {
    const Value& m = s.client->match_info;
    // Teams go by seat and not by "mine" and "theirs"; otherwise the two devices would set up
    // mirrored duels.
    std::array<std::vector<arena::RosterEntry>, 2> teams;
    for (size_t seat = 0; seat < 2; ++seat)
      for (const Value& e : get_array(get(get(m, "seats"), static_cast<int64_t>(seat)), "team"))
        teams[seat].push_back(ArenaOnline::roster_entry(e));
    auto& d = devices[id] = std::make_unique<Device>();
    d->battle.setup_ranked(get_text(get(get(m, "seats"), 0), "name"), get_text(get(get(m, "seats"), 1), "name"),
                           get_int(m, "seed"), teams);
    d->lockstep.reset(clock.monotonic_ms());
  }
  bool liked = false;
  // The limit of 20000 frames of 16 ms, 320 s of fake time, ends the loop if the duel does not.
  for (int i = 0; i < 20000 && devices["alice"]->battle.phase() != arena::Phase::RESULT; ++i) {
    frame(16);
    for (auto& [id, s] : sides) devices[id]->lockstep.feed(s.client->take_practice_frames(), clock.monotonic_ms());
    // Bob likes once, as soon as his own duel is in the fight, and the flag keeps later frames
    // from sending more.
    if (!liked && devices["bob"]->battle.phase() == arena::Phase::FIGHT) {
      b().send_practice_like();
      liked = true;
    }
  }
  // The loop ends on alice's result. Bob's device may still lack frames, so both are fed once more
  // before they are compared.
  run(200);
  for (auto& [id, s] : sides) devices[id]->lockstep.feed(s.client->take_practice_frames(), clock.monotonic_ms());
  const auto& da = *devices["alice"];
  const auto& db = *devices["bob"];
  ASSERT_EQ(da.battle.phase(), arena::Phase::RESULT);
  ASSERT_EQ(db.battle.phase(), arena::Phase::RESULT);
  EXPECT_EQ(da.battle.fighters(), db.battle.fighters());
  EXPECT_EQ(da.battle.winner(), db.battle.winner());
  // Index 1 is bob's seat. The count stays 1 although the service delivers frames twice.
  EXPECT_EQ(da.battle.likes(), (std::array<int64_t, 2>{0, 1}));
  EXPECT_EQ(db.battle.likes(), da.battle.likes());
}

TEST_F(PracticeTest, MessagesCountOnlyFromTheOpponentOfThisMatchAndOnce) {
  both_scheduled();
  const std::string id = get_text(a().match_info, "id");
  auto payload = [](const std::string& kind, const std::string& match) {
    return *json::compact_text(Value{{"kind", kind}, {"match_id", match}});
  };
  // A second start for the same room changes nothing.
  pa().push(Value{{"kind", "arena_practice_started"}, {"room", a().room}, {"players", Value::array()}, {"seed", 1}});
  hub.inject_message("alice", "carol", payload("retreat", id));  // a third sender
  // This one has the right sender but the wrong match; the next has the right sender but is a list
  // instead of an object.
  hub.inject_message("alice", "bob", payload("retreat", "another-match"));
  hub.inject_message("alice", "bob", "[1,2]");
  frame();
  EXPECT_TRUE(sides["alice"].retreats.empty());
  EXPECT_EQ(sides["alice"].scheduled.size(), 1u);
  // The second start carried seed 1, so 254 shows that the record was not replaced.
  EXPECT_EQ(get_int(a().match_info, "seed"), 254);
  // Two retreats in separate frames must be reported once; the reported 1 is bob's side.
  b().retreat();
  frame();
  b().retreat();
  frame();
  EXPECT_EQ(sides["alice"].retreats, std::vector<int64_t>{1});
  b().leave_after_result();
  frame();
  frame();
  EXPECT_EQ(sides["alice"].departures, std::vector<int64_t>{1});  // message and peer_left count once
  // Leaving after the result releases the match and ends the search without a failure message.
  EXPECT_FALSE(b().holds_match());
  EXPECT_FALSE(b().wanted);
  EXPECT_TRUE(sides["bob"].failures.empty());
  EXPECT_EQ(pb().count("arenaFinishPractice"), 1u);
}

TEST_F(PracticeTest, ClosedConnectionFailsTheSearchButNotTheDuel) {
  // Code 5 while still searching.
  ASSERT_TRUE(a().search(roster(), "Alice"));
  ASSERT_TRUE(run_until([&] { return !a().room.empty(); }));
  // Alice is already in a room, so the closing hits a live search and has to be reported.
  hub.disconnect("alice", 5);
  frame();
  EXPECT_EQ(sides["alice"].failures, std::vector<std::string>{ArenaOnline::CONNECTION_CLOSED});

  // Code 4 in the duel: nothing fails, the next connect waits 180 s.
  sides["alice"].failures.clear();
  // The failure ended alice's search, so both clients search anew here.
  both_scheduled();
  run(ArenaOnline::PRESENTATION_MS);
  const size_t connects = pa().count("arenaConnect");
  hub.disconnect("alice", 4);
  frame();
  EXPECT_TRUE(sides["alice"].failures.empty());
  EXPECT_TRUE(a().scheduled);
  // The connection's player id is cleared while the match stays scheduled: the duel outlives the
  // connection.
  EXPECT_TRUE(a().player_id.empty());
  // Exact equality works because the client handled the closing in the last frame and the clock
  // has not moved since.
  EXPECT_EQ(a().connect_retry, clock.monotonic_ms() + ArenaOnline::CLOSED_RETRY_MS);
  // Ten seconds lie well within the retry delay, so no new connect may appear.
  run(10000, 100);
  EXPECT_EQ(pa().count("arenaConnect"), connects);
}

TEST_F(PracticeTest, OtherDisconnectsCancelOnlyDuringThePresentation) {
  both_scheduled();
  // The match has only just been scheduled, so the same code that bob gets later cancels it here.
  hub.disconnect("alice", 1);
  frame();
  EXPECT_EQ(sides["alice"].failures, std::vector<std::string>{ArenaOnline::CANCELLED});
  EXPECT_FALSE(a().holds_match());

  // Whatever bob noted while alice dropped out does not matter; only failures from here on count.
  sides["bob"].failures.clear();
  // Start delay and presentation together bring bob into the duel itself.
  run(ArenaOnline::START_DELAY_MS + ArenaOnline::PRESENTATION_MS);
  hub.disconnect("bob", 1);
  frame();
  EXPECT_TRUE(sides["bob"].failures.empty());  // later the duel's own stall limit decides
}

TEST_F(PracticeTest, RetriesStartFailuresAndTheSearchLimit) {
  LogCapture log;
  hub.switches.room_retries = 1;
  hub.switches.start_failures = 1;
  both_search();
  // A retry asks again 650 ms later; the failed start requeues both.
  ASSERT_TRUE(run_until([&] { return a().scheduled && b().scheduled; }));
  EXPECT_TRUE(log.contains("TAP_PRACTICE_ROOM_RETRY 3"));
  EXPECT_TRUE(log.contains("TAP_ARENA requeue reason=start_failed:7"));
  // The seats must still differ after the requeue: 0 + 1 gives 1, while equal sides would give 0
  // or 2.
  EXPECT_EQ(get_int(a().match_info, "side") + get_int(b().match_info, "side"), 1);

  // Alone, the search gives up at 60 s.
  FakeClock solo_clock;
  FakeBattleService solo(solo_clock);
  ArenaOnline client(&solo_clock);
  std::vector<std::string> failed;
  client.match_failed.connect([&](const std::string& m) { failed.push_back(m); });
  client.configure(&solo.player("zed"), "open-z", "");
  ASSERT_TRUE(client.search(roster()));
  // 6100 steps of 10 ms make 61 s, one second beyond the search limit.
  for (int i = 0; i < 6100; ++i) {
    solo_clock.advance_us(10000);
    solo.update();
    solo.player("zed").poll();
    client.update();
  }
  EXPECT_EQ(failed, std::vector<std::string>{ArenaOnline::NO_PLAYER_MESSAGE});
  EXPECT_GE(solo.player("zed").count("arenaMatchPractice"), 4u);  // the room was renewed while waiting
  EXPECT_FALSE(client.wanted);
}

TEST_F(PracticeTest, CancelAndAbortFailOnceAndDisconnectIsSilent) {
  both_scheduled();
  // The abort reports the broken sync and drops the match, which is why the cancel that follows
  // has nothing to report.
  a().abort_practice_sync();
  EXPECT_EQ(sides["alice"].failures, std::vector<std::string>{ArenaOnline::SYNC_BROKEN});
  a().cancel();  // nothing held any more
  EXPECT_EQ(sides["alice"].failures.size(), 1u);
  // Dropping the account shows the player no message, yet the service is still told that bob
  // leaves, as the last check proves.
  b().disconnect_account();
  EXPECT_TRUE(sides["bob"].failures.empty());
  EXPECT_FALSE(b().available());
  EXPECT_FALSE(b().search(roster()));
  EXPECT_GT(pb().count("arenaLeave"), 0u);
}

}  // namespace
}  // namespace tovel
