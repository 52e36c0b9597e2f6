// The start-up data check builds a new game from the save templates and
// refuses data whose new game the save would refuse: without it one bad
// template cell leaves a game that can never be saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/Rng.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"
#include "model/DataTables.hpp"
#include "model/RuntimeState.hpp"
#include "model/ShippedDataFixture.hpp"
#include "model/SaveStore.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"
#include "world/World.hpp"

namespace tovel {
namespace {

const SaveCheckData& check_data() {
  static const SaveCheckData data = [] {
    test::TempDir user;
    LocalFiles files(test::data_dir().string(), user.str());
    SaveCheckData out;
    EXPECT_TRUE(load_check_data(files, test::shipped_tables().rules(), out));
    return out;
  }();
  return data;
}

Value& rows_of(Value& tables, const std::string& table) { return *find(*find(tables, table), "rows"); }

// Everything the start-up check refuses, templates included.
DataCheck::Faults start_up_faults(const DataTables& data) {
  static const DataCheck::Registry registry = World::data_registry();
  DataCheck::Faults faults = DataCheck::check(data, registry);
  if (faults.empty()) faults = World::check_new_game(data, check_data());
  return faults;
}

// A first start as the live game makes it, on the real store: true when the
// new game was saved.
bool first_start_saves(const DataTables& data, std::string* why) {
  FakeClock clock;
  MemoryFiles files;
  const std::string slot = files.user_path("saves/tovel_v1.json");
  auto store = std::make_unique<SaveStore>(files, clock, slot, check_data());
  SaveStore* raw = store.get();
  auto model = World::open(data, std::move(store), clock, files, ModelOptions{});
  *why = model->last_error.empty() ? raw->error() : model->last_error;
  return files.exists(slot) && !model->read_only && SaveStore(files, clock, slot, check_data()).load_slot().size() > 0;
}

TEST(NewGameCheck, ShippedTemplatesMakeASaveableNewGame) {
  EXPECT_TRUE(World::check_new_game(test::shipped_tables(), check_data()).empty());
  std::string why;
  EXPECT_TRUE(first_start_saves(test::shipped_tables(), &why)) << why;
}

// Cells the save check fixes that the table checks alone let through.
TEST(NewGameCheck, TemplateCellsTheSaveRefusesStopTheStart) {
  struct Case {
    const char* what;
    const char* table;
    size_t row, cell;
    Value bad;
  };
  const std::vector<Case> cases = {
      {"help flag an object", "保存_帮助配表_Table", 0, 0, Value::object()},
      {"help flag 0.5", "保存_帮助配表_Table", 3, 0, 0.5},
      {"rune count -5", "保存_符文数量表_Table", 0, 0, -5},
      {"warehouse capacity an object", data_row::TABLE, 7, 0, Value::object()},
      {"warehouse capacity 1e400 as text", data_row::TABLE, 7, 0, "1e400"},
      {"warehouse capacity 1e308", data_row::TABLE, 7, 0, 1e308},
      {"warehouse capacity 501", data_row::TABLE, 7, 0, 501},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Value tables = test::shipped_tables().tables();
    rows_of(tables, c.table)[c.row][c.cell] = c.bad;
    DataTables data = DataTables::from_values(std::move(tables), test::shipped_tables().rules());
    DataCheck::Faults faults = start_up_faults(data);
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.front().file, DataCheck::TABLES_FILE);
    EXPECT_NE(DataCheck::stop_error(faults).message.find("legacy_tables.json"), std::string::npos);
  }
}

// A huge capacity in a save (or a template the check did not bound) must not
// size the warehouse table: the snapshot clamps the padding.
TEST(NewGameCheck, SnapshotPaddingIsClamped) {
  FakeClock clock;
  MemoryFiles files;
  ModelOptions options;
  options.load_existing = false;
  auto model = World::open(test::shipped_tables(), nullptr, clock, files, options);
  model->set_data_value(data_row::WAREHOUSE_CAPACITY, Value(1e12));
  Value payload = model->snapshot();
  const Value& warehouse = get(get(payload, "saved"), "保存_仓库表_Table");
  EXPECT_EQ(warehouse.size(), static_cast<size_t>(data_row::WAREHOUSE_CAPACITY_MAX));
  EXPECT_FALSE(SaveValidation::valid_payload(payload, check_data()));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t SWEEP_SHARE = 400;  // each edit builds two games, far slower under the sanitizers
#else
constexpr int64_t SWEEP_SHARE = 40;
#endif

// One bad value in one template cell at a time. No edit may pass the start-up
// check and still leave a first start unable to save. The suite samples a
// seeded share of the cells; TOVEL_FULL_SWEEP=1 runs every cell and value.
TEST(NewGameCheck, SingleCellSweepOverTheSaveTemplates) {
  const bool full = std::getenv("TOVEL_FULL_SWEEP") != nullptr;
  const std::vector<Value> bad = {Value::object(), "文本", -5, 1e308, "1e400", nullptr, 0.5};
  Rng rng;
  rng.set_seed(20260107);
  int edits = 0, refused = 0;
  for (auto it = test::shipped_tables().tables().begin(); it != test::shipped_tables().tables().end(); ++it) {
    if (it.key().rfind("保存_", 0) != 0) continue;
    const Value& rows = get(it.value(), "rows");
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        for (size_t b = 0; b < bad.size(); ++b) {
          // A seeded share of the edits in the suite's run, all in the full one.
          if (!full && rng.randi_range(1, SWEEP_SHARE) != 1) continue;
          ++edits;
          Value tables = test::shipped_tables().tables();
          rows_of(tables, it.key())[r][c] = bad[b];
          DataTables data = DataTables::from_values(std::move(tables), test::shipped_tables().rules());
          std::string what = it.key() + " row " + std::to_string(r + 1) + " cell " + std::to_string(c + 1) + " = " +
                             bad[b].dump();
          if (!start_up_faults(data).empty()) {
            ++refused;
            continue;
          }
          std::string why;
          EXPECT_TRUE(first_start_saves(data, &why)) << what << ": " << why;
        }
      }
    }
  }
  EXPECT_GT(edits, full ? 15000 : 15000 / SWEEP_SHARE / 2);
  RecordProperty("edits", edits);
  RecordProperty("refused", refused);
}

}  // namespace
}  // namespace tovel
