/*
 * Carries the party's nerves through a dungeon run: cheering, courage, panic and flight. `entered`
 * prepares the records, then `step` ages them by its delta and calls `collapse` when a roll falls
 * at or under `threshold`. From there the unit's phase takes the hero from "flee_wait" through
 * "flee" to "fled", and the last departure sets `finish_due`. The mood record's `escaped_uid`
 * names the hero in focus and holds back further collapses meanwhile. Loops hold units by pointer
 * or reference, so new keys must enter the run before or after them, not during.
 */
#include "dungeon/BattleMood.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleLife.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/BattlePartyParameters.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "dungeon/VisualObjects.hpp"
#include "heroes/Growth.hpp"
#include "model/DataColumns.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::BattleMood {
namespace {

using battle_units::EPS;
using battle_units::run_time;

constexpr const char* TRAITS = "2_角色特性配置表_Table";
constexpr double CANVAS_W = 750.0;
constexpr double CANVAS_H = 1334.0;

double trait(const RuntimeState& m, const Value* member, int64_t id) {
  return member ? BattleTraitParameters::value(m, *member, id) : 0.0;
}

double fixed_amount(const RuntimeState& m, int64_t trait_id) { return m.number(TRAITS, trait_id, 12); }

double courage_cap(const RuntimeState& m) { return m.constant(23); }

double member_courage(const Value& member) { return as_real(get(get(member, "raw"), member_cell::COURAGE)); }

Value fresh_mood() {
  return {{"encouragement", 0.0}, {"decay_clock", 0.0}, {"escaped_uid", 0}, {"continuous", 0},
          {"continuous_clock", 0.0}};
}

Value& mood(RuntimeState& m) { return slot(m.dungeon, "mood"); }

// The pointers reach into the run's own unit records, so they hold only until a key is added to
// the run or to the units map.
std::vector<Value*> unit_list(RuntimeState& m) {
  std::vector<Value*> out;
  if (Value* units = battle_units::units(m))
    for (auto& [key, u] : units->items()) out.push_back(&u);
  return out;
}

bool someone_standing(const RuntimeState& m) {
  for (const auto& [key, u] : get_object(m.dungeon, "units").items())
    if (battle_units::alive(u) && !battle_units::fled(u)) return true;
  return false;
}

// Fleeing heroes run at their walking pace (the data check keeps trait 58
// below 1, so every warrior walks).
double flee_speed(RuntimeState& m, const Value* member) {
  return member ? std::max(0.0, RoleActorParameters::value(m, *member)) * FLEE_SPEED : 0.0;
}

void source_notice(RuntimeState& m, int64_t id, const std::string& name) {
  m.queue_presentation({{"kind", "source_notice"}, {"id", id}, {"values", Value::array({name})}});
}

// A whole draw bound from a real table amount.
int64_t whole_bound(double v) { return std::max<int64_t>(1, to_int(v)); }

}  // namespace

void initialize(RuntimeState& m) {
  if (!battle_units::running(m)) return;
  if (!get(m.dungeon, "mood").is_object()) slot(m.dungeon, "mood") = fresh_mood();
  const double now = run_time(m);
  Value::object_t* units = battle_units::unit_records(m);
  if (!units) return;
  size_t due_at = 0;
  for (auto& [key, unit] : *units) {
    // `mood_due` marks a unit as already set up. Later calls therefore make no draws for it and
    // keep its clocks, which lets `encourage`, `collapse` and `step` call this freely.
    if (find_near(unit, due_at, "mood_due")) continue;
    Value* u = &unit;
    slot((*u), "mood_due") = now + static_cast<double>(m.rng.randi_range(8, 12));
    // The first collapse roll comes 45 to 60 seconds from now (30 plus a draw of 15 to 30); `step`
    // spaces the later ones by the draw alone.
    slot((*u), "collapse_due") = now + 30.0 + static_cast<double>(m.rng.randi_range(15, 30));
    slot((*u), "collapse_range") = 10000;
    slot((*u), "pressure") = record_number(get_real(*u, "pressure"));
    slot((*u), "calm_clock") = 0.0;
    slot((*u), "hope_clock") = 0.0;
    const Value* member = battle_units::member_of(m, *u);
    // Courage is copied at setup, and `threshold` prefers this copy to the member's cell. Courage
    // changed later in the run leaves the collapse odds of this unit as they were.
    slot((*u), "collapse_courage") = record_number(member ? member_courage(*member) : 0.0);
  }
}

