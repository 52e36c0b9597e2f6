#pragma once
// A canvas that draws nothing and keeps every call as a plain record, with
// the transform and clip in force at the time. Tests assert on the records;
// view layers play them back onto the frame's canvas.
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.hpp"

namespace tovel {

enum class CanvasOp {
  Clear,
  Texture,
  NineSlice,
  FillRect,
  StrokeRect,
  Line,
  FillPolygon,
  StrokePolygon,
  Box,
  Text,
  GradientText,
  PushTransform,
  PopTransform,
  PushClip,
  PopClip,
  SetBase,
};

struct CanvasCall {
  CanvasOp op = CanvasOp::Clear;
  std::string key;               // texture key
  // The texture itself, for playing the call back; only as long-lived as
  // the textures the caller drew with.
  const Texture* texture = nullptr;
  std::string text;              // drawn text
  Rect rect{};                   // destination / rectangle / clip, local coordinates
  std::vector<Vec2> points;      // line ends, polygon points; text baseline; transform translate
  Color color = WHITE;           // tint, fill or text colour
  Color border = WHITE;          // box border
  std::vector<Color> colors;     // gradient text: left and right per code point
  double width = 0;              // stroke width, box border width
  double radius = 0;             // box corner radius
  double scale = 1;              // pushed or base scale
  bool closed = true;            // stroke_polygon
  SpriteOptions sprite{};        // draw_texture
  Margins margins{};             // nine-slice
  std::optional<Rect> source;    // nine-slice source
  Blend blend = Blend::Normal;
  FontSlot font = FontSlot::Ui;
  int size = 0;                  // text size
  CanvasTransform transform{};   // in force at the call (after it, for pushes)
  std::optional<Rect> clip;      // in force at the call, output pixels

  // Where the rectangle lands on the output.
  Rect output_rect() const { return transform.apply(rect); }
};

// Records every drawing and stack call; the size, base transform and
// metrics are the subclass's.
class CanvasRecorder : public Canvas {
 public:
  const std::vector<CanvasCall>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }

  CanvasTransform current_transform() const override { return stack_.transform(); }
  std::optional<Rect> current_clip() const override { return stack_.clip(); }
  void clear(Color color) override;
  void draw_texture(const Texture& texture, Rect dest, const SpriteOptions& options = {}) override;
  void draw_nine_slice(const Texture& texture, Rect dest, Margins margins, std::optional<Rect> source = {},
                       Color tint = WHITE, Blend blend = Blend::Normal) override;
  void fill_rect(Rect rect, Color color, Blend blend = Blend::Normal) override;
  void stroke_rect(Rect rect, Color color, double width = 1) override;
  void draw_line(Vec2 from, Vec2 to, Color color, double width = 1) override;
  void fill_polygon(std::span<const Vec2> points, Color color, Blend blend = Blend::Normal) override;
  void stroke_polygon(std::span<const Vec2> points, Color color, double width = 1, bool closed = true) override;
  void draw_box(Rect rect, Color fill, Color border, double border_width, double corner_radius) override;
  void draw_text(FontSlot font, int size, Vec2 baseline_left, std::string_view text, Color color) override;
  void draw_text_gradient(FontSlot font, int size, Vec2 baseline_left, std::string_view text,
                          std::span<const Color> colors) override;
  void push_transform(Vec2 translate, double scale = 1.0) override;
  void pop_transform() override;
  void push_clip(Rect rect) override;
  void pop_clip() override;

 protected:
  // A new record stamped with the current transform and clip.
  CanvasCall& record(CanvasOp op);
  // The latest record, for a subclass adding to what a call keeps.
  CanvasCall& last_call() { return calls_.back(); }
  CanvasStack stack_;

 private:
  std::vector<CanvasCall> calls_;
};

}  // namespace tovel
