/*
 * Builds one line of Chinese text from a warrior's raw cells, gear sums and team runes, reading
 * the model without changing it.
 */
#include "heroes/AttributeSources.hpp"

#include <cmath>

#include "dungeon/RoleActorParameters.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::AttributeSources {

std::string warrior_summary(const RuntimeState& m, const Value& member) {
  const Value& raw = get(member, "raw");
  const int64_t uid = get_int(member, "uid");
  // Attack and courage are rounded up first, so 12.1 is formatted as 13; IQ goes to its formatter
  // unrounded.
  const std::string attack = TextFormat::number(std::ceil(RoleActorParameters::attack_power(m, member)));
  const std::string iq =
      TextFormat::number(as_real(get(raw, 6)) + Gear::equipment_sum(m, uid, 11) + Growth::rune(m, 4));
  const std::string growth =
      TextFormat::growth(as_real(get(raw, 10)) + Gear::equipment_sum(m, uid, 12) + Growth::rune(m, 21));
  const std::string courage = TextFormat::number(std::ceil(as_real(get(raw, 7))));
  return "攻击" + attack + "，智力" + iq + "，成长" + growth + "，胆量" + courage;
}

}  // namespace tovel::AttributeSources
