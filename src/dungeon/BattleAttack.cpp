/*
 * Carries a hero's attack from the start of a swing to its effect on the enemy and the party.
 * begin_attack fixes the clip, repeat count, hit times and timer on the unit and charges stamina;
 * strike then resolves one hit, reading the skill and facing stored there. Losses to heroes go
 * through hurt, which also handles death, and the healing from a landed hit goes through recover.
 * State lives in the run record m.dungeon and its units, and the random draws share m.rng, so the
 * order of draws is part of the behaviour.
 */
#include "dungeon/BattleAttack.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/NumberText.hpp"
#include "base/Rng.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleRecords.hpp"
#include "dungeon/BattleEssence.hpp"
#include "dungeon/BattleLife.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/BattleSupplies.hpp"
#include "dungeon/HeroTactics.hpp"
#include "dungeon/BattleEquipmentParameters.hpp"
#include "dungeon/BattlePartyParameters.hpp"
#include "dungeon/BattleReductionParameters.hpp"
#include "dungeon/BattleDamage.hpp"
#include "dungeon/BattleSnapshotCommon.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/BattleStepHooks.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "dungeon/HeroThink.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTransfer037.hpp"
#include "heroes/TowerGrowth037.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "heroes/Team.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::BattleAttack {
namespace {

using battle_snapshot::half_up;

double trait(const RuntimeState& m, const Value& member, int64_t id) {
  return BattleTraitParameters::value(m, member, id);
}
double equipment(const RuntimeState& m, const Value& member, const char* key) {
  return BattleEquipmentParameters::value(m, member, key);
}
double rune(const RuntimeState& m, int64_t column) { return Growth::rune(m, column); }
double aura(const RuntimeState& m, int64_t id) { return BattleMood::aura(m, id); }

double death_bonus(const RuntimeState& m, const char* key) { return BattleLife::bonus(m, key); }
double essence_remaining(const RuntimeState& m, const char* kind) { return BattleEssence::remaining(m, kind); }
double supply_bonus(const RuntimeState&, const Value& unit, int64_t kind) {
  return BattleSupplies::supply_bonus(unit, kind);
}

bool out_of_play(const std::string& phase) {
  return phase == "dead" || phase == "revive" || phase == "flee_wait" || phase == "flee" || phase == "fled";
}

int64_t job_of(const Value& member) { return as_int(get(member, "role")); }

std::string name_of(const Value& member) { return get_text(member, "name"); }

std::string skill_name(const RuntimeState& m, int64_t skill) { return as_text(m.cell(TRAITS, skill, 1)); }

const Value* member_for(const RuntimeState& m, const Value& unit) {
  return battle_snapshot::member_by_uid(m, get_int(unit, "uid"));
}

void skill_sounds(RuntimeState& m, const Value& unit, int64_t skill) {
  const double x = get_real(unit, "x");
  const int64_t owner = get_int(unit, "uid");
  auto play = [&](const char* node) { m.queue_sound_node(node, x, owner); };
  switch (skill) {
    case 8: play("A018-B01141"); break;
    case 100: play("A018-B01143"); break;
    case 115: play("A018-B01145"); break;
    case 118:
    case 154: play("A018-B01147"); break;
    case 107:
      play("A018-B01246");
      play("A018-B01247");
      break;
    case 116: play("A018-B01263"); break;
    default: break;
  }
}

// Living heroes still on the field, in unit order.
std::vector<Value*> standing(RuntimeState& m) {
  std::vector<Value*> out;
  for (auto& [key, u] : slot(m.dungeon, "units").items())
    if (get_real(u, "hp") > 0 && !text_is(u, "phase", "fled")) out.push_back(&u);
  return out;
}

// Skill 6: the party heal, shared out among the heroes standing.
void party_heal(RuntimeState& m, double amount) {
  std::vector<Value*> heroes = standing(m);
  if (heroes.empty()) return;
  // Effect 17 weakens healing and is capped at 1, so it can cancel the heal but not turn it into
  // damage. A heal of 100 with effect 17 at 0.25 and four heroes gives ceil(75 / 4) = 19 each.
  const double share =
      std::ceil(amount * (1 - std::min(1.0, Dungeon::effect(m, 17))) / static_cast<double>(heroes.size()));
  for (Value* u : heroes)
    slot((*u), "hp") = std::min(get_real(*u, "max_hp"), get_real(*u, "hp") + finite_damage(std::max(0.0, share)));
}

// Skill 107: stamina for every hero standing, one draw each in unit order.
void party_stamina(RuntimeState& m, double amount) {
  const int64_t low = to_int(m.number(TRAITS, 107, 12));
  const int64_t high = std::max<int64_t>(1, to_int(amount));
  const double keep = 1 - std::min(1.0, Dungeon::effect(m, 17));
  const double cap = stamina_recovery_cap(m);
  for (Value* u : standing(m)) {
    // A low attack can put the upper bound under the lower: the generator
    // orders them.
    const double gift = keep * static_cast<double>(m.rng.randi_range(low, high));
    write_stamina(*u, std::min(cap, get_real(*u, "stamina") + gift));
  }
}

}  // namespace

