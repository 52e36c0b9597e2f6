// Save check of the dungeon run record: header, clock, coin rewards, the
// heroes' battle units with their frozen parameters, enemies, hazards,
// essence orbs and the visual objects in flight.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "model/RecordChecks.hpp"
#include "model/SaveValidation.hpp"
#include "model/ValidationWords.hpp"

namespace tovel::SaveValidation {

using namespace check;

namespace {

// A non-negative whole number, 0 included. Used as the predicate for optional tallies such as
// likes, growth_transfer and balance03_reward, where 2.5 or -1 must fail.
bool count(const Value& v) { return whole(v) && real(v) >= 0; }

// Only the values are looked at, so the key names are free and an empty object passes. An array
// fails even when it holds nothing but finite numbers.
bool dict_of_finite(const Value& v) {
  if (!v.is_object()) return false;
  for (const auto& e : v)
    if (!finite(e)) return false;
  return true;
}

// A frozen parameter record: `version` 1 and exactly `entries` keys.
bool snapshot_shape(const Value& s, size_t entries) {
  // `entries` counts `version` itself, and the size must match exactly. Callers then look up each
  // remaining name, so an unknown extra key cannot slip in: decision_parameters passes 3 for
  // version, idle and sleep. Adding a parameter to a record means raising the count at its caller
  // too.
  return s.is_object() && s.size() == entries && finite(get(s, "version")) && real(get(s, "version")) == 1;
}

// The two entries are `version` and `values`. It is checked for an idle run as well, because the
// caller tests it before its early return for that state.
bool valid_party_parameters(const Value& p) {
  if (!snapshot_shape(p, 2)) return false;
  const Value& values = get(p, "values");
  if (!values.is_object() || values.size() != 7) return false;
  // Ids 66 to 72 are seven keys, the same number as the size demanded above. With each of them
  // found, there is no room for a foreign id.
  for (int id = 66; id <= 72; ++id)
    if (!finite(get(values, std::to_string(id)))) return false;
  return true;
}

// The heroes map goes from a hero's number, written as text, to an amount of at least 0. An empty
// map passes; a key of "0" or one that is not a whole number fails.
bool valid_achievement_record(const Value& r) {
  if (!r.is_object()) return false;
  const Value& heroes = get(r, "heroes");
  if (!heroes.is_object()) return false;
  // The lower bounds differ on purpose of the data: total starts at 0, while started_at may go
  // down to -1.
  if (!at_least(get(r, "total"), 0) || !at_least(get(r, "started_at"), -1)) return false;
  for (auto it = heroes.begin(); it != heroes.end(); ++it) {
    auto k = whole_key(it.key());
    if (!k || *k < 1 || !at_least(it.value(), 0)) return false;
  }
  return true;
}

// A map whose values are all true: ids earned, units downed.
bool map_of_true(const Value& v, bool whole_keys) {
  // The map serves as a set: being present is the whole message, so a stored false is refused
  // instead of being read as "not in it". An empty map passes.
  if (!v.is_object()) return false;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!(it.value().is_boolean() && it.value().get<bool>())) return false;
    // achievement_downs asks for positive whole keys, while achievement_pending passes false and
    // may use free text as its keys.
    if (whole_keys) {
      auto k = whole_key(it.key());
      if (!k || *k < 1) return false;
    }
  }
  return true;
}

// Checks the fight as a whole first, then one record per participant. An empty participants map is
// accepted, but the map itself must be there.
bool valid_boss_record(const Value& b) {
  if (!b.is_object() || !whole(get(b, "uid")) || real(get(b, "uid")) < 1) return false;
  if (!get(b, "formation").is_boolean() || !at_least(get(b, "total"), 0)) return false;
  const Value& participants = get(b, "participants");
  if (!participants.is_object()) return false;
  for (auto it = participants.begin(); it != participants.end(); ++it) {
    const Value& p = it.value();
    auto k = whole_key(it.key());
    // The key is tested before the flags and amounts, so a participant filed under "0" or a word
    // fails whatever its record holds.
    if (!k || *k < 1 || !p.is_object() || !all_bool(p, {"entered", "downed", "revived"})) return false;
    if (!whole(get(p, "role")) || !count(get(p, "negative")) || !at_least(get(p, "damage"), 0)) return false;
  }
  // The result is optional. When present it must be a list of strings, and an empty list is
  // accepted.
  if (const Value* result = find(b, "result")) {
    if (!result->is_array()) return false;
    for (const Value& id : *result)
      if (!id.is_string()) return false;
  }
  return true;
}

