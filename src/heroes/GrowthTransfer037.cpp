/*
 * Looks up the tuning record of a stage and derives the attack and skill corrections from it.
 * adjustment(), attack() and skill() all start from row(), so a stage of 0 or less, or one without
 * an object record, changes nothing. stage() returns 0 while the balance switch is off, which
 * turns the transfer off for a caller that passes that result on. check() reports breaches of the
 * ranges the formulas count on; the formulas read the record without testing it again.
 */
#include "heroes/GrowthTransfer037.hpp"

#include <algorithm>
#include <cmath>

#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::GrowthTransfer037 {

namespace {

constexpr int64_t PERMIT_ROW = 11;
constexpr int64_t LEVEL_CELL = 3;
constexpr int64_t SKILL_LEVEL_CELL = 23;

const Value* row(const RuntimeState& m, int64_t stage) {
  if (stage <= 0) return nullptr;
  const Value* r = find(tuning(m), std::to_string(stage));
  return r && r->is_object() ? r : nullptr;
}

bool finite(const Value* v) { return v && v->is_number() && std::isfinite(as_real(*v)); }

}  // namespace

const Value& tuning(const RuntimeState& m) { return m.data().file(FILE); }
bool enabled(const RuntimeState& m) { return m.balance("growth037"); }
int64_t stage(const RuntimeState& m) { return enabled(m) ? m.data_int(PERMIT_ROW) : 0; }

std::vector<std::string> check(const Value& t) {
  if (!t.is_object()) return {"the file is not an object"};
  std::vector<std::string> out;
  // Each of the stages 1..11 needs a record. A missing one is reported once and its fields are
  // skipped, so it does not add four more messages.
  for (int64_t s = 1; s <= 11; ++s) {
    const std::string key = std::to_string(s);
    const Value* r = find(t, key);
    if (!r || !r->is_object()) {
      out.push_back("stage \"" + key + "\" is missing");
      continue;
    }
    const Value* ref = find(*r, "reference_level");
    if (!finite(ref) || as_real(*ref) <= 0) out.push_back("stage \"" + key + "\": \"reference_level\" must be above 0");
    for (const char* field : {"level_attack", "skill_gain"}) {
      const Value* v = find(*r, field);
      if (!finite(v) || as_real(*v) < 0) out.push_back("stage \"" + key + "\": \"" + field + "\" must be a number from 0");
    }
    const Value* rate = find(*r, "gear_attack_rate");
    if (!finite(rate) || as_real(*rate) < 0 || as_real(*rate) > 1)
      out.push_back("stage \"" + key + "\": \"gear_attack_rate\" must be within 0..1");
  }
  return out;
}

double weight(double level, double reference_level) {
  // A reference of 0 or less cannot be divided by, so the lowest weight stands in.
  if (reference_level <= 0) return 0.7;
  // With a reference of 40, level 40 weighs 1, level 10 gives 0.5 and is raised to 0.7, and level
  // 80 gives 1.41 and is cut to 1.35.
  return std::clamp(std::sqrt(std::max(0.0, level) / reference_level), 0.7, 1.35);
}

double skill_gain(double gain, double skill_level) {
  // Skill level 1 adds nothing and level 20 or more adds the full gain; level 10 with a gain of
  // 0.38 gives 1 + 0.38 * 9 / 19 = 1.18.
  return 1.0 + gain * std::clamp((skill_level - 1.0) / 19.0, 0.0, 1.0);
}

Adjustment adjustment(const RuntimeState& m, const Value& member, int64_t stage) {
  const Value* r = row(m, stage);
  if (!r) return {};
  const Value& raw = get_array(member, "raw");
  const double gear = Gear::equipment_sum(m, get_int(member, "uid"), 3);
  const double w = weight(as_real(get(raw, LEVEL_CELL)), get_real(*r, "reference_level"));
  // The equipment term is a deduction: a rate of 0.4 on 100 gear attack gives -60. A record
  // without the rate falls back to 1 and deducts nothing.
  return {get_real(*r, "level_attack") * w, -(1.0 - get_real(*r, "gear_attack_rate", 1.0)) * gear};
}

double attack(const RuntimeState& m, const Value& member, double attack_value, int64_t stage) {
  if (!row(m, stage)) return attack_value;
  const Adjustment a = adjustment(m, member, stage);
  const Value& raw = get_array(member, "raw");
  // Only the two transfer terms are multiplied by this scale; attack_value is added as it came.
  const double scale = 1.0 + Growth::trait_value(m, raw, 12) - Growth::trait_value(m, raw, 41) + Growth::rune(m, 3);
  return attack_value + scale * (a.level + a.equipment);
}

double skill(const RuntimeState& m, const Value& member, int64_t id, int64_t stage) {
  const Value* r = row(m, stage);
  if (!r) return 1.0;
  const Value& raw = get_array(member, "raw");
  const int64_t slot = Growth::find_slot(raw, id);
  if (slot < 0) return 1.0;
  // Skill levels lie in the same order as the trait slots, so slot 2 reads cell 25.
  return skill_gain(get_real(*r, "skill_gain"), as_real(get(raw, SKILL_LEVEL_CELL + slot)));
}

}  // namespace tovel::GrowthTransfer037
