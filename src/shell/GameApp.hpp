#pragma once
// Running the game: the desktop window loop, and a headless runner that
// drives the same scene frame by frame (tests, captures, benchmarks).
#include <memory>
#include <vector>

#include "platform/InputEvent.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

class SdlGameHost;
class DuelBattleView;

// Services that draw on the host's canvas, textures and display and run on
// these files and clock; the caller fills in the rest.
ShellServices host_services(SdlGameHost& host, Files& files, Clock& clock);

// The game executable's entry: opens the window, runs until the player
// closes it (saving on the way out), returns the exit code.
int run_game(int argc, char** argv);

// One frame: the queued input, the update, the drawing.
void run_frame(MainScene& scene, std::vector<InputEvent> events, double delta);

// The frame loop's top-scene slot: a screen drawn over the main scene (the
// arena's duel). While there is one it takes the pointer, updates after the
// main scene (whose own update stands still in the duel) and, as it covers
// the whole screen, draws alone: the main scene is not drawn under it.
DuelBattleView* top_scene(MainScene& scene);
void frame_input(MainScene& scene, const std::vector<InputEvent>& events);
void frame_update(MainScene& scene, double delta);
void frame_draw(MainScene& scene);
// After the frame is shown: ends a top scene that finished in it.
void frame_end(MainScene& scene);

// The frame clock: seconds since the last frame, leaving out time spent
// suspended or behind the store's community panel.
class FrameClock {
 public:
  // `now_us` is a monotonic time; `paused` whether the scene is not running.
  double next(int64_t now_us, bool paused);

 private:
  int64_t last_us_ = -1;
};

// Drives a scene without a window: the caller's canvas, textures and
// display, fixed frame times.
class HeadlessRunner {
 public:
  explicit HeadlessRunner(ShellServices services) : scene_(std::make_unique<MainScene>(std::move(services))) {}
  MainScene& scene() { return *scene_; }
  bool start() { return scene_->start(); }
  void frame(double delta, std::vector<InputEvent> events = {}) { run_frame(*scene_, std::move(events), delta); }
  void run(int frames, double delta) {
    for (int i = 0; i < frames; ++i) frame(delta);
  }

 private:
  std::unique_ptr<MainScene> scene_;
};

}  // namespace tovel