// Reached only for a finished run that has coin_rewards. The caller must already have checked that
// claimed_gold is a boolean and gold a number, since both are read here without a type test. The
// list must then agree with both of them: its amounts add up to gold, and its claimed flags add up
// to claimed_gold.
bool valid_coins(const Value& run) {
  const Value& coins = get(run, "coin_rewards");
  if (!coins.is_array() || coins.size() > 50) return false;
  if (!at_least(get(run, "base_gold"), 0)) return false;
  std::unordered_set<int64_t> tokens;
  double sum = 0;
  // Starts true, so an empty list counts as fully claimed: such a run passes only with
  // claimed_gold true and gold of practically 0.
  bool all_claimed = true;
  for (const auto& c : coins) {
    if (!c.is_object() || !get(c, "claimed").is_boolean()) return false;
    if (!all_finite(c, {"token", "amount", "x", "y"})) return false;
    const Value& token = get(c, "token");
    // The token must be whole and within 1..50 before it is converted and inserted. insert()
    // reports false for a token already seen, so two coins sharing token 7 fail the record.
    if (!whole(token) || !within(token, 1, 50) || !tokens.insert(as_int(token)).second) return false;
    if (real(get(c, "amount")) < 0) return false;
    if (!within(get(c, "x"), 0, 750) || !within(get(c, "y"), 0, 681)) return false;
    sum += real(get(c, "amount"));
    all_claimed = all_claimed && get(c, "claimed").get<bool>();
  }
  // The sum of many doubles may differ slightly from the stored total. The fixed part rules for
  // small sums and the relative part above 1,000,000: a sum of 1,000 allows 0.000001, a sum of
  // 5,000,000 allows 0.000005.
  double tolerance = std::max(0.000001, std::fabs(sum) * 1e-12);
  // Written as a negated "<=" so that a NaN difference is refused as well; a plain ">" would let
  // it through.
  if (!(std::fabs(sum - real(get(run, "gold"))) <= tolerance)) return false;
  // Holds in both directions. One unclaimed coin requires claimed_gold to be false, and with the
  // last coin claimed it must be true.
  return get(run, "claimed_gold").get<bool>() == all_claimed;
}

bool valid_number_popup(const Value& n) {
  if (!n.is_object() || !get(n, "text").is_string() || !get(n, "friendly").is_boolean()) return false;
  if (!all_finite(n, {"x", "age"})) return false;
  // A popup with a throw direction must also carry y. Without a direction, y is not looked at.
  if (const Value* dir = find(n, "throw_direction")) {
    if (!finite_one_of(*dir, {1, -1}) || !finite(get(n, "y"))) return false;
  }
  return true;
}

bool valid_log_line(const Value& l) {
  return l.is_object() && get(l, "text").is_string() && finite(get(l, "time"));
}

// Five single numbers and the closed range 127..141. Asked only for records of revision 6 and
// later, as older ones need no actor.
bool hazard_actor(int64_t a) {
  return a == 106 || a == 107 || a == 108 || a == 109 || a == 123 || (a >= 127 && a <= 141);
}

// Works in two stages: a basic set of fields that holds for each revision, then the kind, phase
// and motion fields for revision 6 and later. The later rules depend on kind and phase, so a new
// kind needs its own line here.
bool valid_hazard(const Value& h, int64_t revision) {
  if (!h.is_object() || !get(h, "hit").is_boolean()) return false;
  if (!all_finite(h, {"id", "x", "radius", "age", "delay", "damage"})) return false;
  // Converted only after all_finite has passed, so the conversion works on a real number. The
  // accepted ids have gaps: 23 and 28 are refused.
  int64_t id = as_int(get(h, "id"));
  static const std::unordered_set<int64_t> ids = {19, 20, 21, 22, 24, 25, 26, 27, 29, 30, 31};
  if (!ids.count(id)) return false;
  if (!(real(get(h, "radius")) > 0) || real(get(h, "delay")) < 0) return false;
  // An older record is done at this point. Moving a newer field's check above this line would make
  // saves before revision 6 fail.
  if (revision < 6) return true;
  // The fallback 0 is not an accepted actor, so a hazard without one is refused by hazard_actor.
  auto actor = integer_or(h, "actor", 0);
  if (!actor || !hazard_actor(*actor)) return false;
  const Value& kind = get(h, "kind");
  if (!one_of(kind, {"trap", "npc", "projectile"})) return false;
  if (!get(h, "contacts").is_object() || !get(h, "phase").is_string()) return false;
  if (!all_finite(h, {"serial", "y", "clock", "facing"})) return false;
  if (!all_optional_finite(h, {"start_x", "duration", "distance", "from_y", "to_y", "easing", "timer", "target_x",
                               "speed", "source_rotation"}))
    return false;
  // The has() test comes first so that real() is not applied to an absent field. A duration of 0
  // counts as missing for those who need one.
  auto duration_above_zero = [&] { return has(h, "duration") && real(get(h, "duration")) > 0; };
  // The optional fields above become required by kind: a projectile needs its start, distance and
  // a positive duration, an npc its clip and timer.
  if (text_is(kind, "projectile") && !(has(h, "start_x") && has(h, "distance") && duration_above_zero())) return false;
  if (text_is(kind, "npc") && !(get(h, "clip").is_string() && has(h, "timer"))) return false;
  // This rule follows the phase, not the kind, so a trap in "fall" needs both heights and a
  // positive duration just as an npc does.
  if (one_of(get(h, "phase"), {"rise", "fall"}) && !(has(h, "from_y") && has(h, "to_y") && duration_above_zero()))
    return false;
  return true;
}

