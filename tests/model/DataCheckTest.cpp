/*
 * Runs the data checks over the shipped tables and rules, then over copies with something damaged,
 * and looks for a fault that names the right file and carries the expected words. Damage is done
 * in memory, on Value copies handed to DataCheck::check, or on disk, in temporary folders read
 * through check_files or RuntimeState::load_data. The broken cases lean on the shipped data: the
 * row numbers and counts in their expected words hold while the tables keep their present size.
 * The user folder is temporary too, and some tests end by requiring that it is still empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/Json.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"
#include "model/DataTables.hpp"
#include "model/RuntimeState.hpp"
#include "model/ShippedDataFixture.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

namespace fs = std::filesystem;

using test::names;

// The faults of the files on disk and those of the loaded tables are joined into one list, so a
// failure prints both in a single summary.
TEST(DataCheck, ShippedDataPasses) {
  test::TempDir user;
  LocalFiles files(test::data_dir().string(), user.str());
  auto registry = DataCheck::standard_registry();
  auto faults = DataCheck::check_files(files, registry);
  auto more = DataCheck::check(test::shipped_tables(), registry);
  faults.insert(faults.end(), more.begin(), more.end());
  EXPECT_TRUE(faults.empty()) << DataCheck::summary(faults);
}

TEST(DataCheck, EveryShippedDataFileParsesToAnObject) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(test::data_dir())) {
    // Other files may lie in the data folder; they are passed over and do not add to the count.
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function named text instead of reading the file.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto parsed = json::parse(text, &error);
    // An assertion, because the lines below dereference parsed and must not run when the text
    // failed to parse.
    ASSERT_TRUE(parsed.has_value()) << entry.path() << ": " << error;
    // The achievement catalogue is the one list.
    if (entry.path().filename() == "achievements.json") EXPECT_TRUE(parsed->is_array());
    else EXPECT_TRUE(parsed->is_object()) << entry.path();
    ++count;
  }
  // Guards the loop itself: an empty data folder would otherwise pass without one file having been
  // parsed.
  EXPECT_GE(count, 2);
}

// Hands the comparison to the build script's --check mode and trusts its exit status, where 0
// means the committed files are current. A machine without python3 skips the test, so a pass
// elsewhere says nothing about that machine.
TEST(DataCheck, CommittedDataMatchesAFreshBuild) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  // The fixture folder lies two levels below the project root. The path is made canonical before
  // it goes into the shell command, and the single quotes there keep a path with spaces in one
  // piece.
  fs::path root = fs::weakly_canonical(test::fixture_dir() / ".." / "..");
  std::string command = "python3 '" + (root / "tools" / "databuild" / "build.py").string() + "' --check";
  EXPECT_EQ(std::system(command.c_str()), 0) << "data/legacy_tables.json or data/p1_rules.json is stale";
}

// One damage and the fault it must raise. The damage gets both values, so a case may change the
// tables, the rules or both; file and words must be found together in the same fault.
struct BrokenCase {
  const char* name;
  std::function<void(Value& tables, Value& rules)> damage;
  const char* file;
  const char* words;
};

// Returns a reference into the given tables, so an edit through it lands in the caller's copy.
// Neither look-up is tested for null: the table must exist and have a "rows" entry.
Value& rows_of(Value& tables, const char* table) { return *find(*find(tables, table), "rows"); }

TEST(DataCheck, BrokenCopiesFailNamingFileAndFault) {
  // Indexes here count from 0 while the fault texts count from 1: rows[7] is reported as "row 8",
  // and constant 61 is rows[60][0]. Erasing index 1604 removes the last of 1605 rows, hence "has
  // 1604 rows". The 1e-300 cases are above zero yet still refused, because the limit for
  // sale_seconds is 1 and not merely a positive number.
  const BrokenCase cases[] = {
      {"sale step zero", [](Value&, Value& r) { r["sale_seconds"] = 0; }, DataCheck::RULES_FILE, "sale_seconds"},
      {"negative visitor unit", [](Value&, Value& r) { r["visitor_counter_seconds"] = -60; }, DataCheck::RULES_FILE,
       "visitor_counter_seconds"},
      {"threshold as text", [](Value&, Value& r) { r["empty_visitor_threshold"] = "5"; }, DataCheck::RULES_FILE,
       "empty_visitor_threshold"},
      {"threshold missing", [](Value&, Value& r) { r.erase("occupied_visitor_threshold"); }, DataCheck::RULES_FILE,
       "occupied_visitor_threshold"},
      {"sale step 1e-300", [](Value&, Value& r) { r["sale_seconds"] = 1e-300; }, DataCheck::RULES_FILE,
       "\"sale_seconds\" is 1e-300, must be a number of at least 1"},
      {"visitor unit half a second", [](Value&, Value& r) { r["visitor_counter_seconds"] = 0.5; },
       DataCheck::RULES_FILE, "visitor_counter_seconds"},
      {"threshold 1e-300", [](Value&, Value& r) { r["occupied_visitor_threshold"] = 1e-300; }, DataCheck::RULES_FILE,
       "occupied_visitor_threshold"},
      {"warehouse capacity 1e308",
       [](Value& t, Value&) { rows_of(t, "保存_数据表_Table")[7][0] = 1e308; }, DataCheck::TABLES_FILE,
       "row 8: warehouse capacity"},
      {"warehouse capacity -1", [](Value& t, Value&) { rows_of(t, "保存_数据表_Table")[7][0] = -1; },
       DataCheck::TABLES_FILE, "row 8: warehouse capacity"},
      {"no sanctuary", [](Value&, Value& r) { r.erase("sanctuary"); }, DataCheck::RULES_FILE, "sanctuary"},
      {"constant 61 above 2", [](Value& t, Value&) { rows_of(t, "1_常量配置表_Table")[60][0] = 3; },
       DataCheck::TABLES_FILE, "constant 61"},
      {"constant 58 zero", [](Value& t, Value&) { rows_of(t, "1_常量配置表_Table")[57][0] = "0"; },
       DataCheck::TABLES_FILE, "constant 58"},
      {"contracts gone", [](Value& t, Value&) { t.erase("3_签约配置表_Table"); }, DataCheck::TABLES_FILE,
       "\"3_签约配置表_Table\" is missing"},
      {"one item row short", [](Value& t, Value&) { rows_of(t, "3_道具配置表_Table").erase(1604); },
       DataCheck::TABLES_FILE, "has 1604 rows, needs exactly 1605"},
      {"data template short", [](Value& t, Value&) { rows_of(t, "保存_数据表_Table").erase(65); },
       DataCheck::TABLES_FILE, "保存_数据表_Table"},
      {"help topics short", [](Value& t, Value&) { rows_of(t, "1_帮助配表_Table").erase(15); },
       DataCheck::TABLES_FILE, "1_帮助配表_Table"},
      {"qualification 0", [](Value& t, Value&) { rows_of(t, "3_签约配置表_Table")[3][3] = 0; },
       DataCheck::TABLES_FILE, "row 4: qualification 0"},
      {"contract names no drink", [](Value& t, Value&) { rows_of(t, "3_签约配置表_Table")[0][5] = 45; },
       DataCheck::TABLES_FILE, "row 1: drink 45"},
      {"tavern sells nothing", [](Value& t, Value&) { rows_of(t, "3_酒吧等级配置表_Table")[0][0] = 0; },
       DataCheck::TABLES_FILE, "3_酒吧等级配置表_Table row 1"},
      {"opening line cut off", [](Value& t, Value&) {
         // Cells 0 to 35 stay, which makes the 36 cells the fault text reports.
         Value& row = rows_of(t, "1_翻译文本表_Table")[0];
         row.erase(row.begin() + 36, row.end());
       },
       DataCheck::TABLES_FILE, "row 1 has 36 cells"},
      {"speech pool counts a blank row",
       [](Value& t, Value&) { rows_of(t, "1_翻译文本表_Table")[2][6] = ""; }, DataCheck::TABLES_FILE,
       "speech column 7"},
      {"rows not a list", [](Value& t, Value&) { (*find(t, "3_灯光配置表_Table"))["rows"] = 8; },
       DataCheck::TABLES_FILE, "\"3_灯光配置表_Table\" has no row list"},
      {"item condition text blank", [](Value& t, Value&) { rows_of(t, "1_翻译文本表_Table")[148][0] = ""; },
       DataCheck::TABLES_FILE, "row 149 is blank"},
      {"stat line without its value", [](Value& t, Value&) { rows_of(t, "1_翻译文本表_Table")[172][0] = "攻击"; },
       DataCheck::TABLES_FILE, "row 173 has no"},
      {"member row short", [](Value& t, Value&) { rows_of(t, "保存_角色表_Table")[0].erase(80); },
       DataCheck::TABLES_FILE, "not 81"},
  };
  auto registry = DataCheck::standard_registry();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh copies for each case, so one case's damage cannot reach the next or the shared shipped
    // tables.
    Value tables = test::shipped_tables().tables();
    Value rules = test::shipped_tables().rules();
    c.damage(tables, rules);
    auto faults = DataCheck::check(DataTables::from_values(std::move(tables), std::move(rules)), registry);
    // One matching fault is enough. A single damage may break several checks, so the number of
    // faults is left open here.
    EXPECT_TRUE(names(faults, c.file, c.words)) << DataCheck::summary(faults);
  }
}

// The damage piles up: the rules file stays cut while the tables and then the visual contract are
// removed. That is why the first step can ask for exactly one fault, and the later steps look for
// a named fault among several.
TEST(DataCheck, DamagedFilesOnDisk) {
  test::TempDir data;
  test::TempDir user;
  for (const char* name : {DataCheck::TABLES_FILE, DataCheck::RULES_FILE, DataCheck::VISUAL_CONTRACT_FILE,
                           "runes033.json", "encounter034.json", "encounter035.json", "growth_transfer037.json"})
    fs::copy_file(test::data_dir() / name, data.path() / name);
  {
    // The stream has its own block so that it is closed, and the text is on disk, before
    // check_files reads the file. The text stops after a comma with the object still open, so it
    // cannot parse.
    std::ofstream cut(data.path() / DataCheck::RULES_FILE, std::ios::trunc);
    cut << "{\"sale_seconds\": 60,";
  }
  LocalFiles files(data.str(), user.str());
  auto faults = DataCheck::check_files(files, DataCheck::standard_registry());
  // Must stop the test on failure, since faults[0] is read next.
  ASSERT_EQ(faults.size(), 1u) << DataCheck::summary(faults);
  EXPECT_EQ(faults[0].file, DataCheck::RULES_FILE);
  EXPECT_NE(faults[0].what.find("does not parse"), std::string::npos);

  fs::remove(data.path() / DataCheck::TABLES_FILE);
  faults = DataCheck::check_files(files, DataCheck::standard_registry());
  EXPECT_TRUE(names(faults, DataCheck::TABLES_FILE, "missing"));
  // The save check reads the visual contract: without it nothing could be saved safely.
  fs::remove(data.path() / DataCheck::VISUAL_CONTRACT_FILE);
  faults = DataCheck::check_files(files, DataCheck::standard_registry());
  EXPECT_TRUE(names(faults, DataCheck::VISUAL_CONTRACT_FILE, "missing"));
  EXPECT_TRUE(fs::is_empty(user.path()));  // nothing written
}

// A requirement added after standard_registry() takes part in the same check run. All three
// additions are chosen to fail on the shipped data: a row past the table's end, a table that does
// not exist, and a constant below the limit.
TEST(DataCheck, LaterModulesExtendTheRegistry) {
  auto registry = DataCheck::standard_registry();
  registry.require_row("3_阵型配置表_Table", 11);
  registry.require_table("4_新表_Table");
  registry.add_check("custom", [](const DataTables& d, DataCheck::Faults& out) {
    if (d.constant(124) < 100) out.push_back({DataCheck::TABLES_FILE, "too few shop goods"});
  });
  auto faults = DataCheck::check(test::shipped_tables(), registry);
  EXPECT_TRUE(names(faults, DataCheck::TABLES_FILE, "\"3_阵型配置表_Table\" row 11 is missing"));
  EXPECT_TRUE(names(faults, DataCheck::TABLES_FILE, "\"4_新表_Table\" is missing"));
  EXPECT_TRUE(names(faults, DataCheck::TABLES_FILE, "too few shop goods"));
}

// The first fault decides the file and the player's message, while the log line carries both
// faults. With no faults the message is empty, so an empty message can be read as nothing to stop
// for.
TEST(DataCheck, StopErrorForThePlayerAndTheLog) {
  DataCheck::Faults faults = {{DataCheck::RULES_FILE, "\"sale_seconds\" is 0, must be a number above 0"},
                              {DataCheck::TABLES_FILE, "table \"X\" is missing"}};
  auto e = DataCheck::stop_error(faults);
  EXPECT_EQ(e.file, DataCheck::RULES_FILE);
  EXPECT_NE(e.message.find("p1_rules.json"), std::string::npos);
  EXPECT_NE(e.message.find("游戏无法启动"), std::string::npos);
  // rfind with position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(e.log_line.rfind("DATA_CHECK_FAILED {", 0), 0u);
  EXPECT_NE(e.log_line.find("sale_seconds"), std::string::npos);
  // Quotes inside a fault text arrive in the log line with a backslash before them.
  EXPECT_NE(e.log_line.find("table \\\"X\\\" is missing"), std::string::npos) << e.log_line;
  EXPECT_TRUE(DataCheck::stop_error({}).message.empty());
}

// What the game runs at start-up: the shipped files, their contracts and tables.
TEST(DataCheck, ShippedDataPassesTheStartUpCheck) {
  test::TempDir user;
  LocalFiles files(test::data_dir().string(), user.str());
  DataTables data;
  std::string error;
  ASSERT_TRUE(RuntimeState::load_data(files, data, &error)) << error;
}

// A shipped contract that is gone is reported as missing, not as damaged.
TEST(DataCheck, StartUpTellsAMissingContractFromADamagedOne) {
  // Both folders are created inside the loop, so the damaged run starts again from a complete
  // copy.
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "damaged");
    test::TempDir data_dir;
    test::TempDir user;
    for (const auto& entry : fs::directory_iterator(test::data_dir()))
      fs::copy_file(entry.path(), data_dir.path() / entry.path().filename());
    const fs::path contract = data_dir.path() / "notification_contract.json";
    if (missing) {
      fs::remove(contract);
    } else {
      // The unnamed stream is destroyed at the end of this statement, which closes the file before
      // load_data opens it.
      std::ofstream(contract, std::ios::trunc) << "{\"entries\":";
    }
    LocalFiles files(data_dir.str(), user.str());
    DataTables data;
    std::string error;
    EXPECT_FALSE(RuntimeState::load_data(files, data, &error));
    // The whole sentence is compared, because it is the text the player gets.
    EXPECT_EQ(error, missing ? "缺少游戏数据文件「notification_contract.json」，游戏无法启动。请重新安装游戏后再试。"
                             : "游戏数据文件「notification_contract.json」已损坏，游戏无法启动。请重新安装游戏后再试。");
  }
}

TEST(DataCheck, StartUpRefusesDataTheRulesCannotUse) {
  test::TempDir data_dir;
  test::TempDir user;
  for (const auto& entry : fs::directory_iterator(test::data_dir()))
    fs::copy_file(entry.path(), data_dir.path() / entry.path().filename());
  {
    // Well-formed JSON, so the refusal comes from checking the values and not from parsing. The
    // object also lacks "sanctuary", which the check asks for, so the test looks for sale_seconds
    // in the log line and does not count faults.
    std::ofstream rules(data_dir.path() / DataCheck::RULES_FILE, std::ios::trunc);
    rules << R"({"sale_seconds": 0, "visitor_counter_seconds": 60, "empty_visitor_threshold": 5,
                "occupied_visitor_threshold": 15, "recruitment_fee_factor": 1})";
  }
  LocalFiles files(data_dir.str(), user.str());
  DataTables data;
  std::string error;
  EXPECT_FALSE(RuntimeState::load_data(files, data, &error));
  EXPECT_FALSE(error.empty());
  // The details stay in data.load_error() after load_data has returned false.
  EXPECT_NE(data.load_error().log_line.find("sale_seconds"), std::string::npos) << data.load_error().log_line;
  EXPECT_TRUE(fs::is_empty(user.path()));
}

}  // namespace
}  // namespace tovel
