#include "store/TapProgress.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/RuntimeState.hpp"

namespace tovel::TapProgress {

Value observe(RuntimeState& m, const Value& before) {
  if (get_text(get_object(before, "dungeon"), "state") != "running") return Value::object();
  if (get_text(m.dungeon, "state") != "finished") return Value::object();
  if (!m.progression.is_object()) m.progression = Value::object();
  int64_t likes = std::max<int64_t>(0, get_int(m.dungeon, "likes"));
  int64_t total = get_int(m.progression, "taptap_battle_likes");
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  m.progression["taptap_battle_likes"] = (likes > MAX - total) ? MAX : total + likes;
  if (get_text(m.dungeon, "mode") == "tower") {
    int64_t highest = std::max(get_int(m.progression, "taptap_tower_highest"), get_int(m.dungeon, "highest_challenged_floor"));
    m.progression["taptap_tower_highest"] = highest;
  }
  return {{"likes", likes}, {"damage", get_int(m.dungeon, "leaderboard_damage_delta")}};
}

int64_t integer_score(double value) {
  if (!std::isfinite(value) || value <= 0) return 0;
  if (value >= 9.223372036854776e18) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(std::floor(value));
}

Value scores(const RuntimeState& m) {
  Value out = Value::object();
  out["tower"] = get_int(m.progression, "taptap_tower_highest");
  out["wealth"] = to_int(std::floor(m.gold));
  return out;
}

}  // namespace tovel::TapProgress
