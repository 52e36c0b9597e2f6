#pragma once
// The screen views of a real main scene, for tests that drive a screen's
// own operations directly.
#include "camp/views/AdventureView.hpp"
#include "shell/MainScene.hpp"

namespace tovel::test {

inline AdventureView& adventure_view(MainScene& s) {
  return *dynamic_cast<AdventureView*>(s.feature_view("Adventure"));
}

}  // namespace tovel::test
