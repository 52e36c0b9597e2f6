/*
 * Runs a battle in fixed steps and works out how its fighters are drawn between them. tick turns
 * frame time into whole steps and keeps the remainder in the run's "fraction". step moves the
 * clock, enemies and shared systems first, then each hero by its phase, then settles kills,
 * hazards, supplies and the end of the run. The state is snapshotted before the first write, and a
 * step that changed something is committed against that snapshot. The drawing functions near the
 * end project poses and positions forward by "fraction" and leave the unit as it is.
 */
#include "dungeon/BattleStep.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleLife.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/BattleRecords.hpp"
#include "dungeon/BattleSupplies.hpp"
#include "dungeon/BattleSnapshotCommon.hpp"
#include "dungeon/BattleStepHooks.hpp"
#include "dungeon/FloorEffects.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/HeroBattleAI.hpp"
#include "dungeon/HeroTactics.hpp"
#include "dungeon/HeroThink.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "heroes/TowerGrowth037.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::BattleStep {
namespace {

constexpr double EPS = 0.000001;
constexpr double FLEE_SPEED = BattleMood::FLEE_SPEED;

// Rounding to four decimals after each addition or subtraction keeps clocks and timers from
// drifting over thousands of steps.
double round4(double x) { return std::round(x * 10000) / 10000; }

// slot(record, key) = get_real(record, key) + delta, with one look-up;
// gives the new value.
// A real written over a real in place: assigning a Value builds and drops
// a temporary.
void write_real(Value& v, double d) {
  if (double* x = v.get_ptr<double*>()) *x = d;
  else v = d;
}

// A missing key counts as 0 and is created.
double add_real(Value& record, std::string_view key, double delta) {
  Value* p = find(record, key);
  const double next = (p ? as_real(*p) : 0.0) + delta;
  if (p) write_real(*p, next);
  else slot(record, key) = next;
  return next;
}

// slot(record, key) = std::max(0.0, get_real(record, key) - delta), with one
// look-up.
void count_down(Value& record, std::string_view key, double delta) {
  if (Value* p = find(record, key)) write_real(*p, std::max(0.0, as_real(*p) - delta));
  else slot(record, key) = std::max(0.0, 0.0 - delta);
}

double elapsed(const RuntimeState& m) { return get_real(m.dungeon, "elapsed"); }

// A unit's key is its uid's digits; a key no uid prints as names no member.
// Members' uids are distinct (the save check holds them so).
const Value* member_of_key(const RuntimeState& m, const std::string& key) {
  int64_t uid = 0;
  const char* end = key.data() + key.size();
  const auto read = std::from_chars(key.data(), end, uid);
  // An empty key or a lone "-" fails here, so the character tests below have something to read.
  // "12a" parses as 12 but stops short of the end and is refused too.
  if (read.ec != std::errc() || read.ptr != end) return nullptr;
  // As std::to_string prints it: no leading zero, no "-0".
  const bool plain = key[0] == '-' ? key[1] != '0' : key[0] != '0' || key.size() == 1;
  if (!plain) return nullptr;
  const int64_t at = m.member_index(uid);
  return at < 0 ? nullptr : &m.members[static_cast<size_t>(at)];
}

// Goes by the unit's own uid field, whereas the hero loop in step goes by the key the unit is
// stored under.
const Value* member_for(const RuntimeState& m, const Value& unit) {
  const int64_t uid = get_int(unit, "uid");
  for (const Value& member : m.members)
    if (as_int(get(member, "uid")) == uid) return &member;
  return nullptr;
}

// Gives 0 when no member stands behind the unit.
int64_t job_of(const RuntimeState& m, const Value& unit) {
  const Value* member = member_for(m, unit);
  return member ? as_int(get(*member, "role")) : 0;
}

// freeze_until is a moment on the run's clock, not a duration; the frost is over once elapsed
// reaches it.
bool frozen(const RuntimeState& m, const Value& unit) { return get_real(unit, "freeze_until") > elapsed(m); }

using battle_units::Phase;
using battle_units::phase_kind;

// The unit's phase as get_text reads it.
Phase phase_of(const Value& unit) {
  // A phase stored as a string is read in place; get_text serves the rest.
  const Value* p = find(unit, "phase");
  if (p && p->is_string()) return phase_kind(known<std::string>(*p));
  return phase_kind(get_text(unit, "phase"));
}

// pose_rate for a unit whose phase the caller has just read.
double pose_rate_in(const RuntimeState& m, const Value& unit, Phase phase) {
  const bool attack = phase == Phase::Attack;
  // During the recovery after a blow the pose stands still on its last frame.
  if (attack && get_bool(unit, "attack_holding")) return 0.0;
  // Frost slows striking and walking poses; thinking, resting and the other phases animate at full
  // speed.
  if (!attack && phase != Phase::Move && phase != Phase::Wander) return 1.0;
  if (text_is(unit, "clip", "skill2")) {
    const int64_t job = job_of(m, unit);
    // These two jobs play skill2 at full speed even while frozen.
    if (job == 10 || job == 20) return 1.0;
  }
  return frozen(m, unit) ? 1.0 / 3.0 : 1.0;
}

bool living(const Value* e) { return battle_links::living(e); }

// An enemy can be struck when it is one of the run's targets.
bool attackable(const RuntimeState& m, const Value* e) { return battle_links::attackable(m, e); }

// A tower run fought in waves: the boss leads a list of enemies.
bool tower_waves(const Value& run) {
  return text_is(run, "mode", "tower", "tower") && !get_array(run, "monsters").empty();
}

// A mover walks toward its goal; true on arrival.
bool walk(RuntimeState& m, Value& unit, const Value& member) {
  const double x = get_real(unit, "x");
  const double goal = get_real(unit, "target_x");
  const double reach = HeroThink::move_speed(m, member) * STEP * (frozen(m, unit) ? 0.3 : 1.0);
  // The step is cut off at the goal, so a walker does not overshoot: from 100 toward 103 with a
  // reach of 5 it lands on 103. That is what lets the arrival test below be so tight.
  const double next = goal > x ? std::min(goal, x + reach) : std::max(goal, x - reach);
  slot(unit, "x") = next;
  return std::fabs(next - goal) < 1e-9;
}

bool step_rest(RuntimeState& m, Value& unit, const Value& member) {
  bool changed = false;
  // High encouragement ends the rest at once, before any stamina is paid out for this step.
  if (BattleMood::encouragement(m) >= 150) {
    HeroThink::begin_thinking(m, unit, member);
    return true;
  }
  if (get_real(unit, "timer") <= 0) {
    VisualObjects::hint(m, 161, unit, 0, 50);
    double rest = 0;
    const Value& units = get_object(m.dungeon, "units");
    for (const Value& mb : m.members) {
      // The bonus adds up the rest values of every member of kind 1, whether or not that member is
      // resting now.
      if (as_int(get(mb, "kind")) != 1) continue;
      const Value& u = get_object(units, std::to_string(as_int(get(mb, "uid"))));
      rest += as_real(get(BattleAttack::stamina_parameters(m, u, mb), "rest"));
    }
    const double cap = BattleAttack::stamina_recovery_cap(m);
    // Each payout is constant 109 plus the bonus, cut at the cap. With a cap of 100, a hero at 95
    // who is due 8 ends at 100.
    BattleAttack::write_stamina(unit, std::min(cap, get_real(unit, "stamina") + m.constant(109) + rest));
    m.queue_sound_node("A018-B00918", get_real(unit, "x"), get_int(unit, "uid"));
    // Sets the next payout one second ahead.
    slot(unit, "timer") = 1.0;
    changed = true;
  }
  const double age = get_real(unit, "pose_age");
  const double cap = BattleAttack::stamina_recovery_cap(m);
  // A responsive hero may get up early, once it has rested for MIN_REST and its stamina has
  // reached the REST_EXIT share of the cap. Otherwise the rest lasts until constant 108.
  const bool rested = HeroThink::responsive(m) && age >= hero_ai::MIN_REST &&
                      get_real(unit, "stamina") >= cap * hero_ai::REST_EXIT;
  if (rested || age + EPS >= m.constant(108)) {
    HeroThink::begin_thinking(m, unit, member);
    changed = true;
  }
  return changed;
}

bool step_attack(RuntimeState& m, Value& unit, const Value& member) {
  const bool ai = HeroThink::responsive(m);
  const int64_t skill = get_int(unit, "skill");
  // Some skills work from where the hero stands, so while the fight is on they run to their end
  // even if the target has fallen.
  const bool positional = ai && HeroBattleTactics::support_from_position(skill) && Dungeon::battle_ready(m);
  if (!living(battle_links::enemy_for(m, unit)) && !positional) {
    // The target is gone: the blow is dropped and the hero decides afresh.
    cancel_action(unit);
    HeroThink::begin_thinking(m, unit, member);
    return true;
  }
  bool changed = false;
  // Copied only when a hit is due: until one lands nothing below changes.
  const bool due = [&] {
    const double age = get_real(unit, "pose_age");
    for (const Value& t : get_array(unit, "hits"))
      if (!(age + 0.00001 < as_real(t))) return true;
    return false;
  }();
  // A copy, because the loop erases from the unit's own list while it walks these times.
  const Value times = due ? get_array(unit, "hits") : Value();
  for (const Value& t : times) {
    if (get_real(unit, "pose_age") + 0.00001 < as_real(t)) continue;
    // Fetched anew on each pass, since the strike before it was handed the whole unit.
    Value& hits = unit["hits"];
    for (size_t i = 0; i < hits.size(); ++i)
      if (hits[i] == t) {
        // The time is struck off before the blow lands, so it cannot land again in a later step.
        // Only one equal entry goes: two hits both at 0.3 still give two blows.
        hits.erase(hits.begin() + static_cast<long>(i));
        break;
      }
    BattleAttack::strike(m, unit, member);
    changed = true;
    // The first blow may have felled the target; the blows left over are not spent on it.
    if (!positional && !living(battle_links::enemy_for(m, unit))) break;
  }
  // An attack may end in two stages. When its timer runs out and a recovery is set, the hero first
  // holds the last pose for that long; when that time runs out too, the attack finishes. The hp
  // test comes after the strikes, so a hero who has lost all hp by then gets neither stage.
  if (get_real(unit, "timer") <= EPS && get_real(unit, "hp") > 0) {
    if (!get_bool(unit, "attack_holding") && get_real(unit, "attack_recovery") > 0) {
      slot(unit, "attack_holding") = true;
      slot(unit, "timer") = get_real(unit, "attack_recovery");
      const double frames = m.number(BattleAttack::ANIMATIONS, as_int(get(member, "role")), 3);
      // Puts the pose at the start of the last frame: 8 frames give an age of 7 * FRAME.
      slot(unit, "pose_age") = std::max(0.0, frames - 1) * BattleAttack::FRAME;
    } else {
      finish_attack(m, unit, member);
    }
    changed = true;
  }
  return changed;
}

bool step_mover(RuntimeState& m, Value& unit, const Value& member) {
  const bool ai = HeroThink::responsive(m);
  const bool moving = text_is(unit, "phase", "move");
  if (ai && moving) {
    // A responsive walker looks at its target again in each step, because the enemy may have moved
    // or fallen since the walk began.
    const Value* enemy = battle_links::enemy_for(m, unit);
    if (!attackable(m, enemy)) {
      HeroThink::begin_thinking(m, unit, member);
      // A hero whose target vanished on the way waits at most 0.18 seconds before its next choice,
      // unless its thinking is parked until the fight is on.
      if (!get_bool(unit, "think_pending")) slot(unit, "timer") = std::min(get_real(unit, "timer"), 0.18);
      return true;
    }
    const double reach = HeroThink::attack_reach(m, member, get_text(unit, "attack_clip", "attack"));
    const int64_t k = static_cast<int64_t>(get_object(m.dungeon, "units").size());
    const double x = get_real(unit, "x");
    const double ex = get_real(*enemy, "x");
    // The goal depends on reach and on a lane picked by uid and number of units, which gives the
    // heroes separate places around the enemy.
    const double destination = hero_ai::approach_x(x, ex, reach, hero_ai::formation_lane(get_int(unit, "uid"), k));
    // Being in reach is not enough; the hero must also stand within 6 pixels of its place.
    // Otherwise the walk goes on toward the renewed goal.
    if (std::fabs(x - ex) <= reach && std::fabs(x - destination) < 6) {
      slot(unit, "aim_x") = ex;
      BattleAttack::begin_attack(m, unit, member);
      return true;
    }
    slot(unit, "target_x") = destination;
  }
  if (!walk(m, unit, member)) return false;
  if (moving) {
    // The aim is taken at the moment of arrival, so that the blow goes to where the enemy stands
    // now.
    if (ai) battle_links::remember_aim(m, unit);
    BattleAttack::begin_attack(m, unit, member);
  } else if (get_bool(unit, "ai_evading")) {
    // After a dodge the hero goes back to its earlier thinking instead of starting over. Its timer
    // ran on during the walk, so the dodge does not buy extra time to think.
    unit.erase("ai_evading");
    slot(unit, "phase") = "think";
    slot(unit, "clip") = "stand";
    slot(unit, "pose_age") = 0.0;
  } else {
    HeroThink::begin_thinking(m, unit, member);
  }
  return true;
}

// What the heroes' steps of one step share. No hero's step changes the
// run's responsive flag or clock. Whether the fight is on is kept from one
// hero to the next only while each of them writes nothing but its own
// record (`quiet`); any other step forgets it.
struct Turn {
  bool ai = false;
  double now = 0.0;
  // Empty until the first thinker or waiter asks, and again after forget.
  std::optional<bool> ready;
  bool quiet = false;
  // The enemy last found for a thinker's enemy uid, kept under the same
  // rule as `ready` (the enemies are not moved meanwhile).
  bool enemy_known = false;
  int64_t enemy_uid = 0;
  // Points into the run record, so it must be forgotten as soon as a step may have moved the
  // enemies.
  const Value* enemy = nullptr;
  // The member is the unit's own (so the unit is the member's unit).
  bool own_member = false;

