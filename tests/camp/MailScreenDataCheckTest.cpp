/*
 * Checks that the shipped tables satisfy the needs Dispatch registers, and that breaking one text
 * cell or switching off one notice yields a problem naming the exact place.
 */
#include <functional>

#include <gtest/gtest.h>

#include "camp/Dispatch.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "model/DataCheckFixture.hpp"

namespace tovel {
namespace {

using test::names;

TEST(MailScreenDataCheck, ShippedDataPassesAndEachNeedRefusesACraftedTable) {
  const DataCheck::Registry registry = test::registry_with(Dispatch::add_data_needs);
  // Cells are addressed from 0 while the expected message counts rows from 1, so the edit of
  // rows[33] must be reported as row 34.
  const test::DamageCase cases[] = {
      {"a book without its next-page label", [](Value& t) { t["1_翻译文本表_Table"]["rows"][33][0] = ""; }, "row 34"},
      {"a letter without its gold caption", [](Value& t) { t["1_翻译文本表_Table"]["rows"][220][0] = ""; }, "row 221"},
      {"a dispatch question without the name", [](Value& t) { t["1_提示文本表_Table"]["rows"][2][0] = "确定吗？"; },
       "row 3"},
      {"a rank without a name", [](Value& t) { t["3_功勋配置表_Table"]["rows"][4][0] = ""; }, "row 5: the rank"},
  };
  test::expect_shipped_passes_and_cases_named(test::shipped_tables(), registry, cases);
  // The notices the book and the report window give must be there and on.
  for (const char* id : {"55", "120"}) {
    // Loading the tables anew in each pass keeps notice 55 on while 120 is tested.
    DataTables data = test::shipped_tables();
    Value entries = data.notifications();
    entries[id]["enabled"] = false;
    data.set_notifications(entries);
    EXPECT_TRUE(names(DataCheck::check(data, registry), std::string("notice ") + id)) << id;
  }
}

}  // namespace
}  // namespace tovel
