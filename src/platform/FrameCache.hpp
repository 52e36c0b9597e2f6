#pragma once
// Frames kept between frames. A screen draws its whole frame into a
// FrameRecorder; FrameCache then draws it onto the real canvas. Where the
// frame outside the moving regions is what it was when kept, the kept
// picture is put back as one quad and only the moving regions are drawn
// again, over the kept backdrop (the still picture behind the figures).
// The result is the same pixels as drawing every call, since a call that
// reaches outside a moving region is part of the key the picture is kept by.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/CanvasRecorder.hpp"

namespace tovel {

class FrameRecorder final : public CanvasRecorder {
 public:
  // Starts a frame for `target`: no calls, no backdrop mark, no regions.
  void begin(Canvas& target);
  // Ends the backdrop: what was drawn so far. Ignored while a transform or
  // clip is pushed.
  void mark_backdrop();
  size_t backdrop_end() const { return backdrop_end_; }
  // Ends the ground of what lies on top: the calls under a card that
  // changes more often than what it lies on (another member, same camp).
  // May be marked inside pushes; the latest mark holds.
  void mark_ground() { ground_end_ = calls().size(); }
  size_t ground_end() const { return ground_end_; }
  // Where things change from frame to frame, in the frame's logical
  // coordinates (under its base transform).
  void add_moving(Rect region) { moving_.push_back(region); }
  const std::vector<Rect>& moving() const { return moving_; }

  Vec2 size() const override;
  // The target's output in pixels.
  Vec2 output() const { return output_; }
  void set_base_transform(Vec2 origin, double scale) override;
  FontMetrics& metrics() override { return target_->metrics(); }

 private:
  Canvas* target_ = nullptr;
  Vec2 output_{750, 1334};
  size_t backdrop_end_ = 0;
  size_t ground_end_ = 0;
  std::vector<Rect> moving_;
};

class FrameCache {
 public:
  enum class Served {
    Drawn,     // every call drawn
    Backdrop,  // the kept backdrop, then the calls after it
    Kept,      // the kept frame, then the moving regions again
    Ground,    // the kept ground, the calls after it, then the moving regions
  };
  // Off: every frame drawn call by call, nothing kept.
  bool enabled = true;

  // Draws the recorded frame onto `target` (its stacks are reset).
  void present(const FrameRecorder& frame, Canvas& target);
  // Forgets the kept pictures (the art or the output changed under them).
  void drop();
  Served last_served() const { return served_; }

 private:
  struct Keys {
    uint64_t backdrop = 0;
    uint64_t frame = 0;
    uint64_t ground = 0;  // 0: no ground marked
    std::vector<uint64_t> regions;
  };
  // A moving region that starts again later than the backdrop: the output
  // as it stood at its start.
  struct RegionPicture {
    std::unique_ptr<CanvasPicture> picture;
    bool kept = false;
    uint64_t key = 0;
  };

  std::unique_ptr<CanvasPicture> frame_;
  std::unique_ptr<CanvasPicture> backdrop_;
  std::unique_ptr<CanvasPicture> ground_;
  std::vector<RegionPicture> regions_;
  bool frame_kept_ = false;
  bool backdrop_kept_ = false;
  bool ground_kept_ = false;
  Keys kept_{};
  Keys last_{};  // the frame before, kept or not
  Served served_ = Served::Drawn;
};

}  // namespace tovel
