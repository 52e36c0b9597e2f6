#pragma once
// The shared bottom panel of the camp and tavern screens: the panel
// picture, the gold line and the navigation buttons.
#include <cstdint>
#include <string>

#include "shell/FeatureView.hpp"

namespace tovel {

class PanelChromeView final : public FeatureView {
 public:
  PanelChromeView() : FeatureView("PanelChromeView") {}

  Rect navigation_rect(int64_t index) const;
  void paint() override;
  void draw_navigation(double offset_x = 0, const std::string& view = "");
  void bind_navigation();
};

}  // namespace tovel
