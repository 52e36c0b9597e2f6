// The dungeon's way in and out through the real main scene: the start
// dialog, the run out of the camp, the arrival, the battle screen's targets,
// the retreat, the result screen's exits and chests, and the departure back
// to the camp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "shell/ViewSupport.hpp"
#include "InputSupport.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/CoinRewards.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "model/Messages.hpp"
#include "party/views/ItemTexts.hpp"

namespace tovel::test {
namespace {

BattleScreenState& battle(MainScene& s) { return s.state<BattleScreenState>(); }

template <class Keys>
std::string joined(const Keys& keys) {
  std::string out;
  for (const auto& k : keys) out += std::string(k) + " ";
  return out;
}

MainScene& camp_on_memory(ShellRig& rig) {
  rig.use_memory_slot();
  MainScene& s = rig.start();
  enter_camp(s);
  rig.frames(2);
  return s;
}

// Frames of `step` seconds until `done` holds (at most `limit` seconds).
template <class F>
double run_until(ShellRig& rig, F done, double step = 1.0 / 30, double limit = 30) {
  double t = 0;
  while (!done() && t < limit) {
    rig.frames(1, step);
    t += step;
  }
  return t;
}

// Straight into a running battle, as the confirm dialog would start it.
void enter_running_battle(ShellRig& rig, MainScene& s) {
  test::battle_view(s).start_dungeon();
  run_until(rig, [&] { return s.screen == "battle" && battle(s).battle_arrival_left <= 0; });
  ASSERT_EQ(s.screen, "battle");
}

// Finishes the running run with `reason`, holding `loot` items.
void finish_run(MainScene& s, const std::string& reason, int loot = 0, double gold = 0) {
  RuntimeState& m = *s.model;
  Value before = m.snapshot();
  m.dungeon["gold"] = gold;
  for (int i = 0; i < loot; ++i) {
    Value item = Gear::item(m, 10, "tower");
    Gear::assign_identity(m, item);
    m.dungeon["loot"].push_back(item);
  }
  Dungeon::finish_internal(m, reason);
  ASSERT_TRUE(m.commit(before, "dungeon_retreat"));
}

TEST(BattleApproach, RunnersCameraFramesAndFootsteps) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  BattleApproach a;
  a.begin(*s.model, 620, 1450);
  ASSERT_EQ(a.runners.size(), 1u);
  const BattleApproach::Runner& r = a.runners[0].second;
  EXPECT_DOUBLE_EQ(r.end_x, 1600);
  // Nobody runs longer than the reference run at their own pace.
  EXPECT_LE(a.duration, 815 / (r.speed / std::max(1.0, (r.end_x - r.start.x) / 815)) + 1e-9);
  EXPECT_NEAR(a.duration, r.arrival, 1e-12);
  // The camera eases from the origin to 700 in half a second.
  EXPECT_DOUBLE_EQ(a.camera(0), 620);
  EXPECT_DOUBLE_EQ(a.camera(0.25), 620 + 80 * 0.75);
  EXPECT_DOUBLE_EQ(a.camera(2), 700);
  EXPECT_DOUBLE_EQ(a.point(r, 1e6).x, 1600);
  EXPECT_EQ(a.frame_key(r).rfind("role1_move_", 0), 0u);

  // A long frame: at most two footsteps per runner, and the leftover back.
  int steps = 0;
  const FootstepSink count = [&](const std::string& node, double, double) {
    EXPECT_EQ(node, "A018-B00304");
    ++steps;
  };
  const double leftover = a.advance(a.duration + 0.7, count);
  EXPECT_NEAR(leftover, 0.7, 1e-9);
  EXPECT_LE(steps, 2);
  EXPECT_FALSE(a.active());
  // Small steps sound the feet as they come.
  BattleApproach b;
  b.begin(*s.model, 620, 1450);
  steps = 0;
  for (int i = 0; i < 30; ++i) b.advance(0.02, count);
  EXPECT_GT(steps, 0);
}

TEST(BattleEntry, CampDialogRunOutBlackoutAndStart) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  click(rig, "dungeon");
  ASSERT_EQ(get_text(s.modal, "action"), "dungeon_start");
  EXPECT_NE(get_text(s.modal, "title").find("1"), std::string::npos);
  click(rig, "modal_confirm");
  EXPECT_TRUE(s.state<BattleScreenState>().battle_approach.active());
  EXPECT_TRUE(s.hit_targets().empty());
  const double elapsed_before = get_real(s.model->dungeon, "elapsed");
  // The run-in, then the arrival: nothing runs in the model until the start.
  run_until(rig, [&] { return !s.state<BattleScreenState>().battle_approach.active(); });
  EXPECT_DOUBLE_EQ(battle(s).battle_arrival_left > 0 ? 1 : 0, 1);
  run_until(rig, [&] { return battle(s).battle_arrival_left <= BattleScreenState::BATTLE_ARRIVAL_HOLD; });
  EXPECT_EQ(s.screen, "adventure");  // the black frame shows first
  EXPECT_EQ(get_text(s.model->dungeon, "state"), "idle");
  rig.frames(1);
  EXPECT_EQ(s.screen, "battle");
  EXPECT_TRUE(Dungeon::active(*s.model));
  EXPECT_EQ(get_real(s.model->dungeon, "elapsed"), elapsed_before);
  EXPECT_EQ(get_text(s.notices.source_banner, "text").empty(), false);  // the tower banner
  // The caption shows on black from 1.5 s of arrival, and jitters within 2.5 px.
  run_until(rig, [&] { return battle(s).battle_arrival_left < 2.0; });
  rig.canvas.clear_calls();
  rig.frames(1);
  const CanvasCall* caption = rig.canvas.find_text(test::battle_view(s).battle_arrival_caption());
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->size, 32);
  EXPECT_LE(std::abs(battle(s).battle_caption_shift), 2.5);
  // A second request during the arrival is ignored.
  int extra = 0;
  test::battle_view(s).request_battle_entry([&] { return ++extra > 0; });
  run_until(rig, [&] { return battle(s).battle_arrival_left <= 0; });
  EXPECT_EQ(extra, 0);
  EXPECT_FALSE(s.battle_transition_active());
}

