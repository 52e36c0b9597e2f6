#pragma once
// A running tower run with chosen floor affixes, its heroes placed by hand,
// for the floor hazards' rules.
#include <string>
#include <utility>
#include <vector>

#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/RunFixture.hpp"
#include "dungeon/VisualObjects.hpp"

namespace tovel::test {

struct HazardRun : RunFixture {
  // Affixes as {id, level}; heroes is the number of warriors (1 to 4).
  RuntimeState& run(const std::vector<std::pair<int64_t, int64_t>>& affixes, int heroes = 2) {
    RuntimeState& s = m();
    for (int i = 0; i < heroes; ++i) add(1, 1 + i % 4);
    s.checkpoint();
    EXPECT_TRUE(Dungeon::start(s)) << s.last_error;
    Value effects = Value::array();
    for (const auto& [id, level] : affixes) effects.push_back({{"id", id}, {"level", level}});
    s.dungeon["effects"] = std::move(effects);
    DungeonHazards::refresh(s);
    return s;
  }
  // The i-th hero unit in unit order.
  Value& unit(size_t i = 0) {
    auto it = m().dungeon["units"].begin();
    std::advance(it, static_cast<long>(i));
    return *it;
  }
  Value& hazard(int64_t serial) {
    for (Value& h : m().dungeon["hazards"])
      if (get_int(h, "serial") == serial) return h;
    static Value none = Value::object();
    return none;
  }
  // A hazard placed at a point; its serial.
  int64_t place(int64_t affix, int64_t actor, double x, double y, const std::string& kind = "trap") {
    ModelHost host(m());
    Value* h = DungeonHazards::record(host, affix, actor, x, y, kind);
    EXPECT_NE(h, nullptr);
    return h ? get_int(*h, "serial") : 0;
  }
  void truce(double seconds) { m().dungeon["essence"]["timers"]["truce"] = seconds; }
};

}  // namespace tovel::test