bool encourage(RuntimeState& m, double x, double y) {
  if (m.read_only) return m.fail(RuntimeState::SAVE_NOT_WRITABLE);
  if (!battle_units::running(m)) return m.fail("当前没有进行中的战斗");
  if (BattleClock::pending(m)) return m.fail("时间已到，正在结算");
  initialize(m);
  if (!someone_standing(m)) return m.fail("没有可以鼓励的勇者");
  Value& md = mood(m);
  // The last tap before the cap is cut short: 210 plus 15 gives 220.
  const double value = std::min(ENCOURAGEMENT_CAP, get_real(md, "encouragement") + ENCOURAGEMENT_PER_TAP);
  slot(md, "encouragement") = record_number(value);
  slot(m.dungeon, "likes") = get_int(m.dungeon, "likes") + 1;
  // On a view wider than the canvas the overhang is split between both sides: a visible width of
  // 850 gives a margin of 50, so x may run from -50 to 800. The default point of -1, -1 fails the
  // test on y and draws no heart.
  const double margin = std::max(0.0, m.view_visible_width - CANVAS_W) / 2.0;
  if (std::isfinite(x) && std::isfinite(y) && x >= -margin && x <= CANVAS_W + margin && y >= 0 && y <= CANVAS_H) {
    ModelHost host(m);
    VisualObjects::heart(host, {x, y});
    m.flush_presentations();
  }
  m.last_error.clear();
  return true;
}

double encouragement(const RuntimeState& m) { return get_real(get_object(m.dungeon, "mood"), "encouragement"); }

int64_t like_count(const RuntimeState& m) { return get_int(m.dungeon, "likes"); }

double aura(const RuntimeState& m, int64_t id) { return BattlePartyParameters::value(m, id); }

void courage(RuntimeState& m, Value& member, double amount) {
  Value* raw = find(member, "raw");
  // A member whose raw cells are missing or too short is left alone, because the write below
  // indexes the cell directly.
  if (!raw || !raw->is_array() || static_cast<int64_t>(raw->size()) <= member_cell::COURAGE) return;
  // The cap is raised to at least 0 because `std::clamp` needs its upper bound not to lie below
  // the lower one.
  const double v = std::clamp(member_courage(member) + amount, 0.0, std::max(0.0, courage_cap(m)));
  (*raw)[member_cell::COURAGE] = record_number(v);
  // The named field repeats the raw cell, so both have to be written together.
  slot(member, "courage") = v;
}

void entered(RuntimeState& m) {
  if (!battle_units::running(m)) return;
  initialize(m);
  // The run's battle records exist from the start: adding a key to the run
  // later would move the units that the step holds while it calls us.
  if (!has(m.dungeon, "likes")) slot(m.dungeon, "likes") = 0;
  BattleEssence::initialize(m);
  BattleLife::initialize(m);
  std::vector<Value*> units = unit_list(m);
  // The order of units and of the trait rolls within a unit decides which draw goes where, so
  // reordering them changes the outcome of the same seed.
  for (Value* u : units) {
    Value* member = battle_units::member_of(m, *u);
    if (Growth::chance(m, trait(m, member, 21)) && member) courage(m, *member, fixed_amount(m, 21));
    if (Growth::chance(m, trait(m, member, 51)) && member) courage(m, *member, -fixed_amount(m, 51));
    if (Growth::chance(m, trait(m, member, 75))) {
      // Any unit can be picked, the holder of trait 75 included. The list cannot be empty inside
      // its own loop, so the upper bound is at least 0.
      const int64_t pick = m.rng.randi_range(0, static_cast<int64_t>(units.size()) - 1);
      const int64_t loss = m.rng.randi_range(1, whole_bound(fixed_amount(m, 75)));
      if (Value* victim = battle_units::member_of(m, *units[static_cast<size_t>(pick)]))
        courage(m, *victim, -static_cast<double>(loss));
    }
    // Trait 77 takes a share of the hp in the member's cell, not of the unit's present hp: 0.2
    // with a cell of 500 starts the hero at 400. A share above 1 stops at 0.
    const double t77 = trait(m, member, 77);
    if (t77 > 0 && member)
      slot((*u), "hp") = record_number(std::max(0.0, (1.0 - t77) * as_real(get(get(*member, "raw"), member_cell::HP))));
  }
}

