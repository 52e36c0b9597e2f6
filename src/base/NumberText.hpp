#pragma once
// Locale-independent number text: printing and strict parsing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovel {

// The decimal number at the start of `text` (optional leading spaces, sign,
// digits, fraction, exponent). "nan", "inf" and hex are not numbers; a text
// without a leading number gives 0. Out-of-range magnitudes saturate to the
// largest finite double, so the result is always finite.
double parse_number_prefix(std::string_view text);

// The whole text must be a decimal number (no spaces, nothing after it).
std::optional<double> parse_real_strict(std::string_view text);
// The whole text must be an optional '-' and digits, within int64.
std::optional<int64_t> parse_int_strict(std::string_view text);
// The whole text must be digits within uint64.
std::optional<uint64_t> parse_uint_strict(std::string_view text);

// Fixed decimals, rounded to nearest on the exact binary value (so 2.675
// gives "2.67"); a negative zero prints as "0".
std::string format_fixed(double d, int decimals);
// Shortest text that reads back to the same double; whole values print
// without a fraction ("5", "-12"), others as needed ("0.1", "1e+20").
std::string format_shortest(double d);
// Strips trailing zeros of a fraction, then a trailing '.'.
std::string strip_trailing_zeros(std::string text);

}  // namespace tovel
