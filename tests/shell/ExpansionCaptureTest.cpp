// The expansion screen, the renovation show and the tactics radar rendered
// offscreen on the software renderer, kept under <build>/qa/ for a look.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "model/DataRows.hpp"
#include "platform/Files.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlGameHost.hpp"
#include "shell/GameApp.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

TEST(ExpansionCapture, ScreensHaveAllTheirArt) {
  SdlGameHost::Options options;
  options.data_dir = test::data_dir().string();
  options.assets_dir = test::assets_dir().string();
  options.width = 750;
  options.height = 1334;
  options.offscreen = true;
  std::string error;
  auto host = SdlGameHost::open(options, &error);
  ASSERT_TRUE(host) << error;
  test::TempDir user;
  FakeClock clock;
  LocalFiles files(test::data_dir().string(), user.str());
  std::vector<std::string> missing;
  LogSink previous = set_log_sink([&](LogStream stream, std::string_view line) {
    if (stream == LogStream::Err) missing.emplace_back(line);
  });
  struct Restore {
    LogSink& previous;
    ~Restore() { set_log_sink(std::move(previous)); }
  } restore{previous};
  HeadlessRunner runner(host_services(*host, files, clock));
  ASSERT_TRUE(runner.start()) << runner.scene().stop_message();
  MainScene& s = runner.scene();
  s.startup.configure(false);
  s.finish_title_start();
  runner.run(3, 1.0 / 60);
  const std::filesystem::path out = std::filesystem::path(TOVEL_TEST_BINARY_DIR) / "qa";
  std::filesystem::create_directories(out);
  auto shot = [&](const char* name) {
    EXPECT_TRUE(host->save_png((out / name).string(), &error)) << error;
  };

  s.model->set_data_value(data_row::DIFFICULTY, 11);
  s.model->gold = 1e6;
  s.go("expand");
  runner.run(3, 1.0 / 60);
  shot("expand.png");
  s.expand_dialog();
  runner.run(20, 1.0 / 60);
  shot("expand_dialog.png");
  s.confirm_modal();
  runner.run(1, 1.0);
  shot("renovation_1s.png");
  runner.run(1, 2.2);
  shot("renovation_3s.png");
  runner.run(1, 2.8);
  shot("renovation_6s.png");
  runner.run(1, 3.5);
  runner.run(3, 1.0 / 60);
  shot("expand_after.png");

  for (const Value& m : s.model->members) {
    if (get_int(m, "kind") != 1) continue;
    s.open_tactics_for(get_int(m, "uid"));
    break;
  }
  runner.run(20, 1.0 / 60);
  shot("tactics.png");
  EXPECT_TRUE(missing.empty()) << missing.front();
  EXPECT_TRUE(s.art.missing().empty());
}

}  // namespace
}  // namespace tovel
