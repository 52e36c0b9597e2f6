/*
 * Simulates a two-player match service in memory. Each player's calls go to one shared hub, which
 * answers by queueing JSON events on the players concerned; they reach listeners when that player
 * polls. Time moves through update(), which reads the clock, starts rooms that are due and sends
 * their numbered frames. The switches bend this flow with failures, retries, and lost, doubled or
 * swapped frames.
 */
#include "platform/fake/FakeBattleService.hpp"

#include <algorithm>

#include "base/Clock.hpp"
#include "base/Json.hpp"

namespace tovel {

Value FakeBattleService::Player::call(const std::string& method, const Value& args) {
  // Recorded before the hub acts, so ignored calls count too; the same index in both lists belongs
  // to one call.
  calls.push_back(method);
  call_args.push_back(args);
  return hub_.call(*this, method, args);
}

void FakeBattleService::Player::poll() {
  // The count is taken first, so events pushed by a listener wait for the next poll. The empty
  // check covers a listener that itself polls and drains the queue.
  size_t n = queue_.size();
  for (size_t i = 0; i < n && !queue_.empty(); ++i) {
    std::string text = std::move(queue_.front());
    queue_.pop_front();
    sdk_event.emit(text);
  }
}

void FakeBattleService::Player::push(const Value& event) {
  auto text = json::compact_text(event);
  queue_.push_back(text ? *text : std::string());
}

size_t FakeBattleService::Player::count(const std::string& method) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), method));
}

FakeBattleService::Player& FakeBattleService::player(const std::string& id) {
  auto& slot = players_[id];
  // Players are made on first mention, so an event can be queued for an id that has not called
  // yet.
  if (!slot) slot = std::make_unique<Player>(*this, id);
  return *slot;
}

FakeBattleService::Room* FakeBattleService::room_of(const std::string& id) {
  for (auto& [key, room] : rooms_)
    if (std::find(room.members.begin(), room.members.end(), id) != room.members.end()) return &room;
  return nullptr;
}

void FakeBattleService::to_room(Room& room, const Value& event, const std::string& except) {
  for (const auto& member : room.members)
    if (member != except) player(member).push(event);
}

Value FakeBattleService::call(Player& from, const std::string& method, const Value& args) {
  if (method == "arenaConnect") {
    if (switches.connect_failure)
      from.push(Value{{"kind", "arena_connect_failed"}, {"code", switches.connect_failure}});
    else
      from.push(Value{{"kind", "arena_connected"}, {"player_id", from.id()}});
  } else if (method == "arenaMatchPractice") {
    match_practice(from, as_text(get(args, 0)), as_int(get(args, 1)));
  } else if (method == "arenaLike") {
    // Likes gather here until the next frame carries them; before the start they are ignored.
    if (Room* room = room_of(from.id()); room && room->started) room->likes.push_back(from.id());
  } else if (method == "arenaSend" || method == "arenaFinishPractice") {
    const std::string peer = as_text(get(args, 1));
    Room* room = room_of(from.id());
    // Messages pass only between members of the same room; others vanish without an error.
    if (room && std::find(room->members.begin(), room->members.end(), peer) != room->members.end())
      player(peer).push(Value{{"kind", "arena_message"}, {"player_id", from.id()}, {"payload", get(args, 0)}});
    // Leaving comes after the message, because the lookup above needs the sender still in the
    // room.
    if (method == "arenaFinishPractice") leave(from.id(), "arena_peer_left");
  } else if (method == "arenaLeave") {
    leave(from.id(), "arena_peer_left");
  }
  return Value();
}

void FakeBattleService::match_practice(Player& from, const std::string& properties, int64_t request) {
  // Leaving first keeps a player in one room at most, which room_of() relies on.
  leave(from.id(), "arena_peer_left");
  if (switches.room_retries > 0) {
    --switches.room_retries;
    from.push(Value{{"kind", "arena_room_retry"}, {"request", request}, {"code", 3}});
    return;
  }
  Room* open = nullptr;
  for (auto& [key, room] : rooms_)
    if (!room.started && room.members.size() == 1) open = &room;
  if (!open) {
    const std::string id = "fake-room-" + std::to_string(next_room_++);
    open = &rooms_[id];
    open->id = id;
    rooms_made.push_back(id);
  }
  Room& room = *open;
  room.members.push_back(from.id());
  auto hostile = switches.properties.find(from.id());
  // A switch entry replaces what the player sent, so its peer sees the substituted properties at
  // the start.
  room.properties[from.id()] = hostile != switches.properties.end() ? hostile->second : properties;
  Value ids = Value::array();
  for (const auto& m : room.members) ids.push_back(m);
  const Value answer{{"kind", "arena_room"}, {"request", request}, {"room", room.id}, {"players", ids}};
  if (room.members.size() < 2) {
    from.push(answer);
    return;
  }
  to_room(room, Value{{"kind", "arena_peer_entered"}, {"room", room.id}, {"player_id", from.id()}}, from.id());
  if (switches.early_start) {
    // The caller then finds the start event in its queue ahead of the answer naming its room.
    start(room, &from);
    from.push(answer);
  } else {
    from.push(answer);
    room.start_at = clock_.monotonic_ms() + start_delay_ms;
  }
}

