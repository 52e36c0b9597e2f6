/*
 * Owns the feature views and decides which of them are shown and drawn. The constructor builds
 * each view with its markers and layer; configure then ties them to the main scene and fills the
 * route map, and until then sync returns at once. sync sets the visible flags and asks for
 * repaints, and render later draws what those flags allow. The raw pointers kept here refer to
 * views owned by children_.
 */
#include "shell/Interface.hpp"
#include "arena/views/ArenaLobbyView.hpp"

#include <algorithm>

#include "party/views/EquipmentView.hpp"
#include "shell/MainScene.hpp"
#include "shell/PanelChromeView.hpp"
#include "shell/Routes.hpp"

namespace tovel {

Interface::Interface(FontMetrics& metrics, const Value& layout) : metrics_(metrics), layout_(layout) {
  for (const std::string& name : route_view_names()) children_.push_back(make_route_view(name));
  children_.push_back(std::make_unique<PanelChromeView>());
  children_.push_back(std::make_unique<ArenaLobbyView>());
  children_.push_back(std::make_unique<ModalView>());
  children_.push_back(std::make_unique<TipBanner>());
  for (auto& c : children_) {
    c->set_markers(get_object(layout_, c->name()));
    c->make_layer(metrics_);
  }
}

FeatureView* Interface::child(const std::string& name) const {
  for (const auto& c : children_) {
    if (c->name() == name) return c.get();
  }
  return nullptr;
}

// A view with an unknown name is simply added. Otherwise it takes the old one's place, and
// current_view and the route map are redirected first, because the assignment to c destroys the
// old view.
void Interface::install(std::unique_ptr<FeatureView> next) {
  if (!next) return;
  next->set_markers(get_object(layout_, next->name()));
  next->make_layer(metrics_);
  next->ui = ui;
  for (auto& c : children_) {
    if (c->name() != next->name()) continue;
    if (current_view == c.get()) current_view = next.get();
    for (auto& [route, view] : route_views) {
      if (view == c.get()) view = next.get();
    }
    c = std::move(next);
    return;
  }
  children_.push_back(std::move(next));
}

void Interface::configure(MainScene& host) {
  ui = &host;
  overlay = dynamic_cast<ModalView*>(child("ModalView"));
  tip = dynamic_cast<TipBanner*>(child("TipBanner"));
  for (auto& c : children_) c->ui = &host;
  route_views.clear();
  for (const RouteRow& r : route_table()) route_views[std::string(r.name)] = child(std::string(r.view));
}

// A route that is unknown, or whose view was not found, falls back to SystemView.
FeatureView* Interface::active_feature(const std::string& route) const {
  auto it = route_views.find(route);
  if (it != route_views.end() && it->second) return it->second;
  return child("SystemView");
}

FeatureView* Interface::view(const std::string& feature) const { return child(feature + "View"); }

void Interface::sync(bool dirty) {
  if (!ui) return;
  bool regular = ui->regular_feature_visible();
  auto* lobby = dynamic_cast<ArenaLobbyView*>(child("ArenaLobbyView"));
  bool arena_open = lobby && lobby->active();
  bool selecting = lobby && lobby->stage == ArenaLobbyView::Stage::SELECT;
  // While the arena is in its SELECT stage no route view is shown at all.
  FeatureView* next = regular && !selecting ? active_feature(ui->screen) : nullptr;
  if (next != current_view) {
    if (current_view) current_view->visible = false;
    current_view = next;
    if (next) {
      next->visible = true;
      next->queue_redraw();
    }
  } else if (current_view && (dirty || ui->feature_needs_animation())) {
    // An unchanged view is repainted only when something is dirty or animated; otherwise its kept
    // calls are enough.
    current_view->queue_redraw();
  }
  if (overlay) {
    // Over an open arena the overlay appears only for a modal.
    overlay->visible = regular && ui->overlay_needed() && (!arena_open || ui->modal_open());
    if (overlay->visible) overlay->queue_redraw();
  }
  if (tip) {
    bool allowed = regular && (!arena_open || (lobby && lobby->stage == ArenaLobbyView::Stage::PREPARE));
    tip->refresh(allowed);
    if (tip->visible) tip->queue_redraw();
  }
  if (lobby) {
    lobby->visible = regular && arena_open;
    if (lobby->visible) lobby->queue_redraw();
  }
  // The bag's clip follows the route.
  if (auto* bag = dynamic_cast<EquipmentView*>(child("EquipmentView"))) bag->sync_bag_grid();
}

void Interface::render(Canvas& frame) {
  auto* lobby = child("ArenaLobbyView");
  for (FeatureView* layer : {current_view, lobby, static_cast<FeatureView*>(overlay), static_cast<FeatureView*>(tip)}) {
    if (!layer || !layer->visible || !layer->layer()) continue;
    // Handed over before draw_layer, so that a repaint measures its text with the frame's own
    // metrics.
    layer->layer()->set_metrics(frame.metrics());
    layer->draw_layer();
    layer->layer()->replay(frame);
  }
}

}  // namespace tovel
