#pragma once
// The online arena client as the lobby sees it: a practice-room search for
// another player. Without the store platform's bridge (the desktop build)
// the stand-in below answers every search with false, and the lobby runs
// its own 60 s offline search instead.
#include <string>

#include "base/Value.hpp"

namespace tovel {

class ArenaOnline {
 public:
  virtual ~ArenaOnline() = default;
  // Starts a search with the roster entries; false when no bridge or no
  // account can take it.
  virtual bool search(const Value& roster, const std::string& player_name, int64_t rating) = 0;
  // Drops a running search; nothing when none runs.
  virtual void cancel() = 0;
  // The client holds a found match that is still connecting.
  virtual bool holds_match() const = 0;
  virtual void disconnect() = 0;
};

// No bridge here: nothing to search, nothing to cancel.
class OfflineArenaOnline final : public ArenaOnline {
 public:
  bool search(const Value&, const std::string&, int64_t) override { return false; }
  void cancel() override {}
  bool holds_match() const override { return false; }
  void disconnect() override {}
};

}  // namespace tovel