  void forget() {
    ready.reset();
    enemy_known = false;
  }
};

// battle_links::remember_aim, finding the enemy through the turn.
void remember_aim(const RuntimeState& m, Value& unit, Turn& turn) {
  const Value* uid = find(unit, "enemy_uid");
  // A missing uid, or one not stored as a signed integer, cannot serve as the cache key and takes
  // the plain way.
  if (!uid || uid->type() != Value::value_t::number_integer) {
    battle_links::remember_aim(m, unit);
    return;
  }
  const int64_t wanted = known<Value::number_integer_t>(*uid);
  if (!turn.enemy_known || turn.enemy_uid != wanted) {
    turn.enemy = &Dungeon::enemy_for(m, unit);
    turn.enemy_uid = wanted;
    turn.enemy_known = true;
  }
  const Value& enemy = *turn.enemy;
  // With no enemy found the last aim stays as it was.
  if (enemy.is_object() && !enemy.empty()) slot(unit, "aim_x") = get_real(enemy, "x");
}

// has(unit, "landing_age") and get_bool(unit, "tower_wait_wander") in one
// walk: both keys are mostly absent, and each miss walks the whole record.
struct Flags {
  bool landing = false;
  bool waiting = false;
};
Flags flags_of(const Value& unit) {
  Flags out;
  const Value::object_t* o = unit.get_ptr<const Value::object_t*>();
  if (!o) return out;
  constexpr std::string_view LANDING = "landing_age", WAITING = "tower_wait_wander";
  // The flag may be present and false, so its value alone cannot tell whether the key has been met
  // and the walk may stop.
  bool waiting_seen = false;
  for (const auto& [key, value] : *o) {
    if (key.size() == LANDING.size() && same_text(key, LANDING)) {
      out.landing = true;
    } else if (key.size() == WAITING.size() && same_text(key, WAITING)) {
      out.waiting = as_bool(value);
      waiting_seen = true;
    } else {
      continue;
    }
    if (out.landing && waiting_seen) break;
  }
  return out;
}

// One hero's share of a step; true when it changed the run.
bool step_unit(RuntimeState& m, Value& unit, const Value& member, Turn& turn) {
  const bool ai = turn.ai;
  const double now = turn.now;
  bool changed = false;
  // Until it calls beyond this file, a hero's step writes only its record.
  bool quiet = true;
  // Neither the lunge nor the landing below writes the wait flag.
  const Flags flags = flags_of(unit);
  // Lunge and landing come before the phase is read and before the early return below, so a fallen
  // or fleeing hero still finishes both.
  if (BattleActionMotion::step(m, unit)) changed = true;
  if (flags.landing && vertical_step(unit)) changed = true;
  Phase phase = phase_of(unit);
  const double rate = pose_rate_in(m, unit, phase);
  // Ageing the pose does not count as a change by itself, and neither does the timer's countdown.
  add_real(unit, "pose_age", STEP * rate);
  // For a fallen or fleeing hero nothing more is done here. Only its own record was touched, so
  // the shared findings of the turn stay good.
  if (!(get_real(unit, "hp") > 0) || phase == Phase::FleeWait || phase == Phase::Flee || phase == Phase::Fled) {
    turn.quiet = true;
    return changed;
  }
  // Only thinkers and tower waiters ask whether the fight is on.
  const bool waiting = flags.waiting;
  const bool ready = (waiting || phase == Phase::Think) && [&] {
    if (!turn.ready) turn.ready = Dungeon::battle_ready(m);
    return *turn.ready;
  }();
  // The fight is on again: the stroll between fights is broken off where the hero stands, and the
  // phase is read again because thinking has just begun.
  if (waiting && ready) {
    quiet = false;
    turn.enemy_known = false;
    HeroThink::begin_thinking(m, unit, member);
    changed = true;
    phase = phase_of(unit);
  }
  if (phase == Phase::Think && !ready) {
    if (!get_bool(unit, "think_pending")) {
      // With no fight on, the decision is parked. The timer at 0 and the missing period leave it
      // to activate_thinking to start the wait properly.
      slot(unit, "think_pending") = true;
      unit.erase("think_period");
      slot(unit, "timer") = 0.0;
      changed = true;
    }
    if (get_text(m.dungeon, "mode") == "tower" && get_int(m.dungeon, "kills") > 0) {
      const int64_t uid = get_int(unit, "uid");
      // The distance is 75 to 145 pixels, fixed by the uid, so the heroes scatter without using
      // the random generator. Uid 3 gives 111 % 71 = 40, so 115 pixels. Adding 71 before the
      // second remainder keeps a negative uid in range.
      const double offset = static_cast<double>(75 + ((uid * 37) % 71 + 71) % 71);
      // Uid plus floor decides the side: an even sum goes right, an odd one left.
      double direction = ((uid + get_int(m.dungeon, "floor")) % 2 + 2) % 2 == 0 ? 1.0 : -1.0;
      const double x = get_real(unit, "x");
      const double to = x + direction * offset;
      // Turns round at the edge of the field. From x 200, going 115 to the left would end at 85,
      // so the hero walks to 315 instead.
      if (to < 100 || to > 1400) direction = -direction;
      slot(unit, "target_x") = std::clamp(x + direction * offset, 100.0, 1400.0);
      slot(unit, "phase") = "wander";
      slot(unit, "clip") = "move";
      slot(unit, "pose_age") = 0.0;
      // Marks the stroll as mere waiting, so that the test further up can cut it short when the
      // fight is on.
      slot(unit, "tower_wait_wander") = true;
      changed = true;
    }
    turn.quiet = quiet;
    return changed;
  }
  // The fight is on and the decision was parked: the thinking now starts in earnest.
  if (phase == Phase::Think && get_bool(unit, "think_pending")) {
    quiet = false;
    turn.enemy_known = false;
    HeroThink::activate_thinking(m, unit, member);
    changed = true;
  }
  if (phase == Phase::Think) remember_aim(m, unit, turn);
  // Nothing from here to the countdown below writes the timer.
  double timer = get_real(unit, "timer");
  if (phase == Phase::Think && ai) {
    // When the member is known to be the unit's own, the unit is handed along and need not be
    // searched for again.
    const double risk = turn.own_member ? BattleTraitParameters::value(m, unit, member, 48)
                                        : BattleTraitParameters::value(m, member, 48);
    if (risk > 0)
      add_real(unit, "ai_decision_exposure", STEP);
    const Value& hazards = get_array(m.dungeon, "hazards");
    // A hero whose decision falls due in this step makes it instead of dodging.
    if (timer > STEP && !hazards.empty()) {
      const Value* aim_x = find(unit, "aim_x");
      const double aim = aim_x ? as_real(*aim_x) : get_real(unit, "x");
      // The dodge is looked for first: mostly there is none, and a hero
      // seldom holds a dodge clock to look at.
      const std::optional<double> safe = hero_ai::evade_x(hazards, unit, aim);
      if (safe && get_real(unit, "ai_evade_ready") <= now) {
        slot(unit, "phase") = "wander";
        slot(unit, "clip") = "move";
        slot(unit, "pose_age") = 0.0;
        slot(unit, "target_x") = *safe;
        // Dodges start at least 3.2 seconds apart: after one at 20.0 the next may come at 23.2.
        slot(unit, "ai_evade_ready") = now + 3.2;
        slot(unit, "ai_evading") = true;
        BattleMood::moved(m, unit, member);
        // Leaves before the countdown, so the step that starts the dodge costs no thinking time.
        return true;
      }
    }
  }
  // A striker's record is as it was when `rate` was read.
  if (phase == Phase::Attack)
    timer -= STEP * (get_bool(unit, "attack_holding") ? 1.0 : rate);
  else
    timer = round4(timer - STEP);
  // A striker's timer runs at the rate of its pose, so under frost the end of the attack and its
  // hits are delayed alike. During the hold that rate is 0, and the timer must run at full speed
  // or the hold would not end.
  slot(unit, "timer") = timer;
  if (phase == Phase::Revive) {
    // Standing up may move the unit records: nothing touches `unit` after.
    if (timer <= EPS) {
      BattleLife::revive(m, unit);
      return true;
    }
    return changed;
  }
  // The phase's step stands before "||" so that it runs even when something has already changed.
  if (phase == Phase::Move || phase == Phase::Wander) return step_mover(m, unit, member) || changed;
  if (phase == Phase::Attack) return step_attack(m, unit, member) || changed;
  if (phase == Phase::Rest) return step_rest(m, unit, member) || changed;
  if (phase == Phase::Supply) {
    if (timer <= EPS) {
      // The supply takes effect at the end of its timer, not when it is chosen.
      BattleSupplies::use_supply(m, unit, member, get_int(unit, "pending_supply"));
      unit.erase("pending_supply");
      HeroThink::begin_thinking(m, unit, member);
      changed = true;
    }
    return changed;
  }
  if (phase == Phase::Sleep) {
    if (timer <= 0) {
      // Sets the waking mark ten seconds ahead on the run's clock.
      if (ai) slot(unit, "ai_awake_until") = now + 10;
      HeroThink::begin_thinking(m, unit, member);
    }
    return changed;
  }
  // Thinkers mostly arrive here. While the timer runs nothing else happens; at 0 the next action
  // is chosen.
  if (timer <= 0) {
    HeroThink::choose_action(m, unit, member);
    changed = true;
  } else {
    turn.quiet = quiet;
  }
  return changed;
}

bool step_enemies(RuntimeState& m) {
  bool changed = false;
  Value* list = find(m.dungeon, "monsters");
  // The enemies as they stand now: a list's items stay put while the run
  // record around the list grows, and so does the list itself.
  Value::array_t* items = list ? list->get_ptr<Value::array_t*>() : nullptr;
  Value* one = nullptr;
  size_t count = items ? items->size() : 0;
  // An empty list counts like a missing one, and the single "monster" record is stepped instead.
  if (count == 0) {
    items = nullptr;
    one = find(m.dungeon, "monster");
    count = one && one->is_object() && !one->empty() ? 1 : 0;
  }
  for (size_t i = 0; i < count; ++i) {
    Value* e = items ? &(*items)[i] : one;
    const double age = get_real(*e, "age");
    // The entry owns `age`: a pending enemy does not age.
    if (MonsterMotion::step(m, *e, STEP)) changed = true;
    // An enemy that has not entered yet gets no feedback, hurt countdown or regeneration.
    if (!MonsterMotion::spawned(*e)) continue;
    if (MonsterFeedback::step(m, *e)) changed = true;
    count_down(*e, "hurt", STEP);
    // The regeneration clock follows the enemy's own age, at most one step at a time, so it stands
    // still whenever the entry holds the age back.
    const double aged = std::max(0.0, std::min(STEP, get_real(*e, "age") - age));
    const double clock = add_real(*e, "regen_clock", aged);
    // Every 15 seconds of age a living enemy regains a share of its full hp: with 2000 hp and an
    // effect of 0.05 that is 100, cut at the maximum.
    if (clock + EPS >= 15 && get_real(*e, "hp") > 0) {
      slot((*e), "regen_clock") = 0.0;
      const double max_hp = get_real(*e, "max_hp");
      slot((*e), "hp") = std::min(max_hp, get_real(*e, "hp") + max_hp * Dungeon::effect(m, 6));
    }
  }
  Dungeon::sync_monster(m);
  return changed;
}

Value step_details(const RuntimeState& m) {
  return {{"elapsed", get_real(m.dungeon, "elapsed")}, {"state", get_text(m.dungeon, "state")}};
}

// A rules-only step (benchmarks) has no snapshot and commits nothing.
bool commit_step(RuntimeState& m, Value&& before, const char* event, const Value& details) {
  if (before.is_null()) return true;
  return m.commit(std::move(before), event, details);
}

// The common commit, whose details are built only when there is a commit.
bool commit_step(RuntimeState& m, Value&& before) {
  if (before.is_null()) return true;
  return m.commit(std::move(before), "dungeon_step", step_details(m));
}

void release(RuntimeState& m, Value&& before) {
  if (!before.is_null()) m.release_snapshot(std::move(before));
}

// `monster` names the lead enemy still in the fight (else the first), as
// restore_links leaves it; the units keep their member order during a run,
// so only the link needs renewing each step, and only when it changed.
void relink_monster(RuntimeState& m) {
  const Value& list = get_array(m.dungeon, "monsters");
  if (list.empty()) return;
  // The front of Dungeon::target_pool, found without listing the pool.
  const auto first = std::find_if(list.begin(), list.end(), [](const Value& e) { return hero_ai::attackable(e); });
  // When no enemy can be struck any more the link falls back to the first in the list, so it
  // always names one of them.
  const Value& pick = first == list.end() ? list[0] : *first;
  Value* current = find(m.dungeon, "monster");
  // As == has it, without the library's general compare of a long record.
  if (current && equal_value(*current, pick)) return;
  if (current) {
    assign(*current, pick);
    return;
  }
  Value copy = pick;
  slot(m.dungeon, "monster") = std::move(copy);
}

Value kill_details(const RuntimeState& m) {
  // The run's floor has already moved on when this is read, so a record standing at 8 reports the
  // fight of floor 7.
  return {{"floor", get_int(m.dungeon, "floor") - 1}, {"kills", get_int(m.dungeon, "kills")}};
}

}  // namespace

