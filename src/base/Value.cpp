#include "base/Value.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "base/NumberText.hpp"

namespace tovel {

const Value& null_value() {
  static const Value v;
  return v;
}

namespace {
const Value& empty_object() {
  static const Value v = Value::object();
  return v;
}
const Value& empty_array() {
  static const Value v = Value::array();
  return v;
}
}  // namespace

namespace {
// A record is a list of pairs searched in order, and the battle reads
// records of dozens of keys many times a step, mostly the same key of the
// same record again. So each thread remembers where a key was last found
// in a record and checks that place first. Keys of a record are unique
// (every insert of the container and of our parser checks), so a key found
// there is the one match the search would find; anything else falls back to
// the search. A stale entry (a record freed, a key erased or moved) is only
// a miss, since the place is checked against the key's bytes.
struct Remembered {
  const void* record = nullptr;
  const char* key = nullptr;
  uint32_t length = 0;
  uint32_t index = 0;
};
constexpr size_t REMEMBERED = 2048;
thread_local Remembered remembered[REMEMBERED];

inline Remembered& slot_for(const void* record, std::string_view key) {
  const auto r = reinterpret_cast<uintptr_t>(record);
  const auto k = reinterpret_cast<uintptr_t>(key.data());
  const uint64_t h = (static_cast<uint64_t>(r >> 4) * 0x9E3779B97F4A7C15ull) ^ (k + key.size()) * 0xC2B2AE3D27D4EB4Full;
  return remembered[(h >> 40) & (REMEMBERED - 1)];
}

template <typename Object>
auto find_key(Object& o, std::string_view key) -> decltype(&o.begin()->second) {
  const size_t n = key.size();
  const char* kd = key.data();
  Remembered& seen = slot_for(&o, key);
  if (seen.record == &o && seen.key == kd && seen.length == n && seen.index < o.size()) {
    auto& e = *(o.begin() + static_cast<std::ptrdiff_t>(seen.index));
    if (same_text(e.first, key)) return &e.second;
  }
  size_t i = 0;
  for (auto& [k, value] : o) {
    if (same_text(k, key)) {
      if (n <= UINT32_MAX && i <= UINT32_MAX) seen = {&o, kd, static_cast<uint32_t>(n), static_cast<uint32_t>(i)};
      return &value;
    }
    ++i;
  }
  return nullptr;
}
}  // namespace

const Value* find(const Value& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  return find_key(v.get_ref<const Value::object_t&>(), key);
}

Value* find(Value& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  return find_key(v.get_ref<Value::object_t&>(), key);
}

const Value* at(const Value& v, int64_t index) {
  if (!v.is_array() || index < 0 || static_cast<uint64_t>(index) >= v.size()) return nullptr;
  return &v[static_cast<size_t>(index)];
}

Value* at(Value& v, int64_t index) {
  if (!v.is_array() || index < 0 || static_cast<uint64_t>(index) >= v.size()) return nullptr;
  return &v[static_cast<size_t>(index)];
}

Value& slot(Value& v, std::string_view key) {
  if (Value* p = find(v, key)) return *p;
  return v[std::string(key)];
}

const Value& get(const Value& v, std::string_view key) {
  const Value* p = find(v, key);
  return p ? *p : null_value();
}

const Value& get(const Value& v, int64_t index) {
  const Value* p = at(v, index);
  return p ? *p : null_value();
}

bool has(const Value& v, std::string_view key) { return find(v, key) != nullptr; }

int64_t to_int(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

Value record_number(double d) {
  if (!std::isfinite(d)) return 0;
  // Beyond 2^53 a double no longer tells neighbouring integers apart.
  if (d == std::floor(d) && std::fabs(d) <= 9007199254740992.0) return static_cast<int64_t>(d);
  return d;
}

int64_t as_int(const Value& v, int64_t def) {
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

double as_real(const Value& v, double def) {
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

bool as_bool(const Value& v, bool def) {
  switch (v.type()) {
    case Value::value_t::boolean:
      return v.get<bool>();
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
      return v.get<int64_t>() != 0;
    case Value::value_t::number_float:
      return v.get<double>() != 0.0;
    default:
      return def;
  }
}

int64_t get_int(const Value& v, std::string_view key, int64_t def) {
  const Value* p = find(v, key);
  return p ? as_int(*p, def) : def;
}
double get_real(const Value& v, std::string_view key, double def) {
  const Value* p = find(v, key);
  return p ? as_real(*p, def) : def;
}
std::string get_text(const Value& v, std::string_view key, const std::string& def) {
  const Value* p = find(v, key);
  return p ? as_text(*p, def) : def;
}
bool get_bool(const Value& v, std::string_view key, bool def) {
  const Value* p = find(v, key);
  return p ? as_bool(*p, def) : def;
}
const Value& get_object(const Value& v, std::string_view key) {
  const Value* p = find(v, key);
  return p && p->is_object() ? *p : empty_object();
}
const Value& get_array(const Value& v, std::string_view key) {
  const Value* p = find(v, key);
  return p && p->is_array() ? *p : empty_array();
}

bool text_is(const Value& v, std::string_view key, std::string_view text, std::string_view def) {
  const Value* p = find(v, key);
  if (!p) return def == text;
  if (p->is_string()) return p->get_ref<const std::string&>() == text;
  if (p->is_number() || p->is_boolean()) return as_text(*p) == text;
  return def == text;
}

bool same_value(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::value_t::array: {
      const auto& x = a.get_ref<const Value::array_t&>();
      const auto& y = b.get_ref<const Value::array_t&>();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!same_value(x[i], y[i])) return false;
      }
      return true;
    }
    case Value::value_t::object: {
      const auto& x = a.get_ref<const Value::object_t&>();
      const auto& y = b.get_ref<const Value::object_t&>();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        if (!same_text(i->first, j->first) || !same_value(i->second, j->second)) return false;
      }
      return true;
    }
    case Value::value_t::number_float: {
      double x = a.get_ref<const Value::number_float_t&>();
      double y = b.get_ref<const Value::number_float_t&>();
      return x == y && std::signbit(x) == std::signbit(y);
    }
    // The kinds most cells hold, compared without the general equality.
    case Value::value_t::number_integer:
      return a.get_ref<const Value::number_integer_t&>() == b.get_ref<const Value::number_integer_t&>();
    case Value::value_t::string:
      return same_text(a.get_ref<const Value::string_t&>(), b.get_ref<const Value::string_t&>());
    case Value::value_t::boolean:
      return a.get_ref<const Value::boolean_t&>() == b.get_ref<const Value::boolean_t&>();
    case Value::value_t::null:
      return true;
    default:
      return a == b;
  }
}

