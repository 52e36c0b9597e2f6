/*
 * Splits a finished run's gold into coin records stored on the run, pays them out by token and
 * computes the curves a falling coin follows. prepare has to come first, since the pending list,
 * the sums and the claims all read the coin_rewards array it writes. stroke turns a drag into
 * tokens and hands them to collect, which wraps collect_internal in a snapshot and a commit. A
 * coin's claimed flag is what stops a second payment. The presentation half is pure arithmetic and
 * touches no model.
 */
#include "dungeon/CoinRewards.hpp"

#include <algorithm>
#include <cmath>

#include "base/Rng.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Progression.hpp"
#include "model/DataRows.hpp"
#include "dungeon/Segments.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::CoinRewards {
namespace {

constexpr int64_t COIN_BONUS_TRAIT = 35;
constexpr int64_t COIN_MALUS_TRAIT = 59;
constexpr int64_t COIN_RUNE = 36;
constexpr int64_t QUEST_DIVISOR_COLUMN = 38;

bool quest_victory(const Value& run) {
  return get_text(run, "mode") == "quest" && get_text(run, "reason") == "victory";
}

// The pointer leads into m.members, so it must not be kept across a change to that list. Null
// covers both an unknown uid and a member whose raw is not an array.
const Value* member_raw(const RuntimeState& m, int64_t uid) {
  const int64_t at = m.member_index(uid);
  if (at < 0) return nullptr;
  const Value* raw = find(m.members[static_cast<size_t>(at)], "raw");
  return raw && raw->is_array() ? raw : nullptr;
}

bool listed(const std::vector<int64_t>& tokens, int64_t token) {
  return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

// Projects p onto the line and clamps t to the segment's ends. For p (5,3) and a segment from
// (0,0) to (10,0), t is 50/100 = 0.5 and the distance 3. A segment of no length keeps t at 0, so a
// plain tap measures the distance to its own point.
double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

double victory_bonus(const RuntimeState& m) {
  if (!quest_victory(m.dungeon)) return 0.0;
  double sum = 0.0;
  for (const auto& [key, unit] : get_object(m.dungeon, "units").items()) {
    if (!(get_real(unit, "hp") > 0) || get_text(unit, "phase") == "fled") continue;
    const Value* raw = member_raw(m, get_int(unit, "uid"));
    if (!raw) continue;
    sum += Growth::trait_value(m, *raw, COIN_BONUS_TRAIT) - Growth::trait_value(m, *raw, COIN_MALUS_TRAIT);
  }
  return sum;
}

// Runs once per run: gold is overwritten below with the sum of the rounded coins, so a second
// split would start from an altered figure.
void prepare(RuntimeState& m) {
  Value& run = m.dungeon;
  if (has(run, "coin_rewards") || get_bool(run, "claimed_gold")) return;
  const double base = get_real(run, "gold");
  const bool quest = quest_victory(run);
  // A bonus already stored on the run wins over one worked out from the units as they stand now.
  const double bonus = has(run, "coin_bonus") ? get_real(run, "coin_bonus") : victory_bonus(m);
  int64_t divisor = 100;
  if (quest) {
    const int64_t level = m.data_int(data_row::DIFFICULTY);
    // The floor of 1 keeps the division below defined when the table gives 0.
    divisor = std::max<int64_t>(1, to_int(m.number(Progression::DIFFICULTY_TABLE, level, QUEST_DIVISOR_COLUMN)));
  }
  // One coin per started divisor: 1234 gold at 100 gives 13 coins, 6000 stops at 50, and zero or
  // negative gold gives none.
  const int64_t count =
      std::min<int64_t>(MAX_COINS, std::max<int64_t>(0, to_int(std::ceil(base / static_cast<double>(divisor)))));
  // Maluses can cut the payout to 30 percent at most: a bonus of -0.9 still gives 0.3.
  const double factor = std::max(0.3, 1.0 + bonus);
  const double rune = 1.0 + Growth::rune(m, COIN_RUNE);

  slot(run, "base_gold") = record_number(base);
  slot(run, "coin_rewards") = Value::array();
  double gold = 0.0;
  // The layout has its own generator so the coins' places never shift the
  // model's sequence.
  const uint64_t kills = static_cast<uint64_t>(get_int(run, "kills"));
  Rng layout(m.rng.seed() ^ (kills * 131u) ^ 67317u);
  Value coins = Value::array();
  for (int64_t i = 1; i <= count; ++i) {
    // The loop body only runs with count at 1 or more, so this never divides by zero.
    const double share = base / static_cast<double>(count) * factor * rune;
    double amount = 0.0;
    if (quest) {
      // Rounded to the nearest whole: 1234 over 13 coins with no bonuses is 94.92 each, so 95 per
      // coin and 1235 in all.
      amount = std::floor(share + 0.5);
    } else {
      // Other runs roll 80 to 100 percent per coin from the model's own generator, so the number
      // of coins decides how far that sequence moves. A share of 94.92 at a roll of 80 is 75.94,
      // paid as 76.
      const int64_t u = m.rng.randi_range(80, 100);
      amount = std::ceil(static_cast<double>(u) / 100.0 * share);
    }
    // A NaN already becomes 0 here because the comparison fails; the next line is for infinity.
    amount = std::max(0.0, amount);
    if (!std::isfinite(amount)) amount = 0.0;
    const double x = layout.randf_range(45.0, 705.0);
    coins.push_back({{"token", i},
                     {"amount", record_number(amount)},
                     {"claimed", false},
                     {"x", record_number(x)},
                     {"y", CoinPresentation::GROUND_Y}});
    gold += amount;
  }
  slot(run, "coin_rewards") = std::move(coins);
  slot(run, "gold") = record_number(gold);
  // With no coins there is nothing to claim later, so the run counts as paid at once.
  slot(run, "claimed_gold") = count == 0;
}

Value pending(const RuntimeState& m) {
  Value out = Value::array();
  for (const Value& coin : get_array(m.dungeon, "coin_rewards"))
    if (!get_bool(coin, "claimed")) out.push_back(coin);
  return out;
}

double picked_amount(const RuntimeState& m) {
  double sum = 0.0;
  for (const Value& coin : get_array(m.dungeon, "coin_rewards"))
    if (get_bool(coin, "claimed")) sum += get_real(coin, "amount");
  return sum;
}

// Goes through the coins, not the tokens, so a token listed twice pays once and an unknown one is
// ignored. The run's state is not checked here; collect does that.
double collect_internal(RuntimeState& m, const std::vector<int64_t>& tokens, bool show_pickup) {
  Value* coins = find(m.dungeon, "coin_rewards");
  if (!coins || !coins->is_array()) return 0.0;
  double total = 0.0;
  int64_t paid = 0;
  Value kept = Value::array();
  for (Value& coin : *coins) {
    if (get_bool(coin, "claimed") || !listed(tokens, get_int(coin, "token"))) continue;
    // Set before the coin joins the pickup list, so the records handed to the presentation already
    // read as claimed.
    slot(coin, "claimed") = true;
    total += std::max(0.0, get_real(coin, "amount"));
    ++paid;
    if (show_pickup) {
      kept.push_back(coin);
      m.queue_sound_node(PICKUP_SOUND, get_real(coin, "x"));
    }
  }
  // Counts coins rather than gold, so picking up a coin worth 0 still queues its pickup.
  if (paid > 0) {
    m.gold += total;
    m.set_data_value(data_row::GOLD_INCOME, record_number(m.data_value(data_row::GOLD_INCOME) + total));
    if (show_pickup) m.queue_presentation({{"kind", "coin_pickup"}, {"coins", std::move(kept)}});
  }
  bool all = true;
  for (const Value& coin : *coins) all = all && get_bool(coin, "claimed");
  slot(m.dungeon, "claimed_gold") = all;
  return total;
}

// Looks for a payable coin before taking the snapshot, so a claim that would pay nothing leaves no
// commit behind.
bool collect(RuntimeState& m, const std::vector<int64_t>& tokens, bool show_pickup) {
  if (get_text(m.dungeon, "state") != "finished") return false;
  bool any = false;
  for (const Value& coin : get_array(m.dungeon, "coin_rewards"))
    any = any || (!get_bool(coin, "claimed") && listed(tokens, get_int(coin, "token")));
  if (!any) return false;
  // Must be taken before collect_internal changes anything, as commit is given the state from
  // before the claim.
  Value before = m.snapshot();
  const double total = collect_internal(m, tokens, show_pickup);
  Value list = Value::array();
  for (int64_t t : tokens) list.push_back(t);
  return m.commit(std::move(before), "coin_claim", {{"gold", record_number(total)}, {"tokens", std::move(list)}});
}

bool stroke(RuntimeState& m, Point from, Point to) {
  std::vector<int64_t> tokens;
  for (const Value& coin : get_array(m.dungeon, "coin_rewards")) {
    if (get_bool(coin, "claimed")) continue;
    const Point p{get_real(coin, "x"), get_real(coin, "y")};
    if (distance_to_segment(p, from, to) <= PICK_RADIUS) tokens.push_back(get_int(coin, "token"));
  }
  if (tokens.empty()) return false;
  return collect(m, tokens, true);
}

}  // namespace tovel::CoinRewards

namespace tovel::CoinPresentation {

// The tiny addition keeps a time that falls just short of a tenth through rounding in the right
// frame. At 0.85 s the index is 8, which wraps to the first image; negative times show the first
// image too.
int64_t frame_at(double time) {
  const double f = std::floor((time + 0.000001) * 10.0);
  const int64_t i = std::max<int64_t>(0, to_int(f));
  return FRAMES[i % 8];
}

double age(double result_age, int64_t token) { return result_age - 1.0 - static_cast<double>(token) * 0.1; }

// Solves the fall equation for the ground: over 750.5 px the speed grows from 800 to about 2267.8,
// and the gain divided by 3000 is the time.
double impact_at() {
  return (std::sqrt(SPEED * SPEED + 2.0 * ACCELERATION * (GROUND_Y - START_Y)) - SPEED) / ACCELERATION;
}

double y_at(double time) {
  const double impact = impact_at();
  // Written as a negation so that NaN also lands in this branch, where it counts as time 0.
  // Negative times hold the coin at START_Y until its turn.
  if (!(time >= impact)) {
    const double t = std::max(0.0, std::isnan(time) ? 0.0 : time);
    return START_Y + SPEED * t + ACCELERATION * t * t / 2.0;
  }
  // Each bounce starts at half the previous speed and lasts 2v/a. The first leaves at about
  // 1133.9, lasts 0.756 s and rises some 214 px; r is the time left within the current bounce.
  double r = time - impact;
  double v = (SPEED + ACCELERATION * impact) * RESTITUTION;
  for (int bounce = 0; bounce < 10; ++bounce) {
    const double flight = 2.0 * v / ACCELERATION;
    if (r < flight) return GROUND_Y - v * r + ACCELERATION * r * r / 2.0;
    r -= flight;
    v *= RESTITUTION;
  }
  // Reached about 2 s after the fall began, once all ten flights are used up.
  return GROUND_Y;
}

// Eases out: at age 0.5 the coin has covered 0.75 of the way, and from age 1 it stays at to_y.
Point pickup_point(const Value& effect) {
  const double t = std::clamp(get_real(effect, "age"), 0.0, 1.0);
  const double from = get_real(effect, "from_y");
  const double to = get_real(effect, "to_y");
  return {get_real(effect, "x"), from + (to - from) * (1.0 - (1.0 - t) * (1.0 - t))};
}

// The point is the centre of the box. The ends are tested first because a short stroke wholly
// inside the box crosses none of its edges.
bool stroke_hits(Point point, Point from, Point to) {
  const double left = point.x - BOX_W / 2.0, top = point.y - BOX_H / 2.0;
  const double right = left + BOX_W, bottom = top + BOX_H;
  auto inside = [&](Point p) { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; };
  if (inside(from) || inside(to)) return true;
  const Point tl{left, top}, tr{right, top}, br{right, bottom}, bl{left, bottom};
  return segments::meet(from, to, tl, tr) || segments::meet(from, to, tr, br) || segments::meet(from, to, br, bl) ||
         segments::meet(from, to, bl, tl);
}

}  // namespace tovel::CoinPresentation
