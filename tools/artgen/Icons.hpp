#pragma once
// Item icons by family (weapons per slot kind, armour, accessories,
// potions, books, materials, chests, rune stones, devices, counters), rune
// icons and team-level badges. The number after the family varies the
// picture; an icon carries no rank of its own (the item screens frame it).
#include <string>

#include "Pixmap.hpp"

namespace artgen {

inline constexpr int ICON_SIZE = 96;
inline constexpr int RANK_SIZE = 72;
inline constexpr int HELP_W = 546, HELP_H = 261;

bool is_icon_family(const std::string& family);
const char* const* icon_families();  // null-terminated
bool draw_icon(const std::string& family, int n, Pixmap& out, std::string& error);
bool draw_rune(int n, Pixmap& out, std::string& error);
bool draw_rank(int n, Pixmap& out, std::string& error);
bool draw_help(int n, Pixmap& out, std::string& error);

}  // namespace artgen