// Keys are not checked, only the entries under them. An empty schedule passes.
bool valid_schedule(const Value& s) {
  if (!s.is_object()) return false;
  for (const auto& e : s) {
    if (!e.is_object() || !get(e, "started").is_boolean() || !get(e, "pool").is_array()) return false;
    if (!all_finite(e, {"clock", "pending", "burst_clock"})) return false;
    // The upper bound leaves a tiny margin over 5 for rounding: 5.0000005 passes, 5.00001 does
    // not.
    if (!optional(e, "for_remaining", [](const Value& v) { return within(v, 0, 5.000001); })) return false;
    if (!optional(e, "window_roll", finite) || !optional(e, "window_eligible", boolean)) return false;
  }
  return true;
}

// The caller has already made sure this is an array. Ids lie in 1..33 and may not repeat, so at
// most 33 effects fit; the same id twice fails even with different levels.
bool valid_effects(const Value& effects) {
  std::unordered_set<int64_t> ids;
  for (const auto& e : effects) {
    if (!e.is_object()) return false;
    auto id = integer_or(e, "id", 0);
    if (!id || *id < 1 || *id > 33 || !ids.insert(*id).second) return false;
    auto level = integer(get(e, "level"));
    if (!level || *level < 1) return false;
  }
  return true;
}

// The set of expected values comes from BATTLE_TRAIT_TYPES, so adding a type there also makes it
// required in stored records that carry trait_parameters.
bool valid_trait_parameters(const Value& p) {
  if (!snapshot_shape(p, 2)) return false;
  const Value& values = get(p, "values");
  if (!values.is_object() || values.size() != RecordChecks::BATTLE_TRAIT_TYPES.size()) return false;
  for (const auto& t : RecordChecks::BATTLE_TRAIT_TYPES) {
    const Value& v = get(values, std::to_string(t.id));
    if (!finite(v)) return false;
    // Finite is enough for the other kinds; an Integer trait with a value such as 1.5 is refused.
    if (t.kind == RecordChecks::TraitKind::Integer && !whole(v)) return false;
  }
  return true;
}

// Each group of parameters may be absent, except reduction_parameters when reduction_required is
// set. A group that is present gets the full check regardless of that flag, so an old or finished
// run cannot carry a malformed one.
bool valid_unit_parameters(const Value& u, bool reduction_required) {
  if (const Value* p = find(u, "equipment_parameters")) {
    // Seven entries: version, the five whole numbers below and critical_damage, which may have a
    // fraction.
    if (!snapshot_shape(*p, 7)) return false;
    for (const char* k : {"hp", "regen", "attack", "hit", "critical"})
      if (!whole(get(*p, k))) return false;
    if (!finite(get(*p, "critical_damage"))) return false;
  }
  if (const Value* p = find(u, "reduction_parameters")) {
    if (!snapshot_shape(*p, 6) || !all_finite(*p, {"book", "equipment", "ice", "hero_ice", "darkness"})) return false;
  } else if (reduction_required) {
    return false;
  }
  if (const Value* p = find(u, "decision_parameters")) {
    if (!snapshot_shape(*p, 3) || !whole(get(*p, "idle")) || !whole(get(*p, "sleep"))) return false;
  }
  if (!optional(u, "trait_parameters", valid_trait_parameters)) return false;
  // costs is one entry of the four, whatever its length; its own length of three is checked
  // separately.
  if (const Value* p = find(u, "stamina_parameters")) {
    if (!snapshot_shape(*p, 4)) return false;
    const Value& costs = get(*p, "costs");
    if (!costs.is_array() || costs.size() != 3) return false;
    for (const auto& c : costs)
      if (!whole(c)) return false;
    if (!whole(get(*p, "miss")) || !whole(get(*p, "rest"))) return false;
  }
  return true;
}

