/*
 * Turns the game model into whole-number leaderboard scores and keeps two saved tallies inside
 * m.progression, one of likes and one of the tower record. observe compares the dungeon before and
 * after a change and updates both tallies when a run ends. scores only reads: it gathers the
 * current values and passes the real-valued ones through integer_score. The tallies saturate or
 * take a maximum, so neither wraps nor drops here.
 */
#include "store/TapProgress.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "heroes/Achievements.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::TapProgress {

namespace {
constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
}

bool increment_only(const char* key) { return !std::strcmp(key, "team_damage") || !std::strcmp(key, "battle_likes"); }

void record_battle_likes(RuntimeState& m, int64_t count) {
  if (count <= 0) return;
  if (!m.progression.is_object()) m.progression = Value::object();
  int64_t total = std::max<int64_t>(0, get_int(m.progression, "taptap_battle_likes"));
  // Compares against the room left, since total + count could overflow first: with total at MAX -
  // 5 and a count of 10, 10 > 5 gives MAX.
  m.progression["taptap_battle_likes"] = count > MAX - total ? MAX : total + count;
}

Value observe(RuntimeState& m, const Value& before) {
  // Both states are tested so that a call on a run already finished adds no likes a second time.
  if (get_text(get_object(before, "dungeon"), "state") != "running") return Value::object();
  if (get_text(m.dungeon, "state") != "finished") return Value::object();
  if (!m.progression.is_object()) m.progression = Value::object();
  int64_t likes = std::max<int64_t>(0, get_int(m.dungeon, "likes"));
  record_battle_likes(m, likes);
  if (get_text(m.dungeon, "mode") == "tower") {
    m.progression["taptap_tower_highest"] = std::max(highest(m), get_int(m.dungeon, "highest_challenged_floor"));
  }
  return {{"likes", likes}, {"damage", get_int(m.dungeon, "leaderboard_damage_delta")}};
}

int64_t integer_score(double value) {
  if (!std::isfinite(value) || value <= 0) return 0;
  // This is 2 to the 63rd, the first double too large for int64, where the cast below would be
  // undefined.
  if (value >= 9.223372036854776e18) return MAX;
  return static_cast<int64_t>(std::floor(value));
}

int64_t highest(const RuntimeState& m) {
  int64_t legacy = std::max<int64_t>(0, m.data_int(data_row::TOWER_FLOOR) - 1);
  const Value& record = get_object(get_object(m.progression, "local_records"), "b2");
  int64_t best = integer_score(get_real(record, "value"));
  return std::max({legacy, best, get_int(m.progression, "taptap_tower_highest")});
}

int64_t arena_rating(const Value& profile) { return std::max<int64_t>(0, get_int(profile, "rating")); }

Value scores(const RuntimeState& m) {
  Value out = Value::object();
  out["tower"] = highest(m);
  out["hero_damage"] = integer_score(Achievements::best_battle_value(m, "hero_damage"));
  out["team_dps"] = integer_score(Achievements::best_battle_value(m, "team_dps"));
  out["wealth"] = integer_score(m.gold);
  // A profile without matches leaves its key out, which sync_scores skips, instead of sending a
  // zero.
  if (get_int(m.arena, "matches") > 0) out["arena_pvp"] = arena_rating(m.arena);
  const Value& pve = get_object(m.arena, "pve");
  if (get_int(pve, "matches") > 0) out["arena_pve"] = arena_rating(pve);
  return out;
}

}  // namespace tovel::TapProgress
