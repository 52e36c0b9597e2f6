/*
 * Turns game numbers, gold and table cells into display text without touching any state. The
 * number formatters test for non-finite values first, then pick a notation by magnitude. They
 * round through fixed() or format_fixed, and the Value overloads only convert the cell and forward
 * to the double versions. Table texts take a separate path: localized() picks a column, and
 * replace_values() fills placeholders before it folds doubled percent signs.
 */
#include "model/TextFormat.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/NumberText.hpp"
#include "base/Utf8.hpp"
#include "model/DataTables.hpp"

namespace tovel::TextFormat {

namespace {

const char* const DASH = "—";

double pow10(int64_t e) { return std::pow(10.0, static_cast<double>(e)); }

// Adds one to the last digit of an unsigned decimal text ("9.99" -> "10.00").
std::string increment_decimal(std::string digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  // Reached only when every digit was 9 and is now 0, so "99" has become "00" and returns as
  // "100".
  return "1" + digits;
}


double value_number(const Value& value) { return cell_number(value); }

// An empty text counts as blank. Decoding first lets the ideographic space, several bytes in
// UTF-8, compare as one character.
bool blank(const std::string& s) {
  for (char32_t c : utf8::decode(s)) {
    if (c != U' ' && c != U'\t' && c != U'\n' && c != U'\r' && c != U'\v' && c != U'\f' && c != U'\u3000')
      return false;
  }
  return true;
}

}  // namespace

// Fixed decimals, rounded to nearest with exact ties away from zero, so
// 0.125 at two decimals shows 0.13 on every machine.
std::string fixed(double d, int decimals) {
  std::string nearest = format_fixed(d, decimals);
  double scaled = std::fabs(d) * pow10(decimals);
  double frac = scaled - std::floor(scaled);
  // The multiplication can push a true tie slightly off 0.5, so this only filters candidates and
  // the exact digits below decide. 1.005 at two decimals passes here, but its stored value
  // continues 1.00499..., so it keeps the nearest text.
  if (std::fabs(frac - 0.5) > 1e-6) return nearest;
  // Close to a tie: look at the exact binary value's decimal expansion
  // (a double has at most 1074 fraction digits).
  char buf[1500];
  // At most 309 integer digits, a point and 1100 decimals come to 1410 characters, which fits the
  // buffer.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::fixed, 1100);
  std::string exact(buf, res.ptr);
  size_t dot = exact.find('.');
  // Infinity and NaN get this far because their NaN fraction fails the comparison above; their
  // text has no point.
  if (dot == std::string::npos) return nearest;
  size_t tie_digit = dot + 1 + static_cast<size_t>(decimals);
  if (tie_digit >= exact.size() || exact[tie_digit] != '5') return nearest;
  if (exact.find_first_not_of('0', tie_digit + 1) != std::string::npos) return nearest;
  // With zero decimals the point is cut off too: 2.5 keeps "2" and becomes "3".
  std::string kept = exact.substr(0, decimals > 0 ? tie_digit : dot);
  std::string up = increment_decimal(kept);
  return d < 0 ? "-" + up : up;
}

std::string number(double value, int64_t decimals) {
  if (!std::isfinite(value)) return DASH;
  double magnitude = std::fabs(value);
  if (magnitude >= 1e16) {
    // The small nudge keeps a power of ten whose logarithm lands just under a whole number from
    // losing one exponent.
    int64_t exponent = static_cast<int64_t>(std::floor(std::log10(magnitude) + 1e-12));
    double mantissa = value / pow10(exponent);
    std::string text = fixed(mantissa, 2);
    // Rounding can reach ten: 9.996e16 first gives "10.00", then becomes "1.00e17".
    if (std::fabs(parse_number_prefix(text)) >= 10.0) {
      mantissa /= 10.0;
      ++exponent;
      text = fixed(mantissa, 2);
    }
    return text + "e" + std::to_string(exponent);
  }
  const char* unit = "";
  double scaled = value;
  if (magnitude >= 1e12) {
    scaled = value / 1e12;
    unit = "万亿";
  } else if (magnitude >= 1e8) {
    scaled = value / 1e8;
    unit = "亿";
  } else if (magnitude >= 1e4) {
    scaled = value / 1e4;
    unit = "万";
  }
  int places = *unit ? 1 : static_cast<int>(std::clamp<int64_t>(decimals, 0, 6));
  return strip_trailing_zeros(fixed(scaled, places)) + unit;
}

std::string number(const Value& value, int64_t decimals) { return number(value_number(value), decimals); }

std::string growth(double value) {
  if (!std::isfinite(value)) return DASH;
  // The unrounded value is tested, so 9999.96 prints "10000.0" while 10000 gets a unit.
  if (std::fabs(value) >= 10000.0) return number(value, 1);
  return fixed(value, 1);
}

std::string growth(const Value& value) { return growth(value_number(value)); }

std::string gold(double value, bool compact) {
  if (!std::isfinite(value)) return DASH;
  double magnitude = std::fabs(value);
  if (compact && magnitude >= 1e16) {
    int64_t exponent = static_cast<int64_t>(std::floor(std::log10(magnitude)));
    double leading = std::round(magnitude / pow10(exponent));
    if (leading >= 10.0) {
      leading = 1.0;
      ++exponent;
    }
    return std::string(value < 0 ? "-" : "") + format_fixed(leading, 0) + "e" + std::to_string(exponent);
  }
  // The floored double's own digits: no int64 cast, so huge sums still print.
  return format_fixed(std::floor(value), 0);
}

std::string gold(const Value& value, bool compact) { return gold(value_number(value), compact); }

std::string source_amount(double amount) {
  // Only NaN is caught here; infinity goes on to number(), which returns the dash.
  if (std::isnan(amount)) return DASH;
  if (std::fabs(amount) >= 1e16) return number(amount);
  if (amount == std::floor(amount)) return format_fixed(amount, 0);
  return strip_trailing_zeros(fixed(amount, 6));
}

std::string localized(const DataTables& tables, int64_t language, std::string_view name, int64_t row,
                      int64_t chinese_column, int64_t english_column) {
  int64_t column = language == 2 ? english_column : chinese_column;
  std::string text = as_text(tables.cell(name, row, column));
  if (blank(text)) text = as_text(tables.cell(name, row, chinese_column));
  // Tested after the fallback, so an English "0" yields an empty text, not the Chinese one.
  if (text == "0") return "";
  return text;
}

std::string replace_values(std::string_view text, std::span<const Value> values) {
  std::string out(text);
  for (const Value& v : values) {
    // Surplus values are ignored and surplus placeholders stay. Doubling the percent sign does not
    // shield a placeholder: "%%d" with 5 becomes "%5".
    size_t at = out.find("%d");
    if (at == std::string::npos) break;
    out.replace(at, 2, as_text(v));
  }
  std::string result;
  result.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    result += out[i];
    if (out[i] == '%' && i + 1 < out.size() && out[i + 1] == '%') ++i;
  }
  return result;
}

std::string replace_values(std::string_view text, std::initializer_list<Value> values) {
  return replace_values(text, std::span<const Value>(values.begin(), values.size()));
}

std::string replace_values_from(std::string_view text, const Value& values) {
  if (!values.is_array()) return replace_values(text, std::span<const Value>());
  // A span needs contiguous elements, so they are copied into a vector that outlives the call.
  std::vector<Value> list(values.begin(), values.end());
  return replace_values(text, std::span<const Value>(list));
}

}  // namespace tovel::TextFormat
