/*
 * Turns UTF-8 bytes into code points and back, and cuts text between code points. Reading goes
 * through decode_one, whose 0 for a bad sequence makes valid fail, while decode and boundaries
 * step one byte and carry on. length and substr count on the offsets from boundaries, so they
 * agree with decode on how many code points a text has.
 */
#include "base/Utf8.hpp"

namespace tovel::utf8 {

namespace {

// Decodes one code point at s[i]; returns its byte length, or 0 when invalid.
size_t decode_one(std::string_view s, size_t i, char32_t& out) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    out = c;
    return 1;
  }
  size_t len;
  char32_t cp;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; checking here keeps the loop below from
  // reading past it.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char cc = b(i + k);
    if ((cc & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are invalid.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  out = cp;
  return len;
}

}  // namespace

bool valid(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    size_t n = decode_one(s, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::vector<char32_t> decode(std::string_view s) {
  std::vector<char32_t> out;
  // A code point takes at least one byte, so the byte count is enough room.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    size_t n = decode_one(s, i, cp);
    if (n == 0) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a valid character after a broken sequence survives: E2 82 41
      // gives two U+FFFD and then 'A'.
      i += 1;
    } else {
      out.push_back(cp);
      i += n;
    }
  }
  return out;
}

std::string encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string encode(const std::vector<char32_t>& cps) {
  std::string out;
  for (char32_t cp : cps) out += encode(cp);
  return out;
}

// For the bytes 61 C3 A9 this gives 0, 1, 3. Empty text gives just 0, so the result is never empty
// and length can subtract 1.
std::vector<size_t> boundaries(std::string_view s) {
  std::vector<size_t> out;
  size_t i = 0;
  while (i < s.size()) {
    out.push_back(i);
    char32_t cp;
    size_t n = decode_one(s, i, cp);
    i += n == 0 ? 1 : n;
  }
  out.push_back(s.size());
  return out;
}

size_t length(std::string_view s) { return boundaries(s).size() - 1; }

std::string substr(std::string_view s, size_t start, size_t count) {
  auto b = boundaries(s);
  size_t n = b.size() - 1;
  if (start >= n) return {};
  // Comparing with n - start avoids overflow in start + count; with n = 3, start = 1 and count =
  // 5, end is 3.
  size_t end = count == std::string::npos || count > n - start ? n : start + count;
  return std::string(s.substr(b[start], b[end] - b[start]));
}

std::string left(std::string_view s, size_t count) { return substr(s, 0, count); }

}  // namespace tovel::utf8
