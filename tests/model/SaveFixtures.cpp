/*
 * Reads payload fixtures from disk and provides the edits that save tests make on them. A fixture
 * is read and parsed again on each call, so a test may change its result without affecting
 * another.
 */
#include "model/SaveFixtures.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "base/Json.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

std::string read_text(const std::string& path) { return read_file(path); }

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

Value payload_fixture(const std::string& name) {
  auto v = json::parse(read_text(fixture("saves/" + name).string()));
  if (!v) throw std::runtime_error("bad fixture " + name);
  return *v;
}

SaveCheckData check_data() {
  Value all = payload_fixture("check_data.json");
  SaveCheckData data;
  data.visual_contract = get(all, "visual_contract");
  data.sanctuary_rules = get(all, "sanctuary_rules");
  return data;
}

void run_rich_cases(const std::vector<RichEdit>& cases) {
  const SaveCheckData data = check_data();
  const Value rich = rich_payload();
  for (const auto& c : cases) {
    Value p = rich;
    c.edit(p);
    EXPECT_EQ(SaveValidation::valid_payload(p, data), c.valid) << c.what;
  }
}

Value& at_pointer(Value& v, const std::string& pointer) { return v.at(Value::json_pointer(pointer)); }

// Unlike at(), which throws on a missing member, operator[] creates it, so this can add a field as
// well as replace one.
void set(Value& v, const std::string& pointer, Value value) { v[Value::json_pointer(pointer)] = std::move(value); }

void erase(Value& v, const std::string& pointer) {
  Value::json_pointer p(pointer);
  Value& parent = v.at(p.parent_pointer());
  // Arrays erase by index, so the pointer's last part becomes a number: "/units/1" removes element
  // 1 and later elements move down.
  if (parent.is_array())
    parent.erase(static_cast<size_t>(std::stoul(p.back())));
  else
    parent.erase(p.back());
}

}  // namespace tovel::test
