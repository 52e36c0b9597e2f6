/*
 * Moves the guests of the model as figures that stand, turn and stroll along a strip between LEFT
 * and RIGHT. enter empties the room and sets a delay, sync matches the figures to the guest list,
 * and advance then spends frame time on standing and walking, playing footsteps on the way. frame
 * names the picture for a figure's current state. Walking and standing share the age clock, which
 * is reset at each change between them so that either animation starts on its first picture.
 */
#include "shell/TavernGuestMotion.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/Value.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {

namespace {

int64_t whole(double v) { return to_int(v); }

}  // namespace

void TavernGuestMotion::enter(double delay) {
  actors.clear();
  entry_left = std::max(0.0, delay);
}

const TavernGuestMotion::Figure* TavernGuestMotion::figure(int64_t uid) const {
  auto it = actors.find(uid);
  return it == actors.end() ? nullptr : &it->second;
}

TavernGuestMotion::Figure TavernGuestMotion::make_figure(const RuntimeState& m, const Value& guest, double x) {
  Figure f;
  // A kind other than 2 is drawn as a warrior.
  f.kind = get_int(guest, "kind", 1) == 2 ? 2 : 1;
  f.role = get_int(guest, "role", 1);
  const bool teacher = f.kind == 2;
  const char* table = teacher ? TEACHER_FRAMES : WARRIOR_FRAMES;
  f.point = {x, teacher ? 581.0 : 595.0};
  f.target = x;
  f.speed = teacher ? 50.0 : 100.0;
  f.step_time = teacher ? 0.25 : 0.06;
  f.step_gain = teacher ? 0.1 : 0.07;
  // The counts are held to at least 1 because they serve as divisors when a frame is picked.
  f.stand_count = std::max<int64_t>(1, whole(m.number(table, f.role, 1)));
  f.move_count = std::max<int64_t>(1, whole(m.number(table, f.role, teacher ? 3 : 7)));
  f.step_frames[0] = whole(m.number(table, f.role, teacher ? 5 : 10));
  f.step_frames[1] = whole(m.number(table, f.role, teacher ? 6 : 11));
  return f;
}

void TavernGuestMotion::sync(const RuntimeState& m) {
  std::vector<const Value*> arrivals;
  std::vector<int64_t> present;
  for (const Value& guest : m.guests) {
    const int64_t uid = get_int(guest, "uid");
    present.push_back(uid);
    if (!actors.contains(uid)) arrivals.push_back(&guest);
  }
  // Departed guests go first, so a complete change of guests counts as an empty room below.
  std::erase_if(actors, [&](const auto& entry) {
    return std::find(present.begin(), present.end(), entry.first) == present.end();
  });
  if (arrivals.empty()) return;
  std::vector<double> places;
  const bool empty_room = actors.empty();
  if (empty_room) {
    // One place in each equal cell of the strip, handed out at random.
    const double width = (RIGHT - LEFT) / static_cast<double>(arrivals.size());
    for (size_t i = 0; i < arrivals.size(); ++i) {
      // Staying within 0.34 to 0.66 of a cell keeps neighbours at least 0.68 of a cell apart.
      places.push_back(LEFT + width * (static_cast<double>(i) + rng.randf_range(0.34, 0.66)));
    }
  }
  for (const Value* guest : arrivals) {
    const int64_t uid = get_int(*guest, "uid");
    double x = 0;
    if (empty_room) {
      const auto pick = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(places.size()) - 1));
      x = places[pick];
      places.erase(places.begin() + static_cast<std::ptrdiff_t>(pick));
    } else {
      // Earlier arrivals of this loop are already in actors, so the spot is also measured against
      // them.
      x = choose_spot(uid, LEFT, RIGHT);
    }
    Figure f = make_figure(m, *guest, x);
    f.decision = rng.randf_range(0.55, 2.35);
    f.turn = idle_turn();
    f.face = rng.randi_range(0, 1) == 0 ? -1 : 1;
    actors[uid] = f;
  }
}