// First the fields each unit must have, then optional ones and the pairs that belong together, and
// last what the current phase needs. The phase rules come late because they read numbers whose
// type was settled earlier.
bool valid_unit(const std::string& key, const Value& u, const MemberUids& uids, bool reduction_required) {
  if (!u.is_object()) return false;
  auto uid = integer_or(u, "uid", 0);
  // The key must be the plain decimal form of the uid: uid 7 under "07" fails. As keys in an
  // object differ, this also keeps two units from sharing a uid. The uid must further belong to a
  // known member.
  if (!uid || !uids.count(*uid) || key != std::to_string(*uid)) return false;
  const Value& phase = get(u, "phase");
  if (!one_of(phase, {"think", "move", "attack", "rest", "sleep", "dead", "revive", "wander", "flee_wait", "flee",
                      "fled", "supply"}))
    return false;
  if (!get(u, "clip").is_string()) return false;
  const Value& hits = get(u, "hits");
  if (!hits.is_array()) return false;
  for (const auto& h : hits)
    if (!at_least(h, 0)) return false;
  if (!all_finite(u, {"hp", "max_hp", "stamina", "x", "y", "pose_age", "timer", "skill", "charge", "guard_until",
                      "damage"}))
    return false;
  // hp and stamina may be exactly 0, but max_hp must be above 0.
  if (real(get(u, "hp")) < 0 || real(get(u, "stamina")) < 0 || !(real(get(u, "max_hp")) > 0)) return false;

  // The two fields depend on each other. Both may be absent; think_pending true may stand alone;
  // think_pending false needs a think_period. A period without the flag is refused, and so is one
  // below 0.02.
  const Value* pending = find(u, "think_pending");
  const Value* period = find(u, "think_period");
  if (pending && !pending->is_boolean()) return false;
  if (pending && !pending->get<bool>() && !period) return false;
  if (period && (!pending || !at_least(*period, 0.02))) return false;
  if (!optional(u, "enemy_uid", [](const Value& v) { return whole(v) && real(v) >= 1; })) return false;
  if (!optional(u, "aim_x", finite)) return false;
  for (const char* k : {"ai_decision_exposure", "ai_evade_ready", "ai_awake_until", "ai_brace_until"})
    if (!optional(u, k, [](const Value& v) { return at_least(v, 0); })) return false;
  for (const char* k : {"ai_evading", "tower_wait_wander", "attack_holding"})
    if (!optional(u, k, boolean)) return false;
  if (!optional(u, "ai_last_clip", [](const Value& v) { return one_of(v, {"attack", "skill", "skill2"}); }))
    return false;
  if (!optional(u, "ai_hesitations", [](const Value& v) { return finite_one_of(v, {0, 1, 2, 3}); })) return false;
  if (!optional(u, "attack_facing", [](const Value& v) { return finite_one_of(v, {-1, 1}); })) return false;
  if (!optional(u, "attack_recovery", [](const Value& v) { return within(v, 0, 1.7); })) return false;
  // Exactly three keys are allowed, so a fourth one fails even if at, from and to are fine. Only
  // the time `at` has a lower bound; from and to may be negative.
  if (const Value* m = find(u, "attack_motion")) {
    if (!m->is_object() || m->size() != 3 || !all_finite(*m, {"at", "from", "to"})) return false;
    if (real(get(*m, "at")) < 0) return false;
  }
  const Value* landing_age = find(u, "landing_age");
  const Value* landing_from = find(u, "landing_from");
  // Both landing fields or neither. Comparing the two null tests catches a lone one, and it lets
  // the next line read landing_from once landing_age is known to exist.
  if ((landing_age == nullptr) != (landing_from == nullptr)) return false;
  if (landing_age && (!within(*landing_age, 0, 0.2) || !within(*landing_from, 583, 634))) return false;
  if (!all_optional_finite(u, {"freeze_until", "burn_until", "burn_clock", "regen_clock", "repeats", "essence_due",
                               "revive_ratio", "pressure", "death_age", "death_facing", "mood_due", "collapse_due",
                               "collapse_range", "collapse_courage", "calm_clock", "hope_clock"}))
    return false;
  if (!optional(u, "revive_dot_count", [](const Value& v) { return whole(v) && within(v, 0, 10); })) return false;
  if (!optional(u, "essence_kind",
                [](const Value& v) { return one_of(v, {"quad", "full", "heal", "truce", "extend"}); }))
    return false;
  // A supply already in effect, kind 5 to 10. It is separate from pending_supply, which the
  // "supply" phase requires further down.
  if (const Value* s = find(u, "supply")) {
    if (!s->is_object() || !all_finite(*s, {"kind", "amount", "remaining", "clock"})) return false;
    if (!integer_within(get(*s, "kind"), 5, 10) || real(get(*s, "remaining")) < 0) return false;
  }

  // Fields that are optional in general become required by phase. A reviving unit must already
  // have hp above 0 and a positive revive_ratio; an absent ratio is read as 0 and so fails.
  if (text_is(phase, "revive")) {
    if (!(real(get(u, "hp")) > 0)) return false;
    const Value* ratio = find(u, "revive_ratio");
    if (!((ratio ? real(*ratio) : 0.0) > 0)) return false;
  } else if (text_is(phase, "move")) {
    // Moving needs both a destination and the attack to follow, while wandering needs only the
    // destination.
    if (!finite(get(u, "target_x")) || !one_of(get(u, "attack_clip"), {"attack", "skill", "skill2"})) return false;
  } else if (text_is(phase, "wander")) {
    if (!finite(get(u, "target_x"))) return false;
  } else if (text_is(phase, "supply")) {
    const Value& ps = get(u, "pending_supply");
    if (!finite(ps) || as_int(ps) < 1) return false;
  }
  return valid_unit_parameters(u, reduction_required);
}

