#include "shell/LayerCanvas.hpp"

namespace tovel {

LayerCanvas::Call& LayerCanvas::add(Op op) {
  ops_.emplace_back();
  ops_.back().op = op;
  return ops_.back();
}

void LayerCanvas::reset() {
  ops_.clear();
  stack_.reset();
}

void LayerCanvas::clear(Color color) { add(Op::Clear).color = color; }

void LayerCanvas::draw_texture(const Texture& texture, Rect dest, const SpriteOptions& options) {
  Call& c = add(Op::Texture);
  c.texture = &texture;
  c.rect = dest;
  c.sprite = options;
}

void LayerCanvas::draw_nine_slice(const Texture& texture, Rect dest, Margins margins, std::optional<Rect> source,
                                  Color tint, Blend blend) {
  Call& c = add(Op::NineSlice);
  c.texture = &texture;
  c.rect = dest;
  c.margins = margins;
  c.source = source;
  c.color = tint;
  c.blend = blend;
}

void LayerCanvas::fill_rect(Rect rect, Color color, Blend blend) {
  Call& c = add(Op::FillRect);
  c.rect = rect;
  c.color = color;
  c.blend = blend;
}

void LayerCanvas::stroke_rect(Rect rect, Color color, double width) {
  Call& c = add(Op::StrokeRect);
  c.rect = rect;
  c.color = color;
  c.width = width;
}

void LayerCanvas::draw_line(Vec2 from, Vec2 to, Color color, double width) {
  Call& c = add(Op::Line);
  c.points = {from, to};
  c.color = color;
  c.width = width;
}

void LayerCanvas::fill_polygon(std::span<const Vec2> points, Color color, Blend blend) {
  Call& c = add(Op::FillPolygon);
  c.points.assign(points.begin(), points.end());
  c.color = color;
  c.blend = blend;
}

void LayerCanvas::stroke_polygon(std::span<const Vec2> points, Color color, double width, bool closed) {
  Call& c = add(Op::StrokePolygon);
  c.points.assign(points.begin(), points.end());
  c.color = color;
  c.width = width;
  c.closed = closed;
}

void LayerCanvas::draw_box(Rect rect, Color fill, Color border, double border_width, double corner_radius) {
  Call& c = add(Op::Box);
  c.rect = rect;
  c.color = fill;
  c.border = border;
  c.width = border_width;
  c.radius = corner_radius;
}

void LayerCanvas::draw_text(FontSlot font, int size, Vec2 baseline_left, std::string_view text, Color color) {
  Call& c = add(Op::Text);
  c.font = font;
  c.size = size;
  c.points = {baseline_left};
  c.text = std::string(text);
  c.color = color;
}

void LayerCanvas::push_transform(Vec2 translate, double scale) {
  stack_.push_transform(translate, scale);
  Call& c = add(Op::PushTransform);
  c.points = {translate};
  c.scale = scale;
}

void LayerCanvas::pop_transform() {
  stack_.pop_transform();
  add(Op::PopTransform);
}

void LayerCanvas::push_clip(Rect rect) {
  stack_.push_clip(rect);
  add(Op::PushClip).rect = rect;
}

void LayerCanvas::pop_clip() {
  stack_.pop_clip();
  add(Op::PopClip);
}

void LayerCanvas::replay(Canvas& target) const {
  // Pushes left open by the paint are closed so the frame's stacks stay
  // balanced.
  int transforms = 0, clips = 0;
  for (const Call& c : ops_) {
    switch (c.op) {
      case Op::Clear: target.clear(c.color); break;
      case Op::Texture: target.draw_texture(*c.texture, c.rect, c.sprite); break;
      case Op::NineSlice: target.draw_nine_slice(*c.texture, c.rect, c.margins, c.source, c.color, c.blend); break;
      case Op::FillRect: target.fill_rect(c.rect, c.color, c.blend); break;
      case Op::StrokeRect: target.stroke_rect(c.rect, c.color, c.width); break;
      case Op::Line: target.draw_line(c.points[0], c.points[1], c.color, c.width); break;
      case Op::FillPolygon: target.fill_polygon(c.points, c.color, c.blend); break;
      case Op::StrokePolygon: target.stroke_polygon(c.points, c.color, c.width, c.closed); break;
      case Op::Box: target.draw_box(c.rect, c.color, c.border, c.width, c.radius); break;
      case Op::Text: target.draw_text(c.font, c.size, c.points[0], c.text, c.color); break;
      case Op::PushTransform:
        target.push_transform(c.points[0], c.scale);
        ++transforms;
        break;
      case Op::PopTransform:
        if (transforms > 0) {
          target.pop_transform();
          --transforms;
        }
        break;
      case Op::PushClip:
        target.push_clip(c.rect);
        ++clips;
        break;
      case Op::PopClip:
        if (clips > 0) {
          target.pop_clip();
          --clips;
        }
        break;
    }
  }
  while (transforms-- > 0) target.pop_transform();
  while (clips-- > 0) target.pop_clip();
}

}  // namespace tovel
