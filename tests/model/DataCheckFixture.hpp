#pragma once
// What the data-check tests share: a registry with one module's checks and
// a look for the fault a damaged table should raise.
#include <string>

#include "model/DataCheck.hpp"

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

}  // namespace tovel::test
