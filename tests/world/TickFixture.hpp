#pragma once
// A small tavern on the fixture tables under tests/fixtures/time, with a
// pinned clock and its save slot in memory; helpers seat members and
// stock drinks without going through the operations under test.
#include <algorithm>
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

inline Value time_fixture(const std::string& name) { return fixture_json("time/" + name); }

inline const DataTables& time_tables() {
  static const DataTables tables = DataTables::from_values(time_fixture("tables.json"), time_fixture("rules.json"));
  return tables;
}

// 2026-01-01 00:00 UTC, 08:00 at +8.
inline constexpr int64_t T0 = 1767225600;

struct Tavern {
  FakeClock clock{T0, 480};
  MemoryFiles files;
  MemorySaveBackend* slot = nullptr;
  std::unique_ptr<RuntimeState> model;

  // A new game; entries of `rules` and `tables` replace the fixture's.
  explicit Tavern(const Value& balance = Value(), const Value& rules = Value::object(),
                  const Value& tables_patch = Value::object()) {
    Value r = time_tables().rules();
    for (const auto& [k, v] : rules.items()) r[k] = v;
    Value t = time_tables().tables();
    for (const auto& [k, v] : tables_patch.items()) t[k] = v;
    DataTables tables = DataTables::from_values(std::move(t), r);
    auto backend = checked_slot(r);
    slot = backend.get();
    ModelOptions options;
    options.load_existing = false;
    if (balance.is_object()) options.candidate = balance;
    model = World::open(std::move(tables), std::move(backend), clock, files, options);
  }
  RuntimeState& m() { return *model; }

  // A member of kind 1 (hero) or 2 (teacher) with the given cells set.
  Value person(int64_t kind, const Value& cells = Value::object()) {
    Value raw = Value::array();
    for (int i = 0; i < 81; ++i) raw.push_back(0);
    const int64_t uid = m().next_id++;
    raw[0] = (kind == 2 ? "教官" : "勇者") + std::to_string(uid);
    raw[1] = uid;
    raw[2] = 1;
    raw[3] = 1;
    raw[5] = kind;
    for (const auto& [k, v] : cells.items()) raw[std::stoul(k)] = v;
    return m().member_from_raw(raw, uid);
  }
  int64_t add_member(int64_t kind, const Value& cells = Value::object()) {
    Value p = person(kind, cells);
    const int64_t uid = get_int(p, "uid");
    if (kind == 2) {
      m().members.push_back(std::move(p));
    } else {
      auto first_teacher = std::find_if(m().members.begin(), m().members.end(),
                                        [](const Value& x) { return get_int(x, "kind") == 2; });
      m().members.insert(first_teacher, std::move(p));
    }
    return uid;
  }
  int64_t add_guest(int64_t kind, int64_t price, const Value& cells = Value::object()) {
    Value p = person(kind, cells);
    p["price"] = price;
    const int64_t uid = get_int(p, "uid");
    m().guests.push_back(std::move(p));
    return uid;
  }
  // Puts the drinks on sale directly, in this order.
  void stock(std::initializer_list<int64_t> indexes) {
    for (int64_t i : indexes) {
      m().drinks[std::to_string(i)] = {{"active", true}, {"quantity", 1}, {"level", 0}};
    }
    m().refresh_stocked();
  }
  int64_t commits(const std::string& event) const {
    int64_t n = 0;
    for (const Value& e : model->events) n += get_text(e, "event") == event ? 1 : 0;
    return n;
  }
};

}  // namespace tovel::test
