#pragma once
// HTTP requests polled from the frame loop. A request either cannot start
// (start gives 0 and leaves `last_error`) or ends with exactly one completion
// delivered from poll(), unless it is cancelled first. Redirects are never
// followed: a 3xx answer is delivered as it came.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tovel {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method = "HEAD";  // "HEAD" or "POST"
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;  // POST only
  double timeout_seconds = 10.0;
  // Longer answers end the transfer with an error rather than eat memory.
  size_t max_body_bytes = 10'000'000;
};

using HttpRequestId = uint64_t;

struct HttpResponse {
  HttpRequestId id = 0;
  // The transfer completed (any status, a 3xx included). False for network
  // errors and time-outs, with `error` saying why.
  bool ok = false;
  bool timed_out = false;
  std::string error;
  int status = 0;
  // In the order received; names as sent, values trimmed.
  std::vector<HttpHeader> headers;
  std::string body;

  // First header of that name, compared without case; nullptr when absent.
  const std::string* header(const std::string& name) const;
  int header_count(const std::string& name) const;
  // The headers as "Name: value" lines, in order.
  std::vector<std::string> header_lines() const;
};

bool header_name_equal(const std::string& a, const std::string& b);

class HttpClient {
 public:
  using Handler = std::function<void(const HttpResponse&)>;
  virtual ~HttpClient() = default;

  // 0 when the request cannot start (bad URL, unsupported method, ...).
  virtual HttpRequestId start(const HttpRequest& request) = 0;
  // Drops a request in flight; its completion is never delivered.
  virtual void cancel(HttpRequestId id) = 0;
  virtual void cancel_all() = 0;
  // Moves transfers on and delivers finished ones to the handler, in the
  // order they finished. The handler may start or cancel requests.
  virtual void poll() = 0;
  virtual size_t pending() const = 0;

  void set_handler(Handler handler) { handler_ = std::move(handler); }
  const std::string& last_error() const { return last_error_; }

 protected:
  void deliver(const HttpResponse& response) {
    if (handler_) handler_(response);
  }
  Handler handler_;
  std::string last_error_;
};

}  // namespace tovel
