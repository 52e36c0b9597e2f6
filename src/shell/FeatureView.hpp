#pragma once
// The base of every screen painter. A view reads the main scene's state,
// paints its screens (branching on the route) and registers the screen's
// hit targets. Box positions come from the interface layout's markers.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "shell/LayerCanvas.hpp"

namespace tovel {

class MainScene;

class FeatureView {
 public:
  explicit FeatureView(std::string name) : name_(std::move(name)) {}
  virtual ~FeatureView() = default;
  FeatureView(const FeatureView&) = delete;
  FeatureView& operator=(const FeatureView&) = delete;

  // The main scene; nothing is painted while it is unset.
  MainScene* ui = nullptr;

  virtual void paint() {}
  // True when the view registered every control of the screen.
  virtual bool bind_primary() { return false; }
  // False lets the main scene add the camp or tavern figure controls.
  virtual bool bind_panel() { return false; }
  // A screen change (`go`): the view of the screen being left hears
  // on_leave, then the view of the screen being opened hears on_enter, both
  // with the two routes and after the switch. Each holds its screens' own
  // resets; a route change inside one view calls both.
  virtual void on_leave(const std::string& /*from*/, const std::string& /*to*/) {}
  virtual void on_enter(const std::string& /*from*/, const std::string& /*to*/) {}

  // Marker rectangles of this view in the interface layout ("A/B" paths).
  Rect region(const std::string& path) const;
  Rect grid_cell(const std::string& path, int64_t index, int64_t columns, double gap) const;
  void set_markers(const Value& markers) { markers_ = markers; }

  const std::string& name() const { return name_; }

  // Layer state (used when the views are layers of their own).
  bool visible = false;
  void queue_redraw() { redraw_requested_ = true; }
  bool redraw_requested() const { return redraw_requested_; }
  // Paints into the layer when a redraw is due; the layer keeps the calls.
  void draw_layer();
  LayerCanvas* layer() const { return layer_.get(); }
  void make_layer(FontMetrics& metrics) { layer_ = std::make_unique<LayerCanvas>(metrics); }

 private:
  std::string name_;
  Value markers_ = Value::object();
  mutable std::set<std::string> reported_;
  bool redraw_requested_ = true;
  std::unique_ptr<LayerCanvas> layer_;
};

// The painter of a screen whose own view is not in the game yet: it shows
// the panel chrome on the camp and tavern screens and nothing else.
class FallbackView : public FeatureView {
 public:
  using FeatureView::FeatureView;
  void paint() override;
};

}  // namespace tovel
