/*
 * Searches the calls kept by CanvasRecorder and adds what needs an output size or font metrics.
 * of() and texts() return copies, while the find methods return a pointer to the kept record.
 */
#include "platform/fake/RecordingCanvas.hpp"

namespace tovel {

std::vector<CanvasCall> RecordingCanvas::of(CanvasOp op) const {
  std::vector<CanvasCall> out;
  for (const auto& c : calls())
    if (c.op == op) out.push_back(c);
  return out;
}

std::vector<std::string> RecordingCanvas::texts() const {
  std::vector<std::string> out;
  for (const auto& c : calls())
    if (c.op == CanvasOp::Text) out.push_back(c.text);
  return out;
}

const CanvasCall* RecordingCanvas::find_text(std::string_view text) const {
  for (const auto& c : calls())
    if (c.op == CanvasOp::Text && c.text == text) return &c;
  return nullptr;
}

const CanvasCall* RecordingCanvas::find_texture(std::string_view key) const {
  for (const auto& c : calls())
    if ((c.op == CanvasOp::Texture || c.op == CanvasOp::NineSlice) && c.key == key) return &c;
  return nullptr;
}

Vec2 RecordingCanvas::size() const {
  // Gives the size in base units: a 750 x 1334 output at scale 2 is 375 x 667. A scale of zero or
  // less gives the raw output, which avoids dividing by zero.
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

void RecordingCanvas::draw_text(FontSlot font, int size, Vec2 baseline_left, std::string_view text, Color color) {
  // The base class must record first, so that last_call() is this text. With size 32 and baseline
  // y 100, the box starts at 100 - 28 = 72 and is 32 high.
  CanvasRecorder::draw_text(font, size, baseline_left, text, color);
  last_call().rect = {baseline_left.x, baseline_left.y - metrics_.ascent(font, size),
                      metrics_.text_width(font, size, text), metrics_.line_height(font, size)};
}

}  // namespace tovel
