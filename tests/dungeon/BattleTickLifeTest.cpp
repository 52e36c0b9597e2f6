// Flight, revival and a supply's use in a battle driven by its frames
// alone: after the setup nothing but `tick` moves the run.
#include <gtest/gtest.h>

#include <string>

#include "dungeon/BattleFixture.hpp"
#include "dungeon/BattleLife.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/BattleSupplies.hpp"
#include "model/DataRows.hpp"

namespace tovel::test {
namespace {

struct Ticked : BattleFixture {
  int64_t a = 0, b = 0;
  RuntimeState& run(std::initializer_list<int64_t> traits = {}) {
    a = get_int(warrior(traits), "uid");
    b = get_int(warrior(), "uid");
    RuntimeState& s = start();
    s.dungeon["effects"] = Value::array();
    land_enemies(s);
    // A foe that neither falls nor fells anyone while the test watches.
    Value& foe = s.dungeon["monster"];
    foe["hp"] = 1e9;
    foe["max_hp"] = 1e9;
    foe["attack"] = 0.0;
    Dungeon::sync_monster(s);
    return s;
  }
  // Frames of 1/30 s until `done` holds or `seconds` pass; the phases of
  // hero a on the way, each once.
  template <typename Done>
  std::vector<std::string> tick_until(Done done, double seconds) {
    std::vector<std::string> phases;
    for (double t = 0; t < seconds && !done(); t += 1.0 / 30) {
      BattleStep::tick(m(), 1.0 / 30);
      m().flush_presentations();
      const std::string phase = get_text(unit(a), "phase");
      if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    }
    return phases;
  }
  bool seen(const std::vector<std::string>& phases, const std::string& p) {
    return std::find(phases.begin(), phases.end(), p) != phases.end();
  }
  std::string last_log(const std::string& kind) {
    std::string text;
    for (const Value& line : get_array(m().dungeon, "log"))
      if (get_text(line, "kind") == kind) text = get_text(line, "text");
    return text;
  }
};

TEST(BattleTickLife, ACollapsedHeroHopsFleesAndLeavesTheField) {
  Ticked t;
  RuntimeState& s = t.run();
  t.tick_until([] { return false; }, 0.1);  // the mood takes its first readings
  s.dungeon["armed"] = true;
  Value& ua = t.unit(t.a);
  ua["collapse_range"] = 0;  // nothing left to hold its nerve
  ua["collapse_courage"] = 40;
  ua["collapse_due"] = get_real(s.dungeon, "elapsed");
  const auto phases = t.tick_until([&] { return get_text(t.unit(t.a), "phase") == "fled"; }, 120);
  ASSERT_EQ(get_text(t.unit(t.a), "phase"), "fled");
  EXPECT_TRUE(t.seen(phases, "flee_wait"));
  EXPECT_TRUE(t.seen(phases, "flee"));
  EXPECT_EQ(get_real(t.unit(t.a), "x"), -50);
  EXPECT_EQ(s.data_int(data_row::COLLAPSES), 1);
  bool fled_line = false;
  for (const Value& line : get_array(s.dungeon, "log"))
    fled_line |= get_text(line, "text") == get_text(t.member(t.a), "name") + "已逃离战场";
  EXPECT_TRUE(fled_line);
  EXPECT_EQ(get_text(s.dungeon, "state"), "running") << "a comrade still stands";
  EXPECT_TRUE(t.saveable());
}

TEST(BattleTickLife, AFallenImmortalRisesAtHalfLifeAfterItsRevival) {
  Ticked t;
  RuntimeState& s = t.run();
  t.snap(t.a, 73, 0.5);
  // The revive draw passes: move the generator to such a state.
  for (;;) {
    Rng probe;
    probe.set_state(s.rng.state());
    if (static_cast<double>(probe.randi_range(1, 10000)) <= BattleLife::REVIVE_CHANCE) break;
    s.rng.next_u32();
  }
  Value& ua = t.unit(t.a);
  ua["hp"] = 0.0;
  ua["phase"] = "dead";
  BattleLife::died(s, ua);
  ASSERT_EQ(get_text(t.unit(t.a), "phase"), "revive");
  const double started = get_real(s.dungeon, "elapsed");
  t.tick_until([&] { return get_text(t.unit(t.a), "phase") != "revive"; }, 10);
  EXPECT_NEAR(get_real(s.dungeon, "elapsed") - started, BattleLife::REVIVE_TIME, 0.05);
  const Value& risen = t.unit(t.a);
  EXPECT_EQ(get_text(risen, "phase"), "think");
  EXPECT_NEAR(get_real(risen, "hp"), 0.5 * get_real(risen, "max_hp"), 1e-9);
  EXPECT_FALSE(t.last_log("revived").empty());
  EXPECT_TRUE(t.saveable());
}

TEST(BattleTickLife, AHurtHeroDrinksItsCarriedFlaskOnItsOwn) {
  Ticked t;
  RuntimeState& s = t.run();
  Value& raw = t.member(t.a)["raw"];
  for (int c = 39; c <= 42; ++c) raw[c] = c == 40 ? 10000 : 0;  // always reach for the supply
  const Value& flask = t.carry(t.a, 6, 3);
  const int64_t iid = get_int(flask, "iid");
  Value& ua = t.unit(t.a);
  ua["hp"] = 1.0;
  ua["max_hp"] = 10000.0;
  const auto phases =
      t.tick_until([&] { return s.data_int(data_row::SUPPLIES_USED) > 0; }, 60);
  ASSERT_EQ(s.data_int(data_row::SUPPLIES_USED), 1);
  EXPECT_TRUE(t.seen(phases, "supply"));
  const Value& slot7 = get(Gear::slots(s, t.a), 7);
  EXPECT_EQ(get_int(slot7, "iid"), iid);
  EXPECT_LT(as_real(get(get(slot7, "raw"), 1)), 3) << "a use is spent";
  EXPECT_GT(get_real(t.unit(t.a), "hp"), 1.0) << "the flask healed";
  EXPECT_TRUE(t.saveable());
}

}  // namespace
}  // namespace tovel::test
