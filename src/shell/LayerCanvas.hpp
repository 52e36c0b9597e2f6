#pragma once
// A view layer: a canvas that keeps the drawing calls of one paint and
// plays them onto the frame's canvas each frame, so a view is re-painted
// only when it changes while the stage under it is drawn every frame.
// Textures are the art cache's, which live for the whole run.
#include <optional>

#include "platform/CanvasRecorder.hpp"

namespace tovel {

class LayerCanvas final : public CanvasRecorder {
 public:
  explicit LayerCanvas(FontMetrics& metrics) : metrics_(&metrics) {}

  // Forgets the kept calls (start of a new paint).
  void reset();
  // Plays the kept calls onto `target`, under its current transform.
  void replay(Canvas& target) const;
  size_t call_count() const { return calls().size(); }
  // Marks the frame's ground here when the layer is played into a recorded
  // frame: what the layer drew so far changes less often than the rest.
  void mark_ground() { ground_ = calls().size(); }
  void set_metrics(FontMetrics& metrics) { metrics_ = &metrics; }

  Vec2 size() const override { return {750, 1334}; }
  void set_base_transform(Vec2 origin, double scale) override { stack_.set_base({origin, scale}); }
  FontMetrics& metrics() override { return *metrics_; }

 private:
  FontMetrics* metrics_;
  std::optional<size_t> ground_;
};

}  // namespace tovel