// Draws up to 12 spots and takes the first with STOP_CLEARANCE to both the position and the target
// of every other figure, else the roomiest one drawn. With `from`, spots nearer than MIN_TRIP are
// skipped; if all are, the farther end is used: from 100 between 60 and 120 gives 60.
double TavernGuestMotion::choose_spot(int64_t uid, double left, double right, const double* from) {
  double fallback = left;
  if (from) fallback = std::abs(*from - left) >= std::abs(right - *from) ? left : right;
  double best = fallback;
  double best_clearance = -1;
  for (int i = 0; i < 12; ++i) {
    const double x = rng.randf_range(left, right);
    if (from && std::abs(x - *from) < MIN_TRIP) continue;
    double clearance = std::numeric_limits<double>::infinity();
    for (const auto& [other, f] : actors) {
      if (other == uid) continue;
      clearance = std::min({clearance, std::abs(x - f.target), std::abs(x - f.point.x)});
    }
    if (clearance >= STOP_CLEARANCE) return x;
    if (clearance > best_clearance) {
      best_clearance = clearance;
      best = x;
    }
  }
  return best;
}

void TavernGuestMotion::advance_idle(Figure& f, double t) {
  f.age += t;
  f.decision = std::max(0.0, f.decision - t);
  f.turn -= t;
  // At most one turn per call, however long t is.
  if (f.turn <= 0) {
    f.face = -f.face;
    f.turn = idle_turn();
  }
}

void TavernGuestMotion::play_step(const Figure& f, const Sound& sound) const {
  if (sound) sound("step", step_volume(f));
}

// Splits the time across phases: with 0.2 s of standing left and a delta of 0.5, the figure stands
// for 0.2 and walks for 0.3. Time left on arrival goes into the next stand, so at most one trip
// starts per call.
void TavernGuestMotion::advance_actor(int64_t uid, Figure& f, double delta, const Sound& sound) {
  double left = delta;
  auto is_step = [&f](int64_t frame) { return frame == f.step_frames[0] || frame == f.step_frames[1]; };
  if (!walking(f)) {
    const double spend = std::min(left, f.decision);
    advance_idle(f, spend);
    left -= spend;
    if (left <= 0) return;
    const double x = f.point.x;
    f.target = choose_spot(uid, std::max(LEFT, x - MAX_TRIP), std::min(RIGHT, x + MAX_TRIP), &x);
    f.age = 0;
    // If the choice gives no walk, decision stays at 0 and the next call chooses again.
    if (!walking(f)) return;
    // The loop below begins with the frame after the current one, so a footstep on frame 1 has to
    // sound here at the start.
    if (is_step(1)) play_step(f, sound);
  }
  const double distance = std::abs(f.target - f.point.x);
  f.face = f.target > f.point.x ? 1 : -1;
  const double t = std::min(left, distance / f.speed);
  const auto before = static_cast<int64_t>(std::floor(f.age / f.step_time));
  const auto after = static_cast<int64_t>(std::floor((f.age + t) / f.step_time));
  // Visits each frame boundary crossed, so a slow frame loses no footsteps: at 0.06 s a step,
  // going from age 0.05 to 0.15 gives k = 1 and 2, which are frames 2 and 3 of a longer cycle.
  for (int64_t k = before + 1; k <= after; ++k) {
    if (is_step(k % f.move_count + 1)) play_step(f, sound);
  }
  f.age += t;
  left -= t;
  if (t >= distance / f.speed) {
    // Lands exactly on the target, so no rounding remainder is left to walk.
    f.point.x = f.target;
    f.age = 0;
    f.turn = idle_turn();
    f.decision = rng.randf_range(2.8, 6.4);
    advance_idle(f, std::min(left, f.decision));
  } else {
    f.point.x += f.face * f.speed * t;
  }
}

void TavernGuestMotion::advance(double delta, const Sound& sound) {
  // Written as a negation so that NaN is refused along with zero and negative times.
  if (!(delta > 0)) return;
  // Taken before entry_left is lowered: a delta of 0.5 with 0.3 of delay left moves the figures by
  // 0.2.
  const double active = std::max(0.0, delta - entry_left);
  entry_left = std::max(0.0, entry_left - delta);
  if (active <= 0) return;
  for (auto& [uid, f] : actors) advance_actor(uid, f, active, sound);
}

std::string TavernGuestMotion::frame(const Figure& f) const {
  const bool moving = walking(f);
  const double interval = moving ? f.step_time : 0.25;
  const int64_t count = moving ? f.move_count : f.stand_count;
  // Frame numbers start at 1 and wrap: a walk with 0.06 s steps at age 0.20 is on frame 4 if the
  // cycle has that many.
  const int64_t index = static_cast<int64_t>(std::trunc(f.age / interval)) % std::max<int64_t>(1, count) + 1;
  return std::string(f.kind == 2 ? "teacher" : "role") + std::to_string(f.role) + (moving ? "_move_" : "_stand_") +
         std::to_string(index);
}

}  // namespace tovel
