#pragma once
// The one palette every image draws from: the muted browns the interface
// uses, plus four-tone material ramps (darkest first) for the cast. A ramp
// tone is also a palette colour, named "<ramp>_<0..3>".
#include <array>
#include <map>
#include <string>
#include <vector>

#include "Pixmap.hpp"

namespace artgen {

using Ramp = std::array<Rgba, 4>;

const std::map<std::string, Rgba>& palette();
// Null when `name` is no ramp.
const Ramp* find_ramp(const std::string& name);
// A ramp every recipe may rely on; unknown names give the neutral "steel".
const Ramp& ramp(const std::string& name);
const std::vector<std::string>& ramp_names();
// The outline of every figure, enemy and icon.
Rgba ink();

}  // namespace artgen
