// The harness itself is compiled only into development builds.
#ifdef TOVEL_DEV_TOOLS
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "devtools/SelfTestHarness.hpp"
#include "shell/TitleRig.hpp"

namespace tovel {
namespace {

namespace fs = std::filesystem;

// Gives the rest of the first line that begins with the prefix, or an empty string when none does.
// Passing position 0 to rfind makes it a test of the line's start, so a marker in mid-line does
// not count.
std::string marker(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines) {
    if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
  }
  return "";
}

// A bag screen with one cell whose tap opens its item card, as the bag grid
// will; `opens` false makes the cell do nothing.
class BagProbe final : public FeatureView {
 public:
  explicit BagProbe(bool opens) : FeatureView("EquipmentView"), opens_(opens) {}
  bool bind_primary() override {
    // The action copies the scene pointer and the flag instead of capturing this, so a registered
    // control does not depend on the probe object staying alive.
    MainScene* s = ui;
    bool opens = opens_;
    ui->hit("item_0", {100, 300, 90, 90}, [s, opens] {
      if (opens) s->show_dialog("", "", "item_actions", 1);
    });
    return true;
  }

 private:
  bool opens_;
};

TEST(SelfTestHarness, CaptureRunSavesOnlyTheScreensItReaches) {
  struct Case {
    const char* name;
    int bag;  // 0: the game's own bag, 1: a cell that opens its card, 2: a cell that opens nothing
    size_t captures;
    int exit;
    bool dialog;
  };
  // The two probe rows differ only in what the tap does. With bag 2 the cell exists but opens no
  // card, so the run ends with 11 captures instead of 12, no item_dialog.png and exit code 1.
  const Case cases[] = {
      {"the bag's first cell opens its card", 0, 12, 0, true},
      {"a probe cell opens its card", 1, 12, 0, true},
      {"a bag cell that opens nothing fails the run", 2, 11, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TitleRig rig;
    test::TempDir qa;
    rig.qa = qa.str();
    rig.capture_to_files = true;
    MainScene& s = rig.boot(false, {"--capture-ui"}, true);
    ASSERT_NE(s.dev_runs.self_test, nullptr);
    EXPECT_FALSE(s.live_game);
    EXPECT_TRUE(s.fixed_time);
    // The probe goes in after boot but before the first played frame, so the run meets it when it
    // reaches the bag. Value 1 builds a cell that opens the card, 2 a dead one, and 0 keeps the
    // game's own view.
    if (c.bag > 0) s.interface->install(std::make_unique<BagProbe>(c.bag == 1));
    rig.play(4.0);
    ASSERT_EQ(rig.quits, 1);
    ASSERT_EQ(rig.captures.size(), c.captures);
    EXPECT_EQ(rig.captures.front(), qa.str() + "/title.png");
    EXPECT_EQ(rig.captures[1], qa.str() + "/adventure.png");
    // The card is the run's last capture, so looking at the back of the list is enough to tell
    // whether it was saved.
    const bool dialog = rig.captures.back() == qa.str() + "/item_dialog.png";
    EXPECT_EQ(dialog, c.dialog) << "item_dialog.png only when the card opened";
    auto report = json::parse(marker(rig.lines, "REPLICA_CAPTURE_COMPLETE "));
    ASSERT_TRUE(report);
    EXPECT_EQ(get_int(*report, "screens"), static_cast<int64_t>(c.captures));
    // The skipped list stays empty even in the failing row: a card that does not open counts as an
    // error, which is what turns the exit code to 1.
    EXPECT_EQ(get_array(*report, "skipped").dump(), "[]");
    EXPECT_EQ(rig.last_exit, c.exit);
    if (c.exit == 1) {
      EXPECT_NE(get_array(*report, "errors").dump().find("item_dialog"), std::string::npos);
    }
  }
}

TEST(SelfTestHarness, CaptureRunFailsOnAScreenItCannotReach) {
  test::TitleRig rig;
  rig.android();  // without a store login the router keeps the title
  test::TempDir qa;
  rig.qa = qa.str();
  rig.capture_to_files = true;
  MainScene& s = rig.boot(false, {"--capture-ui"}, true);
  ASSERT_NE(s.dev_runs.self_test, nullptr);
  rig.play(4.0);
  ASSERT_EQ(rig.quits, 1);
  EXPECT_EQ(rig.last_exit, 1);
  // The run does not stop silently at the first failure: it still quits once and prints its
  // report, but the count of files and the reported count both stay at 1.
  ASSERT_EQ(rig.captures.size(), 1u) << "nothing is saved under the name of a screen not reached";
  auto report = json::parse(marker(rig.lines, "REPLICA_CAPTURE_COMPLETE "));
  ASSERT_TRUE(report);
  EXPECT_EQ(get_int(*report, "screens"), 1);
  EXPECT_NE(get_array(*report, "errors").dump().find("cannot reach adventure"), std::string::npos)
      << report->dump();
}

// A painter that registers one control with the given action.
class OneControl final : public FeatureView {
 public:
  OneControl(const char* view, std::string id, Rect rect, std::function<void()> action)
      : FeatureView(view), id_(std::move(id)), rect_(rect), action_(std::move(action)) {}
  // The stored action is passed as an lvalue, so the member keeps its own copy and the control can
  // be registered again on each rebuild.
  bool bind_primary() override {
    ui->hit(id_, rect_, action_);
    return true;
  }

 private:
  std::string id_;
  Rect rect_;
  std::function<void()> action_;
};

// A check passes only when the press shows in the model, not when the
// control merely exists.
TEST(SelfTestHarness, RegressionChecksLookAtWhatThePressDid) {
  struct Case {
    const char* name;
    const char* view;
    const char* screen;
    const char* id;
    // Serves twice: it decides whether the action changes the model, and it is the answer expected
    // from the harness check.
    bool works;
  };
  const Case cases[] = {
      {"member_1 that selects nothing", "MembersView", "party", "member_1", false},
      {"member_1 that selects member 1", "MembersView", "party", "member_1", true},
      {"light_4 that selects nothing", "TavernView", "lights", "light_4", false},
      {"light_4 that selects light 4", "TavernView", "lights", "light_4", true},
      {"item_0 that opens nothing", "EquipmentView", "inventory", "item_0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TitleRig rig;
    MainScene& s = rig.boot();
    test::enter_camp(s);
    const std::string id = c.id;
    const bool works = c.works;
    // The id and flag are captured by value because they are locals of this loop pass; the scene
    // is captured by reference and belongs to the rig declared above.
    s.interface->install(std::make_unique<OneControl>(c.view, id, Rect{100, 300, 90, 90}, [&s, id, works] {
      if (!works) return;
      if (id == "member_1") s.model->selected_member = 1;
      if (id == "light_4") s.model->selected_light = 4;
    }));
    s.go(c.screen);
    s.rebuild();
    // The control must be there before the check runs; otherwise a false result could come from a
    // missing control rather than from a press without effect.
    ASSERT_NE(s.find_hit(c.id), nullptr);
    // Built directly with default flags, so a single check can be called on its own, outside a run
    // started at boot.
    SelfTestHarness h(s, SelfTestFlags{});
    // The control id picks the check: member_1 gives the member check, light_4 the lamp check, and
    // item_0 falls through to the blend check.
    const std::string check = id == "member_1" ? "member" : id == "light_4" ? "lamp" : "blend";
    const bool ok = check == "member" ? h.member_selection_works()
                    : check == "lamp" ? h.lamp_selection_works()
                                      : h.blend_works();
    EXPECT_EQ(ok, c.works);
  }
}

// The pointer driver aims where the control is drawn: during a popup's
// slide that is not where it was registered.
TEST(SelfTestHarness, ClickControlAimsAtThePlacedRectangle) {
  test::TitleRig rig;
  MainScene& s = rig.boot();
  test::enter_camp(s);
  int clicks = 0;
  // The control is deliberately thin. Registered at y 900 with height 20, its centre is at 910, so
  // a shift of more than 10 puts that point outside the drawn rectangle and a click aimed there
  // would miss.
  s.interface->install(std::make_unique<OneControl>("SystemView", "thin", Rect{300, 900, 150, 20}, [&] { ++clicks; }));
  s.go("statistics");
  s.rebuild();
  const HitTarget* thin = s.find_hit("thin");
  ASSERT_NE(thin, nullptr);
  // The case means something only while the popup is still moving, so the harness must click
  // before any frames are played that could end the slide.
  ASSERT_TRUE(s.popup.sliding());
  ASSERT_GT(std::abs(thin->placed.y - thin->rect.y), thin->rect.h / 2) << "the slide moved it past its centre";
  SelfTestHarness h(s, SelfTestFlags{});
  ASSERT_TRUE(h.click_control("thin"));
  EXPECT_EQ(clicks, 1);
}

TEST(SelfTestHarness, RuntimeRunsDoNotResumeWorldTimeAfterAPause) {
  test::TitleRig rig;
  test::TempDir qa;
  rig.qa = qa.str();
  MainScene& s = rig.boot(false, {"--runtime-ui-test"}, true);
  ASSERT_TRUE(s.dev_runs.flags.runtime_test);
  EXPECT_TRUE(s.model->quest_day_ready) << "runtime runs have the quest day at once";
  EXPECT_FALSE(s.quest_day_clock) << "runtime runs start no day clock";
  // Counts the world_resume events in the model's event list, so the test can compare totals
  // without caring what else was logged.
  auto resumes = [&] {
    int n = 0;
    for (const Value& e : s.model->events) n += get_text(e, "event") == "world_resume" ? 1 : 0;
    return n;
  };
  // The baseline is taken just before the pause, so events logged during boot cannot affect the
  // result. An hour then passes on the clock, enough to make a resume of world time worth
  // recording.
  const int before = resumes();
  s.handle_lifecycle(Lifecycle::Pause);
  rig.clock.advance_seconds(3600);
  s.handle_lifecycle(Lifecycle::Resume);
  EXPECT_EQ(resumes(), before);
}

TEST(SelfTestHarness, RegressionRunWritesItsReportEvenWhenACheckFails) {
  test::TitleRig rig;
  test::TempDir qa;
  rig.qa = qa.str();
  MainScene& s = rig.boot(false, {"--ui-test"}, true);
  ASSERT_NE(s.dev_runs.self_test, nullptr);
  rig.play(10.0);
  ASSERT_EQ(rig.quits, 1);
  std::string text = test::read_text(qa.path() / "ui_regression.json");
  ASSERT_FALSE(text.empty());
  // The indentation is checked on the raw text because parsing discards whitespace.
  EXPECT_NE(text.find("\n\t\"screens\""), std::string::npos);  // tab-indented
  auto report = json::parse(text);
  ASSERT_TRUE(report);
  for (const char* key : {"screens", "navigation", "pointer_hit_testing", "item_modal_and_blend", "contract_purchase",
                          "member_selection", "lamp_selection", "source_tables", "missing_assets", "errors", "scope"}) {
    EXPECT_TRUE(report->contains(key)) << key;
  }
  EXPECT_EQ(get_text(*report, "scope"), "isolated legacy UI fixture regression only");
  EXPECT_GT(get_int(*report, "source_tables"), 0);
  auto printed = json::parse(marker(rig.lines, "REPLICA_UI_TEST "));
  ASSERT_TRUE(printed);
  // The printed line and the file must carry the same report, whichever of the two a reader picks
  // up.
  EXPECT_EQ(*printed, *report);
  // The expected exit code is derived from the report's own error list, so this test holds whether
  // the regression checks pass or fail.
  EXPECT_EQ(rig.last_exit, get_array(*report, "errors").empty() ? 0 : 1);
}

TEST(SelfTestHarness, ControlsMustLieInsideTheVisibleScreen) {
  test::TitleRig rig;
  MainScene& s = rig.boot();
  test::enter_camp(s);
  // check_controls returns a message naming the problem, and an empty string when the controls are
  // in order. This first call shows that the camp screen passes before the stray control is added.
  EXPECT_EQ(SelfTestHarness::check_controls(s), "");
  // The rectangle spans 700 to 780 across and 1300 to 1340 down, which takes it off the visible
  // screen.
  s.hit("stray", {700, 1300, 80, 40}, [] {});
  EXPECT_EQ(SelfTestHarness::check_controls(s), "control stray on adventure leaves the visible screen");
  s.go("title");
  s.rebuild();
  s.title_flow.startup.enabled = true;
  s.title_flow.startup.intro = true;  // nothing is bound while the intro runs
  // The intro flags take effect on the controls only through a rebuild; without this one, those
  // bound by the rebuild before would still be found.
  s.rebuild();
  EXPECT_EQ(SelfTestHarness::check_controls(s), "no control on title");
}

TEST(SelfTestHarness, HungRuntimeRunIsEndedByTheWatchdog) {
  struct Case {
    const char* flag;
    double limit;
  };
  // The two flags have different limits, 20 s and 55 s, so each is tested on both sides of its
  // own.
  for (Case c : {Case{"--runtime-ui-test", 20.0}, Case{"--dungeon-ui-test", 55.0}}) {
    SCOPED_TRACE(c.flag);
    test::TitleRig rig;
    test::TempDir qa;
    rig.qa = qa.str();
    MainScene& s = rig.boot(false, {c.flag}, true);
    EXPECT_TRUE(s.dev_runs.flags.runtime_test);
    EXPECT_FALSE(s.title_flow.startup.enabled);  // no intro in runtime runs
    // A wait that never ends, ahead of the run's own steps.
    auto* run = dynamic_cast<SelfTestHarness*>(s.dev_runs.self_test.get());
    ASSERT_NE(run, nullptr);
    run->wait_for([] { return false; });
    rig.play(0.5);
    // For the 20 s limit the clock jumps add up to 19.5 s here, with no quit expected, and to 20.1
    // s after the next one, when the run must end. Frames are played after each jump to let the
    // scene act on the new time.
    rig.clock.advance_seconds(c.limit - 0.5);
    rig.play(0.2);
    EXPECT_EQ(rig.quits, 0);
    rig.clock.advance_seconds(0.6);
    rig.play(0.2);
    EXPECT_EQ(rig.quits, 1);
    EXPECT_EQ(rig.last_exit, 1);
    bool reported = false;
    for (const std::string& e : rig.errors) reported = reported || e.find("Runtime UI test did not complete") != std::string::npos;
    EXPECT_TRUE(reported);
  }
}

// A preview run on an install with a data file gone stops at creation and
// reports the fault at once: no check it did not reach, exit 1.
TEST(SelfTestHarness, PreviewRunsOnABrokenInstallReportTheStopAtOnce) {
  struct Case {
    const char* flag;
    const char* removed;
  };
  const Case cases[] = {{"--capture-ui", "legacy_tables.json"},
                        {"--ui-test", "legacy_tables.json"},
                        {"--capture-ui", "original_tables.json"},
                        {"--ui-test", "original_tables.json"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " without " + c.removed);
    test::TempDir data;
    // Copies the data folder without the one file into a temporary folder, so the shared test data
    // stays intact for the other tests.
    for (const auto& entry : fs::directory_iterator(test::data_dir())) {
      if (entry.path().filename() != c.removed) fs::copy(entry.path(), data.path() / entry.path().filename());
    }
    test::TitleRig rig;
    // The file source must be replaced before boot, since the missing table has to be noticed
    // while the scene is being created.
    rig.files = LocalFiles(data.str(), rig.user.str());
    test::TempDir qa;
    rig.qa = qa.str();
    rig.capture_to_files = true;
    MainScene& s = rig.boot(false, {c.flag}, true);
    // A null model shows that creation stopped, yet the self-test object must still exist, because
    // it is what reports the fault and quits.
    ASSERT_EQ(s.model, nullptr);
    ASSERT_NE(s.dev_runs.self_test, nullptr);
    // Half a second of play is enough for the quit, and the clock is not jumped, so the report
    // cannot be owed to a watchdog timeout.
    rig.play(0.5);
    ASSERT_EQ(rig.quits, 1);
    EXPECT_EQ(rig.last_exit, 1);
    EXPECT_TRUE(rig.captures.empty()) << "no capture shows the stop screen";
    const bool capture = std::string(c.flag) == "--capture-ui";
    // Each kind of run prints its report under its own marker, so the flag decides which line to
    // look for.
    std::string report = capture ? marker(rig.lines, "REPLICA_CAPTURE_COMPLETE ") : marker(rig.lines, "REPLICA_UI_TEST ");
    auto parsed = json::parse(report);
    ASSERT_TRUE(parsed) << report;
    EXPECT_NE(get_array(*parsed, "errors").dump().find(c.removed), std::string::npos) << report;
    EXPECT_EQ(get_int(*parsed, "screens"), 0);
    if (!capture) {
      EXPECT_EQ(get_text(*parsed, "navigation"), "not run") << "no check is reported that did not run";
    }
    rig.play(1.0);
    EXPECT_EQ(rig.quits, 1) << "it quits once";
  }
}

// The game executable itself, headless, as a developer runs it.
TEST(SelfTestHarness, CommandLineCaptureWritesPngFiles) {
  fs::path game = fs::path(TOVEL_TEST_BINARY_DIR) / "apps" / "tovel";
  if (!fs::exists(game)) GTEST_SKIP() << "the game executable is not built";
  test::TempDir user;
  fs::path qa = fs::path(TOVEL_TEST_BINARY_DIR) / "qa";
  // Files left by an earlier run are removed first, so finding them afterwards proves that this
  // run wrote them.
  fs::remove(qa / "title.png");
  fs::remove(qa / "adventure.png");
  fs::remove(qa / "item_dialog.png");
  // The dummy SDL drivers let the game run without a display or sound device, and the temporary
  // user folder keeps it off real saves. Both output streams go to one file, which the failure
  // messages then show.
  std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TOVEL_USER_DIR='" + user.str() + "' '" +
                        game.string() + "' --capture-ui > '" + user.str() + "/out.txt' 2>&1";
  int status = std::system(command.c_str());
  std::string out = test::read_text(user.path() / "out.txt");
  EXPECT_NE(out.find("REPLICA_CAPTURE_COMPLETE {\"screens\":"), std::string::npos) << out;
  // The item card is saved only when the bag grid can open it.
  const bool skipped = out.find("\"skipped\":[\"item_dialog\"]") != std::string::npos;
  EXPECT_EQ(fs::exists(qa / "item_dialog.png"), !skipped) << out;
  EXPECT_TRUE(fs::exists(qa / "title.png"));
  EXPECT_TRUE(fs::exists(qa / "adventure.png"));
  EXPECT_GT(fs::file_size(qa / "adventure.png"), 1000u);
  EXPECT_TRUE(WIFEXITED(status));
  // This is a plain text match, so it also fixes the order of the first two report keys and the
  // absence of spaces between them.
  EXPECT_NE(out.find("REPLICA_CAPTURE_COMPLETE {\"screens\":12,\"missing_assets\":[]"), std::string::npos) << out;
  // std::system returns a wait status rather than the exit code, so the code is extracted with
  // WEXITSTATUS, which is meaningful only after a normal exit.
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  // The item card lies over the bag: its capture is no copy of the bag's.
  EXPECT_NE(test::read_text(qa / "item_dialog.png"), test::read_text(qa / "inventory.png"));
}

}  // namespace
}  // namespace tovel
#endif
