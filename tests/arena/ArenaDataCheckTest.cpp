// What the arena needs of the shipped data, and the faults a broken table raises.
#include <functional>

#include <gtest/gtest.h>

#include "arena/ArenaDataCheck.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"
#include "model/ShippedDataFixture.hpp"

namespace tovel {
namespace {

using test::names;

// Rune rows whose target column (11) passes `which` get `column` instead.
std::function<void(Value&)> retarget_runes(std::function<bool(int64_t id, int64_t column)> which, int64_t column) {
  // Both arguments are captured by value because the returned function runs after this one has
  // ended.
  return [which, column](Value& t) {
    Value& rows = t["1_符文配置表_Table"]["rows"];
    // Ids count from 1 and rows from 0, so row i is judged as id i + 1: `id > 45` first holds at i
    // = 45.
    for (size_t i = 0; i < rows.size(); ++i)
      if (which(static_cast<int64_t>(i) + 1, as_int(rows[i][10]))) rows[i][10] = column;
  };
}

// The unchanged tables must pass first, so that a fault found in a later case can be put down to
// that case's damage.
TEST(ArenaDataCheck, ShippedDataPassesAndGeneratorNeedsAreEnforced) {
  const DataCheck::Registry registry = test::registry_with(ArenaDataCheck::add_needs);
  const auto shipped = DataCheck::check(test::shipped_tables(), registry);
  EXPECT_TRUE(shipped.empty()) << DataCheck::summary(shipped);
  struct Case {
    const char* name;
    std::function<void(Value& t)> damage;
    const char* words;
  };
  // The damage indexes rows from 0 while the expected words count from 1: rows[11] is row 12 and
  // rows[16] is row 17.
  const Case cases[] = {
      {"a fixed character of the wrong job", [](Value& t) { t["2_特定角色表_Table"]["rows"][11][2] = 5; },
       "row 12 must be a warrior of job 19"},
      {"a fixed teacher", [](Value& t) { t["2_特定角色表_Table"]["rows"][16][5] = 2; }, "row 17 must be a warrior"},
      {"no level-cap trait",
       [](Value& t) {
         // Rows go from the end, so the first 90 keep their places.
         Value& rows = t["2_角色特性配置表_Table"]["rows"];
         while (rows.size() > 90) rows.erase(rows.size() - 1);
       },
       "trait 95"},
      {"no rune for column 35", retarget_runes([](int64_t, int64_t c) { return c == 35; }, 1), "targets column 35"},
      {"no late rune", retarget_runes([](int64_t id, int64_t) { return id > 45; }, 1), "above id 45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto faults = DataCheck::check(test::damaged(test::shipped_tables(), c.damage), registry);
    EXPECT_TRUE(names(faults, c.words)) << DataCheck::summary(faults);
  }
}

}  // namespace
}  // namespace tovel
