#pragma once
// UTF-8 text by code points: what "N characters" and "…" cuts count.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovel::utf8 {

bool valid(std::string_view s);
// Code points of a valid text; an invalid byte decodes as U+FFFD.
std::vector<char32_t> decode(std::string_view s);
std::string encode(char32_t cp);
std::string encode(const std::vector<char32_t>& cps);
size_t length(std::string_view s);
// The first `count` code points (byte-safe cut).
std::string left(std::string_view s, size_t count);
// Code points [start, start + count).
std::string substr(std::string_view s, size_t start, size_t count = std::string::npos);
// Byte offsets of every code point start, plus the total size at the end.
std::vector<size_t> boundaries(std::string_view s);

}  // namespace tovel::utf8
