#pragma once
// The interface root: holds every feature view, maps the routes to them,
// and keeps the view layers in step with the main scene.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.hpp"
#include "shell/FeatureView.hpp"
#include "shell/ModalView.hpp"
#include "shell/TipBanner.hpp"

namespace tovel {

class MainScene;
class Canvas;
class FontMetrics;

class Interface {
 public:
  // `layout` is the interface layout (view name -> marker path -> [x, y, w, h]).
  Interface(FontMetrics& metrics, const Value& layout);

  MainScene* ui = nullptr;
  FeatureView* current_view = nullptr;
  ModalView* overlay = nullptr;
  TipBanner* tip = nullptr;
  std::map<std::string, FeatureView*> route_views;

  void configure(MainScene& host);
  bool configured() const { return ui != nullptr; }
  FeatureView* active_feature(const std::string& route) const;
  // The child named feature + "View".
  FeatureView* view(const std::string& feature) const;
  FeatureView* child(const std::string& name) const;
  // Puts a screen's own view in place of the one held under its name.
  void install(std::unique_ptr<FeatureView> view);
  void sync(bool dirty = false);
  // Layered drawing: every visible layer, bottom to top.
  void render(Canvas& frame);

 private:
  FontMetrics& metrics_;
  Value layout_;
  std::vector<std::unique_ptr<FeatureView>> children_;
};

}  // namespace tovel
