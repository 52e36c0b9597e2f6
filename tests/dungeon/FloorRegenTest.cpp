#include <string>

#include <gtest/gtest.h>

#include "dungeon/BattleStep.hpp"
#include "dungeon/FloorEffects.hpp"
#include "dungeon/HazardFixture.hpp"

namespace tovel::test {
namespace {

// Which regen a unit heals by: the one its own unit captured, and only when
// the unit is found under its uid's digits and stands for a real member.
TEST(FloorEffects, RegenComesFromTheMembersOwnCapturedUnit) {
  struct Case {
    const char* name;
    double captured;  // the unit's equipment_parameters.regen; negative: none recorded
    bool rekey;       // filed under a key that is not its uid's digits
    bool stranger;    // a uid no member has
    double healed;
  };
  const Case cases[] = {
      {"captured regen heals", 50, false, false, 50},
      {"no captured regen, no gear", -1, false, false, 0},
      {"zero captured regen", 0, false, false, 0},
      {"a key that names no member: the gear decides", 50, true, false, 0},
      {"no member behind the unit", 50, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HazardRun t;
    RuntimeState& s = t.run({});
    Value unit = t.unit(0);
    const std::string key = t.m().dungeon["units"].begin().key();
    s.dungeon["units"].erase(key);
    const double max_hp = get_real(unit, "max_hp");
    unit["hp"] = max_hp / 4;
    unit["regen_clock"] = Dungeon::REGEN_INTERVAL - BattleStep::STEP;
    unit["equipment_parameters"].erase("regen");
    if (c.captured >= 0) unit["equipment_parameters"]["regen"] = c.captured;
    std::string filed = key;
    if (c.rekey) filed = "0" + key;
    if (c.stranger) {
      unit["uid"] = 987654;
      filed = "987654";
    }
    s.dungeon["units"][filed] = unit;

    Dungeon::periodic_step(s);
    const Value& after = get_object(get_object(s.dungeon, "units"), filed);
    EXPECT_EQ(get_real(after, "hp"), max_hp / 4 + c.healed);
    // The clock restarts whether it fired or there is nothing to heal by.
    EXPECT_EQ(get_real(after, "regen_clock"), 0.0);
    EXPECT_TRUE(get(after, "regen_clock").is_number_float());
  }
}

}  // namespace
}  // namespace tovel::test