double threshold(const RuntimeState& m, const Value& unit) {
  const int64_t at = m.member_index(get_int(unit, "uid"));
  // A unit without a member reads from the shared null value, so the lookups below need no branch
  // of their own.
  const Value& member = at < 0 ? null_value() : m.members[static_cast<size_t>(at)];
  const double held = has(unit, "collapse_courage") ? get_real(unit, "collapse_courage") : member_courage(member);
  const double base = (100.0 - held + get_real(unit, "pressure")) / 200.0 * 1500.0 - aura(m, 66) +
                      get_real(get_object(m.dungeon, "mood"), "continuous") / 10.0;
  const Value& raw = get(member, "raw");
  const double multiplier =
      std::max(0.0, 1.0 + Growth::trait_value(m, raw, 91) - Growth::trait_value(m, raw, 82));
  // The result stays within the range being rolled. The upper bound is at least 1 because hits and
  // other heroes' panics can push `collapse_range` to zero or below.
  return std::clamp(base * multiplier, 0.0, std::max(1.0, get_real(unit, "collapse_range", 10000.0)));
}

void collapse(RuntimeState& m, Value& unit) {
  initialize(m);
  // While one hero holds the focus nobody else may panic, since `escaped_uid` has room for a
  // single hero.
  if (focus_unit(m)) return;
  const std::string phase = get_text(unit, "phase");
  if (phase == "revive" || phase == "dead" || phase == "flee_wait" || phase == "flee" || phase == "fled") return;
  if (!battle_units::alive(unit)) return;
  // Whatever the hero was doing is dropped before the phase changes, so that no attack or supply
  // waits on a hero who is about to run.
  BattleStep::cancel_action(unit);
  unit.erase("attack_motion");
  unit.erase("pending_supply");
  const int64_t uid = get_int(unit, "uid");
  // `focus_unit` needs both this uid and the phase "flee_wait" set below; either one alone gives
  // no focus.
  mood(m)["escaped_uid"] = uid;
  slot(unit, "phase") = "flee_wait";
  slot(unit, "clip") = "stand";
  slot(unit, "pose_age") = 0.0;
  slot(unit, "timer") = FLEE_WAIT;
  slot(unit, "hits") = Value::array();
  m.set_data_value(data_row::COLLAPSES, m.data_value(data_row::COLLAPSES) + 1);
  for (Value* other : unit_list(m)) {
    if (get_int(*other, "uid") == uid) continue;
    const Value* member = battle_units::member_of(m, *other);
    const double range = get_real(*other, "collapse_range", 10000.0);
    // Panic spreads by shrinking the range the others roll in: 10000 becomes 8500, or 7750 with
    // 0.5 in trait 92. The threshold is mostly unaffected by that, so a smaller range makes a
    // collapse more likely.
    slot((*other), "collapse_range") = record_number(range - 1500.0 * (1.0 + trait(m, member, 92)));
  }
  Dungeon::log_line(m, battle_units::name_of(battle_units::member_of(m, uid)) + "崩溃了，准备逃离战场", uid, "panic");
}

