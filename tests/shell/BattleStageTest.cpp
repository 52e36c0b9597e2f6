// What the battle stage draws of the run's presentation: the shake under
// every y, enemies by their entry and recoil, the floor hazards at their
// depth, the visual objects at their canvas point and the thrown damage
// numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/ViewSupport.hpp"
#include "InputSupport.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/views/BattleScreenState.hpp"

namespace tovel::test {
namespace {

struct StageRig {
  ShellRig rig;
  MainScene* s = nullptr;

  StageRig() {
    rig.use_memory_slot();
    s = &rig.start();
    enter_camp(*s);
    rig.frames(2);
    test::battle_view(*s).start_dungeon();
    for (int i = 0; i < 900 && (s->screen != "battle" || s->battle_transition_active()); ++i) rig.frames(1, 1.0 / 30);
  }
  Value& run() { return s->model->dungeon; }
  void paint() {
    rig.canvas.clear_calls();
    s->paint_on(rig.canvas, [&] { test::battle_view(*s).draw_battle_stage(); });
  }
  std::vector<CanvasCall> textures(const std::string& key) const {
    std::vector<CanvasCall> out;
    for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) {
      if (c.key == key) out.push_back(c);
    }
    return out;
  }
};

TEST(BattleStage, TheShakeMovesTheBackdropGroundAndEnemies) {
  StageRig r;
  ASSERT_EQ(r.s->screen, "battle");
  const Value& enemy = get_object(r.run(), "monster");
  const std::string frame = BattleStep::monster_frame(*r.s->model, enemy, get_real(r.run(), "fraction"));
  r.paint();
  const auto ground = r.textures("ground12_bg");
  const auto foe = r.textures(frame);
  ASSERT_EQ(ground.size(), 1u);
  ASSERT_FALSE(foe.empty());
  EXPECT_DOUBLE_EQ(ground[0].rect.y, 627);

  // A tenth of a second into a blow the whole scene sits `up` pixels higher.
  r.run()["shake"] = {{"at", get_real(r.run(), "elapsed")}, {"kind", 1}, {"up", 12}, {"down", 9}, {"last", 8}};
  r.run()["fraction"] = 0.1;
  EXPECT_NEAR(BattleView::battle_scene_shake(*r.s, 0.1), -12, 1e-9);
  r.paint();
  EXPECT_NEAR(r.textures("ground12_bg")[0].rect.y, 615, 1e-9);
  EXPECT_NEAR(r.textures("ground13_bg")[0].rect.y, 8, 1e-9);
  ASSERT_FALSE(r.textures(frame).empty());
  EXPECT_NEAR(r.textures(frame)[0].rect.y, foe[0].rect.y - 12, 0.5 + 1e-9);
  EXPECT_NEAR(test::battle_view(*r.s).battle_retreat_rect().y, 557 - 12, 1e-9);
}

// Each trap draws on its side of the ground image, centred on its point
// (counted up from the stage's bottom) less the camera, and a hidden one
// not at all.
TEST(BattleStage, HazardsDrawBehindOrBeforeTheGroundAtTheirPoint) {
  StageRig r;
  ASSERT_EQ(r.s->screen, "battle");
  ModelHost host(*r.s->model);
  const SourceContract& contract = DungeonHazards::contract(host);
  r.run()["hazards"] = Value::array();
  int behind = 0, before = 0;
  for (const DungeonHazards::TrapActor& trap : DungeonHazards::TRAPS) {
    ASSERT_NE(DungeonHazards::record(host, trap.affix, trap.actor, 300, 720, "trap"), nullptr) << trap.actor;
    (DungeonHazards::behind_ground(contract, r.run()["hazards"].back()) ? behind : before)++;
  }
  r.paint();
  const auto& calls = r.rig.canvas.calls();
  auto index_of = [&](const std::string& key) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].op == CanvasOp::Texture && calls[i].key == key) return static_cast<long>(i);
    return -1L;
  };
  const long ground = index_of("ground12_bg");
  ASSERT_GE(ground, 0);
  const double camera = test::battle_view(*r.s).battle_camera();
  const double shake = BattleView::battle_scene_shake(*r.s, get_real(r.run(), "fraction"));
  int drawn_behind = 0, drawn_before = 0;
  for (const Value& hazard : get_array(r.run(), "hazards")) {
    const DungeonHazards::Picture p = DungeonHazards::picture(contract, hazard, get_real(r.run(), "fraction"));
    if (p.image.empty()) continue;
    const long at = index_of(std::string(p.image));
    ASSERT_GE(at, 0) << p.image;
    const CanvasCall& c = calls[static_cast<size_t>(at)];
    EXPECT_NEAR(c.rect.x + c.rect.w / 2, p.point.x - camera, 1e-6) << p.image;
    EXPECT_NEAR(c.rect.y + c.rect.h / 2, 1337 - p.point.y + shake, 1e-6) << p.image;
    (DungeonHazards::behind_ground(contract, hazard) ? drawn_behind : drawn_before) += 1;
    EXPECT_EQ(at < ground, DungeonHazards::behind_ground(contract, hazard)) << p.image;
  }
  EXPECT_EQ(drawn_behind + drawn_before, behind + before);
  // No art is missing for any of them.
  EXPECT_TRUE(r.rig.textures.misses().empty());
}

