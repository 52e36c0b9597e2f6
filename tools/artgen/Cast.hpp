#pragma once
// The images the data names: every key the shipped tables spell (job and
// teacher frames, enemy frames, item and rune icons, portraits and their
// layers, help pictures, team badges), each matched to the recipe family
// that draws it. A key the data names that no family draws is an error, so
// the build fails rather than the game showing a hole.
#include <functional>
#include <string>
#include <vector>

#include "Pixmap.hpp"
#include "base/Value.hpp"

namespace artgen {

struct CastImage {
  std::string key;
  int w = 0, h = 0;
  std::string where;  // the table cell that named it
  std::function<bool(Pixmap&, std::string&)> draw;
};

// The recipe for one named key, or false with the reason. `enemies` is the
// enemy table's rows (a frame key of an enemy is drawn from its row).
bool recipe_for_key(const std::string& key, const tovel::Value& cast, CastImage& out, std::string& error);

// Every image the tables name, plus the appearance layers members draw from
// (hair, faces, long hair, plain clothes), in a fixed order, each once.
// `skip` holds keys the manifest already draws.
bool cast_images(const tovel::Value& tables, const tovel::Value& cast, const std::vector<std::string>& skip,
                 std::vector<CastImage>& out, std::string& error);

}  // namespace artgen
