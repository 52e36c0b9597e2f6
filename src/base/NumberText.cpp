#include "base/NumberText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tovel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of s, or 0.
size_t number_length(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t int_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
  size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    while (j < s.size() && is_digit(s[j])) ++j, ++frac_digits;
    if (int_digits + frac_digits > 0) i = j;
  }
  if (int_digits + frac_digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t exp_digits = 0;
    while (j < s.size() && is_digit(s[j])) ++j, ++exp_digits;
    if (exp_digits > 0) i = j;
  }
  return i;
}

// Whether a number text too large or too small for a double is large: the
// decimal magnitude of its first significant digit, not the exponent's
// sign, decides ("0.000…1e5" is tiny, "1000…0e-10" is huge).
bool beyond_is_overflow(std::string_view s) {
  size_t e = s.find_first_of("eE");
  std::string_view mantissa = s.substr(0, e);
  int64_t exponent = 0;
  if (e != std::string_view::npos) {
    size_t j = e + 1;
    bool negative = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    for (; j < s.size(); ++j) {
      // Saturates far beyond any double's range.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[j] - '0');
    }
    if (negative) exponent = -exponent;
  }
  size_t point = mantissa.find('.');
  size_t int_digits = point == std::string_view::npos ? mantissa.size() : point;
  int64_t position = 0;  // decimal magnitude of the first non-zero digit, 1 = units
  bool found = false;
  for (size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] == '.') continue;
    if (mantissa[i] != '0') {
      int64_t index = static_cast<int64_t>(i < int_digits ? i : i - 1);
      position = static_cast<int64_t>(int_digits) - index;
      found = true;
      break;
    }
  }
  if (!found) return false;
  return position + exponent > 0;
}

// The value of a plain decimal number text (sign, digits, point, exponent);
// ±infinity beyond the largest double, 0 for what is too small.
double convert(std::string_view s) {
  // from_chars refuses a leading '+'.
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  double d = 0.0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    d = beyond_is_overflow(s) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc()) {
    d = 0.0;
  }
  return neg ? -d : d;
}

}  // namespace

double parse_number_prefix(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' || text[start] == '\r'))
    ++start;
  std::string_view s = text.substr(start);
  size_t n = number_length(s);
  if (n == 0) return 0.0;
  // Beyond the range reads as the largest number of its sign.
  return std::clamp(convert(s.substr(0, n)), std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
}

std::optional<double> parse_real_strict(std::string_view text) {
  size_t n = number_length(text);
  if (n == 0 || n != text.size()) return std::nullopt;
  double d = convert(text);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<int64_t> parse_int_strict(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (size_t j = i; j < text.size(); ++j)
    if (!is_digit(text[j])) return std::nullopt;
  int64_t v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<uint64_t> parse_uint_strict(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!is_digit(c)) return std::nullopt;
  uint64_t v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string format_fixed(double d, int decimals) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, decimals);
  std::string out(buf, res.ptr);
  // "-0", "-0.00" read as zero to players.
  if (!out.empty() && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

std::string format_shortest(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  if (d == 0.0) return "0";
  if (std::fabs(d) < 1e16 && d == std::floor(d)) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 0);
    return std::string(buf, res.ptr);
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

std::string strip_trailing_zeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace tovel