void assign(Value& dst, const Value& src) {
  if (&dst == &src) return;
  const Value::value_t kind = src.type();
  if (dst.type() != kind) {
    dst = src;
    return;
  }
  switch (kind) {
    case Value::value_t::array: {
      auto& d = dst.get_ref<Value::array_t&>();
      const auto& s = src.get_ref<const Value::array_t&>();
      if (d.size() > s.size()) d.erase(d.begin() + static_cast<std::ptrdiff_t>(s.size()), d.end());
      const size_t kept = d.size();
      for (size_t i = 0; i < kept; ++i) assign(d[i], s[i]);
      for (size_t i = kept; i < s.size(); ++i) d.push_back(s[i]);
      return;
    }
    case Value::value_t::object: {
      auto& d = dst.get_ref<Value::object_t&>();
      const auto& s = src.get_ref<const Value::object_t&>();
      if (d.size() == s.size()) {
        // The same keys in the same order: each value in its place. A
        // value brought up to date before a differing key is found is
        // reused below all the same.
        auto j = s.begin();
        auto i = d.begin();
        for (; i != d.end() && same_text(i->first, j->first); ++i, ++j) assign(i->second, j->second);
        if (i == d.end()) return;
      }
      // Keys came or went: rebuild in the new order, reusing what is left.
      Value out = Value::object();
      auto& o = out.get_ref<Value::object_t&>();
      o.reserve(s.size());
      for (const auto& [key, value] : s) {
        if (Value* old = find(dst, key)) {
          Value reused = std::move(*old);
          assign(reused, value);
          o.emplace_back(key, std::move(reused));
        } else {
          o.emplace_back(key, value);
        }
      }
      dst = std::move(out);
      return;
    }
    // A number or a truth value of the same kind: writing it is as cheap as
    // comparing, and an equal one (a float of the same sign) stays the same.
    case Value::value_t::number_integer:
      dst.get_ref<Value::number_integer_t&>() = src.get_ref<const Value::number_integer_t&>();
      return;
    case Value::value_t::number_unsigned:
      dst.get_ref<Value::number_unsigned_t&>() = src.get_ref<const Value::number_unsigned_t&>();
      return;
    case Value::value_t::number_float:
      dst.get_ref<Value::number_float_t&>() = src.get_ref<const Value::number_float_t&>();
      return;
    case Value::value_t::boolean:
      dst.get_ref<Value::boolean_t&>() = src.get_ref<const Value::boolean_t&>();
      return;
    case Value::value_t::null:
      return;
    case Value::value_t::string: {
      auto& d = dst.get_ref<Value::string_t&>();
      const auto& v = src.get_ref<const Value::string_t&>();
      if (!same_text(d, v)) d = v;
      return;
    }
    default:
      if (!same_value(dst, src)) dst = src;
      return;
  }
}

bool is_whole(const Value& v) { return v.is_number_integer(); }
bool is_number(const Value& v) { return v.is_number(); }
bool is_text(const Value& v) { return v.is_string(); }

std::string number_text(double d) { return format_shortest(d); }
std::string number_text(int64_t i) { return std::to_string(i); }

}  // namespace tovel
