#pragma once
// The record type of the game model and the only sanctioned ways to read it.
// operator[] on a const-less Value inserts null on a miss and silently changes
// sizes and key order, so reads go through these helpers instead.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovel {

using Value = nlohmann::ordered_json;

// A shared null for look-ups that miss.
const Value& null_value();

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

// dst = src, reusing what dst holds where the two have the same shape
// (same keys in the same order, arrays of the same length): the result is
// the same record, key order and number kinds included.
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
