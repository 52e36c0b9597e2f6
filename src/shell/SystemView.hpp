#pragma once
// The settings menu and the books (help, codex, statistics, logs, records).
// Their painting arrives with those screens; the view already holds what
// they reset on entry.
#include <string>

#include "shell/FeatureView.hpp"

namespace tovel {

class SystemView final : public FallbackView {
 public:
  SystemView() : FallbackView("SystemView") {}
  void on_enter(const std::string& from, const std::string& to) override;
};

}  // namespace tovel
