#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "dungeon/BattleVisuals.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/VisualFixture.hpp"
#include "heroes/HeroesFixture.hpp"
#include "model/DataCheck.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {
namespace {

using BattleVisuals::effect_lifetime;
using BattleVisuals::picture;
using BattleVisuals::position_at;

Value object(int64_t actor, const char* kind, double age, Value extra = Value::object()) {
  Value o = {{"id", 1},         {"actor", actor},   {"owner", 0},       {"target", 0},   {"facing", 1},
             {"kind", kind},    {"x", 300.0},       {"y", 750.0},       {"origin_x", 300.0},
             {"origin_y", 750.0}, {"age", age},     {"hit", false},     {"phase", "appear"}, {"clock", 0.0}};
  for (auto it = extra.begin(); it != extra.end(); ++it) o[it.key()] = it.value();
  return o;
}

TEST(BattleVisuals, LifetimesFollowTheFirstRuleThatApplies) {
  FakeHost h;
  const struct {
    int64_t actor;
    double seconds;
  } cases[] = {
      {50, 1.0},    // auxiliary: its ttl
      {71, 0.6},    // float_fade: delay + fade
      {72, 0.7},    // frame_end
      {104, 2.1},   // revive light
      {85, 1.0},    // death smoke
      {103, 1.0},   // revive sparkle
      {9, 0.15},    // four frames at 20 fps
      {64, 0.06},   // a single-frame clip
      {12, 0.06},   // no clip at all
      {999, 0.06},  // not in the contract
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(effect_lifetime(h.contracts(), c.actor), c.seconds) << c.actor;
}

TEST(BattleVisuals, PositionsFollowEachKind) {
  FakeHost h;
  const BattleContracts& c = h.contracts();
  // Debris launched straight up rises, falls back and rests on y = 702.
  Value debris = object(12, "fragment", 0.0, {{"vx", 0.0}, {"vy", 400.0}});
  EXPECT_NEAR(position_at(c, debris, 0.4).y, 750 + 400 * 0.4 - 500 * 0.16, 1e-9);
  EXPECT_DOUBLE_EQ(position_at(c, debris, 1.5).y, 702.0);
  // A boomerang eases out to its aim, turns where its age reached 1 s and is home at 2 s.
  Value boomerang = object(251, "projectile", 0.0, {{"aim_x", 700.0}});
  EXPECT_DOUBLE_EQ(position_at(c, boomerang, 1.0).x, 700.0);
  boomerang["return_x"] = 650.0;
  EXPECT_DOUBLE_EQ(position_at(c, boomerang, 1.5).x, 650.0 + (300.0 - 650.0) * 0.25);
  EXPECT_DOUBLE_EQ(position_at(c, boomerang, 2.0).x, 300.0);
  EXPECT_DOUBLE_EQ(position_at(c, boomerang, 3.0).x, 300.0);
  // A falling bomb follows its motion list.
  Value bomb = object(61, "projectile", 0.5);
  const auto p = position_at(c, bomb);
  EXPECT_NEAR(p.x, 300.0, 1e-9);
  EXPECT_NEAR(p.y, 750 + 500 * 0.5 - 1000 * 0.25 / 2, 1e-9);
  // Auxiliary rises ease out over their duration by the drawn rise.
  Value rise = object(50, "burst", 0.25, {{"rise", 16}});
  EXPECT_NEAR(position_at(c, rise).y, 750 + 16 * 0.75, 1e-9);
  EXPECT_NEAR(position_at(c, rise).x, 300 + 8 * 0.75, 1e-9);
  EXPECT_DOUBLE_EQ(position_at(c, object(50, "burst", 0.25)).y, 750 + 10 * 0.75);
  // Whales swim 300 px/s their way; supply icons rise 50; sparkles climb.
  EXPECT_DOUBLE_EQ(position_at(c, object(190, "whale", 2.0, {{"facing", -1}})).x, -300.0);
  EXPECT_DOUBLE_EQ(position_at(c, object(157, "item", 3.0)).y, 800.0);
  EXPECT_DOUBLE_EQ(position_at(c, object(103, "burst", 0.5)).y, 750 + 125.0);
  // Anything else stays where the store put it.
  EXPECT_DOUBLE_EQ(position_at(c, object(63, "burst", 5.0, {{"x", 10.0}, {"y", 20.0}})).x, 10.0);
}

TEST(BattleVisuals, FloorImpactOnlyForABombDownInsideTheFloor) {
  FakeHost h;
  const BattleContracts& c = h.contracts();
  // Level 710 (top 700 + radius 10); from 750 up at 500 and back: crosses at t = 1 + sqrt(1.08).
  const double at = (-500 - std::sqrt(500.0 * 500 - 2 * -1000 * (750 - 710))) / -1000;
  Value bomb = object(61, "projectile", at + 0.3);
  auto hit = VisualObjects::floor_impact(c, bomb);
  ASSERT_TRUE(hit.found);
  EXPECT_NEAR(hit.at, at, 1e-9);
  EXPECT_NEAR(hit.age, 0.3, 1e-9);
  EXPECT_DOUBLE_EQ(hit.point.y, 710.0);
  // Not yet down, outside the floor box, and an actor without a floor explosion.
  EXPECT_FALSE(VisualObjects::floor_impact(c, object(61, "projectile", at - 0.01)).found);
  EXPECT_FALSE(VisualObjects::floor_impact(c, object(61, "projectile", at + 0.3, {{"origin_x", 1200.0}})).found);
  EXPECT_FALSE(VisualObjects::floor_impact(c, object(60, "projectile", 5.0)).found);
  // Without downward acceleration there is no landing.
  Value contract = fixture_visual_contract_file();
  contract["actors"]["61"]["motion"] = Value::array({Value{{"class", "MoveBehavior"}, {"direction", 270}, {"speed", 10}}});
  BattleContracts flat = BattleContracts::parse(contract, Value::object(), Value::object());
  EXPECT_FALSE(VisualObjects::floor_impact(flat, object(61, "projectile", 50.0)).found);
}

TEST(BattleVisuals, PicturesHoldOrLoopTheirClipAndFadeByKind) {
  FakeHost h;
  const BattleContracts& c = h.contracts();
  EXPECT_EQ(picture(c, object(9, "burst", 0.0)).image, "hit_1");
  EXPECT_EQ(picture(c, object(9, "burst", 0.1)).image, "hit_3");
  EXPECT_EQ(picture(c, object(9, "burst", 5.0)).image, "hit_4");  // no loop: holds the last frame
  EXPECT_EQ(picture(c, object(70, "burst", 0.4)).image, "loop_2");
  EXPECT_EQ(picture(c, object(70, "burst", 0.0)).blend_mode, 2);
  // A pet plays the clip of its phase.
  EXPECT_EQ(picture(c, object(184, "pet", 0.0, {{"phase", "run"}})).image, "run_1");
  EXPECT_EQ(picture(c, object(184, "pet", 0.0, {{"phase", "idle"}})).image, "idle_1");
  EXPECT_EQ(picture(c, object(184, "pet", 1.0, {{"phase", "disappear"}})).image, "vanish_4");
  EXPECT_EQ(picture(c, object(184, "pet", 0.0, {{"phase", "run"}, {"facing", -1}})).facing, -1);
  // Hearts show the image the step keeps; auxiliaries grow and fade.
  EXPECT_EQ(picture(c, object(199, "burst", 0.0, {{"image", "heart_2"}})).image, "heart_2");
  const auto rise = picture(c, object(50, "burst", 0.5));
  EXPECT_DOUBLE_EQ(rise.width, 60.0);
  EXPECT_DOUBLE_EQ(rise.tint.a, 0.25);
  EXPECT_DOUBLE_EQ(picture(c, object(71, "burst", 0.4)).tint.a, 0.5);
  // Debris is a square that shrinks only after 1 s and darkens over 2 s.
  Value debris = object(12, "fragment", 0.9, {{"initial_size", 8}, {"spin", 100}});
  auto early = picture(c, debris);
  EXPECT_EQ(early.primitive, "rect");
  EXPECT_DOUBLE_EQ(early.width, 8.0);
  EXPECT_NEAR(early.rotation, 90 * std::numbers::pi / 180, 1e-9);
  debris["age"] = 1.5;
  EXPECT_DOUBLE_EQ(picture(c, debris).width, 4.0);
  EXPECT_NEAR(picture(c, debris).tint.r, (222 + (107 - 222) * 0.75) / 255, 1e-12);
  // The revive light widens and narrows.
  EXPECT_DOUBLE_EQ(picture(c, object(104, "burst", 1.0)).width, 178.0);
  EXPECT_DOUBLE_EQ(picture(c, object(104, "burst", 2.1)).width, 0.0);
  EXPECT_NEAR(picture(c, object(103, "burst", 0.9, {{"initial_size", 10}, {"final_size", 0}})).tint.a, 0.5, 1e-12);
}

TEST(BattleVisuals, BirthRoutesGiveTheSideAndNothingWhenMissing) {
  FakeHost h;
  const BattleContracts& c = h.contracts();
  ASSERT_NE(BattleVisuals::birth_spec(c, 145, -1), nullptr);
  EXPECT_EQ(BattleVisuals::birth_spec(c, 145, -1)->actor, 252);
  EXPECT_EQ(BattleVisuals::birth_spec(c, 145, 1)->actor, 251);
  EXPECT_EQ(BattleVisuals::birth_spec(c, 6, -1), nullptr);  // that side is missing
  EXPECT_EQ(BattleVisuals::birth_spec(c, 77, 1), nullptr);
}

// ---- the shipped contracts ----

TEST(BattleVisualsData, ShippedContractsPassTheirCheck) {
  const DataTables& data = test::shipped_tables();
  ASSERT_TRUE(data.has_file(BattleVisuals::FILE));
  auto faults = BattleVisuals::check(data);
  EXPECT_TRUE(faults.empty()) << DataCheck::summary(faults);
}

TEST(BattleVisualsData, DamagedContractsAreRefusedNamingFileAndValue) {
  struct Case {
    const char* file;
    const char* path;  // where the damage goes
    Value value;
    const char* words;
  };
  const Case cases[] = {
      {BattleVisuals::FILE, "/actors/9/shake_on_spawn", 3, "shake kind"},
      {BattleVisuals::FILE, "/actors/9/name", nullptr, "has no \"name\""},
      {BattleVisuals::FILE, "/actors/80/auxiliary/rise_min", 99, "rise_min"},
      {BattleVisuals::FILE, "/actors/9/animations/0/fps", 0, "fps"},
      {BattleVisuals::FILE, "/actors/80/auxiliary/duration", -1, "duration"},
      {BattleVisuals::FILE, "/attack_motion/span_constant", 9999, "span_constant"},
      {BattleVisuals::FILE, "/actors/184/animations/3/sequence", 12, "sequence 11"},
      {BattleVisuals::BIRTH_FILE, "/routes/3/left/actor", 777, "actor 777"},
      {BattleVisuals::BIRTH_FILE, "/routes/116/right", nullptr, "skill 116 has no right route"},
      {BattleVisuals::COLLISION_FILE, "/actors/18/polygons/0", Value::array({0, 0, 1, 0, 1}), "even list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DataTables data = test::shipped_tables();
    Value file = data.file(c.file);
    Value::json_pointer at(c.path);
    if (c.value.is_null())
      file.at(at.parent_pointer()).erase(at.back());
    else
      file[at] = c.value;
    data.set_file(c.file, file);
    auto faults = BattleVisuals::check(data);
    bool named = false;
    for (const auto& f : faults) named = named || (f.file == c.file && f.what.find(c.words) != std::string::npos);
    EXPECT_TRUE(named) << DataCheck::summary(faults);
  }
}

TEST(BattleVisualsData, EveryImageTheActorsShowIsDrawn) {
  const BattleContracts& c = BattleVisuals::contracts(test::shipped_tables());
  std::set<std::string> keys = {"heart", "heart_2"};
  for (const auto& [id, a] : c.actors) {
    if (!a.image.empty()) keys.insert(a.image);
    for (const VisualClip& clip : a.clips) keys.insert(clip.frames.begin(), clip.frames.end());
  }
  std::vector<std::string> missing;
  for (const std::string& k : keys)
    if (!std::filesystem::exists(test::assets_dir() / "images" / (k + ".png"))) missing.push_back(k);
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

}  // namespace
}  // namespace tovel::test
