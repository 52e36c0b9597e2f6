/*
 * Feeds a borrowed duel with time, taken either from numbered room frames or from the clock. Both
 * routes end in give, which remembers the total handed over, so the duel only moves forward. A
 * detected stall closes feeding until reset.
 */
#include "arena/DuelLockstep.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.hpp"

namespace tovel::arena {

void DuelLockstep::reset(int64_t now_ms) {
  held_.clear();
  current_ = -1;
  last_progress_ = now_ms;
  given_ = 0;
  stalled_ = false;
}

// Takes the total since the start, not a delta: totals of 1.0 and then 1.5 advance the duel by
// 0.5, and a repeated or smaller total does nothing.
void DuelLockstep::give(double seconds) {
  if (seconds > given_) {
    battle_->advance(seconds - given_);
    given_ = seconds;
  }
}

void DuelLockstep::like(int64_t side, int64_t frame) {
  if (apply_like) return apply_like(side, frame);
  const bool accepted = battle_->encourage(side);
  if (accepted)
    log_line("TAP_ARENA like frame=" + std::to_string(frame) + " side=" + std::to_string(side) +
                 " count=" + std::to_string(battle_->likes()[static_cast<size_t>(side)]),
             LogStream::Out);
  if (on_like) on_like(side, accepted);
}

void DuelLockstep::feed(const std::map<int64_t, int64_t>& frames, int64_t now_ms) {
  if (stalled_) return;
  for (const auto& [frame, bits] : frames)
    if (frame > current_ && !held_.count(frame)) held_[frame] = bits;
  // A room that started before we listened may never deliver frame 0.
  if (current_ < 0 && !held_.count(0) && held_.count(1)) current_ = 0;
  while (battle_->phase() != Phase::RESULT) {
    auto next = held_.find(current_ + 1);
    if (next == held_.end()) break;
    current_ = next->first;
    const int64_t bits = next->second;
    held_.erase(next);
    // Frames up to 54 give no time; frame 84 gives (84 - 54) / 30 = 1.0 s. Time goes first, so a
    // like meets the same duel state on both peers.
    give(std::max(0.0, static_cast<double>(current_ - NET_ENTRY_FRAMES) / NET_FPS));
    for (int64_t side = 0; side < 2; ++side)
      if (bits & (int64_t{1} << side)) like(side, current_);
    last_progress_ = now_ms;
  }
}

bool DuelLockstep::check_stall(int64_t now_ms) {
  if (stalled_ || battle_->phase() == Phase::RESULT || now_ms - last_progress_ < NET_STALL_MS) return false;
  stalled_ = true;
  log_line("TAP_ARENA sync_stall frame=" + std::to_string(current_), LogStream::Out);
  return true;
}

void DuelLockstep::run_by_clock(int64_t now_ms, int64_t start_ms) {
  if (battle_->phase() == Phase::RESULT) return;
  give(std::clamp(static_cast<double>(now_ms - start_ms) / 1000.0, 0.0, CLOCK_LIMIT));
}

int64_t practice_rating_change(int64_t own, int64_t opponent, double score) {
  // Equal ratings expect 0.5, so a win gives 16 and a loss -16, or -10 for a player who owns only
  // 10.
  const double exponent = std::clamp(static_cast<double>(opponent - own) / 400.0, -30.0, 30.0);
  const double expected = 1.0 / (1.0 + std::pow(10.0, exponent));
  // std::round takes halves away from zero.
  return std::max(-own, to_int(std::round(32.0 * (score - expected))));
}

}  // namespace tovel::arena
