#pragma once
// Lockstep play of a networked duel. Both peers feed the room's numbered
// frames (30 a second, like bits per seat) into their own duel; frames are
// played strictly in order, so both duels take the same steps and the same
// likes at the same frame and stay equal. A ranked duel instead runs by the
// clock from its agreed start.
#include <cstdint>
#include <functional>
#include <map>

#include "arena/DuelBattle.hpp"

namespace tovel::arena {

class DuelLockstep {
 public:
  static constexpr int64_t NET_FPS = 30;
  static constexpr int64_t NET_ENTRY_FRAMES = 54;
  static constexpr int64_t NET_STALL_MS = 5000;
  // A clock-run duel never needs more than its whole course.
  static constexpr double CLOCK_LIMIT = 124.75;

  explicit DuelLockstep(DuelBattle& battle) : battle_(&battle) {}

  // A new duel; `now_ms` counts as the last progress.
  void reset(int64_t now_ms);
  // Takes received frames (frame -> bits) and plays every frame that is next
  // in line. Frames already played or held are dropped.
  void feed(const std::map<int64_t, int64_t>& frames, int64_t now_ms);
  // True once, the first time no frame was played for NET_STALL_MS while the
  // duel has no result; logs the stall.
  bool check_stall(int64_t now_ms);
  // The clock rule of a ranked duel: time since `start_ms`, bounded.
  void run_by_clock(int64_t now_ms, int64_t start_ms);

  // Called for each like a frame applied: side, whether the duel took it.
  std::function<void(int64_t side, bool accepted)> on_like;
  // When set, applies a frame's like in place of the plain encouragement
  // (the duel screen adds its effects and log line there).
  std::function<void(int64_t side, int64_t frame)> apply_like;

  int64_t current_frame() const { return current_; }
  double time_given() const { return given_; }
  int64_t last_progress() const { return last_progress_; }
  const std::map<int64_t, int64_t>& held() const { return held_; }
  bool stalled() const { return stalled_; }

 private:
  void give(double seconds);
  void like(int64_t side, int64_t frame);

  DuelBattle* battle_;
  std::map<int64_t, int64_t> held_;
  int64_t current_ = -1;
  int64_t last_progress_ = 0;
  double given_ = 0;
  bool stalled_ = false;
};

// The PvP rating change of a practice duel: Elo with K 32, a draw scores
// one half; never below -own.
int64_t practice_rating_change(int64_t own, int64_t opponent, double score);

}  // namespace tovel::arena
