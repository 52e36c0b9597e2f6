#pragma once
// Save payload fixtures and small edits for the save tests.
#include <string>

#include "base/Value.hpp"
#include "model/SaveValidation.hpp"

namespace tovel::test {

// A payload of tests/fixtures/saves (a new game's, or a rich late state).
Value payload_fixture(const std::string& name);
inline Value minimal_payload() { return payload_fixture("minimal_payload.json"); }
inline Value rich_payload() { return payload_fixture("rich_payload.json"); }
// The visual contract and shrine rules the fixtures were made for.
SaveCheckData check_data();

// Edits by JSON pointer ("/dungeon/units/1/hp").
void set(Value& v, const std::string& pointer, Value value);
void erase(Value& v, const std::string& pointer);
Value& at_pointer(Value& v, const std::string& pointer);

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

}  // namespace tovel::test