TEST(BattleEntry, LongFramesAndAStartWithoutWarriors) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  // One long frame ends the run-in and hands its leftover to the arrival.
  test::battle_view(s).start_dungeon();
  const double duration = s.state<BattleScreenState>().battle_approach.duration;
  rig.frames(1, duration + 0.4);
  EXPECT_NEAR(battle(s).battle_arrival_left, 3.1, 1e-9);
  // A frame that crosses 1.0 s of arrival is drawn black; the start waits.
  rig.frames(1, 2.0);
  EXPECT_DOUBLE_EQ(battle(s).battle_arrival_left, 2.5);
  EXPECT_FALSE(Dungeon::active(*s.model));
  rig.frames(1, 0.01);
  EXPECT_TRUE(Dungeon::active(*s.model));
  EXPECT_EQ(get_real(s.model->dungeon, "elapsed"), 0.0);  // combat delta 0 in the start frame

  ShellRig other;
  MainScene& t = camp_on_memory(other);
  t.model->members = Value::array();
  test::battle_view(t).start_dungeon();
  EXPECT_FALSE(t.state<BattleScreenState>().battle_approach.active());
  EXPECT_DOUBLE_EQ(battle(t).battle_arrival_left, 3.5);
  run_until(other, [&] { return battle(t).battle_arrival_left <= 0; });
  other.frames(1);
  EXPECT_EQ(t.screen, "adventure");
  EXPECT_EQ(t.notices.toast, "至少需要一名勇者");
}

TEST(BattleScreen, TargetsFollowTheClockAndTheSettlement) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  // Before the first blow: foes but no retreat. The party fights from its
  // first step, so the clock is taken back to unstarted here.
  s.model->dungeon["armed"] = false;
  s.model->dungeon["clock"]["started"] = false;
  s.rebuild();
  EXPECT_EQ(s.find_hit("dungeon_retreat"), nullptr);
  const int64_t foe = get_int(get(s.model->dungeon, "monster"), "uid");
  EXPECT_NE(s.find_hit("battle_foe_" + std::to_string(foe)), nullptr);
  BattleClock::arm(*s.model);
  s.rebuild();
  const HitTarget* retreat = s.find_hit("dungeon_retreat");
  ASSERT_NE(retreat, nullptr);
  const double camera = test::battle_view(s).battle_camera();
  EXPECT_EQ(retreat->rect, (Rect{147 - camera, 557, 132, 50}));
  // The button is drawn on the stage, its label outlined.
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_NE(rig.canvas.find_texture("btn_back"), nullptr);
  EXPECT_NE(rig.canvas.find_text("撤退"), nullptr);
  EXPECT_NE(rig.canvas.find_text("第 1 层"), nullptr);
  // While the timeout settles, no target at all.
  s.model->dungeon["clock"]["timeout_due"] = get_real(s.model->dungeon, "elapsed") + 2.0;
  ASSERT_TRUE(BattleClock::pending(*s.model));
  s.rebuild();
  EXPECT_TRUE(s.hit_targets().empty());
  EXPECT_FALSE(test::battle_view(s).battle_retreat_visible());
}