// Checks the timers of the running effects, then the orbs themselves. "extend" is an orb kind
// without a timer or clock of its own, so the list of four below is shorter than the list of
// kinds.
bool valid_essence(const Value& e) {
  if (!e.is_object() || !get(e, "objects").is_array()) return false;
  const Value& timers = get(e, "timers");
  const Value& clocks = get(e, "clocks");
  if (!timers.is_object() || !clocks.is_object()) return false;
  if (!finite(get(e, "next_id")) || !at_least(get(e, "pending_extension"), 0)) return false;
  for (const char* k : {"quad", "full", "heal", "truce"}) {
    // A timer may not be below 0, while its clock only has to be finite.
    if (!at_least(get(timers, k), 0) || !finite(get(clocks, k))) return false;
  }
  double next_id = real(get(e, "next_id"));
  std::unordered_set<int64_t> ids;
  for (const auto& o : get(e, "objects")) {
    if (!o.is_object() || !one_of(get(o, "kind"), {"quad", "full", "heal", "truce", "extend"})) return false;
    if (!all_finite(o, {"id", "x", "y", "origin_y", "age", "distance", "speed", "rotation_speed"})) return false;
    int64_t id = as_int(get(o, "id"));
    // Ids must stay below next_id, otherwise a newly numbered orb could take an id in use. With
    // next_id 5, id 4 passes and id 5 fails; a second orb with id 4 fails too.
    if (id < 1 || !(static_cast<double>(id) < next_id) || !ids.insert(id).second) return false;
  }
  return true;
}

// The outcome decides which damage is possible, so the general fields are checked first and the
// outcome last.
bool valid_strike(const Value& s) {
  if (!s.is_object()) return false;
  const Value& outcome = get(s, "outcome");
  if (!one_of(outcome, {"hit", "miss", "support"})) return false;
  if (!all_bool(s, {"critical", "presented"})) return false;
  if (!all_finite(s, {"damage", "skill", "attacker_x"})) return false;
  const Value& skill = get(s, "skill");
  if (!whole(skill) || !within(skill, 1, 157)) return false;
  double damage = real(get(s, "damage"));
  if (damage < 0) return false;
  // A hit deals at least 1, so 0.5 fails. A miss or support must carry exactly 0 damage and may
  // not be critical.
  if (text_is(outcome, "hit")) return damage >= 1;
  return damage == 0 && !get(s, "critical").get<bool>();
}

// `ids` belongs to the caller and grows with each call, which is how a repeated id is found across
// the whole list. `contract` describes the known actors and supplies the allowed range of rise for
// some of them.
bool valid_visual(const Value& o, double next_id, std::unordered_set<int64_t>& ids, const Value& contract) {
  if (!o.is_object()) return false;
  const Value& kind = get(o, "kind");
  if (!one_of(kind, {"projectile", "burst", "pet", "whale", "item", "fragment"})) return false;
  if (!get(o, "hit").is_boolean() || !get(o, "phase").is_string()) return false;
  if (!optional(o, "cross_spawned", boolean) || !optional(o, "screen_space", boolean)) return false;
  bool projectile = text_is(kind, "projectile");
  // contact_active and strike are tied to projectiles: on another kind their mere presence fails
  // the object, whatever they hold.
  if (has(o, "contact_active") && (!projectile || !get(o, "contact_active").is_boolean())) return false;
  if (has(o, "strike") && (!projectile || !valid_strike(get(o, "strike")))) return false;
  if (!optional(o, "rise", finite)) return false;
  if (!all_finite(o, {"id", "actor", "owner", "target", "facing", "x", "y", "origin_x", "origin_y", "age", "clock"}))
    return false;
  if (!all_optional_finite(o, {"remaining", "duration_clock", "target_x", "wait", "aim_x", "return_x"})) return false;
  int64_t id = as_int(get(o, "id"));
  if (id < 1 || !(static_cast<double>(id) < next_id) || !ids.insert(id).second) return false;

  int64_t actor = as_int(get(o, "actor"));
  // The actor must have a named entry in the contract; without one the object is refused before
  // its actor-specific fields are looked at.
  const Value& entry = RecordChecks::visual_actor(contract, actor);
  if (!has(entry, "name")) return false;
  const Value& aux = get(entry, "auxiliary");
  // rise is optional above but required for an actor with a non-empty auxiliary record, and must
  // lie in that record's range. The range's own ends are tested as well, so an entry without them
  // refuses the object.
  if (aux.is_object() && !aux.empty()) {
    const Value& rise = get(o, "rise");
    if (!finite(rise) || !finite(get(aux, "rise_min")) || !finite(get(aux, "rise_max"))) return false;
    if (!within(rise, real(get(aux, "rise_min")), real(get(aux, "rise_max")))) return false;
  }
  if (actor == 199 && !one_of(get(o, "image"), {"heart", "heart_2"})) return false;
  if (actor == 103) {
    if (!within(get(o, "initial_size"), 5, 10) || !within(get(o, "final_size"), 0, 5) ||
        !within(get(o, "rise_speed"), 200, 300))
      return false;
  }
  if (text_is(kind, "item") && !get(o, "image").is_string()) return false;
  // A fragment is accepted from actors 12 and 15 only, and its starting size must be within 5..10.
  if (text_is(kind, "fragment")) {
    if (actor != 12 && actor != 15) return false;
    if (!all_finite(o, {"vx", "vy", "initial_size", "spin"}) || !within(get(o, "initial_size"), 5, 10)) return false;
  }
  if (text_is(kind, "pet")) {
    if (actor != 184 || !has(o, "remaining") || !has(o, "duration_clock")) return false;
  }
  return true;
}

