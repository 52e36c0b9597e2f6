#pragma once
// The tavern room's pieces, drawn in the cast's craft: the back wall, the
// bar counter of each level, the sign, the cat, the lamps and their beams,
// and the record player's speaker.
#include <string>

#include "Pixmap.hpp"

namespace artgen {

// `level` is the counter's tavern level, the cat's frame, or 1 for a lit lamp.
bool draw_tavern(const std::string& piece, int level, Pixmap& out, std::string& error);

}  // namespace artgen
