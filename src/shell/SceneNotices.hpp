#pragma once
// The scene's toasts, the numbered-notice banner, the item notices and the
// dark cover of the walk between camp and tavern (Notices.cpp). The scene
// steps and draws them each frame.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {

class MainScene;

class SceneNotices {
 public:
  static constexpr double ITEM_NOTICE_SPACING = 0.25;
  static constexpr double ITEM_NOTICE_DURATION = 2.0;

  explicit SceneNotices(MainScene& scene) : scene_(scene) {}
  SceneNotices(const SceneNotices&) = delete;
  SceneNotices& operator=(const SceneNotices&) = delete;

  // ---- toasts ----
  void notify(const std::string& text, double duration = 3.0, bool immediate = false);
  bool toast_visible() const;
  bool toast_allowed() const;
  // Queues a text as a plain toast (no notice mapping, no sound).
  void queue_toast(const std::string& text, double duration = 3.0, bool immediate = false);
  int toast_lane() const;
  void advance_toasts(double delta);

  // ---- numbered notices and the banner ----
  void show_source_notice(int64_t id, const Value& values = Value::array(), bool play_audio = true);
  void show_source_banner(int64_t id, const Value& values = Value::array(), bool play_audio = true);
  void play_notice_sound(int64_t id);
  void advance_source_banner(double delta);
  void draw_source_banner();
  void draw_notice_banner(const std::string& value, double age);

  // ---- item notices ----
  void queue_item_notice(int64_t item_id);
  bool item_notices_visible() const;
  void play_item_notice();
  void advance_item_notices(double delta);
  void draw_item_notices();
  // The item's display name; the item table's name column until the gear
  // rules give template names.
  std::string item_notice_name(int64_t item_id) const;

  void draw_tavern_passage_overlay();

  std::string toast;
  double toast_left = 0.0;
  double toast_age = 0.0;
  Value toast_queue = Value::array();
  Value source_banner = Value::object();
  Value item_notices = Value::array();

 private:
  MainScene& scene_;
};

}  // namespace tovel
