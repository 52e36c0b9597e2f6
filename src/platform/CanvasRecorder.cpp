/*
 * Turns canvas calls into a list of self-contained records instead of drawing. Each drawing method
 * gets a fresh record from the shared `record` helper, which stamps it with the transform and clip
 * now on the stack, then fills in the fields its operation uses; the rest keep their defaults. The
 * push and pop methods change that stack as well as adding a record, so the list holds both the
 * resulting state and the calls that led to it. Text and points are copied, while a texture is
 * kept by pointer.
 */
#include "platform/CanvasRecorder.hpp"

namespace tovel {

// The reference points into the vector of calls, so it holds only until the next record is added
// or the list is cleared. Fill it in before recording again.
CanvasCall& CanvasRecorder::record(CanvasOp op) {
  CanvasCall& c = calls_.emplace_back();
  c.op = op;
  c.transform = stack_.transform();
  c.clip = stack_.clip();
  return c;
}

void CanvasRecorder::clear(Color color) { record(CanvasOp::Clear).color = color; }

void CanvasRecorder::draw_texture(const Texture& texture, Rect dest, const SpriteOptions& options) {
  CanvasCall& c = record(CanvasOp::Texture);
  c.key = texture.key();
  c.texture = &texture;
  c.rect = dest;
  c.sprite = options;
  // Tint, blend and source are also inside the sprite options; copying them out lets a reader find
  // them in the same fields as for a nine-slice.
  c.color = options.tint;
  c.blend = options.blend;
  c.source = options.source;
}

void CanvasRecorder::draw_nine_slice(const Texture& texture, Rect dest, Margins margins, std::optional<Rect> source,
                                     Color tint, Blend blend) {
  CanvasCall& c = record(CanvasOp::NineSlice);
  c.key = texture.key();
  c.texture = &texture;
  c.rect = dest;
  c.margins = margins;
  c.source = source;
  c.color = tint;
  c.blend = blend;
}

void CanvasRecorder::fill_rect(Rect rect, Color color, Blend blend) {
  CanvasCall& c = record(CanvasOp::FillRect);
  c.rect = rect;
  c.color = color;
  c.blend = blend;
}

void CanvasRecorder::stroke_rect(Rect rect, Color color, double width) {
  CanvasCall& c = record(CanvasOp::StrokeRect);
  c.rect = rect;
  c.color = color;
  c.width = width;
}

void CanvasRecorder::draw_line(Vec2 from, Vec2 to, Color color, double width) {
  CanvasCall& c = record(CanvasOp::Line);
  c.points = {from, to};
  c.color = color;
  c.width = width;
}

void CanvasRecorder::fill_polygon(std::span<const Vec2> points, Color color, Blend blend) {
  CanvasCall& c = record(CanvasOp::FillPolygon);
  c.points.assign(points.begin(), points.end());
  c.color = color;
  c.blend = blend;
}

void CanvasRecorder::stroke_polygon(std::span<const Vec2> points, Color color, double width, bool closed) {
  CanvasCall& c = record(CanvasOp::StrokePolygon);
  c.points.assign(points.begin(), points.end());
  c.color = color;
  c.width = width;
  c.closed = closed;
}

void CanvasRecorder::draw_box(Rect rect, Color fill, Color border, double border_width, double corner_radius) {
  CanvasCall& c = record(CanvasOp::Box);
  c.rect = rect;
  c.color = fill;
  c.border = border;
  c.width = border_width;
  c.radius = corner_radius;
}

void CanvasRecorder::draw_text(FontSlot font, int size, Vec2 baseline_left, std::string_view text, Color color) {
  CanvasCall& c = record(CanvasOp::Text);
  c.font = font;
  c.size = size;
  c.points = {baseline_left};
  c.text = std::string(text);
  c.color = color;
}

void CanvasRecorder::draw_text_gradient(FontSlot font, int size, Vec2 baseline_left, std::string_view text,
                                        std::span<const Color> colors) {
  CanvasCall& c = record(CanvasOp::GradientText);
  c.font = font;
  c.size = size;
  c.points = {baseline_left};
  c.text = std::string(text);
  c.colors.assign(colors.begin(), colors.end());
  // With no colours the record keeps its default colour, since `front()` on an empty span is
  // undefined.
  if (!colors.empty()) c.color = colors.front();
}

void CanvasRecorder::push_transform(Vec2 translate, double scale) {
  // The stack changes first, so the record carries the transform that later calls will draw under.
  stack_.push_transform(translate, scale);
  CanvasCall& c = record(CanvasOp::PushTransform);
  c.points = {translate};
  c.scale = scale;
}

void CanvasRecorder::pop_transform() {
  // Popped before recording, so this record shows the outer transform that is back in force.
  stack_.pop_transform();
  record(CanvasOp::PopTransform);
}

void CanvasRecorder::push_clip(Rect rect) {
  stack_.push_clip(rect);
  // The rectangle is kept as the caller gave it; the clip that results from the push is in the
  // record's `clip`.
  record(CanvasOp::PushClip).rect = rect;
}

void CanvasRecorder::pop_clip() {
  stack_.pop_clip();
  record(CanvasOp::PopClip);
}

}  // namespace tovel
