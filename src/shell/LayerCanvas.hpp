#pragma once
// A view layer: a canvas that keeps the drawing calls of one paint and
// plays them onto the frame's canvas each frame, so a view is re-painted
// only when it changes while the stage under it is drawn every frame.
// Textures are the art cache's, which live for the whole run.
#include <string>
#include <vector>

#include "platform/Canvas.hpp"

namespace tovel {

class LayerCanvas final : public Canvas {
 public:
  explicit LayerCanvas(FontMetrics& metrics) : metrics_(&metrics) {}

  // Forgets the kept calls (start of a new paint).
  void reset();
  // Plays the kept calls onto `target`, under its current transform.
  void replay(Canvas& target) const;
  size_t call_count() const { return ops_.size(); }
  void set_metrics(FontMetrics& metrics) { metrics_ = &metrics; }

  Vec2 size() const override { return {750, 1334}; }
  void set_base_transform(Vec2 origin, double scale) override { stack_.set_base({origin, scale}); }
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
  FontMetrics& metrics() override { return *metrics_; }
  void push_transform(Vec2 translate, double scale = 1.0) override;
  void pop_transform() override;
  void push_clip(Rect rect) override;
  void pop_clip() override;

 private:
  enum class Op { Clear, Texture, NineSlice, FillRect, StrokeRect, Line, FillPolygon, StrokePolygon, Box, Text,
                  PushTransform, PopTransform, PushClip, PopClip };
  struct Call {
    Op op = Op::Clear;
    const Texture* texture = nullptr;
    Rect rect{};
    SpriteOptions sprite{};
    Margins margins{};
    std::optional<Rect> source;
    Color color = WHITE;
    Color border = WHITE;
    Blend blend = Blend::Normal;
    double width = 0;
    double radius = 0;
    double scale = 1;
    bool closed = true;
    std::vector<Vec2> points;
    FontSlot font = FontSlot::Ui;
    int size = 0;
    std::string text;
  };
  Call& add(Op op);

  FontMetrics* metrics_;
  CanvasStack stack_;
  std::vector<Call> ops_;
};

}  // namespace tovel
