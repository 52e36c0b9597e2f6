/*
 * Saves a dungeon run in mid-motion, loads the payload into a second model and demands that both
 * carry on identically; it also checks that a payload damaged by a single edit is refused.
 * VisualRun adds the visual tables to the hero fixture, drives the moving parts step by step and
 * can swap its model for one opened from a payload. The tests install the tables with contracts()
 * before starting the dungeon, while reload() installs them for itself.
 */
#include <gtest/gtest.h>

#include "dungeon/BattleRecords.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "dungeon/VisualObjects.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/SaveValidation.hpp"

namespace tovel::test {
namespace {

struct VisualRun : Heroes {
  void contracts() {
    for (const char* file : {BattleVisuals::FILE, BattleVisuals::BIRTH_FILE, BattleVisuals::COLLISION_FILE})
      m().mutable_data().set_file(file, shipped_tables().file(file));
  }
  // The save check as the real store runs it, with the shipped visual contract.
  SaveCheckData check() {
    SaveCheckData d;
    d.visual_contract = shipped_tables().file(BattleVisuals::FILE);
    d.sanctuary_rules = get(rules, "sanctuary");
    return d;
  }
  // Loads `payload` from a slot that runs the real save check.
  RuntimeState& reload(const Value& payload) {
    // The tables are rebuilt from the fixture's values and rules, so files set through contracts()
    // on the old model do not carry over and are set again.
    DataTables data = DataTables::from_values(tables, rules);
    for (const char* file : {"runes033.json", "encounter034.json", "encounter035.json", "growth_transfer037.json",
                             BattleVisuals::FILE, BattleVisuals::BIRTH_FILE, BattleVisuals::COLLISION_FILE})
      data.set_file(file, shipped_tables().file(file));
    ModelOptions options;
    options.load_existing = true;
    auto backend = std::make_unique<MemorySaveBackend>("/user/saves/tovel_v1.json", check());
    // The payload is handed over before World::open, which takes the backend away; `slot` is read
    // before that move because `backend` is null afterwards.
    backend->set_load(payload);
    slot = backend.get();
    model = World::open(std::move(data), std::move(backend), clock, files, std::move(options));
    return *model;
  }
  // The clock goes forward first, then these four parts move in a fixed order. The full dungeon
  // step is not run here.
  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      m().dungeon["elapsed"] = get_real(m().dungeon, "elapsed") + Dungeon::STEP;
      ModelHost host(m());
      VisualObjects::prepare(host);
      MonsterMotion::step(m(), m().dungeon["monster"], Dungeon::STEP);
      MonsterFeedback::step(m(), m().dungeon["monster"]);
      StrikePresentation::step(m(), Dungeon::STEP);
    }
  }
};

// nlohmann::json keeps object keys sorted, so values that differ only in key order compare equal.
// Array order still counts.
nlohmann::json sorted(const Value& v) { return nlohmann::json::parse(v.dump()); }

TEST(VisualSave, ARunWithObjectsEntriesAndRecordsSavesAndStepsTheSameAfterLoading) {
  VisualRun t;
  RuntimeState& s = t.m();
  t.contracts();
  const int64_t a = get_int(t.add(1, 1), "uid");
  t.add(1, 5);
  s.checkpoint();
  ASSERT_TRUE(Dungeon::start(s)) << s.last_error;
  ModelHost host(s);
  VisualObjects::prepare(host);
  MonsterMotion::begin(s, s.dungeon["monster"], 1);
  s.dungeon["monster"]["x"] = 900.0;
  BattleRecords::begin_record(s);
  t.steps(212);  // past the fall: the boss record opens, the dust flies
  const int64_t target = get_int(s.dungeon["monster"], "uid");
  Value& shot = VisualObjects::spawn(host, 20, 300, 760, a, target, 1, "projectile");
  shot["aim_x"] = 910.0;
  // The strike rides on the shot as not yet presented, which gives the save a nested record to
  // carry.
  shot["strike"] = {{"outcome", "hit"}, {"damage", 30.0}, {"critical", true}, {"skill", 3},
                    {"attacker_x", 280.0}, {"presented", false}};
  Value& pet = VisualObjects::spawn(host, 184, 400, 739, a, 0, 1, "pet");
  pet["remaining"] = 6.0;
  pet["duration_clock"] = 0.0;
  pet["target_x"] = 400.0;
  VisualObjects::spawn(host, 190, 200, 779, a, 0, 1, "whale");
  VisualObjects::heart(host, {375, 600});
  VisualObjects::revival_dot(host, s.dungeon["units"][std::to_string(a)]);
  MonsterFeedback::hit(s, s.dungeon["monster"], 300);
  s.dungeon["achievement_quest_intact"] = true;
  BattleRecords::record_unit(s, a, "downed");
  t.steps(20);
  // Without these checks, two empty records could compare equal below and prove nothing.
  EXPECT_TRUE(has(s.dungeon, "shake"));
  EXPECT_TRUE(has(s.dungeon, "achievement_boss"));
  EXPECT_FALSE(get_array(s.dungeon["visuals"], "objects").empty());

  const Value payload = s.snapshot();
  ASSERT_TRUE(SaveValidation::valid_payload(payload, t.check()));

  VisualRun again;
  // Going through text limits the second model to what JSON can carry.
  again.reload(Value::parse(payload.dump()));
  ASSERT_EQ(get_text(again.m().dungeon, "state"), "running");
  t.steps(150);
  again.steps(150);
  EXPECT_EQ(sorted(get(again.m().dungeon, "visuals")), sorted(get(s.dungeon, "visuals")));
  EXPECT_EQ(sorted(get(again.m().dungeon, "monster")), sorted(get(s.dungeon, "monster")));
  // Equal generator states mean that later draws will agree too, not just the values compared
  // above.
  EXPECT_EQ(again.m().rng.state(), s.rng.state());
  EXPECT_TRUE(SaveValidation::valid_payload(again.m().snapshot(), t.check()));
}

TEST(VisualSave, AnObjectOfAnUnknownActorIsADamagedSave) {
  VisualRun t;
  RuntimeState& s = t.m();
  t.contracts();
  t.add(1, 1);
  s.checkpoint();
  ASSERT_TRUE(Dungeon::start(s));
  ModelHost host(s);
  VisualObjects::spawn(host, 1, 0, 0);
  Value payload = s.snapshot();
  ASSERT_TRUE(SaveValidation::valid_payload(payload, t.check()));
  payload["dungeon"]["visuals"]["objects"][0]["actor"] = 4444;
  EXPECT_FALSE(SaveValidation::valid_payload(payload, t.check()));
  // A fresh snapshot drops the bad actor, so the refusal below comes from the pending entry, whose
  // value is false.
  payload = s.snapshot();
  payload["dungeon"]["achievement_pending"] = {{"D01", false}};
  EXPECT_FALSE(SaveValidation::valid_payload(payload, t.check()));
}

}  // namespace
}  // namespace tovel::test
