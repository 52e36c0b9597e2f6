/*
 * Checks the save writers and readers of json and base64 against reference codecs: the oracle
 * functions and the Value library's own dump and to_cbor. The writer tests give one value to both
 * sides and compare bytes. The reader tests feed in ready-made CBOR and Base64, malformed input
 * included, and compare the result or expect a refusal. SaveForms objects are reused from value to
 * value, so anything left over from an earlier write would show up in a later comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/Base64.hpp"
#include "base/Json.hpp"
#include "model/SaveFixtures.hpp"
#include "support/CodecOracles.hpp"

namespace tovel {
namespace {

// The one-pass writer of save files and readable copies must agree with the
// library's general encoder to the byte.
TEST(SaveEncoding, CanonicalTextMatchesTheSharedEncoder) {
  // The parsed text lists its keys out of sorted order and includes an empty key, keys outside
  // ASCII, control characters and both ends of the 64-bit integer range.
  std::vector<Value> values = {
      test::minimal_payload(),
      test::rich_payload(),
      Value::parse(R"({"b":[1,-2,3.5,5.0,-0.0,1e300,1e-300,0.1,18446744073709551615,-9223372036854775808],
                       "a":{"z":null,"y":true,"x":false,"":[]},"中":"\u0001\u001f\u007f\"\\/\b\f\n\r\t 文",
                       "Z":{},"é":"é"})"),
      Value(2.5),
      Value("x"),
  };
  // The two fallbacks differ on purpose: if both encoders refused a value, "?" against "!" still
  // fails instead of passing as agreement.
  for (const auto& v : values)
    EXPECT_EQ(json::canonical_text(v).value_or("?"), oracle::canonical_text(v).value_or("!")) << v.dump();
}

// Counts container levels: a scalar is 0, an empty array or object is 1, and any other container
// is one more than its deepest child. In {"a":[1]} the number gives 0, the array 1 and the object
// 2.
int nesting(const Value& v) {
  int deepest = 0;
  if (v.is_structured())
    for (const auto& e : v) deepest = std::max(deepest, nesting(e));
  return v.is_structured() ? deepest + 1 : 0;
}

// The one walk that writes a save's three forms must give, byte for byte,
// what the library's general writers give one by one: sorted text, that
// text as a string token, and CBOR in the record's own key order (which
// the walk restores after writing members in sorted order).
TEST(SaveEncoding, SaveFormsMatchTheSharedEncoders) {
  // These integers sit on both sides of each point where a CBOR number needs a longer head: 23/24,
  // 255/256, 65535/65536 and 4294967295/4294967296. CBOR stores a negative n as -1 - n, so -24 is
  // stored as 23 and still fits the one-byte head, while -25 is stored as 24 and does not.
  Value widths = Value::array();
  for (int64_t n : {int64_t{0}, int64_t{23}, int64_t{24}, int64_t{255}, int64_t{256}, int64_t{65535}, int64_t{65536},
                    int64_t{4294967295}, int64_t{4294967296}, std::numeric_limits<int64_t>::max(), int64_t{-1},
                    int64_t{-24}, int64_t{-25}, int64_t{-256}, int64_t{-257}, int64_t{-65536}, int64_t{-65537},
                    int64_t{-4294967296}, int64_t{-4294967297}, std::numeric_limits<int64_t>::min()})
    widths.push_back(n);
  // Added apart from the loop because this value does not fit the loop's int64_t.
  widths.push_back(std::numeric_limits<uint64_t>::max());
  // Values on both sides of what a single-precision float holds exactly: 0.5 fits and 0.1 does
  // not, 1e39 is out of range, and 16777217 is 2^24 + 1, the first whole number a single cannot
  // represent.
  for (double d : {0.5, 0.1, -0.0, 1e39, -1e39, 3.4028234663852886e38, 1.401298464324817e-45, 1e-300, 16777217.0})
    widths.push_back(d);
  Value texts = Value::array();
  // A text's length uses the same CBOR heads as an integer, so the lengths fall on the same
  // boundaries.
  for (size_t n : {0, 23, 24, 255, 256, 65535, 65536}) texts.push_back(std::string(n, 'a'));
  Value many = Value::object();
  // Keys go in from k30 down to k1, while byte order puts "k10" before "k2", so insertion, numeric
  // and sorted order all differ. Each value carries its own number and a text of that length, so a
  // member written in the wrong place changes the bytes.
  for (int i = 30; i > 0; --i) many["k" + std::to_string(i)] = Value::array({i, std::string(i, 'x')});
  std::vector<Value> values = {
      test::minimal_payload(),
      test::rich_payload(),
      Value::parse(R"({"z":{"b":[{"y":1,"x":{"d":"长文本","c":[true,null]}},2],"a":"\"\\\u0001\n"},
                       "m":[],"a":{},"中":"\u001f\u007f/\b\f\r\t 文","é":{"é":"é","e":"e"}})"),
      widths,
      texts,
      many,
      Value(2.5),
      Value("x"),
      Value(),
  };
  json::SaveForms forms;
  for (const auto& v : values) {
    ASSERT_TRUE(forms.write(v)) << v.dump();
    const std::string canonical = oracle::canonical_text(v).value_or("!");
    EXPECT_EQ(forms.canonical(), canonical) << v.dump();
    // The token is the canonical text written as a JSON string, with its quotes and escapes, which
    // is what dumping a string Value gives.
    EXPECT_EQ(forms.token(), Value(canonical).dump()) << v.dump();
    const std::vector<uint8_t> cbor = Value::to_cbor(v);
    // The view takes an explicit size because CBOR may hold zero bytes, and it only borrows from
    // cbor, which has to outlive the comparison.
    EXPECT_EQ(forms.cbor(), std::string_view(reinterpret_cast<const char*>(cbor.data()), cbor.size())) << v.dump();
    EXPECT_EQ(forms.depth(), nesting(v)) << v.dump();
  }
}

// A value refused half-way through a walk leaves nothing behind for the next.
TEST(SaveEncoding, SaveFormsRefuseAndRecover) {
  json::SaveForms forms;
  const Value good = test::rich_payload();
  // The refusal comes from a different place each time: a number in a nested object, a text inside
  // an array, a key, and a binary value.
  for (Value bad : {Value{{"z", 1}, {"a", {{"y", 2}, {"x", std::numeric_limits<double>::infinity()}}}},
                    Value{{"z", Value::array({1, {{"b", "\xc3"}, {"a", 1}}})}, {"a", 1}},
                    Value{{"b", 1}, {"\xff", 1}}, Value{{"x", Value::binary({1})}}}) {
    // A default dump throws on invalid UTF-8, so the failure message asks for replacement
    // characters instead.
    EXPECT_FALSE(forms.write(bad)) << bad.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    ASSERT_TRUE(forms.write(good));
    EXPECT_EQ(forms.canonical(), oracle::canonical_text(good).value_or("!"));
    const std::vector<uint8_t> cbor = Value::to_cbor(good);
    EXPECT_EQ(forms.cbor(), std::string_view(reinterpret_cast<const char*>(cbor.data()), cbor.size()));
  }
}

TEST(SaveEncoding, CanonicalTextRefusesWhatCannotBeSaved) {
  // JSON has no way to write infinity, NaN or binary. "\xc3" starts a two-byte UTF-8 character
  // that never ends, and "\xff" cannot occur in UTF-8 at all, whether in a value or in a key.
  EXPECT_FALSE(json::canonical_text(Value{{"x", std::numeric_limits<double>::infinity()}}));
  EXPECT_FALSE(json::canonical_text(Value{{"x", std::numeric_limits<double>::quiet_NaN()}}));
  EXPECT_FALSE(json::canonical_text(Value{{"x", "\xc3"}}));
  EXPECT_FALSE(json::canonical_text(Value{{"\xff", 1}}));
  EXPECT_FALSE(json::canonical_text(Value{{"x", Value::binary({1})}}));
}

TEST(SaveEncoding, CborRoundTripAndBounds) {
  Value p = test::rich_payload();
  std::vector<uint8_t> bytes = Value::to_cbor(p);
  auto back = json::from_cbor(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 128);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);

  struct Case {
    const char* what;
    std::string bytes;
  };
  // Lengths are given where the bytes may include zeros, since a std::string built from a bare
  // literal stops at the first zero. The first three entries declare huge sizes with nothing
  // behind them, so the declared size must not be believed before the input is measured against
  // it.
  std::vector<Case> refused = {
      {"array declaring 2^64-1 elements", std::string("\x9b\xff\xff\xff\xff\xff\xff\xff\xff", 9)},
      {"map declaring 2^32 pairs", std::string("\xbb\x00\x00\x00\x01\x00\x00\x00\x00", 9)},
      {"text declaring 2^63 bytes", std::string("\x7b\x80\x00\x00\x00\x00\x00\x00\x00", 9)},
      {"byte string", std::string("\x43\x01\x02\x03", 4)},
      {"tag", std::string("\xc1\x01", 2)},
      {"half-float infinity", std::string("\xf9\x7c\x00", 3)},
      {"half-float NaN", std::string("\xf9\x7e\x00", 3)},
      {"invalid UTF-8 text", std::string("\x61\xff", 2)},
      {"trailing byte", std::string("\x01\x01", 2)},
      {"nested 129 deep", std::string(129, '\x81') + "\x01"},
      {"empty", ""},
  };
  for (const auto& c : refused) EXPECT_FALSE(json::from_cbor(c.bytes, 128)) << c.what;
  // The limit is inclusive: 128 arrays around a number are read, while the 129 in the list above
  // are refused.
  EXPECT_TRUE(json::from_cbor(std::string(128, '\x81') + "\x01", 128));
}

// Forms our writer never uses but other CBOR writers may; the record must
// be the one the library's own reader builds.
TEST(SaveEncoding, CborFormsReadLikeTheLibrary) {
  std::vector<std::pair<const char*, std::string>> cases = {
      {"widest negative integer", std::string("\x3b\x7f\xff\xff\xff\xff\xff\xff\xff", 9)},
      {"largest unsigned integer", std::string("\x1b\xff\xff\xff\xff\xff\xff\xff\xff", 9)},
      {"half floats", std::string("\x83\xf9\x3c\x00\xf9\x80\x00\xf9\x00\x01", 10)},
      {"single and double", std::string("\x82\xfa\x3f\xc0\x00\x00\xfb\x40\x09\x21\xfb\x54\x44\x2d\x18", 15)},
      {"open-ended text", std::string("\x7f\x62\xe4\xbd\x61\xa0\xff", 7)},
      {"open-ended array and map", std::string("\xbf\x61\x61\x9f\x01\xf5\xf6\xff\xff", 9)},
      {"repeated key", std::string("\xa3\x61\x62\x01\x61\x61\x02\x61\x62\x81\x03", 11)},
      {"long text length", std::string("\x79\x00\x02\x68\x69", 5)},
  };
  for (const auto& [what, bytes] : cases) {
    auto expected = oracle::from_cbor(bytes);
    // Both results are dereferenced below, so a refusal by either reader has to end the test here.
    ASSERT_TRUE(expected) << what;
    auto got = json::from_cbor(bytes, 128);
    ASSERT_TRUE(got) << what;
    // Dumps are compared rather than Values because Value equality treats 1 and 1.0 as the same,
    // while their dumps differ.
    EXPECT_EQ(got->dump(), expected->dump()) << what;
  }
  EXPECT_FALSE(json::from_cbor(std::string("\x7f\x42hi\xff", 5), 128)) << "byte chunk in a text";
  EXPECT_FALSE(json::from_cbor(std::string("\xa1\x01\x02", 3), 128)) << "number as key";
}

TEST(SaveEncoding, Base64MatchesTheSharedCodec) {
  std::string bytes;
  // Because 37 is odd, i * 37 modulo 256 runs through all 256 byte values before repeating, so 300
  // bytes contain each value at least once.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 37);
  // The short lengths cover each remainder of a division by three, and so no padding, two padding
  // characters and one. 299 is 3 * 99 + 2 and ends with one.
  for (size_t n : {0, 1, 2, 3, 4, 5, 299}) {
    std::string text = base64::encode(bytes.substr(0, n));
    EXPECT_EQ(text, oracle::base64_encode(bytes.substr(0, n))) << n;
    EXPECT_EQ(base64::decode(text), oracle::base64_decode(text)) << n;
  }
  // Misplaced or missing padding, white space, and leftover bits: "QR==" differs from "QQ==" only
  // in bits that fall outside the decoded byte. The test fixes no answer of its own; it asks that
  // both decoders accept or refuse alike.
  for (const char* text : {"QQ==", "QUI=", "QR==", "QUJ=", "Q===", "QQ=A", "Q=Q=", "====", "QUJD\n", "QUJDQQ", "QU=DQUJD",
                           "QU JD", "QUJD QUJD"}) {
    EXPECT_EQ(base64::decode(text), oracle::base64_decode(text)) << text;
  }
}

}  // namespace
}  // namespace tovel
