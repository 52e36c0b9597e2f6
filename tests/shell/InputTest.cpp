// Pointer input through the real main scene: the press rule, drag-off,
// multi-touch, press-mode controls, the control pool, press feedback, the
// battle encouragement tap and coin strokes on the result.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "TitleRig.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "party/views/PartyScreenState.hpp"

namespace tovel {
namespace {

using test::centre;
using test::control_centre;
using test::drag_to;
using test::mouse;
using test::send;
using test::ShellRig;

// Below the stage, where a drag pans no camera.
constexpr Rect PROBE{100, 800, 200, 80};

// The camp screen's painter, replaced by one whose controls the test owns.
class ProbeView final : public FeatureView {
 public:
  // The base is given the camp painter's name, so install() puts this view in that one's place.
  ProbeView() : FeatureView("AdventureView") {}
  int runs = 0;
  int second_runs = 0;
  bool register_second = true;
  bool second_action = false;
  // Id and options are read when bind_panel registers the controls, so a test that changes them
  // has to call rebuild() before they count.
  std::string press_id = "probe";
  HitOptions press_options;
  bool bind_panel() override {
    ui->hit(press_id, PROBE, [this] { ++runs; }, press_options);
    if (register_second) {
      ui->hit("second", {400, 800, 200, 80}, [this] { second_action ? second_runs += 10 : ++second_runs; });
    }
    return true;
  }
};

struct ProbeRig {
  ShellRig rig;
  ProbeView* view = nullptr;
  MainScene* s = nullptr;
  ProbeRig() {
    // Order matters: the camp must be up before its painter can be replaced, the raw pointer has
    // to be taken before the move empties probe, and the rebuild registers the new controls. The
    // interface owns the view from then on; the view member does not.
    s = &test::camp(rig);
    auto probe = std::make_unique<ProbeView>();
    view = probe.get();
    s->interface->install(std::move(probe));
    s->rebuild();
  }
  int ui_clicks() const {
    int n = 0;
    for (const Value& cue : s->audio.ui_sound_log) n += get_int(cue, "event") == 2001 ? 1 : 0;
    return n;
  }
};

TEST(Input, PressThenReleaseOnTheSameControlRunsItOnce) {
  ProbeRig p;
  Vec2 at = centre(PROBE);
  send(p.rig, {mouse(*p.s, at, true)});
  EXPECT_EQ(p.view->runs, 0) << "release-mode controls wait for the release";
  EXPECT_TRUE(p.s->pointer.control_held("probe"));
  send(p.rig, {mouse(*p.s, at, false)});
  EXPECT_EQ(p.view->runs, 1);
  EXPECT_EQ(p.ui_clicks(), 1);
  // A stray release afterwards runs nothing.
  send(p.rig, {mouse(*p.s, at, false)});
  EXPECT_EQ(p.view->runs, 1);
}

TEST(Input, ReleaseRunsNothingWhenThePressContextMoved) {
  struct Case {
    const char* name;
    std::function<void(MainScene&)> change;
  };
  const Case cases[] = {
      {"page", [](MainScene& s) { s.page = 1; }},
      {"dialog opened", [](MainScene& s) { s.show_dialog("", "", "information"); }},
      {"selected member", [](MainScene& s) { s.selection.selected_actor_uid = 7; }},
      {"item target", [](MainScene& s) { s.state<PartyScreenState>().pending_target = 3; }},
      {"equipment slot", [](MainScene& s) { s.state<PartyScreenState>().equipment_slot = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeRig p;
    Vec2 at = centre(PROBE);
    // handle_input is called directly so that no frame runs between press and release; the changed
    // field is then the sole difference. Each row changes one value of the context stored with the
    // press, and opening a dialog does so through its modal_token.
    p.s->handle_input(mouse(*p.s, at, true));
    c.change(*p.s);
    p.s->handle_input(mouse(*p.s, at, false));
    EXPECT_EQ(p.view->runs, 0);
  }
}

TEST(Input, OpenDialogChangingInPlaceKeepsThePress) {
  ProbeRig p;
  MainScene& s = *p.s;
  s.show_dialog("", "一", "information");
  s.rebuild();
  // A press taken under the open dialog.
  s.pointer.ui_pointer_control = "probe";
  // A press is allowed while all six values still equal the scene's. The dialog enters through
  // modal_token, not through its contents: turning modal["page"] below leaves the token alone,
  // while opening the same text again issues a new one.
  s.pointer.ui_pointer_context = {{"screen", s.screen},         {"page", s.page},
                          {"modal_token", s.modal_token}, {"selected", s.selection.selected_actor_uid},
                          {"target", s.state<PartyScreenState>().pending_target}, {"slot", s.state<PartyScreenState>().equipment_slot}};
  s.pointer.ui_pointer_cancelled = false;
  ASSERT_TRUE(s.pointer.ui_action_allowed("probe"));
  // Its text turned a page while the finger was down: still the same dialog.
  s.modal["page"] = 1;
  EXPECT_TRUE(s.pointer.ui_action_allowed("probe"));
  // Another opening with the very same contents is not.
  s.show_dialog(get_text(s.modal, "title"), get_text(s.modal, "message"), get_text(s.modal, "action"));
  EXPECT_FALSE(s.pointer.ui_action_allowed("probe"));
}

TEST(Input, ScreenChangeBetweenPressAndReleaseRunsNothing) {
  ProbeRig p;
  Vec2 at = centre(PROBE);
  send(p.rig, {mouse(*p.s, at, true)});
  // The screen's name is the same again at the release, so comparing names would let the action
  // run; leaving the screen must itself end the press.
  p.s->go("team");
  p.s->go("adventure");
  send(p.rig, {mouse(*p.s, at, false)});
  EXPECT_EQ(p.view->runs, 0);
  EXPECT_EQ(p.s->screen, "adventure");
}

TEST(Input, DragOffCancelsEvenWhenTheFingerComesBack) {
  ProbeRig p;
  // PROBE spans y 800 to 880 with its centre at 840, so away at 990 is well outside, while near at
  // x 220 stays inside 100 to 300.
  Vec2 at = centre(PROBE), away{at.x, at.y + 150};
  // All four events share one frame and are taken in order. The release is back on the control, so
  // it is the drag off in the middle that has to be remembered.
  send(p.rig, {mouse(*p.s, at, true), drag_to(*p.s, at, away), drag_to(*p.s, away, at), mouse(*p.s, at, false)});
  EXPECT_EQ(p.view->runs, 0);
  // Moving inside the control keeps the press.
  Vec2 near{at.x + 20, at.y};
  send(p.rig, {mouse(*p.s, at, true), drag_to(*p.s, at, near), mouse(*p.s, near, false)});
  EXPECT_EQ(p.view->runs, 1);
  // Released over another control: neither runs.
  Vec2 other = control_centre(*p.s, "second");
  // No motion comes in between: the release position alone has to rule out both controls, the
  // pressed one because the finger left it, the other because it was never pressed.
  send(p.rig, {mouse(*p.s, at, true), mouse(*p.s, other, false)});
  EXPECT_EQ(p.view->runs, 1);
  EXPECT_EQ(p.view->second_runs, 0);
}

TEST(Input, SecondFingerOrKeyDuringAPressCancelsIt) {
  ProbeRig p;
  Vec2 at = centre(PROBE);
  Vec2 w = test::to_window(*p.s, at);
  // Finger 0 comes with the mouse event made from it, as from_touch marks; finger 1 then cancels
  // that press. Lifting both fingers on the control must not revive it.
  send(p.rig, {TouchEvent{0, true, w, false}, mouse(*p.s, at, true, true), TouchEvent{1, true, w, false}});
  send(p.rig, {TouchEvent{1, false, w, false}, TouchEvent{0, false, w, false}, mouse(*p.s, at, false, true)});
  EXPECT_EQ(p.view->runs, 0);

  send(p.rig, {mouse(*p.s, at, true), test::key(Key::Other), mouse(*p.s, at, false)});
  EXPECT_EQ(p.view->runs, 0);
  // The next clean press works again.
  test::tap(p.rig, at);
  EXPECT_EQ(p.view->runs, 1);
}

TEST(Input, PressModeControlsActOnThePress) {
  // The title's start acts at the press while the start-up timeline runs
  // and no credits show, and at the release otherwise.
  {
    test::TitleRig rig;
    MainScene& s = rig.boot();
    rig.play(11.0);
    ASSERT_TRUE(s.title_flow.startup.enabled);
    const HitTarget* start = s.find_hit("start");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->options.on_press);
    EXPECT_EQ(start->options.click_cue, ui_cue::NONE) << "it plays its own cues";
    // Options are set when a control is registered, so the flag shows after the rebuild. The
    // control is looked up again because the earlier pointer may not outlive it.
    s.title_flow.startup.enabled = false;
    s.rebuild();
    ASSERT_NE(s.find_hit("start"), nullptr);
    EXPECT_FALSE(s.find_hit("start")->options.on_press);
  }

  ProbeRig p;
  p.view->press_id = "guest_2";
  p.view->press_options.on_press = true;
  p.s->rebuild();
  Vec2 at = centre(PROBE);
  send(p.rig, {mouse(*p.s, at, true)});
  EXPECT_EQ(p.view->runs, 1);
  send(p.rig, {mouse(*p.s, at, false)});
  EXPECT_EQ(p.view->runs, 1);
  // A release-mode control with the same id prefix waits for the release:
  // nothing is read from the id.
  p.view->press_options.on_press = false;
  p.s->rebuild();
  send(p.rig, {mouse(*p.s, at, true)});
  EXPECT_EQ(p.view->runs, 1);
  send(p.rig, {mouse(*p.s, at, false)});
  EXPECT_EQ(p.view->runs, 2);
}

// What a control declares decides its cues, whether it can act and what a
// tap outside a dialog does.
TEST(Input, DeclaredOptionsDecideCuesAndRefusals) {
  auto events = [](const MainScene& s) {
    std::vector<int64_t> out;
    for (const Value& cue : s.audio.ui_sound_log) {
      if (get_text(cue, "kind") == "event") out.push_back(get_int(cue, "event"));
    }
    return out;
  };
  struct Case {
    const char* name;
    HitOptions options;
    std::vector<int64_t> cues;
    int runs;
  };
  bool busy = true;
  // Each row gives the cues and runs of one tap. The press cue sounds at the press and the click
  // cue at an accepted release: the second row gives CLOSE and one run, held only gives HINT and
  // no run. A busy control or the outside of a staying dialog gives neither sound nor run.
  const Case cases[] = {
      {"default click", {}, {ui_cue::CLICK}, 1},
      {"own cue on press, none on release", {.click_cue = ui_cue::NONE, .press_cue = ui_cue::CLOSE}, {ui_cue::CLOSE}, 1},
      {"paging", {.click_cue = ui_cue::PAGE}, {ui_cue::PAGE}, 1},
      {"outside a dialog that stays", {.dialog_outside = true}, {}, 0},
      {"outside a dialog that closes", {.dialog_outside = true, .outside_tap_closes = true}, {ui_cue::CLICK}, 1},
      {"held only", {.press_cue = ui_cue::HINT, .hold_only = true}, {ui_cue::HINT}, 0},
      {"busy", {.busy = [&busy] { return busy; }}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeRig p;
    p.view->press_options = c.options;
    p.s->rebuild();
    p.s->audio.ui_sound_log.clear();
    test::tap(p.rig, centre(PROBE));
    EXPECT_EQ(events(*p.s), c.cues);
    EXPECT_EQ(p.view->runs, c.runs);
  }
  // A press sound and the press hooks.
  ProbeRig p;
  int pressed = 0, lost = 0;
  p.view->press_options = {.press_sound = "tianfu_1", .press_sound_volume = 0.8,
                           .on_pressed = [&] { ++pressed; }, .on_press_lost = [&] { ++lost; }};
  p.s->rebuild();
  Vec2 at = centre(PROBE);
  send(p.rig, {mouse(*p.s, at, true), drag_to(*p.s, at, {at.x, at.y + 150}), mouse(*p.s, {at.x, at.y + 150}, false)});
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(p.view->runs, 0);
  bool sounded = false;
  for (const Value& cue : p.s->audio.ui_sound_log) {
    sounded = sounded || (get_text(cue, "name") == "tianfu_1" && get_real(cue, "volume") == 0.8);
  }
  EXPECT_TRUE(sounded);
}

TEST(Input, RebuildReusesControlsFreesLeftoversAndHidesBagCells) {
  ProbeRig p;
  MainScene& s = *p.s;
  // A new action on the same id wins on the next activation.
  p.view->second_action = true;
  s.rebuild();
  test::click(p.rig, "second");
  EXPECT_EQ(p.view->second_runs, 10);

  // A press survives a rebuild that registers its control again.
  Vec2 at = centre(PROBE);
  send(p.rig, {mouse(s, at, true)});
  s.rebuild();
  send(p.rig, {mouse(s, at, false)});
  EXPECT_EQ(p.view->runs, 1);

  // Registered on the scene rather than by the view, so the next rebuild does not register it
  // again and it counts as a leftover.
  s.hit("cell_0", {0, 900, 50, 50}, {});
  // find_hit hands out a const pointer, so the test casts to set the flag. A leftover with
  // bag_pool is hidden but stays in the list, which is why the list itself is searched below.
  const_cast<HitTarget*>(s.find_hit("cell_0"))->bag_pool = true;
  p.view->register_second = false;
  s.rebuild();
  EXPECT_EQ(s.find_hit("second"), nullptr);
  EXPECT_EQ(s.find_hit("cell_0"), nullptr) << "hidden";
  EXPECT_FALSE(s.button_rects.count("second"));
  bool pooled = false;
  for (const HitTarget& h : s.hit_targets()) pooled = pooled || (h.id == "cell_0" && !h.visible);
  EXPECT_TRUE(pooled);
  // The control registered last lies on top.
  s.hit("cover", PROBE, [] {});
  send(p.rig, {mouse(s, at, true), mouse(s, at, false)});
  EXPECT_EQ(p.view->runs, 1);
}

TEST(Input, PressFeedbackEasesBack) {
  ProbeRig p;
  MainScene& s = *p.s;
  Vec2 at = centre(PROBE);
  EXPECT_EQ(s.ui_button_offset("probe"), 0.0);
  send(p.rig, {mouse(s, at, true)});
  p.rig.frames(3);
  EXPECT_EQ(s.ui_button_offset("probe"), 10.0);
  // Sent without a frame, so the way back starts at 0 and the next frame is its first 0.05 s.
  s.handle_input(mouse(s, at, false));
  p.rig.frames(1, 0.05);
  // A quarter of 10 is left at 0.05 s and nothing at 0.1 s; a straight return would still show 5
  // at the halfway point.
  EXPECT_NEAR(s.ui_button_offset("probe"), 2.5, 1e-9);
  p.rig.frames(1, 0.05);
  EXPECT_EQ(s.ui_button_offset("probe"), 0.0);
  EXPECT_TRUE(s.pointer.ui_feedback.empty());
  // Controls declare their own travel.
  s.hit("arena_slot_1", {0, 900, 50, 50}, {}, {.press_travel = -4.0});
  s.hit("mailbox", {60, 900, 50, 50}, {}, {.press_travel = 5.0});
  // Entries planted with a return time of 0 show the full travel each control declares, -4 and 5,
  // without needing a press.
  s.pointer.ui_feedback["arena_slot_1"] = Value{{"return_time", 0.0}};
  s.pointer.ui_feedback["mailbox"] = Value{{"return_time", 0.0}};
  EXPECT_EQ(s.ui_button_offset("arena_slot_1"), -4.0);
  EXPECT_EQ(s.ui_button_offset("mailbox"), 5.0);
}

TEST(Input, WindowPixelsMapToTheCanvas) {
  ShellRig rig;
  // Set before camp() starts the scene. The window is 1500 wide against a canvas of 750, so the
  // scale is 2.
  rig.display.window = {1500, 2668};
  rig.display.screen = {1500, 2668};
  rig.display.safe = {0, 0, 1500, 2668};
  MainScene& s = test::camp(rig);
  Vec2 nav = control_centre(s, "nav_1");
  // Raw window pixels: twice the canvas point.
  send(rig, {MouseButtonEvent{MouseButton::Left, true, {nav.x * 2, nav.y * 2}, false, false}});
  send(rig, {MouseButtonEvent{MouseButton::Left, false, {nav.x * 2, nav.y * 2}, false, false}});
  EXPECT_EQ(s.screen, "team");
}

TEST(Input, BattleTapEncouragesWithinTwelvePixels) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.screen = "battle";
  s.model->dungeon["state"] = "running";
  s.rebuild();
  int encouraged = 0;
  s.state<BattleScreenState>().encourage_at = [&](Vec2) { return ++encouraged, true; };
  Vec2 at{375, 300};
  struct Case {
    double moved;
    int expected;
  };
  // The limit is inclusive: 12 pixels of travel still count as a tap, 13 do not, and either way
  // nothing may stay pending after the release.
  for (Case c : {Case{12, 1}, Case{13, 0}}) {
    SCOPED_TRACE(c.moved);
    encouraged = 0;
    Vec2 to{at.x + c.moved, at.y};
    s.handle_input(mouse(s, at, true));
    s.handle_input(drag_to(s, at, to));
    s.handle_input(mouse(s, to, false));
    EXPECT_EQ(encouraged, c.expected);
    EXPECT_FALSE(s.state<BattleScreenState>().encourage_pending);
  }
  // An inspected foe is cleared instead.
  s.state<BattleScreenState>().inspected_foe_uid = 9;
  encouraged = 0;
  s.handle_input(mouse(s, at, true));
  s.handle_input(mouse(s, at, false));
  EXPECT_EQ(s.state<BattleScreenState>().inspected_foe_uid, 0);
  EXPECT_EQ(encouraged, 0);
}

TEST(Input, OneStrokeSweepsEveryLandedCoinWithOneSound) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  Value coins = Value::array();
  for (int i = 0; i < 3; ++i) {
    // The coins lie at x 200, 300 and 400, half a pixel below a stroke that runs from 150 to 450.
    coins.push_back(Value{{"token", i + 1}, {"amount", 10.0}, {"claimed", false}, {"x", 200.0 + 100 * i}, {"y", 614.5}});
  }
  // Beyond the stroke's end.
  coins.push_back(Value{{"token", 4}, {"amount", 99.0}, {"claimed", false}, {"x", 600.0}, {"y", 614.5}});
  s.model->dungeon["state"] = "finished";
  s.model->dungeon["coin_rewards"] = coins;
  s.screen = "dungeon_result";
  s.state<BattleScreenState>().battle_result_age = 10;  // every coin at rest on the ground
  s.rebuild();
  s.audio.ui_sound_log.clear();
  Vec2 from{150, 614}, to{450, 614};
  s.handle_input(mouse(s, from, true));
  // A single motion event covers all 300 pixels, so coins have to be caught along the path, not
  // just at its end: three coins of 10 make 30.
  s.handle_input(drag_to(s, from, to));
  s.handle_input(mouse(s, to, false));
  EXPECT_EQ(s.state<BattleScreenState>().coin_sweep.size(), 3u);
  EXPECT_DOUBLE_EQ(s.state<BattleScreenState>().battle_coin_total, 30.0);
  EXPECT_DOUBLE_EQ(s.state<BattleScreenState>().battle_coin_notice, 5.0);
  int pickups = 0;
  for (const Value& cue : s.audio.ui_sound_log) pickups += get_text(cue, "source") == "A067-B00023" ? 1 : 0;
  EXPECT_EQ(pickups, 1);
  // The release has to end the stroke, or the press that follows could not show whether it started
  // one.
  EXPECT_FALSE(s.state<BattleScreenState>().coin_pointer_active);
  // A press below the ground line starts no stroke.
  s.handle_input(mouse(s, {600, 700}, true));
  EXPECT_FALSE(s.state<BattleScreenState>().coin_pointer_active);
}

}  // namespace
}  // namespace tovel
