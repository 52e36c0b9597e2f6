/*
 * Looks up a view's marker boxes in its layout data and repaints its layer only when a redraw was
 * requested.
 */
#include "shell/FeatureView.hpp"


#include "base/Log.hpp"
#include "shell/MainScene.hpp"
#include "shell/Routes.hpp"

namespace tovel {

Rect FeatureView::region(const std::string& path) const {
  const Value& r = get(markers_, path);
  if (r.is_array() && r.size() == 4) {
    return {as_real(get(r, 0)), as_real(get(r, 1)), as_real(get(r, 2)), as_real(get(r, 3))};
  }
  // The insert succeeds only for a new path, so a view that repaints often logs a missing marker
  // once.
  if (reported_.insert(path).second) log_line("Missing interface marker: " + name_ + "/" + path);
  return {};
}

Rect FeatureView::grid_cell(const std::string& path, int64_t index, int64_t columns, double gap) const {
  Rect first = region(path);
  // Keeps the division below from dividing by zero. With 3 columns, index 4 lands in column 1, row
  // 1.
  if (columns < 1) columns = 1;
  int64_t column = index % columns, row = index / columns;
  return {first.x + static_cast<double>(column) * (first.w + gap), first.y + static_cast<double>(row) * (first.h + gap),
          first.w, first.h};
}

void FeatureView::draw_layer() {
  if (!layer_ || !redraw_requested_) return;
  // Cleared before painting, so a redraw queued from inside paint survives to the next call.
  redraw_requested_ = false;
  layer_->reset();
  if (!ui) return;
  ui->paint_on(*layer_, [this] { paint(); });
}

void FallbackView::paint() {
  const RouteRow* route = ui ? find_route(ui->screen) : nullptr;
  if (route && route->panel) ui->draw_panel_chrome();
}

}  // namespace tovel
