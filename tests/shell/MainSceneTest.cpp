#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ShellFixture.hpp"
#include "shell/ViewSupport.hpp"
#include "dungeon/views/BattleScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

double play_seconds(MainScene& s) { return get_real(s.model->world_time, "play_seconds"); }

// A new game on a memory slot, settled in the camp.
MainScene& start_in_camp(ShellRig& rig, bool layered = true) {
  rig.use_memory_slot();
  MainScene& s = rig.start(layered);
  test::enter_camp(s);
  return s;
}

TEST(MainScene, NewUserStartsOnTheTitleAndReachesTheCamp) {
  ShellRig rig;
  MainScene& s = rig.start();
  ASSERT_TRUE(s.model) << s.stop_message();
  const std::vector<std::string> order = {"companions", "version", "interface", "store_signals", "attach",
                                          "window",     "layers",  "arguments", "model",         "quest_clock",
                                          "signals",    "audio",   "back",      "fixed_time",    "first_screen",
                                          "gate",       "startup_sequence", "layout", "camp",    "rebuild"};
  EXPECT_EQ(s.startup_trace(), order);
  EXPECT_EQ(s.screen, "title");
  EXPECT_EQ(rig.display.window_title, "Mervane");
  EXPECT_TRUE(s.title_flow.startup.enabled);
  EXPECT_TRUE(s.offline_presented);
  // A new game is saved at once in the per-user slot.
  EXPECT_TRUE(std::filesystem::exists(rig.user.path() / "saves/tovel_v1.json"));
  ASSERT_EQ(rig.lines.size(), 1u);
  EXPECT_EQ(rig.lines[0].rfind("DISPLAY_LAYOUT ", 0), 0u);

  // The world stands still on the title.
  double before = play_seconds(s);
  rig.frames(30);
  EXPECT_EQ(play_seconds(s), before);
  EXPECT_NEAR(s.elapsed, 0.5, 1e-9);

  test::enter_camp(s);
  EXPECT_EQ(s.screen, "adventure");
  rig.frames(30);
  EXPECT_NEAR(play_seconds(s), before + 0.5, 1e-9);
  // The navigation bar's buttons lead to their screens.
  const HitTarget* team = s.find_hit("nav_1");
  ASSERT_NE(team, nullptr);
  team->action();
  EXPECT_EQ(s.screen, "team");
  EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();
}

TEST(MainScene, FirstScreenFollowsTheSavedState) {
  struct Case {
    const char* name;
    Value training;
    Value dungeon;
    const char* screen;
  };
  const Case cases[] = {
      {"nothing running", Value(), Value(), "title"},
      {"finished training", Value{{"state", "finished"}, {"acknowledged", false}}, Value(), "training_result"},
      {"acknowledged training", Value{{"state", "finished"}, {"acknowledged", true}}, Value(), "title"},
      {"finished run overrides", Value{{"state", "finished"}, {"acknowledged", false}},
       Value{{"state", "finished"}, {"reason", "victory"}}, "dungeon_result"},
  };
  // A real save of a new game, edited.
  Value base;
  {
    ShellRig rig;
    rig.use_memory_slot();
    MainScene& s = rig.start();
    base = s.model->snapshot();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value payload = base;
    if (!c.training.is_null()) {
      for (const auto& [k, v] : c.training.items()) payload["training"][k] = v;
    }
    if (!c.dungeon.is_null()) {
      for (const auto& [k, v] : c.dungeon.items()) payload["dungeon"][k] = v;
    }
    ShellRig rig;
    rig.use_memory_slot(payload);
    MainScene& s = rig.start();
    ASSERT_TRUE(s.model);
    EXPECT_EQ(s.screen, c.screen);
    // Only the title start arms the offline letter.
    EXPECT_TRUE(s.offline_presented);
    // Resumed screens skip the title's intro.
    EXPECT_EQ(s.title_flow.startup.enabled, std::string(c.screen) == "title");
  }
}

