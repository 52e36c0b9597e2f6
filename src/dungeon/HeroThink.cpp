/*
 * Runs a hero's decision cycle on the unit record: begin_thinking sets the pose, activate_ready
 * picks an aim and starts the timer once the battle is ready, and choose_action turns the finished
 * thought into death, sleep, more thinking, rest, a supply, a walk or an attack. The phase, timer,
 * think_period and think_pending fields carry the state between calls. Responsive runs judge
 * targets and skills through hero_ai and HeroBattleTactics, while plain runs rely on weighted
 * draws. All draws come from the run's shared generator, so adding, removing or reordering one
 * changes every later result.
 */
#include "dungeon/HeroThink.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Rng.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleDecisionParameters.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/BattleSupplies.hpp"
#include "dungeon/BattleSnapshotCommon.hpp"
#include "dungeon/BattleStepHooks.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/HeroBattleAI.hpp"
#include "dungeon/HeroTactics.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "dungeon/VisualObjects.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::HeroThink {
namespace {

using BattleAttack::JOBS;
using BattleAttack::TRAITS;

double trait(const RuntimeState& m, const Value& member, int64_t id) {
  return BattleTraitParameters::value(m, member, id);
}

double encouragement(const RuntimeState& m) { return BattleMood::encouragement(m); }

double elapsed(const RuntimeState& m) { return get_real(m.dungeon, "elapsed"); }

double raw_cell(const Value& member, int64_t cell) { return as_real(get(get(member, "raw"), cell)); }

// Restarts pose_age even when the pose stays the same. repeat_thinking writes phase and clip
// itself, so that the age runs on through repeated thoughts.
void set_pose(Value& unit, const char* phase, const char* clip) {
  slot(unit, "phase") = phase;
  slot(unit, "clip") = clip;
  slot(unit, "pose_age") = 0.0;
}

// Aims the unit at the shared target rule's pick among the run's targets,
// weighing the teammates already aimed at each; false when none.
bool retarget(RuntimeState& m, Value& unit, double reach) {
  std::vector<const Value*> team;
  // The unit itself is in this list; the target rule leaves it out by uid.
  for (const auto& [key, u] : get_object(m.dungeon, "units").items()) team.push_back(&u);
  const Value* pick = hero_ai::target(Dungeon::target_pool(m), unit, reach, team);
  if (!pick) return false;
  slot(unit, "enemy_uid") = get_int(*pick, "uid");
  return true;
}

int64_t units_count(const RuntimeState& m) {
  return static_cast<int64_t>(get_object(m.dungeon, "units").size());
}

bool dead_or_gone(const std::string& phase) {
  return phase == "dead" || phase == "revive" || phase == "flee_wait" || phase == "flee" || phase == "fled";
}

}  // namespace

bool responsive(const RuntimeState& m) { return get_bool(m.dungeon, "hero_ai_enabled"); }

double action_probability(const RuntimeState& m, const Value& member) {
  // Responsive heroes act on at least 18% of their thoughts, however low the computed chance is.
  if (responsive(m))
    return std::max(1800.0, BattleDecisionParameters::preview_idle(m, member));
  return BattleDecisionParameters::value(m, member, "idle");
}

double sleep_probability(const RuntimeState& m, const Value& member) {
  return BattleDecisionParameters::value(m, member, "sleep");
}

double move_speed(RuntimeState& m, const Value& member) {
  return std::max(0.0, RoleActorParameters::value(m, member));
}

double attack_reach(const RuntimeState& m, const Value& member, const std::string& clip) {
  // Each clip has its own reach column in the job table, and an unknown clip name gets the plain
  // attack's.
  const int64_t column = clip == "skill" ? 14 : (clip == "skill2" ? 15 : 13);
  return std::max(1.0, m.number(JOBS, as_int(get(member, "role")), column));
}