// Needs `units` to be checked already, since contact marks are compared with its keys. One `ids`
// set is shared by the whole list of objects.
bool valid_visuals(const Value& v, const Value& units, const Value& contract) {
  if (!v.is_object() || !get(v, "objects").is_array() || !finite(get(v, "next_id"))) return false;
  if (const Value* contact = find(v, "whale_contact")) {
    if (!contact->is_object()) return false;
    for (auto it = contact->begin(); it != contact->end(); ++it) {
      // A contact mark must name a unit of this run and be true; as in the other sets, a stored
      // false is refused.
      if (!has(units, it.key())) return false;
      if (!(it.value().is_boolean() && it.value().get<bool>())) return false;
    }
  }
  double next_id = real(get(v, "next_id"));
  std::unordered_set<int64_t> ids;
  for (const auto& o : get(v, "objects"))
    if (!valid_visual(o, next_id, ids, contract)) return false;
  return true;
}

// The four amounts are required and start at 0, with encouragement capped at 220. continuous_clock
// is an optional part of a unit: 0.99 passes, 1 fails.
bool valid_mood(const Value& m) {
  if (!m.is_object()) return false;
  if (!all_at_least(m, {"encouragement", "decay_clock", "escaped_uid", "continuous"}, 0)) return false;
  if (real(get(m, "encouragement")) > 220) return false;
  return optional(m, "continuous_clock", [](const Value& v) { return at_least(v, 0) && real(v) < 1; });
}

// An empty list passes. Slots run from 0 to 6, and remaining may be 0 but not below.
bool valid_wear(const Value& wear) {
  if (!wear.is_array()) return false;
  for (const auto& w : wear) {
    if (!w.is_object() || !get(w, "broken").is_boolean()) return false;
    if (!all_finite(w, {"uid", "slot", "iid", "remaining"})) return false;
    if (!integer_within(get(w, "slot"), 0, 6) || real(get(w, "remaining")) < 0) return false;
  }
  return true;
}

// Stricter than valid_enemy, which accepts an enemy without uid or rewarded. In a list both are
// required and uids must differ, so that one enemy can be told from another. An empty list is
// refused.
bool valid_monsters(const Value& monsters) {
  if (!monsters.is_array() || monsters.empty()) return false;
  std::unordered_set<int64_t> uids;
  for (const auto& m : monsters) {
    if (!valid_enemy(m)) return false;
    const Value& uid = get(m, "uid");
    if (!finite(uid) || as_int(uid) < 1 || !uids.insert(as_int(uid)).second) return false;
    if (!get(m, "rewarded").is_boolean()) return false;
  }
  return true;
}

// The battle's balance values, the tower growth and the settlement mark.
bool valid_balance(const Value& run) {
  // Each field here may be absent, so a run without any of them passes. What is present must have
  // the right type.
  if (!all_optional_finite(run, {"balance_ref_hp", "balance_ref_dps", "balance03_impact", "balance03_enemy_hp",
                                 "achievement_quest_batch"}))
    return false;
  for (const char* flag : {"balance_high_risk", "progression_resolved", "tower_waves", "achievement_quest_intact"})
    if (!optional(run, flag, boolean)) return false;
  if (!optional(run, "growth_transfer", count) || !optional(run, "balance03_reward", count)) return false;
  if (const Value* growth = find(run, "tower_growth")) {
    if (!growth->is_object() || !all_at_least(*growth, {"level", "skill"}, 0)) return false;
  }
  return true;
}

}  // namespace

