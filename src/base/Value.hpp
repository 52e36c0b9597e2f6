#pragma once
// The record type of the game model and the only sanctioned ways to read it.
// operator[] on a const-less Value inserts null on a miss and silently changes
// sizes and key order, so reads go through these helpers instead.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/RecordMap.hpp"

namespace tovel {

// The library's ordered records, with member lists that carry a stamp.
using Value = nlohmann::basic_json<RecordMap>;

// A shared null for look-ups that miss.
const Value& null_value();

// Same bytes, compared a word at a time: record keys are short, and a
// library call per key costs more than the compare. Always inlined: left to
// itself the compiler calls it, and the call costs as much as the compare.
[[gnu::always_inline]] inline bool same_text(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  auto load8 = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  auto load4 = [](const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (load8(x + i) != load8(y + i)) return false;
    return load8(x + n - 8) == load8(y + n - 8);
  }
  if (n >= 4) return load4(x) == load4(y) && load4(x + n - 4) == load4(y + n - 4);
  // 1 to 3 bytes: the first, middle and last cover them all.
  return n == 0 || (x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1]);
}

namespace value_detail {
// A record is a list of pairs searched in order, and the battle reads
// records of dozens of keys many times a step, mostly the same key of the
// same record again. So each thread keeps, per (record, key text) place,
// the place where that key was last found and checks it first. The place is
// only a guess: the pair there is compared with the key, and since the keys
// of a record are unique (every insert of the container and of our parser
// checks), a match is the one the search would find. A stale or foreign
// guess (a record freed, a key erased or moved, two places sharing an entry)
// only falls back to the search.
inline constexpr unsigned PLACE_BITS = 12;
inline thread_local uint32_t last_index[size_t{1} << PLACE_BITS];

inline uint64_t place_of(const void* record, const char* key) {
  const auto r = reinterpret_cast<uintptr_t>(record);
  const auto k = reinterpret_cast<uintptr_t>(key);
  return ((static_cast<uint64_t>(r) * 0x9E3779B97F4A7C15ull) ^ k) * 0xC2B2AE3D27D4EB4Full;
}
inline uint32_t& last_index_for(const void* record, const char* key) {
  return last_index[place_of(record, key) >> (64 - PLACE_BITS)];
}

// A key found missing from a record is remembered at the same place, with
// the record's stamp and the key's own text, until the record's keys change:
// a unit record of dozens of keys is asked every step for keys it lacks.
struct Miss {
  const void* record = nullptr;
  uint64_t stamp = 0;
  uint8_t size = 0;
  char text[23] = {};
};
inline constexpr unsigned MISS_BITS = 10;
inline thread_local Miss misses[size_t{1} << MISS_BITS];

// The search itself, which also updates the guess and remembers a miss.
const Value* find_by_search(const Value::object_t& o, std::string_view key, uint32_t& guess);

const Value& empty_object();
const Value& empty_array();
int64_t as_int_other(const Value& v, int64_t def);
double as_real_other(const Value& v, double def);
bool text_is_other(const Value& p, std::string_view text);
Value& slot_added(Value& v, std::string_view key);
}  // namespace value_detail

// Member of an object, or nullptr when `v` is no object or has no such key.
inline const Value* find(const Value& v, std::string_view key) {
  const Value::object_t* o = v.get_ptr<const Value::object_t*>();
  if (!o) return nullptr;
  // The guess is kept as a byte offset into the pairs: no multiply or
  // divide between it and the pair.
  uint32_t& guess = value_detail::last_index_for(o, key.data());
  const char* first = reinterpret_cast<const char*>(std::to_address(o->begin()));
  const char* last = reinterpret_cast<const char*>(std::to_address(o->end()));
  if (guess < static_cast<size_t>(last - first)) {
    const auto& e = *reinterpret_cast<const Value::object_t::value_type*>(first + guess);
    if (same_text(e.first, key)) return &e.second;
  }
  return value_detail::find_by_search(*o, key, guess);
}
inline Value* find(Value& v, std::string_view key) {
  return const_cast<Value*>(find(static_cast<const Value&>(v), key));
}
// Element of an array, or nullptr when out of range or `v` is no array.
inline const Value* at(const Value& v, int64_t index) {
  const Value::array_t* a = v.get_ptr<const Value::array_t*>();
  if (!a || index < 0 || static_cast<uint64_t>(index) >= a->size()) return nullptr;
  return &(*a)[static_cast<size_t>(index)];
}
inline Value* at(Value& v, int64_t index) { return const_cast<Value*>(at(static_cast<const Value&>(v), index)); }

