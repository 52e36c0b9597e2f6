#pragma once
#include <string>
#include <string_view>

namespace tovel {

// SHA-256 of the bytes as lowercase hexadecimal.
std::string sha256_hex(std::string_view bytes);

}  // namespace tovel