double finite_damage(double x) {
  if (std::isnan(x)) return 0.0;
  if (std::isinf(x)) return x > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
  return x;
}

// During a run the answer is the stage stored in the run record; outside one it is computed live.
int64_t growth_stage(const RuntimeState& m) {
  if (Dungeon::active(m)) return get_int(m.dungeon, "growth_transfer");
  return GrowthTransfer037::stage(m);
}

double attack_power(const RuntimeState& m, const Value& member) { return RoleActorParameters::attack_power(m, member); }

double critical_chance(const RuntimeState& m, const Value& member, int64_t skill) {
  if (skill == 4 || skill == 145) return 10000;
  return equipment(m, member, "critical") + trait(m, member, 9) - Dungeon::effect(m, 4) +
         death_bonus(m, "critical") + rune(m, 11) + Team::formation_bonus(m, "critical");
}

double critical_multiplier(const RuntimeState& m, const Value& member) {
  return 1.5 + Team::formation_bonus(m, "critical_damage") + rune(m, 12) + equipment(m, member, "critical_damage") +
         trait(m, member, 10);
}

// strike misses when its roll is below this number. Evasion 1000 with trait 60 at 0.2, trait 36 at
// 0 and a hit value of 100 gives 1100, so rolls 1 to 1099 miss. Skill 115 gets 0, which its lowest
// roll of 1 never falls below.
double miss_threshold(const RuntimeState& m, const Value& member, const Value& enemy, int64_t skill) {
  if (skill == 115) return 0;
  return get_real(enemy, "evasion") * (1 + trait(m, member, 60) - trait(m, member, 36)) - equipment(m, member, "hit");
}

double damage_multiplier(const RuntimeState& m, const Value& unit, const Value& member) {
  return 1 - trait(m, member, 42) + Dungeon::effect(m, 33) + rune(m, 6) + supply_bonus(m, unit, 7) +
         supply_bonus(m, unit, 8) + death_bonus(m, "damage");
}

// Bonus and reduction are summed before they multiply: 100 with bonus 0.5 and reduction 0.2 gives
// 130, not 120. A reduction beyond 1 + bonus gives 0 rather than a negative hit.
double damage_after_modifiers(double base, double bonus, double reduction) {
  return std::max(0.0, base) * std::max(0.0, 1 + bonus - reduction);
}

// Trait 101 grows with the number of spawned enemies still alive: at 0.05 with three of them it
// adds 0.15.
double formation_damage_multiplier(const RuntimeState& m, const Value& member) {
  double living = 0;
  for (const Value* e : Dungeon::enemies(m))
    if (get_real(*e, "hp") > 0 && battle_links::spawned(*e)) living += 1;
  return 1 + Team::formation_bonus(m, "attack") + trait(m, member, 112) + trait(m, member, 152) +
         living * trait(m, member, 101);
}

// The inputs may come in either order: 9.7 and 3.2 give a draw from 3 to 9. When both cut to the
// same number the generator is left untouched, so later draws do not shift.
int64_t roll_legacy_integer(Rng& rng, double first, double last) {
  auto cut = [](double x) {
    // std::clamp lets NaN through, and casting NaN to an integer is undefined, so it is turned
    // into 0 first.
    if (std::isnan(x)) return int64_t{0};
    return static_cast<int64_t>(std::trunc(std::clamp(x, -2147483648.0, 2147483647.0)));
  };
  int64_t a = cut(first), b = cut(last);
  if (a > b) std::swap(a, b);
  if (a == b) return a;
  return rng.randi_range(a, b);
}