TEST(MainScene, DesktopStartRunsTheQuestClockAndSavesWriteNoStoreFile) {
  ShellRig rig;
  MainScene& s = start_in_camp(rig);
  EXPECT_TRUE(s.title_flow.quest_day_clock_started);
  s.model->checkpoint_pending = true;
  ASSERT_TRUE(s.model->checkpoint());
  rig.runner->frame(0.1);
  EXPECT_TRUE(s.tap_service.queue.empty());
  for (const char* name : {TapTapService::STEPS_LEDGER, "tap_cloud_settings.cfg"})
    EXPECT_FALSE(std::filesystem::exists(rig.user.path() / name)) << name;
}

TEST(MainScene, DamagedSaveStartsReadOnlyWithOneToast) {
  ShellRig rig;
  rig.use_memory_slot(Value::object(), "存档校验失败，原文件已保留");
  MainScene& s = rig.start();
  ASSERT_TRUE(s.model);
  EXPECT_TRUE(s.model->read_only);
  EXPECT_EQ(s.screen, "title");
  EXPECT_FALSE(s.title_flow.startup.enabled);
  rig.frames(3);
  // A title at rest shows the error as a toast, once.
  EXPECT_EQ(s.notices.toast, "存档校验失败，原文件已保留");
  EXPECT_TRUE(s.notices.toast_queue.empty());
  rig.frames(400, 0.02);
  EXPECT_TRUE(s.notices.toast_queue.empty()) << "not queued again";
  // Nothing is written, even on close.
  s.handle_lifecycle(Lifecycle::CloseRequest);
  EXPECT_TRUE(rig.memory->writes().empty());
  EXPECT_EQ(rig.quits, 1);
}

TEST(MainScene, PauseSavesAndFreezesResumeRuns) {
  ShellRig rig;
  MainScene& s = start_in_camp(rig);
  size_t writes = rig.memory->writes().size();
  s.model->checkpoint_pending = true;
  s.handle_lifecycle(Lifecycle::Pause);
  EXPECT_EQ(rig.memory->writes().size(), writes + 1);
  EXPECT_TRUE(s.suspended);
  double elapsed = s.elapsed, play = play_seconds(s);
  rig.frames(10);
  EXPECT_EQ(s.elapsed, elapsed);
  EXPECT_EQ(play_seconds(s), play);
  s.handle_lifecycle(Lifecycle::Resume);
  EXPECT_FALSE(s.suspended);
  rig.frames(10);
  EXPECT_GT(s.elapsed, elapsed);
  EXPECT_EQ(rig.quits, 0);
}

TEST(MainScene, CloseSavesAndAFailedSaveKeepsTheGameOpen) {
  ShellRig rig;
  MainScene& s = start_in_camp(rig);
  s.model->checkpoint_pending = true;
  rig.memory->fail_writes("磁盘已满");
  s.handle_lifecycle(Lifecycle::CloseRequest);
  EXPECT_EQ(rig.quits, 0);
  EXPECT_FALSE(s.quit_requested());
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "磁盘已满");

  rig.memory->fail_writes("");
  size_t writes = rig.memory->writes().size();
  s.handle_lifecycle(Lifecycle::CloseRequest);
  EXPECT_EQ(rig.memory->writes().size(), writes + 1);
  EXPECT_EQ(rig.quits, 1);
  EXPECT_TRUE(s.audio.game_audio->shut_down);
}

