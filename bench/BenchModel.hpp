#pragma once
// A new game on the shipped data with a memory save slot, the starting
// point most benchmarks dress up before they time anything.
#include <memory>
#include <string>

#include "base/Clock.hpp"
#include "model/DataTables.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Files.hpp"
#include "world/World.hpp"

namespace tovel::bench {

// Null when the data does not load; the benchmark then has nothing to time.
inline std::unique_ptr<RuntimeState> new_game(Files& files, Clock& clock) {
  DataTables tables;
  std::string error;
  if (!World::load_data(files, tables, &error)) return nullptr;
  ModelOptions options;
  options.load_existing = false;
  return World::open(std::move(tables), std::make_unique<MemorySaveBackend>(), clock, files, options);
}

}  // namespace tovel::bench
