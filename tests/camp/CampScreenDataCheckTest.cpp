#include <functional>

#include <gtest/gtest.h>

#include "camp/CampScreenDataCheck.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"

namespace tovel {
namespace {

using test::names;

TEST(CampScreenDataCheck, ShippedDataPassesAndEachNeedRefusesACraftedTable) {
  const DataCheck::Registry registry = test::registry_with(CampScreenDataCheck::add_needs);
  const auto shipped = DataCheck::check(test::shipped_tables(), registry);
  EXPECT_TRUE(shipped.empty()) << DataCheck::summary(shipped);
  struct Case {
    const char* name;
    std::function<void(Value& t)> damage;
    const char* words;
  };
  const Case cases[] = {
      {"a countdown without its caption", [](Value& t) { t["1_翻译文本表_Table"]["rows"][71][0] = ""; }, "row 72"},
      {"a departure without its question", [](Value& t) { t["1_提示文本表_Table"]["rows"][36][0] = ""; }, "row 37"},
      {"a formation without its members", [](Value& t) { t["3_阵型配置表_Table"]["rows"][0].erase(11); }, "columns 1, 2 and 9 to 12"},
      {"a commission kind with no icon", [](Value& t) { t["1_英数对应表_Table"]["rows"][0][6] = 5; }, "kind 5"},
      {"a commission kind of no kind", [](Value& t) { t["1_英数对应表_Table"]["rows"][1][7] = 0; }, "kind 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto faults = DataCheck::check(test::damaged(test::shipped_tables(), c.damage), registry);
    EXPECT_TRUE(names(faults, c.words)) << DataCheck::summary(faults);
  }
  // A notice the windows show must be in the contract.
  DataTables data = test::shipped_tables();
  Value entries = data.notifications();
  entries.erase("14");
  data.set_notifications(entries);
  EXPECT_TRUE(names(DataCheck::check(data, registry), "notice 14")) << "the departure banner";
}

}  // namespace
}  // namespace tovel
