#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/Json.hpp"
#include "model/SaveEncoding.hpp"
#include "model/SaveFixtures.hpp"

namespace tovel {
namespace {

// The writer of save files and the checker of readable copies must agree
// with the shared canonical encoder to the byte.
TEST(SaveEncoding, CanonicalTextMatchesTheSharedEncoder) {
  std::vector<Value> values = {
      test::minimal_payload(),
      test::rich_payload(),
      Value::parse(R"({"b":[1,-2,3.5,5.0,-0.0,1e300,1e-300,0.1,18446744073709551615,-9223372036854775808],
                       "a":{"z":null,"y":true,"x":false,"":[]},"中":"\u0001\u001f\u007f\"\\/\b\f\n\r\t 文",
                       "Z":{},"é":"é"})"),
      Value(2.5),
      Value("x"),
  };
  for (const auto& v : values)
    EXPECT_EQ(save_encoding::canonical_json(v).value_or("?"), json::canonical_text(v).value_or("!")) << v.dump();
}

TEST(SaveEncoding, CanonicalTextRefusesWhatCannotBeSaved) {
  EXPECT_FALSE(save_encoding::canonical_json(Value{{"x", std::numeric_limits<double>::infinity()}}));
  EXPECT_FALSE(save_encoding::canonical_json(Value{{"x", std::numeric_limits<double>::quiet_NaN()}}));
  EXPECT_FALSE(save_encoding::canonical_json(Value{{"x", "\xc3"}}));
  EXPECT_FALSE(save_encoding::canonical_json(Value{{"\xff", 1}}));
  EXPECT_FALSE(save_encoding::canonical_json(Value{{"x", Value::binary({1})}}));
}

TEST(SaveEncoding, CborRoundTripAndBounds) {
  Value p = test::rich_payload();
  std::vector<uint8_t> bytes = Value::to_cbor(p);
  auto back = save_encoding::decode_cbor(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 128);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);

  struct Case {
    const char* what;
    std::string bytes;
  };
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
  for (const auto& c : refused) EXPECT_FALSE(save_encoding::decode_cbor(c.bytes, 128)) << c.what;
  EXPECT_TRUE(save_encoding::decode_cbor(std::string(128, '\x81') + "\x01", 128));
}

}  // namespace
}  // namespace tovel
