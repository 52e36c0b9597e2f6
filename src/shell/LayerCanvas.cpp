/*
 * Plays the drawing calls kept from one paint onto another canvas, in the order they were
 * recorded. reset empties the record for a new paint, while replay leaves it untouched, so one
 * paint can serve many frames.
 */
#include "shell/LayerCanvas.hpp"

#include "platform/FrameCache.hpp"

namespace tovel {

void LayerCanvas::reset() {
  clear_calls();
  stack_.reset();
  ground_.reset();
}

void LayerCanvas::replay(Canvas& target) const {
  // Pushes left open by the paint are closed so the frame's stacks stay
  // balanced.
  int transforms = 0, clips = 0;
  // Set only when a ground mark exists and the target is a FrameRecorder, so wherever frame is not
  // null, ground_ holds a value.
  auto* frame = ground_ ? dynamic_cast<FrameRecorder*>(&target) : nullptr;
  for (size_t i = 0; i < calls().size(); ++i) {
    if (frame && i == *ground_) frame->mark_ground();
    const CanvasCall& c = calls()[i];
    switch (c.op) {
      case CanvasOp::Clear: target.clear(c.color); break;
      case CanvasOp::Texture: target.draw_texture(*c.texture, c.rect, c.sprite); break;
      case CanvasOp::NineSlice:
        target.draw_nine_slice(*c.texture, c.rect, c.margins, c.source, c.color, c.blend);
        break;
      case CanvasOp::FillRect: target.fill_rect(c.rect, c.color, c.blend); break;
      case CanvasOp::StrokeRect: target.stroke_rect(c.rect, c.color, c.width); break;
      case CanvasOp::Line: target.draw_line(c.points[0], c.points[1], c.color, c.width); break;
      case CanvasOp::FillPolygon: target.fill_polygon(c.points, c.color, c.blend); break;
      case CanvasOp::StrokePolygon: target.stroke_polygon(c.points, c.color, c.width, c.closed); break;
      case CanvasOp::Box: target.draw_box(c.rect, c.color, c.border, c.width, c.radius); break;
      case CanvasOp::Text: target.draw_text(c.font, c.size, c.points[0], c.text, c.color); break;
      case CanvasOp::GradientText: target.draw_text_gradient(c.font, c.size, c.points[0], c.text, c.colors); break;
      case CanvasOp::PushTransform:
        target.push_transform(c.points[0], c.scale);
        ++transforms;
        break;
      case CanvasOp::PopTransform:
        // A pop without a matching push in this layer is dropped, since it would remove a
        // transform that belongs to the target.
        if (transforms > 0) {
          target.pop_transform();
          --transforms;
        }
        break;
      case CanvasOp::PushClip:
        target.push_clip(c.rect);
        ++clips;
        break;
      case CanvasOp::PopClip:
        if (clips > 0) {
          target.pop_clip();
          --clips;
        }
        break;
      // A layer plays under the frame's base; it never records its own.
      case CanvasOp::SetBase: break;
    }
  }
  // A mark made after the last call is never met in the loop: with 5 calls and the mark at 5, i
  // stops at 4. It is passed on here.
  if (frame && *ground_ >= calls().size()) frame->mark_ground();
  while (transforms-- > 0) target.pop_transform();
  while (clips-- > 0) target.pop_clip();
}

}  // namespace tovel
