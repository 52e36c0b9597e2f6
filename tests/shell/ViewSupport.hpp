#pragma once
// The screen views of a real main scene, for tests that drive a screen's
// own operations directly, and how well a text reads on the panels' sand.
#include <algorithm>
#include <cmath>

#include "camp/views/AdventureView.hpp"
#include "camp/views/DispatchView.hpp"
#include "camp/views/MarketView.hpp"
#include "camp/views/TavernView.hpp"
#include "camp/views/TrainingView.hpp"
#include "dungeon/views/BattleView.hpp"
#include "party/views/MembersView.hpp"
#include "shell/MainScene.hpp"
#include "shell/SystemView.hpp"

namespace tovel::test {

inline AdventureView& adventure_view(MainScene& s) {
  return *dynamic_cast<AdventureView*>(s.feature_view("Adventure"));
}

inline DispatchView& dispatch_view(MainScene& s) {
  return *dynamic_cast<DispatchView*>(s.feature_view("Dispatch"));
}

inline MarketView& market_view(MainScene& s) { return *dynamic_cast<MarketView*>(s.feature_view("Market")); }

inline MembersView& members_view(MainScene& s) { return *dynamic_cast<MembersView*>(s.feature_view("Members")); }

inline TrainingView& training_view(MainScene& s) {
  return *dynamic_cast<TrainingView*>(s.feature_view("Training"));
}

inline TavernView& tavern_view(MainScene& s) { return *s.tavern_view(); }

inline SystemView& system_view(MainScene& s) { return *dynamic_cast<SystemView*>(s.feature_view("System")); }

inline BattleView& battle_view(MainScene& s) { return *dynamic_cast<BattleView*>(s.feature_view("Battle")); }

// WCAG contrast of a text colour against the panels' sand fill (198, 167, 127).
inline double contrast_on_sand(const Color& c) {
  auto lum = [](double r, double g, double b) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const double sand = lum(198 / 255.0, 167 / 255.0, 127 / 255.0);
  const double text = lum(c.r, c.g, c.b);
  return (std::max(sand, text) + 0.05) / (std::min(sand, text) + 0.05);
}

}  // namespace tovel::test
