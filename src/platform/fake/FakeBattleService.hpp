#pragma once
// A stand-in for the store platform's online battle service, for tests: an
// in-process hub with one bridge per player. It answers the arena calls with
// the events a real service sends (rooms, the start with both players'
// properties and a seed, numbered like frames at 30 a second on the test's
// clock, room messages and departures). Switches bend it the ways a network
// does. No socket; events wait for each bridge's poll().
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/StoreBridge.hpp"

namespace tovel {

class Clock;

class FakeBattleService {
 public:
  static constexpr int64_t FPS = 30;

  class Player final : public StoreBridge {
   public:
    Player(FakeBattleService& hub, std::string id) : hub_(hub), id_(std::move(id)) {}
    bool available() const override { return true; }
    bool has_method(const std::string&) const override { return true; }
    Value call(const std::string& method, const Value& args) override;
    void poll() override;

    const std::string& id() const { return id_; }
    void push(const Value& event);
    void push_text(std::string text) { queue_.push_back(std::move(text)); }
    // Methods called, in order.
    std::vector<std::string> calls;
    std::vector<Value> call_args;
    size_t count(const std::string& method) const;

   private:
    FakeBattleService& hub_;
    std::string id_;
    std::deque<std::string> queue_;
  };

  struct Switches {
    int64_t stall_after = -1;         // no frame numbered above this is sent (-1: none held back)
    std::set<int64_t> drop;           // frame numbers never sent
    bool duplicate = false;           // every frame arrives twice
    bool reorder = false;             // frames arrive in swapped pairs (1, 0, 3, 2, ...)
    bool skip_frame_zero = false;     // the room's first frame is 1
    bool early_start = false;         // the start reaches the joining player before its room answer
    int64_t connect_failure = 0;      // arena_connect_failed with this code instead of connecting
    int64_t start_failures = 0;       // rooms that fail to start (arena_practice_failed) first
    int64_t start_failure_code = 7;
    int64_t room_retries = 0;         // room requests answered with arena_room_retry first
    std::map<std::string, std::string> properties;  // player -> properties text sent in place of theirs
  };

  explicit FakeBattleService(const Clock& clock) : clock_(clock) {}

  // The bridge of a player (made on first use).
  Player& player(const std::string& id);
  // Sends the starts and frames that are due on the clock.
  void update();
  // The service drops a player: arena_disconnected with `code`.
  void disconnect(const std::string& id, int64_t code);
  // A like or message from someone outside the room's pair.
  void inject_like(const std::string& room, const std::string& from);
  void inject_message(const std::string& to, const std::string& from, const std::string& payload);

  Switches switches;
  int64_t seed = 254;
  int64_t start_delay_ms = 3000;  // from the second entry to the start
  std::vector<std::string> rooms_made;

 private:
  struct Room {
    std::string id;
    std::vector<std::string> members;
    std::map<std::string, std::string> properties;
    bool started = false;
    int64_t start_at = -1;  // clock ms of the start (-1: not full yet)
    int64_t frame_zero_ms = 0;
    int64_t next_frame = 0;
    std::vector<std::string> likes;
    std::deque<Value> reorder_hold;
  };
  Value call(Player& from, const std::string& method, const Value& args);
  void match_practice(Player& from, const std::string& properties, int64_t request);
  void start(Room& room, Player* first);
  void send_frame(Room& room, const Value& event);
  void leave(const std::string& id, const char* kind);
  Room* room_of(const std::string& id);
  void to_room(Room& room, const Value& event, const std::string& except = "");

  const Clock& clock_;
  std::map<std::string, std::unique_ptr<Player>> players_;
  std::map<std::string, Room> rooms_;
  int64_t next_room_ = 1;
};

}  // namespace tovel