void FakeBattleService::start(Room& room, Player* first) {
  // Cleared before the failure check, so update() does not try a failed start again.
  room.start_at = -1;
  if (switches.start_failures > 0) {
    --switches.start_failures;
    const Value failed{{"kind", "arena_practice_failed"}, {"code", switches.start_failure_code}};
    to_room(room, failed);
    return;
  }
  Value players = Value::array();
  for (const auto& m : room.members) players.push_back(Value{{"id", m}, {"properties", room.properties[m]}});
  const Value started{{"kind", "arena_practice_started"}, {"room", room.id}, {"players", players}, {"seed", seed}};
  if (first) first->push(started);
  to_room(room, started, first ? first->id() : "");
  room.started = true;
  room.frame_zero_ms = clock_.monotonic_ms();
  // Starting at 1 leaves frame 0 unsent while the timing of later frames stays the same.
  room.next_frame = switches.skip_frame_zero ? 1 : 0;
}

void FakeBattleService::send_frame(Room& room, const Value& event) {
  const int64_t n = get_int(event, "frame");
  // Lost frames return before the reorder hold, so they never become half of a swapped pair.
  if (switches.drop.count(n) || (switches.stall_after >= 0 && n > switches.stall_after)) return;
  auto deliver = [&](const Value& e) {
    to_room(room, e);
    if (switches.duplicate) to_room(room, e);
  };
  if (!switches.reorder) return deliver(event);
  // Frames go out in swapped pairs: 0, 1, 2, 3 arrive as 1, 0, 3, 2. An odd one waits for its
  // partner.
  room.reorder_hold.push_back(event);
  if (room.reorder_hold.size() < 2) return;
  deliver(room.reorder_hold.back());
  deliver(room.reorder_hold.front());
  room.reorder_hold.clear();
}

void FakeBattleService::update() {
  const int64_t now = clock_.monotonic_ms();
  for (auto& [key, room] : rooms_) {
    if (!room.started && room.start_at >= 0 && now >= room.start_at && room.members.size() == 2) start(room, nullptr);
    if (!room.started || room.members.empty()) continue;
    // Each due time is counted from frame zero, so rounding does not build up. A late update sends
    // all the missed frames in one go.
    while (room.frame_zero_ms + room.next_frame * 1000 / FPS <= now) {
      Value likes = Value::array();
      for (const auto& id : room.likes) likes.push_back(id);
      // Likes ride on one frame only: when several are due the first takes them all, and if that
      // frame is dropped they are lost with it.
      room.likes.clear();
      send_frame(room, Value{{"kind", "arena_frame"}, {"room", room.id}, {"frame", room.next_frame}, {"likes", likes}});
      ++room.next_frame;
    }
  }
}

void FakeBattleService::leave(const std::string& id, const char* kind) {
  Room* room = room_of(id);
  if (!room) return;
  room->members.erase(std::find(room->members.begin(), room->members.end(), id));
  // Cancels a scheduled start, since the room is no longer full.
  room->start_at = -1;
  // The leaver is already out of the list, so the notice reaches just the player who remains.
  to_room(*room, Value{{"kind", kind}, {"room", room->id}, {"player_id", id}});
  if (room->members.empty()) {
    // Copied because erasing the room destroys the id stored inside it.
    const std::string gone = room->id;
    rooms_.erase(gone);
  }
}

void FakeBattleService::disconnect(const std::string& id, int64_t code) {
  leave(id, "arena_peer_offline");
  player(id).push(Value{{"kind", "arena_disconnected"}, {"code", code}});
}

void FakeBattleService::inject_like(const std::string& room, const std::string& from) {
  auto it = rooms_.find(room);
  // Checks neither membership nor start, so a test can add likes from any id; early ones wait for
  // the first frame.
  if (it != rooms_.end()) it->second.likes.push_back(from);
}

void FakeBattleService::inject_message(const std::string& to, const std::string& from, const std::string& payload) {
  player(to).push(Value{{"kind", "arena_message"}, {"player_id", from}, {"payload", payload}});
}

}  // namespace tovel