// Checks run from cheap and general to detailed, and the first failure ends them. Order matters:
// types settled early are relied on later, such as claimed_gold by valid_coins and the units by
// valid_visuals.
bool valid_dungeon(const Value& payload, const MemberUids& uids, const SaveCheckData& data) {
  const Value& run = get(payload, "dungeon");
  if (!run.is_object()) return false;
  const Value& state = get(run, "state");
  if (!one_of(state, {"idle", "running", "finished"})) return false;
  const Value& loot = get(run, "loot");
  if (!loot.is_array()) return false;
  if (!optional(run, "party_parameters", valid_party_parameters)) return false;
  // An idle run ends here: with party_parameters and the loot array checked, it only has to have
  // no loot. The fields of a battle are not examined.
  if (text_is(state, "idle")) return loot.empty();

  bool running = text_is(state, "running");
  int64_t rev = revision(payload);
  if (!optional(run, "achievement_record_best", valid_battle_records)) return false;
  if (!optional(run, "achievement_record", valid_achievement_record)) return false;
  if (!optional(run, "achievement_boss", valid_boss_record)) return false;
  if (!optional(run, "achievement_pending", [](const Value& v) { return map_of_true(v, false); })) return false;
  if (!optional(run, "achievement_downs", [](const Value& v) { return map_of_true(v, true); })) return false;
  if (!optional(run, "achievement_quest_intact", boolean)) return false;
  // The clock is required from revision 15 on. An older record may lack it, but one that has it is
  // checked in full.
  if (rev >= 15 && !has(run, "clock")) return false;
  if (has(run, "clock") && !valid_clock(run)) return false;
  if (!optional(run, "damage_total", [](const Value& v) { return at_least(v, 0); })) return false;
  if (!all_at_least(run, {"floor", "start_floor", "kills", "gold", "xp", "elapsed", "fraction", "hazard_clock",
                          "transition"},
                    0))
    return false;
  if (as_int(get(run, "floor")) < 1 || as_int(get(run, "start_floor")) < 1) return false;

  const Value& claimed = get(run, "claimed_gold");
  // Gold can be claimed only after the run is over, so a running one must have the flag false.
  if (!claimed.is_boolean() || (running && claimed.get<bool>())) return false;
  if (!running && !one_of(get(run, "reason"), {"retreat", "defeated", "completed", "victory", "timeout"})) return false;
  bool has_coins = has(run, "coin_rewards");
  if (running && has_coins) return false;
  if (!running) {
    // Coin rewards came with revision 13; before it a finished run had
    // already paid its gold.
    if (!claimed.get<bool>() && (rev < 13 || !has_coins)) return false;
    // A finished run may have claimed its gold and still list the coins; the list is then checked
    // against that claim.
    if (has_coins && !valid_coins(run)) return false;
  }
  if (!optional(run, "coin_bonus", finite)) return false;
  if (!optional(run, "likes", count)) return false;
  if (!optional(run, "enemy_serial", [](const Value& v) { return whole(v) && real(v) >= 1; })) return false;
  if (const Value* shake = find(run, "shake")) {
    if (!shake->is_object() || !all_at_least(*shake, {"at", "kind", "up", "down", "last"}, 0)) return false;
    if (!whole(get(*shake, "kind")) || !finite_one_of(get(*shake, "kind"), {1, 2, 4, 5})) return false;
  }
  if (const Value* pulse = find(run, "death_pulse")) {
    if (!pulse->is_object() || !all_at_least(*pulse, {"defense", "magic_defense"}, 0)) return false;
  }

  const Value& effects = get(run, "effects");
  const Value& numbers = get(run, "numbers");
  const Value& hazards = get(run, "hazards");
  const Value& log = get(run, "log");
  if (!effects.is_array() || !numbers.is_array() || !hazards.is_array() || !log.is_array()) return false;
  for (const auto& n : numbers)
    if (!valid_number_popup(n)) return false;
  for (const auto& l : log)
    if (!valid_log_line(l)) return false;
  for (const auto& h : hazards)
    if (!valid_hazard(h, rev)) return false;
  if (!all_optional_finite(run, {"finish_due", "hazard_next_id", "camera_uid"})) return false;
  if (!optional(run, "periodic", dict_of_finite)) return false;
  if (!optional(run, "hazard_schedule", valid_schedule)) return false;
  if (!valid_effects(effects)) return false;

  const Value& units = get(run, "units");
  if (!units.is_object() || units.empty()) return false;
  if (!get(run, "monster").is_object()) return false;
  if (!optional(run, "hero_ai_enabled", boolean)) return false;
  if (const Value* phase = find(run, "target_phase")) {
    if (!phase->is_object() || !get(*phase, "entered").is_boolean() || !at_least(get(*phase, "due"), 0)) return false;
    // Once the phase has been entered nothing may remain due: entered true with due 3 fails,
    // entered false with due 3 passes.
    if (get(*phase, "entered").get<bool>() && real(get(*phase, "due")) != 0) return false;
  }
  // Frozen reduction values are demanded only of a battle still running at revision 20 or later.
  // Finished runs and older saves may lack them.
  bool reduction_required = running && rev >= 20;
  for (auto it = units.begin(); it != units.end(); ++it)
    if (!valid_unit(it.key(), it.value(), uids, reduction_required)) return false;

  const Value* mode_value = find(run, "mode");
  if (mode_value && !one_of(*mode_value, {"tower", "exam", "quest"})) return false;
  // A run without a mode is treated as a tower run. The one_of test before it ensures that a mode
  // that is present is one of the three texts, so reading it as a string works.
  std::string mode = mode_value ? mode_value->get<std::string>() : "tower";
  if (!optional(run, "essence", valid_essence)) return false;
  if (!optional(run, "monsters", valid_monsters)) return false;
  if (!optional(run, "visuals", [&](const Value& v) { return valid_visuals(v, units, data.visual_contract); }))
    return false;
  if (const Value* life = find(run, "life")) {
    if (!life->is_object() || !all_at_least(*life, {"damage", "critical", "reduction"}, 0)) return false;
  }
  if (!optional(run, "mood", valid_mood)) return false;
  if (!optional(run, "wear_resolved", boolean)) return false;
  if (!optional(run, "wear", valid_wear)) return false;
  if (!valid_balance(run)) return false;
  // Exam and quest runs need a difficulty of 1..11, a time limit and a monsters list, all of which
  // a tower run may lack. A quest run must also name its quest.
  if (mode != "tower") {
    const Value& difficulty = get(run, "difficulty");
    if (!finite(difficulty) || !integer_within(difficulty, 1, 11)) return false;
    if (!finite(get(run, "time_limit")) || !has(run, "monsters")) return false;
    if (mode == "quest" && (!get(run, "quest").is_object() || !finite(get(run, "quest_uid")))) return false;
  }
  // The single monster record is required in each mode, even beside a monsters list. Above it was
  // only known to be an object.
  return valid_enemy(get(run, "monster"));
}

