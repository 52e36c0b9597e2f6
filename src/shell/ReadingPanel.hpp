#pragma once
// A clipped, scrollable column of text rows laid over a card or a book page:
// drag and wheel scrolling, and, where the content asks for it, a glide
// after a flick. It takes no taps of its own; the scene offers it every
// pointer event in canvas coordinates and it says whether it used it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Geometry.hpp"
#include "platform/TextLayout.hpp"
#include "platform/InputEvent.hpp"
#include "shell/Palette.hpp"

namespace tovel {

// One line of a card's body.
struct ContentRow {
  std::string text{};  // empty for a blank line
  Color color{0.5f, 0.47f, 0.38f, 1};
  int size = 28;
  bool centered = false;
  double y_offset = 0;
  // A right-aligned second column on the same line.
  std::string right_text{};
  Color right_color{1, 1, 1, 1};
  // Coloured runs drawn centred as one line in place of `text` (which keeps
  // the whole line for wrapping and tests).
  std::vector<TextFormat::Span> spans{};
  bool operator==(const ContentRow&) const = default;
};

class ReadingPanel {
 public:
  static constexpr double LINE_HEIGHT = 40;
  static constexpr double BAR_WIDTH = 10;
  static constexpr double DECELERATION = 7.5;
  static constexpr int64_t FLICK_TIMEOUT_MS = 125;
  static constexpr double STOP_SPEED = 18.0;
  static constexpr double SPEED_LIMIT = 3500;
  static constexpr double WHEEL_STEP = 120;

  // Shows `rows` in `rect`. A new owner starts at the top (or the bottom
  // when asked); the same owner keeps its offset, and one that was at the
  // bottom follows rows added below.
  void configure(const std::string& owner_key, Rect rect, const std::vector<ContentRow>& rows,
                 bool jump_to_bottom = false, bool inertia = false);
  // Hidden with no owner: the next content starts at the top.
  void hide();
  // `point` in canvas coordinates; `now_ms` the monotonic clock.
  bool handle_pointer(const InputEvent& event, Vec2 point, int64_t now_ms);
  void stop_scroll();
  // The running glide, once a frame.
  void advance(double delta);

  bool visible() const { return visible_; }
  const std::string& owner_key() const { return owner_key_; }
  const std::vector<ContentRow>& rows() const { return rows_; }
  Rect rect() const { return rect_; }
  bool inertia_enabled() const { return inertia_; }
  bool dragging() const { return dragging_; }
  bool gliding() const { return gliding_; }
  double drag_velocity() const { return drag_velocity_; }
  double glide_velocity() const { return glide_velocity_; }

  double bottom() const;
  bool bar_shown() const { return bottom() > 0; }
  bool at_bottom() const { return !bar_shown() || offset_ >= bottom() - 2; }
  double offset() const { return bar_shown() ? offset_ : 0.0; }
  void set_scroll_offset(double value);
  // The bar's thumb (valid while the bar is shown).
  Rect bar_thumb() const { return thumb(); }
  // The rows worth drawing at the present offset: [first, last).
  std::pair<size_t, size_t> visible_rows() const;

  // A drag ended (the scene cancels its own pointer gesture).
  std::function<void()> gesture_finished;

 private:
  bool inside(Vec2 p) const { return p.x >= rect_.x && p.x < rect_.x + rect_.w && p.y >= rect_.y && p.y < rect_.y + rect_.h; }

  std::vector<ContentRow> rows_;
  Rect rect_{};
  std::string owner_key_;
  bool visible_ = false;
  bool inertia_ = false;
  double offset_ = 0;
  bool dragging_ = false;
  double drag_y_ = 0;
  double drag_velocity_ = 0;
  int64_t last_motion_ms_ = 0;
  // The bar's thumb being dragged: the pointer's y and the offset at the press.
  bool bar_dragging_ = false;
  double bar_press_y_ = 0;
  double bar_press_offset_ = 0;
  Rect thumb() const;
  bool gliding_ = false;
  double glide_velocity_ = 0;
  double glide_position_ = 0;
};

}  // namespace tovel
