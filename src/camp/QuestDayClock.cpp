/*
 * Keeps a server time anchored to a running millisecond counter and lets it decide when the quest
 * board's day is confirmed. A poll sends one request; its answer, or its failure to start, ends in
 * the settle step, which sets the anchor, plans the next poll and syncs the board. Between polls
 * the frame update checks the day, and a changed day closes the board until another poll has
 * settled. The model's mail clock reads the same time through a callback, so the model must
 * outlive this object.
 */
#include "camp/QuestDayClock.hpp"

#include <openssl/rand.h>

#include <time.h>

#include <array>
#include <cctype>

#include "base/Log.hpp"
#include "base/NumberText.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {
namespace {

constexpr std::array<const char*, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string trim(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An empty text is refused here, whereas all_letters accepts one; the date parser passes pieces of
// fixed length, so the difference does not show there.
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

bool all_letters(std::string_view s) {
  for (char c : s) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Does no checking of its own: the caller must have passed the text through all_digits, and it
// must be short enough for an int.
int digits(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Milliseconds that keep counting while the device sleeps, so the trusted day
// does not lag after a sleep. The device clock's own monotonic counter leaves
// sleep out (the frame clock wants that); a test clock is read as it is.
int64_t awake_ms(const Clock& clock) {
#ifdef CLOCK_BOOTTIME
  // Just the real device clock is swapped for the boot-time counter; if that cannot be read, the
  // clock's own counter is used.
  if (dynamic_cast<const SystemClock*>(&clock)) {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
      return static_cast<int64_t>(ts.tv_sec) * 1000 + static_cast<int64_t>(ts.tv_nsec) / 1000000;
  }
#endif
  return clock.monotonic_ms();
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // Counts years from March, so that the leap day is the last day of a year and needs no special
  // case. For 1970-01-01 the year becomes 1969, giving era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// "Sun, 09 Mar 2025 14:05:07 GMT", the whole value; -1 when it does not match.
int64_t parse_http_date(const std::string& v) {
  // Positions: www, dd mmm yyyy hh:mm:ss GMT
  if (v.size() != 29) return -1;
  const std::string_view s(v);
  if (!all_letters(s.substr(0, 3)) || s.substr(3, 2) != ", " || !all_digits(s.substr(5, 2)) || s[7] != ' ' ||
      !all_letters(s.substr(8, 3)) || s[11] != ' ' || !all_digits(s.substr(12, 4)) || s[16] != ' ' ||
      !all_digits(s.substr(17, 2)) || s[19] != ':' || !all_digits(s.substr(20, 2)) || s[22] != ':' ||
      !all_digits(s.substr(23, 2)) || s.substr(25) != " GMT") {
    return -1;
  }
  int month = 0;
  for (size_t i = 0; i < MONTHS.size(); ++i) {
    if (s.substr(8, 3) == MONTHS[i]) month = static_cast<int>(i) + 1;
  }
  const int day = digits(s.substr(5, 2));
  const int year = digits(s.substr(12, 4));
  const int hour = digits(s.substr(17, 2));
  const int minute = digits(s.substr(20, 2));
  const int second = digits(s.substr(23, 2));
  if (month == 0 || year < QuestDayClock::EARLIEST_YEAR || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 59) {
    return -1;
  }
  const int64_t epoch = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  const LocalDate back = Clock::date_of(epoch, 0);
  if (back.day != day || back.month != month) return -1;  // 31 April and the like
  return epoch;
}

}  // namespace

QuestDayClock::QuestDayClock(HttpClient* client, const Clock& clock, std::string endpoint, Refresh refresh,
                             Nonce nonce)
    : client_(client),
      clock_(clock),
      endpoint_(std::move(endpoint)),
      refresh_(std::move(refresh)),
      nonce_(nonce ? std::move(nonce) : Nonce(&QuestDayClock::random_nonce)) {}

QuestDayClock::~QuestDayClock() {
  // The completion calls back into this object, so a request still under way is cancelled; the
  // model's time source also holds `this` and is cleared for the same reason.
  if (client_ && pending_ && request_ != 0) client_->cancel(request_);
  if (model_) model_->mail_time_source = nullptr;
}

void QuestDayClock::setup(RuntimeState& model) {
  model_ = &model;
  model.mail_time_source = [this] { return static_cast<double>(current_time()); };
  // The board stays closed until the first poll has settled. The handler is set before polling so
  // that it is in place when the answer comes.
  model.quest_day_ready = false;
  if (client_) client_->set_handler([this](const HttpResponse& r) { received(r); });
  poll();
}

std::string QuestDayClock::random_nonce() {
  std::array<unsigned char, 8> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // Only a cache-buster: the clock's trust rests on TLS, not on the nonce.
    const uint64_t t = static_cast<uint64_t>(SystemClock().unix_seconds_precise() * 1e6);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(t >> (8 * i));
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += HEX[b >> 4];
    out += HEX[b & 15];
  }
  return out;
}

std::string QuestDayClock::request_url(const std::string& endpoint, const std::string& nonce) {
  return endpoint + (endpoint.find('?') != std::string::npos ? "&" : "?") + "clock=" + nonce;
}

void QuestDayClock::poll() {
  // One request at a time: a second poll while one is pending does nothing, and the pending answer
  // serves both.
  if (pending_ || !client_) return;
  pending_ = true;
  if (endpoint_.empty()) {
    settle(-1);
    return;
  }
  HttpRequest request;
  request.method = "HEAD";
  request.url = request_url(endpoint_, nonce_());
  request.headers = {{"Cache-Control", "no-cache, no-store"}};
  request.timeout_seconds = TIMEOUT_SECONDS;
  request_ = client_->start(request);
  // An id of 0 means the request did not start. No completion is awaited then; the attempt settles
  // at once as failed, which also clears the pending mark.
  if (request_ == 0) settle(-1);
}

void QuestDayClock::received(const HttpResponse& response) {
  // An answer with another id belongs to an earlier request and must not settle the current one.
  if (!pending_ || response.id != request_) return;
  request_ = 0;
  const bool good = response.ok && response.status >= 200 && response.status <= 299;
  settle(good ? date_epoch(response.header_lines()) : -1);
}

// Names are compared in lower case and lines without a colon, name or value are skipped. One bad
// Date or Age rejects the whole answer, even if a good Date came before it.
int64_t QuestDayClock::date_epoch(const std::vector<std::string>& headers) {
  int64_t result = -1;
  bool seen_date = false;
  for (const std::string& line : headers) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = lower(trim(std::string_view(line).substr(0, colon)));
    const std::string value = trim(std::string_view(line).substr(colon + 1));
    if (name.empty() || value.empty()) continue;
    if (name == "age") {
      const std::optional<int64_t> age = parse_int_strict(value);
      // Age tells how long a cache has held the answer, and so how stale its Date is. Up to 5
      // seconds is accepted without correction; more, or an unreadable value, is refused. An
      // answer without Age passes.
      if (!age || *age > MAX_AGE) return -1;
      continue;
    }
    if (name != "date") continue;
    // Two Date lines leave it open which one counts, so neither is used.
    if (seen_date) return -1;
    seen_date = true;
    result = parse_http_date(value);
    if (result < 0) return -1;
  }
  return result;
}

// The common end of a successful and a failed attempt; -1 means failed and switches to the device
// clock. The next poll comes after 180 seconds when online and after 30 otherwise. The sync at the
// end runs as confirmed, so a failed poll opens the way for the board too.
void QuestDayClock::settle(int64_t server) {
  pending_ = false;
  started_ = true;
  online_ = server >= 0;
  anchor_ = server;
  anchor_ms_ = awake_ms(clock_);
  next_poll_ = anchor_ms_ + (online_ ? ONLINE_SECONDS : RETRY_SECONDS) * 1000;
  confirmed_day_.clear();
  sync_board(true);
}

int64_t QuestDayClock::current_time() const {
  if (!online_) return clock_.unix_seconds();
  const int64_t elapsed = awake_ms(clock_) - anchor_ms_;
  // With an anchor of 1000 and 2500 ms gone by, the time is 1002. A counter that reads lower than
  // at the anchor adds nothing, so time never falls below the anchor.
  return anchor_ + (elapsed > 0 ? elapsed / 1000 : 0);
}

void QuestDayClock::sync_board(bool confirmed) {
  if (!started_ || !model_ || model_->read_only) return;
  const int64_t now = current_time();
  const int offset = clock_.tz_offset_minutes();
  const std::string day = Clock::day_key(now, offset);
  // The day turned without a fresh answer, so the board closes and a poll is sent; settling calls
  // back here with `confirmed` true. That call skips this branch, which is what ends the recursion
  // when a poll settles at once.
  if (!confirmed && day != confirmed_day_) {
    model_->quest_day_ready = false;
    poll();
    return;
  }
  confirmed_day_ = day;
  // Runs again on later syncs of the same day, so the refresh must tolerate repeated calls for one
  // day.
  model_->quest_day_ready = refresh_ ? refresh_(*model_, now, offset) : false;
}

void QuestDayClock::update() {
  const int64_t t = awake_ms(clock_);
  if (t >= next_poll_ && !pending_) poll();
  const int64_t second = t / 1000;
  // Compares whole seconds rather than counting frames: many frames within a second give one sync,
  // and a long stall also gives one, not one for each second lost.
  if (second != sample_second_) {
    sample_second_ = second;
    sync_board();
  }
}

}  // namespace tovel
