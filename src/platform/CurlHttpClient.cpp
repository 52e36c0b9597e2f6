/*
 * Runs HTTP requests without blocking, by handing libcurl easy handles to one multi handle.
 * `start` checks a request, builds a transfer for it and returns its id, or 0 with the reason kept
 * in `last_error_`. The bytes move when `poll` runs: curl then calls the body and header
 * callbacks, which fill the response inside the transfer. A finished transfer is taken out of the
 * map, and its response is delivered at the end of that same `poll`.
 */
#include "platform/CurlHttpClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tovel {

// Everything one request needs while curl works on it. Curl holds raw pointers to this object, its
// error buffer, its header list and its POST body, so it must stay at one address until its handle
// leaves the multi handle; the map owns it through a `unique_ptr` for that reason.
struct CurlHttpClient::Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::string body_out;  // POST body; curl reads it in place
  size_t max_body = 0;
  bool too_large = false;
  char error[CURL_ERROR_SIZE] = {};
  HttpResponse response;

  ~Transfer() {
    // The easy handle goes first because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    if (header_list) curl_slist_free_all(header_list);
  }
};

namespace {

void global_init() {
  static std::once_flag once;
  // `curl_global_init` must run before other curl use; `call_once` keeps a second client from
  // repeating it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trim(std::string s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && space(s[i])) ++i;
  return s.substr(i);
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<CurlHttpClient::Transfer*>(user);
  size_t n = size * count;
  // Checked before appending, so the body never grows past the limit. With a limit of 8, chunks of
  // 6 and 4 bytes keep the first 6 and stop at the second; exactly 8 bytes pass.
  if (t->response.body.size() + n > t->max_body) {
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->response.body.append(data, n);
  return n;
}

// Curl calls this once per header line. It has to return the full byte count even for lines it
// ignores, since any other value makes curl abort the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<CurlHttpClient::Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  // A new status line starts a new header block (after a 100 Continue).
  if (line.rfind("HTTP/", 0) == 0) {
    t->response.headers.clear();
    return n;
  }
  size_t colon = line.find(':');
  // The blank line that ends a header block has no colon and leaves here.
  if (colon == std::string::npos) return n;
  std::string name = trim(line.substr(0, colon));
  if (name.empty()) return n;
  t->response.headers.push_back({name, trim(line.substr(colon + 1))});
  return n;
}

bool is_loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

// Refuses anything but https, and plain http to this machine.
std::string check_url(const std::string& url) {
  // An empty result means the address is accepted. Every path past this check falls through to the
  // frees at the end.
  CURLU* u = curl_url();
  if (!u) return "out of memory";
  std::string why;
  char* scheme = nullptr;
  char* host = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    why = "malformed URL";
  } else if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
             curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    why = "URL without scheme or host";
  } else {
    std::string s = scheme, h = host;
    if (s != "https" && !(s == "http" && is_loopback(h))) why = "only https addresses are allowed";
  }
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(u);
  return why;
}

// A line break inside a name or value would start another header line in the request.
bool bad_header_text(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

CurlHttpClient::CurlHttpClient() {
  global_init();
  multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
  cancel_all();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpRequestId CurlHttpClient::refuse(const std::string& why) {
  last_error_ = why;
  return 0;
}

HttpRequestId CurlHttpClient::start(const HttpRequest& request) {
  if (!multi_) return refuse("HTTP is not available");
  if (request.method != "HEAD" && request.method != "POST")
    return refuse("unsupported method " + request.method);
  if (std::string why = check_url(request.url); !why.empty()) return refuse(why + ": " + request.url);
  for (const auto& h : request.headers) {
    if (h.name.empty() || h.name.find(':') != std::string::npos || bad_header_text(h.name) ||
        bad_header_text(h.value))
      return refuse("malformed request header");
  }

  auto t = std::make_unique<Transfer>();
  t->easy = curl_easy_init();
  if (!t->easy) return refuse("cannot create an HTTP transfer");
  t->id = ++next_id_;
  // The id travels inside the response, so it is still known after the transfer is erased.
  t->response.id = t->id;
  t->max_body = request.max_body_bytes;
  CURL* e = t->easy;

  for (const auto& h : request.headers) {
    // "Name;" is curl's way to send a header with an empty value.
    std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    t->header_list = curl_slist_append(t->header_list, line.c_str());
  }
  // No "Expect: 100-continue" round trip for POST bodies.
  t->header_list = curl_slist_append(t->header_list, "Expect:");

  double seconds = std::isfinite(request.timeout_seconds) ? request.timeout_seconds : 10.0;
  // Kept between 1 ms and 10 minutes: 2.5 s gives 2500, and zero or a negative value gives 1. The
  // lower bound matters because curl takes 0 as no timeout.
  long timeout_ms = static_cast<long>(std::clamp(seconds * 1000.0, 1.0, 600000.0));

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back as an ordinary response; following it would lead to an address
  // `check_url` has not seen.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Loopback requests go direct even when the environment names a proxy.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->header_list);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  // Lets `poll` get from a finished easy handle back to its transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  if (request.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    // Copied first, because POSTFIELDS stores only the pointer and the caller's request may be
    // gone by the first `poll`.
    t->body_out = request.body;
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body_out.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body_out.data());
  }

  // On failure `t` is still owned here, so returning frees the handle and the header list.
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK)
    return refuse("cannot start the HTTP transfer");
  HttpRequestId id = t->id;
  transfers_.emplace(id, std::move(t));
  return id;
}

void CurlHttpClient::cancel(HttpRequestId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  // The handle must leave the multi handle before erasing the transfer cleans it up.
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  transfers_.erase(it);
}

void CurlHttpClient::cancel_all() {
  for (auto& [id, t] : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  transfers_.clear();
}

void CurlHttpClient::poll() {
  if (!multi_ || transfers_.empty()) return;
  CURLM* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);

  std::vector<HttpResponse> done;
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (!t) continue;
    // Copied now, since removing the handle below invalidates `msg`.
    CURLcode result = msg->data.result;
    HttpResponse r = std::move(t->response);
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    // Means the exchange completed, whatever the status: a 404 is `ok` with `status` 404.
    r.ok = result == CURLE_OK;
    r.timed_out = result == CURLE_OPERATION_TIMEDOUT;
    if (!r.ok) {
      // Stopping from the body callback reaches here as a plain write error, so the flag supplies
      // the real reason.
      if (t->too_large) r.error = "response body too large";
      else r.error = t->error[0] ? t->error : curl_easy_strerror(result);
    }
    HttpRequestId id = t->id;
    curl_multi_remove_handle(multi, t->easy);
    transfers_.erase(id);
    done.push_back(std::move(r));
  }
  // Delivered after the bookkeeping so a handler may start or cancel freely.
  for (const auto& r : done) deliver(r);
}

}  // namespace tovel
