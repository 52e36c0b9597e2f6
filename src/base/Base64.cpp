#include "base/Base64.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace tovel::base64 {

namespace {

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> make_base64_table() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(BASE64[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto BASE64_VALUE = make_base64_table();

// The two characters of every 12-bit group, so three bytes take two
// look-ups (a save's typed copy is encoded at every write).
constexpr std::array<char, 8192> make_pair_table() {
  std::array<char, 8192> t{};
  for (int i = 0; i < 4096; ++i) {
    t[2 * i] = BASE64[i >> 6];
    t[2 * i + 1] = BASE64[i & 63];
  }
  return t;
}
constexpr auto BASE64_PAIRS = make_pair_table();

}  // namespace

std::string encode(std::string_view bytes) {
  std::string out;
  append(out, bytes);
  return out;
}

void append(std::string& out, std::string_view bytes) {
  const size_t at = out.size();
  out.resize(at + (bytes.size() + 2) / 3 * 4, '=');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data() + at;
  size_t i = 0;
  // Six bytes at a time from one eight-byte load while eight are left.
  for (; i + 8 <= bytes.size(); i += 6) {
    uint64_t x = 0;
    for (int k = 0; k < 8; ++k) x = (x << 8) | in[i + static_cast<size_t>(k)];
    std::memcpy(o, &BASE64_PAIRS[2 * ((x >> 52) & 0xFFF)], 2);
    std::memcpy(o + 2, &BASE64_PAIRS[2 * ((x >> 40) & 0xFFF)], 2);
    std::memcpy(o + 4, &BASE64_PAIRS[2 * ((x >> 28) & 0xFFF)], 2);
    std::memcpy(o + 6, &BASE64_PAIRS[2 * ((x >> 16) & 0xFFF)], 2);
    o += 8;
  }
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t n = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    std::memcpy(o, &BASE64_PAIRS[2 * (n >> 12)], 2);
    std::memcpy(o + 2, &BASE64_PAIRS[2 * (n & 0xFFF)], 2);
    o += 4;
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t n = uint32_t{in[i]} << 16;
    if (rest == 2) n |= uint32_t{in[i + 1]} << 8;
    o[0] = BASE64[n >> 18];
    o[1] = BASE64[(n >> 12) & 63];
    if (rest == 2) o[2] = BASE64[(n >> 6) & 63];
  }
}

std::optional<std::string> decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out(text.size() / 4 * 3 - pad, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  char* o = out.data();
  // Every group but the last is four alphabet characters.
  size_t full = text.empty() ? 0 : text.size() - 4;
  for (size_t i = 0; i < full; i += 4) {
    int a = BASE64_VALUE[in[i]], b = BASE64_VALUE[in[i + 1]], c = BASE64_VALUE[in[i + 2]], d = BASE64_VALUE[in[i + 3]];
    if ((a | b | c | d) < 0) return std::nullopt;
    uint32_t n = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
    *o++ = static_cast<char>(n >> 16);
    *o++ = static_cast<char>(n >> 8);
    *o++ = static_cast<char>(n);
  }
  if (text.empty()) return out;
  // The last group: padding only in its final one or two places, and the
  // unused bits before it zero, so every byte string has one spelling.
  const unsigned char* g = in + full;
  int a = BASE64_VALUE[g[0]], b = BASE64_VALUE[g[1]];
  int c = pad == 2 ? 0 : BASE64_VALUE[g[2]];
  int d = pad >= 1 ? 0 : BASE64_VALUE[g[3]];
  if ((a | b | c | d) < 0) return std::nullopt;
  if (pad == 1 && (c & 3) != 0) return std::nullopt;
  if (pad == 2 && (b & 15) != 0) return std::nullopt;
  uint32_t n = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
  *o++ = static_cast<char>(n >> 16);
  if (pad < 2) *o++ = static_cast<char>(n >> 8);
  if (pad < 1) *o++ = static_cast<char>(n);
  return out;
}

}  // namespace tovel::base64
