#pragma once
// The horizontal camera over the 1500-wide side-view stage (camp, battle,
// training floor): panned by dragging, moved smoothly by the game.
#include <string>

#include "platform/Geometry.hpp"

namespace tovel {

class RuntimeState;

class SceneCamera {
 public:
  static constexpr double FOCUS_SECONDS = 0.24;
  // A press that moves farther than this is no tap.
  static constexpr double DRAG_THRESHOLD = 12.0;

  std::string context;
  bool manual = false;
  double x = 0;
  bool tracking = false;
  bool dragging = false;
  bool suppress_release = false;
  bool release_pending = false;
  Vec2 start_point{};
  double start_x = 0;
  double visible_width = 750;
  double focus_start = 0;
  double focus_target = 0;
  double focus_left = 0;
  // The model the camera was set up for: another one starts it afresh.
  const RuntimeState* model_instance = nullptr;

  static double constrain(double offset, double span = 750);
  void set_visible_width(double span);
  void reset();
  void configure(const std::string& next_context);
  void cancel();
  void focus_on(double offset, double current_x);
  void advance_focus(double delta);
  void begin(Vec2 point, double current_x, bool allowed);
  bool move(Vec2 point);
  bool release(Vec2 point);
  void finish_frame();
};

}  // namespace tovel