// Draws hundredths of a second between two bounds. Encouragement lowers the low bound, from 150 at
// 0 to 50 at 220, and iq lowers the high one, from 600 at 0 to 100 when it equals the constant. A
// draw of 200 without the trait is 2 seconds: a plain hero waits all of it, a responsive one 0.68,
// and one recovering from an attack 1.2.
double think_time(RuntimeState& m, const Value& member, const std::string& recovery_clip) {
  const double iq = raw_cell(member, 6) + Gear::equipment_sum(m, as_int(get(member, "uid")), 11) + Growth::rune(m, 4);
  const double low = 50 + 100 * (ENCOURAGEMENT_SCALE - encouragement(m)) / ENCOURAGEMENT_SCALE;
  const double high = 100 + 500 * (1 - iq / std::max(1.0, m.constant(55)));
  const double R = static_cast<double>(BattleAttack::roll_legacy_integer(m.rng, low, high));
  const double period = std::max(STEP, R / 100 * (1 + trait(m, member, 37)));
  if (!recovery_clip.empty()) return hero_ai::recovery_period(period, recovery_clip);
  if (responsive(m)) return hero_ai::think_period(period);
  return period;
}

namespace {

// activate_thinking once its thinker and a ready fight are known.
void activate_ready(RuntimeState& m, Value& unit, const Value& member) {
  if (responsive(m)) {
    retarget(m, unit, attack_reach(m, member, "attack"));
    battle_links::remember_aim(m, unit);
    // The last clip turns this thought into a recovery pause; when it is absent the text is empty
    // and the ordinary pause applies. It is erased below so that one attack lengthens one thought.
    const double period = think_time(m, member, get_text(unit, "ai_last_clip"));
    slot(unit, "think_period") = period;
    slot(unit, "timer") = period;
    slot(unit, "think_pending") = false;
    unit.erase("ai_last_clip");
    return;
  }
  pick_entry_target(m, unit);
  battle_links::remember_aim(m, unit);
  const double period = think_time(m, member);
  slot(unit, "think_period") = period;
  slot(unit, "timer") = period;
  slot(unit, "think_pending") = false;
}

}  // namespace

void activate_thinking(RuntimeState& m, Value& unit, const Value& member) {
  // A unit that has left the think phase keeps its timer, and before the battle is ready nothing
  // is drawn.
  if (!text_is(unit, "phase", "think") || !Dungeon::battle_ready(m)) return;
  activate_ready(m, unit, member);
}

void begin_thinking(RuntimeState& m, Value& unit, const Value& member) {
  unit.erase("ai_evading");
  unit.erase("tower_wait_wander");
  set_pose(unit, "think", "stand");
  slot(unit, "hits") = Value::array();
  // Marks the thought as not yet timed. If the battle is not ready, the unit stays like this with
  // timer 0 until activate_thinking gives it an aim and a period.
  slot(unit, "think_pending") = true;
  unit.erase("think_period");
  slot(unit, "timer") = 0.0;
  if (Dungeon::battle_ready(m)) activate_ready(m, unit, member);
}

// Starts the same period again without a new draw.
void repeat_thinking(Value& unit) {
  if (!has(unit, "think_period")) slot(unit, "think_period") = std::max(STEP, get_real(unit, "timer"));
  slot(unit, "think_pending") = false;
  slot(unit, "phase") = "think";
  slot(unit, "clip") = "stand";
  // Time overrun is taken off the next round, so no time is lost between steps: a period of 0.68
  // with the timer at -0.01 restarts at 0.67. Time still left on the timer is not added.
  slot(unit, "timer") = std::max(0.0, get_real(unit, "think_period") + std::min(0.0, get_real(unit, "timer")));
}

void pick_entry_target(RuntimeState& m, Value& unit) {
  const auto pool = battle_links::selection_pool(m);
  // Leaves before the draw, so an empty pool costs no random number and the old enemy_uid stays.
  if (pool.empty()) return;
  const int64_t index = m.rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1);
  slot(unit, "enemy_uid") = get_int(*pool[static_cast<size_t>(index)], "uid");
}

