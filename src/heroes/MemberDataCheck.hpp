#pragma once
// What the member, team, rune and recruitment rules need of the shipped
// data: the rows they read by number, the ranges of ids that pick record
// cells, and the divisors of the price and growth formulas.
#include "model/DataCheck.hpp"

namespace tovel::MemberDataCheck {

void add_needs(DataCheck::Registry& r);

}  // namespace tovel::MemberDataCheck
