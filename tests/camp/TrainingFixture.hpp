#pragma once
// A training floor over the shipped data: tables can be patched before the
// model is built, the roster is set by the test, and the save slot runs the
// real save check, so every state a test builds is one the game can save.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataRows.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/RuntimeState.hpp"
#include "model/SaveCheckFixture.hpp"
#include "model/SaveValidation.hpp"
#include "platform/Files.hpp"
#include "world/World.hpp"

namespace tovel::test {

struct Floor {
  FakeClock clock{1767225600, 480};
  MemoryFiles files;
  std::unique_ptr<RuntimeState> model;
  Value tables = shipped_tables().tables();
  const Value& rules = shipped_tables().rules();
  MemorySaveBackend* slot = nullptr;  // owned by the model

  // A new game, or with `payload` a model that loads it from its slot.
  RuntimeState& build(const Value& payload = Value()) {
    DataTables data = shipped_tables();
    data.mutable_tables() = tables;
    data.reindex();
    ModelOptions options;
    options.load_existing = !payload.is_null();
    auto backend = checked_slot(rules);
    if (!payload.is_null()) backend->set_load(payload);
    slot = backend.get();
    model = World::open(std::move(data), std::move(backend), clock, files, std::move(options));
    return *model;
  }
  RuntimeState& m() { return model ? *model : build(); }

  // A full 81-cell warrior (kind 1) or teacher (kind 2) put into the party.
  int64_t add(int64_t kind, int64_t role, const Value& cells = Value::object()) {
    RuntimeState& s = m();
    Value raw = Value::array();
    for (int i = 0; i < 81; ++i) raw.push_back(0);
    const int64_t uid = s.next_id++;
    raw[0] = (kind == 2 ? "教官" : "勇者") + std::to_string(uid);
    raw[1] = uid;
    raw[2] = role;
    raw[3] = 1;
    raw[5] = kind;
    raw[52] = "375,688";
    for (int i = 53; i <= 60; ++i) raw[static_cast<size_t>(i)] = 1;
    raw[77] = "clother_7";
    raw[78] = "hair_1";
    raw[79] = "face_1";
    raw[80] = "clother_7";
    if (kind == 1) {
      raw[6] = 50;    // IQ
      raw[7] = 10;    // courage
      raw[8] = 100;   // hp
      raw[9] = 50;    // level cap
      raw[10] = 5;    // growth
      raw[11] = 20;   // attack
      raw[12] = 100;  // hp base
      raw[14] = 2;    // the job's two skills
      raw[15] = 1;
      raw[16] = 2;
      raw[23] = 1;
      raw[24] = 1;
      raw[31] = 1;
      raw[32] = 1;
    } else {
      raw[6] = 1000;  // patience
      raw[8] = 30;    // lesson experience
    }
    for (const auto& [k, v] : cells.items()) raw[std::stoul(k)] = v;
    s.members.push_back(s.member_from_raw(raw, uid));
    Growth::refresh_member(s, s.members.back());
    return uid;
  }
  // Replaces the party with `warriors` warriors and `teachers` teachers
  // (warriors first) and gives a charge.
  std::vector<int64_t> party(int warriors, int teachers) {
    RuntimeState& s = m();
    s.members = Value::array();
    s.equipped = Value::object();
    s.selected_member = 0;
    std::vector<int64_t> uids;
    for (int i = 0; i < warriors; ++i) uids.push_back(add(1, 1 + i % 4));
    for (int i = 0; i < teachers; ++i) uids.push_back(add(2, 2));
    s.set_data_value(data_row::TRAINING_CHARGES, 3);
    return uids;
  }
  Value& member(int64_t uid) {
    for (Value& v : m().members)
      if (get_int(v, "uid") == uid) return v;
    ADD_FAILURE() << "no member " << uid;
    static Value none;
    return none;
  }
  Value& raw(int64_t uid) { return member(uid)["raw"]; }

  bool saveable() { return SaveValidation::valid_payload(m().snapshot(), slot->check_data()); }
  // Saves (as on pause, with the running session), then loads what was written.
  RuntimeState& reload() {
    EXPECT_TRUE(m().checkpoint(true)) << m().last_error;
    const Value stored = slot->stored();
    return build(stored);
  }
};

}  // namespace tovel::test
