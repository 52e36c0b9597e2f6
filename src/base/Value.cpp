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
// Same bytes, compared a word at a time: the keys are short, and a library
// call per key costs more than the compare.
inline uint64_t load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline uint32_t load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline bool same_bytes(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (load8(a + i) != load8(b + i)) return false;
    return load8(a + n - 8) == load8(b + n - 8);
  }
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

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
    if (e.first.size() == n && same_bytes(e.first.data(), kd, n)) return &e.second;
  }
  size_t i = 0;
  for (auto& [k, value] : o) {
    if (k.size() == n && same_bytes(k.data(), kd, n)) {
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

void assign(Value& dst, const Value& src) {
  if (&dst == &src) return;
  if (dst.type() == src.type()) {
    if (src.is_object()) {
      auto& d = dst.get_ref<Value::object_t&>();
      const auto& s = src.get_ref<const Value::object_t&>();
      bool same_keys = d.size() == s.size();
      auto j = s.begin();
      for (auto i = d.begin(); same_keys && i != d.end(); ++i, ++j) same_keys = i->first == j->first;
      if (same_keys) {
        j = s.begin();
        for (auto i = d.begin(); i != d.end(); ++i, ++j) assign(i->second, j->second);
        return;
      }
    } else if (src.is_array()) {
      auto& d = dst.get_ref<Value::array_t&>();
      const auto& s = src.get_ref<const Value::array_t&>();
      if (d.size() == s.size()) {
        for (size_t i = 0; i < d.size(); ++i) assign(d[i], s[i]);
        return;
      }
    } else if (src.is_string()) {
      dst.get_ref<std::string&>() = src.get_ref<const std::string&>();
      return;
    }
  }
  dst = src;
}

bool is_whole(const Value& v) { return v.is_number_integer(); }
bool is_number(const Value& v) { return v.is_number(); }
bool is_text(const Value& v) { return v.is_string(); }

std::string number_text(double d) { return format_shortest(d); }
std::string number_text(int64_t i) { return std::to_string(i); }

}  // namespace tovel