TEST(BattleScreen, InspectingAFoeShowsItsPanelAndDots) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  const int64_t foe = get_int(get(s.model->dungeon, "monster"), "uid");
  click(rig, "battle_foe_" + std::to_string(foe));
  EXPECT_EQ(battle(s).inspected_foe_uid, foe);
  EXPECT_NE(s.find_hit("battle_foe_tab_" + std::to_string(foe)), nullptr);
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_NE(rig.canvas.find_texture("kulou"), nullptr);
  EXPECT_NE(rig.canvas.find_texture("bar_wide_frame"), nullptr);
  const CanvasCall* dot = rig.canvas.find_texture("touch_point_1");
  ASSERT_NE(dot, nullptr);
  // One dot of one sits on the centre row of the coordinate table.
  EXPECT_NEAR(dot->rect.x, 375 - 15, 1e-9);
  // A tap on empty stage only closes the panel.
  tap(rig, {600, 300});
  EXPECT_EQ(battle(s).inspected_foe_uid, 0);
  // A foe that dies closes its panel in the next frame.
  click(rig, "battle_foe_" + std::to_string(foe));
  s.model->dungeon["monster"]["hp"] = 0;
  rig.frames(1);
  EXPECT_EQ(battle(s).inspected_foe_uid, 0);
  EXPECT_TRUE(rig.textures.misses().empty()) << joined(rig.textures.misses());
}

// A hero about to flee holds the camera: the close-up swallows input and
// hands the scene camera back where the hero stood.
TEST(BattleScreen, CloseUpOnAFleeingHeroAndItsHandBack) {
  struct Case {
    double hero_x, want_camera;
  };
  for (const Case& c : {Case{400, 0}, Case{900, 525}}) {
    ShellRig rig;
    MainScene& s = camp_on_memory(rig);
    enter_running_battle(rig, s);
    Value& units = s.model->dungeon["units"];
    const std::string key = units.begin().key();
    units[key]["phase"] = "flee_wait";
    units[key]["timer"] = BattleMood::FLEE_WAIT;
    units[key]["x"] = c.hero_x;
    s.model->dungeon["mood"]["escaped_uid"] = std::stoll(key);
    ASSERT_TRUE(BattleView::battle_escape_focus(s));
    rig.frames(1);
    EXPECT_FALSE(s.state<BattleScreenState>().escape_camera_layer_visible);  // not before the focus delay
    units[key]["timer"] = BattleMood::FLEE_WAIT - 0.05;
    rig.frames(1);
    EXPECT_TRUE(s.state<BattleScreenState>().escape_camera_layer_visible);
    s.rebuild();
    EXPECT_TRUE(s.hit_targets().empty());
    tap(rig, {600, 300});
    EXPECT_EQ(battle(s).inspected_foe_uid, 0);
    units[key]["phase"] = "think";
    rig.frames(1);
    EXPECT_FALSE(s.state<BattleScreenState>().escape_camera_layer_visible);
    EXPECT_TRUE(s.scene_camera.manual);
    EXPECT_DOUBLE_EQ(s.scene_camera.x, c.want_camera) << c.hero_x;
  }
}

TEST(BattleScreen, EssenceOrbsAreDrawnAndPickedUp) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  // An orb as a fallen hero drops it (spawning one needs an essence rune).
  Value& essence = s.model->dungeon["essence"];
  essence["objects"].push_back({{"id", 1},         {"kind", "heal"},   {"x", 500.0},  {"y", 600.0},
                                {"origin_y", 600.0}, {"distance", 30.0}, {"speed", 40.0}, {"rotation_speed", 90.0},
                                {"age", 0.5}});
  essence["next_id"] = 2;
  s.rebuild();
  const Value& orbs = get_array(get_object(s.model->dungeon, "essence"), "objects");
  ASSERT_EQ(orbs.size(), 1u);
  const std::string id = "essence_" + std::to_string(get_int(orbs[0], "id"));
  ASSERT_NE(s.find_hit(id), nullptr);
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_NE(rig.canvas.find_texture("icon_jinghua"), nullptr);
  click(rig, id);
  EXPECT_TRUE(get_array(get_object(s.model->dungeon, "essence"), "objects").empty());
}

TEST(BattleScreen, BackClosesThePanelThenAsksToRetreatAndLeavesAReadyResult) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  const int64_t foe = get_int(get(s.model->dungeon, "monster"), "uid");
  test::battle_view(s).select_battle_foe(foe);
  auto back = [&] {
    s.handle_back("test");
    rig.clock.advance_seconds(1);  // past the back debounce
  };
  back();
  EXPECT_EQ(battle(s).inspected_foe_uid, 0);
  EXPECT_FALSE(s.modal_open());
  back();
  EXPECT_EQ(get_text(s.modal, "action"), "dungeon_retreat");
  s.close_modal();
  finish_run(s, "timeout");
  rig.frames(1);
  ASSERT_EQ(s.screen, "dungeon_result");
  back();
  EXPECT_GE(battle(s).battle_departure_age, 0);
}

