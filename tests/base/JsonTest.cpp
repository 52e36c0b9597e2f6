#include "base/Json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tovel {
namespace {

TEST(Json, CanonicalTextSortsKeysAndKeepsRealsApart) {
  Value v = Value::object();
  v["b"] = 5.0;
  v["a"] = 5;
  v["c"] = Value::array({1, 2.5, "x"});
  auto text = json::canonical_text(v);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"a":5,"b":5.0,"c":[1,2.5,"x"]})");
}

TEST(Json, RefusesNonFiniteAndInvalidUtf8) {
  Value v = Value::object();
  v["x"] = std::numeric_limits<double>::infinity();
  std::string err;
  EXPECT_FALSE(json::canonical_text(v, &err));
  EXPECT_NE(err.find("non-finite"), std::string::npos);
  Value w = Value::object();
  w["t"] = std::string("\xff\xfe");
  EXPECT_FALSE(json::canonical_text(w));
  EXPECT_FALSE(json::to_cbor(w));
}

// Texts are scanned eight bytes at a time: every byte that needs an
// escape, at every place in and around a word, comes out as the library
// writes it, and only that spelling reads as the same text.
TEST(Json, StringTokensEscapeEveryPlaceOfAWord) {
  for (const char special : {'"', '\\', '\n', '\x01', '\x1f'}) {
    for (size_t length = 0; length <= 19; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        std::string text = std::string(length, 'a') + "中";
        if (at < length) text[at] = special;
        std::string token;
        json::append_valid_json_string(token, text);
        EXPECT_EQ(token, Value(text).dump()) << length << " " << at;
        std::string checked;
        ASSERT_TRUE(json::append_json_string(checked, text));
        EXPECT_EQ(checked, token);
        EXPECT_TRUE(json::is_json_string_of(token, text));
        EXPECT_FALSE(json::is_json_string_of(token, text + "a"));
        EXPECT_FALSE(json::is_json_string_of(token.substr(0, token.size() - 1) + "a\"", text));
      }
    }
  }
  // Other spellings of the same text are not what the writer writes.
  EXPECT_FALSE(json::is_json_string_of(R"("a\/b")", "a/b"));
  EXPECT_FALSE(json::is_json_string_of(R"("\u0022")", "\""));
  EXPECT_FALSE(json::is_json_string_of(R"("\u001F")", "\x1f"));
  EXPECT_TRUE(json::is_json_string_of(R"("\u001f")", "\x1f"));
  EXPECT_FALSE(json::is_json_string_of("x", ""));
}

TEST(Json, CborRoundTripKeepsTypesAndOrder) {
  Value v = Value::object();
  v["zeta"] = 1;
  v["alpha"] = 1.0;
  v["mid"] = Value::object({{"q", -3}, {"p", 0.25}});
  v["list"] = Value::array({"中文", true, nullptr});
  auto bytes = json::to_cbor(v);
  ASSERT_TRUE(bytes);
  auto back = json::from_cbor(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->dump(), v.dump());
  EXPECT_TRUE(get(*back, "zeta").is_number_integer());
  EXPECT_TRUE(get(*back, "alpha").is_number_float());
  EXPECT_EQ(back->begin().key(), "zeta");
}

TEST(Json, CborRefusesBinaryAndGarbage) {
  // A CBOR byte string (major type 2) of two bytes.
  std::vector<uint8_t> binary{0x42, 0x01, 0x02};
  EXPECT_FALSE(json::from_cbor(binary));
  EXPECT_FALSE(json::from_cbor({0xff, 0x00}));
  auto bytes = *json::to_cbor(Value::array({1}));
  bytes.push_back(0x00);  // trailing byte
  EXPECT_FALSE(json::from_cbor(bytes));
}

TEST(Json, ParseReportsFailureWithoutThrowing) {
  EXPECT_FALSE(json::parse("{\"a\":"));
  EXPECT_TRUE(json::parse("{\"a\":1}"));
}

// The parser would stop at a NUL as at the end, so "valid\0garbage" passed.
TEST(Json, TextWithANulByteIsRefused) {
  using namespace std::string_literals;
  for (const std::string& text : {"{\"a\":1}\0{\"b\":2}garbage"s, "{\"a\":\"x\0y\"}"s, "\0"s, "{\"a\":1}\0"s}) {
    std::string error;
    EXPECT_FALSE(json::parse(text, &error)) << text.size();
    EXPECT_NE(error.find("NUL"), std::string::npos);
  }
  EXPECT_EQ(*json::parse("{\"a\":\"x\\u0000y\"}"), Value({{"a", "x"s + '\0' + "y"}}));
}

// Large maps decode member by member: order, nesting and repeated keys come
// out as the ordinary parser gives them (the speed is in bench/).
TEST(Json, LargeMapsKeepOrderAndRepeatedKeys) {
  std::string text = "{";
  Value expected = Value::object();
  for (int i = 0; i < 5000; ++i) {
    std::string key = "k" + std::to_string((i * 7919) % 5000);
    text += (i ? "," : "") + ("\"" + key + "\":" + std::to_string(i));
    expected[key] = i;
  }
  text += ",\"k0\":{\"z\":1,\"a\":[1,{\"b\":null}],\"z\":2}}";
  expected["k0"] = Value::parse(R"({"z":2,"a":[1,{"b":null}]})");
  auto parsed = json::parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, expected);
  EXPECT_EQ(parsed->begin().key(), "k0");
  EXPECT_EQ(get(*parsed, "k0").begin().key(), "z");

  auto cbor = json::to_cbor(expected);
  ASSERT_TRUE(cbor);
  EXPECT_EQ(*json::from_cbor(*cbor), expected);
}

}  // namespace
}  // namespace tovel
