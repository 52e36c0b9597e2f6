#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding). Decoding is strict:
// padding required, no whitespace, nothing after the padding.
#include <optional>
#include <string>
#include <string_view>

namespace tovel::base64 {

std::string encode(std::string_view bytes);
// The same text appended to `out`.
void append(std::string& out, std::string_view bytes);
std::optional<std::string> decode(std::string_view text);

}  // namespace tovel::base64
