#pragma once
// The shipped data tables, loaded once per test program: the data checks
// read them in every test and the load is the slow part.
#include <string>

#include <gtest/gtest.h>

#include "model/DataCheck.hpp"
#include "model/DataTables.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

inline const DataTables& shipped_tables() {
  static const DataTables data = [] {
    TempDir user;
    LocalFiles files(data_dir().string(), user.str());
    DataTables d;
    std::string error;
    EXPECT_TRUE(d.load(files, files.data_path(DataCheck::TABLES_FILE), files.data_path(DataCheck::RULES_FILE), &error))
        << error;
    return d;
  }();
  return data;
}

}  // namespace tovel::test
