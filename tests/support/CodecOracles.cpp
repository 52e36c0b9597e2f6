/*
 * Checks values and text strictly, then leaves the work to the JSON library or to a table-driven
 * Base64. Input that breaks a rule gives nullopt, and each accepted Base64 text is the one
 * spelling of its bytes.
 */
#include "support/CodecOracles.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "base/Json.hpp"

namespace tovel::oracle {

namespace {

// Copies into the library's default json, whose objects keep keys in byte order at every depth.
// Number kinds survive: {"b":1,"a":2.0} becomes {"a":2.0,"b":1}.
nlohmann::json sorted(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object: {
      nlohmann::json out = nlohmann::json::object();
      for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = sorted(it.value());
      return out;
    }
    case Value::value_t::array: {
      nlohmann::json out = nlohmann::json::array();
      for (const auto& e : v) out.push_back(sorted(e));
      return out;
    }
    case Value::value_t::number_integer:
      return v.get<int64_t>();
    // Kept apart from signed integers because values above the int64_t maximum would turn
    // negative.
    case Value::value_t::number_unsigned:
      return v.get<uint64_t>();
    case Value::value_t::number_float:
      return v.get<double>();
    case Value::value_t::boolean:
      return v.get<bool>();
    case Value::value_t::string:
      return v.get<std::string>();
    default:
      return nullptr;
  }
}

// CBOR has byte strings and JSON does not, so one nested at any depth must be found.
bool contains_binary(const Value& v) {
  if (v.is_binary()) return true;
  if (v.is_array() || v.is_object()) {
    for (const auto& e : v)
      if (contains_binary(e)) return true;
  }
  return false;
}

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> make_table() {
  std::array<int, 256> t{};
  for (auto& v : t) v = -1;
  // Stops at 64 to leave out the array's closing NUL, which stays -1 like '=' and every other
  // foreign character.
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(ALPHABET[i])] = i;
  return t;
}
constexpr auto TABLE = make_table();

}  // namespace

std::optional<std::string> canonical_text(const Value& v) {
  if (!json::check_writable(v).empty()) return std::nullopt;
  return sorted(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

std::optional<Value> from_cbor(std::string_view bytes) {
  // Strict mode refuses bytes left over after the value. With exceptions off, a failed read comes
  // back as a discarded value, tested first below.
  Value v = Value::from_cbor(std::vector<uint8_t>(bytes.begin(), bytes.end()), /*strict=*/true,
                             /*allow_exceptions=*/false);
  if (v.is_discarded() || contains_binary(v) || !json::check_writable(v).empty()) return std::nullopt;
  return v;
}

std::string base64_encode(std::string_view bytes) {
  std::string out;
  size_t i = 0;
  // Going through unsigned char keeps bytes from 0x80 up from sign-extending over their
  // neighbours' bits.
  auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t n = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    for (int shift : {18, 12, 6, 0}) out += ALPHABET[(n >> shift) & 63];
  }
  // One or two bytes remain, padded with zero bits: "M" gives "TQ==" and "Hi" gives "SGk=".
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    uint32_t n = b(i) << 16;
    out += ALPHABET[(n >> 18) & 63];
    out += ALPHABET[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t n = (b(i) << 16) | (b(i + 1) << 8);
    out += ALPHABET[(n >> 18) & 63];
    out += ALPHABET[(n >> 12) & 63];
    out += ALPHABET[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        // Padding may fill only the last two places of the final group, and no other character may
        // follow it.
        if (!last || k < 2) return std::nullopt;
        v[k] = 0;
        ++pad;
      } else {
        if (pad > 0) return std::nullopt;
        v[k] = TABLE[static_cast<unsigned char>(c)];
        if (v[k] < 0) return std::nullopt;
      }
    }
    uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    // Bits that padding drops must be zero. "TQ==" passes since Q is 16, but "TR==" would also
    // give "M" and is refused because R is 17.
    if (pad == 1 && (v[2] & 3) != 0) return std::nullopt;
    if (pad == 2 && (v[1] & 15) != 0) return std::nullopt;
    out += static_cast<char>((n >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

}  // namespace tovel::oracle
