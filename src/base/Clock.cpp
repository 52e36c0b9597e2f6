/*
 * Turns Unix seconds plus an offset in minutes into calendar fields, and reads the device's
 * clocks. The date path shifts the seconds by the offset, splits them into whole days and a
 * remainder, then converts the days by arithmetic alone. Only the device offset lookup consults
 * the platform's time-zone rules.
 */
#include "base/Clock.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tovel {

namespace {

// Days since 1970-01-01 to civil date (Howard Hinnant's algorithm).
void civil_from_days(int64_t z, int& y, int& m, int& d) {
  // Counts from 0000-03-01 so that a leap day ends its year: day 0 becomes 719468, giving yy 1969,
  // doy 306 and mp 10, hence 1 January 1970.
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

LocalDate Clock::date_of(int64_t unix_seconds, int offset_minutes) {
  int64_t t = unix_seconds + static_cast<int64_t>(offset_minutes) * 60;
  // Rounding down keeps the remainder within 0 to 86399 before 1970 too: -1 gives day -1 at
  // 23:59:59.
  int64_t days = floor_div(t, 86400);
  int64_t rem = t - days * 86400;
  LocalDate out;
  civil_from_days(days, out.year, out.month, out.day);
  out.hour = static_cast<int>(rem / 3600);
  out.minute = static_cast<int>((rem % 3600) / 60);
  out.second = static_cast<int>(rem % 60);
  // Day 0 was a Thursday (4); % can go negative, so day -5 gives -1, then 6.
  int64_t wd = (days + 4) % 7;
  out.weekday = static_cast<int>(wd < 0 ? wd + 7 : wd);
  return out;
}

std::string Clock::day_key(int64_t unix_seconds, int offset_minutes) {
  LocalDate d = date_of(unix_seconds, offset_minutes);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// Zero must come first, as monotonic_us subtracts start_us_ from its reading.
SystemClock::SystemClock() : start_us_(0) { start_us_ = monotonic_us(); }

int64_t SystemClock::unix_seconds() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::unix_seconds_precise() const {
  using namespace std::chrono;
  return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::tz_offset_minutes() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

int64_t SystemClock::monotonic_us() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() - start_us_;
}

int64_t SystemClock::monotonic_ms() const { return monotonic_us() / 1000; }

void FakeClock::advance_seconds(double s) {
  // The fraction carries over between calls: two steps of 0.75 from zero add one second and leave
  // 0.5.
  double total = frac_ + s;
  double whole = std::floor(total);
  unix_ += static_cast<int64_t>(whole);
  frac_ = total - whole;
  mono_us_ += static_cast<int64_t>(std::llround(s * 1e6));
}

}  // namespace tovel