// The member as v[key] gives it (added as null at the end when missing),
// found with find: for writes to known keys of long records.
inline Value& slot(Value& v, std::string_view key) {
  if (Value* p = find(v, key)) return *p;
  return value_detail::slot_added(v, key);
}

// Member or element, or the shared null.
inline const Value& get(const Value& v, std::string_view key) {
  const Value* p = find(v, key);
  return p ? *p : null_value();
}
inline const Value& get(const Value& v, int64_t index) {
  const Value* p = at(v, index);
  return p ? *p : null_value();
}

inline bool has(const Value& v, std::string_view key) { return find(v, key) != nullptr; }

// find(v, key), tried first at `hint`, which then moves to where the key
// was: for a key read from every unit in turn, as the units are built alike.
// The hint only saves a search: a wrong one is checked and searched past.
inline const Value* find_near(const Value& v, size_t& hint, std::string_view key) {
  const Value::object_t* o = v.get_ptr<const Value::object_t*>();
  if (!o) return nullptr;
  if (hint < o->size()) {
    const auto& e = *(o->begin() + static_cast<std::ptrdiff_t>(hint));
    if (same_text(e.first, key)) return &e.second;
  }
  size_t i = 0;
  for (const auto& [k, value] : *o) {
    if (same_text(k, key)) {
      hint = i;
      return &value;
    }
    ++i;
  }
  return nullptr;
}
inline Value* find_near(Value& v, size_t& hint, std::string_view key) {
  return const_cast<Value*>(find_near(static_cast<const Value&>(v), hint, key));
}

