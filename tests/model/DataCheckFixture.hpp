#pragma once
// What the data-check tests share: a registry with one module's checks and
// a look for the fault a damaged table should raise.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <utility>

#include "base/Value.hpp"
#include "model/DataCheck.hpp"
#include "model/DataTables.hpp"

namespace tovel::test {

// The standard checks plus one module's.
inline DataCheck::Registry registry_with(void (*add_needs)(DataCheck::Registry&)) {
  DataCheck::Registry r = DataCheck::standard_registry();
  add_needs(r);
  return r;
}

// Some fault of `file` says `words`.
inline bool names(const DataCheck::Faults& faults, const std::string& file, const std::string& words) {
  for (const auto& f : faults)
    if (f.file == file && f.what.find(words) != std::string::npos) return true;
  return false;
}
inline bool names(const DataCheck::Faults& faults, const std::string& words) {
  return names(faults, DataCheck::TABLES_FILE, words);
}

// A copy of `base` whose tables `damage` changed; the rules and the rune
// tuning file stay as shipped.
inline DataTables damaged(const DataTables& base, const std::function<void(Value&)>& damage) {
  Value tables = base.tables();
  damage(tables);
  DataTables data = DataTables::from_values(std::move(tables), base.rules());
  data.set_file("runes033.json", base.file("runes033.json"));
  return data;
}

// A table damaged on purpose and the words its fault must carry.
struct DamageCase {
  const char* name;
  std::function<void(Value& t)> damage;
  const char* words;
};

// The shipped data passes `registry`, and each damaged copy of it raises
// the fault its case names.
inline void expect_shipped_passes_and_cases_named(const DataTables& shipped, const DataCheck::Registry& registry,
                                                  std::span<const DamageCase> cases) {
  const auto faults = DataCheck::check(shipped, registry);
  EXPECT_TRUE(faults.empty()) << DataCheck::summary(faults);
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto damaged_faults = DataCheck::check(damaged(shipped, c.damage), registry);
    EXPECT_TRUE(names(damaged_faults, c.words)) << DataCheck::summary(damaged_faults);
  }
}

}  // namespace tovel::test
