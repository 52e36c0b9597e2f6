#include "platform/fake/RecordingCanvas.hpp"

namespace tovel {

CanvasCall& RecordingCanvas::record(CanvasOp op) {
  CanvasCall& c = calls_.emplace_back();
  c.op = op;
  c.transform = stack_.transform();
  c.clip = stack_.clip();
  return c;
}

std::vector<CanvasCall> RecordingCanvas::of(CanvasOp op) const {
  std::vector<CanvasCall> out;
  for (const auto& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

std::vector<std::string> RecordingCanvas::texts() const {
  std::vector<std::string> out;
  for (const auto& c : calls_)
    if (c.op == CanvasOp::Text) out.push_back(c.text);
  return out;
}

const CanvasCall* RecordingCanvas::find_text(std::string_view text) const {
  for (const auto& c : calls_)
    if (c.op == CanvasOp::Text && c.text == text) return &c;
  return nullptr;
}

const CanvasCall* RecordingCanvas::find_texture(std::string_view key) const {
  for (const auto& c : calls_)
    if ((c.op == CanvasOp::Texture || c.op == CanvasOp::NineSlice) && c.key == key) return &c;
  return nullptr;
}

Vec2 RecordingCanvas::size() const {
  double s = stack_.base().scale;
  if (s <= 0) return output_;
  return {output_.x / s, output_.y / s};
}

void RecordingCanvas::set_base_transform(Vec2 origin, double scale) {
  stack_.set_base({origin, scale});
  CanvasCall& c = record(CanvasOp::SetBase);
  c.points = {origin};
  c.scale = scale;
}

void RecordingCanvas::clear(Color color) { record(CanvasOp::Clear).color = color; }

void RecordingCanvas::draw_texture(const Texture& texture, Rect dest, const SpriteOptions& options) {
  CanvasCall& c = record(CanvasOp::Texture);
  c.key = texture.key();
  c.rect = dest;
  c.sprite = options;
  c.color = options.tint;
  c.blend = options.blend;
  c.source = options.source;
}

void RecordingCanvas::draw_nine_slice(const Texture& texture, Rect dest, Margins margins, std::optional<Rect> source,
                                      Color tint, Blend blend) {
  CanvasCall& c = record(CanvasOp::NineSlice);
  c.key = texture.key();
  c.rect = dest;
  c.margins = margins;
  c.source = source;
  c.color = tint;
  c.blend = blend;
}

void RecordingCanvas::fill_rect(Rect rect, Color color, Blend blend) {
  CanvasCall& c = record(CanvasOp::FillRect);
  c.rect = rect;
  c.color = color;
  c.blend = blend;
}

void RecordingCanvas::stroke_rect(Rect rect, Color color, double width) {
  CanvasCall& c = record(CanvasOp::StrokeRect);
  c.rect = rect;
  c.color = color;
  c.width = width;
}

void RecordingCanvas::draw_line(Vec2 from, Vec2 to, Color color, double width) {
  CanvasCall& c = record(CanvasOp::Line);
  c.points = {from, to};
  c.color = color;
  c.width = width;
}

void RecordingCanvas::fill_polygon(std::span<const Vec2> points, Color color, Blend blend) {
  CanvasCall& c = record(CanvasOp::FillPolygon);
  c.points.assign(points.begin(), points.end());
  c.color = color;
  c.blend = blend;
}

void RecordingCanvas::stroke_polygon(std::span<const Vec2> points, Color color, double width, bool closed) {
  CanvasCall& c = record(CanvasOp::StrokePolygon);
  c.points.assign(points.begin(), points.end());
  c.color = color;
  c.width = width;
  c.closed = closed;
}

void RecordingCanvas::draw_box(Rect rect, Color fill, Color border, double border_width, double corner_radius) {
  CanvasCall& c = record(CanvasOp::Box);
  c.rect = rect;
  c.color = fill;
  c.border = border;
  c.width = border_width;
  c.radius = corner_radius;
}

void RecordingCanvas::draw_text(FontSlot font, int size, Vec2 baseline_left, std::string_view text, Color color) {
  CanvasCall& c = record(CanvasOp::Text);
  c.font = font;
  c.size = size;
  c.points = {baseline_left};
  c.text = std::string(text);
  c.color = color;
  c.rect = {baseline_left.x, baseline_left.y - metrics_.ascent(font, size), metrics_.text_width(font, size, text),
            metrics_.line_height(font, size)};
}

void RecordingCanvas::push_transform(Vec2 translate, double scale) {
  stack_.push_transform(translate, scale);
  CanvasCall& c = record(CanvasOp::PushTransform);
  c.points = {translate};
  c.scale = scale;
}

void RecordingCanvas::pop_transform() {
  stack_.pop_transform();
  record(CanvasOp::PopTransform);
}

void RecordingCanvas::push_clip(Rect rect) {
  stack_.push_clip(rect);
  record(CanvasOp::PushClip).rect = rect;
}

void RecordingCanvas::pop_clip() {
  stack_.pop_clip();
  record(CanvasOp::PopClip);
}

}  // namespace tovel
