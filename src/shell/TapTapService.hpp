#pragma once
// The store-platform service as the desktop build runs it: no plug-in, so
// no login gate, no community panel and nothing to send. The Android
// service keeps this surface and talks to the bridge behind it.
#include <cstdint>
#include <string>

#include "base/Signal.hpp"
#include "base/Value.hpp"
#include "platform/StoreBridge.hpp"

namespace tovel {

class TapTapService {
 public:
  bool mobile = false;
  StoreBridge* native = nullptr;
  bool busy = false;
  bool authenticated = false;
  bool account_restricted = false;
  bool community_open = false;

  Signal<bool, const std::string&> login_finished;
  Signal<bool> community_changed;
  Signal<const std::string&> community_failed;
  Signal<const std::string&> leaderboard_failed;
  Signal<const std::string&> achievement_view_failed;

  // The bridge is looked for on Android only.
  void attach(StoreBridge* bridge, bool android) {
    mobile = android && bridge && bridge->available();
    native = mobile ? bridge : nullptr;
  }
  void close() { native = nullptr; }
  void pump_achievements() {}
  void sync_achievements(const Value&, const Value&) {}
  void sync_scores(const Value&) {}
  void submit_battle_likes(int64_t) {}
  void submit_battle_damage(int64_t) {}
};

}  // namespace tovel
