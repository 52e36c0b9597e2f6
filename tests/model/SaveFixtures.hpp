#pragma once
// Save payload fixtures and small edits for the save tests.
#include <functional>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "model/SaveValidation.hpp"

namespace tovel::test {

// A payload of tests/fixtures/saves (a new game's, or a rich late state).
Value payload_fixture(const std::string& name);
inline Value minimal_payload() { return payload_fixture("minimal_payload.json"); }
inline Value rich_payload() { return payload_fixture("rich_payload.json"); }
// The visual contract and shrine rules the fixtures were made for.
SaveCheckData check_data();

// One edit of the rich fixture and whether the save check must accept it.
struct RichEdit {
  const char* what;
  std::function<void(Value&)> edit;
  bool valid;
};
// Checks each edit on a fresh copy of the rich fixture, a late state whose
// run is running and whose records are all filled.
void run_rich_cases(const std::vector<RichEdit>& cases);

// Edits by JSON pointer ("/dungeon/units/1/hp").
void set(Value& v, const std::string& pointer, Value value);
void erase(Value& v, const std::string& pointer);
Value& at_pointer(Value& v, const std::string& pointer);

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

}  // namespace tovel::test
