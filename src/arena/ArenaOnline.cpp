/*
 * Finds an arena opponent and follows the match, either as practice through rooms on the store
 * bridge or as a ranked match run by an HTTP server. The lobby's calls mostly set flags; `update`,
 * run per frame, turns them into bridge calls or one HTTP request at a time. Answers come back
 * through `receive` and `on_reply`, which fill `match_info` and emit the signals. `configure` must
 * come first, since `search` refuses without a bridge and an account. `room_request` and
 * `request_id_` mark the current question, so late answers to older ones are dropped.
 */
#include "arena/ArenaOnline.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "base/Log.hpp"
#include "base/Sha256.hpp"
#include "base/Utf8.hpp"

namespace tovel {

namespace {

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Accepts 1 to 48 ASCII letters, digits and underscores, with no digit in front: `hero_1` passes,
// `1hero` and `a/b` do not. Log kinds and portrait keys both rely on this.
bool identifier(const std::string& key) {
  if (key.empty() || key.size() > 48) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// A kind is echoed into the log only when it is a plain name.
std::string kind_for_log(const std::string& kind) { return identifier(kind) ? kind : "?"; }

std::optional<int64_t> whole(const Value& v) {
  if (!is_whole(v)) return std::nullopt;
  return as_int(v);
}

// Numbers read as whole numbers (cut toward zero), clamped; others give the default.
int64_t clamped(const Value& v, int64_t lo, int64_t hi, int64_t def) {
  if (!is_number(v)) return def;
  return std::clamp(to_int(as_real(v)), lo, hi);
}

// An empty array passes, so a room without players or a frame without likes is still well formed.
bool text_list(const Value& v) {
  if (!v.is_array()) return false;
  return std::all_of(v.begin(), v.end(), [](const Value& item) { return item.is_string(); });
}

bool listed(const Value& list, const std::string& id) {
  return std::any_of(list.begin(), list.end(), [&](const Value& item) { return item.is_string() && as_text(item) == id; });
}

// For JSON carried as text inside another event. Text that does not parse and text that holds an
// array or a plain value both give nullopt.
std::optional<Value> parse_object(const Value& text) {
  if (!text.is_string()) return std::nullopt;
  auto parsed = json::parse(as_text(text));
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

// Falls back to an empty object, so what goes out is still JSON when the value cannot be written.
std::string compact(const Value& v) {
  auto text = json::compact_text(v);
  return text ? *text : std::string("{}");
}

}  // namespace

// Two draws make the 64-bit seed, the first shifted into the upper half. The generator spreads the
// practice room waits; nonces do not come from it.
ArenaOnline::ArenaOnline(const Clock* clock) : clock_(clock) {
  std::random_device entropy;
  rng_.set_seed((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
}

// The bridge and the HTTP client both hold callbacks that capture `this`, so both must be detached
// before the object goes away.
ArenaOnline::~ArenaOnline() {
  stop_listening();
  if (http_) {
    if (request_id_) http_->cancel(request_id_);
    http_->set_handler(nullptr);
  }
}

// Without a clock the time stays at 0, so no deadline is ever reached.
int64_t ArenaOnline::now() const { return clock_ ? clock_->monotonic_ms() : 0; }

void ArenaOnline::set_http(HttpClient* http) {
  if (http_ == http) return;
  // Cancelled while `http_` still points at the old client, because a request id means something
  // only to the client that gave it out.
  cancel_request();
  if (http_) http_->set_handler(nullptr);
  http_ = http;
  if (http_) http_->set_handler([this](const HttpResponse& r) { on_reply(r); });
}

std::string ArenaOnline::room_tag(const std::string& room) { return sha256_hex(room).substr(0, 10); }

// Returns 32 hex digits made from 16 random bytes.
std::string ArenaOnline::make_nonce() {
  unsigned char bytes[16];
  size_t got = 0;
  // `getrandom` may deliver fewer bytes than asked, so the loop goes on from where it stopped. An
  // error ends the loop, and then all 16 bytes are drawn again from `random_device`.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < sizeof bytes) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    // High half first: byte 0x3c gives `3` and then `c`.
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

// ---- configuration ----

void ArenaOnline::listen(StoreBridge* bridge) {
  // Dropping the old connection first keeps one event from being received twice.
  stop_listening();
  if (!bridge) return;
  listening_ = bridge;
  listen_id_ = bridge->sdk_event.connect([this](const std::string& text) { receive(text); });
}

void ArenaOnline::stop_listening() {
  if (listening_) listening_->sdk_event.disconnect(listen_id_);
  listening_ = nullptr;
  listen_id_ = 0;
}

void ArenaOnline::configure(StoreBridge* bridge, const std::string& open_id, const std::string& new_origin) {
  std::string trimmed = new_origin;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  // Trailing slashes are already cut here, so the same origin with and without one compares equal.
  // An unchanged configuration returns before anything is reset, which lets a repeated call leave
  // a running match alone.
  if (bridge == native && open_id == account_id && trimmed == origin) return;
  // Must run before `native` is replaced: the old room is left through the old bridge.
  disconnect_account();
  native = bridge;
  account_id = open_id;
  origin = trimmed;
  listen(bridge);
}

// Needs a bridge and an account. The origin may be empty or https; plain http is accepted for the
// local machine alone, and then only when `loopback_allowed_` is set. The colon in that prefix
// keeps out longer host names that begin with the same digits.
bool ArenaOnline::available() const {
  if (!native || account_id.empty()) return false;
  if (origin.empty() || starts_with(origin, "https://")) return true;
  return loopback_allowed_ && starts_with(origin, "http://127.0.0.1:");
}

// Returns to the state before `configure` without emitting a signal, so the caller must update its
// own display.
void ArenaOnline::disconnect_account() {
  cancel_request();
  stop_listening();
  // Needs `native`, through which it leaves the room, so the pointer is cleared afterwards.
  clear_match();
  native = nullptr;
  account_id.clear();
  nonce.clear();
  player_id.clear();
  wanted = scheduled = false;
  room_pending = connect_pending = peer_present = false;
  fetching = queue_pending = cancel_pending = ack_pending = false;
  room_reported = ready_reported = finished = false;
  room_retry = room_refresh_at = connect_retry = deadline = start_local_ms = 0;
  next_request = request_sent = 0;
  current_action.clear();
  cleanup_nonce.clear();
  early_frame_starts.clear();
  practice_frames.clear();
  // The token belongs to the account. `fail` leaves it in place, so a new search under the same
  // account need not log in again.
  token_.clear();
}

// ---- the lobby's calls ----

bool ArenaOnline::search(const Value& roster, const std::string& display_name, int64_t rating) {
  if (!available()) return false;
  team = roster.is_array() ? roster : Value::array();
  if (is_practice()) {
    Value sent = Value::array();
    for (const Value& entry : team) {
      Value copy = entry;
      // The uid is removed from the copies sent to practice peers; `team` keeps it.
      if (copy.is_object()) copy.erase("uid");
      sent.push_back(std::move(copy));
    }
    // The peer's `practice_seat` reads these same three keys, so a renamed key would break
    // practice between clients.
    practice_properties =
        compact(Value{{"name", utf8::left(display_name, 32)}, {"team", sent}, {"rating", std::max<int64_t>(0, rating)}});
  }
  if (!wanted) {
    wanted = true;
    queue_pending = true;
    deadline = now() + SEARCH_LIMIT;
    // Forgets an unanswered connect call and its retry delay, so the next `update` connects at
    // once.
    if (is_practice() && player_id.empty()) {
      connect_pending = false;
      connect_retry = 0;
    }
    if (nonce.empty()) nonce = make_nonce();
  }
  // Lifts the polling pause, so ranked work can start with the next `update`.
  next_request = 0;
  return true;
}

// Practice ends here and now, and so does a ranked search that has no token and no queue request
// under way. Otherwise the server may know of the search, so the flag makes `ranked_update` send a
// cancel, and the reply decides how it ends.
void ArenaOnline::cancel() {
  if (!wanted && !holds_match()) return;
  if (is_practice()) return fail(CANCELLED);
  if (queue_pending && current_action != "queue" && token_.empty()) return fail(CANCELLED);
  cancel_pending = true;
  next_request = now();
}

std::string ArenaOnline::opponent_id() const {
  const Value& seats = get_array(match_info, "seats");
  return get_text(get(seats, opponent_side()), "id");
}

// With two seats the other one is 1 minus ours: side 0 faces 1 and side 1 faces 0. The clamp keeps
// the result a valid seat index.
int64_t ArenaOnline::opponent_side() const { return 1 - std::clamp<int64_t>(get_int(match_info, "side"), 0, 1); }

// The empty id is refused first, because a missing opponent id could otherwise equal it.
bool ArenaOnline::is_opponent(const std::string& id) const { return holds_match() && !id.empty() && id == opponent_id(); }

// Only tells the opponent, whose `on_message` checks the match id. The match state on this side is
// left as it is.
void ArenaOnline::retreat() {
  if (!native || room.empty() || !holds_match()) return;
  native->call("arenaSend", Value::array({compact(Value{{"kind", "retreat"}, {"match_id", get_text(match_info, "id")}}),
                                          opponent_id()}));
}

void ArenaOnline::send_practice_like() {
  if (!is_practice() || !native || !scheduled || room.empty()) return;
  native->call("arenaLike", Value::array());
}

// Hands over the frames gathered for the current room, each as a bit mask: 1 for seat 0, 2 for
// seat 1. Frame 40 liked by both gives 40 to 3; a frame without likes is kept with 0. Ids of
// neither seat add nothing.
std::map<int64_t, int64_t> ArenaOnline::take_practice_frames() {
  std::map<int64_t, int64_t> out;
  if (!holds_match() || room.empty()) return out;
  auto it = practice_frames.find(room);
  if (it == practice_frames.end()) return out;
  const Value& seats = get_array(match_info, "seats");
  const std::string left = get_text(get(seats, 0), "id"), right = get_text(get(seats, 1), "id");
  for (const auto& [frame, likes] : it->second) {
    int64_t bits = 0;
    for (const auto& id : likes) {
      if (id == left) bits |= 1;
      if (id == right) bits |= 2;
    }
    out[frame] = bits;
  }
  // Emptied after reading, so a frame is handed out once.
  it->second.clear();
  return out;
}

// Does nothing before a match is scheduled, so a plain search cannot be ended this way.
void ArenaOnline::abort_practice_sync() {
  if (is_practice() && scheduled) fail(SYNC_BROKEN);
}

void ArenaOnline::leave_after_result() {
  if (is_practice()) {
    if (native && !room.empty() && holds_match()) {
      native->call("arenaFinishPractice",
                   Value::array({compact(Value{{"kind", "left"}, {"match_id", get_text(match_info, "id")}}), opponent_id()}));
      // Clearing the room here makes the `forget_room` inside `clear_match` find nothing to leave,
      // so `arenaLeave` does not follow `arenaFinishPractice`. The raised request number turns
      // late room answers stale.
      room.clear();
      room_pending = false;
      ++room_request;
    }
    wanted = false;
    clear_match();
    return;
  }
  // Leaves the room but keeps `match_info`, since the ack must still name the match. The match is
  // cleared when the server answers the ack.
  forget_room();
  if (holds_match()) {
    ack_pending = true;
    next_request = now();
  }
}

// Asks for the ranked state without starting a search: `fetching` alone lets `update` reach
// `ranked_update`, which falls through to a status request once logged in. In practice the flag
// stays false.
void ArenaOnline::refresh() {
  fetching = available() && !is_practice();
  next_request = now();
}

// ---- match state ----

void ArenaOnline::forget_room() {
  // A pending request counts as well, because the bridge may already be entering the room we no
  // longer want.
  if (native && (!room.empty() || room_pending)) native->call("arenaLeave", Value::array());
  drop_room();
}

// Forgets the room on this side without a bridge call, as needed when the connection is already
// gone.
void ArenaOnline::drop_room() {
  // An answer to the request in flight now carries an old number, and `on_room` and
  // `on_room_retry` drop it.
  ++room_request;
  room.clear();
  room_pending = false;
  room_refresh_at = 0;
  early_frame_starts.clear();
  practice_frames.clear();
  peer_present = false;
}

// Leaves `wanted`, `nonce` and the deadline alone, so a search can go on after its match is
// dropped.
void ArenaOnline::clear_match() {
  forget_room();
  match_info = Value::object();
  scheduled = false;
  start_local_ms = 0;
  room_reported = ready_reported = finished = false;
  opponent_left_raised_ = retreat_raised_ = false;
}

// Ends search and match together and reports why.
void ArenaOnline::fail(const std::string& message) {
  wanted = false;
  queue_pending = cancel_pending = ack_pending = false;
  connect_pending = false;
  fetching = false;
  nonce.clear();
  clear_match();
  // Emitted last, when the state is already reset, so a handler may call `search` again from
  // inside the signal.
  match_failed.emit(message);
}

void ArenaOnline::requeue(const std::string& reason) {
  log_out("TAP_ARENA requeue reason=" + reason + " room=" + (room.empty() ? std::string("-") : room_tag(room)) +
           " pending=" + (room_pending ? "1" : "0"));
  forget_room();
  // Lets `update` ask for another room without a delay. The search deadline does not move, so
  // repeated requeues still end at the limit.
  room_retry = now();
}

// ---- per frame ----

void ArenaOnline::update() {
  if (!available()) return;
  // Acks, cancels, cleanups and refreshes must go out even when no search is wanted any more.
  const bool ranked_work = !is_practice() && (fetching || ack_pending || cancel_pending || !cleanup_nonce.empty());
  if (!wanted && !ranked_work) return;
  const int64_t t = now();
  // The limit covers waiting for an opponent; a match already held is not ended by it.
  if (wanted && !scheduled && !holds_match() && t >= deadline) {
    if (is_practice()) {
      cancel_request();
      return fail(NO_PLAYER_MESSAGE);
    }
    // Tell the server to drop the search it may still hold.
    const std::string held = nonce;
    // Comes before `fail`, so a late reply cannot bring back the search that was just given up.
    cancel_request();
    fail(NO_PLAYER_MESSAGE);
    // The cleanup request carries the token, so without one it is not planned.
    if (!token_.empty() && !held.empty()) {
      cleanup_nonce = held;
      next_request = t;
    }
    return;
  }
  if (wanted && !cancel_pending && player_id.empty() && t >= connect_retry && !connect_pending) {
    // Set before the call, so an answer that arrives during the call can clear it.
    // `connect_pending` keeps a second connect from going out while one is open.
    connect_pending = true;
    native->call("arenaConnect", Value::array());
  }
  if (!is_practice()) return ranked_update(t);
  if (!wanted) return;
  // Zero means no refresh is due. Otherwise the wait for a start has lasted long enough and
  // another room is tried.
  if (!scheduled && room_refresh_at > 0 && t >= room_refresh_at) requeue("waiting");
  if (!player_id.empty() && room.empty() && !room_pending && t >= room_retry) {
    ++room_request;
    room_pending = true;
    // Also covers a room call that is never answered: when the time passes, `requeue` gives it up.
    // `on_room` replaces this time with a shorter or equal one.
    room_refresh_at = t + ROOM_REFRESH_MAX;
    native->call("arenaMatchPractice", Value::array({practice_properties, room_request}));
  }
}

// ---- bridge events ----

void ArenaOnline::ignored(const std::string& kind) { log_line("TAP_ARENA ignored kind=" + kind_for_log(kind)); }

// Sorts bridge events to their handlers. Text that is not a JSON object with a string kind is
// dropped silently; an arena event of the wrong shape is logged through `ignored`.
void ArenaOnline::receive(const std::string& text) {
  auto event = json::parse(text);
  if (!event || !event->is_object()) return;
  const Value& kind_value = get(*event, "kind");
  if (!kind_value.is_string()) return;
  const std::string kind = as_text(kind_value);
  // The bridge carries every store event; only ours are read here.
  if (!starts_with(kind, "arena_")) return;
  if (kind == "arena_connected" || kind == "arena_connect_failed" || kind == "arena_disconnected") {
    on_connection(kind, *event);
  } else if (kind == "arena_room") {
    on_room(*event);
  } else if (kind == "arena_room_retry") {
    on_room_retry(*event);
  } else if (kind == "arena_practice_started") {
    on_practice_started(*event);
  } else if (kind == "arena_practice_failed") {
    const Value& code = get(*event, "code");
    // The code may be missing, but a code that is present must be a whole number.
    if (!code.is_null() && !is_whole(code)) return ignored(kind);
    // A failed start gives up this room and looks for another within the same search.
    if (is_practice() && wanted && !scheduled) requeue("start_failed:" + std::to_string(as_int(code)));
  } else if (kind == "arena_frame") {
    on_frame(*event);
  } else if (kind == "arena_like_failed") {
    const Value& code = get(*event, "code");
    if (!code.is_null() && !is_whole(code)) return ignored(kind);
    log_out("TAP_ARENA like_failed code=" + std::to_string(as_int(code)));
  } else if (kind == "arena_peer_entered" || kind == "arena_peer_left" || kind == "arena_peer_offline") {
    on_peer(kind, *event);
  } else if (kind == "arena_message") {
    on_message(*event);
  } else {
    ignored(kind);
  }
}

// Takes the player id on success. On failure or disconnect it clears the id, and the empty id is
// what makes `update` connect again after the retry delay.
void ArenaOnline::on_connection(const std::string& kind, const Value& event) {
  if (kind == "arena_connected") {
    const Value& id = get(event, "player_id");
    if (!id.is_string() || as_text(id).empty()) return ignored(kind);
    player_id = as_text(id);
    connect_pending = false;
    return;
  }
  const Value& code_value = get(event, "code");
  if (!code_value.is_null() && !is_whole(code_value)) return ignored(kind);
  const int64_t code = as_int(code_value);
  const int64_t t = now();
  if (is_practice() && wanted) log_out("TAP_PRACTICE_CONNECTION " + kind + " " + std::to_string(code));
  player_id.clear();
  connect_pending = false;
  connect_retry = t + CONNECT_RETRY_MS;
  // The battle service dropped us: the room went with the connection.
  drop_room();
  // These two codes end a search that has no scheduled match. With a match scheduled they do not
  // end it; the next connect merely waits `CLOSED_RETRY_MS`.
  if (code == 4 || code == 5) {
    if (!scheduled) {
      if (wanted) fail(CONNECTION_CLOSED);
    } else {
      connect_retry = t + CLOSED_RETRY_MS;
    }
    return;
  }
  // Up to the end of the presentation, a lost connection calls the match off. After that the
  // battle goes on without it.
  if (holds_match() && (!scheduled || t < start_local_ms + PRESENTATION_MS)) lost_connection();
}

void ArenaOnline::lost_connection() {
  if (is_practice()) return fail(CANCELLED);
  cancel();
}

void ArenaOnline::on_room(const Value& event) {
  const auto request = whole(get(event, "request"));
  const Value& room_value = get(event, "room");
  const Value& players = get(event, "players");
  if (!request || !room_value.is_string() || as_text(room_value).empty() || !text_list(players))
    return ignored("arena_room");
  // The answer must belong to the newest request. If request 5 was replaced by 6, a room for 5 is
  // ignored.
  if (*request != room_request || !room_pending) return;
  room_pending = false;
  room = as_text(room_value);
  const int64_t t = now();
  if (!is_practice()) {
    // The match ended while the room was being entered, so the room is left again.
    if (!holds_match()) return forget_room();
    peer_present = listed(players, opponent_id());
    // For side 0 this lets `ranked_update` send the room, repeated until the server's match names
    // the same one.
    if (get_int(match_info, "side") == 0) room_reported = true;
    next_request = t;
    return;
  }
  // Our own id may be in the list, so somebody else must be found.
  peer_present = std::any_of(players.begin(), players.end(),
                             [&](const Value& p) { return as_text(p) != player_id; });
  // A random wait keeps two clients alone in different rooms from changing rooms in step and
  // missing each other again.
  const int64_t wait = rng_.randi_range(ROOM_REFRESH_MIN, ROOM_REFRESH_MAX);
  room_refresh_at = t + wait;
  log_out("TAP_ARENA room=" + room_tag(room) + " players=" + std::to_string(players.size()) +
           " wait_ms=" + std::to_string(wait));
  std::optional<Value> early;
  // The start event may have come before this room answer. It is copied out before the map is
  // cleared.
  if (auto it = early_frame_starts.find(room); it != early_frame_starts.end()) early = it->second;
  early_frame_starts.clear();
  // Drops likes of rooms we did not get and keeps those that came early for this one, so no frame
  // is missing from the match.
  for (auto it = practice_frames.begin(); it != practice_frames.end();)
    it = it->first == room ? std::next(it) : practice_frames.erase(it);
  if (early && wanted && !scheduled) start_practice_match(*early);
}

void ArenaOnline::on_room_retry(const Value& event) {
  const auto request = whole(get(event, "request"));
  const Value& code = get(event, "code");
  if (!request || (!code.is_null() && !is_whole(code))) return ignored("arena_room_retry");
  if (*request != room_request || !room_pending) return;
  room_pending = false;
  // Both modes hold back the next room request until this time.
  room_retry = now() + ROOM_RETRY_MS;
  if (is_practice()) {
    // Stops the refresh timer, which would otherwise requeue during the retry delay.
    room_refresh_at = 0;
    early_frame_starts.clear();
    log_out("TAP_PRACTICE_ROOM_RETRY " + std::to_string(as_int(code)));
  }
}

void ArenaOnline::on_practice_started(const Value& event) {
  const Value& room_value = get(event, "room");
  if (!room_value.is_string() || as_text(room_value).empty() || !get(event, "players").is_array() ||
      !is_whole(get(event, "seed")))
    return ignored("arena_practice_started");
  if (!is_practice() || !wanted || scheduled) return;
  const std::string id = as_text(room_value);
  // With a room held, the event must name that room. Without one, but with a request open, the
  // event is kept under its room id until `on_room` tells which room is ours.
  if (!room.empty()) {
    if (id == room) start_practice_match(event);
    return;
  }
  if (room_pending) early_frame_starts[id] = event;
}

// Builds a fresh entry from known fields, so extra keys from the peer or server are left behind. A
// bad role refuses the whole entry; most other fields are cut to their range or given a default.
std::optional<Value> ArenaOnline::validated_entry(const Value& entry, bool ranked) const {
  if (!entry.is_object()) return std::nullopt;
  const Value& role = get(entry, "role");
  if (!is_whole(role) || as_int(role) < 1 || as_int(role) > 24) return std::nullopt;
  int64_t talent = 0;
  // Ranked entries are refused for a talent outside 0 to 2. Practice entries get 0 whatever they
  // claim.
  if (ranked) {
    const Value& t = get(entry, "talent");
    if (!t.is_null() && (!is_whole(t) || as_int(t) < 0 || as_int(t) > 2)) return std::nullopt;
    talent = as_int(t);
  }
  Value portrait = Value::array();
  const Value& keys = get(entry, "portrait");
  if (keys.is_array()) {
    // Looks at the first four keys and does not replace refused ones, so one bad key among five
    // leaves at most three.
    for (size_t i = 0; i < keys.size() && i < 4; ++i) {
      const Value& key = keys[i];
      // Checked as a plain name before any path is made from it.
      if (!key.is_string() || !identifier(as_text(key))) continue;
      // Without an image lookup the portrait stays empty.
      if (image_exists_ && image_exists_(as_text(key))) portrait.push_back(key);
    }
  }
  Value traits = Value::array();
  const Value& rows = get(entry, "traits");
  if (rows.is_array()) {
    for (size_t i = 0; i < rows.size() && i < 8; ++i) {
      const Value& row = rows[i];
      // Rows need exactly four items and a positive first number, or they are skipped. The rest is
      // clamped: [12, 0, 7, -5] becomes [12, 1, 3, 0].
      if (!row.is_array() || row.size() != 4 || !is_number(row[0]) || to_int(as_real(row[0])) <= 0) continue;
      traits.push_back(Value::array({to_int(as_real(row[0])), clamped(row[1], 1, 10000, 1), clamped(row[2], 1, 3, 1),
                                     clamped(row[3], 0, MAX_RATING, 0)}));
    }
  }
  const Value& name = get(entry, "name");
  // A missing experience becomes -1, which differs from a real 0. The tactic defaults are the
  // middle of their ranges: 3750 between 1635 and 5865, 6880 between 5605 and 8155.
  return Value{{"role", as_int(role)},
               {"name", name.is_string() ? utf8::left(as_text(name), 24) : std::string()},
               {"level", clamped(get(entry, "level"), 0, 10000, 0)},
               {"level_cap", clamped(get(entry, "level_cap"), 0, 10000, 0)},
               {"experience", clamped(get(entry, "experience"), -1, 100, -1)},
               {"portrait", portrait},
               {"traits", traits},
               {"talent", talent},
               {"tactic_x", clamped(get(entry, "tactic_x"), 1635, 5865, 3750)},
               {"tactic_y", clamped(get(entry, "tactic_y"), 5605, 8155, 6880)}};
}

// Turns a checked entry into the duel's type. It checks no ranges itself, so pass it the output of
// `validated_entry`; the tactic defaults must stay the same in both.
arena::RosterEntry ArenaOnline::roster_entry(const Value& v) {
  arena::RosterEntry e;
  e.role = get_int(v, "role", 1);
  e.tactic_x = get_int(v, "tactic_x", 3750);
  e.tactic_y = get_int(v, "tactic_y", 6880);
  e.talent = get_int(v, "talent");
  e.name = get_text(v, "name");
  e.level = get_int(v, "level");
  e.level_cap = get_int(v, "level_cap");
  e.experience = get_int(v, "experience", -1);
  e.traits = get_array(v, "traits");
  e.portrait = get_array(v, "portrait");
  return e;
}

// One seat from a player of the start event; `failure` names what was wrong.
std::optional<Value> ArenaOnline::practice_seat(const Value& player, std::string* failure) const {
  const Value& id = get(player, "id");
  // The properties arrive as JSON text, the form `search` builds. Text that cannot be read leaves
  // `members` null and is reported as an incomplete team.
  auto properties = parse_object(get(player, "properties"));
  const Value* members = properties ? find(*properties, "team") : nullptr;
  if (!player.is_object() || !id.is_string() || !members || !members->is_array() || members->size() != 3) {
    *failure = TEAM_INCOMPLETE;
    return std::nullopt;
  }
  Value fighters = Value::array();
  for (const Value& entry : *members) {
    // Called without the ranked flag, so practice fighters have talent 0.
    auto valid = validated_entry(entry);
    if (!valid) {
      *failure = ROLE_INVALID;
      return std::nullopt;
    }
    fighters.push_back(std::move(*valid));
  }
  const Value& name = get(*properties, "name");
  const std::string shown = name.is_string() && !as_text(name).empty() ? utf8::left(as_text(name), 32) : DEFAULT_NAME;
  return Value{{"id", id}, {"name", shown}, {"team", fighters}, {"rating", clamped(get(*properties, "rating"), 0, MAX_RATING, 0)}};
}

// Checks the whole event before touching the match. One bad seat ends the search through `fail`;
// nothing is half scheduled.
void ArenaOnline::start_practice_match(const Value& event) {
  std::vector<Value> seats;
  for (const Value& player : get_array(event, "players")) {
    std::string failure;
    auto seat = practice_seat(player, &failure);
    if (!seat) return fail(failure);
    seats.push_back(std::move(*seat));
  }
  // Exactly two different players are needed, and one of them must be us.
  if (seats.size() != 2 || get_text(seats[0], "id") == get_text(seats[1], "id") ||
      (get_text(seats[0], "id") != player_id && get_text(seats[1], "id") != player_id))
    return fail(TWO_PLAYERS);
  // Both peers sort by id and so agree on the seats whatever order the event lists them in.
  // Players `b` and `a` become seats 0 for `a` and 1 for `b` on both sides.
  std::sort(seats.begin(), seats.end(),
            [](const Value& a, const Value& b) { return get_text(a, "id") < get_text(b, "id"); });
  const int64_t side = get_text(seats[0], "id") == player_id ? 0 : 1;
  // Counted from the moment this client handles the event; no time is exchanged with the peer.
  start_local_ms = now() + START_DELAY_MS;
  match_info = Value{{"id", room},
                     {"state", "running"},
                     {"practice", true},
                     {"seed", as_int(get(event, "seed"))},
                     {"seats", Value::array({seats[0], seats[1]})},
                     {"side", side},
                     {"start_local_ms", start_local_ms}};
  scheduled = true;
  opponent_left_raised_ = retreat_raised_ = false;
  log_out("TAP_PRACTICE_READY side=" + std::to_string(side));
  // Handlers get a copy, because one may call back into this object and replace `match_info` while
  // it is still being read.
  const Value copy = match_info;
  match_scheduled.emit(copy);
}

void ArenaOnline::on_frame(const Value& event) {
  const Value& room_value = get(event, "room");
  const Value& frame = get(event, "frame");
  const Value& likes = get(event, "likes");
  if (!room_value.is_string() || !is_whole(frame) || as_int(frame) < 0 || !text_list(likes))
    return ignored("arena_frame");
  const std::string id = as_text(room_value);
  // An empty id is refused because `room` is empty too when none is held. Frames for a room whose
  // start came early are kept, since the room answer may follow.
  if (id.empty() || (id != room && !early_frame_starts.count(id))) return;
  std::vector<std::string> ids;
  for (const Value& like : likes) ids.push_back(as_text(like));
  // A frame number seen again replaces the earlier likes. The map keeps frames in ascending order.
  practice_frames[id][as_int(frame)] = std::move(ids);
}

void ArenaOnline::raise_opponent_left() {
  // Leaving can be reported by both a peer event and a message, so the flag lets the signal out
  // once per match.
  if (opponent_left_raised_) return;
  opponent_left_raised_ = true;
  opponent_left.emit(opponent_side());
}

void ArenaOnline::on_peer(const std::string& kind, const Value& event) {
  const Value& room_value = get(event, "room");
  const Value& id_value = get(event, "player_id");
  if (!room_value.is_string() || !id_value.is_string()) return ignored(kind);
  const std::string id = as_text(room_value), peer = as_text(id_value);
  // Skips events about ourselves and about rooms already left.
  if (room.empty() || id != room || peer == player_id) return;
  log_out("TAP_ARENA " + kind + " room=" + room_tag(room));
  if (!is_practice()) {
    // Ranked play also needs the server to have named this room and the peer to be the seated
    // opponent.
    if (!holds_match() || room != get_text(match_info, "room") || !is_opponent(peer)) return;
    peer_present = kind == "arena_peer_entered";
    // Skips the polling pause, so a ready request can follow the peer's arrival without delay.
    next_request = now();
    if (kind == "arena_peer_left" && scheduled) raise_opponent_left();
    return;
  }
  if (kind == "arena_peer_entered") {
    peer_present = true;
    // Gives the newcomer time for the start before the room is abandoned. Taking the later time
    // means an arrival never shortens the wait.
    if (wanted && !scheduled && room_refresh_at > 0) room_refresh_at = std::max(room_refresh_at, now() + ROOM_START_GRACE);
    return;
  }
  peer_present = false;
  // An offline peer merely counts as absent; leaving is what raises the signal.
  if (kind == "arena_peer_left" && scheduled && is_opponent(peer)) raise_opponent_left();
}

void ArenaOnline::on_message(const Value& event) {
  const Value& id_value = get(event, "player_id");
  auto payload = parse_object(get(event, "payload"));
  if (!id_value.is_string() || !payload) return ignored("arena_message");
  // The sender must be the seated opponent and the message must name this match, so a leftover
  // from an earlier match has no effect.
  if (!is_opponent(as_text(id_value)) || get_text(*payload, "match_id") != get_text(match_info, "id")) return;
  const std::string kind = get_text(*payload, "kind");
  if (kind == "retreat" && !retreat_raised_) {
    retreat_raised_ = true;
    opponent_retreat.emit(opponent_side());
  } else if (kind == "left" && is_practice() && scheduled) {
    // The peer's `leave_after_result` sends this message in practice.
    raise_opponent_left();
  }
}

// ---- ranked ----

void ArenaOnline::cancel_request() {
  if (http_ && request_id_) http_->cancel(request_id_);
  // With the id at zero, `on_reply` drops an answer that still arrives.
  request_id_ = 0;
  current_action.clear();
}

// Chooses one request per turn and waits while another is open. The order matters: cleanup, login,
// ack, cancel, queue, room, ready, and a status poll when nothing else is due.
void ArenaOnline::ranked_update(int64_t t) {
  if (!current_action.empty() || t < next_request) return;
  // Named apart from a normal cancel, so its reply cannot end a search started in the meantime.
  if (!cleanup_nonce.empty()) return send("cleanup", "cancel", Value{{"nonce", cleanup_nonce}});
  if (token_.empty()) {
    Value answer = native->call("arenaCredential", Value::array());
    // The bridge may answer with an object or with JSON text; anything else ends the search with a
    // request to log in.
    std::optional<Value> credential = answer.is_object() ? std::optional<Value>(answer) : parse_object(answer);
    if (!credential) return fail(LOGIN_AGAIN);
    return send("auth", "auth", *credential);
  }
  const std::string match_id = get_text(match_info, "id");
  if (ack_pending) return send("ack", "ack", Value{{"nonce", nonce}, {"match_id", match_id}});
  if (cancel_pending) return send("cancel", "cancel", Value{{"nonce", nonce}, {"match_id", match_id}});
  // The queue entry carries the battle id, so it waits for the connection. Until then the turn
  // falls through to a status poll.
  if (queue_pending && !player_id.empty())
    return send("queue", "queue",
                Value{{"nonce", nonce}, {"match_id", match_id}, {"battle_id", player_id}, {"version", VERSION}, {"team", team}});
  if (holds_match() && !finished) {
    room_step(t);
    const std::string match_room = get_text(match_info, "room");
    // Repeats until the server's match carries our room name.
    if (room_reported && !room.empty() && match_room != room)
      return send("room", "room", Value{{"nonce", nonce}, {"match_id", match_id}, {"room", room}});
    // Ready goes out once the opponent is in the room that the server also names, and
    // `ready_reported` keeps it from being sent again after a successful reply.
    if (!ready_reported && peer_present && !room.empty() && room == match_room && text_is(match_info, "state", "preparing"))
      return send("ready", "ready", Value{{"nonce", nonce}, {"match_id", match_id}, {"room", room}});
  }
  send("status", "status", Value{{"nonce", nonce}, {"match_id", match_id}});
}

void ArenaOnline::room_step(int64_t t) {
  // One room request at a time, and none before we are connected or while the retry delay runs.
  if (!native || player_id.empty() || !room.empty() || room_pending || t < room_retry) return;
  const std::string match_room = get_text(match_info, "room");
  // Side 0 makes the room; side 1 waits until the server names it.
  if (match_room.empty() && (get_int(match_info, "side") != 0 || !text_is(match_info, "state", "preparing"))) return;
  ++room_request;
  room_pending = true;
  native->call("arenaEnter", Value::array({get_text(match_info, "id"), match_room, room_request}));
}

// Starts a POST. If it cannot be started, the flags stay as they were, so the same step is chosen
// again after the polling interval.
void ArenaOnline::send(const std::string& action, const std::string& route, Value body) {
  const int64_t t = now();
  HttpRequest request;
  request.method = "POST";
  request.url = origin + "/arena/" + route;
  request.headers.push_back({"Content-Type", "application/json"});
  // Login is what fetches the token, so that request goes without one.
  if (action != "auth") request.headers.push_back({"Authorization", "Bearer " + token_});
  request.body = compact(body);
  request.timeout_seconds = request_timeout_;
  request.max_body_bytes = MAX_REPLY_BYTES;
  const HttpRequestId id = http_ ? http_->start(request) : 0;
  if (!id) {
    log_out("TAP_ARENA request_failed action=" + action);
    next_request = t + POLL_INTERVAL;
    return;
  }
  request_id_ = id;
  current_action = action;
  request_sent = t;
}

// The winner must be -1, 0 or 1 and the reason 0 to 3. Delta and rating may be any whole number,
// so a loss of points passes.
std::optional<Value> ArenaOnline::ranked_result(const Value& result) {
  if (!result.is_object()) return std::nullopt;
  const auto winner = whole(get(result, "winner"));
  const auto reason = whole(get(result, "reason"));
  const auto delta = whole(get(result, "delta"));
  const auto rating = whole(get(result, "rating"));
  if (!winner || *winner < -1 || *winner > 1 || !reason || *reason < 0 || *reason > 3 || !delta || !rating)
    return std::nullopt;
  return Value{{"winner", *winner}, {"reason", *reason}, {"delta", *delta}, {"rating", *rating}};
}

// The server's match record, checked like practice seats; nullopt when any of it is wrong.
std::optional<Value> ArenaOnline::ranked_match(const Value& match) const {
  if (!match.is_object()) return std::nullopt;
  const Value& id = get(match, "id");
  const Value& state = get(match, "state");
  const auto side = whole(get(match, "side"));
  const auto seed = whole(get(match, "seed"));
  const Value& seats = get(match, "seats");
  const Value& room_value = get(match, "room");
  if (!id.is_string() || as_text(id).empty() || !state.is_string() || !side || *side < 0 || *side > 1 || !seed ||
      !seats.is_array() || seats.size() != 2 || (!room_value.is_null() && !room_value.is_string()))
    return std::nullopt;
  const std::string s = as_text(state);
  if (s != "preparing" && s != "running" && s != "settled") return std::nullopt;
  Value clean = Value::array();
  for (const Value& seat : seats) {
    const Value& seat_id = get(seat, "id");
    const Value& members = get(seat, "team");
    if (!seat.is_object() || !seat_id.is_string() || as_text(seat_id).empty() || !members.is_array() || members.size() != 3)
      return std::nullopt;
    Value fighters = Value::array();
    for (const Value& entry : members) {
      // Ranked checks apply here, so a bad talent refuses the whole match.
      auto valid = validated_entry(entry, true);
      if (!valid) return std::nullopt;
      fighters.push_back(std::move(*valid));
    }
    const Value& name = get(seat, "name");
    clean.push_back(Value{{"id", seat_id},
                          {"name", name.is_string() && !as_text(name).empty() ? utf8::left(as_text(name), 32) : DEFAULT_NAME},
                          {"team", fighters},
                          {"rating", clamped(get(seat, "rating"), 0, MAX_RATING, 0)}});
  }
  // The server's seat order is kept, so `side` must point at the seat with our own player id.
  if (get_text(clean[0], "id") == get_text(clean[1], "id") || get_text(clean[*side], "id") != player_id)
    return std::nullopt;
  Value out{{"id", id}, {"state", s}, {"room", room_value.is_string() ? as_text(room_value) : std::string()},
            {"side", *side}, {"seats", clean}, {"seed", *seed}};
  // The start time is required once the match runs; while preparing, it is not read.
  if (s != "preparing") {
    const auto start = whole(get(match, "start_ms"));
    if (!start) return std::nullopt;
    out["start_ms"] = *start;
  }
  if (s == "settled") {
    auto result = ranked_result(get(match, "result"));
    if (!result) return std::nullopt;
    out["result"] = *result;
  }
  return out;
}

void ArenaOnline::on_reply(const HttpResponse& response) {
  // Drops replies to cancelled or replaced requests.
  if (!request_id_ || response.id != request_id_ || current_action.empty()) return;
  const std::string action = current_action;
  // Cleared before the reply is handled, because the code below may call `fail` or emit signals
  // whose handlers act on this object.
  current_action.clear();
  request_id_ = 0;
  const int64_t t = now();
  const int64_t round_trip = std::max<int64_t>(0, t - request_sent);
  next_request = t + POLL_INTERVAL;
  // Any answer ends the cleanup, even a failed one; it is not tried again.
  if (action == "cleanup") {
    cleanup_nonce.clear();
    next_request = t;
    return;
  }
  // Transport and server failures keep the pending flags, so the step repeats at the next poll. A
  // plain refresh without a search is given up instead.
  if (!response.ok || response.status >= 500) {
    log_out("TAP_ARENA reply action=" + action + (response.ok ? " status=" + std::to_string(response.status) : " failed"));
    if (fetching && !wanted) fetching = false;
    return;
  }
  auto reply = json::parse(response.body);
  if (!reply || !reply->is_object()) {
    log_out("TAP_ARENA reply action=" + action + " not_json");
    return;
  }
  if (response.status == 401 && action != "auth") {
    // The next turn logs in again, and the flag still pending then repeats the refused step.
    token_.clear();
    return;
  }
  if (response.status != 200) {
    const Value& error = get(*reply, "error");
    return fail(error.is_string() && !as_text(error).empty() ? as_text(error) : SERVER_FAILED);
  }
  if (action == "auth") {
    const Value& token = get(*reply, "token");
    // A token for another account must not be kept, so a different account id ends the attempt.
    if (get_text(*reply, "account_id") != account_id) return fail(ACCOUNT_MISMATCH);
    if (!token.is_string() || as_text(token).empty()) return fail(SERVER_FAILED);
    token_ = as_text(token);
  } else if (action == "queue") {
    queue_pending = false;
  } else if (action == "ready") {
    ready_reported = true;
  } else if (action == "ack") {
    ack_pending = false;
    wanted = false;
    nonce.clear();
    clear_match();
  }
  // Emitted after each accepted reply, before the match state is looked at.
  profile_changed.emit(get(*reply, "profile"));
  fetching = false;
  const std::string state = get_text(*reply, "state");
  const Value& reply_nonce = get(*reply, "nonce");
  const Value& match = get(*reply, "match");
  const std::string match_state = get_text(match, "state");
  // A running or settled match is taken up even without a search, so a `refresh` can find one. A
  // match still preparing is taken up only while a search is wanted.
  if (state == "matched" && (wanted || match_state == "running" || match_state == "settled")) {
    auto valid = ranked_match(match);
    if (!valid) return fail(SERVER_FAILED);
    wanted = true;
    queue_pending = false;
    if (reply_nonce.is_string()) nonce = as_text(reply_nonce);
    // A different match id means the old room and its once-only flags no longer apply, so they go
    // before the new match is stored.
    if (holds_match() && get_text(match_info, "id") != get_text(*valid, "id")) clear_match();
    // The server still holds the match, so the cancel came to nothing and is not repeated.
    if (action == "cancel") cancel_pending = false;
    // Keeps the first start time, so later polls do not shift a battle already scheduled.
    if (scheduled) (*valid)["start_local_ms"] = start_local_ms;
    match_info = *valid;
    if (!scheduled && match_state != "preparing") {
      const auto server_ms = whole(get(*reply, "server_ms"));
      // A missing server time counts as equal to the start, which makes the offset 0.
      const int64_t offset = get_int(match_info, "start_ms") - (server_ms ? *server_ms : get_int(match_info, "start_ms"));
      scheduled = true;
      // The server stamped its time about half a round trip before the reply arrived. With t
      // 10000, start 5000, server time 2000 and a round trip of 200, the local start is 10000 +
      // 3000 - 100 = 12900.
      start_local_ms = t + offset - static_cast<int64_t>(std::llround(static_cast<double>(round_trip) / 2.0));
      match_info["start_local_ms"] = start_local_ms;
      const Value copy = match_info;
      match_scheduled.emit(copy);
    }
    // Comes after scheduling, so a match first seen as settled emits its schedule and then its
    // result. The flag keeps later polls from repeating the result.
    if (!finished && match_state == "settled") {
      finished = true;
      const Value result = get(match_info, "result");
      result_received.emit(result);
    }
    return;
  }
  if (state == "queued" && wanted) {
    // The server put us back in the queue: the match is dropped and `match_reset` tells listeners,
    // while the search goes on.
    if (holds_match()) {
      clear_match();
      match_reset.emit();
    }
    if (reply_nonce.is_string()) nonce = as_text(reply_nonce);
    queue_pending = false;
    return;
  }
  // The states handled above have returned, so whatever else the server answers to a cancel counts
  // as cancelled.
  if (action == "cancel") return fail(CANCELLED);
  // While the queue request is still due, an idle answer is normal and must not end the search.
  if (wanted && !queue_pending && (state == "timeout" || state == "cancelled" || state == "idle"))
    fail(state == "timeout" || t >= deadline ? NO_PLAYER_MESSAGE : CANCELLED);
}

}  // namespace tovel
