#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace tovel {

// SHA-256 of the bytes as lowercase hexadecimal; "" if the digest fails.
std::string sha256_hex(std::string_view bytes);
// The same over several parts taken one after another, without joining
// them into one copy (a save's checksum covers two large texts).
std::string sha256_hex(std::initializer_list<std::string_view> parts);

}  // namespace tovel