void tick(RuntimeState& m, double frame_time) {
  // A zero, negative or non-finite frame time is ignored, so it cannot spoil the saved fraction.
  if (!Dungeon::active(m) || !std::isfinite(frame_time) || !(frame_time > 0)) return;
  double fraction = get_real(m.dungeon, "fraction") + frame_time;
  const int64_t steps = to_int(std::floor((fraction + EPS) / STEP));
  // The remainder is stored before the steps run: a frame worth two and a half steps runs two and
  // keeps half a step for the next frame. Until then the drawing functions use it to look ahead.
  slot(m.dungeon, "fraction") = std::max(0.0, fraction - static_cast<double>(steps) * STEP);
  for (int64_t i = 0; i < steps; ++i) {
    // A step can end the run; the steps still owed for this frame are then dropped.
    if (!Dungeon::active(m)) break;
    // A failed commit stops the catching up as well.
    if (!step(m)) break;
  }
}

bool step(RuntimeState& m, bool protocol) {
  // Must come before the first write below, since the commit is given this as the state before the
  // step.
  Value before = protocol ? m.snapshot_for_battle_step() : Value();
  {
    ModelHost host(m);
    VisualObjects::prepare(host);
  }
  Value& run = m.dungeon;
  bool changed = false;
  const double now = round4(get_real(run, "elapsed") + STEP);
  write_real(slot(run, "elapsed"), now);
  if (BattleClock::step(m, STEP)) changed = true;

  if (Value* numbers = find(run, "numbers"); numbers && numbers->is_array()) {
    // The ones that stay move up in place, in order.
    auto& items = numbers->get_ref<Value::array_t&>();
    // With A, B and C in the list and B expired, C is swapped into B's place, kept ends at 2 and
    // the erase removes the rest.
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      Value& popup = items[i];
      const double age = get_real(popup, "age") + STEP;
      // Popups with a throw direction are gone sooner than the plain ones.
      const double life = has(popup, "throw_direction") ? 0.82 : 1.2;
      if (age >= life) continue;
      slot(popup, "age") = age;
      if (kept != i) items[kept].swap(popup);
      ++kept;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
  }

  // Between two floors only the clock and the popups move; heroes, enemies and hazards wait until
  // the new floor is spawned.
  if (const double transition = get_real(run, "transition"); transition > 0) {
    const double left = std::max(0.0, round4(transition - STEP));
    slot(run, "transition") = left;
    if (left <= 0) {
      Dungeon::spawn_floor(m);
      return commit_step(m, std::move(before), "dungeon_next_floor", {{"floor", get_int(m.dungeon, "floor")}});
    }
    release(m, std::move(before));
    return true;
  }

  if (tower_waves(run)) {
    const Value* boss = nullptr;
    if (const Value* list = find(run, "monsters"); list && list->is_array() && !list->empty()) boss = &(*list)[0];
    // The time has run out with the boss still alive. The run counts as completed if it has earned
    // gold, otherwise as a timeout.
    if (get_bool(get_object(run, "clock"), "started") && BattleClock::remaining(m) <= 0 && living(boss)) {
      Dungeon::finish_internal(m, get_real(run, "gold") > 0 ? "completed" : "timeout");
      return commit_step(m, std::move(before));
    }
    if (has(run, "tower_wave_origin")) {
      TowerGrowth037::release_legacy_waves(run);
      changed = true;
    }
  }

  // Enemies and shared systems go before the heroes, so the heroes act on this step's enemy
  // positions. Each call stands alone in its test and runs whatever the others returned.
  if (step_enemies(m)) changed = true;
  if (HeroThink::target_phase_step(m)) changed = true;
  if (Dungeon::periodic_step(m)) changed = true;
  if (BattleEssence::step(m, STEP)) changed = true;
  if (StrikePresentation::step(m, STEP, false)) changed = true;
  if (BattleLife::step(m, STEP)) changed = true;
  if (BattleMood::step(m, STEP)) changed = true;

  // By key, looked up afresh: a revive may move the unit records.
  const bool single = !has(m.dungeon, "monsters") || get_array(m.dungeon, "monsters").empty();
  std::vector<std::string> keys;
  for (const auto& [key, unit] : get_object(m.dungeon, "units").items()) keys.push_back(key);
  Turn turn;
  turn.ai = HeroThink::responsive(m);
  turn.now = elapsed(m);
  for (const std::string& key : keys) {
    Value* unit = find(slot(m.dungeon, "units"), key);
    if (!unit) continue;
    const Value* member = member_of_key(m, key);
    // A unit whose key names no member is still stepped, with an empty record in the member's
    // place.
    static const Value empty = Value::object();
    // Assumed not quiet until step_unit says otherwise, so a path that forgets to report only
    // costs a fresh look-up.
    turn.quiet = false;
    turn.own_member = member != nullptr;
    if (step_unit(m, *unit, member ? *member : empty, turn)) changed = true;
    if (!turn.quiet) turn.forget();
    // Against a single enemy the turn ends with its fall, and the heroes after the one who felled
    // it wait for the next step. With a list of enemies everyone still acts.
    if (single && !living(find(m.dungeon, "monster"))) break;
  }

  if (StrikePresentation::whale_contact_step(m)) changed = true;

  if (const Value* list = find(m.dungeon, "monsters"); list && list->is_array() && !list->empty()) {
    // The uids are collected first and each enemy is looked up again, because a kill works on the
    // run that holds this list.
    std::vector<int64_t> ready;
    for (const Value& e : *list)
      if (Dungeon::death_ready(e)) ready.push_back(get_int(e, "uid"));
    for (int64_t uid : ready) {
      if (Value* e = Dungeon::enemy_by_uid(m, uid)) {
        Dungeon::kill(m, *e);
        changed = true;
      }
    }
    const Value& enemies = get_array(m.dungeon, "monsters");
    // In a tower run the leader alone decides: once it is rewarded the floor is won, even if its
    // followers still stand.
    if (tower_waves(m.dungeon) && get_bool(enemies[0], "rewarded")) {
      // A copy, since advance_tower changes the run record in which the original lies.
      const Value boss = enemies[0];
      Dungeon::advance_tower(m, boss, Dungeon::tower_gold(m, m.dungeon));
      return commit_step(m, std::move(before), "dungeon_kill", kill_details(m));
    }
    const bool all_paid =
        std::all_of(enemies.begin(), enemies.end(), [](const Value& e) { return get_bool(e, "rewarded"); });
    // Other modes need every enemy rewarded before the victory.
    if (all_paid) {
      // The record is completed before the run is closed, so that it is part of the finished run.
      if (get_text(m.dungeon, "mode") == "quest") BattleRecords::complete_record(m);
      Dungeon::finish_internal(m, "victory");
      return commit_step(m, std::move(before), "battle_victory",
                         {{"mode", get_text(m.dungeon, "mode")}, {"kills", get_int(m.dungeon, "kills")}});
    }
    relink_monster(m);
  } else if (Dungeon::death_ready(get_object(m.dungeon, "monster"))) {
    Dungeon::kill(m);
    // The kill of a single enemy closes the step here; hazards, supplies and the time limit are
    // not looked at again until the next one.
    return commit_step(m, std::move(before), "dungeon_kill", kill_details(m));
  }

  if (Dungeon::hazards_step(m)) changed = true;
  if (BattleSupplies::supply_step(m)) changed = true;

  const bool waves_boss_down = tower_waves(m.dungeon) && [&] {
    const Value* list = find(run, "monsters");
    return list && list->is_array() && !list->empty() && !living(&(*list)[0]);
  }();
  // While a fallen boss is waiting for its reward the time limit is not resolved, so the clock
  // cannot take away a fight already won.
  if (!waves_boss_down) {
    const int resolved = BattleClock::resolve(m);
    if (resolved > 0) changed = true;
    // At 2 the step is committed at once, without the test for standing heroes.
    if (resolved == 2) return commit_step(m, std::move(before));
  }

  if (Dungeon::active(m)) {
    const Value& units = get_object(m.dungeon, "units");
    const bool standing = std::any_of(units.begin(), units.end(), [](const Value& unit) {
      // A hero who has fled does not count as standing, whatever hp it has left.
      return get_real(unit, "hp") > 0 && !text_is(unit, "phase", "fled");
    });
    if (!standing) {
      if (!has(m.dungeon, "finish_due")) {
        // Set once, when nobody stands any more, so that the end comes FINISH_DELAY later and is
        // not pushed back by each further step.
        slot(m.dungeon, "finish_due") = round4(get_real(m.dungeon, "elapsed") + FINISH_DELAY);
        changed = true;
      }
      if (get_real(m.dungeon, "elapsed") + EPS >= get_real(m.dungeon, "finish_due")) {
        const bool tower = get_text(m.dungeon, "mode") == "tower";
        // A tower run with at least one kill ends as completed even though all heroes are down.
        Dungeon::finish_internal(m, tower && get_int(m.dungeon, "kills") > 0 ? "completed" : "defeated");
        changed = true;
      }
    }
  }

  // Poses, timers and popups that merely aged do not set the flag. A step with nothing more hands
  // its snapshot back and commits nothing.
  if (changed) return commit_step(m, std::move(before));
  release(m, std::move(before));
  return true;
}

