#pragma once
// Contact sheets of the whole cast, at 1x and 2x, for people to look at:
// every job's clips in a row, the teachers, every enemy, portraits composed
// from random layers, and the item icons by rank.
#include <string>
#include <vector>

#include "Cast.hpp"

namespace artgen {

bool write_sheets(const std::vector<CastImage>& cast, const std::string& dir, std::string& error);

}  // namespace artgen
