/*
 * Exercises DataTables: look-ups by table, row and column that count from 1 and fall back quietly,
 * the index behind them, and loading from two JSON files. Tests that need ready tables get their
 * own from sample(), so a change made in one test does not reach another. The load tests work on
 * files held in memory and compare their contents to show that a refused load writes nothing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/DataTables.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

// Covers the shapes a look-up may meet: rows of unequal length, numbers kept as text, text that is
// no number, and three entries without a usable row list. The third constant's row is empty, so
// constant(3) has no cell to read.
const char* TABLES = R"({
  "T": {"rows": [[1, "12.5", "abc"], [0.5], ["1e3", "x1", "  7", "0x1F", "nan"]]},
  "NoRows": {"category": "save-template"},
  "BadRows": {"rows": 5},
  "NotARecord": [1, 2],
  "1_常量配置表_Table": {"rows": [[10], ["2.5"], []]}
})";

DataTables sample() { return DataTables::from_values(Value::parse(TABLES), Value::parse(R"({"sale_seconds": 60})")); }

TEST(DataTables, LookUps) {
  DataTables t = sample();
  EXPECT_EQ(t.table("T").size(), 3u);
  // All four give an empty array instead of null, so a caller can loop over the result without a
  // test.
  for (const char* name : {"missing", "NoRows", "BadRows", "NotARecord"}) {
    EXPECT_TRUE(t.table(name).is_array()) << name;
    EXPECT_TRUE(t.table(name).empty()) << name;
  }
  // record() asks for less than table(): an object without rows is still a record, but an array is
  // not.
  EXPECT_NE(t.record("NoRows"), nullptr);
  EXPECT_EQ(t.record("NotARecord"), nullptr);
  EXPECT_EQ(t.cell("T", 1, 2), Value("12.5"));
  // Out of range: row 0, column 0, past a short row, past the last row.
  for (auto [row, col] : {std::pair{0, 1}, {1, 0}, {2, 2}, {4, 1}, {-3, -3}}) {
    // A cell out of range is the integer 0, not null.
    const Value& c = t.cell("T", row, col);
    EXPECT_TRUE(c.is_number_integer() && c.get<int64_t>() == 0) << row << "," << col;
  }
  struct Case {
    int row, col;
    double value;
  };
  // Text is read as a decimal number: "1e3" gives 1000 and "  7" gives 7, while "abc", "x1",
  // "0x1F" and "nan" give 0.
  const Case numbers[] = {{1, 1, 1},   {1, 2, 12.5}, {1, 3, 0}, {2, 1, 0.5}, {3, 1, 1000},
                          {3, 2, 0},   {3, 3, 7},    {3, 4, 0}, {3, 5, 0},   {9, 9, 0}};
  for (const auto& c : numbers) EXPECT_DOUBLE_EQ(t.number("T", c.row, c.col), c.value) << c.row << "," << c.col;
  EXPECT_DOUBLE_EQ(t.constant(1), 10);
  EXPECT_DOUBLE_EQ(t.constant(2), 2.5);
  EXPECT_DOUBLE_EQ(t.constant(3), 0);
  EXPECT_DOUBLE_EQ(t.constant(99), 0);
  EXPECT_EQ(get_int(t.rules(), "sale_seconds"), 60);
}

// Compares addresses, not values: look-ups hand out references into the loaded tables, so they are
// valid no longer than the object they came from.
TEST(DataTables, LookUpsShareTheLoadedRows) {
  DataTables t = sample();
  const Value& rows = get(get(t.tables(), "T"), "rows");
  EXPECT_EQ(&t.table("T"), &rows);
  EXPECT_EQ(&t.cell("T", 1, 2), &rows[0][1]);
  EXPECT_EQ(t.record("T"), &get(t.tables(), "T"));
}

// The index refers to the object's own rows. A copy that kept the source's index would be left
// dangling once the original is destroyed.
TEST(DataTables, CopiesAndMovesKeepTheirOwnIndex) {
  auto original = std::make_unique<DataTables>(sample());
  DataTables copy = *original;
  EXPECT_NE(&copy.table("T"), &original->table("T"));
  DataTables assigned;
  assigned = copy;
  original.reset();  // the copies must not point into it
  EXPECT_DOUBLE_EQ(copy.number("T", 1, 2), 12.5);
  EXPECT_DOUBLE_EQ(assigned.number("T", 1, 2), 12.5);
  DataTables moved = std::move(copy);
  EXPECT_DOUBLE_EQ(moved.number("T", 3, 1), 1000);
}

TEST(DataTables, ReindexAfterStructuralChange) {
  DataTables t = sample();
  t.mutable_tables()["New"] = Value::parse(R"({"rows": [["甲"]]})");
  // The index is rebuilt after a table is added and before the next look-up.
  t.reindex();
  EXPECT_EQ(t.cell("New", 1, 1), Value("甲"));
  EXPECT_DOUBLE_EQ(t.number("T", 1, 2), 12.5);
}

struct LoadCase {
  const char* name;
  const char* tables;  // nullptr: absent
  const char* rules;
  const char* bad_file;
  const char* words;  // in the player message
  const char* reason;
};

TEST(DataTables, LoadRefusesAbsentOrDamagedFiles) {
  const LoadCase cases[] = {
      {"tables absent", nullptr, "{}", "/data/legacy_tables.json", "缺少", "missing"},
      {"rules absent", "{}", nullptr, "/data/p1_rules.json", "缺少", "missing"},
      {"tables not JSON", "{\"a\": [1,", "{}", "/data/legacy_tables.json", "已损坏", "not JSON"},
      {"rules not an object", "{}", "[1, 2]", "/data/p1_rules.json", "已损坏", "not a JSON object"},
      {"tables empty file", "", "{}", "/data/legacy_tables.json", "已损坏", "not JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFiles files;
    if (c.tables) files.write("/data/legacy_tables.json", c.tables);
    if (c.rules) files.write("/data/p1_rules.json", c.rules);
    auto before = files.contents();
    // Starts with tables already loaded, so the last check can show that a failed load kept them.
    DataTables t = sample();
    std::string error;
    EXPECT_FALSE(t.load(files, "/data/legacy_tables.json", "/data/p1_rules.json", &error));
    // Drops the six characters of "/data/": the player's message is searched for the bare file
    // name, the log line for the full path.
    std::string name = std::string(c.bad_file).substr(6);
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
    EXPECT_EQ(error, t.load_error().message);
    EXPECT_EQ(t.load_error().file, c.bad_file);
    EXPECT_EQ(t.load_error().log_line.rfind("DATA_LOAD_FAILED {", 0), 0u) << t.load_error().log_line;
    EXPECT_NE(t.load_error().log_line.find(c.bad_file), std::string::npos);
    EXPECT_NE(t.load_error().reason.find(c.reason), std::string::npos) << t.load_error().reason;
    // Nothing written, and the tables held before are untouched.
    EXPECT_EQ(files.contents(), before);
    EXPECT_DOUBLE_EQ(t.number("T", 1, 2), 12.5);
  }
}

TEST(DataTables, LoadReadsBothFiles) {
  MemoryFiles files;
  files.write("/data/legacy_tables.json", R"({"X": {"rows": [["1.5"]]}})");
  files.write("/data/p1_rules.json", R"({"sale_seconds": 30})");
  DataTables t;
  std::string error;
  ASSERT_TRUE(t.load(files, "/data/legacy_tables.json", "/data/p1_rules.json", &error)) << error;
  EXPECT_DOUBLE_EQ(t.number("X", 1, 1), 1.5);
  EXPECT_EQ(get_int(t.rules(), "sale_seconds"), 30);
  EXPECT_TRUE(t.load_error().message.empty());
}

}  // namespace
}  // namespace tovel
