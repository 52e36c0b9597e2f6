#pragma once
// Models for the message, records, speech and description tests: the
// model's fixture tables with the text tables of tests/fixtures/messages
// laid over them, a pinned clock and the fixture notification contract.
#include <memory>
#include <string>

#include "model/Messages.hpp"
#include "world/RuntimeStateFixture.hpp"

namespace tovel::test {

inline Value read_messages_fixture(const std::string& name) { return fixture_json("messages/" + name); }

// A cell-addressed row: `cells` maps columns (from 1) to values, the rest 0.
inline Value table_row(size_t width, std::initializer_list<std::pair<int, Value>> cells) {
  Value row = Value::array();
  for (size_t i = 0; i < width; ++i) row.push_back(0);
  for (const auto& [column, value] : cells) row[static_cast<size_t>(column - 1)] = value;
  return row;
}

struct MessageRig {
  FakeClock clock{1767225600, 480};
  MemoryFiles files;
  std::unique_ptr<RuntimeState> model;

  // A new game on the fixture tables; `extra` replaces or adds whole tables.
  RuntimeState& build(const Value& extra = Value::object()) {
    Value tables = read_fixture_json("tables.json");
    const Value overlay = read_messages_fixture("tables.json");
    for (const auto& [name, record] : overlay.items()) tables[name] = record;
    for (const auto& [name, record] : extra.items()) tables[name] = record;
    ModelOptions options;
    options.load_existing = false;
    const Value rules = read_fixture_json("rules.json");
    DataTables data = DataTables::from_values(std::move(tables), rules);
    data.set_notifications(Messages::definitions_of(read_messages_fixture("notification_contract.json")));
    model = World::open(std::move(data), checked_slot(rules), clock, files, std::move(options));
    return *model;
  }
};

// Texts of the log's entries, oldest first.
inline std::vector<std::string> log_texts(const RuntimeState& m) {
  std::vector<std::string> out;
  for (const Value& e : get_array(m.messages, "entries")) out.push_back(get_text(e, "text"));
  return out;
}

}  // namespace tovel::test
