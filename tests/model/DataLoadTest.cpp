// What every model gets with its tables at start-up: the notification
// contract and the achievement catalogue, read once into the tables' data.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/Log.hpp"
#include "model/Messages.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

// The shipped data folder copied into memory, so a test may damage a file.
MemoryFiles shipped_data() {
  MemoryFiles files;
  LocalFiles data{test::data_dir().string(), "/unused"};
  for (const auto& entry : std::filesystem::directory_iterator(test::data_dir())) {
    if (auto bytes = data.read(entry.path().string())) {
      files.write(files.data_path(entry.path().filename().string()), *bytes);
    }
  }
  return files;
}

TEST(DataLoad, TheContractAndTheCatalogueComeWithTheTables) {
  MemoryFiles files = shipped_data();
  files.write(files.data_path(RuntimeState::ACHIEVEMENTS_FILE), R"([{"id":"D01","name":"初入高塔"}])");
  DataTables tables;
  std::string error;
  ASSERT_TRUE(RuntimeState::load_data(files, tables, &error)) << error;
  EXPECT_TRUE(tables.notifications().is_object());
  EXPECT_FALSE(tables.notifications().empty());
  EXPECT_EQ(tables.achievements(), Value::array({{{"id", "D01"}, {"name", "初入高塔"}}}));
  // A copy of the data (a scratch model's) carries them along.
  DataTables copy = tables;
  EXPECT_EQ(copy.notifications(), tables.notifications());
  EXPECT_EQ(copy.achievements(), tables.achievements());
}

TEST(DataLoad, ADamagedCatalogueIsReportedAndLeftEmpty) {
  MemoryFiles files = shipped_data();
  files.write(files.data_path(RuntimeState::ACHIEVEMENTS_FILE), "[{\"id\": ");
  DataTables tables;
  LogCapture log;
  std::string error;
  ASSERT_TRUE(RuntimeState::load_data(files, tables, &error)) << error;
  EXPECT_TRUE(tables.achievements().empty());
  EXPECT_TRUE(log.contains("ACHIEVEMENTS_REFUSED"));
}

}  // namespace
}  // namespace tovel
