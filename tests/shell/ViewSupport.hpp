#pragma once
// The screen views of a real main scene, for tests that drive a screen's
// own operations directly.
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

}  // namespace tovel::test
