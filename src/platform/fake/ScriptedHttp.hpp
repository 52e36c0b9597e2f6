#pragma once
// An HttpClient for tests of callers: requests are recorded, and answers come
// from a script (in the order requests start) or are given by hand; either
// way they are delivered on the next poll(), like the real client.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/HttpClient.hpp"

namespace tovel {

class ScriptedHttp final : public HttpClient {
 public:
  struct Sent {
    HttpRequestId id = 0;
    HttpRequest request;
  };

  // An answer for the next request that starts.
  void script(HttpResponse response);
  // A completed transfer with this status, headers and body.
  static HttpResponse reply(int status, std::vector<HttpHeader> headers = {}, std::string body = "");
  // A failed transfer (network error or time-out).
  static HttpResponse failure(std::string error, bool timed_out = false);
  // While set, start() refuses with this message; "" lets requests start again.
  void refuse_starts(std::string why) { refuse_ = std::move(why); }
  // Answers a waiting request by hand; false when it is not in flight.
  bool answer(HttpRequestId id, HttpResponse response);

  HttpRequestId start(const HttpRequest& request) override;
  void cancel(HttpRequestId id) override;
  void cancel_all() override;
  void poll() override;
  size_t pending() const override { return in_flight_.size(); }

  const std::vector<Sent>& sent() const { return sent_; }
  const std::vector<HttpRequestId>& cancelled() const { return cancelled_; }

 private:
  struct Flight {
    bool answered = false;
    HttpResponse response;
  };
  std::deque<HttpResponse> script_;
  std::map<HttpRequestId, Flight> in_flight_;
  std::vector<HttpRequestId> order_;  // answers are delivered in start order
  std::vector<Sent> sent_;
  std::vector<HttpRequestId> cancelled_;
  std::string refuse_;
  HttpRequestId next_id_ = 0;
};

}  // namespace tovel