// Works in hundredths: rune 19 at 0.2 rolls 1 to 20 and returns 0.01 to 0.20. At 0 the bounds 1
// and 0 are swapped, so a draw is still made and gives 0 or 0.01.
double roll_rune_damage_reduction(RuntimeState& m) {
  return static_cast<double>(roll_legacy_integer(m.rng, 1, rune(m, 19) * 100)) / 100.0;
}

double incoming_reduction(const RuntimeState& m, const Value& unit, const Value& member) {
  return BattleReductionParameters::total(m, member, supply_bonus(m, unit, 9) + supply_bonus(m, unit, 10),
                                          death_bonus(m, "reduction"));
}

Value stamina_parameters(const RuntimeState& m, const Value& unit, const Value& member) {
  const Value& own = get_object(unit, "stamina_parameters");
  return own.empty() ? Dungeon::entry_stamina_parameters(m, member) : own;
}

double battle_stamina_cost(const RuntimeState& m, const Value& unit, const Value& member, const std::string& clip) {
  // Held by value: the parameters may be a fresh record, not one in the run.
  const Value parameters = stamina_parameters(m, unit, member);
  const Value& costs = get_array(parameters, "costs");
  const int64_t index = clip == "attack" ? 0 : (clip == "skill" ? 1 : 2);
  return as_real(get(costs, index));
}

// Stamina is stored as a whole number and never below zero, so a cost larger than what is left
// just empties it: 5 minus 20 is written as 0.
void write_stamina(Value& unit, double amount) { slot(unit, "stamina") = to_int(half_up(std::max(0.0, amount))); }

double stamina_recovery_cap(const RuntimeState& m) {
  return 2000 + half_up(rune(m, 38)) + Team::formation_bonus(m, "stamina");
}

// Column values are frame numbers counted from 1, so frame 3 lands at 2 * 0.06 = 0.12 seconds, and
// each further swing adds the full clip length. With 10 frames, a column of 0 gives -0.06 on the
// first swing, which is skipped, and 0.54 on the second.
Value hit_times(const RuntimeState& m, int64_t job, const std::string& clip, int64_t repeats) {
  // The defaults serve the plain attack and any clip name not matched below. begin_attack picks
  // its frame column by the same rule, and the two must agree or the hits would not fit the timer.
  int64_t frame_col = 2, first = 8, second = 9;
  if (clip == "skill") frame_col = 3, first = 12, second = 13;
  if (clip == "skill2") frame_col = 4, first = 14, second = 15;
  const double frames = std::max(1.0, m.number(ANIMATIONS, job, frame_col));
  Value out = Value::array();
  for (int64_t r = 0; r < repeats; ++r) {
    for (int64_t column : {first, second}) {
      // Column 0 ("no hit") still lands from the second swing on; one-hit
      // clips repeat their first hit frame in the second column instead.
      const double t = (m.number(ANIMATIONS, job, column) - 1) * FRAME + static_cast<double>(r) * frames * FRAME;
      if (t < 0) continue;
      bool listed = false;
      // Times are compared with a tolerance because they come from floating-point sums; without
      // the check, equal columns would list the same hit twice.
      for (const Value& h : out) listed = listed || std::fabs(as_real(h) - t) < 1e-9;
      if (!listed) out.push_back(t);
    }
  }
  return out;
}

