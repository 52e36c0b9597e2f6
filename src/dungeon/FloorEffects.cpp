#include "dungeon/FloorEffects.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleEquipmentParameters.hpp"
#include "dungeon/BattleStep.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Dungeon {
namespace {

using battle_units::EPS;

constexpr int64_t FIXED_CELL = 43;
constexpr int64_t DODGE_COLUMN = 6;

double trait(const RuntimeState& m, const Value* member, int64_t id) {
  return member ? BattleTraitParameters::value(m, *member, id) : 0.0;
}

bool fixed_character(const Value* member) {
  return member && as_real(get(get(*member, "raw"), FIXED_CELL)) > 0;
}

std::vector<std::string> unit_keys(const RuntimeState& m) {
  const Value& units = get_object(m.dungeon, "units");
  std::vector<std::string> keys;
  keys.reserve(units.size());
  for (const auto& [key, unit] : units.items()) keys.push_back(key);
  return keys;
}

Value* unit_at(RuntimeState& m, const std::string& key) {
  Value* units = battle_units::units(m);
  return units ? find(*units, key) : nullptr;
}

bool asleep_or_away(const std::string& phase) {
  return phase == "dead" || phase == "revive" || phase == "flee_wait" || phase == "flee" || phase == "fled";
}

void erode(RuntimeState& m, const std::string& key) {
  Value* unit = unit_at(m, key);
  if (!unit || !(get_real(*unit, "hp") > 0)) return;
  const Value* member = battle_units::member_of(m, *unit);
  BattleAttack::hurt(m, *unit, effect(m, 10) * (1 - trait(m, member, 89)), true);
  const double pressure = effect(m, 28);
  if (fixed_character(member) && pressure > 0) {
    if (Value* again = unit_at(m, key)) BattleAttack::hurt(m, *again, pressure, true);
  }
}

void hypnotise(RuntimeState& m, const std::string& key) {
  Value* unit = unit_at(m, key);
  if (!unit || !(get_real(*unit, "hp") > 0) || asleep_or_away(get_text(*unit, "phase"))) return;
  const Value* member = battle_units::member_of(m, *unit);
  if (!Growth::chance(m, effect(m, 12) * (1 - trait(m, member, 65)))) return;
  BattleStep::cancel_action(*unit);
  slot((*unit), "phase") = "sleep";
  slot((*unit), "clip") = "sleep";
  slot((*unit), "pose_age") = 0.0;
  slot((*unit), "timer") = m.rng.randi_range(5, 15);
  slot((*unit), "hits") = Value::array();
  m.queue_sound_id(6);
}

// Whether `key` reads exactly as std::to_string(uid) would, without building it.
bool is_uid_text(std::string_view key, int64_t uid) {
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, uid);
  return error == std::errc() && key == std::string_view(buffer, static_cast<size_t>(end - buffer));
}

// The regen a unit captured, read from the unit in hand when it is the one
// the member's snapshot look-up would find; nullopt when the full look-up
// has to answer.
std::optional<double> captured_regen(bool running, const Value& unit, const std::string& key, int64_t uid) {
  if (running && is_uid_text(key, uid)) {
    const Value* v = find(get_object(unit, "equipment_parameters"), "regen");
    if (v && v->is_number()) return as_real(*v);
  }
  return std::nullopt;
}

// A clock that ticks by one step towards an interval; true when it fired.
bool tick(Value& record, const char* key, double interval) {
  const double clock = get_real(record, key) + BattleStep::STEP;
  if (clock + EPS >= interval) {
    record[key] = 0.0;
    return true;
  }
  record[key] = record_number(clock);
  return false;
}

}  // namespace

