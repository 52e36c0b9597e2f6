/*
 * Checks the self-test command-line flags at two levels: the parser alone, then a whole scene
 * booted through a test rig with the same kind of arguments. The parser receives the editor and
 * development-build conditions as plain arguments, so one binary can try all four combinations.
 * The boot test passes dev_tools_build() instead, and its expectations follow that value, so it
 * holds with or without TOVEL_DEV_TOOLS.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/SelfTestFlags.hpp"
#include "shell/TitleRig.hpp"

namespace tovel {
namespace {

TEST(SelfTestFlags, HonouredOnlyInADevelopmentEditorRun) {
  const std::vector<std::string> all = {"--ui-test", "--runtime-ui-test", "--runtime-capture", "--screen=party",
                                        "--capture-ui"};
  struct Case {
    bool in_editor, dev_build, honoured;
  };
  // Only the row with both conditions true is honoured. There first_run() gives "capture" although
  // --ui-test comes first in the list, so capture outranks the other runs.
  for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}, Case{false, false, false}}) {
    SelfTestFlags f = parse_self_test_flags(all, c.in_editor, c.dev_build);
    EXPECT_EQ(f.capture_mode, c.honoured);
    EXPECT_EQ(f.test_mode, c.honoured);
    EXPECT_EQ(f.runtime_test, c.honoured);
    EXPECT_EQ(f.runtime_capture, c.honoured);
    EXPECT_EQ(f.screen, c.honoured ? "party" : "");
    EXPECT_EQ(f.first_run(), c.honoured ? "capture" : "");
  }
#ifdef TOVEL_DEV_TOOLS
  EXPECT_TRUE(dev_tools_build());
#else
  EXPECT_FALSE(dev_tools_build());
#endif
}

TEST(SelfTestFlags, OnlyTheFirstRunInTheFixedOrderStarts) {
  struct Case {
    std::vector<std::string> args;
    const char* run;
  };
  // The order of the arguments does not decide: gear comes before dungeon in the second row, yet
  // dungeon runs. The last row shows that a flag must match exactly, including dashes and case.
  const Case cases[] = {
      {{"--ui-test", "--training-ui-test"}, "training"},
      {{"--gear-ui-test", "--dungeon-ui-test", "--selection-ui-test"}, "dungeon"},
      {{"--selection-ui-test", "--gear-ui-test"}, "selection"},
      {{"--runtime-ui-test", "--ui-test"}, "runtime"},
      {{"--ui-test"}, "ui_test"},
      {{"--runtime-capture"}, ""},
      {{"--screen=battle"}, ""},
      {{"--capture", "capture-ui", "--UI-TEST"}, ""},
  };
  for (const Case& c : cases) {
    SelfTestFlags f = parse_self_test_flags(c.args, true, true);
    EXPECT_EQ(f.first_run(), c.run) << c.args.front();
  }
  SelfTestFlags gear = parse_self_test_flags({"--gear-ui-test"}, true, true);
  EXPECT_TRUE(gear.runtime_test);
}

// The switch as this build has it: a shipped build given every flag starts
// normally, with no run, no watchdog and no file written.
TEST(SelfTestFlags, ThisBuildsSwitchDecidesWhetherFlagsRun) {
  test::TitleRig rig;
  test::TempDir qa;
  rig.qa = qa.str();
  rig.capture_to_files = true;
  MainScene& s = rig.boot(false, {"--capture-ui", "--runtime-ui-test", "--screen=party"}, dev_tools_build());
  EXPECT_EQ(s.dev_runs.self_test != nullptr, dev_tools_build());
  EXPECT_EQ(s.live_game, !dev_tools_build());
  if (!dev_tools_build()) {
    EXPECT_EQ(s.screen, "title");
    EXPECT_FALSE(s.fixed_time);
    // A jump of 60 s is well past the 20 s limit that --runtime-ui-test has in the harness tests,
    // so a watchdog started by mistake would quit here.
    rig.clock.advance_seconds(60);
    rig.play(2.0);
    EXPECT_EQ(rig.quits, 0);
    EXPECT_TRUE(std::filesystem::is_empty(qa.path()));
  }
  // Outside the editor even a development build ignores them.
  test::TitleRig shipped;
  MainScene& plain = shipped.boot(false, {"--capture-ui", "--dungeon-ui-test", "--screen=party"}, false);
  EXPECT_EQ(plain.dev_runs.self_test, nullptr);
  EXPECT_TRUE(plain.live_game);
  EXPECT_FALSE(plain.dev_runs.flags.runtime_test);
  EXPECT_EQ(plain.screen, "title");
  EXPECT_TRUE(plain.title_flow.startup.intro_running());
}

}  // namespace
}  // namespace tovel
