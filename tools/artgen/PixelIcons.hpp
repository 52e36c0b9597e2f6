#pragma once
// Hand-drawn pixel icons: one letter per cell naming a palette colour
// (see icon_legend), '.' for clear. The icon recipe outlines and scales them.
#include <map>
#include <string>
#include <vector>

namespace artgen {

// The icon's rows, or null when `name` is not a drawn icon.
const std::vector<std::string>* pixel_icon(const std::string& name);
// Cell letter -> palette colour name.
const std::map<char, std::string>& icon_legend();

}  // namespace artgen