// Starts a swing from the skill and attack_clip already stored on the unit. It writes the pose,
// timer and hit list, while the damage is left to strike. Stamina only has to be above zero to
// start; the cost may exceed it.
void begin_attack(RuntimeState& m, Value& unit, const Value& member) {
  if (!Dungeon::active(m) || !(get_real(unit, "hp") > 0)) return;
  const std::string_view phase = battle_units::phase_of(unit);
  if (phase == "dead" || phase == "revive" || phase == "fled") return;
  // Read now: the calls below may add keys to the unit.
  const bool thinking = phase == "think";
  const Value* enemy = battle_links::enemy_for(m, unit);
  if (!battle_links::attackable(m, enemy) || get_real(unit, "stamina") <= 0) {
    HeroThink::begin_thinking(m, unit, member);
    return;
  }
  // A new aim is taken after thinking or when none is stored; otherwise the old one is kept. This
  // comes before the facing is worked out from the aim below.
  if (thinking || !has(unit, "aim_x")) battle_links::remember_aim(m, unit);
  BattleClock::arm(m);
  const std::string clip = get_text(unit, "attack_clip", "attack");
  const int64_t skill = get_int(unit, "skill");
  const int64_t job = job_of(member);
  const int64_t frame_col = clip == "skill" ? 3 : (clip == "skill2" ? 4 : 2);
  const double frames = std::max(1.0, m.number(ANIMATIONS, job, frame_col));
  // Only the plain attack repeats: trait 2 at 2 draws 1 to 3 swings. Skills swing once and make no
  // draw.
  const int64_t repeats =
      skill == 0 ? m.rng.randi_range(1, std::max<int64_t>(1, 1 + to_int(trait(m, member, 2)))) : 1;
  // Left over from an earlier attack, these would carry into this one; attack_recovery is set
  // again below only for job 5's skill clip.
  unit.erase("attack_holding");
  unit.erase("attack_recovery");
  slot(unit, "phase") = "attack";
  slot(unit, "clip") = clip;
  slot(unit, "pose_age") = 0.0;
  slot(unit, "repeats") = repeats;
  // A plain attack lasts its full frames times the repeats, other clips one frame less: 10 frames
  // give 1.2 seconds for two swings and 0.54 for a skill.
  slot(unit, "timer") = clip == "attack" ? frames * static_cast<double>(repeats) * FRAME : std::max(0.0, frames - 1) * FRAME;
  // The facing is fixed here and strike reuses it for the hits of this attack. It is -1 when the
  // hero stands at a larger x than the aim.
  slot(unit, "attack_facing") = get_real(unit, "x") > battle_links::aim_position_x(m, unit) ? -1 : 1;
  if (job == 5 && clip == "skill") slot(unit, "attack_recovery") = 1.7;
  if ((job == 10 || job == 20) && clip == "skill2") {
    slot(unit, "y") = 583.0;
    unit.erase("landing_age");
    unit.erase("landing_from");
  }
  slot(unit, "hits") = hit_times(m, job, clip, repeats);
  write_stamina(unit, get_real(unit, "stamina") - battle_stamina_cost(m, unit, member, clip));
}