TEST(BattleScreen, HeroPanelShowsIdentityBarsAndDots) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  auto* view = dynamic_cast<BattleView*>(s.feature_view("Battle"));
  ASSERT_NE(view, nullptr);
  const Value member = s.model->members[0];
  EXPECT_TRUE(BattleView::hero_can_show_traits(s, member));
  rig.canvas.clear_calls();
  s.paint_on(rig.canvas, [&] { view->draw_battle_hero(member); });
  EXPECT_NE(rig.canvas.find_text(get_text(member, "name")), nullptr);
  EXPECT_NE(rig.canvas.find_text("生命"), nullptr);
  // The portrait's layers, bottom first, inside its frame; no "0" cell.
  const std::vector<std::string> layers = s.selection.avatar_layers(member);
  ASSERT_FALSE(layers.empty());
  for (const std::string& key : layers) {
    EXPECT_NE(key, "0");
    const CanvasCall* c = rig.canvas.find_texture(key);
    ASSERT_NE(c, nullptr) << key;
    EXPECT_DOUBLE_EQ(c->rect.x, 32);
    EXPECT_DOUBLE_EQ(c->rect.w, 96);
  }
  auto fills = [&] {
    int n = 0;
    for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) n += c.key == "bar_small_fill";
    return n;
  };
  EXPECT_EQ(fills(), 2);  // life and stamina
  EXPECT_NE(rig.canvas.find_texture("touch_point_0"), nullptr);
  // The stamina bar is measured against what resting refills to.
  const double cap = BattleAttack::stamina_recovery_cap(*s.model);
  s.model->dungeon["units"][std::to_string(get_int(member, "uid"))]["stamina"] = cap / 4;
  rig.canvas.clear_calls();
  s.paint_on(rig.canvas, [&] { view->draw_battle_hero(member); });
  const auto bars = rig.canvas.of(CanvasOp::Texture);
  const auto stamina = std::find_if(bars.rbegin(), bars.rend(), [](const CanvasCall& c) { return c.key == "bar_small_fill"; });
  ASSERT_NE(stamina, bars.rend());
  EXPECT_NEAR(stamina->rect.w, 143.0 / 4, 1e-9);
  // A fallen hero shows why its traits are hidden.
  s.model->dungeon["units"][std::to_string(get_int(member, "uid"))]["hp"] = 0;
  EXPECT_FALSE(BattleView::hero_can_show_traits(s, member));
  rig.canvas.clear_calls();
  s.paint_on(rig.canvas, [&] { view->draw_battle_hero(member); });
  EXPECT_EQ(fills(), 1);
  EXPECT_TRUE(rig.textures.misses().empty()) << joined(rig.textures.misses());
}

// Which way each outcome leaves the result screen.
TEST(BattleResult, ExitsByOutcome) {
  struct Case {
    const char* reason;
    int loot;
    double press_ready_at;  // -1: never by press
    bool auto_exit;        // leaves by itself at 6.0 s
    bool button;           // the claim button at 6.0 s
  };
  const Case cases[] = {
      {"victory", 0, -1, true, false},
      {"victory", 2, -1, false, true},
      {"completed", 0, -1, true, false},
      {"timeout", 0, 0.0, false, false},
      {"defeated", 0, 1.0, false, false},
      {"defeated", 1, -1, false, true},
  };
  for (const Case& c : cases) {
    ShellRig rig;
    MainScene& s = camp_on_memory(rig);
    enter_running_battle(rig, s);
    finish_run(s, c.reason, c.loot);
    rig.frames(1);
    ASSERT_EQ(s.screen, "dungeon_result") << c.reason;
    if (c.press_ready_at >= 0) {
      EXPECT_EQ(test::battle_view(s).battle_result_press_ready(), c.press_ready_at == 0) << c.reason;
      run_until(rig, [&] { return battle(s).battle_result_age >= c.press_ready_at; });
      EXPECT_TRUE(test::battle_view(s).battle_result_press_ready()) << c.reason;
      tap(rig, {375, 300});
      EXPECT_GE(battle(s).battle_departure_age, 0) << c.reason;
      continue;
    }
    run_until(rig, [&] { return battle(s).battle_result_age >= 5.9; });
    EXPECT_EQ(s.find_hit("dungeon_finish"), nullptr) << c.reason;
    EXPECT_LT(battle(s).battle_departure_age, 0) << c.reason;
    run_until(rig, [&] { return battle(s).battle_result_age >= 6.05; });
    EXPECT_EQ(battle(s).battle_departure_age >= 0, c.auto_exit) << c.reason;
    EXPECT_EQ(s.find_hit("dungeon_finish") != nullptr, c.button) << c.reason;
  }
}

