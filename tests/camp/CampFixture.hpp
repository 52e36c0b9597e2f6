#pragma once
// A model on the shipped tables whose save slot runs the real save check, for
// the camp service tests: every state they build is one the game can save.
#include <memory>

#include "base/Clock.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/RuntimeState.hpp"
#include "model/SaveCheckFixture.hpp"
#include "platform/Files.hpp"
#include "world/World.hpp"

namespace tovel::test {

struct Camp {
  FakeClock clock{1767225600, 480};
  MemoryFiles files;
  std::unique_ptr<RuntimeState> model;
  MemorySaveBackend* slot = nullptr;  // owned by the model

  RuntimeState& build(const Value& payload = Value()) {
    ModelOptions options;
    options.load_existing = !payload.is_null();
    auto backend = checked_slot(shipped_tables().rules());
    if (!payload.is_null()) backend->set_load(payload);
    slot = backend.get();
    model = World::open(shipped_tables(), std::move(backend), clock, files, std::move(options));
    return *model;
  }
  RuntimeState& m() { return model ? *model : build(); }

  // Saves, then builds a fresh model from what was written.
  RuntimeState& reload() {
    EXPECT_TRUE(m().checkpoint()) << m().last_error;
    const Value stored = slot->stored();
    return build(stored);
  }
};

}  // namespace tovel::test
