#pragma once
// The pointer as the controls see it: the touches down, the control that
// took the press and what the screen was then (an action runs on release
// only when that is unchanged), press feedback, the reward hint under the
// pointer, the figure pressed, and the last back request. The scene owns
// one and offers it every pointer event first.
#include <cstdint>
#include <string>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "platform/InputEvent.hpp"

namespace tovel {

class MainScene;

class ScenePointer {
 public:
  // Back requests closer than this are one, unless both come from the phone.
  static constexpr int64_t BACK_DEBOUNCE_MS = 350;

  explicit ScenePointer(MainScene& scene) : s_(scene) {}
  ScenePointer(const ScenePointer&) = delete;
  ScenePointer& operator=(const ScenePointer&) = delete;

  bool ui_action_allowed(const std::string& id) const;
  void activate_control(const std::string& id);
  bool control_held(const std::string& id) const;
  std::string reward_hint_at(Vec2 point) const;
  void set_reward_hint(const std::string& id);
  void advance_ui_feedback(double delta);
  // Touches, buttons and motion as they change the press; true when the
  // event goes no further.
  bool handle_ui_pointer(const InputEvent& event, Vec2 point);
  void ui_button_press(const std::string& id);
  Value press_context() const;

  Value ui_touches = Value::object();
  bool ui_pointer_down = false;
  bool ui_pointer_cancelled = false;
  std::string ui_pointer_control;
  Value ui_pointer_context = Value::object();
  Value ui_feedback = Value::object();
  std::string reward_hint_control;
  int64_t actor_pressed_uid = 0;
  std::string last_back_origin;
  int64_t last_back_tick = -1000;

 private:
  MainScene& s_;
};

}  // namespace tovel