bool periodic_step(RuntimeState& m) {
  if (!battle_units::running(m)) return false;
  bool changed = false;
  Value* periodic = find(m.dungeon, "periodic");
  if (!periodic || !periodic->is_object()) {
    slot(m.dungeon, "periodic") = {{"erosion", 0.0}, {"hypnosis", 0.0}};
  } else {
    for (const char* key : {"erosion", "hypnosis"})
      if (!has(*periodic, key)) (*periodic)[key] = 0.0;
  }
  const bool armed = get_bool(m.dungeon, "armed");
  struct Periodic {
    int64_t affix;
    const char* key;
    double interval;
  };
  for (const Periodic& p : {Periodic{10, "erosion", EROSION_INTERVAL}, Periodic{12, "hypnosis", HYPNOSIS_INTERVAL}}) {
    if (effect(m, p.affix) <= 0) {
      slot(slot(m.dungeon, "periodic"), p.key) = 0.0;
      continue;
    }
    if (!armed || !tick(slot(m.dungeon, "periodic"), p.key, p.interval)) continue;
    changed = true;
    for (const std::string& key : unit_keys(m)) {
      if (p.affix == 10)
        erode(m, key);
      else
        hypnotise(m, key);
    }
  }

  const double now = battle_units::run_time(m);
  // The units record as found before the loop; only a burn can write to the
  // run, and after one it is found again.
  Value* units = battle_units::units(m);
  bool running = battle_units::running(m);  // likewise: only a burn can end the run
  // The keys as they stood when the walk began. Until the first burn or
  // recovery nothing adds or drops a unit, so they are read in place and
  // copied out only just before one.
  std::vector<std::string> keys;
  bool listed = false;
  auto list_keys = [&] {
    if (listed) return;
    keys = unit_keys(m);
    listed = true;
  };
  const size_t count = units ? units->size() : 0;
  for (size_t i = 0; i < count; ++i) {
    Value* unit = nullptr;
    const std::string* key_in_place = nullptr;
    if (!listed) {
      auto& fields = units->get_ref<Value::object_t&>();
      auto& pair = *(fields.begin() + static_cast<std::ptrdiff_t>(i));
      key_in_place = &pair.first;
      unit = &pair.second;
    } else if (units) {
      // Where the key was listed, unless something moved it.
      const std::string& key = keys[i];
      auto& fields = units->get_ref<Value::object_t&>();
      if (i < fields.size() && (fields.begin() + static_cast<std::ptrdiff_t>(i))->first == key)
        unit = &(fields.begin() + static_cast<std::ptrdiff_t>(i))->second;
      else
        unit = find(*units, key);
    }
    // The key as listed: valid until the next write that may add or drop a unit.
    auto key_now = [&]() -> const std::string& { return listed ? keys[i] : *key_in_place; };
    if (!unit || !(get_real(*unit, "hp") > 0)) continue;
    const int64_t uid = get_int(*unit, "uid");
    // The member is looked up only when it matters; nothing before the burn
    // writes to the members.
    std::optional<const Value*> found;
    auto member_now = [&] {
      if (!found) found = battle_units::member_of(m, uid);
      return *found;
    };
    bool burned = false;
    if (get_real(*unit, "burn_until") > now && tick(*unit, "burn_clock", BURN_INTERVAL)) {
      list_keys();
      const std::string& key = keys[i];
      const Value* member = member_now();
      changed = true;
      burned = true;
      const Value empty = Value::object();
      double reduction = BattleAttack::incoming_reduction(m, *unit, member ? *member : empty);
      reduction += BattleAttack::roll_rune_damage_reduction(m);
      reduction += StrikePresentation::guard(m);
      const double base = hazard_base(m, 20);
      const double amount = std::ceil(std::max(0.0, 0.2 * base) * std::max(0.0, 1 - reduction));
      if (Value* again = unit_at(m, key)) BattleAttack::hurt(m, *again, amount, true);
    }
    // Only the burn wrote to the records since the unit was found.
    if (burned) {
      units = battle_units::units(m);
      running = battle_units::running(m);
      unit = unit_at(m, keys[i]);
      if (!unit || !(get_real(*unit, "hp") > 0)) continue;
    }
    // A unit without a member has no regen, and neither has one whose
    // captured regen is none: the member is only needed for more.
    double regen = 0.0;
    const std::optional<double> captured = captured_regen(running, *unit, key_now(), uid);
    if (!captured || *captured > 0) {
      const Value* member = member_now();
      regen = !member ? 0.0 : captured ? *captured : BattleEquipmentParameters::value(m, *member, "regen");
    } else {
      regen = *captured;
    }
    if (regen <= 0) {
      Value* clock = find(*unit, "regen_clock");
      if (!clock)
        slot((*unit), "regen_clock") = 0.0;
      else if (as_real(*clock) != 0)
        *clock = 0.0;
    } else if (tick(*unit, "regen_clock", REGEN_INTERVAL)) {
      list_keys();
      BattleAttack::recover(m, *unit, regen * (1 - effect(m, 17)));
      changed = true;
    }
  }
  return changed;
}