// A close whose save fails is refused once with the reason; asking again
// within 10 s leaves, the slot as it was. Later than that, the refusal holds.
TEST(MainScene, ASecondCloseSoonAfterARefusedOneQuits) {
  struct Case {
    const char* what;
    bool back_on_title;  // the Android back key on the title, else a window close
    double wait;
    int quits;
  };
  for (const Case& c : {Case{"close, close after 5 s", false, 5, 1}, {"close, close after 11 s", false, 11, 0},
                        {"back, back after 9 s", true, 9, 1}, {"back, back after 10.5 s", true, 10.5, 0}}) {
    SCOPED_TRACE(c.what);
    ShellRig rig;
    rig.use_memory_slot();
    MainScene& s = rig.start();
    if (c.back_on_title) {
      s.title_flow.startup.configure(false);  // a title at rest
    } else {
      test::enter_camp(s);
    }
    ASSERT_EQ(s.screen, c.back_on_title ? "title" : "adventure");
    auto ask = [&] {
      if (c.back_on_title) {
        s.handle_lifecycle(Lifecycle::BackRequest);
      } else {
        s.handle_lifecycle(Lifecycle::CloseRequest);
      }
    };
    s.model->checkpoint_pending = true;
    rig.memory->fail_writes("磁盘已满");
    const Value stored = rig.memory->stored();
    ask();
    EXPECT_EQ(rig.quits, 0);
    rig.frames(1);
    EXPECT_EQ(s.notices.toast, "磁盘已满");
    rig.clock.advance_seconds(c.wait);
    ask();
    EXPECT_EQ(rig.quits, c.quits);
    EXPECT_EQ(rig.memory->stored(), stored);
  }
}

TEST(MainScene, CloseDuringARunQuitsWithoutSaving) {
  ShellRig rig;
  rig.use_memory_slot();
  MainScene& s = rig.start();
  s.model->dungeon["state"] = "running";
  s.model->checkpoint_pending = true;
  size_t writes = rig.memory->writes().size();
  s.handle_lifecycle(Lifecycle::CloseRequest);
  EXPECT_EQ(rig.memory->writes().size(), writes);
  EXPECT_EQ(rig.quits, 1);
}

TEST(MainScene, BattleEntryRunsOneFrameAfterTheBlackout) {
  ShellRig rig;
  MainScene& s = start_in_camp(rig);
  // Nobody to run out: the arrival starts at once.
  s.model->members = Value::array();
  int runs = 0;
  test::battle_view(s).request_battle_entry([&] {
    ++runs;
    return true;
  });
  EXPECT_TRUE(s.battle_transition_active());
  EXPECT_TRUE(s.hit_targets().empty());
  double play = play_seconds(s);
  rig.frames(1, 0.5);
  rig.frames(1, 0.5);  // reaches 1.0 s: only a redraw
  EXPECT_EQ(runs, 0);
  EXPECT_DOUBLE_EQ(s.state<BattleScreenState>().battle_arrival_left, 2.5);
  rig.frames(1, 0.5);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(s.screen, "battle");
  // Combat time stood still while the entry was pending.
  EXPECT_NEAR(play_seconds(s), play + 1.0, 1e-9);
  rig.frames(6, 0.5);
  EXPECT_EQ(s.state<BattleScreenState>().battle_arrival_left, 0);

  // A start that fails ends the arrival and shows why.
  s.go("adventure");
  test::battle_view(s).request_battle_entry([&] { return s.model->fail("金币不足以支付委托保证金"); });
  rig.frames(3, 0.5);
  EXPECT_EQ(s.state<BattleScreenState>().battle_arrival_left, 0);
  EXPECT_EQ(s.screen, "adventure");
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "金币不足以支付委托保证金");
}

