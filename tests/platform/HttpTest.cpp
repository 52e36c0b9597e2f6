/*
 * Exercises the curl client against a small local server, then its refusals, and last the scripted
 * double that stands in for it. All of them follow one pattern: start returns an id or 0, and
 * results reach the handler only while poll runs. The tests therefore start a request, poll until
 * enough answers have arrived, and then compare the answers with what the server saw.
 */
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CurlHttpClient.hpp"
#include "platform/fake/ScriptedHttp.hpp"
#include "support/LoopbackServer.hpp"

namespace tovel {
namespace {

using test::LoopbackServer;

class CurlHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Collects answers in order of arrival. A test that sets its own handler replaces this one and
    // must fill done itself if it wants to use pump.
    http.set_handler([this](const HttpResponse& r) { done.push_back(r); });
  }
  // Polls like a frame loop until `n` completions arrived (or a generous cap).
  void pump(size_t n) {
    // With at least 1 ms per round the cap lies near ten seconds, above the default timeout of
    // five, so a stuck request can still report its timeout. The loop may end with fewer answers
    // than asked for, which is why callers check the size before indexing.
    for (int i = 0; i < 10000 && done.size() < n; ++i) {
      http.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  HttpRequest head(const std::string& url, double timeout = 5.0) {
    HttpRequest r;
    r.method = "HEAD";
    r.url = url;
    r.timeout_seconds = timeout;
    return r;
  }

  // Declared before the client, so the server is still there when the client is destroyed.
  LoopbackServer server;
  CurlHttpClient http;
  std::vector<HttpResponse> done;
};

TEST_F(CurlHttpTest, HeadDeliversStatusAndHeadersWithoutBody) {
  HttpRequest r = head(server.url("/ok"));
  r.headers.push_back({"Cache-Control", "no-cache, no-store"});
  HttpRequestId id = http.start(r);
  // Zero is the refusal value, with the reason in last_error(). An accepted request counts as
  // pending until its answer is handed over.
  ASSERT_NE(id, 0u) << http.last_error();
  EXPECT_EQ(http.pending(), 1u);
  pump(1);
  ASSERT_EQ(done.size(), 1u);
  const HttpResponse& got = done[0];
  EXPECT_EQ(got.id, id);
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_EQ(got.status, 200);
  // Names are looked up without regard to case, as HTTP header names require. An absent header
  // gives a null pointer, so check before dereferencing; a repeated header can be counted.
  ASSERT_NE(got.header("date"), nullptr);
  EXPECT_EQ(*got.header("DATE"), "Tue, 03 Jun 2025 10:00:00 GMT");
  EXPECT_EQ(got.header_count("x-twice"), 2);
  EXPECT_EQ(got.header("Age"), nullptr);
  EXPECT_TRUE(got.body.empty());
  EXPECT_EQ(http.pending(), 0u);

  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "HEAD");
  EXPECT_NE(seen[0].head.find("Cache-Control: no-cache, no-store"), std::string::npos);
}

TEST_F(CurlHttpTest, PostSendsBodyAndHeaders) {
  HttpRequest r;
  r.method = "POST";
  r.url = server.url("/echo");
  r.headers.push_back({"Content-Type", "application/json"});
  r.body = R"({"route":"auth","n":1})";
  ASSERT_NE(http.start(r), 0u) << http.last_error();
  pump(1);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].ok) << done[0].error;
  EXPECT_EQ(done[0].status, 200);
  // The server sends the body back, so equality covers both directions of the transfer.
  EXPECT_EQ(done[0].body, r.body);
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_NE(seen[0].head.find("Content-Type: application/json"), std::string::npos);
}

TEST_F(CurlHttpTest, SlowServerTimesOut) {
  // The short limit of 0.3 seconds keeps the test quick. A timeout still arrives through the
  // handler, flagged apart from other failures.
  ASSERT_NE(http.start(head(server.url("/slow"), 0.3)), 0u);
  pump(1);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_FALSE(done[0].ok);
  EXPECT_TRUE(done[0].timed_out);
  EXPECT_FALSE(done[0].error.empty());
}