TEST(BattleResult, ChestLanesWrapCapAndRefill) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  RuntimeState& m = *s.model;
  m.dungeon = {{"state", "finished"}, {"reason", "victory"}, {"loot", Value::array()}};
  auto item = [](int64_t iid) { return Value{{"iid", iid}, {"icon", "item_1"}}; };
  // iid 15 and 30 both want lane 14: the second wraps to lane 0.
  m.dungeon["loot"].push_back(item(15));
  m.dungeon["loot"].push_back(item(30));
  for (int64_t iid = 100; iid < 118; ++iid) m.dungeon["loot"].push_back(item(iid));
  QuestChestView v;
  v.sync(m);
  EXPECT_EQ(v.slots.size(), 15u);
  EXPECT_EQ(v.slots.at(15).lane, 14);
  EXPECT_DOUBLE_EQ(v.slots.at(15).x, 726);  // 50 x 15 capped
  EXPECT_EQ(v.slots.at(30).lane, 0);
  EXPECT_DOUBLE_EQ(v.slots.at(30).x, 50);
  EXPECT_DOUBLE_EQ(v.slots.at(30).born, 1.1);
  // Chests land at 620 about 0.386 s after they are born.
  EXPECT_TRUE(v.rows(m).empty());
  v.step(m, 1.0 + 0.39);
  EXPECT_DOUBLE_EQ(v.point(15).y, 620);
  EXPECT_EQ(v.landed_count(m), 1);
  // The 16th item takes the lane the claimed one frees.
  const int64_t sixteenth = get_int(m.dungeon["loot"][15], "iid");
  EXPECT_EQ(v.slots.count(sixteenth), 0u);
  m.dungeon["loot"].erase(m.dungeon["loot"].begin());
  v.sync(m);
  ASSERT_EQ(v.slots.count(sixteenth), 1u);
  EXPECT_EQ(v.slots.at(sixteenth).lane, 14);
  EXPECT_GE(v.slots.at(sixteenth).born, v.age);
  // A retreat shows no chests.
  m.dungeon["reason"] = "retreat";
  v.sync(m);
  EXPECT_TRUE(v.slots.empty());
}

TEST(BattleResult, OpeningALandedChestClaimsIt) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  finish_run(s, "victory", 2);
  rig.frames(1);
  run_until(rig, [&] { return s.state<BattleScreenState>().quest_chests.landed_count(*s.model) == 2; });
  const int64_t iid = get_int(s.model->dungeon["loot"][0], "iid");
  const size_t stored = s.model->inventory.size();
  ASSERT_NE(s.find_hit("quest_chest_" + std::to_string(iid)), nullptr);
  click(rig, "quest_chest_" + std::to_string(iid));
  EXPECT_EQ(s.model->inventory.size(), stored + 1) << s.model->last_error;
  EXPECT_EQ(get_array(s.model->dungeon, "loot").size(), 1u);
  ASSERT_EQ(s.state<BattleScreenState>().quest_chests.opened.size(), 1u);
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_NE(rig.canvas.find_texture("box_2_1"), nullptr);
  // The claim button waits for 6.0 s, labelled by what will be mailed.
  run_until(rig, [&] { return battle(s).battle_result_age >= 6.05; });
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_NE(rig.canvas.find_text("领取并返回营地"), nullptr);
  EXPECT_TRUE(rig.textures.misses().empty()) << joined(rig.textures.misses());
}

// A chest holding gear of +5 or more names it in its level colour; plainer
// loot shows no label.
TEST(BattleResult, AChestOfGearAtPlusFiveOrMoreShowsItsColouredName) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  finish_run(s, "victory", 2);
  rig.frames(1);
  run_until(rig, [&] { return s.state<BattleScreenState>().quest_chests.landed_count(*s.model) == 2; });
  Value& loot = s.model->dungeon["loot"];
  ASSERT_GE(loot.size(), 2u);
  int64_t gear_at = -1;
  for (size_t i = 0; i < loot.size(); ++i) {
    if (Gear::category(*s.model, loot[i]) >= 1 && Gear::category(*s.model, loot[i]) <= 8) gear_at = static_cast<int64_t>(i);
  }
  if (gear_at < 0) {
    loot[0] = Gear::item(*s.model, 10);
    gear_at = 0;
  }
  ASSERT_GT(Gear::category(*s.model, loot[static_cast<size_t>(gear_at)]), 0);
  Value& item = loot[static_cast<size_t>(gear_at)];
  const auto label_calls = [&] {
    std::vector<CanvasCall> out;
    for (const CanvasCall& c : rig.canvas.of(CanvasOp::Text)) {
      if (c.rect.y > 600 && c.rect.y < 660 && c.rect.x >= 80 && c.rect.right() <= 670) out.push_back(c);
    }
    return out;
  };
  item_cells::set_raw(item, 12, 4);
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_TRUE(label_calls().empty()) << "+4 shows no label";
  item_cells::set_raw(item, 12, 7);
  rig.canvas.clear_calls();
  rig.frames(1);
  const std::vector<CanvasCall> shown = label_calls();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, item_display_name(s, item));
  EXPECT_NE(shown[0].text.find("+7"), std::string::npos) << shown[0].text;
}

TEST(BattleResult, BannerTiming) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  finish_run(s, "victory");
  rig.frames(1);
  const std::string victory = Messages::render(*s.model, 2);
  ASSERT_FALSE(victory.empty());
  auto banner_shown = [&] {
    rig.canvas.clear_calls();
    rig.frames(1, 0.01);
    for (const std::string& t : rig.canvas.texts()) {
      if (t == victory) return true;
    }
    return false;
  };
  EXPECT_FALSE(banner_shown());  // before 0.5 s
  run_until(rig, [&] { return battle(s).battle_result_age >= 0.6; });
  EXPECT_TRUE(banner_shown());
  run_until(rig, [&] { return battle(s).battle_result_age >= 2.1; });
  EXPECT_FALSE(banner_shown());  // shown for 1.5 s
}

