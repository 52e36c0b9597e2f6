#pragma once
// A canvas that draws nothing and keeps every call as a plain record, with
// the transform and clip in force at the time, for assertions in tests.
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.hpp"
#include "platform/fake/FixedFontMetrics.hpp"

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
  PushTransform,
  PopTransform,
  PushClip,
  PopClip,
  SetBase,
};

struct CanvasCall {
  CanvasOp op = CanvasOp::Clear;
  std::string key;               // texture key
  std::string text;              // drawn text
  Rect rect{};                   // destination / rectangle / clip, local coordinates
  std::vector<Vec2> points;      // line ends, polygon points; text baseline; transform translate
  Color color = WHITE;           // tint, fill or text colour
  Color border = WHITE;          // box border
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

class RecordingCanvas final : public Canvas {
 public:
  explicit RecordingCanvas(Vec2 output = {750, 1334}) : output_(output) {}

  const std::vector<CanvasCall>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  // Calls of one kind, in order.
  std::vector<CanvasCall> of(CanvasOp op) const;
  // Texts drawn, in order.
  std::vector<std::string> texts() const;
  // The first text call with exactly this text, or nullptr.
  const CanvasCall* find_text(std::string_view text) const;
  // The first texture or nine-slice call with this key, or nullptr.
  const CanvasCall* find_texture(std::string_view key) const;
  FixedFontMetrics& fixed_metrics() { return metrics_; }

  Vec2 size() const override;
  void set_base_transform(Vec2 origin, double scale) override;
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
  FontMetrics& metrics() override { return metrics_; }
  void push_transform(Vec2 translate, double scale = 1.0) override;
  void pop_transform() override;
  void push_clip(Rect rect) override;
  void pop_clip() override;

 private:
  CanvasCall& record(CanvasOp op);
  Vec2 output_;
  CanvasStack stack_;
  FixedFontMetrics metrics_;
  std::vector<CanvasCall> calls_;
};

}  // namespace tovel