// Draw order of one camp frame: black, the stage back to front, the
// vignette, then the panel, the gold line and the navigation buttons.
void check_camp_frame(ShellRig& rig) {
  rig.canvas.clear_calls();
  rig.frames(1);
  const auto& calls = rig.canvas.calls();
  auto index_of = [&](const std::string& key) -> long {
    for (size_t i = 0; i < calls.size(); ++i) {
      if ((calls[i].op == CanvasOp::Texture || calls[i].op == CanvasOp::NineSlice) && calls[i].key == key) {
        return static_cast<long>(i);
      }
    }
    return -1;
  };
  long black = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].op == CanvasOp::FillRect && calls[i].color == BLACK) {
      black = static_cast<long>(i);
      break;
    }
  }
  const std::vector<std::string> order = {"ground3_bg", "moon",       "ground2_bg", "ground6_bg", "ground4_bg",
                                          "ground5_bg", "ground8_bg", "ground7_bg", "ground1_bg", "msg_1",
                                          "image_tag2", "info_bg1",   "mainbtn_1_1", "mainbtn_2_0", "mainbtn_5_0"};
  long previous = black;
  ASSERT_GE(black, 0);
  for (const std::string& key : order) {
    long at = index_of(key);
    EXPECT_GT(at, previous) << key;
    previous = at;
  }
  const CanvasCall* gold = nullptr;
  for (const CanvasCall& c : calls) {
    if (c.op == CanvasOp::Text && c.text.find('G') != std::string::npos) gold = &c;
  }
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->size, 36);
  EXPECT_EQ(gold->points[0].x, 95);
  EXPECT_TRUE(rig.textures.misses().empty()) << *rig.textures.misses().begin();
}

TEST(MainScene, CampFrameDrawOrderInBothDrawingModes) {
  for (bool layered : {true, false}) {
    SCOPED_TRACE(layered ? "layered" : "single canvas");
    ShellRig rig;
    start_in_camp(rig, layered);
    check_camp_frame(rig);
  }
}

TEST(MainScene, ViewLayersRepaintOnlyWhenTheyChange) {
  ShellRig rig;
  MainScene& s = start_in_camp(rig);
  s.go("team");  // a screen that does not animate
  rig.frames(1);
  FeatureView* view = s.interface->current_view;
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->redraw_requested());
  rig.frames(1);
  EXPECT_FALSE(view->redraw_requested());
  // The panel still shows on every frame.
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_NE(rig.canvas.find_texture("info_bg1"), nullptr);
  s.model->changed.emit();
  EXPECT_TRUE(view->redraw_requested());
}

TEST(MainScene, TabletWindowWidensTheStage) {
  ShellRig rig;
  rig.display.window = rig.display.screen = {2400, 1500};
  MainScene& s = start_in_camp(rig);
  EXPECT_TRUE(s.display_layout.tablet);
  EXPECT_GT(s.screen_rect().w, 1500);
  EXPECT_EQ(s.scene_camera.visible_width, s.screen_rect().w);
  EXPECT_EQ(s.model->view_visible_width, s.screen_rect().w);
  // The camp camera is fixed at the middle of the stage.
  EXPECT_DOUBLE_EQ(s.camp_camera() + MainScene::CAMP_CAMERA_ORIGIN, 375);
  rig.canvas.clear_calls();
  rig.frames(1);
  int grounds = 0;
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) grounds += c.key == "ground1_bg";
  EXPECT_GT(grounds, 1);
}

