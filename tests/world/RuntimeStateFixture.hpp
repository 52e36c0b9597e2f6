#pragma once
// Small models for the model's own tests: the fixture tables under
// tests/fixtures/model, a pinned clock, files in memory and a save slot in
// memory that the test can inspect and that runs the real save check.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/RuntimeState.hpp"
#include "model/SaveCheckFixture.hpp"
#include "world/World.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

inline Value read_fixture_json(const std::string& name) { return fixture_json("model/" + name); }

inline const DataTables& fixture_tables() {
  static const DataTables tables =
      DataTables::from_values(read_fixture_json("tables.json"), read_fixture_json("rules.json"));
  return tables;
}

// Everything a model needs, kept alive together.
struct ModelRig {
  FakeClock clock{1767225600, 480};
  MemoryFiles files;
  MemorySaveBackend* slot = nullptr;  // owned by the model
  std::unique_ptr<RuntimeState> model;

  // Builds the model; `prepare` sets up the slot before construction.
  template <typename Prepare>
  RuntimeState& build(ModelOptions options, Prepare&& prepare) {
    auto backend = checked_slot(fixture_tables().rules());
    slot = backend.get();
    prepare(*backend);
    model = World::open(fixture_tables(), std::move(backend), clock, files, std::move(options));
    return *model;
  }
  RuntimeState& build(ModelOptions options = {}) {
    return build(std::move(options), [](MemorySaveBackend&) {});
  }
  // A model that loads `payload` from its slot.
  RuntimeState& load(const Value& payload, bool recovered = false) {
    return build({}, [&](MemorySaveBackend& b) { b.set_load(payload, recovered); });
  }
  // A scratch model: new game, nothing written.
  RuntimeState& scratch() {
    ModelOptions o;
    o.load_existing = false;
    return build(std::move(o));
  }
};

// A played game: a roster with a selected member who is not the first,
// drinks whose sale order differs from their key order, items, guests,
// equipment, events and messages.
inline void make_rich(RuntimeState& m) {
  Value before = m.snapshot();
  Value raw = get(get(m.members, 0), "raw");
  raw[0] = "白羽";
  raw[1] = 9;
  raw[3] = 6;
  m.members.insert(m.members.begin() + 1, m.member_from_raw(raw, 9));
  m.next_id = 12;
  m.selected_member = 1;
  m.gold = 12345.5;
  m.sales = 800.25;
  m.drinks = Value::object();
  m.drinks["2"] = {{"active", true}, {"quantity", 2}, {"level", 1}};
  m.drinks["0"] = {{"active", true}, {"quantity", 5}, {"level", 0}};
  m.drinks["1"] = {{"active", false}, {"quantity", 3}, {"level", 0}};
  m.owned_contracts = {0, 1, 2};
  m.music_owned = {1, 0};
  m.music = 0;
  m.selected_light = 3;
  m.tutorial_step = 4;
  m.recruited = 3;
  m.sale_clock = 12.5;
  m.visitor_clock = 7.0;
  Value guest_raw = Value::array();
  for (int i = 0; i < 81; ++i) guest_raw.push_back(i);
  guest_raw[0] = "旅人";
  guest_raw[5] = 1;
  Value guest = m.member_from_raw(guest_raw, 11);
  guest["price"] = 640;
  m.guests.push_back(guest);
  Value sword = m.item_from_raw(Value::array({6, 80, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}));
  m.inventory.push_back(sword);
  m.equipped["9"] = Value::array({m.item_from_raw(Value::array({4, 50, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  m.craft_output = m.item_from_raw(Value::array({5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  m.arena["team"] = Value::array({9, 1});
  m.arena["rating"] = 1350;
  m.settings["last_record"] = 1;
  m.settings["sfx_volume"] = 0.5;
  m.set_data_value(data_row::TOWER_FLOOR, 40);
  m.set_data_value(data_row::TEAM_EXPERIENCE, 35);
  m.training = finished_training(3, Value::array({1, 9}), Value::array({7}));
  m.next_training_session = 4;
  m.achievement_state["progress"] = {{"gold_income", 0.0}};
  m.rng.set_seed(4242);
  m.rng.randi_range(1, 100);
  ASSERT_TRUE(m.commit(before, "stock", {{"row", 3}, {"charged", 0}}));
}

}  // namespace tovel::test
