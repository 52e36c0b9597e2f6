#pragma once
// Tables for the duel tests: a pinned copy of the three tables the duel
// reads, so golden duels change only when the duel itself does, and the
// shipped ones for the screens.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "arena/DuelBattle.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

inline const arena::DuelTables& duel_tables() {
  static const arena::DuelTables tables = [] {
    std::ifstream in(fixture("arena/duel_tables.json"));
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto t = arena::DuelTables::from_legacy(Value::parse(text.str()), &error);
    if (!t) ADD_FAILURE() << error;
    return t ? *t : arena::DuelTables{};
  }();
  return tables;
}

// The duel tables as the game ships them, for the duel screens' tests.
inline const arena::DuelTables& shipped_duel_tables() {
  static const arena::DuelTables t = [] {
    std::ifstream in(data_dir() / "legacy_tables.json");
    std::stringstream text;
    text << in.rdbuf();
    auto loaded = arena::DuelTables::from_legacy(Value::parse(text.str()));
    EXPECT_TRUE(loaded);
    return loaded ? *loaded : arena::DuelTables{};
  }();
  return t;
}

inline arena::RosterEntry entry(int64_t role, int64_t talent = 0, int64_t tx = 3750, int64_t ty = 6880) {
  arena::RosterEntry e;
  e.role = role;
  e.talent = talent;
  e.tactic_x = tx;
  e.tactic_y = ty;
  return e;
}

// How many randf() draws lead from `before` to `after` (-1 past `limit`).
inline int64_t draws_between(const Rng& before, const Rng& after, int64_t limit = 64) {
  Rng r = before;
  for (int64_t n = 0; n <= limit; ++n) {
    if (r.state() == after.state()) return n;
    r.randf();
  }
  return -1;
}

}  // namespace tovel::test
