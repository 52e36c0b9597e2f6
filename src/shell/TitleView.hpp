#pragma once
// The title screen: the darkening veil, the logo, the read-only line or the
// credits, and the title's controls (a full-screen start on desktop, the
// store login and privacy link on Android).
#include <string>
#include <vector>

#include "shell/FeatureView.hpp"

namespace tovel {

class TitleView final : public FeatureView {
 public:
  static constexpr double READ_ONLY_DARKNESS = 0.72;
  static constexpr double CREDIT_OFFSETS[8] = {357, 427, 525, 595, 693, 763, 813, 863};
  // The store login and privacy link on a mobile title.
  static constexpr Rect TAP_TITLE_LOGIN{172.5, 1072, 405, 75};
  static constexpr Rect TAP_TITLE_PRIVACY{223, 1155, 304, 57};

  TitleView() : FeatureView("TitleView") {}

  void paint() override;
  bool bind_primary() override;
  void draw_title_credits();

  // The eight credit lines for the given version text.
  static std::vector<std::string> credit_lines(const std::string& version);
};

}  // namespace tovel
