#include <gtest/gtest.h>

#include <filesystem>

#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "platform/Files.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlGameHost.hpp"
#include "shell/GameApp.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

// Renders the camp frame offscreen on the software renderer and keeps the
// picture under <build>/qa/ for a look.
TEST(CampCapture, PhoneAndTabletFramesHaveAllTheirArt) {
  struct Size {
    const char* name;
    int w, h;
  };
  for (const Size& size : {Size{"phone", 750, 1334}, Size{"tablet", 2048, 1536}}) {
    SCOPED_TRACE(size.name);
    SdlGameHost::Options options;
    options.data_dir = test::data_dir().string();
    options.assets_dir = test::assets_dir().string();
    options.width = size.w;
    options.height = size.h;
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
    ShellServices services = host_services(*host, files, clock);
    HeadlessRunner runner(std::move(services));
    ASSERT_TRUE(runner.start()) << runner.scene().stop_message();
    runner.scene().startup.configure(false);  // no entry slide
    runner.scene().finish_title_start();
    runner.run(3, 1.0 / 60);

    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_TRUE(runner.scene().art.missing().empty());
    auto& canvas = dynamic_cast<SdlCanvas&>(host->canvas());
    // The panel and the first navigation button are painted, not black.
    CanvasTransform t = runner.scene().display_layout.canvas_transform();
    for (Vec2 p : {Vec2{375, 1000}, Vec2{92, 836}, Vec2{375, 300}}) {
      Vec2 px = t.apply(p);
      auto rgba = canvas.read_pixel(static_cast<int>(px.x), static_cast<int>(px.y));
      EXPECT_GT(rgba[0] + rgba[1] + rgba[2], 0) << p.x << "," << p.y;
    }
    std::filesystem::path out = std::filesystem::path(TOVEL_TEST_BINARY_DIR) / "qa";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(host->save_png((out / (std::string("camp_") + size.name + ".png")).string(), &error)) << error;
  }
}

}  // namespace
}  // namespace tovel
