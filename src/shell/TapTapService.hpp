#pragma once
// The game's client of the store platform: privacy consent, login, the
// compliance and account events, and the community overlay. It reaches the
// platform only through the StoreBridge; on desktop there is no bridge and
// the login succeeds at once without an account. Score and achievement
// upload come with the store features and are quiet here.
#include <cstdint>
#include <string>

#include "base/Signal.hpp"
#include "base/Value.hpp"
#include "platform/StoreBridge.hpp"

namespace tovel {

class Files;

class TapTapService {
 public:
  static constexpr const char* CLIENT_SETTINGS = "taptap_client.json";
  static constexpr const char* NOT_READY = "TapTap 登录服务未就绪，请重新启动游戏。";
  static constexpr const char* INCOMPLETE = "TapTap 登录配置不完整。";

  bool mobile = false;
  StoreBridge* native = nullptr;
  bool busy = false;
  bool authenticated = false;
  bool account_restricted = false;
  bool community_open = false;
  int64_t request = 0;
  Value account = Value::object();
  // The platform registration (client id and token). Never logged or shown.
  Value config = Value::object();

  Signal<bool, const std::string&> login_finished;
  Signal<bool> community_changed;
  Signal<const std::string&> community_failed;
  Signal<const std::string&> leaderboard_failed;
  Signal<const std::string&> achievement_view_failed;
  Signal<const Value&> cloud_save_event;

  ~TapTapService() { close(); }

  // `android`: the build runs on Android; `offline_qa` turns the store off
  // for quality-assurance builds. The client settings come from the data
  // folder when `files` is given.
  void attach(StoreBridge* bridge, bool android, Files* files = nullptr, bool offline_qa = false);
  void close();

  bool has_privacy_consent();
  bool accept_privacy();
  bool revoke_privacy();
  void login(bool tablet);
  void switch_account();
  void clear_account();
  void open_community();
  void set_community_open(bool value);

  // Delivers the bridge's queued events; the frame loop calls it.
  void poll() {
    if (native) native->poll();
  }
  // One event text from the bridge (untrusted).
  void receive(const std::string& text);

  void pump_achievements() {}
  // The platform calls come with the store client; until then only counted.
  void sync_achievements(const Value&, const Value&) { ++achievement_syncs; }
  int achievement_syncs = 0;
  void sync_scores(const Value&) {}
  void submit_battle_likes(int64_t) {}
  void submit_battle_damage(int64_t) {}

 private:
  bool consent_call(const char* method);
  StoreBridge* connected_ = nullptr;
  uint64_t connection_ = 0;
};

}  // namespace tovel
