#pragma once
// The training screens. Their painting arrives with the camp screens; the
// view already holds what the result screen resets on entry.
#include <string>

#include "shell/FeatureView.hpp"

namespace tovel {

class TrainingView final : public FeatureView {
 public:
  TrainingView() : FeatureView("TrainingView") {}
  void on_enter(const std::string& from, const std::string& to) override;
};

}  // namespace tovel
