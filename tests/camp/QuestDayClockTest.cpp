/*
 * Tests a clock that takes the quest day from the Date header of an HTTP answer and falls back on
 * the device clock. setup() sends the request, a later poll of the HTTP client delivers the
 * answer, and update() decides when to ask again. Once a day is confirmed, the refresh callback
 * runs and its result opens the board through quest_day_ready. The scripted client and the fake
 * clock make the timing exact; the last test uses the real client against a local server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "camp/CampFixture.hpp"
#include "camp/QuestDayClock.hpp"
#include "platform/CurlHttpClient.hpp"
#include "platform/fake/ScriptedHttp.hpp"
#include "support/LoopbackServer.hpp"

namespace tovel {
namespace {

constexpr const char* ENDPOINT = "https://time.example.test/page";
// Sun, 09 Mar 2025 14:05:07 GMT
constexpr int64_t MARCH_9 = 1741529107;

HttpResponse dated(const std::string& date, std::vector<HttpHeader> more = {}) {
  more.insert(more.begin(), {"Date", date});
  return ScriptedHttp::reply(200, std::move(more));
}

TEST(QuestDayClock, DateHeadersAreReadStrictly) {
  using QDC = QuestDayClock;
  struct Case {
    std::vector<std::string> headers;
    int64_t epoch;
  };
  const std::string good = "Date: Sun, 09 Mar 2025 14:05:07 GMT";
  // An Age of 5 passes and leaves the epoch unchanged, while 6 or a value that is no number
  // refuses the whole answer, whichever header comes first. A lower-case header name is accepted,
  // a lower-case month is not. Two Date headers are refused even when equal, and 29 February needs
  // a leap year: 2028 passes, 2026 does not. Lines without a usable header name are skipped.
  const std::vector<Case> cases = {
      {{good}, MARCH_9},
      {{"date:   Sun, 09 Mar 2025 14:05:07 GMT  "}, MARCH_9},
      {{"Server: x", good, "Age: 5"}, MARCH_9},
      {{good, "Age: 6"}, -1},
      {{"Age: 6", good}, -1},
      {{good, "Age: soon"}, -1},
      {{"Date: Thu, 31 Apr 2025 10:00:00 GMT"}, -1},
      {{"Date: Sun, 09 mar 2025 14:05:07 GMT"}, -1},
      {{"Date: Sun, 09 jan 2025 14:05:07 GMT"}, -1},
      {{"Date: Sat, 09 Mar 2024 14:05:07 GMT"}, -1},
      {{good, good}, -1},
      {{"Date: Sun, 09 Mar 2025 24:05:07 GMT"}, -1},
      {{"Date: Sun, 9 Mar 2025 14:05:07 GMT"}, -1},
      {{"Date: Sun, 09 Mar 2025 14:05:07 UTC"}, -1},
      {{"Date: Sun, 00 Mar 2025 14:05:07 GMT"}, -1},
      {{"Date: Fri, 29 Feb 2028 00:00:00 GMT"}, 1835395200},
      {{"Date: Sun, 29 Feb 2026 00:00:00 GMT"}, -1},
      {{"Server: x"}, -1},
      {{": Sun, 09 Mar 2025 14:05:07 GMT", "garbage", good}, MARCH_9},
      {{}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QDC::date_epoch(c.headers), c.epoch) << (c.headers.empty() ? "" : c.headers.back());
  }
  // The nonce joins with ? on a plain address and with & where a query already exists.
  EXPECT_EQ(QDC::request_url("https://a.test/t", "0123456789abcdef"), "https://a.test/t?clock=0123456789abcdef");
  EXPECT_EQ(QDC::request_url("https://a.test/t?x=1", "ab"), "https://a.test/t?x=1&clock=ab");
  const std::string nonce = QDC::random_nonce();
  EXPECT_EQ(nonce.size(), 16u);
  EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// The callback captures this, so a Rig must stay where it was built; the clock is declared last
// because it is constructed from http and camp. Setting answer to false plays a refresh that
// cannot fill the board, and the fixed nonce makes the request address predictable.
struct Rig {
  test::Camp camp;
  ScriptedHttp http;
  int refreshes = 0;
  bool answer = true;
  QuestDayClock clock{&http, camp.clock, ENDPOINT,
                      [this](RuntimeState&, int64_t, int) {
                        ++refreshes;
                        return answer;
                      },
                      [] { return std::string("00112233445566ff"); }};
  RuntimeState& m() { return camp.m(); }
};

TEST(QuestDayClock, ServerTimeRunsOnTheMonotonicClock) {
  Rig r;
  // The device clock starts 100000 s behind, so a result of MARCH_9 can come only from the
  // server's header.
  r.camp.clock.set_unix(MARCH_9 - 100000);
  r.http.script(dated("Sun, 09 Mar 2025 14:05:07 GMT", {{"Age", "5"}}));
  r.clock.setup(r.m());
  ASSERT_EQ(r.http.sent().size(), 1u);
  const HttpRequest& sent = r.http.sent()[0].request;
  EXPECT_EQ(sent.method, "HEAD");
  EXPECT_EQ(sent.url, std::string(ENDPOINT) + "?clock=00112233445566ff");
  ASSERT_EQ(sent.headers.size(), 1u);
  EXPECT_EQ(sent.headers[0].name, "Cache-Control");
  EXPECT_EQ(sent.headers[0].value, "no-cache, no-store");
  EXPECT_DOUBLE_EQ(sent.timeout_seconds, 4.0);
  EXPECT_FALSE(r.m().quest_day_ready);
  EXPECT_TRUE(r.clock.pending());

  r.http.poll();
  EXPECT_TRUE(r.clock.online());
  EXPECT_TRUE(r.m().quest_day_ready);
  EXPECT_EQ(r.refreshes, 1);
  EXPECT_EQ(r.clock.current_time(), MARCH_9);
  EXPECT_EQ(r.m().mail_time_source(), MARCH_9);
  // Moving the device clock changes nothing; monotonic time does.
  r.camp.clock.set_unix(MARCH_9 + 999999);
  EXPECT_EQ(r.clock.current_time(), MARCH_9);
  // 2.999 s have passed, and whole seconds are counted: the time moves on by 2, not 3.
  r.camp.clock.advance_us(2'999'000);
  EXPECT_EQ(r.clock.current_time(), MARCH_9 + 2);
  // The next request goes out after 180 s.
  r.clock.update();
  EXPECT_EQ(r.http.sent().size(), 1u);
  // 2.999 s plus 177.001 s makes exactly 180 s, enough for update() to ask again.
  r.camp.clock.advance_us(177'001'000);
  r.clock.update();
  EXPECT_EQ(r.http.sent().size(), 2u);
}

TEST(QuestDayClock, FailuresFallBackToTheDeviceClockAndRetry) {
  // The first two carry a valid Date, so their status alone must refuse them. The dated one fails
  // on its Age of 6 and the last for want of a Date.
  const std::vector<HttpResponse> failures = {
      ScriptedHttp::reply(302, {{"Date", "Sun, 09 Mar 2025 14:05:07 GMT"}, {"Location", "https://elsewhere.test/"}}),
      ScriptedHttp::reply(503, {{"Date", "Sun, 09 Mar 2025 14:05:07 GMT"}}),
      ScriptedHttp::failure("timed out", true),
      ScriptedHttp::failure("could not resolve host"),
      dated("Sun, 09 Mar 2025 14:05:07 GMT", {{"Age", "6"}}),
      ScriptedHttp::reply(200),
  };
  for (const HttpResponse& failure : failures) {
    Rig r;
    r.http.script(failure);
    r.clock.setup(r.m());
    r.http.poll();
    EXPECT_TRUE(r.clock.started());
    EXPECT_FALSE(r.clock.online()) << failure.status;
    EXPECT_EQ(r.clock.current_time(), r.camp.clock.unix_seconds());
    // The device clock still confirms the day: the board is not blocked.
    EXPECT_TRUE(r.m().quest_day_ready);
    EXPECT_EQ(r.clock.next_poll(), 30000);
    EXPECT_EQ(r.m().last_error, "");
  }
  // A request that cannot start, or no endpoint at all: settled at once.
  Rig refused;
  // The start fails inside setup(), so the day must be confirmed without any poll.
  refused.http.refuse_starts("bad url");
  refused.clock.setup(refused.m());
  EXPECT_TRUE(refused.clock.started());
  EXPECT_FALSE(refused.clock.pending());
  EXPECT_TRUE(refused.m().quest_day_ready);

  test::Camp camp;
  ScriptedHttp http;
  QuestDayClock none(&http, camp.clock, "", [](RuntimeState&, int64_t, int) { return true; });
  none.setup(camp.m());
  EXPECT_TRUE(http.sent().empty());
  EXPECT_TRUE(none.started());
  EXPECT_TRUE(camp.m().quest_day_ready);
}

TEST(QuestDayClock, LocalMidnightWaitsForAFreshAnswer) {
  Rig r;
  // 23:59:58 local (UTC+8) on 9 March 2025.
  const int64_t before_midnight = 1741535998;
  r.camp.clock.set_unix(before_midnight);
  r.http.script(ScriptedHttp::failure("offline"));
  r.clock.setup(r.m());
  r.http.poll();
  ASSERT_TRUE(r.m().quest_day_ready);
  EXPECT_EQ(r.clock.confirmed_day(), "2025-03-09");
  r.camp.clock.advance_seconds(3);
  // It is now 00:00:01 on 10 March. The confirmed day no longer matches, so update() closes the
  // board and asks at once, without waiting for the usual retry.
  r.clock.update();
  EXPECT_FALSE(r.m().quest_day_ready);
  EXPECT_TRUE(r.clock.pending());
  ASSERT_EQ(r.http.sent().size(), 2u);
  r.camp.clock.advance_seconds(1);
  r.clock.update();  // still waiting: no second request
  EXPECT_FALSE(r.m().quest_day_ready);
  EXPECT_EQ(r.http.sent().size(), 2u);
  // The second request was left unanswered until here; its failure confirms the new day by the
  // device clock and brings the second refresh.
  r.http.answer(r.http.sent()[1].id, ScriptedHttp::failure("offline"));
  r.http.poll();
  EXPECT_TRUE(r.m().quest_day_ready);
  EXPECT_EQ(r.clock.confirmed_day(), "2025-03-10");
  EXPECT_EQ(r.refreshes, 2);

  // A party without a warrior: the refresh answers false and the board stays shut.
  r.answer = false;
  // The board is open at this point; the callback's false must shut it again.
  r.clock.sync_board(true);
  EXPECT_FALSE(r.m().quest_day_ready);
}

TEST(QuestDayClock, ReadOnlyModelsAreLeftAlone) {
  Rig r;
  // The request is still made and fails, but a read-only model gets neither a refresh nor an open
  // board.
  r.m().read_only = true;
  r.http.script(ScriptedHttp::failure("offline"));
  r.clock.setup(r.m());
  r.http.poll();
  EXPECT_EQ(r.refreshes, 0);
  EXPECT_FALSE(r.m().quest_day_ready);
}

// The real client against a server on 127.0.0.1: what goes out on the wire.
TEST(QuestDayClock, LoopbackRequestIsAFreshHeadAndNoRedirectIsFollowed) {
  test::LoopbackServer server;
  CurlHttpClient http;
  test::Camp camp;
  auto settle = [&](const std::string& path) {
    auto clock = std::make_unique<QuestDayClock>(
        &http, camp.clock, server.url(path), [](RuntimeState&, int64_t, int) { return true; },
        [] { return std::string("00112233445566ff"); });
    clock->setup(camp.m());
    // The real client needs polling until the answer arrives; the bound of 8000 rounds turns a
    // hang into a failed expectation instead of an endless test.
    for (int i = 0; i < 8000 && clock->pending(); ++i) {
      http.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(clock->pending());
    return clock;
  };

  auto moved = settle("/moved");
  EXPECT_FALSE(moved->online()) << "a 3xx is a failure: the device clock";
  EXPECT_TRUE(camp.m().quest_day_ready);
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u) << "the redirect was followed";
  EXPECT_EQ(seen[0].method, "HEAD");
  EXPECT_EQ(seen[0].path, "/moved?clock=00112233445566ff");
  EXPECT_NE(seen[0].head.find("\r\nCache-Control: no-cache, no-store"), std::string::npos) << seen[0].head;
  moved.reset();

  auto dated_page = settle("/ok");
  EXPECT_TRUE(dated_page->online());
  EXPECT_EQ(dated_page->anchor(), 1748944800);  // Tue, 03 Jun 2025 10:00:00 GMT
  seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].method, "HEAD");
}

}  // namespace
}  // namespace tovel
