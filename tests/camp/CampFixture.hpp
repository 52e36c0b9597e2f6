#pragma once
// A model on the shipped tables whose save slot runs the real save check, for
// the camp service tests: every state they build is one the game can save.
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/RuntimeState.hpp"
#include "model/SaveCheckFixture.hpp"
#include "platform/Files.hpp"
#include "world/World.hpp"

namespace tovel::test {

// A member of the given kind (1 warrior, 2 teacher) at level 20, appended.
inline int64_t add_member(RuntimeState& m, int64_t kind) {
  Value raw = Value::array();
  for (int i = 0; i < 81; ++i) raw.push_back(0);
  const int64_t uid = m.next_id++;
  raw[0] = (kind == 2 ? "教官" : "勇者") + std::to_string(uid);
  raw[1] = uid;
  raw[2] = 1;
  raw[3] = 20;  // level
  raw[5] = kind;
  raw[7] = 30;
  raw[9] = 50;
  raw[11] = 40;
  raw[12] = 500;
  raw[52] = "375,688";
  for (int i = 53; i <= 60; ++i) raw[static_cast<size_t>(i)] = 1;
  raw[77] = "clother_7";
  raw[78] = "hair_1";
  raw[79] = "face_1";
  raw[80] = "clother_7";
  m.members.push_back(m.member_from_raw(raw, uid));
  return uid;
}

// A party of exactly `warriors` warriors.
inline std::vector<int64_t> party(RuntimeState& m, int warriors) {
  m.members = Value::array();
  m.equipped = Value::object();
  std::vector<int64_t> uids;
  for (int i = 0; i < warriors; ++i) uids.push_back(add_member(m, 1));
  return uids;
}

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
