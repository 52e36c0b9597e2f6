#pragma once
// The shipped data, loaded once per test program the way a model loads it
// (tables, rules, tuning files, notices, achievements) and through the
// checks every module shares: tests read it everywhere and the load is the
// slow part. The one definition for every test program.
#include <string>

#include <gtest/gtest.h>

#include "model/DataCheck.hpp"
#include "model/DataTables.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

inline const DataTables& shipped_tables() {
  static const DataTables data = [] {
    TempDir user;
    LocalFiles files(data_dir().string(), user.str());
    DataTables d;
    std::string error;
    EXPECT_TRUE(RuntimeState::load_data(files, d, &error, {}, nullptr)) << error;
    return d;
  }();
  return data;
}

}  // namespace tovel::test
