#pragma once
// Plain, general codecs kept only to check the game's one-pass ones
// against: the library's own sorted dump and CBOR reader, and a Base64
// written for clarity rather than speed.
#include <optional>
#include <string>
#include <string_view>

#include "base/Value.hpp"

namespace tovel::oracle {

std::optional<std::string> canonical_text(const Value& v);
// The library's CBOR reader, refusing binary values and what cannot be written.
std::optional<Value> from_cbor(std::string_view bytes);
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tovel::oracle
