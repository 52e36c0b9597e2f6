#pragma once
// The record type of the game model and the only sanctioned ways to read it.
// operator[] on a const-less Value inserts null on a miss and silently changes
// sizes and key order, so reads go through these helpers instead.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovel {

using Value = nlohmann::ordered_json;

// A shared null for look-ups that miss.
const Value& null_value();

// Same bytes, compared a word at a time: record keys are short, and a
// library call per key costs more than the compare.
inline bool same_text(std::string_view a, std::string_view b) {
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
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

// Member of an object, or nullptr when `v` is no object or has no such key.
const Value* find(const Value& v, std::string_view key);
Value* find(Value& v, std::string_view key);
// Element of an array, or nullptr when out of range or `v` is no array.
const Value* at(const Value& v, int64_t index);
Value* at(Value& v, int64_t index);

// The member as v[key] gives it (added as null at the end when missing),
// found with find: for writes to known keys of long records.
Value& slot(Value& v, std::string_view key);

// Member or element, or the shared null.
const Value& get(const Value& v, std::string_view key);
const Value& get(const Value& v, int64_t index);

bool has(const Value& v, std::string_view key);

// Saturating truncation toward zero; NaN gives 0.
int64_t to_int(double d);

// The one way a computed number goes into a record: a whole number that a
// double holds exactly goes in as an integer, any other finite number as a
// real. A non-finite number is refused (the model never stores one) and 0
// stands in for it.
Value record_number(double d);

// Conversions of one value. Numbers convert between whole and real; bools
// give 0/1; texts are read as a decimal prefix (see parse_number_prefix);
// anything else gives the default.
int64_t as_int(const Value& v, int64_t def = 0);
double as_real(const Value& v, double def = 0.0);
// Texts as they are; numbers and bools in their plain text form.
std::string as_text(const Value& v, const std::string& def = "");
// Bools as they are; numbers are true when non-zero.
bool as_bool(const Value& v, bool def = false);

// Keyed reads with defaults.
int64_t get_int(const Value& v, std::string_view key, int64_t def = 0);
double get_real(const Value& v, std::string_view key, double def = 0.0);
std::string get_text(const Value& v, std::string_view key, const std::string& def = "");
bool get_bool(const Value& v, std::string_view key, bool def = false);
// get_text(v, key, def) == text, without building the text.
bool text_is(const Value& v, std::string_view key, std::string_view text, std::string_view def = "");
// A member that must be an object or array; the shared empty one otherwise.
const Value& get_object(const Value& v, std::string_view key);
const Value& get_array(const Value& v, std::string_view key);

// Equal and of the same kind all the way down: 1 and 1.0 differ here, since
// a save must keep whichever was stored.
bool same_value(const Value& a, const Value& b);

// dst = src, keeping the parts of dst that already match: a record is
// rewritten key by key, a list item by item, so a copy brought up to date
// allocates only for what changed. The result is the same record, key order
// and number kinds included.
void assign(Value& dst, const Value& src);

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
