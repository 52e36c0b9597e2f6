#pragma once
// The arena's online client: finds another player and hands the duel its
// shared inputs. With an empty origin it uses practice rooms of the store
// platform's battle service (through the bridge); with an "https://" origin
// it speaks the ranked protocol to an arena server over HTTP, the duel room
// still on the battle service. Everything runs on the frame loop: bridge
// events arrive through the bridge's signal, the lobby calls update() once
// per frame.
//
// Everything from the bridge or the server is untrusted: a malformed event
// is dropped and logged by kind only, and a room id reaches the log only as
// a digest prefix. The ranked token never reaches the log.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "arena/DuelBattle.hpp"
#include "base/Rng.hpp"
#include "base/Signal.hpp"
#include "base/Value.hpp"
#include "platform/HttpClient.hpp"
#include "platform/StoreBridge.hpp"

namespace tovel {

class Clock;

class ArenaOnline {
 public:
  static constexpr const char* VERSION = "ranked-1";
  static constexpr int64_t SEARCH_LIMIT = 60000;
  static constexpr int64_t ROOM_REFRESH_MIN = 10000;
  static constexpr int64_t ROOM_REFRESH_MAX = 15000;
  static constexpr int64_t ROOM_START_GRACE = 2500;
  static constexpr int64_t POLL_INTERVAL = 800;
  static constexpr int64_t PRESENTATION_MS = 4660;
  static constexpr int64_t ROOM_RETRY_MS = 650;
  static constexpr int64_t CONNECT_RETRY_MS = 2000;
  static constexpr int64_t CLOSED_RETRY_MS = 180000;
  static constexpr int64_t START_DELAY_MS = 1800;
  static constexpr int64_t MAX_RATING = 1000000000;
  static constexpr size_t MAX_REPLY_BYTES = 256 * 1024;

  static constexpr const char* NO_PLAYER_MESSAGE = "匹配不到玩家";
  static constexpr const char* CANCELLED = "匹配已取消";
  static constexpr const char* CONNECTION_CLOSED = "TapTap 对战连接已关闭，请重新匹配";
  static constexpr const char* TEAM_INCOMPLETE = "对手的编队数据不完整";
  static constexpr const char* ROLE_INVALID = "对手的勇者职业无效";
  static constexpr const char* TWO_PLAYERS = "TapTap 对练需要两名不同的玩家";
  static constexpr const char* SYNC_BROKEN = "对战同步中断，本局未结算";
  static constexpr const char* LOGIN_AGAIN = "请重新登录 TapTap 后再进入竞技场";
  static constexpr const char* ACCOUNT_MISMATCH = "竞技场账号与当前 TapTap 登录不一致";
  static constexpr const char* SERVER_FAILED = "竞技场连接失败";
  static constexpr const char* DEFAULT_NAME = "TapTap 玩家";

  explicit ArenaOnline(const Clock* clock = nullptr);
  virtual ~ArenaOnline();
  ArenaOnline(const ArenaOnline&) = delete;
  ArenaOnline& operator=(const ArenaOnline&) = delete;

  // ---- seams set by the owner ----
  void set_clock(const Clock* clock) { clock_ = clock; }
  // The client's own HTTP client (ranked only); never a shared one, since
  // the client takes its handler.
  void set_http(HttpClient* http);
  // Whether an image key names one of the game's images (peer portraits).
  void set_image_check(std::function<bool(const std::string&)> check) { image_exists_ = std::move(check); }
  // Tests only: lets "http://127.0.0.1:port" stand for an https origin.
  void allow_loopback_for_test(bool on) { loopback_allowed_ = on; }
  void set_request_timeout_for_test(double seconds) { request_timeout_ = seconds; }
  Rng& rng_for_test() { return rng_; }

  // ---- interface ----
  void configure(StoreBridge* bridge, const std::string& open_id, const std::string& origin);
  bool available() const;
  bool is_practice() const { return origin.empty(); }
  bool search(const Value& roster, const std::string& display_name = "", int64_t rating = 0);
  void cancel();
  void retreat();
  void send_practice_like();
  // Frame number -> like bits (bit 0 seat 0, bit 1 seat 1), taken out.
  std::map<int64_t, int64_t> take_practice_frames();
  void abort_practice_sync();
  void leave_after_result();
  void disconnect_account();
  void refresh();
  // Once per frame on the frame loop.
  void update();
  // One event text from the bridge.
  void receive(const std::string& text);

