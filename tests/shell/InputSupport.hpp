#pragma once
// Synthetic pointer and key events for the real main scene, fed through the
// same handler the SDL pump feeds, at canvas points mapped to window pixels.
#include <vector>

#include "ShellFixture.hpp"

namespace tovel::test {

inline Vec2 to_window(MainScene& s, Vec2 canvas) {
  CanvasTransform t = s.display_layout.canvas_transform();
  double scale = t.scale > 0 ? t.scale : 1;
  return {canvas.x * scale + t.offset.x, canvas.y * scale + t.offset.y};
}

inline Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

inline Vec2 control_centre(MainScene& s, const std::string& id) {
  const HitTarget* h = s.find_hit(id);
  return h ? centre(h->placed) : Vec2{-1000, -1000};
}

inline InputEvent mouse(MainScene& s, Vec2 canvas, bool pressed, bool from_touch = false) {
  return MouseButtonEvent{MouseButton::Left, pressed, to_window(s, canvas), from_touch, false};
}

inline InputEvent drag_to(MainScene& s, Vec2 from, Vec2 to) {
  Vec2 a = to_window(s, from), b = to_window(s, to);
  return MouseMotionEvent{b, {b.x - a.x, b.y - a.y}, button_mask(MouseButton::Left), false};
}

inline InputEvent key(Key k, bool pressed = true) { return KeyEvent{k, 0, pressed, false}; }

// One frame carrying the events, as the game loop runs it.
inline void send(ShellRig& rig, std::vector<InputEvent> events, double delta = 1.0 / 60) {
  rig.runner->frame(delta, std::move(events));
}

inline void tap(ShellRig& rig, Vec2 canvas) {
  MainScene& s = rig.scene();
  send(rig, {mouse(s, canvas, true)});
  send(rig, {mouse(s, canvas, false)});
}

inline void click(ShellRig& rig, const std::string& id) { tap(rig, control_centre(rig.scene(), id)); }

// Started, straight into the camp with nothing waiting.
inline MainScene& camp(ShellRig& rig) {
  MainScene& s = rig.start();
  enter_camp(s);
  rig.frames(2);
  return s;
}

// Notices and banners are told apart by their sound.
inline bool notice_sounded(const MainScene& s, int64_t id) {
  for (const Value& cue : s.audio.ui_sound_log) {
    if (get_text(cue, "kind") == "notification_sound" && get_int(cue, "id") == id) return true;
  }
  return false;
}

// Toasts, their queue and the sounds heard so far, gone.
inline void clear_toasts(MainScene& s) {
  s.notices.toast.clear();
  s.notices.toast_left = 0;
  s.notices.toast_queue = Value::array();
  s.audio.ui_sound_log.clear();
}

}  // namespace tovel::test
