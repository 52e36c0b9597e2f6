/*
 * Checks the tables that the camp windows read: the shipped data must pass, and a copy with one
 * crafted flaw must produce a fault naming its row, columns or kind. Notices are held outside the
 * tables, so that case edits them separately.
 */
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
  // The indexes here count from 0 while the faults count from 1: rows[71] is reported as row 72.
  const test::DamageCase cases[] = {
      {"a countdown without its caption", [](Value& t) { t["1_翻译文本表_Table"]["rows"][71][0] = ""; }, "row 72"},
      {"a departure without its question", [](Value& t) { t["1_提示文本表_Table"]["rows"][36][0] = ""; }, "row 37"},
      {"a formation without its members", [](Value& t) { t["3_阵型配置表_Table"]["rows"][0].erase(11); }, "columns 1, 2 and 9 to 12"},
      {"a commission kind with no icon", [](Value& t) { t["1_英数对应表_Table"]["rows"][0][6] = 5; }, "kind 5"},
      {"a commission kind of no kind", [](Value& t) { t["1_英数对应表_Table"]["rows"][1][7] = 0; }, "kind 0"},
  };
  test::expect_shipped_passes_and_cases_named(test::shipped_tables(), registry, cases);
  // A notice the windows show must be in the contract.
  DataTables data = test::shipped_tables();
  // Edits a copy and hands it back through set_notifications, leaving the shared shipped tables as
  // they were.
  Value entries = data.notifications();
  entries.erase("14");
  data.set_notifications(entries);
  EXPECT_TRUE(names(DataCheck::check(data, registry), "notice 14")) << "the departure banner";
}

}  // namespace
}  // namespace tovel
