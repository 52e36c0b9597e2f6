/*
 * Runs the orbs from a hero's fall to the end of their effect. died() marks the unit, step()
 * counts the mark down and spawns the orb, and pickup() turns the orb into seconds on a timer that
 * step() then runs down, healing the party while the heal timer lasts. Orbs, timers, part-second
 * clocks and a saved extension share the run's essence record, which initialize() must complete
 * before references into it are held.
 */
#include "dungeon/BattleEssence.hpp"

#include <algorithm>
#include <cmath>

#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleSnapshotCommon.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/VisualObjects.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Rune033.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::BattleEssence {
namespace {

using battle_units::EPS;

constexpr const char* RUNES = "1_符文配置表_Table";
constexpr int64_t HEAL_ROW = 26;
constexpr int64_t HEAL_COLUMN = 9;
constexpr int64_t ORB_CAP_CONSTANT = 105;
// Seconds an orb climbs before it bobs and drifts; point() and step() both rely on it, so that the
// drawn and the stored position agree.
constexpr double RISE = 2.0;
constexpr double RISE_HEIGHT = 280.0;

bool known(const std::string& kind) { return rune_column(kind) > 0; }

// An extend orb can spawn and be picked up, but has no timer of its own.
bool timed(const std::string& kind) { return known(kind) && kind != "extend"; }


Value& record(RuntimeState& m) {
  initialize(m);
  return slot(m.dungeon, "essence");
}

// The rune tuning names the kinds in full.
std::string cap_key(const std::string& kind) {
  if (kind == "quad") return "quadruple";
  if (kind == "extend") return "extension";
  return kind;
}

}  // namespace

// Columns start above 0, so 0 doubles as the mark of an unknown kind that known() tests for.
int64_t rune_column(const std::string& kind) {
  if (kind == "quad") return 17;
  if (kind == "full") return 18;
  if (kind == "heal") return 27;
  if (kind == "truce") return 28;
  if (kind == "extend") return 29;
  return 0;
}

const char* display_name(const std::string& kind) {
  if (kind == "quad") return "四倍伤害";
  if (kind == "full") return "全额攻击";
  if (kind == "heal") return "生命恢复";
  if (kind == "truce") return "战争禁止";
  if (kind == "extend") return "效果延续";
  return "";
}

namespace {
// Whether the record holds every field where initialize() first puts it:
// so it is each step, and nothing needs adding.
bool complete(const Value& e) {
  using battle_snapshot::find_at;
  // Keys are checked by position as well as by name. A record with the same keys in another order
  // merely takes the slower path in initialize(), which adds what is missing and keeps the rest.
  if (!e.is_object()) return false;
  const Value* objects = find_at(e, 0, "objects");
  if (!objects || !objects->is_array() || !find_at(e, 1, "next_id") || !find_at(e, 2, "pending_extension"))
    return false;
  // Places 0 to 2 were checked above. The sequence has to follow the order in which initialize()
  // writes its fields, or the shortcut never applies.
  size_t place = 3;
  for (const char* key : {"timers", "clocks"}) {
    const Value* list = find_at(e, place++, key);
    if (!list || !list->is_object()) return false;
    for (size_t i = 0; i < TIMED.size(); ++i)
      if (!find_at(*list, i, TIMED[i])) return false;
  }
  return true;
}
}  // namespace

// Repairs as well as creates: values of a partly filled record stay, and only absent fields or
// containers of the wrong type are replaced.
void initialize(RuntimeState& m) {
  if (!m.dungeon.is_object()) return;
  if (const Value* found = find(m.dungeon, "essence"); found && complete(*found)) return;
  Value& e = m.dungeon["essence"];
  if (!e.is_object()) e = Value::object();
  // Every field up front: the rules hold references into the record.
  if (!get(e, "objects").is_array()) slot(e, "objects") = Value::array();
  if (!has(e, "next_id")) slot(e, "next_id") = 1;
  if (!has(e, "pending_extension")) slot(e, "pending_extension") = 0.0;
  for (const char* key : {"timers", "clocks"}) {
    Value& list = slot(e, key);
    if (!list.is_object()) list = Value::object();
    for (const char* k : TIMED)
      if (!has(list, k)) slot(list, k) = 0.0;
  }
}

double remaining(const RuntimeState& m, const std::string& kind) {
  // Covers extend and unknown names, which have no entry among the timers.
  if (!timed(kind)) return 0.0;
  return get_real(get_object(get_object(m.dungeon, "essence"), "timers"), kind);
}