double pose_rate(const RuntimeState& m, const Value& unit) { return pose_rate_in(m, unit, phase_of(unit)); }

double visual_age(const RuntimeState& m, const Value& unit) {
  const double age = get_real(unit, "pose_age");
  // Adds the part of a step not yet run, at the pose's own rate, so the animation stays smooth
  // between steps and a held pose stays still.
  return Dungeon::active(m) ? age + get_real(m.dungeon, "fraction") * pose_rate(m, unit) : age;
}

std::string frame_key(const RuntimeState& m, const Value& unit) {
  const int64_t job = job_of(m, unit);
  const std::string clip = get_text(unit, "clip", "stand");
  static const std::pair<const char*, int64_t> COLUMNS[] = {{"stand", 1}, {"attack", 2}, {"skill", 3}, {"skill2", 4},
                                                            {"win", 5},   {"die", 6},    {"move", 7}};
  int64_t column = 0;
  for (const auto& [name, col] : COLUMNS)
    if (clip == name) column = col;
  const std::string prefix = "role" + std::to_string(job) + "_" + clip + "_";
  // A clip without a table column has just its first frame.
  if (column == 0) return prefix + "1";
  // At least one frame, or the remainder below would divide by zero.
  const int64_t count = std::max<int64_t>(1, to_int(m.number(BattleAttack::ANIMATIONS, job, column)));
  const bool fast = clip == "attack" || clip == "skill" || clip == "skill2" || clip == "move" || clip == "die";
  // Fleeing heroes are drawn at 4 frames a second, even in a clip that otherwise runs fast.
  const double fps = get_text(unit, "phase") == "flee" ? 4.0 : (fast ? 1.0 / BattleAttack::FRAME : 4.0);
  // The tiny addition keeps an age lying exactly on a frame's start from being rounded down to the
  // frame before.
  const int64_t frame = std::max<int64_t>(0, to_int(std::floor((visual_age(m, unit) + 0.0000001) * fps)));
  const bool hold = clip == "skill" || clip == "skill2" || clip == "die";
  // Frames count from 1. With 8 frames and frame at 9, a held clip stays on 8 while a looping one
  // shows 2.
  const int64_t index = 1 + (hold ? std::min(frame, count - 1) : frame % count);
  return prefix + std::to_string(index);
}

