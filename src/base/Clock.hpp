#pragma once
// The one source of time. Nothing else reads the system clock, so tests pin
// time and the frame clock can leave out time spent suspended.
#include <cstdint>
#include <string>

namespace tovel {

struct LocalDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall clock, whole seconds since 1970 UTC.
  virtual int64_t unix_seconds() const = 0;
  // Wall clock with sub-second precision.
  virtual double unix_seconds_precise() const { return static_cast<double>(unix_seconds()); }
  // Device time-zone offset east of UTC, in minutes.
  virtual int tz_offset_minutes() const = 0;
  // Monotonic counters since some fixed start.
  virtual int64_t monotonic_ms() const = 0;
  virtual int64_t monotonic_us() const = 0;

  // Calendar parts of unix + offset (a plain civil calendar, no DST rules).
  static LocalDate date_of(int64_t unix_seconds, int offset_minutes);
  LocalDate local_now() const { return date_of(unix_seconds(), tz_offset_minutes()); }
  // "YYYY-MM-DD" of unix + offset minutes.
  static std::string day_key(int64_t unix_seconds, int offset_minutes);
};

// The device's clocks.
class SystemClock final : public Clock {
 public:
  SystemClock();
  int64_t unix_seconds() const override;
  double unix_seconds_precise() const override;
  int tz_offset_minutes() const override;
  int64_t monotonic_ms() const override;
  int64_t monotonic_us() const override;

 private:
  int64_t start_us_;
};

// A pinned clock for tests; every counter moves only when told to.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(int64_t unix_seconds = 1767225600, int tz_offset_minutes = 480)
      : unix_(unix_seconds), offset_(tz_offset_minutes) {}
  int64_t unix_seconds() const override { return unix_; }
  double unix_seconds_precise() const override { return static_cast<double>(unix_) + frac_; }
  int tz_offset_minutes() const override { return offset_; }
  int64_t monotonic_ms() const override { return mono_us_ / 1000; }
  int64_t monotonic_us() const override { return mono_us_; }

  void set_unix(int64_t s) { unix_ = s; frac_ = 0; }
  void set_offset(int minutes) { offset_ = minutes; }
  // Moves wall and monotonic time together.
  void advance_seconds(double s);
  void advance_us(int64_t us) { mono_us_ += us; }

 private:
  int64_t unix_;
  double frac_ = 0;
  int offset_;
  int64_t mono_us_ = 0;
};

}  // namespace tovel
