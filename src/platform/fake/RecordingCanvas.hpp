#pragma once
// A canvas that draws nothing and keeps every call as a plain record, with
// the transform and clip in force at the time, for assertions in tests.
#include <optional>
#include <string>
#include <vector>

#include "platform/CanvasRecorder.hpp"
#include "platform/fake/FixedFontMetrics.hpp"

namespace tovel {

class RecordingCanvas final : public CanvasRecorder {
 public:
  explicit RecordingCanvas(Vec2 output = {750, 1334}) : output_(output) {}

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
  // Also keeps where the text lands (its line box) in `rect`.
  void draw_text(FontSlot font, int size, Vec2 baseline_left, std::string_view text, Color color) override;
  FontMetrics& metrics() override { return metrics_; }

 private:
  Vec2 output_;
  FixedFontMetrics metrics_;
};

}  // namespace tovel