std::string monster_frame(const RuntimeState& m, const Value& enemy, double extra) {
  const int64_t id = get_int(enemy, "id");
  const int64_t count = std::max<int64_t>(1, to_int(m.number(Dungeon::ENEMIES, id, 3)));
  // A new frame every quarter of a second: at age 1.3 with 4 frames, 5 % 4 + 1 shows frame 2.
  const int64_t frame = 1 + to_int(std::floor(std::max(0.0, get_real(enemy, "age") + extra) / 0.25)) % count;
  return as_text(m.cell(Dungeon::ENEMIES, id, 17)) + std::to_string(frame);
}

double landing_y(const Value& unit, double extra) {
  if (!has(unit, "landing_age")) return get_real(unit, "y", Dungeon::GROUND_Y);
  const double from = get_real(unit, "landing_from");
  const double t = std::clamp((get_real(unit, "landing_age") + extra) / LANDING_SECONDS, 0.0, 1.0);
  // The square makes the fall speed up: after half the time a quarter of the height is gone.
  return from + (Dungeon::GROUND_Y - from) * t * t;
}

bool vertical_step(Value& unit) {
  if (!has(unit, "landing_age")) return false;
  const double age = get_real(unit, "landing_age") + STEP;
  slot(unit, "landing_age") = std::min(age, LANDING_SECONDS);
  slot(unit, "y") = landing_y(unit);
  if (age + EPS >= LANDING_SECONDS) {
    // Ends exactly on the ground, and erasing both keys marks the landing as over; a later fall
    // can then start from a clean record.
    slot(unit, "y") = Dungeon::GROUND_Y;
    unit.erase("landing_age");
    unit.erase("landing_from");
  }
  return true;
}

