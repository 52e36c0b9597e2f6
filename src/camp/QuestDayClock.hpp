#pragma once
// The trusted day clock: the time from the Date header of an HTTPS HEAD
// answer, kept running on the monotonic clock, decides when the local day
// changes and so when the daily quest board may refresh. When the page cannot
// be reached the device clock stands in, so the board never stays blocked for
// long. It also dates and expires loot mail (the model's mail clock).
//
// One instance lives in the main scene; its completions and once-a-second
// checks run on the frame loop, so model writes need no lock.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "platform/HttpClient.hpp"

namespace tovel {

class RuntimeState;

class QuestDayClock {
 public:
  static constexpr int64_t RETRY_SECONDS = 30;
  static constexpr int64_t ONLINE_SECONDS = 180;
  static constexpr double TIMEOUT_SECONDS = 4.0;
  static constexpr int64_t MAX_AGE = 5;
  static constexpr int64_t EARLIEST_YEAR = 2025;
  // The board refresh: generates today's board once per day key and answers
  // whether the board may open.
  using Refresh = std::function<bool(RuntimeState&, int64_t now, int offset_minutes)>;
  // 8 bytes from a cryptographic source, as 16 lower-case hex digits.
  using Nonce = std::function<std::string()>;

  // `endpoint` empty means no request can start: the device clock at once.
  QuestDayClock(HttpClient* client, const Clock& clock, std::string endpoint, Refresh refresh, Nonce nonce = {});
  ~QuestDayClock();
  QuestDayClock(const QuestDayClock&) = delete;
  QuestDayClock& operator=(const QuestDayClock&) = delete;

  void setup(RuntimeState& model);
  void poll();
  // Per frame: polls when due, syncs the board once per monotonic second.
  void update();
  int64_t current_time() const;
  void sync_board(bool confirmed = false);

  // Unix seconds from "Name: value" header lines, or -1.
  static int64_t date_epoch(const std::vector<std::string>& headers);
  // The request URL for a nonce: "&" joins when the endpoint holds a "?".
  static std::string request_url(const std::string& endpoint, const std::string& nonce);
  static std::string random_nonce();

  bool online() const { return online_; }
  bool pending() const { return pending_; }
  bool started() const { return started_; }
  int64_t anchor() const { return anchor_; }
  int64_t next_poll() const { return next_poll_; }
  const std::string& confirmed_day() const { return confirmed_day_; }

 private:
  void received(const HttpResponse& response);
  void settle(int64_t server);

  HttpClient* client_;
  const Clock& clock_;
  std::string endpoint_;
  Refresh refresh_;
  Nonce nonce_;
  RuntimeState* model_ = nullptr;
  HttpRequestId request_ = 0;
  int64_t anchor_ = -1;
  int64_t anchor_ms_ = 0;
  int64_t next_poll_ = 0;
  bool online_ = false;
  bool pending_ = false;
  bool started_ = false;
  std::string confirmed_day_;
  int64_t sample_second_ = -1;
};

}  // namespace tovel