TEST_F(CurlHttpTest, RedirectIsDeliveredNotFollowed) {
  ASSERT_NE(http.start(head(server.url("/moved"))), 0u);
  pump(1);
  ASSERT_EQ(done.size(), 1u);
  // ok means that the exchange completed, not that the status was a success, so callers have to
  // look at the status as well.
  EXPECT_TRUE(done[0].ok);
  EXPECT_EQ(done[0].status, 302);
  ASSERT_NE(done[0].header("location"), nullptr);
  EXPECT_EQ(done[0].header("date"), nullptr);
  // Give a follow-up request every chance to show up; none may.
  for (int i = 0; i < 50; ++i) {
    http.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/moved");
}

TEST_F(CurlHttpTest, OversizedAnswerIsAnError) {
  HttpRequest r;
  r.method = "POST";
  r.url = server.url("/echo");
  // The echo would bring back 64 bytes against a limit of 16. Going over the limit fails the whole
  // request instead of passing on a shortened body as a good answer.
  r.body = std::string(64, 'x');
  r.max_body_bytes = 16;
  ASSERT_NE(http.start(r), 0u);
  pump(1);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_FALSE(done[0].ok);
  EXPECT_NE(done[0].error.find("too large"), std::string::npos);
}

TEST_F(CurlHttpTest, CancelledRequestIsNeverDelivered) {
  HttpRequestId id = http.start(head(server.url("/slow"), 0.3));
  ASSERT_NE(id, 0u);
  // One poll gets the transfer going first, so the cancel applies to a request that is already
  // being worked on. It leaves the pending count at once, without another poll.
  http.poll();
  http.cancel(id);
  EXPECT_EQ(http.pending(), 0u);
  for (int i = 0; i < 50; ++i) {
    http.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(done.empty());
}

TEST_F(CurlHttpTest, HandlerMayStartTheNextRequest) {
  int rounds = 0;
  http.set_handler([&](const HttpResponse& r) {
    done.push_back(r);
    // Starting from inside the handler happens while poll is still delivering, so the client must
    // cope with its request list growing at that point. Only the first answer starts another
    // request, otherwise the chain would not end.
    if (++rounds == 1) http.start(head(server.url("/ok")));
  });
  ASSERT_NE(http.start(head(server.url("/ok"))), 0u);
  pump(2);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_NE(done[0].id, done[1].id);
  EXPECT_TRUE(done[1].ok);
}

TEST(CurlHttpRefuse, RequestsThatMustNotStart) {
  struct Case {
    const char* what;
    std::string method;
    std::string url;
    std::vector<HttpHeader> headers;
  };
  // Each row is meant to break one rule. The bad method and the bad headers use an https address,
  // so the address is not the reason. Plain http is accepted for this machine, as the other tests
  // rely on, but not beyond it. A line break in a header value would end that header and begin a
  // second one.
  const std::vector<Case> cases = {
      {"plain http off this machine", "HEAD", "http://example.com/", {}},
      {"another scheme", "HEAD", "ftp://127.0.0.1/file", {}},
      {"file scheme", "POST", "file:///etc/passwd", {}},
      {"no URL at all", "HEAD", "not a url", {}},
      {"empty URL", "HEAD", "", {}},
      {"unsupported method", "GET", "https://127.0.0.1/", {}},
      {"header injection in a value", "HEAD", "https://127.0.0.1/", {{"X-A", "1\r\nX-B: 2"}}},
      {"colon in a name", "HEAD", "https://127.0.0.1/", {{"X:A", "1"}}},
      {"empty name", "HEAD", "https://127.0.0.1/", {{"", "1"}}},
  };
  CurlHttpClient http;
  int delivered = 0;
  http.set_handler([&](const HttpResponse&) { ++delivered; });
  for (const auto& c : cases) {
    HttpRequest r;
    r.method = c.method;
    r.url = c.url;
    r.headers = c.headers;
    EXPECT_EQ(http.start(r), 0u) << c.what;
    EXPECT_FALSE(http.last_error().empty()) << c.what;
  }
  // A refused request leaves nothing behind: the caller learns of it from the return value, and
  // the handler must stay silent even after a poll.
  http.poll();
  EXPECT_EQ(http.pending(), 0u);
  EXPECT_EQ(delivered, 0);
}

TEST(CurlHttpRefuse, NothingListeningIsATransferError) {
  // Take a free port and close it again so nothing answers there.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0, which asks the system to pick a free one at bind. getsockname then
  // tells which one it chose, in network byte order.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  ::close(fd);

  CurlHttpClient http;
  std::vector<HttpResponse> done;
  http.set_handler([&](const HttpResponse& r) { done.push_back(r); });
  HttpRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(port) + "/";
  r.timeout_seconds = 2.0;
  ASSERT_NE(http.start(r), 0u);
  for (int i = 0; i < 5000 && done.empty(); ++i) {
    http.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(done.size(), 1u);
  EXPECT_FALSE(done[0].ok);
  // No HTTP answer was received, so there is no status to report; the reason is in the error text.
  EXPECT_EQ(done[0].status, 0);
  EXPECT_FALSE(done[0].error.empty());
}

TEST(ScriptedHttpTest, AnswersInStartOrderOnPollAndRecordsRequests) {
  ScriptedHttp http;
  std::vector<HttpResponse> done;
  http.set_handler([&](const HttpResponse& r) { done.push_back(r); });
  // Scripted answers form a queue that is used up in start order: the first request gets the
  // reply, the second the failure.
  http.script(ScriptedHttp::reply(200, {{"Date", "Tue, 03 Jun 2025 10:00:00 GMT"}}));
  http.script(ScriptedHttp::failure("timed out", true));

  HttpRequest r;
  r.url = "https://clock.invalid/";
  HttpRequestId a = http.start(r);
  HttpRequestId b = http.start(r);
  HttpRequestId c = http.start(r);  // no script left: waits for answer()
  EXPECT_TRUE(done.empty()) << "nothing is delivered before poll";
  http.poll();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].id, a);
  EXPECT_EQ(*done[0].header("date"), "Tue, 03 Jun 2025 10:00:00 GMT");
  EXPECT_EQ(done[1].id, b);
  EXPECT_TRUE(done[1].timed_out);
  EXPECT_EQ(http.pending(), 1u);

  // answer() only makes the result ready, and the next poll delivers it. It returns false for an
  // id that has already been answered.
  EXPECT_TRUE(http.answer(c, ScriptedHttp::reply(302)));
  EXPECT_FALSE(http.answer(a, ScriptedHttp::reply(200))) << "a is no longer in flight";
  http.poll();
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(done[2].status, 302);
  EXPECT_EQ(http.sent().size(), 3u);
}

TEST(ScriptedHttpTest, CancelAndRefusal) {
  ScriptedHttp http;
  int delivered = 0;
  http.set_handler([&](const HttpResponse&) { ++delivered; });
  http.script(ScriptedHttp::reply(200));
  HttpRequest r;
  r.url = "https://clock.invalid/";
  HttpRequestId id = http.start(r);
  // The scripted reply belongs to this request and must not surface at the poll below. The id
  // stays on record for tests that check for cancelling.
  http.cancel(id);
  http.poll();
  EXPECT_EQ(delivered, 0);
  ASSERT_EQ(http.cancelled().size(), 1u);
  EXPECT_EQ(http.cancelled()[0], id);

  http.refuse_starts("offline");
  EXPECT_EQ(http.start(r), 0u);
  EXPECT_EQ(http.last_error(), "offline");
  http.refuse_starts("");
  EXPECT_NE(http.start(r), 0u);
}

}  // namespace
}  // namespace tovel
