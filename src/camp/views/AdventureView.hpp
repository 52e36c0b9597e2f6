#pragma once
// The camp screen ("adventure") under the camp scene. So far it holds the
// dungeon entry; the other camp controls arrive with the camp screen.
#include <string>
#include <vector>

#include "shell/FeatureView.hpp"

namespace tovel {

class AdventureView final : public FeatureView {
 public:
  static inline const std::vector<std::string> MARKERS = {"Dungeon"};
  AdventureView() : FeatureView("AdventureView") {}
  void paint() override;
  bool bind_panel() override;
};

}  // namespace tovel
