#pragma once
// A new game on the shipped data with a memory save slot, the starting
// point most benchmarks dress up before they time anything.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BuildInfo.hpp"

#include "base/Clock.hpp"
#include "model/DataTables.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Files.hpp"
#include "world/World.hpp"

namespace tovel::bench {

// Null when the data does not load; the benchmark then has nothing to time.
// `candidate` is the balance candidate the game opens under (null: none).
inline std::unique_ptr<RuntimeState> new_game(Files& files, Clock& clock, Value candidate = Value()) {
  DataTables tables;
  std::string error;
  if (!World::load_data(files, tables, &error)) return nullptr;
  ModelOptions options;
  options.load_existing = false;
  if (!candidate.is_null()) options.candidate = std::move(candidate);
  // Saves are checked against the shipped check data, as the game's are.
  SaveCheckData check;
  if (!load_check_data(files, tables.rules(), check)) return nullptr;
  return World::open(std::move(tables), std::make_unique<MemorySaveBackend>("memory:slot", std::move(check)), clock,
                     files, options);
}

// Clones of the first warrior until the roster holds `total`; the k-th
// clone takes job `first_job + k` (jobs run 1 to 20).
inline void add_warriors(RuntimeState& m, size_t total, int64_t first_job) {
  if (m.members.empty()) return;
  const Value proto = m.members[0];
  for (int64_t k = 0; m.members.size() < total; ++k) {
    Value raw = get(proto, "raw");
    const int64_t uid = m.next_id++;
    raw[0] = "勇者" + std::to_string(uid);
    raw[1] = uid;
    raw[2] = 1 + (first_job - 1 + k) % 20;
    m.members.push_back(m.member_from_raw(raw, uid));
  }
}

// A run to time: a new game under a home of its own and the fight it goes
// back to (`hold` keeps the fight as it stands, `restore` brings it back).
struct FightRig {
  FakeClock clock{1767225600, 480};
  std::unique_ptr<LocalFiles> files;
  std::unique_ptr<RuntimeState> model;
  Value run;
  uint64_t rng = 0;

  explicit FightRig(const std::string& home)
      : files(std::make_unique<LocalFiles>(build_info::DATA_DIR, home)), model(new_game(*files, clock)) {}
  void hold() {
    run = model->dungeon;
    rng = model->rng.state();
  }
  void restore() {
    model->dungeon = run;
    model->rng.set_state(rng);
  }
};

// The shipped data with user files under a temporary folder of its own name,
// and a new game on them; throws when the data does not load.
struct ShippedGame {
  FakeClock clock;
  std::unique_ptr<LocalFiles> files;
  std::unique_ptr<RuntimeState> model;

  explicit ShippedGame(const std::string& home_name, Value candidate = Value()) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / home_name;
    std::filesystem::create_directories(home);
    files = std::make_unique<LocalFiles>(build_info::DATA_DIR, home.string());
    model = new_game(*files, clock, std::move(candidate));
    if (!model) throw std::runtime_error("the shipped data does not load");
  }
};

}  // namespace tovel::bench