// Resolves one hit in a fixed order: the hero's self-inflicted losses, support skills that end
// early, the miss roll, the damage chain, then the records. The order decides which random number
// each step gets and which bonuses multiply the flat additions.
void strike(RuntimeState& m, Value& unit, const Value& member) {
  if (!Dungeon::active(m) || !has(m.dungeon, "monster")) return;
  if (!(get_real(unit, "hp") > 0) || out_of_play(get_text(unit, "phase"))) return;
  const int64_t skill = get_int(unit, "skill");
  const bool magic = m.number(TRAITS, skill, 13) > 0;
  const bool ai = HeroThink::responsive(m);
  Value* enemy = battle_links::enemy_for(m, unit);
  // Some support skills may work from position alone, so from here on enemy can be null or dead.
  // Code before the later living check has to test it.
  const bool positional = ai && HeroBattleTactics::support_from_position(skill) && Dungeon::battle_ready(m);
  if (!battle_links::living(enemy) && !positional) return;

  BattleClock::arm(m);
  if (!has(unit, "attack_facing")) slot(unit, "attack_facing") = BattleStep::visual_facing(m, unit);
  BattleActionMotion::begin(m, unit, get_real(unit, "attack_facing", 1.0) < 0 ? -1 : 1);
  // The emission may draw from the generator (its birth offset).
  const int64_t shot = StrikePresentation::emit(m, unit, member, skill);
  auto support = [&] { StrikePresentation::resolve_cast(m, shot, unit, member, skill, "support"); };
  skill_sounds(m, unit, skill);
  const double A = skill == 0 ? 0.0 : trait(m, member, skill);

  // The hero's own ailments bite first.
  if (const double ill = trait(m, member, 76); ill > 0) {
    // Both numbers are drawn before the test, so the generator moves by the same amount whether or
    // not the loss applies. Trait 76 at 500 applies it in 5 percent of strikes.
    const int64_t roll = m.rng.randi_range(1, 10000);
    const int64_t loss = m.rng.randi_range(1, 50);
    if (static_cast<double>(roll) <= ill) hurt(m, unit, static_cast<double>(loss), true);
  }
  if (const double thorns = Dungeon::effect(m, 18); thorns > 0) hurt(m, unit, thorns, true);
  if (as_int(get(get(member, "raw"), 43)) > 0)
    if (const double fixed = Dungeon::effect(m, 28); fixed > 0) hurt(m, unit, fixed, true);

  switch (skill) {
    case 6:
    case 107:
      if (skill == 6) party_heal(m, A);
      else party_stamina(m, A);
      Dungeon::log_line(m, name_of(member) + "使用" + skill_name(m, skill), get_int(unit, "uid"), "skill");
      support();
      return;
    case 109:
    case 149:
      // Charge adds up over casts until skill 108 or 148 spends it. From 0, two casts with A at
      // 0.5 bring it to 1.0, which doubles that later hit.
      slot(unit, "charge") = finite_damage(get_real(unit, "charge") + A);
      support();
      return;
    case 116:
      support();
      return;
    case 111:
    case 151:
      // Needed because a positional cast can get here without an enemy. The cut is written to the
      // enemy's own defense, so it carries over to later hits and adds up, down to 0.
      if (enemy) {
        slot((*enemy), "defense") = std::max(0.0, get_real(*enemy, "defense") - A);
        Dungeon::sync_monster(m);
      }
      Dungeon::log_line(m, name_of(member) + "用毒刃削弱物防", get_int(unit, "uid"), "skill");
      support();
      return;
    default: break;
  }
  // Thorns or illness may have felled the hero or the enemy may be gone.
  if (!battle_links::living(enemy)) return;

  // Miss: a roll equal to the threshold still hits.
  const double threshold = miss_threshold(m, member, *enemy, skill);
  // Skill 117 takes 3000 off the roll, which makes it less accurate: against a threshold of 1100,
  // raw rolls below 4100 miss.
  const int64_t hit_roll = m.rng.randi_range(1, 10000) - (skill == 117 ? 3000 : 0);
  if (static_cast<double>(hit_roll) < threshold) {
    // A miss costs stamina on top of the clip's cost and leaves any charge unspent.
    write_stamina(unit, get_real(unit, "stamina") - as_real(get(stamina_parameters(m, unit, member), "miss")));
    StrikePresentation::resolve_cast(m, shot, unit, member, skill, "miss");
    return;
  }

  const double attack = attack_power(m, member);
  double defense = get_real(*enemy, magic ? "magic_defense" : "defense") * (1 - aura(m, 69));
  // The full essence removes the enemy's defense here and also the effect 7, 8 and 9 reductions
  // further down; the four listed skills remove only the defense.
  const bool full = essence_remaining(m, "full") > 0;
  if (full || skill == 122 || skill == 123 || skill == 156 || skill == 157) defense = 0;

  const double o = trait(m, member, 17);
  // The damage roll is a factor in ten-thousandths. With traits 16, 17 and 44 at 0 it runs from
  // 9000 to 11000, or 0.9 to 1.1. Trait 17 widens the band and trait 16 lifts the lower end
  // towards the upper. Trait 44 at 1, with trait 17 at 0, brings the upper end down to 9000.
  double low = 10000 * (0.9 - o);
  const double high = half_up(10000 * (1.1 + o) - trait(m, member, 44) * (2000 - 20000 * o));
  low = low + trait(m, member, 16) * (high - low);
  const double F = static_cast<double>(roll_legacy_integer(m.rng, low, high));
  double damage = damage_formula(attack, defense, F / 10000);

  const bool critical = Growth::chance(m, critical_chance(m, member, skill));
  const double book = m.data_value(40);
  if (skill == 0) {
    damage *= 1 + book + trait(m, member, 14);
  } else if (skill == 118 || skill == 154) {
    // The multiplier is itself rolled, in hundredths, between table column 12 and the hero's trait
    // value: 1.5 and 3 give 1.50 to 3.00.
    const double S =
        static_cast<double>(roll_legacy_integer(m.rng, m.number(TRAITS, skill, 12) * 100, A * 100)) / 100.0;
    damage *= S * (1 + book + trait(m, member, 15));
  } else {
    damage *= A * (1 + book + trait(m, member, 15));
  }
  if (skill != 0 && has(m.dungeon, "growth_transfer"))
    damage *= GrowthTransfer037::skill(m, member, skill, get_int(m.dungeon, "growth_transfer"));
  // Criticals are rounded before the bonus and the reduction apply.
  damage = std::ceil(finite_damage(critical ? damage * critical_multiplier(m, member) : damage));

  // damage_multiplier already holds the base 1 that damage_after_modifiers adds again, so it is
  // taken off here.
  const double bonus = damage_multiplier(m, unit, member) - 1 + rune(m, magic ? 10 : 8);
  const double reduction = full ? 0.0 : Dungeon::effect(m, 7) + Dungeon::effect(m, magic ? 9 : 8);
  damage = damage_after_modifiers(damage, bonus, reduction);
  if (skill == 108 || skill == 148) {
    damage *= 1 + get_real(unit, "charge");
    slot(unit, "charge") = 0.0;
  }
  if (const double t13 = trait(m, member, 13); t13 > 0 && Growth::chance(m, 500))
    damage = std::ceil(finite_damage(damage * (1 + t13)));
  // This caps the hit at 1 before the flat rune and aura additions, so those still count: a hit of
  // 500 becomes 1, and 20 flat makes it 21 before the later multipliers.
  if (Growth::chance(m, trait(m, member, 43))) damage = std::min(damage, 1.0);
  damage += rune(m, 5) + rune(m, magic ? 9 : 7);
  if (const double a68 = aura(m, 68); a68 > 0)
    damage += static_cast<double>(m.rng.randi_range(1, std::max<int64_t>(1, to_int(a68))));
  damage *= formation_damage_multiplier(m, member);
  if (essence_remaining(m, "quad") > 0) damage *= 4;
  damage = std::max(0.0, finite_damage(TowerGrowth037::scale_damage(m.dungeon, damage, skill)));

  // The heal is based on the damage computed, not on the health the enemy had left. If effect 17
  // exceeds 1, this factor is 0 or less and recover ignores the amount.
  recover(m, unit, std::ceil(damage * trait(m, member, 85)) * (1 - std::max(0.0, Dungeon::effect(m, 17))));

  if (const double e23 = Dungeon::effect(m, 23); e23 > 0 && Growth::chance(m, m.number(Dungeon::AFFIXES, 23, 7))) {
    std::vector<Value*> alive;
    for (auto& [key, u] : slot(m.dungeon, "units").items())
      if (get_real(u, "hp") > 0) alive.push_back(&u);
    if (!alive.empty()) {
      // The draw covers units with health left, the striking hero included. A fled hero can be
      // drawn and is then spared, with no second draw.
      Value& victim = *alive[static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(alive.size()) - 1))];
      if (!text_is(victim, "phase", "fled")) hurt(m, victim, e23, true);
      if (as_int(get(get(member, "raw"), 43)) > 0)
        if (const double fixed = Dungeon::effect(m, 28); fixed > 0) hurt(m, unit, fixed, true);
    }
  }

  const double previous = get_real(*enemy, "hp");
  slot((*enemy), "hp") = std::max(0.0, previous - damage);
  Dungeon::sync_monster(m);
  slot(unit, "damage") = finite_damage(get_real(unit, "damage") + damage);
  BattleRecords::damage(m, *enemy, previous, get_int(unit, "uid"), magic ? "magic" : "physical");
  // The total comes from damage_total, which BattleClock::initialize fills when the clock is
  // armed. The fallback sum over units would already include this hit and count it twice.
  slot(m.dungeon, "damage_total") = finite_damage(BattleClock::total_damage(m) + damage);
  StrikePresentation::resolve_cast(m, shot, unit, member, skill, "hit", damage, critical);
  const std::string label = skill == 0 ? "普攻" : skill_name(m, skill);
  Dungeon::log_line(m, name_of(member) + " · " + label + " " + TextFormat::fixed(damage, 0), get_int(unit, "uid"),
                    "damage");
  misfire(m, unit, member);
}

