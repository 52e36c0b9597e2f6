/*
 * Pins the exact text and pixel positions that the formatting code produces for plain numbers,
 * growth, gold, stored values, placeholders, table cells and centred spans. Most tests walk a
 * table of inputs and expected results and stream the input on failure, so a broken row names
 * itself while the others still run. Drawing goes to a recording canvas and layout uses fixed
 * character widths, so no real font takes part. The tests share only the two constants for
 * infinity and NaN and do not depend on each other's order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/DataTables.hpp"
#include "model/LegacyValue.hpp"
#include "model/TextFormat.hpp"
#include "platform/TextLayout.hpp"
#include "platform/fake/FixedFontMetrics.hpp"
#include "platform/fake/RecordingCanvas.hpp"

namespace tovel {
namespace {

// As doubles these must print as "—" in each formatter that is given them below; the words "inf"
// and "nan" in stored text are another matter and read as 0.
const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

struct NumberCase {
  double value;
  // An upper bound, not a fixed width: trailing zeros are dropped, so 1234.5 with 2 stays "1234.5"
  // and 7 stays "7".
  int64_t decimals;
  const char* text;
};

// The unit is picked from the unrounded value, then the quotient is rounded to one decimal: 12345
// / 10000 = 1.2345 gives "1.2万", and 99999 gives 9.9999, which rounds to 10.0 and loses its zero.
// Scientific form does carry: 9.999e16 becomes "1.00e17", not "10.00e16". A value that rounds to
// zero also loses its minus sign.
TEST(TextFormat, NumberWithUnits) {
  const NumberCase cases[] = {
      {0, 0, "0"},
      {9999, 0, "9999"},
      {10000, 0, "1万"},
      {12345, 0, "1.2万"},
      {-12345, 0, "-1.2万"},
      {99999, 0, "10万"},
      {99999999, 0, "10000万"},  // no carry into the next unit
      {123456789, 0, "1.2亿"},
      {1.5e12, 0, "1.5万亿"},
      {1.23456789012345e14, 0, "123.5万亿"},
      {12345, 4, "1.2万"},  // a unit always takes one decimal
      {1234.5678, 2, "1234.57"},
      {1234.5, 2, "1234.5"},
      {7, 2, "7"},
      {3.14159, 3, "3.142"},
      {1.23456789, 9, "1.234568"},  // decimals clamp to 6
      {2.7, -3, "3"},               // and to 0
      {0.125, 2, "0.13"},           // exact ties round away from zero
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {-0.4, 0, "0"},
      {2e16, 0, "2.00e16"},
      {9.999e16, 0, "1.00e17"},
      {-2.5e17, 0, "-2.50e17"},
      {1e308, 0, "1.00e308"},
      {INF, 0, "—"},
      {-INF, 2, "—"},
      {NaN, 0, "—"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFormat::number(c.value, c.decimals), c.text) << c.value;
}

// Stored text counts by the number it starts with, so "25000 金币" reads as 25000 and then takes a
// unit like any other number.
TEST(TextFormat, NumberOfStoredValues) {
  EXPECT_EQ(TextFormat::number(Value("12.5"), 1), "12.5");
  EXPECT_EQ(TextFormat::number(Value("1e3")), "1000");
  EXPECT_EQ(TextFormat::number(Value("25000 金币")), "2.5万");
  EXPECT_EQ(TextFormat::number(Value(int64_t{10000})), "1万");
  // Text without a usable leading number is 0, not "—". "0x10" is no hexadecimal 16 either.
  for (const char* text : {"abc", "", "nan", "inf", "-infinity", "0x10"})
    EXPECT_EQ(TextFormat::number(Value(text)), "0") << text;
  EXPECT_EQ(TextFormat::number(Value()), "0");
}

// Below 10000 one decimal is kept even when it is zero, unlike number(): 5 gives "5.0". From 10000
// on the unit form applies and the zero goes, so 10000 is "1万".
TEST(TextFormat, Growth) {
  EXPECT_EQ(TextFormat::growth(9999.96), "10000.0");  // below the threshold even when it rounds up
  EXPECT_EQ(TextFormat::growth(12.34), "12.3");
  EXPECT_EQ(TextFormat::growth(5), "5.0");
  EXPECT_EQ(TextFormat::growth(-0.04), "0.0");
  EXPECT_EQ(TextFormat::growth(10000), "1万");
  EXPECT_EQ(TextFormat::growth(123456), "12.3万");
  // 2.25 is an exact tie in binary, so this row pins rounding away from zero; rounding ties to
  // even would give "2.2".
  EXPECT_EQ(TextFormat::growth(Value("2.25")), "2.3");
  EXPECT_EQ(TextFormat::growth(NaN), "—");
}

// Gold rounds down, never to nearest: 1234.9 gives 1234 and -0.5 gives -1. The compact flag
// changes only huge amounts, which shrink to a one-digit mantissa; without it the digits are
// written out in full.
TEST(TextFormat, Gold) {
  struct Case {
    double value;
    bool compact;
    const char* text;
  };
  // 9999999999999998 is the largest double below 1e16 and still prints in full when compact. Above
  // that the mantissa is rounded, and 9.6e16 carries from 10 into "1e17".
  const Case cases[] = {
      {1234.9, false, "1234"},
      {-0.5, false, "-1"},
      {-0.0, false, "0"},
      {0.99, true, "0"},
      {2e16, false, "20000000000000000"},
      {1e20, false, "100000000000000000000"},  // beyond int64: the double's own digits
      {-1e19, false, "-10000000000000000000"},
      {1e17, true, "1e17"},
      {2.4e16, true, "2e16"},
      {9.6e16, true, "1e17"},
      {-3.2e18, true, "-3e18"},
      {9999999999999998.0, true, "9999999999999998"},
      {INF, false, "—"},
      {NaN, true, "—"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFormat::gold(c.value, c.compact), c.text) << c.value;
  EXPECT_EQ(TextFormat::gold(Value("1500.7")), "1500");
}

// Source amounts take no 万 or 亿 units. Whole values print bare and fractions keep at most six
// decimals, so 0.1234567 ends in 57.
TEST(TextFormat, SourceAmount) {
  EXPECT_EQ(TextFormat::source_amount(3), "3");
  EXPECT_EQ(TextFormat::source_amount(-12), "-12");
  EXPECT_EQ(TextFormat::source_amount(2.5), "2.5");
  EXPECT_EQ(TextFormat::source_amount(0.1234567), "0.123457");
  // Doubles near 1e15 are 0.125 apart, so the half is exact and must survive.
  EXPECT_EQ(TextFormat::source_amount(1e15 + 0.5), "1000000000000000.5");
  EXPECT_EQ(TextFormat::source_amount(2e16), "2.00e16");
  EXPECT_EQ(TextFormat::source_amount(INF), "—");
  EXPECT_EQ(TextFormat::source_amount(NaN), "—");
}

// Ties go towards positive infinity, so -2.5 gives -2 here while TextFormat::number gives "-3".
// The two roundings are not interchangeable for negative ties.
TEST(LegacyValue, RoundsHalfUp) {
  const std::pair<double, double> cases[] = {{2.5, 3}, {-2.5, -2}, {2.49, 2}, {-2.51, -3}, {0, 0}, {7, 7}};
  for (auto [in, out] : cases) EXPECT_EQ(LegacyValue::integer(in), out) << in;
}

// Values fill the placeholders from left to right. Placeholders without a value stay in the text,
// and surplus values are dropped without an error.
TEST(TextFormat, ReplaceValues) {
  EXPECT_EQ(TextFormat::replace_values("%d/%d", {Value(3)}), "3/%d");
  EXPECT_EQ(TextFormat::replace_values("100%%", {}), "100%");
  EXPECT_EQ(TextFormat::replace_values("%d", {Value(1), Value(2)}), "1");
  EXPECT_EQ(TextFormat::replace_values("%d获得%d金币", {Value("阿青"), Value(250)}), "阿青获得250金币");
  // Whole reals print without decimals, others in their shortest form.
  EXPECT_EQ(TextFormat::replace_values("%d|%d", {Value(5.0), Value(2.5)}), "5|2.5");
  // Only %d is a placeholder.
  EXPECT_EQ(TextFormat::replace_values("%s与%d", {Value("甲")}), "%s与甲");
  // Each search restarts at the beginning, so a value holding %d is filled next.
  EXPECT_EQ(TextFormat::replace_values("[%d]", {Value("%d!"), Value(7)}), "[7!]");
  EXPECT_EQ(TextFormat::replace_values("%d%%", {Value(40)}), "40%");
  // This variant takes its values as one stored array; a value that is not an array supplies
  // nothing, so the text keeps its %d.
  EXPECT_EQ(TextFormat::replace_values_from("%d-%d", Value::array({1, 2})), "1-2");
  EXPECT_EQ(TextFormat::replace_values_from("%d", Value("x")), "%d");
}

// Arguments are the language, the table name, a row counted from 1 and an optional pair of
// columns. Language 2 reads the second cell of a row and falls back to the first when that cell is
// blank.
TEST(TextFormat, Localized) {
  Value tables = Value::parse(R"({
    "T": {"rows": [
      ["你好", "hello"],
      ["0", "zero"],
      ["中文", "  "],
      [" 留白 ", ""],
      [12, 34],
      ["只有中文"]
    ]}
  })");
  DataTables t = DataTables::from_values(tables, Value::object());
  EXPECT_EQ(TextFormat::localized(t, 1, "T", 1), "你好");
  EXPECT_EQ(TextFormat::localized(t, 0, "T", 1), "你好");  // any other language reads chinese
  EXPECT_EQ(TextFormat::localized(t, 2, "T", 1), "hello");
  EXPECT_EQ(TextFormat::localized(t, 1, "T", 2), "");         // "0" is empty
  EXPECT_EQ(TextFormat::localized(t, 2, "T", 3), "中文");     // blank english falls back
  EXPECT_EQ(TextFormat::localized(t, 2, "T", 4), " 留白 ");   // no trimming
  EXPECT_EQ(TextFormat::localized(t, 2, "T", 5), "34");
  // The missing cell becomes 0, and "0" counts as empty text, so the result is "" and the Chinese
  // cell is not used.
  EXPECT_EQ(TextFormat::localized(t, 2, "T", 6), "");  // a missing english cell reads as 0, not blank
  // Row 7 is past the end, row 0 is before the start and the last table does not exist: each gives
  // empty text instead of failing.
  EXPECT_EQ(TextFormat::localized(t, 1, "T", 7), "");
  EXPECT_EQ(TextFormat::localized(t, 1, "T", 0), "");
  EXPECT_EQ(TextFormat::localized(t, 1, "missing", 1), "");
  EXPECT_EQ(TextFormat::localized(t, 1, "T", 1, 2, 1), "hello");  // other column pairs
}

TEST(TextFormat, DrawCenteredSpans) {
  RecordingCanvas canvas;
  // Each span brings its own width, so the expected positions follow from 15.5 and 10 alone,
  // whatever the font.
  const TextFormat::Span spans[] = {{"金币", 15.5, Color{1, 0.8f, 0, 1}}, {"+30", 10, WHITE}};
  TextFormat::draw_centered_spans(canvas, FontSlot::Ui, {0, 40}, 100, 22, spans);
  auto texts = canvas.of(CanvasOp::Text);
  ASSERT_EQ(texts.size(), 2u);
  // (100 - 25.5) / 2 = 37.25, then 52.75: each rounded to a whole pixel.
  EXPECT_EQ(texts[0].text, "金币");
  EXPECT_EQ(texts[0].points.at(0), (Vec2{37, 40}));
  EXPECT_EQ(texts[0].color, (Color{1, 0.8f, 0, 1}));
  EXPECT_EQ(texts[0].size, 22);
  EXPECT_EQ(texts[1].text, "+30");
  EXPECT_EQ(texts[1].points.at(0), (Vec2{53, 40}));
  // A run wider than the box starts left of it.
  canvas.clear_calls();
  const TextFormat::Span wide[] = {{"很长的一行", 120, WHITE}};
  // (100 - 120) / 2 = -10, added to the box's left edge at 10, gives 0.
  TextFormat::draw_centered_spans(canvas, FontSlot::Ui, {10, 0}, 100, 20, wide);
  EXPECT_EQ(canvas.of(CanvasOp::Text).at(0).points.at(0), (Vec2{0, 0}));
}

TEST(TextFormat, LayoutFixedMetrics) {
  // ASCII and "…" are size / 2 wide, CJK size.
  FixedFontMetrics m;
  struct Case {
    const char* text;
    int size;
    double width;
    int minimum;
    const char* fitted;
    int fitted_size;
  };
  // Ten ASCII letters are 5 * size wide, so size 20 is the first to fit in 100. Six CJK characters
  // at the minimum of 18 need 108; five plus "…" need 90 + 9 = 99. In the row of size 12, "abcde…"
  // takes 36 of 40 and one more letter would take 42.
  const Case cases[] = {
      {"abcd", 20, 100, 18, "abcd", 20},             // fits as it is
      {"abcdefghij", 30, 100, 18, "abcdefghij", 20},  // shrinks until it fits
      {"欢迎光临酒馆", 30, 100, 18, "欢迎光临酒…", 18},  // shrinks to the minimum, then cut by code points
      {"abcdefghij", 12, 40, 18, "abcde…", 12},       // below the minimum: never reduced, only cut
      {"abc", 40, 3, 18, "…", 18},                     // nothing fits: "…" alone
      {"", 20, 0, 18, "", 20},
  };
  for (const auto& c : cases) {
    auto fit = TextFormat::layout(m, FontSlot::Ui, c.text, c.size, c.width, c.minimum);
    EXPECT_EQ(fit.text, c.fitted) << c.text;
    EXPECT_EQ(fit.size, c.fitted_size) << c.text;
    // The uncut text is kept beside the fitted one, so a caller can still get at it after a cut.
    EXPECT_EQ(fit.full, c.text);
    EXPECT_EQ(fit.elided, std::string(c.fitted) != c.text) << c.text;
    // The width belongs to the final text at the final size, not to what was asked for.
    EXPECT_DOUBLE_EQ(fit.width, m.text_width(FontSlot::Ui, fit.size, fit.text)) << c.text;
  }
}

}  // namespace
}  // namespace tovel