void moved(RuntimeState& m, Value& unit, const Value& member) {
  const double t46 = BattleTraitParameters::value(m, member, 46);
  if (t46 > 0) BattleAttack::hurt(m, unit, t46, true);
  if (Growth::chance(m, BattleTraitParameters::value(m, member, 23)))
    slot(unit, "stamina") = record_number(battle_units::half_up(get_real(unit, "stamina") + fixed_amount(m, 23)));
}

void got_hit(RuntimeState& m, Value& unit, const Value& member) {
  const double range = get_real(unit, "collapse_range", 10000.0);
  // No lower limit is applied here; `step` and `threshold` raise the range to at least 1 when they
  // use it.
  slot(unit, "collapse_range") = record_number(range - BattleTraitParameters::value(m, member, 40));
}

// The uid alone is not enough: a hero who died or was otherwise moved out of "flee_wait" no longer
// counts, even before `step` resets the field.
const Value* focus_unit(const RuntimeState& m) {
  if (!battle_units::running(m)) return nullptr;
  const int64_t uid = get_int(get_object(m.dungeon, "mood"), "escaped_uid");
  if (uid == 0) return nullptr;
  const Value* unit = find(get_object(m.dungeon, "units"), std::to_string(uid));
  return unit && get_text(*unit, "phase") == "flee_wait" ? unit : nullptr;
}

double jump_height(const Value& unit, double extra) {
  if (get_text(unit, "phase") != "flee_wait") return 0.0;
  // The timer counts down, so this is the time since the panic began, less a rest of 0.3 seconds.
  // Two hops of 0.4 seconds follow, which end 1.1 seconds into the panic.
  const double age = FLEE_WAIT - get_real(unit, "timer") + extra - 0.3;
  if (age < 0 || age >= 0.8) return 0.0;
  const double part = std::fmod(age, 0.4);
  // The rise slows towards the top and the fall is linear: 0.1 seconds into a hop the height is
  // 23.25, at 0.2 it peaks at 31, and at 0.3 it is down to 15.5.
  if (part < 0.2) {
    const double k = 1.0 - part / 0.2;
    return 31.0 * (1.0 - k * k);
  }
  return 31.0 * (0.4 - part) / 0.2;
}

