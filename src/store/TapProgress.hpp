#pragma once
// The store platform's leaderboards as the model sees them: the board
// table and each board's score. No state of its own.
#include <array>
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::TapProgress {

struct Board {
  const char* key;
  const char* name;
};
// In the order the board picker lists them.
inline constexpr std::array<Board, 8> BOARDS = {{{"tower", "地下城挑战记录"},
                                                  {"hero_damage", "单英雄输出"},
                                                  {"team_dps", "小队最高秒伤"},
                                                  {"wealth", "财富榜"},
                                                  {"team_damage", "小队累积伤害"},
                                                  {"battle_likes", "点赞榜"},
                                                  {"arena_pvp", "PVP竞技积分"},
                                                  {"arena_pve", "PVE竞技积分"}}};
// Boards that travel only as increments, never as a score upload.
bool increment_only(const char* key);

// When a run went from running to finished: settles its likes and tower
// record; {likes, damage}, else an empty record.
Value observe(RuntimeState& m, const Value& before);
// A score the platform takes: 0 for a value not finite or not above 0,
// the int64 maximum from 9.223372036854776e18 on, else the floor.
int64_t integer_score(double value);
// The highest tower floor ever reached: the floor before the next one to
// fight, the personal record and the tally, whichever is largest.
int64_t highest(const RuntimeState& m);
// A rating as a board score, never below 0.
int64_t arena_rating(const Value& profile);
// Board key -> score for the boards uploaded as scores; the arena boards
// only once their profile has played.
Value scores(const RuntimeState& m);
// Adds likes to the saved tally, saturating.
void record_battle_likes(RuntimeState& m, int64_t count);

}  // namespace tovel::TapProgress
