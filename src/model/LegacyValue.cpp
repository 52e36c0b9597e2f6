#include "model/LegacyValue.hpp"

#include <cmath>

namespace tovel::LegacyValue {

// Shifting by a half before flooring takes 2.4 to floor(2.9) = 2.
double integer(double value) { return std::floor(value + 0.5); }

}  // namespace tovel::LegacyValue
