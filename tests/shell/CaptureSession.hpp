#pragma once
// The whole game on the software renderer, offscreen, started past the title,
// for captures kept under <build>/qa/. Error lines logged meanwhile are kept
// so a capture can check that every key it drew exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "platform/Files.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlGameHost.hpp"
#include "shell/GameApp.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

class CaptureSession {
 public:
  CaptureSession(int width, int height) {
    SdlGameHost::Options options;
    options.data_dir = data_dir().string();
    options.assets_dir = assets_dir().string();
    options.width = width;
    options.height = height;
    options.offscreen = true;
    host_ = SdlGameHost::open(options, &error_);
    if (!host_) return;
    files_ = std::make_unique<LocalFiles>(data_dir().string(), user_.str());
    previous_ = set_log_sink([this](LogStream stream, std::string_view line) {
      if (stream == LogStream::Err) errors_.emplace_back(line);
    });
    sink_set_ = true;
    runner_ = std::make_unique<HeadlessRunner>(host_services(*host_, *files_, clock_));
    if (!runner_->start()) {
      error_ = runner_->scene().stop_message();
      return;
    }
    runner_->scene().auto_hints = false;
    runner_->scene().title_flow.startup.configure(false);  // no entry slide
    runner_->scene().title_flow.finish_title_start();
    runner_->run(3, 1.0 / 60);
    started_ = true;
  }
  ~CaptureSession() {
    runner_.reset();
    if (sink_set_) set_log_sink(std::move(previous_));
  }
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  // False (with error()) when the window or the game did not start.
  bool started() const { return started_; }
  const std::string& error() const { return error_; }

  SdlGameHost& host() { return *host_; }
  SdlCanvas& canvas() { return dynamic_cast<SdlCanvas&>(host_->canvas()); }
  HeadlessRunner& runner() { return *runner_; }
  MainScene& scene() { return runner_->scene(); }
  FakeClock& clock() { return clock_; }

  // Writes what the window shows now into <build>/qa/<name>.
  void shot(const std::string& name) {
    const std::filesystem::path out = std::filesystem::path(TOVEL_TEST_BINARY_DIR) / "qa";
    std::filesystem::create_directories(out);
    std::string error;
    EXPECT_TRUE(host_->save_png((out / name).string(), &error)) << error;
  }

  // Nothing was logged as an error and every art key drawn was found.
  void expect_all_art() {
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_TRUE(scene().art.missing().empty()) << scene().art.missing().front();
  }

 private:
  TempDir user_;
  FakeClock clock_;
  std::string error_;
  std::unique_ptr<SdlGameHost> host_;
  std::unique_ptr<LocalFiles> files_;
  std::vector<std::string> errors_;
  LogSink previous_;
  bool sink_set_ = false;
  std::unique_ptr<HeadlessRunner> runner_;
  bool started_ = false;
};

}  // namespace tovel::test