TEST(BattleDeparture, AFailedAcknowledgeStaysOnTheResult) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  finish_run(s, "victory", 0, 80);
  rig.frames(1);
  const double gold = s.model->gold;
  rig.memory->fail_writes("磁盘已满");
  test::battle_view(s).finish_dungeon();
  test::battle_view(s).finish_dungeon();  // a second finish is ignored
  run_until(rig, [&] { return battle(s).battle_departure_age < 0 || battle(s).battle_departure_age >= 6.5; });
  rig.frames(1);
  EXPECT_LT(battle(s).battle_departure_age, 0);
  EXPECT_EQ(s.screen, "dungeon_result");
  EXPECT_EQ(get_text(s.model->dungeon, "state"), "finished");
  EXPECT_EQ(s.model->gold, gold);
  EXPECT_EQ(s.notices.toast, "磁盘已满");
}

// Coins on the result screen: what is drawn, what lies on the ground.
std::vector<const CanvasCall*> coin_sprites(ShellRig& rig) {
  std::vector<const CanvasCall*> out;
  for (const CanvasCall& c : rig.canvas.calls()) {
    if (c.op == CanvasOp::Texture && c.key.rfind("gold_", 0) == 0) out.push_back(&c);
  }
  return out;
}

size_t sounds_of(MainScene& s, const std::string& node) {
  return static_cast<size_t>(std::count_if(s.audio.ui_sound_log.begin(), s.audio.ui_sound_log.end(),
                                           [&](const Value& cue) { return get_text(cue, "source") == node; }));
}

// Sweeps the ground from left to right with a finger, as SDL would report it.
void sweep_ground(ShellRig& rig, double from_x = 5, double to_x = 745) {
  MainScene& s = rig.scene();
  send(rig, {mouse(s, {from_x, 612}, true)});
  for (double x = from_x; x < to_x; x += 40) send(rig, {drag_to(s, {x, 612}, {std::min(to_x, x + 40), 612})});
  send(rig, {mouse(s, {to_x, 612}, false)});
}

TEST(BattleResult, CoinsFallLandOnceAndEachIsSweptOnce) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  finish_run(s, "victory", 0, 500);
  rig.frames(1);
  ASSERT_EQ(s.screen, "dungeon_result");
  const Value coins = CoinRewards::pending(*s.model);
  ASSERT_EQ(coins.size(), 5u);
  double owed = 0;
  for (const Value& c : coins) owed += get_real(c, "amount");
  const double gold = s.model->gold;
  // Nothing falls before 1.1 s; the first coin is still in the air at 1.2 s
  // and a stroke along the ground takes nothing.
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_TRUE(coin_sprites(rig).empty());
  run_until(rig, [&] { return battle(s).battle_result_age >= 1.15; });
  EXPECT_LT(test::battle_view(s).battle_coin_point(coins[0]).y, 600);
  EXPECT_FALSE(test::battle_view(s).collect_coin_stroke({0, 614.5}, {750, 614.5}));
  rig.canvas.clear_calls();
  rig.frames(1);
  ASSERT_EQ(coin_sprites(rig).size(), 1u);
  EXPECT_DOUBLE_EQ(coin_sprites(rig)[0]->rect.w, 33);
  EXPECT_DOUBLE_EQ(coin_sprites(rig)[0]->rect.h, 39);
  // All five land, each landing heard once however long it lies there.
  run_until(rig, [&] { return battle(s).battle_result_age >= 2.2; });
  EXPECT_EQ(sounds_of(s, "A067-B00006"), 5u);
  rig.frames(10);
  EXPECT_EQ(sounds_of(s, "A067-B00006"), 5u);
  for (const Value& c : coins) EXPECT_TRUE(test::battle_view(s).battle_coin_landed(c));
  // A finger across the ground, once the last has stopped bouncing, sweeps
  // them all, once; they fly up and fade.
  run_until(rig, [&] { return battle(s).battle_result_age >= 3.6; });
  sweep_ground(rig);
  EXPECT_EQ(battle(s).coin_sweep.size(), 5u);
  EXPECT_EQ(battle(s).battle_coin_pickups.size(), 5u);
  EXPECT_DOUBLE_EQ(battle(s).battle_coin_total, owed);
  const size_t heard = sounds_of(s, CoinRewards::PICKUP_SOUND);  // one per stroke step that swept
  EXPECT_GE(heard, 1u);
  EXPECT_FALSE(test::battle_view(s).collect_coin_stroke({0, 614.5}, {750, 614.5}));
  EXPECT_EQ(sounds_of(s, CoinRewards::PICKUP_SOUND), heard);
  EXPECT_FALSE(test::battle_view(s).battle_coins_waiting());
  rig.canvas.clear_calls();
  rig.frames(1);
  for (const CanvasCall* c : coin_sprites(rig)) EXPECT_LT(c->color.a, 1.0f);
  EXPECT_NE(rig.canvas.find_text("+" + s.source_amount(owed)), nullptr);
  // Sweeping shows the gold; the run pays it when it is acknowledged.
  EXPECT_DOUBLE_EQ(s.model->gold, gold);
  EXPECT_EQ(CoinRewards::pending(*s.model).size(), 5u);
  EXPECT_TRUE(rig.textures.misses().empty()) << joined(rig.textures.misses());
  // Nothing waits: the victory leaves by itself at 6.0 s and pays.
  run_until(rig, [&] { return s.screen == "adventure"; });
  EXPECT_DOUBLE_EQ(s.model->gold, gold + owed);
}

