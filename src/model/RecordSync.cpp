#include "model/RecordSync.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tovel {

namespace {

// The kind is checked by the caller; get_ref would check it again out of line.
template <typename T>
inline T& raw(Value& v) {
  return *v.get_ptr<T*>();
}
template <typename T>
inline const T& raw(const Value& v) {
  return *v.get_ptr<const T*>();
}

void sync_list(Value::array_t& d, const Value::array_t& s);
void sync_fields(Value& dst, const Value& src);


// Where a number keeps its eight bytes; the same place for each number kind.
inline void* number_bytes(Value& v, Value::value_t kind) {
  if (kind == Value::value_t::number_integer) return v.get_ptr<Value::number_integer_t*>();
  if (kind == Value::value_t::number_unsigned) return v.get_ptr<Value::number_unsigned_t*>();
  return v.get_ptr<Value::number_float_t*>();
}
inline const void* number_bytes(const Value& v, Value::value_t kind) {
  if (kind == Value::value_t::number_integer) return v.get_ptr<const Value::number_integer_t*>();
  if (kind == Value::value_t::number_unsigned) return v.get_ptr<const Value::number_unsigned_t*>();
  return v.get_ptr<const Value::number_float_t*>();
}

// Values that are neither lists nor records and kept their kind, by far
// the most common members: settled in the caller's loop. A number of the
// same kind is written over, which costs less than comparing it and gives
// the same bytes. False for the other kinds.
__attribute__((always_inline)) inline bool sync_scalar(Value& d, const Value& s) {
  const Value::value_t kind = s.type();
  if (d.type() != kind) return false;
  if (kind >= Value::value_t::number_integer && kind <= Value::value_t::number_float) {
    std::memcpy(number_bytes(d, kind), number_bytes(s, kind), sizeof(double));
    return true;
  }
  if (kind == Value::value_t::string) {
    auto& x = raw<Value::string_t>(d);
    const auto& y = raw<Value::string_t>(s);
    if (!same_text(x, y)) x = y;
    return true;
  }
  if (kind == Value::value_t::boolean) {
    raw<Value::boolean_t>(d) = raw<Value::boolean_t>(s);
    return true;
  }
  return kind == Value::value_t::null;
}

// The rare cases, kept out of the loops below: a value that changed its
// kind, and a record whose keys came, went or moved.
__attribute__((noinline, cold)) void copy_over(Value& d, const Value& s) { d = s; }
__attribute__((noinline, cold)) void rebuild_fields(Value& dst, const Value& src);

// A member of a list or record: numbers, texts and truth values in place,
// lists and records by a call.
__attribute__((always_inline)) inline void sync_member(Value& d, const Value& s) {
  if (sync_scalar(d, s)) return;
  const Value::value_t kind = s.type();
  if (d.type() == kind && kind == Value::value_t::array) {
    sync_list(raw<Value::array_t>(d), raw<Value::array_t>(s));
  } else if (d.type() == kind && kind == Value::value_t::object) {
    sync_fields(d, s);
  } else {
    copy_over(d, s);
  }
}

__attribute__((noinline)) void sync_list(Value::array_t& d, const Value::array_t& s) {
  if (d.size() > s.size()) d.erase(d.begin() + static_cast<std::ptrdiff_t>(s.size()), d.end());
  const size_t kept = d.size();
  Value* x = d.data();
  const Value* y = s.data();
  for (size_t i = 0; i < kept; ++i) sync_member(x[i], y[i]);
  if (kept < s.size()) d.insert(d.end(), s.begin() + static_cast<std::ptrdiff_t>(kept), s.end());
}

__attribute__((noinline)) void sync_fields(Value& dst, const Value& src) {
  auto& d = raw<Value::object_t>(dst);
  const auto& s = raw<Value::object_t>(src);
  if (d.size() == s.size()) {
    // The same keys in the same order: each value in its place. Values
    // brought up to date before a differing key are reused all the same.
    auto i = d.begin();
    auto j = s.begin();
    for (; i != d.end() && same_text(i->first, j->first); ++i, ++j) sync_member(i->second, j->second);
    if (i == d.end()) return;
  }
  rebuild_fields(dst, src);
}

void rebuild_fields(Value& dst, const Value& src) {
  Value out = Value::object();
  auto& o = raw<Value::object_t>(out);
  o.reserve(src.size());
  for (const auto& [key, value] : raw<Value::object_t>(src)) {
    if (Value* old = find(dst, key)) {
      Value reused = std::move(*old);
      sync_member(reused, value);
      o.emplace_back(key, std::move(reused));
    } else {
      o.emplace_back(key, value);
    }
  }
  dst = std::move(out);
}

}  // namespace

void sync_record(Value& dst, const Value& src) {
  if (&dst != &src) sync_member(dst, src);
}

}  // namespace tovel
