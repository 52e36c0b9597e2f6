#pragma once
// The camp outside at night, piece by piece: the sky, the moon, the far
// ridges and the ruin, the hedges, the tavern's front, the fire pit, the
// ground and the marker over the tavern door. Shaded from the one light of
// the cast (top left) and outlined like the figures that stand in front.
#include <map>
#include <string>

#include "Pixmap.hpp"
#include "base/Value.hpp"

namespace artgen {

// `params.part` names the piece; false with the reason for an unknown one.
bool camp_stage(const tovel::Value& params, Pixmap& img, std::string& error);

// The camp as a phone shows it at rest, from the drawn pieces (by key), with
// the game's offsets, sizes and tints: `dir`/art_sheet_camp.png.
bool write_camp_sheet(const std::map<std::string, Pixmap>& pieces, const std::string& dir, std::string& error);

}  // namespace artgen
