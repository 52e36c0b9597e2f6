#pragma once
// Models over the shipped data for the member, team and recruitment rules:
// tables can be patched cell by cell before the model is built, the clock is
// pinned and the save slot lives in memory.
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/RuntimeState.hpp"
#include "world/World.hpp"
#include "model/SaveValidation.hpp"
#include "platform/Files.hpp"
#include "model/SaveCheckFixture.hpp"
#include "model/ShippedDataFixture.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

// Sets cell (row, column), both from 1, of a table record, growing the row.
inline void set_cell(Value& tables, const std::string& table, int64_t row, int64_t column, const Value& v) {
  Value& rows = tables[table]["rows"];
  while (static_cast<int64_t>(rows.size()) < row) rows.push_back(Value::array());
  Value& r = rows[static_cast<size_t>(row - 1)];
  while (static_cast<int64_t>(r.size()) < column) r.push_back(0);
  r[static_cast<size_t>(column - 1)] = v;
}

struct Heroes {
  FakeClock clock{1767225600, 480};
  MemoryFiles files;
  std::unique_ptr<RuntimeState> model;
  Value tables = shipped_tables().tables();
  Value rules = shipped_tables().rules();
  Value tuning = shipped_tables().file("runes033.json");
  Value balance;  // null: the live balance set
  Value achievements = Value::array();  // the catalogue the data carries; none by default
  MemorySaveBackend* slot = nullptr;  // owned by the model

  // A new game, or with `payload` a model that loads it from its slot.
  RuntimeState& build(const Value& payload = Value()) {
    DataTables data = DataTables::from_values(tables, rules);
    data.set_file("runes033.json", tuning);
    // Every file the real load reads with the tables but the rune tuning,
    // which a test may patch.
    for (const char* file : RuntimeState::TUNING_FILES)
      if (std::string_view(file) != RuntimeState::RUNE033_FILE) data.set_file(file, shipped_tables().file(file));
    data.set_achievements(achievements);
    ModelOptions options;
    options.load_existing = !payload.is_null();
    if (!balance.is_null()) options.candidate = balance;
    // Saves go through the real save check, as in the game.
    auto backend = std::make_unique<MemorySaveBackend>("/user/saves/tovel_v1.json", check_data());
    if (!payload.is_null()) backend->set_load(payload);
    slot = backend.get();
    model = World::open(std::move(data), std::move(backend), clock, files, std::move(options));
    return *model;
  }
  RuntimeState& m() { return model ? *model : build(); }
  // The store's check data for a model on the shipped data: its visual
  // contract (the actors the battle spawns) and the shrine rules.
  SaveCheckData check_data() const {
    SaveCheckData data = fixture_check_data(rules);
    data.visual_contract = shipped_tables().file("battle_visual_contract.json");
    return data;
  }

  // A full 81-cell warrior (kind 1) or teacher (kind 2) put into the party.
  Value& add(int64_t kind, int64_t role, const Value& cells = Value::object()) {
    RuntimeState& s = m();
    Value raw = Value::array();
    for (int i = 0; i < 81; ++i) raw.push_back(0);
    const int64_t uid = s.next_id++;
    raw[0] = (kind == 2 ? "教官" : "勇者") + std::to_string(uid);
    raw[1] = uid;
    raw[2] = role;
    raw[3] = 1;
    raw[5] = kind;
    raw[9] = 50;
    raw[52] = "375,688";
    for (int i = 53; i <= 60; ++i) raw[static_cast<size_t>(i)] = 1;
    raw[77] = "clother_7";
    raw[78] = "hair_1";
    raw[79] = "face_1";
    raw[80] = "clother_7";
    for (const auto& [k, v] : cells.items()) raw[std::stoul(k)] = v;
    s.members.push_back(s.member_from_raw(raw, uid));
    return s.members.back();
  }

  bool saveable() {
    return SaveValidation::valid_payload(m().snapshot(), check_data());
  }
};

}  // namespace tovel::test