// Waits for the full set of enemies, then gives every unit a new random target once. The state
// goes from waiting (due 0) to scheduled (due above 0) to entered, which is final here. Returns
// true when the record changed.
bool target_phase_step(RuntimeState& m) {
  if (responsive(m)) return false;
  Value& run = m.dungeon;
  // A run without this record counts as already entered, so its targets are not drawn again.
  if (!has(run, "target_phase")) {
    slot(run, "target_phase") = {{"entered", true}, {"due", 0.0}};
    return true;
  }
  Value& phase = run["target_phase"];
  if (get_bool(phase, "entered")) return false;
  const size_t expected = std::max<size_t>(1, Dungeon::enemies(m).size());
  const double now = elapsed(m);
  // Opens from 4 seconds on, once the selection pool holds at least as many as the enemy list. The
  // small margin absorbs rounding in the summed clock.
  const bool open = now + 0.000001 >= 4.0 && battle_links::selection_pool(m).size() >= expected;
  const double due = get_real(phase, "due");
  if (!open) {
    // The pool shrank while the entry was scheduled, so the appointment is cancelled and a full
    // second must pass again after it refills.
    if (due > 0) {
      slot(phase, "due") = 0.0;
      return true;
    }
    return false;
  }
  if (due <= 0) {
    // One second ahead, rounded to four decimals: opening at 4.02 makes it due at 5.02.
    slot(phase, "due") = std::round((now + 1) * 10000) / 10000;
    return true;
  }
  if (now + 0.000001 < due) return false;
  slot(phase, "entered") = true;
  slot(phase, "due") = 0.0;
  for (auto& [key, unit] : run["units"].items()) pick_entry_target(m, unit);
  return true;
}

// Fills in fields that a run record may lack, without drawing random numbers. Fields already
// present are kept, so a second call on the same state finds nothing more to add for them.
bool initialize_think_clocks(RuntimeState& m) {
  if (!Dungeon::active(m)) return false;
  bool changed = false;
  if (!has(m.dungeon, "target_phase")) {
    slot(m.dungeon, "target_phase") = {{"entered", true}, {"due", 0.0}};
    changed = true;
  }
  Value* units = find(m.dungeon, "units");
  if (!units || !units->is_object()) return changed;
  for (auto& [key, unit] : units->items()) {
    const bool pending = get_bool(unit, "think_pending");
    // Takes the time left as the whole period. Units still pending are skipped because
    // activate_ready will set theirs.
    if (get_text(unit, "phase") == "think" && !pending && !has(unit, "think_period")) {
      slot(unit, "think_pending") = false;
      slot(unit, "think_period") = std::max(STEP, get_real(unit, "timer"));
      changed = true;
    }
    if (!has(unit, "enemy_uid") && !pending) {
      if (const Value* e = battle_links::enemy_for(m, unit); e && get_int(*e, "uid") > 0) {
        slot(unit, "enemy_uid") = get_int(*e, "uid");
        changed = true;
      }
    }
    // A unit already past thinking needs a remembered aim position, so the enemy's present x
    // stands in for it.
    if (get_text(unit, "phase") != "think" && !has(unit, "aim_x")) {
      if (const Value* e = battle_links::enemy_for(m, unit)) {
        slot(unit, "aim_x") = get_real(*e, "x");
        changed = true;
      }
    }
  }
  return changed;
}

void rest(Value& unit) {
  set_pose(unit, "rest", "sleep");
  slot(unit, "timer") = 1.0;
}

void brace(RuntimeState& m, Value& unit) {
  // Works on the timer repeat_thinking has just set, so it must be called after it. A pause of 0.3
  // is stretched to 0.65 and one of 2 is cut to 1.3, and ai_brace_until marks the same moment on
  // the run's clock.
  const double duration = std::clamp(get_real(unit, "timer"), 0.65, 1.3);
  slot(unit, "timer") = duration;
  slot(unit, "ai_brace_until") = elapsed(m) + duration;
  VisualObjects::hint(m, 160, unit);
}

