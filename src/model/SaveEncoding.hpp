#pragma once
// The save file's two payload encodings, tuned for whole saves: canonical
// JSON text (byte for byte what json::canonical_text writes) and a CBOR
// decoder that builds the record in one pass with bounds on nesting and
// declared sizes, so a crafted file can neither recurse without end nor
// ask for an impossible allocation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Value.hpp"

namespace tovel::save_encoding {

// Canonical text of a record; nullopt for non-finite reals, invalid UTF-8
// or binary values.
std::optional<std::string> canonical_json(const Value& v);
// Appends `text` as a JSON string token (quotes and escapes) the way the
// canonical writer does; false when the text is not valid UTF-8.
bool append_json_string(std::string& out, std::string_view text);
// The same for a text already known to be valid UTF-8.
void append_valid_json_string(std::string& out, std::string_view text);

// Standard Base64, decoded strictly: padding required, no whitespace,
// nothing after the padding, unused bits zero.
std::string encode_base64(std::string_view bytes);
std::optional<std::string> decode_base64(std::string_view text);

// A CBOR record, refusing byte strings, tags, non-finite reals, invalid
// UTF-8, nesting deeper than `max_depth` and trailing bytes.
std::optional<Value> decode_cbor(std::string_view bytes, int max_depth);

}  // namespace tovel::save_encoding
