#pragma once
// The drawing recipes. Every colour comes from one muted brown palette,
// named in the manifest; every random choice from a seeded generator, so
// the same manifest always gives the same pixels.
#include <string>

#include "Pixmap.hpp"
#include "Text.hpp"
#include "base/Value.hpp"

namespace artgen {

// Draws `recipe` with `params` into `out` (already sized). False with a
// message for an unknown recipe or a bad parameter. `font` may be null
// when nothing is lettered.
bool draw(const std::string& recipe, const tovel::Value& params, const Font* font, Pixmap& out, std::string& error);

}  // namespace artgen