TEST(BattleResult, ARetreatShowsNoCoinsAndTakesNoStroke) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  s.dev_runs.flags.runtime_test = true;  // keeps the result screen until its button
  finish_run(s, "retreat", 0, 300);
  rig.frames(1);
  ASSERT_EQ(s.screen, "dungeon_result");
  run_until(rig, [&] { return battle(s).battle_result_age >= 2.5; });
  sweep_ground(rig);
  EXPECT_TRUE(battle(s).coin_sweep.empty());
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_TRUE(coin_sprites(rig).empty());
}

// Closing on the result screen pays the swept coins ("coin_claim") before
// the save; the next start resumes the result with the coins left.
TEST(BattleJourney, ClosingPaysTheSweptCoinsAndTheNextStartResumesTheRest) {
  Value saved;
  double gold = 0, owed = 0, first = 0;
  {
    ShellRig rig;
    MainScene& s = camp_on_memory(rig);
    enter_running_battle(rig, s);
    finish_run(s, "victory", 0, 300);
    rig.frames(1);
    gold = s.model->gold;
    for (const Value& c : CoinRewards::pending(*s.model)) owed += get_real(c, "amount");
    run_until(rig, [&] { return battle(s).battle_result_age >= 2.0; });
    const Value coin = CoinRewards::pending(*s.model)[0];
    first = get_real(coin, "amount");
    const Vec2 at = test::battle_view(s).battle_coin_point(coin);
    ASSERT_TRUE(test::battle_view(s).collect_coin_stroke(at, at));
    // A store that cannot be written to takes no payment and no save.
    s.model->read_only = true;
    const size_t writes = rig.memory->writes().size();
    EXPECT_FALSE(s.checkpoint_on_exit());
    EXPECT_EQ(rig.memory->writes().size(), writes);
    EXPECT_EQ(CoinRewards::pending(*s.model).size(), 3u);
    EXPECT_DOUBLE_EQ(s.model->gold, gold);
    s.model->read_only = false;
    ASSERT_TRUE(s.checkpoint_on_exit()) << s.model->last_error;
    ASSERT_GT(rig.memory->writes().size(), writes);
    EXPECT_DOUBLE_EQ(s.model->gold, gold + first);
    EXPECT_EQ(CoinRewards::pending(*s.model).size(), 2u);
    EXPECT_TRUE(battle(s).coin_sweep.empty());
    EXPECT_EQ(get_text(s.model->events.back(), "event"), "coin_claim");
    saved = rig.memory->writes().back();
  }
  ShellRig rig;
  rig.use_memory_slot(saved);
  MainScene& s = rig.start();
  enter_camp(s);
  rig.frames(2);
  EXPECT_DOUBLE_EQ(s.model->gold, gold + first);
  click(rig, "dungeon");
  ASSERT_EQ(s.screen, "dungeon_result");
  EXPECT_DOUBLE_EQ(battle(s).battle_coin_total, first);
  EXPECT_EQ(CoinRewards::pending(*s.model).size(), 2u);
  // The rest is swept and the claim pays it all.
  run_until(rig, [&] { return battle(s).battle_result_age >= 3.6; });
  sweep_ground(rig);
  run_until(rig, [&] { return s.screen == "adventure"; });
  EXPECT_DOUBLE_EQ(s.model->gold, gold + owed);
}