Point visual_point(RuntimeState& m, const Value& unit) {
  const bool running = Dungeon::active(m);
  const double extra = running ? get_real(m.dungeon, "fraction") : 0.0;
  ModelHost host(m);
  double x = BattleActionMotion::point_x(host, unit, extra);
  const std::string phase = get_text(unit, "phase");
  // Only living walkers without an attack motion are drawn ahead of their stored place.
  if (running && !has(unit, "attack_motion") && get_real(unit, "hp") > 0 &&
      (phase == "move" || phase == "wander" || phase == "flee")) {
    const Value* member = member_for(m, unit);
    const double speed = member ? HeroThink::move_speed(m, *member) : 0.0;
    const double goal = phase == "flee" ? -50.0 : get_real(unit, "target_x");
    const double rate = phase == "flee" ? FLEE_SPEED : (frozen(m, unit) ? 0.3 : 1.0);
    // Uses the same speed and frost factor as walk, so the drawn figure meets the stored position
    // when the next step runs.
    const double reach = speed * extra * rate;
    x = goal > x ? std::min(goal, x + reach) : std::max(goal, x - reach);
  }
  return {x - Dungeon::camera_offset(m), landing_y(unit, extra) - BattleMood::jump_height(unit, extra)};
}

int visual_facing(const RuntimeState& m, const Value& unit) {
  const std::string phase = get_text(unit, "phase");
  if (phase == "flee" || phase == "fled") return -1;
  // Anything below 0 becomes -1 and the rest 1. This side also serves a standing hero that has no
  // enemy to look at.
  const int death = get_real(unit, "death_facing", 1) < 0 ? -1 : 1;
  if (phase == "dead" || phase == "revive") return death;
  if (phase == "attack" && has(unit, "attack_facing")) return get_real(unit, "attack_facing") < 0 ? -1 : 1;
  if (phase == "move" || phase == "wander") return get_real(unit, "target_x") < get_real(unit, "x") ? -1 : 1;
  if (!battle_links::enemy_for(m, unit)) return death;
  return get_real(unit, "x") > battle_links::aim_position_x(m, unit) ? -1 : 1;
}

void cancel_action(Value& unit) {
  unit.erase("attack_holding");
  unit.erase("attack_recovery");
  unit.erase("attack_facing");
  // A hero stopped in mid-air must come down from its present height. One already landing is left
  // alone, since setting its age to 0 again would restart the fall.
  if (get_real(unit, "y", Dungeon::GROUND_Y) != Dungeon::GROUND_Y && !has(unit, "landing_age")) {
    slot(unit, "landing_age") = 0.0;
    slot(unit, "landing_from") = get_real(unit, "y");
  }
}

void finish_attack(RuntimeState& m, Value& unit, const Value& member) {
  if (HeroThink::responsive(m)) {
    // Remembered before the thinking starts, because that may replace the clip.
    const std::string clip = get_text(unit, "clip");
    if (clip == "attack" || clip == "skill" || clip == "skill2") slot(unit, "ai_last_clip") = clip;
  }
  cancel_action(unit);
  HeroThink::begin_thinking(m, unit, member);
}

}  // namespace tovel::BattleStep