// Runs before the caller has checked `elapsed`, so it may not assume that field is present or a
// number.
bool valid_clock(const Value& run) {
  const Value& c = get(run, "clock");
  if (!c.is_object() || !get(c, "started").is_boolean()) return false;
  if (!all_at_least(c, {"started_at", "seconds", "remaining", "fraction"}, 0)) return false;
  // fraction is the part of a second not yet counted, so it stays below 1 while seconds and
  // remaining are whole.
  if (!(real(get(c, "fraction")) < 1)) return false;
  if (!whole(get(c, "seconds")) || !whole(get(c, "remaining"))) return false;
  bool started = get(c, "started").get<bool>();
  const Value* elapsed = find(run, "elapsed");
  // A missing or non-numeric elapsed is read as 0 here; the caller refuses such a run right
  // afterwards.
  double run_elapsed = elapsed && elapsed->is_number() ? real(*elapsed) : 0.0;
  // The start may not lie after the run's elapsed time, with a margin of 0.000001 for rounding. A
  // clock that has not started must have counted nothing yet.
  if (started && !(real(get(c, "started_at")) <= run_elapsed + 0.000001)) return false;
  if (!started && (real(get(c, "seconds")) != 0 || real(get(c, "fraction")) != 0)) return false;
  if (const Value* due = find(c, "timeout_due")) {
    if (!at_least(*due, 0)) return false;
    // A pending timeout makes sense only once a started clock has reached 0, and it is not
    // accepted for quest runs. With remaining at 1 the field must be absent.
    if (!started || real(get(c, "remaining")) != 0 || text_is(get(run, "mode"), "quest")) return false;
  }
  return true;
}

// Used for the run's single monster and for each entry of the monsters list, so uid and rewarded
// stay optional here and valid_monsters demands them itself.
bool valid_enemy(const Value& e) {
  if (!e.is_object()) return false;
  if (!optional(e, "uid", [](const Value& v) { return whole(v) && real(v) >= 1; })) return false;
  if (const Value* f = find(e, "feedback")) {
    if (!f->is_object() || !get(*f, "flip_ready").is_boolean()) return false;
    const Value& facing = get(*f, "facing");
    if (!finite(facing)) return false;
    int64_t face = as_int(facing);
    if (face != 1 && face != -1) return false;
    if (!all_at_least(*f, {"serial", "flip_at"}, 0)) return false;
    if (const Value* recoil = find(*f, "recoil")) {
      if (!recoil->is_object() || !all_finite(*recoil, {"at", "start", "target"})) return false;
    }
  }
  if (!optional(e, "rewarded", boolean)) return false;
  if (const Value* entry = find(e, "entry")) {
    if (!entry->is_object() || !all_at_least(*entry, {"spawn_at", "delay", "sequence"}, 0)) return false;
    // sequence counts from 1, unlike the other entry numbers, which may be 0.
    if (real(get(*entry, "sequence")) < 1) return false;
    if (!all_bool(*entry, {"pending", "impacted"})) return false;
    if (!one_of(get(*entry, "phase"), {"pending", "waiting", "fall", "bounce", "settled"})) return false;
    if (!optional(*entry, "dust", boolean)) return false;
  }
  // The fallback 0 lies outside 1..104, so an enemy without an id is refused; a missing level
  // fails the same way.
  auto id = integer_or(e, "id", 0);
  if (!id || *id < 1 || *id > 104) return false;
  auto level = integer_or(e, "level", 0);
  if (!level || *level < 1) return false;
  if (!all_finite(e, {"hp", "max_hp", "defense", "magic_defense", "evasion", "xp", "x", "y", "age", "regen_clock",
                      "hurt"}))
    return false;
  // hp may be 0 for a beaten enemy, but max_hp must be above 0.
  return real(get(e, "hp")) >= 0 && real(get(e, "max_hp")) > 0;
}

}  // namespace tovel::SaveValidation
