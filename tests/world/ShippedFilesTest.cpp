// How a missing or damaged shipped file is worded at start-up.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/Log.hpp"
#include "model/DataTables.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"
#include "world/World.hpp"

namespace tovel {
namespace {

// The shipped data folder copied into memory, less `left_out`.
MemoryFiles shipped_without(const std::string& left_out) {
  MemoryFiles files;
  LocalFiles data{test::data_dir().string(), "/unused"};
  for (const auto& entry : std::filesystem::directory_iterator(test::data_dir())) {
    const std::string name = entry.path().filename().string();
    if (name == left_out) continue;
    if (auto bytes = data.read(entry.path().string())) files.write(files.data_path(name), *bytes);
  }
  return files;
}

TEST(ShippedFiles, AMissingFileIsMissingAndNamedOnce) {
  for (const std::string name : {"achievements.json", "audio_contract.json"}) {
    SCOPED_TRACE(name);
    MemoryFiles files = shipped_without(name);
    DataTables tables;
    std::string error;
    LogCapture log;
    ASSERT_FALSE(World::load_data(files, tables, &error));
    EXPECT_EQ(error, "缺少游戏数据文件「" + name + "」，游戏无法启动。请重新安装游戏后再试。");
    const std::string& line = tables.load_error().log_line;
    const std::string fault = "\"" + name + ": missing\"";
    const size_t first = line.find(fault);
    ASSERT_NE(first, std::string::npos) << line;
    EXPECT_EQ(line.find(fault, first + 1), std::string::npos) << "listed twice: " << line;
  }
}

// The leaderboard ids come with the data: an id that is set must be one the
// platform could know, else the game does not start; no file at all leaves
// every board unconfigured.
TEST(ShippedFiles, ABoardIdThatIsSetMustBeEighteenLowerCaseLettersOrDigits) {
  struct Case {
    const char* boards;
    const char* fault;
  };
  for (const Case& c : {Case{nullptr, nullptr}, Case{R"({"tower":"","wealth":"abcdefghij01234567"})", nullptr},
                        Case{R"({"wealth":"ABCDEFGHIJ01234567"})", "wealth\\\" has an id other than 18"},
                        Case{R"({"tower":"abc"})", "tower\\\" has an id other than 18"}, Case{R"({"tower":7})", "not a text"},
                        Case{R"({"towers":""})", "unknown board"}, Case{"[1,2", "taptap_boards.json"}}) {
    SCOPED_TRACE(c.boards ? c.boards : "no file");
    MemoryFiles files = shipped_without("taptap_boards.json");
    if (c.boards) files.write(files.data_path("taptap_boards.json"), c.boards);
    DataTables tables;
    std::string error;
    LogCapture log;
    EXPECT_EQ(World::load_data(files, tables, &error), c.fault == nullptr) << error;
    if (!c.fault) continue;
    const std::string& line = tables.load_error().log_line;
    EXPECT_NE(line.find("taptap_boards.json"), std::string::npos) << line;
    EXPECT_NE(line.find(c.fault), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace tovel
