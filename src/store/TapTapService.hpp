#pragma once
// The game's client of the store platform: privacy consent, login, the
// compliance and account events, the community overlay, the leaderboard
// scores and the platform achievements. It reaches the platform only
// through the StoreBridge; on desktop there is no bridge and the login
// succeeds at once without an account.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Signal.hpp"
#include "base/Value.hpp"
#include "platform/StoreBridge.hpp"
#include "store/AccountSettings.hpp"

namespace tovel {

class Clock;
class Files;
namespace DataCheck {
class Registry;
}

class TapTapService {
 public:
  static constexpr const char* CLIENT_SETTINGS = "taptap_client.json";
  static constexpr const char* BOARD_SETTINGS = "taptap_boards.json";
  static constexpr const char* STEPS_LEDGER = "taptap_achievement_steps.cfg";
  static constexpr const char* NOT_READY = "TapTap 登录服务未就绪，请重新启动游戏。";
  static constexpr const char* INCOMPLETE = "TapTap 登录配置不完整。";
  static constexpr const char* LOGIN_FIRST = "请先完成 TapTap 登录。";
  static constexpr int64_t SCORE_TIMEOUT_MS = 30000;
  static constexpr int64_t SCORE_RETRY_MS = 60000;
  static constexpr int64_t ACHIEVEMENT_GAP_MS = 500;
  static constexpr int64_t UNLOCK_TIMEOUT_MS = 30000;
  static constexpr int64_t ACHIEVEMENT_RETRIES[3] = {30000, 120000, 300000};

  // One board's tracked upload; only for this run.
  struct BoardState {
    int64_t request = 0;
    int64_t started = 0;
    int64_t sent = 0;
    std::optional<int64_t> acknowledged;
    int64_t retry_at = 0;
    bool resend = false;
  };
  // A queued achievement: an unlock, or a step target when `stepped`.
  struct QueueEntry {
    std::string id;
    bool stepped = false;
    int64_t target = 0;
    int64_t attempts = 0;
    int64_t retry_at = 0;
    int64_t sent_at = -1;
  };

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
  // Board key -> the platform's board id; "" leaves a board unconfigured.
  std::map<std::string, std::string> board_ids;

  std::map<std::string, BoardState> boards;
  int64_t score_request = 0;
  std::vector<QueueEntry> queue;
  std::set<std::string> acknowledged;
  int64_t achievement_next = 0;
  // The steps ledger: the bound account's sent and confirmed step counts.
  AccountSettings ledger{nullptr, STEPS_LEDGER};
  Value steps_sent = Value::object();
  Value steps_confirmed = Value::object();
  // The achievement catalogue (entries with `platform_achievement_id`).
  const Value* catalogue = nullptr;

  Signal<bool, const std::string&> login_finished;
  Signal<bool> community_changed;
  Signal<const std::string&> community_failed;
  Signal<const std::string&> leaderboard_failed;
  Signal<const std::string&> achievement_view_failed;
  Signal<bool, const std::string&> score_finished;
  Signal<const Value&> cloud_save_event;

  ~TapTapService() { close(); }

  // `android`: the build runs on Android; `offline_qa` turns the store off
  // for quality-assurance builds. The client settings and board ids come
  // from the data folder, the steps ledger from the per-user folder.
  void attach(StoreBridge* bridge, bool android, Files* files = nullptr, bool offline_qa = false,
              const Clock* clock = nullptr);
  void close();

  bool has_privacy_consent();
  bool accept_privacy();
  bool revoke_privacy();
  void login(bool tablet);
  void switch_account();
  void clear_account();
  void open_community();
  void set_community_open(bool value);
  // Logged in with a bridge and nothing in flight.
  bool ready() const { return mobile && native && authenticated && !busy; }

  // Delivers the bridge's queued events; the frame loop calls it.
  void poll() {
    if (native) native->poll();
  }
  // One event text from the bridge (untrusted).
  void receive(const std::string& text);

  // ---- leaderboards ----
  std::string leaderboard_id(const std::string& key) const;
  void sync_scores(const Value& scores, bool from_settlement = false);
  void submit_battle_damage(int64_t damage);
  void submit_battle_likes(int64_t count);
  void open_leaderboard(const std::string& key = "tower");
  void open_achievements();

  // ---- achievements ----
  void sync_achievements(const Value& unlocked, const Value& steps);
  void pump_achievements();
  void load_ledger(const std::string& open_id);
  bool save_ledger();
  void confirm_steps(const std::string& id, int64_t count);

  // Reads the board ids; a set id must be 18 lower-case letters or digits.
  // The faults name the key; a refused id leaves its board unconfigured.
  static std::vector<std::string> board_id_faults(const Value& ids);
  static bool valid_board_id(const std::string& id);
  // The start-up data check refuses a boards file with such faults.
  static void add_data_needs(DataCheck::Registry& r);

 private:
  bool consent_call(const char* method);
  int64_t now() const;
  bool logged_in() const { return mobile && native && authenticated; }
  void load_config(Files& files);
  void clear_achievement_queue();
  void receive_score(const Value& event, bool success);
  void receive_achievement(const std::string& kind, const Value& event);
  QueueEntry* queued(const std::string& id);
  void delay_unlock(QueueEntry& entry);
  int64_t ledger_count(const Value& map, const std::string& id) const;

  const Clock* clock_ = nullptr;
  StoreBridge* connected_ = nullptr;
  uint64_t connection_ = 0;
};

}  // namespace tovel
