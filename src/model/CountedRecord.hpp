#pragma once
// A record of the model whose writes are counted, so that a snapshot taken
// at every battle step can tell it has not been written since the last one
// without comparing it whole. Reading it is reading a Value; the only ways
// to change it (assigning, operator[], erase, edit) count, so no code can
// write it unseen. A reference taken from edit() is for the write at hand:
// kept past the next snapshot and written through, it would go unseen, and
// development builds check for exactly that (RuntimeState::build_snapshot).
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/Value.hpp"

namespace tovel {

class CountedRecord {
 public:
  CountedRecord() = default;
  CountedRecord(Value v) : value_(std::move(v)) {}  // NOLINT: a record is built from its value
  CountedRecord(const CountedRecord& other) : value_(other.value_) {}
  CountedRecord& operator=(const CountedRecord& other) { return *this = other.value_; }
  CountedRecord& operator=(Value v) {
    value_ = std::move(v);
    count();
    return *this;
  }

  operator const Value&() const { return value_; }  // NOLINT: read as the Value it holds
  const Value& value() const { return value_; }
  // The record, for a write.
  Value& edit() {
    count();
    return value_;
  }
  Value& operator[](const std::string& key) { return edit()[key]; }
  Value& operator[](const char* key) { return edit()[key]; }
  void erase(std::string_view key) {
    if (value_.is_object() && find(value_, key)) edit().erase(std::string(key));
  }

  bool is_object() const { return value_.is_object(); }
  bool empty() const { return value_.empty(); }
  size_t size() const { return value_.size(); }
  auto items() const { return value_.items(); }
  std::string dump() const { return value_.dump(); }

  // Names this record as it stands: every write, to any counted record of
  // any model, draws a new one, so an equal stamp means this very record
  // and no write since.
  uint64_t stamp() const { return stamp_; }

 private:
  void count() { stamp_ = fresh_stamp(); }
  static uint64_t fresh_stamp() {
    static std::atomic<uint64_t> stamps{0};
    return stamps.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  Value value_;
  uint64_t stamp_ = fresh_stamp();
};

inline bool operator==(const CountedRecord& a, const Value& b) { return a.value() == b; }
inline bool operator==(const CountedRecord& a, const CountedRecord& b) { return a.value() == b.value(); }

}  // namespace tovel