TEST(MainScene, DraggingTheCampPansTheCamera) {
  ShellRig rig;
  MainScene& s = start_in_camp(rig);
  double before = s.camp_camera();
  auto press = [](Vec2 p, bool down) {
    MouseButtonEvent e;
    e.position = p;
    e.pressed = down;
    return InputEvent{e};
  };
  auto drag = [](Vec2 p) {
    MouseMotionEvent e;
    e.position = p;
    e.buttons = button_mask(MouseButton::Left);
    return InputEvent{e};
  };
  // The canvas sits 7 px down on a 750 x 1334 window.
  rig.runner->frame(1.0 / 60, {press({400, 307}, true), drag({360, 307}), press({360, 307}, false)});
  EXPECT_TRUE(s.scene_camera.manual);
  EXPECT_DOUBLE_EQ(s.camp_camera(), before + 40);
  // Below the stage nothing pans.
  rig.runner->frame(1.0 / 60, {press({400, 900}, true), drag({300, 900}), press({300, 900}, false)});
  EXPECT_DOUBLE_EQ(s.camp_camera(), before + 40);
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// With a data file gone the game stops on a message; the whole of it shows,
// wrapped and centred in the visible area, on a phone and on a tablet.
TEST(MainScene, StopScreenShowsTheWholeMessage) {
  test::TempDir data;
  for (const auto& entry : std::filesystem::directory_iterator(test::data_dir())) {
    if (entry.path().filename() != "p1_rules.json") {
      std::filesystem::copy(entry.path(), data.path() / entry.path().filename());
    }
  }
  struct Case {
    const char* name;
    Vec2 window;
    size_t lines;
  };
  for (Case c : {Case{"desktop window", {375, 667}, 2}, Case{"tall phone", {1080, 2400}, 2},
                 Case{"tablet", {2400, 1500}, 1}}) {
    SCOPED_TRACE(c.name);
    ShellRig rig;
    rig.files = LocalFiles(data.str(), rig.user.str());
    rig.display.window = rig.display.screen = c.window;
    rig.display.safe = {0, 0, c.window.x, c.window.y};
    MainScene& s = rig.start();
    ASSERT_EQ(s.model, nullptr);
    ASSERT_FALSE(s.stop_message().empty());
    rig.canvas.clear_calls();
    rig.frames(1);
    std::string shown;
    // In window pixels: what the player sees of the canvas.
    ASSERT_TRUE(s.display_layout.installed);
    Rect visible = s.display_layout.canvas_transform().apply(s.screen_rect());
    EXPECT_GE(visible.x, -1e-6);
    EXPECT_LE(visible.right(), c.window.x + 1e-6);
    auto texts = rig.canvas.of(CanvasOp::Text);
    ASSERT_EQ(texts.size(), c.lines) << "wrapped to the visible width";
    double top = 1e9, bottom = -1e9;
    for (const CanvasCall& t : texts) {
      shown += t.text;
      Rect r = t.output_rect();
      EXPECT_GE(r.x, visible.x) << t.text;
      EXPECT_LE(r.right(), visible.right() + 1e-6) << t.text;
      // Centred across: the same room on either side.
      EXPECT_NEAR(r.x - visible.x, visible.right() - r.right(), 2 * t.transform.scale * t.size) << t.text;
      top = std::min(top, r.y);
      bottom = std::max(bottom, r.bottom());
    }
    EXPECT_EQ(shown, s.stop_message());
    EXPECT_NEAR(top - visible.y, visible.bottom() - bottom, visible.h * 0.05)
        << "top " << top << " bottom " << bottom << " visible " << visible.y << " " << visible.h;
  }
}

// Interface data and font settings are shipped files like the tables: gone
// or damaged, the start stops with the player's message naming the file.
TEST(MainScene, MissingOrDamagedInterfaceDataStopsTheStart) {
  const std::string GONE = "」，游戏无法启动。请重新安装游戏后再试。";
  struct Case {
    const char* file;
    bool missing;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"ui_layout.json", true, "缺少游戏数据文件「ui_layout.json" + GONE},
      {"ui_layout.json", false, "游戏数据文件「ui_layout.json」已损坏，游戏无法启动。请重新安装游戏后再试。"},
      {"ui_routes.json", true, "缺少游戏数据文件「ui_routes.json" + GONE},
      {"ui_routes.json", false, "游戏数据文件「ui_routes.json」已损坏，游戏无法启动。请重新安装游戏后再试。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.missing ? " missing" : " damaged"));
    test::TempDir data;
    std::filesystem::copy(test::data_dir(), data.path(), std::filesystem::copy_options::recursive);
    if (c.missing) {
      std::filesystem::remove(data.path() / c.file);
    } else {
      std::ofstream(data.path() / c.file, std::ios::trunc) << "[\"not an object\"]";
    }
    ShellRig rig;
    rig.files = LocalFiles(data.str(), rig.user.str());
    MainScene& s = rig.start();
    EXPECT_FALSE(s.model);
    EXPECT_EQ(s.stop_message(), c.message);
    ASSERT_FALSE(rig.errors.empty());
    EXPECT_EQ(rig.errors.back().rfind("DATA_LOAD_FAILED ", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(rig.user.path()));  // no save was touched
    // The stop screen shows the message.
    rig.frames(1);
    std::string shown;
    for (const std::string& line : rig.canvas.texts()) shown += line;
    EXPECT_NE(shown.find(c.file), std::string::npos) << shown;
  }
}

TEST(MainScene, FontSettingsTheHostCouldNotUseStopTheStart) {
  for (bool missing : {true, false}) {
    ShellRig rig;
    ShellServices services = rig.services();
    services.data_fault_file = rig.files.data_path("fonts.json");
    services.data_fault_reason = missing ? "missing" : "font settings: not a JSON object";
    HeadlessRunner runner(std::move(services));
    EXPECT_FALSE(runner.start());
    EXPECT_EQ(runner.scene().stop_message(),
              missing ? "缺少游戏数据文件「fonts.json」，游戏无法启动。请重新安装游戏后再试。"
                      : "游戏数据文件「fonts.json」已损坏，游戏无法启动。请重新安装游戏后再试。");
  }
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// A new user whose per-user folder cannot be written (read-only, full, or
// `saves` a file): the title says why once it is at rest, the start stays
// possible, and closing twice leaves.
TEST(MainScene, ANewUserOnAFolderThatCannotBeWrittenSeesWhyAndCanLeave) {
  ShellRig rig;
  FaultyFiles disk(rig.files);
  const std::string user = rig.user.str();
  disk.fail_when([&](FileOp op, const std::string& path) {
    return path.rfind(user, 0) == 0 && op != FileOp::Read && op != FileOp::List;
  });
  ShellServices services = rig.services();
  services.files = &disk;
  HeadlessRunner runner(std::move(services));
  ASSERT_TRUE(runner.start());
  MainScene& s = runner.scene();
  ASSERT_TRUE(s.model);
  EXPECT_EQ(s.screen, "title");
  EXPECT_FALSE(s.model->last_error.empty());
  // Opening goes on after the failed first save, and the next commit that
  // succeeds (in the game, the commission board's first day) clears the
  // model's own copy of the error.
  const Value before = s.model->snapshot();
  ASSERT_TRUE(s.model->commit(before, "stock"));
  // The title film plays as a new user sees it. Once the title is at rest
  // the error is painted within a second, and stays until the player acts.
  auto at_rest = [&] {
    return !s.title_flow.startup.intro_running() && !s.title_flow.startup.opening_line_showing() && !s.title_flow.startup.credits_showing() &&
           !s.title_flow.startup.entry_running();
  };
  auto on_screen = [&] {
    const std::vector<std::string> texts = rig.canvas.texts();
    return std::find(texts.begin(), texts.end(), "无法写入存档") != texts.end();
  };
  double rest_at = -1, shown_at = -1;
  for (double t = 0.1; t < 20.0; t += 0.1) {
    runner.frame(0.1);
    if (rest_at < 0 && at_rest()) rest_at = t;
    if (rest_at >= 0 && shown_at < 0 && on_screen()) shown_at = t;
  }
  ASSERT_GE(rest_at, 0.0);
  ASSERT_GE(shown_at, 0.0) << "never on screen at rest";
  EXPECT_LE(shown_at - rest_at, 1.0);
  EXPECT_TRUE(on_screen()) << "gone before the player did anything";
  EXPECT_TRUE(std::filesystem::is_empty(rig.user.path()));

  s.handle_lifecycle(Lifecycle::CloseRequest);
  EXPECT_EQ(rig.quits, 0);
  rig.clock.advance_seconds(2);
  s.handle_lifecycle(Lifecycle::CloseRequest);
  EXPECT_EQ(rig.quits, 1);
}

}  // namespace
}  // namespace tovel
