/*
 * Checks the notification contract against the game's uses, the audio contract and the item table.
 * A sound contract is generated from NotificationCheck::uses() itself, so it follows the game's
 * list, and each table case then damages one thing and expects one matching problem line, or none.
 * The remaining tests go a level up: first through check_files, where missing or unparsable files
 * are problems too, then through a DataCheck registry that runs the shipped data and afterwards a
 * deliberately empty contract.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/DataCheck.hpp"
#include "model/DataTables.hpp"
#include "model/Messages.hpp"
#include "model/NotificationCheck.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

// Prompt rows taking 0, 1 and 2 values, then a row with a "%s".
Value prompt_tables(const Value& item_rows = Value::array()) {
  return {{Messages::TEXT_TABLE, {{"rows", Value::array({{"完成"}, {"%d来了"}, {"%d和%d"}, {"%s坏了"}})}}},
          {"3_道具配置表_Table", {{"rows", item_rows}}}};
}

// An entry for every notification the game uses, each with a row that takes
// exactly its values.
Value good_contract() {
  Value entries = Value::object();
  for (const NotificationCheck::Use& use : NotificationCheck::uses()) {
    // Contract rows count from 1 and prompt row n takes n - 1 values for the first three rows, so
    // a notice passing 2 values gets row 1 + 2 = 3, "%d和%d". The retired notice is the one entry
    // built disabled, and the contract still counts as sound.
    entries[std::to_string(use.id)] = {{"enabled", use.id != Messages::RETIRED_NOTICE},
                                       {"duration", 3.0},
                                       {"texts", Value::array({{{"enabled", true}, {"row", 1 + use.values}}})},
                                       {"audio", Value::array()}};
  }
  // Runs after the loop above, which assigns whole entries and would wipe the audio again. The id
  // is given once as text and once as a number, since both forms have to be accepted.
  for (int64_t id : NotificationCheck::sounded()) entries[std::to_string(id)]["audio"] = Value::array({"3001", 3001});
  return {{"entries", entries}};
}

// Event 3001 is the only one defined, so any other id in a contract, such as "9999", is unknown.
const Value AUDIO = {{"assets", Value::object()},
                     {"global_events", {{"3001", Value::array({{{"sound", "chime"}, {"volume", 1}, {"pitch", 1}}})}}}};

TEST(NotificationCheck, FindsEveryKindOfFault) {
  struct Case {
    const char* name;
    std::function<void(Value& entries)> damage;
    Value item_rows;
    std::string problem;  // a part of the one expected line; empty: no problem
  };
  // Unlike item(), this row leaves the type cell (index 6) blank and holds the notice as text in
  // the 26th cell, so naming a missing notice is a fault even without a type.
  const Value item_naming_140 = Value::array({Value::array({"药", "", "", "", "", "", "", "", "", "", "", "", "",
                                                            "", "", "", "", "", "", "", "", "", "", "", "", "140"})});
  // One item row of `type` naming `notice` in column 26.
  auto item = [](int64_t type, int64_t notice) {
    Value row = Value::array({"药"});
    while (row.size() < 26) row.push_back("");
    // Needs the padding above: indexes 6 and 25 exist only once the row has 26 cells.
    row[6] = type;
    row[25] = notice;
    return Value::array({row});
  };
  // Adds notice 140, which the sound contract lacks, with prompt row `row`: 1 takes no value, 2
  // takes one. The inner lambda copies `row` because it runs after this call has returned.
  auto extra = [](int64_t row) {
    return [row](Value& e) {
      e["140"] = {{"enabled", true}, {"duration", 2.5}, {"texts", Value::array({{{"enabled", true}, {"row", row}}})},
                  {"audio", Value::array()}};
    };
  };
  // The item type decides what a notice receives. With extra(2) the text wants one value: type 4
  // passes its amount and is fine, while type 1 passes nothing and gives "needs 1 values but gets
  // 0". Notice 0 is accepted for type 18 but is a fault for type 19.
  const std::vector<Case> cases = {
      {"a sound contract", nullptr, Value::array(), ""},
      {"a resource item passing its amount", extra(2), item(4, 140), ""},
      {"a carried item's supply kind is no notice", nullptr, item(18, 0), ""},
      {"a usable item showing no notice", nullptr, item(19, 0), "item row 1 (type 19): its use shows a notice"},
      {"a banner that never renders", nullptr, item(9, 28), "notification 28: item row 1 shows it after use"},
      {"a book whose notice wants a value", extra(2), item(1, 140), "notification 140: its text needs 1 values but gets 0"},
      {"a training item's notice disabled",
       [&](Value& e) {
         // The entry has to exist before it can be disabled; row 1 has no marker, so being
         // disabled stays its only fault.
         extra(1)(e);
         e["140"]["enabled"] = false;
       },
       item(2, 140), "notification 140: is used by the game but disabled"},
      {"a used id without an entry", [](Value& e) { e.erase("64"); }, Value::array(),
       "notification 64: the game uses it but the contract has no entry"},
      {"an unknown audio event", [](Value& e) { e["5"]["audio"] = Value::array({"9999"}); }, Value::array(),
       "audio event 9999 is not in the audio contract"},
      {"an audio element that is no id", [](Value& e) { e["5"]["audio"] = Value::array({"咚"}); }, Value::array(),
       "is not an event id"},
      {"more markers than values", [](Value& e) { e["3"]["texts"][0]["row"] = 3; }, Value::array(),
       "notification 3: its text needs 2 values but gets 1"},
      {"a %s marker", [](Value& e) { e["3"]["texts"][0]["row"] = 4; }, Value::array(), "holds \"%s\""},
      {"a used notice disabled", [](Value& e) { e["29"]["enabled"] = false; }, Value::array(),
       "notification 29: is used by the game but disabled"},
      {"no usable variant", [](Value& e) { e["29"]["texts"][0]["enabled"] = false; }, Value::array(),
       "has no enabled text variant"},
      {"a row that is not there", [](Value& e) { e["14"]["texts"][0]["row"] = 99; }, Value::array(),
       "row 99 of 1_提示文本表_Table is empty or missing"},
      {"a notice played by id gone silent", [](Value& e) { e["2"]["audio"] = Value::array(); }, Value::array(),
       "notification 2: audio plays it by id"},
      {"a duration of 0", [](Value& e) { e["5"]["duration"] = 0; }, Value::array(), "\"duration\""},
      {"a key that is no id", [](Value& e) { e["二"] = e["2"]; }, Value::array(), "key \"二\""},
      {"an item naming a missing notice", nullptr, item_naming_140, "notification 140: item row 1 names it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value contract = good_contract();
    // Calling an empty std::function throws, and cases that only vary the item rows pass nullptr.
    if (c.damage) c.damage(contract["entries"]);
    const DataTables tables = DataTables::from_values(prompt_tables(c.item_rows), Value::object());
    const std::vector<std::string> problems = NotificationCheck::check(contract, AUDIO, tables);
    if (c.problem.empty()) {
      // The streamed part is evaluated only when the expectation fails, so front() is never called
      // on an empty list.
      EXPECT_TRUE(problems.empty()) << problems.front();
      continue;
    }
    // Exactly one line is required, so a fault that also sets off a second, unrelated message
    // fails here. The message itself has to cope with an empty list.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "no problem" : problems.front() + " | " + problems.back());
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
}

TEST(NotificationCheck, BrokenFilesAreProblemsOfTheirOwn) {
  MemoryFiles files;
  const DataTables tables = DataTables::from_values(prompt_tables(), Value::object());
  std::vector<std::string> problems = NotificationCheck::check_files(files, tables);
  // With nothing written yet, both the notification and the audio contract are missing, one
  // problem each, the notification contract first.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("notification_contract.json: missing"), std::string::npos);
  files.write(files.data_path("notification_contract.json"), "{\"entries\": ");
  files.write(files.data_path("audio_contract.json"), AUDIO.dump());
  // The audio contract is in place now, so the count drops from 2 to 1 and what is left is the
  // truncated JSON.
  problems = NotificationCheck::check_files(files, tables);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("not a JSON object"), std::string::npos);
  EXPECT_FALSE(NotificationCheck::check(Value::array(), AUDIO, tables).empty());
}

// Runs on the real data directory, so an edit to the shipped tables or contracts can fail this
// test without any code change. Faults from the files and from the tables are joined so that one
// summary shows both.
TEST(NotificationCheck, ShippedDataHolds) {
  test::TempDir user;
  LocalFiles files(test::data_dir().string(), user.str());
  DataTables tables;
  std::string error;
  ASSERT_TRUE(tables.load(files, files.data_path(DataCheck::TABLES_FILE), files.data_path(DataCheck::RULES_FILE), &error))
      << error;
  DataCheck::Registry registry;
  NotificationCheck::add_needs(registry, files);
  DataCheck::Faults faults = DataCheck::check_files(files, registry);
  DataCheck::Faults more = DataCheck::check(tables, registry);
  faults.insert(faults.end(), more.begin(), more.end());
  EXPECT_TRUE(faults.empty()) << DataCheck::summary(faults);

  // Through the registry, a broken contract is a fault of its file.
  MemoryFiles broken;
  // Valid JSON with no entries: it parses, so the fault has to come from comparing it with the
  // game's uses.
  broken.write(broken.data_path("notification_contract.json"), R"({"entries": {}})");
  broken.write(broken.data_path("audio_contract.json"), AUDIO.dump());
  // A fresh registry keeps the needs registered for the shipped files out of this run.
  DataCheck::Registry strict;
  NotificationCheck::add_needs(strict, broken);
  faults = DataCheck::check(tables, strict);
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults[0].file, "notification_contract.json");
}

}  // namespace
}  // namespace tovel