// Makes one decision for a unit whose thought is over. The checks run from heart to sleep to
// hesitation to tactic, and the first that applies ends the call. A unit that is down, fleeing or
// without a ready battle is left untouched and costs no draw.
void choose_action(RuntimeState& m, Value& unit, const Value& member) {
  if (!Dungeon::active(m) || !(get_real(unit, "hp") > 0)) return;
  const std::string phase = get_text(unit, "phase");
  if (dead_or_gone(phase) || !Dungeon::battle_ready(m)) return;
  const bool ai = responsive(m);
  if (phase == "think") battle_links::remember_aim(m, unit);

  // Both rolls are taken before either is judged, so the heart check comes first while the sleep
  // roll keeps its earlier place in the draw order.
  const int64_t sleep_roll = m.rng.randi_range(1, 10000);
  const int64_t heart_roll = m.rng.randi_range(1, 10000);
  double risk = trait(m, member, 48);
  if (ai && risk > 0) {
    // The trait's chance is scaled to the seconds gathered since the last check, then the count is
    // cleared so that no time is charged twice. With no exposure the risk is 0, which a roll of at
    // least 1 cannot meet.
    risk = hero_ai::heart_risk(risk, get_real(unit, "ai_decision_exposure"));
    unit.erase("ai_decision_exposure");
  }
  if (static_cast<double>(heart_roll) <= risk) {
    // Damage equal to all remaining hit points goes through the common hurt path instead of
    // setting the phase here.
    BattleAttack::hurt(m, unit, get_real(unit, "hp"), true);
    return;
  }
  if (static_cast<double>(sleep_roll) <= sleep_probability(m, member) &&
      get_real(unit, "ai_awake_until") <= elapsed(m)) {
    set_pose(unit, "sleep", "sleep");
    slot(unit, "timer") = static_cast<double>(ai ? m.rng.randi_range(2, 4) : m.rng.randi_range(5, 15));
    m.queue_sound_id(6);
    return;
  }
  const bool decisive = Growth::chance(m, action_probability(m, member));
  // A responsive hero may hesitate three times in a row; the next thought acts even if the chance
  // fails. A plain hero has no such limit.
  if (!decisive && (!ai || get_int(unit, "ai_hesitations") < HESITATION_LIMIT)) {
    if (ai) {
      slot(unit, "ai_hesitations") = get_int(unit, "ai_hesitations") + 1;
      repeat_thinking(unit);
      // Caps the repeated pause at 0.55 seconds while think_period keeps its full length.
      slot(unit, "timer") = std::min(get_real(unit, "timer"), HESITATION_CAP);
    } else {
      repeat_thinking(unit);
      // A plain hero that hesitates has a 60% chance to stroll to a random spot instead of
      // standing still.
      if (Growth::chance(m, 6000)) {
        set_pose(unit, "wander", "move");
        slot(unit, "target_x") = static_cast<double>(m.rng.randi_range(200, 1300));
        BattleMood::moved(m, unit, member);
      }
    }
    return;
  }
  if (ai) unit.erase("ai_hesitations");
  m.rng.randi_range(1, 220);  // kept: the draw order of older runs has it

  const Value& raw = get(member, "raw");
  const double weights[4] = {as_real(get(raw, 39)), as_real(get(raw, 40)), as_real(get(raw, 41)),
                             as_real(get(raw, 42))};
  const int64_t tactic_roll = m.rng.randi_range(1, 10000);
  int64_t action = 3;
  double first = 0, second = 0;
  const int64_t job = as_int(get(member, "role"));
  if (ai) {
    const double cap = BattleAttack::stamina_recovery_cap(m);
    const Value costs = get_array(BattleAttack::stamina_parameters(m, unit, member), "costs");
    const double stamina = get_real(unit, "stamina");
    const Value* enemy = battle_links::enemy_for(m, unit);
    const Value& target = enemy ? *enemy : null_value();
    // Costs 1 and 2 belong to the first and second skill. A skill the hero cannot pay for keeps
    // utility 0, and if both stay 0 the skill action becomes an attack.
    if (stamina >= as_real(get(costs, 1)))
      first = HeroBattleTactics::skill_utility(m, unit, member, to_int(m.number(JOBS, job, 11)), target, cap);
    if (stamina >= as_real(get(costs, 2)))
      second = HeroBattleTactics::skill_utility(m, unit, member, to_int(m.number(JOBS, job, 12)), target, cap);
    action = HeroBattleTactics::deliberate_action(m, unit, member, cap, first + second > 0, tactic_roll);
    // HOLD: stamina is too high for a rest, so the hero thinks on with its guard up.
    if (action < 0) {
      repeat_thinking(unit);
      brace(m, unit);
      return;
    }
  } else {
    double sum = 0;
    for (int64_t i = 0; i < 4; ++i) {
      sum += weights[i];
      if (static_cast<double>(tactic_roll) <= sum) {
        action = i;
        break;
      }
    }
  }
  // From encouragement 150 a rest is replaced by an attack or a skill in proportion to their
  // weights: 3000 and 1000 make it an attack three times in four. This also covers a roll beyond
  // the sum of the weights, which left the action at rest.
  if (action == 3 && encouragement(m) >= 150 && weights[0] + weights[2] > 0)
    action = BattleAttack::roll_legacy_integer(m.rng, 1, weights[0] + weights[2]) <= weights[0] ? 0 : 2;
  if (action == 3) {
    rest(unit);
    return;
  }
  if (action == 1) {
    // A supply that cannot be started becomes a plain attack, so the turn is not lost.
    if (BattleSupplies::begin(m, unit)) return;
    action = 0;
  }
  // Stands after the supply branch, so an exhausted hero can still use a supply but neither
  // attacks nor casts.
  if (get_real(unit, "stamina") <= 0) {
    rest(unit);
    return;
  }

  int64_t skill = 0;
  std::string clip = "attack";
  if (action == 2) {
    // This local hides the slot() helper until the block ends, so unit fields cannot be set
    // through it here.
    int64_t slot = -1;
    if (ai) {
      const int64_t roll = m.rng.randi_range(1, 10000);
      slot = HeroBattleTactics::select_skill(m, member, first, second, roll);
    } else {
      slot = Growth::chance(m, m.number(JOBS, job, 16)) ? 0 : 1;
    }
    if (slot == 0 || slot == 1) {
      const int64_t id = to_int(m.number(JOBS, job, 11 + slot));
      // If any of these tests fails, skill stays 0 and clip stays "attack", so the hero strikes
      // normally.
      if (id > 0 && !(m.number(TRAITS, id, 17) > 0) && Growth::find_slot(raw, id) >= 0) {
        skill = id;
        clip = slot == 0 ? "skill" : "skill2";
      }
    }
  }
  const double reach = std::max(1.0, std::trunc(attack_reach(m, member, clip)));

  if (ai) {
    // Aims again because the chosen clip may reach farther or less far than the attack reach used
    // when thinking began.
    retarget(m, unit, reach);
    const Value* enemy = battle_links::enemy_for(m, unit);
    if (enemy) slot(unit, "aim_x") = get_real(*enemy, "x");
    slot(unit, "skill") = skill;
    slot(unit, "attack_clip") = clip;
    const double x = get_real(unit, "x");
    // Without an enemy the distance counts as 0, so begin_attack is called where the hero stands.
    const double ex = enemy ? get_real(*enemy, "x") : x;
    if (std::fabs(x - ex) <= reach || HeroBattleTactics::support_from_position(skill)) {
      BattleAttack::begin_attack(m, unit, member);
      return;
    }
    // The uid picks the lane, so a hero keeps its spacing as long as the party stays below or at
    // least three. With reach 100, uid 1 and three units it stops about 89 from the enemy.
    slot(unit, "target_x") = hero_ai::approach_x(x, ex, reach, hero_ai::formation_lane(get_int(unit, "uid"), units_count(m)));
    set_pose(unit, "move", "move");
    BattleMood::moved(m, unit, member);
    return;
  }

  const Value* enemy = battle_links::enemy_for(m, unit);
  if (!enemy) {
    begin_thinking(m, unit, member);
    return;
  }
  const int64_t side = m.rng.randi_range(0, 1);
  // The same draw means opposite sides for an attack and a skill: 0 sends an attacker to the right
  // and a caster to the left.
  const bool right = skill == 0 ? side == 0 : side == 1;
  const int64_t r = to_int(reach);
  // Stands between half the reach and all of it from the aim, so the target is within reach on
  // arrival if it has not moved.
  const double offset = static_cast<double>(m.rng.randi_range(to_int(std::ceil(reach * 0.5)), r));
  const double aim = battle_links::aim_position_x(m, unit);
  slot(unit, "aim_x") = aim;
  // Keeps the hero on the floor: an aim at 1350 with offset 80 ends at 1400.
  const double destination = right ? std::min(aim + offset, 1400.0) : std::max(100.0, aim - offset);
  slot(unit, "skill") = skill;
  slot(unit, "attack_clip") = clip;
  slot(unit, "target_x") = std::ceil(destination);
  set_pose(unit, "move", "move");
  BattleMood::moved(m, unit, member);
  // A hero already within 1 of its place attacks at once. The phase was set to "move" just above,
  // so testing it matters only if moved changed it.
  if (get_text(unit, "phase") == "move" && std::fabs(get_real(unit, "x") - get_real(unit, "target_x")) < 1)
    BattleAttack::begin_attack(m, unit, member);
}

}  // namespace tovel::HeroThink
