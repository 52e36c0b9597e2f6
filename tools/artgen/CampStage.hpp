#pragma once
// The camp outside at night, piece by piece: the sky, the moon, the far
// ridges and the ruin, the hedges, the tavern's front, the fire pit, the
// ground and the marker over the tavern door. Shaded from the one light of
// the cast (top left) and outlined like the figures that stand in front.
#include <string>

#include "Pixmap.hpp"
#include "base/Value.hpp"

namespace artgen {

// `params.part` names the piece; false with the reason for an unknown one.
bool camp_stage(const tovel::Value& params, Pixmap& img, std::string& error);

}  // namespace artgen
