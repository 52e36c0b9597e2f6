#pragma once
// HttpClient on libcurl's multi interface: no threads, transfers move on
// only inside poll(). Certificates are always verified; plain http is
// accepted only for the loopback address (local test servers).
#include <map>
#include <memory>

#include "platform/HttpClient.hpp"

namespace tovel {

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpRequestId start(const HttpRequest& request) override;
  void cancel(HttpRequestId id) override;
  void cancel_all() override;
  void poll() override;
  size_t pending() const override { return transfers_.size(); }

  struct Transfer;

 private:
  HttpRequestId refuse(const std::string& why);

  void* multi_ = nullptr;  // CURLM*
  HttpRequestId next_id_ = 0;
  std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tovel