bool step(RuntimeState& m, double delta) {
  if (!battle_units::running(m)) return false;
  bool changed = !get(m.dungeon, "mood").is_object();
  initialize(m);
  Value& md = mood(m);
  // Releases a focus whose hero left "flee_wait" by another way, such as death; otherwise the uid
  // would linger in the record.
  if (get_int(md, "escaped_uid") != 0 && !focus_unit(m)) {
    slot(md, "escaped_uid") = 0;
    changed = true;
  }
  if (text_is(m.dungeon, "mode", "quest") && get_bool(m.dungeon, "armed")) {
    double clock = get_real(md, "continuous_clock") + delta;
    const double whole = std::floor(clock + EPS);
    if (whole >= 1) {
      slot(md, "continuous") = get_int(md, "continuous") + to_int(whole);
      changed = true;
    }
    // The EPS above can count a second slightly early, which leaves a tiny negative rest. The
    // clamp holds it at 0 and keeps the clock below a full second.
    battle_units::set_number(slot(md, "continuous_clock"), std::clamp(clock - whole, 0.0, 0.999999));
  }
  double decay = get_real(md, "decay_clock") + delta;
  if (decay + EPS >= 0.1) {
    // The clock restarts from 0 and does not keep the excess, so one call drains the meter at most
    // once however large the delta.
    decay = 0.0;
    const double value = get_real(md, "encouragement");
    if (value > 0) {
      double sum = 0.0;
      int64_t warriors = 0;
      for (const Value& member : m.members) {
        if (get_int(member, "kind") != 1) continue;
        sum += member_courage(member);
        ++warriors;
      }
      const double mean = warriors > 0 ? sum / static_cast<double>(warriors) : 0.0;
      // Braver parties lose their cheer more slowly. With a courage cap of 100 and a mean of 50,
      // each tick takes 3 * 100 / 50 = 6. The EPS keeps the division finite when the mean is 0.
      slot(md, "encouragement") = record_number(std::max(0.0, value - 3.0 * courage_cap(m) / std::max(EPS, mean)));
      changed = true;
    }
  }
  battle_units::set_number(slot(md, "decay_clock"), decay);

  const double now = run_time(m);
  bool party_gone = false;
  Value::object_t none;
  Value::object_t* units = battle_units::unit_records(m);
  // Where the keys read from every unit were found in the unit before.
  struct {
    size_t phase = 0, hp = 0, uid = 0, calm = 0, hope = 0, mood_due = 0, collapse_due = 0;
  } at;
  for (auto& [key, unit] : units ? *units : none) {
    // Sorted once, before anything rewrites the phase.
    using battle_units::Phase;
    Phase phase = Phase::Other;
    if (const Value* p = find_near(unit, at.phase, "phase"))
      if (const Value::string_t* text = p->get_ptr<const Value::string_t*>()) phase = battle_units::phase_kind(*text);
    // Fallen, reviving and departed heroes have no running clocks, so they leave the loop before
    // anything is written to them.
    if (!(battle_units::real_near(unit, at.hp, "hp") > 0) || phase == Phase::Revive || phase == Phase::Fled) continue;
    const Value* uid_value = find_near(unit, at.uid, "uid");
    const int64_t uid = uid_value ? as_int(*uid_value) : 0;
    // Found only when needed: most steps of most units never read it.
    auto member = [&, found = false, at = static_cast<Value*>(nullptr)]() mutable {
      if (!found) at = battle_units::member_of(m, uid), found = true;
      return at;
    };
    if (phase == Phase::FleeWait) {
      const double timer = std::max(0.0, get_real(unit, "timer") - delta);
      battle_units::set_number(slot(unit, "timer"), timer);
      // The focus ends 1.5 seconds into the panic, when the timer reaches 0.5, while the flight
      // starts only at 2.0. In that last half second another hero may already collapse.
      if (get_int(mood(m), "escaped_uid") == uid && timer <= FLEE_WAIT - FOCUS_TIME + EPS) {
        mood(m)["escaped_uid"] = 0;
        source_notice(m, 47, battle_units::name_of(member()));
        changed = true;
      }
      if (timer <= EPS) {
        slot(unit, "phase") = "flee";
        slot(unit, "clip") = "move";
        slot(unit, "pose_age") = 0.0;
        changed = true;
      }
      // A panicking hero skips the clocks below and so cannot roll for a second collapse.
      continue;
    }
    if (phase == Phase::Flee) {
      // Flight goes towards smaller x and ends at exactly -50, where the test below turns it into
      // "fled".
      const double x = std::max(-50.0, get_real(unit, "x") - flee_speed(m, member()) * delta);
      battle_units::set_number(slot(unit, "x"), x);
      changed = true;
      if (x <= -50.0) {
        slot(unit, "phase") = "fled";
        slot(unit, "clip") = "stand";
        const std::string name = battle_units::name_of(member());
        Dungeon::log_line(m, name + "已逃离战场", uid, "fled");
        // Written only where the flag exists: a new key here would move the units this loop is
        // walking.
        if (has(m.dungeon, "achievement_quest_intact")) slot(m.dungeon, "achievement_quest_intact") = false;
        // Asked after the phase became "fled", so that the hero who just left is not taken for one
        // still standing.
        if (!someone_standing(m)) {
          party_gone = true;
          // A tower run that already has kills ends without notice 48; a run without a mode is
          // treated as a tower run.
          const bool tower_with_kills = get_text(m.dungeon, "mode", "tower") == "tower" && get_int(m.dungeon, "kills") > 0;
          if (!tower_with_kills) source_notice(m, 48, name);
        }
      }
      continue;
    }
    // The clock found for its read is written back in place unless a write
    // in between may have added a key to the unit.
    Value* calm_at = find_near(unit, at.calm, "calm_clock");
    double calm = (calm_at ? as_real(*calm_at) : 0.0) + delta;
    if (calm + EPS >= 10.0) {
      calm = 0.0;
      slot(unit, "collapse_range") = record_number(get_real(unit, "collapse_range", 10000.0) + aura(m, 66));
      changed = true;
      // Writing `collapse_range` may have added a key and moved the clock, so the clock is looked
      // up again below.
      calm_at = nullptr;
    }
    battle_units::set_number(calm_at ? *calm_at : slot(unit, "calm_clock"), calm);
    Value* hope_at = find_near(unit, at.hope, "hope_clock");
    double hope = (hope_at ? as_real(*hope_at) : 0.0) + delta;
    if (hope + EPS >= 15.0) {
      hope = 0.0;
      const double a67 = aura(m, 67);
      if (a67 > 0) {
        const double heal = static_cast<double>(m.rng.randi_range(1, whole_bound(a67)));
        // Effect 17 cuts the drawn heal by its share: a draw of 40 with an effect of 0.25 passes
        // 30 on to `recover`.
        BattleAttack::recover(m, unit, heal * (1.0 - Dungeon::effect(m, 17)));
        changed = true;
      }
      hope_at = nullptr;
    }
    battle_units::set_number(hope_at ? *hope_at : slot(unit, "hope_clock"), hope);
    if (now + EPS >= battle_units::real_near(unit, at.mood_due, "mood_due")) {
      // The next tick is counted from now and not from the missed due time, so a late step fires
      // it once without catching up.
      slot(unit, "mood_due") = now + static_cast<double>(m.rng.randi_range(8, 12));
      if (Growth::chance(m, trait(m, member(), 20))) {
        const double gain = static_cast<double>(m.rng.randi_range(1, 100));
        slot(unit, "stamina") = record_number(battle_units::half_up(std::min(2000.0, get_real(unit, "stamina") + gain)));
      }
      if (Growth::chance(m, trait(m, member(), 52))) {
        const double loss = static_cast<double>(m.rng.randi_range(1, 100));
        slot(unit, "stamina") = record_number(std::max(0.0, get_real(unit, "stamina") - loss));
      }
      changed = true;
    }
    if (now + EPS >= battle_units::real_near(unit, at.collapse_due, "collapse_due")) {
      slot(unit, "collapse_due") = now + static_cast<double>(m.rng.randi_range(15, 30));
      // The roll is drawn before the focus and `armed` are looked at, so a blocked collapse uses
      // up the same draw as one that happens.
      const int64_t roll = m.rng.randi_range(1, std::max<int64_t>(1, to_int(get_real(unit, "collapse_range", 10000.0))));
      if (static_cast<double>(roll) <= threshold(m, unit) && !focus_unit(m) && get_bool(m.dungeon, "armed"))
        collapse(m, unit);
      changed = true;
    }
  }
  // Set after the loop: a new key in the run moves the units it walks.
  if (party_gone) slot(m.dungeon, "finish_due") = record_number(now);
  return changed;
}

// Winning rolls trait 24 and adds its amount, for living heroes only. Losing rolls trait 50 and
// takes its amount away, from the fallen as well.
void result(RuntimeState& m, bool won) {
  const int64_t id = won ? 24 : 50;
  const double amount = fixed_amount(m, id);
  for (Value* u : unit_list(m)) {
    if (won && (!battle_units::alive(*u) || get_text(*u, "phase") == "dead")) continue;
    Value* member = battle_units::member_of(m, *u);
    if (Growth::chance(m, trait(m, member, id)) && member) courage(m, *member, won ? amount : -amount);
  }
}

void clear(RuntimeState& m) {
  // Only the mood record goes; `likes` and the mood fields of the units stay in the run.
  if (m.dungeon.is_object()) m.dungeon.erase("mood");
}

}  // namespace tovel::BattleMood
