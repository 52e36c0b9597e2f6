#pragma once
// The tavern guests standing, turning and strolling along the bar, with
// their footsteps. Presentation only: never saved, and drawing from its own
// generator so the game's sequence is never touched.
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "base/Rng.hpp"
#include "base/Value.hpp"
#include "platform/Geometry.hpp"

namespace tovel {

class RuntimeState;

class TavernGuestMotion {
 public:
  static constexpr double LEFT = 100.0;
  static constexpr double RIGHT = 650.0;
  static constexpr double MIN_TRIP = 55.0;
  static constexpr double MAX_TRIP = 220.0;
  static constexpr double STOP_CLEARANCE = 40.0;
  static constexpr const char* TEACHER_FRAMES = "2_教官动画配置表_Table";
  static constexpr const char* WARRIOR_FRAMES = "2_角色动画配置表_Table";

  struct Figure {
    Vec2 point{};
    double target = 0;
    int64_t kind = 1;
    int64_t role = 1;
    double speed = 100;
    double decision = 0;
    double turn = 0;
    double face = 1;
    double age = 0;
    int64_t stand_count = 1;
    int64_t move_count = 1;
    double step_time = 0.06;
    int64_t step_frames[2] = {-1, -1};
    double step_gain = 0.07;
  };

  // Plays a named sound at a volume; no sink, no sound.
  using Sound = std::function<void(const std::string& name, double volume)>;

  Rng rng;
  std::map<int64_t, Figure> actors;
  double entry_left = 0;

  void seed(uint64_t value) { rng.set_seed(value); }
  // Forgets every figure and holds the guests back for `delay` seconds.
  void enter(double delay);
  // Figures for new guests, none for departed ones.
  void sync(const RuntimeState& m);
  void advance(double delta, const Sound& sound = nullptr);
  std::string frame(const Figure& f) const;
  static bool walking(const Figure& f) { return f.target != f.point.x; }
  const Figure* figure(int64_t uid) const;

  // Internal steps, open for tests.
  double choose_spot(int64_t uid, double left, double right, const double* from = nullptr);
  double idle_turn() { return static_cast<double>(rng.randi_range(300, 1000)) / 100.0; }
  void advance_actor(int64_t uid, Figure& f, double delta, const Sound& sound);
  void advance_idle(Figure& f, double t);
  static double step_volume(const Figure& f) {
    double edge = 1 - std::abs(f.point.x - 375) / 375;
    return f.step_gain * (edge < 0 ? 0 : edge > 1 ? 1 : edge);
  }
  void play_step(const Figure& f, const Sound& sound) const;

 private:
  Figure make_figure(const RuntimeState& m, const Value& guest, double x);
};

}  // namespace tovel
