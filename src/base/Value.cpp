#include "base/Value.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "base/NumberText.hpp"

namespace tovel {

const Value& null_value() {
  static const Value v;
  return v;
}

namespace value_detail {

const Value& empty_object() {
  static const Value v = Value::object();
  return v;
}
const Value& empty_array() {
  static const Value v = Value::array();
  return v;
}

const Value* find_by_search(const Value::object_t& o, std::string_view key, uint32_t& guess) {
  // Placed by the record and the key text's address, as the guess is; the
  // text itself is compared, so a reused address with other text searches.
  Miss& miss = misses[place_of(&o, key.data()) >> (64 - MISS_BITS)];
  if (miss.record == &o && miss.stamp == o.stamp() && same_text(std::string_view(miss.text, miss.size), key))
    return nullptr;
  using Pair = Value::object_t::value_type;
  const Pair* const first = std::to_address(o.begin());
  const Pair* const last = std::to_address(o.end());
  auto found = [&](const Pair* e) {
    const auto offset = static_cast<size_t>(reinterpret_cast<const char*>(e) - reinterpret_cast<const char*>(first));
    // A place too far for a guess is only ever searched.
    if (offset <= UINT32_MAX) guess = static_cast<uint32_t>(offset);
    return &e->second;
  };
  // Four pairs a turn: an absent key is compared with every one, and most
  // differ from it in length alone.
  const size_t n = key.size();
  const Pair* p = first;
  auto same = [&](const Pair& e) { return e.first.size() == n && same_text(e.first, key); };
  for (; last - p >= 4; p += 4) {
    if (same(p[0])) return found(p);
    if (same(p[1])) return found(p + 1);
    if (same(p[2])) return found(p + 2);
    if (same(p[3])) return found(p + 3);
  }
  for (; p != last; ++p)
    if (same(*p)) return found(p);
  if (n <= sizeof miss.text) {
    miss.record = &o;
    miss.stamp = o.stamp();
    miss.size = static_cast<uint8_t>(n);
    std::memcpy(miss.text, key.data(), n);
  }
  return nullptr;
}

Value& slot_added(Value& v, std::string_view key) { return v[std::string(key)]; }

}  // namespace value_detail

Value record_number(double d) {
  if (!std::isfinite(d)) return 0;
  // Beyond 2^53 a double no longer tells neighbouring integers apart.
  if (d == std::floor(d) && std::fabs(d) <= 9007199254740992.0) return static_cast<int64_t>(d);
  return d;
}

namespace value_detail {

int64_t as_int_other(const Value& v, int64_t def) {
  switch (v.type()) {
    case Value::value_t::number_integer:
      return v.get<int64_t>();
    case Value::value_t::number_unsigned: {
      uint64_t u = v.get<uint64_t>();
      return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                            : static_cast<int64_t>(u);
    }
    case Value::value_t::number_float:
      return to_int(v.get<double>());
    case Value::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Value::value_t::string:
      return to_int(parse_number_prefix(v.get_ref<const std::string&>()));
    default:
      return def;
  }
}

double as_real_other(const Value& v, double def) {
  switch (v.type()) {
    case Value::value_t::number_integer:
      return static_cast<double>(v.get<int64_t>());
    case Value::value_t::number_unsigned:
      return static_cast<double>(v.get<uint64_t>());
    case Value::value_t::number_float:
      return v.get<double>();
    case Value::value_t::boolean:
      return v.get<bool>() ? 1.0 : 0.0;
    case Value::value_t::string:
      return parse_number_prefix(v.get_ref<const std::string&>());
    default:
      return def;
  }
}

bool text_is_other(const Value& p, std::string_view text) { return as_text(p) == text; }

}  // namespace value_detail

std::string as_text(const Value& v, const std::string& def) {
  switch (v.type()) {
    case Value::value_t::string:
      return v.get<std::string>();
    case Value::value_t::number_integer:
      return number_text(v.get<int64_t>());
    case Value::value_t::number_unsigned:
      return std::to_string(v.get<uint64_t>());
    case Value::value_t::number_float:
      return number_text(v.get<double>());
    case Value::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    default:
      return def;
  }
}

namespace {

// The kind is checked by the caller; get_ref would check it again out of line.
template <typename T>
inline const T& raw_ref(const Value& v) {
  return *v.get_ptr<const T*>();
}
template <typename T>
inline T& raw_ref(Value& v) {
  return *v.get_ptr<T*>();
}

// same_value of two values of one kind that are neither lists nor records;
// false for the other kinds, which the caller compares in full.
inline bool same_leaf(const Value& a, const Value& b, bool& settled) {
  settled = true;
  switch (a.type()) {
    case Value::value_t::number_integer:
      return raw_ref<Value::number_integer_t>(a) == raw_ref<Value::number_integer_t>(b);
    case Value::value_t::number_float: {
      const double x = raw_ref<Value::number_float_t>(a);
      const double y = raw_ref<Value::number_float_t>(b);
      return x == y && std::signbit(x) == std::signbit(y);
    }
    case Value::value_t::string:
      return same_text(raw_ref<Value::string_t>(a), raw_ref<Value::string_t>(b));
    case Value::value_t::boolean:
      return raw_ref<Value::boolean_t>(a) == raw_ref<Value::boolean_t>(b);
    case Value::value_t::null:
      return true;
    default:
      settled = false;
      return false;
  }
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
    auto& x = raw_ref<Value::string_t>(d);
    const auto& y = raw_ref<Value::string_t>(s);
    if (!same_text(x, y)) x = y;
    return true;
  }
  if (kind == Value::value_t::boolean) {
    raw_ref<Value::boolean_t>(d) = raw_ref<Value::boolean_t>(s);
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
    sync_list(raw_ref<Value::array_t>(d), raw_ref<Value::array_t>(s));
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
  auto& d = raw_ref<Value::object_t>(dst);
  const auto& s = raw_ref<Value::object_t>(src);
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
  auto& o = raw_ref<Value::object_t>(out);
  o.reserve(src.size());
  for (const auto& [key, value] : raw_ref<Value::object_t>(src)) {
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

bool same_value(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::value_t::array: {
      const auto& x = raw_ref<Value::array_t>(a);
      const auto& y = raw_ref<Value::array_t>(b);
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].type() != y[i].type()) return false;
        bool settled;
        const bool same = same_leaf(x[i], y[i], settled);
        if (settled ? !same : !same_value(x[i], y[i])) return false;
      }
      return true;
    }
    case Value::value_t::object: {
      const auto& x = raw_ref<Value::object_t>(a);
      const auto& y = raw_ref<Value::object_t>(b);
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        if (!same_text(i->first, j->first) || i->second.type() != j->second.type()) return false;
        bool settled;
        const bool same = same_leaf(i->second, j->second, settled);
        if (settled ? !same : !same_value(i->second, j->second)) return false;
      }
      return true;
    }
    default: {
      bool settled;
      const bool same = same_leaf(a, b, settled);
      return settled ? same : a == b;
    }
  }
}

