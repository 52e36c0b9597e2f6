#pragma once
// The tavern's screens. So far it paints the expansion screen and the
// renovation show over everything; the other tavern routes show the panel
// chrome until their painters arrive.
#include <string>
#include <vector>

#include "shell/FeatureView.hpp"

namespace tovel {

class TavernView final : public FeatureView {
 public:
  static inline const std::vector<std::string> MARKERS = {"Expand"};
  TavernView() : FeatureView("TavernView") {}
  void paint() override;
  bool bind_panel() override;
  // The expansion screen: what the level offers and what the next costs.
  void draw_expand();
  // The show's darkness, caption and banners, over every other overlay.
  void draw_renovation();
  // The level the screens show: the old one until the show's switch.
  int64_t shown_level() const;
};

}  // namespace tovel