// May hurt one other hero after a landed hit. The state checks are repeated because the strike's
// own losses may have felled this hero, and with no comrade in play no chance is rolled.
void misfire(RuntimeState& m, Value& unit, const Value& member) {
  const double amount = Growth::trait_value(m, get(member, "raw"), 79);
  if (amount <= 0 || !(get_real(unit, "hp") > 0) || out_of_play(get_text(unit, "phase"))) return;
  std::vector<Value*> others;
  for (auto& [key, u] : slot(m.dungeon, "units").items())
    if (&u != &unit && get_real(u, "hp") > 0 && !out_of_play(get_text(u, "phase"))) others.push_back(&u);
  if (others.empty() || !Growth::chance(m, m.number(TRAITS, 79, 12))) return;
  Value& target = *others[static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(others.size()) - 1))];
  const double loss = std::ceil(amount);
  hurt(m, target, loss, true);
  const Value* victim = member_for(m, target);
  Dungeon::log_line(m, name_of(member) + "误伤了" + (victim ? name_of(*victim) : std::string()) + "，造成" +
                           TextFormat::fixed(loss, 0) + "伤害",
                    get_int(unit, "uid"), "friendly_fire");
}

// Applies a loss to one hero and, at zero health, starts the death. A direct loss skips
// reductions, still reaches a fleeing hero and does not call got_hit; source matters only for
// indirect ones, where it selects extra modifiers.
void hurt(RuntimeState& m, Value& unit, double base, bool direct, int64_t source) {
  if (!Dungeon::active(m) || !std::isfinite(base)) return;
  if (!(get_real(unit, "hp") > 0)) return;
  if (const std::string_view phase = battle_units::phase_of(unit);
      phase == "dead" || phase == "revive" || phase == "fled" || (!direct && (phase == "flee_wait" || phase == "flee")))
    return;
  const Value* member_ptr = member_for(m, unit);
  // Read in place: nothing below adds or drops a member.
  static const Value nobody = Value::object();
  const Value& member = member_ptr ? *member_ptr : nobody;
  base = std::max(0.0, base);
  double amount = base;
  if (!direct) {
    double reduction = incoming_reduction(m, unit, member) + roll_rune_damage_reduction(m);
    double bonus = 0;
    if (source == 19 || source == 20 || source == 21 || source == 22 || source == 29 || source == 30 || source == 31)
      reduction += trait(m, member, 88) + StrikePresentation::guard(m);
    if (source >= 24 && source <= 27) {
      reduction += aura(m, 72);
      bonus = trait(m, member, 93);
    }
    if (get_real(unit, "ai_brace_until") > get_real(m.dungeon, "elapsed")) reduction += 0.1;
    amount = damage_after_modifiers(base, bonus, reduction);
  }
  amount = finite_damage(amount);
  slot(unit, "hp") = std::max(0.0, get_real(unit, "hp") - amount);
  Dungeon::number_popup(m, get_real(unit, "x"), "-" + TextFormat::number(std::floor(amount)), true);
  if (amount > 0)
    m.queue_presentation({{"kind", "hurt_voice"},
                          {"x", get_real(unit, "x")},
                          {"owner", get_int(unit, "uid")},
                          {"voice", m.number(JOBS, job_of(member), 23)}});
  m.set_data_value(data_row::DAMAGE_TAKEN, finite_damage(m.data_value(data_row::DAMAGE_TAKEN) + amount));
  Dungeon::log_line(m, name_of(member) + "受到" + TextFormat::fixed(amount, 0) + "伤害", get_int(unit, "uid"), "hurt");
  if (!direct && member_ptr) BattleMood::got_hit(m, unit, *member_ptr);
  if (get_real(unit, "hp") > 0) return;
  slot(unit, "death_facing") = BattleStep::visual_facing(m, unit);
  slot(unit, "clip") = "die";
  slot(unit, "pose_age") = 0.0;
  // Set before BattleLife::died, which is handed the unit and may change its phase; the notice at
  // the end goes out only if it still reads dead.
  slot(unit, "phase") = "dead";
  m.queue_sound_node("A018-B00709", get_real(unit, "x"), get_int(unit, "uid"));
  BattleEssence::died(m, unit);
  m.set_data_value(data_row::HERO_DOWNS, m.data_value(data_row::HERO_DOWNS) + 1);
  Dungeon::log_line(m, name_of(member) + "倒下了", get_int(unit, "uid"), "downed");
  BattleLife::died(m, unit);
  if (text_is(unit, "phase", "dead"))
    m.queue_presentation({{"kind", "source_notice"}, {"id", 4}, {"values", Value::array({name_of(member)})}});
}

// Cannot revive: a hero at zero health is left alone. Zero, negative and non-finite amounts are
// dropped.
void recover(RuntimeState& m, Value& unit, double amount) {
  if (!Dungeon::active(m) || !std::isfinite(amount) || amount <= 0 || !(get_real(unit, "hp") > 0)) return;
  slot(unit, "hp") = std::min(get_real(unit, "max_hp"), get_real(unit, "hp") + amount);
}

}  // namespace tovel::BattleAttack