void drop_front(Value& list, size_t n) {
  if (!list.is_array() || n == 0) return;
  auto& items = list.get_ref<Value::array_t&>();
  if (n >= items.size()) {
    items.clear();
    return;
  }
  for (size_t i = n; i < items.size(); ++i) items[i - n].swap(items[i]);
  items.erase(items.end() - static_cast<std::ptrdiff_t>(n), items.end());
}

bool value_detail::equal_value_other(const Value& a, const Value& b) {
  const Value::value_t kind = a.type();
  if (kind != b.type()) {
    // Whole and real numbers compare by value, as the library does.
    if (kind == Value::value_t::number_integer && b.is_number_float())
      return static_cast<double>(raw_ref<Value::number_integer_t>(a)) == raw_ref<Value::number_float_t>(b);
    if (kind == Value::value_t::number_float && b.is_number_integer())
      return raw_ref<Value::number_float_t>(a) == static_cast<double>(raw_ref<Value::number_integer_t>(b));
    return a == b;
  }
  switch (kind) {
    case Value::value_t::array: {
      const auto& x = raw_ref<Value::array_t>(a);
      const auto& y = raw_ref<Value::array_t>(b);
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!equal_value(x[i], y[i])) return false;
      return true;
    }
    case Value::value_t::object: {
      const auto& x = raw_ref<Value::object_t>(a);
      const auto& y = raw_ref<Value::object_t>(b);
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (!same_text(i->first, j->first) || !equal_value(i->second, j->second)) return false;
      return true;
    }
    case Value::value_t::number_integer:
      return raw_ref<Value::number_integer_t>(a) == raw_ref<Value::number_integer_t>(b);
    case Value::value_t::number_float:
      return raw_ref<Value::number_float_t>(a) == raw_ref<Value::number_float_t>(b);
    case Value::value_t::string:
      return same_text(raw_ref<Value::string_t>(a), raw_ref<Value::string_t>(b));
    case Value::value_t::boolean:
      return raw_ref<Value::boolean_t>(a) == raw_ref<Value::boolean_t>(b);
    case Value::value_t::null:
      return true;
    default:
      return a == b;
  }
}

void assign(Value& dst, const Value& src) {
  if (&dst != &src) sync_member(dst, src);
}

bool is_whole(const Value& v) { return v.is_number_integer(); }
bool is_number(const Value& v) { return v.is_number(); }
bool is_text(const Value& v) { return v.is_string(); }

std::string number_text(double d) { return format_shortest(d); }
std::string number_text(int64_t i) { return std::to_string(i); }

}  // namespace tovel