double hazard_base(RuntimeState& m, int64_t affix) {
  double level = get_real(get_object(m.dungeon, "monster"), "level");
  double sum = 0;
  int64_t alive = 0;
  for (const Value& e : get_array(m.dungeon, "monsters")) {
    if (!(get_real(e, "hp") > 0)) continue;
    sum += get_real(e, "level");
    ++alive;
  }
  if (alive > 0) level = sum / static_cast<double>(alive);
  const double curve = -8e-9 * level * level + 0.5 * level + 10;
  const double k = static_cast<double>(m.rng.randi_range(90, 110)) / 100.0;
  const double base = (affix == 25 || affix == 26 || affix == 27) ? k * effect(m, affix)
                                                                   : k * curve * m.number(AFFIXES, affix, 5);
  return BalanceACandidate::hazard_damage(m, base);
}

void hazard_contact(RuntimeState& m, Value& unit, int64_t affix) {
  if (!battle_units::running(m) || !(get_real(unit, "hp") > 0)) return;
  const std::string phase = get_text(unit, "phase");
  if (phase == "dead" || phase == "revive" || phase == "fled") return;
  const Value* member = battle_units::member_of(m, unit);
  const int64_t uid = get_int(unit, "uid");
  const double dodge = (DungeonHazards::is_trap(affix) ? trait(m, member, 84) : DungeonHazards::party_trait(m, 70)) +
                       Gear::equipment_sum(m, uid, DODGE_COLUMN) - effect(m, 32);
  if (Growth::chance(m, dodge)) {
    number_popup(m, get_real(unit, "x"), "MISS", true);
    return;
  }
  const double now = battle_units::run_time(m);
  bool burn = affix == 20;
  bool freeze = affix == 19 && Growth::chance(m, 5000);
  if (burn) {
    slot(unit, "burn_until") = record_number(now + BURN_SECONDS);
    slot(unit, "freeze_until") = 0.0;
    slot(unit, "burn_clock") = 0.0;
  } else if (freeze) {
    const double held = BalanceACandidate::control_time(m, unit, now, FREEZE_SECONDS);
    slot(unit, "freeze_until") = record_number(now + held);
    slot(unit, "burn_until") = 0.0;
    slot(unit, "burn_clock") = 0.0;
  } else {
    BattleAttack::hurt(m, unit, hazard_base(m, affix), false, affix);
  }
  const double pressure = effect(m, 28);
  if (!fixed_character(member) || !(pressure > 0)) return;
  // A fall may have moved the unit records; look the hero up again.
  if (Value* again = unit_at(m, std::to_string(uid))) BattleAttack::hurt(m, *again, pressure, true);
}

bool hazards_step(RuntimeState& m) {
  if (!battle_units::running(m)) return false;
  DungeonHazards::StepResult r = DungeonHazards::step(m, BattleStep::STEP);
  for (const DungeonHazards::Contact& hit : r.hits) {
    if (Value* unit = unit_at(m, std::to_string(hit.uid))) hazard_contact(m, *unit, hit.id);
  }
  return r.dirty || !r.hits.empty();
}

}  // namespace tovel::Dungeon