// The whole way as a player takes it, through the same events as SDL's.
TEST(BattleJourney, CampToBattleRetreatAndBackWithTheSaveWritten) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  click(rig, "dungeon");
  click(rig, "modal_confirm");
  // Taps during the transition are swallowed.
  tap(rig, {375, 1000});
  EXPECT_FALSE(s.modal_open());
  run_until(rig, [&] { return s.screen == "battle" && !s.battle_transition_active(); });
  ASSERT_EQ(s.screen, "battle");
  // A tap on the stage cheers (the encouragement lands with the mood rules).
  tap(rig, {600, 300});
  BattleClock::arm(*s.model);  // the first blow
  s.rebuild();
  click(rig, "dungeon_retreat");
  ASSERT_EQ(get_text(s.modal, "action"), "dungeon_retreat");
  EXPECT_EQ(get_text(s.modal, "title"), "撤退回营地");
  const size_t writes = rig.memory->writes().size();
  click(rig, "modal_confirm");
  EXPECT_EQ(s.screen, "dungeon_result");
  EXPECT_GE(battle(s).battle_departure_age, 0);
  // The departure: black by 3 s, the camp at 6.5 s, the reveal done at 8.5 s.
  run_until(rig, [&] { return s.screen == "adventure"; });
  EXPECT_NEAR(battle(s).battle_departure_age, 6.5, 0.05);
  EXPECT_EQ(get_text(s.model->dungeon, "state"), "idle");
  EXPECT_GT(rig.memory->writes().size(), writes);
  EXPECT_TRUE(s.battle_transition_active());
  run_until(rig, [&] { return battle(s).battle_departure_age < 0; });
  EXPECT_DOUBLE_EQ(s.scene_camera.x, 620);
  EXPECT_FALSE(s.battle_transition_active());
  EXPECT_NE(s.find_hit("dungeon"), nullptr);
}

TEST(BattleJourney, AVictoryPaysItsGoldAndBothLimitsFallInOneFrame) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  finish_run(s, "victory", 0, 1200);
  rig.frames(1);
  const double gold = s.model->gold;
  const double owed = get_real(s.model->dungeon, "gold");  // what the coins pay
  EXPECT_GT(owed, 0);
  // The player sweeps the left half of the ground once the coins have
  // landed; with coins left the claim button leaves, and pays them all.
  run_until(rig, [&] { return battle(s).battle_result_age >= 4.0; });
  sweep_ground(rig, 5, 375);
  EXPECT_FALSE(battle(s).coin_sweep.empty());
  ASSERT_TRUE(test::battle_view(s).battle_coins_waiting());
  run_until(rig, [&] { return s.find_hit("dungeon_finish") != nullptr; });
  click(rig, "dungeon_finish");
  ASSERT_GE(battle(s).battle_departure_age, 0);
  // 6.5 s and 8.5 s in one long frame: acknowledged and back in the camp.
  rig.frames(1, 9.0);
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_LT(battle(s).battle_departure_age, 0);
  EXPECT_DOUBLE_EQ(s.model->gold, gold + owed);
}

// Scripted self-test runs tick the model themselves: the battle starts at
// once, a retreat keeps the result screen, which waits for its button, and
// leaving it pays and returns to the camp without the walk.
TEST(BattleJourney, ScriptedRunsStartAtOnceAndLeaveOnlyByTheButton) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  s.dev_runs.flags.runtime_test = true;
  click(rig, "dungeon");
  click(rig, "modal_confirm");
  EXPECT_EQ(s.screen, "battle");
  EXPECT_FALSE(s.state<BattleScreenState>().battle_approach.active());
  EXPECT_FALSE(s.battle_transition_active());
  ASSERT_TRUE(Dungeon::active(*s.model));
  // The frames do not move the fight; the run ticks it by hand.
  const double elapsed = get_real(s.model->dungeon, "elapsed");
  rig.frames(30);
  EXPECT_DOUBLE_EQ(get_real(s.model->dungeon, "elapsed"), elapsed);
  s.model->dungeon["gold"] = 70;
  const double gold = s.model->gold;
  test::battle_view(s).request_dungeon_retreat();
  click(rig, "modal_confirm");
  ASSERT_EQ(s.screen, "dungeon_result");
  const double owed = get_real(s.model->dungeon, "gold");  // what its coins pay
  EXPECT_GT(owed, 0);
  run_until(rig, [&] { return false; }, 0.25, 12);
  EXPECT_EQ(s.screen, "dungeon_result");
  EXPECT_LT(battle(s).battle_departure_age, 0);
  EXPECT_EQ(s.model->gold, gold);
  click(rig, "dungeon_finish");
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_FALSE(s.battle_transition_active());
  EXPECT_EQ(get_text(s.model->dungeon, "state"), "idle");
  EXPECT_DOUBLE_EQ(s.model->gold, gold + owed);
}

}  // namespace
}  // namespace tovel::test

namespace tovel::test {
namespace {

// The frames alone carry a fight to its result: a fallen party ends the run
// two seconds later and the scene shows the result screen.
TEST(BattleFlow, FramesCarryAFallenPartyToTheResult) {
  ShellRig rig;
  MainScene& s = camp_on_memory(rig);
  enter_running_battle(rig, s);
  for (auto& [key, unit] : s.model->dungeon["units"].items()) BattleAttack::hurt(*s.model, unit, 1e12, true);
  const double took = run_until(rig, [&] { return s.screen == "dungeon_result"; });
  EXPECT_EQ(s.screen, "dungeon_result");
  EXPECT_EQ(get_text(s.model->dungeon, "reason"), "defeated");
  EXPECT_GE(took, 2.0);
  EXPECT_LT(took, 2.5);
}

}  // namespace
}  // namespace tovel::test
