/*
 * Checks the text, number, encoding and clock helpers, mostly against tables of inputs and
 * expected results. Lenient readers answer bad input with a usable prefix, a default or a clamped
 * number, while strict ones return an empty optional. The clock cases pass in their own time and
 * offset, so results do not depend on the machine's settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "base/Base64.hpp"
#include "base/Clock.hpp"
#include "base/NumberText.hpp"
#include "base/Sha256.hpp"
#include "base/Utf8.hpp"
#include "base/Value.hpp"

namespace tovel {
namespace {

// The longest leading part that forms a number counts: "1e" gives 1 because the exponent has no
// digits, and "0x1A" gives 0 because reading stops at the x. Words such as "nan" and "inf" are no
// numbers here, and overflow gives the largest double.
TEST(NumberText, PrefixParsing) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {{"12", 12},     {"12.5abc", 12.5}, {"-0.5", -0.5}, {"1e3", 1000},  {"1e", 1},   {".5", 0.5},
               {"abc", 0},     {"", 0},           {"nan", 0},     {"inf", 0},     {"0x1A", 0}, {"  7", 7},
               {"+3", 3},      {"5.", 5},         {"-", 0},       {"1e400", 1.7976931348623157e308}};
  for (auto& c : cases) EXPECT_DOUBLE_EQ(parse_number_prefix(c.text), c.want) << c.text;
}

// Too large or too small for a double is judged by the value's decimal
// magnitude, not by the sign of its exponent.
TEST(NumberText, OutOfRangeByMagnitude) {
  const std::string zeros(400, '0');
  struct Case {
    std::string text;
    std::optional<double> strict;  // nullopt: refused
    double prefix;
  };
  const double MAX = 1.7976931348623157e308;
  // A 1 with 400 zeros and e-395 is 10^(400-395) = 1e5, in range despite its length; with e-10 it
  // is 1e390 and overflows. Values too small become 0 even in the strict reader, which refuses
  // only those too large.
  const Case cases[] = {
      {"1e400", std::nullopt, MAX},
      {"-1e400", std::nullopt, -MAX},
      {"1e-400", 0.0, 0.0},
      {"0." + zeros + "1e5", 0.0, 0.0},
      {"1" + zeros + "e-10", std::nullopt, MAX},
      {"1" + zeros + "e-395", 1e5, 1e5},
      {"1.7976931348623157e308", MAX, MAX},
      {"-1.7976931348623157e308", -MAX, -MAX},
      {"0.0e99999999999999999999", 0.0, 0.0},
      {"1e99999999999999999999", std::nullopt, MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size() > 40 ? c.text.substr(0, 12) + "…" + c.text.substr(c.text.size() - 8) : c.text);
    auto strict = parse_real_strict(c.text);
    EXPECT_EQ(strict.has_value(), c.strict.has_value());
    if (strict && c.strict) {
      EXPECT_DOUBLE_EQ(*strict, *c.strict);
    }
    EXPECT_DOUBLE_EQ(parse_number_prefix(c.text), c.prefix);
  }
}

TEST(NumberText, StrictParsingAndPrinting) {
  EXPECT_FALSE(parse_int_strict("12 "));
  EXPECT_FALSE(parse_int_strict("9223372036854775808"));
  EXPECT_EQ(*parse_int_strict("-9223372036854775808"), INT64_MIN);
  EXPECT_FALSE(parse_real_strict("nan"));
  EXPECT_EQ(*parse_real_strict("2.5"), 2.5);
  EXPECT_EQ(format_fixed(1234.5678, 2), "1234.57");
  // Rounds to zero, and the minus sign must go with it, so no "-0.00" is printed.
  EXPECT_EQ(format_fixed(-0.001, 2), "0.00");
  EXPECT_EQ(format_shortest(5.0), "5");
  EXPECT_EQ(format_shortest(0.1), "0.1");
  EXPECT_EQ(strip_trailing_zeros("1.50"), "1.5");
  EXPECT_EQ(strip_trailing_zeros("2.000"), "2");
}

TEST(Value, ReadsNeverInsert) {
  Value v = Value::object({{"a", 1}, {"t", "12.5"}, {"r", 2.9}, {"big", 1e300}, {"nan", "nan"}});
  const size_t before = v.size();
  EXPECT_EQ(get_int(v, "missing", 7), 7);
  // The text is read as 12.5 and then cut toward zero.
  EXPECT_EQ(get_int(v, "t"), 12);
  EXPECT_EQ(get_int(v, "r"), 2);
  EXPECT_EQ(get_int(v, "big"), INT64_MAX);
  EXPECT_EQ(get_real(v, "nan"), 0.0);
  EXPECT_TRUE(get(v, "zzz").is_null());
  // Indexing into a number gives null instead of throwing, so reads can be chained without checks.
  EXPECT_TRUE(get(get(v, "a"), 3).is_null());
  EXPECT_EQ(v.size(), before);
  EXPECT_EQ(to_int(std::nan("")), 0);
  EXPECT_EQ(to_int(-1e30), INT64_MIN);
  EXPECT_EQ(to_int(-2.7), -2);
}

TEST(Value, RecordNumbersAreFiniteAndWholeWhenTheyCanBe) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double in;
    Value out;
  };
  // Whole values turn into integers, as 5.0 into 5. 1e20 is whole too but exceeds int64, so it
  // stays real, and non-finite values become 0.
  const Case cases[] = {{5.0, 5},          {-3.0, -3},          {2.5, 2.5},   {0.0, 0},
                        {9007199254740992.0, int64_t{9007199254740992}}, {1e20, 1e20},
                        {nan, 0},          {inf, 0},            {-inf, 0}};
  for (const Case& c : cases) {
    const Value v = record_number(c.in);
    // The kind is compared separately because the library holds 5 and 5.0 equal.
    EXPECT_EQ(v.type(), c.out.type()) << c.in;
    EXPECT_EQ(v, c.out) << c.in;
  }
}

TEST(Utf8, CountsCodePoints) {
  std::string s = "酒馆ab";
  EXPECT_EQ(utf8::length(s), 4u);
  EXPECT_EQ(utf8::left(s, 1), "酒");
  EXPECT_EQ(utf8::substr(s, 1, 2), "馆a");
  EXPECT_TRUE(utf8::valid(s));
  // The lead byte announces three bytes, but only two are there.
  EXPECT_FALSE(utf8::valid("\xe9\x85"));
  EXPECT_FALSE(utf8::valid("\xc0\xaf"));  // overlong '/'
  EXPECT_FALSE(utf8::valid("\xed\xa0\x80"));  // surrogate
}

TEST(Base64, StrictDecoding) {
  EXPECT_EQ(base64::encode("hello"), "aGVsbG8=");
  EXPECT_EQ(*base64::decode("aGVsbG8="), "hello");
  EXPECT_EQ(*base64::decode(""), "");
  // The case "aGVsbG9=" differs from the good text only in the last symbol's unused low bits,
  // which must be zero; otherwise two texts would decode to the same bytes.
  for (const char* bad : {"aGVsbG8", "aGVs bG8=", "aGVsbG8=\n", "aGVsbG8=AAAA", "aGVsbG9=", "a===", "aGV=bG8="})
    EXPECT_FALSE(base64::decode(bad)) << bad;
}

TEST(Sha256, KnownDigest) {
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Clock, DayKeysUseTheOffset) {
  // 2026-01-01 00:00:00 UTC.
  EXPECT_EQ(Clock::day_key(1767225600, 0), "2026-01-01");
  // Offsets are in minutes: an hour before UTC midnight is still the previous day.
  EXPECT_EQ(Clock::day_key(1767225600, -60), "2025-12-31");
  // 23:59:59 UTC plus eight hours is 07:59:59 the next day.
  EXPECT_EQ(Clock::day_key(1767225600 - 1, 480), "2026-01-01");
  LocalDate d = Clock::date_of(1767225600 + 3661, 0);
  EXPECT_EQ(d.hour, 1);
  EXPECT_EQ(d.minute, 1);
  EXPECT_EQ(d.weekday, 4);  // a Thursday
  FakeClock c(100, 0);
  c.advance_seconds(1.5);
  // 100 + 1.5 is 101.5, reported in whole seconds, while the monotonic reading keeps the
  // milliseconds.
  EXPECT_EQ(c.unix_seconds(), 101);
  EXPECT_EQ(c.monotonic_ms(), 1500);
}

}  // namespace
}  // namespace tovel