TEST(BattleStage, EnemiesFallInAndRecoilWhereTheEntryPutsThem) {
  StageRig r;
  Value& enemy = r.run()["monster"];
  const std::string frame = BattleStep::monster_frame(*r.s->model, enemy, 0);
  // Still waiting to fall in: not drawn and not a target.
  enemy["entry"] = {{"pending", true}, {"delay", 0.0}};
  r.paint();
  EXPECT_TRUE(r.textures(frame).empty());
  // Falling: its feet follow the entry's curve, not its resting y.
  enemy["entry"] = {{"pending", false}, {"delay", get_real(enemy, "age")}};
  r.run()["fraction"] = 0.15;
  r.paint();
  const ModelHost host(*r.s->model);
  const double h = r.s->model->number(Dungeon::ENEMIES, get_int(enemy, "id"), 5);
  const double feet = MonsterMotion::point_y(host, enemy, 0.15);
  EXPECT_LT(feet, 635);
  ASSERT_FALSE(r.textures(frame).empty());
  EXPECT_NEAR(r.textures(frame)[0].rect.y, std::round(feet - h), 1e-9);
  EXPECT_NEAR(test::battle_view(*r.s).foe_screen_rect(enemy).y, feet - h, 1e-9);
}

TEST(BattleStage, VisualObjectsDrawAtTheirPointAndGlowsAreLeftToTheGlowLayer) {
  StageRig r;
  ModelHost host(*r.s->model);
  const BattleContracts& contracts = VisualObjects::contracts(host);
  // One object of each look: an image, an additive light and a square.
  int64_t image = 0, glow = 0;
  const int64_t square = BattleVisuals::REVIVE_SPARKLE;
  for (const auto& [id, actor] : contracts.actors) {
    if (actor.blend_mode == 2 && !actor.image.empty() && (!glow || id < glow)) glow = id;
    if (actor.blend_mode != 2 && !actor.image.empty() && actor.clips.empty() && (!image || id < image)) image = id;
  }
  ASSERT_TRUE(image && glow);
  // Only these three: the rig's battle has already made objects of its own.
  VisualObjects::clear(host);
  VisualObjects::spawn(*r.s->model, image, 600, 700);
  VisualObjects::spawn(*r.s->model, glow, 600, 700);
  VisualObjects::spawn(*r.s->model, square, 500, 700);
  const Value& objects = get_array(get_object(r.run(), "visuals"), "objects");
  ASSERT_EQ(objects.size(), 3u);
  r.paint();

  const BattleVisuals::Picture shown = BattleVisuals::picture(contracts, objects[0], get_real(r.run(), "fraction"));
  const VisualObjects::Point at = VisualObjects::canvas_point(host, objects[0], get_real(r.run(), "fraction"));
  const auto drawn = r.textures(std::string(shown.image));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_NEAR(drawn[0].rect.x + drawn[0].rect.w / 2, at.x, 1e-9);
  EXPECT_NEAR(drawn[0].rect.y + drawn[0].rect.h / 2, at.y, 1e-9);
  EXPECT_EQ(drawn[0].sprite.flip_h, shown.facing < 0);

  const BattleVisuals::Picture light = BattleVisuals::picture(contracts, objects[1], 0);
  if (light.image != shown.image) {
    EXPECT_TRUE(r.textures(std::string(light.image)).empty());
  }
  EXPECT_EQ(r.rig.canvas.of(CanvasOp::FillPolygon).size(), 1u);

  // The settlement's fragments draw after the run's own objects.
  r.s->state<BattleScreenState>().battle_result_fragments = Value::array({objects[0]});
  r.paint();
  EXPECT_EQ(r.textures(std::string(shown.image)).size(), 2u);
  EXPECT_TRUE(r.rig.textures.misses().empty());
}

TEST(BattleStage, ThrownNumbersFlyFadeAndEndEarlierThanRisingOnes) {
  StageRig r;
  r.run()["fraction"] = 0.0;
  const double camera = test::battle_view(*r.s).battle_camera();
  struct Case {
    double age;
    bool drawn;
    bool faded;
  };
  for (const Case c : {Case{0.3, true, false}, Case{0.7, true, true}, Case{0.85, false, false}}) {
    r.run()["numbers"] = Value::array(
        {Value{{"x", 800.0}, {"y", 520.0}, {"text", "120!"}, {"friendly", false}, {"age", c.age}, {"throw_direction", -1}},
         Value{{"x", 700.0}, {"text", "45"}, {"friendly", false}, {"age", c.age}}});
    r.paint();
    const CanvasCall* thrown = r.rig.canvas.find_text("-120");
    ASSERT_EQ(thrown != nullptr, c.drawn) << c.age;
    // The rising number lives its full 1.2 s.
    ASSERT_NE(r.rig.canvas.find_text("-45"), nullptr) << c.age;
    if (!thrown) continue;
    const VisualObjects::Point fly = StrikePresentation::damage_number_offset(c.age, -1, true);
    const double w = r.rig.canvas.metrics().text_width(FontSlot::HitNumbers, 36, "-120");
    EXPECT_NEAR(thrown->points[0].x, std::round(800 - camera + fly.x - w / 2), 1e-9) << c.age;
    EXPECT_EQ(thrown->size, 36);
    EXPECT_EQ(thrown->color.a < 1, c.faded) << c.age;
  }
}

}  // namespace
}  // namespace tovel::test
