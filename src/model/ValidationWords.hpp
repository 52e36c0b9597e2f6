#pragma once
// The small vocabulary the save checks are written in. A save check only
// answers yes or no, so each word is a predicate over one Value.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/NumberText.hpp"
#include "base/Value.hpp"

namespace tovel::check {

// An integer or a real; a bool or a text is no number.
inline bool number(const Value& v) { return v.is_number(); }

inline double real(const Value& v) { return as_real(v); }

inline bool finite(const Value& v) { return v.is_number() && std::isfinite(as_real(v)); }

inline bool whole(const Value& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  double d = v.get<double>();
  return std::isfinite(d) && std::floor(d) == d;
}

// Finite and at least / above / within.
inline bool at_least(const Value& v, double low) { return finite(v) && real(v) >= low; }
inline bool above(const Value& v, double low) { return finite(v) && real(v) > low; }
inline bool within(const Value& v, double low, double high) {
  return finite(v) && real(v) >= low && real(v) <= high;
}

// A number truncated toward zero; nullopt for anything that is no number.
inline std::optional<int64_t> integer(const Value& v) {
  if (!v.is_number()) return std::nullopt;
  return as_int(v);
}

inline bool integer_within(const Value& v, int64_t low, int64_t high) {
  auto i = integer(v);
  return i && *i >= low && *i <= high;
}

// "as integer (d when absent)": an absent key reads as d, a present value
// must be a number.
inline std::optional<int64_t> integer_or(const Value& record, std::string_view key, int64_t absent) {
  const Value* p = find(record, key);
  if (!p) return absent;
  return integer(*p);
}

// A cell that may be a text or a number, read as a real; a text that is no
// number reads as 0. Anything else has no real value.
inline std::optional<double> cell_real(const Value& v) {
  if (v.is_number()) return as_real(v);
  if (v.is_string()) return parse_number_prefix(v.get_ref<const std::string&>());
  return std::nullopt;
}

// A cell read as a real and then as an integer.
inline std::optional<int64_t> cell_integer(const Value& v) {
  auto d = cell_real(v);
  if (!d) return std::nullopt;
  return to_int(*d);
}

inline bool text(const Value& v) { return v.is_string(); }
inline bool boolean(const Value& v) { return v.is_boolean(); }
inline bool dict(const Value& v) { return v.is_object(); }
inline bool list(const Value& v) { return v.is_array(); }

inline bool text_is(const Value& v, std::string_view s) {
  return v.is_string() && v.get_ref<const std::string&>() == s;
}

inline bool one_of(const Value& v, std::initializer_list<std::string_view> texts) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  for (auto t : texts)
    if (s == t) return true;
  return false;
}

inline bool finite_one_of(const Value& v, std::initializer_list<double> values) {
  if (!finite(v)) return false;
  double d = real(v);
  for (double x : values)
    if (d == x) return true;
  return false;
}

// A key that is the text of a whole number ("12"); its value.
inline std::optional<int64_t> whole_key(std::string_view key) {
  auto d = parse_real_strict(key);
  if (!d || !std::isfinite(*d) || std::floor(*d) != *d) return std::nullopt;
  return to_int(*d);
}

// Optional keys: true when absent, else the predicate.
template <typename Pred>
bool optional(const Value& record, std::string_view key, Pred pred) {
  const Value* p = find(record, key);
  return !p || pred(*p);
}

// Required keys: false when absent, else the predicate.
template <typename Pred>
bool required(const Value& record, std::string_view key, Pred pred) {
  const Value* p = find(record, key);
  return p && pred(*p);
}

inline bool all_finite(const Value& record, std::initializer_list<std::string_view> keys) {
  for (auto k : keys)
    if (!finite(get(record, k))) return false;
  return true;
}

inline bool all_at_least(const Value& record, std::initializer_list<std::string_view> keys, double low) {
  for (auto k : keys)
    if (!at_least(get(record, k), low)) return false;
  return true;
}

inline bool all_optional_finite(const Value& record, std::initializer_list<std::string_view> keys) {
  for (auto k : keys)
    if (!optional(record, k, finite)) return false;
  return true;
}

inline bool all_text(const Value& record, std::initializer_list<std::string_view> keys) {
  for (auto k : keys)
    if (!get(record, k).is_string()) return false;
  return true;
}

inline bool all_bool(const Value& record, std::initializer_list<std::string_view> keys) {
  for (auto k : keys)
    if (!get(record, k).is_boolean()) return false;
  return true;
}

inline bool all_number(const Value& record, std::initializer_list<std::string_view> keys) {
  for (auto k : keys)
    if (!get(record, k).is_number()) return false;
  return true;
}

// A list of exactly n finite numbers.
inline bool finite_list(const Value& v, size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  for (const auto& e : v)
    if (!finite(e)) return false;
  return true;
}

}  // namespace tovel::check