std::pair<double, double> point(const RuntimeState& m, const Value& orb, double extra) {
  const double a = get_real(orb, "age") + extra;
  double h = get_real(orb, "origin_y");
  // The climb slows towards the top: at age 1, k is 0.5 and the orb has risen 280 × 0.75 = 210.
  if (a < RISE) {
    const double k = 1.0 - a / RISE;
    h += RISE_HEIGHT * (1.0 - k * k);
  } else {
    // A ten-second bob follows, five seconds down by the orb's distance and five back up, eased at
    // both ends. At age 4.5, p and e are 0.5, so a distance of 40 puts the orb at 280 - 20 = 260
    // above its origin.
    const double p = std::fmod(a - RISE, 10.0) / 5.0;
    const double t = p < 1.0 ? p : 2.0 - p;
    const double e = t < 0.5 ? 2.0 * t * t : 1.0 - (2.0 - 2.0 * t) * (2.0 - 2.0 * t) / 2.0;
    h += RISE_HEIGHT - get_real(orb, "distance") * e;
  }
  // The stored x already holds the drift up to the last step, so only the extra time is added, and
  // none while the orb still climbs.
  const double s = a >= RISE ? get_real(orb, "speed") * extra : 0.0;
  return {get_real(orb, "x") + s - Dungeon::camera_offset(m), 1337.0 - h};
}

// Only marks the unit; the orb itself appears when step() has run essence_due down to zero. The
// kind is fixed here, so the rune for it is checked later, in spawn().
void died(RuntimeState& m, Value& unit) {
  slot(unit, "essence_due") = 1.0;
  slot(unit, "essence_kind") = KINDS[static_cast<size_t>(m.rng.randi_range(0, 4))];
}

// Returns false when the run is not running, the kind is unknown, its rune gives nothing or the
// field holds as many orbs as the constant allows. The random draws come after these checks, so a
// refused orb uses none of them.
bool spawn(RuntimeState& m, const std::string& kind, double x, double y) {
  Value& e = record(m);
  if (!battle_units::running(m) || !known(kind) || !(Growth::rune(m, rune_column(kind)) > 0)) return false;
  const int64_t cap = to_int(std::floor(m.constant(ORB_CAP_CONSTANT)));
  Value& objects = e["objects"];
  if (static_cast<int64_t>(objects.size()) >= cap) return false;
  const int64_t id = std::max<int64_t>(1, get_int(e, "next_id", 1));
  const int64_t distance = m.rng.randi_range(20, 50);
  const int64_t magnitude = m.rng.randi_range(20, 60);
  // Magnitude and direction are drawn apart, so the speed is 20 to 60 either way and never near
  // zero.
  const int64_t sign = m.rng.randi_range(0, 1) == 0 ? 1 : -1;
  const int64_t rotation = m.rng.randi_range(50, 150);
  objects.push_back({{"id", id},
                     {"kind", kind},
                     {"x", record_number(x)},
                     {"y", record_number(y)},
                     {"origin_y", record_number(y)},
                     {"age", 0.0},
                     {"distance", distance},
                     {"speed", magnitude * sign},
                     {"rotation_speed", rotation}});
  slot(e, "next_id") = id + 1;
  return true;
}

bool pickup(RuntimeState& m, int64_t id) {
  if (!battle_units::running(m)) return m.fail("战斗已经结束");
  if (BattleClock::pending(m)) return m.fail("时间已到，正在结算");
  const Value& objects = get_array(get_object(m.dungeon, "essence"), "objects");
  auto it = std::find_if(objects.begin(), objects.end(), [&](const Value& o) { return get_int(o, "id") == id; });
  if (it == objects.end()) return m.fail(GONE);
  // Kept as an index because record() below may add fields, which could leave the iterator
  // dangling.
  const size_t at = static_cast<size_t>(it - objects.begin());

  // Taken after the refusals and before the first change, since commit() at the end receives it as
  // the earlier state.
  Value before = m.snapshot();
  Value& e = record(m);
  // Copied out before the erase destroys the orb it is read from.
  const std::string kind = get_text(e["objects"][at], "kind");
  e["objects"].erase(e["objects"].begin() + static_cast<long>(at));
  Value& timers = e["timers"];
  Value& clocks = e["clocks"];
  // Has to be read before the timers change, to tell below whether healing starts now or was
  // already running.
  const bool healing_before = get_real(timers, "heal") > 0;
  m.queue_sound_id(7);
  m.queue_presentation({{"kind", "source_notice"}, {"id", 69}, {"values", Value::array()}});
  if (kind == "extend") {
    const double more = Growth::rune(m, rune_column("extend"));
    bool extended = false;
    // Only the first running timer in TIMED order gains: with heal at 5 and truce at 8, an
    // extension of 3 makes heal 8 and leaves truce alone.
    for (const char* k : TIMED) {
      if (get_real(timers, k) > 0) {
        timers[k] = record_number(get_real(timers, k) + more);
        extended = true;
        break;
      }
    }
    // With no effect running, the seconds wait for the next timed orb. A second unused extension
    // replaces the first instead of adding to it.
    if (!extended) slot(e, "pending_extension") = record_number(std::max(0.0, more));
  } else {
    // A kind that is already running keeps its part-second, so a repeat pickup does not delay the
    // next tick.
    if (!(get_real(timers, kind) > 0)) clocks[kind] = 0.0;
    // The timer is set, not added to: with 12 seconds left, a rune worth 20 and a saved extension
    // of 3, it becomes 23, not 35.
    timers[kind] = record_number(std::max(0.0, get_real(e, "pending_extension") + Growth::rune(m, rune_column(kind))));
    slot(e, "pending_extension") = 0.0;
  }
  if (Rune033::enabled(m)) {
    const Value& caps = get_object(Rune033::tuning(m), "essence_total_caps");
    // All four timers are capped, whichever orb was taken; a kind without a numeric cap keeps its
    // seconds.
    for (const char* k : TIMED) {
      const Value* cap = find(caps, cap_key(k));
      if (cap && is_number(*cap)) timers[k] = record_number(std::min(get_real(timers, k), as_real(*cap)));
    }
  }
  if (!healing_before && get_real(timers, "heal") > 0) {
    for (const auto& [key, unit] : get_object(m.dungeon, "units").items()) {
      (void)key;
      VisualObjects::hint(m, 162, unit);
    }
  }
  Value copy = timers;
  return m.commit(std::move(before), "essence_pickup", {{"id", id}, {"kind", kind}, {"timers", std::move(copy)}});
}