// Saturating truncation toward zero; NaN gives 0.
inline int64_t to_int(double d) {
  if (d != d) return 0;
  if (d >= 9223372036854775807.0) return INT64_MAX;
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// The one way a computed number goes into a record: a whole number that a
// double holds exactly goes in as an integer, any other finite number as a
// real. A non-finite number is refused (the model never stores one) and 0
// stands in for it.
Value record_number(double d);

// A value whose kind was just checked, read without the library's own check:
// get_ref checks again, out of line, with a throw behind it.
template <class T>
[[gnu::always_inline]] inline const T& known(const Value& v) {
  return *v.get_ptr<const T*>();
}

// Conversions of one value. Numbers convert between whole and real; bools
// give 0/1; texts are read as a decimal prefix (see parse_number_prefix);
// anything else gives the default.
inline int64_t as_int(const Value& v, int64_t def = 0) {
  switch (v.type()) {
    case Value::value_t::number_integer:
      return known<Value::number_integer_t>(v);
    case Value::value_t::number_float:
      return to_int(known<Value::number_float_t>(v));
    default:
      return value_detail::as_int_other(v, def);
  }
}
inline double as_real(const Value& v, double def = 0.0) {
  switch (v.type()) {
    case Value::value_t::number_integer:
      return static_cast<double>(known<Value::number_integer_t>(v));
    case Value::value_t::number_float:
      return known<Value::number_float_t>(v);
    default:
      return value_detail::as_real_other(v, def);
  }
}
// Texts as they are; numbers and bools in their plain text form.
std::string as_text(const Value& v, const std::string& def = "");
// Bools as they are; numbers are true when non-zero.
inline bool as_bool(const Value& v, bool def = false) {
  switch (v.type()) {
    case Value::value_t::boolean:
      return known<Value::boolean_t>(v);
    case Value::value_t::number_integer:
      return known<Value::number_integer_t>(v) != 0;
    case Value::value_t::number_unsigned:
      return known<Value::number_unsigned_t>(v) != 0;
    case Value::value_t::number_float:
      return known<Value::number_float_t>(v) != 0.0;
    default:
      return def;
  }
}

// Keyed reads with defaults.
inline int64_t get_int(const Value& v, std::string_view key, int64_t def = 0) {
  const Value* p = find(v, key);
  return p ? as_int(*p, def) : def;
}
inline double get_real(const Value& v, std::string_view key, double def = 0.0) {
  const Value* p = find(v, key);
  return p ? as_real(*p, def) : def;
}
inline std::string get_text(const Value& v, std::string_view key, const std::string& def = "") {
  const Value* p = find(v, key);
  return p ? as_text(*p, def) : def;
}
inline bool get_bool(const Value& v, std::string_view key, bool def = false) {
  const Value* p = find(v, key);
  return p ? as_bool(*p, def) : def;
}
// get_text(v, key, def) == text, without building the text.
inline bool text_is(const Value& v, std::string_view key, std::string_view text, std::string_view def = "") {
  const Value* p = find(v, key);
  if (!p) return def == text;
  if (const Value::string_t* s = p->get_ptr<const Value::string_t*>()) return same_text(*s, text);
  if (p->is_number() || p->is_boolean()) return value_detail::text_is_other(*p, text);
  return def == text;
}
// A member that must be an object or array; the shared empty one otherwise.
inline const Value& get_object(const Value& v, std::string_view key) {
  const Value* p = find(v, key);
  return p && p->is_object() ? *p : value_detail::empty_object();
}
inline const Value& get_array(const Value& v, std::string_view key) {
  const Value* p = find(v, key);
  return p && p->is_array() ? *p : value_detail::empty_array();
}

// Equal and of the same kind all the way down: 1 and 1.0 differ here, since
// a save must keep whichever was stored.
bool same_value(const Value& a, const Value& b);

// a == b as the library has it (1 equals 1.0, NaN equals nothing), with
// lists and records of numbers and texts compared without its general
// compare, which costs several times as much.
namespace value_detail {
bool equal_value_other(const Value& a, const Value& b);
}
inline bool equal_value(const Value& a, const Value& b) {
  if (a.is_number_integer() && b.is_number_integer())
    return *a.get_ptr<const Value::number_integer_t*>() == *b.get_ptr<const Value::number_integer_t*>();
  if (a.is_number_float() && b.is_number_float())
    return *a.get_ptr<const Value::number_float_t*>() == *b.get_ptr<const Value::number_float_t*>();
  return value_detail::equal_value_other(a, b);
}

// dst = src, keeping the parts of dst that already match: a record is
// rewritten key by key, a list item by item, so a copy brought up to date
// allocates only for what changed. The result is the same record, key order
// and number kinds included (same_value). Every part is still compared, so a
// write made anywhere, by anyone, is carried over: a snapshot taken at every
// battle step brings a few thousand values up to date this way, of which a
// few dozen changed.
void assign(Value& dst, const Value& src);

// list.erase(list.begin(), list.begin() + n) for a list (all of it when n is
// larger; nothing when `list` is no list), moving the rest down by swaps:
// erase moves item by item through assignment, a clean-up call each, and a
// full log sheds its oldest line on every new one.
void drop_front(Value& list, size_t n);

// Strict type checks (no conversion).
bool is_whole(const Value& v);   // integer (signed or unsigned)
bool is_number(const Value& v);  // integer or real
bool is_text(const Value& v);

// Plain text form of a number the way the game prints values into texts:
// whole numbers as digits, reals in the shortest form that reads back
// exactly, with ".0" kept off for whole reals ("5" for 5.0).
std::string number_text(double d);
std::string number_text(int64_t i);

}  // namespace tovel
