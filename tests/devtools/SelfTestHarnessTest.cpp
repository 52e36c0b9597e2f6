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

std::string marker(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines) {
    if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
  }
  return "";
}

TEST(SelfTestHarness, CaptureRunSavesEveryScreenAndReports) {
  test::TitleRig rig;
  test::TempDir qa;
  rig.qa = qa.str();
  rig.capture_to_files = true;
  MainScene& s = rig.boot(false, {"--capture-ui"}, true);
  ASSERT_NE(s.self_test, nullptr);
  EXPECT_FALSE(s.live_game);
  EXPECT_TRUE(s.fixed_time);
  rig.play(4.0);
  ASSERT_EQ(rig.quits, 1);
  ASSERT_EQ(rig.captures.size(), 12u);
  EXPECT_EQ(rig.captures.front(), qa.str() + "/title.png");
  EXPECT_EQ(rig.captures[1], qa.str() + "/adventure.png");
  EXPECT_EQ(rig.captures.back(), qa.str() + "/item_dialog.png");
  auto report = json::parse(marker(rig.lines, "REPLICA_CAPTURE_COMPLETE "));
  ASSERT_TRUE(report);
  EXPECT_EQ(get_int(*report, "screens"), 12);
  EXPECT_EQ(rig.last_exit, get_array(*report, "missing_assets").empty() ? 0 : 1);
}

TEST(SelfTestHarness, RegressionRunWritesItsReportEvenWhenACheckFails) {
  test::TitleRig rig;
  test::TempDir qa;
  rig.qa = qa.str();
  MainScene& s = rig.boot(false, {"--ui-test"}, true);
  ASSERT_NE(s.self_test, nullptr);
  rig.play(10.0);
  ASSERT_EQ(rig.quits, 1);
  std::string text = test::read_text(qa.path() / "ui_regression.json");
  ASSERT_FALSE(text.empty());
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
  EXPECT_EQ(*printed, *report);
  EXPECT_EQ(rig.last_exit, get_array(*report, "errors").empty() ? 0 : 1);
}

TEST(SelfTestHarness, ControlsMustLieInsideTheVisibleScreen) {
  test::TitleRig rig;
  MainScene& s = rig.boot();
  test::enter_camp(s);
  EXPECT_EQ(SelfTestHarness::check_controls(s), "");
  s.hit("stray", {700, 1300, 80, 40}, [] {});
  EXPECT_EQ(SelfTestHarness::check_controls(s), "control stray on adventure leaves the visible screen");
  s.go("title");
  s.rebuild();
  s.startup.enabled = true;
  s.startup.intro = true;  // nothing is bound while the intro runs
  s.rebuild();
  EXPECT_EQ(SelfTestHarness::check_controls(s), "no control on title");
}

TEST(SelfTestHarness, HungRuntimeRunIsEndedByTheWatchdog) {
  struct Case {
    const char* flag;
    double limit;
  };
  for (Case c : {Case{"--runtime-ui-test", 20.0}, Case{"--dungeon-ui-test", 55.0}}) {
    SCOPED_TRACE(c.flag);
    test::TitleRig rig;
    test::TempDir qa;
    rig.qa = qa.str();
    MainScene& s = rig.boot(false, {c.flag}, true);
    EXPECT_TRUE(s.runtime_test);
    EXPECT_FALSE(s.startup.enabled);  // no intro in runtime runs
    rig.play(0.5);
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

// A development run on an install with a data file gone: the scene stops
// at start-up, and the watchdog still ends the run with its report.
TEST(SelfTestHarness, RunsOnABrokenInstallEndByTheWatchdogWithTheirReport) {
  for (const char* flag : {"--capture-ui", "--ui-test"}) {
    SCOPED_TRACE(flag);
    test::TempDir data;
    for (const auto& entry : fs::directory_iterator(test::data_dir())) {
      if (entry.path().filename() != "legacy_tables.json") fs::copy(entry.path(), data.path() / entry.path().filename());
    }
    test::TitleRig rig;
    rig.files = LocalFiles(data.str(), rig.user.str());
    test::TempDir qa;
    rig.qa = qa.str();
    rig.capture_to_files = true;
    MainScene& s = rig.boot(false, {flag}, true);
    ASSERT_EQ(s.model, nullptr);
    ASSERT_NE(s.self_test, nullptr);
    rig.play(1.0);
    EXPECT_EQ(rig.quits, 0);
    rig.clock.advance_seconds(SelfTestHarness::WATCHDOG_SECONDS);
    rig.play(0.2);
    ASSERT_EQ(rig.quits, 1);
    EXPECT_EQ(rig.last_exit, 1);
    EXPECT_TRUE(rig.captures.empty()) << "no capture shows the stop screen";
    std::string report = std::string(flag) == "--capture-ui" ? marker(rig.lines, "REPLICA_CAPTURE_COMPLETE ")
                                                             : marker(rig.lines, "REPLICA_UI_TEST ");
    auto parsed = json::parse(report);
    ASSERT_TRUE(parsed) << report;
    EXPECT_NE(get_array(*parsed, "errors").dump().find("legacy_tables.json"), std::string::npos) << report;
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
  fs::remove(qa / "title.png");
  fs::remove(qa / "adventure.png");
  std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TOVEL_USER_DIR='" + user.str() + "' '" +
                        game.string() + "' --capture-ui > '" + user.str() + "/out.txt' 2>&1";
  int status = std::system(command.c_str());
  std::string out = test::read_text(user.path() / "out.txt");
  EXPECT_NE(out.find("REPLICA_CAPTURE_COMPLETE {\"screens\":12"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(qa / "title.png"));
  EXPECT_TRUE(fs::exists(qa / "adventure.png"));
  EXPECT_GT(fs::file_size(qa / "adventure.png"), 1000u);
  EXPECT_TRUE(WIFEXITED(status));
}

}  // namespace
}  // namespace tovel
#endif