  bool has_token() const { return !token_.empty(); }
  bool holds_match() const { return match_info.is_object() && !match_info.empty(); }
  // The lobby's older names.
  void disconnect() { disconnect_account(); }

  // A fighter entry from a peer, cleaned up; nullopt when its role is not
  // 1..24 (or, with `ranked`, its talent not 0..2).
  std::optional<Value> validated_entry(const Value& entry, bool ranked = false) const;
  // A validated entry as the duel takes it.
  static arena::RosterEntry roster_entry(const Value& validated);
  // The first 10 hex digits of the room id's SHA-256 (logs never hold ids).
  static std::string room_tag(const std::string& room);

  // ---- signals ----
  Signal<const Value&> match_scheduled;
  Signal<const std::string&> match_failed;
  Signal<int64_t> opponent_retreat;
  Signal<int64_t> opponent_left;
  Signal<const Value&> profile_changed;
  Signal<> match_reset;
  Signal<const Value&> result_received;

  // ---- state ----
  StoreBridge* native = nullptr;
  std::string origin;
  std::string account_id;
  std::string player_id;
  bool wanted = false;
  bool scheduled = false;
  Value match_info = Value::object();
  std::string room;
  int64_t room_request = 0;
  bool room_pending = false;
  int64_t room_retry = 0;
  int64_t room_refresh_at = 0;
  std::map<std::string, Value> early_frame_starts;
  std::map<std::string, std::map<int64_t, std::vector<std::string>>> practice_frames;
  bool peer_present = false;
  bool connect_pending = false;
  int64_t connect_retry = 0;
  int64_t deadline = 0;
  int64_t start_local_ms = 0;
  Value team = Value::array();
  std::string practice_properties;
  std::string nonce;
  // Ranked.
  bool fetching = false;
  bool queue_pending = false;
  bool cancel_pending = false;
  bool ack_pending = false;
  bool room_reported = false;
  bool ready_reported = false;
  bool finished = false;
  int64_t request_sent = 0;
  int64_t next_request = 0;
  std::string current_action;
  std::string cleanup_nonce;

 private:
  int64_t now() const;
  void listen(StoreBridge* bridge);
  void stop_listening();
  void fail(const std::string& message);
  void clear_match();
  // Leaves the room (telling the service) / forgets it without a word.
  void forget_room();
  void drop_room();
  void requeue(const std::string& reason);
  void start_practice_match(const Value& event);
  std::optional<Value> practice_seat(const Value& player, std::string* failure) const;
  int64_t opponent_side() const;
  std::string opponent_id() const;
  bool is_opponent(const std::string& id) const;
  void raise_opponent_left();
  void lost_connection();
  void ignored(const std::string& kind);

  void on_connection(const std::string& kind, const Value& event);
  void on_room(const Value& event);
  void on_room_retry(const Value& event);
  void on_practice_started(const Value& event);
  void on_frame(const Value& event);
  void on_peer(const std::string& kind, const Value& event);
  void on_message(const Value& event);

  // Ranked.
  void ranked_update(int64_t t);
  void room_step(int64_t t);
  void send(const std::string& action, const std::string& route, Value body);
  void on_reply(const HttpResponse& response);
  std::optional<Value> ranked_match(const Value& match) const;
  static std::optional<Value> ranked_result(const Value& result);
  void cancel_request();
  static std::string make_nonce();

  const Clock* clock_ = nullptr;
  HttpClient* http_ = nullptr;
  HttpRequestId request_id_ = 0;
  double request_timeout_ = 5.0;
  bool loopback_allowed_ = false;
  // The ranked bearer token: memory only, never logged.
  std::string token_;
  std::function<bool(const std::string&)> image_exists_;
  Rng rng_;
  StoreBridge* listening_ = nullptr;
  Signal<const std::string&>::Id listen_id_ = 0;
  bool opponent_left_raised_ = false;
  bool retreat_raised_ = false;
};

// The desktop build: never configured, so every search answers false.
class OfflineArenaOnline final : public ArenaOnline {};

}  // namespace tovel