// Returns true when an orb appeared or a timer lost a second; drifting alone does not count as a
// change.
bool step(RuntimeState& m, double delta) {
  if (!battle_units::running(m)) return false;
  // Before any unit is held: spawning must not add the record mid-walk.
  initialize(m);
  bool changed = false;
  if (Value* units = battle_units::units(m)) {
    for (auto& [key, unit] : units->items()) {
      // Found once: nothing adds a key to the unit before the last write.
      Value* due_at = find(unit, "essence_due");
      if (!due_at || !(as_real(*due_at) > 0)) continue;
      const double due = std::max(0.0, as_real(*due_at) - delta);
      battle_units::set_number(*due_at, due);
      if (due < EPS) {
        *due_at = 0;
        // The mark is already zero here, so an orb that spawn() refuses is not tried again on the
        // next step.
        const int64_t r = m.rng.randi_range(0, 10);
        if (spawn(m, get_text(unit, "essence_kind"), get_real(unit, "x"), 739.0 + static_cast<double>(r)))
          changed = true;
      }
    }
  }
  // Looked up only after the unit walk; initialize() above put the record there.
  Value* e = find(m.dungeon, "essence");
  if (Value* objects = find(*e, "objects"); objects && objects->is_array()) {
    for (Value& o : *objects) {
      const double age = get_real(o, "age") + delta;
      battle_units::set_number(slot(o, "age"), age);
      if (age < RISE) continue;
      double x = get_real(o, "x") + get_real(o, "speed") * delta;
      double speed = get_real(o, "speed");
      // The sign is forced instead of flipped, so an orb on the border cannot jitter: x 1290 at
      // speed 50 for 0.5 s reaches 1315, is set to 1300 and turns to -50.
      if (x >= 1300.0) {
        x = 1300.0;
        speed = -std::fabs(speed);
      } else if (x <= 200.0) {
        x = 200.0;
        speed = std::fabs(speed);
      }
      battle_units::set_number(slot(o, "x"), x);
      battle_units::set_number(slot(o, "speed"), speed);
    }
  }
  Value& timers = slot(*e, "timers");
  Value& clocks = slot(*e, "clocks");
  for (const char* k : TIMED) {
    const double timer = get_real(timers, k);
    if (!(timer > 0)) continue;
    const double clock = get_real(clocks, k) + delta;
    // Part-seconds gather in the clock and the timer drops in whole seconds, so four steps of 0.25
    // take one second off.
    if (clock + EPS < 1.0) {
      slot(clocks, k) = record_number(clock);
      continue;
    }
    slot(clocks, k) = 0.0;
    slot(timers, k) = record_number(std::max(0.0, timer - 1.0));
    changed = true;
    if (std::string_view(k) != "heal") continue;
    // Heals once per elapsed second, including the one that brings the timer to zero. A share of
    // 0.05 under an effect of 0.2 becomes 0.04, or 20 for a unit with 500 max_hp.
    const double share = m.number(RUNES, HEAL_ROW, HEAL_COLUMN) * (1.0 - Dungeon::effect(m, 17));
    if (Value* units = battle_units::units(m))
      for (auto& [key, unit] : units->items())
        if (battle_units::alive(unit)) BattleAttack::recover(m, unit, share * get_real(unit, "max_hp"));
  }
  return changed;
}

void clear(RuntimeState& m) {
  // Takes orbs, timers and any saved extension together; remaining() then reads 0.
  if (m.dungeon.is_object()) m.dungeon.erase("essence");
}

}  // namespace tovel::BattleEssence
