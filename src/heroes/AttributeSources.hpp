#pragma once
// The one-line stat summary of a warrior that the member screens and the
// battle's hero panel show.
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::AttributeSources {

// "攻击%s，智力%s，成长%s，胆量%s" with attack power, IQ and growth with gear
// and runes, and courage.
std::string warrior_summary(const RuntimeState& m, const Value& member);

}  // namespace tovel::AttributeSources
